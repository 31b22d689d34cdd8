/*
 * Turns the argument list and a fixed set of environment variables into a CommandLine, or into the
 * text of the first fault. Two option tables, one for the game and one for the demo, drive both
 * the parsing and the help text: each row names an option and carries the function that checks its
 * value and stores it. Read handles help first, then the variables, then the arguments, and last
 * the rules between options, which need the final settings. ExitCodeBeforeRunning turns the result
 * into output and an exit code, or lets the program go on.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "Platform/Core/Log.h"
#include "Platform/Net/WebSocketUrl.h"
#include "Platform/Sdk/SimulatedAdNetwork.h"

namespace {

constexpr int kMostFrames = std::numeric_limits<int>::max();
// Upper bound of both --levels and --autoplay-items; their help texts spell out or rely on the
// same limit, so change them together.
constexpr int kMostLevels = 1'000'000;
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 8192;

// The whole of p_text as a decimal integer from p_lowest to p_highest: no sign but a minus, no
// space, nothing after the digits.
bool ReadInteger(std::string_view p_text, int& p_value, int p_lowest, int p_highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(p_text.data(), p_text.data() + p_text.size(), value);
    // from_chars stops at the first character it can't use, so "12abc" parses as 12 with end at
    // the 'a' and is refused here. A number too large for int comes back as an error, not as a
    // wrapped value.
    if (p_text.empty() || error != std::errc() || end != p_text.data() + p_text.size()) return false;
    if (value < p_lowest || value > p_highest) return false;
    // Written only on success, so a refused text leaves the caller's default in place.
    p_value = value;
    return true;
}

// "WxH", each side from 16 to 8192 pixels.
bool ReadSize(std::string_view p_text, int& p_width, int& p_height) {
    // Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for
    // the height, which ReadInteger refuses. A missing side is an empty text and is refused too.
    const auto x = p_text.find('x');
    if (x == std::string_view::npos) return false;
    int width = 0, height = 0;
    if (!ReadInteger(p_text.substr(0, x), width, kSmallestSide, kLargestSide) ||
        !ReadInteger(p_text.substr(x + 1), height, kSmallestSide, kLargestSide)) {
        return false;
    }
    // Both sides are stored together once both have passed, so a bad height can't leave a new
    // width beside the old height.
    p_width = width;
    p_height = height;
    return true;
}

// A positive number of seconds, at most an hour.
bool ReadSeconds(std::string_view p_text, double& p_value) {
    double value = 0;
    const auto [end, error] = std::from_chars(p_text.data(), p_text.data() + p_text.size(), value);
    if (p_text.empty() || error != std::errc() || end != p_text.data() + p_text.size()) return false;
    // Written as a negated range so that NaN, which from_chars accepts as text, fails as well:
    // every comparison with NaN is false. Infinity fails the upper bound.
    if (!(value > 0 && value <= 3600)) return false;
    p_value = value;
    return true;
}

// One row of an option table. The value field is the placeholder shown in help and error texts,
// and its being empty or not also decides whether the parser takes the next argument. The apply
// function stores the value and returns false to refuse it.
template <class Settings>
struct Option {
    const char* name;
    const char* value;  // empty: a flag
    const char* help;
    bool (*apply)(Settings&, std::string_view);
};

// Built on the first call and kept for the whole run, so pointers to its rows stay valid. Rows
// appear in the help in this order. The flag rows return the result of their assignment, which is
// true, so a flag is never refused.
const std::vector<Option<GameOptions>>& GameTable() {
    static const std::vector<Option<GameOptions>> kTable = {
        {"--data-dir", "DIR", "the data directory: saves, logs, the request queue (default: the per-user one)",
         [](GameOptions& o, std::string_view v) { o.dataDir = v; return !v.empty(); }},
        {"--offline", "", "play without the backend; requests wait in the queue for a later run",
         [](GameOptions& o, std::string_view) { return o.offline = true; }},
        {"--autoplay", "", "solve each level and tap its moves",
         [](GameOptions& o, std::string_view) { return o.autoplay = true; }},
        {"--levels", "N", "with --autoplay: levels to play, 1 to 1000000 (default 1 headless, endless in a window)",
         [](GameOptions& o, std::string_view v) { return ReadInteger(v, o.levels, 1, kMostLevels); }},
        {"--autoplay-items", "N",
         "with --autoplay: tap the undo item once on every N-th level (0, the default: never; with no undo left a "
         "rewarded ad pays it)",
         [](GameOptions& o, std::string_view v) { return ReadInteger(v, o.autoplayItems, 0, kMostLevels); }},
        {"--ads", "sim|sim:FILL|off", "the ad network: simulated (FILL its fill rate, 0 to 1, default 0.85) or none",
         [](GameOptions& o, std::string_view v) {
             // Stored before it is checked; a refused value still ends in an error, and the run
             // doesn't start.
             o.ads = v;
             return v == "off" || Platform::SimulatedAdNetwork::ParseFillRate(v).has_value();
         }},
        {"--headless", "", "run on the virtual clock without a window (600 frames unless --frames or --autoplay)",
         [](GameOptions& o, std::string_view) { return o.headless = true; }},
        {"--frames", "N", "with --headless: frames to run, at least 1",
         [](GameOptions& o, std::string_view v) { return ReadInteger(v, o.frames, 1, kMostFrames); }},
        {"--screenshot", "FILE", "with --headless: write the last frame as a PNG",
         [](GameOptions& o, std::string_view v) { o.screenshot = v; return !v.empty(); }},
        {"--size", "WxH", "with --headless: the screen in pixels, 16 to 8192 a side (default 1080x1920)",
         [](GameOptions& o, std::string_view v) { return ReadSize(v, o.width, o.height); }},
        {"--measure-boot", "", "boot figures only (headless)",
         [](GameOptions& o, std::string_view) { return o.headless = o.measureBoot = true; }},
        {"--measure-boot-without-fixed-waits", "", "the same without the boot's fixed waits",
         [](GameOptions& o, std::string_view) { return o.headless = o.measureBoot = o.measureBootWithoutFixedWaits = true; }},
    };
    return kTable;
}

// Separate from the game's table, so a game option such as --offline is unknown beside --demo.
// Names shared by both tables write to different settings and may have other rules.
const std::vector<Option<DemoOptions>>& DemoTable() {
    static const std::vector<Option<DemoOptions>> kTable = {
        {"--grid", "N", "the benchmark's grid of N flasks (1 to 1000) instead of the showcase",
         [](DemoOptions& o, std::string_view v) { return ReadInteger(v, o.grid, 1, 1000); }},
        {"--screenshot", "FILE", "run headless and write the last frame as a PNG",
         [](DemoOptions& o, std::string_view v) { o.screenshot = v; return !v.empty(); }},
        {"--frames", "N", "with --screenshot: frames before it, at least 1 (default 60)",
         [](DemoOptions& o, std::string_view v) { return ReadInteger(v, o.frames, 1, kMostFrames); }},
        {"--size", "WxH", "with --screenshot: the screen in pixels (default 1080x1920)",
         [](DemoOptions& o, std::string_view v) { return ReadSize(v, o.width, o.height); }},
    };
    return kTable;
}

// One environment variable that is checked at the start. Only its fault is kept: the value itself
// is not stored in CommandLine.
struct Variable {
    const char* name;
    const char* value;
    const char* help;
    // The fault of a set, non-empty value; empty when it is usable.
    std::string (*check)(std::string_view);
};

std::string ExistingFolder(std::string_view p_value) {
    // With the error_code overload, a path that can't be queried counts as no folder instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(p_value), error) ? "" : "names no folder";
}

const std::vector<Variable>& Variables() {
    static const std::vector<Variable> kVariables = {
        {"DECANT_DATA_DIR", "DIR", "the data directory when --data-dir is not given",
         [](std::string_view v) -> std::string {
             std::error_code error;
             const std::filesystem::path path(v);
             // A path that doesn't exist yet is accepted; only something present that is not a
             // folder is a fault. ExistingFolder is stricter and wants the folder to be there.
             return std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error) ? "is not a folder" : "";
         }},
        {"DECANT_ASSETS_DIR", "DIR", "the game's assets (default: beside the program, then the installed ones)",
         ExistingFolder},
        {"DECANT_FONT_DIR", "DIR", "a folder searched first for the game's fonts", ExistingFolder},
        {"DECANT_BACKEND_URL", "wss://HOST[:PORT]/", "the backend to connect to instead of the built-in one",
         [](std::string_view v) -> std::string {
             std::string why;
             // The URL parser's own reason becomes the fault text shown to the user.
             return Platform::WebSocketUrl::Parse(v, &why) ? "" : why;
         }},
        {"DECANT_RENDER_THREADS", "N", "threads of the software renderer, 1 to 64 (default: one per core, at most 16)",
         [](std::string_view v) -> std::string {
             // Parsed only to check the range; the number is dropped afterwards.
             int threads = 0;
             return ReadInteger(v, threads, 1, 64) ? "" : "must be a whole number from 1 to 64";
         }},
        {"DECANT_FRAME_STATS", "SECONDS",
         "in a window, log every SECONDS (up to 3600) how many frames ran and were drawn and what drawing cost",
         [](std::string_view v) -> std::string {
             double seconds = 0;
             return ReadSeconds(v, seconds) ? "" : "must be a number of seconds above 0 and at most 3600";
         }},
    };
    return kVariables;
}

// The first option of p_table named p_name, or null.
template <class Settings>
const Option<Settings>* Find(const std::vector<Option<Settings>>& p_table, std::string_view p_name) {
    // Compares whole names, so neither a shortened option nor the form "--frames=5" is found.
    const auto found = std::find_if(p_table.begin(), p_table.end(), [&](const Option<Settings>& o) { return p_name == o.name; });
    return found == p_table.end() ? nullptr : &*found;
}

// Applies every argument but those in p_skip to p_settings; the first fault, or empty.
template <class Settings>
std::string ApplyArguments(const std::vector<std::string>& p_arguments, const std::vector<Option<Settings>>& p_table,
                           std::string_view p_skip, std::string_view p_where, Settings& p_settings) {
    // Goes from left to right and writes straight into the settings. An option given twice keeps
    // its last value, and after a fault the options before it have already been applied, so
    // callers must look at the returned text first.
    for (std::size_t i = 0; i < p_arguments.size(); ++i) {
        const std::string& argument = p_arguments[i];
        // ReadDemo passes "--demo" here, because that switch picks the table and has no row in it.
        if (argument == p_skip) continue;
        const Option<Settings>* option = Find(p_table, argument);
        if (!option) return "unknown option " + argument + std::string(p_where);
        std::string_view value;
        if (*option->value) {
            if (i + 1 >= p_arguments.size()) return argument + " needs a value (" + option->value + ")";
            // Moves past the value as well, so it isn't read as an option in the next round. The
            // value is taken as it stands, even when it begins with dashes.
            value = p_arguments[++i];
        }
        if (!option->apply(p_settings, value)) {
            return "bad value \"" + std::string(value) + "\" for " + argument + " (" + option->value + ")";
        }
    }
    return {};
}

template <class Settings>
void AppendOptions(std::string& p_text, const std::vector<Option<Settings>>& p_table) {
    for (const Option<Settings>& option : p_table) {
        std::string head = std::string("  ") + option.name + (*option.value ? std::string(" ") + option.value : "");
        // Pads the left column to 30 characters: "  --offline" has 11 and gets 19 spaces. A head
        // that is already 30 or longer gets a single space, which also keeps the unsigned
        // subtraction from wrapping.
        head.append(head.size() < 30 ? 30 - head.size() : 1, ' ');
        p_text += head + option.help + "\n";
    }
}

std::string ReadGame(const std::vector<std::string>& p_arguments, GameOptions& p_game) {
    // The rules between options come after all arguments have been applied, so their order on the
    // command line doesn't matter: "--frames 5 --headless" is as good as the reverse. The boot
    // measuring flags set headless too and so satisfy the same rules.
    if (std::string error = ApplyArguments(p_arguments, GameTable(), "", "", p_game); !error.empty()) return error;
    const bool window = !p_game.headless;
    // -1 lies outside the range the table accepts for --frames, so any other value means the
    // option was given. The test of levels below works the same way.
    if (window && p_game.frames != -1) return "--frames needs --headless";
    if (window && !p_game.screenshot.empty()) return "--screenshot needs --headless";
    // Looked for among the arguments, because "--size 1080x1920" gives the default numbers and
    // could not be told from no option at all.
    const bool sized = std::find(p_arguments.begin(), p_arguments.end(), "--size") != p_arguments.end();
    if (window && sized) return "--size needs --headless";
    if (!p_game.autoplay && p_game.levels != -1) return "--levels needs --autoplay";
    // An explicit "--autoplay-items 0" equals the default and passes without --autoplay.
    if (!p_game.autoplay && p_game.autoplayItems != 0) return "--autoplay-items needs --autoplay";
    return {};
}

std::string ReadDemo(const std::vector<std::string>& p_arguments, DemoOptions& p_demo) {
    if (std::string error = ApplyArguments(p_arguments, DemoTable(), "--demo", " for --demo", p_demo); !error.empty()) {
        return error;
    }
    // The default of 60 frames and the default size are also legal values, so these two are
    // searched for by name. --grid is left out because it works in a window as well.
    if (p_demo.screenshot.empty()) {
        for (const char* needsScreenshot : {"--frames", "--size"}) {
            if (std::find(p_arguments.begin(), p_arguments.end(), needsScreenshot) != p_arguments.end()) {
                return std::string("--demo ") + needsScreenshot + " needs --screenshot";
            }
        }
    }
    return {};
}

}  // namespace

CommandLine CommandLine::Read(const std::vector<std::string>& p_arguments, const Environment& p_environment) {
    CommandLine read;
    const auto has = [&](std::string_view p_argument) {
        return std::find(p_arguments.begin(), p_arguments.end(), p_argument) != p_arguments.end();
    };
    // Comes before every check, so help is shown even when other arguments or variables are
    // faulty.
    if (has("--help") || has("-h")) {
        read.mode = Mode::Help;
        return read;
    }
    // Variables are checked before the arguments and for both modes, so with a fault in each the
    // variable is the one reported.
    for (const Variable& variable : Variables()) {
        // An empty std::function would throw when called; here it means that no variable is set.
        const char* value = p_environment ? p_environment(variable.name) : nullptr;
        if (!value || !*value) continue;  // unset, or set empty: the default
        if (const std::string fault = variable.check(value); !fault.empty()) {
            read.error = std::string(variable.name) + "=" + value + ": " + fault;
            return read;
        }
    }
    // The switch may stand anywhere in the list, and it settles which table reads all the other
    // arguments.
    if (has("--demo")) {
        read.mode = Mode::Demo;
        read.error = ReadDemo(p_arguments, read.demo);
    } else {
        read.error = ReadGame(p_arguments, read.game);
    }
    return read;
}

CommandLine CommandLine::Read(int argc, char** argv) {
    // The min covers an argc of 0: the range is then empty instead of starting one past its end.
    return Read(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), [](const char* p_name) { return std::getenv(p_name); });
}

std::string CommandLine::HelpText() {
    // The usage lines are written by hand, while the lists below come from the tables. A new
    // option therefore needs a row in its table and a mention here.
    std::string text =
        "usage: decant [--data-dir DIR] [--offline] [--autoplay [--levels N] [--autoplay-items N]] [--ads sim|sim:FILL|off]\n"
        "              [--headless [--frames N] [--screenshot FILE] [--size WxH]]\n"
        "       decant --demo [--grid N] [--screenshot FILE [--frames N] [--size WxH]]\n"
        "       decant --measure-boot[-without-fixed-waits] [--data-dir DIR]\n"
        "In a window the game plays with the mouse; --headless runs on the virtual clock without one.\n\n"
        "options:\n";
    AppendOptions(text, GameTable());
    // --help has no row in a table, since Read handles it before any table is used; its line is
    // written out here.
    text += "  --help                        this text\n\n--demo, the presentation layer's diagnostic scene:\n";
    AppendOptions(text, DemoTable());
    text += "\nenvironment (unset or empty: the default):\n";
    for (const Variable& variable : Variables()) {
        // Shown as NAME=VALUE and padded to the same 30 columns as the options.
        std::string head = std::string("  ") + variable.name + "=" + variable.value;
        head.append(head.size() < 30 ? 30 - head.size() : 1, ' ');
        text += head + variable.help + "\n";
    }
    text += "\nA bad option, value or variable ends the program with exit code 2 before it starts; a level table\n"
            "the game cannot play, with exit code 3.\n";
    return text;
}

int ExitCodeBeforeRunning(const CommandLine& p_commandLine) {
    // Help goes to standard output as plain text, while a fault goes through the log.
    if (p_commandLine.mode == CommandLine::Mode::Help) {
        std::fputs(CommandLine::HelpText().c_str(), stdout);
        return 0;
    }
    // -1 can't be mistaken for one of the exit codes returned here, 0 and 2, so the caller ends
    // the program on any other value.
    if (p_commandLine.error.empty()) return -1;
    Platform::Log::Error("[CommandLine] " + p_commandLine.error + " (decant --help lists the options and variables)");
    return kExitBadCommandLine;
}
