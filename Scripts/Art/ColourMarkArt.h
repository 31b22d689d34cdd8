// The colour marks: one small symbol per liquid colour, drawn in code, so that a player who cannot
// tell two colours apart can still tell two liquids apart. Twelve shapes chosen to differ in
// outline (round, angular, open, pointed) rather than in size or detail, so they stay distinct at
// phone size; a colour keeps its symbol everywhere (flask parts, the stream, completed flasks).
//
// The symbols are signed distance fields in symbol units (each fits inside [-1, 1]); the sprites
// are painted from them once, as a deep translucent ink with a faint light edge: printed on the
// liquid, never a white highlight that could be read as glare.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Graphics/Sprite.h"
#include "Scripts/FlaskData.h"

enum class ColourMarkSymbol {
    Circle,
    Square,
    Triangle,
    Diamond,
    Star,
    Cross,
    Ring,
    Bar,
    Chevron,
    Heart,
    Drop,
    Moon,
};

inline constexpr int kColourMarkSymbolCount = 12;

namespace ColourMarkArt {

// Sprite size in the flask layout's local units (a flask's inside is 0.24 wide).
inline constexpr float kMarkSize = 0.105f;

// The symbol of a liquid colour; asserts on `none`, which has no mark.
ColourMarkSymbol SymbolFor(E_FillColor p_color);
// Negative inside the symbol, in symbol units.
float SymbolDistance(ColourMarkSymbol p_symbol, Platform::Vec2 p_point);
// The symbol's sprite, kMarkSize across, centred; painted once per symbol and shared.
Platform::SpritePtr SpriteFor(ColourMarkSymbol p_symbol);

}  // namespace ColourMarkArt
