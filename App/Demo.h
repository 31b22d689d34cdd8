// The diagnostic scene of the presentation layer, started by `decant --demo`:
//
//   decant --demo                                   a window with the showcase
//   decant --demo --grid 18                         the benchmark's grid of flasks instead
//   decant --demo --screenshot FILE [--frames N] [--size WxH]
//                                                   N frames (default 60) headless, then a PNG
//
// CommandLine reads those options.
#pragma once

#include "CommandLine.h"

namespace Demo {

// Runs it; returns the process exit code.
int Run(const DemoOptions& options);

}  // namespace Demo
