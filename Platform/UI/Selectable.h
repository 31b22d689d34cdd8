// The base of interactive UI elements (buttons): an interactable switch, a selection state worked
// out from the pointer and from the groups above (a non-interactable group disables it), and a
// state-change step that by default tints a target graphic with the state's colour from a colour
// set, fading over the set's duration on unscaled time. Subclasses may replace the step
// (DoStateTransition) to animate several targets.
#pragma once

#include <string_view>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Object.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/PointerHandler.h"

namespace Platform::UI {

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
std::string_view EnumName(SelectionState state);

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color::FromBytes(245, 245, 245);
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color selectedColor = Color::FromBytes(245, 245, 245);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    Color ColorFor(SelectionState state) const;
};

enum class SelectableTransition { None, ColorTint };

class Selectable : public PointerHandler {
public:
    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    // Interactable itself and not disabled by a group above it.
    bool IsInteractable() const;

    SelectableTransition transition() const { return _transition; }
    void SetTransition(SelectableTransition transition) { _transition = transition; }
    const ColorBlock& colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) { _colors = colors; }
    Graphic* targetGraphic() const { return _target.get(); }
    void SetTargetGraphic(Graphic* graphic) { _target = graphic; }

    SelectionState currentSelectionState() const { return _state; }
    bool isPointerInside() const { return _pointerInside; }
    bool isPointerDown() const { return _pointerDown; }
    bool hasSelection() const { return _selected; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Shows a state; `instant` asks for no fade. The default tints the target graphic.
    virtual void DoStateTransition(SelectionState state, bool instant);

    SelectionState EvaluateState() const;
    void Refresh(bool instant);

private:
    bool _interactable = true;
    SelectableTransition _transition = SelectableTransition::ColorTint;
    ColorBlock _colors;
    Handle<Graphic> _target;
    SelectionState _state = SelectionState::Normal;
    bool _pointerInside = false;
    bool _pointerDown = false;
    bool _selected = false;
};

}  // namespace Platform::UI
