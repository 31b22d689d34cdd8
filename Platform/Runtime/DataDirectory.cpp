/*
 * Picks the data directory, caches it and guards it against a second process. One mutex-protected
 * state serves all of it: Path() resolves and creates the directory when nothing is cached,
 * Override() and Reset() drop the cached result, and HoldLock() locks a file inside the directory
 * Path() gives.
 */
#include "Platform/Runtime/DataDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/Backend.h"

namespace Platform {
namespace {

struct State {
    std::mutex mutex;
    std::optional<std::filesystem::path> resolved;
    std::optional<std::filesystem::path> overridden;
    int lockFd = -1;  // open for the process's life: closing it would give the lock up
};

State& GetState() {
    static State state;
    return state;
}

// The first source that yields a path wins, and a variable set to nothing counts as unset. With
// only HOME=/home/player the result is /home/player/.local/share/Decant. The caller holds the
// state's mutex, so a backend's DefaultDataDirectory must not call back into DataDirectory.
std::filesystem::path Resolve(State& state) {
    if (state.overridden) return *state.overridden;
    if (const char* env = std::getenv("DECANT_DATA_DIR"); env && *env) return env;
    if (auto path = Backend::Current().DefaultDataDirectory(); !path.empty()) return path;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "Decant";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "Decant";
    }
    return "DecantData";
}

}  // namespace

const std::filesystem::path& DataDirectory::Path() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!state.resolved) {
        std::filesystem::path path = Resolve(state);
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) {
            Log::Error("[DataDirectory] cannot create " + path.string() + ": " + ec.message());
        }
        // Cached even when creation failed, so it is not tried again until Override() or Reset().
        state.resolved = path;
    }
    return *state.resolved;
}

void DataDirectory::Override(const std::filesystem::path& directory) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overridden = directory;
    // Path() returns a reference into this optional, so callers must not keep one across this
    // call.
    state.resolved.reset();
}

void DataDirectory::Reset() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overridden.reset();
    state.resolved.reset();
}

bool DataDirectory::HoldLock(std::string* reason) {
    // Copied, and fetched before locking: Path() takes the same non-recursive mutex and would
    // deadlock below.
    const std::filesystem::path directory = Path();
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    if (state.lockFd >= 0) return true;
    const std::filesystem::path file = directory / LOCK_FILE_NAME;
    // Close-on-exec keeps a launched program from inheriting the descriptor and holding the lock
    // after the game has ended.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A read-only directory still takes the lock through the file an earlier run made.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A directory the game cannot create files in cannot be shared by two copies either:
        // its saves fail, and the player is told so by them.
        Log::Warning("[DataDirectory] cannot open " + file.string() + " (" + std::strerror(errno) +
                     "): playing without the guard against a second copy");
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        const std::string why = error == EWOULDBLOCK ? "another copy of the game is using " + directory.string()
                                                     : "cannot lock " + file.string() + ": " + std::strerror(error);
        // Only a lock held elsewhere refuses the directory; any other failure lets the game run
        // unguarded.
        if (error != EWOULDBLOCK) {
            Log::Warning("[DataDirectory] " + why + "; playing without the guard against a second copy");
            return true;
        }
        if (reason) *reason = why;
        return false;
    }
    state.lockFd = fd;
    // Done only under the lock: without it, a temporary could belong to another copy's write in
    // progress.
    RemoveStaleTemporaries(directory);
    return true;
}

}  // namespace Platform
