// The program's start-up check of the shipped level table. A table the game cannot play (see
// CreateLevelsFromCvs) is refused before the boot scene opens: the reason, naming the line, goes
// to the log and, where a window is open, to a message box the player dismisses, and the program
// ends with kExitUnplayableLevels instead of showing an empty sky or another line's board.
//
// The verdict and the refusal are apart so that the verdict can be reached on a start-up worker
// while the window opens (BootPreparation); the refusal speaks to the player, on the main thread.
#pragma once

#include <string>

namespace LevelTableGate {

inline constexpr int kExitUnplayableLevels = 3;

// Why the shipped table cannot be played, or empty. Reads and checks it; any thread.
std::string Verdict();

// 0 for an empty verdict; otherwise shows why and returns kExitUnplayableLevels.
int Refuse(const std::string& p_verdict);

// Refuse(Verdict()).
int Check();

}  // namespace LevelTableGate
