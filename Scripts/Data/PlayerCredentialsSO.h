// The holder of the player's credentials for the whole run: keeps its own copy, so callers'
// records are never shared with it.
#pragma once

#include <string>

#include "Scripts/Data/PlayerCredentials.h"

class PlayerCredentialsSO {
public:
    const std::string& UserId() const { return _playerData.user_id; }
    const std::string& AccessToken() const { return _playerData.access_token; }

    void UpdatePlayerCredentials(const PlayerCredentials& p_playerCredentials) { _playerData = p_playerCredentials; }
    // Empties the copy; the log line shows the emptied values, that is, nothing after either part.
    void Clear();

private:
    PlayerCredentials _playerData;
};
