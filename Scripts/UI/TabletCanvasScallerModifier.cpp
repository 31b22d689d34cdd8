/*
 * Picks the canvas scaler's match value from the screen's width-to-height ratio and writes it to
 * the scaler looked up at the start, then again on each size change while the component is
 * enabled.
 */
#include "Scripts/UI/TabletCanvasScallerModifier.h"

#include "Platform/Core/Log.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"

using namespace Platform;

float TabletCanvasScallerModifier::MatchFor(Vec2 p_screenSize) {
    // A height of zero gives a ratio of 0 and so the phone value, without a division by zero.
    aspectRatio = p_screenSize.y > 0 ? p_screenSize.x / p_screenSize.y : 0;
    return aspectRatio > NOKIA_2_ASPECT_RATIO ? matchForTablet : matchForMobile;
}

void TabletCanvasScallerModifier::Start() {
    canvasScaler = GetComponent<UI::CanvasScaler>();
    ApplyToScaler();
}

void TabletCanvasScallerModifier::OnEnable() {
    _screenSizeChanged = Screen::OnSizeChanged.Add([this] {
        // Before its start the scaler is not known yet; the start applies the size of its frame.
        if (canvasScaler) ApplyToScaler();
    });
}

// The callback captures this, so the subscription must not outlast the enabled state.
void TabletCanvasScallerModifier::OnDisable() { _screenSizeChanged.Reset(); }

void TabletCanvasScallerModifier::ApplyToScaler() {
    const float match = MatchFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    if (UI::CanvasScaler* scaler = canvasScaler.get()) {
        scaler->SetMatchWidthOrHeight(match);
    } else {
        Log::Warning("[TabletCanvasScallerModifier] No canvas scaler on " + name() + ": the overlay keeps its scaling");
    }
}
