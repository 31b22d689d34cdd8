// The per-application data directory, where every save, the preferences and the local SDK sinks
// live. Resolved once: an explicit override (the --data-dir argument or a test's fixture), then
// DECANT_DATA_DIR, then the window backend's preference path when one registered it, then the XDG
// data home ("$XDG_DATA_HOME/Decant", or "~/.local/share/Decant").
#pragma once

#include <filesystem>
#include <functional>

namespace Platform {

class DataDirectory {
public:
    // The directory, created on first use. Never empty: falls back to "./DecantData".
    static const std::filesystem::path& Path();

    // Replaces the directory (tests point it at a temporary folder; --data-dir sets it at start).
    static void Override(const std::filesystem::path& directory);
    // Forgets any resolution so the next Path() resolves again (tests).
    static void Reset();
    // The window backend offers its preference path; used when nothing explicit was given.
    static void SetPlatformDefault(std::function<std::filesystem::path()> provider);
};

}  // namespace Platform
