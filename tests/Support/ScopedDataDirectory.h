// A fresh, empty data directory for one test: the data directory points at it while the object
// lives, and the folder is removed afterwards. The local SDK sinks write there too.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/Preferences.h"

namespace TestSupport {

class ScopedDataDirectory {
public:
    ScopedDataDirectory() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("decant-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
        Platform::DataDirectory::Override(_path);
        Platform::Preferences::Reload();  // preferences belong to the directory they were read from
    }
    ~ScopedDataDirectory() {
        Platform::DataDirectory::Reset();
        Platform::Preferences::Reload();
        std::error_code ec;
        // Undo any permission a test took away so the folder can go.
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(_path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink(ec) && it->is_directory(ec)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ec);
            }
        }
        std::filesystem::remove_all(_path, ec);
    }
    ScopedDataDirectory(const ScopedDataDirectory&) = delete;
    ScopedDataDirectory& operator=(const ScopedDataDirectory&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace TestSupport
