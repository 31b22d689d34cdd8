/*
 * Treats a flask as a vector of colour slots, answers questions about it by scanning the slots,
 * and turns the answers into a pour between two flasks. PlanPour reads both flasks and returns a
 * PourMove without changing either; ApplyPour then writes that move with FillWith and
 * RemoveTopColor. Nothing is cached, so answers reflect the slots at the time of the call, and a
 * planned move holds only until one of its flasks changes.
 */
#include "Scripts/FlaskData.h"

#include <algorithm>

#include "Platform/Core/Assert.h"

std::string_view EnumName(E_FillColor p_color) {
    switch (p_color) {
        case E_FillColor::none: return "none";
        case E_FillColor::pink: return "pink";
        case E_FillColor::skyBlue: return "skyBlue";
        case E_FillColor::yellow: return "yellow";
        case E_FillColor::darkGreen: return "darkGreen";
        case E_FillColor::orange: return "orange";
        case E_FillColor::magenta: return "magenta";
        case E_FillColor::purple: return "purple";
        case E_FillColor::yellowEgg: return "yellowEgg";
        case E_FillColor::marineBlue: return "marineBlue";
        case E_FillColor::lightGreen: return "lightGreen";
        case E_FillColor::greenBlued: return "greenBlued";
        case E_FillColor::red: return "red";
    }
    // Reached only by a value outside the enumerators, such as one cast from the integer 13.
    return "unknown";
}

FlaskData::FlaskData(const std::vector<E_FillColor>& p_fill) {
    fill.reserve(p_fill.size());
    for (E_FillColor color : p_fill) fill.push_back(color);
}

// One empty slot at any height makes the flask not full. With no slots at all the search ends at
// once and the answer is true, so a flask of capacity 0 counts as full and PlanPour refuses it as
// a receiver.
bool FlaskData::IsFull() const {
    return std::find(fill.begin(), fill.end(), E_FillColor::none) == fill.end();
}

bool FlaskData::IsCompleted() const {
    if (!IsFull()) return false;
    return std::all_of(fill.begin(), fill.end(), [&](E_FillColor c) { return c == fill.front(); });
}

E_FillColor FlaskData::ColorOnTop() const {
    for (auto it = fill.rbegin(); it != fill.rend(); ++it) {
        if (*it != E_FillColor::none) return *it;
    }
    return E_FillColor::none;
}

// Stops at the first filled slot, so a gap lower down is not counted: none, pink, none (bottom
// first) gives 1, and FilledAmount then gives 3 - 1 = 2.
int FlaskData::EmptySpacesOnTop() const {
    int count = 0;
    for (auto it = fill.rbegin(); it != fill.rend() && *it == E_FillColor::none; ++it) ++count;
    return count;
}

int FlaskData::FilledAmount() const { return Capacity() - EmptySpacesOnTop(); }

int FlaskData::AmountOfSameColorOnTop() const {
    // Empty slots are skipped wherever they lie, as RemoveTopColor skips them, so that the run
    // counted here is exactly the run that RemoveTopColor can empty.
    E_FillColor runColor = E_FillColor::none;
    int count = 0;
    for (auto it = fill.rbegin(); it != fill.rend(); ++it) {
        if (*it == E_FillColor::none) continue;
        if (runColor != E_FillColor::none && *it != runColor) break;
        runColor = *it;
        ++count;
    }
    return count;
}

void FlaskData::RemoveTopColor(int p_maxPartsToRemove) {
    DECANT_ASSERT(p_maxPartsToRemove >= 1,
                  "RemoveTopColor: pass at least 1 part (a pour of 0 parts must be refused by PlanPour)");
    E_FillColor runColor = E_FillColor::none;
    // The index is signed so that the loop can end below slot 0. With a limit of 2, pink, red,
    // red, red becomes pink, red, none, none.
    for (int i = Capacity() - 1; i >= 0; --i) {
        E_FillColor& slot = fill[static_cast<std::size_t>(i)];
        if (slot == E_FillColor::none) continue;
        if (runColor != E_FillColor::none && slot != runColor) return;
        runColor = slot;
        slot = E_FillColor::none;
        if (--p_maxPartsToRemove == 0) return;
    }
}

void FlaskData::FillWith(E_FillColor p_fillColor, int p_amount) {
    // The slot just above the highest filled one. For pink under three empty slots, start is 4 - 3
    // = 1, and an amount of 2 writes slots 1 and 2.
    const int start = Capacity() - EmptySpacesOnTop();
    DECANT_ASSERT(p_amount <= EmptySpacesOnTop(), "FillWith: p_amount must not exceed EmptySpacesOnTop");
    // Never write past the mouth, even when a caller breaks the contract in a release build.
    const int end = std::min(start + p_amount, Capacity());
    for (int i = start; i < end; ++i) fill[static_cast<std::size_t>(i)] = p_fillColor;
}

std::optional<PourMove> PlanPour(const FlaskData& p_source, bool p_sourceIsPouring,
                                 const FlaskData& p_receiver, bool p_receiverIsPouring) {
    const E_FillColor color = p_source.ColorOnTop();
    if (color == E_FillColor::none) return std::nullopt;
    if (p_sourceIsPouring) return std::nullopt;
    if (p_receiver.IsFull()) return std::nullopt;
    if (p_receiver.IsCompleted()) return std::nullopt;
    if (p_receiverIsPouring) return std::nullopt;
    const E_FillColor receiverTop = p_receiver.ColorOnTop();
    if (receiverTop != E_FillColor::none && receiverTop != color) return std::nullopt;

    PourMove move;
    move.color = color;
    move.runLength = p_source.AmountOfSameColorOnTop();
    // A source run of 3 over a receiver with 2 free slots gives amount 2 and runLength 3; the
    // third part stays in the source.
    move.amount = std::min(move.runLength, p_receiver.EmptySpacesOnTop());
    // Only a receiver with an empty slot below a filled one gets here with no room on top;
    // RemoveTopColor(0) would empty the whole run, so such a pour moves nothing at all.
    if (move.amount <= 0) return std::nullopt;
    return move;
}

bool CanPourWater(const FlaskData& p_source, const FlaskData& p_receiver) {
    if (p_receiver.IsFull() || p_receiver.IsCompleted()) return false;
    if (p_receiver.EmptySpacesOnTop() == 0) return false;
    const E_FillColor receiverTop = p_receiver.ColorOnTop();
    // An empty receiver gives true even when the source is empty too, a case that PlanPour
    // refuses.
    return receiverTop == E_FillColor::none || receiverTop == p_source.ColorOnTop();
}

void ApplyPour(FlaskData& p_source, FlaskData& p_receiver, const PourMove& p_move,
               const std::function<void()>& p_afterReceiverFilled) {
    DECANT_ASSERT(p_move.amount >= 1, "ApplyPour: apply only a move returned by PlanPour");
    // Stops a default-built move, whose amount is 0, before RemoveTopColor could take the 0 as no
    // limit.
    if (p_move.amount < 1) return;
    p_receiver.FillWith(p_move.color, p_move.amount);
    if (p_afterReceiverFilled) p_afterReceiverFilled();
    p_source.RemoveTopColor(p_move.amount);
}
