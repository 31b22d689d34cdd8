// The base of drawable UI elements (images, labels, particle bursts): a colour, a tint that state
// transitions cross-fade (the drawn colour is colour x tint), and whether the element is a touch
// target. Drawing goes through a UIDrawContext in screen space, with the alpha of the groups
// above the element applied.
#pragma once

#include <string>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Graphics/DrawList.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {
class GlyphCache;
class Sprite;
}

namespace Platform::UI {

class RectTransform;

class UIDrawContext {
public:
    UIDrawContext(DrawList& list, GlyphCache& glyphs, float screenHeight)
        : _list(list), _glyphs(glyphs), _screenHeight(screenHeight) {}

    DrawList& drawList() { return _list; }
    GlyphCache& glyphs() { return _glyphs; }
    RenderBackend& backend() { return _list.backend(); }
    float groupAlpha() const { return _alpha; }
    void SetGroupAlpha(float alpha) { _alpha = alpha; }

    Vec2 ToPixel(Vec2 screen) const { return {screen.x, _screenHeight - screen.y}; }
    // A convex polygon in local units mapped to the screen, with a colour per point.
    void FillConvex(const Affine2& toScreen, const std::vector<Vec2>& local, const std::vector<Color>& colors,
                    bool antialias = true);
    void Stroke(const Affine2& toScreen, const std::vector<Vec2>& left, const std::vector<Vec2>& right,
                const std::vector<Color>& leftColors, const std::vector<Color>& rightColors, bool antialias = true);
    // A textured quad from four local corners (counter-clockwise from bottom left).
    void TexturedQuad(TextureId texture, const Affine2& toScreen, const Vec2 corners[4], const Vec2 uvs[4], Color color,
                      BlendMode blend = BlendMode::Alpha);

private:
    DrawList& _list;
    GlyphCache& _glyphs;
    float _screenHeight;
    float _alpha = 1.0f;
    // Scratch buffers shared by every context of the drawing thread: a context lives for one
    // frame, and buffers of its own would be allocated again every frame.
    static inline thread_local std::vector<Vec2> _points, _right;
    static inline thread_local std::vector<Rgba8> _colors, _rightColors;
};

class Graphic : public Component {
public:
    Color color() const { return _color; }
    void SetColor(Color color) { AssignVisible(*this, _color, color); }
    void SetAlpha(float alpha) { AssignVisible(*this, _color.a, alpha); }
    Color tint() const { return _tint; }
    void SetTint(Color tint) { AssignVisible(*this, _tint, tint); }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

    // Fades the tint to `target` (alpha too when useAlpha) over `duration`; 0 sets it at once.
    // A new fade replaces a running one.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    RectTransform* rectTransform() const;
    virtual void DrawUI(UIDrawContext& context) = 0;

protected:
    void OnDestroy() override;
    Color DrawColor(const UIDrawContext& context) const;

private:
    std::string FadeId() const;

    Color _color = Color::White();
    Color _tint = Color::White();
    bool _raycastTarget = true;
};

}  // namespace Platform::UI
