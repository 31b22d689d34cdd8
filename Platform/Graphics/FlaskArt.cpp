/*
 * Builds the object tree of one flask, hanging down from an origin at the mouth, and lets a caller
 * recolour and resize its liquid parts afterwards. BuildFlaskArt works out the inside measures
 * first, because the mask, the liquid and the marks are laid out from them. The liquid sprites,
 * the glow and the question marks start with zero alpha, so a new flask looks empty. The returned
 * FlaskArt holds plain pointers to the components, so copies of it refer to the same flask.
 */
#include "Platform/Graphics/FlaskArt.h"

#include <cassert>

#include "Platform/Core/Text.h"
#include "Platform/Graphics/LiquidStack.h"
#include "Platform/Graphics/ParticleBurst.h"
#include "Platform/Graphics/ProceduralTextures.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

namespace {

SpriteRenderer* AddSprite(const char* name, Transform& parent, SpritePtr sprite, Color color, int order, Vec2 position) {
    GameObject* object = GameObject::Create(name, &parent);
    object->transform().SetLocalPosition({position.x, position.y, 0.0f});
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetColor(color);
    renderer->SetSortingOrder(order);
    return renderer;
}

}  // namespace

void FlaskArt::SetPart(int index, Color color, float share) const {
    assert(index >= 0 && index < static_cast<int>(parts.size()) && "FlaskArt::SetPart: no such part");
    SpriteRenderer* part = parts[static_cast<std::size_t>(index)];
    part->SetColor(color);
    const Vec3 s = part->transform().localScale();
    // The part's sprite is as tall as the whole inside and stands on its bottom edge, so the share
    // is the y scale itself: 0.25 of the default 0.952 gives 0.238 units. The part is not moved,
    // so setting shares alone does not stack the parts.
    part->transform().SetLocalScale({s.x, share, s.z});
}

FlaskArt BuildFlaskArt(const char* name, Transform* parent, const FlaskArtStyle& style) {
    FlaskArt art;
    art.root = GameObject::Create(name, parent);
    art.sortingGroup = art.root->AddComponent<SortingGroup>();
    art.sortingGroup->SetSortingOrder(100);
    art.collider = art.root->AddComponent<BoxCollider2D>();
    // With the default style the box is 0.38 x 1.12, reaching 0.04 past each side and 0.06 past
    // the mouth and the bottom.
    art.collider->SetSize({style.width + 0.08f, style.height + 0.12f});
    art.collider->SetOffset({0.0f, -style.height * 0.5f});

    GameObject* pivot = GameObject::Create("pivot", &art.root->transform());
    art.pivot = &pivot->transform();

    const float w = style.width;
    const float h = style.height;
    const float bottom = -h;
    // The default style gives an inside 0.264 wide and 0.952 high, from y = -0.982 up to y =
    // -0.03.
    art.insideWidth = w - 2.0f * style.wall;
    art.insideHeight = h - style.wall - 0.03f;  // the top sits a little under the rim
    art.insideBottom = bottom + style.wall;

    // Glow: twice the flask's size, soft to the edge.
    art.glow = AddSprite("glow", *art.pivot, Sprite::FromTexture(ProceduralTextures::SoftGlow(), 256.0f / (w * 3.2f)),
                         Color(1, 1, 1, 0), -30, {0.0f, -h * 0.5f});
    // Taking the sprite as a square 3.2 flask widths across, this stretches it to 1.7 flask
    // heights, a factor of about 1.77 for the default style.
    art.glow->transform().SetLocalScale({1.0f, (h * 1.7f) / (w * 3.2f), 1.0f});
    // The glow is hidden twice, by this and by its zero alpha, so showing it takes both enabling
    // it and giving it a colour.
    art.glow->SetEnabled(false);

    art.background = AddSprite("background", *art.pivot,
                               Sprite::Tube({w - style.wall, h - style.wall * 0.5f}, (w - style.wall) * 0.5f, {0.5f, 0.0f})
                                   ->WithGradient(Color(1, 1, 1, 1), Color(0.7f, 0.75f, 1.0f, 0.85f)),
                               style.body, -20, {0.0f, bottom + style.wall * 0.5f});
    art.background->SetAntialiased(false);  // its edge lies under the glass

    GameObject* maskObject = GameObject::Create("mask", art.pivot);
    // The liquid container gets this same position, and a part at scale 1 is as tall as the mask,
    // so in an upright flask a full share ends exactly at the mask's top.
    maskObject->transform().SetLocalPosition({0.0f, art.insideBottom, 0.0f});
    art.mask = maskObject->AddComponent<SpriteMask>();
    art.mask->SetSprite(Sprite::Tube({art.insideWidth, art.insideHeight}, art.insideWidth * 0.5f, {0.5f, 0.0f}));
    // The range holds a single order, the one shared by the parts, the meniscus and the skirt.
    // Giving one of them another order would put it outside this mask's range.
    art.mask->SetFrontSortingOrder(style.liquidOrder);
    art.mask->SetBackSortingOrder(style.liquidOrder - 1);

    GameObject* liquid = GameObject::Create("liquid", art.pivot);
    liquid->transform().SetLocalPosition({0.0f, art.insideBottom, 0.0f});
    art.liquid = liquid->AddComponent<LiquidStack>();
    // As wide as the flask is long: the mask trims the sides, so even a flask lying on its side
    // stays filled from wall to wall and from its bottom to its mouth.
    const float liquidWidth = 2.2f * h;
    // All parts share this sprite; their colour and height are set on each renderer and transform.
    const SpritePtr partSprite = Sprite::Rectangle({liquidWidth, art.insideHeight}, {0.5f, 0.0f});
    for (int i = 0; i < style.parts; ++i) {
        SpriteRenderer* part = AddSprite("part", liquid->transform(), partSprite, Color(1, 1, 1, 0), style.liquidOrder, {0, 0});
        part->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
        part->SetAntialiased(false);
        part->transform().SetLocalScale({1.0f, 0.0f, 1.0f});
        art.parts.push_back(part);
    }
    // Its sort order equals that of the parts, so the creation sequence decides: made after them,
    // it draws over them. Creating it before the loop would put it underneath.
    art.meniscus = AddSprite("meniscus", liquid->transform(), Sprite::Rectangle({liquidWidth, 0.022f}, {0.5f, 1.0f}),
                             Color(1, 1, 1, 0), style.liquidOrder, {0, 0});
    art.meniscus->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    art.meniscus->SetAntialiased(false);
    // Hangs from its top edge, as deep as the inside is wide, so it starts out below the line the
    // parts stand on, where an upright flask's mask hides it.
    art.skirt = AddSprite("skirt", liquid->transform(), Sprite::Rectangle({liquidWidth, art.insideWidth}, {0.5f, 1.0f}),
                          Color(1, 1, 1, 0), style.liquidOrder, {0, 0});
    art.skirt->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    art.skirt->SetAntialiased(false);
    art.liquid->SetSkirt(art.skirt);
    // Must come after the loop above, which fills the list of parts.
    art.liquid->SetParts(art.parts, art.insideHeight);
    art.liquid->SetMeniscus(art.meniscus);

    // Uses the same tube size and end radius as the background, so the wall covers the
    // background's hard edge.
    art.glass = AddSprite("glass", *art.pivot, Sprite::TubeOutline({w - style.wall, h - style.wall * 0.5f}, (w - style.wall) * 0.5f,
                                                                   style.wall, {0.5f, 0.0f})
                                                   ->WithGradient(Color(1, 1, 1, 1), Color(1, 1, 1, 0.75f)),
                          style.glass, 60, {0.0f, bottom + style.wall * 0.25f});
    art.rim = AddSprite("rim", *art.pivot, Sprite::RoundedRectangle({w + 0.035f, 0.034f}, 0.017f), style.rim, 62,
                        {0.0f, -0.005f});
    art.highlight = AddSprite("highlight", *art.pivot,
                              Sprite::Capsule({0.026f, h * 0.62f})->WithGradient(Color(1, 1, 1, 0.15f), Color(1, 1, 1, 1)),
                              style.highlight, 61, {-w * 0.27f, -h * 0.42f});

    GameObject* marks = GameObject::Create("marks", art.pivot);
    // The default slot is 0.238 high, which centres mark 0 at y = -0.863 and mark 3 at -0.149. The
    // marks hang from the pivot and not from the liquid, so they tilt with the glass and ignore
    // the parts' shares.
    const float slot = art.insideHeight / static_cast<float>(style.parts);
    for (int i = 0; i < style.parts; ++i) {
        GameObject* mark = GameObject::Create(Format("mark{0}", i), &marks->transform());
        mark->transform().SetLocalPosition({0.0f, art.insideBottom + slot * (static_cast<float>(i) + 0.5f), 0.0f});
        auto* group = mark->AddComponent<SortingGroup>();
        // By default this is 7, above the liquid and below the glass at 60; a liquidOrder of 54 or
        // more would bring the marks level with the glass or over it.
        group->SetSortingOrder(style.liquidOrder + 6);
        auto* label = mark->AddComponent<TextLabel>();
        label->SetText("?");
        label->SetFontSize(slot * 0.62f);
        label->SetColor(Color(1, 1, 1, 0));
        art.questionMarks.push_back(label);
        art.questionMarkGroups.push_back(group);
    }

    GameObject* burst = GameObject::Create("burst", art.pivot);
    burst->transform().SetLocalPosition({0.0f, -0.05f, 0.0f});
    art.burst = burst->AddComponent<ParticleBurst>();
    // Above the glass, highlight and rim at 60 to 62, so the particles draw over them.
    art.burst->SetSortingOrder(70);
    art.burst->SetAdditive(true);
    // This has to be a reference: the values below are written straight into the component, and a
    // copy would lose them.
    ParticleSettings& particles = art.burst->settings();
    particles.count = 44;
    particles.direction = 90.0f;
    particles.spread = 150.0f;
    particles.speedMin = 1.2f;
    particles.speedMax = 3.2f;
    particles.gravity = -6.0f;
    particles.sizeMin = 0.08f;
    particles.sizeMax = 0.22f;
    particles.emitRadius = w * 0.3f;
    return art;
}

}  // namespace Platform
