// The difficulty curve of a level table as a small SVG picture: for every level, the states the
// solver searched (log scale, left axis) and the length of the shortest line (right axis) against
// the level number. One point per level in each series (circles with class "states" and
// "length"), joined by a line, so a level author sees at a glance where the table jumps or sags.
// Levels that did not solve are left out of the series and marked on the level axis in red.
#pragma once

#include <string>

#include "Tools/Solver/LevelTableCheck.h"

namespace LevelTools {

std::string DifficultyPlotSvg(const TableCheck& p_check);

}  // namespace LevelTools
