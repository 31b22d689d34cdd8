// Makes a UI element appear and disappear: sliding in from an edge, popping up from zero size or
// fading, each element with its own settings; callers only say show or hide, with a delay.
//
// Positions are anchored coordinates of the element's rectangle (x for the horizontal slides, y
// for the vertical ones). The shown position is where the element stands when it is initialised;
// the hidden one lies `_movingDistance` towards the edge it slides from. A new show or hide starts
// from wherever the previous one left the element, so reversing half-way is smooth.
//
// Initialisation (the element's "creation") runs once, after the scene data is set: the builder
// calls Initialize(), else it runs at the element's start or its first Show, whichever is first.
// A delayed Show is not cancelled by a later one: a delayed show followed by an immediate hide
// hides now and shows again when the delay has passed. Showing never activates the object.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Curve.h"
#include "Platform/Runtime/Ease.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/RoutineId.h"

namespace Platform::UI {
class AlphaGroup;
class RectTransform;
}  // namespace Platform::UI

enum class E_ElementAppearAnimationType : std::int32_t {
    none = 0,
    moveFromLeft = 1,
    moveFromTop = 2,
    moveFromRight = 3,
    moveFromBottom = 4,
    popUp = 5,
    fadeIn = 6,
    scale = 7,
};

class UIElementAnimation : public Platform::Component {
public:
    // Scene data.
    float animationDuration = 0.25f;
    Platform::Handle<Platform::UI::RectTransform> animatableRect;
    Platform::Handle<Platform::UI::AlphaGroup> animatableGroup;
    E_ElementAppearAnimationType animationType = E_ElementAppearAnimationType::none;
    bool startHidden = true;
    bool alsoApplyFadeIfPossible = false;
    Platform::Ease showEaseType = Platform::Ease::OutSine;
    Platform::Ease hideEaseType = Platform::Ease::InSine;
    bool useAnimationCurve = false;
    Platform::AnimationCurve animationCurveShow;
    Platform::AnimationCurve animationCurveHide;
    float _movingDistance = 300.0f;

    // The state last applied by an animation (not one still waiting for its delay).
    bool IsShown() const { return _isShown; }
    float hiddenPosition() const { return _hiddenPosition; }
    float shownPosition() const { return _shownPosition; }
    // The animated rectangle's anchored position when shown, whatever the animation does now.
    Platform::Vec2 RestPosition() const;

    void Initialize();
    void Show(bool p_appear, float p_delay, bool p_disableAfterHiding);

    std::string AppearTweenId() const;
    std::string FadeTweenId() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetInitialValues();
    void SetToHiddenState();
    void Animate(bool p_appear, bool p_disableAfterHiding);
    void FadeAlpha(bool p_show);
    void SetCoordinate(float p_value);
    float Coordinate() const;
    bool Horizontal() const;
    bool Slides() const;

    bool _initialized = false;
    bool _isShown = false;
    float _hiddenPosition = 0;
    float _shownPosition = 0;
    Platform::RoutineId _disableAtHidingCoroutine = 0;
    std::string _appearId;
    std::string _fadeId;
};
