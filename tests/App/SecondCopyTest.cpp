// Two copies of the game on one data directory: the second is refused before it writes anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/DataDirectory.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;  // relative path -> content ("<dir>" for folders)

// Keys are paths relative to the root, so two snapshots are equal exactly when names, folders and
// file contents agree. Times and permissions are not compared. A file that cannot be read is
// entered as "<unreadable>" instead of ending the walk.
Tree Snapshot(const fs::path& p_root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(p_root)) {
        const std::string name = fs::relative(entry.path(), p_root).generic_string();
        tree[name] = entry.is_directory() ? "<dir>" : Platform::ReadWholeFile(entry.path()).value_or("<unreadable>");
    }
    return tree;
}

// Gives -1 when the child cannot be started. posix_spawn does not search PATH, so the first
// argument has to be a path to the executable.
pid_t Spawn(const std::vector<std::string>& p_args, const fs::path& p_output) {
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which must stay unchanged until posix_spawn
    // returns.
    for (const std::string& arg : p_args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, p_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions run in the order they were added: descriptor 1 is opened on the file first, then
    // copied to 2, so both streams land in one log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The condition is tested before the clock, so it runs at least once even with a zero bound. The
// bound is only looked at between tests, and a slow condition can overrun it.
bool WaitFor(const std::function<bool()>& p_condition, std::chrono::seconds p_bound) {
    const auto end = std::chrono::steady_clock::now() + p_bound;
    while (!p_condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Probes by trying to take the lock without blocking. A file that does not exist yet counts as not
// held, which lets a caller poll from before the game has created it.
bool LockIsHeld(const fs::path& p_file) {
    const int fd = ::open(p_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    // If the probe did get the lock, closing its descriptor has released it again.
    return held;
}

// -1 while running, else the exit code (128 + n for a signal).
int ExitCode(pid_t p_pid) {
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs. The call that sees the end also reaps
    // the child, so its code is available only once and the caller must keep it. A child ended by
    // SIGKILL gives 128 + 9 = 137.
    if (::waitpid(p_pid, &status, WNOHANG) != p_pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(SecondCopy, ExitsNonZeroAndChangesNoFileOfTheDirectoryInUse) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    const fs::path work = fs::temp_directory_path() / ("decant-second-copy-" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path data = work / "data";
    fs::create_directories(data);
    const std::string game = std::string(DECANT_BINARY_DIR) + "/decant";
    const std::vector<std::string> common = {game, "--headless", "--offline", "--ads", "off", "--data-dir", data.string()};

    fs::create_directories(data / "Data");
    const fs::path stale = data / "Data" / ".playerProgress.1.1.tmp";  // a save cut short by a kill
    std::ofstream(stale) << "{\"currentLe";

    std::vector<std::string> first = common;
    // The huge frame count keeps the first copy alive until the test kills it.
    first.insert(first.end(), {"--frames", "2000000000"});
    const pid_t holder = Spawn(first, work / "first.log");
    ASSERT_GT(holder, 0);
    // The second copy may start only after the lock is seen held; otherwise it could win the
    // directory itself.
    ASSERT_TRUE(WaitFor([&] { return LockIsHeld(data / Platform::DataDirectory::LOCK_FILE_NAME); }, std::chrono::seconds(20)));
    // Once its first level is open (the crash log's "SetLevel" key), the first copy writes nothing
    // more until it is played.
    Tree before;
    ASSERT_TRUE(WaitFor(
        [&] {
            Tree now = Snapshot(data);
            const auto crashLog = now.find("Analytics/crash.jsonl");
            // Settled needs two successive snapshots that agree, taken at least 300 ms apart, plus
            // the key in the crash log. The first pass cannot succeed, because "before" is still
            // empty while the directory already holds "Data".
            const bool settled = now == before && crashLog != now.end() && crashLog->second.find("\"SetLevel\"") != std::string::npos;
            // The last snapshot stays in "before" and becomes the state that the directory is
            // compared with after the second copy has ended.
            before = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return settled;
        },
        std::chrono::seconds(30)));

    EXPECT_FALSE(fs::exists(stale)) << "the copy holding the directory clears what cut-short saves left";

    std::vector<std::string> second = common;
    second.insert(second.end(), {"--frames", "30"});
    const pid_t refused = Spawn(second, work / "second.log");
    ASSERT_GT(refused, 0);
    int code = -1;
    // The code is stored inside the condition because the child is reaped there. Polling stops at
    // the first value of 0 or more, so the child is not waited for twice.
    EXPECT_TRUE(WaitFor([&] { return (code = ExitCode(refused)) >= 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(code, 4);
    EXPECT_EQ(Snapshot(data), before);
    const std::string told = Platform::ReadWholeFile(work / "second.log").value_or("");
    EXPECT_NE(told.find("another copy of the game is using " + data.string()), std::string::npos) << told;

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // A negative code means the second copy was never reaped, so it is still to be ended and
    // collected here.
    if (code < 0) {
        ::kill(refused, SIGKILL);
        ::waitpid(refused, nullptr, 0);
    }
    fs::remove_all(work);
}
