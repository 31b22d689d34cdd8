// Chooses how the overlay scales: phones (up to 9:16 wide) blend towards one match value,
// tablets (wider) towards another. A screen of exactly 9:16 counts as a phone. Acts on the canvas
// scaler of the same object when its object starts, and again whenever the screen's size changes
// (a window turned from portrait to landscape becomes a tablet-shaped screen).
#pragma once

#include "Platform/Core/Event.h"
#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"
#include "Platform/UI/CanvasScaler.h"

namespace Platform::UI {
class CanvasScaler;
}

class TabletCanvasScallerModifier : public Platform::Component {
public:
    static constexpr float NOKIA_2_ASPECT_RATIO = 0.5625f;

    // Scene data: the scaler's blend between fitting the reference width (0) and height (1).
    float matchForMobile = 0;
    float matchForTablet = 1;
    Platform::Handle<Platform::UI::CanvasScaler> canvasScaler;
    float aspectRatio = 0;

    // The match for a screen of this size; remembers its aspect ratio.
    float MatchFor(Platform::Vec2 p_screenSize);

    // Sets the scaler's match for the current screen.
    void ApplyToScaler();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::EventSubscription _screenSizeChanged;
};
