/*
 * Fills a JSON object member by member, in the stored order, and dumps it as text.
 */
#include "Scripts/Util/PlayerLocalInfo.h"

#include "Platform/Core/Json.h"

std::string PlayerLocalInfo::ToJsonString() const {
    Platform::Json json = Platform::Json::object();
    json["ip"] = ip;
    json["date"] = date;
    json["time"] = time;
    json["device_id"] = device_id;
    return Platform::DumpJson(json);
}
