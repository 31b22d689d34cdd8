#include "Platform/Sdk/JsonLinesLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace Platform {
namespace {

std::filesystem::path Generation(const std::filesystem::path& file, int generation) {
    std::filesystem::path rotated = file;
    rotated += "." + std::to_string(generation);
    return rotated;
}

}  // namespace

JsonLinesLog::JsonLinesLog(std::function<std::filesystem::path()> folder, std::filesystem::path fileName,
                           std::uintmax_t maxBytes, int generations)
    : _folder(std::move(folder)),
      _fileName(std::move(fileName)),
      _maxBytes(maxBytes == 0 ? 1 : maxBytes),
      _generations(generations < 1 ? 1 : generations) {}

std::filesystem::path JsonLinesLog::CurrentPath() const { return _folder() / _fileName; }

std::uint64_t JsonLinesLog::FailedWrites() const {
    std::lock_guard lock(_mutex);
    return _failedWrites;
}

void JsonLinesLog::Rotate(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(Generation(file, _generations), ec);
    for (int g = _generations - 1; g >= 1; --g) {
        std::filesystem::rename(Generation(file, g), Generation(file, g + 1), ec);
    }
    std::filesystem::rename(file, Generation(file, 1), ec);
}

bool JsonLinesLog::Append(const Json& record) {
    std::string line = DumpJson(record);
    line += '\n';
    std::lock_guard lock(_mutex);
    const std::filesystem::path file = CurrentPath();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > 0 && size + line.size() > _maxBytes) Rotate(file);
    if (!AppendWholeLine(file, line)) {
        ++_failedWrites;
        return false;
    }
    return true;
}

bool JsonLinesLog::AppendWholeLine(const std::filesystem::path& file, std::string_view line) {
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
    }
    // A file left ending in part of a line (by an older build, or a crash inside the write) would
    // swallow the next record into that part: start it on a line of its own.
    std::string separated;
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        separated.reserve(line.size() + 1);
        separated.append(1, '\n').append(line);
        line = separated;
    }
    ssize_t written = 0;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    const bool whole = written == static_cast<ssize_t>(line.size());
    // A full disk takes part of a line: cut the file back to where it was, so that every line in
    // it stays a whole record.
    if (!whole && written > 0) {
        while (::ftruncate(fd, info.st_size) != 0 && errno == EINTR) {
        }
    }
    ::close(fd);
    return whole;
}

}  // namespace Platform
