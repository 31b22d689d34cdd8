/*
 * Counts and records what a frame is asked to draw, without rasterising it. BeginFrame empties the
 * call list and the running counters, DrawTriangles adds to them, and EndFrame copies the counters
 * to where LastFrameStats reads them. Texture ids count up from 1 and are not returned to a pool
 * when a texture is destroyed.
 */
#include "Platform/Graphics/NullRenderBackend.h"

#include "Platform/Core/Assert.h"

namespace Platform {

NullRenderBackend::NullRenderBackend(int width, int height) : _width(width), _height(height) {}

void NullRenderBackend::Resize(int width, int height) {
    _width = width;
    _height = height;
}

TextureId NullRenderBackend::CreateTexture(int width, int height, const std::uint8_t*, bool) {
    const TextureId id = _nextTexture++;
    _textures[id] = {width, height};
    ++_created;
    ++_stats.textureUploads;
    return id;
}

void NullRenderBackend::UpdateTexture([[maybe_unused]] TextureId texture, int, int, int, int, const std::uint8_t*) {
    DECANT_ASSERT(_textures.count(texture), "NullRenderBackend::UpdateTexture: unknown texture id");
    NoteTextureChange(texture);
    ++_stats.textureUploads;
}

void NullRenderBackend::DestroyTexture(TextureId texture) {
    NoteTextureDestroyed(texture);
    _textures.erase(texture);
}

void NullRenderBackend::BeginFrame(Rgba8, bool) {
    _calls.clear();
    _stats = {};
}

void NullRenderBackend::DrawTriangles(TextureId texture, BlendMode blend, const RenderVertex* vertices, int,
                                      const int* indices, int indexCount) {
    ++_stats.drawCalls;
    _stats.triangles += indexCount / 3;
    if (!_recording) return;
    DrawCall call;
    call.texture = texture;
    call.blend = blend;
    call.vertices.reserve(static_cast<std::size_t>(indexCount));
    // Resolving the indices here copies the vertices, so the record outlives the caller's arrays.
    // A quad of 4 vertices and 6 indices is stored as 6 vertices.
    for (int i = 0; i < indexCount; ++i) call.vertices.push_back(vertices[indices[i]]);
    _calls.push_back(std::move(call));
}

void NullRenderBackend::EndFrame() {
    ++_frames;
    _lastStats = _stats;
}

}  // namespace Platform
