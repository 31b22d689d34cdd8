/*
 * Draws triangles with SDL, either into a window or into a surface in memory. One of the two
 * factories makes the renderer; a frame then runs from BeginFrame through the DrawTriangles calls
 * to EndFrame, which presents it and keeps its counters. Textures sit in a map from ids to SDL
 * textures owned by this object, so callers hold plain numbers. Whether _surface is set tells the
 * two forms apart: it fixes the size and lets ReadPixels take the pixels straight from memory.
 */
#include "Platform/Sdl/SdlRenderBackend.h"

#include <SDL.h>
#include <cstddef>
#include <string>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"

namespace Platform {

// DrawTriangles hands RenderVertex arrays to SDL through a cast, without copying. A field added or
// moved on either side has to stop the build here, or SDL would read colours and texture
// coordinates from the wrong bytes.
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex), "RenderVertex must keep SDL_Vertex's layout");
static_assert(offsetof(RenderVertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord));

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::ForWindow(SDL_Window* window) {
    DECANT_ASSERT(window, "SdlRenderBackend::ForWindow: create the window first");
    std::unique_ptr<SdlRenderBackend> backend(new SdlRenderBackend());
    // Index -1 lets SDL pick the first driver that supports the requested flags.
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
    // The flags are read back from the renderer that was really made, so _software and the name
    // hold for both creation attempts above.
    backend->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    backend->_name = backend->_software ? "sdl-window-software" : "sdl-window";
    Log::Info(std::string("[Graphics] Window renderer: ") + (info.name ? info.name : "?"));
    // Fills in the size now, so Width and Height are valid before the first frame.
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

SdlRenderBackend::~SdlRenderBackend() {
    // Textures go first because destroying a renderer also frees its textures, which would leave
    // the map with dead pointers. The surface goes last because the offscreen renderer draws into
    // it.
    for (auto& [id, texture] : _textures) SDL_DestroyTexture(texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

bool SdlRenderBackend::RefreshSize() {
    // An offscreen surface keeps the size it was created with, so it never reports a change.
    if (_surface) return false;
    int width = 0;
    int height = 0;
    // The output size is in pixels, which on a high-DPI display can be larger than the window's
    // size in points.
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    const bool changed = width != _width || height != _height;
    _width = width;
    _height = height;
    return changed;
}

TextureId SdlRenderBackend::CreateTexture(int width, int height, const std::uint8_t* rgba, bool smooth) {
    SDL_Texture* texture =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        Log::Error(std::string("[Graphics] Could not create a texture: ") + SDL_GetError());
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // The last argument is the length of a row in bytes: a 256 pixel wide texture has rows of
    // 1024. With null pixels the content stays undefined until UpdateTexture fills it.
    if (rgba) SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    ++_stats.textureUploads;
    // Ids count up from 1 and are not reused after DestroyTexture. Zero stays free to mean failure
    // here and "no texture" in DrawTriangles.
    const TextureId id = _nextTexture++;
    _textures[id] = texture;
    return id;
}

void SdlRenderBackend::UpdateTexture(TextureId texture, int x, int y, int width, int height,
                                     const std::uint8_t* rgba) {
    auto found = _textures.find(texture);
    DECANT_ASSERT(found != _textures.end(), "SdlRenderBackend::UpdateTexture: unknown texture id");
    if (found == _textures.end()) return;
    const SDL_Rect rect{x, y, width, height};
    SDL_UpdateTexture(found->second, &rect, rgba, width * 4);
    ++_stats.textureUploads;
}

void SdlRenderBackend::DestroyTexture(TextureId texture) {
    auto found = _textures.find(texture);
    if (found == _textures.end()) return;
    SDL_DestroyTexture(found->second);
    _textures.erase(found);
}

void SdlRenderBackend::BeginFrame(Rgba8 clearColor, bool clear) {
    // Counters restart even when the caller asks for no clear.
    _stats = {};
    if (!clear) return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(_renderer);
}

void SdlRenderBackend::DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices,
                                     int vertexCount, const int* indices, int indexCount) {
    if (indexCount < 3) return;
    const SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        auto found = _textures.find(texture);
        if (found == _textures.end()) return;
        sdlTexture = found->second;
        // SDL takes the blend mode from the texture for textured geometry and from the renderer's
        // draw state otherwise. It is set on every call because the same texture may be drawn with
        // another mode next time.
        SDL_SetTextureBlendMode(sdlTexture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, mode);
    }
    SDL_RenderGeometry(_renderer, sdlTexture, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                       indexCount);
    ++_stats.drawCalls;
    // Three indices make a triangle, so a quad with 6 indices counts as 2.
    _stats.triangles += indexCount / 3;
}

void SdlRenderBackend::EndFrame() {
    SDL_RenderPresent(_renderer);
    // The finished counts are copied out because the next BeginFrame resets _stats.
    _lastStats = _stats;
}

bool SdlRenderBackend::ReadPixels(std::vector<std::uint8_t>& rgba) {
    // Sized before the read, since SDL writes into it directly: 540 x 960 needs 2,073,600 bytes.
    // On failure the buffer keeps this size.
    rgba.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0);
    if (_surface) {
        // The software renderer draws straight into the surface; convert it whole.
        return SDL_ConvertPixels(_width, _height, _surface->format->format, _surface->pixels, _surface->pitch,
                                 SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) == 0;
    }
    return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) == 0;
}

}  // namespace Platform
