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
// This stands in for SDL's own software renderer, whose triangle path is several times slower
// (about 5 ns per pixel even for a flat colour), too slow for a 1080 x 1920 frame in budget.
#pragma once

#include <unordered_map>

#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

class SoftwareRenderBackend final : public RenderBackend {
public:
    SoftwareRenderBackend(int width, int height);

    std::string_view Name() const override { return "software"; }
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    void Resize(int width, int height);

    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) override;
    void UpdateTexture(TextureId texture, int x, int y, int width, int height, const std::uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;

    void BeginFrame(Rgba8 clearColor) override;
    void DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void EndFrame() override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba) override;

    // The surface: width * height pixels, R in the lowest byte (RGBA byte order in memory).
    const std::uint32_t* Pixels() const { return _pixels.data(); }
    Rgba8 PixelAt(int x, int y) const;

    struct Texture {
        int width = 0;
        int height = 0;
        bool smooth = false;
        std::vector<std::uint32_t> texels;
    };

private:
    void Triangle(const RenderVertex& v0, const RenderVertex& v1, const RenderVertex& v2, const Texture* texture,
                  BlendMode blend);

    int _width;
    int _height;
    std::vector<std::uint32_t> _pixels;
    std::unordered_map<TextureId, Texture> _textures;
    TextureId _nextTexture = 1;
};

}  // namespace Platform
