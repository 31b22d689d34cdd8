// The desktop stand-in for the analytics and crash-reporting SDK: everything the game sends is
// written where a developer can read it, under "<data directory>/Analytics/":
//
//   events.jsonl   one line per analytics event with its parameters, and one per consent change
//   crash.jsonl    crash-reporter log lines, custom keys, recorded exceptions and, once uncaught
//                  exceptions are reported as fatal, the uncaught exception that ends the program
//   consent.json   the consent flags, kept across runs as the real SDK keeps them
//
// What it implements of the real thing: the asynchronous dependency check answering on a worker
// thread (the status it reports is an option, so a failing device can be simulated), the default
// app, consent, the analytics collection switch (on by default, as shipped), crash collection that
// reports disabled until enabled, custom keys attached to every recorded exception, and a fatal
// record for an uncaught exception. What it does not: no upload, no sessions, user properties,
// sampling or native crash capture. The .jsonl files rotate at a size bound (JsonLinesLog.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Sdk/AnalyticsSdk.h"
#include "Platform/Sdk/JsonLinesLog.h"

namespace Platform {

class LocalAnalyticsSdk final : public AnalyticsSdk {
public:
    struct Options {
        // Empty: "<data directory>/Analytics", asked again on every write.
        std::filesystem::path folder;
        std::uintmax_t maxFileBytes = 1024 * 1024;
        int generations = 1;
        DependencyStatus dependencyStatus = DependencyStatus::Available;
    };

    LocalAnalyticsSdk();
    explicit LocalAnalyticsSdk(Options options);
    // Waits for pending dependency checks; stops reporting uncaught exceptions.
    ~LocalAnalyticsSdk() override;
    LocalAnalyticsSdk(const LocalAnalyticsSdk&) = delete;
    LocalAnalyticsSdk& operator=(const LocalAnalyticsSdk&) = delete;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;
    void InitializeDefaultApp() override;
    bool DefaultAppInitialized() const override;

    void SetConsent(const ConsentMap& consent) override;
    ConsentMap Consent() const override;

    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue) override;
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;

    void SetCrashCollectionEnabled(bool enabled) override;
    bool IsCrashCollectionEnabled() const override;
    void SetReportUncaughtExceptionsAsFatal(bool fatal) override;
    void CrashLog(std::string_view message) override;
    void SetCrashCustomKey(std::string_view key, std::string_view value) override;
    void RecordException(const std::exception& error) override;

    bool AnalyticsCollectionEnabled() const;
    std::map<std::string, std::string> CustomKeys() const;
    std::filesystem::path Folder() const;
    std::filesystem::path EventsPath() const { return _events.CurrentPath(); }
    std::filesystem::path CrashPath() const { return _crash.CurrentPath(); }
    std::filesystem::path ConsentPath() const { return Folder() / "consent.json"; }
    // Blocks until every dependency check started so far has run its continuation.
    void WaitForPendingChecks();

private:
    static void OnTerminate();
    void RecordFatal(std::string_view type, std::string_view message);
    void LoadConsentLocked() const;
    Json KeysLocked() const;

    Options _options;
    JsonLinesLog _events;
    JsonLinesLog _crash;

    mutable std::mutex _mutex;
    bool _appInitialized = false;
    bool _analyticsEnabled = true;
    bool _crashEnabled = false;
    bool _fatalHandlerInstalled = false;
    mutable bool _consentLoaded = false;
    mutable ConsentMap _consent;
    std::map<std::string, std::string> _customKeys;

    std::mutex _workersMutex;
    std::vector<std::thread> _workers;
};

}  // namespace Platform
