/*
 * Fetches the advertising identifier through Java calls when it is first read and keeps it for
 * later reads; one live component at a time is published through Instance.
 */
#include "Scripts/sdks/AdsIdsManager.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Sdk/AndroidBridge.h"

using namespace Platform;

void AdsIdsManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        Platform::Destroy(static_cast<Component*>(this));
        return;
    }
    Instance = this;
}

void AdsIdsManager::OnDestroy() {
    // A duplicate destroyed by Awake is not the published instance, so it must not clear the
    // pointer.
    if (Instance == this) Instance = nullptr;
}

const std::string& AdsIdsManager::AdvertisingId() {
    if (cached_advertisingID.empty()) LoadAdID();
    return cached_advertisingID;
}

void AdsIdsManager::LoadAdID() {
    // A failing Java call throws before the assignment, so the cache keeps its former value.
    try {
        const JavaClass activityHolder(ACTIVITY_HOLDER_CLASS);
        const JavaObject activity = activityHolder.GetStatic<JavaObject>(ACTIVITY_FIELD);
        const JavaClass client(ADVERTISING_ID_CLIENT_CLASS);
        const JavaObject info = client.CallStatic<JavaObject>("getAdvertisingIdInfo", activity);
        cached_advertisingID = info.Call<std::string>("getId");
    } catch (const std::exception& e) {
        Log::Warning(Format("[AdsIdsManager][Warning] Could not get Ad id for device: {0}", std::string_view(e.what())));
    }
    Log::Info("[AdsIdsManager] Advertising Id: " + cached_advertisingID);
}
