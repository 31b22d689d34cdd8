/*
 * Each renderer joins a list held by the runtime context when constructed and leaves it when
 * destroyed; erasing keeps the rest in order, so All() stays in creation order.
 */
#include "Platform/Graphics/Renderer2D.h"

#include <algorithm>

#include "Platform/Graphics/DrawSequence.h"
#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {

namespace {
std::vector<Renderer2D*>& Renderers() {
    return ContextValue<struct Renderer2DLiveRenderers, std::vector<Renderer2D*>>();
}
}  // namespace

Renderer2D::Renderer2D() : _sequence(NextDrawSequence()) { Renderers().push_back(this); }

Renderer2D::~Renderer2D() { std::erase(Renderers(), this); }

const std::vector<Renderer2D*>& Renderer2D::All() { return Renderers(); }

}  // namespace Platform
