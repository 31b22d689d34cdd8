// The benchmarks draw text and offscreen frames through the desktop backend's services, as the
// game does: installed once, before any benchmark runs.
#include "Platform/Sdl/SdlServices.h"

namespace {
const bool kInstalled = (Platform::SdlServices::Install(), true);
}  // namespace
