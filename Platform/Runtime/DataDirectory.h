// The per-application data directory, where every save, the preferences and the local SDK sinks
// live. Resolved once: an explicit override (the --data-dir argument or a test's fixture), then
// DECANT_DATA_DIR, then the backend's default (Backend::DefaultDataDirectory), then the XDG
// data home ("$XDG_DATA_HOME/Decant", or "~/.local/share/Decant").
#pragma once

#include <filesystem>
#include <string>

namespace Platform {

class DataDirectory {
public:
    // The directory, created on first use. Never empty: falls back to "./DecantData".
    static const std::filesystem::path& Path();

    // Replaces the directory (tests point it at a temporary folder; --data-dir sets it at start).
    static void Override(const std::filesystem::path& directory);
    // Forgets any resolution so the next Path() resolves again (tests).
    static void Reset();

    // Takes the directory for this process until it ends: an advisory lock on LOCK_FILE_NAME in
    // it, so that a second copy of the game on the same directory cannot put saves back. Writes
    // nothing when another process holds it (false, with the reason); once held, removes what
    // writes cut short by an earlier run left behind.
    static bool HoldLock(std::string* reason = nullptr);
    static constexpr const char* LOCK_FILE_NAME = ".decant.lock";
};

}  // namespace Platform
