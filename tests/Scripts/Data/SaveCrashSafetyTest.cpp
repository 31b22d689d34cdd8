// A process killed at any moment of a save leaves each save file absent or holding one whole
// version that was written: never a truncated or mixed file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Support/ScopedDataDirectory.h"

namespace {

constexpr int kVersions = 12;
constexpr int kKills = 40;
const std::string kMark = "\xEF\xBB\xBF";

// Levels of growing size, up to 18 flasks with a full history, so that saves take a while.
LevelData LevelVersion(int v) {
    std::vector<FlaskData> flasks;
    const int count = 3 + (v * 15) / (kVersions - 1);
    for (int i = 0; i < count; ++i) {
        const auto color = static_cast<E_FillColor>((i + v) % 12 + 1);
        flasks.emplace_back(std::vector<E_FillColor>{color, color, i % 2 ? color : E_FillColor::none, E_FillColor::none});
    }
    std::vector<LevelStateRecordData> history;
    for (int r = 0; r <= v * 19 / (kVersions - 1); ++r) history.emplace_back(flasks, r % (count + 1));
    LevelData level(flasks, std::move(history));
    level.mustShowSkipButton = v % 2 == 1;
    return level;
}

std::string ProgressVersion(int v) {
    return PlayerData{v + 1, 9 - v % 10, v % 4}.ToJson();
}

[[noreturn]] void SaveForever() {
    Platform::Log::SetStderrEnabled(false);
    Platform::Log::SetFilter(Platform::LogFilter::ExceptionsOnly);
    LevelsDataScriptable levels;
    PlayerProgressSO progress;
    for (int i = 0;; ++i) {
        levels.currentLevelData = LevelVersion(i % kVersions);
        levels.SaveLevelStatus();
        progress.ApplyLoadedText(ProgressVersion((i * 5) % kVersions));
        progress.SavePlayerProgress();
    }
}

}  // namespace

TEST(SaveCrashSafety, AKilledSaverLeavesEachFileAbsentOrOneWholeVersion) {
    TestSupport::ScopedDataDirectory dir;
    std::set<std::string> levelVersions;
    std::set<std::string> progressVersions;
    for (int v = 0; v < kVersions; ++v) {
        levelVersions.insert(kMark + LevelVersion(v).ToJson());
        progressVersions.insert(kMark + ProgressVersion(v));
    }
    const auto levelFile = dir.Path() / "Data" / "currentLevelStatus";
    const auto progressFile = dir.Path() / "Data" / "playerProgress";

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(2, 60);
    int killsWithBothFiles = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const bool bothExisted = std::filesystem::exists(levelFile) && std::filesystem::exists(progressFile);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself";
        if (bothExisted) ++killsWithBothFiles;

        for (const auto& [file, versions] : {std::pair{levelFile, &levelVersions}, std::pair{progressFile, &progressVersions}}) {
            if (!std::filesystem::exists(file)) continue;
            const auto bytes = Platform::ReadWholeFile(file);
            ASSERT_TRUE(bytes) << file;
            EXPECT_TRUE(versions->count(*bytes)) << "kill " << kill << " left " << file << " holding " << bytes->size() << " bytes";
        }
        const auto level = Platform::ReadWholeFile(levelFile);
        if (level) {
            EXPECT_TRUE(LevelData::FromJson(level->substr(kMark.size())));
        }
        const auto progress = Platform::ReadWholeFile(progressFile);
        if (progress) {
            EXPECT_TRUE(PlayerData::FromJson(progress->substr(kMark.size())));
        }
    }
    // Most kills hit a saver that was replacing files already there, not one starting afresh.
    EXPECT_GT(killsWithBothFiles, kKills / 2);
}
