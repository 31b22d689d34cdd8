/*
 * Layout() walks the parts from the bottom up, adding their heights, and notes the highest visible
 * one. The skirt then copies the first part and the meniscus the top one. Parts are held through
 * handles, and one that yields null is skipped, so those above move down.
 */
#include "Platform/Graphics/LiquidStack.h"

#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

void LiquidStack::SetParts(std::vector<SpriteRenderer*> parts, float fullHeight) {
    _parts.clear();
    for (SpriteRenderer* part : parts) _parts.emplace_back(part);
    _fullHeight = fullHeight;
}

void LiquidStack::SetMeniscus(SpriteRenderer* meniscus, float lighten) {
    _meniscus = meniscus;
    _lighten = lighten;
}

void LiquidStack::SetSkirt(SpriteRenderer* skirt) { _skirt = skirt; }

void LiquidStack::Layout() {
    float y = 0.0f;
    SpriteRenderer* top = nullptr;
    for (const Handle<SpriteRenderer>& handle : _parts) {
        SpriteRenderer* part = handle.get();
        if (!part) continue;
        Transform& t = part->transform();
        const Vec3 p = t.localPosition();
        t.SetLocalPosition({p.x, y, p.z});
        // With a full height of 2, a scale of 0.25 gives 0.5. A transparent part still takes up
        // its height but cannot become `top`.
        const float height = t.localScale().y * _fullHeight;
        if (height > 1e-4f && part->color().a > 0.0f) top = part;
        y += height;
    }
    if (SpriteRenderer* skirt = _skirt.get()) {
        SpriteRenderer* first = _parts.empty() ? nullptr : _parts.front().get();
        const bool show = first && first->transform().localScale().y > 1e-4f && first->color().a > 0.0f;
        skirt->SetEnabled(show);
        if (show) {
            skirt->SetColor(first->color());
            skirt->SetSortingOrder(first->sortingOrder());
        }
    }
    SpriteRenderer* meniscus = _meniscus.get();
    if (!meniscus) return;
    if (!top) {
        meniscus->SetEnabled(false);
        return;
    }
    meniscus->SetEnabled(true);
    Transform& topTransform = top->transform();
    // Reads the position set in the loop above, so the parts must be placed first.
    const float surface = topTransform.localPosition().y + topTransform.localScale().y * _fullHeight;
    const Vec3 p = meniscus->transform().localPosition();
    meniscus->transform().SetLocalPosition({p.x, surface, p.z});
    const Color c = top->color();
    // Moves each channel towards white and keeps alpha: at 0.35, a channel of 0.2 becomes 0.2 +
    // 0.8 * 0.35 = 0.48.
    meniscus->SetColor(Color{Lerp(c.r, 1.0f, _lighten), Lerp(c.g, 1.0f, _lighten), Lerp(c.b, 1.0f, _lighten), c.a});
    meniscus->SetSortingOrder(top->sortingOrder());
}

}  // namespace Platform
