#include "Platform/Runtime/AtomicFile.h"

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
    if (error) *error = what + ": " + std::strerror(errno);
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error, bool ownerOnly) {
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // One fixed temporary name per file: a write killed half-way leaves at most one stale
    // temporary behind, which the next write of that file reuses.
    const std::string pattern = (directory / ("." + path.filename().string() + ".tmp")).string();
    const mode_t mode = ownerOnly ? 0600 : 0644;
    const int fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + directory.string());
        return false;
    }
    ::fchmod(fd, mode);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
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
    content << in.rdbuf();
    if (in.bad()) {
        SetError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return content.str();
}

}  // namespace Platform
