/*
 * Turns the frame's key presses into the actions a tap would have. Update passes them in order to
 * HandleKey, which either looks up a button and sends it a whole tap through TapButton, or asks
 * the level controller to put down or pick a flask. Button and digit keys first ask whether the
 * overlay takes taps; the lookups then return null for a button that is not shown, and TapButton
 * refuses one that is inactive or not interactable.
 */
#include "Scripts/UI/KeyboardShortcuts.h"

#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/PointerHandler.h"
#include "Scripts/GameManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UISettingsPanel.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"

using namespace Platform;

namespace {

// Whether the overlay takes taps now (it does not while a level comes in or goes out).
bool OverlayTakesTaps() {
    // No canvas counts as taking no taps, so callers need no check of their own.
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    return canvas && canvas->CanvasInteractionEnabled() && !UISettingsPanel::BlocksLevelTouches();
}

UI::Button* UndoButton() {
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    const UITopPanelController* panel = canvas ? canvas->topBarController.get() : nullptr;
    if (!panel) return nullptr;
    const UIElementAnimation* anim = panel->undoButtonAnim.get();
    const UIItemElementController* undo = panel->undoLevelButtonElement.get();
    if (!anim || !anim->IsShown() || !undo) return nullptr;
    // Undo is a move on the board: not while the board takes no taps (won, or coming in).
    if (!GameManager::Instance || !GameManager::Instance->touchIsEnabledForLevelElements) return nullptr;
    return undo->button.get();
}

UI::Button* NextLevelButton() {
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    const UIResultScreenController* result = canvas ? canvas->resultScreen.get() : nullptr;
    const UIElementAnimation* anim = result ? result->nextLevelButtonAnimation.get() : nullptr;
    if (!anim || !anim->IsShown()) return nullptr;
    // The button is looked up on the animated object itself; the result is null when it has none,
    // which HandleKey treats as nothing to press.
    return anim->gameObject().GetComponent<UI::Button>();
}

}  // namespace

bool KeyboardShortcuts::TapButton(UI::Button& p_button) {
    if (!p_button.isActiveAndEnabled() || !p_button.IsInteractable()) return false;
    // Held by handle, because a handler may destroy the button's object, for instance by loading
    // another scene.
    const Platform::Handle<GameObject> object(&p_button.gameObject());
    UI::PointerEventData data;
    data.pressed = object.get();
    const auto send = [&object, &data](void (UI::PointerHandler::*p_event)(UI::PointerEventData&)) {
        // Checked before each of the three events: if the press destroyed the object, the release
        // and the click are dropped.
        if (!object) return;
        for (UI::PointerHandler* handler : object->GetComponents<UI::PointerHandler>()) {
            const Platform::Handle<Component> alive(handler);
            if (alive && handler->isActiveAndEnabled()) (handler->*p_event)(data);
        }
    };
    send(&UI::PointerHandler::OnPointerDown);
    send(&UI::PointerHandler::OnPointerUp);
    send(&UI::PointerHandler::OnPointerClick);
    // Says that the tap was delivered, not that the button's action succeeded, so the Undo and
    // NextLevel outcomes mean no more than that either.
    return true;
}

KeyboardShortcuts::Outcome KeyboardShortcuts::HandleKey(const KeyPress& p_press) {
    LevelController* level = LevelController::Instance;
    switch (p_press.key) {
        case Key::Escape:
            // Escape does not ask OverlayTakesTaps, so it works while the overlay is shut to taps.
            // One press does one thing: with the panel open it closes the panel and leaves a
            // lifted flask up.
            if (UISettingsPanel* settings = UISettingsPanel::Instance; settings && settings->IsOpen()) {
                settings->Close();
                return Outcome::ClosedSettings;
            }
            return level && level->PutDownSelection() ? Outcome::PutDown : Outcome::Nothing;
        case Key::Z:
            // Z without Ctrl does nothing; with it, the case falls through to Backspace, which
            // works with or without Ctrl.
            if (!p_press.control) return Outcome::Nothing;
            [[fallthrough]];
        case Key::Backspace: {
            UI::Button* undo = OverlayTakesTaps() ? UndoButton() : nullptr;
            return undo && TapButton(*undo) ? Outcome::Undo : Outcome::Nothing;
        }
        case Key::Enter: {
            UI::Button* next = OverlayTakesTaps() ? NextLevelButton() : nullptr;
            return next && TapButton(*next) ? Outcome::NextLevel : Outcome::Nothing;
        }
        default: break;
    }
    const std::optional<int> digit = DigitOf(p_press.key);
    if (!digit || !level || !OverlayTakesTaps()) return Outcome::Nothing;
    // Flask numbers start at 1, so the 0 key stands for the tenth: 7 picks flask 7, 0 picks flask
    // 10.
    const int number = *digit == 0 ? 10 : *digit;
    return level->PickFlaskByNumber(number) ? Outcome::PickedFlask : Outcome::Nothing;
}

void KeyboardShortcuts::Update() {
    // A copy: a key may reload the scene or close what the next key looks at.
    const std::vector<KeyPress> presses = Input::keyPresses();
    for (const KeyPress& press : presses) {
        const Outcome outcome = HandleKey(press);
        if (outcome != Outcome::Nothing) {
            Log::Info(std::string("[KeyboardShortcuts][Update] ") + (press.control ? "Ctrl+" : "") +
                      std::string(EnumName(press.key)) + " handled");
        }
    }
}
