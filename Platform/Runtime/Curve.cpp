/*
 * Builds keyframe lists and samples them. The factories and the list constructor end in the vector
 * constructor, which sorts by time, and AddKey inserts in order, so Evaluate can binary search for
 * the two keys around a time and blend them.
 */
#include "Platform/Runtime/Curve.h"

#include <algorithm>
#include <cmath>

namespace Platform {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    // Stable, so keys that share a time keep the order they were given in; AddKey likewise puts a
    // new key after its equals.
    std::stable_sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Tangents equal to the chord's slope make the cubic a straight line: (0, 0) to (2, 10) gives
    // 5. Equal times would divide by zero, so they get 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve{{t0, v0, 0, slope}, {t1, v1, slope, 0}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve{{t0, value, 0, 0}, {t1, value, 0, 0}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

AnimationCurve AnimationCurve::Smooth(const std::vector<std::pair<float, float>>& points) {
    std::vector<Keyframe> keys;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto slope = [&](std::size_t a, std::size_t b) {
            const float dt = points[b].first - points[a].first;
            return dt != 0 ? (points[b].second - points[a].second) / dt : 0.0f;
        };
        float tangent = 0;
        if (n >= 2) {
            if (i == 0) tangent = slope(0, 1);
            else if (i == n - 1) tangent = slope(n - 2, n - 1);
            else {
                // Slopes 1 and 3 give 2*1*3/4 = 1.5, nearer the gentler side. Slopes of opposite
                // sign, or a zero one, give 0, which also keeps the divisor from being zero.
                const float left = slope(i - 1, i), right = slope(i, i + 1);
                // Monotone: flat at a turning point, otherwise the harmonic mean of the two slopes.
                tangent = (left * right <= 0) ? 0 : 2 * left * right / (left + right);
            }
        }
        keys.push_back({points[i].first, points[i].second, tangent, tangent});
    }
    return AnimationCurve(std::move(keys));
}

void AnimationCurve::AddKey(Keyframe key) {
    const auto at = std::upper_bound(_keys.begin(), _keys.end(), key.time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    _keys.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // The returns above leave a numeric time strictly between the first and last keys, so upper
    // has a key before it and is not end().
    const auto upper = std::upper_bound(_keys.begin(), _keys.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *upper;
    const Keyframe& k0 = *(upper - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // Holds the earlier value until k1's time is reached; infinity must not enter the sums below.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float t = (time - k0.time) / dt;
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1;
    const float h10 = t3 - 2 * t2 + t;
    const float h01 = -2 * t3 + 3 * t2;
    const float h11 = t3 - t2;
    // Tangents are per unit of time while t runs from 0 to 1, hence the factor dt.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace Platform
