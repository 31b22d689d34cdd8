// The application's paced loop on the browser's animation frames.
//
// A browser page cannot block in a loop of its own: the page gives the program a callback on
// every animation frame instead. Each one runs a paced frame (Application::RunPacedFrame) only
// when the pacer said the next is due or the window has an event waiting, so a still board costs
// neither a frame nor a draw, and input shows in the animation frame that follows it.
#pragma once

namespace Platform {
class Application;

namespace Web {

// Takes over the browser's animation frames for the application, which must outlive the page
// (it is never destroyed: a page has no exit to return to). Returns at once.
void RunOnAnimationFrames(Application& application);

// Frames run and frames drawn so far, for the page's figures.
struct FrameCounts {
    long long ran = 0;
    double lastFrameMilliseconds = 0;
};
const FrameCounts& Counts();

}  // namespace Web
}  // namespace Platform
