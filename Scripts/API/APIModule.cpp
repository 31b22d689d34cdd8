/*
 * Passes backend answers to the receivers registered under their name and sends requests that need
 * a connection. InternetRequiredRequest stores a one-shot receiver under the request name before
 * it calls the sender, and SetResponse finds it again through the answer's "response" member. Both
 * work on the same receiver maps, so Initialize, which empties them, has to run before anything is
 * registered.
 */
#include "Scripts/API/APIModule.h"

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"

void APIModule::Initialize(APIRequestSender p_apiSendRequest, ForcedAPIRequestSender p_forcedApiSendRequest) {
    _apiSendRequest = std::move(p_apiSendRequest);
    _forcedApiSendRequest = std::move(p_forcedApiSendRequest);
    _responseReceivers.clear();
    _immediateResponseReceivers.clear();
}

bool APIModule::HasReceiver(const std::string& p_responseName) const {
    return _responseReceivers.contains(p_responseName) || _immediateResponseReceivers.contains(p_responseName);
}

void APIModule::SetResponse(const Platform::Json& p_answer) {
    if (!p_answer.is_object()) return;
    const auto found = p_answer.find("response");
    if (found == p_answer.end() || !found->is_string()) return;
    const std::string name = found->get<std::string>();
    if (name.empty()) return;
    if (const auto lasting = _responseReceivers.find(name); lasting != _responseReceivers.end()) {
        const APIResponseReceiver receiver = lasting->second;  // a copy: the receiver may change the map
        receiver(p_answer);
    }
    // Looked up only after the lasting receiver has returned, so a one-shot receiver which that
    // call adds or clears is taken into account.
    if (const auto once = _immediateResponseReceivers.find(name); once != _immediateResponseReceivers.end()) {
        const APIResponseReceiver receiver = std::move(once->second);
        // Removed before the call: a receiver that repeats the same request stores a new entry,
        // which a later erase would delete.
        _immediateResponseReceivers.erase(once);
        receiver(p_answer);
    }
}

void APIModule::InternetRequiredRequest(const std::string& p_request, APIResponseReceiver p_receiver,
                                        const std::optional<RequestParameters>& p_parameters,
                                        const std::optional<WssRequest>& p_prepared, float p_tolerance,
                                        std::function<void()> p_noInternetCallback, bool p_authenticatePlayer, bool p_openPopUp) {
    if (_immediateResponseReceivers.contains(p_request)) {
        FirebaseManager::CrashlyticsLog("[APIModule][" + name() + "] Overriding receiver " + p_request +
                                        " on _immediateResponseReceivers");
    }
    // There is one slot per name, so a repeated request before the answer replaces the earlier
    // receiver, which is then not called.
    _immediateResponseReceivers[p_request] = std::move(p_receiver);
    Platform::Log::Info(Platform::Format("[APIModule {0}][{1}][{2}]", name(), p_request, p_authenticatePlayer));
    if (_forcedApiSendRequest) {
        _forcedApiSendRequest(p_request, p_parameters, p_prepared, p_tolerance, std::move(p_noInternetCallback), p_openPopUp);
    }
}
