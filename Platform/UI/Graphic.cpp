/*
 * Turns the shapes that graphics describe in local units into draw list calls, and runs the tint
 * fades that graphics share. Each drawing call maps its points through the caller's transform to
 * the screen, flips them to the draw list's y direction and converts colours to 8 bits. A fade is
 * a tween stored under an id unique to the graphic, so starting, replacing and destroying all find
 * the same one.
 */
#include "Platform/UI/Graphic.h"

#include "Platform/Core/Text.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

// `colors` needs at least one entry; when it is shorter than `local`, the remaining points reuse
// its last colour.
void UIDrawContext::FillConvex(const Affine2& toScreen, const std::vector<Vec2>& local, const std::vector<Color>& colors,
                               bool antialias) {
    _points.clear();
    _colors.clear();
    for (std::size_t i = 0; i < local.size(); ++i) {
        _points.push_back(ToPixel(toScreen.Apply(local[i])));
        const Color c = colors[std::min(i, colors.size() - 1)];
        _colors.push_back(ToRgba8(c.WithAlpha(c.a * _alpha)));
    }
    _list.FillConvex(_points.data(), _colors.data(), static_cast<int>(_points.size()), antialias);
}

// The two edges are paired by index over the length of `left`, so `right` must be at least as
// long.
void UIDrawContext::Stroke(const Affine2& toScreen, const std::vector<Vec2>& left, const std::vector<Vec2>& right,
                           const std::vector<Color>& leftColors, const std::vector<Color>& rightColors, bool antialias) {
    _points.clear();
    _right.clear();
    _colors.clear();
    _rightColors.clear();
    for (std::size_t i = 0; i < left.size(); ++i) {
        _points.push_back(ToPixel(toScreen.Apply(left[i])));
        _right.push_back(ToPixel(toScreen.Apply(right[i])));
        const Color a = leftColors[std::min(i, leftColors.size() - 1)];
        const Color b = rightColors[std::min(i, rightColors.size() - 1)];
        _colors.push_back(ToRgba8(a.WithAlpha(a.a * _alpha)));
        _rightColors.push_back(ToRgba8(b.WithAlpha(b.a * _alpha)));
    }
    _list.Stroke(_points.data(), _right.data(), _colors.data(), _rightColors.data(), static_cast<int>(_points.size()),
                 false, antialias);
}

void UIDrawContext::TexturedQuad(TextureId texture, const Affine2& toScreen, const Vec2 corners[4], const Vec2 uvs[4],
                                 Color color, BlendMode blend) {
    RenderVertex vertices[4];
    const Rgba8 c = ToRgba8(color.WithAlpha(color.a * _alpha));
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = ToPixel(toScreen.Apply(corners[i]));
        vertices[i] = RenderVertex{p.x, p.y, c, uvs[i].x, uvs[i].y};
    }
    _list.Polygon(texture, blend, vertices, 4);
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::DrawColor(const UIDrawContext& context) const {
    return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a * context.groupAlpha()};
}

std::string Graphic::FadeId() const { return Format("UIGraphicCrossFade_{0}", GetInstanceID()); }

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    Tweens::Kill(FadeId());
    // Without useAlpha the target takes the tint's present alpha, so just red, green and blue
    // move.
    if (!useAlpha) target.a = _tint.a;
    // The kill above matters here too: a fade still running would overwrite the tint set at once.
    if (duration <= 0.0f) {
        SetTint(target);
        return;
    }
    Tween::To(*this, [this] { return _tint; }, [this](Color c) { SetTint(c); }, target, duration)
        .SetEase(Ease::Linear)
        .SetUpdate(ignoreTimeScale)
        .SetId(FadeId());
}

// Shares the fade id with CrossFadeColor, so it also stops a running colour fade, aiming at the
// red, green and blue the tint has at this call.
void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(_tint.WithAlpha(alpha), duration, ignoreTimeScale, true);
}

// The tween's callbacks hold `this`, so it must not outlive the graphic.
void Graphic::OnDestroy() { Tweens::Kill(FadeId()); }

}  // namespace Platform::UI
