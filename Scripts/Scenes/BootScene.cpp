#include "Scripts/Scenes/BootScene.h"

#include <string>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/Scenes/GameCanvas.h"
#include "Scripts/Scenes/GameScene.h"
#include "Scripts/UI/CameraManager.h"

using namespace Platform;

void BootScene::Register() {
    GameScene::Register();
    SceneManager::Register(std::string(kName), [] {
        GameObject* managers = GameObject::Create("Managers");
        // The data manager first: the game manager's boot routine reaches it on the first frame.
        auto* data = managers->AddComponent<DataManager>();
        data->cvsReader = std::make_unique<CreateLevelsFromCvs>();
        data->playerProgress = std::make_unique<PlayerProgressSO>();
        data->levelsData = std::make_unique<LevelsDataScriptable>();
        data->playerCredentialsSO = std::make_unique<PlayerCredentialsSO>();
        managers->AddComponent<FirebaseManager>();
        auto* game = managers->AddComponent<GameManager>();
        game->gameEnvironmentType = GameEnvironmentFromName(BuildSettings::kEnvironment);

        managers->AddComponent<CameraManager>();
        GameCanvas::Build();
    });
}
