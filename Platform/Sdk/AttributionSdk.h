// The attribution SDK as the game sees it: initialise, limit data sharing, named events, custom
// revenue and ad revenue with its ad-data record.
//
// One implementation is installed in the runtime context (Instance(), SdkInstaller.h); on desktop
// it is the local sink of LocalAttributionSdk.h. Implementations are thread-safe and never throw
// for an I/O failure of the sink.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Platform {

// One paid ad impression as the attribution SDK records it.
struct AttributionAdData {
    std::string platform;  // the mediation platform, e.g. "Applovin"
    std::string currency;  // ISO 4217, e.g. "USD"
    double revenue = 0.0;
    std::string networkName;
    std::string adUnitId;
    std::string adType;

    AttributionAdData() = default;
    AttributionAdData(std::string adPlatform, std::string adCurrency, double adRevenue)
        : platform(std::move(adPlatform)), currency(std::move(adCurrency)), revenue(adRevenue) {}
    AttributionAdData& WithNetworkName(std::string name) { networkName = std::move(name); return *this; }
    AttributionAdData& WithAdUnitId(std::string id) { adUnitId = std::move(id); return *this; }
    AttributionAdData& WithAdType(std::string type) { adType = std::move(type); return *this; }
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;

    // The installed implementation; a LocalAttributionSdk over the data directory unless one was
    // installed. Install at start-up or in a test, never while other threads use the old one.
    static AttributionSdk& Instance();
    // Into the current context, which destroys it with itself. Null empties that context's slot:
    // the old implementation is destroyed now, the enclosing context's (or a fresh default) answers next.
    static void Install(std::unique_ptr<AttributionSdk> sdk);

    // Starts the SDK; what was sent before is delivered now.
    virtual void Initialize() = 0;
    virtual bool Initialized() const = 0;
    // True: the user opted out of data sharing; kept with every later record.
    virtual void LimitDataSharing(bool limit) = 0;

    virtual void Event(std::string_view name) = 0;
    virtual void CustomRevenue(std::string_view name, std::string_view currency, double amount) = 0;
    virtual void AdRevenue(const AttributionAdData& data) = 0;
};

}  // namespace Platform
