/*
 * Blends the width and height ratios into one scale: for a 1080 x 1920 reference and match 0.5, a
 * 2160 x 1920 screen gives logs 1 and 0, so about 1.41.
 */
#include "Platform/UI/CanvasScaler.h"

#include <cmath>

namespace Platform::UI {

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
    if (_reference.x <= 0 || _reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    const float logWidth = std::log2(screenWidth / _reference.x);
    const float logHeight = std::log2(screenHeight / _reference.y);
    return std::exp2(Lerp(logWidth, logHeight, _match));
}

}  // namespace Platform::UI
