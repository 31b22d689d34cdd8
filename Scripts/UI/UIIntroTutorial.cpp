/*
 * Runs the on-screen instruction line and steps the player through the two guided levels by
 * listening to the level controller's static events. StartTutorial1 or StartTutorial2 stores the
 * flask handles, sets the shared state and subscribes one handler. Events then drive the hand or
 * the markers until that handler sees the closing condition, hides the line and drops its own
 * subscription. The waited-for flask is shared between the step logic and the touch filter, so
 * moving it on changes both together. OnDisable is the other way out, cutting a running tutorial
 * short without a fade.
 */
#include "Scripts/UI/UIIntroTutorial.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/Label.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/UI/IntroTutorial3dElements.h"

using namespace Platform;

// The instance id keeps two overlays from killing each other's fades. Showing and hiding share the
// id, so whichever comes last replaces the fade under way.
std::string UIIntroTutorial::InstructionsFadeTweenId() const {
    return Format("{0}_instructionsFade", GetInstanceID());
}

// A null flask gives an empty string, and a flask without data gives its name with empty brackets.
// Two fill entries are joined by one comma, as in "name (A, B)".
std::string UIIntroTutorial::Describe(const Flask* p_flask) {
    if (!p_flask) return "";
    std::string contents;
    if (p_flask->flaskData) {
        for (const E_FillColor color : p_flask->flaskData->fill) {
            if (!contents.empty()) contents += ", ";
            contents += EnumName(color);
        }
    }
    return Format("{0} ({1})", p_flask->name(), contents);
}

void UIIntroTutorial::Start() { KeepElementsWithOverlay(); }

// Works on the roots of both hierarchies. It is repeated from Start and from both tutorial starts,
// because the overlay may become persistent after it was built; once the elements' root is
// persistent, another call changes nothing.
void UIIntroTutorial::KeepElementsWithOverlay() {
    IntroTutorial3dElements* elements = tutorial3dElements.get();
    if (!elements) return;
    GameObject& elementsRoot = elements->transform().root().gameObject();
    if (transform().root().gameObject().persistent() && !elementsRoot.persistent()) DontDestroyOnLoad(&elementsRoot);
}

// The builder creates the elements as a separate root, so they would not go with the overlay's own
// hierarchy. The check avoids a second destroy request when they are already on their way out.
void UIIntroTutorial::OnDestroy() {
    if (IntroTutorial3dElements* elements = tutorial3dElements.get()) {
        GameObject& object = elements->gameObject();
        if (!object.destroyRequested()) Destroy(&object);
    }
}

void UIIntroTutorial::KeepFlasks(const std::vector<Platform::Handle<Flask>>& p_flaskList) {
    _flasksList = p_flaskList;
}

// An index past the end and a flask that no longer exists both come back as null, so callers need
// a single test.
Flask* UIIntroTutorial::FlaskAt(std::size_t p_index) const {
    return p_index < _flasksList.size() ? _flasksList[p_index].get() : nullptr;
}

void UIIntroTutorial::ShowInstructions(std::string_view p_text, float p_fadeSeconds) {
    UI::Label* label = instructionsLabel.get();
    if (!label) {
        Log::Error("[UIIntroTutorial] Missing reference: no instruction label");
        return;
    }
    // The earlier fade must stop first, or it would go on writing the alpha of this same label
    // while the new text fades in from zero.
    Tweens::Kill(InstructionsFadeTweenId());
    label->SetText(std::string(p_text));
    label->SetColor(Color(1, 1, 1, 0));
    if (GameObject* holder = instructionsHolder.get()) holder->SetActive(true);
    Tween::To(*label, [label] { return label->color().a; }, [label](float a) { label->SetAlpha(a); }, 1.0f, p_fadeSeconds)
        .SetId(InstructionsFadeTweenId());
}

void UIIntroTutorial::HideInstructions() {
    UI::Label* label = instructionsLabel.get();
    // The completion callback captures this handle by value and resolves it again when the fade
    // ends, so it needs neither the overlay nor a raw pointer to the holder.
    const Handle<GameObject> holder = instructionsHolder;
    if (!label) {
        if (GameObject* h = holder.get()) h->SetActive(false);
        return;
    }
    Tweens::Kill(InstructionsFadeTweenId());
    // Starts from the current alpha: a line hidden while still at 0.4 on its way in fades from 0.4
    // to 0 without a jump.
    Tween::To(*label, [label] { return label->color().a; }, [label](float a) { label->SetAlpha(a); }, 0.0f,
              FADE_OUT_SECONDS)
        .SetId(InstructionsFadeTweenId())
        .OnComplete([holder] {
            if (GameObject* h = holder.get()) h->SetActive(false);
        });
}

void UIIntroTutorial::StartTutorial1(const std::vector<Platform::Handle<Flask>>& p_flaskList) {
    KeepElementsWithOverlay();
    KeepFlasks(p_flaskList);
    currentTutorialIndex = 1;
    _flaskSelectedSubscription.Reset();
    if (IntroTutorial3dElements* elements = tutorial3dElements.get()) elements->TurnOffCrossesAndChecks();
    ShowInstructions(PICK_UP_TEXT, TUTORIAL_1_FADE_IN_SECONDS);

    Flask* left = FlaskAt(0);
    expectedflaskToBeTouched = left;
    // Too few flasks are logged but do not stop the start. A missing left flask leaves the
    // expected handle empty, which AllowsTouchOn treats as no restriction.
    if (!left || !FlaskAt(1)) {
        Log::Error("[UIIntroTutorial][StartTutorial1] Tutorial 1 needs two flasks; got " +
                   std::to_string(_flasksList.size()));
    }
    if (IntroTutorial3dElements* elements = tutorial3dElements.get(); elements && left) {
        elements->PositionHandToFlask(left->transform());
    }
    tutorialGoingOn = true;
    _flaskTouchedSubscription = LevelController::onFlaskTouched.Add([this](Flask* f) { FlaskWasTouched(f); });
}

void UIIntroTutorial::FlaskWasTouched(Flask* p_touchedFlask) {
    if (currentTutorialIndex != 1 || !tutorialGoingOn || !p_touchedFlask) return;
    // Each step answers only the flask it waits for, so a touch that slipped past the selection
    // logic cannot skip the first step.
    if (p_touchedFlask != expectedflaskToBeTouched.get()) return;
    if (p_touchedFlask == FlaskAt(0)) {
        if (UI::Label* label = instructionsLabel.get()) label->SetText(std::string(POUR_TEXT));
        Flask* right = FlaskAt(1);
        if (IntroTutorial3dElements* elements = tutorial3dElements.get(); elements && right) {
            elements->LerpHandToFlaskPosition(right->transform());
        }
        // Once the right flask is expected, AllowsTouchOn refuses the left one, so the player can
        // only go on to the pour.
        expectedflaskToBeTouched = right;
    } else if (p_touchedFlask == FlaskAt(1)) {
        tutorialGoingOn = false;
        expectedflaskToBeTouched.reset();
        HideInstructions();
        if (IntroTutorial3dElements* elements = tutorial3dElements.get()) elements->HideHand();
        // Kept as the last statement, because this handler is unsubscribing itself while it is
        // being called.
        _flaskTouchedSubscription.Reset();
    }
}

void UIIntroTutorial::StartTutorial2(const std::vector<Platform::Handle<Flask>>& p_flaskList) {
    KeepElementsWithOverlay();
    KeepFlasks(p_flaskList);
    currentTutorialIndex = 2;
    tutorialGoingOn = true;
    // Nothing of tutorial 1 carries over (it may have been cut short by a skip).
    expectedflaskToBeTouched.reset();
    currentSelectedFlask.reset();
    _flaskTouchedSubscription.Reset();
    if (IntroTutorial3dElements* elements = tutorial3dElements.get()) {
        if (elements->handTarget()) elements->HideHand();
        elements->TurnOffCrossesAndChecks();
    }
    ShowInstructions(SAME_COLOUR_TEXT, TUTORIAL_2_FADE_IN_SECONDS);
    _flaskSelectedSubscription = LevelController::onFlaskSelected.Add([this](Flask* f) { FlaskSelected(f); });
}

// A missing controller or missing level data counts as not complete. With 3 flasks needed, 2
// completed gives false and 3 gives true.
bool UIIntroTutorial::LevelIsComplete() const {
    const LevelController* controller = LevelController::Instance;
    const LevelsDataScriptable* levels = controller ? controller->levelData : nullptr;
    return levels && levels->totalCompletedFlasks >= levels->totalFlasksNeededToCompleteGame;
}

void UIIntroTutorial::FlaskSelected(Flask* p_selectedFlask) {
    Log::Info(Format("[FlaskSelected] {0}", Describe(p_selectedFlask)));
    if (currentTutorialIndex != 2) return;
    IntroTutorial3dElements* elements = tutorial3dElements.get();
    // Old marks go before anything else, so a dropped selection (null) or the winning move leaves
    // the board without crosses or checks.
    if (elements) elements->TurnOffCrossesAndChecks();
    currentSelectedFlask = p_selectedFlask;

    if (LevelIsComplete()) {
        tutorialGoingOn = false;
        HideInstructions();
        _flaskSelectedSubscription.Reset();
        return;
    }
    if (!p_selectedFlask || !elements) return;
    for (const Handle<Flask>& handle : _flasksList) {
        Flask* other = handle.get();
        if (!other || other == p_selectedFlask) continue;
        // The picked flask is the source in this test; swapping the two would mark pours in the
        // wrong direction.
        if (p_selectedFlask->CanPourWater(*other)) {
            elements->PositionCheckOverFlask(*other);
        } else {
            elements->PositionCrossOverFlask(*other);
        }
    }
}

// Tutorial 2 clears the expected flask when it starts, so only tutorial 1 restricts touches. In
// its first step the left flask gives true and the right one false.
bool UIIntroTutorial::AllowsTouchOn(const Flask* p_flask) const {
    if (!tutorialGoingOn || !isActiveAndEnabled()) return true;
    // A tutorial waiting for a flask that no longer exists restricts nothing.
    const Flask* expected = expectedflaskToBeTouched.get();
    return !expected || expected == p_flask;
}

void UIIntroTutorial::OnDisable() {
    // A tutorial that reached its own end has already unsubscribed, and returning here leaves its
    // closing fade alone.
    if (!tutorialGoingOn) return;
    tutorialGoingOn = false;
    expectedflaskToBeTouched.reset();
    currentSelectedFlask.reset();
    _flaskTouchedSubscription.Reset();
    _flaskSelectedSubscription.Reset();
    if (IntroTutorial3dElements* elements = tutorial3dElements.get()) {
        elements->SwitchOffHand();
        elements->TurnOffCrossesAndChecks();
    }
    Tweens::Kill(InstructionsFadeTweenId());
    // Switched off directly, since HideInstructions would leave this to the end of a tween.
    if (GameObject* holder = instructionsHolder.get()) holder->SetActive(false);
}
