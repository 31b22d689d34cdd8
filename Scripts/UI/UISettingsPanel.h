// The settings panel of the game screen: a small gear in the safe area's top-right corner opens a
// card with two switches, sound and colour marks, and a button that closes it. A switch changes the
// setting at once (GameSettings keeps and applies it) and shows its new state.
//
// While the panel is open a dim layer over the whole screen takes every tap that misses the card,
// and the level takes no touches (BlocksLevelTouches, asked by the level controller); closing the
// panel gives them back.
#pragma once

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Object.h"

namespace Platform {
class GameObject;
class Transform;
namespace UI {
class Button;
class Image;
class Label;
}  // namespace UI
}  // namespace Platform

class UISettingsPanel : public Platform::Component {
public:
    static constexpr float kGearSize = 104.0f;
    // The gear's middle from the safe area's top-right corner (level with the title's upper half,
    // clear of the title's box and of the item buttons below).
    static constexpr float kGearFromCorner = 82.0f;

    static inline Platform::ContextInstance<UISettingsPanel> Instance;

    // Scene data.
    Platform::Handle<Platform::UI::Button> gearButton;
    Platform::Handle<Platform::GameObject> panelRoot;
    Platform::Handle<Platform::UI::Button> soundSwitch;
    Platform::Handle<Platform::UI::Button> marksSwitch;
    Platform::Handle<Platform::UI::Button> closeButton;
    Platform::Handle<Platform::UI::Image> soundSwitchFace;
    Platform::Handle<Platform::UI::Image> marksSwitchFace;
    Platform::Handle<Platform::UI::Label> soundSwitchLabel;
    Platform::Handle<Platform::UI::Label> marksSwitchLabel;

    // Builds the gear and the (closed) panel under the overlay's safe area.
    static UISettingsPanel& Build(Platform::Transform& p_safeArea);

    void Open();
    void Close();
    bool IsOpen() const;
    void ToggleSound();
    void ToggleColourMarks();
    // Shows each switch's stored state.
    void RefreshSwitches();

    // Whether an open settings panel holds the level's touches.
    static bool BlocksLevelTouches();

protected:
    void Awake() override;
    void OnDestroy() override;
};
