#include "Scripts/Scenes/GameScene.h"

#include <string>

#include "Platform/Audio/AudioSource.h"
#include "Platform/Core/Random.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/ProceduralTextures.h"
#include "Platform/Graphics/Sprite.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Adapt3dElementToScreenSize.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/NotchSafeArea.h"
#include "Scripts/Pools/PoolTypes/FlaskPool.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/UI/BackgroundSparkBump.h"
#include "Scripts/UI/CameraManager.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/TabletCanvasScallerModifier.h"
#include "Scripts/UI/UIIntroTutorial.h"
#include "Scripts/UI/UIIntroTutorialBuilder.h"

using namespace Platform;

namespace {

// Drawing orders: the sky and its stars behind everything, the flasks (100 and up, 195 while
// pouring) above them, the underlay above the flasks.
constexpr int kSkyOrder = -200;
constexpr int kStarOrder = -180;
constexpr int kUnderlayOrder = 400;

SpriteRenderer* AddSprite(const char* p_name, Transform* p_parent, SpritePtr p_sprite, Color p_color, int p_order) {
    GameObject* object = GameObject::Create(p_name, p_parent);
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(p_sprite));
    renderer->SetColor(p_color);
    renderer->SetSortingOrder(p_order);
    return renderer;
}

void BuildCamera() {
    GameObject* object = GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->transform().SetLocalPosition({0, 0, -10});
    auto* camera = object->AddComponent<Camera>();
    camera->SetOrthographicSize(GameScene::kOrthographicSize);
    camera->SetBackgroundColor(GameScene::kSkyBottom);
}

// A unit-sized gradient stretched over the camera's view, and a star layer in front of it. The
// star layer is scaled with the background's width (0.65 of it), so its stars are placed in a
// field that reaches the view's sides at every shape (half-width 0.5 / 0.65) and its top and
// bottom on the narrowest windows; on wide ones only its middle band shows.
void BuildBackground(LevelController& p_controller) {
    SpriteRenderer* sky = AddSprite("LevelBackground", nullptr,
                                    Sprite::Rectangle({1, 1})->WithGradient(GameScene::kSkyBottom, GameScene::kSkyTop),
                                    Color::White(), kSkyOrder);
    sky->gameObject().AddComponent<Adapt3dElementToScreenSize>();
    p_controller.levelBackgroundImageTransform = &sky->transform();

    GameObject* stars = GameObject::Create("Stars");
    p_controller.starsTransform = &stars->transform();
    // A private generator: the layout of the sky is the same on every run and does not move the
    // shared sequence the game's pours draw from.
    Random random(7321);
    const SpritePtr dot = Sprite::FromTexture(ProceduralTextures::SoftDot(), 64.0f / 0.018f);
    const SpritePtr sparkle = Sprite::FromTexture(ProceduralTextures::Sparkle(), 128.0f / 0.07f);
    for (int i = 0; i < 52; ++i) {
        const bool big = i % 5 == 0;
        const Vec2 at{random.Range(-0.8f, 0.8f), random.Range(-1.75f, 1.75f)};
        // Keep the middle band calm: it is where the liquid is.
        const float alpha = std::abs(at.y) < 0.55f ? random.Range(0.08f, 0.18f) : random.Range(0.18f, 0.4f);
        const Color tint = i % 3 == 0 ? Color(1.0f, 0.86f, 0.95f, alpha) : Color(0.86f, 0.92f, 1.0f, alpha);
        SpriteRenderer* star = AddSprite(big ? "Sparkle" : "Star", &stars->transform(), big ? sparkle : dot, tint,
                                         kStarOrder);
        star->transform().SetLocalPosition({at.x, at.y, 0});
        const float size = big ? random.Range(0.7f, 1.1f) : random.Range(0.5f, 1.3f);
        star->transform().SetLocalScale({size, size, 1});
        star->gameObject().AddComponent<BackgroundSparkBump>();
    }
}

// The dark underlay behind the result: the camera manager (which outlives the scene) fades it.
void BuildUnderlay() {
    SpriteRenderer* underlay = AddSprite("Result3dDarkUnderlay", nullptr, Sprite::Rectangle({1, 1}),
                                         Color(0.02f, 0.02f, 0.08f, 0.0f), kUnderlayOrder);
    underlay->gameObject().AddComponent<Adapt3dElementToScreenSize>();
    if (CameraManager* manager = CameraManager::Instance) manager->result3dDarkUnderlay = underlay;
}

struct Margins {
    UI::RectTransform* top = nullptr;
    UI::RectTransform* bottom = nullptr;
    GameObject* safeArea = nullptr;
};

// The margin markers: the overlay's own when it exists (the boot scene builds it). A game scene
// built without the boot (benchmarks, tools) gets markers of its own on a canvas scaled as the
// overlay's is, inside the screen's safe area, built before the level controller so that the
// canvas has its phone or tablet scaling when the controller starts and reads them.
Margins BuildMargins(bool p_showSkipButton) {
    if (const MainGameCanvasManager* overlay = MainGameCanvasManager::Instance) {
        return {overlay->topLevelLimit.get(), overlay->botLevelLimit.get(), nullptr};
    }
    UI::Canvas* canvas = UI::Canvas::Create("LevelMarginsCanvas");
    auto* modifier = canvas->gameObject().AddComponent<TabletCanvasScallerModifier>();
    modifier->matchForMobile = 0;
    modifier->matchForTablet = 1;

    GameObject* safeObject = GameObject::Create("SafeArea", &canvas->transform());
    safeObject->AddComponent<UI::RectTransform>()->Stretch();
    safeObject->AddComponent<NotchSafeArea>();

    Margins margins;
    margins.safeArea = safeObject;
    GameObject* top = GameObject::Create("TopLevelLimit", &safeObject->transform());
    margins.top = top->AddComponent<UI::RectTransform>();
    margins.top->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -GameScene::kTopMarginFromTop}, {10, 10});

    GameObject* bottom = GameObject::Create("BotLevelLimit", &safeObject->transform());
    margins.bottom = bottom->AddComponent<UI::RectTransform>();
    margins.bottom->Place({0.5f, 0}, {0.5f, 0.5f},
                          {0, p_showSkipButton ? GameScene::kBottomMarginWithSkipButton : GameScene::kBottomMargin},
                          {10, 10});
    return margins;
}

void BuildSound() {
    GameObject* object = GameObject::Create("AudioManager");
    auto* source = object->AddComponent<AudioSource>();
    auto* audio = object->AddComponent<AudioManager>();
    audio->sfxSource = source;
    audio->UseSynthesizedClips();
}

}  // namespace

void GameScene::Build() { Build(DataManager::Instance ? DataManager::Instance->levelsData.get() : nullptr); }

void GameScene::Build(LevelsDataScriptable* p_levels) {
    BuildCamera();
    BuildSound();

    const Margins margins = BuildMargins(p_levels && p_levels->currentLevelData.mustShowSkipButton);

    GameObject* controllerObject = GameObject::Create("LevelController");
    auto* controller = controllerObject->AddComponent<LevelController>();
    controller->levelData = p_levels;
    controller->topLevelLimit = margins.top;
    controller->botLevelLimit = margins.bottom;
    // The tutorial lives on the overlay, which outlives the scene; a scene without the overlay
    // builds its own.
    if (const MainGameCanvasManager* overlay = MainGameCanvasManager::Instance) {
        controller->introTutorial = overlay->introTutorial;
    } else if (margins.safeArea) {
        controller->introTutorial = &BuildIntroTutorialOverlay(*margins.safeArea);
    }

    BuildBackground(*controller);
    BuildUnderlay();

    GameObject* poolObject = GameObject::Create("FlasksPool");
    auto* pool = poolObject->AddComponent<FlaskPool>();
    pool->_preInitialize = false;
    controller->flasksPool = pool;
}

void GameScene::Register() { SceneManager::Register(std::string(kName), [] { Build(); }); }
