// The load, retry and close cycle shared by the two full-screen formats (interstitial and
// rewarded): one shape, the differences between the formats given as data (FullScreenAdFormat).
// The showing itself differs between the formats and stays with the ad manager.
//
// The machine works on the ad manager's own fields (state, retry interval, close continuation,
// the SDK's initialised flag), which the game and the tests read, and runs on the main thread.
#pragma once

#include <functional>
#include <string_view>

#include "Platform/Core/Event.h"
#include "Scripts/sdks/AdTypes.h"

namespace Platform {
class Component;
struct AdErrorInfo;
struct AdInfo;
}  // namespace Platform

// The texts and switches that tell one full-screen format from the other. Patterns take their
// arguments as Format does, and a pattern may leave an argument out. `requestSet` may be empty (no
// line); `retryWait` is logged only by a format that marks its retry wait.
struct FullScreenAdFormat {
    std::string_view statusKey;            // the crash-report key of this format's status
    E_PlayerAdStatus closedStatus;         // the player's ad status once this format has closed
    bool loadsWhileDisplaying;             // whether a load may be asked for while one is on screen
    bool marksRetryWait;                   // whether a scheduled retry puts the state at WaitingToFetch

    std::string_view requestNow, requestSet, loadNow, requestCancel;  // {0} initialised, {1} state
    std::string_view retryCancelBusy, retryCancelReady, retryWait;    // {0} state, {1} interval
    std::string_view retryStepCancel, retryStepRequest;               // {0} state / next interval
    std::string_view loaded, loadedCrash, loadedSet;                   // {0} network name / state
    std::string_view loadFailed, loadFailedCrash, loadFailedSet;       // {0} error message / state
    std::string_view displayFailed, displayFailedCrash, displayFailedCode, displayFailedSet;  // {0} message, code, state
    std::string_view hidden, hiddenCrash, hiddenSet;                   // {0} state
};

class FullScreenAdMachine {
public:
    struct Fields {
        const bool& initialized;
        E_AdState& state;
        float& retryInterval;
        std::function<void()>& closeAction;
    };
    struct Hooks {
        std::function<void()> load;      // asks the SDK to load this format's ad unit
        std::function<bool()> sdkReady;  // whether the SDK holds a loaded ad of this format
        std::function<bool()> mayLoad;   // a further condition for a load (none when empty)
        std::function<void()> closed;    // runs after a close or a failed display (none when empty)
        Platform::Event<>* onLoaded = nullptr;
        Platform::Event<>* onFailedToLoad = nullptr;
        Platform::Event<>* onHidden = nullptr;
    };

    FullScreenAdMachine(Platform::Component& p_owner, const FullScreenAdFormat& p_format, Fields p_fields, Hooks p_hooks);

    void Request();
    // Schedules a new load after the retry interval, which doubles (2 to 32 s) with every retry.
    void RetryLoad();

    // SDK notifications, on the main thread.
    void Loaded(const Platform::AdInfo& p_info);
    void LoadFailed(const Platform::AdErrorInfo& p_error);
    void DisplayFailed(const Platform::AdErrorInfo& p_error);
    void Hidden();

private:
    void RunCloseAction();

    Platform::Component& _owner;  // schedules the retries; owns this machine
    const FullScreenAdFormat& _format;
    Fields _fields;
    Hooks _hooks;
};
