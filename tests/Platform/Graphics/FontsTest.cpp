#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Support/LogCapture.h"
#include "Support/RecordingBackend.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

// Graphics opens no font file itself: the current backend does (the application's, else the
// device's), and when it opens none there is no default font and a line that says why. The test
// puts the process's font back as found.
TEST(Fonts, FontFilesOpenThroughTheCurrentBackendOnly) {
    TestSupport::ScopedDataDirectory scratch;
    const std::filesystem::path planted = scratch.Path() / "fonts" / "DejaVuSans.ttf";
    std::filesystem::create_directories(planted.parent_path());
    std::ofstream(planted) << "a font file";
    const char* previousDir = std::getenv("DECANT_FONT_DIR");
    const std::optional<std::string> savedDir = previousDir ? std::optional<std::string>(previousDir) : std::nullopt;
    ::setenv("DECANT_FONT_DIR", planted.parent_path().c_str(), 1);
    const std::shared_ptr<Font> previousFont = Fonts::Default();
    LogCapture log;

    {
        TestSupport::ScopedDevice device;
        Fonts::SetDefault(nullptr);
        EXPECT_EQ(Fonts::Default(), nullptr);
        EXPECT_NE(std::find(device->fontFiles.begin(), device->fontFiles.end(), planted.string()), device->fontFiles.end());
        EXPECT_TRUE(log.Contains(LogType::Error, "opened none of the font files found"));
    }
    {
        TestSupport::ScopedDevice device;
        HeadlessApp app;
        auto own = std::make_unique<TestSupport::RecordingBackend>();
        TestSupport::RecordingBackend& backend = *own;
        app.SetBackend(std::move(own));
        Fonts::SetDefault(nullptr);
        EXPECT_EQ(Fonts::Default(), nullptr);
        EXPECT_TRUE(backend.Called("OpenFontFace"));
        EXPECT_FALSE(device->Called("OpenFontFace"));  // the application's backend serves first
    }

    Fonts::SetDefault(previousFont);
    if (savedDir) {
        ::setenv("DECANT_FONT_DIR", savedDir->c_str(), 1);
    } else {
        ::unsetenv("DECANT_FONT_DIR");
    }
}
