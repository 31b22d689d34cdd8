/*
 * Drives one element's appearing and disappearing with tweens on its rectangle or its alpha group.
 * Initialize records the shown coordinate once and derives the hidden one from it; Show makes sure
 * of that, then runs Animate at once or after the delay. Animate replaces the appear tween under
 * way, found by its id, and chooses what to tween by the animation type. Slides read and write one
 * axis through Coordinate and SetCoordinate. The optional fade runs beside the main tween under an
 * id of its own.
 */
#include "Scripts/UI/UIElementAnimation.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/RectTransform.h"

using namespace Platform;
using Type = E_ElementAppearAnimationType;

// The instance id keeps tween ids of different game objects apart, so a kill by id leaves other
// elements' tweens running.
std::string UIElementAnimation::AppearTweenId() const { return Format("UI_element_appear_{0}", gameObject().GetInstanceID()); }

std::string UIElementAnimation::FadeTweenId() const {
    return Format("UIElementanimationFade_{0}", gameObject().GetInstanceID());
}

bool UIElementAnimation::Horizontal() const {
    return animationType == Type::moveFromLeft || animationType == Type::moveFromRight;
}

bool UIElementAnimation::Slides() const {
    return Horizontal() || animationType == Type::moveFromTop || animationType == Type::moveFromBottom;
}

float UIElementAnimation::Coordinate() const {
    const UI::RectTransform* rect = animatableRect.get();
    if (!rect) return 0;
    return Horizontal() ? rect->anchoredPosition().x : rect->anchoredPosition().y;
}

// Starts from the current anchored position and puts the stored shown coordinate back on the
// sliding axis, so a slide under way does not affect the result. Before initialisation
// animatableRect may still be unset, hence the lookup on the object itself.
Vec2 UIElementAnimation::RestPosition() const {
    const UI::RectTransform* rect = animatableRect.get();
    if (!rect) rect = GetComponent<UI::RectTransform>();
    if (!rect) return {};
    Vec2 position = rect->anchoredPosition();
    if (_initialized && Slides()) (Horizontal() ? position.x : position.y) = _shownPosition;
    return position;
}

void UIElementAnimation::SetCoordinate(float p_value) {
    UI::RectTransform* rect = animatableRect.get();
    if (!rect) return;
    Vec2 position = rect->anchoredPosition();
    (Horizontal() ? position.x : position.y) = p_value;
    rect->SetAnchoredPosition(position);
}

void UIElementAnimation::Start() { Initialize(); }

void UIElementAnimation::Initialize() {
    if (_initialized) return;
    // Only the first call does the work: a second one could take a hidden or half-way position for
    // the shown one.
    _initialized = true;
    _appearId = AppearTweenId();
    _fadeId = FadeTweenId();
    if (!animatableRect) animatableRect = GetComponent<UI::RectTransform>();
    if (!animatableGroup) animatableGroup = GetComponent<UI::AlphaGroup>();
    // Must come before hiding, because the shown coordinate is read from where the rectangle
    // stands now.
    SetInitialValues();
    if (startHidden) SetToHiddenState();
}

// For a shown coordinate of 50 and a distance of 300, a slide from the left or bottom hides at
// -250, one from the right or top at 350.
void UIElementAnimation::SetInitialValues() {
    if (!Slides()) return;
    _shownPosition = Coordinate();
    switch (animationType) {
        case Type::moveFromLeft: _hiddenPosition = _shownPosition - _movingDistance; break;
        case Type::moveFromTop: _hiddenPosition = _shownPosition + _movingDistance; break;
        case Type::moveFromRight: _hiddenPosition = _shownPosition + _movingDistance; break;
        case Type::moveFromBottom: _hiddenPosition = _shownPosition - _movingDistance; break;
        default: break;
    }
}

void UIElementAnimation::SetToHiddenState() {
    UI::AlphaGroup* group = animatableGroup.get();
    switch (animationType) {
        case Type::moveFromTop:
        case Type::moveFromBottom:
        case Type::moveFromLeft:
        case Type::moveFromRight: SetCoordinate(_hiddenPosition); break;
        case Type::popUp:
        case Type::scale:
            if (UI::RectTransform* rect = animatableRect.get()) rect->transform().SetLocalScale({0, 0, 0});
            break;
        case Type::fadeIn:
            if (group) {
                group->SetAlpha(0);
                // The group gives up touches together with its alpha; Animate turns both flags on
                // again when the element is shown.
                group->SetBlocksRaycasts(false);
                group->SetInteractable(false);
            } else {
                Log::Warning("<color=orange>[GameUIElement] WARNING: No canvas group attached to game objecto :" +
                             gameObject().name() + "</color>");
            }
            break;
        case Type::none: break;
    }
    // Starts the accompanying fade from zero too; otherwise the first show would slide or pop in
    // at full alpha.
    if (alsoApplyFadeIfPossible && group) group->SetAlpha(0);
}

void UIElementAnimation::Show(bool p_appear, float p_delay, bool p_disableAfterHiding) {
    Initialize();
    if (p_delay == 0.0f) {
        Animate(p_appear, p_disableAfterHiding);
        return;
    }
    Invoke(*this, p_delay, [this, p_appear, p_disableAfterHiding] { Animate(p_appear, p_disableAfterHiding); });
}

void UIElementAnimation::Animate(bool p_appear, bool p_disableAfterHiding) {
    UI::RectTransform* rect = animatableRect.get();
    // Without a rectangle nothing changes, not even IsShown, whatever the animation type.
    if (!rect) return;
    // The old tween has to go first, or two would write the same property; the new one then starts
    // from the value reached so far.
    Tweens::Kill(_appearId);
    Sequence sequence = Sequence::Create(&gameObject());
    sequence.SetId(_appearId);
    _isShown = p_appear;
    // A deactivation still pending from an earlier hide is called off, else it would switch off an
    // element that has been shown again.
    if (_disableAtHidingCoroutine != 0) {
        Routines::Stop(_disableAtHidingCoroutine);
        _disableAtHidingCoroutine = 0;
    }

    auto eased = [&](Tween tween) {
        if (useAnimationCurve) {
            tween.SetEase(p_appear ? animationCurveShow : animationCurveHide);
        } else {
            tween.SetEase(p_appear ? showEaseType : hideEaseType);
        }
        sequence.Append(tween);
    };
    switch (animationType) {
        case Type::moveFromTop:
        case Type::moveFromBottom:
        case Type::moveFromLeft:
        case Type::moveFromRight:
            eased(Tween::To(
                *rect, [this] { return Coordinate(); }, [this](float v) { SetCoordinate(v); },
                p_appear ? _shownPosition : _hiddenPosition, animationDuration));
            break;
        case Type::popUp:
        case Type::scale: eased(Tween::Scale(rect->transform(), p_appear ? 1.0f : 0.0f, animationDuration)); break;
        case Type::fadeIn:
            if (UI::AlphaGroup* group = animatableGroup.get()) {
                // Touches are granted or refused as the fade starts, so an element fading out no
                // longer takes taps.
                group->SetBlocksRaycasts(p_appear);
                group->SetInteractable(p_appear);
                eased(Tween::To(
                    *group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); },
                    p_appear ? 1.0f : 0.0f, animationDuration));
            }
            break;
        case Type::none: break;
    }

    if (!p_appear && p_disableAfterHiding) {
        Handle<GameObject> self(&gameObject());
        // Waits as long as the animation lasts, then deactivates the object. The id is cleared
        // first, so that a later Animate does not try to stop a routine that has already run.
        _disableAtHidingCoroutine = Invoke(*this, animationDuration, [this, self] {
            _disableAtHidingCoroutine = 0;
            if (GameObject* object = self.get()) object->SetActive(false);
        });
    }
    if (alsoApplyFadeIfPossible) FadeAlpha(p_appear);
}

// Takes half the main duration: with 0.25 seconds the alpha arrives after 0.125, midway through
// the slide or pop.
void UIElementAnimation::FadeAlpha(bool p_show) {
    UI::AlphaGroup* group = animatableGroup.get();
    if (!group) return;
    Tween::To(
        *group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, p_show ? 1.0f : 0.0f,
        animationDuration * 0.5f)
        .SetId(_fadeId);
}

void UIElementAnimation::OnDestroy() {
    // The id is empty until Initialize has run, and then there is no tween to stop.
    if (!_appearId.empty()) Tweens::Kill(_appearId);
}
