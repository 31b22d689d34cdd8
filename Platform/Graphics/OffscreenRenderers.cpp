/*
 * Keeps one process-wide factory for offscreen renderers, which set-up code swaps in and Create
 * calls on demand.
 */
#include "Platform/Graphics/OffscreenRenderers.h"

#include <utility>

namespace Platform {

namespace {
// A function-local static is built on first use, so registering during static initialisation works
// too.
OffscreenRenderers::Factory& Registered() {
    static OffscreenRenderers::Factory factory;
    return factory;
}
}  // namespace

OffscreenRenderers::Factory OffscreenRenderers::SetFactory(Factory factory) {
    return std::exchange(Registered(), std::move(factory));
}

std::unique_ptr<RenderBackend> OffscreenRenderers::Create(int width, int height) {
    if (!Registered()) return nullptr;
    return Registered()(width, height);
}

}  // namespace Platform
