/*
 * A tap goes either straight to the game manager or into a wait that polls for a rewarded ad.
 * ToggleLoadingStatus is the hinge: turned on, it shows the icon, locks the button and starts the
 * routine, and the routine turns it off again when it ends. Enabling the component also restores
 * the idle look.
 */
#include "Scripts/UI/UIItemElementController.h"

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/UI/Label.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/Util/MultiTargetButton.h"

using namespace Platform;

std::string UIItemElementController::AmountText(E_ItemButtonType p_type, int p_amount) {
    // Undo with 0 left reads "AD" and with 3 left "3", while restart prints its number even at 0.
    if (p_type != E_ItemButtonType::restart && p_amount <= 0) return NO_ITEMS_LABEL;
    return std::to_string(p_amount);
}

void UIItemElementController::OnEnable() {
    if (!waitingForAdLoadingIcon) return;
    waitingForAdLoadingIcon->SetActive(false);
    if (MultiTargetButton* b = button.get()) b->SetInteractable(true);
}

void UIItemElementController::ItemButtonClicked() {
    // The buttons stay on screen for a moment while they hide after the win: no tap on them acts
    // (nor starts a wait for an ad) once the board is no longer in play.
    if (!GameManager::Instance || !GameManager::Instance->BoardInPlay()) return;
    if (buttonType == E_ItemButtonType::restart || MainGameCanvasManager::RewardedAdReady()) {
        if (GameManager::Instance) GameManager::Instance->ItemButtonClicked(buttonType);
        return;
    }
    ToggleLoadingStatus(true);
}

void UIItemElementController::ToggleLoadingStatus(bool p_showLoader) {
    if (GameObject* icon = waitingForAdLoadingIcon.get()) icon->SetActive(p_showLoader);
    if (MultiTargetButton* b = button.get()) b->SetInteractable(!p_showLoader);
    if (p_showLoader) WaitForAdd();
}

void UIItemElementController::UpdateItemAmountLabel(int p_amount) {
    if (UI::Label* label = itemAmountLabel.get()) label->SetText(AmountText(buttonType, p_amount));
}

void UIItemElementController::WaitForAdd() { _waitForAddCoroutine.StartReplacing(*this, C_WaitForAdd()); }

Routine UIItemElementController::C_WaitForAdd() {
    _noAdTimer = 0;
    bool gaveUp = false;
    while (true) {
        if (MainGameCanvasManager::RewardedAdReady()) break;
        co_await WaitForSeconds(1.0f);
        // Ads are checked at about 0, 1, 2, 3 and 4 seconds; the fifth wait brings the count to 5
        // and ends the loop without another check.
        if (++_noAdTimer >= MAX_AD_WAIT_SECONDS) {
            gaveUp = true;
            break;
        }
    }
    // Passing false cannot start another wait, and the button is usable again before the listeners
    // of onAdWaitGaveUp run.
    ToggleLoadingStatus(false);
    if (gaveUp) {
        Log::Info("[UIItemElementController][C_WaitForAdd] No rewarded ad came within the wait");
        onAdWaitGaveUp.Raise();
    }
}
