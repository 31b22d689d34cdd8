// The contents of one flask and the pour rule over two flasks' contents.
//
// A flask is a fixed stack of slots, bottom slot first; empty slots (E_FillColor::none) only ever
// lie above the filled ones. FlaskData answers every question the pour rule asks of a flask; the
// free functions below decide whether a pour is allowed and apply its data change, so that the
// flask scene object and the level tools share one rule. Plain data: no drawing, no clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

enum class E_FillColor : std::int32_t {
    none = 0,
    pink = 1,
    skyBlue = 2,
    yellow = 3,
    darkGreen = 4,
    orange = 5,
    magenta = 6,
    purple = 7,
    yellowEgg = 8,
    marineBlue = 9,
    lightGreen = 10,
    greenBlued = 11,
    red = 12,
};

inline constexpr int kFillColorCount = 12;  // colours 1..12; 0 is the empty slot

std::string_view EnumName(E_FillColor p_color);

class FlaskData {
public:
    // Slot colours, index 0 the bottom slot; the length is the capacity and never changes.
    std::vector<E_FillColor> fill;

    FlaskData() = default;
    // Copies the entries into a list of its own: the caller's list is never shared.
    explicit FlaskData(const std::vector<E_FillColor>& p_fill);

    int Capacity() const { return static_cast<int>(fill.size()); }
    bool IsFull() const;
    bool IsCompleted() const;
    E_FillColor ColorOnTop() const;
    int EmptySpacesOnTop() const;
    int FilledAmount() const;
    int AmountOfSameColorOnTop() const;

    // Empties up to p_maxPartsToRemove slots of the top colour, top first; never more than
    // AmountOfSameColorOnTop whatever the count. Callers pass at least 1.
    void RemoveTopColor(int p_maxPartsToRemove);
    // Writes p_fillColor into p_amount slots from the lowest empty slot upwards.
    // The caller guarantees p_amount <= EmptySpacesOnTop.
    void FillWith(E_FillColor p_fillColor, int p_amount);

    bool operator==(const FlaskData&) const = default;
};

// One pour the rule allows: the colour and the number of parts that move, and the length of the
// source's top run (which sets the pour's duration even when not all of it fits).
struct PourMove {
    E_FillColor color = E_FillColor::none;
    int amount = 0;
    int runLength = 0;
};

// The pour from p_source into p_receiver, or nullopt when the rule refuses it. Checked in order:
// the source holds something and is not pouring; the receiver is neither full nor completed nor
// pouring; its top is empty or the source's top colour. A pour that would move nothing (a
// receiver with an empty slot below a filled one but none on top) is refused as well.
std::optional<PourMove> PlanPour(const FlaskData& p_source, bool p_sourceIsPouring,
                                 const FlaskData& p_receiver, bool p_receiverIsPouring);

// Whether the receiver could take the source's top colour, looking at the receiver alone (the
// source's contents and both pouring flags are ignored): it is neither full nor completed, its
// top is empty or the source's top colour, and it has room on top. Marks pour targets for the
// tutorial.
bool CanPourWater(const FlaskData& p_source, const FlaskData& p_receiver);

// Applies a move from PlanPour: the receiver is filled first, then p_afterReceiverFilled runs
// (the display refresh and completion count go there, before the source changes), then the
// source gives its parts.
void ApplyPour(FlaskData& p_source, FlaskData& p_receiver, const PourMove& p_move,
               const std::function<void()>& p_afterReceiverFilled = {});
