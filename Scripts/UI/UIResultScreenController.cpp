/*
 * Fills in both level numbers at once, then leaves the timing of confetti, card and button to a
 * single routine. Its handle is shared by showing and hiding, so a hide requested halfway through
 * a show drops the steps still to come.
 */
#include "Scripts/UI/UIResultScreenController.h"

#include "Platform/Core/Text.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/UIParticleBurst.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/UIElementAnimation.h"

using namespace Platform;

void UIResultScreenController::ShowResultScreenElements(bool p_show) {
    const DataManager* data = DataManager::Instance;
    // The progress has already moved on: the level just won is the one before the current.
    const int current = data && data->playerProgress ? data->playerProgress->CurrentLevel() : 1;
    // With the current level at 8, the card reads "LEVEL 7 COMPLETED!" and the button "LEVEL 8".
    if (UI::Label* title = completedLevelTitleLabel.get()) title->SetText(Format("LEVEL {0} COMPLETED!", current - 1));
    if (UI::Label* next = nextLevelButtonLabel.get()) next->SetText(Format("LEVEL {0}", current));
    _handle.StartReplacing(*this, C_ShowResultScreenElements(p_show));
}

Routine UIResultScreenController::C_ShowResultScreenElements(bool p_show) {
    if (p_show) {
        if (UI::UIParticleBurst* burst = confetti.get()) burst->Play();
        co_await WaitForSeconds(CONFETTI_LEAD);
    }
    if (UIElementAnimation* title = completedLevelTitleAnimation.get()) title->Show(p_show, 0, false);
    // The delay counts from the start of the card's animation, not its end, so on showing the
    // button starts about 1.1 seconds after the call.
    co_await WaitForSeconds(p_show ? BUTTON_DELAY_SHOWING : BUTTON_DELAY_HIDING);
    if (UIElementAnimation* button = nextLevelButtonAnimation.get()) button->Show(p_show, 0, false);
}
