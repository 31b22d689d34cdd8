// Stretches a scene element (the background) over the camera's view: when its object starts, and
// again whenever the screen's size changes, a unit-sized sprite is scaled to cover exactly what
// the main orthographic camera shows.
#pragma once

#include "Platform/Core/Event.h"
#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"

class Adapt3dElementToScreenSize : public Platform::Component {
public:
    static Platform::Vec3 ScaleFor(Platform::Vec2 p_screenSize, float p_orthographicSize) {
        const float aspect = p_screenSize.y > 0 ? p_screenSize.x / p_screenSize.y : 0;
        return {aspect * 2 * p_orthographicSize, 2 * p_orthographicSize, 0};
    }
    // Scales the element for this screen and camera.
    void Adapt(Platform::Vec2 p_screenSize, float p_orthographicSize) {
        transform().SetLocalScale(ScaleFor(p_screenSize, p_orthographicSize));
    }

    // Scales the element for the current screen and the main camera.
    void AdaptToScreen();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::EventSubscription _screenSizeChanged;
};
