#include "Scripts/Art/ColourMarks.h"

#include <algorithm>
#include <cmath>

#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Scripts/Art/ColourMarkArt.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/FillBehaviour.h"
#include "Scripts/Flask.h"
#include "Scripts/Liquid.h"
#include "Scripts/UI/GameSettings.h"

using namespace Platform;

namespace {

// A part shorter than this (in the flask's units) is a sliver on its way in or out: no room for a mark.
constexpr float kMinPartHeightForMark = 0.6f * ColourMarkArt::kMarkSize;
// Degrees. Wider than a refused pour's wobble, so the marks stay on through it; a pour's tilt
// passes it within its first frames.
constexpr float kMaxTiltForMarks = Flask::kRefusalWobbleDegrees + 1.0f;
// The stream's mark hangs this far below the pouring mouth, once the stream is long enough.
constexpr float kStreamMarkBelowTop = 0.16f;

bool Close(Color a, Color b) {
    const Color d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-6f;
}

void Show(SpriteRenderer& p_mark, E_FillColor p_color) {
    p_mark.SetSprite(ColourMarkArt::SpriteFor(ColourMarkArt::SymbolFor(p_color)));
    p_mark.SetColor(Color::White());
}

void Hide(SpriteRenderer& p_mark) { p_mark.SetColor(Color::Clear()); }

// Sets a transform's world scale to p_scale (uniform), whatever its parents' scales are.
void SetWorldScale(Transform& p_transform, float p_scale) {
    const Transform* parent = p_transform.parent();
    const Vec3 s = parent ? parent->lossyScale() : Vec3::One();
    auto inverse = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 0.0f; };
    p_transform.SetLocalScale({p_scale * inverse(s.x), p_scale * inverse(s.y), 1});
}

}  // namespace

E_FillColor ColourMarks::ColourOf(Color p_drawn) {
    if (p_drawn.a <= 0.0f) return E_FillColor::none;
    for (int c = 1; c <= kFillColorCount; ++c) {
        const auto color = static_cast<E_FillColor>(c);
        if (Close(p_drawn, LocalDatabase::GetFillColorValue(color))) return color;
    }
    return E_FillColor::none;
}

void ColourMarks::LateUpdate() { Refresh(); }

void ColourMarks::Refresh() {
    const bool marksOn = GameSettings::ColourMarksOn();
    PlaceStreamMark(marksOn);
    Flask* owner = flask.get();
    Transform* body = liquidBody.get();
    if (!owner || !body) return;
    // The glass is the visual pivot: the flask's own origin moves off it while a pour shifts the
    // centre of its tilt, and the pivot also carries the glass's growth in and out.
    const Transform* pivot = owner->pivotParentTransform.get();
    const Transform& tube = pivot ? *pivot : owner->transform();
    const Vec3 mouth = tube.position();
    const Vec3 down = tube.TransformPoint({0, -1, 0}) - mouth;
    const float worldPerLocal = tube.lossyScale().y;
    float tilt = std::fmod(std::fabs(tube.rotationZ()), 360.0f);
    tilt = std::min(tilt, 360.0f - tilt);

    for (std::size_t i = 0; i < partMarks.size(); ++i) {
        SpriteRenderer* mark = partMarks[i].get();
        if (!mark) continue;
        SpriteRenderer* part = i < owner->fillParts.size() ? owner->fillParts[i].get() : nullptr;
        // A tilting glass's parts are cut by the mask into shapes whose middle is off the axis: its
        // marks rest while it pours (the stream carries the poured colour's mark) and return upright.
        const E_FillColor color = part && marksOn && tilt <= kMaxTiltForMarks ? ColourOf(part->color()) : E_FillColor::none;
        if (color == E_FillColor::none) {
            Hide(*mark);
            continue;
        }
        const float drawnHeight = part->transform().localScale().y;
        const float floor = FillBehaviour::kPartHeight * static_cast<float>(i);
        const float bottomY = body->TransformPoint({0, floor, 0}).y;
        const float topY = body->TransformPoint({0, floor + drawnHeight, 0}).y;
        if (worldPerLocal <= 0 || (topY - bottomY) / worldPerLocal < kMinPartHeightForMark || std::fabs(down.y) < 1e-4f) {
            Hide(*mark);
            continue;
        }
        // The part is a level band across the tube: its mark sits on the tube's axis at the band's middle.
        const float y = 0.5f * (bottomY + topY);
        const float t = (y - mouth.y) / down.y;
        Transform& markTransform = mark->transform();
        markTransform.SetPosition({mouth.x + t * down.x, y, markTransform.position().z});
        markTransform.SetRotationZ(0);
        Show(*mark, color);
    }
}

void ColourMarks::PlaceStreamMark(bool p_marksOn) {
    SpriteRenderer* mark = streamMark.get();
    Flask* owner = flask.get();
    if (!mark || !owner) return;
    Liquid* stream = owner->liquid.get();
    SpriteRenderer* column = stream ? stream->liquidRenderer.get() : nullptr;
    const E_FillColor color = p_marksOn && column && stream->gameObject().activeInHierarchy() ? ColourOf(column->color())
                                                                                              : E_FillColor::none;
    Transform* top = stream ? stream->topPivotTransform.get() : nullptr;
    Transform* bottom = stream ? stream->botPivotTransform.get() : nullptr;
    // Shown only while the column is fully out and not yet draining: then it runs from the mouth down.
    if (color == E_FillColor::none || !top || !bottom || top->localScale().y < 0.95f || bottom->localScale().y < 0.95f) {
        Hide(*mark);
        return;
    }
    const Vec3 from = stream->transform().position();
    const float length = from.y - bottom->position().y;
    const float worldPerLocal = owner->transform().lossyScale().y;
    if (length < 2.5f * kStreamMarkBelowTop * worldPerLocal) {
        Hide(*mark);
        return;
    }
    Transform& markTransform = mark->transform();
    markTransform.SetPosition({from.x, from.y - kStreamMarkBelowTop * worldPerLocal, markTransform.position().z});
    markTransform.SetRotationZ(0);
    SetWorldScale(markTransform, 0.8f * worldPerLocal);
    Show(*mark, color);
}
