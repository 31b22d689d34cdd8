// The base of feature modules that talk to the backend through the API manager: a module holds
// receivers for answers by their "response" name and sends through the two senders the manager
// hands it (queued, and internet-required). Lasting receivers stay for the module's life; one-shot
// receivers go when called or when the connection is lost.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Platform/Core/Json.h"
#include "Platform/Runtime/Component.h"
#include "Scripts/API/WssRequest.h"

using APIResponseReceiver = std::function<void(const Platform::Json&)>;
using APIRequestSender =
    std::function<void(const std::string&, const std::optional<RequestParameters>&, const std::optional<WssRequest>&)>;
using ForcedAPIRequestSender =
    std::function<void(const std::string&, const std::optional<RequestParameters>&, const std::optional<WssRequest>&, float,
                       std::function<void()>, bool)>;

class APIModule : public Platform::Component {
public:
    // Stores both senders and starts both receiver maps afresh.
    void Initialize(APIRequestSender p_apiSendRequest, ForcedAPIRequestSender p_forcedApiSendRequest);
    bool HasReceiver(const std::string& p_responseName) const;
    // Calls the lasting receiver of the answer's "response" name, then the one-shot one (removed).
    void SetResponse(const Platform::Json& p_answer);
    // Registers a one-shot receiver under the request's name (the answer's "response" must equal
    // it) and sends through the internet-required sender.
    void InternetRequiredRequest(const std::string& p_request, APIResponseReceiver p_receiver,
                                 const std::optional<RequestParameters>& p_parameters = std::nullopt,
                                 const std::optional<WssRequest>& p_prepared = std::nullopt, float p_tolerance = 0,
                                 std::function<void()> p_noInternetCallback = {}, bool p_authenticatePlayer = false,
                                 bool p_openPopUp = false);
    void ClearImmediateReceivers() { _immediateResponseReceivers.clear(); }

protected:
    APIRequestSender _apiSendRequest;
    ForcedAPIRequestSender _forcedApiSendRequest;
    std::map<std::string, APIResponseReceiver> _responseReceivers;
    std::map<std::string, APIResponseReceiver> _immediateResponseReceivers;
};
