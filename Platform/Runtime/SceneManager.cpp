/*
 * Keeps scene builders by name and switches between scenes. LoadScene only stores a name, and
 * ProcessPendingLoad later passes it to LoadSceneImmediately, which does the unloading and
 * building. A second LoadScene before that replaces the first.
 */
#include "Platform/Runtime/SceneManager.h"

#include <map>
#include <optional>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/World.h"

namespace Platform {
namespace {
struct State {
    std::map<std::string, SceneManager::Builder> builders;
    std::optional<std::string> pending;
    std::string active;
};
State& S() {
    return ContextValue<struct SceneManagerState, State>();
}
}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return S().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) {
        Log::Error("[SceneManager] no scene named \"" + name + "\" is registered");
        return;
    }
    S().pending = name;
}

void SceneManager::LoadSceneImmediately(const std::string& name) {
    if (!IsRegistered(name)) {
        Log::Error("[SceneManager] no scene named \"" + name + "\" is registered");
        return;
    }
    // Cleared before anything else runs, so a LoadScene made by the builder stays queued for a
    // later pass.
    S().pending.reset();
    FrameDemand::Request();
    World::Get().UnloadSceneObjects();
    // Set before building, so the builder already sees the new name. If it throws, the name stays
    // and OnSceneLoaded is still raised.
    S().active = name;
    const auto builder = S().builders[name];  // a copy: the builder may register scenes
    try {
        builder();
    } catch (const std::exception& error) {
        Log::Exception(error, "scene builder " + name);
    }
    OnSceneLoaded.Raise(name);
}

const std::string& SceneManager::ActiveSceneName() { return S().active; }
bool SceneManager::LoadPending() { return S().pending.has_value(); }

void SceneManager::ProcessPendingLoad() {
    if (!S().pending) return;
    // A copy, because the load resets `pending` while still using the name.
    const std::string name = *S().pending;
    LoadSceneImmediately(name);
}

}  // namespace Platform
