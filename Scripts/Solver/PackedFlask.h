// Flask contents packed into 16 bits for the level solver: four slots of 4 bits, bottom slot in
// the low bits, colour 0 empty. Every fact the pour rule asks of a flask is looked up in one table
// built from FlaskData itself, so the solver answers exactly as the game does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "Scripts/FlaskData.h"

namespace LevelTools {

using PackedFlask = std::uint16_t;

inline constexpr int kPackedCapacity = 4;
inline constexpr int kBitsPerSlot = 4;

struct FlaskFacts {
    std::uint8_t top = 0;        // ColorOnTop
    std::uint8_t run = 0;        // AmountOfSameColorOnTop
    std::uint8_t filled = 0;     // FilledAmount
    std::uint8_t emptyOnTop = 0; // EmptySpacesOnTop
    std::uint8_t blocks = 0;     // maximal runs of one colour
    std::uint8_t bottom = 0;     // colour of the bottom slot
    bool full = false;
    bool completed = false;
    bool valid = false;          // colours 0..12 and no empty slot below a filled one
};

const FlaskFacts& Facts(PackedFlask p_flask);
// The whole table, indexed by packed flask, for loops that look up millions of flasks.
const FlaskFacts* AllFacts();

// nullopt when the flask does not have exactly four slots or holds a colour outside 0..12.
std::optional<PackedFlask> Pack(const FlaskData& p_flask);
FlaskData Unpack(PackedFlask p_flask);

inline int SlotColor(PackedFlask p_flask, int p_slot) {
    return (p_flask >> (p_slot * kBitsPerSlot)) & 0xF;
}

// The pour rule on packed flasks (neither flask pouring). Returns the number of parts that move,
// 0 when the rule refuses. Valid flasks only.
inline int PourAmount(PackedFlask p_source, PackedFlask p_receiver) {
    const FlaskFacts& s = Facts(p_source);
    const FlaskFacts& r = Facts(p_receiver);
    if (s.top == 0 || r.full || r.completed) return 0;
    if (r.top != 0 && r.top != s.top) return 0;
    return s.run < r.emptyOnTop ? s.run : r.emptyOnTop;
}

// Applies a pour of p_amount parts (from PourAmount) to both packed flasks.
inline void ApplyPackedPour(PackedFlask& p_source, PackedFlask& p_receiver, int p_amount) {
    const FlaskFacts& s = Facts(p_source);
    const FlaskFacts& r = Facts(p_receiver);
    const unsigned color = s.top;
    unsigned add = 0;
    for (int k = 0; k < p_amount; ++k) add |= color << ((r.filled + k) * kBitsPerSlot);
    const unsigned keepBits = static_cast<unsigned>(s.filled - p_amount) * kBitsPerSlot;
    const unsigned keepMask = (1U << keepBits) - 1U;
    p_receiver = static_cast<PackedFlask>(p_receiver | add);
    p_source = static_cast<PackedFlask>(p_source & keepMask);
}

}  // namespace LevelTools
