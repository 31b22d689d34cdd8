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
    if (!object.activeSelf() || object.destroyRequested()) return;
    for (const auto& component : object.components()) {
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->enabled()) visit(*graphic);
    }
    for (const Transform* child : node.children()) Visit(*child, visit);
}

}  // namespace

std::vector<Canvas*> CanvasRenderer::RootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->isActiveAndEnabled()) continue;
        bool nested = false;
        for (const Transform* t = canvas->transform().parent(); t && !nested; t = t->parent()) {
            nested = t->gameObject().GetComponent<Canvas>() != nullptr;
        }
        if (!nested) roots.push_back(canvas);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->creationSequence() < b->creationSequence();
    });
    return roots;
}

void CanvasRenderer::ForEachGraphic(const Canvas& canvas, const std::function<void(Graphic&)>& visit) {
    Visit(canvas.transform(), visit);
}

void CanvasRenderer::DrawAll(DrawList& list, GlyphCache& glyphs) {
    UIDrawContext context(list, glyphs, static_cast<float>(Screen::height()));
    for (Canvas* canvas : RootCanvases()) {
        ForEachGraphic(*canvas, [&](Graphic& graphic) {
            const float alpha = AlphaGroup::EffectOn(graphic.gameObject()).alpha;
            if (alpha <= 0.0f) return;
            context.SetGroupAlpha(alpha);
            graphic.DrawUI(context);
        });
    }
}

}  // namespace Platform::UI
