// The analytics and crash-reporting SDK as the game sees it: the dependency check that must pass
// before the SDK is used, the default app, consent, analytics events with parameters, and the
// crash reporter's log, custom keys and recorded exceptions.
//
// One implementation is installed in the runtime context (Instance(), SdkInstaller.h); on desktop
// it is the local sink of LocalAnalyticsSdk.h. Implementations are thread-safe: the dependency
// check answers on a worker thread, whose continuation may call any setter. Calls never throw for
// an I/O failure of the sink; a caller still guards them, as a real SDK may throw.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view EnumName(DependencyStatus status);

enum class ConsentType { AdStorage, AnalyticsStorage, AdUserData, AdPersonalization };
enum class ConsentStatus { Granted, Denied };
std::string_view EnumName(ConsentType type);
std::string_view EnumName(ConsentStatus status);
using ConsentMap = std::map<ConsentType, ConsentStatus>;

// One named parameter of an analytics event: text or a number.
struct AnalyticsParameter {
    using Value = std::variant<std::string, std::int64_t, double>;

    AnalyticsParameter(std::string parameterName, std::string text) : name(std::move(parameterName)), value(std::move(text)) {}
    AnalyticsParameter(std::string parameterName, const char* text) : name(std::move(parameterName)), value(std::string(text)) {}
    AnalyticsParameter(std::string parameterName, std::int64_t number) : name(std::move(parameterName)), value(number) {}
    AnalyticsParameter(std::string parameterName, int number) : name(std::move(parameterName)), value(std::int64_t{number}) {}
    AnalyticsParameter(std::string parameterName, double number) : name(std::move(parameterName)), value(number) {}

    std::string name;
    Value value;
};

class AnalyticsSdk {
public:
    // The SDK's standard event and parameter names.
    static constexpr std::string_view kEventPurchase = "purchase";
    static constexpr std::string_view kEventLevelEnd = "level_end";
    static constexpr std::string_view kParameterItems = "items";
    static constexpr std::string_view kParameterCurrency = "currency";
    static constexpr std::string_view kParameterValue = "value";
    static constexpr std::string_view kParameterLevelName = "level_name";

    virtual ~AnalyticsSdk() = default;

    // The installed implementation; a LocalAnalyticsSdk over the data directory unless one was
    // installed. Install at start-up or in a test, never while other threads use the old one.
    static AnalyticsSdk& Instance();
    // Into the current context, which destroys it with itself. Null empties that context's slot:
    // the old implementation is destroyed now, the enclosing context's (or a fresh default) answers next.
    static void Install(std::unique_ptr<AnalyticsSdk> sdk);

    // Checks that the SDK can run on this device and calls `continuation` with the outcome on a
    // worker thread, never inside this call.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;
    // Creates the default app the SDK works for (once; later calls return the same one).
    virtual void InitializeDefaultApp() = 0;
    virtual bool DefaultAppInitialized() const = 0;

    // Replaces the given consent types, in one call; types not in the map keep their status.
    virtual void SetConsent(const ConsentMap& consent) = 0;
    virtual ConsentMap Consent() const = 0;

    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue) = 0;
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;

    virtual void SetCrashCollectionEnabled(bool enabled) = 0;
    // False until the SDK has been started and collection enabled.
    virtual bool IsCrashCollectionEnabled() const = 0;
    virtual void SetReportUncaughtExceptionsAsFatal(bool fatal) = 0;
    virtual void CrashLog(std::string_view message) = 0;
    virtual void SetCrashCustomKey(std::string_view key, std::string_view value) = 0;
    virtual void RecordException(const std::exception& error) = 0;
};

}  // namespace Platform
