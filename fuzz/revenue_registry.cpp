// The rolling ad revenue registry ("Data/AdsRevenueRegistry.drux"): any bytes in the file, loaded
// as at boot, on a fixed clock. Contract checked beyond "no crash":
// - an accepted registry keeps exactly the file's entries of a known ad type dated within the last
//   24 hours, in file order, and it reads back unchanged after saving;
// - a paid impression added afterwards is kept and saved readably;
// - a refused file gives an empty registry and its bytes are kept aside
//   ("AdsRevenueRegistry.drux.corrupt") unchanged.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TextEncoding.h"
#include "Scripts/Data/AdsRevenueSO.h"
#include "Scripts/Data/SaveLoadManager.h"

namespace {

FuzzSupport::ScratchDataDirectory* g_directory = nullptr;
Platform::WallClock::time_point g_now;

bool Same(const std::vector<AdRevenueRegistry>& a, const std::vector<AdRevenueRegistry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].adType != b[i].adType || a[i].date != b[i].date || a[i].revenue != b[i].revenue) return false;
    }
    return true;
}

AdsRevenueSO Registry() {
    AdsRevenueSO registry;
    registry.clock = [] { return g_now; };
    return registry;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    // Local time is the stored dates' scale: one zone for every run.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    g_now = *Platform::ParseInvariantUtc("12/23/2026 18:00:00");
    g_directory = new FuzzSupport::ScratchDataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzSupport::AsText(data, size);
    const auto file = g_directory->PlaceInputFile("Data/AdsRevenueRegistry.drux", bytes);
    const std::string text = Platform::DecodeText(std::string(bytes));
    const std::optional<AdsRevenueRegistryData> parsed = AdsRevenueRegistryData::FromJson(text);

    AdsRevenueSO registry = Registry();
    registry.LoadAdsRevenueRegistry();
    FUZZ_CHECK(registry.IsLoaded(), "the registry is loaded after a load, whatever the file held");
    if (!parsed) {
        FUZZ_CHECK(registry.Entries().empty(), "a refused file gives an empty registry");
        if (!text.empty()) {
            const auto kept = Platform::ReadWholeFile(g_directory->Path() / "Data" / "AdsRevenueRegistry.drux.corrupt");
            FUZZ_CHECK(kept && *kept == bytes, "the refused bytes are kept aside unchanged");
        }
        return 0;
    }
    std::vector<AdRevenueRegistry> expected;
    for (const AdRevenueRegistry& entry : parsed->ads) {
        const int type = static_cast<int>(entry.adType);
        FUZZ_CHECK(type >= 0 && type <= 2, "only known ad types are read");
        if (!registry.RemoveOlderAds(entry)) expected.push_back(entry);
    }
    FUZZ_CHECK(Same(registry.Entries(), expected), "the registry keeps the file's entries of the last 24 hours, in order");

    registry.SaveAdsWatchedRegistry();
    AdsRevenueSO again = Registry();
    again.LoadAdsRevenueRegistry();
    FUZZ_CHECK(!SaveLoadManager::FileExists("AdsRevenueRegistry.drux.corrupt", "Data"), "a registry the game saved is never refused");
    FUZZ_CHECK(Same(again.Entries(), expected), "an accepted registry reads back unchanged after saving");

    again.AddAdRegistry(E_AdType::rewarded, 0.0125);
    AdsRevenueSO third = Registry();
    third.LoadAdsRevenueRegistry();
    FUZZ_CHECK(!third.Entries().empty() && third.Entries().back().adType == E_AdType::rewarded &&
                   third.Entries().back().revenue == 0.0125,
               "a paid impression is kept and saved readably");
    return 0;
}
