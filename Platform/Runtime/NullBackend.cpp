/*
 * Keeps time and sleeps by itself, and forwards device services to another installed backend. Each
 * forwarding method asks DeviceBesidesThis() first and turns a null answer into a null pointer,
 * false or an empty path.
 */
#include "Platform/Runtime/NullBackend.h"

#include <chrono>
#include <thread>

namespace Platform {
namespace {
double NullBackendWallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

NullBackend::NullBackend() : _origin(NullBackendWallSeconds()) {}

Backend* NullBackend::DeviceBesidesThis() {
    if (!HasDevice()) return nullptr;
    Backend& device = Device();
    // This object can itself be the installed device; forwarding to it would recurse without end.
    return &device == this ? nullptr : &device;
}

std::shared_ptr<FontFace> NullBackend::OpenFontFace(const std::string& path) {
    Backend* device = DeviceBesidesThis();
    return device ? device->OpenFontFace(path) : nullptr;
}

std::shared_ptr<RenderBackend> NullBackend::CreateOffscreenRenderer(int width, int height) {
    Backend* device = DeviceBesidesThis();
    return device ? device->CreateOffscreenRenderer(width, height) : nullptr;
}

bool NullBackend::ShowErrorDialog(const std::string& title, const std::string& message) {
    Backend* device = DeviceBesidesThis();
    return device && device->ShowErrorDialog(title, message);
}

std::filesystem::path NullBackend::DefaultDataDirectory() {
    Backend* device = DeviceBesidesThis();
    return device ? device->DefaultDataDirectory() : std::filesystem::path();
}

// Seconds since construction, on the steady clock, so setting the system time does not make it
// jump.
double NullBackend::Now() { return NullBackendWallSeconds() - _origin; }

void NullBackend::WaitForEvents(double seconds) {
    // Zero or negative returns at once; Waker() is null, so a started sleep runs its full length.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace Platform
