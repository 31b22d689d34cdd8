// Decant's entry point in the browser. The page's file system first loads the data folder from
// IndexedDB; then the game starts as on the desktop (the SDL window is the page's canvas, drawn
// through WebGL) and runs on the browser's animation frames.
//
// The page's address picks what the desktop's options pick: ?offline plays without the backend,
// ?ads=off (or ads=sim:FILL) sets the ad network. DecantWebProbe() answers the page (and its
// test) with what autoplay knows: the scene, the level, the flasks' screen points, a solution
// of the board as it stands, and where the settings gear and the next-level button are.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "LevelTableGate.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Net/NetworkThread.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/Backend.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/Sdk/AdMediationSdk.h"
#include "Platform/Sdk/DisabledAdNetwork.h"
#include "Platform/Sdk/SimulatedAdNetwork.h"
#include "Platform/Sdl/SdlBackend.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/Web/BrowserFrameLoop.h"
#include "Platform/Web/PersistentDataDirectory.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/Solver/LevelSolver.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UISettingsPanel.h"

namespace {

constexpr const char* kWebDataDirectory = "/data";

// clang-format off
EM_JS(char*, DecantWebPageParameterText, (const char* p_name), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(p_name));
    if (value === null) return 0;
    const text = value.length === 0 ? "on" : value;
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

// The page's query parameter ("on" when it has no value), or empty.
std::string WebPageParameter(const char* p_name) {
    char* text = DecantWebPageParameterText(p_name);
    if (!text) return {};
    std::string value(text);
    free(text);
    return value;
}

void InstallWebAdNetwork(const std::string& p_ads) {
    if (p_ads == "off") {
        Platform::AdMediationSdk::Install(std::make_unique<Platform::DisabledAdNetwork>());
        return;
    }
    Platform::SimulatedAdNetwork::Options network;
    network.fillRate = Platform::SimulatedAdNetwork::ParseFillRate(p_ads.empty() ? "sim" : p_ads).value_or(network.fillRate);
    network.clock = Platform::SimulatedAdNetwork::Clock::Real;
    network.seed = 20261223;
    Platform::AdMediationSdk::Install(std::make_unique<Platform::SimulatedAdNetwork>(network));
}

// Lives as long as the page: nothing ever returns from the browser's loop.
struct WebGame {
    Platform::NetworkThread network;
    Platform::Application app;
};
WebGame* g_webGame = nullptr;
Platform::RuntimeContext* g_webProcessContext = nullptr;

void StartWebGame() {
    Platform::DataDirectory::Override(kWebDataDirectory);
    Platform::Log::Info(std::string("Decant ") + Platform::BuildSettings::kAppVersion + " in the browser");
    if (!WebPageParameter("offline").empty()) {
        Platform::Log::Info("[App] ?offline: the backend is not contacted this run");
        APIManager::forceOffline = true;
    }
    const int cssWidth = EM_ASM_INT({ return window.innerWidth; });
    const int cssHeight = EM_ASM_INT({ return window.innerHeight; });
    Platform::WindowSettings settings;
    settings.width = cssWidth > 0 ? cssWidth : settings.width;
    settings.height = cssHeight > 0 ? cssHeight : settings.height;
    // The page's own context first, holding the SDKs for as long as the page lives; then the
    // application, whose nested context sees them; the window reports its screen into the latter.
    g_webProcessContext = new Platform::RuntimeContext();
    InstallWebAdNetwork(WebPageParameter("ads"));
    g_webGame = new WebGame();
    auto window = Platform::SdlBackend::OpenWindow(settings);
    if (!window) {
        Platform::Log::Error("[App] The page's canvas could not be opened for drawing");
        return;
    }
    Platform::SoundSynth::Prepare();
    g_webGame->app.SetBackend(std::move(window));
    if (LevelTableGate::Check() != 0) return;
    BootScene::Register();
    Platform::SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
    EM_ASM({ if (Module.decantStarted) Module.decantStarted(); });
    Platform::Web::RunOnAnimationFrames(g_webGame->app);
}

nlohmann::json WebScreenPoint(Platform::Vec2 p_point) { return nlohmann::json::array({p_point.x, p_point.y}); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void DecantWebStart() { Platform::Web::MountPersistentDataDirectory(kWebDataDirectory, &StartWebGame); }

// A JSON text (the caller frees it) describing the game's state in screen points: x right, y up,
// in the canvas's drawing-buffer pixels of size `screen`. With p_withPlan it also solves the board
// as it stands (on this thread, once per board: large boards take a while).
EMSCRIPTEN_KEEPALIVE char* DecantWebProbe(int p_withPlan) {
    nlohmann::json probe;
    probe["scene"] = Platform::SceneManager::ActiveSceneName();
    probe["screen"] = nlohmann::json::array({Platform::Screen::width(), Platform::Screen::height()});
    probe["pendingDataWrites"] = Platform::Web::PendingDataWrites();
    probe["framesRun"] = Platform::Web::Counts().ran;
    probe["lastFrameMs"] = Platform::Web::Counts().lastFrameMilliseconds;
    const DataManager* data = DataManager::Instance;
    probe["level"] = data && data->playerProgress ? data->playerProgress->CurrentLevel() : 0;
    nlohmann::json flasks = nlohmann::json::array();
    nlohmann::json plan = nlohmann::json::array();
    nlohmann::json free = nlohmann::json::array();
    if (const LevelController* controller = LevelController::Instance) {
        for (int i = 0; i < static_cast<int>(controller->levelFlasks.size()); ++i) {
            const auto point = controller->ScreenPointOfFlask(i);
            flasks.push_back(point ? WebScreenPoint(*point) : nlohmann::json());
            // Free as autoplay means it: at rest and taking touches.
            const Flask* flask = controller->levelFlasks[static_cast<std::size_t>(i)].get();
            const Platform::Collider2D* collider = flask ? flask->flaskCollider.get() : nullptr;
            free.push_back(flask && !flask->isPouringWater && !flask->beingPoured && (!collider || collider->enabled()) &&
                           !Platform::Tweens::IsTweening(flask->ReturnToPosYTweenId()));
        }
        if (controller->levelData) {
            std::vector<FlaskData> board;
            nlohmann::json contents = nlohmann::json::array();
            for (const auto& flask : controller->levelData->currentLevelData.flasks) {
                board.push_back(*flask);
                nlohmann::json colours = nlohmann::json::array();
                for (const E_FillColor colour : flask->fill) colours.push_back(static_cast<int>(colour));
                contents.push_back(colours);
            }
            probe["board"] = contents;
            // Solved once per board: the page asks many times a second while a board stands.
            static std::string solvedBoard;
            static nlohmann::json solvedPlan;
            if (const std::string key = contents.dump(); p_withPlan && key != solvedBoard) {
                solvedBoard = key;
                solvedPlan = nlohmann::json::array();
                const LevelTools::SolveResult solved = LevelTools::LevelSolver::Solve(board);
                if (solved.status == LevelTools::SolveStatus::Solved) {
                    for (const LevelTools::SolverMove& move : solved.moves) solvedPlan.push_back({move.from, move.to});
                }
            }
            if (p_withPlan) plan = solvedPlan;
        }
    }
    probe["flasks"] = flasks;
    probe["flaskFree"] = free;
    probe["plan"] = plan;
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    const UIResultScreenController* result = canvas ? canvas->resultScreen.get() : nullptr;
    const UIElementAnimation* next = result ? result->nextLevelButtonAnimation.get() : nullptr;
    probe["resultShown"] = next && next->IsShown() && canvas->CanvasInteractionEnabled();
    if (next) {
        if (const auto* rect = next->GetComponent<Platform::UI::RectTransform>()) probe["nextButton"] = WebScreenPoint(rect->ScreenPosition());
    }
    if (const UISettingsPanel* settings = UISettingsPanel::Instance) {
        probe["settingsOpen"] = settings->IsOpen();
        if (const auto* gear = settings->gearButton.get()) {
            if (const auto* rect = gear->GetComponent<Platform::UI::RectTransform>()) probe["gear"] = WebScreenPoint(rect->ScreenPosition());
        }
    }
    const std::string text = probe.dump();
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // extern "C"

int main() {
    // The device's services (fonts, offscreen drawing) for what runs before the canvas opens.
    Platform::Backend::SetDevice(Platform::SdlBackend::WithoutWindow(/*showErrorDialogs=*/false));
    // The page calls DecantWebStart once the canvas is in place (shell.html).
    return 0;
}
