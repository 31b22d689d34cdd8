/*
 * Shapes the liquid in a tilting tube: turns the body upright, derives one fill height from the
 * tube's angle and the flask's fill, and spreads it over the parts. Step accumulates nothing, so
 * both callbacks can run it.
 */
#include "Scripts/FillBehaviour.h"

#include <algorithm>
#include <cmath>

#include "Platform/Runtime/Transform.h"
#include "Scripts/Flask.h"

using Platform::Transform;
using Platform::Vec3;

void FillBehaviour::FixedUpdate() { Step(); }

void FillBehaviour::LateUpdate() { Step(); }

void FillBehaviour::Step() {
    Transform& body = transform();
    body.SetRotationZ(0);

    float theta = 0;
    if (Transform* tube = tubeTransform.get()) {
        theta = std::fmod(tube->rotationZ(), 360.0f);
        if (theta < 0) theta += 360.0f;
    }
    // Leaning either way gives the same tilt: 30 stays 30 and 330 becomes -30, both with a tilt of
    // 30.
    const float signedTilt = theta > 90.0f ? theta - 360.0f : theta;
    const float tilt = std::fabs(signedTilt);

    body.SetLocalScale({1, scaleWithrotationCurve.Evaluate(tilt), 0});
    const float offset = xOffsetWithRotationCurve.Evaluate(signedTilt);
    body.SetLocalPosition({theta > 90.0f ? offset : -offset, body.localPosition().y, 0});

    const Flask* flask = flaskRef.get();
    // Kept at 0 or above because std::clamp needs its upper bound not below its lower one; without
    // a flask the fill is 0.
    const float cap = flask ? std::max(0.0f, flask->fillAmount) : 0.0f;
    fillAmountAccordingToRotation = std::clamp(fillAmountWithRotationCurve.Evaluate(tilt), 0.0f, cap);
    UpdateFillAmount();

    if (Transform* vfx = fillVFXMaskTransform.get()) {
        const Vec3 scale = vfx->localScale();
        vfx->SetLocalScale({scale.x, fillVFXAnimationcurve.Evaluate(fillAmountAccordingToRotation), scale.z});
    }
}

void FillBehaviour::UpdateFillAmount() {
    const float f = fillAmountAccordingToRotation;
    for (std::size_t i = 0; i < fillPartsTransforms.size(); ++i) {
        Transform* part = fillPartsTransforms[i].get();
        if (!part) continue;
        const float floor = static_cast<float>(i) * kPartHeight;
        // With f at 2.5 part heights, parts 0 and 1 are full, part 2 is half high and later ones
        // are 0.
        const float height = f >= floor + kPartHeight ? kPartHeight : std::clamp(f - floor, 0.0f, kPartHeight);
        part->SetLocalScale({part->localScale().x, height, 0});
    }
}
