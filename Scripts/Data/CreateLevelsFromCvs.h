// Reads the shipped level table ("LevelsInCVS/levels100") into one template per line, recolouring
// every line with a colour mapping drawn from its level number.
//
// Line i of the table (from 0) becomes template i, which serves level i + 1: the number in field 0
// only seeds the colours. The reading runs as a routine at start-up, one line in the first frame
// and then twenty lines a frame, so that the loading screen keeps drawing.
//
// Levels 1 to 100 each play their own line, so the table is refused (levelTableError names the
// line and the reason) when one of its first 100 lines cannot be read or cannot be played (no
// flasks, more than fit on the screen, no liquid, a colour not filling exactly one flask, nothing
// left to sort, no sequence of pours that wins it), or when it holds fewer than 100 levels: no
// level may fall back to another line's board. A refused line keeps its place as an empty
// template. The lines after the hundredth are never played (later levels draw from lines 6 to
// 100): they are not read, and one line of the log says how many there are. Blank lines at the
// end (a final line feed) are no levels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Routine.h"
#include "Scripts/Data/LevelTemplate.h"
#include "Scripts/FlaskData.h"

class CreateLevelsFromCvs : public Platform::Component {
public:
    static constexpr std::string_view LEVELS_RESOURCE_NAME = "LevelsInCVS/levels100";
    // Levels 1..100 play lines 1..100; beyond, levels draw from lines 6..100.
    static constexpr int PLAYED_LINES = 100;
    // The winnability check of every played line at start-up: a weighted search, bounded.
    static constexpr int START_UP_SOLVE_WEIGHT = 4;
    static constexpr std::size_t START_UP_SOLVE_STATE_LIMIT = 200'000;

    // One template per line read: the first PLAYED_LINES lines of the table.
    std::vector<LevelTemplate> levelsData;
    std::vector<FlaskData> levelFlasksData;  // the line being read
    // Why the table read last cannot be played, naming the line and the reason; empty when it
    // can. Set by C_ReadLevelsTemplate.
    std::string levelTableError;

    // Replaces levelsData with the templates of the level resource and sets levelTableError. A
    // missing resource, a refused table and every skipped line are logged as errors.
    Platform::Routine C_ReadLevelsTemplate();

    // The verdict of C_ReadLevelsTemplate over a table's text (nullopt: no resource), at once and
    // without logging: why the table cannot be played, or empty. For the program's start-up check.
    // It touches nothing shared (not the game's generator either), so any thread may ask.
    static std::string CheckLevelTable(const std::optional<std::string>& p_text);

    // Why a line's flasks cannot be played as a level, or empty. Solves the board (see
    // START_UP_SOLVE_WEIGHT): a fraction of a millisecond for a shipped level.
    static std::string WhyLineCannotBePlayed(const std::vector<FlaskData>& p_flasks);

    // The colour mapping of a level number: entry 0 is none, entries 1..9 are nine different
    // colours of 1..12. Re-seeds the game's shared generator with p_levelIndex and draws from it.
    static std::vector<int> GetMappingFunction(int p_levelIndex);

    struct MiscountedColor {
        E_FillColor color = E_FillColor::none;
        int count = 0;
    };
    // The colours of a template that do not fill exactly four slots, in colour order.
    static std::vector<MiscountedColor> MiscountedColors(const LevelTemplate& p_template);

    // For level authors: logs "Error in level: {n} " once for every miscounted colour of level n.
    void TestLevelsStructure() const;
};
