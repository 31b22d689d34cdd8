// Runs a routine on a headless app until it ends (or the time limit passes).
#pragma once

#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"

namespace TestSupport {

inline bool RunToEnd(Platform::HeadlessApp& app, Platform::Routine routine, double maxSeconds = 5.0) {
    const Platform::RoutineId id = Platform::Routines::Start(std::move(routine));
    return app.AdvanceUntil([id] { return !Platform::Routines::IsRunning(id); }, maxSeconds);
}

}  // namespace TestSupport
