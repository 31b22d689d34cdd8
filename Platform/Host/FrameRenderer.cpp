/*
 * Draws one frame through a single draw list, back to front, so that each later layer covers the
 * earlier ones. The size is read from the backend once and handed to the screen, the camera and
 * the overlay, which keeps them on the same pixels.
 */
#include "Platform/Host/FrameRenderer.h"

#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/DrawList.h"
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
    // Leaving before SetSize keeps a surface without area from overwriting the size Screen already
    // has.
    if (width <= 0 || height <= 0) return;
    Screen::SetSize(width, height);
    const Camera* camera = Camera::main();
    backend.BeginFrame(camera ? ToRgba8(camera->backgroundColor()) : Rgba8{0, 0, 0, 255},
                       !camera || camera->clearsBackground());
    {
        DrawList list(backend);
        GlyphCache& glyphs = GlyphCache::For(backend);
        if (camera) WorldRenderer::Draw(camera->View(static_cast<float>(width), static_cast<float>(height)), list, glyphs);
        UI::CanvasRenderer::DrawAll(list, glyphs);
        AdOverlay::Draw(list, glyphs, width, height);
        list.Flush();
    }
    backend.EndFrame();
}

}  // namespace Platform
