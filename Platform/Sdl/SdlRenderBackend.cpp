/*
 * Draws batches of triangles through an SDL renderer, onto a window or an offscreen surface. A
 * frame is BeginFrame, then clip, clear and triangle calls, then EndFrame. When frames are
 * retained, BeginFrame redirects drawing into a texture of the output's size and EndFrame copies
 * it to the window, so a later frame can keep the old picture and redraw only parts. If that
 * texture cannot be made or bound, retention is switched off for good and drawing goes straight to
 * the window. The Note calls tell the base class when the retained picture or a texture it may
 * depend on changes.
 */
#include "Platform/Sdl/SdlRenderBackend.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <string>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/FrameLayer.h"

namespace Platform {

// DrawTriangles passes its vertices to SDL by a cast, without converting them, so a difference in
// size or in these offsets must stop the build.
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex), "RenderVertex must keep SDL_Vertex's layout");
static_assert(offsetof(RenderVertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord));

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::ForWindow(SDL_Window* window) {
    DECANT_ASSERT(window, "SdlRenderBackend::ForWindow: create the window first");
    std::unique_ptr<SdlRenderBackend> backend(new SdlRenderBackend());
    backend->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!backend->_renderer) {
        Log::Warning(std::string("[Graphics] No accelerated renderer, using software: ") + SDL_GetError());
        backend->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!backend->_renderer) {
        Log::Error(std::string("[Graphics] Could not create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(backend->_renderer, &info);
    // Read from the renderer SDL actually made; it decides the name and rules out retained frames
    // for software drawing.
    backend->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    backend->_name = backend->_software ? "sdl-window-software" : "sdl-window";
    Log::Info(std::string("[Graphics] Window renderer: ") + (info.name ? info.name : "?"));
    // The window's back buffer is undefined after a present, so a retained frame lives in a
    // render target that each frame is composed into the window from.
    backend->_retains = !backend->_software && SDL_RenderTargetSupported(backend->_renderer) == SDL_TRUE &&
                        FrameLayer::Enabled();
    // Sets the size for the first time, from the renderer's output in pixels: a 540 x 960 window
    // on a display scaled by 2 gives 1080 x 1920.
    backend->RefreshSize();
    return backend;
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::Offscreen(int width, int height) {
    DECANT_ASSERT(width > 0 && height > 0, "SdlRenderBackend::Offscreen: the size must be positive");
    std::unique_ptr<SdlRenderBackend> backend(new SdlRenderBackend());
    backend->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!backend->_surface) {
        Log::Error(std::string("[Graphics] Could not create an offscreen surface: ") + SDL_GetError());
        return nullptr;
    }
    backend->_renderer = SDL_CreateSoftwareRenderer(backend->_surface);
    if (!backend->_renderer) {
        Log::Error(std::string("[Graphics] Could not create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(backend->_surface);
        return nullptr;
    }
    backend->_software = true;
    backend->_name = "sdl-software";
    backend->_width = width;
    backend->_height = height;
    return backend;
}

// SDL textures belong to their renderer, so they go before it. The surface goes last because the
// software renderer draws into it.
SdlRenderBackend::~SdlRenderBackend() {
    for (auto& [id, texture] : _textures) SDL_DestroyTexture(texture);
    if (_frameTarget) SDL_DestroyTexture(_frameTarget);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

// Returns true only when the size differs from the stored one; an offscreen surface has a fixed
// size. Call it between frames, because SDL reports the size of a bound render target instead of
// the window's.
bool SdlRenderBackend::RefreshSize() {
    if (_surface) return false;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    const bool changed = width != _width || height != _height;
    _width = width;
    _height = height;
    return changed;
}

// Returns 0 on failure, the same value DrawTriangles takes as "no texture". Ids count up from 1
// and are not handed out again after a destroy.
TextureId SdlRenderBackend::CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) {
    // RGBA32 names the byte order in memory, so the caller's R, G, B, A bytes fit on little- and
    // big-endian machines alike.
    SDL_Texture* texture =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        Log::Error(std::string("[Graphics] Could not create a texture: ") + SDL_GetError());
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Null pixels skip the upload, leaving the contents to be supplied through UpdateTexture.
    if (rgba) SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    ++_stats.textureUploads;
    const TextureId id = _nextTexture++;
    _textures[id] = texture;
    return id;
}

// The pixels are those of the rectangle alone, packed without gaps: for a rectangle 16 wide each
// source row is 64 bytes, however wide the texture is.
void SdlRenderBackend::UpdateTexture(TextureId texture, int x, int y, int width, int height,
                                     const std::uint8_t* rgba) {
    auto found = _textures.find(texture);
    DECANT_ASSERT(found != _textures.end(), "SdlRenderBackend::UpdateTexture: unknown texture id");
    if (found == _textures.end()) return;
    NoteTextureChange(texture);
    const SDL_Rect rect{x, y, width, height};
    SDL_UpdateTexture(found->second, &rect, rgba, width * 4);
    ++_stats.textureUploads;
}

// An unknown id, 0 included, is ignored.
void SdlRenderBackend::DestroyTexture(TextureId texture) {
    auto found = _textures.find(texture);
    if (found == _textures.end()) return;
    NoteTextureDestroyed(texture);
    SDL_DestroyTexture(found->second);
    _textures.erase(found);
}

// Called at the start of a retained frame. It remakes the target when the output size has changed,
// and on failure leaves no target behind, so EndFrame and ReadPixels work on the window directly.
bool SdlRenderBackend::BindFrameTarget() {
    if (_frameTarget && (_frameTargetWidth != _width || _frameTargetHeight != _height)) {
        SDL_DestroyTexture(_frameTarget);
        _frameTarget = nullptr;
    }
    if (!_frameTarget) {
        NoteRetainedFrameChange();  // a new target holds no frame
        _frameTarget = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, _width, _height);
        if (!_frameTarget) {
            Log::Warning(std::string("[Graphics] No render target for the retained frame, drawing every frame whole: ") +
                         SDL_GetError());
            _retains = false;
            return false;
        }
        // The copy to the window must replace its pixels whatever alpha the frame holds. Target
        // and output have the same size, so nearest sampling copies pixel for pixel.
        SDL_SetTextureBlendMode(_frameTarget, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(_frameTarget, SDL_ScaleModeNearest);
        _frameTargetWidth = _width;
        _frameTargetHeight = _height;
    }
    if (SDL_SetRenderTarget(_renderer, _frameTarget) != 0) {
        Log::Warning(std::string("[Graphics] Could not draw into the retained frame, drawing every frame whole: ") +
                     SDL_GetError());
        // EndFrame and ReadPixels decide by this pointer, so a target that cannot be bound must
        // not stay.
        SDL_DestroyTexture(_frameTarget);
        _frameTarget = nullptr;
        _retains = false;
        NoteRetainedFrameChange();
        return false;
    }
    return true;
}

void SdlRenderBackend::OnTargetsReset() {
    // The target's pixels are gone (SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET).
    NoteRetainedFrameChange();
}

void SdlRenderBackend::SetClipRect(const PixelRect* rect) {
    if (!rect) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // A negative width or height, as from two areas that do not overlap, becomes 0 before it
    // reaches SDL.
    const SDL_Rect clip{rect->x, rect->y, std::max(0, rect->width), std::max(0, rect->height)};
    SDL_RenderSetClipRect(_renderer, &clip);
}

void SdlRenderBackend::ClearRect(const PixelRect& rect, Rgba8 color) {
    // SDL_RenderClear ignores the clip; a rectangle drawn without blending sets the pixels alike.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderFillRect(_renderer, &area);
}

void SdlRenderBackend::BeginFrame(Rgba8 clearColor, bool clear) {
    _stats = {};
    // When the target cannot be bound there is no earlier picture to build on, so the frame is
    // cleared even if the caller asked to keep it.
    if (_retains && !BindFrameTarget()) clear = true;
    // Comes after the target is chosen, so that the reset applies to what is about to be drawn on.
    SDL_RenderSetClipRect(_renderer, nullptr);
    if (!clear) return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(_renderer);
}

// Fewer than three indices draw nothing, and an unknown texture id drops the whole batch. Id 0
// draws with vertex colours alone.
void SdlRenderBackend::DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices,
                                     int vertexCount, const int* indices, int indexCount) {
    if (indexCount < 3) return;
    const SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        auto found = _textures.find(texture);
        if (found == _textures.end()) return;
        sdlTexture = found->second;
        // SDL_RenderGeometry takes the blend mode from the texture when there is one and from the
        // renderer otherwise, so it is set on whichever applies, for each batch.
        SDL_SetTextureBlendMode(sdlTexture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, mode);
    }
    SDL_RenderGeometry(_renderer, sdlTexture, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                       indexCount);
    ++_stats.drawCalls;
    // Three indices make one triangle, so 12 indices count as 4.
    _stats.triangles += indexCount / 3;
}

void SdlRenderBackend::EndFrame() {
    // True only if this frame was drawn into the target. The window must become the target again
    // before the copy, and the copy must come before the present.
    if (_frameTarget && SDL_GetRenderTarget(_renderer) == _frameTarget) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderCopy(_renderer, _frameTarget, nullptr, nullptr);
        NoteRetainedFrameChange();
    }
    SDL_RenderPresent(_renderer);
    // BeginFrame zeroes the running counts, so the finished frame's figures are kept separately.
    _lastStats = _stats;
}

// Fills the buffer with tightly packed RGBA rows, width x height x 4 bytes: 2,073,600 for 540 x
// 960. On failure it returns false with the buffer still at that size.
bool SdlRenderBackend::ReadPixels(std::vector<std::uint8_t>& rgba) {
    rgba.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0);
    if (_surface) {
        // The software renderer draws straight into the surface; convert it whole.
        return SDL_ConvertPixels(_width, _height, _surface->format->format, _surface->pixels, _surface->pitch,
                                 SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) == 0;
    }
    if (_frameTarget) {
        // The last frame is in the target (the window's buffer is undefined after a present).
        SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
        // Reading follows the current render target, so the frame's texture is bound for the read
        // and the previous target restored, whether or not the read worked.
        SDL_SetRenderTarget(_renderer, _frameTarget);
        const bool read = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) == 0;
        SDL_SetRenderTarget(_renderer, previous);
        return read;
    }
    // With no retained frame this reads the window's own buffer, which holds the drawn frame only
    // until EndFrame presents it.
    return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) == 0;
}

}  // namespace Platform
