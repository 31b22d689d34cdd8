/*
 * Pins down the rules of the liquid model without any scene: how a flask's slots are read, how
 * they are filled and emptied, and when a pour is allowed. A pour has two stages. PlanPour looks
 * at both flasks and their pouring flags and returns a move or nothing, and ApplyPour then carries
 * that move out on both. The refusal cases therefore test the plan alone, while the accepted ones
 * go on to compare the slots afterwards.
 */
#include <gtest/gtest.h>

#include "Scripts/FlaskData.h"

namespace {

// One-letter names keep a slot list readable as a picture of the flask from bottom to top: {P, R,
// N, N} is pink below red with two free slots.
constexpr E_FillColor N = E_FillColor::none;
constexpr E_FillColor P = E_FillColor::pink;
constexpr E_FillColor R = E_FillColor::red;
constexpr E_FillColor B = E_FillColor::skyBlue;

FlaskData Flask(std::vector<E_FillColor> slots) { return FlaskData(slots); }

// The slots and the readings expected from them. The empty count runs down from the top slot, and
// the run counts equal colours from the topmost liquid down.
struct PropertiesCase {
    std::vector<E_FillColor> fill;
    bool full;
    bool completed;
    E_FillColor top;
    int emptyOnTop;
    int filled;
    int run;
};

class FlaskDataProperties : public testing::TestWithParam<PropertiesCase> {};

TEST_P(FlaskDataProperties, AreReadBottomFirst) {
    const PropertiesCase& c = GetParam();
    const FlaskData flask(c.fill);
    EXPECT_EQ(flask.IsFull(), c.full);
    EXPECT_EQ(flask.IsCompleted(), c.completed);
    EXPECT_EQ(flask.ColorOnTop(), c.top);
    EXPECT_EQ(flask.EmptySpacesOnTop(), c.emptyOnTop);
    EXPECT_EQ(flask.FilledAmount(), c.filled);
    EXPECT_EQ(flask.AmountOfSameColorOnTop(), c.run);
}

// Full and completed differ: {R, R, P, R} is full, but its top run is 1. One colour is not enough
// either, since {R, R, R, N} has a run of 3 and is not completed. A wholly empty flask has a run
// of 0, so empty slots do not count as a colour.
INSTANTIATE_TEST_SUITE_P(Cases, FlaskDataProperties,
                         testing::Values(PropertiesCase{{P, R, N, N}, false, false, R, 2, 2, 1},
                                         PropertiesCase{{R, R, R, R}, true, true, R, 0, 4, 4},
                                         PropertiesCase{{R, R, P, R}, true, false, R, 0, 4, 1},
                                         PropertiesCase{{N, N, N, N}, false, false, N, 4, 0, 0},
                                         PropertiesCase{{P, R, R, N}, false, false, R, 1, 3, 2},
                                         PropertiesCase{{R, R, R, N}, false, false, R, 1, 3, 3}));

// Neither the caller's list nor a copied flask may share slots with the original; otherwise a
// change to one would show up in the other.
TEST(FlaskData, ConstructionCopiesTheList) {
    std::vector<E_FillColor> slots{P, N, N, N};
    FlaskData flask(slots);
    slots[0] = R;
    EXPECT_EQ(flask.fill[0], P);
    FlaskData copy = flask;
    copy.FillWith(B, 1);
    EXPECT_EQ(flask.fill[1], N);
}

// The amount is an upper limit. Asking for 5 of {P, R, R, N} skips the free top slot, removes the
// two reds and stops at the pink. Asking for 2 of a run of 3 takes the upper two.
TEST(FlaskData, RemoveTopColorEmptiesOnlyTheTopRun) {
    FlaskData flask = Flask({P, R, R, N});
    flask.RemoveTopColor(5);
    EXPECT_EQ(flask.fill, (std::vector<E_FillColor>{P, N, N, N}));

    FlaskData partial = Flask({P, R, R, R});
    partial.RemoveTopColor(2);
    EXPECT_EQ(partial.fill, (std::vector<E_FillColor>{P, R, N, N}));
}

TEST(FlaskData, FillWithStartsAtTheLowestEmptySlot) {
    FlaskData flask = Flask({P, N, N, N});
    flask.FillWith(R, 2);
    EXPECT_EQ(flask.fill, (std::vector<E_FillColor>{P, R, R, N}));
}

// The amount is the smaller of the run and the free room: a run of 3 and one free slot give 1, and
// two reds stay behind.
TEST(PourRule, MovesAsMuchOfTheRunAsFits) {
    FlaskData source = Flask({P, R, R, R});
    FlaskData receiver = Flask({B, B, R, N});
    const auto move = PlanPour(source, false, receiver, false);
    // An assertion that stops the test, because dereferencing an empty optional below would be
    // undefined.
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->color, R);
    EXPECT_EQ(move->amount, 1);
    EXPECT_EQ(move->runLength, 3);  // the whole run sets the pour's duration
    ApplyPour(source, receiver, *move);
    EXPECT_EQ(source.fill, (std::vector<E_FillColor>{P, R, R, N}));
    EXPECT_EQ(receiver.fill, (std::vector<E_FillColor>{B, B, R, R}));
}

// With nothing in the receiver there is no top colour to match. Four free slots exceed the run of
// 3, so the run is the limit and the pink below it stays.
TEST(PourRule, AnEmptyReceiverTakesTheWholeRun) {
    FlaskData source = Flask({P, R, R, R});
    FlaskData receiver = Flask({N, N, N, N});
    const auto move = PlanPour(source, false, receiver, false);
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->amount, 3);
    ApplyPour(source, receiver, *move);
    EXPECT_EQ(source.fill, (std::vector<E_FillColor>{P, N, N, N}));
    EXPECT_EQ(receiver.fill, (std::vector<E_FillColor>{R, R, R, N}));
}

// A pair of flasks with their pouring flags that must give no move; the name labels a failure and
// also becomes the test's name.
struct RefusalCase {
    const char* name;
    std::vector<E_FillColor> source;
    bool sourcePouring;
    std::vector<E_FillColor> receiver;
    bool receiverPouring;
};

class PourRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(PourRefusals, ChangeNothing) {
    const RefusalCase& c = GetParam();
    const FlaskData source(c.source);
    const FlaskData receiver(c.receiver);
    EXPECT_FALSE(PlanPour(source, c.sourcePouring, receiver, c.receiverPouring).has_value()) << c.name;
}

// The cases are chosen to isolate one reason each where possible. The completed receiver matches
// the source in colour, so only the lack of room refuses it; the empty source meets an equally
// empty receiver, so their tops agree and the refusal must come from having nothing to pour.
INSTANTIATE_TEST_SUITE_P(
    Cases, PourRefusals,
    testing::Values(RefusalCase{"different top colour", {R, N, N, N}, false, {P, N, N, N}, false},
                    RefusalCase{"full receiver", {R, N, N, N}, false, {P, P, B, R}, false},
                    RefusalCase{"completed receiver", {R, N, N, N}, false, {R, R, R, R}, false},
                    RefusalCase{"empty source", {N, N, N, N}, false, {N, N, N, N}, false},
                    RefusalCase{"source still pouring", {R, N, N, N}, true, {N, N, N, N}, false},
                    RefusalCase{"receiver still pouring", {R, N, N, N}, false, {N, N, N, N}, true},
                    // An empty slot below a filled one: nothing fits on top, so nothing may move
                    // (removing 0 parts would otherwise empty the source's whole run).
                    RefusalCase{"no room on top", {P, R, R, N}, false, {R, N, P, R}, false}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces are replaced.
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

// The callback runs between the two halves of the pour. At that moment the receiver must already
// be complete while the source still has its red, and after the call the red is gone.
TEST(PourRule, ReceiverIsFilledBeforeTheSourceGives) {
    FlaskData source = Flask({P, R, N, N});
    FlaskData receiver = Flask({R, R, R, N});
    const auto move = PlanPour(source, false, receiver, false);
    ASSERT_TRUE(move.has_value());
    bool sawCompletedReceiverWithSourceUntouched = false;
    ApplyPour(source, receiver, *move, [&] {
        sawCompletedReceiverWithSourceUntouched = receiver.IsCompleted() && source.ColorOnTop() == R;
    });
    EXPECT_TRUE(sawCompletedReceiverWithSourceUntouched);
    EXPECT_EQ(source.fill, (std::vector<E_FillColor>{P, N, N, N}));
}

// An empty source still passes here, so this check alone does not justify a pour; PlanPour refuses
// the same pair. Pink onto {P, R, N, N} fails because the top colour counts, not the pink beneath,
// and the last case matches in colour but is full.
TEST(PourRule, CanPourWaterLooksAtTheReceiverOnly) {
    const FlaskData empty = Flask({N, N, N, N});
    EXPECT_TRUE(CanPourWater(empty, empty));
    EXPECT_TRUE(CanPourWater(Flask({R, N, N, N}), Flask({P, R, N, N})));
    EXPECT_FALSE(CanPourWater(Flask({P, N, N, N}), Flask({P, R, N, N})));
    EXPECT_FALSE(CanPourWater(Flask({R, N, N, N}), Flask({R, R, R, R})));
    EXPECT_FALSE(CanPourWater(Flask({R, N, N, N}), Flask({P, B, P, R})));
}

}  // namespace
