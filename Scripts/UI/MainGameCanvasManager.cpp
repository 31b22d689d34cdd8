/*
 * Passes the game session's requests on to the overlay's parts and holds no game state of its own:
 * level number and flask count are read from the data manager at each call. Every part is reached
 * through a handle and skipped when absent, so an overlay with pieces missing still does the rest.
 */
#include "Scripts/UI/MainGameCanvasManager.h"

#include "Platform/Core/Text.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/CameraManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Scripts/sdks/AdsManager.h"

using namespace Platform;

void MainGameCanvasManager::Awake() { Instance = this; }

void MainGameCanvasManager::OnDestroy() {
    // Clears the registration only if it is still this object's, so a late destruction does not
    // wipe out a newer instance.
    if (Instance == this) Instance = nullptr;
}

bool MainGameCanvasManager::RewardedAdReady() {
    const AdsManager* ads = AdsManager::Instance;
    return ads && ads->IsRewardedAdAvailable();
}

void MainGameCanvasManager::ShowAndSetLevelUI(bool p_show) {
    float delay = 0;
    if (p_show) {
        const DataManager* data = DataManager::Instance;
        // Without a data manager or progress the title falls back to level 1.
        const int level = data && data->playerProgress ? data->playerProgress->CurrentLevel() : 1;
        if (UI::Label* title = currentLevelTitleText.get()) title->SetText(Format("LEVEL {0}", level));
        delay = TITLE_SHOW_DELAY;
    } else if (UIElementAnimation* skip = skipButtonAnim.get()) {
        // Hiding takes the skip button away too, but showing does not bring it back; that has to
        // be done elsewhere.
        skip->Show(false, 0, false);
    }
    if (UIElementAnimation* title = currentLevelTitleanim.get()) title->Show(p_show, delay, false);
    if (UITopPanelController* panel = topBarController.get()) panel->ToggleItemButtonsVisibility(p_show, delay);
    UpdateNewFlaskButtonInteractable();
}

void MainGameCanvasManager::UpdateNewFlaskButtonInteractable() {
    const UITopPanelController* panel = topBarController.get();
    const UIItemElementController* element = panel ? panel->newFlaksLevelButtonElement.get() : nullptr;
    MultiTargetButton* button = element ? element->button.get() : nullptr;
    const DataManager* data = DataManager::Instance;
    if (!button || !data || !data->levelsData) return;
    // Strictly below the maximum, since a level already at it has no room for one more. The count
    // is read only when this runs, so it must be called again after flasks are added or a level
    // changes.
    button->SetInteractable(static_cast<int>(data->levelsData->currentLevelData.flasks.size()) < LevelData::MAX_FLASKS_AMOUNT);
}

void MainGameCanvasManager::ShowResultScreen(bool p_show) {
    // This dims through the camera manager's underlay; the overlay's own image is left to
    // ToggleDarkUnderlay.
    if (CameraManager::Instance) CameraManager::Instance->Toggle3dDarkUnderlay(p_show);
    if (UIResultScreenController* result = resultScreen.get()) result->ShowResultScreenElements(p_show);
}

void MainGameCanvasManager::ToogleExtraSpaceForSkipButton(bool p_addExtraSpace) {
    UI::RectTransform* bottom = botLevelLimit.get();
    if (!bottom) return;
    const Vec2 at = bottom->anchoredPosition();
    // Sets a fixed height and keeps x, so repeated calls do not add up.
    bottom->SetAnchoredPosition({at.x, p_addExtraSpace ? BOTTOM_LIMIT_WITH_SKIP_BUTTON : BOTTOM_LIMIT});
}

void MainGameCanvasManager::ToggleDarkUnderlay(bool p_show) {
    UI::Image* underlay = darkUnderlay.get();
    if (!underlay) return;
    const std::string id = Format("{0}_darkUnderlay", GetInstanceID());
    // A fade still running the other way would fight the new one over the alpha. The new fade
    // picks up from the alpha reached so far.
    Tweens::Kill(id);
    Tween::To(
        *underlay, [underlay] { return underlay->color().a; }, [underlay](float a) { underlay->SetAlpha(a); },
        p_show ? 1.0f : 0.0f, UNDERLAY_FADE_SECONDS)
        .SetId(id);
}

void MainGameCanvasManager::ToggleCanvasInteraction(bool p_enable) {
    // Switches off hit testing for the whole canvas while it stays drawn. KeyboardShortcuts reads
    // the same switch, so keys for buttons and flasks stop with the taps.
    if (UI::CanvasRaycaster* raycaster = graphicRaycaster.get()) raycaster->SetEnabled(p_enable);
}

bool MainGameCanvasManager::CanvasInteractionEnabled() const {
    const UI::CanvasRaycaster* raycaster = graphicRaycaster.get();
    return raycaster && raycaster->enabled();
}

void MainGameCanvasManager::SkipLevelButtonPressed() {
    if (GameManager::Instance) GameManager::Instance->SkipLevel();
}
