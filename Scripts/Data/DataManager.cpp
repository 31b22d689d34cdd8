#include "Scripts/Data/DataManager.h"

#include <filesystem>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/TextEncoding.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/DeviceInfo.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/EventsManager/EventsManager.h"
#include "Scripts/Util/IPManager.h"
#include "Scripts/Util/PlayerLocalInfo.h"

using namespace Platform;

DataManager* DataManager::Instance = nullptr;

namespace {
constexpr std::string_view kByteOrderMark = Platform::kUtf8ByteOrderMark;
}

void DataManager::Awake() {
    Instance = this;
    EnsureHolders();
}

void DataManager::Start() { Instance = this; }

void DataManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    EventsManager::SetPlayerProgress(nullptr);
}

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
    levelsData->SetLevelTemplates(&cvsReader->levelsData);
    co_await playerProgress->LoadPlayerProgress();
    EventsManager::SetPlayerProgress(playerProgress.get());
    co_await levelsData->LoadLevelData(playerProgress->CurrentLevel());
}

Routine DataManager::LoadPlayerDataAsync() {
    EnsureHolders();
    playerCredentialsSO->Clear();
    _playerCredentials = PlayerCredentials();
    co_await NextFrame();

    const std::string text = SaveLoadManager::LoadFile(PLAYER_CREDENTIALS_FILE_NAME, DATA_DIRECTORY);
    std::optional<PlayerCredentials> loaded;
    if (!text.empty()) {
        loaded = PlayerCredentials::FromJsonString(text);
        // The next registration would overwrite the file: keep what may be the player's only
        // copy of their identity for recovery by hand.
        if (!loaded) SaveLoadManager::SetAsideUnreadableFile(PLAYER_CREDENTIALS_FILE_NAME, DATA_DIRECTORY);
    }
    if (!loaded) {
        _playerCredentials = PlayerCredentials();
        Log::Info("<color=red>[LOAD_DATA][LoadPlayerDataAsync] NO ACCESS TOKEN, EMPTY CREDENTIALS</color>");
    } else {
        _playerCredentials = *loaded;
        Log::Info("[LOAD_DATA][LoadPlayerDataAsync] Loaded player " + _playerCredentials.user_id);
    }
    UpdatePlayerCredentials(_playerCredentials);
    co_await NextFrame();
    adsRevenueSO->LoadAdsRevenueRegistry();
    co_await NextFrame();
}

void DataManager::SavePlayerCredentials(const std::string& p_userId, const std::string& p_accessToken) {
    const PlayerCredentials credentials(p_userId, p_accessToken);
    UpdatePlayerCredentials(credentials);
    const std::string text = credentials.ToJsonString();
    // Written here rather than through SaveFile so that the file is created owner-only: it holds
    // the access token. Same path, same byte-order mark, same atomic replace as the file layer.
    const std::filesystem::path path = SaveLoadManager::GetPath(PLAYER_CREDENTIALS_FILE_NAME, DATA_DIRECTORY);
    std::string error;
    try {
        std::filesystem::create_directories(path.parent_path());
        if (!WriteFileAtomically(path, std::string(kByteOrderMark) + text, &error, /*ownerOnly=*/true)) {
            Log::Error("[DataManager][SavePlayerCredentials] Could not write the credentials file: " + error);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("[DataManager][SavePlayerCredentials] Could not write the credentials file: ") + e.what());
    }
}

void DataManager::UpdatePlayerCredentials(const PlayerCredentials& p_playerCredentials) {
    EnsureHolders();
    playerCredentialsSO->UpdatePlayerCredentials(p_playerCredentials);
    _playerCredentials = p_playerCredentials;
}

void DataManager::SaveLocalInformation() {
    PlayerLocalInfo info;
    info.ip = IPManager::GetIP(ADDRESSFAM::IPv4).value_or("");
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
    if (!std::filesystem::is_directory(directory)) {
        throw std::filesystem::filesystem_error("DeleteLocalData: no data directory", directory,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    }
    std::filesystem::remove(SaveLoadManager::GetPath(LevelsDataScriptable::LEVEL_STATUS_FILE_NAME,
                                                     LevelsDataScriptable::LEVEL_STATUS_DIRECTORY));
    std::filesystem::remove(SaveLoadManager::GetPath(PlayerProgressSO::PLAYER_PROGRESS_FILE_NAME,
                                                     PlayerProgressSO::PLAYER_PROGRESS_DIRECTORY));
}
