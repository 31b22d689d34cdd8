// The game's fonts, found at run time: Quicksand Bold (Debian's fonts-quicksand), with DejaVu Sans
// Bold and then DejaVu Sans as fallbacks. DECANT_FONT_DIR, when set, is searched first.
//
// Font files are opened by the current platform backend (Backend::OpenFontFace); this folder knows
// no rasteriser of its own. When the backend opens none, or no file is found, there is no default
// font and text is not drawn (one error line says why).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Graphics/Font.h"

namespace Platform {

class Backend;

class Fonts {
public:
    // Null (and an error line, once) when no font file can be found or opened at all. Looked for
    // once, with the backend current at the first call; SetDefault(nullptr) looks again.
    static std::shared_ptr<Font> Default();
    // The same, the files opened by `opener` when this is the first call: a start-up worker opens
    // them before the application, and the backend current then, exist.
    static std::shared_ptr<Font> Default(Backend& opener);
    // Where a font file of this name lives, searching the usual font folders recursively.
    static std::string FindFontFile(std::string_view fileName);
    // Replaces the default font (tests, or a platform with its own fonts); null forgets it.
    static void SetDefault(std::shared_ptr<Font> font);
};

}  // namespace Platform
