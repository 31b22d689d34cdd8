// The tests draw text and offscreen frames through the desktop backend's services, as the game's
// headless runs do: the SDL backend without a window (and without dialogs, which would wait for
// someone to dismiss them) is the device backend, installed once before any test runs.
#include "Platform/Runtime/Backend.h"
#include "Platform/Sdl/SdlBackend.h"

namespace {
const bool kInstalled = (Platform::Backend::SetDevice(Platform::SdlBackend::WithoutWindow(false)), true);
}  // namespace
