/*
 * Checks the flask component in a simulated app: how it shows its contents, how it lifts, enters
 * and leaves, and how it pours. A flask is built from the real template, given its slots, and then
 * watched while frames are advanced. An accepted pour changes the slot data of both flasks at
 * once, whereas the drawn fill, the tilt, the stream and the glow follow over time, so many tests
 * compare the data immediately and the picture later. The last fixture runs flasks under a level
 * controller, where the hidden-colour flag comes from the level state.
 */
#include "Scripts/Flask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/Art/FlaskTemplate.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/LevelController.h"
#include "Scripts/Liquid.h"
#include "Scripts/Pools/PoolTypes/FlaskPool.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

using C = E_FillColor;

std::shared_ptr<FlaskData> Contents(std::vector<E_FillColor> fill) { return std::make_shared<FlaskData>(fill); }

// Compares the squared distance over all four channels, so colours closer than 1e-4 count as
// equal. Alpha is included: an invisible part does not pass for an opaque one of the same hue.
bool Same(Color a, Color b) {
    const Color d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-8f;
}

// The app is declared before the pool because the pool's initializer already creates an object in
// it.
class FlaskTest : public ::testing::Test {
protected:
    HeadlessApp app{60.0};
    GameObject* pool = GameObject::Create("Pool");

    // Builds a flask at drawing index 1 and records the slot as its reference position. The third
    // SetFlask argument is true so that the fill share is right at once; with false it would wait
    // for the fill tween.
    Flask* Make(std::vector<E_FillColor> fill, Vec2 slot = {0, 0}, bool incognito = false) {
        Flask* flask = BuildFlaskObject(pool->transform());
        flask->transform().SetLocalPosition(Vec3(slot));
        flask->SetFlask(Contents(std::move(fill)), 1, true, incognito);
        flask->SetReferencePosition(slot);
        return flask;
    }
    static Color PartColor(Flask* f, int i) { return f->fillParts[i]->color(); }
    static Color MarkColor(Flask* f, int i) { return f->questionMarks[i]->color(); }
};

// In {red, pink, pink, none} the top run is slots 1 and 2. The red below it is drawn grey under a
// white mark, the free slot is transparent, and three filled slots give a share of 0.75.
TEST_F(FlaskTest, HiddenColourLevelShowsOnlyTheTopRun) {
    Flask* hidden = Make({C::red, C::pink, C::pink, C::none}, {}, true);
    EXPECT_TRUE(Same(PartColor(hidden, 0), LocalDatabase::incognito.ToColor()));
    EXPECT_TRUE(Same(MarkColor(hidden, 0), Color::White()));
    EXPECT_TRUE(Same(PartColor(hidden, 1), LocalDatabase::pink));
    EXPECT_TRUE(Same(PartColor(hidden, 2), LocalDatabase::pink));
    EXPECT_TRUE(Same(PartColor(hidden, 3), LocalDatabase::transparent));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(Same(MarkColor(hidden, i), LocalDatabase::transparent)) << i;
    EXPECT_FLOAT_EQ(hidden->fillAmount, 0.75f);
    EXPECT_TRUE(hidden->incognitoMarksParent->activeSelf());
    // Drawing index 1: parts at 2, each mark just above its part, the mask over (1, 2].
    EXPECT_EQ(hidden->fillParts[0]->sortingOrder(), 2);
    EXPECT_EQ(hidden->questionMarksSortingGroup[0]->sortingOrder(), 3);
    EXPECT_EQ(hidden->flaskMask->frontSortingOrder(), 2);
    EXPECT_EQ(hidden->flaskMask->backSortingOrder(), 1);
    EXPECT_EQ(hidden->initialFrontSortingOrder, 2);
    EXPECT_EQ(hidden->initialBackSortingOrder, 1);

    // The same contents without the hidden flag: the red shows its own colour, and the holder of
    // the marks is switched off as a whole.
    Flask* plain = Make({C::red, C::pink, C::pink, C::none});
    EXPECT_TRUE(Same(PartColor(plain, 0), LocalDatabase::red));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(MarkColor(plain, i), LocalDatabase::transparent)) << i;
    EXPECT_FALSE(plain->incognitoMarksParent->activeSelf());
}

// The hidden flag is passed here too, but with no liquid there is nothing to mark, so the holder
// still stays off.
TEST_F(FlaskTest, EmptyFlaskHasNoBubblesOrMarks) {
    Flask* empty = Make({C::none, C::none, C::none, C::none}, {}, true);
    EXPECT_FLOAT_EQ(empty->fillAmount, 0);
    EXPECT_FALSE(empty->bubblesEffect->activeSelf());
    EXPECT_FALSE(empty->incognitoMarksParent->activeSelf());
}

// Adding two pinks makes {red, pink, pink, pink}. The red is still below the top run and must not
// be given away when the parts are coloured again.
TEST_F(FlaskTest, HiddenPartStaysHiddenWhenLiquidArrives) {
    Flask* flask = Make({C::red, C::pink, C::none, C::none}, {}, true);
    ASSERT_TRUE(Same(PartColor(flask, 0), LocalDatabase::incognito.ToColor()));
    flask->flaskData->FillWith(C::pink, 2);
    // Passing false recolours the parts without touching the share: the data is full by now, yet
    // fillAmount stays at the 0.5 it had with two slots.
    flask->SetFlask(flask->flaskData, flask->currentFlaskIndex, false, true);
    EXPECT_TRUE(Same(PartColor(flask, 0), LocalDatabase::incognito.ToColor()));
    EXPECT_TRUE(Same(PartColor(flask, 2), LocalDatabase::pink));
    EXPECT_TRUE(Same(PartColor(flask, 3), LocalDatabase::pink));
    EXPECT_FLOAT_EQ(flask->fillAmount, 0.5f) << "the fill tween raises the share";
}

// Removing the pinks makes the red the new top run. The first look comes halfway through the
// colour change and the second at 0.35 s, just after its end.
TEST_F(FlaskTest, RevealTurnsTheNewTopRunToItsColour) {
    Flask* flask = Make({C::red, C::pink, C::pink, C::none}, {}, true);
    flask->flaskData->RemoveTopColor(2);
    flask->RevealTopColor();
    app.AdvanceSeconds(0.15);
    EXPECT_FALSE(Same(PartColor(flask, 0), LocalDatabase::red)) << "the colour turns over 0.3 s";
    app.AdvanceSeconds(0.2);
    EXPECT_TRUE(Same(PartColor(flask, 0), LocalDatabase::red));
    EXPECT_TRUE(Same(MarkColor(flask, 0), LocalDatabase::transparent));
}

// Lifting raises the flask by 0.15, from 0.5 to 0.65, and lowering brings it back to exactly the
// slot height, so repeated taps do not let it drift.
TEST_F(FlaskTest, LiftAndShowTimings) {
    Flask* flask = Make({C::red, C::none, C::none, C::none}, {0.2f, 0.5f});
    flask->ToggleSelected(true);
    app.AdvanceSeconds(0.25);
    EXPECT_NEAR(flask->transform().localPosition().y, 0.65f, 1e-4f);
    EXPECT_GT(flask->liftGlow->color().a, 0.2f);  // a lifted flask casts a faint halo
    flask->ToggleSelected(false);
    app.AdvanceSeconds(0.25);
    EXPECT_NEAR(flask->transform().localPosition().y, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(flask->liftGlow->color().a, 0);

    // Entrance and exit are checked on both sides of their delays. At 0.33 s the entrance has not
    // begun its 0.36 s start; 0.6 s later the glass has its full size.
    flask->SetToInitialPosition();
    EXPECT_LT(flask->PivotGrowth(), 0.01f);
    flask->ShowFlask(true, 3);  // starts after 0.36 s
    app.AdvanceSeconds(0.33);
    EXPECT_LT(flask->PivotGrowth(), 0.01f);
    app.AdvanceSeconds(0.6);
    EXPECT_FLOAT_EQ(flask->PivotGrowth(), 1.0f);
    EXPECT_NEAR(flask->pivotParentTransform->localPosition().y, 0, 1e-4f);

    // The exit waits less than the entrance for the same index, so it is looked at after 0.13 s,
    // just before it starts.
    flask->ShowFlask(false, 3);  // starts after 0.15 s
    app.AdvanceSeconds(0.13);
    EXPECT_FLOAT_EQ(flask->PivotGrowth(), 1.0f);
    app.AdvanceSeconds(0.6);
    EXPECT_LT(flask->PivotGrowth(), 0.01f);
}

// Entering and leaving, the glass grows and shrinks about its middle inside its own slot: it never
// crosses what lies above or below the board (the title, the item buttons, the banner).
TEST_F(FlaskTest, EntranceAndExitStayInsideTheSlot) {
    Flask* flask = Make({C::red, C::none, C::none, C::none}, {0.2f, 0.5f});
    const float mouth = flask->transform().position().y;
    const float bottom = mouth - 1.0f;
    // Both extremes start at the opposite end so that any movement registers. The glass is one
    // unit deep, with its middle 0.5 below the mouth, and the checks at the end want each edge to
    // have come within 0.05 of that middle.
    float lowestSeen = mouth, highestSeen = bottom;
    // Steps frame by frame and tests both edges every time, since an overshoot in mid-animation
    // would not show in the end positions. 0.6 s makes 36 frames.
    const auto watch = [&](float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            app.AdvanceFrames(1);
            const Transform& pivot = *flask->pivotParentTransform;
            const float top = pivot.TransformPoint({0, 0, 0}).y, foot = pivot.TransformPoint({0, -1, 0}).y;
            EXPECT_LE(top, mouth + 0.06f) << "frame " << frame;  // in-back swells a little
            EXPECT_GE(foot, bottom - 0.06f) << "frame " << frame;
            lowestSeen = std::min(lowestSeen, top);
            highestSeen = std::max(highestSeen, foot);
        }
    };
    flask->SetToInitialPosition();
    flask->ShowFlask(true, 0);
    watch(0.6f);
    EXPECT_FLOAT_EQ(flask->PivotGrowth(), 1.0f);
    flask->ShowFlask(false, 0);
    watch(0.6f);
    // It did come and go: the glass was once all but nothing around the slot's middle.
    EXPECT_LT(lowestSeen, mouth - 0.45f);
    EXPECT_GT(highestSeen, bottom + 0.45f);
}

// The source stands at the origin, so the receiver's coordinates are also the distance between the
// slots. Angles are given without sign; the direction supplies it, with -1 for clockwise.
struct PourCase {
    std::vector<E_FillColor> source, receiver;
    float receiverX;
    int amount;
    float duration, startAngle, finishAngle, direction;
    float phase;  // how long the stream takes to grow
    float receiverY = 0;
};

class FlaskPourTest : public FlaskTest, public ::testing::WithParamInterface<PourCase> {};

// Follows one pour from the call to the return, stage by stage. The order of the checks matters,
// because each one continues from the time the last one stopped at.
TEST_P(FlaskPourTest, AmountTimeAnglesAndDirection) {
    const PourCase& c = GetParam();
    Flask* source = Make(c.source, {0, 0});
    Flask* receiver = Make(c.receiver, {c.receiverX, c.receiverY});
    // Taken before the call, because TryToPourWater moves the liquid in the data immediately.
    const int receiverBefore = receiver->flaskData->FilledAmount();
    ASSERT_TRUE(source->TryToPourWater(*receiver));
    EXPECT_EQ(receiver->flaskData->FilledAmount(), receiverBefore + c.amount);
    EXPECT_TRUE(source->isPouringWater);
    EXPECT_FALSE(source->flaskCollider->enabled());
    EXPECT_TRUE(receiver->beingPoured);

    // Stage 2 (the stream) starts after the flight, with the glass at the start angle.
    const float flight =
        std::clamp(0.3f * std::hypot(c.receiverX - 0.15f * -c.direction, c.receiverY), 0.3f, 0.45f);
    // The flight above takes 0.3 s per unit, held between 0.3 and 0.45 s. The distance starts from
    // a flask already shifted 0.15 towards the receiver: at x = 1 it is 0.85, giving 0.255 and so
    // 0.3 s; at x = 3 it is 2.85 and is cut to 0.45 s; straight up by 1.2 it is about 1.21, or
    // 0.363 s.
    const double begin = Time::timeAsDouble();
    ASSERT_TRUE(app.AdvanceUntil([&] { return source->liquid->gameObject().activeSelf(); }, 1.0));
    const double pourStart = Time::timeAsDouble();
    // The tolerance is one and a half frames, since the stream can only appear on a frame
    // boundary.
    EXPECT_NEAR(pourStart - begin, flight, 0.025);
    EXPECT_NEAR(source->transform().localRotationZ(), c.startAngle * c.direction, 1.0f);
    // The source arrives with its own origin at the receiver's x and 0.2 above the receiver's
    // slot.
    EXPECT_NEAR(source->transform().localPosition().x, c.receiverX, 2e-3f);
    EXPECT_NEAR(source->transform().localPosition().y, c.receiverY + 0.2f, 2e-3f);

    // The stream grows for its phase length (one frame is 1/60 s; the phases lie 3 frames apart).
    Transform& top = *source->liquid->topPivotTransform;
    // Looks two frames before the end of the phase and then one frame after it. As the phases
    // differ by 0.05 s, a stream using a neighbouring phase would fail one of the two checks.
    app.AdvanceSeconds(c.phase - 2.0 / 60);
    EXPECT_LT(top.localScale().y, 0.999f) << "still growing";
    app.AdvanceSeconds(3.0 / 60);
    EXPECT_NEAR(top.localScale().y, 1, 1e-4f) << "grown";

    // The tilt ends at the finish angle after the pour time; only then does the fill drop.
    const float fillAfter = 0.25f * source->flaskData->FilledAmount();
    // The data has held the lower amount since the call, so the time at which fillAmount reaches
    // it marks the end of the tilt. The tolerance is about two frames.
    ASSERT_TRUE(app.AdvanceUntil([&] { return std::fabs(source->fillAmount - fillAfter) < 1e-5f; }, 2.0));
    EXPECT_NEAR(Time::timeAsDouble() - pourStart, c.duration, 0.035);
    EXPECT_NEAR(source->transform().localRotationZ(), c.finishAngle * c.direction, 1e-3f);
    EXPECT_TRUE(source->isPouringWater);

    // The flask becomes free before it is home: the flag, the collider and the stream are back
    // first, and the position and rotation are checked 0.2 s later.
    app.AdvanceSeconds(0.35);
    EXPECT_FALSE(source->isPouringWater);
    EXPECT_TRUE(source->flaskCollider->enabled());
    EXPECT_FALSE(source->liquid->gameObject().activeSelf());
    app.AdvanceSeconds(0.2);
    EXPECT_NEAR(source->transform().localRotationZ(), 0, 1e-3f);
    EXPECT_NEAR(source->transform().localPosition().x, 0, 1e-4f);
    // The pivot was shifted sideways to tilt about the lip, and that shift has to be undone, or
    // the glass would stand beside its slot.
    EXPECT_NEAR(source->pivotParentTransform->localPosition().x, 0, 1e-4f);
    EXPECT_FALSE(receiver->beingPoured);
    EXPECT_NEAR(receiver->fillAmount, 0.25f * receiver->flaskData->FilledAmount(), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlaskPourTest,
    ::testing::Values(
        // A run of 2 from a full flask into one free slot: 1 part, 0.75 s, 26.521 to 60.163, clockwise.
        PourCase{{C::red, C::red, C::pink, C::pink}, {C::red, C::red, C::pink, C::none}, 1.0f, 1, 0.75f, 26.521f,
                 60.163f, -1, 0.15f},
        // The last part of a flask, to the left: finish at 90, counter-clockwise.
        PourCase{{C::pink, C::none, C::none, C::none}, {C::none, C::none, C::none, C::none}, -3.0f, 1, 0.45f,
                 85.124f, 90.0f, 1, 0.15f},
        // A run of 3 into an empty flask far away.
        PourCase{{C::red, C::pink, C::pink, C::pink}, {C::none, C::none, C::none, C::none}, 3.0f, 3, 1.05f, 26.521f,
                 85.124f, -1, 0.25f},
        // A run of 2 into a flask straight above: clockwise, as for one on the right.
        PourCase{{C::pink, C::pink, C::none, C::none}, {C::none, C::none, C::none, C::none}, 0.0f, 2, 0.75f, 76.216f,
                 90.0f, -1, 0.2f, 1.2f}));

// The pour rule as the game's flask applies it, with the pouring flags it carries: as much of the
// top run as fits moves, and a refused pour changes neither flask nor starts anything.
struct GamePourCase {
    // Used unchanged as the test name, so it must consist of letters, digits and underscores.
    const char* name;
    std::vector<E_FillColor> source;
    bool sourcePouring;
    std::vector<E_FillColor> receiver;
    bool receiverPouring;
    bool accepted;
    std::vector<E_FillColor> sourceAfter, receiverAfter;  // when accepted
};

// GoogleTest finds this overload by argument type and prints the name on failure instead of the
// raw bytes of the struct.
void PrintTo(const GamePourCase& p_case, std::ostream* p_out) { *p_out << p_case.name; }

class FlaskPourRuleTest : public FlaskTest, public ::testing::WithParamInterface<GamePourCase> {};

// The flags are set by hand, without an animation behind them, to put a flask into the middle of a
// pour. After a refusal the source's flag must still have the value given here, and its collider
// must still be on.
TEST_P(FlaskPourRuleTest, MovesWhatFitsOrChangesNothing) {
    const GamePourCase& c = GetParam();
    Flask* source = Make(c.source);
    Flask* receiver = Make(c.receiver, {1, 0});
    source->isPouringWater = c.sourcePouring;
    receiver->isPouringWater = c.receiverPouring;
    EXPECT_EQ(source->TryToPourWater(*receiver), c.accepted);
    EXPECT_EQ(source->flaskData->fill, c.accepted ? c.sourceAfter : c.source);
    EXPECT_EQ(receiver->flaskData->fill, c.accepted ? c.receiverAfter : c.receiver);
    EXPECT_EQ(receiver->beingPoured, c.accepted);
    if (!c.accepted) {
        EXPECT_EQ(source->isPouringWater, c.sourcePouring);
        EXPECT_TRUE(source->flaskCollider->enabled());
    }
}

// These cases give the game's flask the same situations as the plain data model, so the two can be
// checked for the same outcome.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlaskPourRuleTest,
    ::testing::Values(
        GamePourCase{"AsMuchOfTheRunAsFits", {C::pink, C::red, C::red, C::red}, false,
                     {C::marineBlue, C::marineBlue, C::red, C::none}, false, true,
                     {C::pink, C::red, C::red, C::none}, {C::marineBlue, C::marineBlue, C::red, C::red}},
        GamePourCase{"TheWholeRunIntoAnEmptyFlask", {C::pink, C::red, C::red, C::red}, false,
                     {C::none, C::none, C::none, C::none}, false, true,
                     {C::pink, C::none, C::none, C::none}, {C::red, C::red, C::red, C::none}},
        GamePourCase{"OntoADifferentTopColour", {C::red, C::none, C::none, C::none}, false,
                     {C::pink, C::none, C::none, C::none}, false, false, {}, {}},
        GamePourCase{"IntoAFullFlask", {C::red, C::none, C::none, C::none}, false,
                     {C::pink, C::pink, C::marineBlue, C::red}, false, false, {}, {}},
        GamePourCase{"IntoACompletedFlask", {C::red, C::none, C::none, C::none}, false,
                     {C::red, C::red, C::red, C::red}, false, false, {}, {}},
        GamePourCase{"FromAnEmptyFlask", {C::none, C::none, C::none, C::none}, false,
                     {C::none, C::none, C::none, C::none}, false, false, {}, {}},
        GamePourCase{"WhileTheSourceStillPours", {C::red, C::none, C::none, C::none}, true,
                     {C::none, C::none, C::none, C::none}, false, false, {}, {}},
        GamePourCase{"WhileTheReceiverStillPours", {C::red, C::none, C::none, C::none}, false,
                     {C::none, C::none, C::none, C::none}, true, false, {}, {}},
        // An empty slot below a filled one leaves no room on top: nothing may move, not the run.
        GamePourCase{"WithNoRoomOnTop", {C::pink, C::red, C::red, C::none}, false,
                     {C::red, C::none, C::pink, C::red}, false, false, {}, {}}),
    [](const ::testing::TestParamInfo<GamePourCase>& p_info) { return std::string(p_info.param.name); });

// The full flask has a pink top that matches the source, so only the missing room refuses it. The
// attempts run in a row on one source, whose slots must be unchanged at the end.
TEST_F(FlaskTest, RefusedPoursChangeNothing) {
    Flask* source = Make({C::red, C::pink, C::none, C::none});
    Flask* other = Make({C::red, C::red, C::none, C::none}, {1, 0});
    Flask* full = Make({C::pink, C::red, C::red, C::pink}, {2, 0});
    Flask* empty = Make({C::none, C::none, C::none, C::none}, {3, 0});
    EXPECT_FALSE(source->TryToPourWater(*other));
    EXPECT_FALSE(source->TryToPourWater(*full));
    EXPECT_FALSE(empty->TryToPourWater(*source));
    EXPECT_EQ(source->flaskData->fill, (std::vector<E_FillColor>{C::red, C::pink, C::none, C::none}));
    EXPECT_FALSE(source->isPouringWater);
}

// The rule allows this pour, pink onto pink with room to spare, but the routine cannot start.
// Data, flags and collider must then all be as before; otherwise liquid would have moved, or the
// flask stayed locked, with no animation to finish the job.
TEST_F(FlaskTest, APourWhoseAnimationCannotStartMovesNoLiquid) {
    LogCapture log;
    Flask* source = Make({C::red, C::pink, C::none, C::none});
    Flask* receiver = Make({C::pink, C::none, C::none, C::none}, {1, 0});
    source->SetEnabled(false);  // the scheduler refuses routines of a disabled component
    EXPECT_FALSE(source->TryToPourWater(*receiver));
    EXPECT_EQ(source->flaskData->fill, (std::vector<E_FillColor>{C::red, C::pink, C::none, C::none}));
    EXPECT_EQ(receiver->flaskData->fill, (std::vector<E_FillColor>{C::pink, C::none, C::none, C::none}));
    EXPECT_FALSE(source->isPouringWater);
    EXPECT_TRUE(source->flaskCollider->enabled());
    EXPECT_FALSE(receiver->beingPoured);
    EXPECT_TRUE(log.Contains("nothing was poured"));
    // The same call succeeds once the component is enabled, which shows that its disabled state
    // was the sole reason for the refusal.
    source->SetEnabled(true);
    EXPECT_TRUE(source->TryToPourWater(*receiver));
    EXPECT_EQ(receiver->flaskData->FilledAmount(), 2);
}

// The receiver ends with four reds. The mixed flask ends with {red, red, pink, pink}, which is
// full but not completed, so it must stay dark.
TEST_F(FlaskTest, GlowsOnlyWhenCompletedAtExactlyFull) {
    Flask* source = Make({C::red, C::red, C::none, C::none});
    Flask* receiver = Make({C::red, C::red, C::none, C::none}, {1, 0});
    Flask* mixedSource = Make({C::pink, C::none, C::none, C::none}, {2, 0});
    Flask* mixed = Make({C::red, C::red, C::red, C::none}, {3, 0});
    ASSERT_TRUE(source->TryToPourWater(*receiver));
    ASSERT_TRUE(mixedSource->TryToPourWater(*mixed) == false);
    // Rewrites the slots directly so that pink now matches the top and the pour refused a moment
    // ago is accepted.
    mixed->flaskData->fill = {C::red, C::red, C::pink, C::none};
    ASSERT_TRUE(mixedSource->TryToPourWater(*mixed));
    EXPECT_TRUE(app.AdvanceUntil([&] { return receiver->flaskCompletedGlowHolder->activeSelf(); }, 2.0));
    // Read at the moment the glow comes on: the drawn fill must already be exactly full, so the
    // glow does not run ahead of the liquid.
    EXPECT_FLOAT_EQ(receiver->fillAmount, 1.0f);
    EXPECT_FALSE(mixed->flaskCompletedGlowHolder->activeSelf());
    // Both alphas are set to 1, which leaves the comparison to the colour channels.
    EXPECT_TRUE(Same(receiver->flaskCompletedGlow->color().WithAlpha(1), LocalDatabase::red.WithAlpha(1)));
    EXPECT_TRUE(app.AdvanceUntil([&] { return !receiver->flaskCompletedGlowHolder->activeSelf(); }, 1.0));
    app.AdvanceSeconds(1.5);
    EXPECT_FALSE(mixed->flaskCompletedGlowHolder->activeSelf());
}

// A receiver that is being poured into still accepts another pour, unlike one that is itself
// pouring. The second source finds a red top already, because the first call put it into the data.
TEST_F(FlaskTest, TwoPoursIntoOneReceiverRunOneFillTween) {
    Flask* a = Make({C::red, C::none, C::none, C::none}, {-1, 0});
    Flask* b = Make({C::red, C::none, C::none, C::none}, {1, 0});
    Flask* receiver = Make({C::none, C::none, C::none, C::none}, {0, 0});
    ASSERT_TRUE(a->TryToPourWater(*receiver));
    app.AdvanceSeconds(0.4);
    ASSERT_TRUE(b->TryToPourWater(*receiver));
    app.AdvanceSeconds(0.4);
    // A longer id that merely begins with the real one matches no tween, and the real tween is
    // still running afterwards.
    EXPECT_EQ(Tweens::Kill(receiver->ReceiveWaterTweenId() + "-probe"), 0);
    EXPECT_TRUE(Tweens::IsTweening(receiver->ReceiveWaterTweenId()));
    app.AdvanceSeconds(1.5);
    // The fill must settle at both parts, 2 of 4, and not at the target of the first pour alone.
    EXPECT_NEAR(receiver->fillAmount, 0.5f, 1e-5f);
    EXPECT_FALSE(receiver->beingPoured);
}

// While a receiver fills, its background hangs under the pool and not under its pivot. It has to
// return with its local position intact, since later movements of the pivot would leave it behind
// otherwise.
TEST_F(FlaskTest, BackgroundReturnsUnderThePivotAfterAFill) {
    Flask* source = Make({C::red, C::none, C::none, C::none}, {0, 0});
    Flask* receiver = Make({C::none, C::none, C::none, C::none}, {1, 0});
    ASSERT_TRUE(source->TryToPourWater(*receiver));
    app.AdvanceSeconds(0.5);
    EXPECT_EQ(receiver->bgTransform->parent(), &pool->transform());
    app.AdvanceSeconds(1.0);
    EXPECT_EQ(receiver->bgTransform->parent(), receiver->pivotParentTransform.get());
    EXPECT_NEAR(receiver->bgTransform->localPosition().y, -0.9854f, 1e-5f);

    // Disabled mid-fill (an undo rebuilds the level): the background comes home too.
    Flask* next = Make({C::red, C::none, C::none, C::none}, {2, 0});
    ASSERT_TRUE(next->TryToPourWater(*receiver));
    app.AdvanceSeconds(0.5);
    ASSERT_EQ(receiver->bgTransform->parent(), &pool->transform());
    // Both flasks are switched off with the fill and the stream still running, so no later frame
    // can tidy up. The checks follow without advancing time: switching off must itself return the
    // background and put the stream, hidden, back under its own flask.
    receiver->gameObject().SetActive(false);
    next->gameObject().SetActive(false);
    EXPECT_EQ(receiver->bgTransform->parent(), receiver->pivotParentTransform.get());
    EXPECT_FALSE(next->liquid->gameObject().activeSelf());
    EXPECT_EQ(next->liquid->transform().parent(), &next->transform());
}

// A stream grows from its top pivot and drains towards its bottom pivot, and the liquid changes
// parent between the two. SetLiquid sets the colour and collapses the top pivot to 0.
TEST_F(FlaskTest, StreamReplacesARunningRoutineAndStartsCollapsed) {
    Flask* flask = Make({C::red, C::none, C::none, C::none});
    Liquid* stream = flask->liquid.get();
    stream->gameObject().SetActive(true);
    stream->SetLiquid(C::skyBlue);
    EXPECT_TRUE(Same(stream->liquidRenderer->color(), LocalDatabase::skyBlue));
    EXPECT_FLOAT_EQ(stream->topPivotTransform->localScale().y, 0);
    stream->AnimateLiquid(1.0f, 0.2f);
    app.AdvanceSeconds(0.5);
    EXPECT_NEAR(stream->topPivotTransform->localScale().y, 1, 1e-4f);
    // The first run has half its time left. The restart must begin collapsed and under the top
    // pivot again, and the check 0.1 s later falls inside the new 0.2 s growth.
    stream->SetLiquid(C::red);
    stream->AnimateLiquid(1.0f, 0.2f);
    app.AdvanceSeconds(0.1);
    EXPECT_LT(stream->topPivotTransform->localScale().y, 1);
    EXPECT_EQ(stream->liquidTransform->parent(), stream->topPivotTransform.get());
    // Makes 1.2 s since the restart, past its full second, so the stream has drained to nothing.
    app.AdvanceSeconds(1.1);
    EXPECT_EQ(stream->liquidTransform->parent(), stream->botPivotTransform.get());
    EXPECT_NEAR(stream->botPivotTransform->localScale().y, 0, 1e-4f);
}

// The flask is free again 0.15 s before its return tweens end; a pour started then still tilts
// about the lip on the receiver's side, upright and at its slot height when it sets off.
TEST_F(FlaskTest, APourStartedWhileTheLastReturnEndsTiltsAboutTheLip) {
    Flask* source = Make({C::pink, C::red, C::none, C::none}, {0, 0});
    Flask* first = Make({C::none, C::none, C::none, C::none}, {1, 0});
    Flask* second = Make({C::none, C::none, C::none, C::none}, {2, 0});
    ASSERT_TRUE(source->TryToPourWater(*first));
    // Stops at the first frame on which the flask counts as free, which is still inside its return
    // movement.
    ASSERT_TRUE(app.AdvanceUntil([&] { return !source->isPouringWater; }, 3.0));
    // A precondition of the test: if the return had already ended there would be no overlap left
    // to examine.
    ASSERT_TRUE(Tweens::IsTweening(source->ReturnToPosYTweenId()));
    ASSERT_TRUE(source->TryToPourWater(*second));
    // The old tween must be stopped, or it would keep pulling the flask to its slot while the new
    // flight moves it away.
    EXPECT_FALSE(Tweens::IsTweening(source->ReturnToPosYTweenId()));
    // The pivot moves 0.15 to the left inside the flask while its world x stays at 0, so the flask
    // itself has moved 0.15 to the right. The two shifts cancel and the glass does not jump.
    EXPECT_NEAR(source->pivotParentTransform->localPosition().x, -0.15f, 1e-4f);
    EXPECT_NEAR(source->pivotParentTransform->position().x, 0, 1e-4f) << "the glass stays at its slot";
    ASSERT_TRUE(app.AdvanceUntil([&] { return source->liquid->gameObject().activeSelf(); }, 1.0));
    // The shift must survive the whole flight; a leftover return tween would have drawn it back to
    // 0 by now.
    EXPECT_NEAR(source->pivotParentTransform->localPosition().x, -0.15f, 1e-4f);
    EXPECT_NEAR(source->transform().localPosition().x, 2, 2e-3f);
}

// A duration of 0.1 s is shorter than the growth of 0.2 s, so there is no time between growing and
// draining. The liquid changes to the bottom pivot at once, and both pivots are below full scale
// together.
TEST_F(FlaskTest, AStreamShorterThanItsPhaseDrainsFromTheNextFrame) {
    Flask* flask = Make({C::red, C::none, C::none, C::none});
    Liquid* stream = flask->liquid.get();
    stream->gameObject().SetActive(true);
    stream->SetLiquid(C::red);
    stream->AnimateLiquid(0.1f, 0.2f);
    app.AdvanceFrames(2);
    EXPECT_EQ(stream->liquidTransform->parent(), stream->botPivotTransform.get());
    EXPECT_LT(stream->topPivotTransform->localScale().y, 1) << "the growth runs on while the stream drains";
    EXPECT_LT(stream->botPivotTransform->localScale().y, 1);
}

// A completed flask keeps a cork in its mouth: it comes after the burst, then stands still.
TEST_F(FlaskTest, ACompletedFlaskKeepsAStillStopper) {
    Flask* source = Make({C::red, C::red, C::none, C::none});
    Flask* receiver = Make({C::red, C::red, C::none, C::none}, {1, 0});
    // The receiver has two reds and two free slots, so it must start without a stopper; the pour
    // then completes it.
    EXPECT_FALSE(receiver->completedMark->activeSelf());
    ASSERT_TRUE(source->TryToPourWater(*receiver));
    ASSERT_TRUE(app.AdvanceUntil([&] { return receiver->completedMark->activeSelf(); }, 2.0));
    app.AdvanceSeconds(2.0);  // the burst and the glow are over
    EXPECT_FALSE(receiver->flaskCompletedGlowHolder->activeSelf());
    EXPECT_TRUE(receiver->completedMark->activeSelf());
    EXPECT_NEAR(receiver->completedMark->transform().localPosition().y, 0, 1e-5f);
    for (const auto& part : receiver->completedMarkParts) EXPECT_FLOAT_EQ(part->color().a, 1.0f);
    // Counts the tweens of the whole app, so the source's return and the receiver's effects must
    // have ended too.
    EXPECT_EQ(Tweens::ActiveCount(), 0) << "a resting stopper needs no frames";
    EXPECT_FALSE(source->completedMark->activeSelf());
}

// A flask that is given four equal parts did not just become complete, so the stopper stands there
// fully opaque without any animation. Setting other contents has to remove it, both when a slot is
// free and when the flask is full of mixed colours.
TEST_F(FlaskTest, AFlaskSetUpCompletedShowsItsStopperAtOnceAndLosesItWhenSetUpOtherwise) {
    Flask* flask = Make({C::red, C::red, C::red, C::red});
    EXPECT_TRUE(flask->completedMark->activeSelf());
    for (const auto& part : flask->completedMarkParts) EXPECT_FLOAT_EQ(part->color().a, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    flask->SetFlask(Contents({C::red, C::red, C::red, C::none}), 1, true, false);  // an undo took one away
    EXPECT_FALSE(flask->completedMark->activeSelf());
    flask->SetFlask(Contents({C::red, C::red, C::red, C::pink}), 1, true, false);  // full, not of one colour
    EXPECT_FALSE(flask->completedMark->activeSelf());
}

// A level in play on a hidden-colour level: the flasks read the level state's flag through the
// level controller.
class FlaskOnHiddenLevelTest : public ::testing::Test {
protected:
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60.0};
    LevelsDataScriptable levels;
    LevelController* controller = nullptr;

    // Builds a playable level by hand. The level data and the pool are assigned after the
    // controller is added but before time advances, because the layout during those two seconds
    // depends on them.
    void Start(const std::vector<std::vector<E_FillColor>>& p_flasks) {
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetLocalPosition({0, 0, -10});
        cameraObject->AddComponent<Camera>()->SetOrthographicSize(5);
        std::vector<FlaskData> flasks;
        for (const auto& fill : p_flasks) flasks.emplace_back(fill);
        levels.currentLevelData = LevelData(flasks);
        levels.currentLevelData.isIncognitoLevel = true;
        // Far more than the flasks in these tests, so a pour cannot finish the level.
        levels.totalFlasksNeededToCompleteGame = 99;
        controller = GameObject::Create("LevelController")->AddComponent<LevelController>();
        controller->levelData = &levels;
        controller->flasksPool = GameObject::Create("FlasksPool")->AddComponent<FlaskPool>();
        app.AdvanceSeconds(2.0);  // laid out, and the entrance is over
    }
    // Uses at(), so an index outside the level throws instead of reading past the list.
    Flask* F(int i) const { return controller->levelFlasks.at(static_cast<std::size_t>(i)).get(); }
};

// The colours are read directly after the call, with no frame in between. The receiver becomes
// {red, pink, pink, pink}: the two new pinks show already, though not yet raised by the fill, and
// the red below the run stays grey.
TEST_F(FlaskOnHiddenLevelTest, ReceivedPartsShowAtOnceAndHiddenOnesStayHidden) {
    Start({{C::pink, C::pink, C::none, C::none}, {C::red, C::pink, C::none, C::none}});
    Flask* receiver = F(1);
    const Color grey = LocalDatabase::incognito.ToColor();
    ASSERT_TRUE(Same(receiver->fillParts[0]->color(), grey));
    ASSERT_TRUE(F(0)->TryToPourWater(*receiver));
    EXPECT_TRUE(Same(receiver->fillParts[0]->color(), grey));
    EXPECT_TRUE(Same(receiver->questionMarks[0]->color(), Color::White()));
    EXPECT_TRUE(Same(receiver->fillParts[2]->color(), LocalDatabase::pink));
    EXPECT_TRUE(Same(receiver->fillParts[3]->color(), LocalDatabase::pink));
    EXPECT_FLOAT_EQ(receiver->fillAmount, 0.5f) << "the fill tween raises the share";
}

// The data has had red on top since the call, but the picture must not reveal it while pink is
// still flowing. At 0.6 s into the stream the part is still grey; at 1.2 s the 0.75 s stream and
// the 0.3 s colour change are both over.
TEST_F(FlaskOnHiddenLevelTest, ThePouringFlasksNewTopIsRevealedWhenItFliesBack) {
    Start({{C::red, C::pink, C::pink, C::none}, {C::none, C::none, C::none, C::none}});
    Flask* source = F(0);
    const Color grey = LocalDatabase::incognito.ToColor();
    ASSERT_TRUE(Same(source->fillParts[0]->color(), grey));
    ASSERT_TRUE(source->TryToPourWater(*F(1)));
    ASSERT_TRUE(app.AdvanceUntil([&] { return source->liquid->gameObject().activeSelf(); }, 1.0));
    app.AdvanceSeconds(0.6);  // the stream of a run of 2 runs for 0.75 s
    EXPECT_TRUE(Same(source->fillParts[0]->color(), grey));
    EXPECT_TRUE(Same(source->questionMarks[0]->color(), Color::White()));
    app.AdvanceSeconds(0.6);
    EXPECT_TRUE(Same(source->fillParts[0]->color(), LocalDatabase::red));
    EXPECT_TRUE(Same(source->questionMarks[0]->color(), LocalDatabase::transparent));
}

}  // namespace
