// Generates level boards and whole level tables for the game's level resource.
//
// A board is dealt from a shuffled set of parts (four of each colour) into flasks of given fill
// heights, then kept only when it is well mixed (no flask completed or holding three parts of one
// colour in a row, few neighbouring pairs) and the solver proves it solvable. A table is built
// level by level from a plan: the shapes a level may take (colours, empty and part-filled
// flasks) and the difficulty it should have; of a few dozen candidates the one rated nearest to
// that difficulty is taken. Colours
// are written as digits 1..9; the game recolours every line from its level number.
// Deterministic: the same seed and plan give the same table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/FlaskData.h"
#include "Tools/Solver/LevelRating.h"

namespace LevelTools {

struct LevelShape {
    int colors = 3;
    int emptyFlasks = 2;         // flasks that start empty
    int partialFlasks = 0;       // extra flasks that share the parts, so some start part-filled
    int maxNeighbourPairs = 2;   // neighbouring slots of one colour allowed in the whole board
    int Flasks() const { return colors + emptyFlasks + partialFlasks; }
};

struct LevelPlanEntry {
    int level = 1;
    std::vector<LevelShape> shapes;  // candidates are dealt from these in turn
    double targetDifficulty = 1.0;   // the candidate rated nearest to it is taken
    int candidates = 48;
    bool hiddenColors = false;
    bool breather = false;
    std::string fixedLine;     // a hand-made line used as it stands (tutorial levels)
};

struct GeneratedLevel {
    LevelPlanEntry plan;
    std::vector<FlaskData> flasks;  // colours are digits 1..9
    LevelRating rating;
    std::string line;               // the table line, level number first
};

class LevelGenerator {
public:
    explicit LevelGenerator(std::int32_t p_seed) : _seed(p_seed) {}

    // The plan of the shipped table: tutorials, then a ramp to nine colours with breathers, the
    // hidden-colour levels a little gentler than their neighbours. Beyond 100 levels the last
    // stretch of the ramp continues.
    static std::vector<LevelPlanEntry> DefaultPlan(int p_levelCount = 100);
    // The difficulty the ramp asks of a level, before breathers and hidden colours.
    static double RampDifficulty(int p_level);

    // One random well-mixed board of this shape (not yet known to be solvable).
    static std::vector<FlaskData> DealBoard(const LevelShape& p_shape, std::uint64_t p_seed);

    // Whether a board is mixed enough to be worth solving.
    static bool IsWellMixed(const std::vector<FlaskData>& p_flasks, const LevelShape& p_shape);

    GeneratedLevel Generate(const LevelPlanEntry& p_plan) const;
    std::vector<GeneratedLevel> GenerateTable(const std::vector<LevelPlanEntry>& p_plan) const;

    // The table line of a board: level number, then one field per flask (top slot first,
    // leading zeros dropped, "0" for an empty flask). Colours must be digits 0..9.
    static std::string EncodeLine(int p_levelNumber, const std::vector<FlaskData>& p_flasks);
    // The lines joined by line feeds, none after the last one.
    static std::string JoinTable(const std::vector<GeneratedLevel>& p_levels);

private:
    std::int32_t _seed;
};

}  // namespace LevelTools
