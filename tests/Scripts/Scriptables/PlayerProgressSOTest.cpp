/*
 * Runs PlayerProgressSO against real files in a scoped data directory and pins what it loads,
 * saves, raises and logs. A test puts a record or raw bytes on disk where it needs them, loads,
 * then compares the counts, the file text and the captured log. Taking a saved record needs a
 * frame, so loading is driven through the headless app, while saving happens inside the call that
 * changes a count. The item event is static, and its handlers see the file as it was before that
 * change was saved.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Support/LogCapture.h"
#include "Support/RunRoutine.h"
#include "Support/ScopedDataDirectory.h"

using Platform::LogCapture;
using Platform::LogType;
namespace fs = std::filesystem;

namespace {

class PlayerProgressSOTest : public ::testing::Test {
protected:
    fs::path File() const { return dir.Path() / "Data" / "playerProgress"; }
    // Bypasses SaveLoadManager so the bytes land exactly as given, even when no valid save would
    // produce them. The temporary stream closes at the end of its statement, so the file is
    // complete before a load follows.
    void WriteRaw(const std::string& bytes) const {
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << bytes;
    }
    std::string Saved() const { return SaveLoadManager::LoadFile("playerProgress", "Data"); }
    // A failed ASSERT leaves just this helper, not the calling test, so the checks after Load()
    // still run.
    void Load() { ASSERT_TRUE(TestSupport::RunToEnd(app, progress.LoadPlayerProgress())); }

    Platform::HeadlessApp app;
    TestSupport::ScopedDataDirectory dir;
    LogCapture log;
    PlayerProgressSO progress;
};

}  // namespace

TEST_F(PlayerProgressSOTest, AFirstStartIsAFreshPlayerAndWritesNothing) {
    Load();
    EXPECT_EQ(progress.CurrentLevel(), 1);
    EXPECT_EQ(progress.UndoAmount(), 9);
    EXPECT_EQ(progress.NewFlasksAmount(), 3);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PlayerProgressSOTest, TheSavedRecordIsTakenOneFrameAfterTheRead) {
    // The zero must be kept as a real count and not replaced by the default of 3, and the unknown
    // key must not spoil the record.
    SaveLoadManager::SaveFile(R"({"currentLevel":12,"undoAmount":7,"newFlaskAmount":0,"unknown":[1]})", "playerProgress", "Data");
    const Platform::RoutineId id = Platform::Routines::Start(progress.LoadPlayerProgress());
    EXPECT_TRUE(Platform::Routines::IsRunning(id));
    // Start has run the routine as far as its wait: the record on disk says 12, yet the level
    // still shows the default until the next frame.
    EXPECT_EQ(progress.CurrentLevel(), 1);
    app.AdvanceFrames(1);
    EXPECT_FALSE(Platform::Routines::IsRunning(id));
    EXPECT_EQ(progress.CurrentLevel(), 12);
    EXPECT_EQ(progress.UndoAmount(), 7);
    EXPECT_EQ(progress.NewFlasksAmount(), 0);
}

TEST_F(PlayerProgressSOTest, MissingKeysKeepTheirDefaults) {
    SaveLoadManager::SaveFile(R"({"currentLevel":7})", "playerProgress", "Data");
    Load();
    EXPECT_EQ(progress.CurrentLevel(), 7);
    EXPECT_EQ(progress.UndoAmount(), 9);
    EXPECT_EQ(progress.NewFlasksAmount(), 3);
}

TEST_F(PlayerProgressSOTest, WinningALevelSavesTheCompactRecord) {
    Load();
    progress.LevelCompleted();
    EXPECT_EQ(Saved(), R"({"currentLevel":2,"undoAmount":9,"newFlaskAmount":3})");
}

TEST_F(PlayerProgressSOTest, AddItemsChangesTheCountRaisesWhenAskedAndAlwaysSaves) {
    const struct {
        E_ItemType type;
        int amount;
        bool updateUI;
        int undo;
        int flasks;
    } cases[] = {
        {E_ItemType::undo, 5, true, 5, 3},
        {E_ItemType::undo, 5, false, 5, 3},
        {E_ItemType::newflask, 1, true, 0, 4},
        {E_ItemType::none, 3, true, 0, 3},
    };
    for (const auto& c : cases) {
        // Each case starts again from undo 0 and flasks 3, so the rows don't add up: row one gives
        // 0 + 5 = 5, row three 3 + 1 = 4, and `none` changes neither count yet still raises the
        // event.
        SaveLoadManager::SaveFile(R"({"currentLevel":4,"undoAmount":0,"newFlaskAmount":3})", "playerProgress", "Data");
        Load();
        std::vector<E_ItemType> raised;
        auto subscription = PlayerProgressSO::OnItemAmountChanged.Add([&](E_ItemType type) { raised.push_back(type); });
        progress.AddItems(c.type, c.amount, c.updateUI);
        EXPECT_EQ(progress.UndoAmount(), c.undo);
        EXPECT_EQ(progress.NewFlasksAmount(), c.flasks);
        EXPECT_EQ(raised, c.updateUI ? std::vector<E_ItemType>{c.type} : std::vector<E_ItemType>{});
        EXPECT_EQ(Saved(), "{\"currentLevel\":4,\"undoAmount\":" + std::to_string(c.undo) +
                               ",\"newFlaskAmount\":" + std::to_string(c.flasks) + "}");
    }
}

TEST_F(PlayerProgressSOTest, UsingAnItemRaisesTheEventBeforeTheFileIsWritten) {
    Load();
    std::vector<std::string> seenOnDisk;
    // The handler reads the file while the event runs, which shows the order: the second event
    // still finds 8 undos and 3 flasks, the state left by UseUndo, and the 2 flasks appear after
    // UseAddNewFlask has returned.
    auto subscription = PlayerProgressSO::OnItemAmountChanged.Add([&](E_ItemType) { seenOnDisk.push_back(Saved()); });
    progress.UseUndo();
    progress.UseAddNewFlask();
    ASSERT_EQ(seenOnDisk.size(), 2u);
    EXPECT_EQ(seenOnDisk[0], "");  // nothing written yet when the first event ran
    EXPECT_EQ(seenOnDisk[1], R"({"currentLevel":1,"undoAmount":8,"newFlaskAmount":3})");
    EXPECT_EQ(Saved(), R"({"currentLevel":1,"undoAmount":8,"newFlaskAmount":2})");
}

TEST_F(PlayerProgressSOTest, CountsSaturateInsteadOfOverflowing) {
    Load();
    // Undo starts at 9, so a plain sum would already exceed INT_MAX, and signed overflow is
    // undefined. The count has to stop at the limit and stay there when 5 more are added.
    progress.AddItems(E_ItemType::undo, INT_MAX, false);
    progress.AddItems(E_ItemType::undo, 5, false);
    EXPECT_EQ(progress.UndoAmount(), INT_MAX);
    SaveLoadManager::SaveFile(R"({"currentLevel":2147483647})", "playerProgress", "Data");
    Load();
    progress.LevelCompleted();
    EXPECT_EQ(progress.CurrentLevel(), INT_MAX);
}

TEST_F(PlayerProgressSOTest, BadFilesGiveAFreshPlayerAndAreKeptAside) {
    std::mt19937 random(7);
    std::string garbage(64 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // A parser that recurses once per bracket could run out of stack here; the load has to reject
    // the text without crashing.
    std::string deep(200000, '[');
    std::string huge = "{\"currentLevel\":" + std::string(4 * 1024 * 1024, '9') + "}";
    const struct {
        const char* name;
        std::string bytes;
        // False for the two inputs with no content: they also give a fresh player but leave no
        // .corrupt copy.
        bool keptAside;
    } cases[] = {
        {"empty", "", false},
        {"mark alone", "\xEF\xBB\xBF", false},
        {"truncated", "\xEF\xBB\xBF{\"currentLevel\":12,\"undo", true},
        {"binary garbage", garbage, true},
        {"wrong type", R"({"currentLevel":"12","undoAmount":1})", true},
        {"not an object", "[12,7,3]", true},
        {"no members", "{}", true},
        {"no level", R"({"CurrentLevel":40,"undoAmount":2})", true},
        {"level zero", R"({"currentLevel":0,"undoAmount":1})", true},
        {"negative level", R"({"currentLevel":-4})", true},
        {"out of range", R"({"currentLevel":99999999999})", true},
        {"deeply nested", deep, true},
        {"huge", huge, true},
    };
    for (const auto& c : cases) {
        fs::remove(File().string() + ".corrupt");
        WriteRaw(c.bytes);
        log.Clear();
        progress.AddItems(E_ItemType::undo, 100, false);  // something to be replaced
        // AddItems has just saved over the file, so the bad bytes must be put back before the
        // load.
        WriteRaw(c.bytes);
        EXPECT_NO_THROW(Load()) << c.name;
        EXPECT_EQ(progress.CurrentLevel(), 1) << c.name;
        EXPECT_EQ(progress.UndoAmount(), 9) << c.name;
        EXPECT_EQ(progress.NewFlasksAmount(), 3) << c.name;
        EXPECT_EQ(fs::exists(File().string() + ".corrupt"), c.keptAside) << c.name;
        if (c.keptAside) {
            EXPECT_EQ(Platform::ReadWholeFile(File().string() + ".corrupt"), c.bytes) << c.name;
            EXPECT_FALSE(fs::exists(File())) << c.name;
            EXPECT_TRUE(log.Contains(LogType::Error, "[PlayerProgressSO][LoadPlayerProgress] The progress file is not a progress record"))
                << c.name;
        }
    }
}

TEST_F(PlayerProgressSOTest, AFailedSaveRunsTheFailurePathAndKeepsTheRecordInMemory) {
    Load();
    const struct {
        const char* name;
        fs::path blocker;
        bool asDirectory;
    } cases[] = {
        {"a directory where the progress file is written", File(), true},
        {"a file where the data directory belongs", File().parent_path(), false},
    };
    int level = 1;
    for (const auto& c : cases) {
        // Clears the previous case's blocker; with the whole directory gone, the second case can
        // put a plain file under its name.
        fs::remove_all(File().parent_path());
        if (c.asDirectory) fs::create_directories(c.blocker);
        else std::ofstream(c.blocker) << "in the way";
        log.Clear();
        EXPECT_NO_THROW(progress.LevelCompleted()) << c.name;
        // The level moves on although the save fails: 2 after the first case, 3 after the second.
        // The final save then writes that 3, so neither win is lost.
        EXPECT_EQ(progress.CurrentLevel(), ++level) << c.name;
        EXPECT_TRUE(log.Contains(LogType::Error, "[PlayerProgressSO][SavePlayerProgress] Could not save the progress: ")) << c.name;
        EXPECT_FALSE(progress.SavePlayerProgress()) << c.name;
    }
    fs::remove_all(File().parent_path());
    EXPECT_TRUE(progress.SavePlayerProgress());
    EXPECT_EQ(Saved(), R"({"currentLevel":3,"undoAmount":9,"newFlaskAmount":3})");
}

TEST_F(PlayerProgressSOTest, NegativeOrWrappedItemCountsReadAsZeroWithALogLine) {
    // 2^64 - 1 is a count that wrapped below zero on its way to the file.
    WriteRaw(R"({"currentLevel":12,"undoAmount":-5,"newFlaskAmount":18446744073709551615})");
    Load();
    EXPECT_EQ(progress.CurrentLevel(), 12);
    EXPECT_EQ(progress.UndoAmount(), 0);
    EXPECT_EQ(progress.NewFlasksAmount(), 0);
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlayerProgressSO][LoadPlayerProgress] The progress file holds undoAmount -5 items: counted as 0"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlayerProgressSO][LoadPlayerProgress] The progress file holds newFlaskAmount -1 items: counted as 0"));
    // Had -5 been kept, -5 + 5 would give 0 and the payment would buy nothing; counted from 0 it
    // gives 5.
    progress.AddItems(E_ItemType::undo, 5, true);  // what an undo advertisement pays
    EXPECT_EQ(progress.UndoAmount(), 5);
}

TEST_F(PlayerProgressSOTest, AFileThatCannotBeReadIsNeverTakenForAFirstStart) {
    const struct {
        const char* name;
        // Runs once the parent directory exists. Reading the first link's target fails at address
        // 0, the second link points to itself, and the directory is not empty, so a file can't
        // simply replace it.
        std::function<void()> make;
        bool keptAside;  // moved to playerProgress.corrupt; otherwise kept in place and never written over
    } cases[] = {
        {"an I/O error", [&] { fs::create_symlink("/proc/self/mem", File()); }, true},
        {"a link loop", [&] { fs::create_symlink(File().filename(), File()); }, true},
        {"a directory in its place", [&] { fs::create_directories(File() / "inside"); }, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(File());
        fs::remove(File().string() + ".corrupt");
        fs::create_directories(File().parent_path());
        c.make();
        log.Clear();
        Load();
        EXPECT_EQ(progress.CurrentLevel(), 1) << c.name;
        EXPECT_TRUE(log.Contains(LogType::Error, "[PlayerProgressSO][LoadPlayerProgress] The progress file could not be read")) << c.name;
        progress.LevelCompleted();
        if (c.keptAside) {
            // is_symlink looks at the link itself; exists() would follow it and fail on the loop.
            EXPECT_TRUE(fs::is_symlink(File().string() + ".corrupt")) << c.name;
            EXPECT_EQ(Saved(), R"({"currentLevel":2,"undoAmount":9,"newFlaskAmount":3})") << c.name;
        } else {
            // The win is kept out of the file here: the directory and its content must survive the
            // save that LevelCompleted attempts.
            EXPECT_TRUE(fs::is_directory(File() / "inside")) << c.name;
            EXPECT_TRUE(log.Contains(LogType::Error, "[SaveLoadManager][_internalRegularSaveFile] Not saving file " +
                                                         File().generic_string())) << c.name;
        }
    }
}
