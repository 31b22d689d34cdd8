/*
 * Keeps the undo and extra-flask labels in step with the player's stock and staggers the three
 * buttons' show and hide animations. Labels are refreshed by the stock event while the panel is
 * enabled, and again just before the buttons appear, which covers changes made while it was
 * disabled.
 */
#include "Scripts/UI/UITopPanelController.h"

#include "Scripts/Data/DataManager.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIItemElementController.h"

void UITopPanelController::OnEnable() {
    // The callback captures this, so the subscription must not outlive the enabled time; OnDisable
    // resets it.
    _itemAmountChanged = PlayerProgressSO::OnItemAmountChanged.Add([this](E_ItemType p_type) { ItemAmountChanged(p_type); });
}

void UITopPanelController::OnDisable() { _itemAmountChanged.Reset(); }

// The item type is ignored, as refreshing both labels is cheap.
void UITopPanelController::ItemAmountChanged(E_ItemType) { UpdateItemAmountLabels(); }

void UITopPanelController::UpdateItemAmountLabels() {
    const DataManager* data = DataManager::Instance;
    if (!data || !data->playerProgress) return;
    if (UIItemElementController* undo = undoLevelButtonElement.get()) {
        undo->UpdateItemAmountLabel(data->playerProgress->UndoAmount());
    }
    if (UIItemElementController* flask = newFlaksLevelButtonElement.get()) {
        flask->UpdateItemAmountLabel(data->playerProgress->NewFlasksAmount());
    }
}

void UITopPanelController::ToggleItemButtonsVisibility(bool p_show, float p_delay) {
    if (p_show) UpdateItemAmountLabels();
    // With a delay of 0.5 the buttons start at 0.5, 0.6 and 0.7 seconds, in the same order for
    // showing and hiding.
    if (UIElementAnimation* restart = restartButtonAnim.get()) restart->Show(p_show, p_delay, false);
    if (UIElementAnimation* undo = undoButtonAnim.get()) undo->Show(p_show, p_delay + BUTTON_STAGGER, false);
    if (UIElementAnimation* flask = newFlaskAnim.get()) flask->Show(p_show, p_delay + 2 * BUTTON_STAGGER, false);
}
