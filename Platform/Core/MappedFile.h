// A file's bytes, read-only, for as long as the object lives. The file is mapped into memory rather
// than read, so only the pages something reads become resident, they are the page cache's (shared
// with every other process that maps the file, and given back under pressure rather than swapped),
// and the bytes stay readable when the file is replaced or deleted during the run. Where the file
// cannot be mapped (a platform without mmap, an empty or special file) it is read whole instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {

class MappedFile {
public:
    // Nothing (and `error` set) when the file cannot be opened or read.
    static std::optional<MappedFile> Open(const std::string& path, std::string* error = nullptr);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return _mapped ? std::span(_mapped, _size) : std::span(_copy); }
    bool mapped() const { return _mapped != nullptr; }

private:
    MappedFile() = default;
    void Release();

    const std::uint8_t* _mapped = nullptr;
    std::size_t _size = 0;
    std::vector<std::uint8_t> _copy;  // when not mapped
};

}  // namespace Platform
