/*
 * Looks for font files on disk, has a backend open them and keeps the resulting Font in one
 * process-wide slot. The slot pairs the font with a flag saying that a search has run, so a failed
 * search is remembered as well as a successful one. Every access to the slot is made under the one
 * mutex.
 */
#include "Platform/Graphics/Fonts.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Backend.h"

namespace Platform {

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
    // The order of this list is the order of precedence. An environment variable that is set but
    // empty counts as unset.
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
    {
        // This lock must end before the call below, which takes the same non-recursive mutex.
        // Another thread may fill the slot in between, so the other overload checks it again.
        std::lock_guard lock(FontMutex());
        if (State().font || State().tried) return State().font;
    }
    return Default(Backend::Current());
}

std::shared_ptr<Font> Fonts::Default(Backend& backend) {
    std::lock_guard lock(FontMutex());
    DefaultFontState& state = State();
    if (state.font || state.tried) return state.font;
    // Set before the search, so that after a failure later calls return null at once instead of
    // walking the folders and logging again.
    state.tried = true;
    std::vector<std::shared_ptr<FontFace>> faces;
    bool found = false;
    // The order here becomes the order of the faces in the Font; a file that is missing or does
    // not open is skipped.
    for (const char* name : {"Quicksand-Bold.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
        const std::string path = FindFontFile(name);
        if (path.empty()) continue;
        found = true;
        if (auto face = backend.OpenFontFace(path)) faces.push_back(std::move(face));
    }
    if (faces.empty()) {
        Log::Error(found ? "[Fonts] The platform backend opened none of the font files found; text is not drawn"
                         : "[Fonts] No font found (install fonts-quicksand or fonts-dejavu-core); text is not drawn");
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
    // Null forgets the font: the next Default() looks again, with the backend current then.
    State().tried = font != nullptr;
    // The move comes last because the line above still reads the pointer.
    State().font = std::move(font);
}

}  // namespace Platform
