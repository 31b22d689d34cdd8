/*
 * Turns polygons, strokes and ready triangles into indexed vertices that pile up in one shared
 * vertex and index buffer. Each drawing method first calls Begin, which may flush the old batch,
 * and then appends vertices and indices counted from the base Begin returned. Outside a recording,
 * Flush passes the buffers to the backend and empties them. Between StartRecording and
 * TakeRecording nothing is sent: the same buffers grow, and Begin notes where each primitive
 * starts.
 */
#include "Platform/Graphics/DrawList.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Platform {

namespace {

constexpr float kFringe = 0.5f;  // half the anti-aliasing band, in pixels
// Tested before a primitive is appended, so a single primitive larger than this still goes out
// whole, in a batch of its own.
constexpr std::size_t kFlushVertices = 48000;

inline RenderVertex Vertex(Vec2 p, Rgba8 color) { return RenderVertex{p.x, p.y, color, 0.0f, 0.0f}; }

// Triangulates a convex polygon from its top down, zig-zagging between its two sides, so that
// every triangle spans only the rows between neighbouring points. (A fan from one corner gives
// long slivers that each cross the whole shape, which costs a scanline rasteriser dearly.)
// `y(i)` is point i's height and `index(i)` its vertex index.
template <class Y, class Index>
void ZigZag(int count, Y y, Index index, std::vector<int>& out) {
    // Needs count >= 3 and gives count - 2 triangles. For the square (0,0), (10,0), (10,10),
    // (0,10) the top is point 0, the first triangle is 0,1,3 and the one loop pass adds 1,2,3.
    int top = 0;
    for (int i = 1; i < count; ++i) {
        if (y(i) < y(top)) top = i;
    }
    int forward = (top + 1) % count;
    int backward = (top + count - 1) % count;
    out.insert(out.end(), {index(top), index(forward), index(backward)});
    for (int emitted = 1; emitted < count - 2; ++emitted) {
        const int nextForward = (forward + 1) % count;
        const int nextBackward = (backward + count - 1) % count;
        // Steps along the side whose next point is higher on screen (smaller y), which keeps the
        // triangles flat.
        if (y(nextForward) <= y(nextBackward)) {
            out.insert(out.end(), {index(forward), index(nextForward), index(backward)});
            forward = nextForward;
        } else {
            out.insert(out.end(), {index(backward), index(forward), index(nextBackward)});
            backward = nextBackward;
        }
    }
}

// Keeps the colour channels, so across a fringe only the opacity changes and not the hue.
inline Rgba8 Transparent(Rgba8 color) { return {color.r, color.g, color.b, 0}; }

inline Rgba8 ScaleAlpha(Rgba8 color, float factor) {
    return {color.r, color.g, color.b, static_cast<std::uint8_t>(static_cast<float>(color.a) * factor + 0.5f)};
}

}  // namespace

DrawList::DrawList(RenderBackend& backend) : _backend(backend) {
    _vertices.reserve(4096);
    _indices.reserve(8192);
}

DrawList::~DrawList() { Flush(); }

// Returns the index the primitive's first vertex will get. Call it before appending anything,
// since a flush here empties the buffers and restarts the numbering at 0.
int DrawList::Begin(TextureId texture, BlendMode blend, int vertices) {
    if (_recording) {
        _primitives.push_back({texture, blend, static_cast<int>(_vertices.size()), static_cast<int>(_indices.size())});
        // Texture 0, used by the untextured fills and strokes, is not listed. Comparing with the
        // last entry first spares the search for runs of one texture.
        if (texture != 0 && (_textures.empty() || _textures.back() != texture) &&
            std::find(_textures.begin(), _textures.end(), texture) == _textures.end()) {
            _textures.push_back(texture);
        }
        return static_cast<int>(_vertices.size());
    }
    if (texture != _texture || blend != _blend || _vertices.size() + static_cast<std::size_t>(vertices) > kFlushVertices) {
        Flush();
        _texture = texture;
        _blend = blend;
    }
    return static_cast<int>(_vertices.size());
}

void DrawList::StartRecording() {
    // Sends triangles batched earlier now, or they would end up in the recording without a
    // primitive entry.
    Flush();
    _recording = true;
}

bool DrawList::RecordedTexture(TextureId texture) const {
    return std::find(_textures.begin(), _textures.end(), texture) != _textures.end();
}

void DrawList::TakeRecording(Recording& into) {
    into.vertices.swap(_vertices);
    into.indices.swap(_indices);
    into.primitives.swap(_primitives);
    into.textures.swap(_textures);
    // The swap brought in the old contents of `into`; they are dropped here while their capacity
    // stays for the next frame.
    _vertices.clear();
    _indices.clear();
    _primitives.clear();
    _textures.clear();
    _recording = false;
    _texture = 0;
    _blend = BlendMode::Alpha;
}

void DrawList::Flush() {
    if (_recording) return;
    // Vertices without indices draw nothing, so they are discarded without a backend call or a
    // count in _flushes.
    if (_indices.empty()) {
        _vertices.clear();
        return;
    }
    _backend.DrawTriangles(_texture, _blend, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                           static_cast<int>(_indices.size()));
    ++_flushes;
    _vertices.clear();
    _indices.clear();
}

void DrawList::Triangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int vertexCount,
                         const int* indices, int indexCount) {
    const int base = Begin(texture, blend, vertexCount);
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    // The caller's indices start at 0 for its own vertices: with a base of 100, index 2 becomes
    // 102.
    for (int i = 0; i < indexCount; ++i) _indices.push_back(base + indices[i]);
}

void DrawList::Polygon(TextureId texture, BlendMode blend, const RenderVertex* vertices, int count) {
    if (count < 3) return;
    const int base = Begin(texture, blend, count);
    _vertices.insert(_vertices.end(), vertices, vertices + count);
    ZigZag(count, [&](int i) { return vertices[i].y; }, [&](int i) { return base + i; }, _indices);
}

void DrawList::FillConvex(const Vec2* points, const Rgba8* colors, int count, bool antialias, BlendMode blend) {
    if (count < 3) return;
    if (!antialias) {
        const int base = Begin(0, blend, count);
        for (int i = 0; i < count; ++i) _vertices.push_back(Vertex(points[i], colors[i]));
        ZigZag(count, [&](int i) { return points[i].y; }, [&](int i) { return base + i; }, _indices);
        return;
    }
    // Outward normals per edge, then mitred per point; the orientation decides which side is out.
    float twiceArea = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % count];
        twiceArea += a.x * b.y - a.y * b.x;
    }
    // A polygon with no area has no outward side, so the anti-aliased path draws nothing for it.
    if (std::fabs(twiceArea) < 1e-6f) return;
    const float out = twiceArea > 0 ? 1.0f : -1.0f;
    _scratchNormals.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec2 d = points[(i + 1) % count] - points[i];
        const float length = d.Length();
        _scratchNormals[static_cast<std::size_t>(i)] =
            length > 1e-6f ? Vec2{d.y * out / length, -d.x * out / length} : Vec2{0, 0};
    }
    const int base = Begin(0, blend, count * 2);
    for (int i = 0; i < count; ++i) {
        Vec2 n0 = _scratchNormals[static_cast<std::size_t>((i + count - 1) % count)];
        Vec2 n1 = _scratchNormals[static_cast<std::size_t>(i)];
        // Coincident points give an edge of zero length and no normal; the corner then borrows the
        // other edge's normal.
        if (n0 == Vec2{0, 0}) n0 = n1;
        if (n1 == Vec2{0, 0}) n1 = n0;
        const float dot = n0.x * n1.x + n0.y * n1.y;
        // Dividing by 1 + dot moves both edges by exactly kFringe: a straight joint (dot 1) gives
        // the normal itself, a right angle (dot 0) a miter 1.41 long. The floor of 0.25 keeps
        // sharp spikes from shooting far out.
        const Vec2 miter = (n0 + n1) / std::max(0.25f, 1.0f + dot);
        _vertices.push_back(Vertex(points[i] - miter * kFringe, colors[i]));
        _vertices.push_back(Vertex(points[i] + miter * kFringe, Transparent(colors[i])));
    }
    // Even offsets from base are the inner, opaque points and odd ones the outer, transparent
    // points, so the interior uses only the even ones.
    ZigZag(count, [&](int i) { return _vertices[static_cast<std::size_t>(base + 2 * i)].y; },
           [&](int i) { return base + 2 * i; }, _indices);
    for (int i = 0; i < count; ++i) {
        const int inner0 = base + 2 * i, outer0 = inner0 + 1;
        const int inner1 = base + 2 * ((i + 1) % count), outer1 = inner1 + 1;
        _indices.insert(_indices.end(), {inner0, outer0, outer1, inner0, outer1, inner1});
    }
}

void DrawList::Stroke(const Vec2* left, const Vec2* right, const Rgba8* leftColors, const Rgba8* rightColors,
                      int count, bool closed, bool antialias, BlendMode blend) {
    if (count < 2) return;
    const int perPoint = antialias ? 4 : 2;
    const int base = Begin(0, blend, count * perPoint);
    for (int i = 0; i < count; ++i) {
        if (!antialias) {
            _vertices.push_back(Vertex(left[i], leftColors[i]));
            _vertices.push_back(Vertex(right[i], rightColors[i]));
            continue;
        }
        const Vec2 across = left[i] - right[i];
        const float width = across.Length();
        const Vec2 unit = width > 1e-6f ? across / width : Vec2{0, 0};
        // From one pixel up, four vertices run across the stroke: clear, solid, solid, clear. At
        // exactly one pixel the two solid ones meet in the middle.
        if (width >= 2.0f * kFringe) {
            _vertices.push_back(Vertex(left[i] + unit * kFringe, Transparent(leftColors[i])));
            _vertices.push_back(Vertex(left[i] - unit * kFringe, leftColors[i]));
            _vertices.push_back(Vertex(right[i] + unit * kFringe, rightColors[i]));
            _vertices.push_back(Vertex(right[i] - unit * kFringe, Transparent(rightColors[i])));
        } else {
            // Thinner than a pixel: a one-pixel line whose opacity carries the width.
            const Vec2 middle = (left[i] + right[i]) * 0.5f;
            // A width of 0.25 pixels gives a factor of 0.25, so an alpha of 200 becomes 50.
            const float factor = width / (2.0f * kFringe);
            _vertices.push_back(Vertex(middle + unit * kFringe, Transparent(leftColors[i])));
            _vertices.push_back(Vertex(middle, ScaleAlpha(leftColors[i], factor)));
            _vertices.push_back(Vertex(middle, ScaleAlpha(rightColors[i], factor)));
            _vertices.push_back(Vertex(middle - unit * kFringe, Transparent(rightColors[i])));
        }
    }
    // A closed stroke has one more segment, joining the last point to the first through the modulo
    // below.
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const int a = base + perPoint * i;
        const int b = base + perPoint * ((i + 1) % count);
        // Neighbouring vertices across the stroke bound a lane: three quads per segment with the
        // fringe, one without.
        for (int lane = 0; lane + 1 < perPoint; ++lane) {
            _indices.insert(_indices.end(), {a + lane, b + lane, b + lane + 1, a + lane, b + lane + 1, a + lane + 1});
        }
    }
}

}  // namespace Platform
