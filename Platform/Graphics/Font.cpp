/*
 * Picks a face by walking the list in order; the constructor's non-empty assertion is what lets
 * the front face serve as fallback.
 */
#include "Platform/Graphics/Font.h"

#include "Platform/Core/Assert.h"

namespace Platform {

Font::Font(std::vector<std::shared_ptr<FontFace>> faces) : _faces(std::move(faces)) {
    DECANT_ASSERT(!_faces.empty(), "Font: give at least one face");
}

FontFace& Font::FaceFor(char32_t codepoint) const {
    for (const auto& face : _faces) {
        if (face->HasGlyph(codepoint)) return *face;
    }
    return *_faces.front();
}

}  // namespace Platform
