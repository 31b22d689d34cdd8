// An assets folder of its own holding only the level table, with the given text, for as long as
// the object lives; the previous assets folder is restored afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "Platform/Runtime/Resources.h"

namespace TestSupport {

class ScopedLevelTable {
public:
    explicit ScopedLevelTable(const std::string& p_text) : _previous(Platform::Resources::AssetsDirectory()) {
        std::random_device device;
        _root = std::filesystem::temp_directory_path() / ("decant-levels-" + std::to_string(device()));
        std::filesystem::create_directories(_root / "LevelsInCVS");
        std::ofstream(_root / "LevelsInCVS" / "levels100.csv", std::ios::binary) << p_text;
        Platform::Resources::OverrideAssetsDirectory(_root);
    }
    ~ScopedLevelTable() {
        Platform::Resources::OverrideAssetsDirectory(_previous);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    ScopedLevelTable(const ScopedLevelTable&) = delete;
    ScopedLevelTable& operator=(const ScopedLevelTable&) = delete;

    const std::filesystem::path& Root() const { return _root; }

    // The table the game ships, as text.
    static std::string Shipped() {
        std::ifstream in(std::filesystem::path(DECANT_SOURCE_DIR) / "assets" / "LevelsInCVS" / "levels100.csv",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path _previous;
    std::filesystem::path _root;
};

}  // namespace TestSupport
