// A fresh data directory for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/Preferences.h"

// Points the process-wide data directory at a randomly named folder under the system's temporary
// path for as long as the object lives, and reloads the preferences after each switch.
class TempDataDirectory {
public:
    TempDataDirectory() {
        std::random_device device;
        _path = std::filesystem::temp_directory_path() / ("decant-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(_path);
        Platform::DataDirectory::Override(_path);
        Platform::Preferences::Reload();
    }
    ~TempDataDirectory() {
        Platform::DataDirectory::Reset();
        Platform::Preferences::Reload();
        std::error_code ec;
        // Owner rights are added back first, as a test may have removed them; the error code keeps
        // the destructor from throwing.
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};
