/*
 * Tests how raw pointer and key events become per-frame input, and how a point is matched to a
 * collider. Events are queued or applied in batches, and each batch stands for one frame: phases,
 * deltas and key presses describe that frame alone. The collider tests place shapes in a headless
 * app and query single points near their edges.
 */
#include <gtest/gtest.h>

#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/Physics2D.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"

using namespace Platform;

namespace {
// The pointer number is the platform's own identifier, which the tracker translates into a small
// finger index.
PointerEvent Ev(PointerEvent::Kind kind, std::int64_t pointer, float x, float y) { return {kind, pointer, {x, y}}; }
using Kind = PointerEvent::Kind;
}  // namespace

// A single tracker runs through all the frames, so each row depends on the state the rows before
// it left behind.
TEST(TouchTracker, PhasesFollowAScriptedSequence) {
    TouchTracker tracker;
    // Each row holds one frame's events and the touches expected after it. Fingers take the lowest
    // free index: 501 gets 0 and 777 gets 1, 777 keeps 1 after 501 lifts, and pointer 9 gets 0
    // again once both are gone. An ended or cancelled touch is still reported in its final frame
    // and vanishes in the next. A move to the same position, as 777 makes at (50, 50), counts as
    // Stationary.
    const struct {
        std::vector<PointerEvent> events;
        std::vector<TouchPhase> phases;
        std::vector<int> fingers;
    } frames[] = {
        {{Ev(Kind::Down, 501, 10, 10)}, {TouchPhase::Began}, {0}},
        {{Ev(Kind::Move, 501, 14, 13)}, {TouchPhase::Moved}, {0}},
        {{}, {TouchPhase::Stationary}, {0}},
        {{Ev(Kind::Down, 777, 50, 50)}, {TouchPhase::Stationary, TouchPhase::Began}, {0, 1}},
        {{Ev(Kind::Up, 501, 14, 13), Ev(Kind::Move, 777, 50, 50)}, {TouchPhase::Ended, TouchPhase::Stationary}, {0, 1}},
        {{Ev(Kind::Cancel, 777, 51, 50)}, {TouchPhase::Canceled}, {1}},
        {{}, {}, {}},
        // Down and up within one frame: Began now, Ended in the next frame.
        {{Ev(Kind::Down, 9, 5, 5), Ev(Kind::Up, 9, 5, 5)}, {TouchPhase::Began}, {0}},
        {{}, {TouchPhase::Ended}, {0}},
        {{}, {}, {}},
    };
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(frame++);
        tracker.Apply(f.events);
        // Stops here on a mismatch, because the loop below indexes touches by the expected count.
        ASSERT_EQ(tracker.touches().size(), f.phases.size());
        for (std::size_t i = 0; i < f.phases.size(); ++i) {
            EXPECT_EQ(tracker.touches()[i].phase, f.phases[i]);
            EXPECT_EQ(tracker.touches()[i].fingerId, f.fingers[i]);
        }
    }
}

TEST(TouchTracker, MovesAccumulateIntoTheFramesDelta) {
    TouchTracker tracker;
    tracker.Apply({Ev(Kind::Down, 1, 0, 0)});
    tracker.Apply({Ev(Kind::Move, 1, 3, 0), Ev(Kind::Move, 1, 5, 2)});
    ASSERT_EQ(tracker.touches().size(), 1u);
    EXPECT_EQ(tracker.touches()[0].position, Vec2(5, 2));
    // The delta spans the whole frame, from (0, 0) to (5, 2), and not just the last step of (2,
    // 2).
    EXPECT_EQ(tracker.touches()[0].deltaPosition, Vec2(5, 2));
}

TEST(Input, ASimulatedTapLastsTwoFrames) {
    // A tap queues its press and release together, and the release is held back a frame so that
    // code polling once per frame can see both phases.
    Input::SimulateTap({100, 200});
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(100, 200));
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // This third frame also clears the shared static input state for later tests.
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Input, KeyPressesLastOneFrameInOrderAndAFullScreenLayerTakesThem) {
    Input::QueueKeyPress({Key::Digit3});
    // The second field is the control modifier.
    Input::QueueKeyPress({Key::Z, true});
    EXPECT_TRUE(Input::keyPresses().empty()) << "queued presses wait for the frame";
    Input::BeginFrame();
    ASSERT_EQ(Input::keyPresses().size(), 2u);
    EXPECT_EQ(Input::keyPresses()[0].key, Key::Digit3);
    EXPECT_FALSE(Input::keyPresses()[0].control);
    EXPECT_EQ(Input::keyPresses()[1].key, Key::Z);
    EXPECT_TRUE(Input::keyPresses()[1].control);
    // A press is not repeated while nothing new is queued: the next frame starts with an empty
    // list.
    Input::BeginFrame();
    EXPECT_TRUE(Input::keyPresses().empty());

    Input::QueueKeyPress({Key::Escape});
    // Taking the events empties the queue before the frame is begun, so the game never sees the
    // Escape press.
    Input::TakeQueuedEvents();  // an ad card over the game
    Input::BeginFrame();
    EXPECT_TRUE(Input::keyPresses().empty());

    // The two conversions must be inverses for all ten digits; a key that is no digit gives an
    // empty optional rather than a number.
    for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(DigitOf(DigitKey(digit)), digit);
    EXPECT_EQ(DigitOf(Key::Enter), std::nullopt);
}

class ColliderTest : public ::testing::Test {
protected:
    // Held as a member so that an app exists while the test's objects are created and queried.
    HeadlessApp app;
    BoxCollider2D* Box(const char* name, Vec2 position, Vec2 size) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetPosition({position.x, position.y, 0});
        auto* box = object->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        return box;
    }
};

TEST_F(ColliderTest, HitTestingFindsTheColliderUnderThePoint) {
    BoxCollider2D* flask = Box("flask", {1, 0}, {0.4f, 1.0f});
    flask->SetOffset({0, -0.5f});
    // With the offset the box covers x from 0.8 to 1.2 and y from -1 to 0, so (1.1, -0.9) is
    // inside and (1.1, 0.1) lies just above it.
    EXPECT_EQ(Physics2D::OverlapPoint({1.1f, -0.9f}), flask);
    EXPECT_EQ(Physics2D::OverlapPoint({1.1f, 0.1f}), nullptr);
    flask->transform().SetLocalRotationZ(90.0f);  // the body, offset included, now lies along +x
    // A quarter turn takes the offset (0, -0.5) to (0.5, 0). The box is now centred on (1.5, 0)
    // and covers x from 1 to 2 and y from -0.2 to 0.2.
    EXPECT_EQ(Physics2D::OverlapPoint({1.9f, 0.1f}), flask);

    auto* circle = GameObject::Create("circle")->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    // The distance from the centre is about 0.42, within the radius of 0.5. The next point is
    // about 0.57 away, yet inside the circle's bounding square, so a plain box test would wrongly
    // accept it.
    EXPECT_EQ(Physics2D::OverlapPoint({0.3f, 0.3f}), circle);
    EXPECT_EQ(Physics2D::OverlapPoint({0.4f, 0.4f}), nullptr);

    auto* polygon = GameObject::Create("polygon")->AddComponent<PolygonCollider2D>();
    polygon->SetPoints({{-3, -3}, {-2, -3}, {-2.5f, -2}});
    EXPECT_EQ(Physics2D::OverlapPoint({-2.5f, -2.8f}), polygon);
}

TEST_F(ColliderTest, ASwitchedOffColliderIsNotHit) {
    BoxCollider2D* box = Box("flask", {0, 0}, {1, 1});
    box->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    box->SetEnabled(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), box);
    // The component is enabled again at this point, so the miss comes from the inactive object
    // alone.
    box->gameObject().SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
}

TEST_F(ColliderTest, OfOverlappingCollidersTheLowestZWins) {
    BoxCollider2D* back = Box("back", {0, 0}, {1, 1});
    BoxCollider2D* front = Box("front", {0, 0}, {1, 1});
    // Moving the first-created box away to z = 1 leaves the other one lower at 0. The single query
    // returns that one, while the query for all still finds both.
    back->transform().SetPosition({0, 0, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), front);
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}).size(), 2u);
    EXPECT_TRUE(front->gameObject().CompareTag("Untagged"));
}
