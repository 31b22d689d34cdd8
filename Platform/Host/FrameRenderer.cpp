/*
 * Puts the world, the canvases and the ad overlay into one DrawList in that order, so that what
 * comes later lands on top, and sends the list through the backend's FrameLayer or, without one,
 * straight to the backend.
 */
#include "Platform/Host/FrameRenderer.h"

#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/DrawList.h"
#include "Platform/Graphics/FrameLayer.h"
#include "Platform/Graphics/GlyphCache.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/WorldRenderer.h"
#include "Platform/Host/AdOverlay.h"
#include "Platform/UI/CanvasRenderer.h"

namespace Platform {

void FrameRenderer::DrawFrame(RenderBackend& backend) {
    backend.RefreshSize();
    const int width = backend.Width();
    const int height = backend.Height();
    // A surface without area is skipped before BeginFrame, so no frame is left open and Screen
    // keeps its last size.
    if (width <= 0 || height <= 0) return;
    Screen::SetSize(width, height);
    const Camera* camera = Camera::main();
    // With no main camera the frame is still cleared, to opaque black.
    const Rgba8 clearColor = camera ? ToRgba8(camera->backgroundColor()) : Rgba8{0, 0, 0, 255};
    const bool clear = !camera || camera->clearsBackground();
    // On a backend that keeps its last frame, the frame is recorded and only what changed is drawn.
    FrameLayer* layer = FrameLayer::For(backend);
    {
        // The inner block ends the list's life before EndFrame presents.
        DrawList list(backend);
        if (layer) {
            layer->Begin(list, clearColor, clear);
        } else {
            backend.BeginFrame(clearColor, clear);
        }
        GlyphCache& glyphs = GlyphCache::For(backend);
        if (camera) WorldRenderer::Draw(camera->View(static_cast<float>(width), static_cast<float>(height)), list, glyphs);
        UI::CanvasRenderer::DrawAll(list, glyphs);
        AdOverlay::Draw(list, glyphs, width, height);
        if (layer) {
            layer->Compose();
        } else {
            list.Flush();
        }
    }
    backend.EndFrame();
    if (layer) layer->Ended();
}

}  // namespace Platform
