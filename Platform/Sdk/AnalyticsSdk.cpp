/*
 * Routes Instance and Install through one shared installer, whose factory makes a
 * LocalAnalyticsSdk.
 */
#include "Platform/Sdk/AnalyticsSdk.h"

#include "Platform/Sdk/LocalAnalyticsSdk.h"
#include "Platform/Sdk/SdkInstaller.h"

namespace Platform {
namespace {

SdkInstaller<AnalyticsSdk>& InstalledAnalytics() {
    // The lambda names its return type because make_unique yields a pointer to the derived class.
    static SdkInstaller<AnalyticsSdk> installed(
        []() -> std::unique_ptr<AnalyticsSdk> { return std::make_unique<LocalAnalyticsSdk>(); });
    return installed;
}

}  // namespace

AnalyticsSdk& AnalyticsSdk::Instance() { return InstalledAnalytics().Get(); }

void AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) { InstalledAnalytics().Install(std::move(sdk)); }

}  // namespace Platform
