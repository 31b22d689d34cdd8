// An append-only file of JSON records, one compact object per line, with a size bound.
//
// When a line would take the file past maxBytes, the file is renamed to "<name>.1" (replacing an
// older one, with "<name>.1" moving to "<name>.2" and so on up to `generations`) and a new file is
// started; the oldest generation is dropped. The disk use of one log is therefore bounded by about
// (generations + 1) * maxBytes. A line longer than maxBytes is still written, alone in its file.
// Thread-safe. A line is written whole or not at all: it goes out in one write, and a write cut
// short (a full disk) is undone by truncating the file back. Write failures are counted and
// reported by the return value, never thrown: a diagnostic sink must not break the program it
// observes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "Platform/Core/Json.h"

namespace Platform {

class JsonLinesLog {
public:
    // The folder is asked of `folder` on every write, so a sink made before the data directory is
    // known (or while tests move it) writes to the right place.
    JsonLinesLog(std::function<std::filesystem::path()> folder, std::filesystem::path fileName,
                 std::uintmax_t maxBytes, int generations = 1);

    bool Append(const Json& record);

    std::filesystem::path CurrentPath() const;
    std::uintmax_t MaxBytes() const { return _maxBytes; }
    int Generations() const { return _generations; }
    std::uint64_t FailedWrites() const;

private:
    void Rotate(const std::filesystem::path& file);
    static bool AppendWholeLine(const std::filesystem::path& file, std::string_view line);

    std::function<std::filesystem::path()> _folder;
    std::filesystem::path _fileName;
    std::uintmax_t _maxBytes;
    int _generations;
    mutable std::mutex _mutex;
    std::uint64_t _failedWrites = 0;
};

}  // namespace Platform
