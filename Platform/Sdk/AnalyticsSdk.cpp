#include "Platform/Sdk/AnalyticsSdk.h"

#include <mutex>

#include "Platform/Sdk/LocalAnalyticsSdk.h"

namespace Platform {
namespace {

struct Installed {
    std::mutex mutex;
    std::unique_ptr<AnalyticsSdk> sdk;
};

Installed& GetInstalled() {
    static Installed installed;
    return installed;
}

}  // namespace

AnalyticsSdk& AnalyticsSdk::Instance() {
    auto& installed = GetInstalled();
    std::lock_guard lock(installed.mutex);
    if (!installed.sdk) installed.sdk = std::make_unique<LocalAnalyticsSdk>();
    return *installed.sdk;
}

void AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) {
    std::unique_ptr<AnalyticsSdk> previous;
    {
        auto& installed = GetInstalled();
        std::lock_guard lock(installed.mutex);
        previous = std::exchange(installed.sdk, std::move(sdk));
    }
    // Destroyed outside the lock: its pending continuations may still ask for the instance.
    previous.reset();
}

void AnalyticsSdk::ResetInstance() { Install(std::make_unique<LocalAnalyticsSdk>()); }

}  // namespace Platform
