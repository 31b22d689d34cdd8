/*
 * Lists live masks from constructor to destructor and turns a mask's sprite into a world-space
 * polygon on request, from the current transform.
 */
#include "Platform/Graphics/SpriteMask.h"

#include <algorithm>

#include "Platform/Core/Assert.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

namespace {
std::vector<SpriteMask*>& Masks() {
    return ContextValue<struct SpriteMaskLiveMasks, std::vector<SpriteMask*>>();
}
}  // namespace

SpriteMask::SpriteMask() { Masks().push_back(this); }

SpriteMask::~SpriteMask() { std::erase(Masks(), this); }

const std::vector<SpriteMask*>& SpriteMask::All() { return Masks(); }

void SpriteMask::SetSprite(SpritePtr sprite) {
    // Strokes leave fill() empty, so they would give no mask area. Null is allowed and clears the
    // mask.
    DECANT_ASSERT((!sprite || !sprite->isStroke()),
                  "SpriteMask::SetSprite: a mask needs a filled shape, not an outline");
    AssignVisible(*this, _sprite, std::move(sprite));
}

void SpriteMask::WorldPolygon(std::vector<Vec2>& out) const {
    out.clear();
    if (!_sprite) return;
    const Affine2 world = transform().LocalToWorld();
    for (Vec2 p : _sprite->fill()) out.push_back(world.Apply(p));
    // A mirroring transform reverses the winding, so it is set again after the points are placed.
    MakeCounterClockwise(out);
}

}  // namespace Platform
