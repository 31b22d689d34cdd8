/*
 * Turns shapes that recur unchanged into textures, so that later frames draw one quad instead of
 * many small triangles. For finds or makes the cache attached to a backend; Draw builds a key from
 * the shape, looks it up and either emits the quad or returns false, which leaves the drawing to
 * the caller. Render fills the texture on a software scratch surface, once a later frame shows the
 * shape again and the pixel budget allows it. NextFrame advances the frame counter this ageing
 * relies on and frees entries left unused.
 */
#include "Platform/Graphics/ShapeTextureCache.h"

#include <algorithm>
#include <cmath>

#include "Platform/Graphics/DrawList.h"
#include "Platform/Graphics/SoftwareRenderBackend.h"

namespace Platform {

namespace {

constexpr float kShapeKeySteps = 1024.0f;  // key resolution: 1/1024 of a pixel

inline std::uint64_t MixShapeKey(std::uint64_t hash, std::uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Rounding to a step lets tiny float differences share a key: 1.3 becomes 1331. Draw limits a
// shape to 4096 pixels a side, so its offsets fit easily in 32 bits.
inline std::int32_t QuantizeShapeCoordinate(float value) {
    return static_cast<std::int32_t>(std::lround(value * kShapeKeySteps));
}

inline std::int32_t PackShapeColor(Rgba8 c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
                                     (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24));
}

}  // namespace

ShapeTextureCache* ShapeTextureCache::For(RenderBackend& backend) {
    // Only the address matters: it tells this cache apart from other attachments of the backend.
    static const int key = 0;
    auto* cache = static_cast<ShapeTextureCache*>(backend.GetAttachment(&key));
    if (!cache) {
        cache = static_cast<ShapeTextureCache*>(&backend.SetAttachment(&key, std::make_unique<ShapeTextureCache>(backend)));
        // The null backend records draw calls, so shapes must reach it as triangles. The disabled
        // cache stays attached, so the name is compared once per backend.
        cache->_enabled = backend.Name() != "null";
    }
    return cache->_enabled ? cache : nullptr;
}

ShapeTextureCache::ShapeTextureCache(RenderBackend& backend) : _backend(backend) {}

// The backend is being destroyed with its textures: nothing to release through it.
ShapeTextureCache::~ShapeTextureCache() = default;

std::size_t ShapeTextureCache::texturesAlive() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& item) { return item.second.texture != 0; }));
}

void ShapeTextureCache::NextFrame() {
    ++_frame;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Entries that never got a texture age out too, which keeps shapes seen once from piling
        // up.
        if (_frame - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture != 0) {
                _backend.DestroyTexture(it->second.texture);
                _pixels -= static_cast<std::int64_t>(it->second.width) * it->second.height;
            }
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

bool ShapeTextureCache::Draw(const Shape& shape, DrawList& list) {
    if (shape.blend != BlendMode::Alpha || !shape.points || shape.points->empty()) return false;
    const bool stroke = shape.right != nullptr;
    // A quad or a triangle already draws as a handful of triangles.
    if (!stroke && shape.points->size() <= 4) return false;

    float minX = shape.points->front().x, maxX = minX, minY = shape.points->front().y, maxY = minY;
    auto extend = [&](const std::vector<Vec2>& points) {
        for (Vec2 p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    };
    extend(*shape.points);
    if (stroke) extend(*shape.right);
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
    if (maxX - minX > 4096.0f || maxY - minY > 4096.0f) return false;
    // A pixel of margin holds the anti-aliasing fringe, which reaches half a pixel out.
    const int originX = static_cast<int>(std::floor(minX)) - 1;
    const int originY = static_cast<int>(std::floor(minY)) - 1;
    // With minX 10.3 and maxX 50.2, originX is 9 and the width is 52 - 9 = 43 pixels.
    const int width = static_cast<int>(std::ceil(maxX)) + 1 - originX;
    const int height = static_cast<int>(std::ceil(maxY)) + 1 - originY;
    const std::int64_t area = static_cast<std::int64_t>(width) * height;
    if (area < kMinPixels || area > kMaxPixels) return false;

    _key.clear();
    // The per-vertex colours are not part of the key: sprite and color stand for them, so a change
    // in those colours alone would still find the old texture.
    _key.push_back(static_cast<std::int32_t>(shape.sprite & 0xFFFFFFFFu));
    _key.push_back(static_cast<std::int32_t>(shape.sprite >> 32));
    _key.push_back(PackShapeColor(shape.color));
    _key.push_back((shape.antialias ? 1 : 0) | (stroke ? 2 : 0));
    auto addPoints = [&](const std::vector<Vec2>& points) {
        _key.push_back(static_cast<std::int32_t>(points.size()));
        for (Vec2 p : points) {
            // Offsets from the whole-pixel origin make the key independent of whole-pixel moves: a
            // point at 10.3 or 15.3 gives 1.3 either way. A move by a fraction of a pixel changes
            // the key, as it changes the anti-aliased edge.
            _key.push_back(QuantizeShapeCoordinate(p.x - static_cast<float>(originX)));
            _key.push_back(QuantizeShapeCoordinate(p.y - static_cast<float>(originY)));
        }
    };
    addPoints(*shape.points);
    if (stroke) addPoints(*shape.right);
    std::uint64_t hash = 0;
    for (std::int32_t v : _key) hash = MixShapeKey(hash, static_cast<std::uint32_t>(v));

    Entry* entry = nullptr;
    auto [first, last] = _entries.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        // Different shapes can share a hash, so the full key decides.
        if (it->second.key == _key) {
            entry = &it->second;
            break;
        }
    }
    if (!entry) {  // the first sighting: drawn directly, rendered if it is seen again
        Entry fresh;
        fresh.key = _key;
        fresh.lastUsed = _frame;
        _entries.emplace(hash, std::move(fresh));
        return false;
    }
    if (entry->texture == 0) {
        // Rendering waits for a later frame, so a shape repeated within one frame is still drawn
        // directly. Over budget, refreshing lastUsed keeps the entry waiting until NextFrame frees
        // room.
        if (entry->lastUsed == _frame || _pixels + area > kBudgetPixels) {
            entry->lastUsed = _frame;
            return false;
        }
        entry->texture = Render(shape, originX, originY, width, height);
        if (entry->texture == 0) return false;
        entry->width = width;
        entry->height = height;
        _pixels += area;
    }
    entry->lastUsed = _frame;

    // The quad sits on whole pixels at the texture's own size, so texels map one to one and the
    // texture needs no smoothing.
    const auto x0 = static_cast<float>(originX), y0 = static_cast<float>(originY);
    const auto x1 = x0 + static_cast<float>(entry->width), y1 = y0 + static_cast<float>(entry->height);
    const Rgba8 white{255, 255, 255, 255};
    const RenderVertex quad[4] = {{x0, y0, white, 0, 0}, {x1, y0, white, 1, 0}, {x1, y1, white, 1, 1}, {x0, y1, white, 0, 1}};
    list.Polygon(entry->texture, BlendMode::Alpha, quad, 4);
    return true;
}

TextureId ShapeTextureCache::Render(const Shape& shape, int originX, int originY, int width, int height) {
    if (!_scratch) {
        _scratch = std::make_unique<SoftwareRenderBackend>(width, height, 1);
    } else {
        _scratch->Resize(width, height);
    }
    const Vec2 origin{static_cast<float>(originX), static_cast<float>(originY)};
    auto shift = [&](const std::vector<Vec2>& from, std::vector<Vec2>& to) {
        to.clear();
        for (Vec2 p : from) to.push_back(p - origin);
    };
    _scratch->BeginFrame(Rgba8{0, 0, 0, 0});
    {
        // The list lives only in this block, so it is gone before EndFrame closes the frame and
        // the pixels are read.
        DrawList scratchList(*_scratch);
        shift(*shape.points, _shifted);
        if (shape.right) {
            shift(*shape.right, _shiftedRight);
            scratchList.Stroke(_shifted.data(), _shiftedRight.data(), shape.colors->data(), shape.rightColors->data(),
                               static_cast<int>(_shifted.size()), false, shape.antialias, BlendMode::Alpha);
        } else {
            scratchList.FillConvex(_shifted.data(), shape.colors->data(), static_cast<int>(_shifted.size()),
                                   shape.antialias, BlendMode::Alpha);
        }
    }
    _scratch->EndFrame();
    if (!_scratch->ReadPixels(_rgba)) return 0;
    // Drawn over transparency, the colour is premultiplied by its coverage; textures are straight.
    for (std::size_t i = 0; i + 3 < _rgba.size(); i += 4) {
        const unsigned a = _rgba[i + 3];
        if (a == 0) {
            _rgba[i] = _rgba[i + 1] = _rgba[i + 2] = 0;
        } else if (a < 255) {
            for (std::size_t c = 0; c < 3; ++c) {
                // Divides by alpha, with a / 2 added for rounding: 64 at alpha 128 gives (16320 +
                // 64) / 128 = 128. The clamp matters when a channel was rounded above its alpha:
                // 129 at alpha 128 would give 257 and wrap to 1 in a byte.
                _rgba[i + c] = static_cast<std::uint8_t>(std::min(255u, (_rgba[i + c] * 255u + a / 2) / a));
            }
        }
    }
    return _backend.CreateTexture(width, height, _rgba.data(), false);
}

}  // namespace Platform
