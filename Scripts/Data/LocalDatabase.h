// The game's fixed presentation values: the display colour of every liquid colour, the colour of
// hidden parts, the levels (up to 100) that hide their colours, and the tilt at which a flask of
// four parts pours. Class-wide and constant for the whole run.
#pragma once

#include <array>
#include <cstdint>

#include "Platform/Core/Math.h"
#include "Scripts/FlaskData.h"

class LocalDatabase {
public:
    // A colour kept as four 8-bit channels; as a floating-point colour each channel is n / 255.
    struct Color32 {
        std::uint8_t r = 0, g = 0, b = 0, a = 255;
        constexpr Platform::Color ToColor() const { return Platform::Color::FromBytes(r, g, b, a); }
    };

    static constexpr Platform::Color pink = Platform::Color::FromBytes(255, 95, 130, 255);
    static constexpr Platform::Color skyBlue = Platform::Color::FromBytes(32, 161, 242, 255);
    static constexpr Platform::Color yellow = Platform::Color::FromBytes(255, 240, 0, 255);
    static constexpr Platform::Color darkGreen = Platform::Color::FromBytes(10, 213, 0, 255);
    static constexpr Platform::Color orange = Platform::Color::FromBytes(250, 106, 0, 255);
    static constexpr Platform::Color magenta = Platform::Color::FromBytes(191, 12, 171, 255);
    static constexpr Platform::Color purple = Platform::Color::FromBytes(108, 23, 193, 255);
    static constexpr Platform::Color yellowEgg = Platform::Color::FromBytes(253, 167, 0, 255);
    static constexpr Platform::Color marineBlue = Platform::Color::FromBytes(31, 53, 255, 255);
    static constexpr Platform::Color lightGreen = Platform::Color::FromBytes(164, 218, 0, 255);
    static constexpr Platform::Color greenBlued = Platform::Color::FromBytes(4, 237, 152, 255);
    static constexpr Platform::Color red = Platform::Color::FromBytes(250, 0, 0, 250);  // alpha 250, as drawn
    static constexpr Platform::Color transparent = Platform::Color::FromBytes(255, 255, 255, 0);

    static constexpr Color32 incognito{40, 40, 40, 255};

    // Levels up to 100 that hide the colours below each flask's top run: 5 + 3k, k = 0..31.
    static constexpr std::array<int, 32> incognitoLevels = {
        5,  8,  11, 14, 17, 20, 23, 26, 29, 32, 35, 38, 41, 44, 47, 50,
        53, 56, 59, 62, 65, 68, 71, 74, 77, 80, 83, 86, 89, 92, 95, 98,
    };

    // Pour angles in degrees of a flask of four parts, by the number of parts it holds.
    static constexpr std::array<float, 5> FillFallRotationPoints4 = {90.0f, 85.124f, 76.216f, 60.163f, 26.521f};

    // The display colour of a liquid colour; none and any value outside 1..12 give transparent.
    static Platform::Color GetFillColorValue(E_FillColor p_fillColor);

    // The pour angle of a flask of p_totalFlaskParts parts holding p_flaskHeightIndex parts;
    // -1 for any capacity but 4. A height outside 0..4 is logged and clamped into it.
    static float GetRotationAngleWithIndex(int p_totalFlaskParts, int p_flaskHeightIndex);
};
