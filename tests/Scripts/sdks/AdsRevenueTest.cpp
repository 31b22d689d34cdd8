/*
 * Answers paid impressions on a scripted ad network and checks where the revenue ends up:
 * analytics lines, an attribution record, a banner sum held in preferences, and entries in a
 * revenue registry. The manager tests answer a callback, advance the app and only then read the
 * results, which come partly from live objects and partly from files in the data directory. The
 * RegistryFixture tests work on the registry alone, with a clock they can move, and compare its
 * memory with its file. The last test joins the two by loading a registry file through the data
 * manager.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AdsTestFixture.h"
#include "Platform/Core/Json.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Sdk/LocalAnalyticsSdk.h"
#include "Support/JsonLines.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {
// Rereads the whole file on each call, so the result grows over a test and holds only what has
// been written out by then.
std::vector<Json> AnalyticsEvents(const std::filesystem::path& p_dataDir) {
    return TestSupport::ReadJsonLines(p_dataDir / "Analytics" / "events.jsonl");
}
// Returns copies, so a caller may pass the temporary from AnalyticsEvents. Lines that are not
// objects are passed over because value() needs an object, and an object without "event" counts as
// having an empty name.
std::vector<Json> EventsNamed(const std::vector<Json>& p_events, const std::string& p_name) {
    std::vector<Json> found;
    for (const Json& event : p_events) {
        if (event.is_object() && event.value("event", "") == p_name) found.push_back(event);
    }
    return found;
}
}  // namespace

TEST_F(AdsFixture, AnImpressionOfThreeDollarsOrMoreIsIgnoredAndOneJustBelowIsCounted) {
    Initialize();
    struct Case {
        double revenue;
        bool counted;
    };
    // The limit itself is shut out: 3.0 and 7.5 add nothing, 2.999 adds one entry and one event.
    // The counted case comes last, so back() after the loop is the entry it added.
    for (const Case& c : {Case{3.0, false}, Case{7.5, false}, Case{2.999, true}}) {
        SCOPED_TRACE(c.revenue);
        // The registry and the events file carry over between cases, so the check is on the growth
        // and not on the total.
        const std::size_t entriesBefore = data->adsRevenueSO->Entries().size();
        const std::size_t eventsBefore = EventsNamed(AnalyticsEvents(dir.Path()), "ad_impression").size();
        network().AnswerRevenuePaid(AdFormat::Interstitial, c.revenue);
        app.AdvanceSeconds(1.0);
        EXPECT_EQ(data->adsRevenueSO->Entries().size(), entriesBefore + (c.counted ? 1 : 0));
        EXPECT_EQ(EventsNamed(AnalyticsEvents(dir.Path()), "ad_impression").size(), eventsBefore + (c.counted ? 1 : 0));
    }
    EXPECT_DOUBLE_EQ(data->adsRevenueSO->Entries().back().revenue, 2.999);
}

TEST_F(AdsFixture, APaidImpressionSendsBothAnalyticsEventsTheAttributionRecordAndARegistryEntry) {
    // This test also reads the attribution file, so the attribution sink is initialised here,
    // ahead of the manager.
    AttributionSdk::Instance().Initialize();
    Initialize();
    // The answer arrives on a worker thread; the second of app time that follows gives work handed
    // to the main loop frames to run in before the files are read.
    network().AnswerRevenuePaid(AdFormat::Interstitial, 0.125, Thread::Worker, "SimulatedExchange");
    app.AdvanceSeconds(1.0);
    const auto events = AnalyticsEvents(dir.Path());
    const auto applovin = EventsNamed(events, "ad_impression_applovin");
    const auto impression = EventsNamed(events, "ad_impression");
    ASSERT_EQ(applovin.size(), 1u);
    ASSERT_EQ(impression.size(), 1u);
    // The spellings are compared exactly and differ by receiver: this event says "interstitial"
    // where ad_impression says "INTER", and the platform name has other capitals in the
    // attribution record. Making them uniform would break the test.
    const Json& parameters = applovin[0]["parameters"];
    EXPECT_EQ(parameters["ad_platform"], "AppLovin");
    EXPECT_EQ(parameters["ad_source"], "SimulatedExchange");
    EXPECT_EQ(parameters["ad_unit_name"], network().AdUnit(AdFormat::Interstitial));
    EXPECT_EQ(parameters["ad_format"], "interstitial");
    EXPECT_DOUBLE_EQ(parameters["value"].get<double>(), 0.125);
    EXPECT_EQ(parameters["currency"], "USD");
    EXPECT_EQ(impression[0]["parameters"]["ad_format"], "INTER");

    const auto attribution = TestSupport::ReadJsonLines(dir.Path() / "Attribution" / "events.jsonl");
    // Without this flag the checks inside the loop would pass on a file that has no ad_revenue
    // record at all.
    bool adRevenue = false;
    for (const Json& record : attribution) {
        if (record.value("kind", "") == "ad_revenue") {
            adRevenue = true;
            EXPECT_EQ(record["platform"], "Applovin");
            EXPECT_EQ(record["ad_type"], "interstitial");
        }
    }
    EXPECT_TRUE(adRevenue);
    ASSERT_EQ(data->adsRevenueSO->Entries().size(), 1u);
    EXPECT_EQ(data->adsRevenueSO->Entries()[0].adType, E_AdType::interstitial);
}

TEST_F(AdsFixture, BannerRevenueWaitsInItsPreferenceUntilTheNextFullScreenImpression) {
    Initialize();
    LogCapture log;
    network().AnswerRevenuePaid(AdFormat::Banner, 0.5);
    app.AdvanceSeconds(1.0);
    // The held sum lives twice, as a double in the manager and as a float in the preference, and
    // both have to agree after a banner impression.
    EXPECT_DOUBLE_EQ(manager->bannerPendingRevenue, 0.5);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("banner_ad_revenue_sum"), 0.5f);
    EXPECT_TRUE(log.Contains("[AdsManager][RegisterPaidEvent] banner bulk banner revenue 0.5"));

    // A full-screen impression takes the held banner sum along: 0.25 of its own plus 0.5 held is
    // logged as 0.75, and both copies of the sum go back to zero.
    network().AnswerRevenuePaid(AdFormat::Rewarded, 0.25);
    app.AdvanceSeconds(1.0);
    EXPECT_TRUE(log.Contains("[AdsManager][RegisterPaidEvent] rewarded revenue 0.25 + bulk banner revenue 0.5 : 0.75"));
    EXPECT_EQ(manager->bannerPendingRevenue, 0.0);
    // The fallback of -1 tells a stored zero from a missing key, so the reset has to be written
    // and not just left out.
    EXPECT_EQ(Preferences::GetFloat("banner_ad_revenue_sum", -1.0f), 0.0f);
}

TEST_F(AdsFixture, ANewManagerReadsThePendingBannerRevenue) {
    Preferences::SetFloat("banner_ad_revenue_sum", 0.75f);
    // The fixture's manager has already started, so it is destroyed and given a frame to go before
    // a new one is made to read the stored value.
    Destroy(&manager->gameObject());
    app.AdvanceFrames(1);
    TestSupport::AdsTestRig rig;
    AdsManager& next = rig.AddManagers(*GameObject::Create("Next"));
    app.AdvanceFrames(1);
    EXPECT_DOUBLE_EQ(next.bannerPendingRevenue, 0.75);
}

// ---- The registry ---------------------------------------------------------------------------------

namespace {
// Runs the registry without an app or a manager. dir is declared first, so the directory exists
// before the registry is built and is removed after it is gone.
struct RegistryFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    WallClock::time_point now = WallClock::now();
    AdsRevenueSO registry;

    void SetUp() override {
        // The registry asks for the time through this lambda, so a test moves time by assigning to
        // now. A copy of the clock follows the same field.
        registry.clock = [this] { return now; };
    }
    std::filesystem::path File() const { return dir.Path() / "Data" / "AdsRevenueRegistry.drux"; }
    void WriteFile(const std::string& p_text) {
        std::filesystem::create_directories(File().parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a load follows. Binary mode keeps the bytes as given.
        std::ofstream(File(), std::ios::binary) << p_text;
    }
    std::size_t TotalsSent() const { return EventsNamed(AnalyticsEvents(dir.Path()), "inter15_last24hr").size(); }
};
}  // namespace

TEST_F(RegistryFixture, TheFifteenthInterstitialSendsTheTotalOfEveryEntryAndEmptiesTheRegistry) {
    registry.AddAdRegistry(E_AdType::banner, 0.5);
    registry.AddAdRegistry(E_AdType::rewarded, 0.25);
    // One short of fifteen. With the banner and the rewarded entry there are 16 entries and still
    // no total, so only interstitials count towards the trigger.
    for (int i = 0; i < 14; ++i) registry.AddAdRegistry(E_AdType::interstitial, 0.125);
    EXPECT_EQ(TotalsSent(), 0u);
    EXPECT_EQ(registry.Entries().size(), 16u);

    registry.AddAdRegistry(E_AdType::interstitial, 0.125);
    const auto totals = EventsNamed(AnalyticsEvents(dir.Path()), "inter15_last24hr");
    ASSERT_EQ(totals.size(), 1u);
    // The other types are left out of the count but not out of the sum: 0.5 + 0.25 + 1.875 =
    // 2.625.
    EXPECT_DOUBLE_EQ(totals[0]["parameters"]["value"].get<double>(), 0.5 + 0.25 + 15 * 0.125);
    EXPECT_TRUE(registry.Entries().empty());
    // A second object reads the file, which shows that the emptying reached the disk and not just
    // the memory of the first.
    AdsRevenueSO reread;
    reread.LoadAdsRevenueRegistry();
    EXPECT_TRUE(reread.IsLoaded());
    EXPECT_TRUE(reread.Entries().empty());
}

TEST_F(RegistryFixture, EntriesOlderThanADayLeaveAndDoNotCountTowardsFifteen) {
    const WallClock::time_point start = now;
    now = start - std::chrono::hours(25);
    for (int i = 0; i < 14; ++i) registry.AddAdRegistry(E_AdType::interstitial, 0.1);
    now = start - std::chrono::hours(23);
    registry.AddAdRegistry(E_AdType::banner, 0.01);
    now = start;
    // This would be the fifteenth interstitial if the 14 from 25 hours ago still counted. They
    // have left, while the banner from 23 hours ago stays.
    registry.AddAdRegistry(E_AdType::interstitial, 0.1);
    EXPECT_EQ(TotalsSent(), 0u);
    ASSERT_EQ(registry.Entries().size(), 2u);
    EXPECT_EQ(registry.Entries()[0].adType, E_AdType::banner);

    // A load prunes as well.
    now = start + std::chrono::hours(23) + std::chrono::minutes(30);
    AdsRevenueSO reread;
    // The copied clock makes the load judge ages by the moved time: the banner is now 46.5 hours
    // old and goes, the interstitial is 23.5 hours old and stays.
    reread.clock = registry.clock;
    reread.LoadAdsRevenueRegistry();
    ASSERT_EQ(reread.Entries().size(), 1u);
    EXPECT_EQ(reread.Entries()[0].adType, E_AdType::interstitial);
}

TEST_F(RegistryFixture, TheFileKeepsTheRecordsFormAndReadsBackTheSameRevenue) {
    // In doubles this sum is not 0.3 but 0.30000000000000004, so a writer that rounds to fewer
    // digits would fail the exact comparison at the end.
    registry.AddAdRegistry(E_AdType::rewarded, 0.1 + 0.2);
    std::ifstream in(File(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(text.size(), 3u);
    text = text.substr(3);  // the byte-order mark
    const auto parsed = ParseJson(text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ((*parsed)["ads"].size(), 1u);
    const Json& entry = (*parsed)["ads"][0];
    // The member order is part of the form, and the type is stored as its number, 2 for rewarded,
    // not as its name.
    EXPECT_EQ(entry.begin().key(), "adType");
    EXPECT_EQ(entry["adType"], 2);
    EXPECT_EQ(entry["date"], FormatLocalTime(now, kInvariantPattern));
    AdsRevenueSO reread;
    reread.LoadAdsRevenueRegistry();
    ASSERT_EQ(reread.Entries().size(), 1u);
    EXPECT_EQ(reread.Entries()[0].revenue, 0.1 + 0.2);
}

TEST_F(RegistryFixture, ARegistryThatDoesNotReadIsKeptAsideAndTheNextStartsEmpty) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Well-formed JSON with an empty list, ten bytes over the limit, so its size is the only
    // reason to refuse it.
    const std::string oversized = "{\"ads\":[" + std::string(AdsRevenueSO::MAX_REGISTRY_FILE_BYTES, ' ') + "]}";
    for (const Case& c : {Case{"not JSON", "{\"ads\":[{\"adType\":1,"}, Case{"ads not a list", "{\"ads\":7}"},
                          Case{"entry of the wrong type", "{\"ads\":[{\"adType\":\"x\",\"date\":1,\"revenue\":0}]}"},
                          Case{"oversized", oversized}}) {
        SCOPED_TRACE(c.name);
        WriteFile(c.text);
        LogCapture log;
        AdsRevenueSO loaded;
        loaded.LoadAdsRevenueRegistry();
        EXPECT_TRUE(loaded.IsLoaded());
        EXPECT_TRUE(loaded.Entries().empty());
        EXPECT_TRUE(log.Contains(LogType::Error, "[AdsRevenueSO][LoadAdsRevenueRegistry]"));
        // The refused text is moved aside and not deleted, which leaves the normal path free for
        // the file written by the next add.
        EXPECT_TRUE(std::filesystem::exists(File().string() + ".corrupt"));
        EXPECT_FALSE(std::filesystem::exists(File()));
        loaded.AddAdRegistry(E_AdType::banner, 0.01);
        EXPECT_TRUE(std::filesystem::exists(File()));
        // Removed so that the next case cannot pass on the file this one left behind.
        std::filesystem::remove(File().string() + ".corrupt");
    }
}

TEST_F(RegistryFixture, UnknownTypesAndUnreadableDatesAreDroppedQuietly) {
    const std::string date = FormatLocalTime(now, kInvariantPattern);
    // Only the first entry is usable: 9 is no known type and "yesterday" is no date. Such entries
    // go one by one, without an error and without setting the file aside, unlike a field of the
    // wrong JSON type.
    WriteFile("{\"ads\":[{\"adType\":1,\"date\":\"" + date + "\",\"revenue\":0.5},{\"adType\":9,\"date\":\"" + date +
              "\",\"revenue\":0.5},{\"adType\":0,\"date\":\"yesterday\",\"revenue\":0.5}]}");
    LogCapture log;
    registry.LoadAdsRevenueRegistry();
    ASSERT_EQ(registry.Entries().size(), 1u);
    EXPECT_EQ(registry.Entries()[0].adType, E_AdType::interstitial);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".corrupt"));
}

TEST_F(AdsFixture, TheBootsCredentialStepLoadsTheRegistry) {
    AdsRevenueSO writer;
    writer.AddAdRegistry(E_AdType::interstitial, 0.2);
    bool finished = false;
    // The coroutine takes pointers as parameters and captures nothing: parameters are copied into
    // its frame, while captures would die with the temporary lambda at the end of this statement.
    Routines::Start([](DataManager* p_data, bool* p_finished) -> Routine {
        co_await p_data->LoadPlayerDataAsync();
        *p_finished = true;
    }(data, &finished));
    ASSERT_TRUE(app.AdvanceUntil([&] { return finished; }, 2.0));
    ASSERT_TRUE(data->adsRevenueSO->IsLoaded());
    EXPECT_EQ(data->adsRevenueSO->Entries().size(), 1u);
}
