#include "Platform/Graphics/Fonts.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Core/Log.h"

namespace Platform {

namespace {

std::mutex& FontMutex() {
    static std::mutex mutex;
    return mutex;
}

struct DefaultFontState {
    std::shared_ptr<Font> font;
    bool tried = false;
    Fonts::FaceOpener opener;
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
    if (!state.opener) {
        Log::Error("[Fonts] No font opener was registered by the platform backend; text is not drawn");
        return nullptr;
    }
    std::vector<std::shared_ptr<FontFace>> faces;
    for (const char* name : {"Quicksand-Bold.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
        const std::string path = FindFontFile(name);
        if (path.empty()) continue;
        if (auto face = state.opener(path)) faces.push_back(std::move(face));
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

Fonts::FaceOpener Fonts::SetFaceOpener(FaceOpener opener) {
    std::lock_guard lock(FontMutex());
    DefaultFontState& state = State();
    // A search that failed for want of an opener is retried with the new one.
    if (!state.font) state.tried = false;
    return std::exchange(state.opener, std::move(opener));
}

}  // namespace Platform
