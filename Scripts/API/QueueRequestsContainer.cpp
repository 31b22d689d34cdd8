/*
 * Converts the request queue to JSON text and back. Reading is all or nothing: the first record
 * that does not read discards those before it.
 */
#include "Scripts/API/QueueRequestsContainer.h"

#include "Platform/Core/Json.h"

std::string QueueRequestsContainer::ToJsonString() const {
    Platform::Json list = Platform::Json::array();
    for (const auto& record : requests) {
        // Null entries are left out, so the written list can be shorter than requests.
        if (record) list.push_back(record->ToJson());
    }
    Platform::Json root = Platform::Json::object();
    root["requests"] = std::move(list);
    return Platform::DumpJson(root);
}

std::optional<QueueRequestsContainer> QueueRequestsContainer::FromJsonString(std::string_view p_text, std::string* p_error) {
    // Gives every failure the same exit; without p_error the reason is dropped, and on success
    // *p_error is not touched.
    auto fail = [p_error](std::string reason) -> std::optional<QueueRequestsContainer> {
        if (p_error) *p_error = std::move(reason);
        return std::nullopt;
    };
    std::string parseError;
    const std::optional<Platform::Json> json = Platform::ParseJson(p_text, &parseError);
    if (!json) return fail("not JSON: " + parseError);
    if (!json->is_object()) return fail("not a JSON object");
    const auto found = json->find("requests");
    // An empty list passes and gives an empty container.
    if (found == json->end() || !found->is_array()) return fail("no \"requests\" list");
    QueueRequestsContainer container;
    for (std::size_t i = 0; i < found->size(); ++i) {
        std::optional<RequestQueueRecord> record = RequestQueueRecord::FromJson((*found)[i]);
        // The index counts from zero: a bad second record is reported as record 1.
        if (!record) return fail("record " + std::to_string(i) + " has the wrong shape");
        container.requests.push_back(std::make_shared<RequestQueueRecord>(std::move(*record)));
    }
    return container;
}
