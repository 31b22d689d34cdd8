// The hint button and the dead-end notice of the game screen, both fed by the exact solver.
//
// After every change of the board (a pour, an undo, an extra flask, a restart, a new level) the
// board is solved on a worker thread (BackgroundSolve); the main thread never searches. The
// answer is the first pour of a shortest winning line, kept for the hint, or the proof that no
// winning line exists from here. A search that gives up at its state limit is never a dead end: the
// hint then comes from a second, weighted search.
//
// Hint: a light bulb at the title's left, mirroring the settings gear. The first hint of a level is
// free; later ones are paid by a rewarded ad of type `hint`, whose earned continuation calls
// HintRewardEarned. The free hint is one per level: the spent one is kept in the preferences
// with the level's number, so neither a restart nor a quit mid-level gives it back; the next level
// brings a new one. A hint points the
// tutorial's hand from the source flask to the receiver, over and over, while the source pulses,
// until the board changes. On a board with no winning line the hint costs nothing, neither the
// free hint nor an ad: the ad is offered only once the answer is known to be a move, and a dead end
// shows the notice instead.
//
// Dead-end notice: a calm line under the title saying which help would open a way: undo (the fewest
// moves back that reach a winnable board; one move is tried before an extra flask), an extra flask
// (the board with one more empty flask, when the level has room for it), or else a restart. Each
// help is itself checked by a solve, one after the other, on the worker. The notice waits for the
// pour under way to end, and goes on the next change of the board. Never during the intro tutorial
// or after the win.
//
// Passing lines: the same line, for a few seconds, says something the player should know once:
// why a button that waited for an ad did nothing ("No ad available right now. Try again in a
// moment."), and, on the first level with hidden colours the player meets, what "?" means (said
// once: the preferences remember it). A dead-end notice that comes meanwhile shows when the
// passing line ends. Passing lines go when the level is no longer in play.
//
// Every answer is checked against the board it was asked about: an answer about a board that has
// changed since (even within the frame it lands in) is dropped. On the virtual clock the main
// thread waits for each solve's worker as it starts, so the frame an answer lands on does not
// depend on how busy the machine is; a window build never waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/FlaskData.h"
#include "Scripts/Solver/BackgroundSolve.h"
#include "Scripts/Solver/LevelSolver.h"

class Flask;
class MultiTargetButton;
class UIElementAnimation;
class UIItemElementController;
namespace Platform {
class GameObject;
class SpriteRenderer;
class Transform;
namespace UI {
class AlphaGroup;
class Image;
class Label;
class RectTransform;
}  // namespace UI
}  // namespace Platform

class UIHintController : public Platform::Component {
public:
    static constexpr float kButtonSize = 104.0f;
    // The bulb's middle from the safe area's top-left corner: the gear's place, mirrored.
    static constexpr float kButtonFromCorner = 82.0f;
    static constexpr float kNoticeFontSize = 36.0f;
    static constexpr float kNoticeWidth = 900.0f;
    static constexpr float kNoticeHeight = 28.0f;
    static constexpr const char* kFreeLabel = "FREE";
    static constexpr const char* kAdLabel = "AD";
    // Preference: the level whose free hint is spent (absent: none spent).
    static constexpr const char* kFreeHintSpentKey = "hintFreeSpentLevel";
    static constexpr const char* kNoAdText = "No ad available right now. Try again in a moment.";
    static constexpr const char* kHiddenColoursText = "\"?\" hides a colour: pour off the top to see it.";
    // Preference: 1 once the meaning of "?" has been said.
    static constexpr const char* kHiddenColoursExplainedKey = "hiddenColoursExplained";
    static constexpr float kNoAdLineSeconds = 3.5f;
    static constexpr float kHiddenColoursLineSeconds = 6.0f;
    static constexpr float kHandAtSourceSeconds = 0.7f;
    static constexpr float kHandAtReceiverSeconds = 1.1f;
    // A shown hint points from source to receiver this many times, and its glow pulses this many
    // times, and then both rest (the hand at the source, the glow at its low) until a touch
    // anywhere starts them again: an endless loop would keep the window drawing at the full rate.
    static constexpr int kHintRoundsBeforeRest = 3;
    static constexpr int kGlowPulsesBeforeRest = 5;
    // The hint's hand points into the lower part of the glass (the tutorial's points below it).
    static constexpr float kHandOffsetInFlaskHeights = -0.72f;
    // Distinct states a hint solve may keep before the hint falls back to a weighted search.
    static constexpr std::size_t kShortestStateLimit = 1'000'000;

    enum class Help { None, Undo, ExtraFlask, Restart };

    static inline Platform::ContextInstance<UIHintController> Instance;

    // Scene data.
    Platform::Handle<MultiTargetButton> hintButton;
    Platform::Handle<UIElementAnimation> buttonAnim;
    // Carries the loading spinner and its five-second wait for an ad, as on the item buttons.
    Platform::Handle<UIItemElementController> adWait;
    Platform::Handle<Platform::UI::Image> badgeFace;
    Platform::Handle<Platform::UI::Label> badgeLabel;
    Platform::Handle<Platform::GameObject> noticeRoot;
    Platform::Handle<Platform::UI::Label> noticeLabel;
    Platform::Handle<Platform::UI::AlphaGroup> noticeAlpha;
    // The notice's neighbours: its middle is laid out halfway between the title's letters above
    // and the highest of the item buttons' count badges below (LayOutNotice).
    Platform::Handle<Platform::UI::Label> titleAbove;
    std::vector<Platform::Handle<Platform::UI::RectTransform>> badgesBelow;

    void HintButtonClicked();
    // Places the notice between its neighbours, from their rectangles at rest (appear animations
    // under way do not move it). Done on Start; again whenever the neighbours are moved.
    void LayOutNotice();
    // The hint ad paid out: the hint is shown (at once, or when the board's answer lands).
    void HintRewardEarned();
    // The player restarted the level: a hint asked for on the old board lapses (the spent free
    // hint stays spent: it is one per level).
    void LevelRestarted();
    // Shows p_text on the notice line for p_seconds (fading in and out), then gives the line back
    // to the dead-end notice, if there is one. A new passing line replaces one still showing.
    void ShowPassingLine(const std::string& p_text, float p_seconds);
    bool PassingLineShowing() const { return _passingLineShown; }
    // The text on the line, whichever the line shows now; empty while it is hidden.
    std::string LineText() const;

    bool FreeHintAvailable() const;
    bool HintShowing() const { return _shownMove.from >= 0; }
    // Whether the shown hint's hand is still going from source to receiver (false at rest).
    bool HintAnimating() const { return _pointHand.IsRunning(); }
    LevelTools::SolverMove ShownMove() const { return _shownMove; }
    bool NoticeShowing() const;
    Help NoticeHelp() const { return _noticeShown ? _help : Help::None; }
    std::string NoticeText() const;
    // Whether the board in play has been answered (hint or dead end or neither).
    bool BoardAnswered() const { return _boardAnswered; }

    static std::string NoticeTextFor(Help p_help, int p_undoMoves);
    static std::string_view EnumName(Help p_help);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    // One board to solve and what a winning line from it would mean.
    struct Candidate {
        Help help = Help::None;
        int undoMoves = 0;
        std::vector<FlaskData> board;
    };
    enum class Request { None, Free, Ad, Paid };

    // What identifies the board in play: every slot, the undo depth, the level and the scene.
    std::string CurrentBoardKey() const;
    // Whether hints and notices apply now: a level in play, not won, no tutorial running.
    bool LevelInPlay() const;
    bool PourUnderWay() const;
    void BoardChanged();
    void StartSolve(std::vector<FlaskData> p_board, int p_weight);
    void BoardAnswer(const LevelTools::SolveResult& p_result, bool p_weighted);
    void StartDeadEndChecks();
    void NextCandidate();
    void CandidateAnswer(const LevelTools::SolveResult& p_result);
    void ServeRequest();
    void ShowHint(LevelTools::SolverMove p_move);
    void HideHint();
    void AnimateHint();
    void ShowNotice();
    void HideNotice();
    void RefreshButton();
    Platform::Routine C_PointHand(Platform::Handle<Flask> p_source, Platform::Handle<Flask> p_receiver);
    Platform::Routine C_PassingLine(std::string p_text, float p_seconds);
    void FadeLine(float p_to);
    // Stops a passing line (HidePassingLine) or ends it when its time is over (EndPassingLine).
    void HidePassingLine();
    void EndPassingLine();
    // On the first hidden-colour level in play: says once what "?" means.
    void ExplainHiddenColoursOnce();

    BackgroundSolve _solve;
    std::string _boardKey;
    std::string _solvingKey;  // the board the running solve is about
    bool _boardAnswered = false;
    LevelTools::SolverMove _hintMove;
    bool _deadEnd = false;
    std::vector<Candidate> _candidates;
    std::size_t _nextCandidate = 0;
    bool _helpKnown = false;
    Help _help = Help::None;
    int _undoMoves = 0;
    bool _noticeShown = false;
    Platform::RoutineHandle _passingLine;
    bool _passingLineShown = false;
    Platform::EventSubscription _adWaitGaveUp;
    Request _request = Request::None;
    int _requestLevel = 0;

    LevelTools::SolverMove _shownMove;
    Platform::RoutineHandle _pointHand;
    Platform::Handle<Platform::GameObject> _glow;
    Platform::Handle<Flask> _hintSource;
    Platform::Handle<Flask> _hintReceiver;
    bool _buttonShown = false;
    int _badgeFree = -1;  // -1 unknown, 0 "AD", 1 "FREE"
};
