#include "Platform/Sdk/AnalyticsSdk.h"

#include "Platform/Sdk/LocalAnalyticsSdk.h"
#include "Platform/Sdk/SdkInstaller.h"

namespace Platform {
namespace {

SdkInstaller<AnalyticsSdk>& Installed() {
    static SdkInstaller<AnalyticsSdk> installed(
        []() -> std::unique_ptr<AnalyticsSdk> { return std::make_unique<LocalAnalyticsSdk>(); });
    return installed;
}

}  // namespace

AnalyticsSdk& AnalyticsSdk::Instance() { return Installed().Get(); }

void AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) { Installed().Install(std::move(sdk)); }

void AnalyticsSdk::ResetInstance() { Installed().Reset(); }

}  // namespace Platform
