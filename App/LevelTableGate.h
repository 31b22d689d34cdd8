// The program's start-up check of the shipped level table. A table the game cannot play (see
// CreateLevelsFromCvs) is refused before the boot scene opens: the reason, naming the line, goes
// to the log and, where a window is open, to a message box the player dismisses, and the program
// ends with kExitUnplayableLevels instead of showing an empty sky or another line's board.
#pragma once

namespace LevelTableGate {

inline constexpr int kExitUnplayableLevels = 3;

// 0 when the table can be played; otherwise shows why and returns kExitUnplayableLevels.
int Check();

}  // namespace LevelTableGate
