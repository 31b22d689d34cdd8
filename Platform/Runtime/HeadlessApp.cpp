/*
 * Steps the application by a fixed delta of one over the frame rate, so a given time takes the
 * same number of frames however fast the machine is.
 */
#include "Platform/Runtime/HeadlessApp.h"

#include <cmath>


namespace Platform {

HeadlessApp::HeadlessApp(double framesPerSecond) : _framesPerSecond(framesPerSecond > 0 ? framesPerSecond : 60.0) {
    SetTargetFrameRate(static_cast<int>(std::lround(_framesPerSecond)));
}

HeadlessApp::~HeadlessApp() = default;

int HeadlessApp::FramesFor(double seconds) const {
    // The small subtraction absorbs rounding noise: a product of 6.0000000001 gives 6 frames,
    // while 6.5 gives 7.
    return static_cast<int>(std::ceil(seconds * _framesPerSecond - 1e-6));
}

void HeadlessApp::AdvanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) RunFrame(frameDelta());
}

void HeadlessApp::AdvanceSeconds(double seconds) { AdvanceFrames(FramesFor(seconds)); }

}  // namespace Platform
