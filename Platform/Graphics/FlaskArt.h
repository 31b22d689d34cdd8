// The procedural art of one flask, built as a tree of objects the game's flask drives:
//
//   root (the flask object: its slot; origin at the mouth, body hanging one unit below)
//   +- sorting group on the root, a box collider covering the glass
//   +- pivot (the visual part that moves in and out and tilts with the root)
//      +- glow         soft light behind the glass (hidden until lifted or completed)
//      +- background   the faint dark glass body behind the liquid
//      +- mask         the inside of the glass; liquid is visible inside it only
//      +- liquid       upright container at the inside's bottom (a LiquidStack): parts 0..n-1,
//                      bottom first, each as tall as the inside at scale 1, the meniscus and
//                      the skirt under the first part
//      +- glass        the wall (a tube outline), the rim at the mouth, one highlight stripe
//      +- marks        a "?" per part for hidden colours, each with its own sorting group
//      +- burst        particles for completion, at the mouth
//
// Orders inside the flask's group: glow -30, background -20, liquid and mask range from the
// caller (parts at `liquidOrder`, mask (liquidOrder - 1, liquidOrder]), glass 60..62, marks
// above the parts. The look follows the game's style: clear glass, a bright rim, one soft stripe,
// liquid filling the inside width with no gaps between parts.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"

namespace Platform {

class BoxCollider2D;
class GameObject;
class LiquidStack;
class ParticleBurst;
class SortingGroup;
class SpriteMask;
class SpriteRenderer;
class TextLabel;
class Transform;

struct FlaskArtStyle {
    float width = 0.30f;   // outer width, local units
    float height = 1.0f;   // mouth to the bottom of the glass
    float wall = 0.018f;
    int parts = 4;
    int liquidOrder = 1;
    Color glass = Color(0.86f, 0.93f, 1.0f, 0.62f);
    Color rim = Color(1.0f, 1.0f, 1.0f, 0.92f);
    Color body = Color(0.02f, 0.03f, 0.10f, 0.55f);
    Color highlight = Color(1.0f, 1.0f, 1.0f, 0.30f);
};

struct FlaskArt {
    GameObject* root = nullptr;
    SortingGroup* sortingGroup = nullptr;
    BoxCollider2D* collider = nullptr;
    Transform* pivot = nullptr;
    SpriteRenderer* glow = nullptr;
    SpriteRenderer* background = nullptr;
    SpriteMask* mask = nullptr;
    LiquidStack* liquid = nullptr;
    std::vector<SpriteRenderer*> parts;
    SpriteRenderer* meniscus = nullptr;
    SpriteRenderer* skirt = nullptr;
    SpriteRenderer* glass = nullptr;
    SpriteRenderer* rim = nullptr;
    SpriteRenderer* highlight = nullptr;
    std::vector<TextLabel*> questionMarks;
    std::vector<SortingGroup*> questionMarkGroups;
    ParticleBurst* burst = nullptr;
    float insideWidth = 0.0f;
    float insideHeight = 0.0f;
    float insideBottom = 0.0f;  // local y of the inside's bottom (negative: below the mouth)

    // Sets each part's colour and height as a share of the whole inside (0.25 a full slot).
    void SetPart(int index, Color color, float share) const;
};

FlaskArt BuildFlaskArt(const char* name, Transform* parent, const FlaskArtStyle& style = {});

}  // namespace Platform
