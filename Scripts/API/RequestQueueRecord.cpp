/*
 * Converts one queued request to and from a JSON object; both directions must use the same member
 * names, or stored queues lose values on reading.
 */
#include "Scripts/API/RequestQueueRecord.h"

Platform::Json RequestQueueRecord::ToJson() const {
    Platform::Json json = Platform::Json::object();
    json["request"] = request;
    json["request_id"] = request_id;
    json["request_message"] = request_message;
    json["is_processed"] = is_processed;
    return json;
}

std::optional<RequestQueueRecord> RequestQueueRecord::FromJson(const Platform::Json& p_json) {
    if (!p_json.is_object()) return std::nullopt;
    Platform::JsonRecordReader reader(p_json);
    RequestQueueRecord record;
    record.request = reader.String("request");
    record.request_id = reader.Int("request_id");
    record.request_message = reader.String("request_message");
    record.is_processed = reader.Bool("is_processed");
    // Checked once after the reads, so a single mistyped member rejects the whole record.
    if (!reader.Ok()) return std::nullopt;
    return record;
}
