// The SDL renderer behind the drawing backend interface, in two forms:
//
//  - ForWindow: the window's renderer (GPU when the driver offers one, SDL's software renderer
//    otherwise), drawing into the window's drawable at its full high-DPI size;
//  - Offscreen: SDL's software renderer onto a 32-bit surface of a given size, for headless
//    frames; ReadPixels gives the finished frame for a screenshot.
//
// Triangles go through SDL_RenderGeometry, textures are RGBA with straight alpha, the alpha blend
// is SDL's BLEND and the additive one SDL's ADD.
#pragma once

#include <memory>
#include <unordered_map>

#include "Platform/Graphics/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace Platform {

class SdlRenderBackend final : public RenderBackend {
public:
    // Null (and an error line) when SDL cannot make a renderer for the window.
    static std::unique_ptr<SdlRenderBackend> ForWindow(SDL_Window* window);
    static std::unique_ptr<SdlRenderBackend> Offscreen(int width, int height);
    ~SdlRenderBackend() override;

    std::string_view Name() const override { return _name; }
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    bool RefreshSize() override;

    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) override;
    void UpdateTexture(TextureId texture, int x, int y, int width, int height, const std::uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;

    void BeginFrame(Rgba8 clearColor, bool clear = true) override;
    void DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void EndFrame() override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba) override;

    bool IsSoftware() const { return _software; }

    // The window form keeps its frame in a render target (DECANT_RETAINED_FRAME=0 turns that off);
    // the offscreen form does not retain (SDL's software clipping is not pixel-exact with ours).
    bool RetainsFrames() const override { return _retains; }
    void SetClipRect(const PixelRect* rect) override;
    void ClearRect(const PixelRect& rect, Rgba8 color) override;
    // Render targets lost their pixels (a device or target reset): the next frame starts afresh.
    void OnTargetsReset();

private:
    SdlRenderBackend() = default;
    // Makes the frame target (at the drawable's size) the render target; false when it cannot.
    bool BindFrameTarget();

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // offscreen only
    std::unordered_map<TextureId, SDL_Texture*> _textures;
    TextureId _nextTexture = 1;
    std::string_view _name = "sdl";
    int _width = 0;
    int _height = 0;
    bool _software = false;
    bool _retains = false;
    SDL_Texture* _frameTarget = nullptr;
    int _frameTargetWidth = 0;
    int _frameTargetHeight = 0;
};

}  // namespace Platform
