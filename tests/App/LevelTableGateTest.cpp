// Broken copies of the shipped level table: the program refuses at start-up the ones it cannot
// play, naming the line and the reason, and keeps a table whose only fault lies beyond the lines
// any level plays. The game's own reading comes to the same verdict and keeps every line on its
// level.
#include "App/LevelTableGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Support/LogCapture.h"
#include "Support/RecordingBackend.h"
#include "Support/ScopedLevelTable.h"

using namespace Platform;

namespace {

std::vector<std::string> SplitLines(const std::string& p_text) {
    std::vector<std::string> lines;
    for (std::string_view line : LevelLineParser::SplitLines(p_text)) lines.emplace_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& p_lines) {
    std::string text;
    for (std::size_t i = 0; i < p_lines.size(); ++i) text += (i ? "\n" : "") + p_lines[i];
    return text;
}

// The shipped table with line n (1-based) replaced.
std::string WithLine(int p_line, const std::string& p_text) {
    std::vector<std::string> lines = SplitLines(TestSupport::ScopedLevelTable::Shipped());
    lines.at(static_cast<std::size_t>(p_line - 1)) = p_text;
    return Join(lines);
}

std::string FirstLines(int p_count) {
    std::vector<std::string> lines = SplitLines(TestSupport::ScopedLevelTable::Shipped());
    lines.resize(static_cast<std::size_t>(p_count));
    return Join(lines);
}

// The shipped table and then about 5 MB of further lines, half of them unreadable.
std::string ALongTail() {
    std::string text = TestSupport::ScopedLevelTable::Shipped();
    for (int i = 0; text.size() < 5'000'000; ++i) text += i % 2 ? "\n101,12z2,1212" : "\n101,1122,2211,0,0";
    return text;
}

std::string ThirtyFlasks() {
    std::string line = "12";
    for (int i = 0; i < 30; ++i) line += ",1111";
    return line;
}

// No application exists while the gate runs: its dialog goes to the device backend.
struct DialogRecorder {
    TestSupport::ScopedDevice device;
    const std::vector<std::string>& messages = device->dialogs;
};

struct BadTable {
    const char* name;
    std::function<std::string()> text;
    const char* reason;  // empty: the table is kept
    // A line the game's reading writes: an error when the table is refused, else a warning (the
    // kept tables write no error line at all); empty for none.
    const char* logged;
};

}  // namespace

TEST(LevelTableGate, RefusesTablesItCannotPlayAndKeepsOnesWholeWhereLevelsAreConcerned) {
    const BadTable cases[] = {
        {"a bad character", [] { return WithLine(31, "31,12z2,1212"); },
         "line 31, field 1 \"12z2\": 'z' is not a decimal digit", "Level 31 cannot be played"},
        {"no levels", [] { return std::string(); }, "the table holds no levels", "holds no levels"},
        {"a line of 30 flasks", [] { return WithLine(12, ThirtyFlasks()); },
         "line 12 has 30 flasks; at most 18 fit on the screen", "Level 12 cannot be played"},
        {"a line with no liquid", [] { return WithLine(7, "7,0,0,0"); }, "line 7 holds no liquid", "Level 7 cannot be played"},
        {"a line with no flasks", [] { return WithLine(8, "8,, ,"); }, "line 8 has no flasks", "Level 8 cannot be played"},
        {"a colour in three slots", [] { return WithLine(9, "9,111,222,2,0"); }, "fills 3 slots, not 4", "Level 9 cannot be played"},
        {"fewer than a hundred levels", [] { return FirstLines(60); },
         "the table holds 60 levels; levels 1 to 100 each need a line of their own", "holds 60 levels"},
        {"a bad line after the hundredth", [] { return TestSupport::ScopedLevelTable::Shipped() + "\n101,12z2"; }, "",
         "1 line after line 100 is not read: no level plays it"},
        {"5 MB of lines after the hundredth", ALongTail, "", "lines after line 100 are not read: no level plays them"},
        {"a line that balances its colours but cannot be won", [] { return WithLine(40, "40,1212,2121"); },
         "line 40 cannot be won: no sequence of pours sorts it", "Level 40 cannot be played"},
        {"a final line feed", [] { return TestSupport::ScopedLevelTable::Shipped() + "\n"; }, "", ""},
    };
    const std::vector<std::string> shippedLines = SplitLines(TestSupport::ScopedLevelTable::Shipped());
    for (const BadTable& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text();
        TestSupport::ScopedLevelTable table(text);
        DialogRecorder dialog;
        LogCapture log;
        const bool refused = *c.reason != '\0';

        EXPECT_EQ(LevelTableGate::Check(), refused ? LevelTableGate::kExitUnplayableLevels : 0);
        ASSERT_EQ(dialog.messages.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_NE(dialog.messages[0].find(c.reason), std::string::npos) << dialog.messages[0];
            EXPECT_TRUE(log.Contains(LogType::Error, c.reason));
        }

        // The game's reading: the same verdict, and every line it keeps is on its own level.
        log.Clear();
        HeadlessApp app{60};
        auto* reader = GameObject::Create("cvsReader")->AddComponent<CreateLevelsFromCvs>();
        const RoutineId id = Routines::Start(reader->C_ReadLevelsTemplate(), reader);
        app.AdvanceFrames(10);
        ASSERT_FALSE(Routines::IsRunning(id));
        EXPECT_EQ(reader->levelTableError.empty(), !refused) << reader->levelTableError;
        if (refused) {
            EXPECT_NE(reader->levelTableError.find(c.reason), std::string::npos) << reader->levelTableError;
        }
        if (refused) {
            EXPECT_TRUE(log.Contains(LogType::Error, c.logged));
        } else {
            EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Exception), 0u);
            EXPECT_EQ(log.Count(LogType::Warning), *c.logged ? 1u : 0u);
            if (*c.logged) {
                EXPECT_TRUE(log.Contains(LogType::Warning, c.logged));
            }
        }
        const std::vector<std::string> lines = SplitLines(text);
        for (std::size_t i = 0; i < reader->levelsData.size() && i < lines.size(); ++i) {
            if (reader->levelsData[i].flasksData.empty()) continue;  // a refused line keeps its place only
            std::vector<FlaskData> own;
            LevelLineParser::ParseLine(lines[i], static_cast<int>(i), &CreateLevelsFromCvs::GetMappingFunction, own);
            EXPECT_EQ(reader->levelsData[i].flasksData, own) << "level " << i + 1;
        }
        if (!refused) {
            EXPECT_EQ(reader->levelsData.size(), 100u);
        }
    }
}
