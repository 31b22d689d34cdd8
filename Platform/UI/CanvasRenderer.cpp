/*
 * Finds the canvases to draw and walks their trees, sending each visible graphic to the draw list.
 * DrawAll collects the sorted roots, then visits each tree with the group alpha set before the
 * graphic draws. EventSystem uses the same roots and the same walk for hit tests, so a change of
 * order here also changes what a touch hits.
 */
#include "Platform/UI/CanvasRenderer.h"

#include <algorithm>

#include "Platform/Graphics/DrawList.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"

namespace Platform::UI {

namespace {

void Visit(const Transform& node, const std::function<void(Graphic&)>& visit) {
    const GameObject& object = node.gameObject();
    // Checking only the node's own flag is enough, because the walk never goes below an inactive
    // parent.
    if (!object.activeSelf() || object.destroyRequested()) return;
    for (const auto& component : object.components()) {
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->enabled()) visit(*graphic);
    }
    for (const Transform* child : node.children()) Visit(*child, visit);
}

}  // namespace

std::vector<Canvas*> CanvasRenderer::RootCanvases() {
    std::vector<Canvas*> roots;
    CollectRootCanvases(roots);
    return roots;
}

void CanvasRenderer::CollectRootCanvases(std::vector<Canvas*>& roots) {
    roots.clear();
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->isActiveAndEnabled()) continue;
        bool nested = false;
        // Any Canvas above counts, even a disabled one. A nested canvas is not a root: its
        // graphics are visited in the walk of the canvas above, and its own sorting order has no
        // effect.
        for (const Transform* t = canvas->transform().parent(); t && !nested; t = t->parent()) {
            nested = t->gameObject().GetComponent<Canvas>() != nullptr;
        }
        if (!nested) roots.push_back(canvas);
    }
    // A handful of canvases: an insertion sort keeps their order stable without the temporary
    // buffer a library stable sort allocates every frame.
    const auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->creationSequence() < b->creationSequence();
    };
    // Each canvas moves left while it belongs before its neighbour: orders 5, 0, 2 become 0, 5, 2
    // and then 0, 2, 5.
    for (std::size_t i = 1; i < roots.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    }
}

void CanvasRenderer::ForEachGraphic(const Canvas& canvas, const std::function<void(Graphic&)>& visit) {
    Visit(canvas.transform(), visit);
}

void CanvasRenderer::DrawAll(DrawList& list, GlyphCache& glyphs) {
    UIDrawContext context(list, glyphs, static_cast<float>(Screen::height()));
    // Kept across frames: the list of roots is rebuilt every frame without allocating.
    static thread_local std::vector<Canvas*> roots;
    CollectRootCanvases(roots);
    for (Canvas* canvas : roots) {
        ForEachGraphic(*canvas, [&](Graphic& graphic) {
            const float alpha = AlphaGroup::EffectOn(graphic.gameObject()).alpha;
            // Fully faded graphics add nothing to the draw list, though hit tests can still find
            // them.
            if (alpha <= 0.0f) return;
            context.SetGroupAlpha(alpha);
            graphic.DrawUI(context);
        });
    }
}

}  // namespace Platform::UI
