// Easing functions over normalised time: Evaluate(ease, 0) = 0, Evaluate(ease, 1) = 1. Back and
// elastic eases overshoot in between.
#pragma once

#include <string_view>

namespace Platform {

enum class Ease {
    Unset,  // the tween library's configurable default
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    InElastic, OutElastic, InOutElastic,
};

float EvaluateEase(Ease ease, float t);
std::string_view EnumName(Ease ease);

}  // namespace Platform
