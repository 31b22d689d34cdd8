/*
 * Converts flasks to and from their 16-bit form and answers questions about them from a table with
 * one entry per possible 16-bit value. ComputeFacts fills an entry by unpacking the value into a
 * FlaskData and asking it, so the first lookup pays for all 65,536 entries and later ones only
 * index.
 */
#include "Scripts/Solver/PackedFlask.h"

#include <memory>
#include <vector>

namespace LevelTools {
namespace {

FlaskFacts ComputeFacts(PackedFlask packed) {
    FlaskFacts facts;
    std::vector<E_FillColor> slots(kPackedCapacity);
    bool seenEmpty = false;
    facts.valid = true;
    for (int s = 0; s < kPackedCapacity; ++s) {
        const int color = SlotColor(packed, s);
        if (color > kFillColorCount) facts.valid = false;
        // Slots run from the bottom up, so a colour after an empty slot is floating and makes the
        // value invalid.
        if (color == 0) seenEmpty = true;
        else if (seenEmpty) facts.valid = false;
        slots[static_cast<std::size_t>(s)] = static_cast<E_FillColor>(color);
    }
    const FlaskData flask(slots);
    facts.top = static_cast<std::uint8_t>(flask.ColorOnTop());
    facts.run = static_cast<std::uint8_t>(flask.AmountOfSameColorOnTop());
    facts.filled = static_cast<std::uint8_t>(flask.FilledAmount());
    facts.emptyOnTop = static_cast<std::uint8_t>(flask.EmptySpacesOnTop());
    facts.full = flask.IsFull();
    facts.completed = flask.IsCompleted();
    facts.bottom = static_cast<std::uint8_t>(SlotColor(packed, 0));
    int previous = 0;
    for (int s = 0; s < kPackedCapacity; ++s) {
        const int color = SlotColor(packed, s);
        // Slots 1,1,2,0 count 2 runs: the colour changes at the first and third slot, and the
        // empty one adds none.
        if (color != 0 && color != previous) ++facts.blocks;
        previous = color;
    }
    return facts;
}

struct FactsTable {
    std::unique_ptr<FlaskFacts[]> entries = std::make_unique<FlaskFacts[]>(1U << 16U);
    FactsTable() {
        for (unsigned i = 0; i < (1U << 16U); ++i) entries[i] = ComputeFacts(static_cast<PackedFlask>(i));
    }
};

const FactsTable& Table() {
    // Built on first use; the language makes this initialisation happen once even if several
    // threads arrive together.
    static const FactsTable table;
    return table;
}

}  // namespace

const FlaskFacts& Facts(PackedFlask p_flask) { return Table().entries[p_flask]; }

const FlaskFacts* AllFacts() { return Table().entries.get(); }

std::optional<PackedFlask> Pack(const FlaskData& p_flask) {
    if (p_flask.Capacity() != kPackedCapacity) return std::nullopt;
    unsigned packed = 0;
    for (int s = 0; s < kPackedCapacity; ++s) {
        const auto color = static_cast<int>(p_flask.fill[static_cast<std::size_t>(s)]);
        if (color < 0 || color > kFillColorCount) return std::nullopt;
        // Slots 1,1,2,0 become 0x0211, the bottom slot in the lowest digit.
        packed |= static_cast<unsigned>(color) << (s * kBitsPerSlot);
    }
    return static_cast<PackedFlask>(packed);
}

FlaskData Unpack(PackedFlask p_flask) {
    std::vector<E_FillColor> slots(kPackedCapacity);
    for (int s = 0; s < kPackedCapacity; ++s) slots[static_cast<std::size_t>(s)] = static_cast<E_FillColor>(SlotColor(p_flask, s));
    return FlaskData(slots);
}

}  // namespace LevelTools
