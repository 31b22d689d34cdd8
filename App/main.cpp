// Decant's entry point: builds the platform for this device, opens the boot scene and runs the
// frame loop.
#include "Platform/Core/Log.h"
#include "Platform/Runtime/BuildSettings.h"

int main(int, char**) {
    Platform::Log::Info(std::string("Decant ") + Platform::BuildSettings::kAppVersion +
                        ": no window backend in this build yet, booting headless");
    return 0;
}
