/*
 * Checks how pours share the space above the flasks. PourCorridor::Between turns a pour's start
 * and end into a corridor, and Overlaps tells whether two of them meet. PourAirspace keeps the
 * registered pours in order: one is clear when no earlier entry overlaps it, and a receiver counts
 * as awaited until each pour registered for it has begun filling or gone.
 */
#include "Scripts/PourAirspace.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/Art/FlaskTemplate.h"
#include "Scripts/Flask.h"

using namespace Platform;

namespace {

struct CorridorCase {
    const char* name;
    Vec2 firstFrom, firstTo;
    Vec2 secondFrom, secondTo;
    bool meet;
};

// Slots as the layout gives them: 0.4 apart in a row, rows 1.3 apart.
class PourCorridorMeeting : public ::testing::TestWithParam<CorridorCase> {};

TEST_P(PourCorridorMeeting, OverlapsExactlyWhenThePathsCanCross) {
    const CorridorCase c = GetParam();
    const PourCorridor first = PourCorridor::Between(c.firstFrom, c.firstTo, 90);
    const PourCorridor second = PourCorridor::Between(c.secondFrom, c.secondTo, 90);
    // Asked both ways round, since the answer must not depend on which pour comes first.
    EXPECT_EQ(first.Overlaps(second), c.meet) << c.name;
    EXPECT_EQ(second.Overlaps(first), c.meet) << c.name;
}
// Direction matters as well as distance. The first and third cases both leave 0.4 between the two
// paths, yet the pair pouring the same way meets and the pair pouring towards each other does not.
INSTANTIATE_TEST_SUITE_P(
    Boards, PourCorridorMeeting,
    ::testing::Values(
        CorridorCase{"neighbours pouring to their right", {-0.6f, 0.5f}, {-0.2f, 0.5f}, {0.2f, 0.5f}, {0.6f, 0.5f}, true},
        CorridorCase{"crossing over", {-0.6f, 0.5f}, {0.2f, 0.5f}, {0.6f, 0.5f}, {-0.2f, 0.5f}, true},
        CorridorCase{"towards the middle, leaning apart", {-0.6f, 0.5f}, {-0.2f, 0.5f}, {0.6f, 0.5f}, {0.2f, 0.5f}, false},
        CorridorCase{"into one receiver", {-0.6f, 0.5f}, {0.2f, 0.5f}, {1.0f, 0.5f}, {0.2f, 0.5f}, true},
        CorridorCase{"far apart in a row", {-1.0f, 0.5f}, {-0.6f, 0.5f}, {1.0f, 0.5f}, {1.4f, 0.5f}, false},
        CorridorCase{"each in its own row", {-0.6f, 1.15f}, {-0.2f, 1.15f}, {-0.6f, -0.15f}, {-0.2f, -0.15f}, false},
        CorridorCase{"down across the lower row's pour", {-0.6f, 1.15f}, {0.2f, -0.15f}, {0.6f, -0.15f}, {0.2f, -0.15f}, true}));

struct PourAirspaceFixture : ::testing::Test {
    // Members are built in this order, so the app is there before the pool object is created.
    HeadlessApp app{60};
    GameObject* pool = GameObject::Create("Pool");
    Flask* Make() { return BuildFlaskObject(pool->transform()); }
};

TEST_F(PourAirspaceFixture, APourWaitsOnlyForEarlierOnesAndTheirReceiversStaySpokenFor) {
    Flask* a = Make();
    Flask* b = Make();
    Flask* c = Make();
    Flask* receiver = Make();
    const PourCorridor left = PourCorridor::Between({-0.6f, 0.5f}, {-0.2f, 0.5f}, 90);
    const PourCorridor right = PourCorridor::Between({0.2f, 0.5f}, {0.6f, 0.5f}, 90);
    // The order of these calls is the order of precedence. The left and right corridors overlap,
    // as in the first case above, and c repeats a's corridor.
    PourAirspace::Register(*a, *receiver, left);
    PourAirspace::Register(*b, *receiver, right);
    PourAirspace::Register(*c, *receiver, left);
    EXPECT_TRUE(PourAirspace::IsClear(*a));
    EXPECT_FALSE(PourAirspace::IsClear(*b));
    EXPECT_FALSE(PourAirspace::IsClear(*c));  // behind b as well as a
    EXPECT_TRUE(PourAirspace::HasPourWaitingFor(*receiver));

    // With a gone b is first in line, while c still has b ahead of it.
    PourAirspace::Release(*a);
    EXPECT_TRUE(PourAirspace::IsClear(*b));
    EXPECT_FALSE(PourAirspace::IsClear(*c));
    PourAirspace::MarkFilling(*b);
    EXPECT_TRUE(PourAirspace::HasPourWaitingFor(*receiver));  // c has not begun
    Platform::Destroy(&b->gameObject());  // a dead pour gives its space back
    // The check on c comes after a frame, which gives the destruction time to take effect.
    app.AdvanceFrames(1);
    EXPECT_TRUE(PourAirspace::IsClear(*c));
    PourAirspace::MarkFilling(*c);
    EXPECT_FALSE(PourAirspace::HasPourWaitingFor(*receiver));
    // A filling pour no longer counts as waiting but keeps its entry, and so its space, until it
    // is released or destroyed.
    EXPECT_EQ(PourAirspace::Count(), 1u);
}

}  // namespace
