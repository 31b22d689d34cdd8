// The start-up workers make what the main thread would have made on first use: the level table's
// verdict (the one the gate gives before the boot scene opens) and the default font, opened by
// the device. Their level table check draws its colours from a generator of its own, so the main
// thread's use of the shared one is untouched while it runs.
#include "App/BootPreparation.h"

#include <gtest/gtest.h>

#include <string>

#include "App/LevelTableGate.h"
#include "Platform/Core/Random.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Support/LogCapture.h"
#include "Support/RecordingBackend.h"
#include "Support/ScopedLevelTable.h"

using namespace Platform;

namespace {

// The preparation opens the default font through the recording device (which opens none): the
// next test looks for the font again, with its own backend.
struct ForgetsTheDefaultFont {
    ForgetsTheDefaultFont() { Fonts::SetDefault(nullptr); }
    ~ForgetsTheDefaultFont() { Fonts::SetDefault(nullptr); }
};

}  // namespace

TEST(BootPreparation, GivesTheGatesVerdictOverTheShippedOrABrokenTable) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // empty: playable
    };
    const std::string shipped = TestSupport::ScopedLevelTable::Shipped();
    const Case cases[] = {
        {"the shipped table", shipped, ""},
        {"a line that cannot be won", "40,1212,2121\n" + shipped, "line 1 cannot be won"},
        {"no table at all", "", "the table holds no levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetsTheDefaultFont fonts;
        TestSupport::ScopedLevelTable table(c.text);
        TestSupport::ScopedDevice device;
        LogCapture log;
        BootPreparation preparation(*device);
        const std::string verdict = preparation.LevelTableVerdict();
        EXPECT_EQ(verdict, LevelTableGate::Verdict());
        if (*c.reason) {
            EXPECT_NE(verdict.find(c.reason), std::string::npos) << verdict;
        } else {
            EXPECT_EQ(verdict, "");
        }
    }
}

TEST(BootPreparation, TheLevelTableCheckLeavesTheSharedGeneratorAlone) {
    const std::string shipped = TestSupport::ScopedLevelTable::Shipped();
    Random::Shared().InitState(2024);
    const int expected = Random(2024).Range(0, 1'000'000);
    ASSERT_EQ(CreateLevelsFromCvs::CheckLevelTable(shipped), "");
    EXPECT_EQ(Random::Shared().Range(0, 1'000'000), expected);
}

TEST(BootPreparation, TheDefaultFontIsOpenedByTheDeviceBeforeTheAppAsksForIt) {
    ForgetsTheDefaultFont fonts;
    TestSupport::ScopedDevice device;
    LogCapture log;  // the recording device opens no face: "opened none" is logged
    {
        BootPreparation preparation(*device);
        preparation.LevelTableVerdict();
    }
    EXPECT_FALSE(device->fontFiles.empty()) << "install fonts-dejavu-core";

    HeadlessApp app{60};
    auto appBackend = std::make_unique<TestSupport::RecordingBackend>();
    TestSupport::RecordingBackend* seen = appBackend.get();
    app.SetBackend(std::move(appBackend));
    Fonts::Default();
    EXPECT_TRUE(seen->fontFiles.empty()) << "the app's backend opened the fonts again";
}
