// A sprite mask: a convex shape (its sprite's fill outline, placed by its transform) inside which
// masked renderers are visible. It affects the renderers that sit in the same innermost sorting
// group as the mask (or, like it, in none), that ask to be visible inside a mask, and whose sorting
// order lies in (backSortingOrder, frontSortingOrder]; with the custom range off it affects every
// such renderer whatever its order. Several masks over one renderer show it inside each of them.
#pragma once

#include <vector>

#include "Platform/Graphics/Sprite.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform {

class SpriteMask final : public Component {
public:
    SpriteMask();
    ~SpriteMask() override;

    const SpritePtr& sprite() const { return _sprite; }
    // The sprite must be a filled shape (not an outline); its outline is the mask.
    void SetSprite(SpritePtr sprite);

    int frontSortingOrder() const { return _front; }
    int backSortingOrder() const { return _back; }
    void SetFrontSortingOrder(int order) { AssignVisible(*this, _front, order); }
    void SetBackSortingOrder(int order) { AssignVisible(*this, _back, order); }
    bool isCustomRangeActive() const { return _customRange; }
    void SetCustomRangeActive(bool active) { AssignVisible(*this, _customRange, active); }

    bool Covers(int sortingOrder) const {
        return !_customRange || (sortingOrder > _back && sortingOrder <= _front);
    }
    // The mask's outline in world space, counter-clockwise.
    void WorldPolygon(std::vector<Vec2>& out) const;

    static const std::vector<SpriteMask*>& All();

private:
    SpritePtr _sprite;
    int _front = 1;
    int _back = 0;
    bool _customRange = true;
};

}  // namespace Platform
