// The level controller in a small scene of its own: a camera, a flask pool and a level state made
// for each case. Taps go through CheckRaycast with the flask's collider, as the touch handling
// passes them on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/SoundSynth.h"

#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Liquid.h"
#include "Scripts/Pools/PoolTypes/FlaskPool.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

using C = E_FillColor;

struct LevelControllerFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    LevelsDataScriptable levels;
    LevelController* controller = nullptr;
    FlaskPool* pool = nullptr;
    std::vector<Flask*> selected;  // onFlaskSelected, in order
    std::vector<Flask*> touched;   // onFlaskTouched, in order
    EventSubscription selectedSub, touchedSub;

    // Starts the level with these flasks (bottom slot first); p_need flasks win it.
    void Start(const std::vector<std::vector<C>>& p_flasks, int p_need = 99) {
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetLocalPosition({0, 0, -10});
        cameraObject->AddComponent<Camera>()->SetOrthographicSize(5);

        std::vector<FlaskData> flasks;
        for (auto fill : p_flasks) {
            fill.resize(LevelData::FLASK_CAPACITY, C::none);
            flasks.emplace_back(fill);
        }
        levels.currentLevelData = LevelData(flasks);
        levels.totalCompletedFlasks = 0;
        levels.totalFlasksNeededToCompleteGame = p_need;

        pool = GameObject::Create("FlasksPool")->AddComponent<FlaskPool>();
        controller = GameObject::Create("LevelController")->AddComponent<LevelController>();
        controller->levelData = &levels;
        controller->flasksPool = pool;
        selectedSub = LevelController::onFlaskSelected.Add([this](Flask* f) { selected.push_back(f); });
        touchedSub = LevelController::onFlaskTouched.Add([this](Flask* f) { touched.push_back(f); });
        app.AdvanceSeconds(2.0);  // set up, and the entrance is over
    }

    Flask* F(int i) const { return controller->levelFlasks.at(static_cast<std::size_t>(i)).get(); }
    void Tap(int i) { controller->CheckRaycast(F(i)->flaskCollider.get()); }
    float LocalY(int i) const { return F(i)->transform().localPosition().y; }
    float SlotY(int i) const { return F(i)->referencePosition.y; }
    std::size_t Records() const { return levels.currentLevelData.recordData.size(); }
};

}  // namespace

TEST_F(LevelControllerFixture, SetLevelPutsEveryFlaskOnItsSlotAndScalesThePool) {
    Start({{C::red, C::red}, {C::skyBlue}, {C::lightGreen}, {}});
    ASSERT_EQ(controller->levelFlasks.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(F(i)->transform().localPosition().xy(), controller->spawnPoints[static_cast<std::size_t>(i)]);
        EXPECT_EQ(F(i)->flaskData, levels.currentLevelData.flasks[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(F(i)->pivotParentTransform->localPosition().y, 0.0f, 1e-4f);
    }
    // One row: the pool stays at the origin and no flask is taller than 30% of the view.
    EXPECT_EQ(pool->transform().position(), Vec3(0, 0, 0));
    EXPECT_GT(controller->currentLevelScaleFactor, 0.0f);
    EXPECT_LE(controller->currentLevelScaleFactor, 3.0f);
    EXPECT_EQ(pool->transform().localScale().x, controller->currentLevelScaleFactor);
    EXPECT_EQ(Records(), 1u);  // the starting snapshot
}

TEST_F(LevelControllerFixture, TappingTheSameFlaskTwiceLiftsAndLowersIt) {
    Start({{C::red}, {C::skyBlue}});
    Tap(0);
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(controller->currentSelectedFlask, F(0));
    EXPECT_NEAR(LocalY(0), SlotY(0) + 0.15f, 1e-4f);
    Tap(0);
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(controller->currentSelectedFlask, nullptr);
    EXPECT_NEAR(LocalY(0), SlotY(0), 1e-4f);
    EXPECT_EQ(selected, (std::vector<Flask*>{F(0), nullptr}));
    EXPECT_EQ(touched, (std::vector<Flask*>{F(0)}));
}

TEST_F(LevelControllerFixture, EmptyAndCompletedFlasksCannotBePickedUp) {
    Start({{}, {C::red, C::red, C::red, C::red}, {C::skyBlue}});
    Tap(0);
    Tap(1);
    EXPECT_EQ(controller->currentSelectedFlask, nullptr);
    EXPECT_TRUE(selected.empty());
    // Nor poured into: the lifted flask stays up.
    Tap(2);
    Tap(1);
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(controller->currentSelectedFlask, F(2));
    EXPECT_NEAR(LocalY(2), SlotY(2) + 0.15f, 1e-4f);
    EXPECT_FALSE(F(2)->isPouringWater);
}

TEST_F(LevelControllerFixture, ARefusedPourMakesTheSecondFlaskTheSelection) {
    Start({{C::red, C::red, C::red}, {C::skyBlue}});
    Tap(0);
    Tap(1);
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(controller->currentSelectedFlask, F(1));
    EXPECT_NEAR(LocalY(0), SlotY(0), 1e-4f);
    EXPECT_NEAR(LocalY(1), SlotY(1) + 0.15f, 1e-4f);
    EXPECT_EQ(Records(), 1u);
}

TEST_F(LevelControllerFixture, ARefusedPourShakesTheFlaskThatCouldNotTakeItAndSoundsARefusal) {
    static AudioMixer mixer;  // outlives the app, whose teardown stops the sources playing into it
    mixer.StopAll();
    GameObject* audioObject = GameObject::Create("AudioManager");
    auto* source = audioObject->AddComponent<AudioSource>();
    source->SetMixer(&mixer);
    auto* audio = audioObject->AddComponent<AudioManager>();
    audio->sfxSource = source;
    audio->pourRefused.audioClip = SoundSynth::Get(SynthSound::PourRefused);  // the only effect that sounds here

    // Flask 0 pours red; 1 has another colour on top; 2 is full of red yet not completed; 3 is empty.
    Start({{C::red, C::red}, {C::red, C::skyBlue}, {C::skyBlue, C::red, C::red, C::red}, {}});
    struct Case {
        const char* what;
        int receiver;
        bool refused;
    };
    for (const Case& c : {Case{"another colour on top", 1, true}, Case{"a full receiver", 2, true},
                          Case{"an empty receiver", 3, false}}) {
        SCOPED_TRACE(c.what);
        controller->DeselectFlask(true);
        app.AdvanceSeconds(0.3);
        const int voices = mixer.VoiceCount();
        Tap(0);
        Tap(c.receiver);
        EXPECT_EQ(F(c.receiver)->IsShaking(), c.refused);
        EXPECT_FALSE(F(0)->IsShaking()) << "the lifted flask only goes down";
        EXPECT_EQ(mixer.VoiceCount() - voices, c.refused ? 1 : 0);
        app.AdvanceSeconds(0.1);
        const float tilt = F(c.receiver)->pivotParentTransform->localRotationZ();
        if (c.refused) {
            EXPECT_GT(std::abs(tilt), 1.0f) << "mid-shake the glass is turned";
            EXPECT_EQ(controller->currentSelectedFlask, F(c.receiver)) << "and it is lifted, as before";
        }
        app.AdvanceSeconds(0.4);
        EXPECT_FALSE(F(c.receiver)->IsShaking());
        EXPECT_EQ(F(c.receiver)->pivotParentTransform->localRotationZ(), 0.0f) << "it comes to rest upright";
        if (c.refused) {
            EXPECT_NEAR(LocalY(c.receiver), SlotY(c.receiver) + 0.15f, 1e-4f) << "the shake leaves the lift alone";
        }
    }
    app.AdvanceSeconds(2.0);
    // A tap that hits no flask puts a lifted one down.
    Tap(1);
    controller->BackgroundTapped();
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(controller->currentSelectedFlask, nullptr);
    EXPECT_NEAR(LocalY(1), SlotY(1), 1e-4f);
    EXPECT_EQ(selected.back(), nullptr);
}

TEST_F(LevelControllerFixture, AnAcceptedPourRecordsASnapshotAndSavesOnlyWhenItCompletesAFlask) {
    Start({{C::red, C::skyBlue}, {}, {C::red, C::red, C::red}, {C::red}}, 2);
    Tap(0);
    Tap(1);  // blue into the empty flask
    EXPECT_EQ(controller->currentSelectedFlask, nullptr);
    EXPECT_TRUE(F(0)->isPouringWater);
    EXPECT_EQ(Records(), 2u);
    EXPECT_EQ(touched.back(), F(1));
    EXPECT_EQ(selected.back(), nullptr);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));

    Tap(3);
    Tap(2);  // completes the third flask; one of two needed
    EXPECT_EQ(levels.totalCompletedFlasks, 1);
    EXPECT_EQ(Records(), 3u);
    EXPECT_TRUE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
}

TEST_F(LevelControllerFixture, AFlaskBeingFilledIsNotLiftedAndTheSelectionStays) {
    Start({{C::red}, {C::skyBlue, C::skyBlue}, {C::skyBlue}, {C::lightGreen}});
    Tap(2);
    Tap(1);  // blue onto blue: the second flask is being filled
    app.AdvanceSeconds(0.5);
    ASSERT_TRUE(F(1)->beingPoured);
    Tap(0);
    Tap(1);  // red onto blue is refused
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(controller->currentSelectedFlask, F(0));
    EXPECT_NEAR(LocalY(0), SlotY(0), 1e-4f);
    EXPECT_NEAR(LocalY(1), SlotY(1), 1e-4f);
    Tap(3);  // the next tap pours from the first flask... into green, refused, so green is lifted
    EXPECT_EQ(controller->currentSelectedFlask, F(3));
}

TEST_F(LevelControllerFixture, TwoPoursIntoOneReceiverEndAtTheShareOfBoth) {
    Start({{C::red}, {C::red}, {C::red}, {C::skyBlue}});
    Tap(0);
    Tap(2);
    app.AdvanceSeconds(0.2);
    Tap(1);
    Tap(2);  // while the first fill runs
    EXPECT_EQ(F(2)->flaskData->FilledAmount(), 3);
    app.AdvanceSeconds(0.6);
    EXPECT_TRUE(F(2)->beingPoured);
    app.AdvanceSeconds(3.0);
    EXPECT_FALSE(F(2)->beingPoured);
    EXPECT_FLOAT_EQ(F(2)->fillAmount, 0.75f);
    EXPECT_FALSE(Tweens::IsTweening(F(2)->ReceiveWaterTweenId()));
    EXPECT_FLOAT_EQ(F(0)->fillAmount, 0.0f);
    EXPECT_FLOAT_EQ(F(1)->fillAmount, 0.0f);
}

TEST_F(LevelControllerFixture, PouringFlasksAreDrawnInFrontInTheOrderTheyStarted) {
    Start({{C::red}, {C::red}, {C::skyBlue}, {C::skyBlue}});
    Tap(0);
    Tap(1);
    Tap(2);
    Tap(3);
    EXPECT_EQ(F(0)->sortingGroup->sortingOrder(), 195);
    EXPECT_EQ(F(2)->sortingGroup->sortingOrder(), 193);
    EXPECT_EQ(F(2)->flaskMask->frontSortingOrder(), 14);
    EXPECT_EQ(F(2)->flaskMask->backSortingOrder(), 13);
    EXPECT_EQ(F(2)->fillParts[0]->sortingOrder(), 14);
    app.AdvanceSeconds(3.0);
    for (int i : {0, 2}) {
        EXPECT_EQ(F(i)->sortingGroup->sortingOrder(), 100);
        EXPECT_EQ(F(i)->flaskMask->frontSortingOrder(), F(i)->initialFrontSortingOrder);
        EXPECT_EQ(F(i)->fillParts[0]->sortingOrder(), F(i)->currentFlaskIndex + 1);
    }
    EXPECT_TRUE(controller->p_flaskSortingOrder.empty());
}

TEST_F(LevelControllerFixture, AnExtraFlaskReLaysTheGridAndKeepsTheWidestRow) {
    Start({{C::red}, {C::red}, {C::skyBlue}, {C::skyBlue}, {C::lightGreen}, {C::lightGreen}});
    EXPECT_FLOAT_EQ(controller->_widthOfLevelBeforeScaleFactor, 2.4f);
    const int added = levels.AddExtraFlask();
    controller->AddNewFlaskToScene(added);
    EXPECT_EQ(controller->currentLevelRows, 2);
    EXPECT_FLOAT_EQ(controller->_widthOfLevelBeforeScaleFactor, 2.4f);
    ASSERT_EQ(controller->levelFlasks.size(), 7u);
    app.AdvanceSeconds(0.6);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(F(i)->transform().localPosition().x, controller->spawnPoints[static_cast<std::size_t>(i)].x, 1e-4f);
    }
}

// The grid glides to where a rebuild of the board puts it: the undo after an extra flask (a
// rebuild) finds it in place, and the new flask grows in as it slides to its slot.
TEST_F(LevelControllerFixture, AfterAnExtraFlaskTheNextRebuildLeavesTheGridWhereItIs) {
    Start({{C::red}, {C::red}, {C::skyBlue}, {C::skyBlue}, {C::lightGreen}, {C::lightGreen}});
    const int added = levels.AddExtraFlask();
    controller->AddNewFlaskToScene(added);
    EXPECT_LT(F(added)->PivotGrowth(), 0.01f);
    app.AdvanceSeconds(0.25);
    const float midway = F(added)->PivotGrowth();
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 1.0f);
    app.AdvanceSeconds(0.4);
    EXPECT_FLOAT_EQ(F(added)->PivotGrowth(), 1.0f);
    const Vec3 position = pool->transform().position();
    const float scale = pool->transform().localScale().x;
    controller->SetLevel(false);
    EXPECT_NEAR(pool->transform().position().y, position.y, 1e-4f);
    EXPECT_NEAR(pool->transform().localScale().x, scale, 1e-4f);
}

TEST_F(LevelControllerFixture, AFlaskRecycledMidPourComesBackWholeAndCanBeLiftedAndPoured) {
    Start({{C::red}, {C::red}});
    Tap(0);
    Tap(1);
    app.AdvanceSeconds(0.6);  // tilted, the stream running, the receiver's background under the pool
    Flask* pouring = F(0);
    Flask* receiver = F(1);
    pool->ClearPool(false);
    app.AdvanceFrames(1);
    EXPECT_TRUE(pool->UsedObjects.empty());
    EXPECT_EQ(receiver->bgTransform->parent(), receiver->pivotParentTransform.get());
    EXPECT_FALSE(pouring->liquid->gameObject().activeSelf());
    EXPECT_FALSE(pouring->isPouringWater);
    EXPECT_TRUE(pouring->flaskCollider->enabled());
    EXPECT_EQ(pouring->sortingGroup->sortingOrder(), 100);
    EXPECT_TRUE(controller->p_flaskSortingOrder.empty());

    // The board is built again from the pool: the same two objects, the state after the pour.
    controller->SetLevel(false);
    ASSERT_EQ(controller->levelFlasks.size(), 2u);
    EXPECT_TRUE((F(0) == pouring || F(0) == receiver) && (F(1) == pouring || F(1) == receiver));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(F(i)->transform().rotationZ(), 0.0f) << i;
        EXPECT_NEAR(F(i)->pivotParentTransform->localPosition().x, 0.0f, 1e-5f) << i;
    }
    Tap(1);
    EXPECT_EQ(controller->currentSelectedFlask, F(1));
    Tap(0);  // two reds into the emptied flask
    EXPECT_TRUE(F(1)->isPouringWater);
    EXPECT_EQ(F(0)->flaskData->FilledAmount(), 2);
    app.AdvanceSeconds(3.0);
    EXPECT_FALSE(F(1)->isPouringWater);
    EXPECT_FLOAT_EQ(F(0)->fillAmount, 0.5f);
}

TEST_F(LevelControllerFixture, DeactivatingTheBoardDropsTheSelectionAndReturnsEveryFlask) {
    Start({{C::red}, {}, {C::skyBlue}, {}});
    Tap(0);
    Tap(1);  // pouring, drawn in front
    Tap(2);  // lifted
    ASSERT_EQ(controller->currentSelectedFlask, F(2));
    ASSERT_EQ(controller->p_flaskSortingOrder.size(), 1u);
    std::vector<Flask*> shown;
    for (int i = 0; i < 4; ++i) shown.push_back(F(i));
    selected.clear();

    controller->DeactivateLevelFlasks();
    EXPECT_TRUE(controller->levelFlasks.empty());
    EXPECT_EQ(controller->currentSelectedFlask, nullptr);
    EXPECT_EQ(selected, (std::vector<Flask*>{nullptr}));
    EXPECT_TRUE(controller->p_flaskSortingOrder.empty());
    EXPECT_TRUE(pool->UsedObjects.empty());
    EXPECT_EQ(pool->AvailableObjects.size(), 4u);
    for (Flask* flask : shown) {
        EXPECT_FALSE(flask->gameObject().activeSelf());
        EXPECT_FALSE(flask->isPouringWater);
        EXPECT_EQ(flask->sortingGroup->sortingOrder(), 100);
    }
}

TEST_F(LevelControllerFixture, TheEntranceStartsWithTheLastFlaskAndTheFirstFollowsAfterAHalfSecond) {
    Start({{C::red}, {C::red}, {C::skyBlue}, {C::skyBlue}, {C::lightGreen}});
    controller->_showLevelIntroAnimation.StartReplacing(*controller, controller->C_ShowLevelIntroAnimation());
    const auto growth = [this](int i) { return F(i)->PivotGrowth(); };
    for (int i = 0; i < 5; ++i) EXPECT_LT(growth(i), 0.01f) << i;
    app.AdvanceFrames(2);
    EXPECT_GT(growth(4), 0.01f);
    app.AdvanceSeconds(0.42);        // 0.45 s in
    EXPECT_LT(growth(0), 0.01f);     // starts at 0.48 s: 0.12 s for each flask after it
    EXPECT_GT(growth(1), 0.01f);
    app.AdvanceSeconds(0.1);
    EXPECT_GT(growth(0), 0.01f);
    EXPECT_TRUE(controller->_showLevelIntroAnimation.IsRunning());
    app.AdvanceSeconds(0.4);
    EXPECT_FALSE(controller->_showLevelIntroAnimation.IsRunning());  // over after 0.9 s
    app.AdvanceSeconds(0.5);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(growth(i), 1.0f) << i;
}

// Two pours whose paths cross: the second waits, lifted, until the first flask is free again,
// and its receiver stays spoken for all the while.
TEST_F(LevelControllerFixture, ASecondPourAcrossTheFirstsPathWaitsForIt) {
    Start({{C::red}, {}, {C::skyBlue}, {}});
    Tap(0);
    Tap(1);
    Tap(2);
    Tap(3);  // accepted at once: the contents have moved
    EXPECT_EQ(F(3)->flaskData->FilledAmount(), 1);
    EXPECT_TRUE(F(2)->isPouringWater);
    EXPECT_TRUE(F(3)->beingPoured);
    float firstDone = -1, secondTilts = -1;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        app.AdvanceFrames(1);
        const float t = static_cast<float>(frame + 1) / 60.0f;
        if (firstDone < 0 && !F(0)->isPouringWater) firstDone = t;
        if (secondTilts < 0 && std::abs(F(2)->transform().localRotationZ()) > 1.0f) secondTilts = t;
        if (firstDone < 0) {
            EXPECT_NEAR(F(2)->transform().localPosition().x, F(2)->referencePosition.x, 1e-4f) << t;
            EXPECT_TRUE(F(3)->beingPoured) << t;  // the fill of the waiting pour has not begun
        }
    }
    ASSERT_GT(firstDone, 0);
    ASSERT_GT(secondTilts, 0);
    EXPECT_GE(secondTilts, firstDone);
    EXPECT_FALSE(F(2)->isPouringWater);
    EXPECT_FALSE(F(3)->beingPoured);
    EXPECT_FLOAT_EQ(F(3)->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(F(1)->fillAmount, 0.25f);
}

// Pours far apart (here in two rows, each flask pouring to its neighbour) fly at the same time.
TEST_F(LevelControllerFixture, PoursWhosePathsDoNotMeetFlyTogether) {
    Start({{C::red}, {}, {}, {}, {C::skyBlue}, {}, {}, {}});
    ASSERT_EQ(controller->currentLevelRows, 2);
    Tap(0);
    Tap(1);
    Tap(4);
    Tap(5);
    app.AdvanceSeconds(0.6);
    EXPECT_GT(std::abs(F(0)->transform().localRotationZ()), 20.0f);
    EXPECT_GT(std::abs(F(4)->transform().localRotationZ()), 20.0f);
}

// An undo rebuilds the board; the liquid of the move undone slides back instead of jumping.
TEST_F(LevelControllerFixture, AnUndoneMoveSlidesTheLiquidBack) {
    Start({{C::red, C::skyBlue}, {C::skyBlue}, {}});
    Tap(0);
    Tap(1);
    app.AdvanceSeconds(3.0);
    ASSERT_FLOAT_EQ(F(1)->fillAmount, 0.5f);
    ASSERT_TRUE(levels.LoadLastRecord());
    controller->DeactivateLevelFlasks();
    controller->SetLevel(false);
    // At first both show what they showed before the undo, the leaving part in its colour.
    EXPECT_FLOAT_EQ(F(0)->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(F(1)->fillAmount, 0.5f);
    EXPECT_TRUE(F(1)->fillParts[1]->color().a > 0.9f);
    EXPECT_TRUE(F(0)->beingPoured && F(1)->beingPoured);
    EXPECT_FLOAT_EQ(F(2)->fillAmount, 0.0f);
    app.AdvanceSeconds(LevelController::UNDO_SLIDE_SECONDS / 2);
    EXPECT_GT(F(0)->fillAmount, 0.3f);
    EXPECT_LT(F(0)->fillAmount, 0.5f);
    EXPECT_LT(F(1)->fillAmount, 0.45f);
    EXPECT_GT(F(1)->fillAmount, 0.25f);
    app.AdvanceSeconds(LevelController::UNDO_SLIDE_SECONDS);
    EXPECT_FLOAT_EQ(F(0)->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(F(1)->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(F(1)->fillParts[1]->color().a, 0.0f);
    EXPECT_FALSE(F(0)->beingPoured || F(1)->beingPoured);
}
