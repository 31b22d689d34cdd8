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
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"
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
// After an undo tap the game is left alone until nothing has gone on (no ad wait, no card, no
// moving flask) for this many frames: the ad network's reward and close notices may come a frame
// apart, and the undo they pay must land before the board is solved again.
constexpr std::uint64_t kQuietFramesAfterItem = 30;
// The longest an undo tap is waited out (a rewarded card's countdown plus the button's five-second
// wait for an ad fit many times over); then the driver plays on from the board as it stands.
constexpr std::uint64_t kMaxItemWaitFrames = 60 * 60;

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

    _rewardedHidden = AdsManager::OnRewardedAdHidden.Add([this] {
        if (_state == State::UsingItem) _itemTap.adHidden = true;
    });
    _rewardedRewarded = AdsManager::OnRewardedAdRewarded.Add([this](E_RewardedAdType p_type) {
        if (_state == State::UsingItem && p_type == E_RewardedAdType::undo) _itemTap.rewarded = true;
    });
}

void AutoplayDriver::OnDestroy() {
    _touched = {};
    _rewardedHidden = {};
    _rewardedRewarded = {};
}

const char* AutoplayDriver::ItemUseText(ItemUse p_use) {
    switch (p_use) {
        case ItemUse::none: return "not used";
        case ItemUse::undoFromStock: return "undone from stock";
        case ItemUse::undoPaidByAd: return "rewarded ad shown, its reward paid the undo";
        case ItemUse::adWithoutReward: return "rewarded ad closed without its reward";
        case ItemUse::noAdReady: return "no rewarded ad came within the button's wait";
        case ItemUse::notTaken: return "the tap changed nothing";
    }
    return "?";
}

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
        case State::UsingItem:
            if (!controller || controller->GetInstanceID() != _controllerId) {
                Fail(Format("The level scene went away while the undo of level {0} was waited for", _records.back().level));
                return;
            }
            WaitForItemUse(*controller);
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
    _itemTap = {};
    _itemTap.wanted = useUndoEveryLevels > 0 && _records.back().level % useUndoEveryLevels == 0;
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
            // Between two moves, with the board at rest, is where a player reaches for the undo.
            if (_itemTap.wanted && UndoWantedNow(p_controller) && TapUndoButton()) return;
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

bool AutoplayDriver::UndoWantedNow(const LevelController& p_controller) const {
    const GameManager* game = GameManager::Instance;
    if (!game || !game->touchIsEnabledForLevelElements) return false;
    if (_records.back().acceptedPours < 1 || p_controller.currentSelectedFlask) return false;
    const DataManager* data = DataManager::Instance;
    if (!data || !data->levelsData || !data->levelsData->ThereIsRecordSavedToUndo()) return false;
    for (const auto& flask : p_controller.levelFlasks) {
        if (flask && !FlaskIsFree(*flask)) return false;
    }
    return true;
}

bool AutoplayDriver::TapUndoButton() {
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    const UITopPanelController* panel = canvas ? canvas->topBarController.get() : nullptr;
    const UIItemElementController* element = panel ? panel->undoLevelButtonElement.get() : nullptr;
    const UIElementAnimation* animation = panel ? panel->undoButtonAnim.get() : nullptr;
    const MultiTargetButton* button = element ? element->button.get() : nullptr;
    const DataManager* data = DataManager::Instance;
    if (!element || !animation || !data || !data->playerProgress) return false;
    // Only a button that has come in and takes taps is tapped; until then the driver plays on and
    // looks again at the next move.
    if (!animation->IsShown() || Tweens::IsTweening(animation->AppearTweenId()) || !canvas->CanvasInteractionEnabled()) return false;
    if (element->IsWaitingForAd() || (button && !button->IsInteractable())) return false;
    if (const AdDisplay* ads = AdMediationSdk::Instance().Display(); ads && ads->ShownCard()) return false;
    const UI::RectTransform* rect = element->GetComponent<UI::RectTransform>();
    if (!rect) return false;
    Input::SimulateTap(rect->ScreenPosition());
    _itemTap.wanted = false;
    _itemTap.stockBefore = data->playerProgress->UndoAmount();
    _itemTap.tappedAtFrame = Time::frameCount();
    _state = State::UsingItem;
    return true;
}

void AutoplayDriver::WaitForItemUse(LevelController& p_controller) {
    const std::uint64_t now = Time::frameCount();
    if (now < _itemTap.tappedAtFrame + kFramesUntilTapHandled) return;
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    const UITopPanelController* panel = canvas ? canvas->topBarController.get() : nullptr;
    const UIItemElementController* element = panel ? panel->undoLevelButtonElement.get() : nullptr;
    const AdsManager* ads = AdsManager::Instance;
    const AdDisplay* display = AdMediationSdk::Instance().Display();
    const GameManager* game = GameManager::Instance;

    const bool adWait = element && element->IsWaitingForAd();
    const bool adShown = (ads && ads->IsAdBeingShown()) || (display && display->ShownCard());
    // From the tap to the card the ad manager holds the undo as the reward it is showing for.
    const bool adComing = ads && ads->current_rewardType == E_RewardedAdType::undo && !_itemTap.adHidden && !_itemTap.rewarded;
    _itemTap.sawAdWait = _itemTap.sawAdWait || adWait;
    _itemTap.sawAd = _itemTap.sawAd || adShown || _itemTap.adHidden;
    bool busy = adWait || adShown || adComing || !game || !game->touchIsEnabledForLevelElements;
    for (const auto& flask : p_controller.levelFlasks) {
        if (flask && !FlaskIsFree(*flask)) busy = true;
    }
    if (busy) {
        _itemTap.quietSinceFrame = 0;
    } else if (_itemTap.quietSinceFrame == 0) {
        _itemTap.quietSinceFrame = now;
    }
    const bool settled = _itemTap.quietSinceFrame != 0 && now - _itemTap.quietSinceFrame >= kQuietFramesAfterItem;
    const bool gaveUp = now - _itemTap.tappedAtFrame > kMaxItemWaitFrames;
    if (!settled && !gaveUp) return;

    const DataManager* data = DataManager::Instance;
    const int stockAfter = data && data->playerProgress ? data->playerProgress->UndoAmount() : 0;
    LevelRecord& record = _records.back();
    record.itemUse = _itemTap.rewarded                            ? ItemUse::undoPaidByAd
                     : _itemTap.sawAd                             ? ItemUse::adWithoutReward
                     : stockAfter == _itemTap.stockBefore - 1     ? ItemUse::undoFromStock
                     : _itemTap.sawAdWait                         ? ItemUse::noAdReady
                                                                  : ItemUse::notTaken;
    Log::Info(Format("[AutoplayDriver] Level {0}: undo tapped ({1}; undo stock {2} -> {3}){4}", record.level,
                     ItemUseText(record.itemUse), _itemTap.stockBefore, stockAfter,
                     gaveUp && !settled ? "; the game did not settle within 60 s, playing on" : ""));
    _state = State::Playing;
    _checkAfterFrame = now;
    // Put down whatever the undo left lifted, then plan from the board as it now stands.
    if (p_controller.currentSelectedFlask) p_controller.DeselectFlask(true);
    Solve(p_controller);
}
