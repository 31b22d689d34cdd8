// The whole game on the virtual clock, played by the autoplay driver through the simulated ad
// network: every load filled, cards closing themselves after their countdown, notifications from
// the network's worker thread. The network is uninstalled again when the game is gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Sdk/AdMediationSdk.h"
#include "Platform/Sdk/SimulatedAdNetwork.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Scenes/BootScene.h"
#include "Support/AutoplaySolver.h"

namespace TestSupport {

class SimulatedAdsGame {
    // Installed before the app exists, into the enclosing context, so it outlives the app.
    Platform::SimulatedAdNetwork* _network;

public:
    Platform::HeadlessApp app{60};
    AutoplayDriver* driver = nullptr;

    SimulatedAdsGame(std::int32_t p_seed, int p_levels) : _network(Install(p_seed)) {
        app.SetBackend(std::make_unique<Platform::HeadlessPresentation>(1080, 1920, Platform::HeadlessRenderer::Null));
        BootScene::Register();
        Platform::SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        Platform::GameObject* object = Platform::GameObject::Create("Autoplay");
        Platform::DontDestroyOnLoad(object);
        driver = object->AddComponent<AutoplayDriver>();
        driver->solver = SolveForAutoplay;
        driver->levelsToPlay = p_levels;
    }
    SimulatedAdsGame(const SimulatedAdsGame&) = delete;
    SimulatedAdsGame& operator=(const SimulatedAdsGame&) = delete;

    // Runs until the driver has played its levels or given up; false when it did neither in time.
    // The worker delivers what fell due before each next frame, as between frames on a device.
    bool PlayToTheEnd() {
        return app.AdvanceUntil(
            [this] {
                while (_network->DueNotifications() > 0) std::this_thread::sleep_for(std::chrono::microseconds(20));
                return driver->finished();
            },
            driver->levelsToPlay * 150.0);
    }

private:
    static Platform::SimulatedAdNetwork* Install(std::int32_t p_seed) {
        Platform::SimulatedAdNetwork::Options options;
        options.fillRate = 1.0;
        options.clock = Platform::SimulatedAdNetwork::Clock::Virtual;
        options.autoClose = true;
        options.seed = p_seed;
        auto network = std::make_unique<Platform::SimulatedAdNetwork>(options);
        Platform::SimulatedAdNetwork* installed = network.get();
        Platform::AdMediationSdk::Install(std::move(network));
        return installed;
    }
};

}  // namespace TestSupport
