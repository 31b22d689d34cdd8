/*
 * Chooses which backend answers a request: the application's while one exists, otherwise the
 * process-wide device, whose single function-local slot is shared by installing, querying and
 * looking up.
 */
#include "Platform/Runtime/Backend.h"

#include <utility>

#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/NullBackend.h"

namespace Platform {
namespace {
std::unique_ptr<Backend>& InstalledDevice() {
    static std::unique_ptr<Backend> device;
    return device;
}
}  // namespace

Backend& Backend::Current() {
    if (Application::Exists()) return Application::Get().backend();
    return Device();
}

Backend& Backend::Device() {
    if (const std::unique_ptr<Backend>& device = InstalledDevice()) return *device;
    static NullBackend none;
    return none;
}

std::unique_ptr<Backend> Backend::SetDevice(std::unique_ptr<Backend> device) {
    return std::exchange(InstalledDevice(), std::move(device));
}

bool Backend::HasDevice() { return InstalledDevice() != nullptr; }

}  // namespace Platform
