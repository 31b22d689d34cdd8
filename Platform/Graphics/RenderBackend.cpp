/*
 * Keeps the state that backends share: the list of live instances, attachments and texture
 * versions. Construction takes a new generation number and joins the list, and destruction leaves
 * it, so Find turns a stored generation into a live pointer or null.
 */
#include "Platform/Graphics/RenderBackend.h"

#include <algorithm>

namespace Platform {

namespace {
// Built on first use, so a backend constructed during static initialisation already finds the
// list.
std::vector<RenderBackend*>& LiveBackends() {
    static std::vector<RenderBackend*> live;
    return live;
}
std::uint32_t g_nextGeneration = 1;
}  // namespace

RenderBackend::RenderBackend() : _generation(g_nextGeneration++) { LiveBackends().push_back(this); }

RenderBackend::~RenderBackend() { std::erase(LiveBackends(), this); }

RenderBackend::Attachment* RenderBackend::GetAttachment(const void* key) const {
    for (const auto& [owner, attachment] : _attachments) {
        if (owner == key) return attachment.get();
    }
    return nullptr;
}

RenderBackend::Attachment& RenderBackend::SetAttachment(const void* key, std::unique_ptr<Attachment> attachment) {
    std::erase_if(_attachments, [key](const auto& entry) { return entry.first == key; });
    _attachments.emplace_back(key, std::move(attachment));
    // The reference stays good when the vector grows, since only the owning pointers move; setting
    // the same key again destroys the object.
    return *_attachments.back().second;
}

std::uint32_t RenderBackend::TextureVersion(TextureId texture) const {
    auto found = _textureVersions.find(texture);
    return found == _textureVersions.end() ? 0 : found->second;
}

void RenderBackend::NoteTextureChange(TextureId texture) {
    if (_textureObserver) _textureObserver->BeforeTextureChange(texture);
    // One counter serves all textures: updating textures 5, 6, 5 gives versions 1, 2, 3.
    _textureVersions[texture] = _nextTextureVersion++;
}

// Ids are not reused, so a destroyed texture's version is no longer needed.
void RenderBackend::NoteTextureDestroyed(TextureId texture) {
    if (_textureObserver) _textureObserver->BeforeTextureChange(texture);
    _textureVersions.erase(texture);
}

RenderBackend* RenderBackend::Find(std::uint32_t generation) {
    for (RenderBackend* backend : LiveBackends()) {
        if (backend->_generation == generation) return backend;
    }
    return nullptr;
}

}  // namespace Platform
