// Keeps a flask's liquid parts stacked: every late update it places each part (bottom first) on
// top of the one below, by the parts' current vertical scales, so that whatever drives the scales
// (the fill step of a flask) only has to set heights. A part's sprite is as tall as the flask's
// whole inside, so a vertical scale of 0.25 is a quarter of the flask. The optional meniscus, a
// thin lighter band, sits on the highest part that has any height, in a lighter shade of its
// colour, and hides when the flask is empty. The optional skirt extends the first part downwards.
#pragma once

#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

namespace Platform {

class SpriteRenderer;

class LiquidStack final : public Component {
public:
    void SetParts(std::vector<SpriteRenderer*> parts, float fullHeight);
    void SetMeniscus(SpriteRenderer* meniscus, float lighten = 0.35f);
    // A band below the first part in its colour, so that a tilted flask's lowest corner, which
    // lies below the container's origin, is filled too (the mask trims it).
    void SetSkirt(SpriteRenderer* skirt);
    const std::vector<Handle<SpriteRenderer>>& parts() const { return _parts; }
    float fullHeight() const { return _fullHeight; }

    // Places the parts now (LateUpdate does this every frame).
    void Layout();

protected:
    void LateUpdate() override { Layout(); }

private:
    std::vector<Handle<SpriteRenderer>> _parts;
    Handle<SpriteRenderer> _meniscus;
    Handle<SpriteRenderer> _skirt;
    float _fullHeight = 1.0f;
    float _lighten = 0.35f;
};

}  // namespace Platform
