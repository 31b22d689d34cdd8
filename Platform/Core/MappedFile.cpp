/*
 * Gives read access to a file's bytes through a private read-only mapping or, failing that, a heap
 * copy. Open tries the mapping first and falls through to the stream read whenever none came of
 * it. A null _mapped marks the copy as the source of the bytes. A mapping has one owner, so moving
 * takes it from the source and Release unmaps it once.
 */
#include "Platform/Core/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define DECANT_HAS_MMAP 1
#endif

namespace Platform {

std::optional<MappedFile> MappedFile::Open(const std::string& path, std::string* error) {
    MappedFile file;
#ifdef DECANT_HAS_MMAP
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    // mmap refuses a length of zero, so an empty file takes the stream path and yields an empty
    // copy, which counts as success.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        void* address = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (address != MAP_FAILED) {
            file._mapped = static_cast<const std::uint8_t*>(address);
            file._size = static_cast<std::size_t>(status.st_size);
        }
    }
    ::close(fd);  // the mapping holds the file on its own
    if (file._mapped) return file;
#endif
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot be opened";
        return std::nullopt;
    }
    file._copy.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot be read";
        return std::nullopt;
    }
    return file;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : _mapped(std::exchange(other._mapped, nullptr)), _size(std::exchange(other._size, 0)), _copy(std::move(other._copy)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The old mapping must go before its address is overwritten, or nothing could unmap it
        // later.
        Release();
        _mapped = std::exchange(other._mapped, nullptr);
        _size = std::exchange(other._size, 0);
        _copy = std::move(other._copy);
    }
    return *this;
}

MappedFile::~MappedFile() { Release(); }

void MappedFile::Release() {
#ifdef DECANT_HAS_MMAP
    if (_mapped) ::munmap(const_cast<std::uint8_t*>(_mapped), _size);
#endif
    // Nulling the pointer keeps a second call from unmapping again; _copy is left alone.
    _mapped = nullptr;
    _size = 0;
}

}  // namespace Platform
