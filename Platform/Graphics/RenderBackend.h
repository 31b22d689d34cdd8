// The drawing backend: where the frame's triangles end up.
//
// Three implement it: the window's SDL renderer, an SDL software renderer onto a surface (headless
// frames and screenshots) and a null backend for tests, which records what it was asked to draw.
// Everything above this interface (sprites, masks, text, UI) produces indexed triangles in output
// pixels, origin at the top left, with straight (not premultiplied) alpha; the backend only
// clears, draws, presents and reads back.
//
// RenderVertex has the layout of SDL's own vertex, so the SDL backends pass the arrays through.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct RenderVertex {
    float x = 0.0f, y = 0.0f;  // output pixels, origin top left
    Rgba8 color;
    float u = 0.0f, v = 0.0f;  // texture coordinates in [0, 1]
};

// 0 means "no texture": the triangles are filled with their vertex colours.
using TextureId = std::uint32_t;

enum class BlendMode { Alpha, Additive };

// A rectangle of output pixels: columns [x, x + width), rows [y, y + height), origin top left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int textureUploads = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend();

    virtual std::string_view Name() const = 0;
    // The size of what is drawn, in output pixels (the drawable, not the window's logical size).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Reads the drawable size again after a resize; returns true when it changed.
    virtual bool RefreshSize() { return false; }

    // `rgba` is width * height * 4 bytes, rows top first; `smooth` asks for bilinear sampling.
    virtual TextureId CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) = 0;
    virtual void UpdateTexture(TextureId texture, int x, int y, int width, int height, const std::uint8_t* rgba) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;

    // Starts a frame; `clear` false keeps the last frame's pixels under what is drawn.
    virtual void BeginFrame(Rgba8 clearColor, bool clear = true) = 0;
    virtual void DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    virtual void EndFrame() = 0;

    // The last finished frame as RGBA rows, top first; false when this backend keeps no pixels.
    virtual bool ReadPixels(std::vector<std::uint8_t>& rgba) = 0;

    // Retained frames: a backend that keeps its last frame's pixels for the next one (its own
    // image, or a render target it composes the window from) lets a frame redraw only what
    // changed (FrameLayer.h). BeginFrame with `clear` false then starts from those pixels.
    virtual bool RetainsFrames() const { return false; }
    // Limits what is drawn from now on (triangles and ClearRect) to `rect`; null lifts the limit.
    // Pixels inside come out exactly as they would without the limit. BeginFrame lifts it.
    virtual void SetClipRect(const PixelRect* rect) { (void)rect; }
    // Sets every pixel of `rect` (within the clip) to `color`, alpha included, as a clear does.
    virtual void ClearRect(const PixelRect& rect, Rgba8 color) {
        (void)rect;
        (void)color;
    }
    // Changes whenever the retained pixels stop being those of the last frame this backend ended:
    // at every EndFrame, and when they are lost or resized (a device or render-target reset).
    std::uint64_t RetainedFrameEpoch() const { return _retainedEpoch; }

    // Texture contents: a number that changes whenever the texture's texels change (0 for an id
    // that never was updated). A frame compared with the last one compares textures by it.
    std::uint32_t TextureVersion(TextureId texture) const;
    // Told before a texture's texels change or it is destroyed (one observer; null removes it).
    class TextureObserver {
    public:
        virtual ~TextureObserver() = default;
        virtual void BeforeTextureChange(TextureId texture) = 0;
    };
    void SetTextureObserver(TextureObserver* observer) { _textureObserver = observer; }

    // Textures belong to one backend; this number tells cached texture ids apart across backends.
    std::uint32_t Generation() const { return _generation; }
    // The live backend with this generation, or null once it is gone (main thread only).
    static RenderBackend* Find(std::uint32_t generation);
    const RenderStats& LastFrameStats() const { return _lastStats; }

    // Data other layers keep per backend (the glyph cache), found by a key of theirs and
    // destroyed with the backend. An attachment must not call the backend from its destructor.
    class Attachment {
    public:
        virtual ~Attachment() = default;
    };
    Attachment* GetAttachment(const void* key) const;
    Attachment& SetAttachment(const void* key, std::unique_ptr<Attachment> attachment);

    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

protected:
    RenderBackend();
    // Implementations call these: before a texture is updated or destroyed, and when the retained
    // frame ends or stops being valid.
    void NoteTextureChange(TextureId texture);
    void NoteTextureDestroyed(TextureId texture);
    void NoteRetainedFrameChange() { ++_retainedEpoch; }
    RenderStats _stats;
    RenderStats _lastStats;

private:
    std::uint32_t _generation;
    std::uint64_t _retainedEpoch = 1;
    std::uint32_t _nextTextureVersion = 1;
    std::unordered_map<TextureId, std::uint32_t> _textureVersions;
    TextureObserver* _textureObserver = nullptr;
    std::vector<std::pair<const void*, std::unique_ptr<Attachment>>> _attachments;
};

}  // namespace Platform
