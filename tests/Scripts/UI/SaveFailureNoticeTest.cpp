// The save failure notice follows the file layer's real outcomes: a data folder that cannot be
// written shows the one-line notice with the system's reason, the game's saves keep their earlier
// content, and saving every failed file again takes the notice away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/SaveFailureNotice.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

TEST(SaveFailureNotice, ShortReasonIsTheSystemMessageOnOneLine) {
    const struct {
        const char* reason;
        const char* shown;
    } cases[] = {
        {"cannot write /d/Data/.playerProgress.tmp: No space left on device", "No space left on device"},
        {"cannot create a temporary file in /d/Data: Read-only file system", "Read-only file system"},
        {"Not a directory", "Not a directory"},
        {"", "unknown error"},
        {"a: two\nlines", "two lines"},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveFailureNotice::ShortReason(c.reason), c.shown) << c.reason;
}

TEST(SaveFailureNotice, AFailedSaveShowsTheReasonUntilEveryFailedFileIsSavedAgain) {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app(60);
    SceneManager::Register("SaveFailureNoticeTestScene", [] {});
    LogCapture log;
    SaveFailureNotice& notice = BuildSaveFailureNotice();
    app.AdvanceFrames(1);
    EXPECT_FALSE(notice.IsShown());

    // A file where the "Data" folder must be: neither the progress nor the level state can save.
    { std::ofstream(dir.Path() / "Data") << "x"; }
    PlayerProgressSO progress;
    progress.ApplyLoadedText(R"({"currentLevel":7,"undoAmount":2,"newFlaskAmount":1})");
    progress.LevelCompleted();
    LevelsDataScriptable level;
    level.currentLevelData = LevelData({FlaskData({E_FillColor::red, E_FillColor::red, E_FillColor::red, E_FillColor::red})});
    level.SaveLevelStatus();
    progress.UseUndo();

    ASSERT_TRUE(notice.IsShown());
    EXPECT_EQ(notice.Text(), "Progress cannot be saved: Not a directory");
    EXPECT_EQ(ReadWholeFile(dir.Path() / "Data"), "x") << "nothing already there is touched";
    std::size_t noticeLines = 0;
    for (const std::string& line : log.Lines(LogType::Warning)) noticeLines += line.find("[SaveFailureNotice]") != std::string::npos;
    EXPECT_EQ(noticeLines, 1u) << "one line per reason, not one per save";

    // It stays over a scene change, and until both failed files are saved again.
    SceneManager::LoadSceneImmediately("SaveFailureNoticeTestScene");
    app.AdvanceFrames(1);
    ASSERT_TRUE(notice.IsShown());
    std::filesystem::remove(dir.Path() / "Data");
    progress.SavePlayerProgress();
    EXPECT_TRUE(notice.IsShown()) << "the level state is still unsaved";
    level.SaveLevelStatus();
    EXPECT_FALSE(notice.IsShown());
    EXPECT_EQ(PlayerData::FromJson(SaveLoadManager::LoadFile("playerProgress", "Data")), (PlayerData{8, 1, 1}));
}

// The holder is scene data the notice does not own: a teardown that destroys it first leaves a
// notice that shows nothing, and reads no freed object (AddressSanitizer trees catch a raw pointer).
TEST(SaveFailureNotice, ADestroyedHolderLeavesTheNoticeHiddenAndHarmless) {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app(60);
    SaveFailureNotice& notice = BuildSaveFailureNotice();
    app.AdvanceFrames(1);
    Destroy(notice.holder.get());
    app.AdvanceFrames(1);
    ASSERT_FALSE(notice.holder) << "the holder's handle is checked";

    { std::ofstream(dir.Path() / "Data") << "x"; }
    PlayerProgressSO progress;
    progress.LevelCompleted();
    EXPECT_FALSE(notice.IsShown());
    EXPECT_EQ(notice.Text(), "Progress cannot be saved: Not a directory") << "it still follows the saves";
}
