/*
 * Converts between screen pixels and world units and picks the camera that draws. The arithmetic
 * lives in CameraView; a Camera first copies its transform, size and the screen's dimensions into
 * a view, so a view that a caller keeps does not follow later changes. Cameras enter a shared list
 * when constructed and leave it when destroyed, and main() searches that list in creation order.
 */
#include "Platform/Graphics/Camera.h"

#include <algorithm>

#include "Platform/Core/Assert.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

namespace {
std::vector<Camera*>& Cameras() {
    return ContextValue<struct CameraLiveCameras, std::vector<Camera*>>();
}
}  // namespace

Vec2 CameraView::ScreenToWorld(Vec2 screen) const {
    // On a 1080 x 1920 screen with size 5 a unit is 192 pixels, so (540, 1152) lies 192 pixels
    // above the centre and maps to one unit above an unrotated camera.
    const Vec2 fromCentre{screen.x - screenWidth * 0.5f, screen.y - screenHeight * 0.5f};
    return position + Rotate(fromCentre / pixelsPerUnit(), rotationDegrees);
}

Vec2 CameraView::WorldToScreen(Vec2 world) const {
    const Vec2 offset = world - position;
    // Undoes ScreenToWorld step by step: subtract the position, turn back, then scale to pixels.
    const Vec2 local = (rotationDegrees == 0.0f ? offset : Rotate(offset, -rotationDegrees)) * pixelsPerUnit();
    return {local.x + screenWidth * 0.5f, local.y + screenHeight * 0.5f};
}

Vec2 CameraView::WorldToPixel(Vec2 world) const {
    const Vec2 screen = WorldToScreen(world);
    return {screen.x, screenHeight - screen.y};
}

Camera::Camera() { Cameras().push_back(this); }

Camera::~Camera() { std::erase(Cameras(), this); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* camera : Cameras()) {
        if (!camera->isActiveAndEnabled()) continue;
        // A tagged camera wins wherever it stands in the list, so an untagged one is only
        // remembered.
        if (camera->gameObject().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

void Camera::SetOrthographicSize(float size) {
    DECANT_ASSERT(size > 0, "Camera::SetOrthographicSize: the size must be positive");
    AssignVisible(*this, _orthographicSize, size);
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

CameraView Camera::View(float screenWidth, float screenHeight) const {
    CameraView view;
    view.position = transform().position().xy();
    view.rotationDegrees = transform().rotationZ();
    view.orthographicSize = _orthographicSize;
    view.screenWidth = screenWidth;
    view.screenHeight = screenHeight;
    return view;
}

CameraView Camera::View() const {
    return View(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec2 world = View().ScreenToWorld(screen.xy());
    return {world.x, world.y, transform().position().z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec2 screen = View().WorldToScreen(world.xy());
    return {screen.x, screen.y, world.z - transform().position().z};
}

}  // namespace Platform
