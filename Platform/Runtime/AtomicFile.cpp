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
    std::string pattern = (directory / ("." + path.filename().string() + ".tmpXXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + directory.string());
        return false;
    }
    ::fchmod(fd, ownerOnly ? 0600 : 0644);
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
