#include "Scripts/Autoplay/AutoplayDriver.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/Sdk/AdDisplay.h"
#include "Platform/Sdk/AdMediationSdk.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Flask.h"
#include "Scripts/GameManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/sdks/AdsManager.h"
#include "Platform/UI/RectTransform.h"

using namespace Platform;

namespace {
// Re-solving from where the board stands is cheap; a driver that keeps missing is broken.
constexpr int kMaxRetriesPerLevel = 8;
// The tap is queued now, becomes a touch in the next frame's input step and is handled in that
// frame's updates: its effect is certain one frame later.
constexpr int kFramesUntilTapHandled = 2;
// A result button that has not taken this many taps is broken.
constexpr int kMaxResultTaps = 5;

int CurrentLevel() {
    const DataManager* data = DataManager::Instance;
    return data && data->playerProgress ? data->playerProgress->CurrentLevel() : 0;
}
}  // namespace

void AutoplayDriver::Awake() {
    _touched = LevelController::onFlaskTouched.Add([this](Flask* p_flask) {
        const LevelController* controller = LevelController::Instance;
        if (_state != State::Playing || !controller || _records.empty() || !p_flask) return;
        // A pick-up is raised with the flask that is now the selection; a pour with the receiver,
        // after the selection was dropped.
        if (controller->currentSelectedFlask) return;
        LevelRecord& record = _records.back();
        ++record.acceptedPours;
        if (controller->levelData && controller->levelData->LevelCompleted()) record.wonByPour = true;
    });
}

void AutoplayDriver::OnDestroy() { _touched = {}; }

void AutoplayDriver::Fail(const std::string& p_reason) {
    _failure = p_reason;
    _state = State::Failed;
    Log::Error("[AutoplayDriver] " + p_reason);
    onFinished.Raise();
}

void AutoplayDriver::Finish() {
    _state = State::Finished;
    Log::Info(Format("[AutoplayDriver] Played {0} levels", _records.size()));
    onFinished.Raise();
}

void AutoplayDriver::Update() {
    GameManager* game = GameManager::Instance;
    LevelController* controller = LevelController::Instance;
    switch (_state) {
        case State::Finished:
        case State::Failed: return;
        case State::WaitingForLevel:
            if (!game || !controller || controller->GetInstanceID() == _controllerId) return;
            if (!game->touchIsEnabledForLevelElements || controller->_showLevelIntroAnimation.IsRunning()) return;
            _resultTaps = 0;
            BeginLevel(*controller);
            return;
        case State::Playing:
            if (!controller || controller->GetInstanceID() != _controllerId) {
                Fail(Format("The level scene went away while level {0} was played", _records.back().level));
                return;
            }
            if (controller->levelData && controller->levelData->LevelCompleted()) {
                _state = State::WaitingForResult;
                return;
            }
            if (Time::timeAsDouble() - _levelStartTime > levelTimeLimit) {
                Fail(Format("Level {0} was not won within {1} s", _records.back().level, levelTimeLimit));
                return;
            }
            PlayStep(*controller);
            return;
        case State::WaitingForResult:
            if (!game || game->_levelCompletedCoroutine.IsRunning()) return;
            if (static_cast<int>(_records.size()) >= levelsToPlay) {
                Finish();
                return;
            }
            TapNextLevelButton();
            return;
    }
}

void AutoplayDriver::BeginLevel(LevelController& p_controller) {
    _controllerId = p_controller.GetInstanceID();
    _records.push_back({});
    _records.back().level = CurrentLevel();
    _levelStartTime = Time::timeAsDouble();
    _retries = 0;
    if (!Solve(p_controller)) return;
    _records.back().plannedMoves = static_cast<int>(_moves.size());
    _state = State::Playing;
}

bool AutoplayDriver::Solve(LevelController& p_controller) {
    if (!solver || !p_controller.levelData) {
        Fail("No solver or no level state to play");
        return false;
    }
    std::vector<FlaskData> board;
    for (const auto& flask : p_controller.levelData->currentLevelData.flasks) board.push_back(*flask);
    ++_records.back().solves;
    std::optional<std::vector<Move>> moves = solver(board);
    if (!moves) {
        Fail(Format("The solver found no way to win level {0}", _records.back().level));
        return false;
    }
    _moves = std::move(*moves);
    _nextMove = 0;
    _step = Step::TapFrom;
    return true;
}

void AutoplayDriver::TapNextLevelButton() {
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    const UIResultScreenController* result = canvas ? canvas->resultScreen.get() : nullptr;
    const UIElementAnimation* button = result ? result->nextLevelButtonAnimation.get() : nullptr;
    if (!button) {
        Fail("There is no result screen to go on from");
        return;
    }
    // A tap that was taken hides the result screen: the next level is on its way.
    if (_resultTaps > 0 && !button->IsShown()) {
        _state = State::WaitingForLevel;
        return;
    }
    // A tap that brought an interstitial was taken too: the result screen stays until the ad
    // closes, and taps meanwhile land on the ad.
    if (const AdsManager* ads = AdsManager::Instance;
        _resultTaps > 0 && ads && (ads->IsAdBeingShown() || ads->action_interstitial)) {
        return;
    }
    // The button has come in and the overlay takes touches: tap it as a finger would.
    if (!button->IsShown() || Tweens::IsTweening(button->AppearTweenId()) || !canvas->CanvasInteractionEnabled()) return;
    if (Time::frameCount() < _checkAfterFrame) return;
    // A full-screen ad over the game (the interstitial between levels) takes the screen until it
    // is closed; the game goes on by itself then. A player waits for it, and so does the driver.
    if (const AdDisplay* ads = AdMediationSdk::Instance().Display(); ads && ads->ShownCard()) return;
    if (_resultTaps >= kMaxResultTaps) {
        Fail(Format("The result screen's button of level {0} did not take a tap", _records.back().level));
        return;
    }
    const UI::RectTransform* rect = button->GetComponent<UI::RectTransform>();
    if (!rect) return;
    Input::SimulateTap(rect->ScreenPosition());
    ++_resultTaps;
    // A tap that was not taken is tried again a second later.
    _checkAfterFrame = Time::frameCount() + 60;
}

bool AutoplayDriver::FlaskIsFree(const Flask& p_flask) const {
    const Collider2D* collider = p_flask.flaskCollider.get();
    return !p_flask.isPouringWater && !p_flask.beingPoured && (!collider || collider->enabled()) &&
           !Tweens::IsTweening(p_flask.ReturnToPosYTweenId());
}

bool AutoplayDriver::Tap(LevelController& p_controller, int p_index) {
    const std::optional<Vec2> point = p_controller.ScreenPointOfFlask(p_index);
    if (!point) {
        Fail(Format("No flask {0} to tap on level {1}", p_index, _records.back().level));
        return false;
    }
    Input::SimulateTap(*point);
    ++_records.back().taps;
    _checkAfterFrame = Time::frameCount() + kFramesUntilTapHandled;
    return true;
}

void AutoplayDriver::PlayStep(LevelController& p_controller) {
    const auto replan = [&](const char* p_why) {
        if (++_retries > kMaxRetriesPerLevel) {
            Fail(Format("Level {0}: {1}, too many times", _records.back().level, p_why));
            return;
        }
        Log::Warning(Format("[AutoplayDriver] Level {0}: {1}; solving again", _records.back().level, p_why));
        // Put down whatever is lifted first, so that the new plan starts from nothing selected.
        if (p_controller.currentSelectedFlask) p_controller.DeselectFlask(true);
        Solve(p_controller);
    };
    if (_nextMove >= _moves.size()) {
        replan("the plan ran out without a win");
        return;
    }
    const Move move = _moves[_nextMove];
    const int count = static_cast<int>(p_controller.levelFlasks.size());
    if (move.from < 0 || move.from >= count || move.to < 0 || move.to >= count) {
        Fail(Format("The solver named a flask outside level {0}", _records.back().level));
        return;
    }
    Flask* from = p_controller.levelFlasks[static_cast<std::size_t>(move.from)].get();
    Flask* to = p_controller.levelFlasks[static_cast<std::size_t>(move.to)].get();
    if (!from || !to) {
        replan("a flask of the plan is gone");
        return;
    }
    if (Time::frameCount() < _checkAfterFrame) return;
    switch (_step) {
        case Step::TapFrom:
            if (!FlaskIsFree(*from) || to->isPouringWater) return;
            if (p_controller.currentSelectedFlask == from) {
                _step = Step::TapTo;
                return;
            }
            if (Tap(p_controller, move.from)) _step = Step::CheckSelected;
            return;
        case Step::CheckSelected:
            if (p_controller.currentSelectedFlask == from) {
                _step = Step::TapTo;
            } else {
                replan("a tap did not lift the flask to pour from");
            }
            return;
        case Step::TapTo:
            if (to->isPouringWater) return;
            if (Tap(p_controller, move.to)) _step = Step::CheckPoured;
            return;
        case Step::CheckPoured:
            if (from->isPouringWater) {
                ++_nextMove;
                _step = Step::TapFrom;
            } else {
                replan("a pour was refused");
            }
            return;
    }
}
