// The facade over the analytics and crash-reporting SDK (Platform::AnalyticsSdk): starts it,
// grants its consent flags, sends the analytics events that carry parameters and forwards
// diagnostic text, custom keys and caught exceptions to the crash reporter.
//
// One long-lived component (`Instance`, set when it awakes, cleared when it is destroyed) owns
// the start; the forwarding operations are class-wide
// and usable before it exists: until the SDK has started, crash collection reports disabled and
// they do nothing. Every SDK call is guarded; a failure becomes one red log line and the game goes
// on. The dependency check answers on the SDK's worker thread, which only calls SDK setters and
// sets IsInitialized (hence atomic); destroying the manager waits for a continuation in flight.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <string_view>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"

class FirebaseManager : public Platform::Component {
public:
    static inline Platform::ContextInstance<FirebaseManager> Instance;

    FirebaseManager();
    ~FirebaseManager() override;
    FirebaseManager(const FirebaseManager&) = delete;
    FirebaseManager& operator=(const FirebaseManager&) = delete;

    // False until the SDK reports its dependencies available; never returns to false.
    std::atomic<bool> IsInitialized{false};

    void StartFirebase();
    void UpdateConsentFlags(bool p_consent);
    // The completion step of the start (on the SDK's worker thread).
    void Initialized();

    static void LogPurchase(std::string_view p_packageName, double p_amount);
    static void LogTotalRevenueFromAds24h(double p_totalRevenue);
    static void CrashlyticsLog(std::string_view p_message);
    static void CrashlyticsCustomKey(std::string_view p_key, std::string_view p_value);
    static void CrashlyticsLogException(const std::exception& p_exception);
    static void RegisterLoadLevelPoint(std::string_view p_description);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct StartState;
    std::shared_ptr<StartState> _startState;
};
