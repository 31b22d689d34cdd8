// The scene object through which the game reaches its local data for the whole run: it owns the
// data holders (level templates, progress, level state, credentials, ad revenue registry), drives
// their loading at boot, and loads, keeps and saves the player's backend credentials.
//
// The credentials file is readable by its owner only (mode 0600 where the OS has modes), and no
// log line carries the access token.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Routine.h"
#include "Scripts/Data/AdsRevenueSO.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/PlayerCredentials.h"
#include "Scripts/Data/PlayerCredentialsSO.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"

class DataManager : public Platform::Component {
public:
    static constexpr std::string_view PLAYER_CREDENTIALS_FILE_NAME = "player_credentials.drux";
    static constexpr std::string_view PLAYER_INFO_FILE_NAME = "player_info.drux";
    static constexpr std::string_view DATA_DIRECTORY = "Data";

    // Set while the object lives (from its creation, so that routines started on the first
    // frame by other managers find it whatever the start order).
    static inline Platform::ContextInstance<DataManager> Instance;

    // Scene data: the holders this object owns for the run.
    std::unique_ptr<CreateLevelsFromCvs> cvsReader;
    std::unique_ptr<PlayerProgressSO> playerProgress;
    std::unique_ptr<LevelsDataScriptable> levelsData;
    std::unique_ptr<PlayerCredentialsSO> playerCredentialsSO;
    std::unique_ptr<AdsRevenueSO> adsRevenueSO;

    const std::string& UserId() const { return _playerCredentials.user_id; }
    const std::string& AccessToken() const { return _playerCredentials.access_token; }
    // Judged on the holder's copy; the user id is not looked at.
    bool IsPlayerRegistered() const;

    // Level templates, then progress, then the current level's state, each after the previous.
    Platform::Routine C_LoadLocalData();
    // The credentials, then the ad revenue registry. A credentials file that cannot be read or is
    // not such a record counts as none and is kept aside as "player_credentials.drux.corrupt"
    // (or, when it cannot be moved, kept in place and never written over this run).
    Platform::Routine LoadPlayerDataAsync();

    void SavePlayerCredentials(const std::string& p_userId, const std::string& p_accessToken);
    void UpdatePlayerCredentials(const PlayerCredentials& p_playerCredentials);
    void SaveLocalInformation();
    // Deletes the level state and progress files directly; credentials and the queue stay. A
    // missing file is no error; a missing "Data" directory throws to the caller.
    void DeleteLocalData();

    const PlayerCredentials& playerCredentials() const { return _playerCredentials; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void EnsureHolders();

    PlayerCredentials _playerCredentials;
};
