// Keyframed curves, evaluated by cubic Hermite interpolation between keys and held flat outside
// them, as game engines' animation curves behave. An infinite tangent makes a step.
#pragma once

#include <initializer_list>
#include <vector>

namespace Platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Keys through the given points with tangents that follow the neighbouring slopes (no overshoot
    // between monotonic points).
    static AnimationCurve Smooth(const std::vector<std::pair<float, float>>& points);

    float Evaluate(float time) const;
    void AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return _keys; }
    bool empty() const { return _keys.empty(); }

private:
    std::vector<Keyframe> _keys;  // sorted by time
};

}  // namespace Platform
