/*
 * Replaces the base button's single-graphic transition with one that runs over the image and text
 * lists of the configs component. The configs are looked up on Awake and again on a state change
 * while still unknown, so either component may be added first. Images take the state's colour,
 * while texts change only their opacity.
 */
#include "Scripts/Util/MultiTargetButton.h"

#include "Platform/Runtime/GameObject.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Scripts/Util/MultiTargetButtonConfigs.h"

using namespace Platform;
using UI::SelectionState;

void MultiTargetButton::Awake() { targetConfigs = GetComponent<MultiTargetButtonConfigs>(); }

void MultiTargetButton::DoStateTransition(SelectionState p_state, bool p_instant) {
    // The configs may be added after the button: the builder adds both, then sets them up.
    if (!targetConfigs) targetConfigs = GetComponent<MultiTargetButtonConfigs>();
    const MultiTargetButtonConfigs* configs = targetConfigs.get();
    if (!configs || transition() == UI::SelectableTransition::None) return;

    // White stands in for a state outside the five cases and leaves the images untinted.
    Color color = Color::White();
    switch (p_state) {
        case SelectionState::Normal: color = colors().normalColor; break;
        case SelectionState::Highlighted: color = colors().highlightedColor; break;
        case SelectionState::Pressed: color = colors().pressedColor; break;
        case SelectionState::Selected: color = colors().selectedColor; break;
        case SelectionState::Disabled: color = colors().disabledColor; break;
    }
    const float fade = colors().fadeDuration;
    for (const Handle<UI::Image>& target : configs->targetImageList) {
        // An instant change passes a fade of 0, so the images take the new colour without a
        // transition.
        if (UI::Image* image = target.get()) image->CrossFadeColor(color, p_instant ? 0.0f : fade, true, true);
    }
    // Texts tell only disabled from the rest: 0.6 opacity when disabled, full in the other states.
    const float textAlpha = p_state == SelectionState::Disabled ? DISABLED_TEXT_ALPHA : 1.0f;
    for (const Handle<UI::Label>& target : configs->targetTextList) {
        if (UI::Label* label = target.get()) label->CrossFadeAlpha(textAlpha, fade, true);
    }
}
