// A software rasteriser onto an in-memory RGBA surface: the backend of headless frames, the
// screenshot command and the benchmarks.
//
// Scanline rasterisation of indexed triangles with pixel-centre sampling and a top-left fill rule
// (triangles that share an edge never blend a pixel twice), affine interpolation of vertex colour
// and texture coordinates, nearest or bilinear texture sampling (clamped to the edge), and alpha
// ("over") or additive blending. Spans whose colour does not change along the row, the common case
// of flat and vertically graded shapes, are filled with a constant colour, and opaque ones are
// plain stores. The surface's alpha stays 255 where anything opaque was drawn.
//
// Drawing is deferred: a frame's triangles are recorded, sorted into horizontal bands, and the
// bands are rasterised in parallel on a few worker threads when the frame ends (or its pixels are
// read). Every pixel is touched by one thread in submission order, so the result is the same as
// drawing one triangle after the other, whatever the thread count.
//
// This stands in for SDL's own software renderer, whose triangle path is several times slower
// (about 5 ns per pixel even for a flat colour), too slow for a 1080 x 1920 frame in budget.
#pragma once

#include <memory>
#include <unordered_map>

#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

class SoftwareRenderBackend final : public RenderBackend {
public:
    // `threads` 0 picks the machine's core count (at most 16); DECANT_RENDER_THREADS overrides it.
    SoftwareRenderBackend(int width, int height, int threads = 0);
    ~SoftwareRenderBackend() override;

    std::string_view Name() const override { return "software"; }
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    void Resize(int width, int height);

    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) override;
    void UpdateTexture(TextureId texture, int x, int y, int width, int height, const std::uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;

    void BeginFrame(Rgba8 clearColor, bool clear = true) override;
    void DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void EndFrame() override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba) override;

    // The surface is the retained frame: nothing but this backend's frames writes it.
    bool RetainsFrames() const override { return true; }
    void SetClipRect(const PixelRect* rect) override;
    void ClearRect(const PixelRect& rect, Rgba8 color) override;

    // The surface: width * height pixels, R in the lowest byte (RGBA byte order in memory).
    const std::uint32_t* Pixels();
    Rgba8 PixelAt(int x, int y);
    int threads() const { return _threads; }

    struct Texture {
        int width = 0;
        int height = 0;
        bool smooth = false;
        std::vector<std::uint32_t> texels;
        // The runs of texels that are not fully transparent, per row: row y's runs are
        // runs[runStart[y]] up to runs[runStart[y + 1]], each a [begin, end) pair of columns.
        // A span drawn one texel per pixel visits only these (an outline's texture is mostly empty).
        std::vector<std::uint32_t> runStart;
        std::vector<std::uint16_t> runs;
        bool runsStale = true;
        void FindRuns();
    };

    class WorkerPool;

private:
    // A recorded triangle with its set-up done once (every band it crosses shares it).
    struct Command;
    static constexpr int kBandRows = 32;

    // Rasterises everything recorded so far.
    void Flush();
    void RasterizeBand(int band);
    void Triangle(const Command& command, int rowBegin, int rowEnd);
    void FlushIfUsed(TextureId texture);

    int _width = 0;
    int _height = 0;
    int _threads = 1;
    std::vector<std::uint32_t> _pixels;
    std::unordered_map<TextureId, Texture> _textures;
    TextureId _nextTexture = 1;
    std::vector<Command> _commands;
    std::vector<std::vector<std::uint32_t>> _bins;  // command indices per band
    std::vector<TextureId> _usedTextures;           // by recorded commands
    PixelRect _clip;
    bool _clearPending = false;
    std::uint32_t _clearColor = 0;
    std::unique_ptr<WorkerPool> _pool;
};

}  // namespace Platform
