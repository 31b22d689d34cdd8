#include "Platform/Host/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Core/Text.h"
#include "Platform/Core/TextEncoding.h"
#include "Platform/Graphics/DrawList.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Graphics/GlyphCache.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Sdk/AdDisplay.h"
#include "Platform/Sdk/AdMediationSdk.h"

namespace Platform {
namespace {

AdDisplay* ActiveDisplay() { return AdMediationSdk::Instance().Display(); }

// Card colours, one pair per creative: a deep background and a bright accent.
struct Palette {
    Rgba8 background;
    Rgba8 accent;
};
constexpr Palette kPalettes[] = {
    {{24, 32, 64, 255}, {255, 196, 84, 255}},  {{18, 56, 44, 255}, {132, 232, 156, 255}},
    {{60, 24, 56, 255}, {255, 132, 196, 255}}, {{20, 44, 72, 255}, {110, 210, 255, 255}},
    {{64, 36, 20, 255}, {255, 170, 110, 255}}, {{36, 36, 44, 255}, {220, 220, 236, 255}},
    {{16, 52, 60, 255}, {120, 236, 220, 255}}, {{44, 28, 72, 255}, {196, 160, 255, 255}},
};
const Palette& PaletteFor(int index) {
    const int count = static_cast<int>(std::size(kPalettes));
    return kPalettes[((index % count) + count) % count];
}

void FillRect(DrawList& list, float x, float y, float w, float h, Rgba8 color) {
    const Vec2 points[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const Rgba8 colors[4] = {color, color, color, color};
    list.FillConvex(points, colors, 4, false);
}

void FillGradient(DrawList& list, float x, float y, float w, float h, Rgba8 top, Rgba8 bottom) {
    const Vec2 points[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const Rgba8 colors[4] = {top, top, bottom, bottom};
    list.FillConvex(points, colors, 4, false);
}

void FillCircle(DrawList& list, Vec2 centre, float radius, Rgba8 color) {
    constexpr int kSegments = 48;
    Vec2 points[kSegments];
    Rgba8 colors[kSegments];
    for (int i = 0; i < kSegments; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kSegments;
        points[i] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        colors[i] = color;
    }
    list.FillConvex(points, colors, kSegments, true);
}

// Text centred on `centreX` with its block's top at `top`; returns the block's height.
float DrawText(DrawList& list, GlyphCache& glyphs, std::string_view text, float centreX, float top, int pixelSize,
               Rgba8 color, float maxWidth = 0.0f) {
    const std::shared_ptr<Font> font = Fonts::Default();
    if (!font || pixelSize <= 0) return 0.0f;
    const TextBlock block = LayoutText(*font, DecodeUtf8(text), pixelSize, maxWidth, TextAlignment::Center);
    const float left = centreX - std::max(block.width, maxWidth) * 0.5f;
    for (const PlacedGlyph& placed : block.glyphs) {
        const CachedGlyph* glyph = glyphs.Get(*placed.face, placed.codepoint, pixelSize);
        if (!glyph || !glyph->hasBitmap) continue;
        const float x0 = left + placed.x + static_cast<float>(glyph->left);
        const float y0 = top + placed.y - static_cast<float>(glyph->top);
        const float x1 = x0 + static_cast<float>(glyph->width);
        const float y1 = y0 + static_cast<float>(glyph->height);
        const RenderVertex vertices[4] = {
            {x0, y0, color, glyph->u0, glyph->v0},
            {x1, y0, color, glyph->u1, glyph->v0},
            {x1, y1, color, glyph->u1, glyph->v1},
            {x0, y1, color, glyph->u0, glyph->v1},
        };
        list.Polygon(glyphs.PageTexture(glyph->page), BlendMode::Alpha, vertices, 4);
    }
    return block.height;
}

Rgba8 Fade(Rgba8 color, float alpha) {
    color.a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * static_cast<float>(color.a));
    return color;
}

void DrawCard(DrawList& list, GlyphCache& glyphs, const AdCardView& card, int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float unit = std::min(w, h * 0.5625f) / 100.0f;  // a hundredth of a phone's width
    const Palette& palette = PaletteFor(card.creativeIndex);
    const Rgba8 white{255, 255, 255, 255};
    const Rgba8 dim{255, 255, 255, 170};

    FillGradient(list, 0, 0, w, h, palette.background, Rgba8{8, 8, 16, 255});

    // The marking: unmistakably an advertisement, and a sample one.
    const float bandHeight = 11.0f * unit;
    FillRect(list, 0, 0, w, bandHeight, Rgba8{250, 214, 64, 255});
    DrawText(list, glyphs, "SAMPLE ADVERTISEMENT", w * 0.5f, bandHeight * 0.30f, static_cast<int>(5.2f * unit),
             Rgba8{30, 26, 10, 255});
    const std::string kind = card.format == AdFormat::Rewarded ? "Rewarded video" : "Interstitial";
    DrawText(list, glyphs, kind + (card.testMode ? " · test ad" : "") + " · not a real product", w * 0.5f,
             bandHeight + 3.0f * unit, static_cast<int>(3.2f * unit), dim);

    // The creative: an emblem and the fictional product.
    const Vec2 emblem{w * 0.5f, h * 0.40f};
    FillCircle(list, emblem, 22.0f * unit, Fade(palette.accent, 0.25f));
    FillCircle(list, emblem, 15.0f * unit, palette.accent);
    FillCircle(list, {emblem.x - 4.0f * unit, emblem.y - 4.0f * unit}, 5.0f * unit, Fade(white, 0.55f));
    const float nameTop = emblem.y + 28.0f * unit;
    DrawText(list, glyphs, card.creative, w * 0.5f, nameTop, static_cast<int>(8.0f * unit), white, w * 0.9f);
    DrawText(list, glyphs, "served by " + card.networkName, w * 0.5f, nameTop + 12.0f * unit,
             static_cast<int>(3.6f * unit), dim);

    // The countdown, and what closing does.
    const int seconds = static_cast<int>(std::ceil(card.secondsLeft));
    std::string status;
    if (card.format == AdFormat::Rewarded) {
        status = card.rewardEarned ? "Reward earned - close to collect it" : Format("Reward in {0} s", seconds);
    } else {
        status = seconds > 0 ? Format("You can close this ad in {0} s", seconds) : "You can close this ad now";
    }
    const float barTop = h - 22.0f * unit;
    DrawText(list, glyphs, status, w * 0.5f, barTop, static_cast<int>(4.4f * unit), white);
    const float done = card.countdown > 0.0 ? static_cast<float>(1.0 - card.secondsLeft / card.countdown) : 1.0f;
    FillRect(list, w * 0.1f, barTop + 9.0f * unit, w * 0.8f, 1.6f * unit, Fade(white, 0.2f));
    FillRect(list, w * 0.1f, barTop + 9.0f * unit, w * 0.8f * std::clamp(done, 0.0f, 1.0f), 1.6f * unit, palette.accent);

    if (card.closable) {
        const AdOverlay::Box box = AdOverlay::CloseControl(width, height);
        const bool early = card.format == AdFormat::Rewarded && !card.rewardEarned;
        FillRect(list, box.x, box.y, box.width, box.height, early ? Rgba8{255, 255, 255, 60} : Rgba8{255, 255, 255, 235});
        DrawText(list, glyphs, early ? "SKIP - NO REWARD" : "CLOSE  X", box.x + box.width * 0.5f, box.y + box.height * 0.28f,
                 static_cast<int>(3.4f * unit), early ? white : Rgba8{20, 20, 28, 255});
    }
}

void DrawBanner(DrawList& list, GlyphCache& glyphs, const BannerView& banner, int width, int height) {
    const AdOverlay::Box box = AdOverlay::BannerStrip(width, height, Screen::dpi());
    const Palette& palette = PaletteFor(banner.creativeIndex);
    FillRect(list, box.x, box.y, box.width, box.height, Rgba8{250, 250, 252, 245});
    FillRect(list, box.x, box.y, box.height * 0.9f, box.height, palette.background);
    FillCircle(list, {box.x + box.height * 0.45f, box.y + box.height * 0.5f}, box.height * 0.3f, palette.accent);
    const float textCentre = box.x + box.height * 0.9f + (box.width - box.height * 0.9f) * 0.5f;
    const int size = static_cast<int>(box.height * 0.26f);
    DrawText(list, glyphs, "SAMPLE AD · " + banner.creative, textCentre, box.y + box.height * 0.18f, size,
             Rgba8{30, 30, 40, 255});
    DrawText(list, glyphs, banner.networkName, textCentre, box.y + box.height * 0.58f, static_cast<int>(size * 0.75f),
             Rgba8{110, 110, 124, 255});
}

}  // namespace

AdOverlay::Box AdOverlay::CloseControl(int width, int height) {
    const float unit = std::min(static_cast<float>(width), static_cast<float>(height) * 0.5625f) / 100.0f;
    const float w = 34.0f * unit;
    const float h = 9.0f * unit;
    return {static_cast<float>(width) - w - 3.0f * unit, 20.0f * unit, w, h};
}

AdOverlay::Box AdOverlay::BannerStrip(int width, int height, float dpi) {
    // The standard sizes in points: 320 x 50 on phones, the 728 x 90 leaderboard wherever it fits
    // (tablets, desktop windows). An adaptive banner is served at the standard size too: a strip
    // across a landscape window's whole width would stand far taller than any banner the game
    // is laid out around.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // A point is 1/160 inch; a display reporting fewer dots (a desktop monitor) draws one point
    // per pixel. A phone-shaped screen is taken to be at most 400 points wide (phones are 360 to
    // 430), so a density the device under-reports cannot shrink the banner below its share of a
    // phone's width.
    float pixelsPerPoint = std::max(1.0f, dpi / 160.0f);
    const bool phoneShaped = h > 0 && w / h <= kPhoneAspectRatio + 1e-3f;
    if (phoneShaped) pixelsPerPoint = std::max(pixelsPerPoint, w / 400.0f);
    const bool leaderboard = !phoneShaped && w / pixelsPerPoint >= 728.0f;
    const float pointsWide = leaderboard ? 728.0f : 320.0f;
    const float pointsTall = leaderboard ? 90.0f : 50.0f;
    // A window narrower than the banner gets it shrunk to its width, proportions kept.
    const float fit = std::min(1.0f, w / (pointsWide * pixelsPerPoint));
    const float stripWidth = pointsWide * pixelsPerPoint * fit;
    const float stripHeight = pointsTall * pixelsPerPoint * fit;
    return {(w - stripWidth) * 0.5f, h - stripHeight, stripWidth, stripHeight};
}

void AdOverlay::BeginFrame() {
    AdDisplay* display = ActiveDisplay();
    if (!display) return;
    display->Tick(Time::unscaledTimeAsDouble());
    // The window draws only frames that changed: a banner coming, going or changing is one, and
    // a card is drawn every frame while it is up (its countdown runs).
    std::string& shownBanner = ContextValue<struct AdOverlayShownBanner, std::string>();
    const auto banner = display->ShownBanner();
    std::string nowShown = banner ? banner->networkName + '\n' + banner->creative + '\n' +
                                        std::to_string(banner->creativeIndex) + (banner->adaptive ? "a" : "")
                                  : std::string();
    if (nowShown != shownBanner) {
        shownBanner = std::move(nowShown);
        FrameDemand::Request();
    }
    bool& cardShown = ContextValue<struct AdOverlayCardShown, bool>();
    const bool card = display->ShownCard().has_value();
    if (card || card != cardShown) FrameDemand::Request();
    cardShown = card;
    if (!card) return;
    // The card covers the game: it takes every press; a release on its close control closes it.
    const int width = Screen::width();
    const int height = Screen::height();
    for (const PointerEvent& event : Input::TakeQueuedEvents()) {
        if (event.kind != PointerEvent::Kind::Up) continue;
        const Vec2 topLeft{event.position.x, static_cast<float>(height) - event.position.y};
        if (CloseControl(width, height).Contains(topLeft)) display->PressClose();
    }
}

void AdOverlay::Draw(DrawList& list, GlyphCache& glyphs, int width, int height) {
    AdDisplay* display = ActiveDisplay();
    if (!display) return;
    if (const auto card = display->ShownCard()) {
        DrawCard(list, glyphs, *card, width, height);
        return;
    }
    if (const auto banner = display->ShownBanner()) DrawBanner(list, glyphs, *banner, width, height);
}

}  // namespace Platform
