#include "Scripts/Data/PlayerCredentialsSO.h"

#include "Platform/Core/Log.h"

void PlayerCredentialsSO::Clear() {
    _playerData = PlayerCredentials();
    // Only the emptied values are ever written here, so no token reaches the log.
    Platform::Log::Info("[PlayerCredentialsSO] Cleared " + _playerData.user_id + " :: " + _playerData.access_token);
}
