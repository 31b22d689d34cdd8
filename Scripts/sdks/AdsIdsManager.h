// The device's advertising identifier, read from the Android runtime and cached. The ad manager
// registers it as a test device in development builds. Where there is no Android runtime (the
// desktop) or no advertising-id service, the query fails with a warning and the identifier stays
// empty; the next read tries again.
#pragma once

#include <string>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"

class AdsIdsManager : public Platform::Component {
public:
    // The Android class whose static field holds the running activity.
    static constexpr const char* ACTIVITY_HOLDER_CLASS = "org.decant.platform.GameActivity";
    static constexpr const char* ACTIVITY_FIELD = "currentActivity";
    static constexpr const char* ADVERTISING_ID_CLIENT_CLASS = "com.google.android.gms.ads.identifier.AdvertisingIdClient";

    static inline Platform::ContextInstance<AdsIdsManager> Instance;

    // Loads the identifier while the cache is empty, then returns the cache (possibly empty).
    const std::string& AdvertisingId();
    // Queries the platform, synchronously on the calling thread.
    void LoadAdID();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string cached_advertisingID;
};
