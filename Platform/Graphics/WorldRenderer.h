// Draws the world through the main camera: gathers every enabled renderer, sorts it by sorting
// groups and orders, finds the masks that apply to it, and lets it emit triangles through a
// WorldDrawContext, which maps world space to output pixels and clips masked shapes exactly
// against their masks' polygons in world space.
#pragma once

#include <vector>

#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/DrawList.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Sprite.h"

namespace Platform {

class GlyphCache;
class Renderer2D;
class ShapeTextureCache;
class SortingGroup;
struct Affine2;

class WorldDrawContext {
public:
    WorldDrawContext(const CameraView& view, DrawList& list, GlyphCache& glyphs);

    const CameraView& view() const { return _view; }
    DrawList& drawList() { return _list; }
    GlyphCache& glyphs() { return _glyphs; }
    RenderBackend& backend() { return _list.backend(); }
    float pixelsPerUnit() const { return _view.pixelsPerUnit(); }

    // The masks the current renderer is visible inside; null when it is not masked.
    void SetMasks(const std::vector<const std::vector<Vec2>*>* masks) { _masks = masks; }
    bool masked() const { return _masks != nullptr; }

    void DrawSprite(const Sprite& sprite, const Affine2& world, Color color, bool antialias, BlendMode blend);
    // A textured quad given by its four world corners (counter-clockwise from bottom left).
    void DrawTexturedQuad(TextureId texture, BlendMode blend, const Vec2 corners[4], const Vec2 uvs[4], Color color);

private:
    // A world-space polygon with attributes: drawn directly, or clipped by each mask first.
    void EmitPolygon(TextureId texture, BlendMode blend, const std::vector<ClipVertex>& polygon);
    RenderVertex ToVertex(const ClipVertex& v) const;

    CameraView _view;
    DrawList& _list;
    GlyphCache& _glyphs;
    ShapeTextureCache* _shapes = nullptr;
    const std::vector<const std::vector<Vec2>*>* _masks = nullptr;
    std::vector<ClipVertex> _polygon, _clipped, _scratch;
    std::vector<Vec2> _points, _left, _right;
    std::vector<Rgba8> _colors, _leftColors, _rightColors;
    std::vector<RenderVertex> _vertices;
};

class WorldRenderer {
public:
    // Draws every enabled renderer in order (the list is not flushed).
    static void Draw(const CameraView& view, DrawList& list, GlyphCache& glyphs);
    // The enabled renderers in the order they are drawn.
    static std::vector<Renderer2D*> SortedRenderers();
};

inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace Platform
