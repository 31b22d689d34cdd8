/*
 * Registers a builder that runs when the boot scene is loaded, not at registration. The builder
 * puts the managers on one object, fills in their scene data right after adding each component,
 * and then builds the game canvas and the save failure notice. The order in which components are
 * added matters, as the notes inside say.
 */
#include "Scripts/Scenes/BootScene.h"

#include <string>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/API/WebSocketManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/Scenes/GameCanvas.h"
#include "Scripts/Scenes/GameScene.h"
#include "Scripts/SoftHardCloseManager.h"
#include "Scripts/UI/CameraManager.h"
#include "Scripts/UI/SaveFailureNotice.h"
#include "Scripts/sdks/AdsIdsManager.h"
#include "Scripts/sdks/AdsManager.h"
#include "Scripts/sdks/EventExecutor.h"

using namespace Platform;

void BootScene::Register() {
    // Registered outside the builder, so the game scene's name is known before the boot scene can
    // ask for it.
    GameScene::Register();
    SceneManager::Register(std::string(kName), [] {
        GameObject* managers = GameObject::Create("Managers");
        // The data manager first: the game manager's boot routine reaches it on the first frame.
        auto* data = managers->AddComponent<DataManager>();
        // The data manager owns these holders through unique pointers. They are set while the
        // scene is being built, before a first-frame routine can look for them.
        data->cvsReader = std::make_unique<CreateLevelsFromCvs>();
        data->playerProgress = std::make_unique<PlayerProgressSO>();
        data->levelsData = std::make_unique<LevelsDataScriptable>();
        data->playerCredentialsSO = std::make_unique<PlayerCredentialsSO>();
        data->adsRevenueSO = std::make_unique<AdsRevenueSO>();
        managers->AddComponent<FirebaseManager>();
        // The executor before anything that can receive an ad notification.
        managers->AddComponent<EventExecutor>();
        managers->AddComponent<AdsIdsManager>();
        managers->AddComponent<SoftHardCloseManager>();
        managers->AddComponent<AdsManager>();
        // The backend connection and its coordinator live for the whole run, beside the data.
        managers->AddComponent<WebSocketManager>()->logsEnabled = true;
        managers->AddComponent<APIManager>()->logsEnabled = true;
        auto* game = managers->AddComponent<GameManager>();
        // The build setting is a name; it is turned into the enum here, before the game manager's
        // first frame.
        game->gameEnvironmentType = GameEnvironmentFromName(BuildSettings::kEnvironment);

        managers->AddComponent<CameraManager>();
        GameCanvas::Build();
        BuildSaveFailureNotice();
    });
}
