/*
 * Clicks and direct calls both end in Press, so one check guards onClick.
 */
#include "Platform/UI/Button.h"

namespace Platform::UI {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Raise();
}

}  // namespace Platform::UI
