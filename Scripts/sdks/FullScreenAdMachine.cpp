/*
 * Drives a full-screen ad format from load request to close and on to the next request. Request
 * starts a load; Loaded marks the ad ready, while LoadFailed goes through RetryLoad, which calls
 * Request again after a growing delay. Hidden and DisplayFailed run the caller's continuation and
 * then request the next ad without a delay. The state lives in the owner's fields, held by
 * reference, so a change made there steers the next step here.
 */
#include "Scripts/sdks/FullScreenAdMachine.h"

#include <utility>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Sdk/AdMediationSdk.h"
#include "Scripts/sdks/AdsManager.h"

using namespace Platform;

// The format and the fields are kept by reference, so both must outlive the machine.
FullScreenAdMachine::FullScreenAdMachine(Component& p_owner, const FullScreenAdFormat& p_format, Fields p_fields, Hooks p_hooks)
    : _owner(p_owner), _format(p_format), _fields(p_fields), _hooks(std::move(p_hooks)) {}

void FullScreenAdMachine::Request() {
    E_AdState& state = _fields.state;
    const bool busy = state == E_AdState::Loading || (!_format.loadsWhileDisplaying && state == E_AdState::Displaying);
    if (_fields.initialized && !busy && (!_hooks.mayLoad || _hooks.mayLoad())) {
        Log::Info(_format.requestNow);
        // Set before the load hook runs, so a second request made meanwhile is refused as busy.
        state = E_AdState::Loading;
        if (!_format.requestSet.empty()) Log::Info(Format(_format.requestSet, state));
        Log::Info(_format.loadNow);
        _hooks.load();
        return;
    }
    Log::Info(Format(_format.requestCancel, _fields.initialized, state));
}

void FullScreenAdMachine::RetryLoad() {
    E_AdState& state = _fields.state;
    if (state == E_AdState::Loading || state == E_AdState::WaitingToFetch) {
        Log::Info(Format(_format.retryCancelBusy, state));
        return;
    }
    if (state == E_AdState::Ready) {
        Log::Info(_format.retryCancelReady);
        return;
    }
    if (_format.marksRetryWait) {
        state = E_AdState::WaitingToFetch;
        Log::Info(Format(_format.retryWait, state, _fields.retryInterval));
    }
    // The delay is the interval as it stands now; it doubles only when the retry fires, so
    // successive failures wait 2, 4, 8, 16, 32 and then 32 seconds again.
    Invoke(_owner, _fields.retryInterval, [this] {
        E_AdState& state = _fields.state;
        // Request does not count WaitingToFetch as busy, so another load may have started during
        // the delay; this retry then gives way and leaves the interval unchanged.
        if (state == E_AdState::Loading) {
            Log::Info(Format(_format.retryStepCancel, state));
            return;
        }
        state = E_AdState::None;
        _fields.retryInterval = AdsManager::NextRetryInterval(_fields.retryInterval);
        Log::Info(Format(_format.retryStepRequest, _fields.retryInterval));
        Request();
    });
}

void FullScreenAdMachine::Loaded(const AdInfo& p_info) {
    Log::Info(Format(_format.loaded, p_info.networkName));
    FirebaseManager::CrashlyticsLog(_format.loadedCrash);
    FirebaseManager::CrashlyticsCustomKey(_format.statusKey, EnumName(E_AdStatus::loaded_and_ready));
    _fields.state = E_AdState::Ready;
    Log::Info(Format(_format.loadedSet, _fields.state));
    _fields.retryInterval = AdsManager::MIN_RETRY_INTERVAL;
    if (_hooks.onLoaded) _hooks.onLoaded->Raise();
}

void FullScreenAdMachine::LoadFailed(const AdErrorInfo& p_error) {
    Log::Info(Format(_format.loadFailed, p_error.message));
    FirebaseManager::CrashlyticsLog(Format(_format.loadFailedCrash, p_error.message));
    FirebaseManager::CrashlyticsCustomKey(_format.statusKey, EnumName(E_AdStatus::failed_on_load));
    // Must come before RetryLoad, which refuses to schedule anything while the state is Loading.
    _fields.state = E_AdState::None;
    Log::Info(Format(_format.loadFailedSet, _fields.state));
    RetryLoad();
    if (_hooks.onFailedToLoad) _hooks.onFailedToLoad->Raise();
}

void FullScreenAdMachine::DisplayFailed(const AdErrorInfo& p_error) {
    Log::Info(Format(_format.displayFailed, p_error.message));
    FirebaseManager::CrashlyticsLog(Format(_format.displayFailedCrash, p_error.message));
    FirebaseManager::CrashlyticsLog(Format(_format.displayFailedCode, p_error.code));
    FirebaseManager::CrashlyticsCustomKey(_format.statusKey, EnumName(E_AdStatus::ad_failed_to_show));
    RunCloseAction();
    // Reset before Request, which refuses Displaying for a format that does not load while
    // displaying.
    _fields.state = E_AdState::None;
    Log::Info(Format(_format.displayFailedSet, _fields.state));
    Request();
    if (_hooks.closed) _hooks.closed();
}

void FullScreenAdMachine::Hidden() {
    Log::Info(_format.hidden);
    FirebaseManager::CrashlyticsLog(_format.hiddenCrash);
    FirebaseManager::CrashlyticsCustomKey(_format.statusKey, EnumName(E_AdStatus::ad_closed));
    FirebaseManager::CrashlyticsCustomKey(AdsManager::PLAYER_AD_STATUS, EnumName(_format.closedStatus));
    RunCloseAction();
    // Ready lasts only if Request refuses, for example because mayLoad returns false; otherwise
    // the state moves straight on to Loading.
    _fields.state = _hooks.sdkReady() ? E_AdState::Ready : E_AdState::None;
    Log::Info(Format(_format.hiddenSet, _fields.state));
    Request();
    if (_hooks.closed) _hooks.closed();
    if (_hooks.onHidden) _hooks.onHidden->Raise();
}

void FullScreenAdMachine::RunCloseAction() {
    // The field is emptied before the call, so a continuation runs at most once and a new one it
    // stores is not wiped.
    if (auto action = std::exchange(_fields.closeAction, nullptr)) action();
}
