/*
 * Decides what is drawn in which order, and turns sprites into polygons for the draw list. Gather
 * collects the active renderers and masks, builds each renderer's sort key from its groups, and
 * sorts. Draw then walks the result, sets the masks that apply on the shared context and calls the
 * renderer, which draws back through that context. Masked shapes stay in world space until they
 * are clipped; unmasked fills and strokes go to pixels at once and may be served by the shape
 * cache.
 */
#include "Platform/Graphics/WorldRenderer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/ShapeTextureCache.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

WorldDrawContext::WorldDrawContext(const CameraView& view, DrawList& list, GlyphCache& glyphs)
    : _view(view), _list(list), _glyphs(glyphs), _shapes(ShapeTextureCache::For(list.backend())) {}

RenderVertex WorldDrawContext::ToVertex(const ClipVertex& v) const {
    const Vec2 p = _view.WorldToPixel(v.position);
    return RenderVertex{p.x, p.y, ToRgba8(v.color), v.uv.x, v.uv.y};
}

// The polygon must not be _clipped or _scratch, which the clipping overwrites.
void WorldDrawContext::EmitPolygon(TextureId texture, BlendMode blend, const std::vector<ClipVertex>& polygon) {
    auto emit = [&](const std::vector<ClipVertex>& source) {
        _vertices.clear();
        for (const ClipVertex& v : source) _vertices.push_back(ToVertex(v));
        _list.Polygon(texture, blend, _vertices.data(), static_cast<int>(_vertices.size()));
    };
    if (!_masks) {
        emit(polygon);
        return;
    }
    for (const std::vector<Vec2>* mask : *_masks) {
        // Each mask clips the original polygon afresh, so the shape shows inside any one of its
        // masks, not just where they all overlap.
        ClipAgainstConvex(polygon, *mask, _clipped, _scratch);
        if (!_clipped.empty()) emit(_clipped);
    }
}

// Takes one of three routes: textured, filled or stroked. Under masks the fills and strokes go
// through EmitPolygon, which bypasses the shape cache and does not use the antialias flag.
void WorldDrawContext::DrawSprite(const Sprite& sprite, const Affine2& world, Color color, bool antialias,
                                  BlendMode blend) {
    const bool gradient = sprite.gradientDirection() != GradientDirection::None;
    // The gradient is sampled at local points, so it turns and scales with the sprite.
    auto colorAt = [&](Vec2 local) { return gradient ? Multiply(color, sprite.GradientAt(local)) : color; };

    if (sprite.shape() == SpriteShape::Textured) {
        const TextureId texture = sprite.texture()->Bind(backend());
        // Zero is also the id passed for untextured polygons, so going on would draw a plain
        // coloured shape in place of the picture.
        if (texture == 0) return;
        _polygon.clear();
        for (std::size_t i = 0; i < sprite.fill().size(); ++i) {
            _polygon.push_back({world.Apply(sprite.fill()[i]), sprite.fillUv()[i], colorAt(sprite.fill()[i])});
        }
        EmitPolygon(texture, blend, _polygon);
        return;
    }

    if (!sprite.isStroke()) {
        const std::vector<Vec2>& fill = sprite.fill();
        if (_masks) {
            _polygon.clear();
            for (Vec2 p : fill) _polygon.push_back({world.Apply(p), {}, colorAt(p)});
            EmitPolygon(0, blend, _polygon);
            return;
        }
        _points.clear();
        _colors.clear();
        // Converted once, because without a gradient every point has the same colour.
        const Rgba8 flat = ToRgba8(color);
        for (Vec2 p : fill) {
            _points.push_back(_view.WorldToPixel(world.Apply(p)));
            _colors.push_back(gradient ? ToRgba8(colorAt(p)) : flat);
        }
        if (_shapes) {
            ShapeTextureCache::Shape shape{sprite.serial(), flat, antialias, blend, &_points, &_colors, nullptr, nullptr};
            // The cache may decline the shape, in which case it is drawn directly below. The shape
            // only points at the member buffers, so they must stay unchanged during the call.
            if (_shapes->Draw(shape, _list)) return;
        }
        _list.FillConvex(_points.data(), _colors.data(), static_cast<int>(_points.size()), antialias, blend);
        return;
    }

    const std::vector<Vec2>& left = sprite.strokeLeft();
    const std::vector<Vec2>& right = sprite.strokeRight();
    if (_masks) {
        // Each neighbouring pair of edge points makes one quad, so four pairs give three. Writing
        // i + 1 on the left keeps an empty stroke from wrapping the unsigned size.
        for (std::size_t i = 0; i + 1 < left.size(); ++i) {
            _polygon.clear();
            for (Vec2 p : {left[i], left[i + 1], right[i + 1], right[i]}) _polygon.push_back({world.Apply(p), {}, colorAt(p)});
            EmitPolygon(0, blend, _polygon);
        }
        return;
    }
    _left.clear();
    _right.clear();
    _leftColors.clear();
    _rightColors.clear();
    // The right edge is read with the left edge's indices, so it needs at least as many points.
    for (std::size_t i = 0; i < left.size(); ++i) {
        _left.push_back(_view.WorldToPixel(world.Apply(left[i])));
        _right.push_back(_view.WorldToPixel(world.Apply(right[i])));
        _leftColors.push_back(ToRgba8(colorAt(left[i])));
        _rightColors.push_back(ToRgba8(colorAt(right[i])));
    }
    if (_shapes) {
        ShapeTextureCache::Shape shape{sprite.serial(), ToRgba8(color), antialias,   blend,
                                       &_left,          &_leftColors,    &_right,     &_rightColors};
        if (_shapes->Draw(shape, _list)) return;
    }
    _list.Stroke(_left.data(), _right.data(), _leftColors.data(), _rightColors.data(), static_cast<int>(_left.size()),
                 false, antialias, blend);
}

void WorldDrawContext::DrawTexturedQuad(TextureId texture, BlendMode blend, const Vec2 corners[4], const Vec2 uvs[4],
                                        Color color) {
    _polygon.clear();
    // The corners are already in world space, so only the view's mapping and the clipping remain.
    for (int i = 0; i < 4; ++i) _polygon.push_back({corners[i], uvs[i], color});
    EmitPolygon(texture, blend, _polygon);
}

namespace {

// Room for three groups and the renderer's own level.
constexpr int kMaxSortDepth = 4;

struct SortLevel {
    int order = 0;
    float z = 0.0f;
    std::uint64_t sequence = 0;
};

// Levels run from the outermost group to the renderer itself, with depth counting those in use.
// The innermost group is kept apart because masks are matched by it.
struct SortEntry {
    Renderer2D* renderer = nullptr;
    const SortingGroup* innermostGroup = nullptr;
    std::array<SortLevel, kMaxSortDepth> levels{};
    int depth = 0;
};

// Compares level by level from the outside in, so a group's order outweighs those inside it: a
// renderer of order 50 in a group of order 1 draws before an ungrouped one of order 2. Equal
// entries give false, as std::sort requires.
bool DrawsBefore(const SortEntry& a, const SortEntry& b) {
    const int depth = std::min(a.depth, b.depth);
    for (int i = 0; i < depth; ++i) {
        const SortLevel& x = a.levels[static_cast<std::size_t>(i)];
        const SortLevel& y = b.levels[static_cast<std::size_t>(i)];
        if (x.order != y.order) return x.order < y.order;
        if (x.z != y.z) return x.z > y.z;  // farther first
        if (x.sequence != y.sequence) return x.sequence < y.sequence;
    }
    // When all shared levels tie, the one with fewer levels goes first.
    return a.depth < b.depth;
}

// The polygon is in world space; a null group means that no enabled group encloses the mask.
struct MaskEntry {
    const SpriteMask* mask;
    const SortingGroup* group;
    std::vector<Vec2> polygon;
};

struct Gathered {
    std::vector<SortEntry> entries;
    std::vector<MaskEntry> masks;
};

// The enabled sorting group on each object that has one.
using GroupMap = std::unordered_map<const GameObject*, const SortingGroup*>;

// Groups from the object up, innermost first.
int GroupChain(const GameObject& object, const GroupMap& groups, std::array<const SortingGroup*, kMaxSortDepth>& out) {
    int count = 0;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        auto found = groups.find(&t->gameObject());
        if (found == groups.end()) continue;
        if (count < kMaxSortDepth - 1) {
            out[static_cast<std::size_t>(count++)] = found->second;
        } else {
            // Each further group overwrites the last slot. Five nested groups, numbered from the
            // inside, leave 1, 2 and 5, so the nearest and the outermost both survive.
            out[static_cast<std::size_t>(kMaxSortDepth - 2)] = found->second;  // keep the outermost
        }
    }
    return count;
}

void Gather(Gathered& gathered) {
    // Static to reuse its storage between calls, so Gather must not run on two threads at once.
    static GroupMap groups;
    groups.clear();
    for (const SortingGroup* group : SortingGroup::All()) {
        // A disabled group is left out, so its members sort as if it were not there.
        if (group->isActiveAndEnabled()) groups.emplace(&group->gameObject(), group);
    }
    std::array<const SortingGroup*, kMaxSortDepth> chain{};
    gathered.entries.clear();
    for (Renderer2D* renderer : Renderer2D::All()) {
        if (!renderer->isActiveAndEnabled()) continue;
        SortEntry entry;
        entry.renderer = renderer;
        const int groupCount = GroupChain(renderer->gameObject(), groups, chain);
        // The chain array is reused for each renderer, so only its first groupCount entries are
        // current.
        entry.innermostGroup = groupCount > 0 ? chain[0] : nullptr;
        // The chain runs from the inside out and the sort levels from the outside in, hence the
        // reversed loop.
        for (int i = groupCount - 1; i >= 0; --i) {
            const SortingGroup* group = chain[static_cast<std::size_t>(i)];
            entry.levels[static_cast<std::size_t>(entry.depth++)] = {group->sortingOrder(),
                                                                      group->transform().position().z,
                                                                      group->creationSequence()};
        }
        entry.levels[static_cast<std::size_t>(entry.depth++)] = {renderer->sortingOrder(), renderer->transform().position().z,
                                                                  renderer->creationSequence()};
        gathered.entries.push_back(entry);
    }
    std::sort(gathered.entries.begin(), gathered.entries.end(), DrawsBefore);

    gathered.masks.clear();
    for (const SpriteMask* mask : SpriteMask::All()) {
        if (!mask->isActiveAndEnabled() || !mask->sprite()) continue;
        MaskEntry entry{mask, nullptr, {}};
        entry.group = GroupChain(mask->gameObject(), groups, chain) > 0 ? chain[0] : nullptr;
        mask->WorldPolygon(entry.polygon);
        // Fewer than three points enclose no area, so such a mask is dropped.
        if (entry.polygon.size() >= 3) gathered.masks.push_back(std::move(entry));
    }
}

}  // namespace

void WorldRenderer::Draw(const CameraView& view, DrawList& list, GlyphCache& glyphs) {
    // Static so its vectors keep their capacity from frame to frame. The mask pointers handed to
    // the context point into it, so it must not be gathered again while the renderers draw.
    static Gathered gathered;
    Gather(gathered);
    // Called once per world draw, before any shape of this pass reaches the cache.
    if (ShapeTextureCache* shapes = ShapeTextureCache::For(list.backend())) shapes->NextFrame();
    WorldDrawContext context(view, list, glyphs);
    std::vector<const std::vector<Vec2>*> masks;
    for (const SortEntry& entry : gathered.entries) {
        Renderer2D& renderer = *entry.renderer;
        if (renderer.maskInteraction() == SpriteMaskInteraction::VisibleInsideMask) {
            masks.clear();
            for (const MaskEntry& mask : gathered.masks) {
                // A mask reaches only renderers with the same innermost group, and of those only
                // the sorting orders it covers.
                if (mask.group == entry.innermostGroup && mask.mask->Covers(renderer.sortingOrder())) {
                    masks.push_back(&mask.polygon);
                }
            }
            if (masks.empty()) continue;  // visible inside a mask, and no mask covers it
            context.SetMasks(&masks);
        } else {
            context.SetMasks(nullptr);
        }
        renderer.Draw(context);
    }
    context.SetMasks(nullptr);
}

std::vector<Renderer2D*> WorldRenderer::SortedRenderers() {
    // A local result leaves the one Draw keeps untouched. The returned pointers own nothing.
    Gathered gathered;
    Gather(gathered);
    std::vector<Renderer2D*> out;
    for (const SortEntry& entry : gathered.entries) out.push_back(entry.renderer);
    return out;
}

}  // namespace Platform
