// The game screen's top panel: the three item buttons (restart, undo, extra flask), which come in
// one after another, and their amount labels, kept current while the panel is enabled.
#pragma once

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"
#include "Scripts/Scriptables/PlayerData.h"

class UIElementAnimation;
class UIItemElementController;

class UITopPanelController : public Platform::Component {
public:
    // Seconds between one button's appearance and the next one's.
    static constexpr float BUTTON_STAGGER = 0.1f;

    // Scene data.
    Platform::Handle<UIElementAnimation> restartButtonAnim;
    Platform::Handle<UIElementAnimation> undoButtonAnim;
    Platform::Handle<UIElementAnimation> newFlaskAnim;
    Platform::Handle<UIItemElementController> restartLevelButtonElement;
    Platform::Handle<UIItemElementController> undoLevelButtonElement;
    Platform::Handle<UIItemElementController> newFlaksLevelButtonElement;

    void ToggleItemButtonsVisibility(bool p_show, float p_delay);
    void UpdateItemAmountLabels();
    void ItemAmountChanged(E_ItemType p_type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::EventSubscription _itemAmountChanged;
};
