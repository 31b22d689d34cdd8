/*
 * Draws triangles and rectangle clears into an RGBA surface in memory, with the work deferred and
 * shared between threads. DrawTriangles and ClearRect append commands and list them in the bins of
 * the horizontal bands they touch; Flush then has the worker pool run the bands, and a band
 * replays its bin in recorded order. Bands own separate rows, so threads write the surface without
 * locking. Within a band, Triangle cuts a command into row spans and hands them to the cheapest
 * span routine that fits. Commands point at textures, so reading pixels, resizing, or changing a
 * texture they use must flush first.
 */
#include "Platform/Graphics/SoftwareRenderBackend.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "Platform/Core/Assert.h"

namespace Platform {

// Texels arrive by memcpy as R, G, B, A bytes, while Pack and the shifts below take red from the
// lowest bits of a word. The two views agree only in little-endian order.
static_assert(std::endian::native == std::endian::little, "the software surface assumes a little-endian CPU");

namespace {

// Selects red and blue, or green and alpha after a shift right by 8. The 8 empty bits above a
// channel leave room for its product with an alpha, so two channels share one multiplication.
constexpr std::uint32_t kLanes = 0x00FF00FFu;

inline std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Divides two 16-bit lanes (bits 0-15 and 16-31) by 255, rounding.
inline std::uint32_t Div255Lanes(std::uint32_t x) { return ((x + 0x00800080u + ((x >> 8) & kLanes)) >> 8) & kLanes; }

// A rounded a * b / 255 without a division, for operands in 0..255. With 128 and 255, x is 32768,
// x + (x >> 8) is 32896, and the result is 128: multiplying by 255 changes nothing.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

// A source colour prepared for "over" blending: its lanes multiplied by its alpha. The alpha lane
// carries 255, so the destination's alpha becomes a + d * (1 - a).
struct OverSource {
    // A lane peaks at 255 * alpha + 255 * (255 - alpha) = 65025, so adding the destination's share
    // and the rounding terms never carries into the neighbouring lane.
    std::uint32_t rb, ga, inverse;
    // The top byte of `color` is ignored: the masks drop it, and 0x00FF0000 puts 255 in its place.
    // Callers pass the alpha separately.
    OverSource(std::uint32_t color, std::uint32_t alpha)
        : rb((color & kLanes) * alpha), ga((((color >> 8) & 0xFFu) | 0x00FF0000u) * alpha), inverse(255 - alpha) {}
    // For a channel of 200 at alpha 128 over 100: 200 * 128 + 100 * 127 = 38300, which divided by
    // 255 rounds to 150. Over a transparent destination the alpha lane gives 255 * 128 / 255 =
    // 128.
    std::uint32_t Over(std::uint32_t d) const {
        return Div255Lanes(rb + (d & kLanes) * inverse) | (Div255Lanes(ga + ((d >> 8) & kLanes) * inverse) << 8);
    }
};

// The source is scaled by its alpha, added and held at 255 per channel. The destination's alpha
// passes through unchanged, so added light does not make a transparent surface opaque.
inline std::uint32_t Add(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    const std::uint32_t dr = std::min<std::uint32_t>(255, (d & 0xFFu) + Mul255(r, a));
    const std::uint32_t dg = std::min<std::uint32_t>(255, ((d >> 8) & 0xFFu) + Mul255(g, a));
    const std::uint32_t db = std::min<std::uint32_t>(255, ((d >> 16) & 0xFFu) + Mul255(b, a));
    return Pack(dr, dg, db, d >> 24);
}

// Any mode other than Additive is treated as "over". The tests for alpha 0 and 255 are shortcuts:
// the full formula would give the same pixel.
inline std::uint32_t Blend(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
                           BlendMode mode) {
    if (a == 0) return d;
    if (mode == BlendMode::Additive) return Add(d, r, g, b, a);
    if (a == 255) return Pack(r, g, b, 255);
    return OverSource(Pack(r, g, b, 0), a).Over(d);
}

// Stepping a channel along a span can carry it slightly below 0 or above 255. It has to be clamped
// before the cast to unsigned, where a small negative would become a huge value.
inline int ClampFixed(int value) { return std::clamp(value, 0, 255 << 16); }

// The weights add up to 256, so a lane stays within 255 * 256 = 65280 and fits its 16 bits. From
// 100 to 200 with f = 64: (100 * 192 + 200 * 64) >> 8 = 125. The fraction is dropped, not rounded.
inline std::uint32_t LerpTexel(std::uint32_t a, std::uint32_t b, std::uint32_t f) {  // f in 0..256
    const std::uint32_t rb = (((a & kLanes) * (256 - f) + (b & kLanes) * f) >> 8) & kLanes;
    const std::uint32_t ga = ((((a >> 8) & kLanes) * (256 - f) + ((b >> 8) & kLanes) * f) >> 8) & kLanes;
    return rb | (ga << 8);
}

struct Gradient {  // an attribute as a plane over the triangle: value at (x, y) = base + dx*x + dy*y
    float base = 0.0f, dx = 0.0f, dy = 0.0f;
    float At(float x, float y) const { return base + dx * x + dy * y; }
};

struct SpanAttributes {
    // The texture coordinates u and v count texels, not 0..1, because Prepare scales them by the
    // texture's size; u >> 16 is therefore a column.
    int r, g, b, a, u, v;           // 16.16 fixed point at the span's first pixel
    int dr, dg, db, da, du, dv;     // per pixel
};

// Reads the texture at a 16.16 texel position, nearest or bilinear. Positions outside the texture
// are clamped to its edge texels, so nothing wraps round. The choice is a template argument to
// keep it out of the per-pixel loop.
template <bool kSmooth>
[[gnu::always_inline]] inline std::uint32_t Sample(const SoftwareRenderBackend::Texture& t, int u, int v) {
    if constexpr (!kSmooth) {
        const int x = std::clamp(u >> 16, 0, t.width - 1);
        const int y = std::clamp(v >> 16, 0, t.height - 1);
        return t.texels[static_cast<std::size_t>(y * t.width + x)];
    } else {
        // Texel centres lie at half positions, hence the shift by 0.5. At u = 2.5 the result is
        // texel 2 alone; at u = 3.0 it is 2.0 + 0.5, an equal mix of texels 2 and 3.
        const int uu = u - 0x8000;
        const int vv = v - 0x8000;
        const int x0 = std::clamp(uu >> 16, 0, t.width - 1);
        const int y0 = std::clamp(vv >> 16, 0, t.height - 1);
        const int x1 = std::min(x0 + 1, t.width - 1);
        const int y1 = std::min(y0 + 1, t.height - 1);
        // Before the first texel's centre the position is negative, and its low bits would still
        // read as a fraction that pulls in texel 1. Weight 0 keeps the edge texel pure.
        const auto fx = static_cast<std::uint32_t>(uu < 0 ? 0 : (uu >> 8) & 0xFF);
        const auto fy = static_cast<std::uint32_t>(vv < 0 ? 0 : (vv >> 8) & 0xFF);
        const std::uint32_t* row0 = &t.texels[static_cast<std::size_t>(y0 * t.width)];
        const std::uint32_t* row1 = &t.texels[static_cast<std::size_t>(y1 * t.width)];
        const std::uint32_t a = row0[x0], b = row0[x1], c = row1[x0], d = row1[x1];
        if (((a | b | c | d) >> 24) == 0) return 0;  // transparent all round (a glow's corners)
        return LerpTexel(LerpTexel(a, b, fx), LerpTexel(c, d, fx), fy);
    }
}

// Tints a texel, alpha included. A tint of 255 in all four channels returns the texel as it was,
// which is what lets the span loops skip this call for white.
inline std::uint32_t Modulate(std::uint32_t texel, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                              std::uint32_t a) {
    return Pack(Mul255(texel & 0xFF, r), Mul255((texel >> 8) & 0xFF, g), Mul255((texel >> 16) & 0xFF, b),
                Mul255(texel >> 24, a));
}

// The same rules as Blend for a source already packed in one word. An opaque source can be stored
// as it stands, since its top byte is already 255.
inline std::uint32_t BlendPacked(std::uint32_t d, std::uint32_t s, BlendMode mode) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (mode == BlendMode::Additive) return Add(d, s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, a);
    if (a == 255) return s;
    return OverSource(s & 0x00FFFFFFu, a).Over(d);
}

// kFlat: the vertex colour is the same over the whole span, so it is applied as constants.
template <bool kSmooth, bool kFlat>
void TexturedSpan(std::uint32_t* out, int count, SpanAttributes s, const SoftwareRenderBackend::Texture& texture,
                  BlendMode mode) {
    const auto fr = static_cast<std::uint32_t>(ClampFixed(s.r) >> 16);
    const auto fg = static_cast<std::uint32_t>(ClampFixed(s.g) >> 16);
    const auto fb = static_cast<std::uint32_t>(ClampFixed(s.b) >> 16);
    const auto fa = static_cast<std::uint32_t>(ClampFixed(s.a) >> 16);
    // The bitwise AND of four bytes is 255 only when all of them are 255.
    const bool white = kFlat && (fr & fg & fb & fa) == 255;
    for (int i = 0; i < count; ++i, s.u += s.du, s.v += s.dv) {
        const std::uint32_t texel = Sample<kSmooth>(texture, s.u, s.v);
        if constexpr (kFlat) {
            // Skipping is fine in this branch because only u and v move, and the loop header
            // advances them.
            if ((texel >> 24) == 0) continue;
            out[i] = BlendPacked(out[i], white ? texel : Modulate(texel, fr, fg, fb, fa), mode);
        } else {
            const auto cr = static_cast<std::uint32_t>(ClampFixed(s.r) >> 16);
            const auto cg = static_cast<std::uint32_t>(ClampFixed(s.g) >> 16);
            const auto cb = static_cast<std::uint32_t>(ClampFixed(s.b) >> 16);
            const auto ca = static_cast<std::uint32_t>(ClampFixed(s.a) >> 16);
            // The colours must step for transparent texels too; leaving the iteration before this
            // point would shift the gradient for the rest of the span.
            s.r += s.dr;
            s.g += s.dg;
            s.b += s.db;
            s.a += s.da;
            out[i] = BlendPacked(out[i], Modulate(texel, cr, cg, cb, ca), mode);
        }
    }
}

// Four pixels at a time through the compiler's vector extensions (SSE2 / NEON without flags).
using U32x4 = std::uint32_t __attribute__((vector_size(16)));

// Pixel pointers are aligned to 4 bytes, not to the 16 that a vector access through a cast pointer
// would assume; memcpy makes an unaligned load.
inline U32x4 Load4(const std::uint32_t* p) {
    U32x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(std::uint32_t* p, U32x4 v) { std::memcpy(p, &v, sizeof v); }
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
// Reinterprets the bits without converting values: a pixel's two masked channels become two
// separate 16-bit lanes, low half first.
inline U16x8 As16(U32x4 v) {
    U16x8 r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}
inline U32x4 As32(U16x8 v) {
    U32x4 r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}

// A span that samples one texel per pixel along a texture row (nearest, the row's first texel
// `column`, the whole span inside the texture) in a constant colour: only the row's runs of
// visible texels are visited, with the same arithmetic as TexturedSpan.
void BlitSpan(std::uint32_t* out, int count, int column, int row, std::uint32_t r, std::uint32_t g, std::uint32_t b,
              std::uint32_t a, const SoftwareRenderBackend::Texture& texture, BlendMode mode) {
    const bool white = (r & g & b & a) == 255;
    const std::uint32_t* texels = &texture.texels[static_cast<std::size_t>(row) * static_cast<std::size_t>(texture.width)];
    // `runs` is a flat list of begin and end columns, and runStart counts its single elements
    // rather than pairs, which is why `run` moves by 2.
    const std::uint16_t* run = texture.runs.data() + texture.runStart[static_cast<std::size_t>(row)];
    const std::uint16_t* runsEnd = texture.runs.data() + texture.runStart[static_cast<std::size_t>(row) + 1];
    const int end = column + count;
    for (; run != runsEnd; run += 2) {
        // Runs go from left to right, so those ending before the span are passed over and the
        // first one beginning past it ends the loop. For a span at column 10 with 20 pixels, a run
        // [5, 15) is cut to columns 10 to 14.
        if (run[1] <= column) continue;
        if (run[0] >= end) break;
        const int from = std::max<int>(run[0], column);
        const int to = std::min<int>(run[1], end);
        // out[0] belongs to texture column `column`, not to the start of the run.
        std::uint32_t* target = out + (from - column);
        if (white && mode == BlendMode::Alpha) {
            int x = from;
            // Four at a time, in 16-bit lanes (a channel times an alpha fits): each texel's own
            // alpha, the same rounding as OverSource (exact at 0 and 255).
            const U32x4 lanes = {kLanes, kLanes, kLanes, kLanes};
            // Stands in for the texel's own alpha as the factor in the alpha lane, as in
            // OverSource, so the result's alpha is a + d * (1 - a).
            const U32x4 opaqueLane = {0x00FF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u};
            const U16x8 full = {255, 255, 255, 255, 255, 255, 255, 255};
            for (; x + 4 <= to; x += 4, target += 4) {
                const U32x4 t = Load4(texels + x);
                const U32x4 d = Load4(target);
                const U32x4 alpha = t >> 24;
                // The alpha is copied into both halves of the 32-bit lane, so both channels of a
                // texel are multiplied by it.
                const U16x8 alpha16 = As16(alpha | (alpha << 16));
                const U16x8 inverse16 = full - alpha16;
                U16x8 rb = As16(t & lanes) * alpha16 + As16(d & lanes) * inverse16;
                U16x8 ga = As16(((t >> 8) & 0xFFu) | opaqueLane) * alpha16 + As16((d >> 8) & lanes) * inverse16;
                // Div255Lanes without its masks: separate 16-bit lanes cannot spill into each
                // other, and the largest sum, 65025 + 128 + 254 = 65407, still fits.
                rb = (rb + 0x80 + (rb >> 8)) >> 8;
                ga = (ga + 0x80 + (ga >> 8)) >> 8;
                Store4(target, As32(rb) | (As32(ga) << 8));
            }
            // The last pixels, three at most, and runs too short for a vector. The rounding
            // matches the loop above, so no seam shows between them.
            for (; x < to; ++x, ++target) {
                const std::uint32_t texel = texels[x];
                const std::uint32_t alpha = texel >> 24;
                *target = alpha == 255 ? texel : OverSource(texel & 0x00FFFFFFu, alpha).Over(*target);
            }
        } else {
            // Tinted or additive texels go one at a time.
            for (int x = from; x < to; ++x, ++target) {
                *target = BlendPacked(*target, white ? texels[x] : Modulate(texels[x], r, g, b, a), mode);
            }
        }
    }
}

// Moves a span's attributes `pixels` along, as that many steps of the span's own loop would.
inline void AdvanceSpan(SpanAttributes& s, int pixels) {
    if (pixels == 0) return;
    // Unsigned arithmetic wraps where signed overflow would be undefined, and gives the value that
    // n separate additions would reach. Skipping 3 pixels with a step of 0x8000 adds 0x18000, or
    // 1.5.
    const auto n = static_cast<std::uint32_t>(pixels);
    auto step = [n](int& value, int delta) {
        value = static_cast<int>(static_cast<std::uint32_t>(value) + n * static_cast<std::uint32_t>(delta));
    };
    step(s.r, s.dr);
    step(s.g, s.dg);
    step(s.b, s.db);
    step(s.a, s.da);
    step(s.u, s.du);
    step(s.v, s.dv);
}

// For untextured spans whose colour changes along the row. The clamp is made on a copy, so the
// running values keep their exact steps.
void ColorSpan(std::uint32_t* out, int count, SpanAttributes s, BlendMode mode) {
    for (int i = 0; i < count; ++i) {
        out[i] = Blend(out[i], static_cast<std::uint32_t>(ClampFixed(s.r) >> 16),
                       static_cast<std::uint32_t>(ClampFixed(s.g) >> 16),
                       static_cast<std::uint32_t>(ClampFixed(s.b) >> 16),
                       static_cast<std::uint32_t>(ClampFixed(s.a) >> 16), mode);
        s.r += s.dr;
        s.g += s.dg;
        s.b += s.db;
        s.a += s.da;
    }
}


// Overwrites pixels, alpha included, without blending. It serves clears as well as opaque spans.
void Fill(std::uint32_t* out, int count, std::uint32_t color) {
    const U32x4 value = {color, color, color, color};
    int i = 0;
    for (; i + 4 <= count; i += 4) Store4(out + i, value);
    for (; i < count; ++i) out[i] = color;
}

// Draws a span in one colour. With the source and its alpha fixed, the premultiplied lanes are
// computed once and the loop has only the destination left to multiply.
void FlatSpan(std::uint32_t* out, int count, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
              BlendMode mode) {
    if (a == 0) return;
    if (mode == BlendMode::Additive) {
        for (int i = 0; i < count; ++i) out[i] = Add(out[i], r, g, b, a);
        return;
    }
    // An opaque colour hides what lies below, so the destination need not be read.
    if (a == 255) {
        Fill(out, count, Pack(r, g, b, 255));
        return;
    }
    const OverSource source(Pack(r, g, b, 0), a);
    int i = 0;
    const U32x4 lanes = {kLanes, kLanes, kLanes, kLanes};
    const U32x4 half = {0x00800080u, 0x00800080u, 0x00800080u, 0x00800080u};
    const U32x4 rb = {source.rb, source.rb, source.rb, source.rb};
    const U32x4 ga = {source.ga, source.ga, source.ga, source.ga};
    const U32x4 inverse = {source.inverse, source.inverse, source.inverse, source.inverse};
    for (; i + 4 <= count; i += 4) {
        const U32x4 d = Load4(out + i);
        // OverSource::Over on four pixels at once. A channel times `inverse` is at most 65025, so
        // the low lane does not reach into the high one even in a 32-bit multiplication.
        U32x4 x = rb + (d & lanes) * inverse;
        U32x4 y = ga + ((d >> 8) & lanes) * inverse;
        x = ((x + half + ((x >> 8) & lanes)) >> 8) & lanes;
        y = ((y + half + ((y >> 8) & lanes)) >> 8) & lanes;
        Store4(out + i, x | (y << 8));
    }
    for (; i < count; ++i) out[i] = source.Over(out[i]);
}

// ceil and round without a call into the maths library (no SSE4.1 assumed).
inline int CeilToInt(float v) {
    // The cast truncates towards zero, so only values above the truncated one need the extra 1:
    // 2.3 gives 2 and then 3, while -1.5 gives -1, already its ceiling.
    const int i = static_cast<int>(v);
    return i + (v > static_cast<float>(i) ? 1 : 0);
}
// Adds a half and truncates to round, then clamps, since a gradient evaluated at a pixel centre
// may land a little outside 0..255. 199.6 becomes 200.
inline std::uint32_t ToChannel(float v) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v + 0.5f), 0, 255));
}

// The half is added away from zero because the cast truncates towards it. 1.5 becomes 98304, and
// -1.5 becomes -98304.
inline int ToFixed(float value) {
    const float scaled = value * 65536.0f;
    return static_cast<int>(scaled + (scaled < 0.0f ? -0.5f : 0.5f));
}

}  // namespace

// One recorded triangle or rectangle fill. The set-up is done once while recording; afterwards the
// bands only read it, so several threads can draw parts of the same command at the same time.
struct SoftwareRenderBackend::Command {
    RenderVertex a, b, c;  // sorted from the top down
    const Texture* texture;
    BlendMode blend;
    Gradient r, g, b2, alpha, u, v;  // relative to vertex a
    // Change in x per row along the edges a to c, a to b and b to c.
    float longSlope, upperSlope, lowerSlope;
    // `flat` means one colour over the whole triangle, `rowConstant` a colour that may change
    // between rows but not along one. `blit` marks a candidate for BlitSpan; Triangle still checks
    // on each row that the span lies inside the texture.
    bool flat, rowConstant, blit;
    // Only pixels inside the clip are written: columns [clipLeft, clipRight), rows [clipTop, clipBottom).
    int clipLeft, clipTop, clipRight, clipBottom;
    // A rectangle set to one colour (ClearRect): the clip is the rectangle, the triangle unused.
    bool fill = false;
    std::uint32_t fillColor = 0;

    // False when the triangle covers nothing (degenerate or not finite).
    bool Prepare(const RenderVertex& v0, const RenderVertex& v1, const RenderVertex& v2) {
        // `texture` must be set before this call, since the u and v planes and `blit` depend on
        // it. Three compare-and-swap steps sort by y: heights 5, 3, 1 become 3, 5, 1, then 3, 1,
        // 5, then 1, 3, 5.
        const RenderVertex* p[3] = {&v0, &v1, &v2};
        if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
        if (p[2]->y < p[1]->y) std::swap(p[1], p[2]);
        if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
        a = *p[0];
        b = *p[1];
        c = *p[2];
        const float abx = b.x - a.x, aby = b.y - a.y, acx = c.x - a.x, acy = c.y - a.y;
        // Twice the signed area. Either winding is accepted: the sign is carried into inverseArea
        // and cancels out in the planes.
        const float area = abx * acy - acx * aby;
        if (std::abs(area) < 1e-6f || !std::isfinite(area)) return false;
        const float inverseArea = 1.0f / area;
        // Finds the slopes of the plane through the three corner values. With a at (0, 0), b at
        // (10, 0), c at (0, 10) and values 0, 100, 0, the area term is 100, dx = 100 * 10 / 100 =
        // 10 and dy = 0.
        auto plane = [&](float fa, float fb, float fc) {
            Gradient gradient;
            gradient.dx = ((fb - fa) * acy - (fc - fa) * aby) * inverseArea;
            gradient.dy = ((fc - fa) * abx - (fb - fa) * acx) * inverseArea;
            gradient.base = fa;
            return gradient;
        };
        flat = a.color.r == b.color.r && a.color.r == c.color.r && a.color.g == b.color.g && a.color.g == c.color.g &&
               a.color.b == b.color.b && a.color.b == c.color.b && a.color.a == b.color.a && a.color.a == c.color.a;
        r = g = b2 = alpha = u = v = Gradient{};
        if (!flat) {
            r = plane(a.color.r, b.color.r, c.color.r);
            g = plane(a.color.g, b.color.g, c.color.g);
            b2 = plane(a.color.b, b.color.b, c.color.b);
            alpha = plane(a.color.a, b.color.a, c.color.a);
        } else {
            // The slopes stay zero, so At returns the corner colour everywhere and Triangle can
            // evaluate the planes without asking whether the triangle is flat.
            r.base = a.color.r;
            g.base = a.color.g;
            b2.base = a.color.b;
            alpha.base = a.color.a;
        }
        if (texture) {
            // In texel units a slope of 1 means one texel per pixel, which the blit and filter
            // tests rely on.
            const auto tw = static_cast<float>(texture->width);
            const auto th = static_cast<float>(texture->height);
            u = plane(a.u * tw, b.u * tw, c.u * tw);
            v = plane(a.v * th, b.v * th, c.v * th);
        }
        // One texel per pixel, unrotated, in one colour (a pre-rendered shape's quad, text at its
        // own size): every row is a run-skipping blit, with no per-row attribute set-up.
        blit = texture && flat && !texture->runsStale && std::abs(u.dx - 1.0f) < 1e-3f && std::abs(u.dy) < 1e-3f &&
               std::abs(v.dx) < 1e-3f && std::abs(v.dy - 1.0f) < 1e-3f;
        // The tolerance is far below a visible step: 1e-4 per pixel adds up to 0.2 of a channel
        // level over 2000 pixels.
        rowConstant = flat || (std::abs(r.dx) < 1e-4f && std::abs(g.dx) < 1e-4f && std::abs(b2.dx) < 1e-4f &&
                               std::abs(alpha.dx) < 1e-4f);
        // acy cannot be zero here: with the corners sorted by y, equal heights at a and c would
        // put b there too, and the area test would have returned.
        longSlope = acx / acy;
        // A flat top or bottom has no edge on that side. The zero slope avoids the division and is
        // not used, because no row centre falls in the empty half.
        upperSlope = aby > 0.0f ? abx / aby : 0.0f;
        lowerSlope = c.y > b.y ? (c.x - b.x) / (c.y - b.y) : 0.0f;
        return true;
    }
};

void SoftwareRenderBackend::Texture::FindRuns() {
    runsStale = false;
    // One entry more than there are rows, so a row's runs end where the next row's begin, the last
    // row included.
    runStart.assign(static_cast<std::size_t>(height) + 1, 0);
    runs.clear();
    if (width > 0xFFFF) return;  // columns do not fit the runs: every row has none, and the blit is not used
    for (int y = 0; y < height; ++y) {
        runStart[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(runs.size());
        const std::uint32_t* row = &texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
        // Collects half-open stretches of texels whose alpha is not zero. A row with alphas 0, 0,
        // 9, 9, 0, 9 yields 2, 4, 5, 6.
        for (int x = 0; x < width;) {
            while (x < width && (row[x] >> 24) == 0) ++x;
            if (x == width) break;
            const int begin = x;
            while (x < width && (row[x] >> 24) != 0) ++x;
            runs.push_back(static_cast<std::uint16_t>(begin));
            runs.push_back(static_cast<std::uint16_t>(x));
        }
    }
    runStart[static_cast<std::size_t>(height)] = static_cast<std::uint32_t>(runs.size());
}

// A fixed set of threads that run the bands of a frame; the calling thread takes part.
class SoftwareRenderBackend::WorkerPool {
public:
    // The count includes the calling thread, so 4 means three workers and 1 means none. They start
    // in the body, once the mutex and conditions declared after `_workers` exist.
    explicit WorkerPool(int threads) {
        for (int i = 1; i < threads; ++i) _workers.emplace_back([this] { Work(); });
    }
    ~WorkerPool() {
        {
            // Set under the lock so that a worker between testing its condition and falling asleep
            // cannot miss the wake-up.
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        for (std::thread& worker : _workers) worker.join();
    }

    // Calls task(0) to task(tasks - 1), once each and in no fixed order between threads, and
    // returns when they are done. There is one job slot, so a task must not call Run itself.
    void Run(int tasks, const std::function<void(int)>& task) {
        if (_workers.empty()) {
            for (int i = 0; i < tasks; ++i) task(i);
            return;
        }
        {
            std::lock_guard lock(_mutex);
            _task = &task;
            _tasks = tasks;
            _next.store(0);
            // Counts all workers, including those that will find no index left. Waiting for every
            // one of them ensures that no thread still uses `_task` or `_next` when a later Run
            // sets them again.
            _busy = static_cast<int>(_workers.size());
            ++_generation;
        }
        _wake.notify_all();
        Drain();
        std::unique_lock lock(_mutex);
        _finished.wait(lock, [this] { return _busy == 0; });
        // The pointer refers to the caller's function object, which has to outlive the wait above
        // but nothing more.
        _task = nullptr;
    }

private:
    void Drain() {
        // fetch_add gives an index to one thread only, so a quick thread simply takes more bands.
        // A thread stops at its first index past the end.
        for (int i = _next.fetch_add(1); i < _tasks; i = _next.fetch_add(1)) (*_task)(i);
    }
    void Work() {
        // The last job this worker took part in. Comparing it with `_generation` keeps a spurious
        // wake-up from running the same job twice.
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [&] { return _stop || _generation != seen; });
                if (_stop) return;
                seen = _generation;
            }
            Drain();
            {
                // `_busy` is changed under the mutex that Run holds while testing it, so the final
                // decrement cannot slip between that test and the wait.
                std::lock_guard lock(_mutex);
                --_busy;
            }
            _finished.notify_one();
        }
    }

    std::vector<std::thread> _workers;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _finished;
    const std::function<void(int)>* _task = nullptr;
    std::atomic<int> _next{0};
    int _tasks = 0;
    int _busy = 0;
    std::uint64_t _generation = 0;
    bool _stop = false;
};

SoftwareRenderBackend::SoftwareRenderBackend(int width, int height, int threads) {
    if (threads <= 0) {
        // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
        // The environment variable is consulted only when the caller left the choice open, and may
        // go up to 64.
        threads = static_cast<int>(std::min(16u, std::max(1u, std::thread::hardware_concurrency())));
        if (const char* forced = std::getenv("DECANT_RENDER_THREADS"); forced && std::atoi(forced) > 0) {
            threads = std::min(64, std::atoi(forced));
        }
    }
    _threads = threads;
    // Made before Resize, which calls Flush, and Flush hands its work to the pool.
    _pool = std::make_unique<WorkerPool>(threads);
    Resize(width, height);
}

// Defined here, where WorkerPool is a complete type, because destroying the pool's owner needs its
// destructor.
SoftwareRenderBackend::~SoftwareRenderBackend() = default;

void SoftwareRenderBackend::Resize(int width, int height) {
    DECANT_ASSERT(width > 0 && height > 0, "SoftwareRenderBackend: the surface size must be positive");
    // Recorded commands carry clip bounds and bin entries for the old size, so they are drawn
    // before either changes.
    Flush();
    _width = width;
    _height = height;
    _pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Pack(0, 0, 0, 255));
    _clip = {0, 0, width, height};
    NoteRetainedFrameChange();
    // Rounded up, so the last band may be shorter. If kBandRows were 32, a surface of 100 rows
    // would get (100 + 31) / 32 = 4 bands, the last with 4 rows.
    _bins.assign(static_cast<std::size_t>((height + kBandRows - 1) / kBandRows), {});
}

TextureId SoftwareRenderBackend::CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) {
    DECANT_ASSERT(width > 0 && height > 0, "SoftwareRenderBackend::CreateTexture: the size must be positive");
    Texture texture;
    texture.width = width;
    texture.height = height;
    texture.smooth = smooth;
    texture.texels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Without source data the texture stays fully transparent until UpdateTexture fills it.
    if (rgba) std::memcpy(texture.texels.data(), rgba, texture.texels.size() * 4);
    texture.runsStale = true;
    const TextureId id = _nextTexture++;
    _textures.emplace(id, std::move(texture));
    ++_stats.textureUploads;
    return id;
}

// Flushes only when a command recorded since the last flush draws with this texture, so filling a
// texture before its first use does not break up the batch.
void SoftwareRenderBackend::FlushIfUsed(TextureId texture) {
    if (std::find(_usedTextures.begin(), _usedTextures.end(), texture) != _usedTextures.end()) Flush();
}

void SoftwareRenderBackend::UpdateTexture(TextureId id, int x, int y, int width, int height, const std::uint8_t* rgba) {
    auto found = _textures.find(id);
    DECANT_ASSERT(found != _textures.end(), "SoftwareRenderBackend::UpdateTexture: unknown texture id");
    if (found == _textures.end()) return;
    NoteTextureChange(id);
    FlushIfUsed(id);  // triangles already recorded must see the old texels
    Texture& texture = found->second;
    DECANT_ASSERT(x >= 0 && y >= 0 && x + width <= texture.width && y + height <= texture.height,
                  "SoftwareRenderBackend::UpdateTexture: the rectangle must lie inside the texture");
    // The source rows are tightly packed, width * 4 bytes apart, whatever the texture's width. A
    // rectangle at (2, 1) in a texture 10 wide starts at texel 12, and its next row at 22.
    for (int row = 0; row < height; ++row) {
        std::memcpy(&texture.texels[static_cast<std::size_t>((y + row) * texture.width + x)],
                    rgba + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4,
                    static_cast<std::size_t>(width) * 4);
    }
    // The runs are rebuilt by the next DrawTriangles that uses the texture, so several updates in
    // between cost one scan.
    texture.runsStale = true;
    ++_stats.textureUploads;
}

void SoftwareRenderBackend::DestroyTexture(TextureId texture) {
    NoteTextureDestroyed(texture);
    // Must come before the erase, since recorded commands hold a pointer to the texture.
    FlushIfUsed(texture);
    _textures.erase(texture);
}

// Commands still waiting are dropped, not drawn. The clear is just noted here; the bands carry it
// out in Flush, and without it the previous pixels remain as the background.
void SoftwareRenderBackend::BeginFrame(Rgba8 clearColor, bool clear) {
    _stats = {};
    _clip = {0, 0, _width, _height};
    _commands.clear();
    for (auto& bin : _bins) bin.clear();
    _usedTextures.clear();
    _clearPending = clear;
    _clearColor = Pack(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
}

void SoftwareRenderBackend::DrawTriangles(TextureId textureId, BlendMode blend, const RenderVertex* vertices,
                                          [[maybe_unused]] int vertexCount, const int* indices, int indexCount) {
    const Texture* texture = nullptr;
    if (textureId != 0) {
        auto found = _textures.find(textureId);
        if (found == _textures.end()) return;
        if (found->second.runsStale) found->second.FindRuns();  // here, before the bands read them
        texture = &found->second;
        // Listed once however often it is drawn, which keeps the search in FlushIfUsed short.
        if (std::find(_usedTextures.begin(), _usedTextures.end(), textureId) == _usedTextures.end()) {
            _usedTextures.push_back(textureId);
        }
    }
    const int bands = static_cast<int>(_bins.size());
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int a = indices[i];
        const int b = indices[i + 1];
        const int c = indices[i + 2];
        DECANT_ASSERT(a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount && c < vertexCount,
                      "DrawTriangles: an index lies outside the vertex array");
        // Fully transparent at every corner: nothing to blend, over or additive (a glow faded out).
        if ((vertices[a].color.a | vertices[b].color.a | vertices[c].color.a) == 0) continue;
        const float top = std::min({vertices[a].y, vertices[b].y, vertices[c].y});
        const float bottom = std::max({vertices[a].y, vertices[b].y, vertices[c].y});
        // A row is covered when its centre, y + 0.5, lies in [top, bottom). From 2.0 to 4.0 these
        // are rows 2 and 3. The half-open rule keeps triangles that meet at a horizontal edge from
        // both drawing the same row.
        const int firstRow = std::max(_clip.y, CeilToInt(top - 0.5f));
        const int endRow = std::min(_clip.y + _clip.height, CeilToInt(bottom - 0.5f));
        if (firstRow >= endRow || !(top == top) || !(bottom == bottom)) continue;
        Command& command = _commands.emplace_back();
        command.texture = texture;
        command.blend = blend;
        command.clipLeft = _clip.x;
        command.clipTop = _clip.y;
        command.clipRight = _clip.x + _clip.width;
        command.clipBottom = _clip.y + _clip.height;
        // The command is built in place and removed again if it covers nothing, so its index must
        // be taken after this point.
        if (!command.Prepare(vertices[a], vertices[b], vertices[c])) {
            _commands.pop_back();
            continue;
        }
        const auto index = static_cast<std::uint32_t>(_commands.size() - 1);
        // endRow is exclusive, hence the - 1. Appending in call order is what preserves the
        // painting order inside a band.
        const int lastBand = std::min(bands - 1, (endRow - 1) / kBandRows);
        for (int band = firstRow / kBandRows; band <= lastBand; ++band) _bins[static_cast<std::size_t>(band)].push_back(index);
    }
    ++_stats.drawCalls;
    // Counts the triangles handed in, including those skipped above.
    _stats.triangles += indexCount / 3;
}

void SoftwareRenderBackend::SetClipRect(const PixelRect* rect) {
    // A null rectangle restores the whole surface. Commands copy the clip when they are recorded,
    // so a change here affects later drawing only.
    _clip = {0, 0, _width, _height};
    if (!rect) return;
    const int left = std::clamp(rect->x, 0, _width);
    const int top = std::clamp(rect->y, 0, _height);
    // The lower bound `left` turns a rectangle beyond the surface into an empty clip instead of a
    // negative one. With x = -5 and width 20, left is 0 and right is 15.
    const int right = std::clamp(rect->x + std::max(0, rect->width), left, _width);
    const int bottom = std::clamp(rect->y + std::max(0, rect->height), top, _height);
    _clip = {left, top, right - left, bottom - top};
}

// Sets pixels outright, alpha included, within the current clip. It is recorded like a triangle,
// so it covers what was drawn before it and lies under what comes after.
void SoftwareRenderBackend::ClearRect(const PixelRect& rect, Rgba8 color) {
    const int left = std::max({0, _clip.x, rect.x});
    const int top = std::max({0, _clip.y, rect.y});
    const int right = std::min({_width, _clip.x + _clip.width, rect.x + rect.width});
    const int bottom = std::min({_height, _clip.y + _clip.height, rect.y + rect.height});
    if (left >= right || top >= bottom) return;
    Command& command = _commands.emplace_back();
    command.texture = nullptr;
    command.fill = true;
    command.fillColor = Pack(color.r, color.g, color.b, color.a);
    command.clipLeft = left;
    command.clipTop = top;
    command.clipRight = right;
    command.clipBottom = bottom;
    const auto index = static_cast<std::uint32_t>(_commands.size() - 1);
    for (int band = top / kBandRows; band <= (bottom - 1) / kBandRows; ++band) _bins[static_cast<std::size_t>(band)].push_back(index);
}

// Runs on any of the pool's threads. It writes rows rowBegin to rowEnd - 1 and otherwise only
// reads shared state, which Flush leaves alone until all bands are done.
void SoftwareRenderBackend::RasterizeBand(int band) {
    const int rowBegin = band * kBandRows;
    const int rowEnd = std::min(_height, rowBegin + kBandRows);
    // The clear comes before the band's commands, as it belongs to the start of the frame.
    if (_clearPending) {
        Fill(&_pixels[static_cast<std::size_t>(rowBegin) * static_cast<std::size_t>(_width)], (rowEnd - rowBegin) * _width,
             _clearColor);
    }
    for (std::uint32_t index : _bins[static_cast<std::size_t>(band)]) Triangle(_commands[index], rowBegin, rowEnd);
}

void SoftwareRenderBackend::Flush() {
    if (!_clearPending && _commands.empty()) return;
    const std::function<void(int)> task = [this](int band) { RasterizeBand(band); };
    _pool->Run(static_cast<int>(_bins.size()), task);
    // Reset only after Run has returned, because the bands read the flag, the commands and the
    // bins while they work.
    _clearPending = false;
    _commands.clear();
    for (auto& bin : _bins) bin.clear();
    _usedTextures.clear();
}

void SoftwareRenderBackend::Triangle(const Command& command, int rowBegin, int rowEnd) {
    // Narrowing the rows to the clip first serves fills and triangles alike.
    rowBegin = std::max(rowBegin, command.clipTop);
    rowEnd = std::min(rowEnd, command.clipBottom);
    if (command.fill) {
        for (int y = rowBegin; y < rowEnd; ++y) {
            Fill(&_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(command.clipLeft)],
                 command.clipRight - command.clipLeft, command.fillColor);
        }
        return;
    }
    const Texture* texture = command.texture;
    const BlendMode blend = command.blend;
    const RenderVertex& a = command.a;
    const RenderVertex& b = command.b;
    const RenderVertex& c = command.c;
    const int yStart = std::max(rowBegin, CeilToInt(a.y - 0.5f));
    const int yEnd = std::min(rowEnd, CeilToInt(c.y - 0.5f));
    if (yStart >= yEnd) return;
    const Gradient& gr = command.r;
    const Gradient& gg = command.g;
    const Gradient& gb = command.b2;
    const Gradient& ga = command.alpha;
    const Gradient& gu = command.u;
    const Gradient& gv = command.v;
    const bool flat = command.flat;
    const bool blit = command.blit;
    const bool rowConstant = command.rowConstant;
    const float longSlope = command.longSlope;
    const float upperSlope = command.upperSlope;
    const float lowerSlope = command.lowerSlope;
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        // Computed afresh from the row instead of stepped from the one above, so a band that
        // starts in the middle of a triangle finds the same edges as one that starts at its top.
        const float xLong = a.x + (yc - a.y) * longSlope;
        const float xShort = yc < b.y ? a.x + (yc - a.y) * upperSlope : b.x + (yc - b.y) * lowerSlope;
        const float left = std::min(xLong, xShort);
        const float right = std::max(xLong, xShort);
        // The span is set up as it would be unclipped (from its first pixel on the surface), and
        // the clip only skips pixels at its ends: the pixels drawn are those of the whole span.
        const int xStart = std::max(0, CeilToInt(left - 0.5f));
        // Columns follow the same centre rule as rows: edges at 1.2 and 3.5 give pixels 1 and 2,
        // because the centre of pixel 3 lies exactly on the excluded right edge.
        const int xEnd = std::min(_width, CeilToInt(right - 0.5f));
        const int drawStart = std::max(xStart, command.clipLeft);
        const int drawEnd = std::min(xEnd, command.clipRight);
        if (drawStart >= drawEnd) continue;
        // With the span starting at column 10 and the clip at 14, 4 pixels are skipped, and the
        // attributes have to move along by the same 4.
        const int skip = drawStart - xStart;
        std::uint32_t* out = &_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                                      static_cast<std::size_t>(drawStart)];
        const int fullCount = xEnd - xStart;
        const int count = drawEnd - drawStart;
        // The offset of the first pixel's centre from vertex a, the point the gradients are
        // relative to.
        const float rx = static_cast<float>(xStart) + 0.5f - a.x;
        const float ry = yc - a.y;
        if (!texture && flat) {
            FlatSpan(out, count, a.color.r, a.color.g, a.color.b, a.color.a, blend);
            continue;
        }
        if (blit) {
            const int u = ToFixed(gu.At(rx, ry));
            const int column = u >> 16;
            // Tested with the unclipped length so that the clip cannot change which path draws a
            // row. Spans reaching outside the texture go on to the sampler, which clamps.
            if (u >= 0 && column + fullCount <= texture->width) {
                const int row = std::clamp(ToFixed(gv.At(rx, ry)) >> 16, 0, texture->height - 1);
                BlitSpan(out, count, column + skip, row, a.color.r, a.color.g, a.color.b, a.color.a, *texture, blend);
                continue;
            }
        }
        if (!texture && rowConstant) {
            FlatSpan(out, count, ToChannel(gr.At(rx, ry)), ToChannel(gg.At(rx, ry)), ToChannel(gb.At(rx, ry)),
                     ToChannel(ga.At(rx, ry)), blend);
            continue;
        }
        if (!texture && fullCount == 1) {  // the common case of an anti-aliasing fringe
            *out = Blend(*out, ToChannel(gr.At(rx, ry)), ToChannel(gg.At(rx, ry)), ToChannel(gb.At(rx, ry)),
                         ToChannel(ga.At(rx, ry)), blend);
            continue;
        }
        SpanAttributes s{};
        s.r = ToFixed(gr.At(rx, ry));
        s.g = ToFixed(gg.At(rx, ry));
        s.b = ToFixed(gb.At(rx, ry));
        s.a = ToFixed(ga.At(rx, ry));
        s.dr = ToFixed(gr.dx);
        s.dg = ToFixed(gg.dx);
        s.db = ToFixed(gb.dx);
        s.da = ToFixed(ga.dx);
        if (!texture) {
            AdvanceSpan(s, skip);
            ColorSpan(out, count, s, blend);
            continue;
        }
        s.u = ToFixed(gu.At(rx, ry));
        s.v = ToFixed(gv.At(rx, ry));
        s.du = ToFixed(gu.dx);
        s.dv = ToFixed(gv.dx);
        // Filtering pays only where texels and pixels disagree: not at one texel per pixel, axis
        // aligned (text drawn at its own size), and not when magnified more than twice, where
        // neighbouring pixels share texels anyway (glows and dots drawn large).
        const float step = std::abs(gu.dx) + std::abs(gv.dx);
        // Mirrored drawing counts as one to one as well, hence the absolute values.
        const bool oneToOne = std::abs(std::abs(gu.dx) - 1.0f) < 0.03f && std::abs(gv.dx) < 0.03f &&
                              std::abs(std::abs(gv.dy) - 1.0f) < 0.03f && std::abs(gu.dy) < 0.03f;
        // A step of 0.5 is twofold magnification: at 0.8 texels per pixel a smooth texture is
        // filtered, at 0.4 the nearest texel is taken.
        const bool filter = texture->smooth && step > 0.5f && !oneToOne;
        // Catches rows that `blit` left out, such as a tint fading from top to bottom. The step
        // may be off by 4/65536 of a texel, which over 1000 pixels drifts by about 0.06 of a
        // texel.
        if (!filter && rowConstant && s.dv == 0 && std::abs(s.du - 0x10000) <= 4 && !texture->runsStale) {
            const int column = s.u >> 16;
            const int row = std::clamp(s.v >> 16, 0, texture->height - 1);
            if (s.u >= 0 && column + fullCount <= texture->width) {
                BlitSpan(out, count, column + skip, row, static_cast<std::uint32_t>(ClampFixed(s.r) >> 16),
                         static_cast<std::uint32_t>(ClampFixed(s.g) >> 16), static_cast<std::uint32_t>(ClampFixed(s.b) >> 16),
                         static_cast<std::uint32_t>(ClampFixed(s.a) >> 16), *texture, blend);
                continue;
            }
        }
        // The attributes were set up for xStart; they move to the first visible pixel only now,
        // after the blit above has made its own use of `skip`.
        AdvanceSpan(s, skip);
        if (filter) {
            if (rowConstant) {
                TexturedSpan<true, true>(out, count, s, *texture, blend);
            } else {
                TexturedSpan<true, false>(out, count, s, *texture, blend);
            }
        } else if (rowConstant) {
            TexturedSpan<false, true>(out, count, s, *texture, blend);
        } else {
            TexturedSpan<false, false>(out, count, s, *texture, blend);
        }
    }
}

void SoftwareRenderBackend::EndFrame() {
    Flush();
    NoteRetainedFrameChange();
    // Keeps the finished frame's figures, since BeginFrame resets `_stats`.
    _lastStats = _stats;
}

// The pointer leads straight into the surface, rows from the top, one word per pixel. Resize may
// invalidate it, and drawing recorded later appears there after the next flush.
const std::uint32_t* SoftwareRenderBackend::Pixels() {
    Flush();
    return _pixels.data();
}

// The bytes come out as R, G, B, A, without padding between rows.
bool SoftwareRenderBackend::ReadPixels(std::vector<std::uint8_t>& rgba) {
    Flush();
    rgba.resize(_pixels.size() * 4);
    std::memcpy(rgba.data(), _pixels.data(), rgba.size());
    return true;
}

Rgba8 SoftwareRenderBackend::PixelAt(int x, int y) {
    // Brings the surface up to date first, so a read between two draws splits the batch in two.
    Flush();
    DECANT_ASSERT(x >= 0 && y >= 0 && x < _width && y < _height, "SoftwareRenderBackend::PixelAt: outside the surface");
    const std::uint32_t p = _pixels[static_cast<std::size_t>(y * _width + x)];
    return Rgba8{static_cast<std::uint8_t>(p & 0xFF), static_cast<std::uint8_t>((p >> 8) & 0xFF),
                 static_cast<std::uint8_t>((p >> 16) & 0xFF), static_cast<std::uint8_t>(p >> 24)};
}

}  // namespace Platform
