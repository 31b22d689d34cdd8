/*
 * Turns a level plan into table lines by dealing random boards, filtering them and rating the rest
 * against a target. DefaultPlan sets shapes and target for each level; Generate runs DealBoard,
 * IsWellMixed and RateLevel in that order on many attempts, cheapest test first, and EncodeLine
 * and JoinTable write the text. Attempts are spread over threads, and each writes only its own
 * element of a shared vector. Random choices follow from the seed, the level and the attempt
 * number, not from thread timing.
 */
#include "Tools/Solver/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <thread>

#include "Platform/Core/Random.h"
#include "Platform/Core/Text.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Tools/Solver/LevelTableCheck.h"

namespace LevelTools {
namespace {

// Scrambles a 64-bit value so that neighbouring inputs, such as attempts 7 and 8, give unrelated
// bits. Each step can be undone, so two different inputs never give the same output.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27U)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31U);
}

std::int32_t SeedFor(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Mix(value))); }

// Maps each digit to itself whatever the argument, so a hand-made line keeps its written digits
// when parsed.
std::vector<int> DigitMapping(int) { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; }

}  // namespace

// Shuffles the parts, decides how many each holding flask gets, then fills. With 9 colours and 1
// partial flask, 36 parts go to 10 holding flasks with 40 slots, so 4 holes are handed out and the
// heights add up to 36 again.
std::vector<FlaskData> LevelGenerator::DealBoard(const LevelShape& p_shape, std::uint64_t p_seed) {
    Platform::Random random(SeedFor(p_seed));
    std::vector<E_FillColor> parts;
    for (int c = 1; c <= p_shape.colors; ++c) {
        for (int k = 0; k < 4; ++k) parts.push_back(static_cast<E_FillColor>(c));
    }
    for (int i = static_cast<int>(parts.size()) - 1; i > 0; --i) {
        std::swap(parts[static_cast<std::size_t>(i)], parts[static_cast<std::size_t>(random.Range(0, i + 1))]);
    }

    const int holding = p_shape.colors + p_shape.partialFlasks;
    std::vector<int> heights(static_cast<std::size_t>(holding), 4);
    // The room of the partial flasks is spread over all holding flasks, none left below two parts.
    for (int hole = 0; hole < 4 * p_shape.partialFlasks; ++hole) {
        std::vector<int> open;
        for (int i = 0; i < holding; ++i) {
            if (heights[static_cast<std::size_t>(i)] > 2) open.push_back(i);
        }
        // Each holding flask can give up two slots, so the list runs dry only with more partial
        // flasks than colours.
        if (open.empty()) break;
        --heights[static_cast<std::size_t>(open[static_cast<std::size_t>(random.Range(0, static_cast<int>(open.size())))])];
    }

    std::vector<FlaskData> flasks;
    std::size_t next = 0;
    for (int i = 0; i < holding; ++i) {
        std::vector<E_FillColor> slots(4, E_FillColor::none);
        // Slot 0 is the bottom, so the empty slots of a part-filled flask lie above its parts.
        for (int s = 0; s < heights[static_cast<std::size_t>(i)] && next < parts.size(); ++s) slots[static_cast<std::size_t>(s)] = parts[next++];
        flasks.emplace_back(slots);
    }
    // Any parts left over (more holes than fit) go to the flasks with room, bottom up.
    for (FlaskData& flask : flasks) {
        while (next < parts.size() && flask.EmptySpacesOnTop() > 0) flask.FillWith(parts[next++], 1);
    }
    for (int e = 0; e < p_shape.emptyFlasks; ++e) flasks.emplace_back(std::vector<E_FillColor>(4, E_FillColor::none));
    // Empty flasks go to random places, so the layout does not always end with them.
    for (int i = static_cast<int>(flasks.size()) - 1; i > 0; --i) {
        std::swap(flasks[static_cast<std::size_t>(i)], flasks[static_cast<std::size_t>(random.Range(0, i + 1))]);
    }
    return flasks;
}

// Rejects at once on a flask of one colour or a run of three, and compares the pair count only at
// the end. Pairs add up over the whole board: slots 1,1,2,2 give two, which passes a limit of 2
// and fails a limit of 1.
bool LevelGenerator::IsWellMixed(const std::vector<FlaskData>& p_flasks, const LevelShape& p_shape) {
    int pairs = 0;
    for (const FlaskData& flask : p_flasks) {
        const int filled = flask.FilledAmount();
        if (filled == 0) continue;
        if (flask.IsCompleted()) return false;
        if (filled >= 2 && flask.AmountOfSameColorOnTop() == filled) return false;
        int run = 1;
        for (int s = 1; s < filled; ++s) {
            if (flask.fill[static_cast<std::size_t>(s)] == flask.fill[static_cast<std::size_t>(s - 1)]) {
                ++pairs;
                if (++run >= 3) return false;
            } else {
                run = 1;
            }
        }
    }
    return pairs <= p_shape.maxNeighbourPairs;
}

// Walks each flask from the top slot down, so slots 1,2,0,0 (bottom first) become "21". A zero met
// after the first digit is written, which keeps the parts above it at their height.
std::string LevelGenerator::EncodeLine(int p_levelNumber, const std::vector<FlaskData>& p_flasks) {
    std::string line = std::to_string(p_levelNumber);
    for (const FlaskData& flask : p_flasks) {
        std::string field;
        for (int s = flask.Capacity() - 1; s >= 0; --s) {
            const auto digit = static_cast<int>(flask.fill[static_cast<std::size_t>(s)]);
            if (field.empty() && digit == 0) continue;
            field.push_back(static_cast<char>('0' + std::clamp(digit, 0, 9)));
        }
        line += ',';
        line += field.empty() ? "0" : field;
    }
    return line;
}

std::string LevelGenerator::JoinTable(const std::vector<GeneratedLevel>& p_levels) {
    std::string text;
    for (std::size_t i = 0; i < p_levels.size(); ++i) {
        if (i > 0) text += '\n';
        text += p_levels[i].line;
    }
    return text;
}

// Interpolates in a straight line between the anchors around the level: level 8 lies between 6 and
// 10 and gets 1.75 + 0.30 * 2 / 4 = 1.90. Outside the anchors the value stays flat.
double LevelGenerator::RampDifficulty(int p_level) {
    // Anchors of the ramp on the rating's scale. Each new colour count starts a little below where
    // the previous one ended, so a step up in colours is not also a step up in traps.
    struct Anchor {
        int level;
        double difficulty;
    };
    // Levels must rise, because the search takes the first anchor at or above the level. The
    // breaks after 5, 10, 17, 26, 37 and 50 match the colour steps in DefaultPlan; change both
    // together.
    static constexpr Anchor kAnchors[] = {
        {3, 1.35},  {5, 1.5},   {6, 1.75},  {10, 2.05}, {11, 2.15}, {17, 2.8}, {18, 2.7},
        {26, 3.6},  {27, 3.4},  {37, 4.7},  {38, 4.3},  {50, 6.0},  {51, 5.6}, {100, 10.0},
    };
    if (p_level <= kAnchors[0].level) return kAnchors[0].difficulty;
    for (std::size_t i = 1; i < std::size(kAnchors); ++i) {
        const Anchor& a = kAnchors[i - 1];
        const Anchor& b = kAnchors[i];
        if (p_level <= b.level) {
            return a.difficulty + (b.difficulty - a.difficulty) * (p_level - a.level) / (b.level - a.level);
        }
    }
    return kAnchors[std::size(kAnchors) - 1].difficulty;
}

std::vector<LevelPlanEntry> LevelGenerator::DefaultPlan(int p_levelCount) {
    auto colorsAt = [](int level) {
        if (level <= 5) return 3;
        if (level <= 10) return 4;
        if (level <= 17) return 5;
        if (level <= 26) return 6;
        if (level <= 37) return 7;
        if (level <= 50) return 8;
        return 9;
    };
    std::vector<LevelPlanEntry> plan;
    for (int level = 1; level <= p_levelCount; ++level) {
        LevelPlanEntry entry;
        entry.level = level;
        entry.hiddenColors = IsHiddenColorLevel(level);
        if (level == 1) {
            // Lifting the left flask and pouring it into the right one completes the level.
            entry.fixedLine = "1,11,11";
            plan.push_back(entry);
            continue;
        }
        if (level == 2) {
            // Two colours, two empty flasks: full flasks and the other colour refuse a pour.
            entry.fixedLine = "2,1212,2121,0,0";
            plan.push_back(entry);
            continue;
        }
        const int colors = colorsAt(level);
        // The breather and hidden-colour factors below can both apply to this value, giving 0.7 *
        // 0.85 = 0.595 of the ramp.
        entry.targetDifficulty = RampDifficulty(level);
        if (colors < 8) {
            entry.shapes = {{colors, 2, 0, 2}};
        } else if (colors == 8) {
            entry.shapes = {{8, 2, 0, 1}, {8, 1, 1, 1}};
        } else if (level <= 80) {
            entry.shapes = {{9, 2, 0, 1}, {9, 1, 1, 1}};
        } else {
            // The last stretch mixes harder: no two neighbouring parts of one colour.
            entry.shapes = {{9, 2, 0, 0}, {9, 1, 1, 0}};
        }
        // A breather every seventh level: one colour fewer, or past fifty the nine colours with
        // room to spare in part-filled flasks.
        if (level % 7 == 0 && level > 7) {
            entry.breather = true;
            entry.targetDifficulty *= 0.7;
            if (colors < 9) entry.shapes = {{std::max(3, colors - 1), 2, 0, 2}};
            else entry.shapes = {{8, 2, 0, 1}, {9, 1, 2, 1}, {9, 2, 2, 2}};
        }
        // Hidden colours make every choice a guess: those levels sit a step below the ramp.
        if (entry.hiddenColors) entry.targetDifficulty *= 0.85;
        plan.push_back(entry);
    }
    return plan;
}

// When the fixed line does not parse, the plan has no shapes or no board is accepted, the result
// holds only the plan, with an empty line and a default rating. GenerateTable still keeps such a
// level in its place.
GeneratedLevel LevelGenerator::Generate(const LevelPlanEntry& p_plan) const {
    GeneratedLevel result;
    result.plan = p_plan;
    // The default rating options, so that the checker rates a shipped level exactly as here.
    const RatingOptions rating;

    if (!p_plan.fixedLine.empty()) {
        std::vector<FlaskData> flasks;
        if (!LevelLineParser::ParseLine(p_plan.fixedLine, p_plan.level - 1, DigitMapping, flasks).ok) return result;
        result.flasks = flasks;
        result.rating = RateLevel(flasks, rating);
        result.line = EncodeLine(p_plan.level, flasks);
        return result;
    }

    if (p_plan.shapes.empty()) return result;

    struct Candidate {
        std::vector<FlaskData> flasks;
        LevelRating rating;
        bool usable = false;
    };
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
    const int batch = static_cast<int>(workers) * 2;
    std::vector<Candidate> accepted;
    const int maxAttempts = 4000 * std::max(1, p_plan.candidates);
    for (int first = 0; first < maxAttempts && static_cast<int>(accepted.size()) < p_plan.candidates; first += batch) {
        std::vector<Candidate> round(static_cast<std::size_t>(batch));
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                for (int k = static_cast<int>(w); k < batch; k += static_cast<int>(workers)) {
                    // Level in the upper half and attempt in the lower make a distinct input for
                    // each pair. The cast through uint32 keeps a negative _seed from being
                    // sign-extended. The worker number plays no part, so an attempt deals the same
                    // board on any thread.
                    const std::uint64_t seed = Mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(_seed))) ^
                                               Mix((static_cast<std::uint64_t>(p_plan.level) << 32U) +
                                                   static_cast<std::uint64_t>(first + k));
                    Candidate& c = round[static_cast<std::size_t>(k)];
                    const LevelShape& shape = p_plan.shapes[static_cast<std::size_t>(first + k) % p_plan.shapes.size()];
                    c.flasks = DealBoard(shape, seed);
                    if (!IsWellMixed(c.flasks, shape)) continue;
                    c.rating = RateLevel(c.flasks, rating);
                    c.usable = c.rating.status == SolveStatus::Solved && c.rating.solutionLength >= shape.colors + 2;
                }
            });
        }
        // The threads hold references to locals of this loop and write into round, so they must
        // end before it is read.
        for (std::thread& t : threads) t.join();
        for (Candidate& c : round) {
            // Taken in attempt order, not order of finishing; surplus boards of the last batch are
            // dropped.
            if (c.usable && static_cast<int>(accepted.size()) < p_plan.candidates) accepted.push_back(std::move(c));
        }
    }
    if (accepted.empty()) return result;
    std::size_t index = 0;
    for (std::size_t i = 1; i < accepted.size(); ++i) {
        // Strictly nearer, so a tie keeps the earlier attempt.
        if (std::abs(accepted[i].rating.difficulty - p_plan.targetDifficulty) <
            std::abs(accepted[index].rating.difficulty - p_plan.targetDifficulty)) {
            index = i;
        }
    }
    result.flasks = accepted[index].flasks;
    result.rating = accepted[index].rating;
    result.line = EncodeLine(p_plan.level, result.flasks);
    return result;
}

std::vector<GeneratedLevel> LevelGenerator::GenerateTable(const std::vector<LevelPlanEntry>& p_plan) const {
    std::vector<GeneratedLevel> table;
    table.reserve(p_plan.size());
    for (const LevelPlanEntry& entry : p_plan) table.push_back(Generate(entry));
    return table;
}

}  // namespace LevelTools
