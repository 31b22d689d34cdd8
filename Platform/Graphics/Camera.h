// The orthographic camera: it looks down the view axis at its transform's position, shows
// 2 x orthographicSize world units of height, and takes its aspect from the screen. It clears the
// frame with its background colour before the world is drawn (unless told the scene covers it).
//
// Screen points are in pixels with the origin at the bottom left (touches use the same space);
// "output pixels" are the backend's, origin at the top left.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform {

// The camera's mapping for one screen size: plain math, usable without a world.
struct CameraView {
    Vec2 position;
    float rotationDegrees = 0.0f;
    float orthographicSize = 5.0f;
    float screenWidth = 1080.0f;
    float screenHeight = 1920.0f;

    float pixelsPerUnit() const { return screenHeight / (2.0f * orthographicSize); }
    float aspect() const { return screenWidth / screenHeight; }
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // World point to output pixels (top-left origin).
    Vec2 WorldToPixel(Vec2 world) const;
};

class Camera final : public Component {
public:
    Camera();
    ~Camera() override;

    // The camera that draws the world: the first enabled one tagged "MainCamera", else the first
    // enabled one; null when there is none.
    static Camera* main();

    float orthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size);
    Color backgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color color) { AssignVisible(*this, _backgroundColor, color); }
    // Off when the scene always covers the whole view with an opaque background: the frame then
    // skips the clear (a full-screen write saved), and whatever is not covered keeps old pixels.
    bool clearsBackground() const { return _clear; }
    void SetClearsBackground(bool clear) { AssignVisible(*this, _clear, clear); }
    float aspect() const;

    // Screen pixels (bottom-left origin) to world; z of the result is the camera's z plus the
    // given z, as the view axis goes.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    CameraView View() const;
    CameraView View(float screenWidth, float screenHeight) const;

private:
    float _orthographicSize = 5.0f;
    Color _backgroundColor = Color::FromBytes(16, 18, 40);
    bool _clear = true;
};

}  // namespace Platform
