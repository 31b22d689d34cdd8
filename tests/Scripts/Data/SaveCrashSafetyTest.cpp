// A process killed at any moment of a save leaves each save file absent or holding one whole
// version that was written: never a truncated or mixed file. The saver is a program of its own
// (tests/Support/Programs/SaveUntilKilled.cpp), started fresh for each kill: this process has
// threads, and a forked copy of it would inherit their locks in whatever state they were.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Runtime/AtomicFile.h"
#include "Support/SaveVersions.h"
#include "Support/ScopedDataDirectory.h"

extern char** environ;

namespace {

using TestSupport::kSaveVersions;
using TestSupport::LevelSaveVersion;
using TestSupport::ProgressSaveVersion;

constexpr int kKills = 40;
const std::string kMark = "\xEF\xBB\xBF";

// The saver, running on p_dataDirectory until it is killed; its stdout is a pipe the test reads.
class SaverProcess {
public:
    explicit SaverProcess(const std::filesystem::path& p_dataDirectory) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        _ready = pipeEnds[0];
        std::string program = DECANT_SAVE_UNTIL_KILLED, directory = p_dataDirectory.string();
        char* argv[] = {program.data(), directory.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv, environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
    }
    ~SaverProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_ready >= 0) ::close(_ready);
    }
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool Started() const { return _pid > 0; }
    // True once the saver says it is saving, within the bound.
    bool WaitUntilSaving(std::chrono::milliseconds p_bound) const {
        pollfd ready{_ready, POLLIN, 0};
        char line[16];
        return ::poll(&ready, 1, static_cast<int>(p_bound.count())) == 1 && ::read(_ready, line, sizeof line) > 0;
    }
    // Kills the saver; true when it was still running, i.e. the kill ended it.
    bool Kill() {
        if (::kill(_pid, SIGKILL) != 0) return false;
        int status = 0;
        const bool reaped = ::waitpid(_pid, &status, 0) == _pid;
        _pid = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t _pid = -1;
    int _ready = -1;
};

}  // namespace

TEST(SaveCrashSafety, AKilledSaverLeavesEachFileAbsentOrOneWholeVersion) {
    TestSupport::ScopedDataDirectory dir;
    std::set<std::string> levelVersions;
    std::set<std::string> progressVersions;
    for (int v = 0; v < kSaveVersions; ++v) {
        levelVersions.insert(kMark + LevelSaveVersion(v).ToJson());
        progressVersions.insert(kMark + ProgressSaveVersion(v));
    }
    const auto levelFile = dir.Path() / "Data" / "currentLevelStatus";
    const auto progressFile = dir.Path() / "Data" / "playerProgress";

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(2, 60);
    int killsWithBothFiles = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const bool bothExisted = std::filesystem::exists(levelFile) && std::filesystem::exists(progressFile);
        SaverProcess saver(dir.Path());
        ASSERT_TRUE(saver.Started()) << DECANT_SAVE_UNTIL_KILLED;
        ASSERT_TRUE(saver.WaitUntilSaving(std::chrono::seconds(10))) << "kill " << kill;
        // The kill lands at a random moment of the saves: this wait picks it, it waits for nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ASSERT_TRUE(saver.Kill()) << "the saver ended by itself";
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
