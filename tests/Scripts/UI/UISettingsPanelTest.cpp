/*
 * Plays the settings panel inside a booted game. The first case follows one session: opening the
 * panel with the gear, flipping both switches, and tapping a flask before and after closing. The
 * second leaves the panel out and checks that what GameSettings stores is read back after
 * Preferences drops its state. Both touch the process-wide mixer, so each starts with
 * KeepMasterVolume.
 */
#include "Scripts/UI/UISettingsPanel.h"

#include <gtest/gtest.h>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Scripts/UI/GameSettings.h"
#include "Support/OverlayGame.h"

using namespace Platform;
using TestSupport::OverlayGame;

namespace {

// The mixer's master volume is process-wide: every case leaves it as it found it.
struct KeepMasterVolume {
    float volume = AudioMixer::Shared().MasterVolume();
    ~KeepMasterVolume() { AudioMixer::Shared().SetMasterVolume(volume); }
};

}  // namespace

TEST(UISettingsPanel, SwitchesApplyAtOnceAndTheOpenPanelHoldsTheLevelsTouches) {
    KeepMasterVolume keep;
    OverlayGame game;
    OverlayGame::SeedProgress(5, 3, 0);
    game.Boot();
    UISettingsPanel& panel = *UISettingsPanel::Instance;
    ASSERT_FALSE(panel.IsOpen());
    // The search has no upper bound, so it relies on the seeded level having at least one flask
    // with something in it.
    int filled = 0;
    while (OverlayGame::Level().flasks[filled]->FilledAmount() == 0) ++filled;

    game.Tap(*panel.gearButton);
    ASSERT_TRUE(panel.IsOpen());
    game.TapFlask(filled);
    EXPECT_EQ(LevelController::Instance->currentSelectedFlask.get(), nullptr);

    game.Tap(*panel.soundSwitch);
    EXPECT_FALSE(GameSettings::SoundOn());
    EXPECT_EQ(AudioMixer::Shared().MasterVolume(), 0.0f);
    EXPECT_EQ(panel.soundSwitchLabel->text(), "OFF");
    game.Tap(*panel.marksSwitch);
    EXPECT_FALSE(GameSettings::ColourMarksOn());
    EXPECT_EQ(panel.marksSwitchLabel->text(), "OFF");

    game.Tap(*panel.closeButton);
    EXPECT_FALSE(panel.IsOpen());
    // The same tap selects the flask now, which shows that the earlier null came from the open
    // panel and not from a flask that can't be selected.
    game.TapFlask(filled);
    EXPECT_NE(LevelController::Instance->currentSelectedFlask.get(), nullptr);
}

TEST(UISettingsPanel, SettingsSurviveARestart) {
    KeepMasterVolume keep;
    TestSupport::ScopedDataDirectory dir;
    GameSettings::SetSoundOn(false);
    GameSettings::SetColourMarksOn(false);
    // Raised by hand so that the zero read below can only come from Apply().
    AudioMixer::Shared().SetMasterVolume(1.0f);
    Preferences::Reload();  // a new run reads the file again

    EXPECT_FALSE(GameSettings::SoundOn());
    EXPECT_FALSE(GameSettings::ColourMarksOn());
    GameSettings::Apply();
    EXPECT_EQ(AudioMixer::Shared().MasterVolume(), 0.0f);

    GameSettings::SetSoundOn(true);
    Preferences::Reload();
    EXPECT_TRUE(GameSettings::SoundOn());
    EXPECT_FALSE(GameSettings::ColourMarksOn());
}
