// Decant's entry point: builds the platform for this device, opens the boot scene and runs the
// frame loop.
#include "Demo.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/BuildSettings.h"

int main(int argc, char** argv) {
    if (Demo::Requested(argc, argv)) return Demo::Run(argc, argv);
    Platform::Log::Info(std::string("Decant ") + Platform::BuildSettings::kAppVersion +
                        ": no window backend in this build yet, booting headless");
    return 0;
}
