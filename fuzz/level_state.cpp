// The saved level state ("Data/currentLevelStatus"): any bytes in the file, loaded as the game
// loads the level in play. Contract checked beyond "no crash":
// - an accepted state is playable: 1..18 flasks of four slots, colours 0..12 with no empty slot
//   below a filled one, every snapshot of the same flask count with a completed count in range;
//   the counters that decide the win are counts of those flasks;
// - a state is accepted only when it parses, its board can be won and it belongs to the level
//   being loaded (or to no recorded level); the level is loaded as the level the file names;
// - the loaded level is the file's level (the hidden-colour flag and the level number aside, which
//   the level being loaded decides), and it reads back unchanged after saving: saving it and
//   loading the file again gives the same text;
// - undo and the extra flask keep a playable level;
// - a refused state starts the level from its template, and the refused bytes are kept aside
//   ("currentLevelStatus.corrupt") unchanged, never destroyed.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Core/TextEncoding.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"

namespace {

FuzzSupport::ScratchDataDirectory* g_directory = nullptr;
// Two small templates: level 1 starts from the first when a state is refused.
std::vector<LevelTemplate> g_templates;

void CheckFlask(const FlaskData& flask) {
    FUZZ_CHECK(flask.fill.size() == LevelData::FLASK_CAPACITY, "a flask has four slots");
    bool empty = false;
    for (E_FillColor color : flask.fill) {
        const int value = static_cast<int>(color);
        FUZZ_CHECK(value >= 0 && value <= kFillColorCount, "a slot holds a colour of the table");
        if (color == E_FillColor::none) empty = true;
        else FUZZ_CHECK(!empty, "no empty slot lies below a filled one");
    }
}

void CheckPlayable(const LevelsDataScriptable& state) {
    const LevelData& level = state.currentLevelData;
    FUZZ_CHECK(!level.flasks.empty() && level.flasks.size() <= LevelData::MAX_FLASKS_AMOUNT + 1u,
               "a level has 1..18 flasks (19 with the extra flask)");
    for (const auto& flask : level.flasks) {
        FUZZ_CHECK(flask != nullptr, "no flask is null");
        CheckFlask(*flask);
    }
    for (const LevelStateRecordData& record : level.recordData) {
        FUZZ_CHECK(record.flasksStates.size() == level.flasks.size(), "a snapshot has the level's flask count");
        FUZZ_CHECK(record.completedFlasks >= 0 && record.completedFlasks <= static_cast<int>(level.flasks.size()),
                   "a snapshot's completed count is a count of flasks");
        for (const FlaskData& flask : record.flasksStates) CheckFlask(flask);
    }
    FUZZ_CHECK(state.totalCompletedFlasks >= 0 && state.totalCompletedFlasks <= static_cast<int>(level.flasks.size()),
               "the completed count is a count of flasks");
}

std::string WithoutFlag(LevelData level) {
    level.isIncognitoLevel = false;
    level.levelIndex = 0;
    return level.ToJson();
}

std::vector<FlaskData> Board(const LevelData& level) {
    std::vector<FlaskData> board;
    for (const auto& flask : level.flasks) board.push_back(*flask);
    return board;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    g_directory = new FuzzSupport::ScratchDataDirectory();
    using C = E_FillColor;
    g_templates.emplace_back(std::vector<FlaskData>{FlaskData({C::pink, C::red, C::pink, C::red}),
                                                    FlaskData({C::red, C::pink, C::red, C::pink}),
                                                    FlaskData({C::none, C::none, C::none, C::none})});
    g_templates.emplace_back(std::vector<FlaskData>{FlaskData({C::yellow, C::yellow, C::yellow, C::yellow})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzSupport::AsText(data, size);
    const auto file = g_directory->PlaceInputFile("Data/currentLevelStatus", bytes);

    const std::string text = Platform::DecodeText(std::string(bytes));
    const std::optional<LevelData> parsed = LevelData::FromJson(text);

    // The level the file names, when it names one: the state is then the level's own.
    const int levelIndex = parsed && parsed->levelIndex > 0 ? parsed->levelIndex : 1;
    LevelsDataScriptable state;
    state.SetLevelTemplates(&g_templates);
    FUZZ_CHECK(FuzzSupport::RunToEnd(state.LoadLevelData(levelIndex)), "a level loads within a frame or two");
    CheckPlayable(state);
    FUZZ_CHECK(state.currentLevelData.levelIndex == levelIndex, "the level in play is the level loaded");

    const bool accepted = !text.empty() && std::filesystem::exists(file);
    if (accepted) {
        FUZZ_CHECK(parsed.has_value() && !WhyBoardCannotBeWon(Board(*parsed)), "only a parsed, winnable state is accepted");
    } else {
        FUZZ_CHECK(!parsed || WhyBoardCannotBeWon(Board(*parsed)) || (parsed->levelIndex != 0 && parsed->levelIndex != levelIndex) ||
                       text.empty(),
                   "a parsed, winnable state of this level is never refused");
        const std::size_t own = static_cast<std::size_t>(levelIndex - 1);
        const LevelTemplate& expected = levelIndex <= 100 && own < g_templates.size() ? g_templates[own] : g_templates[0];
        FUZZ_CHECK(WithoutFlag(state.currentLevelData) == WithoutFlag(LevelData(expected.flasksData)), "a refused state starts the template");
        const auto aside = g_directory->Path() / "Data" / "currentLevelStatus.corrupt";
        if (!text.empty()) {
            const auto kept = Platform::ReadWholeFile(aside);
            FUZZ_CHECK(kept && *kept == bytes, "the refused bytes are kept aside unchanged");
        }
        return 0;
    }

    FUZZ_CHECK(WithoutFlag(state.currentLevelData) == WithoutFlag(*parsed), "the loaded level is the file's level");
    state.SaveLevelStatus();
    const std::string first = state.currentLevelData.ToJson();
    LevelsDataScriptable again;
    again.SetLevelTemplates(&g_templates);
    FUZZ_CHECK(FuzzSupport::RunToEnd(again.LoadLevelData(levelIndex)), "a saved level loads");
    FUZZ_CHECK(again.currentLevelData.ToJson() == first, "an accepted state reads back unchanged after saving");
    FUZZ_CHECK(again.totalCompletedFlasks == state.totalCompletedFlasks &&
                   again.totalFlasksNeededToCompleteGame == state.totalFlasksNeededToCompleteGame,
               "and counts the same");

    // Play on it: an undo, the extra flask (when the layout has room), another snapshot.
    again.LoadLastRecord();
    CheckPlayable(again);
    if (again.currentLevelData.flasks.size() < LevelData::MAX_FLASKS_AMOUNT) {
        again.AddExtraFlask();
        CheckPlayable(again);
    }
    again.AddRecord();
    again.SaveLevelStatus();
    FUZZ_CHECK(LevelData::FromJson(again.currentLevelData.ToJson()).has_value(), "a level played on still saves readably");
    return 0;
}
