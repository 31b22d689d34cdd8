// The level table's text format, one line per level, shared by the game's start-up reader and the
// level tools so that both read a table the same way.
//
// Lines are split at every line feed and nothing else (a carriage return stays part of its line;
// the text after a final line feed is one more, empty, line). Fields are split at every comma.
// Field 0 is the level's number, an int32 with optional white space around it and an optional
// sign; it only chooses the line's colour mapping. Every further field that is not empty or white
// space is one flask of four slots: padded with leading "0" to four characters and cut to four,
// the rightmost character is the bottom slot and the leftmost the top one; digit d is colour d of
// the mapping, digit 0 an empty slot.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Data/LevelTemplate.h"
#include "Scripts/FlaskData.h"

// Maps a level number to its colour mapping: 10 entries indexed by digit, entry 0 = none.
using LevelColorMapping = std::function<std::vector<int>(int)>;

inline constexpr int kTemplateFlaskCapacity = 4;

struct LevelLineResult {
    bool ok = false;
    int levelNumber = 0;
    std::string error;  // a human-readable reason when !ok
};

class LevelLineParser {
public:
    // The lines of the table text, split at line feeds only.
    static std::vector<std::string_view> SplitLines(std::string_view p_text);

    // Parses one line into p_flasks (cleared first). On a format error p_flasks holds the flasks
    // read before the bad field and the result says why; p_lineIndex only numbers the message.
    static LevelLineResult ParseLine(std::string_view p_line, int p_lineIndex, const LevelColorMapping& p_mapping,
                                     std::vector<FlaskData>& p_flasks);

    // Field 0 as the game reads it: int32, white space around it and a leading sign accepted.
    static bool ParseLevelNumber(std::string_view p_field, int& p_number);
};

// A whole table read at once, stopping at the first format error as the start-up reader does.
struct LevelTableParse {
    std::vector<LevelTemplate> levels;
    std::vector<int> levelNumbers;  // field 0 of each line read
    int lineCount = 0;              // lines in the text, the bad one and any after it included
    int errorLine = -1;             // index of the line that stopped the reading, -1 if none
    std::string error;
};

LevelTableParse ParseLevelTable(std::string_view p_text, const LevelColorMapping& p_mapping);
