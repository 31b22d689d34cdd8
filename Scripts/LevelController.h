// The game scene's level controller: turns the level state into flasks on the screen and the
// player's taps into moves.
//
// Layout: a grid of one to three rows (LevelLayout) in the local space of the flask pool, which is
// then placed and uniformly scaled to fit between the top and bottom margin markers and within
// the screen's width. Selection: a tap lifts a flask, a tap on another pours into it (the pour
// rule decides), a tap on the lifted one, on the background or in a gap puts it down. A refused
// pour shakes the flask that could not take it and sounds a soft refusal; the tapped flask is
// then lifted as before. The number keys pick flasks like taps. Every accepted pour records an undo
// snapshot; a pour that completes a flask without winning saves the level. Winning is decided
// inside the pour (AddCompletedFlask), which hands over to the game manager at once.
//
// A new controller exists for every load of the game scene.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/FlaskData.h"
#include "Scripts/LevelLayout.h"

class Flask;
class FlaskPool;
class UIIntroTutorial;
class LevelsDataScriptable;
namespace Platform {
class Transform;
class Collider2D;
namespace UI {
class RectTransform;
}
}  // namespace Platform

class LevelController : public Platform::Component {
public:
    static constexpr float SPACE_BETWEEN_FLASKS_H = LevelLayout::SPACE_BETWEEN_FLASKS_H;
    static constexpr float SPACE_BETWEEN_FLASKS_V = LevelLayout::SPACE_BETWEEN_FLASKS_V;

    static inline Platform::ContextInstance<LevelController> Instance;
    // Raised with the flask picked up, or after an accepted pour with the receiver.
    static inline Platform::Event<Flask*> onFlaskTouched;
    // Raised with the flask picked up; with none when it is put down or has poured.
    static inline Platform::Event<Flask*> onFlaskSelected;

    // Scene data.
    float _maxFlaskSizeInScreenHeightPercentage = 0.3f;
    Platform::Handle<Platform::Transform> levelBackgroundImageTransform;
    Platform::Handle<Platform::Transform> starsTransform;
    Platform::Handle<FlaskPool> flasksPool;
    // The margin markers: the grid fits between their world heights. Without them the margins
    // are the top and bottom fifths of the camera's view.
    Platform::Handle<Platform::UI::RectTransform> topLevelLimit;
    Platform::Handle<Platform::UI::RectTransform> botLevelLimit;
    // The game screen overlay's intro tutorial: started at levels 1 and 2, switched off at the
    // others, and asked whether a touch may reach a flask while it runs.
    Platform::Handle<UIIntroTutorial> introTutorial;
    // The level state, owned by the data manager; outlives the scene.
    LevelsDataScriptable* levelData = nullptr;

    // Checked handles: a flask object can be recycled or destroyed while the controller still
    // lists it (the pool clears, the scene unloads).
    std::vector<Platform::Handle<Flask>> levelFlasks;
    std::vector<Platform::Vec2> spawnPoints;
    float currentLevelScaleFactor = 1;
    Platform::RoutineHandle _showLevelIntroAnimation;
    float _midPointBetweenMargins = 0;
    float _flaskHalfHeigthInWorldSpace = 0.5f;
    float _widthOfLevelBeforeScaleFactor = 0;
    int currentLevelRows = 1;
    // The flasks drawn in front while they pour, in the order they started.
    std::vector<Platform::Handle<Flask>> p_flaskSortingOrder;
    Platform::Handle<Flask> currentSelectedFlask;

    // How long the liquid takes to slide back when a move is undone.
    static constexpr float UNDO_SLIDE_SECONDS = 0.35f;

    // Builds the level state's flasks on the screen; a board already shown is discarded first
    // (DeactivateLevelFlasks). Without the entrance (a rebuild after an undo) every flask whose
    // contents differ from the board discarded last slides its fill from what it showed.
    void SetLevel(bool p_showIntroAnim);
    // Discards the board: drops the selection (raising onFlaskSelected with none when a flask was
    // lifted), puts the flasks drawn in front back, returns every level flask to the pool
    // (deactivated; one the pool does not know is deactivated in place) and empties levelFlasks.
    // Every path that throws the board away and builds another goes through here, so no flask of
    // the old board can stay lifted or become the source of a later pour.
    void DeactivateLevelFlasks();
    void CreateSpawnPointsListAndCenterFlasks(int p_numberOfFlasks);
    float GetFlaskParentScaleFactor();
    void AdjustBackgroundToCameraSize();
    Flask* AddFlaskToScene(std::shared_ptr<FlaskData> p_data, int p_index, bool p_addXPosOffset);
    // The level state already holds the new flask at p_indexWhereAdded.
    void AddNewFlaskToScene(int p_indexWhereAdded);
    void Showflasks(bool p_show);
    void ResultScreenLevelAnim();
    Platform::Routine C_ShowLevelIntroAnimation();
    void MoveSortingLayerToFront(bool p_moveFront, Flask* p_flask);
    // Tutorial 1 at level 1, tutorial 2 at level 2 (over the level's flasks in layout order); the
    // tutorial switched off at any other level.
    void SetTutorialForLevel(int p_level);
    // The screen's size changed: the background, the grid's scale and place, a pour's stream and
    // the tutorial's hand fitted to it again, at once. The flasks keep their slots, contents and
    // state (lifted, pouring, being filled): only the grid they stand in moves.
    void RefitToScreen();

    // One tap's hit test result: the collider hit, or none.
    void CheckRaycast(Platform::Collider2D* p_hit);
    // A tap that hit no flask and no element of the overlay: puts the lifted flask down. A running
    // tutorial keeps its own order of taps and ignores it.
    void BackgroundTapped();
    // Escape: puts the lifted flask down. False when nothing was lifted or the level takes no
    // input now (so the key may mean something else).
    bool PutDownSelection();
    // The number keys: flask p_number (1-based) in reading order, row by row from the top and left
    // to right, as if tapped. False when there is no such flask or the level takes no input now.
    bool PickFlaskByNumber(int p_number);
    // The level's flasks in reading order.
    std::vector<Flask*> FlasksInReadingOrder() const;
    void SelectFlask(Flask* p_selectedFlask);
    void DeselectFlask(bool p_animate);
    // Counts a completed flask; wins the level when the count reaches the need.
    void AddCompletedFlask();

    // World heights above and below the screen that flasks enter from and leave to.
    float OutReferencePointTop() const { return _outReferencePointTop; }
    float OutReferencePointBot() const { return _outReferencePointBot; }
    // World heights of the two margins as the layout reads them.
    float TopMarginWorldY() const;
    float BottomMarginWorldY() const;
    // Where a tap lands on level flask i (the middle of its collider), in screen pixels; nullopt
    // for an index outside the level.
    std::optional<Platform::Vec2> ScreenPointOfFlask(int p_index) const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // A size change seen this frame is fitted here, after every handler of it has run (the
    // overlay's scaling and safe area, which place the margins the layout reads).
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The grid's scale and place for the current screen and margins (one row: at the origin, no
    // taller than its share of the view; more rows: centred between the margins).
    struct PoolPlacement {
        Platform::Vec3 position{0, 0, 0};
        float scale = 1;
    };
    PoolPlacement FlasksPoolPlacement();
    void PlaceFlasksPool();
    // Whether taps and keys may reach the level's flasks now.
    bool TakesLevelInput() const;
    void PourRefused(Flask& p_receiver);

    // What the board discarded last showed, flask by flask, until the next SetLevel.
    std::vector<FlaskData> _discardedBoard;
    Platform::EventSubscription _screenSizeChanged;
    bool _refitPending = false;
    bool _resultScreenShown = false;
    float _outReferencePointTop = 4;
    float _outReferencePointBot = -3;
};
