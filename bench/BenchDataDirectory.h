// A data directory of a benchmark's own, in the system's temporary folder, with the game's log
// kept off stderr (a benchmark's output is its figures); removed, and the log restored, when the
// benchmark ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/DataDirectory.h"

struct BenchDataDirectory {
    std::filesystem::path path;
    BenchDataDirectory() {
        std::random_device device;
        path = std::filesystem::temp_directory_path() / ("decant-bench-" + std::to_string(device()));
        Platform::DataDirectory::Override(path);
        Platform::Log::SetStderrEnabled(false);
    }
    ~BenchDataDirectory() {
        Platform::Log::SetStderrEnabled(true);
        Platform::DataDirectory::Reset();
        std::filesystem::remove_all(path);
    }
    BenchDataDirectory(const BenchDataDirectory&) = delete;
    BenchDataDirectory& operator=(const BenchDataDirectory&) = delete;
};
