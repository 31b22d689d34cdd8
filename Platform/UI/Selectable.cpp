/*
 * Boils the pointer, selection and interactable flags down to one SelectionState and shows it. The
 * event handlers change a flag and call Refresh, which asks EvaluateState for the new state and
 * passes it to DoStateTransition when it differs from the last one. Update repeats that check, so
 * a change in a group above shows without an event. OnEnable and OnDisable go round Refresh and
 * set the look at once, with no fade.
 */
#include "Platform/UI/Selectable.h"

#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Graphic.h"

namespace Platform::UI {

std::string_view EnumName(SelectionState state) {
    switch (state) {
        case SelectionState::Normal: return "Normal";
        case SelectionState::Highlighted: return "Highlighted";
        case SelectionState::Pressed: return "Pressed";
        case SelectionState::Selected: return "Selected";
        case SelectionState::Disabled: return "Disabled";
    }
    return "Normal";
}

Color ColorBlock::ColorFor(SelectionState state) const {
    switch (state) {
        case SelectionState::Normal: return normalColor;
        case SelectionState::Highlighted: return highlightedColor;
        case SelectionState::Pressed: return pressedColor;
        case SelectionState::Selected: return selectedColor;
        case SelectionState::Disabled: return disabledColor;
    }
    return Color::White();
}

bool Selectable::IsInteractable() const { return _interactable && AlphaGroup::EffectOn(gameObject()).interactable; }

void Selectable::SetInteractable(bool interactable) {
    if (_interactable == interactable) return;
    _interactable = interactable;
    // Switching off drops the selection but keeps the pointer flags: switched on again with the
    // pointer still inside, the element shows Highlighted, not Selected.
    if (!interactable) _selected = false;
    if (isActiveAndEnabled()) Refresh(false);
}

SelectionState Selectable::EvaluateState() const {
    // The order of the tests is the priority. A held press that leaves the element falls through
    // to Selected or Normal, and becomes Pressed again if the pointer returns before release.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pointerDown && _pointerInside) return SelectionState::Pressed;
    if (_selected) return SelectionState::Selected;
    if (_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Refresh(bool instant) {
    const SelectionState next = EvaluateState();
    // An instant refresh goes on even when the state is unchanged, which reapplies the colour.
    if (next == _state && !instant) return;
    _state = next;
    DoStateTransition(_state, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (_transition != SelectableTransition::ColorTint) return;
    Graphic* target = _target.get();
    if (!target) return;
    target->CrossFadeColor(_colors.ColorFor(state) * _colors.colorMultiplier, instant ? 0.0f : _colors.fadeDuration,
                           true, true);
}

void Selectable::OnEnable() {
    _state = EvaluateState();
    DoStateTransition(_state, true);
}

void Selectable::OnDisable() {
    // Flags left set here would bring back an old press or hover at the next OnEnable, which
    // evaluates them afresh.
    _pointerDown = _pointerInside = _selected = false;
    _state = SelectionState::Normal;
    DoStateTransition(_state, true);
}

void Selectable::Update() { Refresh(false); }

void Selectable::OnPointerDown(PointerEventData&) {
    _pointerDown = true;
    Refresh(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    _pointerDown = false;
    Refresh(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    Refresh(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    Refresh(false);
}

void Selectable::OnSelect() {
    if (!IsInteractable()) return;
    _selected = true;
    Refresh(false);
}

void Selectable::OnDeselect() {
    _selected = false;
    Refresh(false);
}

}  // namespace Platform::UI
