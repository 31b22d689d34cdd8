/*
 * Starts the analytics and crash SDK and forwards events and diagnostics to it. StartFirebase
 * grants consent, asks for the dependency check and returns; the continuation it hands over later
 * switches collection on and ends in Initialized, which raises IsInitialized. That continuation
 * holds the shared StartState rather than the manager, and finds out from its owner pointer
 * whether the manager still exists. The static senders need no instance: the crash ones first ask
 * the SDK whether collection is on, while the two event ones go straight to LogEvent.
 */
#include "FirebaseFiles/FirebaseManager.h"

#include <mutex>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Sdk/AnalyticsSdk.h"

using Platform::AnalyticsParameter;
using Platform::AnalyticsSdk;
using Platform::Log;

// Shared with the dependency-check continuation, which may outlive its manager.
struct FirebaseManager::StartState {
    // Guards owner. The continuation holds it for its whole run, so the manager cannot go away
    // halfway through a start.
    std::mutex mutex;
    // Null once the manager's destructor has run.
    FirebaseManager* owner = nullptr;
};

namespace {

// Appends only the closing colour tag, so head must already carry the opening one, as the callers
// here do.
std::string RedLine(std::string_view head, const std::exception& error) {
    return std::string(head) + error.what() + " </color>";
}

}  // namespace

FirebaseManager::FirebaseManager() : _startState(std::make_shared<StartState>()) { _startState->owner = this; }

void FirebaseManager::Awake() { Instance = this; }

void FirebaseManager::OnDestroy() {
    // A manager that awoke later has already replaced Instance, and must not be unregistered by
    // the older one going away.
    if (Instance == this) Instance = nullptr;
}

FirebaseManager::~FirebaseManager() {
    {
        // Once owner is cleared, a late continuation returns before it touches the SDK. The mutex
        // is not recursive, so the manager must not be destroyed from within the continuation,
        // which already holds it.
        std::lock_guard lock(_startState->mutex);
        _startState->owner = nullptr;
    }
    // Covers a manager destroyed without OnDestroy having run.
    if (Instance == this) Instance = nullptr;
}

void FirebaseManager::StartFirebase() {
    try {
        Log::Info("[CMP][Consent] Default Firebase GRANTED");
        // Comes before the IsInitialized check, so a repeated call still grants consent again even
        // though it starts nothing.
        UpdateConsentFlags(true);
        if (IsInitialized.load()) return;
        Log::Info("<color=green>[FirebaseManager][StartFirebase] Initializing firebase ...</color>");
        AnalyticsSdk& sdk = AnalyticsSdk::Instance();
        // A local copy lets the lambda capture the state itself; naming the member inside the
        // lambda would capture this, which may be gone when the check answers.
        std::shared_ptr<StartState> state = _startState;
        sdk.CheckAndFixDependenciesAsync([&sdk, state](Platform::DependencyStatus status) {
            std::lock_guard lock(state->mutex);
            if (!state->owner) return;
            // IsInitialized stays false on this path, so a later StartFirebase can ask again.
            if (status != Platform::DependencyStatus::Available) {
                Log::Error(Platform::Format("Could not resolve all Firebase dependencies: {0}", status));
                return;
            }
            // The outer try covers only the request. By the time the answer arrives on another
            // thread that block has been left, so the continuation needs its own handler.
            try {
                // If one of these calls throws, the rest are skipped and Initialized is not
                // reached, so the flag is raised only after all four have succeeded.
                sdk.InitializeDefaultApp();
                sdk.SetAnalyticsCollectionEnabled(true);
                sdk.SetCrashCollectionEnabled(true);
                sdk.SetReportUncaughtExceptionsAsFatal(true);
            } catch (const std::exception& error) {
                Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible to initialize Firebase. Exception: ", error));
                return;
            }
            // Runs with the state's mutex still held, which keeps owner valid for the length of
            // the call.
            state->owner->Initialized();
        });
    } catch (const std::exception& error) {
        Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible to initialize Firebase. Exception: ", error));
    }
}

void FirebaseManager::Initialized() {
    try {
        Log::Info("<color=green>[FirebaseManager] Firebase Initialized!</color>");
        IsInitialized.store(true);
    } catch (const std::exception& error) {
        Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible subscribe to DynamicLinkReceived event. Exception: ", error));
    }
}

void FirebaseManager::UpdateConsentFlags(bool p_consent) {
    // One answer drives all four consent types; they cannot be set apart through this method.
    const auto status = p_consent ? Platform::ConsentStatus::Granted : Platform::ConsentStatus::Denied;
    AnalyticsSdk::Instance().SetConsent({
        {Platform::ConsentType::AdStorage, status},
        {Platform::ConsentType::AnalyticsStorage, status},
        {Platform::ConsentType::AdUserData, status},
        {Platform::ConsentType::AdPersonalization, status},
    });
}

void FirebaseManager::CrashlyticsLog(std::string_view p_message) {
    try {
        AnalyticsSdk& sdk = AnalyticsSdk::Instance();
        // Asks the SDK rather than IsInitialized, because this method is static and may run with
        // no manager at all.
        if (sdk.IsCrashCollectionEnabled()) sdk.CrashLog(p_message);
    } catch (const std::exception& error) {
        Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible to Log Crashlytics Log event. Exception: ", error));
    }
}

void FirebaseManager::CrashlyticsCustomKey(std::string_view p_key, std::string_view p_value) {
    try {
        AnalyticsSdk& sdk = AnalyticsSdk::Instance();
        if (sdk.IsCrashCollectionEnabled()) sdk.SetCrashCustomKey(p_key, p_value);
    } catch (const std::exception& error) {
        Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible to Log Crashlytics Custom Key event. Exception: ", error));
    }
}

void FirebaseManager::CrashlyticsLogException(const std::exception& p_exception) {
    try {
        AnalyticsSdk& sdk = AnalyticsSdk::Instance();
        if (sdk.IsCrashCollectionEnabled()) sdk.RecordException(p_exception);
    } catch (const std::exception& error) {
        Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible to Log Crashlytics Exception event. Exception: ", error));
    }
}

// Every load step goes under the same key. As it passes through CrashlyticsCustomKey, it does
// nothing while crash collection is off and does not throw on an SDK error.
void FirebaseManager::RegisterLoadLevelPoint(std::string_view p_description) {
    CrashlyticsCustomKey("load_level_point", p_description);
}

void FirebaseManager::LogPurchase(std::string_view p_packageName, double p_amount) {
    try {
        Log::Info(Platform::Format("[FirebaseManager] Log Purchase {0} {1}", p_packageName, p_amount));
        // The amount is sent as given and labelled EUR, with no conversion, so callers must pass
        // euros. The package name travels as a plain string in the items parameter.
        AnalyticsSdk::Instance().LogEvent(AnalyticsSdk::kEventPurchase,
                                          std::vector<AnalyticsParameter>{
                                              {std::string(AnalyticsSdk::kParameterItems), std::string(p_packageName)},
                                              {std::string(AnalyticsSdk::kParameterCurrency), "EUR"},
                                              {std::string(AnalyticsSdk::kParameterValue), p_amount},
                                          });
    } catch (const std::exception& error) {
        Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible to log Purchase event. Exception: ", error));
    }
}

void FirebaseManager::LogTotalRevenueFromAds24h(double p_totalRevenue) {
    try {
        // Labelled USD, unlike purchases, so the values of the two events cannot be added up
        // without converting.
        AnalyticsSdk::Instance().LogEvent("inter15_last24hr",
                                          std::vector<AnalyticsParameter>{
                                              {std::string(AnalyticsSdk::kParameterCurrency), "USD"},
                                              {std::string(AnalyticsSdk::kParameterValue), p_totalRevenue},
                                          });
    } catch (const std::exception& error) {
        Log::Error(RedLine("<color=red>[FirebaseManager] Was not possible to log inter15_last24hr event. Exception: ", error));
    }
}
