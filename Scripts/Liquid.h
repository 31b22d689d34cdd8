// The falling stream of one flask's pour: a thin column in the poured colour that grows down from
// the pouring mouth and, when the pour ends, drains into its lower end.
//
// The stream sprite hangs from the top pivot while it grows (the top pivot's vertical scale goes
// from 0 to 1) and from the bottom pivot while it drains (the bottom pivot's goes from 1 to 0).
// The flask places, shows and hides the stream object; this component only animates it.
#pragma once

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/FlaskData.h"

namespace Platform {
class SpriteRenderer;
class Transform;
}  // namespace Platform

class Liquid : public Platform::Component {
public:
    Platform::Handle<Platform::SpriteRenderer> liquidRenderer;
    Platform::Handle<Platform::Transform> liquidTransform;
    Platform::Handle<Platform::Transform> topPivotTransform;
    Platform::Handle<Platform::Transform> botPivotTransform;
    Platform::RoutineHandle _liquidAnimationCoroutine;

    // Prepares the stream, collapsed, in the colour table's value for p_color.
    void SetLiquid(E_FillColor p_color);
    // Plays the stream for p_duration seconds with grow and drain phases of p_viscocity seconds;
    // replaces a stream routine still running.
    void AnimateLiquid(float p_duration, float p_viscocity);

private:
    Platform::Routine C_AnimateLiquid(float p_duration, float p_viscocity);
};
