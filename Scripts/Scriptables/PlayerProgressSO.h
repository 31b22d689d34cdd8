// What the player has earned, kept from one run to the next: the level to play next and the stock
// of the undo and extra-flask items. One instance for the whole run, owned by the data manager.
//
// Every change is saved at once to "playerProgress" in "Data"; changes of an item count are
// announced on OnItemAmountChanged before the file is written. Item counts saturate instead of
// overflowing; a stored negative count reads as 0 (logged). A progress file that cannot be read,
// does not parse or has no level gives a fresh player, and the rejected file is kept aside
// ("playerProgress.corrupt", older copies numbered) before anything can replace it.
#pragma once

#include <string_view>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Routine.h"
#include "Scripts/Scriptables/PlayerData.h"

class PlayerProgressSO {
public:
    static constexpr std::string_view PLAYER_PROGRESS_FILE_NAME = "playerProgress";
    static constexpr std::string_view PLAYER_PROGRESS_DIRECTORY = "Data";

    // Raised with the item whose count changed.
    static Platform::Event<E_ItemType> OnItemAmountChanged;

    // Reads the progress file, waits one frame, then takes its record (or a fresh player). Writes
    // nothing: the file is first written at the first change.
    Platform::Routine LoadPlayerProgress();
    // False, with a logged and crash-reported reason, when the file could not be written; the
    // record in memory is kept either way.
    bool SavePlayerProgress();

    void LevelCompleted();
    // Callers use an item only while its count is above 0.
    void UseUndo();
    void UseAddNewFlask();
    // none adds nothing but still raises (when p_UpdateUI) and saves.
    void AddItems(E_ItemType p_itemType, int p_amount, bool p_UpdateUI);

    int CurrentLevel() const { return playerData.currentLevel; }
    int UndoAmount() const { return playerData.undoAmount; }
    int NewFlasksAmount() const { return playerData.newFlaskAmount; }

    // The second half of the load, after the frame wait: takes the text read from the file.
    void ApplyLoadedText(const std::string& p_text);

private:
    PlayerData playerData;
};
