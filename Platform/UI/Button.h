// A push button: a selectable whose click (pointer up over the object it went down on) raises
// onClick while the button is interactable.
//
//   button->onClick.AddForever([this] { NextLevelButtonClicked(); });
#pragma once

#include "Platform/Core/Event.h"
#include "Platform/UI/Selectable.h"

namespace Platform::UI {

class Button : public Selectable {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& data) override;
    // Raises onClick as a click would (keyboard, autoplay), if the button is interactable.
    void Press();
};

}  // namespace Platform::UI
