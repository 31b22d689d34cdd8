/*
 * Hands over two lambdas that capture nothing; neither opens a font nor makes a renderer until it
 * is called, and both pass a null result on to their caller.
 */
#include "Platform/Sdl/SdlServices.h"

#include "Platform/Graphics/Fonts.h"
#include "Platform/Graphics/OffscreenRenderers.h"
#include "Platform/Sdl/SdlFontFace.h"
#include "Platform/Sdl/SdlRenderBackend.h"

namespace Platform {

void SdlServices::Install() {
    Fonts::SetFaceOpener([](const std::string& path) -> std::shared_ptr<FontFace> { return SdlFontFace::Open(path); });
    OffscreenRenderers::SetFactory(
        [](int width, int height) -> std::unique_ptr<RenderBackend> { return SdlRenderBackend::Offscreen(width, height); });
}

}  // namespace Platform
