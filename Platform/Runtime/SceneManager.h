// Scenes registered by name with a builder that creates their objects. Loading a scene takes
// effect at the end of the frame: every object not kept across loads is disabled and destroyed,
// then the builder runs and OnSceneLoaded is raised.
#pragma once

#include <functional>
#include <string>

#include "Platform/Core/Event.h"

namespace Platform {

class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    // Queues the load for the end of this frame; an unknown name is an error line and no change.
    static void LoadScene(const std::string& name);
    // Loads now, outside the frame loop (start-up and tests).
    static void LoadSceneImmediately(const std::string& name);
    static const std::string& ActiveSceneName();
    static bool LoadPending();

    // Frame loop pass, after deferred destruction.
    static void ProcessPendingLoad();

    static inline Event<const std::string&> OnSceneLoaded;
};

}  // namespace Platform
