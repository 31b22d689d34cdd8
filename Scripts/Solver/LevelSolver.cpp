/*
 * Finds pours that complete a packed board and can replay a list of pours under the game's own
 * rule. Solve checks and packs the board, then a Search keeps popping the open state of lowest
 * cost and expanding it, until a child has estimate 0, no open state is left, the limit is reached
 * or the cancel flag is up. States sit in flat arrays indexed by node number, with a hash table
 * over them to recognise repeats. Since the search sorts the flasks, MovesTo replays the path on
 * the board as given to recover the caller's indices.
 */
#include "Scripts/Solver/LevelSolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "Platform/Core/Text.h"
#include "Scripts/Solver/PackedFlask.h"

namespace LevelTools {
namespace {

using Platform::Format;

// Stands both for the start state's missing parent, where MovesTo stops walking, and for a lookup
// in Find that met a free slot.
constexpr std::uint32_t kNoParent = 0xFFFFFFFFU;

// The estimate of pours left: (runs - colours) + (colours at no flask's bottom), which is the
// number of runs less the number of different bottom colours. 0 exactly when all are completed.
int Estimate(const PackedFlask* flasks, int count, const FlaskFacts* facts) {
    // Flasks 1,1,2,2 and 2,2,1,1 (bottom first) plus an empty one hold 4 runs over 2 bottom
    // colours, so the estimate is 2; the shortest solution takes 3 pours.
    int blocks = 0;
    std::uint32_t bottoms = 0;
    for (int i = 0; i < count; ++i) {
        const FlaskFacts& f = facts[flasks[i]];
        blocks += f.blocks;
        bottoms |= 1U << f.bottom;
    }
    // Empty flasks set bit 0, which is no colour and must not lower the estimate.
    return blocks - std::popcount(bottoms & ~1U);
}

// Sorts ascending in place. A pour changes only two flasks, so the array Expand passes is nearly
// in order. Values past count are not touched, which keeps the zero padding at the end.
void InsertionSort(PackedFlask* values, int count) {
    for (int i = 1; i < count; ++i) {
        const PackedFlask v = values[i];
        int j = i - 1;
        while (j >= 0 && values[j] > v) {
            values[j + 1] = values[j];
            --j;
        }
        values[j + 1] = v;
    }
}

// Every state reached, with its parent and the pour that led to it, plus the open list.
class Search {
public:
    // The stride rounds the flask count up to a multiple of four, 5 to 8 for example, so that Hash
    // can read four flasks as one 64-bit word. The padding is zero in each stored state, so equal
    // boards still hash and compare equal.
    Search(int flaskCount, const SolveOptions& options)
        : _count(flaskCount), _stride((flaskCount + 3) & ~3), _options(options), _facts(AllFacts()) {
        // The size must stay a power of two, because _mask (size - 1) stands in for a modulo when
        // probing.
        _table.assign(1U << 12U, 0);
        _mask = _table.size() - 1;
    }

    // The search begins from a sorted copy, while start keeps the caller's order for MovesTo. The
    // board must not be solved yet: a goal is looked for only among the children that Expand
    // makes, not in the start itself.
    SolveResult Run(const std::vector<PackedFlask>& start) {
        SolveResult result;
        std::array<PackedFlask, kMaxSolverFlasks> scratch{};
        std::copy(start.begin(), start.end(), scratch.begin());
        InsertionSort(scratch.data(), _count);
        const int h0 = Estimate(scratch.data(), _count, _facts);
        Insert(scratch.data(), kNoParent, 0, 0, h0);

        std::optional<std::uint32_t> goal;
        while (!goal) {
            // The options hold just a pointer to the flag, so the flag must outlive the run.
            // Relaxed order is enough because no other data is read on the strength of it.
            if (_options.cancel && _options.cancel->load(std::memory_order_relaxed)) {
                result.status = SolveStatus::Cancelled;
                break;
            }
            const std::optional<std::uint32_t> next = Pop();
            // With no open state left, status keeps its default and becomes Unsolvable below.
            if (!next) break;
            goal = Expand(*next);
            // Tested after a whole expansion, so the count can end above maxStates, and a goal
            // found in that expansion still counts as solved.
            if (_depth.size() >= _options.maxStates && !goal) {
                result.status = SolveStatus::StateLimit;
                break;
            }
        }
        result.statesSearched = _depth.size();
        result.statesExpanded = _expandedCount;
        if (goal) {
            result.status = SolveStatus::Solved;
            // With weight 1 the popped node's g + h is at most the shortest total, and its h is at
            // least 1, so a goal child at depth g + 1 cannot be beaten even though it was never
            // popped itself. A larger weight loses that bound.
            result.shortest = _options.heuristicWeight <= 1;
            result.moves = MovesTo(*goal, start);
        } else if (result.status != SolveStatus::StateLimit && result.status != SolveStatus::Cancelled) {
            result.status = SolveStatus::Unsolvable;
        }
        return result;
    }

private:
    // The pointer holds only until Insert adds a state, which may reallocate _states.
    const PackedFlask* StateAt(std::uint32_t node) const { return _states.data() + static_cast<std::size_t>(node) * _stride; }

    // The stride must be a multiple of four, or the last read would pass the end of the state. The
    // shift carries high bits down, which matters because the table index is taken from the low
    // ones.
    static std::uint64_t Hash(const PackedFlask* values, int stride) {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL;
        for (int i = 0; i < stride; i += 4) {
            std::uint64_t word = 0;
            std::memcpy(&word, values + i, sizeof word);
            h ^= word;
            h *= 0xFF51AFD7ED558CCDULL;
            h ^= h >> 29U;
        }
        return h;
    }

    // The node holding this state, or kNoParent; p_slot receives where a new one would go.
    std::uint32_t Find(const PackedFlask* values, std::uint64_t hash, std::size_t& slot) const {
        // Linear probing ends because Insert keeps the table at most half full, so there is a free
        // slot to meet. Entries hold node + 1, which leaves 0 to mean free.
        slot = hash & _mask;
        while (_table[slot] != 0) {
            const std::uint32_t node = _table[slot] - 1;
            if (std::memcmp(StateAt(node), values, sizeof(PackedFlask) * static_cast<std::size_t>(_stride)) == 0) return node;
            slot = (slot + 1) & _mask;
        }
        return kNoParent;
    }

    // Doubles the table and places each entry again, since the wider mask gives other slots.
    // Hashes are not stored, so they are recomputed from the states; the entries are all different
    // and need no comparison.
    void Grow() {
        std::vector<std::uint32_t> old(_table.size() * 2, 0);
        old.swap(_table);
        _mask = _table.size() - 1;
        for (std::uint32_t entry : old) {
            if (entry == 0) continue;
            std::size_t slot = Hash(StateAt(entry - 1), _stride) & _mask;
            while (_table[slot] != 0) slot = (slot + 1) & _mask;
            _table[slot] = entry;
        }
    }

    void Push(std::uint32_t node, int g, int h) {
        // The cost picks the bucket: g = 4 and h = 3 give 7 with weight 1 and 13 with weight 3.
        // Above weight 1 a child can cost less than its parent, so _lowestOpen may have to move
        // back down.
        const auto f = static_cast<std::size_t>(g + _options.heuristicWeight * h);
        if (f >= _open.size()) _open.resize(f + 1);
        _open[f].push_back(node);
        _lowestOpen = std::min(_lowestOpen, f);
    }

    // Takes the newest entry of the cheapest bucket that has a current one, so ties go to the
    // state pushed last.
    std::optional<std::uint32_t> Pop() {
        while (_lowestOpen < _open.size()) {
            std::vector<std::uint32_t>& bucket = _open[_lowestOpen];
            while (!bucket.empty()) {
                const std::uint32_t node = bucket.back();
                bucket.pop_back();
                // Stale entries: the node was expanded already or reached again by a shorter path.
                if (_expanded[node]) continue;
                // Insert pushes an improved node again without removing the old entry. With weight
                // 1 and h = 2, a node improved from depth 9 to 7 still has an entry in bucket 11
                // but now belongs in 9, so the one in 11 is passed over.
                const auto f = static_cast<std::size_t>(_depth[node] + _options.heuristicWeight * _estimate[node]);
                if (f != _lowestOpen) continue;
                return node;
            }
            ++_lowestOpen;
        }
        return std::nullopt;
    }

    // Adds or improves a state; returns its node.
    std::uint32_t Insert(const PackedFlask* values, std::uint32_t parent, std::uint16_t move, int g, int h) {
        const std::uint64_t hash = Hash(values, _stride);
        std::size_t slot = 0;
        const std::uint32_t existing = Find(values, hash, slot);
        if (existing != kNoParent) {
            // Expanded nodes are not reopened. With weight 1 they already have their shortest
            // depth, because the estimate is consistent; with a larger weight a longer path may
            // remain, which is still a valid one.
            if (!_expanded[existing] && g < _depth[existing]) {
                _depth[existing] = static_cast<std::uint16_t>(g);
                _parent[existing] = parent;
                _move[existing] = move;
                Push(existing, g, h);
            }
            return existing;
        }
        // The per-node arrays grow together, so one number indexes them all. values must not point
        // into _states, which the insert may reallocate.
        const auto node = static_cast<std::uint32_t>(_depth.size());
        _states.insert(_states.end(), values, values + _stride);
        _parent.push_back(parent);
        _move.push_back(move);
        _depth.push_back(static_cast<std::uint16_t>(g));
        _estimate.push_back(static_cast<std::uint8_t>(h));
        _expanded.push_back(false);
        // The slot is valid only for the present table, and Grow reads each entry's state, so both
        // must be in place before growing. The 2049th state is the first to double the initial
        // 4096 slots.
        _table[slot] = node + 1;
        if (_depth.size() * 2 > _table.size()) Grow();
        Push(node, g, h);
        return node;
    }

    // Inserts the result of each distinct useful pour. Returns at the first child with estimate 0,
    // leaving the other pours untried, or nullopt when no child is a goal.
    std::optional<std::uint32_t> Expand(std::uint32_t node) {
        _expanded[node] = true;
        ++_expandedCount;
        const int g = _depth[node] + 1;
        std::array<PackedFlask, kMaxSolverFlasks> parentState{};
        // Works on a copy, since Insert below may move _states in memory.
        std::memcpy(parentState.data(), StateAt(node), sizeof(PackedFlask) * static_cast<std::size_t>(_stride));
        std::array<PackedFlask, kMaxSolverFlasks> next{};

        for (int i = 0; i < _count; ++i) {
            const PackedFlask source = parentState[static_cast<std::size_t>(i)];
            const FlaskFacts& s = _facts[source];
            if (s.top == 0 || s.completed) continue;
            // Sorting puts equal flasks side by side, so a look at the neighbour finds every
            // duplicate source.
            if (i > 0 && parentState[static_cast<std::size_t>(i - 1)] == source) continue;
            const bool sourceIsOneColor = s.run == s.filled;
            int lastReceiver = -1;
            for (int j = 0; j < _count; ++j) {
                if (j == i) continue;
                const PackedFlask receiver = parentState[static_cast<std::size_t>(j)];
                // The same for receivers, but the source's own position is skipped first, so its
                // twin can still receive: two flasks of 1,1 may join. lastReceiver starts at -1
                // because 0 is a real value, the empty flask.
                if (static_cast<int>(receiver) == lastReceiver) continue;
                lastReceiver = receiver;
                const FlaskFacts& r = _facts[receiver];
                // Moving a lone 1,1 into an empty flask only swaps the two, which sorts back to
                // the same state.
                if (r.top == 0 && sourceIsOneColor) continue;
                const int amount = PourAmount(source, receiver);
                if (amount <= 0) continue;

                next = parentState;
                PackedFlask newSource = source;
                PackedFlask newReceiver = receiver;
                ApplyPackedPour(newSource, newReceiver, amount);
                next[static_cast<std::size_t>(i)] = newSource;
                next[static_cast<std::size_t>(j)] = newReceiver;
                InsertionSort(next.data(), _count);
                const int h = Estimate(next.data(), _count, _facts);
                // Both are positions in the parent's sorted array, not in the caller's board. They
                // are below 24 and take a byte each: 3 to 7 is stored as 0x0307.
                const auto move = static_cast<std::uint16_t>((i << 8) | j);
                const std::uint32_t child = Insert(next.data(), node, move, g, h);
                if (h == 0) return child;
            }
        }
        return std::nullopt;
    }

    std::vector<SolverMove> MovesTo(std::uint32_t goal, const std::vector<PackedFlask>& start) const {
        std::vector<std::uint32_t> path;
        // The start has no parent and is left out, so path holds one node per pour.
        for (std::uint32_t node = goal; _parent[node] != kNoParent; node = _parent[node]) path.push_back(node);
        std::reverse(path.begin(), path.end());

        std::vector<PackedFlask> board = start;
        std::vector<SolverMove> moves;
        moves.reserve(path.size());
        for (std::uint32_t node : path) {
            const PackedFlask* parentState = StateAt(_parent[node]);
            // board holds the same flasks as this parent state, only in the caller's order, so a
            // search by contents finds both; among equal flasks the first one serves.
            const PackedFlask sourceValue = parentState[_move[node] >> 8U];
            const PackedFlask receiverValue = parentState[_move[node] & 0xFFU];
            SolverMove move;
            for (int k = 0; k < _count && move.from < 0; ++k) {
                if (board[static_cast<std::size_t>(k)] == sourceValue) move.from = k;
            }
            for (int k = 0; k < _count && move.to < 0; ++k) {
                // Source and receiver may have equal contents, so the source's index has to be
                // left out.
                if (k != move.from && board[static_cast<std::size_t>(k)] == receiverValue) move.to = k;
            }
            PackedFlask& from = board[static_cast<std::size_t>(move.from)];
            PackedFlask& to = board[static_cast<std::size_t>(move.to)];
            ApplyPackedPour(from, to, PourAmount(from, to));
            moves.push_back(move);
        }
        return moves;
    }

    int _count;
    int _stride;
    SolveOptions _options;
    const FlaskFacts* _facts;

    std::vector<PackedFlask> _states;
    std::vector<std::uint32_t> _parent;
    std::vector<std::uint16_t> _move;
    std::vector<std::uint16_t> _depth;
    // A byte is enough: 24 flasks of four slots have at most 96 runs.
    std::vector<std::uint8_t> _estimate;
    std::vector<bool> _expanded;
    std::size_t _expandedCount = 0;

    std::vector<std::uint32_t> _table;
    std::size_t _mask = 0;
    std::vector<std::vector<std::uint32_t>> _open;
    std::size_t _lowestOpen = 0;
};

// Index 0, the empty slot, is not marked, so only real colours are counted.
int CountColors(const std::vector<FlaskData>& flasks) {
    std::array<bool, kFillColorCount + 1> seen{};
    for (const FlaskData& flask : flasks) {
        for (E_FillColor c : flask.fill) {
            const auto index = static_cast<std::size_t>(c);
            if (index > 0 && index <= static_cast<std::size_t>(kFillColorCount)) seen[index] = true;
        }
    }
    return static_cast<int>(std::count(seen.begin(), seen.end(), true));
}

}  // namespace

std::string_view EnumName(SolveStatus p_status) {
    switch (p_status) {
        case SolveStatus::Solved: return "solved";
        case SolveStatus::Unsolvable: return "unsolvable";
        case SolveStatus::StateLimit: return "state limit";
        case SolveStatus::AlreadySolved: return "already solved";
        case SolveStatus::Invalid: return "invalid";
        case SolveStatus::Cancelled: return "cancelled";
    }
    return "unknown";
}

std::string LevelSolver::Validate(const std::vector<FlaskData>& p_flasks) {
    if (p_flasks.empty()) return "no flasks";
    if (p_flasks.size() > static_cast<std::size_t>(kMaxSolverFlasks)) {
        return Format("{0} flasks, the solver takes at most {1}", p_flasks.size(), kMaxSolverFlasks);
    }
    std::array<int, kFillColorCount + 1> counts{};
    for (std::size_t i = 0; i < p_flasks.size(); ++i) {
        // Packing comes first because it proves the colours are in range, which keeps the index
        // into counts below inside the array.
        const std::optional<PackedFlask> packed = Pack(p_flasks[i]);
        if (!packed) {
            return Format("flask {0} has {1} slots or a colour outside 0..12; four slots of 0..12 are needed", i,
                          p_flasks[i].Capacity());
        }
        if (!Facts(*packed).valid) return Format("flask {0} has an empty slot below a filled one", i);
        for (E_FillColor c : p_flasks[i].fill) ++counts[static_cast<std::size_t>(c)];
    }
    for (int c = 1; c <= kFillColorCount; ++c) {
        const int count = counts[static_cast<std::size_t>(c)];
        // The search relies on this: estimate 0 means one run per colour, and that run fills its
        // flask only if the colour has exactly four parts.
        if (count != 0 && count != kPackedCapacity) {
            return Format("colour {0} fills {1} slots instead of {2}", static_cast<E_FillColor>(c), count, kPackedCapacity);
        }
    }
    if (CountColors(p_flasks) == 0) return "no liquid";
    return {};
}

int LevelSolver::EstimateMovesLeft(const std::vector<FlaskData>& p_flasks) {
    std::vector<PackedFlask> packed;
    // A flask that cannot be packed counts as empty here instead of failing the call.
    for (const FlaskData& flask : p_flasks) packed.push_back(Pack(flask).value_or(0));
    return Estimate(packed.data(), static_cast<int>(packed.size()), AllFacts());
}

SolveResult LevelSolver::Solve(const std::vector<FlaskData>& p_flasks, const SolveOptions& p_options) {
    SolveResult result;
    result.problem = Validate(p_flasks);
    // status is still Invalid, its default.
    if (!result.problem.empty()) return result;
    std::vector<PackedFlask> start;
    start.reserve(p_flasks.size());
    // Validate has already packed each flask, so Pack has a value here.
    for (const FlaskData& flask : p_flasks) start.push_back(*Pack(flask));
    if (Estimate(start.data(), static_cast<int>(start.size()), AllFacts()) == 0) {
        result.status = SolveStatus::AlreadySolved;
        result.statesSearched = 1;
        return result;
    }
    SolveOptions options = p_options;
    // A negative weight could make the cost negative, which Push would turn into a huge bucket
    // index.
    options.heuristicWeight = std::max(options.heuristicWeight, 1);
    options.maxStates = std::max<std::size_t>(options.maxStates, 1);
    Search search(static_cast<int>(start.size()), options);
    return search.Run(start);
}

SolveResult LevelSolver::SolveBest(const std::vector<FlaskData>& p_flasks, std::size_t p_shortestBudget,
                                   std::size_t p_maxStates) {
    // Any outcome but StateLimit is final, an unsolvable board included. Otherwise a weighted
    // search starts afresh, and the counts are added up, so a state reached by both searches
    // counts twice.
    SolveResult shortest = Solve(p_flasks, {p_shortestBudget, 1});
    if (shortest.status != SolveStatus::StateLimit) return shortest;
    SolveResult weighted = Solve(p_flasks, {p_maxStates, 3});
    weighted.statesSearched += shortest.statesSearched;
    weighted.statesExpanded += shortest.statesExpanded;
    return weighted;
}

SolverMove LevelSolver::Hint(const std::vector<FlaskData>& p_flasks) {
    // Searches on the calling thread until it has an answer, with lower limits than SolveBest's
    // defaults.
    const SolveResult result = SolveBest(p_flasks, 100'000, 2'000'000);
    if (result.status != SolveStatus::Solved || result.moves.empty()) return {};
    return result.moves.front();
}

bool LevelSolver::ReplayWins(std::vector<FlaskData> p_flasks, const std::vector<SolverMove>& p_moves) {
    int filled = 0;
    int completed = 0;
    for (const FlaskData& flask : p_flasks) {
        filled += flask.FilledAmount();
        if (flask.IsCompleted()) ++completed;
    }
    // The first flask's capacity stands for all: 12 parts in flasks of 4 need 3 completed flasks,
    // and a remainder means the level cannot be completed.
    if (p_flasks.empty() || p_flasks.front().Capacity() == 0 || filled % p_flasks.front().Capacity() != 0) return false;
    const int needed = filled / p_flasks.front().Capacity();
    const auto count = static_cast<int>(p_flasks.size());
    for (std::size_t k = 0; k < p_moves.size(); ++k) {
        const SolverMove m = p_moves[k];
        if (m.from < 0 || m.to < 0 || m.from >= count || m.to >= count || m.from == m.to) return false;
        FlaskData& source = p_flasks[static_cast<std::size_t>(m.from)];
        FlaskData& receiver = p_flasks[static_cast<std::size_t>(m.to)];
        const std::optional<PourMove> pour = PlanPour(source, false, receiver, false);
        if (!pour) return false;
        bool won = false;
        ApplyPour(source, receiver, *pour, [&] {
            // Flasks completed before the first move are already in the count, so only newly
            // completed receivers add to it.
            if (receiver.IsCompleted() && ++completed >= needed) won = true;
        });
        // A win before the last move also fails: winning on pour 5 of 6 returns false.
        if (won) return k + 1 == p_moves.size();
    }
    return false;
}

}  // namespace LevelTools
