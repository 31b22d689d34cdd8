/*
 * Logs how long the process took to reach its first drawn frame and the first drawn frame of
 * GameScene, in milliseconds counted from a mark taken during static initialisation.
 */
#include "BootMeasurement.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Time.h"

using namespace Platform;

namespace {
// Taken during static initialisation, before main(): the nearest in-process mark of the start.
const std::chrono::steady_clock::time_point kProcessStarted = std::chrono::steady_clock::now();
}  // namespace

BootMeasurement::BootMeasurement() : _started(kProcessStarted) {}

double BootMeasurement::MillisecondsSinceStart() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _started).count();
}

bool BootMeasurement::AfterFrame() {
    ++_frames;
    if (_frames == 1) {
        Log::Info(Format("[BootMeasurement] first frame drawn: {0} ms, frame 1, game time {1} s",
                         MillisecondsSinceStart(), Time::unscaledTimeAsDouble()));
    }
    if (_gameSceneActive) {
        Log::Info(Format("[BootMeasurement] first GameScene frame drawn: {0} ms, frame {1}, game time {2} s",
                         MillisecondsSinceStart(), _frames, Time::unscaledTimeAsDouble()));
        return true;
    }
    // Looked up after the check above, so a scene found active after frame 41 is reported by the
    // call after frame 42, the first frame that drew it.
    _gameSceneActive = SceneManager::ActiveSceneName() == "GameScene";
    return false;
}
