// Small drawing helpers of the flask art that follow the liquid the FillBehaviour draws: the
// lighter surface band on the highest part and the bubbles that rise inside the liquid. Both read
// what was drawn this frame and keep the drawing order of the parts, so the flask's mask cuts
// them to the inside of the glass whatever order the level gives the flask.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Core/Random.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

class FillBehaviour;

namespace Platform {
class SpriteRenderer;
class Transform;
}  // namespace Platform

// A thin band at the surface, in a lighter tone of the highest visible part (a meniscus).
class LiquidSurface : public Platform::Component {
public:
    Platform::Handle<FillBehaviour> fill;
    std::vector<Platform::Handle<Platform::SpriteRenderer>> parts;
    Platform::Handle<Platform::SpriteRenderer> band;
    float bandHeight = 0.018f;  // in the body's units, as a share of a full body
    float lighten = 0.35f;

    void Refresh();

protected:
    void LateUpdate() override;
};

// Bubbles that rise from the bottom to just under the surface (the top of the effects mask) and
// start again, drawn only while the glass stands near upright.
class FlaskBubbles : public Platform::Component {
public:
    Platform::Handle<Platform::Transform> vfxMask;        // its top is the highest a bubble goes
    Platform::Handle<Platform::Transform> tube;           // the tilting transform
    Platform::Handle<Platform::SpriteRenderer> orderFrom;  // drawn with this part's order
    std::vector<Platform::Handle<Platform::SpriteRenderer>> bubbles;
    float bottomY = -0.93f;   // in the pivot's frame
    float halfWidth = 0.09f;
    float speed = 0.16f;      // units per second

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct State {
        float x = 0, y = 0, phase = 0, size = 1;
    };
    std::vector<State> _states;
    Platform::Random _random;
};
