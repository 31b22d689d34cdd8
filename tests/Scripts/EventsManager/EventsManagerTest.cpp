/*
 * Checks which SDK calls an EventsManager event turns into, with what text and in what order. Two
 * recorders stand in for the analytics and attribution SDKs and append a line of text per event to
 * one shared list, so comparing that list also checks the order between the two SDKs. The fixture
 * installs fresh recorders and hands EventsManager a progress object before a test, and takes the
 * progress object away again after it. Tests that need a certain level set it first, then fire the
 * event and compare the list, and in places the captured log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Sdk/AnalyticsSdk.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Scripts/EventsManager/EventsManager.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

// Both SDKs write what they are sent, in order, into one list.
using Sent = std::vector<std::string>;

// Tries the variant's text and integer first and takes whatever is left as a double; std::get
// would throw if a further alternative were added to the type without a branch here.
std::string ValueText(const AnalyticsParameter::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    return ToText(std::get<double>(value));
}

// Only the two LogEvent overloads record. The other overrides do nothing or give a fixed answer,
// with the default app reported as initialized, so a test's list holds events and no setup calls.
class RecordingAnalytics final : public AnalyticsSdk {
public:
    explicit RecordingAnalytics(Sent& sent) : _sent(sent) {}
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)>) override {}
    void InitializeDefaultApp() override {}
    bool DefaultAppInitialized() const override { return true; }
    void SetConsent(const ConsentMap&) override {}
    ConsentMap Consent() const override { return {}; }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) override {
        _sent.push_back("analytics " + std::string(name) + " " + std::string(parameter) + "=" + std::string(value));
    }
    // Joins all parameters into one entry in the order given, so a reordered parameter list fails
    // a test just as a wrong value does.
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override {
        std::string line = "analytics " + std::string(name);
        for (const auto& p : parameters) line += " " + p.name + "=" + ValueText(p.value);
        _sent.push_back(line);
    }
    void SetCrashCollectionEnabled(bool) override {}
    bool IsCrashCollectionEnabled() const override { return false; }
    void SetReportUncaughtExceptionsAsFatal(bool) override {}
    void CrashLog(std::string_view) override {}
    void SetCrashCustomKey(std::string_view, std::string_view) override {}
    void RecordException(const std::exception&) override {}

private:
    Sent& _sent;
};

class RecordingAttribution final : public AttributionSdk {
public:
    explicit RecordingAttribution(Sent& sent) : _sent(sent) {}
    void Initialize() override {}
    bool Initialized() const override { return true; }
    void LimitDataSharing(bool) override {}
    void Event(std::string_view name) override { _sent.push_back("attribution " + std::string(name)); }
    void CustomRevenue(std::string_view name, std::string_view currency, double amount) override {
        _sent.push_back("attribution revenue " + std::string(name) + " " + std::string(currency) + " " + ToText(amount));
    }
    void AdRevenue(const AttributionAdData&) override {}

private:
    Sent& _sent;
};

// The recorders keep a reference to this fixture's list. Every test gets a new fixture and so a
// new list, which is why SetUp installs new recorders each time.
class EventsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnalyticsSdk::Install(std::make_unique<RecordingAnalytics>(sent));
        AttributionSdk::Install(std::make_unique<RecordingAttribution>(sent));
        EventsManager::SetPlayerProgress(&progress);
    }
    void TearDown() override {
        // The progress object is a member and dies with the fixture, so EventsManager must let go
        // of the pointer first.
        EventsManager::SetPlayerProgress(nullptr);
    }
    // Sets the level by the loading route, with a text that holds just this one key, for example
    // {"currentLevel":9}.
    void SetCurrentLevel(int level) {
        progress.ApplyLoadedText("{\"currentLevel\":" + std::to_string(level) + "}");
    }

    TestSupport::ScopedDataDirectory dir;
    LogCapture log;
    Sent sent;
    PlayerProgressSO progress;
};

}  // namespace

// The stored level decides whether anything is sent, while the argument supplies the number in the
// text. Level 20 with argument 19 sends completed_19_levels; level 11 with argument 10 sends
// nothing. Multiples of ten from 10 to 100 pass in these cases, and 110 is already past the end.
TEST_F(EventsManagerTest, MilestonesFollowTheCurrentLevelNotTheArgument) {
    const struct {
        int currentLevel;
        int argument;
        bool sends;
    } cases[] = {
        {10, 10, true}, {100, 100, true}, {110, 110, false}, {9, 9, false}, {11, 10, false}, {20, 19, true}, {1, 10, false},
    };
    for (const auto& c : cases) {
        sent.clear();
        log.Clear();
        SetCurrentLevel(c.currentLevel);
        EventsManager::CompletedLevelsEvent(c.argument);
        const std::string n = std::to_string(c.argument);
        const Sent expected = c.sends ? Sent{"attribution [Event] completed_" + n + "_levels", "analytics level_end level_name=" + n}
                                      : Sent{};
        EXPECT_EQ(sent, expected) << c.currentLevel;
        // The log line must appear exactly when the events do, so a refused milestone leaves no
        // trace in the log either.
        EXPECT_EQ(log.Contains(LogType::Info, "[CompletedLevelsEvent] completed " + n + " levels"), c.sends) << c.currentLevel;
    }
}

// Level 9 advances to 10 and reports 10; a skip on level 10 also reports 10. The pair of events is
// expected twice, so a milestone already sent is not held back.
TEST_F(EventsManagerTest, WinningLevelNineAndSkippingLevelTenSendTheSameMilestone) {
    SetCurrentLevel(9);
    progress.LevelCompleted();  // the game manager advances, then reports the new number
    EventsManager::CompletedLevelsEvent(progress.CurrentLevel());
    SetCurrentLevel(10);
    EventsManager::CompletedLevelsEvent(10);  // a skip reports before advancing
    EXPECT_EQ(sent, (Sent{"attribution [Event] completed_10_levels", "analytics level_end level_name=10",
                          "attribution [Event] completed_10_levels", "analytics level_end level_name=10"}));
}

TEST_F(EventsManagerTest, RevenueTotalGoesToAttributionBeforeAnalytics) {
    EventsManager::LogTotalRevenueFromAds24h(1.25);
    EXPECT_EQ(sent, (Sent{"attribution revenue inter15_last24hr USD 1.25", "analytics inter15_last24hr currency=USD value=1.25"}));
}

// The amount is rounded once for all outputs: 4.98765 becomes 4.988 in both log lines and both SDK
// calls. Analytics comes first here, the reverse of the ad revenue total.
TEST_F(EventsManagerTest, PurchaseSendsTheAmountRoundedToThreeDecimals) {
    EventsManager::LogPurchase("com.pack.gems", 4.98765);
    EXPECT_TRUE(log.Contains(LogType::Info, "<color=yellow>[EventsManager] Logging purchase com.pack.gems 4.988</color>"));
    EXPECT_TRUE(log.Contains(LogType::Info, "[FirebaseManager] Log Purchase com.pack.gems 4.988"));
    EXPECT_EQ(sent, (Sent{"analytics purchase items=com.pack.gems currency=EUR value=4.988",
                          "attribution revenue iaprevenue EUR 4.988"}));
}

// Compares doubles exactly, so the result must be the very double the literal gives. 0.0625 is
// exact in binary and scales to 62.5, a true half: it goes to 63, where rounding to even would
// give 62. The negative case mirrors it, and 0.1 + 0.2 loses its trailing error to equal 0.3.
TEST_F(EventsManagerTest, RoundingKeepsThreeDecimalsWithHalvesAwayFromZero) {
    const struct {
        double in;
        double out;
    } cases[] = {{1.23456, 1.235}, {0.0625, 0.063}, {-0.0625, -0.063}, {2.0, 2.0}, {0.0004, 0.0}, {1234567.8915, 1234567.891} /* stored just below the half */,
                 {0.1 + 0.2, 0.3}};
    for (const auto& c : cases) EXPECT_EQ(EventsManager::RoundToThreeDecimals(c.in), c.out) << c.in;
}

// The full list is compared, so these tests also prove that analytics receives nothing for the two
// events.
TEST_F(EventsManagerTest, FacadeEventsGoToAttribution) {
    EventsManager::LogUnlockAchievement();
    EventsManager::LogRetentionEvent("retention_day_3");
    EXPECT_EQ(sent, (Sent{"attribution unlock_achievement", "attribution retention_day_3"}));
}
