// The player's backend credentials: a user id and an access token. Stored as one compact JSON
// object {"user_id":"...","access_token":"..."}. The token is a secret: ToJsonString logs the
// stored text with the token left out, and nothing else here logs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct PlayerCredentials {
    std::string user_id;
    std::string access_token;

    PlayerCredentials() = default;
    PlayerCredentials(std::string p_userId, std::string p_accessToken)
        : user_id(std::move(p_userId)), access_token(std::move(p_accessToken)) {}

    // The stored text; writes "[PlayerCredentials] _player_credentials_string " and the text
    // without the token's value to the log.
    std::string ToJsonString() const;
    // nullopt when the text is not such a record (not JSON, not an object, a member not a string).
    static std::optional<PlayerCredentials> FromJsonString(std::string_view p_text);

    bool operator==(const PlayerCredentials&) const = default;
};
