#include "Platform/Runtime/DataDirectory.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "Platform/Core/Log.h"

namespace Platform {
namespace {

struct State {
    std::mutex mutex;
    std::optional<std::filesystem::path> resolved;
    std::optional<std::filesystem::path> overridden;
    std::function<std::filesystem::path()> platformDefault;
};

State& GetState() {
    static State state;
    return state;
}

std::filesystem::path Resolve(State& state) {
    if (state.overridden) return *state.overridden;
    if (const char* env = std::getenv("DECANT_DATA_DIR"); env && *env) return env;
    if (state.platformDefault) {
        auto path = state.platformDefault();
        if (!path.empty()) return path;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "Decant";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "Decant";
    }
    return "DecantData";
}

}  // namespace

const std::filesystem::path& DataDirectory::Path() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!state.resolved) {
        std::filesystem::path path = Resolve(state);
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) {
            Log::Error("[DataDirectory] cannot create " + path.string() + ": " + ec.message());
        }
        state.resolved = path;
    }
    return *state.resolved;
}

void DataDirectory::Override(const std::filesystem::path& directory) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overridden = directory;
    state.resolved.reset();
}

void DataDirectory::Reset() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overridden.reset();
    state.resolved.reset();
}

void DataDirectory::SetPlatformDefault(std::function<std::filesystem::path()> provider) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.platformDefault = std::move(provider);
    state.resolved.reset();
}

}  // namespace Platform
