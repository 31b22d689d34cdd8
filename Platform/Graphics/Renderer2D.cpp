#include "Platform/Graphics/Renderer2D.h"

#include <algorithm>

namespace Platform {

namespace {
std::vector<Renderer2D*>& Renderers() {
    static std::vector<Renderer2D*> renderers;
    return renderers;
}
std::vector<SortingGroup*>& Groups() {
    static std::vector<SortingGroup*> groups;
    return groups;
}
}  // namespace

std::uint64_t NextDrawSequence() {
    static std::uint64_t next = 1;
    return next++;
}

Renderer2D::Renderer2D() : _sequence(NextDrawSequence()) { Renderers().push_back(this); }

Renderer2D::~Renderer2D() { std::erase(Renderers(), this); }

const std::vector<Renderer2D*>& Renderer2D::All() { return Renderers(); }

SortingGroup::SortingGroup() : _sequence(NextDrawSequence()) { Groups().push_back(this); }

SortingGroup::~SortingGroup() { std::erase(Groups(), this); }

const std::vector<SortingGroup*>& SortingGroup::All() { return Groups(); }

}  // namespace Platform
