#include "Platform/Sdk/JsonLinesLog.h"

#include <fstream>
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
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (out) out.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (out) out.flush();
    if (!out) {
        ++_failedWrites;
        return false;
    }
    return true;
}

}  // namespace Platform
