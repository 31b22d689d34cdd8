// The game's fonts, found at run time: Quicksand Bold (Debian's fonts-quicksand), with DejaVu Sans
// Bold and then DejaVu Sans as fallbacks. DECANT_FONT_DIR, when set, is searched first.
//
// Font files are opened by the face opener that the platform backend registers at set-up
// (SetFaceOpener); this folder knows no rasteriser of its own. Without an opener, or when no file
// is found, there is no default font and text is not drawn (one error line says why).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Graphics/Font.h"

namespace Platform {

class Fonts {
public:
    // Opens one font file as a face; null (and a warning) when the file is not a font.
    using FaceOpener = std::function<std::shared_ptr<FontFace>(const std::string& path)>;

    // Null (and an error line, once) when no font file can be found or opened at all.
    static std::shared_ptr<Font> Default();
    // Where a font file of this name lives, searching the usual font folders recursively.
    static std::string FindFontFile(std::string_view fileName);
    // Replaces the default font (tests, or a platform with its own fonts).
    static void SetDefault(std::shared_ptr<Font> font);

    // Registered by the backend at set-up. A default font not yet looked for is then found with it;
    // an empty opener removes the registration. Returns the previous opener (tests restore it).
    static FaceOpener SetFaceOpener(FaceOpener opener);
};

}  // namespace Platform
