// One request waiting in the offline queue: its name, id, the signed envelope text (sent again
// unchanged on replay) and whether the backend has answered it. Stored with its members in this
// order: "request", "request_id" (a number), "request_message", "is_processed".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Core/Json.h"

struct RequestQueueRecord {
    std::string request;
    std::int32_t request_id = 0;
    std::string request_message;
    bool is_processed = false;

    RequestQueueRecord() = default;
    RequestQueueRecord(std::string p_request, std::int32_t p_requestId, std::string p_requestMessage)
        : request(std::move(p_request)), request_id(p_requestId), request_message(std::move(p_requestMessage)) {}

    Platform::Json ToJson() const;
    // nullopt unless the value is an object whose present members have the stored types.
    static std::optional<RequestQueueRecord> FromJson(const Platform::Json& p_json);
};
