// The intro tutorial in the real game: booted at level 1 or 2 from a progress file, played by
// taps injected at the flasks' screen points, as a player's touches arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Core/Text.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/Label.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Pools/PoolTypes/FlaskPool.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/UI/IntroTutorial3dElements.h"
#include "Scripts/UI/UIIntroTutorial.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Support/OverlayGame.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

struct IntroTutorialFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};

    void Boot(int p_level) {
        SaveLoadManager::SaveFile(Format("{\"currentLevel\":{0},\"undoAmount\":2,\"newFlaskAmount\":1}", p_level),
                                  "playerProgress", "Data");
        app.SetBackend(std::make_unique<HeadlessPresentation>(1080, 1920, HeadlessRenderer::Null));
        BootScene::Register();
        SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        ASSERT_TRUE(app.AdvanceUntil([] { return LevelController::Instance && !Level().levelFlasks.empty(); }, 5.0));
        app.AdvanceSeconds(1.5);  // the entrance is over
    }

    static LevelController& Level() { return *LevelController::Instance; }
    static UIIntroTutorial& Tutorial() { return *Level().introTutorial; }
    static IntroTutorial3dElements& Elements() { return *Tutorial().tutorial3dElements; }
    static Flask* F(int i) { return Level().levelFlasks.at(static_cast<std::size_t>(i)).get(); }

    // A tap at flask i's screen point, handled in the next frame.
    void Tap(int i) {
        Input::SimulateTap(*Level().ScreenPointOfFlask(i));
        app.AdvanceFrames(1);
    }

    static std::string Instruction() { return Tutorial().instructionsLabel->text(); }
    static bool InstructionShown() { return Tutorial().instructionsHolder->activeSelf(); }
    static Vec3 HandPosition() { return Elements().handObject->transform().position(); }
    static Vec3 HandPointBelow(int i) {
        const Transform& flask = F(i)->transform();
        return flask.position() + Vec3{0, IntroTutorial3dElements::HAND_OFFSET_IN_FLASK_HEIGHTS * Level().currentLevelScaleFactor, 0};
    }

    struct Markers {
        int crosses = 0, checks = 0, made = 0;
        std::vector<Vec2> crossAt, checkAt;  // local positions under the flask pool
    };
    static Markers ActiveMarkers() {
        Markers m;
        const auto count = [&m](const auto& pool, int& active, std::vector<Vec2>& at) {
            if (!pool) return;
            for (const Handle<GameObject>& marker : *pool) {
                ++m.made;
                if (!marker || !marker->activeSelf()) continue;
                ++active;
                at.push_back(marker->transform().localPosition().xy());
            }
        };
        count(Elements().crossPool, m.crosses, m.crossAt);
        count(Elements().checkPool, m.checks, m.checkAt);
        return m;
    }
    static Vec2 MarkerPointOver(int i) {
        return F(i)->referencePosition + Vec2{0, IntroTutorial3dElements::MARKER_HEIGHT_OVER_SLOT};
    }
};

void ExpectNear(Vec3 p_actual, Vec3 p_expected) {
    EXPECT_NEAR(p_actual.x, p_expected.x, 1e-3f);
    EXPECT_NEAR(p_actual.y, p_expected.y, 0.051f);  // the bobbing moves the hand by up to 0.05
}

}  // namespace

TEST_F(IntroTutorialFixture, Tutorial1LeadsFromTheLeftFlaskToTheRightAndIgnoresEveryOtherTouch) {
    Boot(1);
    ASSERT_EQ(Level().levelFlasks.size(), 2u);
    EXPECT_EQ(Tutorial().currentTutorialIndex, 1);
    EXPECT_TRUE(Tutorial().tutorialGoingOn);
    EXPECT_EQ(Instruction(), UIIntroTutorial::PICK_UP_TEXT);
    EXPECT_TRUE(InstructionShown());
    EXPECT_NEAR(Tutorial().instructionsLabel->color().a, 1.0f, 1e-4f);
    EXPECT_TRUE(Elements().handObject->activeInHierarchy());
    EXPECT_TRUE(Tweens::IsTweening(std::string(IntroTutorial3dElements::HAND_OSCILLATION_TWEEN_ID)));
    ExpectNear(HandPosition(), HandPointBelow(0));

    // The right flask first: ignored by the selection logic.
    Tap(1);
    EXPECT_EQ(Level().currentSelectedFlask, nullptr);
    EXPECT_EQ(Instruction(), UIIntroTutorial::PICK_UP_TEXT);

    Tap(0);
    EXPECT_EQ(Level().currentSelectedFlask, F(0));
    EXPECT_EQ(Instruction(), UIIntroTutorial::POUR_TEXT);
    EXPECT_EQ(Tutorial().expectedflaskToBeTouched.get(), F(1));
    // The hand glides to the right flask in 0.5 s: halfway after a quarter second, there after half.
    app.AdvanceSeconds(0.25);
    const float halfway = HandPosition().x;
    EXPECT_GT(halfway, HandPointBelow(0).x + 0.05f);
    EXPECT_LT(halfway, HandPointBelow(1).x - 0.05f);
    app.AdvanceSeconds(0.3);
    ExpectNear(HandPosition(), HandPointBelow(1));

    // The left flask again cannot put the selection down.
    Tap(0);
    EXPECT_EQ(Level().currentSelectedFlask, F(0));
    EXPECT_EQ(Tutorial().expectedflaskToBeTouched.get(), F(1));

    // The pour into the right flask ends the tutorial (and wins the level).
    Tap(1);
    EXPECT_FALSE(Tutorial().tutorialGoingOn);
    EXPECT_EQ(Tutorial().expectedflaskToBeTouched.get(), nullptr);
    EXPECT_TRUE(F(1)->flaskData->IsCompleted());
    EXPECT_FALSE(Tweens::IsTweening(std::string(IntroTutorial3dElements::HAND_OSCILLATION_TWEEN_ID)));
    app.AdvanceSeconds(0.6);
    EXPECT_FALSE(InstructionShown());
    EXPECT_FALSE(Elements().handObject->activeSelf());
    EXPECT_FALSE(Elements().handMovementTransform->gameObject().activeSelf());
}

TEST_F(IntroTutorialFixture, Tutorial2MarksEveryOtherFlaskAndReusesItsMarkers) {
    Boot(2);
    ASSERT_EQ(Level().levelFlasks.size(), 4u);  // red-blue mixes in 0 and 1, two empty flasks
    EXPECT_EQ(Tutorial().currentTutorialIndex, 2);
    EXPECT_EQ(Instruction(), UIIntroTutorial::SAME_COLOUR_TEXT);
    EXPECT_EQ(Tutorial().expectedflaskToBeTouched.get(), nullptr);

    Tap(0);
    Markers m = ActiveMarkers();
    EXPECT_EQ(m.crosses, 1);  // flask 1's top colour is not flask 0's
    EXPECT_EQ(m.checks, 2);   // the empty ones take anything
    ASSERT_EQ(m.crossAt.size(), 1u);
    EXPECT_EQ(m.crossAt[0], MarkerPointOver(1));
    EXPECT_EQ(Elements().crossPool->front()->transform().parent(), &Level().flasksPool->transform());

    // Dropping the selection removes them all.
    Tap(0);
    m = ActiveMarkers();
    EXPECT_EQ(m.crosses + m.checks, 0);

    // Picking again and again (refused pours make the tapped flask the selection) never makes
    // more markers than one per other flask of each kind.
    for (const int i : {0, 1, 0, 1, 1, 0, 1, 0}) {
        Tap(i);
        m = ActiveMarkers();
        if (Level().currentSelectedFlask) {
            EXPECT_EQ(m.crosses + m.checks, 3);
        }
        ASSERT_NE(Elements().crossPool, std::nullopt);
        EXPECT_LE(Elements().crossPool->size(), 3u);
        EXPECT_LE(Elements().checkPool->size(), 3u);
    }
    EXPECT_LE(m.made, 3);  // one cross and two checks serve every pick of this board
}

TEST_F(IntroTutorialFixture, ThePourThatCompletesLevel2EndsTutorial2) {
    Boot(2);
    // Flasks bottom first: 0 = 1212, 1 = 2121, 2 and 3 empty; the last pour completes the second colour.
    const std::vector<std::pair<int, int>> moves{{0, 2}, {1, 3}, {0, 3}, {1, 2}, {0, 2}, {1, 3}, {0, 3}, {1, 2}};
    for (const auto& [from, to] : moves) {
        ASSERT_TRUE(Tutorial().tutorialGoingOn) << "ended before " << from << " -> " << to;
        Tap(from);
        Tap(to);
        app.AdvanceSeconds(1.6);  // the pour and its return are over
    }
    ASSERT_FALSE(Tutorial().tutorialGoingOn);
    EXPECT_EQ(Level().levelData->totalCompletedFlasks, 2);
    const Markers m = ActiveMarkers();
    EXPECT_EQ(m.crosses + m.checks, 0);
    app.AdvanceSeconds(0.35);
    EXPECT_FALSE(InstructionShown());
}

TEST_F(IntroTutorialFixture, ATutorialSwitchedOffMidwayRestrictsNoLaterTouch) {
    Boot(1);
    // A level without a tutorial switches the overlay off, whatever the tutorial was waiting for.
    Level().SetTutorialForLevel(3);
    EXPECT_FALSE(Tutorial().tutorialGoingOn);
    EXPECT_TRUE(Tutorial().AllowsTouchOn(F(1)));
    EXPECT_FALSE(Elements().handObject->activeSelf());
    Tap(1);
    EXPECT_EQ(Level().currentSelectedFlask, F(1));
    // And nothing of it comes back with the next tutorial's start.
    Level().SetTutorialForLevel(1);
    EXPECT_TRUE(Tutorial().tutorialGoingOn);
    EXPECT_EQ(Tutorial().expectedflaskToBeTouched.get(), F(0));
    EXPECT_EQ(Instruction(), UIIntroTutorial::PICK_UP_TEXT);
}

TEST_F(IntroTutorialFixture, TheHandStaysBelowItsFlaskWhenTheWindowChangesShape) {
    Boot(1);
    const float phoneX = HandPosition().x;
    // A window so narrow that the two flasks shrink to fit its width, then a landscape one.
    for (const auto& [width, height] : {std::pair{400, 1920}, {1920, 1080}}) {
        app.SetBackend(std::make_unique<HeadlessPresentation>(width, height, HeadlessRenderer::Null));
        app.AdvanceFrames(1);
        ExpectNear(HandPosition(), HandPointBelow(0));
        if (width == 400) {
            EXPECT_GT(HandPosition().x, phoneX + 0.05f);  // the left flask moved towards the middle
        }
    }
}

// The game screen's overlay outlives the level scenes: the same tutorial teaches level 1, then
// level 2 in the next scene, its hand kept and its markers made under the new scene's flasks.
TEST(IntroTutorialAcrossLevels, TheOverlaysTutorialTeachesLevel1AndThenLevel2InTheNextScene) {
    TestSupport::OverlayGame game;
    TestSupport::OverlayGame::SeedProgress(1, 2, 1);
    game.Boot();
    UIIntroTutorial* tutorial = TestSupport::OverlayGame::Canvas().introTutorial.get();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(LevelController::Instance->introTutorial.get(), tutorial);
    EXPECT_EQ(tutorial->currentTutorialIndex, 1);
    IntroTutorial3dElements* elements = tutorial->tutorial3dElements.get();
    ASSERT_NE(elements, nullptr);
    EXPECT_TRUE(elements->gameObject().persistent());

    game.TapFlask(0);
    game.TapFlask(1);
    EXPECT_FALSE(tutorial->tutorialGoingOn);
    UIResultScreenController& result = *TestSupport::OverlayGame::Canvas().resultScreen;
    ASSERT_TRUE(game.app.AdvanceUntil([&result] { return result.nextLevelButtonAnimation->IsShown(); }, 5.0));
    game.app.AdvanceSeconds(0.5);
    game.Tap(*result.nextLevelButtonAnimation);
    ASSERT_TRUE(game.WaitForLevel());
    ASSERT_EQ(TestSupport::OverlayGame::Progress().CurrentLevel(), 2);

    ASSERT_EQ(TestSupport::OverlayGame::Canvas().introTutorial.get(), tutorial);
    ASSERT_EQ(tutorial->tutorial3dElements.get(), elements);
    EXPECT_EQ(tutorial->currentTutorialIndex, 2);
    EXPECT_FALSE(elements->handObject->activeSelf());
    game.TapFlask(0);
    int active = 0;
    for (const auto* pool : {&elements->crossPool, &elements->checkPool}) {
        ASSERT_TRUE(pool->has_value());
        for (const Handle<GameObject>& marker : **pool) {
            ASSERT_TRUE(marker);
            if (!marker->activeSelf()) continue;
            ++active;
            EXPECT_EQ(marker->transform().parent(), &LevelController::Instance->flasksPool->transform());
        }
    }
    EXPECT_EQ(active, 3);
}

// An endless bob would keep the window drawing at the full rate while nobody plays: the hand bobs
// a few times, rests where it points, and a touch anywhere (here one the tutorial ignores) wakes it.
TEST_F(IntroTutorialFixture, TheHandRestsAfterAFewBobsAndATouchStartsThemAgain) {
    Boot(1);
    const std::string bob(IntroTutorial3dElements::HAND_OSCILLATION_TWEEN_ID);
    ASSERT_TRUE(Tweens::IsTweening(bob));
    app.AdvanceSeconds(2.0 * IntroTutorial3dElements::HAND_BOBS_BEFORE_REST * IntroTutorial3dElements::HAND_BOB_SECONDS);
    EXPECT_FALSE(Tweens::IsTweening(bob));
    EXPECT_FALSE(Elements().HandBobbing());
    EXPECT_TRUE(Elements().handObject->activeInHierarchy()) << "it rests on screen";
    EXPECT_NEAR(Elements().handMovementTransform->localPosition().y, 0.0f, 1e-4f) << "and rests where it points";

    Tap(1);
    EXPECT_EQ(Level().currentSelectedFlask, nullptr);
    EXPECT_TRUE(Tweens::IsTweening(bob));
    app.AdvanceSeconds(2.0 * IntroTutorial3dElements::HAND_BOBS_BEFORE_REST * IntroTutorial3dElements::HAND_BOB_SECONDS + 0.1);
    EXPECT_FALSE(Tweens::IsTweening(bob));
}
