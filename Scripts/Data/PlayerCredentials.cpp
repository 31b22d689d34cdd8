/*
 * Turns a credentials record into compact JSON and back. FromJsonString takes both members first
 * and asks the reader for its verdict afterwards, so a record comes back whole or not at all.
 */
#include "Scripts/Data/PlayerCredentials.h"

#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"

std::string PlayerCredentials::ToJsonString() const {
    Platform::Json json = Platform::Json::object();
    json["user_id"] = user_id;
    json["access_token"] = access_token;
    // A separate copy, so blanking the token for the log leaves the returned text complete.
    Platform::Json redacted = json;
    redacted["access_token"] = "";
    Platform::Log::Info("[PlayerCredentials] _player_credentials_string " + Platform::DumpJson(redacted));
    return Platform::DumpJson(json);
}

std::optional<PlayerCredentials> PlayerCredentials::FromJsonString(std::string_view p_text) {
    const std::optional<Platform::Json> json = Platform::ParseJson(p_text);
    if (!json || !json->is_object()) return std::nullopt;
    Platform::JsonRecordReader reader(*json);
    PlayerCredentials credentials(reader.String("user_id"), reader.String("access_token"));
    if (!reader.Ok()) return std::nullopt;
    return credentials;
}
