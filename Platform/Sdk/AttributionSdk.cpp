#include "Platform/Sdk/AttributionSdk.h"

#include <mutex>

#include "Platform/Sdk/LocalAttributionSdk.h"

namespace Platform {
namespace {

struct Installed {
    std::mutex mutex;
    std::unique_ptr<AttributionSdk> sdk;
};

Installed& GetInstalled() {
    static Installed installed;
    return installed;
}

}  // namespace

AttributionSdk& AttributionSdk::Instance() {
    auto& installed = GetInstalled();
    std::lock_guard lock(installed.mutex);
    if (!installed.sdk) installed.sdk = std::make_unique<LocalAttributionSdk>();
    return *installed.sdk;
}

void AttributionSdk::Install(std::unique_ptr<AttributionSdk> sdk) {
    std::unique_ptr<AttributionSdk> previous;
    {
        auto& installed = GetInstalled();
        std::lock_guard lock(installed.mutex);
        previous = std::exchange(installed.sdk, std::move(sdk));
    }
    previous.reset();
}

void AttributionSdk::ResetInstance() { Install(std::make_unique<LocalAttributionSdk>()); }

}  // namespace Platform
