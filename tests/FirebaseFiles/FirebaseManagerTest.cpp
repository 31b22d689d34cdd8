#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Sdk/LocalAnalyticsSdk.h"
#include "Support/JsonLines.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;
using TestSupport::ReadJsonLines;

namespace {

// Every call throws; crash collection claims to be on so that the guarded calls are reached.
class ThrowingSdk final : public AnalyticsSdk {
public:
    // The continuation handed to the dependency check, kept so that a test can run it at a moment
    // of its choice.
    std::function<void(DependencyStatus)> held;

    // Neither throws nor runs the continuation, which leaves the start unfinished until the test
    // calls "held".
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override {
        held = std::move(continuation);
    }
    void InitializeDefaultApp() override { Fail(); }
    bool DefaultAppInitialized() const override { return false; }
    // Quiet unless asked to throw, because StartFirebase sets consent first and would otherwise
    // never reach the dependency check.
    void SetConsent(const ConsentMap&) override {
        if (throwOnConsent) Fail();
    }
    ConsentMap Consent() const override { return {}; }
    void SetAnalyticsCollectionEnabled(bool) override { Fail(); }
    void LogEvent(std::string_view, std::string_view, std::string_view) override { Fail(); }
    void LogEvent(std::string_view, const std::vector<AnalyticsParameter>&) override { Fail(); }
    void SetCrashCollectionEnabled(bool) override { Fail(); }
    bool IsCrashCollectionEnabled() const override { return true; }
    void SetReportUncaughtExceptionsAsFatal(bool) override { Fail(); }
    void CrashLog(std::string_view) override { Fail(); }
    void SetCrashCustomKey(std::string_view, std::string_view) override { Fail(); }
    void RecordException(const std::exception&) override { Fail(); }

    bool throwOnConsent = false;

private:
    // The text "sdk down" reappears at the end of each expected error line. Being noreturn, it can
    // also stand in for a result in functions that must return one.
    [[noreturn]] static void Fail() { throw std::runtime_error("sdk down"); }
};

// Gives each test its own app, data directory and log capture. The SDK is left to the test, since
// its options or kind decide the case.
class FirebaseManagerTest : public ::testing::Test {
protected:
    // Install takes ownership. The reference is taken before the move and still names the same
    // object afterwards, so it is usable as long as that SDK stays installed.
    LocalAnalyticsSdk& InstallLocal(DependencyStatus status = DependencyStatus::Available) {
        LocalAnalyticsSdk::Options options;
        options.dependencyStatus = status;
        auto sdk = std::make_unique<LocalAnalyticsSdk>(options);
        LocalAnalyticsSdk& ref = *sdk;
        AnalyticsSdk::Install(std::move(sdk));
        return ref;
    }
    ThrowingSdk& InstallThrowing() {
        auto sdk = std::make_unique<ThrowingSdk>();
        ThrowingSdk& ref = *sdk;
        AnalyticsSdk::Install(std::move(sdk));
        return ref;
    }
    // The manager belongs to its game object, so tests get a reference and end its life by
    // destroying that object.
    static FirebaseManager& CreateManager() {
        return *GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    }

    HeadlessApp app;
    TestSupport::ScopedDataDirectory dir;
    LogCapture log;
};

}  // namespace

TEST_F(FirebaseManagerTest, StartGrantsConsentAndInitializesOnTheWorkerThread) {
    LocalAnalyticsSdk& sdk = InstallLocal();
    FirebaseManager& manager = CreateManager();
    EXPECT_EQ(FirebaseManager::Instance, &manager);
    manager.StartFirebase();
    // Without this wait the checks below could run before the continuation has set the manager up.
    sdk.WaitForPendingChecks();
    EXPECT_TRUE(manager.IsInitialized);
    EXPECT_TRUE(sdk.IsCrashCollectionEnabled());
    EXPECT_TRUE(sdk.DefaultAppInitialized());
    const ConsentMap granted = {{ConsentType::AdStorage, ConsentStatus::Granted},
                                {ConsentType::AnalyticsStorage, ConsentStatus::Granted},
                                {ConsentType::AdUserData, ConsentStatus::Granted},
                                {ConsentType::AdPersonalization, ConsentStatus::Granted}};
    EXPECT_EQ(sdk.Consent(), granted);
    // Compares the whole list, so the order of the lines counts and any further info line fails
    // the test.
    EXPECT_EQ(log.Lines(LogType::Info), (std::vector<std::string>{
                                            "[CMP][Consent] Default Firebase GRANTED",
                                            "<color=green>[FirebaseManager][StartFirebase] Initializing firebase ...</color>",
                                            "<color=green>[FirebaseManager] Firebase Initialized!</color>",
                                        }));

    // Drops the lines of the first start, so the list below holds only what the second one wrote.
    log.Clear();
    manager.StartFirebase();  // a second start only grants consent again
    sdk.WaitForPendingChecks();
    EXPECT_EQ(log.Lines(LogType::Info), std::vector<std::string>{"[CMP][Consent] Default Firebase GRANTED"});
}

TEST_F(FirebaseManagerTest, ConsentFlagsFollowTheArgument) {
    LocalAnalyticsSdk& sdk = InstallLocal();
    FirebaseManager& manager = CreateManager();
    manager.UpdateConsentFlags(false);
    // The loop below would pass on an empty map, so the number of consent types is checked first.
    ASSERT_EQ(sdk.Consent().size(), 4u);
    for (const auto& [type, status] : sdk.Consent()) EXPECT_EQ(status, ConsentStatus::Denied) << EnumName(type);
}

TEST_F(FirebaseManagerTest, AFailedDependencyCheckLeavesCrashReportingOffForTheRun) {
    LocalAnalyticsSdk& sdk = InstallLocal(DependencyStatus::UnavailableMissing);
    FirebaseManager& manager = CreateManager();
    manager.StartFirebase();
    sdk.WaitForPendingChecks();
    EXPECT_FALSE(manager.IsInitialized);
    EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string>{"Could not resolve all Firebase dependencies: UnavailableMissing"});
    // With the dependency check failed, these calls have to stop inside the manager. The crash
    // file is the evidence: it must not even have been created.
    FirebaseManager::CrashlyticsLog("after");
    FirebaseManager::RegisterLoadLevelPoint("after");
    EXPECT_FALSE(std::filesystem::exists(sdk.CrashPath()));
}

// No manager is created in this test, so the static calls must cope without one. They stay silent
// as well: no log line and no crash file.
TEST_F(FirebaseManagerTest, CrashReportCallsBeforeTheStartDoNothing) {
    LocalAnalyticsSdk& sdk = InstallLocal();
    FirebaseManager::CrashlyticsLog("early");
    FirebaseManager::CrashlyticsCustomKey("k", "v");
    FirebaseManager::CrashlyticsLogException(std::runtime_error("early"));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(sdk.CrashPath()));
}

TEST_F(FirebaseManagerTest, CrashReportCallsReachTheSdkOnceStarted) {
    LocalAnalyticsSdk& sdk = InstallLocal();
    FirebaseManager& manager = CreateManager();
    manager.StartFirebase();
    sdk.WaitForPendingChecks();
    FirebaseManager::CrashlyticsLog("a line");
    FirebaseManager::RegisterLoadLevelPoint("LoadLevelData start");
    FirebaseManager::CrashlyticsLogException(std::runtime_error("caught"));
    // Three calls give three lines in call order. The second is a custom key entry:
    // RegisterLoadLevelPoint stores its text under the fixed key load_level_point.
    const auto lines = ReadJsonLines(sdk.CrashPath());
    // An ASSERT, because the indexing below needs all three lines to be there.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["message"], "a line");
    EXPECT_EQ(lines[1]["key"], "load_level_point");
    EXPECT_EQ(lines[1]["value"], "LoadLevelData start");
    EXPECT_EQ(lines[2]["message"], "caught");
}

TEST_F(FirebaseManagerTest, AnalyticsEventsCarryTheStandardParameters) {
    LocalAnalyticsSdk& sdk = InstallLocal();
    // Neither a manager nor a start is needed here, unlike for the crash report calls.
    FirebaseManager::LogPurchase("com.pack.gems", 4.99);
    FirebaseManager::LogTotalRevenueFromAds24h(0.75);
    EXPECT_TRUE(log.Contains(LogType::Info, "[FirebaseManager] Log Purchase com.pack.gems 4.99"));
    const auto lines = ReadJsonLines(sdk.EventsPath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "purchase");
    // Comparing the dumped text also fixes the order of the parameters. Purchases are reported in
    // EUR, the ad revenue below in USD.
    EXPECT_EQ(DumpJson(lines[0]["parameters"]), R"({"items":"com.pack.gems","currency":"EUR","value":4.99})");
    EXPECT_EQ(lines[1]["event"], "inter15_last24hr");
    EXPECT_EQ(DumpJson(lines[1]["parameters"]), R"({"currency":"USD","value":0.75})");
}

// Works without a manager at first, because the throwing SDK reports crash collection as on and
// the static calls therefore go through to it.
TEST_F(FirebaseManagerTest, EveryThrowingSdkCallBecomesOneRedLine) {
    ThrowingSdk& sdk = InstallThrowing();
    // Each entry pairs a call with the exact line it must log. RegisterLoadLevelPoint expects the
    // custom key message, since it sets a custom key.
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[] { FirebaseManager::CrashlyticsLog("x"); },
         "<color=red>[FirebaseManager] Was not possible to Log Crashlytics Log event. Exception: sdk down </color>"},
        {[] { FirebaseManager::CrashlyticsCustomKey("k", "v"); },
         "<color=red>[FirebaseManager] Was not possible to Log Crashlytics Custom Key event. Exception: sdk down </color>"},
        {[] { FirebaseManager::RegisterLoadLevelPoint("p"); },
         "<color=red>[FirebaseManager] Was not possible to Log Crashlytics Custom Key event. Exception: sdk down </color>"},
        {[] { FirebaseManager::CrashlyticsLogException(std::runtime_error("e")); },
         "<color=red>[FirebaseManager] Was not possible to Log Crashlytics Exception event. Exception: sdk down </color>"},
        {[] { FirebaseManager::LogPurchase("p", 1.0); },
         "<color=red>[FirebaseManager] Was not possible to log Purchase event. Exception: sdk down </color>"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_NO_THROW(c.call());
        // The log is cleared before each call, so this demands exactly one error line, not just
        // that the line is among others.
        EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string>{c.line});
    }

    log.Clear();
    // From here on the first SDK call of StartFirebase throws, so the failure happens inside the
    // start itself.
    sdk.throwOnConsent = true;
    FirebaseManager& manager = CreateManager();
    EXPECT_NO_THROW(manager.StartFirebase());
    EXPECT_EQ(log.Lines(LogType::Error),
              std::vector<std::string>{"<color=red>[FirebaseManager] Was not possible to initialize Firebase. Exception: sdk down </color>"});
    EXPECT_FALSE(sdk.held);  // the start stopped before the dependency check
}

// Covers a dependency check that answers late: StartFirebase has returned, but its continuation is
// still held by the SDK when the manager is destroyed.
TEST_F(FirebaseManagerTest, AContinuationAfterTheManagerIsGoneDoesNothing) {
    ThrowingSdk& sdk = InstallThrowing();
    FirebaseManager& manager = CreateManager();
    manager.StartFirebase();
    Destroy(&manager.gameObject());
    // Destroy is followed by one frame so that the removal has taken place before Instance is
    // looked at.
    app.AdvanceFrames(1);
    EXPECT_EQ(FirebaseManager::Instance, nullptr);
    // Makes sure there is a continuation to call; calling an empty std::function would throw.
    ASSERT_TRUE(sdk.held);
    log.Clear();
    // Available is the answer that would lead on to the SDK's initialization calls, which throw
    // here and would leave an error line. An empty log therefore shows that the continuation
    // stopped before them.
    sdk.held(DependencyStatus::Available);
    EXPECT_TRUE(log.Entries().empty());
}
