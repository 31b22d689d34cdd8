/*
 * Looks up display values: the colour for a fill, and the rotation angle for a height index in a
 * four-part flask.
 */
#include "Scripts/Data/LocalDatabase.h"

#include <algorithm>

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"

Platform::Color LocalDatabase::GetFillColorValue(E_FillColor p_fillColor) {
    switch (p_fillColor) {
        case E_FillColor::pink: return pink;
        case E_FillColor::skyBlue: return skyBlue;
        case E_FillColor::yellow: return yellow;
        case E_FillColor::darkGreen: return darkGreen;
        case E_FillColor::orange: return orange;
        case E_FillColor::magenta: return magenta;
        case E_FillColor::purple: return purple;
        case E_FillColor::yellowEgg: return yellowEgg;
        case E_FillColor::marineBlue: return marineBlue;
        case E_FillColor::lightGreen: return lightGreen;
        case E_FillColor::greenBlued: return greenBlued;
        case E_FillColor::red: return red;
        case E_FillColor::none: break;
    }
    // Reached for none and for a number outside the enum. Without a default label, compilers can
    // warn when a new colour has no case.
    return transparent;
}

float LocalDatabase::GetRotationAngleWithIndex(int p_totalFlaskParts, int p_flaskHeightIndex) {
    // Angles exist for four-part flasks only; any other count returns -1, which callers must not
    // use as an angle.
    if (p_totalFlaskParts != 4) return -1.0f;
    const int last = static_cast<int>(FillFallRotationPoints4.size()) - 1;
    if (p_flaskHeightIndex < 0 || p_flaskHeightIndex > last) {
        Platform::Log::Error(Platform::Format(
            "[LocalDatabase][GetRotationAngleWithIndex] Height index {0} outside 0..{1}, clamped", p_flaskHeightIndex, last));
        // An index of -1 becomes 0 and one past the end becomes last, so the array access stays in
        // range.
        p_flaskHeightIndex = std::clamp(p_flaskHeightIndex, 0, last);
    }
    return FillFallRotationPoints4[static_cast<std::size_t>(p_flaskHeightIndex)];
}
