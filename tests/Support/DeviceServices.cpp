// The tests draw text and offscreen frames through the desktop backend's services, as the game
// does: they are installed once, before any test runs, and stay for the whole program.
#include "Platform/Sdl/SdlServices.h"

namespace {
const bool kInstalled = (Platform::SdlServices::Install(), true);
}  // namespace
