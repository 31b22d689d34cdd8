/*
 * Drives LevelsDataScriptable through a level's life: choosing a template, loading and checking a
 * saved state, recording and undoing moves, adding a flask, saving and deleting. The fixture gives
 * it one hundred templates with differing boards and a scoped data directory, so a test can tell
 * from the board whether a template or a saved file was loaded. Loading is a routine that can span
 * a frame, so Load runs it to its end in the headless app. Log lines and files on disk are checked
 * as well, since a refused state is replaced by the template without an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Support/LogCapture.h"
#include "Support/RunRoutine.h"
#include "Support/ScopedDataDirectory.h"

using Platform::LogCapture;
using Platform::LogType;
namespace fs = std::filesystem;

namespace {

using Fill = std::vector<int>;

// Slot 0 is the bottom and colour 0 an empty slot, so {4, 4, 0, 0} is a half-full flask.
FlaskData Flask(const Fill& slots) {
    std::vector<E_FillColor> colors;
    for (int slot : slots) colors.push_back(static_cast<E_FillColor>(slot));
    return FlaskData(colors);
}

// Copies the colours out as plain numbers: the flasks are held by shared_ptr, and comparing those
// would compare addresses instead of contents.
std::vector<Fill> Fills(const std::vector<std::shared_ptr<FlaskData>>& flasks) {
    std::vector<Fill> fills;
    for (const auto& flask : flasks) {
        Fill fill;
        for (E_FillColor color : flask->fill) fill.push_back(static_cast<int>(color));
        fills.push_back(fill);
    }
    return fills;
}

std::vector<Fill> Fills(const std::vector<FlaskData>& flasks) {
    std::vector<Fill> fills;
    for (const auto& flask : flasks) {
        Fill fill;
        for (E_FillColor color : flask.fill) fill.push_back(static_cast<int>(color));
        fills.push_back(fill);
    }
    return fills;
}

// Template i has two mixed flasks whose colours tell i apart, and one empty flask.
LevelTemplate TemplateFor(int i) {
    // No two values of i from 0 to 99 give the same pair: 0 gives 1 and 6, 7 gives 8 and 6, 99
    // gives 4 and 2. b is never 3, 4 or 5 in that range, so a board of colours 3 and 4 cannot be a
    // template's.
    const int a = i % 12 + 1;
    const int b = (i / 12 + 5) % 12 + 1;
    return LevelTemplate({Flask({a, b, a, b}), Flask({b, a, b, a}), Flask({0, 0, 0, 0})});
}

// A board with one snapshot equal to it, in the exact field order and spacing a save must produce.
// It has no levelIndex; the save test inserts one before the closing brace.
constexpr const char* kExample =
    R"({"flasks":[{"fill":[1,2,1,2]},{"fill":[2,1,2,1]},{"fill":[0,0,0,0]}],"recordData":[{"flasksStates":[{"fill":[1,2,1,2]},{"fill":[2,1,2,1]},{"fill":[0,0,0,0]}],"completedFlasks":0}],"isIncognitoLevel":false,"mustShowSkipButton":false})";

class LevelsDataScriptableTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 100; ++i) templates.push_back(TemplateFor(i));
        // The object keeps the pointer, so tests that replace, resize or clear the templates later
        // change what the next load sees.
        levels.SetLevelTemplates(&templates);
    }

    void Load(int level) { ASSERT_TRUE(TestSupport::RunToEnd(app, levels.LoadLevelData(level))); }
    // Compares boards by content and gives the first match. -1 means that no template is on the
    // board, which the tests take as the sign that a saved state was used.
    int TemplateInUse() const {
        for (std::size_t i = 0; i < templates.size(); ++i) {
            if (Fills(levels.currentLevelData.flasks) == Fills(templates[i].flasksData)) return static_cast<int>(i);
        }
        return -1;
    }
    fs::path File() const { return dir.Path() / "Data" / "currentLevelStatus"; }
    // Goes around SaveLoadManager so that a broken file holds exactly the given bytes. The
    // temporary stream closes with its statement, so the file is complete before a load.
    void WriteRaw(const std::string& bytes) const {
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << bytes;
    }
    // A level on the board with one snapshot, as the level controller sets it up.
    void SetUpLevel(const std::vector<FlaskData>& flasks) {
        levels.currentLevelData = LevelData(flasks);
        levels.totalCompletedFlasks = 0;
        // The snapshot takes the completed count along with the flasks, so the count is reset
        // first.
        levels.AddRecord();
    }

    Platform::HeadlessApp app;
    TestSupport::ScopedDataDirectory dir;
    LogCapture log;
    std::vector<LevelTemplate> templates;
    LevelsDataScriptable levels;
};

}  // namespace

// Level n starts template n - 1. Colours are hidden where n % 3 is 2, as for 5, 8 and 98, but not
// for level 2, although it leaves 2 as well.
TEST_F(LevelsDataScriptableTest, TemplateChoiceAndHiddenColoursFollowTheLevelNumber) {
    const struct {
        int level;
        int templateIndex;
        bool incognito;
    } cases[] = {{1, 0, false}, {2, 1, false}, {4, 3, false}, {5, 4, true}, {8, 7, true}, {98, 97, true}, {99, 98, false}, {100, 99, false}};
    for (const auto& c : cases) {
        Load(c.level);
        EXPECT_EQ(TemplateInUse(), c.templateIndex) << c.level;
        EXPECT_EQ(levels.currentLevelData.isIncognitoLevel, c.incognito) << c.level;
        EXPECT_TRUE(levels.currentLevelData.recordData.empty());
        EXPECT_FALSE(levels.currentLevelData.mustShowSkipButton);
    }
    EXPECT_TRUE(log.Contains(LogType::Info, "[LoadLevelData] loaded level data index 4 exists: False"));
}

TEST_F(LevelsDataScriptableTest, AboveOneHundredATemplateOfSixToOneHundredIsDrawnAndTheGeneratorReseeded) {
    for (int level : {101, 102, 250, 1000}) {
        // The seed differs from the level number so that the load's reseeding shows. The second
        // generator, seeded alike, foretells the draw, whose upper bound of 101 is excluded.
        Platform::Random::Shared().InitState(level * 7);
        Platform::Random expected(level * 7);
        const int drawn = expected.Range(6, 101);
        Load(level);
        EXPECT_EQ(TemplateInUse(), drawn - 1) << level;
        EXPECT_GE(TemplateInUse(), 5);
        // The rule follows the level played and not the template drawn: 101 % 3 is 2, while 102,
        // 250 and 1000 leave 0, 1 and 1.
        EXPECT_EQ(levels.currentLevelData.isIncognitoLevel, level % 3 == 2) << level;
        Platform::Random reseeded(level);
        // Equal next numbers mean that the load reseeded with the level and drew nothing
        // afterwards.
        EXPECT_EQ(Platform::Random::Shared().NextUInt(), reseeded.NextUInt()) << level;
    }
    Load(7);  // up to 100 the generator is reseeded as well
    Platform::Random reseeded(7);
    EXPECT_EQ(Platform::Random::Shared().NextUInt(), reseeded.NextUInt());
}

TEST_F(LevelsDataScriptableTest, CountersComeFromTheFlasks) {
    // Twelve filled slots at four to a flask make three flasks to complete, and the one full of
    // colour 3 already counts as done.
    templates[0] = LevelTemplate({Flask({3, 3, 3, 3}), Flask({1, 2, 1, 2}), Flask({2, 1, 2, 1}), Flask({0, 0, 0, 0})});
    Load(1);
    EXPECT_EQ(levels.totalFlasksNeededToCompleteGame, 3);
    EXPECT_EQ(levels.totalCompletedFlasks, 1);
    EXPECT_FALSE(levels.LevelCompleted());
    levels.totalCompletedFlasks = 3;
    EXPECT_TRUE(levels.LevelCompleted());

    templates[1] = LevelTemplate({Flask({1, 2, 1, 2}), Flask({2, 1, 2, 1}), Flask({3, 3, 3, 3}), Flask({4, 4, 0, 0})});
    // 4 + 4 + 4 + 2 = 14 filled slots do not divide by four, so the load reports an error and must
    // leave this 7 in place.
    levels.totalFlasksNeededToCompleteGame = 7;
    Load(2);
    EXPECT_TRUE(log.Contains(LogType::Error, "ERROR: THIS LEVEL MUST BE MALFORMED totalFilledParts:14  flaskAmountOfParts: 4"));
    EXPECT_EQ(levels.totalFlasksNeededToCompleteGame, 7);
}

TEST_F(LevelsDataScriptableTest, TheSavedStateIsTheCompactFormAndLoadsBackAfterAFrame) {
    SetUpLevel({Flask({1, 2, 1, 2}), Flask({2, 1, 2, 1}), Flask({0, 0, 0, 0})});
    levels.currentLevelData.levelIndex = 12;
    levels.SaveLevelStatus();
    const std::string saved = std::string(kExample).insert(std::string(kExample).size() - 1, R"(,"levelIndex":12)");
    EXPECT_EQ(SaveLoadManager::LoadFile("currentLevelStatus", "Data"), saved);
    EXPECT_TRUE(log.Contains(LogType::Info, "SaveLevelStatus"));

    levels.currentLevelData = LevelData();
    // Start runs the routine as far as its first wait, after the file is read, so one advanced
    // frame is enough to finish it.
    const Platform::RoutineId id = Platform::Routines::Start(levels.LoadLevelData(12));
    EXPECT_TRUE(Platform::Routines::IsRunning(id));  // one frame passes after the read
    app.AdvanceFrames(1);
    EXPECT_FALSE(Platform::Routines::IsRunning(id));
    EXPECT_EQ(Fills(levels.currentLevelData.flasks), (std::vector<Fill>{{1, 2, 1, 2}, {2, 1, 2, 1}, {0, 0, 0, 0}}));
    EXPECT_EQ(levels.currentLevelData.recordData.size(), 1u);
    EXPECT_EQ(levels.totalFlasksNeededToCompleteGame, 2);
    EXPECT_TRUE(log.Contains(LogType::Info, "[LoadLevelData] loaded level data index 12 exists: True"));
    EXPECT_TRUE(log.Contains(LogType::Info, std::string("[LoadLevelData] loaded level data ") + saved));
    EXPECT_EQ(levels.currentLevelData.levelIndex, 12);
}

TEST_F(LevelsDataScriptableTest, TheHiddenColourRuleOverridesTheSavedFlagAndTheSkipFlagIsKept) {
    // Written before states recorded their level: taken for whatever level is loaded.
    SaveLoadManager::SaveFile(
        R"({"flasks":[{"fill":[1,2,1,2]},{"fill":[2,1,2,1]}],"isIncognitoLevel":true,"mustShowSkipButton":true,"later":{"x":1}})",
        "currentLevelStatus", "Data");
    // 4 % 3 is 1, so the rule overrides the saved true. The skip flag is taken from the file, and
    // the unknown key is passed over.
    Load(4);
    EXPECT_EQ(TemplateInUse(), -1);
    EXPECT_FALSE(levels.currentLevelData.isIncognitoLevel);
    EXPECT_TRUE(levels.currentLevelData.mustShowSkipButton);
    EXPECT_TRUE(levels.currentLevelData.recordData.empty());  // a missing key is an empty list
    EXPECT_EQ(levels.currentLevelData.levelIndex, 4);
    SaveLoadManager::SaveFile(R"({"flasks":[{"fill":[1,2,1,2]},{"fill":[2,1,2,1]}],"isIncognitoLevel":false})",
                              "currentLevelStatus", "Data");
    // The other way round: 5 % 3 is 2, so the colours are hidden although the file says false.
    Load(5);
    EXPECT_EQ(TemplateInUse(), -1);
    EXPECT_TRUE(levels.currentLevelData.isIncognitoLevel);
}

TEST_F(LevelsDataScriptableTest, AStateOfAnotherLevelOrOneThatCannotBeWonStartsTheTemplateAndIsKeptAside) {
    // Colours no template of the fixture has together.
    const std::string board = R"("flasks":[{"fill":[3,4,3,4]},{"fill":[4,3,4,3]},{"fill":[0,0,0,0]}])";
    // Colour 1 fills 2 + 1 = 3 slots in the second case and 2 + 2 + 1 = 5 in the third. The
    // completed board has the right amounts but nothing left to sort, and a board without liquid
    // gets the same message.
    const struct {
        const char* name;
        std::string text;
        const char* logged;
    } cases[] = {
        {"another level", "{" + board + R"(,"levelIndex":7})", "belongs to level 7, not level 8"},
        {"a colour in three slots", R"({"flasks":[{"fill":[1,2,1,2]},{"fill":[2,1,2,0]},{"fill":[0,0,0,0]}],"levelIndex":8})",
         "cannot be won: colour 1 fills 3 slots, not 4"},
        {"a colour in five slots", R"({"flasks":[{"fill":[1,2,1,2]},{"fill":[2,1,2,1]},{"fill":[1,0,0,0]}]})",
         "cannot be won: colour 1 fills 5 slots, not 4"},
        {"every flask completed", R"({"flasks":[{"fill":[1,1,1,1]},{"fill":[2,2,2,2]},{"fill":[0,0,0,0]}],"levelIndex":8})",
         "cannot be won: no flask holds unsorted liquid"},
        {"no liquid", R"({"flasks":[{"fill":[0,0,0,0]}],"levelIndex":8})", "cannot be won: no flask holds unsorted liquid"},
        {"a negative level", "{" + board + R"(,"levelIndex":-8})", "the level index is -8"},
    };
    for (const auto& c : cases) {
        // A copy left by the case before would otherwise pass for this one's.
        fs::remove(File().string() + ".corrupt");
        SaveLoadManager::SaveFile(c.text, "currentLevelStatus", "Data");
        log.Clear();
        Load(8);
        EXPECT_EQ(TemplateInUse(), 7) << c.name;
        // Counted on the template that replaced the state: the two full flasks of the completed
        // board must not carry over.
        EXPECT_EQ(levels.totalCompletedFlasks, 0) << c.name;
        EXPECT_EQ(levels.currentLevelData.levelIndex, 8) << c.name;
        EXPECT_TRUE(log.Contains(LogType::Error, c.logged)) << c.name;
        // The refused file is moved to the .corrupt name with its text unchanged, so the next load
        // does not meet it again.
        EXPECT_FALSE(fs::exists(File())) << c.name;
        EXPECT_EQ(SaveLoadManager::LoadFile("currentLevelStatus.corrupt", "Data"), c.text) << c.name;
    }
    // The level's own state, and one that records no level, are taken.
    for (const std::string& text : {"{" + board + R"(,"levelIndex":8})", "{" + board + "}"}) {
        SaveLoadManager::SaveFile(text, "currentLevelStatus", "Data");
        Load(8);
        EXPECT_EQ(TemplateInUse(), -1) << text;
        EXPECT_EQ(Fills(levels.currentLevelData.flasks), (std::vector<Fill>{{3, 4, 3, 4}, {4, 3, 4, 3}, {0, 0, 0, 0}}));
    }
}

TEST_F(LevelsDataScriptableTest, UndoKeepsTheLevelIndex) {
    Load(9);
    levels.currentLevelData.flasks[2]->FillWith(E_FillColor::red, 1);
    // Load leaves the history empty, and an undo needs two snapshots: it drops the newest and
    // restores the one before. Hence the two calls.
    levels.AddRecord();
    levels.AddRecord();
    ASSERT_TRUE(levels.LoadLastRecord());
    // A snapshot holds flasks and a completed count but no level number, so the undo has to leave
    // the number as it is.
    EXPECT_EQ(levels.currentLevelData.levelIndex, 9);
}

TEST_F(LevelsDataScriptableTest, UnusableSavedStatesStartTheTemplateAndAreKeptAside) {
    std::mt19937 random(3);
    std::string garbage(32 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    std::string nineteen = R"({"flasks":[)";
    for (int i = 0; i < 19; ++i) nineteen += std::string(i ? "," : "") + R"({"fill":[0,0,0,0]})";
    nineteen += "]}";
    const std::string snapshot = R"(,"recordData":[{"flasksStates":)";
    // keptAside is false where there is no content to keep: no bytes, or a byte order mark alone.
    // The other cases run from text that does not parse, through values out of range, to snapshots
    // that do not fit the board, such as 2 completed flasks on a board of one.
    const struct {
        const char* name;
        std::string bytes;
        bool keptAside;
    } cases[] = {
        {"empty", "", false},
        {"mark alone", "\xEF\xBB\xBF", false},
        {"truncated", std::string(kExample).substr(0, 60), true},
        {"binary garbage", garbage, true},
        {"not an object", "[1,2,3]", true},
        {"wrong type", R"({"flasks":"many"})", true},
        {"huge", "{\"flasks\":[" + std::string(4 * 1024 * 1024, ' ') + "", true},
        {"no flasks", R"({"flasks":[],"isIncognitoLevel":true})", true},
        {"more than 18 flasks", nineteen, true},
        {"three slots", R"({"flasks":[{"fill":[1,1,1]}]})", true},
        {"colour 13", R"({"flasks":[{"fill":[13,1,1,1]}]})", true},
        {"negative colour", R"({"flasks":[{"fill":[-1,1,1,1]}]})", true},
        {"fractional colour", R"({"flasks":[{"fill":[1.5,1,1,1]}]})", true},
        {"empty below filled", R"({"flasks":[{"fill":[1,0,1,0]}]})", true},
        {"snapshot of another shape", R"({"flasks":[{"fill":[1,1,1,1]}])" + snapshot + R"([],"completedFlasks":0}]})", true},
        {"snapshot with a bad flask", R"({"flasks":[{"fill":[1,1,1,1]}])" + snapshot + R"([{"fill":[1,1]}],"completedFlasks":0}]})", true},
        {"completed count too high", R"({"flasks":[{"fill":[1,1,1,1]}])" + snapshot + R"([{"fill":[1,1,1,1]}],"completedFlasks":2}]})", true},
        {"negative completed count", R"({"flasks":[{"fill":[1,1,1,1]}])" + snapshot + R"([{"fill":[1,1,1,1]}],"completedFlasks":-1}]})", true},
    };
    for (const auto& c : cases) {
        fs::remove(File().string() + ".corrupt");
        WriteRaw(c.bytes);
        log.Clear();
        EXPECT_NO_THROW(Load(8)) << c.name;
        EXPECT_EQ(TemplateInUse(), 7) << c.name;
        // 8 % 3 is 2, so the hidden colours come from the level rule and not from the file.
        EXPECT_TRUE(levels.currentLevelData.isIncognitoLevel) << c.name;
        EXPECT_EQ(levels.totalFlasksNeededToCompleteGame, 2) << c.name;
        EXPECT_EQ(fs::exists(File().string() + ".corrupt"), c.keptAside) << c.name;
        if (c.keptAside) {
            EXPECT_TRUE(log.Contains(LogType::Error, "[LoadLevelData] The saved level state is not a playable level")) << c.name;
            EXPECT_EQ(Platform::ReadWholeFile(File().string() + ".corrupt"), c.bytes) << c.name;
        }
    }
}

TEST_F(LevelsDataScriptableTest, AMissingOrEmptyTemplateStartsTheFirstOne) {
    // Three ways to lack a template: level 50 asks for index 49 of ten, level 3 for the emptied
    // index 2, and level 0 for index -1. All three fall back to index 0.
    templates.resize(10);
    templates[2] = LevelTemplate();
    for (int level : {50, 3, 0}) {
        log.Clear();
        EXPECT_NO_THROW(Load(level));
        EXPECT_EQ(TemplateInUse(), 0) << level;
        EXPECT_EQ(log.Count(LogType::Error), 1u) << level;
    }
    EXPECT_TRUE(log.Contains(LogType::Error, "[LoadLevelData] ERROR: no level template -1 for level 0 among the 10 read: starting the first template"));

    // With no first template either, there is nothing to fall back to and the board ends up empty.
    // Adding a flask must cope with that too.
    templates.clear();
    log.Clear();
    EXPECT_NO_THROW(Load(1));
    EXPECT_TRUE(levels.currentLevelData.flasks.empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "[LoadLevelData] ERROR: the first level template is missing or empty"));
    EXPECT_NO_THROW(levels.AddExtraFlask());
}

TEST_F(LevelsDataScriptableTest, TheHistoryKeepsTwentyStatesAndUndoesNineteenMoves) {
    SetUpLevel({Flask({1, 2, 1, 2}), Flask({2, 1, 2, 1}), Flask({0, 0, 0, 0})});
    // The newest snapshot is the state already on the board, so one alone leaves nothing to go
    // back to.
    EXPECT_FALSE(levels.ThereIsRecordSavedToUndo());
    for (int pour = 1; pour <= 25; ++pour) {
        levels.currentLevelData.flasks[2]->fill[0] = static_cast<E_FillColor>(pour % 12 + 1);
        levels.totalCompletedFlasks = pour;  // marks the state after each pour
        levels.AddRecord();
        if (pour == 1) {
            EXPECT_TRUE(levels.ThereIsRecordSavedToUndo());
        }
    }
    const auto& history = levels.currentLevelData.recordData;
    ASSERT_EQ(history.size(), 20u);
    // One snapshot from the set-up and 25 from the pours make 26. The oldest six, with counts 0 to
    // 5, are dropped, and 6 to 25 remain.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(history[static_cast<std::size_t>(i)].completedFlasks, i + 6);

    levels.currentLevelData.mustShowSkipButton = true;
    for (int undo = 1; undo <= 19; ++undo) {
        log.Clear();
        ASSERT_TRUE(levels.LoadLastRecord()) << undo;
        // After undo 1 the board shows pour 24, with count 24 and colour 24 % 12 + 1 = 1; after
        // undo 19 it shows pour 6.
        EXPECT_EQ(levels.totalCompletedFlasks, 25 - undo);
        EXPECT_EQ(static_cast<int>(levels.currentLevelData.flasks[2]->fill[0]), (25 - undo) % 12 + 1);
        // An undo logs one line for each snapshot left: 19 after the first undo, 1 after the last.
        EXPECT_EQ(log.Lines(LogType::Info), std::vector<std::string>(static_cast<std::size_t>(20 - undo), "Added: LevelStateRecordData i"));
        EXPECT_FALSE(levels.currentLevelData.mustShowSkipButton);
    }
    EXPECT_FALSE(levels.LoadLastRecord());
    EXPECT_FALSE(levels.ThereIsRecordSavedToUndo());
    EXPECT_EQ(levels.totalCompletedFlasks, 6);

    levels.currentLevelData.flasks[0]->fill[0] = E_FillColor::red;  // the board never writes into a snapshot
    // Pink is colour 1, with which flask 0 began. A board that shared its flask with the snapshot
    // would show red here.
    EXPECT_EQ(levels.currentLevelData.recordData.back().flasksStates[0].fill[0], E_FillColor::pink);
}

TEST_F(LevelsDataScriptableTest, TheExtraFlaskGoesWhereTheLayoutWantsItInTheLevelAndEverySnapshot) {
    const struct {
        int flasks;
        int index;
    } cases[] = {{2, 2}, {6, 6}, {7, 7}, {8, 4}, {9, 9}, {10, 5}, {11, 11}, {12, 12}, {17, 17}};
    // The new flask goes to the end except with 8 and 10 flasks, where it goes to the middle, at
    // index 4 and 5.
    for (const auto& c : cases) {
        std::vector<FlaskData> flasks;
        for (int i = 0; i < c.flasks; ++i) flasks.push_back(Flask({i % 12 + 1, 0, 0, 0}));
        SetUpLevel(flasks);
        levels.AddRecord();
        // Held as a pointer to check identity: an insertion that rebuilt the flasks would leave
        // other holders with an object no longer on the board.
        const std::shared_ptr<FlaskData> last = levels.currentLevelData.flasks.back();
        EXPECT_EQ(levels.AddExtraFlask(), c.index) << c.flasks;
        const auto fills = Fills(levels.currentLevelData.flasks);
        ASSERT_EQ(static_cast<int>(fills.size()), c.flasks + 1);
        EXPECT_EQ(fills[static_cast<std::size_t>(c.index)], (Fill{0, 0, 0, 0})) << c.flasks;
        for (int i = 0; i < c.flasks; ++i) {
            const int at = i < c.index ? i : i + 1;  // the later flasks move up by one
            EXPECT_EQ(fills[static_cast<std::size_t>(at)], (Fill{i % 12 + 1, 0, 0, 0})) << c.flasks << " flask " << i;
        }
        // With 8 flasks the insertion at 4 pushes the last from 7 to 8; with 2 it goes behind the
        // last, which stays at 1.
        const int lastAt = c.flasks - 1 < c.index ? c.flasks - 1 : c.flasks;
        EXPECT_EQ(levels.currentLevelData.flasks[static_cast<std::size_t>(lastAt)], last);  // the same object, moved
        for (const auto& record : levels.currentLevelData.recordData) EXPECT_EQ(Fills(record.flasksStates), fills) << c.flasks;
    }
}

TEST_F(LevelsDataScriptableTest, UndoAfterAnExtraFlaskKeepsIt) {
    SetUpLevel({Flask({1, 2, 1, 2}), Flask({2, 1, 2, 1}), Flask({0, 0, 0, 0})});
    levels.currentLevelData.flasks[2]->FillWith(E_FillColor::skyBlue, 1);
    levels.currentLevelData.flasks[1]->RemoveTopColor(1);
    levels.AddRecord();
    const int index = levels.AddExtraFlask();
    ASSERT_TRUE(levels.LoadLastRecord());
    // The pour is undone but the fourth flask remains, because AddExtraFlask put it into the
    // earlier snapshot as well as the board.
    EXPECT_EQ(Fills(levels.currentLevelData.flasks),
              (std::vector<Fill>{{1, 2, 1, 2}, {2, 1, 2, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(index, 3);
}

TEST_F(LevelsDataScriptableTest, DeletingTheSavedStateLogsOnlyWhenThereWasOne) {
    levels.DeleteCurrentLevelStatus();
    EXPECT_TRUE(log.Entries().empty());
    SetUpLevel({Flask({1, 1, 1, 1})});
    levels.SaveLevelStatus();
    levels.DeleteCurrentLevelStatus();
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(log.Contains(LogType::Info, "Deleted current level status"));
}

TEST_F(LevelsDataScriptableTest, AFailedSaveRunsTheFailurePath) {
    SetUpLevel({Flask({1, 2, 1, 2}), Flask({2, 1, 2, 1}), Flask({0, 0, 0, 0})});
    // Two obstacles: a directory with the file's own name, and a plain file where the Data folder
    // belongs, so that the folder cannot be made.
    for (const bool directoryInTheFilesPlace : {true, false}) {
        fs::remove_all(File().parent_path());
        if (directoryInTheFilesPlace) fs::create_directories(File());
        else std::ofstream(File().parent_path()) << "in the way";
        log.Clear();
        // Starts as true so that a call that throws before returning does not look like a reported
        // failure.
        bool saved = true;
        EXPECT_NO_THROW(saved = levels.SaveLevelStatus());
        EXPECT_FALSE(saved) << directoryInTheFilesPlace;
        EXPECT_TRUE(log.Contains(LogType::Error, "[LevelsDataScriptable][SaveLevelStatus] Could not save the level state: "))
            << directoryInTheFilesPlace;
    }
}
