#include "Platform/Graphics/Font.h"

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Platform/Core/Log.h"
#include "Platform/Sdl/SdlFontFace.h"

namespace Platform {

Font::Font(std::vector<std::shared_ptr<FontFace>> faces) : _faces(std::move(faces)) {
    assert(!_faces.empty() && "Font: give at least one face");
}

FontFace& Font::FaceFor(char32_t codepoint) const {
    for (const auto& face : _faces) {
        if (face->HasGlyph(codepoint)) return *face;
    }
    return *_faces.front();
}

namespace {

std::mutex& FontMutex() {
    static std::mutex mutex;
    return mutex;
}

struct DefaultFontState {
    std::shared_ptr<Font> font;
    bool tried = false;
};

DefaultFontState& State() {
    static DefaultFontState state;
    return state;
}

std::vector<std::filesystem::path> FontFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* custom = std::getenv("DECANT_FONT_DIR"); custom && *custom) folders.emplace_back(custom);
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.push_back(std::filesystem::path(home) / ".fonts");
    }
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

}  // namespace

std::string Fonts::FindFontFile(std::string_view fileName) {
    std::error_code error;
    for (const auto& folder : FontFolders()) {
        if (!std::filesystem::is_directory(folder, error)) continue;
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == fileName && it->is_regular_file(error)) return it->path().string();
        }
        error.clear();
    }
    return {};
}

std::shared_ptr<Font> Fonts::Default() {
    std::lock_guard lock(FontMutex());
    DefaultFontState& state = State();
    if (state.font || state.tried) return state.font;
    state.tried = true;
    std::vector<std::shared_ptr<FontFace>> faces;
    for (const char* name : {"Quicksand-Bold.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
        const std::string path = FindFontFile(name);
        if (path.empty()) continue;
        if (auto face = SdlFontFace::Open(path)) faces.push_back(std::move(face));
    }
    if (faces.empty()) {
        Log::Error("[Fonts] No font found (install fonts-quicksand or fonts-dejavu-core); text is not drawn");
        return nullptr;
    }
    if (faces.front()->Name() != "Quicksand-Bold") {
        Log::Warning("[Fonts] Quicksand Bold not found, using " + std::string(faces.front()->Name()));
    }
    state.font = std::make_shared<Font>(std::move(faces));
    return state.font;
}

void Fonts::SetDefault(std::shared_ptr<Font> font) {
    std::lock_guard lock(FontMutex());
    State().font = std::move(font);
    State().tried = true;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= text.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace Platform
