// One signed request envelope: built from a request name, an id and ordered parameters, signed, and
// kept as the exact text that is sent. Immutable once built.
//
// Envelope members, in order: "request", the parameters in the caller's order, "request_id" (the id
// as decimal text), "request_time" (local "yyyy-MM-dd HH:mm:ss"), "request_signature" (SHA-1 hex of
// the envelope text without the signature followed by the signing secret). Removing the last
// member from the text gives back exactly the signed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Scripts/API/RequestQueueRecord.h"

// A request's parameters in the order they are written.
using RequestParameters = std::vector<std::pair<std::string, std::string>>;

class WssRequest {
public:
    std::string Request;
    std::int32_t RequestId = 0;
    std::string RequestMessage;  // empty when there is none

    // An empty request: no name, id 0, no message.
    WssRequest() = default;
    // Builds and signs. A null name is written as null. Throws std::invalid_argument for a
    // parameter named "request", "request_id", "request_time" or "request_signature", or one
    // named twice; no envelope exists then.
    WssRequest(std::optional<std::string> p_request, std::int32_t p_requestId, const RequestParameters& p_parameters = {});
    // Wraps a finished envelope; nothing is built or signed.
    static WssRequest FromMessage(std::string p_request, std::int32_t p_requestId, std::string p_requestMessage);
    // The name and id of another request, without its message.
    static WssRequest NameAndIdOf(const WssRequest& p_other);

    // A new record of this request, not processed.
    RequestQueueRecord QueueRecord() const { return RequestQueueRecord(Request, RequestId, RequestMessage); }

    // The signing secret shared with the backend (a build setting).
    static std::string_view SigningSecret();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> originalParam;
};
