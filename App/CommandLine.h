// What `decant` was asked to do: its command line and the DECANT_* variables of its environment,
// read strictly. Every option is known, every value is read whole (no "12abc", no sign where none
// belongs) and within its range, and an option that only means something beside another one
// (--frames without --headless) is refused rather than ignored; the first fault found is named in
// CommandLine::error, and the program exits with kExitBadCommandLine without running. HelpText is
// the one description of both, printed by --help.
//
// Reading is pure: the environment comes through a lookup, so tests give the variables they mean.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The game: a window, or headless on the virtual clock.
struct GameOptions {
    bool headless = false;
    int frames = -1;  // -1: the default (600 headless, or until autoplay has played its levels)
    std::string dataDir;
    std::string screenshot;
    int width = 1080;
    int height = 1920;
    bool autoplay = false;
    bool offline = false;
    int levels = -1;  // -1: the default (1 headless, endless in a window)
    int autoplayItems = 0;
    std::string ads = "sim";
    bool measureBoot = false;
    bool measureBootWithoutFixedWaits = false;
};

// The diagnostic scene of the presentation layer (Demo.h).
struct DemoOptions {
    std::string screenshot;  // empty: a window
    int frames = 60;
    int width = 1080;
    int height = 1920;
    int grid = 0;  // 0: the showcase; N: the grid of N flasks
};

struct CommandLine {
    enum class Mode { Game, Demo, Help };
    Mode mode = Mode::Game;
    GameOptions game;
    DemoOptions demo;
    std::string error;  // empty when the run may go ahead

    // The environment variable's value, or null when it is not set.
    using Environment = std::function<const char*(const char*)>;

    // p_arguments without the program's name.
    static CommandLine Read(const std::vector<std::string>& p_arguments, const Environment& p_environment);
    // The process's own arguments and environment.
    static CommandLine Read(int argc, char** argv);

    static std::string HelpText();
};

inline constexpr int kExitBadCommandLine = 2;

// For main: prints the help (exit 0) or the error with a pointer to --help (kExitBadCommandLine).
// -1 when the program goes on to run.
int ExitCodeBeforeRunning(const CommandLine& p_commandLine);
