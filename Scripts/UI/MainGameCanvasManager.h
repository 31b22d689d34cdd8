// The game screen's overlay and its one entry point for the game session: the level title, the
// top panel with the item buttons, the skip button, the result screen, the dark underlay, the
// tutorial overlay, the input switch of the whole overlay, and the two markers between which the
// level controller lays the flasks out.
//
// One instance, on the overlay's canvas, which is built with the boot scene and kept across
// scene loads; each game scene's level controller reads the markers and drives the overlay.
#pragma once

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Object.h"

class UIElementAnimation;
class UIIntroTutorial;
class UIItemElementController;
class UIResultScreenController;
class UITopPanelController;
namespace Platform::UI {
class CanvasRaycaster;
class Image;
class Label;
class RectTransform;
}  // namespace Platform::UI

class MainGameCanvasManager : public Platform::Component {
public:
    static constexpr float TITLE_SHOW_DELAY = 0.5f;
    static constexpr float UNDERLAY_FADE_SECONDS = 0.5f;
    static constexpr float BOTTOM_LIMIT = 300.0f;
    static constexpr float BOTTOM_LIMIT_WITH_SKIP_BUTTON = 460.0f;

    static inline Platform::ContextInstance<MainGameCanvasManager> Instance;

    // Scene data.
    Platform::Handle<Platform::UI::Image> darkUnderlay;
    Platform::Handle<Platform::UI::CanvasRaycaster> graphicRaycaster;
    Platform::Handle<UITopPanelController> topBarController;
    Platform::Handle<UIResultScreenController> resultScreen;
    // Built and attached by the tutorial's own builder; may be absent.
    Platform::Handle<UIIntroTutorial> introTutorial;
    Platform::Handle<UIElementAnimation> skipButtonAnim;
    Platform::Handle<UIElementAnimation> currentLevelTitleanim;
    Platform::Handle<Platform::UI::Label> currentLevelTitleText;
    Platform::Handle<Platform::UI::RectTransform> topLevelLimit;
    Platform::Handle<Platform::UI::RectTransform> botLevelLimit;

    // Shows the title ("LEVEL n", after 0.5 s) and the item buttons, or hides them and the skip
    // button at once; then sets whether the extra-flask button takes taps.
    void ShowAndSetLevelUI(bool p_show);
    // Dims the scene (the camera's result underlay) and shows the result screen, or the reverse.
    void ShowResultScreen(bool p_show);
    // Moves the bottom marker up to make room for the skip button (460), or back (300).
    void ToogleExtraSpaceForSkipButton(bool p_addExtraSpace);
    void ToggleDarkUnderlay(bool p_show);
    void ToggleCanvasInteraction(bool p_enable);
    bool CanvasInteractionEnabled() const;
    void SkipLevelButtonPressed();
    // The extra-flask button takes taps exactly while the level has room for one more flask.
    void UpdateNewFlaskButtonInteractable();

    // Whether a rewarded ad can be shown now.
    static bool RewardedAdReady();

protected:
    void Awake() override;
    void OnDestroy() override;
};
