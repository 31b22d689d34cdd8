/*
 * Creates the data holders, fills them at boot and moves the player's credentials between memory
 * and disk. C_LoadLocalData and LoadPlayerDataAsync are separate routines that share no data
 * beyond the holders' creation. The credentials are held twice, in _playerCredentials and in
 * playerCredentialsSO, and UpdatePlayerCredentials brings both to the same value. The loading
 * routines and UpdatePlayerCredentials call EnsureHolders themselves, so they do not depend on
 * Awake having run.
 */
#include "Scripts/Data/DataManager.h"

#include <filesystem>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/DeviceInfo.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/EventsManager/EventsManager.h"
#include "Scripts/Util/IPManager.h"
#include "Scripts/Util/PlayerLocalInfo.h"

using namespace Platform;

void DataManager::Awake() {
    Instance = this;
    EnsureHolders();
}

void DataManager::Start() { Instance = this; }

void DataManager::OnDestroy() {
    // Clears the instance only if it is still this object, so a later DataManager that has already
    // registered itself stays reachable.
    if (Instance == this) Instance = nullptr;
    // Withdraws the raw pointer handed out in C_LoadLocalData, because the progress holder is
    // destroyed together with this object.
    EventsManager::SetPlayerProgress(nullptr);
}

// Creates only what is absent, so repeated calls keep loaded data and leave pointers to the
// holders valid.
void DataManager::EnsureHolders() {
    if (!cvsReader) cvsReader = std::make_unique<CreateLevelsFromCvs>();
    if (!playerProgress) playerProgress = std::make_unique<PlayerProgressSO>();
    if (!levelsData) levelsData = std::make_unique<LevelsDataScriptable>();
    if (!playerCredentialsSO) playerCredentialsSO = std::make_unique<PlayerCredentialsSO>();
    if (!adsRevenueSO) adsRevenueSO = std::make_unique<AdsRevenueSO>();
}

bool DataManager::IsPlayerRegistered() const {
    return playerCredentialsSO && !playerCredentialsSO->AccessToken().empty();
}

Routine DataManager::C_LoadLocalData() {
    EnsureHolders();
    co_await cvsReader->C_ReadLevelsTemplate();
    // Passes the address of the reader's own vector, which is complete only once the awaited
    // reading has ended.
    levelsData->SetLevelTemplates(&cvsReader->levelsData);
    co_await playerProgress->LoadPlayerProgress();
    EventsManager::SetPlayerProgress(playerProgress.get());
    // CurrentLevel is taken from the progress loaded two steps earlier; asking sooner would choose
    // the level from unloaded progress.
    co_await levelsData->LoadLevelData(playerProgress->CurrentLevel());
}

Routine DataManager::LoadPlayerDataAsync() {
    EnsureHolders();
    // Both copies are emptied before the first yield, so code that runs during the wait does not
    // see a previous player's identity.
    playerCredentialsSO->Clear();
    _playerCredentials = PlayerCredentials();
    co_await NextFrame();

    const LoadedFile file = SaveLoadManager::LoadFileChecked(PLAYER_CREDENTIALS_FILE_NAME, DATA_DIRECTORY);
    std::optional<PlayerCredentials> loaded;
    // The next registration would overwrite the file: keep what may be the player's only copy of
    // their identity for recovery by hand. When it cannot be moved aside it stays in place, the
    // file layer refuses to write over it and the player is told that saving fails.
    if (file.state == E_LoadState::Unreadable) {
        Log::Error("[LOAD_DATA][LoadPlayerDataAsync] The credentials file could not be read (" + file.reason +
                   "): it is kept, and this run plays as an unregistered player");
        SaveLoadManager::SetAsideUnreadableFile(PLAYER_CREDENTIALS_FILE_NAME, DATA_DIRECTORY);
    } else if (!file.text.empty()) {
        // Text that was read but does not parse leaves loaded empty and is set aside too. An empty
        // text skips both branches: there is nothing to keep, and the player counts as
        // unregistered.
        loaded = PlayerCredentials::FromJsonString(file.text);
        if (!loaded) SaveLoadManager::SetAsideUnreadableFile(PLAYER_CREDENTIALS_FILE_NAME, DATA_DIRECTORY);
    }
    if (!loaded) {
        _playerCredentials = PlayerCredentials();
        Log::Info("<color=red>[LOAD_DATA][LoadPlayerDataAsync] NO ACCESS TOKEN, EMPTY CREDENTIALS</color>");
    } else {
        _playerCredentials = *loaded;
        Log::Info("[LOAD_DATA][LoadPlayerDataAsync] Loaded player " + _playerCredentials.user_id);
    }
    // Needed on the failure path as well, so that the holder, on which IsPlayerRegistered relies,
    // matches the member.
    UpdatePlayerCredentials(_playerCredentials);
    co_await NextFrame();
    adsRevenueSO->LoadAdsRevenueRegistry();
    co_await NextFrame();
}

void DataManager::SavePlayerCredentials(const std::string& p_userId, const std::string& p_accessToken) {
    const PlayerCredentials credentials(p_userId, p_accessToken);
    // Memory is updated before the write, so the new identity is in use even if the file cannot be
    // written.
    UpdatePlayerCredentials(credentials);
    std::string reason;
    if (!SaveLoadManager::SavePrivateFile(credentials.ToJsonString(), PLAYER_CREDENTIALS_FILE_NAME, DATA_DIRECTORY, &reason)) {
        // The credentials in memory stay valid for this run; the file layer has told the player.
        Log::Error("[DataManager][SavePlayerCredentials] Could not write the credentials file: " + reason);
    }
}

void DataManager::UpdatePlayerCredentials(const PlayerCredentials& p_playerCredentials) {
    EnsureHolders();
    playerCredentialsSO->UpdatePlayerCredentials(p_playerCredentials);
    // LoadPlayerDataAsync passes this very member as the argument, so the assignment has to
    // tolerate copying onto itself.
    _playerCredentials = p_playerCredentials;
}

void DataManager::SaveLocalInformation() {
    PlayerLocalInfo info;
    info.ip = IPManager::GetIP(ADDRESSFAM::IPv4).value_or("");
    // One clock reading serves both fields; two readings around midnight could pair the old date
    // with the new time.
    const auto now = WallClock::now();
    info.date = FormatLocalTime(now, kDatePattern);
    info.time = FormatLocalTime(now, kTimePattern);
    info.device_id = DeviceInfo::UniqueDeviceId();
    SaveLoadManager::SaveFile(info.ToJsonString(), PLAYER_INFO_FILE_NAME, DATA_DIRECTORY);
}

void DataManager::DeleteLocalData() {
    // Both files live in the same directory; its absence is the caller's error to handle.
    static_assert(LevelsDataScriptable::LEVEL_STATUS_DIRECTORY == PlayerProgressSO::PLAYER_PROGRESS_DIRECTORY);
    const std::string directory = SaveLoadManager::GetPath(LevelsDataScriptable::LEVEL_STATUS_DIRECTORY, {});
    // Checked explicitly because remove only returns false for a path that does not exist, which
    // would hide a missing directory.
    if (!std::filesystem::is_directory(directory)) {
        throw std::filesystem::filesystem_error("DeleteLocalData: no data directory", directory,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    }
    // This overload of remove throws on a real file system error, in which case the progress file
    // below is left undeleted.
    std::filesystem::remove(SaveLoadManager::GetPath(LevelsDataScriptable::LEVEL_STATUS_FILE_NAME,
                                                     LevelsDataScriptable::LEVEL_STATUS_DIRECTORY));
    std::filesystem::remove(SaveLoadManager::GetPath(PlayerProgressSO::PLAYER_PROGRESS_FILE_NAME,
                                                     PlayerProgressSO::PLAYER_PROGRESS_DIRECTORY));
}
