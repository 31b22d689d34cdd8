// The frame's triangles on their way to the backend: primitives in output pixels (origin top
// left) are tessellated here and batched, one backend call per run of the same texture and blend.
//
// Anti-aliasing is geometric: a filled polygon or a stroke can get a one-pixel fringe whose outer
// edge fades to transparent, so edges look smooth on every backend, the software one included.
// Polygons clipped by a mask are drawn without a fringe; their cut edges are hidden by the glass
// drawn over them and adjacent liquid parts must meet without a seam.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

inline Rgba8 ToRgba8(Color c) {
    auto channel = [](float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

class DrawList {
public:
    explicit DrawList(RenderBackend& backend);
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    RenderBackend& backend() const { return _backend; }

    // A convex polygon of either orientation with a colour per point.
    void FillConvex(const Vec2* points, const Rgba8* colors, int count, bool antialias,
                    BlendMode blend = BlendMode::Alpha);
    // A stroke between two side lines (point i of one faces point i of the other).
    void Stroke(const Vec2* left, const Vec2* right, const Rgba8* leftColors, const Rgba8* rightColors, int count,
                bool closed, bool antialias, BlendMode blend = BlendMode::Alpha);
    // A convex polygon of ready vertices, fanned from the first (textured or not).
    void Polygon(TextureId texture, BlendMode blend, const RenderVertex* vertices, int count);
    // Raw indexed triangles.
    void Triangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int vertexCount,
                   const int* indices, int indexCount);

    // Sends what is batched to the backend (while recording, keeps it).
    void Flush();

    int flushes() const { return _flushes; }

    // Recording keeps the whole frame instead of sending it: every primitive (one call above) with
    // its texture and blend, its vertices and indices in order (a FrameLayer compares it with the
    // last frame and draws only what changed).
    struct Primitive {
        TextureId texture = 0;
        BlendMode blend = BlendMode::Alpha;
        int firstVertex = 0;  // the primitive's vertices run up to the next one's first
        int firstIndex = 0;   // indices into the frame's vertices, likewise
    };
    struct Recording {
        std::vector<RenderVertex> vertices;
        std::vector<int> indices;
        std::vector<Primitive> primitives;
        std::vector<TextureId> textures;  // every texture the primitives use
    };
    void StartRecording();
    bool recording() const { return _recording; }
    bool RecordedTexture(TextureId texture) const;
    // Ends the recording and hands it over (its buffers are swapped with `into`'s, so each keeps
    // its capacity); what follows is drawn directly.
    void TakeRecording(Recording& into);

private:
    int Begin(TextureId texture, BlendMode blend, int vertices);

    RenderBackend& _backend;
    TextureId _texture = 0;
    BlendMode _blend = BlendMode::Alpha;
    std::vector<RenderVertex> _vertices;
    std::vector<int> _indices;
    bool _recording = false;
    std::vector<Primitive> _primitives;
    std::vector<TextureId> _textures;
    std::vector<Vec2> _scratchPoints;
    std::vector<Vec2> _scratchNormals;
    int _flushes = 0;
};

}  // namespace Platform
