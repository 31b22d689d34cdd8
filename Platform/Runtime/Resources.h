// The resource loader: shipped text resources by name without extension
// ("LevelsInCVS/levels100" finds "LevelsInCVS/levels100.csv" or ".txt" or ".json").
//
// The assets folder is DECANT_ASSETS_DIR when set, else "assets" beside the executable, else the
// install prefix's "share/decant/assets", else "./assets".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class Resources {
public:
    // The text of the resource, or nullopt (and an error line) when none is found.
    static std::optional<std::string> LoadText(std::string_view name);
    static std::optional<std::filesystem::path> Find(std::string_view name);
    static std::filesystem::path AssetsDirectory();
    static void OverrideAssetsDirectory(const std::filesystem::path& directory);
};

}  // namespace Platform
