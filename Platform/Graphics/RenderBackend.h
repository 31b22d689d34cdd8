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
    RenderStats _stats;
    RenderStats _lastStats;

private:
    std::uint32_t _generation;
    std::vector<std::pair<const void*, std::unique_ptr<Attachment>>> _attachments;
};

}  // namespace Platform
