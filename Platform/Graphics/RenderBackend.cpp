#include "Platform/Graphics/RenderBackend.h"

#include <algorithm>

namespace Platform {

namespace {
std::vector<RenderBackend*>& LiveBackends() {
    static std::vector<RenderBackend*> live;
    return live;
}
std::uint32_t g_nextGeneration = 1;
}  // namespace

RenderBackend::RenderBackend() : _generation(g_nextGeneration++) { LiveBackends().push_back(this); }

RenderBackend::~RenderBackend() { std::erase(LiveBackends(), this); }

RenderBackend* RenderBackend::Find(std::uint32_t generation) {
    for (RenderBackend* backend : LiveBackends()) {
        if (backend->_generation == generation) return backend;
    }
    return nullptr;
}

}  // namespace Platform
