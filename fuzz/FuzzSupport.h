// What every fuzz target shares: a contract check that stops the run with a message, a quiet log,
// a scratch data directory of its own (in memory where the machine offers /dev/shm, so that the
// atomic writes' flushes cost nothing) and a headless app whose clock runs the loaders' routines.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/RuntimeContext.h"

// A broken contract is a finding: libFuzzer keeps the input that caused the abort.
#define FUZZ_CHECK(condition, message)                                                              \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "contract broken at %s:%d: %s (%s)\n", __FILE__, __LINE__,         \
                         std::string(message).c_str(), #condition);                                \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)

namespace FuzzSupport {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Log lines go nowhere but to listeners (a target may capture them); errors are expected here.
inline void QuietLog() { Platform::Log::SetStderrEnabled(false); }

// The data directory of this fuzzing process, created empty at start and removed at exit.
class ScratchDataDirectory {
public:
    ScratchDataDirectory() {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        _path = base / ("decant-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_path, ec);
        std::filesystem::create_directories(_path);
        Platform::DataDirectory::Override(_path);
        Platform::Preferences::Reload();
    }
    ~ScratchDataDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }
    // Empties the directory between inputs, so one input's files never meet the next one.
    void Clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(_path, ec)) std::filesystem::remove_all(entry.path(), ec);
        Platform::Preferences::Reload();
    }
    // Starts an input: empties the directory and leaves the fuzzer's bytes as the file at
    // p_relative, the way a previous run would have left it. Returns the file's full path.
    std::filesystem::path PlaceInputFile(const std::filesystem::path& p_relative, std::string_view p_bytes) const {
        Clear();
        const std::filesystem::path file = _path / p_relative;
        std::filesystem::create_directories(file.parent_path());
        FUZZ_CHECK(Platform::WriteFileAtomically(file, p_bytes), "the input file is written");
        return file;
    }

private:
    std::filesystem::path _path;
};

// The runtime context of a target that needs no frame loop (preferences, the request counter),
// made at start-up and never destroyed; App() brings its own on top.
inline void Context() { static auto* context = new Platform::RuntimeContext(); (void)context; }

// The process's headless app, made on first use (before any object a target keeps). Never
// destroyed: it lasts as long as the process.
inline Platform::HeadlessApp& App() {
    static auto* app = new Platform::HeadlessApp(60.0);
    return *app;
}

// Runs a routine to its end on the shared headless app; false when it did not end in time.
inline bool RunToEnd(Platform::Routine routine, double maxSeconds = 2.0) {
    Platform::HeadlessApp& app = App();
    const Platform::RoutineId id = Platform::Routines::Start(std::move(routine));
    return app.AdvanceUntil([id] { return !Platform::Routines::IsRunning(id); }, maxSeconds);
}

}  // namespace FuzzSupport
