// Draws the liquid inside one flask: four stacked parts whose heights follow the flask's fill
// amount, kept level with the world while the tube tilts.
//
// The component's own object is the liquid body: it is turned upright every step, stretched by
// the tilt (the height of a full body) and slid sideways so that its lower edge stays under the
// lowest point of the tube; the flask's mask cuts it to the inside of the glass. The visible fill
// is capped by the largest share the tube holds at that tilt, so a tilted flask never shows more
// than stays in it. Nothing here decides the puzzle: colours, fill amount and tilt come from the
// flask.
#pragma once

#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Curve.h"
#include "Platform/Runtime/Object.h"

class Flask;

namespace Platform {
class Transform;
}

class FillBehaviour : public Platform::Component {
public:
    static constexpr float kPartHeight = 0.25f;

    Platform::Handle<Flask> flaskRef;
    Platform::Handle<Platform::Transform> tubeTransform;
    float fillAmountAccordingToRotation = 1;
    // Bottom first; each part's vertical scale is its drawn height (0.25 is one full slot).
    std::vector<Platform::Handle<Platform::Transform>> fillPartsTransforms;
    Platform::AnimationCurve scaleWithrotationCurve;
    Platform::AnimationCurve xOffsetWithRotationCurve;
    Platform::AnimationCurve fillAmountWithRotationCurve;
    Platform::Handle<Platform::Transform> fillVFXMaskTransform;
    Platform::AnimationCurve fillVFXAnimationcurve;

    // Applies fillAmountAccordingToRotation to the parts.
    void UpdateFillAmount();
    // One fill step: reads the tilt and the flask's fill amount and redraws.
    void Step();

protected:
    void FixedUpdate() override;
    // Once more after the frame's tweens, so that no drawn frame shows a tilt the last physics
    // step did not see (frames and physics steps do not line up).
    void LateUpdate() override;
};
