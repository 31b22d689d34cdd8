// The level in play: its flasks, the undo history, the two counters that decide the win and the
// hidden-colour and skip-button flags. One instance for the whole run, owned by the data manager
// and shared with the level controller; it survives every reload of the game scene.
//
// A level starts from the state saved in "Data/currentLevelStatus" when that file holds a
// playable level, else from its template (level n uses template n - 1 up to 100, a random one of
// 6..100 above). A saved state that is empty, does not parse, cannot be played or won, or records
// another level than the one being loaded starts the level from its template, and a rejected file
// is kept aside as "currentLevelStatus.corrupt". A state that records no level (written before
// the level was recorded) is taken for any level, as it always was. A missing or empty template
// is logged and the first template is used instead.
#pragma once

#include <string_view>
#include <vector>

#include "Platform/Runtime/Routine.h"
#include "Scripts/Data/LevelTemplate.h"
#include "Scripts/Scriptables/LevelData.h"

class LevelsDataScriptable {
public:
    static constexpr int MAX_UNDO_HISTORY_AMOUNT = 20;
    static constexpr std::string_view LEVEL_STATUS_FILE_NAME = "currentLevelStatus";
    static constexpr std::string_view LEVEL_STATUS_DIRECTORY = "Data";

    LevelData currentLevelData;
    int totalCompletedFlasks = 0;
    int totalFlasksNeededToCompleteGame = 0;

    // The templates read from the level table (the reader's levelsData); not owned, and must
    // outlive this object. Set by the data manager before the first LoadLevelData.
    void SetLevelTemplates(const std::vector<LevelTemplate>* p_levelsData) { _levelsData = p_levelsData; }

    // Makes currentLevelData the level p_levelIndex (1-based) and sets both counters, the
    // hidden-colour flag and the level index. Waits one frame after reading a saved state; none on
    // the template path.
    Platform::Routine LoadLevelData(int p_levelIndex);

    void AddRecord();
    // Undoes one move; false when there is nothing to undo.
    bool LoadLastRecord();
    bool ThereIsRecordSavedToUndo() const;
    // Adds an empty flask to the level and to every snapshot; returns its index. Saves nothing.
    int AddExtraFlask();
    // False, with a logged and crash-reported reason, when the file could not be written.
    bool SaveLevelStatus();
    void DeleteCurrentLevelStatus();

    bool LevelCompleted() const { return totalCompletedFlasks >= totalFlasksNeededToCompleteGame; }

    // Levels up to 100 hide their colours when listed (5, 8, ..., 98); above 100 when n mod 3 = 2.
    static bool IsIncognitoLevel(int p_levelIndex);

private:
    bool TryLoadSavedState(const std::string& p_text, int p_levelIndex);
    void StartFromTemplate(int p_levelIndex);
    void CountFlasks();

    const std::vector<LevelTemplate>* _levelsData = nullptr;
};
