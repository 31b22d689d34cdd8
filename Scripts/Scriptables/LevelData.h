// The level in play as it is saved: the flasks, the undo snapshots and two flags.
//
// Stored as one compact JSON object, keys in this order: "flasks" (objects with the single key
// "fill", slot colours as integers, bottom slot first), "recordData" (objects with "flasksStates",
// of the same form, and "completedFlasks"), "isIncognitoLevel", "mustShowSkipButton", and last
// "levelIndex", the level the state belongs to. On reading, a missing key gives an empty list,
// false or 0 (a state written before the level was recorded reads as level 0, "not known") and
// unknown keys are ignored; a file that parses but describes no playable level (see FromJson) is
// refused like one that does not parse.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/FlaskData.h"

// One undo snapshot: every flask at that moment and the completed count then.
struct LevelStateRecordData {
    std::vector<FlaskData> flasksStates;
    int completedFlasks = 0;

    LevelStateRecordData() = default;
    // Copies every flask.
    LevelStateRecordData(const std::vector<FlaskData>& p_flasksStates, int p_completedFlasks);
    LevelStateRecordData(const std::vector<std::shared_ptr<FlaskData>>& p_flasksStates, int p_completedFlasks);
};

struct LevelData {
    static constexpr int FLASK_CAPACITY = 4;
    static constexpr int MAX_FLASKS_AMOUNT = 18;

    // Shared so that a flask on screen keeps its contents alive and in place while the level
    // state inserts the extra flask or is replaced by an undo; never null.
    std::vector<std::shared_ptr<FlaskData>> flasks;
    // Oldest first; the last snapshot is the state on the board.
    std::vector<LevelStateRecordData> recordData;
    bool isIncognitoLevel = false;
    bool mustShowSkipButton = false;
    // The 1-based level this state belongs to; 0 when not known.
    int levelIndex = 0;

    LevelData() = default;
    // Copies every flask; takes the snapshots as they are, writing "Added: LevelStateRecordData i"
    // for each. Both flags start false.
    explicit LevelData(const std::vector<FlaskData>& p_flasks, std::vector<LevelStateRecordData> p_recordData = {});

    std::string ToJson() const;
    // nullopt, with the reason in *p_reason, when the text is not JSON of this form, or holds a
    // level that cannot be played: no flasks or more than MAX_FLASKS_AMOUNT, a flask without
    // exactly FLASK_CAPACITY slots, a colour outside 0..12, an empty slot below a filled one, a
    // snapshot of another flask count or with such a flask, a snapshot's completed count outside
    // 0..flasks, or a level index below 0. Whether the board can be won is the loader's question
    // (WhyBoardCannotBeWon).
    static std::optional<LevelData> FromJson(std::string_view p_text, std::string* p_reason = nullptr);
};

// Why a board of these flasks (all of one capacity) can never be won, or nullopt when it can be
// played to a win: every colour must fill exactly one flask's slots, and at least one flask must
// still hold liquid that is not sorted (a board of sorted flasks only, or of no liquid, offers no
// move that could win it).
std::optional<std::string> WhyBoardCannotBeWon(const std::vector<FlaskData>& p_flasks);
