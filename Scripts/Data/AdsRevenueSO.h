// The rolling 24-hour registry of paid ad impressions, owned by the data manager. Every impression
// is appended with its format, local time and revenue; entries older than 24 hours leave it; when
// it holds fifteen interstitial impressions the total revenue of every entry is reported as one
// event and the registry starts again.
//
// Stored in "AdsRevenueRegistry.drux" in "Data" through the file layer (atomic replace), as
// {"ads":[{"adType":1,"date":"12/23/2026 18:04:11","revenue":0.0123},...]}, the date being local
// time in the invariant form. A missing or empty file is an empty registry. A file that does not
// read as a registry, or one too large to be one, is kept aside as "AdsRevenueRegistry.drux.corrupt"
// and the registry starts empty. Entries whose date does not parse, or whose type is unknown, are
// dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/DateTime.h"
#include "Scripts/sdks/AdTypes.h"

struct AdRevenueRegistry {
    E_AdType adType = E_AdType::banner;
    std::string date;
    double revenue = 0.0;
};

struct AdsRevenueRegistryData {
    std::vector<AdRevenueRegistry> ads;

    std::string ToJson() const;
    // nullopt when the text is not a registry record (not JSON, not an object, "ads" not a list of
    // objects with the right member types); entries of an unknown ad type are left out.
    static std::optional<AdsRevenueRegistryData> FromJson(std::string_view p_text, std::string* p_reason = nullptr);
};

class AdsRevenueSO {
public:
    static constexpr int TIME_LIMIT = 1440;  // minutes
    static constexpr int AMOUNT_OF_IS_TO_SEND_EVENT = 15;
    static constexpr std::string_view ADS_REVENUE_REGISTRY_FILE_NAME = "AdsRevenueRegistry.drux";
    static constexpr std::string_view ADS_REVENUE_REGISTRY_DIRECTORY = "Data";
    // A day of impressions is a few hundred entries (tens of kilobytes); a file far beyond that
    // is not a registry this game wrote.
    static constexpr std::uintmax_t MAX_REGISTRY_FILE_BYTES = 4 * 1024 * 1024;

    // The wall clock entries are dated and aged by (tests replace it).
    std::function<Platform::WallClock::time_point()> clock = [] { return Platform::WallClock::now(); };

    void AddAdRegistry(E_AdType p_type, double p_revenue);
    void LoadAdsRevenueRegistry();
    void SaveAdsWatchedRegistry();
    // True when the entry is to leave the registry: its date does not parse, or it is more than
    // TIME_LIMIT minutes before now.
    bool RemoveOlderAds(const AdRevenueRegistry& p_entry) const;

    bool IsLoaded() const { return _adsRevenueRegistryData.has_value(); }
    // The registry as loaded (empty before the first load).
    const std::vector<AdRevenueRegistry>& Entries() const;

private:
    void RemoveOlderEntries();
    // Now as local time in the form the dates are stored in, read back on the same scale.
    Platform::WallClock::time_point LocalNowOnStoredScale() const;

    std::optional<AdsRevenueRegistryData> _adsRevenueRegistryData;
};
