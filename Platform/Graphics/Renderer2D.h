// The base of everything drawn in the world (sprites, text labels, particle bursts): a sorting
// order and how the renderer meets sprite masks.
//
// Draw order: renderers are sorted as the tree of sorting groups they sit in. At each level the
// sort key is the sorting order, then the distance along the view axis (greater z first), then
// creation order; a renderer inside a sorting group (SortingGroup.h) is drawn together with the
// rest of that group, at the group's place among its own siblings.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform {

class WorldDrawContext;

enum class SpriteMaskInteraction { None, VisibleInsideMask };

class Renderer2D : public Component {
public:
    Renderer2D();
    ~Renderer2D() override;

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { AssignVisible(*this, _sortingOrder, order); }
    SpriteMaskInteraction maskInteraction() const { return _maskInteraction; }
    void SetMaskInteraction(SpriteMaskInteraction interaction) { AssignVisible(*this, _maskInteraction, interaction); }
    std::uint64_t creationSequence() const { return _sequence; }

    // Emits this renderer's triangles; the context applies masks and the camera.
    virtual void Draw(WorldDrawContext& context) = 0;

    // Every renderer that exists, in creation order (enabled or not).
    static const std::vector<Renderer2D*>& All();

private:
    int _sortingOrder = 0;
    SpriteMaskInteraction _maskInteraction = SpriteMaskInteraction::None;
    std::uint64_t _sequence;
};

}  // namespace Platform
