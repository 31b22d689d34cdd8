// decant's command lines and environments, good and bad: every bad one is refused with its reason
// named, every good one read as meant.
#include "App/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Support/ScopedDataDirectory.h"

namespace {

// Splits on white space as the stream reads it: runs of blanks count as one, an empty line gives
// no words, and quotes mean nothing. A value that is empty or holds a blank therefore cannot be
// written in these tests' lines.
std::vector<std::string> Words(const std::string& p_line) {
    std::istringstream in(p_line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The lookup handed to Read answers from the map alone, so a variable set in the shell that runs
// the tests does not come in through it. Like getenv it gives null for an absent name, while a
// name set to "" gives a pointer to an empty string. The pointers lead into p_environment's
// strings and hold only as long as that map, which for a map written in the call is the end of the
// full expression.
CommandLine ReadWith(const std::string& p_line, const std::map<std::string, std::string>& p_environment = {}) {
    return CommandLine::Read(Words(p_line), [&](const char* p_name) -> const char* {
        const auto found = p_environment.find(p_name);
        return found == p_environment.end() ? nullptr : found->second.c_str();
    });
}

}  // namespace

TEST(CommandLine, RefusesBadOptionsAndValuesNamingTheFault) {
    // Rows that test a value carry the option's partner too (--headless, --autoplay), so the value
    // is the only fault: "--headless --frames 0" must fail on the 0. The "needs" rows do the
    // reverse, a good value without its partner. "--levels -3" must quote "-3", so a word with a
    // leading dash is still taken as the value.
    const struct {
        const char* line;
        const char* named;  // a part of the error
    } cases[] = {
        {"--headless --frames abc", "\"abc\" for --frames"},
        {"--headless --frames 12abc", "\"12abc\" for --frames"},
        {"--headless --frames 0", "for --frames"},
        {"--headless --frames -5", "for --frames"},
        {"--headless --frames 99999999999", "for --frames"},
        {"--headless --frames", "--frames needs a value"},
        {"--autoplay --levels -3", "\"-3\" for --levels"},
        {"--autoplay --levels 0", "for --levels"},
        {"--autoplay --levels +2", "for --levels"},
        {"--autoplay --autoplay-items -1", "for --autoplay-items"},
        {"--headless --size 1080", "for --size"},
        {"--headless --size 8x1920", "for --size"},
        {"--headless --size 1080x1920x3", "for --size"},
        {"--ads sim:1.5", "for --ads"},
        {"--ads everything", "for --ads"},
        {"--data-dir", "--data-dir needs a value"},
        {"--gird 18", "unknown option --gird"},
        {"--headless extra", "unknown option extra"},
        {"--frames 60", "--frames needs --headless"},
        {"--screenshot a.png", "--screenshot needs --headless"},
        {"--size 100x100", "--size needs --headless"},
        {"--levels 3", "--levels needs --autoplay"},
        {"--autoplay-items 2", "--autoplay-items needs --autoplay"},
        {"--demo --gird 18", "unknown option --gird for --demo"},
        {"--demo --grid 0", "for --grid"},
        {"--demo --grid x", "for --grid"},
        {"--demo --grid 1001", "for --grid"},
        {"--demo --headless", "unknown option --headless for --demo"},
        {"--demo --frames 10", "--demo --frames needs --screenshot"},
        {"--demo --screenshot a.png --frames 0", "for --frames"},
    };
    for (const auto& c : cases) {
        const CommandLine read = ReadWith(c.line);
        // A line accepted by mistake fails here as well: its error is empty, and no part is found
        // in an empty string.
        EXPECT_NE(read.error.find(c.named), std::string::npos) << c.line << " -> " << read.error;
    }
    EXPECT_EQ(ExitCodeBeforeRunning(ReadWith("--gird 18")), kExitBadCommandLine);
    // -1 is the answer for an accepted line, which has no exit code yet.
    EXPECT_EQ(ExitCodeBeforeRunning(ReadWith("--headless --frames 10")), -1);
}

TEST(CommandLine, ReadsGoodCommandLinesAsMeant) {
    const CommandLine defaults = ReadWith("");
    EXPECT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.mode, CommandLine::Mode::Game);
    EXPECT_FALSE(defaults.game.headless);
    // -1 stands for "not given". It cannot be confused with a count from the command line, where
    // the cases above refuse 0 and negative numbers.
    EXPECT_EQ(defaults.game.frames, -1);
    EXPECT_EQ(defaults.game.levels, -1);

    const CommandLine autoplay =
        ReadWith("--headless --autoplay --levels 30 --autoplay-items 2 --ads sim:0.5 --data-dir /tmp/x --frames 9000");
    ASSERT_EQ(autoplay.error, "");
    EXPECT_TRUE(autoplay.game.headless && autoplay.game.autoplay);
    EXPECT_EQ(autoplay.game.levels, 30);
    EXPECT_EQ(autoplay.game.autoplayItems, 2);
    // The ads choice is kept as text, though its number is checked on reading: sim:0.5 passes and
    // sim:1.5 is refused.
    EXPECT_EQ(autoplay.game.ads, "sim:0.5");
    EXPECT_EQ(autoplay.game.dataDir, "/tmp/x");
    EXPECT_EQ(autoplay.game.frames, 9000);

    const CommandLine shot = ReadWith("--headless --frames 120 --screenshot level.png --size 1536x2048 --offline");
    ASSERT_EQ(shot.error, "");
    EXPECT_EQ(shot.game.screenshot, "level.png");
    EXPECT_EQ(shot.game.width, 1536);
    EXPECT_EQ(shot.game.height, 2048);
    EXPECT_TRUE(shot.game.offline);

    // This one option turns on measureBoot and headless by itself; neither is on the line.
    const CommandLine boot = ReadWith("--measure-boot-without-fixed-waits --data-dir d");
    ASSERT_EQ(boot.error, "");
    EXPECT_TRUE(boot.game.headless && boot.game.measureBoot && boot.game.measureBootWithoutFixedWaits);

    const CommandLine demo = ReadWith("--demo --grid 18");
    ASSERT_EQ(demo.error, "");
    EXPECT_EQ(demo.mode, CommandLine::Mode::Demo);
    EXPECT_EQ(demo.demo.grid, 18);
    // --demo comes second here, after an option it governs, so the mode must not depend on word
    // order. In this mode --frames and --size go with --screenshot, need no --headless, and land
    // in demo rather than game.
    const CommandLine demoShot = ReadWith("--screenshot tablet.png --demo --frames 60 --size 1536x2048");
    ASSERT_EQ(demoShot.error, "");
    EXPECT_EQ(demoShot.demo.screenshot, "tablet.png");
    EXPECT_EQ(demoShot.demo.frames, 60);
    EXPECT_EQ(demoShot.demo.width, 1536);

    // Help wins even over an unknown option that stands before it.
    EXPECT_EQ(ReadWith("--gird 18 --help").mode, CommandLine::Mode::Help);
}

TEST(CommandLine, RefusesBadVariablesAndKeepsGoodOnes) {
    // A folder of this test's own: suites running side by side must not share the plain file.
    const TestSupport::ScopedDataDirectory scratch;
    const std::string folder = scratch.Path().string();
    // The stream that writes this file is a temporary, closed at the end of its statement, so the
    // file is on disk before any case is read.
    const std::string file = (scratch.Path() / "a-plain-file").string();
    { std::ofstream(file) << "x"; }
    // The folder variables differ: the assets folder must exist already, while the data folder may
    // be one not yet made. A plain file is refused for the data and font folders alike.
    const struct {
        const char* name;
        std::string value;
        bool good;
    } cases[] = {
        {"DECANT_RENDER_THREADS", "4", true},          {"DECANT_RENDER_THREADS", "abc", false},
        {"DECANT_RENDER_THREADS", "0", false},         {"DECANT_RENDER_THREADS", "65", false},
        {"DECANT_FRAME_STATS", "2.5", true},           {"DECANT_FRAME_STATS", "5s", false},
        {"DECANT_FRAME_STATS", "0", false},            {"DECANT_FRAME_STATS", "-1", false},
        {"DECANT_BACKEND_URL", "wss://127.0.0.1:1/", true}, {"DECANT_BACKEND_URL", "ws://127.0.0.1:8443/", false},
        {"DECANT_BACKEND_URL", "127.0.0.1:8443", false},
        {"DECANT_ASSETS_DIR", folder, true},           {"DECANT_ASSETS_DIR", folder + "/no-such-folder", false},
        {"DECANT_FONT_DIR", folder, true},             {"DECANT_FONT_DIR", file, false},
        {"DECANT_DATA_DIR", folder + "/not-yet-made", true}, {"DECANT_DATA_DIR", file, false},
        {"DECANT_FRAME_STATS", "", true},  // set empty: the default, as every reader of these takes it
    };
    for (const auto& c : cases) {
        // The command line is a good one and each case sets one variable, so an error can only
        // come from that variable.
        const CommandLine read = ReadWith("--headless", {{c.name, c.value}});
        if (c.good) {
            EXPECT_EQ(read.error, "") << c.name << "=" << c.value;
        } else {
            // The error must repeat the setting as given, such as DECANT_RENDER_THREADS=65.
            EXPECT_NE(read.error.find(std::string(c.name) + "=" + c.value), std::string::npos) << read.error;
        }
    }
}

TEST(CommandLine, TheHelpListsEveryOptionAndVariable) {
    const std::string help = CommandLine::HelpText();
    // These names are written out by hand, not taken from the parser: a new option or variable is
    // checked only once it is added here.
    for (const char* name : {"--data-dir", "--offline", "--autoplay", "--levels", "--autoplay-items", "--ads", "--headless",
                             "--frames", "--screenshot", "--size", "--measure-boot", "--demo", "--grid", "DECANT_DATA_DIR",
                             "DECANT_ASSETS_DIR", "DECANT_FONT_DIR", "DECANT_BACKEND_URL", "DECANT_RENDER_THREADS",
                             "DECANT_FRAME_STATS"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}
