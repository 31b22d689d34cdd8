// The saver of the crash-safety test, a process of its own so that the test kills a saver and not
// a copy of its threaded self: saves the level state and the progress in the given data
// directory, version after version, until it is killed. It writes one line to stdout when it
// starts saving, for the test to wait on.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Support/SaveVersions.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data directory>\n", argv[0]);
        return 2;
    }
    Platform::Log::SetStderrEnabled(false);
    Platform::Log::SetFilter(Platform::LogFilter::ExceptionsOnly);
    Platform::DataDirectory::Override(std::filesystem::path(argv[1]));
    LevelsDataScriptable levels;
    PlayerProgressSO progress;
    constexpr char kReady[] = "saving\n";
    if (::write(STDOUT_FILENO, kReady, sizeof kReady - 1) < 0) return 3;
    for (int i = 0;; ++i) {
        levels.currentLevelData = TestSupport::LevelSaveVersion(i % TestSupport::kSaveVersions);
        levels.SaveLevelStatus();
        progress.ApplyLoadedText(TestSupport::ProgressSaveVersion((i * 5) % TestSupport::kSaveVersions));
        progress.SavePlayerProgress();
    }
}
