/*
 * Keeps the installed attribution SDK in a function-local static built on first use, so Instance
 * and Install share one slot and can be called even during static initialisation.
 */
#include "Platform/Sdk/AttributionSdk.h"

#include "Platform/Sdk/LocalAttributionSdk.h"
#include "Platform/Sdk/SdkInstaller.h"

namespace Platform {
namespace {

SdkInstaller<AttributionSdk>& InstalledAttribution() {
    static SdkInstaller<AttributionSdk> installed(
        []() -> std::unique_ptr<AttributionSdk> { return std::make_unique<LocalAttributionSdk>(); });
    return installed;
}

}  // namespace

AttributionSdk& AttributionSdk::Instance() { return InstalledAttribution().Get(); }

void AttributionSdk::Install(std::unique_ptr<AttributionSdk> sdk) { InstalledAttribution().Install(std::move(sdk)); }

}  // namespace Platform
