/*
 * Drives a MultiTargetButton and its configs through real pointer events and checks four effects:
 * tints on all targets, press sound and squash, the per-axis effect, and the lock after a click.
 * The fixture builds one button with two images and a label, and counts clicks through onClick.
 * Sounds are observed as a rise in the voice count of the fixture's own mixer. Animations and
 * fades need time, so a test advances the app before it reads a scale or a tint.
 */
#include <gtest/gtest.h>

#include "../../Platform/Graphics/GraphicsFixture.h"
#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Scripts/Util/MultiTargetButtonConfigs.h"

using namespace Platform;
using Effect = MultiTargetButtonConfigs::E_ButtonEffects;

namespace {

// The test's own mixer, a base constructed before the fixture's app and destroyed after it: the
// app's objects stop their sources on it as they die.
struct OwnMixer {
    AudioMixer mixer;
};

// A button with two images and a label as targets, and a sound manager whose one-shots go to a
// mixer of the test's own (a click is one more voice).
class MultiTargetButtonTest : public OwnMixer, public TestSupport::GraphicsFixture {
protected:
    MultiTargetButtonTest() : GraphicsFixture(1080, 1920) {
        GameObject* sound = GameObject::Create("sound");
        auto* source = sound->AddComponent<AudioSource>();
        source->SetMixer(&mixer);
        audio = sound->AddComponent<AudioManager>();
        audio->sfxSource = source;
        audio->UseSynthesizedClips();

        UI::Canvas* canvas = UI::Canvas::Create("canvas");
        GameObject* object = GameObject::Create("button", &canvas->transform());
        object->AddComponent<UI::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200});
        panel = object->AddComponent<UI::Image>();
        GameObject* iconObject = GameObject::Create("icon", &object->transform());
        iconObject->AddComponent<UI::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
        icon = iconObject->AddComponent<UI::Image>();
        // The icon lies over the centre of the button, exactly where Point() aims. As a raycast
        // target it could take the touch in place of the panel.
        icon->SetRaycastTarget(false);
        label = iconObject->AddComponent<UI::Label>();
        button = object->AddComponent<MultiTargetButton>();
        configs = object->AddComponent<MultiTargetButtonConfigs>();
        configs->targetImageList = {panel, icon};
        configs->targetTextList = {label};
        UI::ColorBlock colors;
        // With the multiplier applied, 0.5 * 2 would give full white, so the exact comparison with
        // 0.5 in the disabled test also shows that the multiplier is ignored.
        colors.disabledColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
        colors.colorMultiplier = 2.0f;  // not applied by a multi-target button
        button->SetColors(colors);
        button->onClick.AddForever([this] { ++clicks; });
        app.AdvanceFrames(1);
    }

    Vec2 Point() const { return button->GetComponent<UI::RectTransform>()->ScreenPosition(); }
    void Tap() {
        Input::SimulateTap(Point());
        app.AdvanceFrames(2);
    }
    Vec3 Scale() const { return button->transform().localScale(); }

    AudioManager* audio = nullptr;
    MultiTargetButton* button = nullptr;
    MultiTargetButtonConfigs* configs = nullptr;
    UI::Image* panel = nullptr;
    UI::Image* icon = nullptr;
    UI::Label* label = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(MultiTargetButtonTest, ADisabledButtonTintsEveryTargetAndDimsItsTextsAndComesBack) {
    button->SetInteractable(false);
    app.AdvanceSeconds(0.3);
    for (const UI::Image* image : {panel, icon}) EXPECT_EQ(image->tint(), (Color(0.5f, 0.5f, 0.5f, 0.5f)));
    // Texts don't take the disabled colour, whose alpha is 0.5: they are only dimmed, to 0.6.
    EXPECT_FLOAT_EQ(label->tint().a, 0.6f);
    button->SetInteractable(true);
    app.AdvanceSeconds(0.3);
    for (const UI::Image* image : {panel, icon}) EXPECT_EQ(image->tint(), Color::White());
    EXPECT_FLOAT_EQ(label->tint().a, 1.0f);
}

TEST_F(MultiTargetButtonTest, TouchDownSoundsAndSquashesOnlyAnInteractableButtonAndReleaseAlwaysRestores) {
    configs->pressEffect = Effect::Pressed;
    // Voices are compared with a count taken just before the touch, so sounds from earlier steps
    // don't matter.
    const int voices = mixer.VoiceCount();
    Input::QueueEvent({PointerEvent::Kind::Down, 7, Point()});
    app.AdvanceSeconds(0.1);
    EXPECT_EQ(mixer.VoiceCount(), voices + 1);  // before any click
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(Scale().x, 0.9f);
    Input::QueueEvent({PointerEvent::Kind::Up, 7, Point()});
    app.AdvanceSeconds(0.1);
    EXPECT_FLOAT_EQ(Scale().x, 1.0f);
    EXPECT_EQ(clicks, 1);

    button->SetInteractable(false);
    // 0.7 is neither the pressed scale (0.9) nor the resting one (1.0). If it survives the touch
    // down, no press effect ran, and if it becomes 1 on the release, the restore did.
    button->transform().SetLocalScale({0.7f, 0.7f, 0.7f});
    const int before = mixer.VoiceCount();
    Input::QueueEvent({PointerEvent::Kind::Down, 8, Point()});
    app.AdvanceSeconds(0.1);
    EXPECT_EQ(mixer.VoiceCount(), before);
    EXPECT_FLOAT_EQ(Scale().x, 0.7f);
    Input::QueueEvent({PointerEvent::Kind::Up, 8, Point()});
    app.AdvanceSeconds(0.1);
    // The release restores the scale even though the button is disabled, so a button switched off
    // in mid-press can't stay squashed. The click count stays at 1.
    EXPECT_EQ(Scale(), Vec3::One());
    EXPECT_EQ(clicks, 1);
}

TEST_F(MultiTargetButtonTest, ShrinkHorizontalChangesTheAxesApartAndReleaseRestoresAllThree) {
    configs->pressEffect = Effect::ShrinkHorizontal;
    // Called directly, without a pointer event, so only the animation is under test: true plays
    // the press, false the release.
    configs->PlayAnimation(true);
    app.AdvanceSeconds(0.1);
    EXPECT_FLOAT_EQ(Scale().x, 1.2f);
    EXPECT_FLOAT_EQ(Scale().y, 0.6f);
    configs->PlayAnimation(false);
    app.AdvanceSeconds(0.1);
    EXPECT_EQ(Scale(), Vec3::One());
}

TEST_F(MultiTargetButtonTest, TheLockSwallowsASecondTapAndEndsInteractableWhateverHappenedMeanwhile) {
    configs->disableTimeAfterClick = 0.5f;
    Tap();
    Tap();  // within the lock
    EXPECT_EQ(clicks, 1);
    // The end of the lock switches the button on without looking at what was set meanwhile. The
    // 0.6 seconds below outlast the 0.5 second lock, and the button is interactable again despite
    // this call.
    button->SetInteractable(false);  // another part switches it off during the lock
    app.AdvanceSeconds(0.6);
    EXPECT_TRUE(button->interactable());
    Tap();
    EXPECT_EQ(clicks, 2);
}
