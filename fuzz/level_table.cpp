// The level table reader: any text is split into lines and read up to the first bad line, as the
// start-up reader does. Contract checked beyond "no crash":
// - the line count is the number of line feeds plus one; the templates are exactly the lines before
//   the first refused line (all of them when none is refused), each with its level number;
// - every flask of an accepted line is one non-blank field, four slots, each slot the line's colour
//   mapping of the matching digit of the field padded with "0" to four characters (rightmost digit
//   at the bottom), so no slot holds a colour outside 0..12;
// - a refused line is refused for a reason the format gives (field 0 not an int32, or a non-digit
//   among a flask's first four characters), and its message says which line;
// - a level started from an accepted template holds that template's flasks, and when the level
//   state can hold it (1..18 flasks, no empty slot below a filled one, a board that can be won)
//   it reads back unchanged after being saved.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"

namespace {

FuzzSupport::ScratchDataDirectory* g_directory = nullptr;

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsBlank(std::string_view field) {
    for (char c : field) {
        if (!IsWhiteSpace(c)) return false;
    }
    return true;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// A number field as the format defines it, read with the standard library as a second opinion.
bool ReadsAsInt32(std::string_view field, int& number) {
    std::string trimmed(field);
    while (!trimmed.empty() && IsWhiteSpace(trimmed.back())) trimmed.pop_back();
    std::size_t begin = 0;
    while (begin < trimmed.size() && IsWhiteSpace(trimmed[begin])) ++begin;
    trimmed = trimmed.substr(begin);
    std::size_t digits = trimmed.size();
    std::size_t first = 0;
    if (!trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-')) first = 1;
    if (first == digits) return false;
    for (std::size_t i = first; i < digits; ++i) {
        if (trimmed[i] < '0' || trimmed[i] > '9') return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(trimmed.c_str(), &end, 10);
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN) return false;
    number = static_cast<int>(value);
    return true;
}

bool StateCanHold(const LevelTemplate& level) {
    if (level.flasksData.empty() || level.flasksData.size() > static_cast<std::size_t>(LevelData::MAX_FLASKS_AMOUNT)) return false;
    for (const FlaskData& flask : level.flasksData) {
        bool empty = false;
        for (E_FillColor color : flask.fill) {
            if (color == E_FillColor::none) empty = true;
            else if (empty) return false;
        }
    }
    return true;
}

std::vector<FlaskData> Flasks(const LevelData& level) {
    std::vector<FlaskData> flasks;
    for (const auto& flask : level.flasks) flasks.push_back(*flask);
    return flasks;
}

void CheckLine(std::string_view line, const std::vector<FlaskData>& flasks, int levelNumber) {
    const std::vector<std::string_view> fields = Split(line, ',');
    int number = 0;
    FUZZ_CHECK(ReadsAsInt32(fields[0], number) && number == levelNumber, "an accepted line's level number is field 0");
    const std::vector<int> mapping = CreateLevelsFromCvs::GetMappingFunction(levelNumber);
    std::size_t flask = 0;
    for (std::size_t f = 1; f < fields.size(); ++f) {
        if (IsBlank(fields[f])) continue;
        FUZZ_CHECK(flask < flasks.size(), "every non-blank field makes a flask");
        std::string padded(fields[f]);
        while (padded.size() < 4) padded.insert(padded.begin(), '0');
        const FlaskData& read = flasks[flask++];
        FUZZ_CHECK(read.fill.size() == 4, "a template flask has four slots");
        for (int slot = 0; slot < 4; ++slot) {
            const char digit = padded[static_cast<std::size_t>(3 - slot)];
            FUZZ_CHECK(digit >= '0' && digit <= '9', "an accepted flask field has four digits");
            const auto color = static_cast<int>(read.fill[static_cast<std::size_t>(slot)]);
            FUZZ_CHECK(color == mapping[static_cast<std::size_t>(digit - '0')], "a slot is the mapping of its digit");
            FUZZ_CHECK(color >= 0 && color <= kFillColorCount, "a slot holds a colour of the table");
        }
    }
    FUZZ_CHECK(flask == flasks.size(), "no flask comes from nowhere");
}

void CheckRefusal(std::string_view line, int lineIndex, const std::string& error) {
    const std::vector<std::string_view> fields = Split(line, ',');
    int number = 0;
    bool badFlask = false;
    if (ReadsAsInt32(fields[0], number)) {
        for (std::size_t f = 1; f < fields.size() && !badFlask; ++f) {
            if (IsBlank(fields[f])) continue;
            std::string padded(fields[f]);
            while (padded.size() < 4) padded.insert(padded.begin(), '0');
            for (int i = 0; i < 4; ++i) badFlask = badFlask || padded[static_cast<std::size_t>(i)] < '0' || padded[static_cast<std::size_t>(i)] > '9';
        }
        FUZZ_CHECK(badFlask, "a line is refused only for a bad number or a bad flask field");
    }
    FUZZ_CHECK(error.find("line " + std::to_string(lineIndex + 1)) != std::string::npos, "the refusal names its line");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    g_directory = new FuzzSupport::ScratchDataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzSupport::AsText(data, size);
    const LevelTableParse table = ParseLevelTable(text, &CreateLevelsFromCvs::GetMappingFunction);
    const std::vector<std::string_view> lines = Split(text, '\n');

    FUZZ_CHECK(table.lineCount == static_cast<int>(lines.size()), "one line per line feed, plus one");
    const std::size_t read = table.errorLine < 0 ? lines.size() : static_cast<std::size_t>(table.errorLine);
    FUZZ_CHECK(table.levels.size() == read && table.levelNumbers.size() == read, "one template per line before the refused one");
    FUZZ_CHECK((table.errorLine < 0) == table.error.empty(), "a refusal comes with its reason");
    for (std::size_t i = 0; i < read; ++i) CheckLine(lines[i], table.levels[i].flasksData, table.levelNumbers[i]);
    if (table.errorLine >= 0) CheckRefusal(lines[read], table.errorLine, table.error);

    // Levels started from the templates: the first few, and one above 100 (a random template).
    g_directory->Clear();
    LevelsDataScriptable state;
    state.SetLevelTemplates(&table.levels);
    const int count = static_cast<int>(table.levels.size());
    for (int level : {1, 2, count, 101}) {
        if (level < 1 || level > count + 100) continue;
        FUZZ_CHECK(FuzzSupport::RunToEnd(state.LoadLevelData(level)), "a level starts without waiting for anything");
        const std::vector<FlaskData> started = Flasks(state.currentLevelData);
        const bool own = level <= count && !table.levels[static_cast<std::size_t>(level - 1)].flasksData.empty();
        if (own && level <= 100) {
            FUZZ_CHECK(started == table.levels[static_cast<std::size_t>(level - 1)].flasksData, "level n starts as template n - 1");
        }
        FUZZ_CHECK(state.totalCompletedFlasks >= 0 && state.totalCompletedFlasks <= static_cast<int>(started.size()),
                   "the completed count is a count of flasks");
        LevelTemplate asTemplate{started};
        if (!StateCanHold(asTemplate) || WhyBoardCannotBeWon(started)) continue;
        state.AddRecord();
        state.SaveLevelStatus();
        const std::string saved = state.currentLevelData.ToJson();
        LevelsDataScriptable reader;
        reader.SetLevelTemplates(&table.levels);
        FUZZ_CHECK(FuzzSupport::RunToEnd(reader.LoadLevelData(level)), "a saved level loads");
        FUZZ_CHECK(Flasks(reader.currentLevelData) == started, "a saved level reads back with its flasks");
        FUZZ_CHECK(reader.currentLevelData.recordData.size() == state.currentLevelData.recordData.size(), "and its history");
        FUZZ_CHECK(!SaveLoadManager::FileExists("currentLevelStatus.corrupt", "Data"), "a level the game saved is never refused");
        state.DeleteCurrentLevelStatus();
    }
    return 0;
}
