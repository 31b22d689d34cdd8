// Draws the canvases over the world: root canvases in ascending sorting order (then creation
// order), each one's elements depth first in hierarchy order, so later siblings and children draw
// on top. Inactive objects and disabled graphics are skipped; alpha groups fade what is below them.
#pragma once

#include <functional>
#include <vector>

namespace Platform {
class DrawList;
class GlyphCache;
}

namespace Platform::UI {

class Canvas;
class Graphic;

class CanvasRenderer {
public:
    static void DrawAll(DrawList& list, GlyphCache& glyphs);

    // Root canvases (no canvas above them) that are active, in drawing order.
    static std::vector<Canvas*> RootCanvases();
    // The same into a list the caller keeps (no allocation once it has grown).
    static void CollectRootCanvases(std::vector<Canvas*>& roots);
    // The canvas's enabled graphics in drawing order.
    static void ForEachGraphic(const Canvas& canvas, const std::function<void(Graphic&)>& visit);
};

}  // namespace Platform::UI
