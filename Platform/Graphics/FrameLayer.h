// The last frame kept as a layer: on a backend that retains its frame (RetainsFrames), a frame is
// recorded whole, compared with the one before, and only the rectangles where they differ are
// cleared and drawn again, over the retained pixels. At rest (the sky, flasks that do not move,
// the UI) nothing is drawn; a bubble or a pulsing star redraws its own small rectangle with
// everything under and over it there, so the layers between them need no boundary of their own.
//
// Why the pixels come out as a whole frame's would: a frame's pixels are a function of its clear
// colour, its size and its ordered list of primitives (triangles with their texture, its
// contents, and their blend). The two lists are matched in order, primitive by primitive, equal
// ones only (every vertex and index compared, and the texture's version, which changes with its
// texels). A pixel outside the boxes of every unmatched primitive of either frame is touched by
// matched primitives only, in the same order, so it is unchanged; every other pixel is redrawn
// from the clear colour with all of this frame's primitives that reach it, through a clip the
// backend honours exactly. (A camera that does not clear promises an opaque background over the
// whole view, so there too a pixel is a function of the primitives that reach it; its rectangles
// are not cleared either.) Anything else that may have touched the retained pixels (a resize, a
// lost render target, a frame drawn past this layer, a new clear colour) redraws the whole frame;
// so does a texture changed while the frame records after part of it already used the texture
// (the recorded part is drawn then, before the change, and the rest directly).
//
// Memory: the two recorded frames (a few thousand vertices, tens of kilobytes); the retained
// pixels are the backend's (the software surface itself, or the window's render target).
// DECANT_RETAINED_FRAME=0 turns the layer off (every frame is drawn whole).
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Graphics/DrawList.h"
#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

class FrameLayer final : public RenderBackend::Attachment, private RenderBackend::TextureObserver {
public:
    explicit FrameLayer(RenderBackend& backend);
    ~FrameLayer() override;
    FrameLayer(const FrameLayer&) = delete;
    FrameLayer& operator=(const FrameLayer&) = delete;

    // The layer of this backend, made on first use; null when the backend retains no frame or
    // the layer is turned off.
    static FrameLayer* For(RenderBackend& backend);
    // Turns the layer off (or on again) for every backend, for runs that compare whole frames.
    static void SetEnabled(bool enabled);
    static bool Enabled();

    // In place of the backend's BeginFrame: `list` records the frame from here on.
    void Begin(DrawList& list, Rgba8 clearColor, bool clear);
    // In place of the list's last Flush: begins the backend's frame and draws what changed.
    void Compose();
    // After the backend's EndFrame: the retained pixels are now this frame's.
    void Ended();

    // What the last frame drew: whether it was whole, and the rectangles it redrew otherwise.
    struct FrameReport {
        bool whole = true;
        std::vector<PixelRect> redrawn;
        int pixels = 0;  // redrawn
    };
    const FrameReport& lastFrame() const { return _report; }
    // The bytes the recorded frames hold.
    std::size_t memoryBytes() const;

private:
    void BeforeTextureChange(TextureId texture) override;
    // A recorded frame and what is derived from it once: each primitive's box (in pixels, on the
    // surface) and its texture's version.
    struct Frame {
        DrawList::Recording recording;
        std::vector<PixelRect> boxes;
        std::vector<std::uint32_t> versions;
    };
    static constexpr int kMaxRects = 40;

    // The boxes of the primitives the two frames do not share, in `_rects`, merged.
    void Difference();
    bool Same(int before, int after) const;
    void AddDirty(const PixelRect& box);
    void MergeDirty();
    // Draws every primitive of the current frame that reaches `clip` (all when null).
    void Replay(const PixelRect* clip);
    void DrawWhole();

    RenderBackend& _backend;
    DrawList* _list = nullptr;  // while a frame records
    Frame _current;
    Frame _previous;
    bool _hasPrevious = false;
    bool _fellBack = false;  // this frame went to the backend directly (a texture changed mid-frame)
    std::uint64_t _epoch = 0;  // the backend's retained frame epoch after the previous frame
    int _width = 0;
    int _height = 0;
    Rgba8 _clearColor;
    bool _clear = true;
    Rgba8 _previousClearColor;
    int _previousSize[2] = {0, 0};
    FrameReport _report;
    std::vector<PixelRect> _rects;
    std::vector<RenderVertex> _batchVertices;
    std::vector<int> _batchIndices;
};

}  // namespace Platform
