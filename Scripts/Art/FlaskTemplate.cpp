/*
 * Builds the whole object tree of one flask in code and stores handles to its pieces on the Flask
 * component. The root carries the sorting group, collider and pour sound; a pivot below it carries
 * the background, effects, mask, liquid, glass, marks and stopper, while the stream hangs from the
 * root beside the pivot. Sizes come from FlaskGeometry and the fill curves from the pour-angle
 * table, so the drawn glass, the mask and the liquid agree. The order of building matters: later
 * steps read handles set by earlier ones, and LateUpdate calls follow the order of creation.
 */
#include "Scripts/Art/FlaskTemplate.h"

#include <string>

#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/ParticleBurst.h"
#include "Platform/Graphics/ProceduralTextures.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/Sprite.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Scripts/Art/ColourMarkArt.h"
#include "Scripts/Art/ColourMarks.h"
#include "Scripts/Art/FlaskDecor.h"
#include "Scripts/Art/FlaskGeometry.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/FillBehaviour.h"
#include "Scripts/Flask.h"
#include "Scripts/Liquid.h"


using namespace Platform;

namespace {

// Drawing orders inside the flask's sorting group. The liquid parts take the flask's drawing
// index + 1 (up to 19), or 16 - 2i while pouring; the glass stays above all of them.
constexpr int kBackgroundOrder = -20;
constexpr int kGlowOrder = -10;
// The gaps between these orders hold the offsets added below: the glass uses 40 and 41, the rim 42
// and 43, the stopper 46 to 48. The question marks and colour marks stay under 40, so the glass is
// drawn over them.
constexpr int kGlassOrder = 40;
constexpr int kRimOrder = 42;
constexpr int kStopperOrder = 46;
constexpr int kBurstOrder = 60;
constexpr int kStreamOrder = 150;
constexpr int kPartsCount = 4;

const Color kBackgroundColor = Color::FromBytes(10, 12, 40, 125);
const Color kWallColor = Color::FromBytes(214, 232, 255, 150);
const Color kRimColor = Color::FromBytes(236, 246, 255, 230);
const Color kCorkColor = Color::FromBytes(196, 146, 92, 255);
const Color kCorkShadeColor = Color::FromBytes(150, 104, 62, 255);
const Color kCorkLightColor = Color::FromBytes(236, 196, 142, 255);

// Derived on the first call and kept for every later flask, because the derivation searches for
// the liquid's surface in 60 halving steps for each tilt up to the full flask's pour angle. A
// change to the table after that first call has no effect.
const FlaskCurves& Curves() {
    static const FlaskCurves curves = DeriveFlaskCurves(LocalDatabase::FillFallRotationPoints4);
    return curves;
}

GameObject* Child(const std::string& name, Transform& parent, Vec3 position = {}) {
    GameObject* object = GameObject::Create(name, &parent);
    object->transform().SetLocalPosition(position);
    return object;
}

// The sprite is taken by value, so a caller can hand the same one to several renderers, as the
// liquid parts and bubbles do, and still hold it afterwards.
SpriteRenderer* AddSprite(GameObject& object, SpritePtr sprite, Color color, int order) {
    auto* renderer = object.AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetColor(color);
    renderer->SetSortingOrder(order);
    return renderer;
}

void BuildGlass(Transform& pivot) {
    // 0.011 is half of the wall's 0.022 stroke, so the outline runs half a stroke outside the
    // interior: 0.12 + 0.011 = 0.131.
    const float wallHalf = FlaskGeometry::kInnerHalfWidth + 0.011f;
    GameObject* glass = Child("Glass", pivot);
    // The wall: a stroke around the inside, open at the mouth.
    const float wallHeight = FlaskGeometry::kInnerDepth + 0.011f;
    AddSprite(*glass, Sprite::TubeOutline({2 * wallHalf, wallHeight}, wallHalf, 0.022f, {0.5f, 1.0f}), kWallColor,
              kGlassOrder);
    // A soft inner sheen along the wall, brighter on the lit side.
    GameObject* sheen = Child("Sheen", glass->transform());
    // Width and radius shrink together, to 0.232 and 0.116, so the radius stays half the width and
    // the bottom remains a half circle like the wall's.
    AddSprite(*sheen, Sprite::TubeOutline({2 * wallHalf - 0.03f, wallHeight - 0.02f}, wallHalf - 0.015f, 0.012f, {0.5f, 1.0f}),
              Color(1, 1, 1, 0.10f), kGlassOrder);
    // One highlight stripe down the left side.
    GameObject* stripe = Child("Highlight", glass->transform(), {-0.078f, -0.43f, 0});
    AddSprite(*stripe,
              Sprite::Capsule({0.024f, 0.62f})->WithGradient(Color(1, 1, 1, 0.05f), Color(1, 1, 1, 1)),
              Color(1, 1, 1, 0.30f), kGlassOrder + 1);
    GameObject* glint = Child("Glint", glass->transform(), {-0.078f, -0.83f, 0});
    AddSprite(*glint, Sprite::Circle(0.02f), Color(1, 1, 1, 0.28f), kGlassOrder + 1);
    // The rim at the mouth: a thin bright lip, as wide as the glass.
    GameObject* rim = Child("Rim", glass->transform(), {0, 0.002f, 0});
    AddSprite(*rim, Sprite::Capsule({2 * FlaskGeometry::kOuterHalfWidth, 0.03f}), kRimColor, kRimOrder);
    GameObject* rimShade = Child("RimShade", glass->transform(), {0, -0.006f, 0});
    AddSprite(*rimShade, Sprite::Capsule({2 * FlaskGeometry::kOuterHalfWidth - 0.02f, 0.012f}),
              Color::FromBytes(120, 150, 200, 120), kRimOrder + 1);
}

void BuildLiquid(Flask& flask, Transform& pivot, SpriteMask& mask) {
    const FlaskCurves& curves = Curves();
    // The origin lies on the inside bottom, so scaling the body in height moves the surface and
    // leaves the lower edge in place. BuildFlaskObject looks this object up by name; renaming it
    // only here would leave the flask without colour marks.
    GameObject* bodyObject = Child("LiquidBody", pivot, {0, -FlaskGeometry::kInnerDepth, 0});
    auto* body = bodyObject->AddComponent<FillBehaviour>();
    body->flaskRef = &flask;
    body->tubeTransform = &flask.transform();
    body->scaleWithrotationCurve = curves.scaleWithrotationCurve;
    body->xOffsetWithRotationCurve = curves.xOffsetWithRotationCurve;
    body->fillAmountWithRotationCurve = curves.fillAmountWithRotationCurve;
    body->fillVFXAnimationcurve = curves.fillVFXAnimationcurve;

    // Wide enough to cover the glass at any tilt; the mask cuts it to the inside.
    const SpritePtr partSprite = Sprite::Rectangle({1, 1}, {0.5f, 0});
    constexpr float kBodyWidth = 2.4f;
    for (int i = 0; i < kPartsCount; ++i) {
        // The parts stand edge to edge, each starting where the one below ends. The sprite's pivot
        // is its lower edge, so a part's position is its bottom and its height scale grows it
        // upwards.
        GameObject* partObject = Child(Format("Part{0}", i), bodyObject->transform(), {0, FillBehaviour::kPartHeight * i, 0});
        partObject->transform().SetLocalScale({kBodyWidth, FillBehaviour::kPartHeight, 0});
        SpriteRenderer* part = AddSprite(*partObject, partSprite, LocalDatabase::transparent, i + 1);
        part->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
        // Softened edges would blend with what lies behind and could show a seam where two parts
        // touch.
        part->SetAntialiased(false);
        // Both lists run bottom first with matching indices. LiquidSurface depends on this order
        // when it turns a fill height into a part index.
        flask.fillParts.emplace_back(part);
        body->fillPartsTransforms.emplace_back(&partObject->transform());
    }

    GameObject* surfaceObject = Child("Surface", bodyObject->transform());
    // Only the width lasts: LiquidSurface rewrites the band's height, position, colour and order
    // whenever there is liquid to show.
    surfaceObject->transform().SetLocalScale({kBodyWidth, 0.02f, 0});
    SpriteRenderer* band = AddSprite(*surfaceObject, partSprite, Color::White(), 1);
    band->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    band->SetAntialiased(false);
    // Added after FillBehaviour, so the band is placed from this frame's fill and not the previous
    // one.
    auto* surface = bodyObject->AddComponent<LiquidSurface>();
    surface->fill = body;
    surface->band = band;
    // Copies the handles, so the loop above must already have filled fillParts.
    for (auto& part : flask.fillParts) surface->parts.push_back(part);

    // Has no renderer; only its transform counts. The bubbles read its local point (0, 1, 0) as
    // the top of their range, so its height scale sets how far they rise.
    GameObject* vfxMask = Child("VFXMask", bodyObject->transform());
    body->fillVFXMaskTransform = &vfxMask->transform();

    // Hangs from the pivot and not from the liquid body, whose changing height scale would
    // otherwise stretch the bubbles.
    GameObject* bubblesObject = Child("Bubbles", pivot);
    auto* bubbles = bubblesObject->AddComponent<FlaskBubbles>();
    bubbles->vfxMask = &vfxMask->transform();
    bubbles->tube = &flask.transform();
    // The bubbles copy this part's order each frame while visible, which keeps them in the same
    // mask range as the liquid. front() needs at least one part in the list.
    bubbles->orderFrom = flask.fillParts.front();
    // Replaces the component's defaults with values tied to the tube: the lowest point becomes
    // -0.955 + 0.05 = -0.905, and the half width below 0.12 - 0.035 = 0.085.
    bubbles->bottomY = -FlaskGeometry::kInnerDepth + 0.05f;
    bubbles->halfWidth = FlaskGeometry::kInnerHalfWidth - 0.035f;
    const SpritePtr bubbleSprite = Sprite::Circle(0.022f);
    for (int i = 0; i < 5; ++i) {
        GameObject* b = Child(Format("Bubble{0}", i), bubblesObject->transform());
        SpriteRenderer* r = AddSprite(*b, bubbleSprite, Color(1, 1, 1, 0.4f), 1);
        r->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
        bubbles->bubbles.emplace_back(r);
    }
    flask.bubblesEffect = bubblesObject;
    (void)mask;
}

void BuildMarks(Flask& flask, Transform& pivot) {
    GameObject* marks = Child("Marks", pivot);
    // The height of one part in the upright glass. The curve's value at tilt 0 is the height of a
    // full body, which leaves out the headroom, so the marks sit on the liquid as drawn and not on
    // even quarters of the tube.
    const float partHeight = FillBehaviour::kPartHeight * Curves().scaleWithrotationCurve.Evaluate(0);
    for (int i = 0; i < kPartsCount; ++i) {
        // Centres the mark in its part: for i = 2 it stands 2.5 part heights above the inside
        // bottom.
        const float y = -FlaskGeometry::kInnerDepth + (static_cast<float>(i) + 0.5f) * partHeight;
        GameObject* holder = Child(Format("Mark{0}", i), marks->transform(), {0, y, 0});
        auto* group = holder->AddComponent<SortingGroup>();
        // One above the order i + 1 that BuildLiquid gives the same part, so the mark starts out
        // in front of its own liquid.
        group->SetSortingOrder(i + 2);
        auto* label = holder->AddComponent<TextLabel>();
        label->SetText("?");
        label->SetFontSize(0.15f);
        label->SetColor(LocalDatabase::transparent);
        label->SetShadow(Color(0, 0, 0, 0.35f), {0.006f, -0.008f});
        flask.questionMarks.emplace_back(label);
        flask.questionMarksSortingGroup.emplace_back(group);
    }
    flask.incognitoMarksParent = marks;
}

void BuildEffects(Flask& flask, Transform& pivot) {
    // The holder carries the position and the child the stretch, so the holder can be switched or
    // scaled without losing the sprite's proportions.
    GameObject* glowHolder = Child("Glow", pivot, {0, -0.47f, 0});
    GameObject* glowObject = Child("GlowSprite", glowHolder->transform());
    glowObject->transform().SetLocalScale({0.75f, 1.6f, 1});
    SpriteRenderer* glow = AddSprite(*glowObject, Sprite::FromTexture(ProceduralTextures::SoftGlow(), 128.0f),
                                     Color(1, 1, 1, 0), kGlowOrder);
    glow->SetAdditive(true);
    flask.flaskCompletedGlowHolder = glowHolder;
    flask.flaskCompletedGlow = glow;
    // The glow is held back twice, by the inactive holder and by the sprite's zero alpha; both
    // have to change before it shows.
    glowHolder->SetActive(false);

    // The lift halo rides with the flask but stays upright-ish under the pivot like the glass.
    GameObject* liftObject = Child("LiftGlow", pivot, {0, -0.47f, 0});
    // Unlike the completion glow, this object stays active, and only its zero alpha hides it at
    // the start.
    liftObject->transform().SetLocalScale({0.62f, 1.35f, 1});
    SpriteRenderer* lift = AddSprite(*liftObject, Sprite::FromTexture(ProceduralTextures::SoftGlow(), 128.0f),
                                     Color(0.78f, 0.86f, 1.0f, 0), kGlowOrder - 1);
    lift->SetAdditive(true);
    flask.liftGlow = lift;

    GameObject* burstObject = Child("Burst", pivot, {0, -0.05f, 0});
    auto* burst = burstObject->AddComponent<ParticleBurst>();
    // Must stay a reference: the values below are written straight into the component, and a copy
    // would drop them.
    ParticleSettings& s = burst->settings();
    s.count = 30;
    s.direction = 90;
    s.spread = 150;
    s.speedMin = 0.8f;
    s.speedMax = 2.2f;
    s.gravity = -2.2f;
    s.sizeMin = 0.03f;
    s.sizeMax = 0.07f;
    s.lifetimeMin = 0.5f;
    s.lifetimeMax = 1.0f;
    s.emitRadius = 0.08f;
    burst->SetAdditive(true);
    burst->SetTexture(ProceduralTextures::SoftDot());
    burst->SetSortingOrder(kBurstOrder);
    flask.flaskCompletedParticles = burst;
}

// The lasting mark of a completed flask: a cork pressed into the mouth, plug inside the rim and
// cap over it. Hidden until the flask is completed; it never animates once in place.
void BuildStopper(Flask& flask, Transform& pivot) {
    GameObject* stopper = Child("Stopper", pivot);
    // 0.24 - 0.03 = 0.21, which leaves 0.015 free on each side between the plug and the inside of
    // the tube.
    const float plugWidth = 2 * FlaskGeometry::kInnerHalfWidth - 0.03f;
    GameObject* plug = Child("Plug", stopper->transform(), {0, -0.012f, 0});
    flask.completedMarkParts.emplace_back(
        AddSprite(*plug, Sprite::RoundedRectangle({plugWidth, 0.11f}, 0.025f), kCorkShadeColor, kStopperOrder));
    GameObject* cap = Child("Cap", stopper->transform(), {0, 0.058f, 0});
    flask.completedMarkParts.emplace_back(AddSprite(
        *cap, Sprite::RoundedRectangle({2 * FlaskGeometry::kOuterHalfWidth + 0.02f, 0.07f}, 0.03f), kCorkColor,
        kStopperOrder + 1));
    GameObject* shine = Child("Shine", stopper->transform(), {-0.03f, 0.074f, 0});
    flask.completedMarkParts.emplace_back(
        AddSprite(*shine, Sprite::Capsule({0.16f, 0.016f}), kCorkLightColor, kStopperOrder + 2));
    flask.completedMark = stopper;
    // The pieces already have their full colours; only the inactive parent hides them, so
    // activating it is enough to show the cork.
    stopper->SetActive(false);
}

void BuildStream(Flask& flask, Transform& root) {
    GameObject* streamObject = Child("Stream", root);
    auto* stream = streamObject->AddComponent<Liquid>();
    GameObject* top = Child("TopPivot", streamObject->transform());
    // These lengths belong together: 28.5 * 0.04 = 1.14 is the length of the stream, the sprite's
    // centre lies at half of that, -0.57, and this pivot marks the lower end. Change one and the
    // others must follow.
    GameObject* bottom = Child("BottomPivot", streamObject->transform(), {0, -1.14f, 0});
    // As a child of TopPivot, the sprite keeps its upper end at the mouth when that pivot is
    // scaled in height.
    GameObject* sprite = Child("StreamSprite", top->transform(), {0, -0.57f, 0});
    sprite->transform().SetLocalScale({0.04f, 0.04f, 0});
    // 28.5 units long at scale 1: from the mouth down to near the receiver's bottom at 0.04.
    SpriteRenderer* renderer = AddSprite(*sprite, Sprite::Capsule({1.15f, 28.5f}), Color::White(), kStreamOrder);
    stream->liquidRenderer = renderer;
    stream->liquidTransform = &sprite->transform();
    stream->topPivotTransform = &top->transform();
    stream->botPivotTransform = &bottom->transform();
    streamObject->SetActive(false);
    flask.liquid = stream;
}

// Built last, so that its LateUpdate follows the liquid's and the stream's.
void BuildColourMarks(Flask& flask, Transform& pivot, Transform& liquidBody) {
    GameObject* holder = Child("ColourMarks", pivot);
    auto* marks = holder->AddComponent<ColourMarks>();
    marks->flask = &flask;
    marks->liquidBody = &liquidBody;
    // One symbol serves for all marks at first, since they start fully clear and nothing shows
    // before ColourMarks sets them.
    const SpritePtr placeholder = ColourMarkArt::SpriteFor(ColourMarkSymbol::Circle);
    for (int i = 0; i < kPartsCount; ++i) {
        GameObject* mark = Child(Format("ColourMark{0}", i), holder->transform());
        marks->partMarks.emplace_back(AddSprite(*mark, placeholder, Color::Clear(), ColourMarks::kMarkOrder));
    }
    // Needs the handle that BuildStream stores; without it the flask gets no stream mark. As a
    // child of the stream, the mark is inactive whenever the stream is.
    if (Liquid* stream = flask.liquid.get()) {
        GameObject* mark = Child("StreamMark", stream->transform());
        marks->streamMark = AddSprite(*mark, placeholder, Color::Clear(), kStreamOrder + 1);
    }
}

}  // namespace

Flask* BuildFlaskObject(Transform& p_parent) {
    GameObject* root = GameObject::Create("Flask", &p_parent);
    root->SetTag("Flask");
    auto* flask = root->AddComponent<Flask>();
    flask->sortingGroup = root->AddComponent<SortingGroup>();
    flask->sortingGroup->SetSortingOrder(100);
    auto* collider = root->AddComponent<BoxCollider2D>();
    // 0.36 wide and 1.08 tall around y = -0.5, so the touch area runs from -1.04 to 0.04 and
    // reaches 0.03 past each side of the glass.
    collider->SetSize({2 * FlaskGeometry::kOuterHalfWidth + 0.06f, FlaskGeometry::kHeight + 0.08f});
    collider->SetOffset({0, -0.5f});
    flask->flaskCollider = collider;
    auto* pourSound = root->AddComponent<AudioSource>();
    pourSound->SetClip(SoundSynth::Get(SynthSound::Pour));
    flask->pouringWaterSource = pourSound;
    flask->rotatingFlaskCurve = Curves().rotatingFlaskCurve;

    GameObject* pivot = Child("Pivot", root->transform());
    flask->pivotParentTransform = &pivot->transform();

    GameObject* background = Child("Background", pivot->transform(), Flask::kBackgroundLocalPosition);
    const float bgHalf = FlaskGeometry::kInnerHalfWidth + 0.012f;
    // The sprite's pivot is its lower edge, placed at the background's own y. Taking the height
    // from that same y puts the top 0.012 below the mouth wherever the lower edge is set.
    flask->flaskBgRenderer = AddSprite(
        *background,
        Sprite::Tube({2 * bgHalf, -Flask::kBackgroundLocalPosition.y - 0.012f}, bgHalf, {0.5f, 0})
            ->WithGradient(Color(0.75f, 0.8f, 1, 1), Color(1, 1, 1, 0.55f)),
        kBackgroundColor, kBackgroundOrder);
    flask->bgTransform = &background->transform();

    BuildEffects(*flask, pivot->transform());

    GameObject* maskObject = Child("Mask", pivot->transform());
    auto* mask = maskObject->AddComponent<SpriteMask>();
    // Exactly the inside of the tube, hanging from the mouth. The liquid parts are far wider than
    // the glass, so this shape alone gives the liquid its outline.
    mask->SetSprite(Sprite::Tube({2 * FlaskGeometry::kInnerHalfWidth, FlaskGeometry::kInnerDepth},
                                 FlaskGeometry::kBottomRadius, {0.5f, 1.0f}));
    mask->SetFrontSortingOrder(1);
    mask->SetBackSortingOrder(0);
    flask->flaskMask = mask;

    // What covers what is settled by the sorting orders, not by this sequence. The sequence
    // matters for updates and handles: the liquid comes before the colour marks that read it, and
    // the stream before the mark attached to it.
    BuildLiquid(*flask, pivot->transform(), *mask);
    BuildGlass(pivot->transform());
    BuildMarks(*flask, pivot->transform());
    BuildStopper(*flask, pivot->transform());
    BuildStream(*flask, root->transform());
    if (Transform* body = pivot->transform().Find("LiquidBody")) BuildColourMarks(*flask, pivot->transform(), *body);
    return flask;
}
