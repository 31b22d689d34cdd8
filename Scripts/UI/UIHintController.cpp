/*
 * Watches the board in play, has it solved in the background, and uses the answer in two ways: to
 * point at the next pour, and to say what would help once no win is left. Update compares the
 * board's key each frame; a change makes BoardChanged drop what was known and start a new solve,
 * which ends in BoardAnswer. A tap on the button records a request, and ServeRequest fulfils it
 * once the answer is there too, whichever comes last. The dead-end notice and the passing lines
 * share one label, and a passing line goes first.
 */
#include "Scripts/UI/UIHintController.h"

#include <algorithm>
#include <utility>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/IntroTutorial3dElements.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIIntroTutorial.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Scripts/sdks/AdsManager.h"

using namespace Platform;
using LevelTools::SolveOptions;
using LevelTools::SolverMove;
using LevelTools::SolveResult;
using LevelTools::SolveStatus;

namespace {

constexpr float kGlowPeakAlpha = 0.6f;
constexpr float kGlowLowAlpha = 0.12f;
constexpr float kGlowPulseSeconds = 0.55f;
constexpr float kNoticeFadeSeconds = 0.4f;
// The fallback search gives up the promise of a shortest solution for a quicker way to any
// solution, which is enough to point at a next move.
constexpr int kWeightedHintWeight = 4;
constexpr std::size_t kWeightedStateLimit = 2'000'000;
const Color kFreeBottom = Color::FromBytes(40, 168, 90), kFreeTop = Color::FromBytes(120, 220, 110);
const Color kAdBottom = Color::FromBytes(225, 40, 90), kAdTop = Color::FromBytes(255, 100, 130);

LevelsDataScriptable* Levels() {
    DataManager* data = DataManager::Instance;
    return data ? data->levelsData.get() : nullptr;
}

int CurrentLevel() {
    DataManager* data = DataManager::Instance;
    return data && data->playerProgress ? data->playerProgress->CurrentLevel() : 0;
}

// Copies the flasks by value, so that a search on its worker thread does not read flasks that the
// game is changing meanwhile.
std::vector<FlaskData> BoardInPlay(const LevelsDataScriptable& p_levels) {
    std::vector<FlaskData> board;
    board.reserve(p_levels.currentLevelData.flasks.size());
    for (const auto& flask : p_levels.currentLevelData.flasks) board.push_back(*flask);
    return board;
}

// On the virtual clock a solve's answer must land on a frame that does not depend on the
// machine's load; in a window the frame must never wait.
bool OnVirtualClock() { return Application::Exists() && dynamic_cast<HeadlessApp*>(&Application::Get()) != nullptr; }

// The hand belongs to the intro tutorial and is borrowed for hints. It is looked up anew at each
// use, and any missing link on the way gives null.
IntroTutorial3dElements* Hand() {
    MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    UIIntroTutorial* tutorial = canvas ? canvas->introTutorial.get() : nullptr;
    return tutorial ? tutorial->tutorial3dElements.get() : nullptr;
}

// A point of p_rect's own space in its canvas root's space, by the layout alone: every element
// at rest (a slid element at its appear animation's shown position) and unscaled, so the answer
// does not depend on an animation under way.
Vec2 HintLayoutPointInRoot(const UI::RectTransform& p_rect, Vec2 p_local) {
    Vec2 point = p_local;
    // Climbs one parent at a time and adds each rectangle's offset; it stops at the rectangle
    // without a parent, the root whose space the result is in.
    for (const UI::RectTransform* rect = &p_rect; const UI::RectTransform* parent = rect->parentRect(); rect = parent) {
        const Rect space = parent->rect();
        // The reference is the pivot's place between the two anchors. In a parent reaching from
        // -500 to 500, anchors at 0.25 and 0.75 give a low of -250 and a high of 250; a pivot of 0
        // then puts the reference at -250, a pivot of 0.5 at 0.
        const Vec2 low{space.x + space.width * rect->anchorMin().x, space.y + space.height * rect->anchorMin().y};
        const Vec2 high{space.x + space.width * rect->anchorMax().x, space.y + space.height * rect->anchorMax().y};
        const Vec2 reference = low + Vec2{(high.x - low.x) * rect->pivot().x, (high.y - low.y) * rect->pivot().y};
        const UIElementAnimation* anim = rect->GetComponent<UIElementAnimation>();
        point = point + reference + (anim ? anim->RestPosition() : rect->anchoredPosition());
    }
    return point;
}

void ClickSound() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::buttonClick);
}

}  // namespace

std::string_view UIHintController::EnumName(Help p_help) {
    switch (p_help) {
        case Help::None: return "none";
        case Help::Undo: return "undo";
        case Help::ExtraFlask: return "extraFlask";
        case Help::Restart: return "restart";
    }
    return "none";
}

// An undo count of 0 or 1 gives the plain wording, 3 gives "Undo 3 moves."; no help gives an empty
// text.
std::string UIHintController::NoticeTextFor(Help p_help, int p_undoMoves) {
    switch (p_help) {
        case Help::Undo:
            return p_undoMoves <= 1 ? "No way out from here. Try an undo."
                                    : Format("No way out from here. Undo {0} moves.", p_undoMoves);
        case Help::ExtraFlask: return "No way out from here. Try an extra flask.";
        case Help::Restart: return "No way out from here. Try a restart.";
        case Help::None: break;
    }
    return "";
}

void UIHintController::Awake() {
    Instance = this;
    // Any button that waited for an ad in vain (the item buttons, this one's own) says why here.
    _adWaitGaveUp = UIItemElementController::onAdWaitGaveUp.Add([this] { ShowPassingLine(kNoAdText, kNoAdLineSeconds); });
    // The main thread waits for each worker on the virtual clock: it must not be starved there.
    _solve.SetLowPriority(!OnVirtualClock());
}

void UIHintController::Start() { LayOutNotice(); }

// Centres the notice between the bottom of the title's letters and the highest badge top, all
// measured in the canvas root's space. With letters ending at 700 and badges topping out at 500
// and 540, the middle is (700 + 540) / 2 = 620; if the parent's top edge is at 900, the anchored y
// becomes -280. Only y changes.
void UIHintController::LayOutNotice() {
    const GameObject* root = noticeRoot.get();
    UI::RectTransform* notice = root ? root->GetComponent<UI::RectTransform>() : nullptr;
    const UI::RectTransform* space = notice ? notice->parentRect() : nullptr;
    const UI::Label* title = titleAbove.get();
    const UI::RectTransform* titleRect = title ? title->GetComponent<UI::RectTransform>() : nullptr;
    const Rect letters = title ? title->LettersRect() : Rect{};
    float badgesTop = 0.0f;
    bool anyBadge = false;
    for (const auto& handle : badgesBelow) {
        // Destroyed badges are skipped, and the first live one sets the starting value, so tops
        // below zero also compare correctly.
        if (const UI::RectTransform* badge = handle.get()) {
            const float top = HintLayoutPointInRoot(*badge, {0, badge->rect().yMax()}).y;
            badgesTop = anyBadge ? std::max(badgesTop, top) : top;
            anyBadge = true;
        }
    }
    DECANT_ASSERT(!notice || (space && titleRect && letters.height > 0 && anyBadge),
                  "UIHintController: set titleAbove (a label with text) and badgesBelow before the notice is laid out");
    // Where the assertion does not stop the run, the notice keeps the position it already has.
    if (!notice || !space || !titleRect || letters.height <= 0 || !anyBadge) return;
    const float lettersBottom = HintLayoutPointInRoot(*titleRect, {0, letters.yMin()}).y;
    const float middle = (lettersBottom + badgesTop) * 0.5f;
    // The notice's anchor is its parent's top edge; at rest the parent is unscaled.
    const float spaceTop = HintLayoutPointInRoot(*space, {0, space->rect().yMax()}).y;
    notice->SetAnchoredPosition({notice->anchoredPosition().x, middle - spaceTop});
}

void UIHintController::OnDestroy() {
    _adWaitGaveUp.Reset();
    _solve.Cancel();
    // The glow hangs under a flask's objects, not under this one, so it has to be removed
    // explicitly; this also gives the borrowed hand back.
    HideHint();
    // Cleared only while it still points here, so a controller that has since taken over stays
    // registered.
    if (Instance == this) Instance = nullptr;
}

// The preference holds the last level whose free hint was spent: a stored 7 means none on level 7
// and one on level 8. With nothing stored it reads 0, so level 0, which also stands for missing
// player data, has no free hint.
bool UIHintController::FreeHintAvailable() const {
    return Preferences::GetInt(kFreeHintSpentKey, 0) != CurrentLevel();
}

bool UIHintController::NoticeShowing() const {
    const GameObject* root = noticeRoot.get();
    // _noticeShown is also set while the notice waits behind a passing line, hence the separate
    // test for the line.
    return _noticeShown && !_passingLineShown && root && root->activeInHierarchy();
}

std::string UIHintController::NoticeText() const {
    return NoticeShowing() ? NoticeTextFor(_help, _undoMoves) : "";
}

// Reads whatever the shared label shows, be it the notice or a passing line; NoticeText answers
// for the notice alone.
std::string UIHintController::LineText() const {
    const GameObject* root = noticeRoot.get();
    const UI::Label* label = noticeLabel.get();
    return root && root->activeInHierarchy() && label ? label->text() : "";
}

// Two equal keys mean the same board at the same point of its history. Controller 12 on level 7
// with 3 records and a first flask holding colour values 0, 0, 1 gives "12:7:3:aab|" and then the
// other flasks. The record count tells apart equal colours reached with histories of different
// length, which matters because the undo advice depends on the history. Empty means there is no
// board to read.
std::string UIHintController::CurrentBoardKey() const {
    const LevelController* controller = LevelController::Instance;
    const LevelsDataScriptable* levels = Levels();
    if (!controller || !levels) return "";
    std::string key = std::to_string(controller->GetInstanceID()) + ":" + std::to_string(CurrentLevel()) + ":" +
                      std::to_string(levels->currentLevelData.recordData.size()) + ":";
    for (const auto& flask : levels->currentLevelData.flasks) {
        for (E_FillColor c : flask->fill) key += static_cast<char>('a' + static_cast<int>(c));
        key += '|';
    }
    return key;
}

// False during the intro tutorial as well, which turns the key in Update empty: hints and notices
// disappear and the shared hand is left to the tutorial.
bool UIHintController::LevelInPlay() const {
    const LevelController* controller = LevelController::Instance;
    const LevelsDataScriptable* levels = Levels();
    if (!controller || !levels || levels->currentLevelData.flasks.empty() || levels->LevelCompleted()) return false;
    const UIIntroTutorial* tutorial = controller->introTutorial.get();
    return !(tutorial && tutorial->tutorialGoingOn);
}

// Looks at both ends of a pour, the flask that pours and the one that receives.
bool UIHintController::PourUnderWay() const {
    const LevelController* controller = LevelController::Instance;
    if (!controller) return false;
    for (const Handle<Flask>& flask : controller->levelFlasks) {
        if (flask && (flask->isPouringWater || flask->beingPoured)) return true;
    }
    return false;
}

void UIHintController::Update() {
    // A passing line does not outlive the level it was shown on.
    if (!LevelInPlay() && PassingLineShowing()) HidePassingLine();
    ExplainHiddenColoursOnce();
    const std::string key = LevelInPlay() ? CurrentBoardKey() : "";
    if (key != _boardKey) {
        // Stored before BoardChanged runs, because the solve started there copies _boardKey to
        // recognise its answer later.
        _boardKey = key;
        BoardChanged();
    }
    // The dead end may be known while the water is still moving, so the notice waits for the pour
    // to finish. It also waits for _helpKnown, since its text names the way out.
    if (_deadEnd && _helpKnown && !_noticeShown && !PourUnderWay() && LevelInPlay()) ShowNotice();
    if (HintShowing() && !HintAnimating()) {
        const auto& touches = Input::touches();
        // Once the hand has come to rest, a new touch plays the hint again; touches during the
        // animation do not restart it.
        if (std::any_of(touches.begin(), touches.end(), [](const Touch& t) { return t.phase == TouchPhase::Began; })) {
            AnimateHint();
        }
    }
    RefreshButton();
}

// Returns every result about the old board to its starting value before a new solve begins. The
// solve is cancelled first, and the candidates go too, since they were built from the old history.
// The pending request is the one thing that may survive.
void UIHintController::BoardChanged() {
    _solve.Cancel();
    _solvingKey.clear();
    HideHint();
    HideNotice();
    _boardAnswered = false;
    _hintMove = {};
    _deadEnd = false;
    _helpKnown = false;
    _help = Help::None;
    _undoMoves = 0;
    _candidates.clear();
    _nextCandidate = 0;
    // A hint asked for (or paid) on this level is still owed on its next board; a new level
    // starts with none.
    if (_request != Request::None && _requestLevel != CurrentLevel()) _request = Request::None;
    // An empty key means no level is in play: the state stays reset and nothing is solved.
    if (_boardKey.empty()) return;
    if (const LevelsDataScriptable* levels = Levels()) StartSolve(BoardInPlay(*levels), 1);
}

// Solves a copy of the board in the background. A weight of 1 is the first, shortest search with
// its own state limit; BoardAnswer comes back here with the higher weight if that limit is hit.
void UIHintController::StartSolve(std::vector<FlaskData> p_board, int p_weight) {
    SolveOptions options;
    options.heuristicWeight = p_weight;
    options.maxStates = p_weight == 1 ? kShortestStateLimit : kWeightedStateLimit;
    // Ties the answer to the board it was asked for; the callback drops it if the key has moved
    // on.
    _solvingKey = _boardKey;
    const bool weighted = p_weight != 1;
    _solve.Start(std::move(p_board), options, Handle<Object>(this), [this, weighted](const SolveResult& p_result) {
        // The board may have changed in this very frame, before this controller's Update saw it.
        if (_solvingKey != CurrentBoardKey() || _solvingKey != _boardKey) return;
        BoardAnswer(p_result, weighted);
    });
    if (OnVirtualClock()) _solve.WaitForWorker();
}

// Turns a search result into a hint move, a dead end or neither. Every outcome marks the board as
// answered except the retry with a weighted search, which returns early so that a waiting request
// goes on waiting.
void UIHintController::BoardAnswer(const SolveResult& p_result, bool p_weighted) {
    switch (p_result.status) {
        case SolveStatus::Solved:
            // The first move of the solution is enough: after the player pours, the key changes
            // and the new board is solved afresh.
            _hintMove = p_result.moves.empty() ? SolverMove{} : p_result.moves.front();
            break;
        case SolveStatus::StateLimit:
            if (!p_weighted) {
                Log::Info("[UIHintController][BoardAnswer] The shortest search hit its limit: a weighted one gives the hint");
                if (const LevelsDataScriptable* levels = Levels()) StartSolve(BoardInPlay(*levels), kWeightedHintWeight);
                return;
            }
            // The weighted search gave up as well, which proves nothing: there is no move to show,
            // but the board is not called a dead end either.
            break;
        case SolveStatus::Unsolvable:
            if (p_weighted) break;  // the weighted search proves it too, but the first one already said not
            _deadEnd = true;
            Log::Info("[UIHintController][BoardAnswer] No winning line from this board");
            break;
        case SolveStatus::Invalid:
            Log::Warning("[UIHintController][BoardAnswer] The board cannot be solved for a hint: " + p_result.problem);
            break;
        case SolveStatus::AlreadySolved:
        case SolveStatus::Cancelled: break;
    }
    _boardAnswered = true;
    if (_deadEnd) StartDeadEndChecks();
    // Comes after _boardAnswered is set, without which ServeRequest would return at once. A tap
    // made while the search was running is served here.
    ServeRequest();
}

// Lists the boards the player could get to by undoing or by adding a flask, in order of
// preference: one undo, an extra flask, then ever deeper undos. They are searched in that order
// and the first way out is the one advised, so reordering the list changes the advice.
void UIHintController::StartDeadEndChecks() {
    const LevelsDataScriptable* levels = Levels();
    if (!levels) return;
    const LevelData& level = levels->currentLevelData;
    // Snapshots oldest first, the last one the board in play: undoing k moves restores the one k
    // before the last.
    const int snapshots = static_cast<int>(level.recordData.size());
    const auto undoCandidate = [&](int p_moves) {
        // With 5 snapshots the board in play is at index 4, so undoing 2 moves reads index 5 - 1 -
        // 2 = 2.
        return Candidate{Help::Undo, p_moves, level.recordData[static_cast<std::size_t>(snapshots - 1 - p_moves)].flasksStates};
    };
    // At least two snapshots are needed: with a single one the index would be -1.
    if (levels->ThereIsRecordSavedToUndo() && snapshots >= 2) _candidates.push_back(undoCandidate(1));
    if (static_cast<int>(level.flasks.size()) < LevelData::MAX_FLASKS_AMOUNT) {
        Candidate extra{Help::ExtraFlask, 0, BoardInPlay(*levels)};
        // The added flask is a full-capacity list of empty layers, and it is only offered while
        // the level is below its flask limit.
        extra.board.emplace_back(std::vector<E_FillColor>(LevelData::FLASK_CAPACITY, E_FillColor::none));
        _candidates.push_back(std::move(extra));
    }
    if (levels->ThereIsRecordSavedToUndo()) {
        // Runs back to the oldest snapshot: 5 of them give 2, 3 and 4 moves, at indices 2, 1 and
        // 0.
        for (int moves = 2; moves <= snapshots - 1; ++moves) _candidates.push_back(undoCandidate(moves));
    }
    _nextCandidate = 0;
    NextCandidate();
}

// Searches one candidate at a time; CandidateAnswer either stops the chain or advances the index
// and calls this again. When the list is used up, or was empty from the start, a restart is
// advised without a search.
void UIHintController::NextCandidate() {
    if (_nextCandidate >= _candidates.size()) {
        _help = Help::Restart;
        _helpKnown = true;
        return;
    }
    _solvingKey = _boardKey;
    SolveOptions options;
    // Candidates get no weighted second try; CandidateAnswer counts a hit limit as a way out
    // instead.
    options.maxStates = kShortestStateLimit;
    _solve.Start(_candidates[_nextCandidate].board, options, Handle<Object>(this), [this](const SolveResult& p_result) {
        // An answer for an earlier board must not get through: BoardChanged has emptied the
        // candidate list by then, and CandidateAnswer indexes into it.
        if (_solvingKey != CurrentBoardKey() || _solvingKey != _boardKey) return;
        CandidateAnswer(p_result);
    });
    if (OnVirtualClock()) _solve.WaitForWorker();
}

void UIHintController::CandidateAnswer(const SolveResult& p_result) {
    // A search that gave up proves nothing: it is taken as a way out, like the board's own.
    if (p_result.status == SolveStatus::Solved || p_result.status == SolveStatus::StateLimit) {
        const Candidate& found = _candidates[_nextCandidate];
        _help = found.help;
        _undoMoves = found.undoMoves;
        _helpKnown = true;
        Log::Info(Format("[UIHintController][DeadEnd] Way out: {0} ({1} moves back)", EnumName(_help), _undoMoves));
        return;
    }
    // Any other status rules this candidate out and the next one is tried.
    ++_nextCandidate;
    NextCandidate();
}

// Decides how the hint will be paid for and records it as a request; showing it is left to
// ServeRequest. The free hint is used before an ad is considered. A tap while a hint is showing
// does nothing.
void UIHintController::HintButtonClicked() {
    if (!LevelInPlay() || HintShowing()) return;
    ClickSound();
    if (_boardAnswered && _deadEnd) {
        // Nothing to point at: the notice says what would help, and no hint is spent.
        Log::Info("[UIHintController][HintButtonClicked] No winning line from here: the notice answers instead");
        // If the way out is still being searched for, the tap shows nothing yet; Update brings up
        // the notice once it is known.
        if (_helpKnown && !_noticeShown) ShowNotice();
        return;
    }
    // Remembered so that BoardChanged can tell a request made on this level from one left over
    // from another.
    _requestLevel = CurrentLevel();
    if (FreeHintAvailable()) {
        _request = Request::Free;
    } else if (MainGameCanvasManager::RewardedAdReady()) {
        _request = Request::Ad;
    } else {
        // As on the item buttons: wait for an ad to turn up, and let the player tap again.
        if (UIItemElementController* wait = adWait.get()) wait->ToggleLoadingStatus(true);
        return;
    }
    // Returns without effect while the solve is still running; BoardAnswer calls it again when the
    // answer arrives.
    ServeRequest();
}

// The board may have changed or still be unsolved when the reward arrives, so the hint is recorded
// as paid and served now only if a move is known; otherwise it stays owed.
void UIHintController::HintRewardEarned() {
    Log::Info("[UIHintController][HintRewardEarned] Hint paid");
    _request = Request::Paid;
    _requestLevel = CurrentLevel();
    ServeRequest();
}

// BoardChanged drops a request only when the level number differs, so a restart of the same level
// needs this call to clear it, a paid request included.
void UIHintController::LevelRestarted() { _request = Request::None; }

void UIHintController::ExplainHiddenColoursOnce() {
    const LevelsDataScriptable* levels = Levels();
    // Waits until the hint button has been shown, and applies only to levels flagged as incognito.
    if (!_buttonShown || !levels || !levels->currentLevelData.isIncognitoLevel || !LevelInPlay()) return;
    if (Preferences::GetInt(kHiddenColoursExplainedKey, 0) != 0) return;
    // Written before the line is shown, so the explanation does not come back even if the line is
    // cut short.
    Preferences::SetInt(kHiddenColoursExplainedKey, 1);
    ShowPassingLine(kHiddenColoursText, kHiddenColoursLineSeconds);
}

// Starting a line replaces the one still running, so the latest text wins and its time counts from
// the beginning.
void UIHintController::ShowPassingLine(const std::string& p_text, float p_seconds) {
    if (!noticeRoot || !noticeLabel) return;
    Log::Info("[UIHintController][ShowPassingLine] " + p_text);
    _passingLine.StartReplacing(*this, C_PassingLine(p_text, p_seconds));
}

// Takes the text by value because the routine runs on after its caller's string may be gone. The
// fade-in counts towards p_seconds and the fade-out comes on top: 3 seconds give 3.4 in all, the
// first and last 0.4 of them fading.
Routine UIHintController::C_PassingLine(std::string p_text, float p_seconds) {
    _passingLineShown = true;
    if (UI::Label* label = noticeLabel.get()) label->SetText(p_text);
    if (GameObject* root = noticeRoot.get()) root->SetActive(true);
    if (UI::AlphaGroup* alpha = noticeAlpha.get()) alpha->SetAlpha(0);
    FadeLine(1.0f);
    co_await WaitForSeconds(p_seconds);
    FadeLine(0.0f);
    co_await WaitForSeconds(kNoticeFadeSeconds);
    EndPassingLine();
}

void UIHintController::FadeLine(float p_to) {
    UI::AlphaGroup* alpha = noticeAlpha.get();
    if (!alpha) return;
    // The notice's own fade works on this same alpha group, so whatever runs on it is stopped
    // before the new tween starts.
    Tweens::KillTarget(alpha);
    Tween::To(*alpha, [alpha] { return alpha->alpha(); }, [alpha](float a) { alpha->SetAlpha(a); }, p_to, kNoticeFadeSeconds)
        .SetEase(Ease::OutSine);
}

void UIHintController::HidePassingLine() {
    // Stopped first, so the routine cannot reach its own ending later and close a line or notice
    // shown since.
    _passingLine.Stop();
    EndPassingLine();
}

void UIHintController::EndPassingLine() {
    // Has to be cleared before ShowNotice is called below, which holds back while a passing line
    // is showing.
    _passingLineShown = false;
    if (UI::AlphaGroup* alpha = noticeAlpha.get()) Tweens::KillTarget(alpha);
    if (GameObject* root = noticeRoot.get()) root->SetActive(false);
    // The dead-end notice had to wait for the line: it shows now.
    if (_noticeShown) {
        // ShowNotice sets the flag again if it can show the notice; if it cannot, the cleared flag
        // lets Update try again.
        _noticeShown = false;
        ShowNotice();
    }
}

// Called from the tap, from the ad's reward and from the solver's answer, and acts only when a
// request and an answered board in play have come together. Each request is cleared before it is
// acted on, so one request gives at most one hint or one ad.
void UIHintController::ServeRequest() {
    if (_request == Request::None || !_boardAnswered || !LevelInPlay()) return;
    if (_deadEnd || _hintMove.from < 0) {
        // No move to show: a free or unpaid request lapses without cost; a paid one stays owed
        // for the next board of this level.
        if (_request != Request::Paid) _request = Request::None;
        return;
    }
    switch (_request) {
        case Request::Free:
            // The free hint counts as spent only here, with a move in hand, not at the tap.
            Preferences::SetInt(kFreeHintSpentKey, CurrentLevel());
            _request = Request::None;
            ShowHint(_hintMove);
            break;
        case Request::Ad:
            // The ad request ends here; a watched ad returns through HintRewardEarned as a paid
            // one. The callback holds a handle because the controller may be destroyed while the
            // ad is playing.
            _request = Request::None;
            if (AdsManager* ads = AdsManager::Instance) {
                // The ad manager knows nothing of hints: the ad pays through its earned continuation.
                ads->ShowRewardedAd(E_RewardedAdType::hint, {}, [self = Handle<UIHintController>(this)] {
                    if (UIHintController* hint = self.get()) hint->HintRewardEarned();
                });
            } else {
                Log::Warning("[UIHintController][ServeRequest] No ad manager: the hint ad is not shown");
            }
            break;
        case Request::Paid:
            _request = Request::None;
            ShowHint(_hintMove);
            break;
        case Request::None: break;
    }
}

// Marks the source flask with a glow and starts the hand. The move's indices come from the solved
// board but are used on levelFlasks, so both lists must keep the same order; an index outside the
// list, or a destroyed flask, shows nothing.
void UIHintController::ShowHint(SolverMove p_move) {
    LevelController* controller = LevelController::Instance;
    if (!controller) return;
    const int count = static_cast<int>(controller->levelFlasks.size());
    if (p_move.from < 0 || p_move.to < 0 || p_move.from >= count || p_move.to >= count) return;
    Flask* source = controller->levelFlasks[static_cast<std::size_t>(p_move.from)].get();
    Flask* receiver = controller->levelFlasks[static_cast<std::size_t>(p_move.to)].get();
    if (!source || !receiver) return;
    // Clears the previous hint's glow, hand and flask handles, so it has to come before the new
    // ones are stored.
    HideHint();
    _shownMove = p_move;
    Log::Info(Format("[UIHintController][ShowHint] Pour flask {0} into flask {1}", p_move.from, p_move.to));

    // The source pulses with a warm halo of the lift glow's picture, under its pivot so that it
    // rides along when the flask is lifted.
    if (const SpriteRenderer* lift = source->liftGlow.get()) {
        Transform* parent = lift->transform().parent();
        GameObject* glow = GameObject::Create("HintGlow", parent);
        glow->transform().SetLocalPosition(lift->transform().localPosition());
        glow->transform().SetLocalScale(lift->transform().localScale());
        auto* renderer = glow->AddComponent<SpriteRenderer>();
        renderer->SetSprite(lift->sprite());
        renderer->SetColor(Color(1.0f, 0.86f, 0.45f, kGlowLowAlpha));
        renderer->SetAdditive(true);
        renderer->SetSortingOrder(lift->sortingOrder());
        _glow = glow;
    }
    _hintSource = source;
    _hintReceiver = receiver;
    AnimateHint();
}

// Plays the hint from its beginning, both when it is first shown and when a touch repeats it. The
// glow is set back to its low value first, so that the pulses swing between low and peak wherever
// the last ones stopped.
void UIHintController::AnimateHint() {
    if (GameObject* glow = _glow.get()) {
        if (auto* renderer = glow->GetComponent<SpriteRenderer>()) {
            Tweens::KillTarget(renderer);
            renderer->SetAlpha(kGlowLowAlpha);
            // An even count of yoyo halves ends at the low: the resting glow is a calm halo.
            Tween::To(*renderer, [renderer] { return renderer->color().a; },
                      [renderer](float a) { renderer->SetAlpha(a); }, kGlowPeakAlpha, kGlowPulseSeconds)
                .SetEase(Ease::InOutSine)
                .SetLoops(2 * kGlowPulsesBeforeRest, LoopType::Yoyo);
        }
    }
    _pointHand.StartReplacing(*this, C_PointHand(_hintSource, _hintReceiver));
}

// Points at the source, moves to the receiver, and repeats this for a fixed number of rounds. The
// flasks are held by handles because either may be destroyed during a wait; the routine then ends
// quietly.
Routine UIHintController::C_PointHand(Handle<Flask> p_source, Handle<Flask> p_receiver) {
    for (int round = 0; round < kHintRoundsBeforeRest; ++round) {
        IntroTutorial3dElements* hand = Hand();
        if (!hand || !p_source || !p_receiver) co_return;
        // Changes the offset on the tutorial's shared hand; HideHint sets the usual value again.
        hand->handOffsetInFlaskHeights = kHandOffsetInFlaskHeights;
        hand->PositionHandToFlask(p_source->transform());
        co_await WaitForSeconds(kHandAtSourceSeconds);
        // Looked up again after the wait, since the canvas or the tutorial may have gone in the
        // meantime.
        hand = Hand();
        if (!hand || !p_receiver) co_return;
        hand->LerpHandToFlaskPosition(p_receiver->transform());
        co_await WaitForSeconds(kHandAtReceiverSeconds);
    }
    // At rest the hand stands still at the flask to tap first.
    IntroTutorial3dElements* hand = Hand();
    if (hand && p_source) hand->PositionHandToFlask(p_source->transform(), false);
}

// Can be called with no hint showing, as BoardChanged, ShowHint and OnDestroy do.
void UIHintController::HideHint() {
    // Asked before the hint's fields are cleared. Only a hint that was showing may hide the hand,
    // which the tutorial could otherwise be using.
    const bool wasShown = HintShowing();
    _shownMove = {};
    _pointHand.Stop();
    _hintSource.reset();
    _hintReceiver.reset();
    if (GameObject* glow = _glow.get()) {
        // The pulse holds a plain pointer to this renderer, so it is stopped before the glow is
        // destroyed.
        if (auto* renderer = glow->GetComponent<SpriteRenderer>()) Tweens::KillTarget(renderer);
        Destroy(glow);
    }
    _glow.reset();
    if (wasShown) {
        if (IntroTutorial3dElements* hand = Hand()) {
            hand->HideHand();
            hand->handOffsetInFlaskHeights = IntroTutorial3dElements::HAND_OFFSET_IN_FLASK_HEIGHTS;
        }
    }
}

// Shows the advice for a dead end with a fade-in from zero. Without a root or label it returns
// before the flag is set, so the notice does not count as shown.
void UIHintController::ShowNotice() {
    GameObject* root = noticeRoot.get();
    UI::Label* label = noticeLabel.get();
    if (!root || !label) return;
    // Set even if a passing line holds the label, as this is how EndPassingLine knows that a
    // notice is waiting.
    _noticeShown = true;
    if (PassingLineShowing()) return;  // it shows when the passing line ends
    label->SetText(NoticeTextFor(_help, _undoMoves));
    root->SetActive(true);
    Log::Info("[UIHintController][ShowNotice] " + label->text());
    if (UI::AlphaGroup* alpha = noticeAlpha.get()) {
        Tweens::KillTarget(alpha);
        alpha->SetAlpha(0);
        Tween::To(*alpha, [alpha] { return alpha->alpha(); }, [alpha](float a) { alpha->SetAlpha(a); }, 1.0f,
                  kNoticeFadeSeconds)
            .SetEase(Ease::OutSine);
    }
}

void UIHintController::HideNotice() {
    // Cleared even under a passing line, so a notice that was waiting for it does not turn up for
    // a board that has changed.
    _noticeShown = false;
    if (PassingLineShowing()) return;  // the line is the passing one's
    if (UI::AlphaGroup* alpha = noticeAlpha.get()) Tweens::KillTarget(alpha);
    if (GameObject* root = noticeRoot.get()) root->SetActive(false);
}

// Runs each frame but touches the interface only when something has changed. The button follows
// the level title: it appears 0.3 seconds after the title is shown and leaves without a delay.
void UIHintController::RefreshButton() {
    const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    const UIElementAnimation* title = canvas ? canvas->currentLevelTitleanim.get() : nullptr;
    const bool show = LevelInPlay() && title && title->IsShown();
    if (show != _buttonShown) {
        _buttonShown = show;
        if (UIElementAnimation* anim = buttonAnim.get()) anim->Show(show, show ? 0.3f : 0.0f, false);
    }
    // Read anew each frame, so the badge turns from free to ad as soon as the free hint is spent
    // and back again on a level that still has one.
    const int free = FreeHintAvailable() ? 1 : 0;
    if (free != _badgeFree) {
        _badgeFree = free;
        if (UI::Label* label = badgeLabel.get()) label->SetText(free ? kFreeLabel : kAdLabel);
        if (UI::Image* face = badgeFace.get()) face->SetVerticalGradient(free ? kFreeBottom : kAdBottom, free ? kFreeTop : kAdTop);
    }
}
