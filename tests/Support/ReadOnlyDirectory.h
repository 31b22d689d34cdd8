// Makes a directory refuse new files and deletions for as long as the object lives, also for a
// test running as root: without root by taking the write permission away, as root (which
// permissions do not stop) by the file system's immutable flag. Where neither can be had (a file
// system without the flag, no right to set it), active() is false and the test should skip.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace TestSupport {

class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(const std::filesystem::path& p_path) : _path(p_path) {
        if (::geteuid() != 0) {
            std::error_code ec;
            std::filesystem::permissions(_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::replace, ec);
            _mode = ec ? Mode::None : Mode::Permissions;
            return;
        }
        if (SetImmutable(true)) _mode = Mode::Immutable;
    }
    ~ReadOnlyDirectory() {
        if (_mode == Mode::Permissions) {
            std::error_code ec;
            std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
        } else if (_mode == Mode::Immutable) {
            SetImmutable(false);
        }
    }
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

    bool active() const { return _mode != Mode::None; }

private:
    enum class Mode { None, Permissions, Immutable };

    bool SetImmutable(bool p_on) const {
        const int fd = ::open(_path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = p_on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::filesystem::path _path;
    Mode _mode = Mode::None;
};

}  // namespace TestSupport
