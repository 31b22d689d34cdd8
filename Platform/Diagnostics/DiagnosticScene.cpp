/*
 * Builds test scenes in code: a showcase with flasks at rest, lifted and pouring plus a canvas
 * with buttons, a numbered grid of flasks, and a camera on its own. The world is put together
 * first, from the camera and background to the flasks, and the canvas comes after it. For the
 * showcase, a director component then receives handles to the parts that move, animates them in
 * its Update, answers taps and plays sounds. Register stores the showcase and grid builders under
 * scene names. Random choices use fixed seeds, so the order of the draws is part of the picture.
 */
#include "Platform/Diagnostics/DiagnosticScene.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/FlaskArt.h"
#include "Platform/Graphics/LiquidStack.h"
#include "Platform/Graphics/ParticleBurst.h"
#include "Platform/Graphics/ProceduralTextures.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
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

namespace Platform {

namespace {

// Half the height of the view in world units, so the view is 10 units high; BuildBackground
// derives its sizes from the same constant and follows a change.
constexpr float kOrthographicSize = 5.0f;
constexpr float kFlaskScale = 2.0f;

Color Lighten(Color c, float t) { return {Lerp(c.r, 1.0f, t), Lerp(c.g, 1.0f, t), Lerp(c.b, 1.0f, t), c.a}; }

// Indexes past the end start again at the first colour, so a short palette still fills a scene.
// The palette must hold at least one liquid, since the remainder divides by its size.
const Color& PaletteColor(const DiagnosticPalette& palette, int index) {
    return palette.liquids[static_cast<std::size_t>(index) % palette.liquids.size()];
}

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
    const float height = 2.0f * kOrthographicSize;
    const float width = height * 2.0f;
    const float starWidth = height * 0.8f;  // tablets and phones
    camera.SetClearsBackground(false);
    AddWorldSprite("background",
                   Sprite::Rectangle({width, height})
                       ->WithGradient(Color::FromBytes(66, 26, 96), Color::FromBytes(10, 16, 52)),
                   Color::White(), -200, {0, 0});

    // The draws are taken star by star in a set order; braced initialisation evaluates left to
    // right, so x is drawn before y. Adding, removing or moving a draw changes the stars that
    // follow.
    Random random(20241);
    const SpritePtr sparkle = Sprite::FromTexture(ProceduralTextures::Sparkle(), 128.0f / 0.34f);
    const SpritePtr dot = Sprite::FromTexture(ProceduralTextures::SoftDot(), 64.0f / 0.09f);
    for (int i = 0; i < 46; ++i) {
        const bool big = i % 6 == 0;
        const Vec2 position{random.Range(-starWidth * 0.5f, starWidth * 0.5f), random.Range(-height * 0.5f, height * 0.5f)};
        const float alpha = big ? random.Range(0.35f, 0.6f) : random.Range(0.2f, 0.55f);
        const Color tint = i % 3 == 0 ? Color(1.0f, 0.86f, 0.95f, alpha) : Color(0.86f, 0.92f, 1.0f, alpha);
        SpriteRenderer* star = AddWorldSprite("star", big ? sparkle : dot, tint, -180, position);
        const float size = big ? random.Range(0.6f, 1.0f) : random.Range(0.5f, 1.4f);
        star->transform().SetLocalScale({size, size, 1});
        const float pulse = random.Range(1.5f, 2.5f);
        const float duration = random.Range(1.0f, 3.0f);
        // The target can pass 1, as with 0.6 * 2.5 = 1.5, so the setter clamps and such a star
        // stays at full alpha for part of its cycle. The factor is at least 1.5, so a star pulses
        // brighter than its starting alpha, not darker.
        Tween::To(*star, [star] { return star->color().a; }, [star](float a) { star->SetAlpha(Clamp01(a)); },
                  alpha * pulse, duration)
            .SetDelay(duration * 0.5f)
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine);
    }
}

// What BuildFlask needs for one flask. hidden may be shorter than parts, and a part without an
// entry is shown in its own colour; parts beyond the flask's slots are ignored. index names the
// flask and sets its liquid's order, so flasks in one scene are given different ones.
struct FlaskSetup {
    Vec2 position;                 // the mouth, world units
    float tilt = 0.0f;             // degrees, counter-clockwise
    std::vector<Color> parts;      // bottom first
    std::vector<bool> hidden;      // parts shown as hidden ("?")
    int sortingOrder = 100;
    int index = 0;
};

// A flask with its liquid kept level whatever the tilt: the liquid container stays upright and
// loses height with the tilt as the tube's cross-section widens.
FlaskArt BuildFlask(const FlaskSetup& setup, const DiagnosticPalette& palette) {
    FlaskArtStyle style;
    style.liquidOrder = setup.index + 1;
    FlaskArt art = BuildFlaskArt(Format("flask{0}", setup.index).c_str(), nullptr, style);
    art.root->transform().SetLocalPosition({setup.position.x, setup.position.y, 0});
    art.root->transform().SetLocalScale({kFlaskScale, kFlaskScale, 1});
    art.root->transform().SetLocalRotationZ(setup.tilt);
    art.sortingGroup->SetSortingOrder(setup.sortingOrder);
    Transform& liquid = art.liquid->transform();
    // The root's tilt has to be set before this: it is the world rotation that is put back to zero
    // here, and a later turn of the root would tip the liquid again.
    liquid.SetRotationZ(0.0f);
    // At 24 degrees the liquid keeps 0.91 of its height; the pourer's 78 degrees would leave 0.21,
    // so the floor of 0.3 applies, as it does beyond about 72.5 degrees.
    const float level = std::max(0.3f, std::cos(setup.tilt * kDegToRad));
    liquid.SetLocalScale({1.0f, level, 1.0f});
    const float slot = 1.0f / static_cast<float>(art.parts.size());
    // With four slots each filled one takes 0.25 of the height, so two colours give a half-full
    // flask; the rest get height 0 and a transparent colour. Layout runs once after the loop, when
    // the heights are set.
    for (std::size_t i = 0; i < art.parts.size(); ++i) {
        const bool filled = i < setup.parts.size();
        const bool hidden = filled && i < setup.hidden.size() && setup.hidden[i];
        art.SetPart(static_cast<int>(i), hidden ? palette.hidden : (filled ? setup.parts[i] : Color(1, 1, 1, 0)),
                    filled ? slot : 0.0f);
        art.questionMarks[i]->SetColor(hidden ? Color::White() : Color(1, 1, 1, 0));
    }
    art.liquid->Layout();
    return art;
}

// --- UI ----------------------------------------------------------------------------------------

UI::RectTransform* AddRect(const char* name, Transform& parent, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    GameObject* object = GameObject::Create(name, &parent);
    auto* rect = object->AddComponent<UI::RectTransform>();
    rect->Place(anchor, pivot, position, size);
    return rect;
}

// Placed by its centre relative to the parent's centre. Raycasts are turned off so that decoration
// does not take the pointer; AddItemButton turns them on again for its panel alone.
UI::Image* AddImage(const char* name, Transform& parent, Vec2 position, Vec2 size, Color color, float radius = 0.0f,
                    SpritePtr sprite = nullptr) {
    UI::RectTransform* rect = AddRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* image = rect->gameObject().AddComponent<UI::Image>();
    image->SetColor(color);
    image->SetCornerRadius(radius);
    image->SetSprite(std::move(sprite));
    image->SetRaycastTarget(false);
    return image;
}

UI::Label* AddLabel(const char* name, Transform& parent, Vec2 position, Vec2 size, const std::string& text, float fontSize) {
    UI::RectTransform* rect = AddRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* label = rect->gameObject().AddComponent<UI::Label>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetShadow(Color(0.02f, 0.0f, 0.1f, 0.55f), {0, -4}, 5.0f);
    return label;
}

// A button that tints every image and text under it with its state's colour and squashes while
// pressed: the state-change step replaced, as a multi-target button does.
class DiagnosticButton final : public UI::Button {
protected:
    // Searches the children at each change instead of keeping a list, so images added to the
    // button later are tinted too. Images take the state's full colour, whereas labels change only
    // in alpha, to 0.6 when disabled.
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
        if (instant) {
            transform().SetLocalScale({scale, scale, 1});
        } else {
            Tween::Scale(transform(), scale, 0.05f).SetUpdate(true);
        }
    }
};

enum class Icon { Restart, Undo, ExtraFlask };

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
            AddImage("head", parent, {-16, 24}, {36, 36}, white, 0, Sprite::Polygon({{18, -18}, {18, 18}, {-14, 0}}));
            break;
        }
        case Icon::ExtraFlask: {
            AddImage("glass", parent, {-10, -2}, {46, 92}, white, 0, Sprite::TubeOutline({40, 86}, 20, 10, {0.5f, 0.5f}));
            AddImage("liquid", parent, {-10, -20}, {24, 40}, Color::FromBytes(120, 220, 255), 0,
                     Sprite::Tube({24, 40}, 12, {0.5f, 0.5f}));
            // Two crossed bars around the same centre; radius 6 is half their thickness of 12,
            // which rounds the ends fully.
            AddImage("plusH", parent, {30, 20}, {38, 12}, white, 6);
            AddImage("plusV", parent, {30, 20}, {12, 38}, white, 6);
            break;
        }
    }
}

// Adds the DiagnosticButton after the images and labels it tints exist. top comes before bottom
// among the parameters, while SetVerticalGradient is given the bottom colour first. The position
// is measured from the middle of the parent's bottom edge.
DiagnosticButton* AddItemButton(Transform& parent, Vec2 position, Icon icon, const std::string& badge,
                                Color top, Color bottom) {
    UI::RectTransform* root = AddRect("itemButton", parent, {0.5f, 0.0f}, {0.5f, 0.5f}, position, {184, 184});
    AddImage("shadow", root->transform(), {0, -12}, {184, 184}, Color(0.02f, 0.0f, 0.08f, 0.45f), 52);
    UI::Image* panel = AddImage("panel", root->transform(), {0, 0}, {184, 184}, Color::White(), 52);
    panel->SetVerticalGradient(bottom, top);
    panel->SetRaycastTarget(true);
    AddImage("gloss", root->transform(), {0, 44}, {160, 80}, Color(1, 1, 1, 0.16f), 40);
    GameObject* iconRoot = GameObject::Create("icon", &root->transform());
    iconRoot->AddComponent<UI::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
    AddIcon(iconRoot->transform(), icon);
    if (!badge.empty()) {
        // The radii are half the sizes, so ring and badge are circles, and the ring shows as a
        // white rim 6 units wide.
        AddImage("badgeRing", root->transform(), {70, 70}, {74, 74}, Color::White(), 37);
        UI::Image* dot = AddImage("badge", root->transform(), {70, 70}, {62, 62}, Color::White(), 31);
        dot->SetVerticalGradient(Color::FromBytes(225, 40, 90), Color::FromBytes(255, 100, 130));
        UI::Label* count = AddLabel("badgeLabel", root->transform(), {70, 71}, {62, 62}, badge, badge.size() > 1 ? 28 : 36);
        count->SetShadow(Color(0, 0, 0, 0.3f), {0, -2}, 0);
    }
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
    // 1080 by 2400 gives 0.45 and so 0, fitting the width; 1536 by 2048 gives 0.75 and so 1,
    // fitting the height. The test is strict, so exactly 9:16, or 0.5625, fits the width.
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    return UI::Canvas::Create("Canvas", aspect > 0.5625f ? 1.0f : 0.0f);
}

void BuildTitle(Transform& canvas, const std::string& title) {
    UI::RectTransform* rect = AddRect("title", canvas, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -150}, {900, 130});
    auto* label = rect->gameObject().AddComponent<UI::Label>();
    label->SetText(title);
    label->SetFontSize(92);
    label->SetShadow(Color(0.03f, 0.0f, 0.12f, 0.6f), {0, -6}, 8);
}

// --- The moving parts of the showcase ----------------------------------------------------------

// Moves the showcase and makes it answer: taps on a flask lift or lower it with a glassy sound,
// the item buttons play their effects, and the finger that holds the undo button pressed (so
// that a headless frame shows the pressed state) lets go after a moment.
class ShowcaseDirector final : public Component {
public:
    Handle<ParticleBurst> burst;
    Handle<SpriteRenderer> completedGlow;
    Handle<SpriteRenderer> liftedGlow;
    Handle<Transform> lifted;
    // Rest height that the bobbing is added to; Update starts from this value and not from the
    // current height, so the offsets do not pile up from frame to frame.
    float liftedBaseY = 0.0f;
    Handle<SpriteRenderer> stream;
    Handle<UI::UIParticleBurst> confetti;
    Handle<AudioSource> effects;
    Vec2 heldPress;

    void Play(SynthSound sound) {
        if (AudioSource* source = effects.get()) source->PlayOneShot(SoundSynth::Get(sound), 0.8f);
    }

protected:
    void Update() override {
        const float now = Time::time();
        if (ParticleBurst* b = burst.get(); b && now >= _nextBurst) {
            b->Play();
            // A first burst at about 0.25 seconds stays silent because of this test; the next, 4.8
            // seconds later, is heard. The following time counts from now, so a long frame delays
            // bursts and does not bunch them.
            if (now > 1.0f) Play(SynthSound::FlaskCompleted);
            _nextBurst = now + 4.8f;
        }
        if (UI::UIParticleBurst* c = confetti.get(); c && now >= _nextConfetti) {
            c->Play();
            _nextConfetti = now + 7.2f;
        }
        if (!_released && now >= 1.5f) {
            // Pointer id and position are those of the Down that BuildShowcase queued, so the pair
            // forms one press. The flag makes sure that the release is sent once.
            Input::QueueEvent({PointerEvent::Kind::Up, kHeldPointer, heldPress});
            _released = true;
        }
        // The sines run on absolute time around a fixed middle, here 0.35 to 0.75 and for the
        // lifted glow 0.15 to 0.25, so the frame rate does not change their speed.
        if (SpriteRenderer* glow = completedGlow.get()) glow->SetAlpha(0.55f + 0.2f * std::sin(now * 3.2f));
        if (SpriteRenderer* glow = liftedGlow.get()) glow->SetAlpha(0.2f + 0.05f * std::sin(now * 2.0f));
        if (Transform* t = lifted.get()) {
            const Vec3 p = t->localPosition();
            t->SetLocalPosition({p.x, liftedBaseY + 0.02f * std::sin(now * 2.4f), p.z});
        }
        if (SpriteRenderer* s = stream.get()) {
            const Vec3 scale = s->transform().localScale();
            s->transform().SetLocalScale({1.0f + 0.08f * std::sin(now * 23.0f), scale.y, 1});
        }
        for (const Touch& touch : Input::touches()) {
            if (touch.phase != TouchPhase::Began || UI::EventSystem::IsPointerOverUI(touch.position)) continue;
            const Camera* camera = Camera::main();
            if (!camera) break;
            Collider2D* hit = Physics2D::OverlapPoint(camera->ScreenToWorldPoint({touch.position.x, touch.position.y, 0}).xy());
            // The lifted flask is left out because its height is rewritten above in each Update,
            // which would fight the tween. The comparison uses the collider's own transform, so it
            // matches when the collider sits on the flask's root.
            if (!hit || &hit->transform() == lifted.get()) continue;
            Transform& flask = hit->transform();
            // insert reports whether the id was new, which makes the set a toggle: the first tap
            // adds the id and moves the flask up by 0.3, the second finds it there, erases it and
            // moves the flask down.
            const bool up = _raised.insert(flask.GetInstanceID()).second;
            if (!up) _raised.erase(flask.GetInstanceID());
            Tween::LocalMoveY(flask, flask.localPosition().y + (up ? 0.3f : -0.3f), 0.2f).SetEase(Ease::OutSine);
            Play(up ? SynthSound::FlaskSelected : SynthSound::FlaskDeselected);
        }
    }

public:
    static constexpr std::int64_t kHeldPointer = 424242;

private:
    float _nextBurst = 0.25f;
    float _nextConfetti = 0.15f;
    bool _released = false;
    std::set<int> _raised;
};

}  // namespace

void DiagnosticScene::BuildShowcase(const DiagnosticPalette& palette) {
    BuildBackground(*BuildCamera());
    auto c = [&](int i) { return PaletteColor(palette, i); };

    // Row one: still flasks; one lifted with its glow, one hiding its lower colours, one completed.
    const float rowOne = 2.55f;
    const float dx = 0.9f;
    BuildFlask({{-2 * dx, rowOne}, 0, {c(0), c(0), c(1), c(2)}, {}, 100, 0}, palette);
    // Stands 0.3 above its row. The same 0.3 goes into liftedBaseY below, so the two must be
    // changed together, or the flask jumps at the director's first Update.
    FlaskArt lifted = BuildFlask({{-dx, rowOne + 0.3f}, 0, {c(3), c(4), c(4)}, {}, 100, 1}, palette);
    lifted.glow->SetEnabled(true);
    lifted.glow->SetColor(Color(0.8f, 0.9f, 1.0f, 0.2f));
    BuildFlask({{0, rowOne}, 0, {palette.hidden, palette.hidden, c(5), c(5)}, {true, true}, 100, 2}, palette);
    FlaskArt completed = BuildFlask({{dx, rowOne}, 0, {c(6), c(6), c(6), c(6)}, {}, 100, 3}, palette);
    completed.glow->SetEnabled(true);
    completed.glow->SetColor(Lighten(c(6), 0.45f).WithAlpha(0.6f));
    completed.glow->SetAdditive(true);
    completed.burst->SetStartColor(Lighten(c(6), 0.35f));
    BuildFlask({{2 * dx, rowOne}, 0, {}, {}, 100, 4}, palette);

    // Row two: liquid level at several tilts, and a pour drawn in front of its receiver.
    const float rowTwo = -0.45f;
    BuildFlask({{-2 * dx, rowTwo}, 24.0f, {c(7), c(8), c(8)}, {}, 100, 5}, palette);
    FlaskArt receiver = BuildFlask({{0.35f, rowTwo}, 0, {c(9), c(0)}, {}, 100, 6}, palette);
    FlaskArt pourer = BuildFlask({{0.2f, rowTwo + 0.62f}, -78.0f, {c(0), c(0)}, {}, 195, 7}, palette);
    // Moves this flask's liquid from the order its index gave it, 7 + 1 = 8, to 16, with the
    // mask's limits moved along to 15 and 16. The indexes used here give orders 1 to 9, so no
    // other flask's liquid falls into that range.
    pourer.mask->SetFrontSortingOrder(16);
    pourer.mask->SetBackSortingOrder(15);
    for (SpriteRenderer* part : pourer.parts) part->SetSortingOrder(16);
    BuildFlask({{2 * dx, rowTwo}, -14.0f, {c(10), c(11)}, {}, 100, 8}, palette);

    // The stream from the pourer's lip into the receiver's liquid.
    const Vec2 lip = pourer.root->transform().TransformPoint({0.15f, -0.01f, 0}).xy();
    // The receiver holds two of four parts and stands upright, so its liquid reaches half the
    // inside height, hence the 0.5. Other contents or a tilt need another factor.
    const float surface = receiver.liquid->transform().position().y + receiver.insideHeight * kFlaskScale * 0.5f;
    const float length = lip.y - surface;
    // The pivot at the top centre lets the capsule hang down from the lip by its length. Order 150
    // lies between the receiver's 100 and the pourer's 195.
    SpriteRenderer* stream = AddWorldSprite("stream", Sprite::Capsule({0.07f, length}, {0.5f, 1.0f}), c(0), 150,
                                            {lip.x, lip.y + 0.02f});

    UI::Canvas* canvas = BuildCanvas();
    Transform& root = canvas->transform();
    BuildTitle(root, "LEVEL 12");
    DiagnosticButton* restart = AddItemButton(root, {-235, 235}, Icon::Restart, "", Color::FromBytes(96, 196, 255),
                                              Color::FromBytes(40, 104, 230));
    DiagnosticButton* undo = AddItemButton(root, {0, 235}, Icon::Undo, "3", Color::FromBytes(255, 170, 90),
                                           Color::FromBytes(236, 92, 40));
    DiagnosticButton* extra = AddItemButton(root, {235, 235}, Icon::ExtraFlask, "AD", Color::FromBytes(140, 230, 120),
                                            Color::FromBytes(40, 168, 90));
    extra->SetInteractable(false);

    UI::RectTransform* confettiRect = AddRect("confetti", root, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -300}, {10, 10});
    auto* confetti = confettiRect->gameObject().AddComponent<UI::UIParticleBurst>();
    confetti->settings().palette = palette.liquids;
    confetti->settings().emitWidth = 500.0f;

    GameObject* director = GameObject::Create("director");
    auto* show = director->AddComponent<ShowcaseDirector>();
    show->burst = completed.burst;
    show->completedGlow = completed.glow;
    show->liftedGlow = lifted.glow;
    show->lifted = &lifted.root->transform();
    show->liftedBaseY = rowOne + 0.3f;
    show->stream = stream;
    show->confetti = confetti;
    show->effects = director->AddComponent<AudioSource>();
    // The callbacks keep a plain pointer to the director, so it has to stay alive as long as the
    // buttons can be clicked.
    restart->onClick.AddForever([show] { show->Play(SynthSound::RestartLevel); });
    undo->onClick.AddForever([show] { show->Play(SynthSound::Undo); });

    // Hold a finger on the undo button for a moment, so that it shows its pressed state.
    show->heldPress = undo->GetComponent<UI::RectTransform>()->ScreenPosition();
    Input::QueueEvent({PointerEvent::Kind::Down, ShowcaseDirector::kHeldPointer, show->heldPress});
}

void DiagnosticScene::BuildGrid(const DiagnosticPalette& palette, int flasks) {
    BuildBackground(*BuildCamera());
    const int perRow = 6;
    // Rounds up: 48 flasks need 8 rows and 10 need 2; with none, rows stays at 1 and the scale
    // does not divide by zero. For 48 the height limits the scale, 7 / 10.4 = 0.67; for 10 the
    // width does, 5.2 / 2.4 = 2.17.
    const int rows = std::max(1, (flasks + perRow - 1) / perRow);
    // The level layout's spacing: 0.4 between flask origins, rows 1.3 apart, scaled to fit.
    const float scale = std::min(5.2f / (0.4f * perRow), 7.0f / (1.3f * static_cast<float>(rows)));
    Random random(777);
    for (int i = 0; i < flasks; ++i) {
        const int row = i / perRow;
        // The last row may be short and is centred by its own count: with 10 flasks it holds 4, at
        // x offsets -0.6, -0.2, 0.2 and 0.6 before scaling.
        const int inRow = std::min(perRow, flasks - row * perRow);
        const int k = i % perRow;
        const float x = (static_cast<float>(k) * 0.4f - static_cast<float>(inRow - 1) * 0.2f) * scale;
        const float y = (0.65f * static_cast<float>(rows - 1) - 1.3f * static_cast<float>(row) + 0.5f) * scale - 0.2f;
        FlaskArtStyle style;
        style.liquidOrder = i + 1;
        FlaskArt art = BuildFlaskArt(Format("flask{0}", i).c_str(), nullptr, style);
        art.root->transform().SetLocalPosition({x, y, 0});
        art.root->transform().SetLocalScale({scale, scale, 1});
        for (int p = 0; p < 4; ++p) {
            // Range leaves out its upper end, so size() is a valid limit. Flasks are filled in
            // index order from one fixed sequence, so a larger grid keeps the colours of the
            // flasks it shares with a smaller one.
            art.SetPart(p, PaletteColor(palette, random.Range(0, static_cast<int>(palette.liquids.size()))), 0.25f);
        }
        art.liquid->Layout();
        GameObject* labelObject = GameObject::Create("number", &art.root->transform());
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

// Leaves the camera's clearing as it is; BuildBackground is what turns it off, and here there is
// no gradient to cover the view.
void DiagnosticScene::BuildEmpty() { BuildCamera(); }

void DiagnosticScene::Register(const DiagnosticPalette& palette, int gridFlasks) {
    // The lambdas hold their own copy of the palette, so the caller's may be gone by the time a
    // builder runs.
    SceneManager::Register("DiagnosticShowcase", [palette] { BuildShowcase(palette); });
    SceneManager::Register("DiagnosticGrid", [palette, gridFlasks] { BuildGrid(palette, gridFlasks); });
}

}  // namespace Platform
