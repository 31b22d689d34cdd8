#include "Platform/Sdk/AttributionSdk.h"

#include "Platform/Sdk/LocalAttributionSdk.h"
#include "Platform/Sdk/SdkInstaller.h"

namespace Platform {
namespace {

SdkInstaller<AttributionSdk>& Installed() {
    static SdkInstaller<AttributionSdk> installed(
        []() -> std::unique_ptr<AttributionSdk> { return std::make_unique<LocalAttributionSdk>(); });
    return installed;
}

}  // namespace

AttributionSdk& AttributionSdk::Instance() { return Installed().Get(); }

void AttributionSdk::Install(std::unique_ptr<AttributionSdk> sdk) { Installed().Install(std::move(sdk)); }

void AttributionSdk::ResetInstance() { Installed().Reset(); }

}  // namespace Platform
