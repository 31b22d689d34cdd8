/*
 * Finds a text file by name and reads it whole. LoadText asks Find for a path, and Find tries a
 * list of endings under the folder that AssetsDirectory picks. That folder is worked out afresh
 * for each lookup, so an override takes effect at the next call; it is tried before the
 * environment and is not checked for existence.
 */
#include "Platform/Runtime/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Platform/Core/Log.h"

#ifndef DECANT_ASSETS_INSTALL_DIR
#define DECANT_ASSETS_INSTALL_DIR "/usr/local/share/decant/assets"
#endif

namespace Platform {
namespace {

std::optional<std::filesystem::path>& OverriddenAssets() {
    static std::optional<std::filesystem::path> path;
    return path;
}

std::filesystem::path ExecutableDirectory() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link can't be read, the empty path makes the caller's `/ "assets"` a relative
    // "assets".
    return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace

void Resources::OverrideAssetsDirectory(const std::filesystem::path& directory) { OverriddenAssets() = directory; }

std::filesystem::path Resources::AssetsDirectory() {
    if (OverriddenAssets()) return *OverriddenAssets();
    if (const char* env = std::getenv("DECANT_ASSETS_DIR"); env && *env) return env;
    std::error_code ec;
    const auto besideExe = ExecutableDirectory() / "assets";
    if (std::filesystem::is_directory(besideExe, ec)) return besideExe;
    const std::filesystem::path installed = DECANT_ASSETS_INSTALL_DIR;
    if (std::filesystem::is_directory(installed, ec)) return installed;
    return "assets";
}

std::optional<std::filesystem::path> Resources::Find(std::string_view name) {
    const auto base = AssetsDirectory() / std::filesystem::path(std::string(name));
    std::error_code ec;
    for (const char* extension : {".csv", ".txt", ".json", ""}) {
        auto candidate = base;
        // Appending keeps dots in the name: "a.b" becomes "a.b.csv", where replace_extension would
        // give "a.csv". The empty ending comes last and accepts a name already written in full.
        candidate += extension;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    const auto path = Find(name);
    if (!path) {
        Log::Error("[Resources] no text resource named \"" + std::string(name) + "\" under " +
                   AssetsDirectory().string());
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open sets failbit without eofbit and ends here. An empty file sets failbit on
    // `text` only, so it yields an empty string.
    if (!in.good() && !in.eof()) {
        Log::Error("[Resources] cannot read " + path->string());
        return std::nullopt;
    }
    return text.str();
}

}  // namespace Platform
