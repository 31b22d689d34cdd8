// The screen side of an ad network whose ads the host draws (Platform/Sdk/AdDisplay.h, the
// simulated network): once a frame it moves the network on, routes the player's presses to a
// full-screen card while one is up (the game then sees no pointer event at all), and draws, over
// the game, the banner strip at the bottom centre and the full-screen card, clearly marked as a
// sample advertisement, with its countdown and close control.
//
// Inactive (nothing ticked, nothing drawn) when the installed network has no AdDisplay.
#pragma once

#include "Platform/Core/Math.h"

namespace Platform {

class DrawList;
class GlyphCache;
struct AdCardView;

class AdOverlay {
public:
    // The input step, after the device's events were queued and before they become touches.
    static void BeginFrame();
    // Over the world and the canvases, in output pixels.
    static void Draw(DrawList& list, GlyphCache& glyphs, int width, int height);

    // Layout, in output pixels (origin top left): the card's close control and the banner strip.
    struct Box {
        float x = 0, y = 0, width = 0, height = 0;
        bool Contains(Vec2 point) const {
            return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
        }
    };
    static Box CloseControl(int width, int height);
    // A standard banner size for the screen's shape and density, centred at the bottom.
    static Box BannerStrip(int width, int height, float dpi);
    // Screens up to 9:16 wide are phones.
    static constexpr float kPhoneAspectRatio = 0.5625f;
};

}  // namespace Platform
