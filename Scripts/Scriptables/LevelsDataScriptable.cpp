/*
 * Builds the board of a level and keeps its undo history, counters and saved state in step. A load
 * tries the saved state first and falls back to a template; both paths then go through the same
 * recount. After that AddRecord pushes a copy of the board, and LoadLastRecord drops the newest
 * copy and rebuilds the flasks from the one before it. Undo relies on the last snapshot matching
 * the board, so the opening position has to be recorded as well as each move. Changes reach the
 * file only through SaveLevelStatus.
 */
#include "Scripts/Scriptables/LevelsDataScriptable.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/Text.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/Data/SaveLoadManager.h"

using Platform::Format;
using Platform::Log;

bool LevelsDataScriptable::IsIncognitoLevel(int p_levelIndex) {
    // The rule carries on the spacing of the listed levels: 98 is the last listed, and 101 % 3 = 2
    // makes 101 the next hidden one, then 104.
    if (p_levelIndex > 100) return p_levelIndex % 3 == 2;
    const auto& listed = LocalDatabase::incognitoLevels;
    return std::find(listed.begin(), listed.end(), p_levelIndex) != listed.end();
}

Platform::Routine LevelsDataScriptable::LoadLevelData(int p_levelIndex) {
    const bool exists = SaveLoadManager::FileExists(LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY);
    Log::Info(Format("[LoadLevelData] loaded level data index {0} exists: {1}", p_levelIndex, exists));
    FirebaseManager::CrashlyticsLog(Format("[LoadLevelData] loeding level index: {0}  saved data exists: {1}", p_levelIndex, exists));

    bool loaded = false;
    if (exists) {
        const std::string text = SaveLoadManager::LoadFile(LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY);
        co_await Platform::NextFrame();
        loaded = TryLoadSavedState(text, p_levelIndex);
    }
    if (!loaded) StartFromTemplate(p_levelIndex);
    // Runs for both paths, so the counters come from the flasks themselves and not from a count
    // stored in a snapshot.
    CountFlasks();
    // Overwrites whatever flag the saved state held; the level number alone decides it. Stamping
    // the index as well gives a state that was read with level 0 its real level at the next save.
    currentLevelData.isIncognitoLevel = IsIncognitoLevel(p_levelIndex);
    currentLevelData.levelIndex = p_levelIndex;
}

// Works on a local copy and assigns currentLevelData only at the very end, so a refusal leaves the
// level untouched for StartFromTemplate. Each refusal sets the file aside first, because the next
// SaveLevelStatus writes under the same name.
bool LevelsDataScriptable::TryLoadSavedState(const std::string& p_text, int p_levelIndex) {
    if (p_text.empty()) {
        // Holding nothing, or unreadable (the file layer logged that): whatever it holds is kept.
        SaveLoadManager::SetAsideUnreadableFile(LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY);
        return false;
    }
    std::string reason;
    std::optional<LevelData> parsed = LevelData::FromJson(p_text, &reason);
    if (parsed) {
        std::vector<FlaskData> board;
        for (const auto& flask : parsed->flasks) board.push_back(*flask);
        if (auto why = WhyBoardCannotBeWon(board)) {
            reason = "it cannot be won: " + *why;
            // Emptying the optional sends an unwinnable board down the same refusal path as text
            // that did not parse, with its own reason in the log.
            parsed.reset();
        }
    }
    // Index 0 means the state names no level and is accepted. A state of level 7 is refused when
    // level 8 is loading.
    if (parsed && parsed->levelIndex != 0 && parsed->levelIndex != p_levelIndex) {
        // Left behind by a win or skip whose deletion failed or was cut short, or by a progress
        // file that was reset: the board of another level must never open in this one.
        Log::Error(Format("[LoadLevelData] The saved level state belongs to level {0}, not level {1}: starting the level from its template",
                          parsed->levelIndex, p_levelIndex));
        SaveLoadManager::SetAsideUnreadableFile(LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY);
        return false;
    }
    if (!parsed) {
        Log::Error("[LoadLevelData] The saved level state is not a playable level (" + reason +
                   "): starting the level from its template");
        SaveLoadManager::SetAsideUnreadableFile(LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY);
        return false;
    }
    currentLevelData = std::move(*parsed);
    Log::Info("[LoadLevelData] loaded level data " + p_text);
    return true;
}

void LevelsDataScriptable::StartFromTemplate(int p_levelIndex) {
    Platform::Random& random = Platform::Random::Shared();
    // Range excludes its upper end, so levels above 100 draw 6 to 100, which is index 5 to 99. The
    // draw comes before InitState and so depends on the generator's earlier state, not on the seed
    // set from the level number.
    int templateIndex = p_levelIndex <= 100 ? p_levelIndex - 1 : random.Range(6, 101) - 1;
    random.InitState(p_levelIndex);

    const std::size_t count = _levelsData ? _levelsData->size() : 0;
    // The order of the tests matters: level 0 gives index -1, which would turn into a huge number
    // in the cast, and a null table has count 0, so it is never dereferenced.
    const bool usable = templateIndex >= 0 && static_cast<std::size_t>(templateIndex) < count &&
                        !(*_levelsData)[static_cast<std::size_t>(templateIndex)].flasksData.empty();
    if (!usable) {
        Log::Error(Format("[LoadLevelData] ERROR: no level template {0} for level {1} among the {2} read: starting the first template",
                          templateIndex, p_levelIndex, count));
        templateIndex = 0;
        if (count == 0 || (*_levelsData)[0].flasksData.empty()) {
            Log::Error(Format("[LoadLevelData] ERROR: the first level template is missing or empty: level {0} has no flasks", p_levelIndex));
            currentLevelData = LevelData();
            return;
        }
    }
    // The flasks are copied, so play does not alter the template. The undo history starts empty;
    // the first snapshot comes from AddRecord.
    currentLevelData = LevelData((*_levelsData)[static_cast<std::size_t>(templateIndex)].flasksData);
}

// Derives the win target from the liquid on the board: 28 filled slots in flasks of 4 need 7
// completed flasks. Empty flasks add nothing to the sum, so an extra flask does not raise the
// target.
void LevelsDataScriptable::CountFlasks() {
    const auto& flasks = currentLevelData.flasks;
    int completed = 0;
    int filledParts = 0;
    for (const auto& flask : flasks) {
        if (flask->IsCompleted()) ++completed;
        filledParts += flask->FilledAmount();
    }
    totalCompletedFlasks = completed;
    const int capacity = flasks.empty() ? 0 : flasks.front()->Capacity();
    // Testing the capacity first avoids a division by zero on a level without flasks. A remainder,
    // such as 26 slots at capacity 4, means some colour cannot fill whole flasks.
    if (capacity > 0 && filledParts % capacity == 0) {
        totalFlasksNeededToCompleteGame = filledParts / capacity;
    } else {
        Log::Error(Format("ERROR: THIS LEVEL MUST BE MALFORMED totalFilledParts:{0}  flaskAmountOfParts: {1}", filledParts, capacity));
    }
}

// Call it after a move has been applied and totalCompletedFlasks updated, since both are stored as
// they are now.
void LevelsDataScriptable::AddRecord() {
    std::vector<LevelStateRecordData>& history = currentLevelData.recordData;
    history.emplace_back(currentLevelData.flasks, totalCompletedFlasks);
    // One snapshot is added per call, so dropping one is enough to hold the limit. With 20 kept,
    // the newest being the board itself, at most 19 moves can be undone.
    if (static_cast<int>(history.size()) > MAX_UNDO_HISTORY_AMOUNT) history.erase(history.begin());
}

bool LevelsDataScriptable::LoadLastRecord() {
    std::vector<LevelStateRecordData>& history = currentLevelData.recordData;
    // The last snapshot is the current board, so going back needs a second one beneath it.
    if (history.size() < 2) return false;
    // With snapshots A, B, C this drops C and restores B, which stays in the history as the new
    // current state; one more undo reaches A, and the next returns false.
    history.pop_back();
    const int completed = history.back().completedFlasks;
    const int level = currentLevelData.levelIndex;
    // Everything needed is taken out before the assignment below, because history refers to a
    // member of the object being replaced.
    std::vector<FlaskData> restored = history.back().flasksStates;
    std::vector<LevelStateRecordData> remaining = std::move(history);
    // The constructor makes new flask objects, so pointers taken from the old list no longer
    // belong to the level and must be fetched again. It also leaves levelIndex at 0, hence the
    // line after it.
    currentLevelData = LevelData(restored, std::move(remaining));
    currentLevelData.levelIndex = level;  // still the same level
    totalCompletedFlasks = completed;
    return true;
}

bool LevelsDataScriptable::ThereIsRecordSavedToUndo() const { return currentLevelData.recordData.size() > 1; }

int LevelsDataScriptable::AddExtraFlask() {
    auto& flasks = currentLevelData.flasks;
    const int capacity = flasks.empty() ? LevelData::FLASK_CAPACITY : flasks.front()->Capacity();
    const std::vector<E_FillColor> empty(static_cast<std::size_t>(capacity), E_FillColor::none);
    const int n = static_cast<int>(flasks.size());
    // With 8 or 10 flasks the new one ends the first row and the old ones stay in two equal rows.
    const int index = (n < 7 || n > 11 || n % 2 != 0) ? n : n / 2;
    flasks.insert(flasks.begin() + index, std::make_shared<FlaskData>(empty));
    // Snapshots get the flask at the same position, so an undo does not take it away again.
    // FromJson also refuses a state whose snapshots differ from the board in flask count.
    for (LevelStateRecordData& record : currentLevelData.recordData) {
        // Keeps the insertion point inside a snapshot that holds fewer flasks than the index.
        const int at = std::min(index, static_cast<int>(record.flasksStates.size()));
        record.flasksStates.insert(record.flasksStates.begin() + at, FlaskData(empty));
    }
    return index;
}

bool LevelsDataScriptable::SaveLevelStatus() {
    Log::Info("SaveLevelStatus");
    std::string reason;
    if (SaveLoadManager::SaveFile(currentLevelData.ToJson(), LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY, &reason)) return true;
    // The level plays on unsaved; quitting now resumes from the last state that was written.
    const std::string line = "[LevelsDataScriptable][SaveLevelStatus] Could not save the level state: " + reason;
    FirebaseManager::CrashlyticsLog(line);
    Log::Error(line);
    return false;
}

void LevelsDataScriptable::DeleteCurrentLevelStatus() {
    // Without a saved state there is nothing to delete or log. A file that survives the deletion
    // is caught later by the level check in TryLoadSavedState, provided it records its level.
    if (!SaveLoadManager::FileExists(LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY)) return;
    Log::Info("Deleted current level status");
    SaveLoadManager::DeleteFile(LEVEL_STATUS_FILE_NAME, LEVEL_STATUS_DIRECTORY);
}
