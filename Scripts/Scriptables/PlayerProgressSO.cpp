/*
 * Loads the player's progress and writes it back after each change. Whatever goes wrong in
 * loading, the outcome is a usable record in memory, and a rejected file is set aside before a
 * later save can write over its name. The item methods share one order: change the count, raise
 * the event, save. Listeners therefore see the new count, but cannot assume it is on disk yet.
 */
#include "Scripts/Scriptables/PlayerProgressSO.h"

#include <limits>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/Routine.h"
#include "Scripts/Data/SaveLoadManager.h"

using Platform::Log;

Platform::Event<E_ItemType> PlayerProgressSO::OnItemAmountChanged;

namespace {

// Adds without wrapping, since signed overflow is undefined in C++. The largest int plus 1 stays
// the largest int.
int SaturatingAdd(int p_value, int p_amount) {
    int result = 0;
    if (!__builtin_add_overflow(p_value, p_amount, &result)) return result;
    // A sum can overflow only when both operands have the same sign, so the sign of the amount
    // tells which limit was passed.
    return p_amount > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace

Platform::Routine PlayerProgressSO::LoadPlayerProgress() {
    const LoadedFile loaded = SaveLoadManager::LoadFileChecked(PLAYER_PROGRESS_FILE_NAME, PLAYER_PROGRESS_DIRECTORY);
    co_await Platform::NextFrame();
    // Checked before the text is looked at, so that a read failure is logged with its reason and
    // not treated as a missing file.
    if (loaded.state == E_LoadState::Unreadable) {
        // Never taken for a first start: the file is moved aside (or, when it cannot be, kept in
        // place with nothing written over it) before a fresh record can be saved.
        Log::Error("[PlayerProgressSO][LoadPlayerProgress] The progress file could not be read (" + loaded.reason +
                   "): starting with a fresh player");
        SaveLoadManager::SetAsideUnreadableFile(PLAYER_PROGRESS_FILE_NAME, PLAYER_PROGRESS_DIRECTORY);
        playerData = PlayerData{};
        co_return;
    }
    ApplyLoadedText(loaded.text);
}

// Replaces the whole record in each of its three outcomes: empty text, a valid record, or text
// that is refused.
void PlayerProgressSO::ApplyLoadedText(const std::string& p_text) {
    if (p_text.empty()) {
        // Missing, or holding nothing: a fresh player, with whatever an unreadable file held kept
        // aside.
        SaveLoadManager::SetAsideUnreadableFile(PLAYER_PROGRESS_FILE_NAME, PLAYER_PROGRESS_DIRECTORY);
        playerData = PlayerData{};
        return;
    }
    std::string reason;
    if (auto loaded = PlayerData::FromJson(p_text, &reason)) {
        playerData = *loaded;
        // The clamp corrects the record in memory only; the file keeps the negative count until
        // the next save.
        for (const std::string& count : playerData.ClampItemCounts()) {
            Log::Warning("[PlayerProgressSO][LoadPlayerProgress] The progress file holds " + count + " items: counted as 0");
        }
        return;
    }
    Log::Error("[PlayerProgressSO][LoadPlayerProgress] The progress file is not a progress record (" + reason +
               "): starting with a fresh player");
    SaveLoadManager::SetAsideUnreadableFile(PLAYER_PROGRESS_FILE_NAME, PLAYER_PROGRESS_DIRECTORY);
    playerData = PlayerData{};
}

bool PlayerProgressSO::SavePlayerProgress() {
    std::string reason;
    if (SaveLoadManager::SaveFile(playerData.ToJson(), PLAYER_PROGRESS_FILE_NAME, PLAYER_PROGRESS_DIRECTORY, &reason)) return true;
    // The record in memory stays as it is and the game plays on; the next change tries again.
    const std::string line = "[PlayerProgressSO][SavePlayerProgress] Could not save the progress: " + reason;
    FirebaseManager::CrashlyticsLog(line);
    Log::Error(line);
    return false;
}

// Moves on to the next level even if the save fails; the higher number then stays in memory and
// goes out with the next successful save.
void PlayerProgressSO::LevelCompleted() {
    playerData.currentLevel = SaturatingAdd(playerData.currentLevel, 1);
    SavePlayerProgress();
}

// Has no check of its own that an undo is left: at 0 it would store -1, which the next load counts
// as 0.
void PlayerProgressSO::UseUndo() {
    playerData.undoAmount = SaturatingAdd(playerData.undoAmount, -1);
    OnItemAmountChanged.Raise(E_ItemType::undo);
    SavePlayerProgress();
}

void PlayerProgressSO::UseAddNewFlask() {
    playerData.newFlaskAmount = SaturatingAdd(playerData.newFlaskAmount, -1);
    OnItemAmountChanged.Raise(E_ItemType::newflask);
    SavePlayerProgress();
}

// Adds to the count, so a negative amount lowers it.
void PlayerProgressSO::AddItems(E_ItemType p_itemType, int p_amount, bool p_UpdateUI) {
    switch (p_itemType) {
        case E_ItemType::undo: playerData.undoAmount = SaturatingAdd(playerData.undoAmount, p_amount); break;
        case E_ItemType::newflask: playerData.newFlaskAmount = SaturatingAdd(playerData.newFlaskAmount, p_amount); break;
        case E_ItemType::none: break;
    }
    // With p_UpdateUI false the count changes silently, and a display has to be refreshed by the
    // caller.
    if (p_UpdateUI) OnItemAmountChanged.Raise(p_itemType);
    SavePlayerProgress();
}
