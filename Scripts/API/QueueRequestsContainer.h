// The root of the queue file: {"requests":[record, ...]} in list order, compact. The container
// shares the records of the list it is made from (it holds the same records, in a list of its own).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/API/RequestQueueRecord.h"

using RequestQueueList = std::vector<std::shared_ptr<RequestQueueRecord>>;

class QueueRequestsContainer {
public:
    RequestQueueList requests;

    QueueRequestsContainer() = default;
    explicit QueueRequestsContainer(const RequestQueueList& p_requests) : requests(p_requests) {}

    std::string ToJsonString() const;
    // nullopt (with the reason in *p_error) unless the text is such a container whose every record
    // reads; a record missing a member reads as that member's empty value.
    static std::optional<QueueRequestsContainer> FromJsonString(std::string_view p_text, std::string* p_error = nullptr);
};
