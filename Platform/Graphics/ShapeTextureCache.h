// Procedural shapes (a flask's wall, its highlight, a rim) drawn once into a texture at their
// pixel size and from then on drawn as one textured quad, instead of the hundreds of thin
// anti-aliased triangles their outline tessellates into.
//
// A shape is keyed by its sprite, its colour, its flags and its outline in output pixels relative
// to an integer origin (to 1/1024 of a pixel), so the texture is exactly what the triangles would
// have drawn there: the quad lands on whole pixels and samples one texel per pixel. Anything that
// changes the outline (a move by a fraction of a pixel, a tilt, a resize, another colour) is another
// key. A key is only rendered when it is drawn again in a later frame, so shapes in motion go on
// being drawn directly and cost nothing extra; entries not drawn for a few frames are released,
// and the cache keeps to a pixel budget (past it, shapes are drawn directly).
//
// Only "over" blending is cached (a shape composited onto transparency and back is the same up to
// rounding; additive light is not). The null backend gets no cache, so what it records stays the
// shapes' own triangles.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

class DrawList;
class SoftwareRenderBackend;

class ShapeTextureCache final : public RenderBackend::Attachment {
public:
    // The backend's cache, made on first use; null for the null backend.
    static ShapeTextureCache* For(RenderBackend& backend);

    explicit ShapeTextureCache(RenderBackend& backend);
    ~ShapeTextureCache() override;

    // A shape in output pixels: a convex fill (`points`, `colors`), or a stroke whose sides are
    // `points` and `right` with their colours.
    struct Shape {
        std::uint64_t sprite = 0;  // the sprite's serial
        Rgba8 color;               // the renderer's colour (point colours follow from it)
        bool antialias = true;
        BlendMode blend = BlendMode::Alpha;
        const std::vector<Vec2>* points = nullptr;
        const std::vector<Rgba8>* colors = nullptr;
        const std::vector<Vec2>* right = nullptr;  // strokes only
        const std::vector<Rgba8>* rightColors = nullptr;
    };

    // Draws the shape into `list` from its texture and returns true; false when the caller must
    // draw it directly (not cacheable, seen for the first time, or over budget).
    bool Draw(const Shape& shape, DrawList& list);

    // Called once per world drawn: releases what was not drawn lately.
    void NextFrame();

    std::size_t entries() const { return _entries.size(); }
    std::size_t texturesAlive() const;
    std::int64_t pixels() const { return _pixels; }

    // Shapes smaller or larger than this many pixels are drawn directly; the cache keeps at most
    // kBudgetPixels in textures.
    static constexpr std::int64_t kMinPixels = 64;
    static constexpr std::int64_t kMaxPixels = 512 * 512;
    static constexpr std::int64_t kBudgetPixels = 3 * 1024 * 1024;
    // Frames an entry survives without being drawn.
    static constexpr std::uint64_t kKeepFrames = 8;

private:
    struct Entry {
        std::vector<std::int32_t> key;
        TextureId texture = 0;
        int width = 0, height = 0;  // the texture's, in pixels
        std::uint64_t lastUsed = 0;
    };

    TextureId Render(const Shape& shape, int originX, int originY, int width, int height);

    RenderBackend& _backend;
    std::unordered_multimap<std::uint64_t, Entry> _entries;
    std::vector<std::int32_t> _key;
    std::vector<Vec2> _shifted, _shiftedRight;
    std::vector<std::uint8_t> _rgba;
    std::unique_ptr<SoftwareRenderBackend> _scratch;
    bool _enabled = true;
    std::uint64_t _frame = 1;
    std::int64_t _pixels = 0;
};

}  // namespace Platform
