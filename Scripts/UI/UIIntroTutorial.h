// The intro tutorial's overlay part: the instruction line and the tutorial's state. Level 1 runs
// tutorial 1: the hand leads the player to pick up the left flask and pour it into the right one,
// and touches on any other flask are ignored meanwhile (the level controller asks
// AllowsTouchOn). Level 2 runs tutorial 2: whenever a flask is picked up, every other flask gets a
// check if the picked one may pour into it and a cross if not; it ends when the level is won.
//
// The handlers follow the level controller's class-wide events while their tutorial runs; a
// handler of a tutorial that has ended does nothing even if an event still reaches it. Switching
// the tutorial's object off (a level without a tutorial) ends a running tutorial quietly, so no
// touch restriction outlives its level.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

class Flask;
class IntroTutorial3dElements;

namespace Platform {
class GameObject;
namespace UI {
class Label;
}
}  // namespace Platform

class UIIntroTutorial : public Platform::Component {
public:
    static constexpr std::string_view PICK_UP_TEXT = "TAP LEFT FLASK TO PICK UP";
    static constexpr std::string_view POUR_TEXT = "TAP RIGHT FLASK TO POUR";
    static constexpr std::string_view SAME_COLOUR_TEXT = "ONLY POUR WATER INTO THE SAME COLOUR";
    static constexpr float TUTORIAL_1_FADE_IN_SECONDS = 0.7f;
    static constexpr float TUTORIAL_2_FADE_IN_SECONDS = 0.3f;
    static constexpr float FADE_OUT_SECONDS = 0.3f;

    // Scene data.
    Platform::Handle<Platform::GameObject> instructionsHolder;
    Platform::Handle<Platform::UI::Label> instructionsLabel;
    Platform::Handle<IntroTutorial3dElements> tutorial3dElements;

    int currentTutorialIndex = 0;
    // The level's flasks in layout order (index 0 is the left one in level 1).
    std::vector<Platform::Handle<Flask>> _flasksList;
    bool tutorialGoingOn = false;
    Platform::Handle<Flask> expectedflaskToBeTouched;
    Platform::Handle<Flask> currentSelectedFlask;

    void StartTutorial1(const std::vector<Platform::Handle<Flask>>& p_flaskList);
    void StartTutorial2(const std::vector<Platform::Handle<Flask>>& p_flaskList);
    // onFlaskTouched: the flask picked up, or the receiver of an accepted pour.
    void FlaskWasTouched(Flask* p_touchedFlask);
    // onFlaskSelected: the flask picked up, or none when the selection is dropped.
    void FlaskSelected(Flask* p_selectedFlask);

    // False only while a tutorial runs, waits for one flask and p_flask is another.
    bool AllowsTouchOn(const Flask* p_flask) const;

    // The log line's description of a flask: its object's name and contents, bottom first.
    static std::string Describe(const Flask* p_flask);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The 3d elements live and die with this overlay: kept across scene loads when it is.
    void KeepElementsWithOverlay();
    void KeepFlasks(const std::vector<Platform::Handle<Flask>>& p_flaskList);
    Flask* FlaskAt(std::size_t p_index) const;
    void ShowInstructions(std::string_view p_text, float p_fadeSeconds);
    void HideInstructions();
    bool LevelIsComplete() const;
    std::string InstructionsFadeTweenId() const;

    Platform::EventSubscription _flaskTouchedSubscription;
    Platform::EventSubscription _flaskSelectedSubscription;
};
