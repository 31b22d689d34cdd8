/*
 * Keeps a dated list of ad impressions in memory, mirrors it to a JSON file and turns it into one
 * total-revenue event once enough interstitials have gathered. AddAdRegistry drives the flow: it
 * loads on first use, prunes, appends, counts, perhaps reports and clears, then saves. Loading and
 * saving share one optional record, which is empty until something has filled it.
 */
#include "Scripts/Data/AdsRevenueSO.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/EventsManager/EventsManager.h"

using namespace Platform;

std::string AdsRevenueRegistryData::ToJson() const {
    Json list = Json::array();
    for (const AdRevenueRegistry& entry : ads) {
        Json item = Json::object();
        // The enum's number is the file format, so renumbering E_AdType would change what saved
        // entries mean.
        item["adType"] = static_cast<std::int32_t>(entry.adType);
        item["date"] = entry.date;
        item["revenue"] = entry.revenue;
        list.push_back(std::move(item));
    }
    Json record = Json::object();
    record["ads"] = std::move(list);
    return DumpJson(record);
}

std::optional<AdsRevenueRegistryData> AdsRevenueRegistryData::FromJson(std::string_view p_text, std::string* p_reason) {
    auto fail = [p_reason](std::string reason) -> std::optional<AdsRevenueRegistryData> {
        if (p_reason) *p_reason = std::move(reason);
        return std::nullopt;
    };
    std::string error;
    const std::optional<Json> parsed = ParseJson(p_text, &error);
    if (!parsed) return fail("not JSON: " + error);
    if (!parsed->is_object()) return fail("not an object");
    JsonRecordReader record(*parsed);
    if (record.Has("ads") && !(*parsed)["ads"].is_array()) return fail("\"ads\" is not a list");
    AdsRevenueRegistryData data;
    for (const Json& item : record.Array("ads")) {
        JsonRecordReader entry(item);
        const std::int32_t type = entry.Int("adType");
        AdRevenueRegistry registry{static_cast<E_AdType>(type), entry.String("date"), entry.Double("revenue")};
        // One malformed entry rejects the whole text, while a well-formed one with an unknown
        // type, such as 3, is skipped and the rest kept.
        if (!entry.Ok()) return fail("an entry is malformed: " + entry.Error());
        if (type < 0 || type > 2) continue;
        data.ads.push_back(std::move(registry));
    }
    return data;
}

// The reference is to the live list, so later adds and loads change what it shows.
const std::vector<AdRevenueRegistry>& AdsRevenueSO::Entries() const {
    static const std::vector<AdRevenueRegistry> none;
    return _adsRevenueRegistryData ? _adsRevenueRegistryData->ads : none;
}

// Local time is read back as if it were UTC, just as stored dates are. At UTC+2, 16:04 UTC is
// stored as 18:04, and comparing that with the raw clock would be two hours off. A failed parse
// gives the clock's epoch.
WallClock::time_point AdsRevenueSO::LocalNowOnStoredScale() const {
    const std::string text = FormatLocalTime(clock(), kInvariantPattern);
    return ParseInvariantUtc(text).value_or(WallClock::time_point{});
}

bool AdsRevenueSO::RemoveOlderAds(const AdRevenueRegistry& p_entry) const {
    const auto date = ParseInvariantUtc(p_entry.date);
    if (!date) return true;
    // An entry exactly 1440 minutes old stays; one second older goes.
    return *date < LocalNowOnStoredScale() - std::chrono::minutes(TIME_LIMIT);
}

void AdsRevenueSO::RemoveOlderEntries() {
    if (!_adsRevenueRegistryData || _adsRevenueRegistryData->ads.empty()) return;
    std::erase_if(_adsRevenueRegistryData->ads, [this](const AdRevenueRegistry& entry) { return RemoveOlderAds(entry); });
}

void AdsRevenueSO::LoadAdsRevenueRegistry() {
    _adsRevenueRegistryData.reset();
    const std::string path = SaveLoadManager::GetPath(ADS_REVENUE_REGISTRY_FILE_NAME, ADS_REVENUE_REGISTRY_DIRECTORY);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Checked before reading, so an oversized file is never pulled into memory. A failed size
    // query falls through to the normal load.
    if (!ec && size > MAX_REGISTRY_FILE_BYTES) {
        Log::Error("[AdsRevenueSO][LoadAdsRevenueRegistry] The revenue registry is " + std::to_string(size) +
                   " bytes, too large to be one: starting an empty registry");
        SaveLoadManager::SetAsideUnreadableFile(ADS_REVENUE_REGISTRY_FILE_NAME, ADS_REVENUE_REGISTRY_DIRECTORY);
    } else {
        const std::string text = SaveLoadManager::LoadFile(ADS_REVENUE_REGISTRY_FILE_NAME, ADS_REVENUE_REGISTRY_DIRECTORY);
        if (!text.empty()) {
            std::string reason;
            _adsRevenueRegistryData = AdsRevenueRegistryData::FromJson(text, &reason);
            if (!_adsRevenueRegistryData) {
                Log::Error("[AdsRevenueSO][LoadAdsRevenueRegistry] The revenue registry does not read (" + reason +
                           "): starting an empty registry");
                SaveLoadManager::SetAsideUnreadableFile(ADS_REVENUE_REGISTRY_FILE_NAME, ADS_REVENUE_REGISTRY_DIRECTORY);
            }
        } else {
            // Unreadable files come back empty from the file layer: keep whatever is there.
            SaveLoadManager::SetAsideUnreadableFile(ADS_REVENUE_REGISTRY_FILE_NAME, ADS_REVENUE_REGISTRY_DIRECTORY);
        }
    }
    // From here the record exists, which AddAdRegistry relies on. Pruning changes memory only; the
    // file follows at the next save.
    if (!_adsRevenueRegistryData) _adsRevenueRegistryData = AdsRevenueRegistryData{};
    RemoveOlderEntries();
}

void AdsRevenueSO::SaveAdsWatchedRegistry() {
    if (!_adsRevenueRegistryData) _adsRevenueRegistryData = AdsRevenueRegistryData{};
    try {
        SaveLoadManager::SaveFile(_adsRevenueRegistryData->ToJson(), ADS_REVENUE_REGISTRY_FILE_NAME,
                                  ADS_REVENUE_REGISTRY_DIRECTORY);
    } catch (const std::exception& error) {
        // A failed save keeps the list in memory, and the next save writes it in full.
        Log::Error(std::string("[AdsRevenueSO][SaveAdsWatchedRegistry] Could not save the revenue registry: ") + error.what());
    }
}

void AdsRevenueSO::AddAdRegistry(E_AdType p_type, double p_revenue) {
    if (!_adsRevenueRegistryData) LoadAdsRevenueRegistry();
    // Expired interstitials must go before the count below.
    RemoveOlderEntries();
    auto& ads = _adsRevenueRegistryData->ads;
    ads.push_back({p_type, FormatLocalTime(clock(), kInvariantPattern), p_revenue});

    int interstitials = 0;
    for (const AdRevenueRegistry& entry : ads) {
        if (entry.adType == E_AdType::interstitial) ++interstitials;
    }
    // Fourteen interstitials do nothing, the fifteenth reports. With six banners also held, the
    // total covers all 21 entries.
    if (interstitials > AMOUNT_OF_IS_TO_SEND_EVENT - 1) {
        double total = 0.0;
        for (const AdRevenueRegistry& entry : ads) total += entry.revenue;
        EventsManager::LogTotalRevenueFromAds24h(total);
        ads.clear();
    }
    // Saving after the clear keeps reported entries from being counted again after a restart.
    SaveAdsWatchedRegistry();
}
