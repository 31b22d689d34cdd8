/*
 * Draws a frame by replaying only what differs from the frame before. Begin makes the draw list
 * record; Compose takes the recording, derives a box and a texture version for each primitive,
 * lets Difference turn the unmatched ones into rectangles, and replays the recording through each
 * of them or once over the whole surface. Ended then notes the backend's epoch, which the next
 * Compose compares. Begin, Compose and Ended therefore run in that order around each frame.
 * BeforeTextureChange is the way out in mid-frame, after which Compose only flushes the list.
 */
#include "Platform/Graphics/FrameLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

// How far the matching looks ahead for a primitive inserted or removed (a bubble born or gone).
constexpr int kFrameLayerLookahead = 8;
// Past this share of the surface the redraw is whole (one clear and one pass cost less).
constexpr double kFrameLayerWholeShare = 0.5;
// Boxes nearer than this many pixels are merged into one rectangle.
constexpr int kFrameLayerMergeGap = 8;
// Beyond this many boxes they are merged into their bounding rectangle at once.
constexpr std::size_t kFrameLayerMaxBoxes = 192;

// Read once, during static initialisation. Only the exact value "0" turns the layer off.
bool g_frameLayerEnabled = [] {
    const char* value = std::getenv("DECANT_RETAINED_FRAME");
    return !(value && std::strcmp(value, "0") == 0);
}();

bool FrameLayerEmpty(const PixelRect& r) { return r.width <= 0 || r.height <= 0; }

// With a gap of 0 this is a plain overlap test in which touching edges do not count. With a gap of
// 8, a box spanning x 0 to 10 is near one starting at 17 (17 - 8 < 10) but not one starting at 18.
bool FrameLayerNear(const PixelRect& a, const PixelRect& b, int gap) {
    return a.x - gap < b.x + b.width && b.x - gap < a.x + a.width && a.y - gap < b.y + b.height &&
           b.y - gap < a.y + a.height;
}

// Both boxes must be non-empty: an empty box at the origin would stretch the result to the corner
// of the surface. AddDirty keeps such boxes out of the list.
PixelRect FrameLayerUnion(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

long long FrameLayerArea(const PixelRect& r) { return static_cast<long long>(r.width) * r.height; }

// Every pixel whose centre a triangle through these vertices can cover, with a pixel to spare,
// clipped to the surface; the whole surface when a coordinate is not finite.
PixelRect FrameLayerBox(const RenderVertex* vertices, int count, int width, int height) {
    if (count <= 0) return {};
    float minX = vertices[0].x, maxX = vertices[0].x, minY = vertices[0].y, maxY = vertices[0].y;
    // Tracked apart from the extremes because std::min and std::max drop a NaN that comes after
    // the first vertex, which would leave a plausible but wrong box.
    bool finite = true;
    for (int i = 0; i < count; ++i) {
        const RenderVertex& v = vertices[i];
        finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    if (!finite) return {0, 0, width, height};
    const float limit = 1.0e6f;
    // On a surface large enough, x from 10.2 to 20.5 gives left 10 - 1 = 9 and right 21 + 1 = 22,
    // so a width of 13. A primitive wholly outside the surface ends with left >= right or top >=
    // bottom and gets an empty box.
    const int left = std::max(0, static_cast<int>(std::floor(std::max(-limit, minX))) - 1);
    const int top = std::max(0, static_cast<int>(std::floor(std::max(-limit, minY))) - 1);
    const int right = std::min(width, static_cast<int>(std::ceil(std::min(limit, maxX))) + 1);
    const int bottom = std::min(height, static_cast<int>(std::ceil(std::min(limit, maxY))) + 1);
    if (left >= right || top >= bottom) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

FrameLayer::FrameLayer(RenderBackend& backend) : _backend(backend) {}

// The backend is going: nothing to release through it.
FrameLayer::~FrameLayer() = default;

// The address of `key` identifies the attachment; its value does not matter. Callers must be ready
// for null and then draw without a layer.
FrameLayer* FrameLayer::For(RenderBackend& backend) {
    if (!g_frameLayerEnabled || !backend.RetainsFrames()) return nullptr;
    static const char key = 0;
    if (auto* layer = static_cast<FrameLayer*>(backend.GetAttachment(&key))) return layer;
    return &static_cast<FrameLayer&>(backend.SetAttachment(&key, std::make_unique<FrameLayer>(backend)));
}

void FrameLayer::SetEnabled(bool enabled) { g_frameLayerEnabled = enabled; }
bool FrameLayer::Enabled() { return g_frameLayerEnabled; }

// Counts capacity rather than size, since the buffers keep their allocation from frame to frame.
std::size_t FrameLayer::memoryBytes() const {
    auto bytes = [](const Frame& f) {
        return f.recording.vertices.capacity() * sizeof(RenderVertex) + f.recording.indices.capacity() * sizeof(int) +
               f.recording.primitives.capacity() * sizeof(DrawList::Primitive) +
               f.recording.textures.capacity() * sizeof(TextureId) + f.boxes.capacity() * sizeof(PixelRect) +
               f.versions.capacity() * sizeof(std::uint32_t);
    };
    return bytes(_current) + bytes(_previous) + _batchVertices.capacity() * sizeof(RenderVertex) +
           _batchIndices.capacity() * sizeof(int);
}

// The list is held by pointer until Compose, so it must live that long. The size is read once
// here, and the boxes, the comparison and the report of this frame all use it.
void FrameLayer::Begin(DrawList& list, Rgba8 clearColor, bool clear) {
    _list = &list;
    _fellBack = false;
    _clearColor = clearColor;
    _clear = clear;
    _width = _backend.Width();
    _height = _backend.Height();
    list.StartRecording();
    _backend.SetTextureObserver(this);
}

void FrameLayer::BeforeTextureChange(TextureId texture) {
    // A texture that the recording has not used yet may change freely, because its version is read
    // only in Compose, after the change.
    if (!_list || !_list->recording() || !_list->RecordedTexture(texture)) return;
    // The frame so far must be drawn with the texels it saw: draw it now, whole, and the rest
    // of the frame goes to the backend directly.
    _list->TakeRecording(_current.recording);
    _backend.SetTextureObserver(nullptr);
    _fellBack = true;
    _backend.BeginFrame(_clearColor, _clear);
    // The boxes still belong to an earlier recording at this point. A null clip makes Replay
    // ignore them.
    Replay(nullptr);
}

void FrameLayer::Compose() {
    _backend.SetTextureObserver(nullptr);
    DrawList* list = _list;
    _list = nullptr;
    _report = {};
    // The recording holds only the part of the frame before the texture change, so it cannot serve
    // as a baseline. Forgetting the previous frame makes the next one draw whole.
    if (_fellBack) {
        list->Flush();
        _hasPrevious = false;
        _report.pixels = _width * _height;
        return;
    }
    list->TakeRecording(_current.recording);
    const DrawList::Recording& recording = _current.recording;
    const auto count = recording.primitives.size();
    _current.boxes.resize(count);
    _current.versions.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const DrawList::Primitive& p = recording.primitives[k];
        // A primitive stores only where its vertices start; they end where those of the next one
        // start. With first vertices 0, 4 and 10 and 13 vertices in all, the three own 4, 6 and 3.
        const int end = k + 1 < count ? recording.primitives[k + 1].firstVertex : static_cast<int>(recording.vertices.size());
        _current.boxes[k] = FrameLayerBox(recording.vertices.data() + p.firstVertex, end - p.firstVertex, _width, _height);
        _current.versions[k] = p.texture != 0 ? _backend.TextureVersion(p.texture) : 0;
    }

    const bool comparable = _hasPrevious && _epoch == _backend.RetainedFrameEpoch() &&
                            _width == _previousSize[0] && _height == _previousSize[1] &&
                            std::memcmp(&_clearColor, &_previousClearColor, sizeof(Rgba8)) == 0;
    bool whole = !comparable;
    if (!whole) {
        Difference();
        long long area = 0;
        for (const PixelRect& r : _rects) area += FrameLayerArea(r);
        // Overlapping rectangles count twice, so the sum can only overstate the share. On a 1280 x
        // 720 surface the limit is 460800 pixels.
        whole = static_cast<double>(area) > kFrameLayerWholeShare * static_cast<double>(_width) * _height;
        if (!whole) {
            // False keeps the retained pixels; each rectangle then clears just its own area. When
            // nothing changed there are no rectangles and the frame begins without drawing.
            _backend.BeginFrame(_clearColor, false);
            for (const PixelRect& r : _rects) {
                // The clip has to be in place before Replay, which submits whole primitives even
                // where they reach beyond the rectangle.
                _backend.SetClipRect(&r);
                if (_clear) _backend.ClearRect(r, _clearColor);
                Replay(&r);
            }
            _backend.SetClipRect(nullptr);
            _report.whole = false;
            _report.redrawn = _rects;
            _report.pixels = static_cast<int>(area);
        }
    }
    if (whole) DrawWhole();
    // This frame becomes the baseline for the next one. Swapping instead of copying also lets the
    // next recording reuse the older frame's buffers for boxes and versions.
    std::swap(_current, _previous);
    _hasPrevious = true;
    _previousClearColor = _clearColor;
    _previousSize[0] = _width;
    _previousSize[1] = _height;
}

// Taken after the frame has ended, so that the epoch of this frame is the expected one. If it has
// moved by the next Compose, the two frames are not compared.
void FrameLayer::Ended() { _epoch = _backend.RetainedFrameEpoch(); }

void FrameLayer::DrawWhole() {
    _backend.BeginFrame(_clearColor, _clear);
    Replay(nullptr);
    _report.whole = true;
    _report.pixels = _width * _height;
}

// Takes an index into the previous frame and one into the current frame. The cheap tests come
// first, so most of the vertex data of differing primitives need not be read.
bool FrameLayer::Same(int before, int after) const {
    const DrawList::Recording& a = _previous.recording;
    const DrawList::Recording& b = _current.recording;
    const DrawList::Primitive& p = a.primitives[static_cast<std::size_t>(before)];
    const DrawList::Primitive& q = b.primitives[static_cast<std::size_t>(after)];
    if (p.texture != q.texture || p.blend != q.blend) return false;
    if (_previous.versions[static_cast<std::size_t>(before)] != _current.versions[static_cast<std::size_t>(after)]) return false;
    if (!(_previous.boxes[static_cast<std::size_t>(before)] == _current.boxes[static_cast<std::size_t>(after)])) return false;
    auto ends = [](const DrawList::Recording& r, int k) {
        const bool last = static_cast<std::size_t>(k) + 1 == r.primitives.size();
        return std::pair<int, int>{last ? static_cast<int>(r.vertices.size()) : r.primitives[static_cast<std::size_t>(k) + 1].firstVertex,
                                   last ? static_cast<int>(r.indices.size()) : r.primitives[static_cast<std::size_t>(k) + 1].firstIndex};
    };
    const auto [pv, pi] = ends(a, before);
    const auto [qv, qi] = ends(b, after);
    if (pv - p.firstVertex != qv - q.firstVertex || pi - p.firstIndex != qi - q.firstIndex) return false;
    // Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 count as different.
    // That costs a redraw but cannot produce a false match.
    if (std::memcmp(a.vertices.data() + p.firstVertex, b.vertices.data() + q.firstVertex,
                    static_cast<std::size_t>(pv - p.firstVertex) * sizeof(RenderVertex)) != 0) {
        return false;
    }
    // Indices count from the start of the whole recording, so they are compared relative to their
    // primitive. Index 42 with first vertex 40 equals index 46 with first vertex 44: both mean
    // vertex 2. Without this, one inserted primitive would make all later ones look changed.
    for (int i = 0; i < pi - p.firstIndex; ++i) {
        if (a.indices[static_cast<std::size_t>(p.firstIndex + i)] - p.firstVertex !=
            b.indices[static_cast<std::size_t>(q.firstIndex + i)] - q.firstVertex) {
            return false;
        }
    }
    return true;
}

// Primitives off the surface have empty boxes and change no pixel, so they are dropped here.
void FrameLayer::AddDirty(const PixelRect& box) {
    if (!FrameLayerEmpty(box)) _rects.push_back(box);
}

void FrameLayer::Difference() {
    _rects.clear();
    const int n = static_cast<int>(_previous.recording.primitives.size());
    const int m = static_cast<int>(_current.recording.primitives.size());
    auto dirtyBefore = [&](int k) { AddDirty(_previous.boxes[static_cast<std::size_t>(k)]); };
    auto dirtyAfter = [&](int k) { AddDirty(_current.boxes[static_cast<std::size_t>(k)]); };
    // A monotone matching of equal primitives: any such matching leaves every pixel outside the
    // unmatched boxes with the same primitives in the same order.
    int i = 0, j = 0;
    // Everything before i and j is either matched or already marked dirty. For A B C followed by A
    // X B C, A matches, then B is found one place ahead, so only the box of X becomes dirty and B
    // and C match again.
    while (i < n && j < m) {
        if (Same(i, j)) {
            ++i;
            ++j;
            continue;
        }
        int inserted = 0;
        // The bound keeps a step to a few comparisons. A match that lies further away is missed,
        // which enlarges the redrawn area but leaves the picture right.
        for (int d = 1; d <= kFrameLayerLookahead && j + d < m; ++d) {
            if (Same(i, j + d)) {
                inserted = d;
                break;
            }
        }
        if (inserted > 0) {
            for (int k = j; k < j + inserted; ++k) dirtyAfter(k);
            j += inserted;
            continue;
        }
        int removed = 0;
        for (int d = 1; d <= kFrameLayerLookahead && i + d < n; ++d) {
            if (Same(i + d, j)) {
                removed = d;
                break;
            }
        }
        if (removed > 0) {
            for (int k = i; k < i + removed; ++k) dirtyBefore(k);
            i += removed;
            continue;
        }
        // No partner within reach on either side: the primitive changed in place. Its old box must
        // be redrawn to erase it and its new box to show it.
        dirtyBefore(i++);
        dirtyAfter(j++);
    }
    for (; i < n; ++i) dirtyBefore(i);
    for (; j < m; ++j) dirtyAfter(j);
    MergeDirty();
}

void FrameLayer::MergeDirty() {
    // The merging below compares pairs repeatedly, so its cost grows at least with the square of
    // the number of boxes.
    if (_rects.size() > kFrameLayerMaxBoxes) {
        PixelRect all = _rects.front();
        for (const PixelRect& r : _rects) all = FrameLayerUnion(all, r);
        _rects.assign(1, all);
        return;
    }
    // Near ones first, until none are near; then the pair that wastes least, until few are left.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < _rects.size(); ++a) {
            for (std::size_t b = a + 1; b < _rects.size();) {
                if (FrameLayerNear(_rects[a], _rects[b], kFrameLayerMergeGap)) {
                    _rects[a] = FrameLayerUnion(_rects[a], _rects[b]);
                    // The last rectangle fills the gap, so `b` stays put to test it next. Since
                    // `a` has grown it may now be near rectangles already passed, which is why a
                    // merge triggers another round.
                    _rects[b] = _rects.back();
                    _rects.pop_back();
                    merged = true;
                } else {
                    ++b;
                }
            }
        }
    }
    while (_rects.size() > static_cast<std::size_t>(kMaxRects)) {
        std::size_t bestA = 0, bestB = 1;
        long long bestWaste = -1;
        for (std::size_t a = 0; a < _rects.size(); ++a) {
            for (std::size_t b = a + 1; b < _rects.size(); ++b) {
                // The waste is the area the union adds beyond its two parts. Two 10 x 10 boxes, at
                // x 0 and x 30 on the same row, have a union of 40 x 10, so they waste 400 - 200 =
                // 200 pixels.
                const long long waste = FrameLayerArea(FrameLayerUnion(_rects[a], _rects[b])) - FrameLayerArea(_rects[a]) -
                                        FrameLayerArea(_rects[b]);
                if (bestWaste < 0 || waste < bestWaste) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        _rects[bestA] = FrameLayerUnion(_rects[bestA], _rects[bestB]);
        _rects[bestB] = _rects.back();
        _rects.pop_back();
    }
}

// Joins consecutive primitives of the same texture and blend into one draw call. The recorded
// order is kept, since blending depends on it.
void FrameLayer::Replay(const PixelRect* clip) {
    const DrawList::Recording& r = _current.recording;
    const auto count = r.primitives.size();
    TextureId texture = 0;
    BlendMode blend = BlendMode::Alpha;
    auto flush = [&] {
        if (!_batchIndices.empty()) {
            _backend.DrawTriangles(texture, blend, _batchVertices.data(), static_cast<int>(_batchVertices.size()),
                                   _batchIndices.data(), static_cast<int>(_batchIndices.size()));
        }
        _batchVertices.clear();
        _batchIndices.clear();
    };
    for (std::size_t k = 0; k < count; ++k) {
        const DrawList::Primitive& p = r.primitives[k];
        // Boxes and primitives share their index. Skipping one that misses the clip does not split
        // a batch, so its neighbours can still be drawn together.
        if (clip && (k >= _current.boxes.size() || !FrameLayerNear(_current.boxes[k], *clip, 0))) continue;
        if (p.texture != texture || p.blend != blend) {
            flush();
            texture = p.texture;
            blend = p.blend;
        }
        const bool last = k + 1 == count;
        const int vertexEnd = last ? static_cast<int>(r.vertices.size()) : r.primitives[k + 1].firstVertex;
        const int indexEnd = last ? static_cast<int>(r.indices.size()) : r.primitives[k + 1].firstIndex;
        // Moves indices from the recording to the batch. With 6 vertices batched and a first
        // vertex of 20, base is -14, so index 22 becomes 8, the third vertex of this primitive.
        // Base may be negative, but the sum is not.
        const int base = static_cast<int>(_batchVertices.size()) - p.firstVertex;
        _batchVertices.insert(_batchVertices.end(), r.vertices.begin() + p.firstVertex, r.vertices.begin() + vertexEnd);
        for (int i = p.firstIndex; i < indexEnd; ++i) _batchIndices.push_back(r.indices[static_cast<std::size_t>(i)] + base);
    }
    // The loop flushes only on a change of texture or blend, so the last batch is still pending
    // here.
    flush();
}

}  // namespace Platform
