/*
 * Writes and reads whole files through POSIX calls so that a crash or a failed call does not cost
 * the caller existing data. A write goes to a temporary file beside the target, is flushed, and
 * takes the target's place by a rename. KeepAside moves a file out of the way under a numbered
 * scheme, and RemoveStaleTemporaries clears what interrupted writes left, recognising it by the
 * name pattern that TemporaryName builds. Failures are returned with a reason taken from errno,
 * not thrown as I/O errors.
 */
#include "Platform/Runtime/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {
void SetError(std::string* error, const std::string& what) {
    // Reads errno, so it must run before any close or unlink that could change it.
    if (error) *error = what + ": " + std::strerror(errno);
}

// The suffix is joined to the file name itself, not added as a path component: "save.dat" with
// ".bad" and 2 gives "save.dat.bad.2", and number 0 gives plain "save.dat.bad".
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix, int number = 0) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    if (number > 0) result += "." + std::to_string(number);
    return result;
}

// Two copies of the game on one data directory are refused by its lock, but a name of the
// process's own keeps even a stray second writer (a tool, a test's child) from sharing a
// temporary with it.
std::string TemporaryName(const std::filesystem::path& path) {
    // Atomic, so two threads writing the same path at once get different temporary names.
    static std::atomic<unsigned long> counter{0};
    return "." + path.filename().string() + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error, bool ownerOnly) {
    // The temporary has to be in the target's own directory, because a rename cannot cross file
    // systems. A bare file name has no parent, hence ".".
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string pattern = (directory / TemporaryName(path)).string();
    // Used twice: open() lets the umask take bits away, and fchmod then sets the mode exactly. The
    // permissions of a file being replaced are not carried over.
    const mode_t mode = ownerOnly ? 0600 : 0644;
    // O_EXCL makes the call fail if the name is already taken, instead of writing into a file or
    // link that is there.
    const int fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + directory.string());
        return false;
    }
    ::fchmod(fd, mode);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // May take fewer bytes than asked: if 4096 of 10000 are written, the loop goes on with the
        // remaining 5904.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot write " + pattern);
            ::close(fd);
            ::unlink(pattern.c_str());
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Must come before the rename; otherwise a power cut could leave the new name pointing at
    // content that never reached the disk.
    if (::fsync(fd) != 0) {
        SetError(error, "cannot flush " + pattern);
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot replace " + path.string());
        ::unlink(pattern.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    // A failure here is not reported, since the target has already been replaced.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    std::ostringstream content;
    // For an empty file this marks content as failed, not in, so the result is an empty string and
    // not nullopt.
    content << in.rdbuf();
    if (in.bad()) {
        SetError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return content.str();
}

FileReadResult ReadFileIfPresent(const std::filesystem::path& path) {
    FileReadResult result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A dangling link holds nothing to lose; a missing folder on the way, or a file where one
        // is needed, means no save of ours is there.
        const int statError = errno;
        struct stat link {};
        if (statError == ENOTDIR) return result;
        // stat follows links and lstat does not, so together they tell an empty path or a dangling
        // link, both Absent, from something that is really there.
        if (statError == ENOENT && (::lstat(path.c_str(), &link) != 0 || S_ISLNK(link.st_mode))) return result;
        // The lstat above may have changed errno, and SetError reports from it.
        errno = statError;
        SetError(&result.error, "cannot look at " + path.string());
        result.status = FileReadStatus::Unreadable;
        return result;
    }
    // Checked before opening, because opening a named pipe for reading could block until a writer
    // appears.
    if (!S_ISREG(info.st_mode)) {
        result.status = FileReadStatus::Unreadable;
        result.error = path.string() + (S_ISDIR(info.st_mode) ? " is a directory" : " is not a regular file");
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(&result.error, "cannot open " + path.string());
        result.status = FileReadStatus::Unreadable;
        return result;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            SetError(&result.error, "cannot read " + path.string());
            ::close(fd);
            // A partial read is thrown away, so bytes never holds a truncated file.
            result.bytes.clear();
            result.status = FileReadStatus::Unreadable;
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    result.status = FileReadStatus::Read;
    return result;
}

bool KeepAside(const std::filesystem::path& path, std::string_view suffix, std::filesystem::path* keptAs, std::string* error) {
    struct stat info {};
    // lstat looks at a link itself, so a link is moved aside as a link and its target stays where
    // it is.
    if (::lstat(path.c_str(), &info) != 0) {
        SetError(error, "cannot look at " + path.string());
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        if (error) *error = path.string() + " is a directory";
        return false;
    }
    // Oldest first: the last numbered copy makes room, then every copy moves one number up.
    const std::filesystem::path oldest = WithSuffix(path, suffix, kKeptCopies - 1);
    struct stat oldestInfo {};
    if (::lstat(oldest.c_str(), &oldestInfo) == 0 && !S_ISDIR(oldestInfo.st_mode)) ::unlink(oldest.c_str());
    // Runs from high to low so that each move goes into a place just vacated: with five copies and
    // the suffix ".bad", ".bad.3" becomes ".bad.4", and at the end ".bad" becomes ".bad.1". Gaps
    // are normal; a rename without a source just fails.
    for (int number = kKeptCopies - 2; number >= 0; --number) {
        const std::filesystem::path from = WithSuffix(path, suffix, number);
        const std::filesystem::path to = WithSuffix(path, suffix, number + 1);
        struct stat toInfo {};
        if (::lstat(to.c_str(), &toInfo) == 0) continue;  // a copy that could not make room stays where it is
        ::rename(from.c_str(), to.c_str());
    }
    const std::filesystem::path newest = WithSuffix(path, suffix);
    struct stat newestInfo {};
    // Still taken means the shift got stuck, and the rename below would overwrite that copy.
    if (::lstat(newest.c_str(), &newestInfo) == 0) {
        if (error) *error = "cannot make room for " + newest.string();
        return false;
    }
    if (::rename(path.c_str(), newest.c_str()) != 0) {
        SetError(error, "cannot rename " + path.string());
        return false;
    }
    if (keptAs) *keptAs = newest;
    return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Direct entries have depth 0 and those of a sub-folder depth 1, so the walk goes no
        // deeper than that.
        if (it.depth() >= 1) it.disable_recursion_pending();
        const std::string name = it->path().filename().string();
        // The length test asks for at least one character between the leading dot and ".tmp".
        if (name.size() > 5 && name.front() == '.' && name.ends_with(".tmp") && it->is_regular_file(ec)) {
            std::error_code removeError;
            std::filesystem::remove(it->path(), removeError);
        }
    }
}

}  // namespace Platform
