/*
 * Builds the demo's scenes entirely in code: a showcase of flasks in their various states with a
 * pour and an overlay, and a numbered grid of flasks. Register hands the builders to SceneManager
 * under the names that the demo loads. Both builders lay down camera and sky, a scaled pool,
 * flasks made by BuildFlask, and a canvas on top. The showcase also creates a ShowcaseDirector,
 * which holds handles to the parts that move and drives them from its Update. The random numbers
 * start from fixed seeds, so layout and colours repeat from run to run.
 */
#include "DiagnosticScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/ParticleBurst.h"
#include "Platform/Graphics/ProceduralTextures.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/Physics2D.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UIParticleBurst.h"
#include "Scripts/Art/FlaskGeometry.h"
#include "Scripts/Art/FlaskTemplate.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/Flask.h"
#include "Scripts/FlaskData.h"

using namespace Platform;

namespace Demo {

namespace {

constexpr float kOrthographicSize = 5.0f;
constexpr float kFlaskScale = DiagnosticScene::kFlaskScale;

Color Lighten(Color c, float t) { return {Lerp(c.r, 1.0f, t), Lerp(c.g, 1.0f, t), Lerp(c.b, 1.0f, t), c.a}; }

// --- World -------------------------------------------------------------------------------------

Camera* BuildCamera() {
    GameObject* object = GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->transform().SetLocalPosition({0, 0, -10});
    Camera* camera = object->AddComponent<Camera>();
    camera->SetOrthographicSize(kOrthographicSize);
    camera->SetBackgroundColor(Color::FromBytes(12, 14, 38));
    return camera;
}

SpriteRenderer* AddWorldSprite(const char* name, SpritePtr sprite, Color color, int order, Vec2 position,
                               Transform* parent = nullptr) {
    // Without a parent the position is a world position; with one it is local to that parent.
    // Higher orders are drawn over lower ones: sky -200, stars -180, the stream 150.
    GameObject* object = GameObject::Create(name, parent);
    object->transform().SetLocalPosition({position.x, position.y, 0});
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetColor(color);
    renderer->SetSortingOrder(order);
    return renderer;
}

// The night sky: a deep gradient and pulsing stars, sized to the camera's view. The gradient
// reaches out to a 2:1 landscape window, so the camera never needs to clear.
void BuildBackground(Camera& camera) {
    // The orthographic size is half the view's height, so the view is 10 units high. The sky is 20
    // wide, and the stars keep to the middle 8.
    const float height = 2.0f * kOrthographicSize;
    const float width = height * 2.0f;
    const float starWidth = height * 0.8f;  // tablets and phones
    camera.SetClearsBackground(false);
    AddWorldSprite("background",
                   Sprite::Rectangle({width, height})
                       ->WithGradient(Color::FromBytes(66, 26, 96), Color::FromBytes(10, 16, 52)),
                   Color::White(), -200, {0, 0});

    // The draws below share one sequence, so adding, removing or reordering a call to Range
    // changes every star after it.
    Random random(20241);
    const SpritePtr sparkle = Sprite::FromTexture(ProceduralTextures::Sparkle(), 128.0f / 0.34f);
    const SpritePtr dot = Sprite::FromTexture(ProceduralTextures::SoftDot(), 64.0f / 0.09f);
    for (int i = 0; i < 46; ++i) {
        // Indices 0, 6, 12 up to 42 are big, 8 stars of the 46. Each is also a multiple of 3, so
        // the big ones all take the pinkish tint chosen below.
        const bool big = i % 6 == 0;
        const Vec2 position{random.Range(-starWidth * 0.5f, starWidth * 0.5f), random.Range(-height * 0.5f, height * 0.5f)};
        const float alpha = big ? random.Range(0.35f, 0.6f) : random.Range(0.2f, 0.55f);
        const Color tint = i % 3 == 0 ? Color(1.0f, 0.86f, 0.95f, alpha) : Color(0.86f, 0.92f, 1.0f, alpha);
        SpriteRenderer* star = AddWorldSprite("star", big ? sparkle : dot, tint, -180, position);
        const float size = big ? random.Range(0.6f, 1.0f) : random.Range(0.5f, 1.4f);
        star->transform().SetLocalScale({size, size, 1});
        const float pulse = random.Range(1.5f, 2.5f);
        const float duration = random.Range(1.0f, 3.0f);
        // The target can pass 1: an alpha of 0.6 with a pulse of 2.5 aims at 1.5. Clamp01 cuts
        // that off, so such a star stays fully lit for part of its swing. Random durations, with a
        // delay of half of each, keep the stars out of step.
        Tween::To(*star, [star] { return star->color().a; }, [star](float a) { star->SetAlpha(Clamp01(a)); },
                  alpha * pulse, duration)
            .SetDelay(duration * 0.5f)
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine);
    }
}

// Colour layers in a flask; BuildFlask pads each fill to this many.
constexpr int kPartsCount = 4;

// The colour table's colours in order, wrapping: C(0) is pink.
E_FillColor C(int index) { return static_cast<E_FillColor>(index % kFillColorCount + 1); }

// The flasks hang under one pool scaled as the level controller scales its pool, so a flask's
// local units are the glass's own (one unit from mouth to bottom).
Transform& BuildPool(float scale) {
    GameObject* pool = GameObject::Create("FlasksPool");
    pool->transform().SetLocalScale({scale, scale, scale});
    return pool->transform();
}

// What BuildFlask needs for one flask. The initialisers in the builders go by position, so the
// order of these fields matters.
struct FlaskSetup {
    Vec2 position;                  // the mouth, world units
    float tilt = 0.0f;              // degrees, counter-clockwise
    std::vector<E_FillColor> parts; // bottom first, up to four
    bool hideBelowTop = false;      // the parts below the top run show as hidden ("?")
    int index = 0;
};

// A flask of the game tilted as a pour tilts it (about its mouth, the flask object itself): its
// FillBehaviour keeps the liquid level and caps it at what the tube holds at that tilt.
Flask* BuildFlask(Transform& pool, const FlaskSetup& setup) {
    Flask* flask = BuildFlaskObject(pool);
    std::vector<E_FillColor> fill = setup.parts;
    // Pads the missing upper layers with none, so three parts leave the top layer empty and an
    // empty list makes an empty flask. Anything past four would be cut off.
    fill.resize(kPartsCount, E_FillColor::none);
    // The division gives local units of a pool scaled by kFlaskScale, so in such a pool the mouth
    // lands on setup.position.
    const Vec2 slot = setup.position * (1.0f / kFlaskScale);
    flask->transform().SetLocalPosition(Vec3(slot));
    flask->transform().SetLocalRotationZ(setup.tilt);
    // Receives the same slot as the local position above; keep the two equal when changing either.
    flask->SetReferencePosition(slot);
    flask->SetFlask(std::make_shared<FlaskData>(fill), setup.index, true, setup.hideBelowTop);
    return flask;
}

// Draws a flask above every resting one, with the orders the level controller gives a pouring
// flask.
void DrawInFront(Flask& flask) {
    // 195 lies above the stream's order of 150, so the pouring flask covers the start of its
    // stream.
    if (SortingGroup* group = flask.sortingGroup.get()) group->SetSortingOrder(195);
    if (SpriteMask* mask = flask.flaskMask.get()) {
        // The mask's bounds, 16 and 15, go with the order of 16 given to the fill parts below;
        // change them together.
        mask->SetFrontSortingOrder(16);
        mask->SetBackSortingOrder(15);
    }
    for (auto& part : flask.fillParts)
        if (SpriteRenderer* p = part.get()) p->SetSortingOrder(16);
}

// World height of a resting flask's drawn surface.
float SurfaceY(const Flask& flask) {
    // The height of a full flask's liquid is the inner depth less the headroom kept for the angle
    // at which a full flask pours. The mouth is at local y 0 and the bottom at -kInnerDepth, so a
    // fillAmount of 0.5 puts the surface half of that height above the bottom. TransformPoint then
    // applies the pool's scale and position.
    const float fullHeight = FlaskGeometry::kInnerDepth -
                             FlaskGeometry::HeadroomForPourAngle(LocalDatabase::GetRotationAngleWithIndex(kPartsCount, kPartsCount));
    return flask.transform().TransformPoint({0, -FlaskGeometry::kInnerDepth + flask.fillAmount * fullHeight, 0}).y;
}

// --- UI ----------------------------------------------------------------------------------------

UI::RectTransform* AddRect(const char* name, Transform& parent, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    // Every rectangle of the overlay is made here. Positions are offsets from the anchor: with
    // anchor {0.5, 1} and y = -150 it sits 150 below the parent's top edge.
    GameObject* object = GameObject::Create(name, &parent);
    auto* rect = object->AddComponent<UI::RectTransform>();
    rect->Place(anchor, pivot, position, size);
    return rect;
}

UI::Image* AddImage(const char* name, Transform& parent, Vec2 position, Vec2 size, Color color, float radius = 0.0f,
                    SpritePtr sprite = nullptr) {
    UI::RectTransform* rect = AddRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* image = rect->gameObject().AddComponent<UI::Image>();
    image->SetColor(color);
    image->SetCornerRadius(radius);
    image->SetSprite(std::move(sprite));
    // Images are decoration by default and leave the pointer alone; AddItemButton turns this on
    // again for the panel, the part of a button that is meant to be pressed.
    image->SetRaycastTarget(false);
    return image;
}

UI::Label* AddLabel(const char* name, Transform& parent, Vec2 position, Vec2 size, const std::string& text, float fontSize) {
    UI::RectTransform* rect = AddRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* label = rect->gameObject().AddComponent<UI::Label>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    // The default shadow; callers that want another set it again on the returned label.
    label->SetShadow(Color(0.02f, 0.0f, 0.1f, 0.55f), {0, -4}, 5.0f);
    return label;
}

// A button that tints every image and text under it with its state's colour and squashes while
// pressed: the state-change step replaced, as a multi-target button does.
class DiagnosticButton final : public UI::Button {
protected:
    // Walks everything under the button, so the icon, the badge and the shadow change along with
    // the panel. Images take the state's colour, while labels only fade, to 0.6 when disabled and
    // to 1 in every other state. The base class's version is not called.
    void DoStateTransition(UI::SelectionState state, bool instant) override {
        const Color color = colors().ColorFor(state) * colors().colorMultiplier;
        const float fade = instant ? 0.0f : colors().fadeDuration;
        for (UI::Image* image : gameObject().GetComponentsInChildren<UI::Image>(true)) {
            image->CrossFadeColor(color, fade, true, true);
        }
        for (UI::Label* label : gameObject().GetComponentsInChildren<UI::Label>(true)) {
            label->CrossFadeAlpha(state == UI::SelectionState::Disabled ? 0.6f : 1.0f, fade, true);
        }
        const float scale = state == UI::SelectionState::Pressed ? 0.9f : 1.0f;
        // An instant change sets the scale at once, since a tween would show the old size for some
        // frames.
        if (instant) {
            transform().SetLocalScale({scale, scale, 1});
        } else {
            Tween::Scale(transform(), scale, 0.05f).SetUpdate(true);
        }
    }
};

enum class Icon { Restart, Undo, ExtraFlask };

// Puts the icon together from simple shapes, placed around the centre of the 120 by 120 icon
// rectangle that AddItemButton makes.
void AddIcon(Transform& parent, Icon icon) {
    const Color white = Color::White();
    const float stroke = 13.0f;
    switch (icon) {
        case Icon::Restart: {
            AddImage("arc", parent, {0, -2}, {88, 88}, white, 0, Sprite::Arc(38, stroke, 70, 340));
            // Arrowhead at the arc's upper end, pointing along the turn.
            AddImage("head", parent, {13, 38}, {34, 34}, white, 0,
                     Sprite::Polygon({{-10, -17}, {17, 0}, {-10, 17}}));
            break;
        }
        case Icon::Undo: {
            AddImage("arc", parent, {10, -8}, {76, 76}, white, 0, Sprite::Arc(32, stroke, -110, 90));
            // The arc's centre is at (10, -8) and its radius is 32, so its top is at y = 24; the
            // head sits at that height, to the left, with its tip pointing left.
            AddImage("head", parent, {-16, 24}, {36, 36}, white, 0, Sprite::Polygon({{18, -18}, {18, 18}, {-14, 0}}));
            break;
        }
        case Icon::ExtraFlask: {
            AddImage("glass", parent, {-10, -2}, {46, 92}, white, 0, Sprite::TubeOutline({40, 86}, 20, 10, {0.5f, 0.5f}));
            // A smaller tube centred 18 lower than the glass, so the flask looks partly filled.
            AddImage("liquid", parent, {-10, -20}, {24, 40}, Color::FromBytes(120, 220, 255), 0,
                     Sprite::Tube({24, 40}, 12, {0.5f, 0.5f}));
            // Two bars of 38 by 12 and 12 by 38 share the centre (30, 20) and make the plus sign.
            AddImage("plusH", parent, {30, 20}, {38, 12}, white, 6);
            AddImage("plusV", parent, {30, 20}, {12, 38}, white, 6);
            break;
        }
    }
}

DiagnosticButton* AddItemButton(Transform& parent, Vec2 position, Icon icon, const std::string& badge,
                                Color top, Color bottom) {
    UI::RectTransform* root = AddRect("itemButton", parent, {0.5f, 0.0f}, {0.5f, 0.5f}, position, {184, 184});
    // Children are added from back to front: shadow, panel, gloss, icon, then badge. Another order
    // would put the panel over the parts meant to lie on it.
    AddImage("shadow", root->transform(), {0, -12}, {184, 184}, Color(0.02f, 0.0f, 0.08f, 0.45f), 52);
    UI::Image* panel = AddImage("panel", root->transform(), {0, 0}, {184, 184}, Color::White(), 52);
    // The lower colour comes first here, the reverse of this function's own parameter order.
    panel->SetVerticalGradient(bottom, top);
    panel->SetRaycastTarget(true);
    AddImage("gloss", root->transform(), {0, 44}, {160, 80}, Color(1, 1, 1, 0.16f), 40);
    GameObject* iconRoot = GameObject::Create("icon", &root->transform());
    iconRoot->AddComponent<UI::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
    AddIcon(iconRoot->transform(), icon);
    // An empty badge text, as on the restart button, leaves out ring, dot and label.
    if (!badge.empty()) {
        AddImage("badgeRing", root->transform(), {70, 70}, {74, 74}, Color::White(), 37);
        UI::Image* dot = AddImage("badge", root->transform(), {70, 70}, {62, 62}, Color::White(), 31);
        dot->SetVerticalGradient(Color::FromBytes(225, 40, 90), Color::FromBytes(255, 100, 130));
        // A single character such as "3" gets size 36; longer text such as "AD" gets 28 to fit the
        // 62-wide dot.
        UI::Label* count = AddLabel("badgeLabel", root->transform(), {70, 71}, {62, 62}, badge, badge.size() > 1 ? 28 : 36);
        count->SetShadow(Color(0, 0, 0, 0.3f), {0, -2}, 0);
    }
    // Added once all the children exist, because its state change looks them up under this object.
    auto* button = root->gameObject().AddComponent<DiagnosticButton>();
    button->SetTargetGraphic(panel);
    UI::ColorBlock colors;
    colors.pressedColor = Color::FromBytes(205, 205, 225);
    colors.disabledColor = Color::FromBytes(150, 150, 170, 120);
    colors.fadeDuration = 0.1f;
    button->SetColors(colors);
    return button;
}

// Phones fit the reference width; screens wider than 9:16 (tablets) fit its height instead, so
// the overlay never grows into the flasks.
UI::Canvas* BuildCanvas() {
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    // 1080 / 1920 is exactly 0.5625 and the comparison is strict, so the default size gets 0 and
    // fits the width. A 1536 by 2048 tablet has 0.75 and gets 1, fitting the height.
    return UI::Canvas::Create("Canvas", aspect > 0.5625f ? 1.0f : 0.0f);
}

void BuildTitle(Transform& canvas, const std::string& title) {
    // Anchored to the top centre, so the title keeps its distance from the top edge on any screen
    // shape.
    UI::RectTransform* rect = AddRect("title", canvas, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -150}, {900, 130});
    auto* label = rect->gameObject().AddComponent<UI::Label>();
    label->SetText(title);
    label->SetFontSize(92);
    label->SetShadow(Color(0.03f, 0.0f, 0.12f, 0.6f), {0, -6}, 8);
}

// --- The moving parts of the showcase ----------------------------------------------------------

// Moves the showcase and makes it answer: taps on a flask lift or lower it as the game does, with
// a glassy sound, the item buttons play their effects, and the finger that holds the undo button
// pressed (so that a headless frame shows the pressed state) lets go after a moment.
class ShowcaseDirector final : public Component {
public:
    // BuildShowcase fills these in after creating the director. Each handle is tested before use,
    // so a part that is not set is simply left alone.
    Handle<ParticleBurst> burst;
    Handle<SpriteRenderer> completedGlow;
    Handle<SpriteRenderer> stream;
    Handle<UI::UIParticleBurst> confetti;
    Handle<AudioSource> effects;
    // Screen position of the press queued by BuildShowcase; the release in Update uses the same
    // point.
    Vec2 heldPress;
    // Flasks shown lifted, by instance id.
    std::set<int> raised;

    void Play(SynthSound sound) {
        // Does nothing without an audio source.
        if (AudioSource* source = effects.get()) source->PlayOneShot(SoundSynth::Get(sound), 0.8f);
    }

protected:
    void Update() override {
        const float now = Time::time();
        // The first burst comes at 0.25 s and is silent, because the sound needs more than one
        // second on the clock. The next follows 4.8 s later, at about 5.05 s, and is heard.
        if (ParticleBurst* b = burst.get(); b && now >= _nextBurst) {
            b->Play();
            if (now > 1.0f) Play(SynthSound::FlaskCompleted);
            _nextBurst = now + 4.8f;
        }
        // Runs on its own clock: at 0.15 s, then about every 7.2 s.
        if (UI::UIParticleBurst* c = confetti.get(); c && now >= _nextConfetti) {
            c->Play();
            _nextConfetti = now + 7.2f;
        }
        // Lets go of the undo button once. A frame taken before 1.5 s shows the button pressed, a
        // later one shows it released.
        if (!_released && now >= 1.5f) {
            Input::QueueEvent({PointerEvent::Kind::Up, kHeldPointer, heldPress});
            _released = true;
        }
        // Swings between 0.35 and 0.65 around the 0.5 that BuildShowcase sets, about once every
        // two seconds.
        if (SpriteRenderer* glow = completedGlow.get()) glow->SetAlpha(0.5f + 0.15f * std::sin(now * 3.2f));
        if (SpriteRenderer* s = stream.get()) {
            // Only the width wavers, from 0.92 to 1.08; the height is read back and kept, because
            // the stream's length was measured to reach the receiver's surface.
            const Vec3 scale = s->transform().localScale();
            s->transform().SetLocalScale({1.0f + 0.08f * std::sin(now * 23.0f), scale.y, 1});
        }
        for (const Touch& touch : Input::touches()) {
            // Only the first moment of a touch counts, so a held finger doesn't toggle a flask on
            // each frame. Touches on the overlay are left to it, which includes the queued press
            // on the undo button.
            if (touch.phase != TouchPhase::Began || UI::EventSystem::IsPointerOverUI(touch.position)) continue;
            const Camera* camera = Camera::main();
            if (!camera) break;
            Collider2D* hit = Physics2D::OverlapPoint(camera->ScreenToWorldPoint({touch.position.x, touch.position.y, 0}).xy());
            Flask* flask = hit ? hit->GetComponent<Flask>() : nullptr;
            // A tap that hits nothing, hits something other than a flask or hits a flask that is
            // pouring changes nothing.
            if (!flask || flask->isPouringWater) continue;
            // insert reports true when the id was not in the set: the flask was down and is now
            // lifted. Otherwise the id is taken out again and the flask is lowered. The set and
            // the flask's selected state must agree, which is why BuildShowcase enters the flask
            // it lifts itself.
            const bool up = raised.insert(flask->GetInstanceID()).second;
            if (!up) raised.erase(flask->GetInstanceID());
            flask->ToggleSelected(up);
            Play(up ? SynthSound::FlaskSelected : SynthSound::FlaskDeselected);
        }
    }

public:
    // The queued press and its release must carry the same pointer id to count as one finger.
    static constexpr std::int64_t kHeldPointer = 424242;

private:
    float _nextBurst = 0.25f;
    float _nextConfetti = 0.15f;
    bool _released = false;
};

}  // namespace

// Fills the showcase scene. The order matters in places: the stream needs pourer and receiver in
// position, and the director needs the flasks, the buttons and the confetti.
void DiagnosticScene::BuildShowcase() {
    BuildBackground(*BuildCamera());
    Transform& pool = BuildPool(kFlaskScale);

    // Row one: still flasks; one lifted with its halo, one hiding its lower colours, one completed.
    const float rowOne = kRowOneY;
    const float dx = 0.9f;
    BuildFlask(pool, {{kFirstFlaskX, rowOne}, 0, {C(0), C(0), C(1), C(2)}, false, 0});
    Flask* lifted = BuildFlask(pool, {{-dx, rowOne}, 0, {C(3), C(4), C(4)}, false, 1});
    lifted->ToggleSelected(true);
    // Listed from the bottom: the top run is the two C(5) parts, which stay visible, while C(7)
    // and C(2) show as hidden.
    BuildFlask(pool, {{0, rowOne}, 0, {C(7), C(2), C(5), C(5)}, true, 2});
    Flask* completed = BuildFlask(pool, {{dx, rowOne}, 0, {C(6), C(6), C(6), C(6)}, false, 3});
    const Color completedColor = LocalDatabase::GetFillColorValue(C(6));
    // The holder is switched on by hand, as this flask is built full and no move ever completes
    // it.
    completed->flaskCompletedGlowHolder->SetActive(true);
    completed->flaskCompletedGlow->SetColor(Lighten(completedColor, 0.45f).WithAlpha(0.5f));
    completed->flaskCompletedParticles->SetStartColor(Lighten(completedColor, 0.35f));
    BuildFlask(pool, {{kEmptyFlaskX, rowOne}, 0, {}, false, 4});

    // Row two: liquid level at several tilts, and a pour drawn in front of its receiver.
    const float rowTwo = -0.45f;
    BuildFlask(pool, {{-2 * dx, rowTwo}, 24.0f, {C(7), C(8), C(8)}, false, 5});
    // The receiver's top colour is C(0), the same as the pourer's and the stream's.
    Flask* receiver = BuildFlask(pool, {{0.35f, rowTwo}, 0, {C(9), C(0)}, false, 6});
    // Its mouth is at y = -0.45 + 0.62 = 0.17, a little left of the receiver's centre, and -78
    // degrees turns it clockwise, towards the right.
    Flask* pourer = BuildFlask(pool, {{0.2f, rowTwo + 0.62f}, -78.0f, {C(0), C(0)}, false, 7});
    DrawInFront(*pourer);
    BuildFlask(pool, {{2 * dx, rowTwo}, -14.0f, {C(10), C(11)}, false, 8});

    // The stream from the pourer's lip down to the receiver's surface.
    const Vec2 lip = pourer->transform().TransformPoint({FlaskGeometry::kOuterHalfWidth, -0.01f, 0}).xy();
    const float length = lip.y - SurfaceY(*receiver);
    // The pivot at the top centre lets the capsule hang down from the lip. It starts 0.02 above
    // the lip, so no gap shows there.
    SpriteRenderer* stream =
        AddWorldSprite("stream", Sprite::Capsule({0.08f, length}, {0.5f, 1.0f}), LocalDatabase::GetFillColorValue(C(0)),
                       150, {lip.x, lip.y + 0.02f});

    UI::Canvas* canvas = BuildCanvas();
    Transform& root = canvas->transform();
    BuildTitle(root, "LEVEL 12");
    DiagnosticButton* restart = AddItemButton(root, {-235, 235}, Icon::Restart, "", Color::FromBytes(96, 196, 255),
                                              Color::FromBytes(40, 104, 230));
    DiagnosticButton* undo = AddItemButton(root, {0, 235}, Icon::Undo, "3", Color::FromBytes(255, 170, 90),
                                           Color::FromBytes(236, 92, 40));
    DiagnosticButton* extra = AddItemButton(root, {235, 235}, Icon::ExtraFlask, "AD", Color::FromBytes(140, 230, 120),
                                            Color::FromBytes(40, 168, 90));
    // Shows the disabled look, with the duller colour and the faded label.
    extra->SetInteractable(false);

    UI::RectTransform* confettiRect = AddRect("confetti", root, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -300}, {10, 10});
    auto* confetti = confettiRect->gameObject().AddComponent<UI::UIParticleBurst>();
    // The confetti uses each colour of the game's table once.
    for (int c = 0; c < kFillColorCount; ++c) confetti->settings().palette.push_back(LocalDatabase::GetFillColorValue(C(c)));
    confetti->settings().emitWidth = 500.0f;

    GameObject* director = GameObject::Create("director");
    auto* show = director->AddComponent<ShowcaseDirector>();
    show->burst = completed->flaskCompletedParticles;
    show->completedGlow = completed->flaskCompletedGlow;
    // The flask lifted above is entered here, so that the first tap lowers it.
    show->raised.insert(lifted->GetInstanceID());
    show->stream = stream;
    show->confetti = confetti;
    show->effects = director->AddComponent<AudioSource>();
    // The handler keeps a plain pointer to the director, so the director has to exist as long as
    // the button can be clicked.
    restart->onClick.AddForever([show] { show->Play(SynthSound::RestartLevel); });
    undo->onClick.AddForever([show] { show->Play(SynthSound::Undo); });

    // Hold a finger on the undo button for a moment, so that it shows its pressed state.
    show->heldPress = undo->GetComponent<UI::RectTransform>()->ScreenPosition();
    Input::QueueEvent({PointerEvent::Kind::Down, ShowcaseDirector::kHeldPointer, show->heldPress});
}

void DiagnosticScene::BuildGrid(int flasks) {
    BuildBackground(*BuildCamera());
    const int perRow = 6;
    // Rounds up: 18 flasks make 3 rows and 19 make 4. The minimum of 1 keeps the row count in the
    // division below from being zero.
    const int rows = std::max(1, (flasks + perRow - 1) / perRow);
    // The level layout's spacing: 0.4 between flask origins, rows 1.3 apart, scaled to fit.
    const float scale = std::min(5.2f / (0.4f * perRow), 7.0f / (1.3f * static_cast<float>(rows)));
    Transform& pool = BuildPool(scale);
    Random random(777);
    for (int i = 0; i < flasks; ++i) {
        const int row = i / perRow;
        // The last row may be short; its own count is used to centre it.
        const int inRow = std::min(perRow, flasks - row * perRow);
        const int k = i % perRow;
        // Centres the row on 0: six flasks run from -1.0 to 1.0, two stand at -0.2 and 0.2.
        const float x = static_cast<float>(k) * 0.4f - static_cast<float>(inRow - 1) * 0.2f;
        // For 3 rows the first two terms give 1.3, 0 and -1.3 from the top down; the rest shifts
        // all rows by the same amount.
        const float y = 0.65f * static_cast<float>(rows - 1) - 1.3f * static_cast<float>(row) + 0.5f - 0.2f / scale;
        std::vector<E_FillColor> parts;
        // C wraps its index, so each number drawn gives a valid colour.
        for (int p = 0; p < kPartsCount; ++p) parts.push_back(C(random.Range(0, kFillColorCount)));
        Flask* flask = BuildFlask(pool, {{x * scale, y * scale}, 0, parts, false, i});
        GameObject* labelObject = GameObject::Create("number", &flask->transform());
        // A flask is one unit from mouth to bottom, so -1.1 puts the number just under the glass.
        // As a child of the flask it moves and scales with it.
        labelObject->transform().SetLocalPosition({0, -1.1f, 0});
        auto* label = labelObject->AddComponent<TextLabel>();
        label->SetText(std::to_string(i + 1));
        label->SetFontSize(0.12f);
        label->SetColor(Color(1, 1, 1, 0.7f));
        label->SetSortingOrder(80);
    }
    UI::Canvas* canvas = BuildCanvas();
    BuildTitle(canvas->transform(), "LEVEL 48");
}

void DiagnosticScene::BuildEmpty() { BuildCamera(); }

void DiagnosticScene::Register(int gridFlasks) {
    SceneManager::Register("DiagnosticShowcase", [] { BuildShowcase(); });
    // The count is captured by value, because the builder runs later, when the scene is loaded and
    // this call has returned.
    SceneManager::Register("DiagnosticGrid", [gridFlasks] { BuildGrid(gridFlasks); });
}

}  // namespace Demo
