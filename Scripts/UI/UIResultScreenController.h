// The result screen: the "LEVEL n COMPLETED!" card and the next-level button, with confetti.
// Showing throws the confetti, brings the card in 0.8 s later and the button 0.3 s after it;
// hiding takes the card away at once and the button 0.1 s later. A new call replaces a routine
// still running. The button's action is scene data: the canvas builder wires it to the game
// manager's GoToNextLevel.
#pragma once

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"

class UIElementAnimation;
namespace Platform::UI {
class Label;
class UIParticleBurst;
}  // namespace Platform::UI

class UIResultScreenController : public Platform::Component {
public:
    static constexpr float CONFETTI_LEAD = 0.8f;
    static constexpr float BUTTON_DELAY_SHOWING = 0.3f;
    static constexpr float BUTTON_DELAY_HIDING = 0.1f;

    // Scene data.
    Platform::Handle<UIElementAnimation> nextLevelButtonAnimation;
    Platform::Handle<UIElementAnimation> completedLevelTitleAnimation;
    Platform::Handle<Platform::UI::Label> completedLevelTitleLabel;
    Platform::Handle<Platform::UI::Label> nextLevelButtonLabel;
    Platform::Handle<Platform::UI::UIParticleBurst> confetti;
    Platform::RoutineHandle _handle;

    void ShowResultScreenElements(bool p_show);
    // The button's own click handler; leaving the result screen is the game manager's.
    void NextLevelButtonclicked() {}

private:
    Platform::Routine C_ShowResultScreenElements(bool p_show);
};
