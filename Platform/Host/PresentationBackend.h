// The window-and-events half of a backend with a screen (Backend.h), shared by every such device:
// at the input step it moves the shared mixer on by game time when no audio device plays it,
// collects the device's events (CollectEvents, which a device backend overrides), turns them into
// the frame's touches and delivers pointer events to the UI (colliders see the touches the UI
// left); at the drawing step it draws the frame on its renderer (FrameRenderer: the world, then
// the canvases), unless the device says nothing could be seen (CanBeSeen), and counts the frames
// it presented.
//
// This is where the services below meet: Graphics, UI and Input know nothing of each other's
// frame, and nothing of the device; a device backend (Platform/Sdl, or a later one) derives from
// this class and fills in the rest of Backend.
#pragma once

#include "Platform/Graphics/RenderBackend.h"
#include "Platform/Runtime/Backend.h"

namespace Platform {

class PresentationBackend : public Backend {
public:
    void PollEvents() override;
    void Draw() override;

    // Frames drawn and presented since the backend was made.
    long long presentedFrames() const { return _presentedFrames; }

protected:
    // Queues the device's pointer events (Input::QueueEvent) and raises its notifications.
    virtual void CollectEvents() {}

private:
    long long _presentedFrames = 0;
};

}  // namespace Platform
