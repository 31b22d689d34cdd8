// The targets and press effect of a MultiTargetButton on the same object, and its pointer
// reactions: on touch-down (interactable buttons only) the press half of the effect and the
// click sound, before the click is decided; on release the release half, always, so a button is
// back at scale 1 after every touch; after a click an optional lock that makes the button
// non-interactable for a moment (a double tap fires once). The lock ends with the button
// interactable, whatever set it otherwise meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/UI/PointerHandler.h"

class MultiTargetButton;
namespace Platform::UI {
class Image;
class Label;
}  // namespace Platform::UI

class MultiTargetButtonConfigs : public Platform::UI::PointerHandler {
public:
    enum class E_ButtonEffects : std::int32_t { None = 0, Pressed = 1, Bounce = 2, ShrinkHorizontal = 3 };

    static constexpr float EFFECT_SECONDS = 0.05f;

    // Scene data.
    Platform::Handle<MultiTargetButton> _buttonComponent;
    E_ButtonEffects pressEffect = E_ButtonEffects::None;
    float disableTimeAfterClick = 0;
    std::vector<Platform::Handle<Platform::UI::Image>> targetImageList;
    std::vector<Platform::Handle<Platform::UI::Label>> targetTextList;
    Platform::RoutineHandle _disableButtonHandle;

    // True plays the press half of the effect, false the release half.
    void PlayAnimation(bool p_state);

    void OnPointerDown(Platform::UI::PointerEventData& p_data) override;
    void OnPointerUp(Platform::UI::PointerEventData& p_data) override;
    void OnPointerClick(Platform::UI::PointerEventData& p_data) override;

protected:
    void Awake() override;

private:
    MultiTargetButton* Button();
    Platform::Routine C_DisableButtonAfterClick();
    std::string EffectTweenId() const;
};
