/*
 * Writes analytics events, consent changes and crash records as JSON lines, and keeps the consent
 * flags in a file of their own. The switches, flags and custom keys are guarded by _mutex, which
 * is released before a line is appended, as each log has its own lock. Dependency checks run on
 * threads kept under a second mutex and joined by the destructor. Uncaught exceptions arrive
 * through a process-wide terminate handler that finds its sink in gFatalSink, so at most one
 * instance reports them at a time.
 */
#include "Platform/Sdk/LocalAnalyticsSdk.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Core/TextEncoding.h"
#include "Platform/Runtime/AtomicFile.h"

namespace Platform {
namespace {

// The instance OnTerminate writes to, null while none is registered. A compare-exchange claims and
// clears it, so an instance can't take or drop another's registration.
std::atomic<LocalAnalyticsSdk*> gFatalSink{nullptr};
// The handler that was in place before OnTerminate. Only the instance that owns gFatalSink writes
// it.
std::terminate_handler gPreviousTerminate = nullptr;

std::string NowText() { return UtcNowText(kDateTimePattern); }

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// These names are also the keys LoadConsentLocked looks up, so changing one makes flags already on
// disk unfindable under it.
std::string_view ConsentKey(ConsentType type) {
    switch (type) {
        case ConsentType::AdStorage: return "ad_storage";
        case ConsentType::AnalyticsStorage: return "analytics_storage";
        case ConsentType::AdUserData: return "ad_user_data";
        case ConsentType::AdPersonalization: return "ad_personalization";
    }
    return "unknown";
}

Json ConsentJson(const ConsentMap& consent) {
    Json json = Json::object();
    for (const auto& [type, status] : consent) {
        json[std::string(ConsentKey(type))] = status == ConsentStatus::Granted ? "granted" : "denied";
    }
    return json;
}

// The JSON type follows the alternative the value holds, so a number isn't turned into text.
Json ParameterValue(const AnalyticsParameter::Value& value) {
    return std::visit([](const auto& v) { return Json(v); }, value);
}

}  // namespace

std::string_view EnumName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "Unknown";
}

std::string_view EnumName(ConsentType type) {
    switch (type) {
        case ConsentType::AdStorage: return "AdStorage";
        case ConsentType::AnalyticsStorage: return "AnalyticsStorage";
        case ConsentType::AdUserData: return "AdUserData";
        case ConsentType::AdPersonalization: return "AdPersonalization";
    }
    return "Unknown";
}

std::string_view EnumName(ConsentStatus status) { return status == ConsentStatus::Granted ? "Granted" : "Denied"; }

LocalAnalyticsSdk::LocalAnalyticsSdk() : LocalAnalyticsSdk(Options{}) {}

// The folder callbacks capture this and run on each write, so the object must stay where it was
// built. The size limits are read from _options after the move, which relies on _options being
// declared before the logs.
LocalAnalyticsSdk::LocalAnalyticsSdk(Options options)
    : _options(std::move(options)),
      _events([this] { return Folder(); }, "events.jsonl", _options.maxFileBytes, _options.generations),
      _crash([this] { return Folder(); }, "crash.jsonl", _options.maxFileBytes, _options.generations) {}

LocalAnalyticsSdk::~LocalAnalyticsSdk() {
    // Joined first, because destroying a std::thread that is still joinable ends the program.
    WaitForPendingChecks();
    // A failed compare-exchange overwrites its expected value, so it gets a local copy of this.
    LocalAnalyticsSdk* self = this;
    if (gFatalSink.compare_exchange_strong(self, nullptr)) {
        std::set_terminate(gPreviousTerminate);
        gPreviousTerminate = nullptr;
    }
}

std::filesystem::path LocalAnalyticsSdk::Folder() const {
    return _options.folder.empty() ? DataDirectory::Path() / "Analytics" : _options.folder;
}

void LocalAnalyticsSdk::WaitForPendingChecks() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_workersMutex);
        // The threads are taken out under the lock and joined outside it: a continuation that
        // starts another check needs _workersMutex and would otherwise deadlock with the join.
        workers.swap(_workers);
    }
    for (auto& worker : workers) {
        if (worker.joinable()) worker.join();
    }
}

void LocalAnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    // Copied so that the worker needs nothing from this object.
    const DependencyStatus status = _options.dependencyStatus;
    std::lock_guard lock(_workersMutex);
    _workers.emplace_back([status, continuation = std::move(continuation)] {
        if (!continuation) return;
        // An exception that leaves a thread's function calls std::terminate, so a throwing
        // continuation is logged here instead.
        try {
            continuation(status);
        } catch (const std::exception& error) {
            Log::Exception(error, "[LocalAnalyticsSdk] dependency check continuation");
        } catch (...) {
            Log::Exception("[LocalAnalyticsSdk] dependency check continuation: unknown exception");
        }
    });
}

void LocalAnalyticsSdk::InitializeDefaultApp() {
    std::lock_guard lock(_mutex);
    _appInitialized = true;
}

bool LocalAnalyticsSdk::DefaultAppInitialized() const {
    std::lock_guard lock(_mutex);
    return _appInitialized;
}

// Reads the stored flags on first use; the caller must hold _mutex. It is const, with mutable
// fields behind it, because Consent() can be the first to need them.
void LocalAnalyticsSdk::LoadConsentLocked() const {
    if (_consentLoaded) return;
    // Set before the read, so a missing or broken file isn't tried again on later calls.
    _consentLoaded = true;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ConsentPath(), ec)) return;
    try {
        const std::optional<std::string> bytes = ReadWholeFile(ConsentPath());
        if (!bytes) return;
        const auto json = ParseJson(DecodeText(*bytes));
        if (!json || !json->is_object()) return;
        for (ConsentType type : {ConsentType::AdStorage, ConsentType::AnalyticsStorage, ConsentType::AdUserData,
                                 ConsentType::AdPersonalization}) {
            const auto it = json->find(ConsentKey(type));
            if (it != json->end() && it->is_string()) {
                // Text other than "granted" counts as denied, while a type that is absent or not a
                // string stays out of the map.
                _consent[type] = it->get<std::string>() == "granted" ? ConsentStatus::Granted : ConsentStatus::Denied;
            }
        }
    } catch (const std::exception&) {
        // An unreadable consent file counts as none stored: the game grants or denies again at start.
    }
}

void LocalAnalyticsSdk::SetConsent(const ConsentMap& consent) {
    Json stored;
    {
        std::lock_guard lock(_mutex);
        // Must come before the merge: a later load would overwrite the new flags, and the file
        // would lose types this call doesn't name. With ad_storage granted on disk and
        // analytics_storage denied here, both are stored.
        LoadConsentLocked();
        for (const auto& [type, status] : consent) _consent[type] = status;
        // A snapshot taken under the lock, so the file is written without holding it.
        stored = ConsentJson(_consent);
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(Folder(), ec);
        // On failure the flags are kept in memory for this run; the events file still records them.
        WriteFileAtomically(ConsentPath(), DumpJson(stored));
    } catch (const std::exception&) {
    }
    Json line = Json::object();
    line["time_utc"] = NowText();
    // Holds just the flags passed in this call, unlike consent.json, which gets the merged set.
    line["consent"] = ConsentJson(consent);
    _events.Append(line);
}

ConsentMap LocalAnalyticsSdk::Consent() const {
    std::lock_guard lock(_mutex);
    LoadConsentLocked();
    return _consent;
}

void LocalAnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(_mutex);
    _analyticsEnabled = enabled;
}

bool LocalAnalyticsSdk::AnalyticsCollectionEnabled() const {
    std::lock_guard lock(_mutex);
    return _analyticsEnabled;
}

void LocalAnalyticsSdk::LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue) {
    LogEvent(name, std::vector<AnalyticsParameter>{AnalyticsParameter(std::string(parameterName), std::string(parameterValue))});
}

void LocalAnalyticsSdk::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    // An event is dropped, not queued, while collection is off. Consent lines don't ask this
    // switch.
    if (!AnalyticsCollectionEnabled()) return;
    Json line = Json::object();
    line["time_utc"] = NowText();
    line["event"] = std::string(name);
    Json values = Json::object();
    // A repeated name keeps its last value: "level" 1 followed by "level" 2 is written as 2.
    for (const auto& parameter : parameters) values[parameter.name] = ParameterValue(parameter.value);
    line["parameters"] = std::move(values);
    _events.Append(line);
}

void LocalAnalyticsSdk::SetCrashCollectionEnabled(bool enabled) {
    std::lock_guard lock(_mutex);
    _crashEnabled = enabled;
}

bool LocalAnalyticsSdk::IsCrashCollectionEnabled() const {
    std::lock_guard lock(_mutex);
    return _crashEnabled;
}

// Claims or gives up the process-wide terminate handler. If another instance holds it,
// _fatalHandlerInstalled stays false, so a later call with true tries again.
void LocalAnalyticsSdk::SetReportUncaughtExceptionsAsFatal(bool fatal) {
    std::lock_guard lock(_mutex);
    if (fatal == _fatalHandlerInstalled) return;
    if (fatal) {
        LocalAnalyticsSdk* expected = nullptr;
        if (!gFatalSink.compare_exchange_strong(expected, this)) return;  // another sink reports them
        gPreviousTerminate = std::set_terminate(&LocalAnalyticsSdk::OnTerminate);
    } else {
        LocalAnalyticsSdk* self = this;
        if (gFatalSink.compare_exchange_strong(self, nullptr)) {
            std::set_terminate(gPreviousTerminate);
            gPreviousTerminate = nullptr;
        }
    }
    _fatalHandlerInstalled = fatal;
}

void LocalAnalyticsSdk::OnTerminate() {
    if (LocalAnalyticsSdk* sink = gFatalSink.load()) {
        // Inside a terminate handler the uncaught exception is the current one, and rethrowing it
        // is how its type and text are reached. It is null when std::terminate was called with no
        // exception in flight.
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                sink->RecordFatal(TypeName(typeid(error)), error.what());
            } catch (...) {
                sink->RecordFatal("unknown", "");
            }
        } else {
            sink->RecordFatal("terminate", "std::terminate without an exception");
        }
    }
    // The earlier handler still gets its turn. The abort covers having none, or one that returns,
    // since a terminate handler must not return.
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}

// The caller must hold _mutex.
Json LocalAnalyticsSdk::KeysLocked() const {
    Json keys = Json::object();
    for (const auto& [key, value] : _customKeys) keys[key] = value;
    return keys;
}

void LocalAnalyticsSdk::RecordFatal(std::string_view type, std::string_view message) {
    Json line = Json::object();
    line["time_utc"] = NowText();
    line["kind"] = "fatal";
    line["type"] = std::string(type);
    line["message"] = std::string(message);
    // The program is ending: never wait on a lock another frame of this thread may hold.
    std::unique_lock lock(_mutex, std::try_to_lock);
    // Without the lock the record goes out with no keys and without asking the crash switch, as
    // both are read under it.
    if (lock.owns_lock()) {
        if (!_crashEnabled) return;
        line["keys"] = KeysLocked();
        lock.unlock();
    }
    _crash.Append(line);
}

void LocalAnalyticsSdk::CrashLog(std::string_view message) {
    // Messages sent while crash collection is off are lost; enabling it later doesn't bring them
    // back.
    if (!IsCrashCollectionEnabled()) return;
    Json line = Json::object();
    line["time_utc"] = NowText();
    line["kind"] = "log";
    line["message"] = std::string(message);
    _crash.Append(line);
}

void LocalAnalyticsSdk::SetCrashCustomKey(std::string_view key, std::string_view value) {
    {
        std::lock_guard lock(_mutex);
        // A key set while collection is off isn't remembered either, so it has to be set again
        // after enabling.
        if (!_crashEnabled) return;
        // Setting a key again replaces its value here, while the file gains another line for the
        // change.
        _customKeys[std::string(key)] = std::string(value);
    }
    Json line = Json::object();
    line["time_utc"] = NowText();
    line["kind"] = "custom_key";
    line["key"] = std::string(key);
    line["value"] = std::string(value);
    _crash.Append(line);
}

void LocalAnalyticsSdk::RecordException(const std::exception& error) {
    Json line = Json::object();
    line["time_utc"] = NowText();
    line["kind"] = "exception";
    // typeid on a reference to a polymorphic type gives the dynamic type, so a std::out_of_range
    // passed as std::exception is recorded under its own name.
    line["type"] = TypeName(typeid(error));
    line["message"] = std::string(error.what());
    {
        // The switch and the keys are read under one lock, so no key changes halfway through the
        // copy.
        std::lock_guard lock(_mutex);
        if (!_crashEnabled) return;
        line["keys"] = KeysLocked();
    }
    _crash.Append(line);
}

std::map<std::string, std::string> LocalAnalyticsSdk::CustomKeys() const {
    std::lock_guard lock(_mutex);
    // A copy, so the caller can read it after the lock is gone.
    return _customKeys;
}

}  // namespace Platform
