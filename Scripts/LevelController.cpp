/*
 * Keeps the board of flasks in step with the level state and turns touches into changes of that
 * state. SetLevel runs a fixed chain: compute the slots, discard the old board, take flasks from
 * the pool into those slots, then scale the pool as a whole. Added flasks and screen changes reuse
 * the same placement maths, which reads the row count and sizes left by the last slot computation.
 * Input runs the other way: Update finds the collider under a touch, CheckRaycast chooses between
 * lifting, putting down and pouring, and currentSelectedFlask carries the choice from one tap to
 * the next.
 */
#include "Scripts/LevelController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/Physics2D.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Flask.h"
#include "Scripts/GameManager.h"
#include "Scripts/Pools/PoolTypes/FlaskPool.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/CameraManager.h"
#include "Scripts/Liquid.h"
#include "Scripts/UI/IntroTutorial3dElements.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIIntroTutorial.h"
#include "Scripts/UI/UISettingsPanel.h"

using namespace Platform;

namespace {

// Half the height of the camera's view in world units; 5 stands in when there is no main camera,
// so the layout maths still gets a usable size.
float OrthographicSize() {
    const Camera* camera = Camera::main();
    return camera ? camera->orthographicSize() : 5.0f;
}

// The world height of a screen height in pixels, through the main camera.
float WorldYOfScreenY(float p_screenY) {
    if (const Camera* camera = Camera::main()) return camera->ScreenToWorldPoint({0, p_screenY, 0}).y;
    const float o = OrthographicSize();
    // Without a camera the pixel height is mapped linearly onto -o to o: on a screen 1000 pixels
    // high with o = 5, pixel 750 gives (1.5 - 1) * 5 = 2.5. A screen of height 0 yields 0 instead
    // of a division by zero.
    return Screen::height() > 0 ? (p_screenY / static_cast<float>(Screen::height()) * 2 - 1) * o : 0;
}

int CurrentLevel() {
    const DataManager* data = DataManager::Instance;
    return data && data->playerProgress ? data->playerProgress->CurrentLevel() : 1;
}

}  // namespace

void LevelController::Awake() { Instance = this; }

void LevelController::Start() {
    Instance = this;
    SetLevel(true);
}

void LevelController::OnDestroy() {
    // A newer controller may already have registered itself by the time this one is destroyed, so
    // only its own registration is cleared.
    if (Instance == this) Instance = nullptr;
}

float LevelController::TopMarginWorldY() const {
    if (const UI::RectTransform* top = topLevelLimit.get()) return WorldYOfScreenY(top->ScreenPosition().y);
    // With a half height of 5 this is 3, which leaves 2 of the view's 10 units above the grid.
    return OrthographicSize() * 0.6f;
}

float LevelController::BottomMarginWorldY() const {
    if (const UI::RectTransform* bottom = botLevelLimit.get()) return WorldYOfScreenY(bottom->ScreenPosition().y);
    return -OrthographicSize() * 0.6f;
}

void LevelController::CreateSpawnPointsListAndCenterFlasks(int p_numberOfFlasks) {
    LevelLayout layout = LevelLayout::For(p_numberOfFlasks);
    spawnPoints = std::move(layout.spawnPoints);
    currentLevelRows = layout.rows;
    _flaskHalfHeigthInWorldSpace = layout.halfHeight;
    // The width only grows over this controller's life. Six flasks in one row make it six
    // spacings; a seventh changes the grid to rows of four, yet the width stays at six, so the fit
    // to the screen's width does not loosen.
    _widthOfLevelBeforeScaleFactor = std::max(_widthOfLevelBeforeScaleFactor, layout.widestRow);
}

// Besides returning the scale this writes _midPointBetweenMargins, so it has to run before that
// field is read. It also depends on the half height and width stored by
// CreateSpawnPointsListAndCenterFlasks.
float LevelController::GetFlaskParentScaleFactor() {
    return LevelLayout::FitScale(TopMarginWorldY(), BottomMarginWorldY(), _flaskHalfHeigthInWorldSpace,
                                 _widthOfLevelBeforeScaleFactor, static_cast<float>(Screen::width()),
                                 static_cast<float>(Screen::height()), OrthographicSize(), &_midPointBetweenMargins);
}

void LevelController::AdjustBackgroundToCameraSize() {
    const float o = OrthographicSize();
    const float height = static_cast<float>(Screen::height());
    // The view's width in world units: 1080 by 1920 pixels with a half height of 5 gives 0.5625 *
    // 10 = 5.625. The stars take 0.65 of it on both axes, so they keep their proportions on any
    // screen shape.
    const float b = height > 0 ? static_cast<float>(Screen::width()) / height * 2 * o : 0;
    if (Transform* background = levelBackgroundImageTransform.get()) background->SetLocalScale({b, 2 * o, 0});
    if (Transform* stars = starsTransform.get()) stars->SetLocalScale({b * 0.65f, b * 0.65f, 0});
}

// Takes a flask from the pool and puts it in slot p_index, but leaves it to the caller to list it
// in levelFlasks. Returns null when the pool is missing or gives nothing, or when the layout has
// no such slot.
Flask* LevelController::AddFlaskToScene(std::shared_ptr<FlaskData> p_data, int p_index, bool p_addXPosOffset) {
    FlaskPool* pool = flasksPool.get();
    Flask* flask = pool ? pool->GetObject(true) : nullptr;
    if (!flask) {
        Log::Error("[LevelController][AddFlaskToScene] The flask pool gave no flask");
        return nullptr;
    }
    if (p_index < 0 || p_index >= static_cast<int>(spawnPoints.size())) {
        Log::Error("[LevelController][AddFlaskToScene] No slot " + std::to_string(p_index) + " in the layout");
        // The flask has already been taken out of the pool at this point, so it must go back or it
        // would stay in use without being on the board.
        pool->RecycleObject(flask);
        return nullptr;
    }
    const Vec2 point = spawnPoints[static_cast<std::size_t>(p_index)];
    const float offset = p_addXPosOffset ? 1.0f : 0.0f;
    flask->transform().SetLocalPosition({point.x + offset, point.y, 0});
    // The number passed is the count of flasks listed so far plus one, not the slot. SetLevel
    // therefore hands out 1, 2, 3 and so on, provided each flask is listed before the next one is
    // requested.
    flask->SetFlask(std::move(p_data), static_cast<int>(levelFlasks.size()) + 1, true,
                    levelData && levelData->currentLevelData.isIncognitoLevel);
    // The reference is the slot itself, without the sideways offset, so a flask that starts one
    // unit to the right still has its proper place to glide to.
    flask->SetReferencePosition(point);
    return flask;
}

void LevelController::SetLevel(bool p_showIntroAnim) {
    if (!levelData) {
        Log::Error("[LevelController][SetLevel] No level state: the scene was built without the data manager");
        return;
    }
    FirebaseManager::CrashlyticsCustomKey("SetLevel", std::to_string(CurrentLevel()));

    LevelData& level = levelData->currentLevelData;
    MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    if (canvas) {
        canvas->ToogleExtraSpaceForSkipButton(level.mustShowSkipButton);
        if (level.mustShowSkipButton && canvas->skipButtonAnim) canvas->skipButtonAnim->Show(true, 0, false);
    }
    // The slots must exist before flasks are added, since AddFlaskToScene looks them up by index,
    // and the sizes found here are what PlaceFlasksPool scales by at the end.
    CreateSpawnPointsListAndCenterFlasks(static_cast<int>(level.flasks.size()));
    AdjustBackgroundToCameraSize();

    // This also fills _discardedBoard from the flasks being removed, which the next step takes
    // over for the undo slide.
    DeactivateLevelFlasks();
    // A board rebuilt in place (an undo) shows the change: the liquid slides back.
    const std::vector<FlaskData> shownBefore = p_showIntroAnim ? std::vector<FlaskData>{} : std::move(_discardedBoard);
    _discardedBoard.clear();
    for (std::size_t i = 0; i < level.flasks.size(); ++i) {
        if (Flask* flask = AddFlaskToScene(level.flasks[i], static_cast<int>(i), false)) levelFlasks.emplace_back(flask);
    }
    // The comparison goes slot by slot, so it only makes sense between boards of equal size. If
    // the flask count changed, or a flask could not be created, the new board simply appears
    // without a slide.
    if (shownBefore.size() == levelFlasks.size()) {
        for (std::size_t i = 0; i < levelFlasks.size(); ++i)
            if (Flask* flask = levelFlasks[i].get()) flask->SlideFillFrom(shownBefore[i], UNDO_SLIDE_SECONDS);
    }

    // A lone record is dropped and taken again from the board just built, so the history starts
    // from the present state. With two or more records the history is left alone, which lets a
    // rebuild after an undo keep its earlier steps.
    if (level.recordData.size() == 1) level.recordData.clear();
    if (level.recordData.empty()) levelData->AddRecord();

    if (GameManager::Instance) GameManager::Instance->touchIsEnabledForLevelElements = true;

    PlaceFlasksPool();

    if (p_showIntroAnim) {
        if (CameraManager::Instance) CameraManager::Instance->Toggle3dDarkUnderlay(false);
        if (canvas) canvas->ToggleDarkUnderlay(false);
        _showLevelIntroAnimation.StartReplacing(*this, C_ShowLevelIntroAnimation());
    }
    // Comes after the flasks are built because the tutorials are handed levelFlasks.
    SetTutorialForLevel(CurrentLevel());
}

LevelController::PoolPlacement LevelController::FlasksPoolPlacement() {
    PoolPlacement placement;
    // Must come first: the call also refreshes the midpoint used for grids of several rows.
    placement.scale = GetFlaskParentScaleFactor();
    if (currentLevelRows == 1) {
        // Caps a single row, which would otherwise grow to fill the whole space between the
        // margins. With a half height of 5 and a share of 0.3 the limit is 3; margins at 3 and -3
        // alone would ask for 3 / 0.5 = 6.
        const float limit = 2 * OrthographicSize() * _maxFlaskSizeInScreenHeightPercentage;
        placement.scale = std::clamp(placement.scale, 0.0f, limit);
    } else {
        placement.position = {0, _midPointBetweenMargins, 0};
    }
    return placement;
}

void LevelController::PlaceFlasksPool() {
    const PoolPlacement placement = FlasksPoolPlacement();
    currentLevelScaleFactor = placement.scale;
    FlaskPool* pool = flasksPool.get();
    if (!pool) return;
    pool->transform().SetPosition(placement.position);
    pool->transform().SetLocalScale({currentLevelScaleFactor, currentLevelScaleFactor, currentLevelScaleFactor});
}

void LevelController::OnEnable() {
    // The handler only sets a flag, so several size changes in one frame lead to a single refit.
    // It captures this, which is why OnDisable has to drop the subscription.
    _screenSizeChanged = Screen::OnSizeChanged.Add([this] { _refitPending = true; });
}

void LevelController::OnDisable() { _screenSizeChanged.Reset(); }

void LevelController::LateUpdate() {
    if (!_refitPending) return;
    _refitPending = false;
    RefitToScreen();
}

void LevelController::RefitToScreen() {
    AdjustBackgroundToCameraSize();
    FlaskPool* pool = flasksPool.get();
    // Before the level is set up there is nothing to fit; on the result screen the grid stands at
    // scale 1 at the origin whatever the screen.
    if (!pool || levelFlasks.empty() || _resultScreenShown) return;
    Transform& layout = pool->transform();
    // Both the old transform and the old scale have to be read before PlaceFlasksPool overwrites
    // them; they are the only record of where the grid stood.
    const Affine2 before = layout.LocalToWorld();
    const float scaleBefore = layout.localScale().x;
    // A running grow of the grid (an extra flask) would pull the scale back to the old screen's.
    Tweens::KillTarget(&layout);
    PlaceFlasksPool();

    // Everything of a flask lives under the pool and follows it, except the stream of a pour,
    // which hangs in the world while it runs: carry it along with the grid.
    const Affine2 move = layout.LocalToWorld() * before.Inverse();
    const float grow = scaleBefore > 0 ? currentLevelScaleFactor / scaleBefore : 1.0f;
    for (const Handle<Flask>& handle : levelFlasks) {
        const Flask* flask = handle.get();
        const Liquid* liquid = flask ? flask->liquid.get() : nullptr;
        if (!liquid || !liquid->gameObject().activeSelf()) continue;
        Transform& stream = liquid->transform();
        // A stream that has a parent is not hanging free in the world, so moving it here as well
        // would shift it on top of what its parent does.
        if (stream.parent()) continue;
        const Vec3 at = stream.position();
        const Vec2 moved = move.Apply(at.xy());
        stream.SetPosition({moved.x, moved.y, at.z});
        const Vec3 scale = stream.localScale();
        stream.SetLocalScale({scale.x * grow, scale.y * grow, scale.z});
    }
    if (UIIntroTutorial* tutorial = introTutorial.get()) {
        if (IntroTutorial3dElements* elements = tutorial->tutorial3dElements.get()) elements->RefitHand();
    }
}

void LevelController::SetTutorialForLevel(int p_level) {
    UIIntroTutorial* tutorial = introTutorial.get();
    const bool teaches = tutorial && (p_level == 1 || p_level == 2);
    // The first two levels teach the game through the tutorial overlay; every other level (and
    // every level when there is no tutorial) shows the title and the item buttons.
    if (!teaches) {
        if (MainGameCanvasManager::Instance) MainGameCanvasManager::Instance->ShowAndSetLevelUI(true);
        if (tutorial) tutorial->gameObject().SetActive(false);
        return;
    }
    tutorial->gameObject().SetActive(true);
    if (p_level == 1) {
        tutorial->StartTutorial1(levelFlasks);
    } else {
        tutorial->StartTutorial2(levelFlasks);
    }
}

void LevelController::DeactivateLevelFlasks() {
    // The selection goes first, while the flask is still on the board, so listeners hear of it
    // before anything is recycled.
    DeselectFlask(false);
    // MoveSortingLayerToFront erases from p_flaskSortingOrder as it restores each flask, so the
    // loop walks a copy to keep its iterators valid.
    const std::vector<Handle<Flask>> inFront = p_flaskSortingOrder;
    for (const Handle<Flask>& flask : inFront) MoveSortingLayerToFront(false, flask.get());
    p_flaskSortingOrder.clear();
    FlaskPool* pool = flasksPool.get();
    // The list is emptied before any flask is recycled, so nothing that reads levelFlasks
    // meanwhile meets a flask on its way out.
    const std::vector<Handle<Flask>> discarded = std::move(levelFlasks);
    levelFlasks.clear();
    // An already empty board leaves the earlier snapshot alone. When the board is discarded first
    // and SetLevel follows, the second pass through here would otherwise wipe the contents the
    // undo slide needs.
    if (!discarded.empty()) {
        _discardedBoard.clear();
        for (const Handle<Flask>& handle : discarded) {
            const Flask* flask = handle.get();
            // The contents are stored by value, and a flask that is gone still gets an empty
            // entry, so that index i keeps meaning slot i.
            _discardedBoard.push_back(flask && flask->flaskData ? *flask->flaskData : FlaskData());
        }
    }
    for (const Handle<Flask>& handle : discarded) {
        Flask* flask = handle.get();
        if (!flask) continue;
        const bool pooled = pool && std::any_of(pool->UsedObjects.begin(), pool->UsedObjects.end(),
                                                [flask](const Handle<Flask>& used) { return used == flask; });
        if (pooled) pool->RecycleObject(flask);
        else flask->gameObject().SetActive(false);
    }
}

Routine LevelController::C_ShowLevelIntroAnimation() {
    // Every flask is moved to its start before the first one is shown, so none begins its entrance
    // from its slot.
    for (const Handle<Flask>& handle : levelFlasks)
        if (Flask* flask = handle.get()) flask->SetToInitialPosition();
    Showflasks(true);
    co_await WaitForSeconds(0.9f);
    if (MainGameCanvasManager::Instance) MainGameCanvasManager::Instance->ToggleCanvasInteraction(true);
}

// Walks from the last flask to the first and gives each its place in the sequence: with six flasks
// the last gets 0 and the first gets 5.
void LevelController::Showflasks(bool p_show) {
    if (p_show && AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::flasksIntro);
    const int count = static_cast<int>(levelFlasks.size());
    for (int index = count - 1; index >= 0; --index) {
        if (Flask* flask = levelFlasks[static_cast<std::size_t>(index)].get())
            flask->ShowFlask(p_show, static_cast<float>(count - 1 - index));
    }
}

void LevelController::AddNewFlaskToScene(int p_indexWhereAdded) {
    if (!levelData) return;
    LevelData& level = levelData->currentLevelData;
    // The index may equal the number of flasks shown, which appends, but may not exceed it, since
    // the insert below would then point past the end. The level state must already hold the
    // flask's data.
    if (p_indexWhereAdded < 0 || p_indexWhereAdded >= static_cast<int>(level.flasks.size()) ||
        p_indexWhereAdded > static_cast<int>(levelFlasks.size())) {
        Log::Error("[LevelController][AddNewFlaskToScene] No new flask at index " + std::to_string(p_indexWhereAdded));
        return;
    }
    // Slots are recomputed for the new total, so old flasks can move too: going from six to seven
    // turns one row into two rows of up to four.
    CreateSpawnPointsListAndCenterFlasks(static_cast<int>(level.flasks.size()));
    // The grid glides to the very place and scale a rebuild of the board would give it (also its
    // height between the margins once it has more than one row), so the next undo or resize
    // finds it there and nothing jumps.
    if (FlaskPool* pool = flasksPool.get()) {
        const PoolPlacement placement = FlasksPoolPlacement();
        // Holds the target scale at once, although the pool needs half a second to reach it. An
        // earlier glide is stopped so that two tweens do not pull on the same transform.
        currentLevelScaleFactor = placement.scale;
        Tweens::KillTarget(&pool->transform());
        Tween::Scale(pool->transform(), Vec3{placement.scale, placement.scale, placement.scale}, 0.5f).SetEase(Ease::OutSine);
        Tween::Move(pool->transform(), placement.position, 0.5f).SetEase(Ease::OutSine);
    }
    Flask* added = AddFlaskToScene(level.flasks[static_cast<std::size_t>(p_indexWhereAdded)], p_indexWhereAdded, true);
    if (added) {
        levelFlasks.insert(levelFlasks.begin() + p_indexWhereAdded, Handle<Flask>(added));
        // It slides in from beside its slot and grows as it comes, rather than standing there whole.
        added->SetToInitialPosition();
        added->ShowFlask(true, 0);
    }
    // Runs after the insert, so each flask's position in the list matches its new slot. The new
    // flask is included and glides from its offset to its place.
    for (std::size_t i = 0; i < levelFlasks.size() && i < spawnPoints.size(); ++i) {
        Flask* flask = levelFlasks[i].get();
        if (!flask) continue;
        flask->SetReferencePosition(spawnPoints[i]);
        flask->LerpToRefencePos();
    }
}

void LevelController::ResultScreenLevelAnim() {
    // Nothing here sets this back, so for the rest of the controller's life RefitToScreen leaves
    // the grid alone and adjusts just the background.
    _resultScreenShown = true;
    if (FlaskPool* pool = flasksPool.get()) {
        Tween::Scale(pool->transform(), Vec3::One(), 0.5f).SetEase(Ease::OutSine);
        Tween::Move(pool->transform(), Vec3{0, 0, 0}, 0.5f).SetEase(Ease::OutSine);
    }
    for (const Handle<Flask>& handle : levelFlasks)
        if (Flask* flask = handle.get()) flask->FadeFlaskBackground();
}

// Joining the front list gives a flask orders by its position in it, and an earlier pour stays
// above a later one. Position 0 gets group 195, mask 16 to 15 and parts 16; position 1 gets 193,
// 14 to 13 and 14. Leaving it restores group 100, the flask's own initial mask orders and a part
// order from its index. A flask already listed keeps its position.
void LevelController::MoveSortingLayerToFront(bool p_moveFront, Flask* p_flask) {
    if (!p_flask) return;
    // Entries of flasks that died meanwhile would shift the order of the living ones.
    std::erase_if(p_flaskSortingOrder, [](const Handle<Flask>& h) { return !h; });
    auto it = std::find_if(p_flaskSortingOrder.begin(), p_flaskSortingOrder.end(),
                           [p_flask](const Handle<Flask>& h) { return h == p_flask; });
    int groupOrder = 100, maskFront = p_flask->initialFrontSortingOrder, maskBack = p_flask->initialBackSortingOrder;
    int partOrder = p_flask->currentFlaskIndex + 1;
    if (p_moveFront) {
        if (it == p_flaskSortingOrder.end()) it = p_flaskSortingOrder.insert(p_flaskSortingOrder.end(), Handle<Flask>(p_flask));
        const int i = static_cast<int>(it - p_flaskSortingOrder.begin());
        groupOrder = 195 - 2 * i;
        maskFront = 16 - 2 * i;
        maskBack = 15 - 2 * i;
        partOrder = 16 - 2 * i;
    } else if (it != p_flaskSortingOrder.end()) {
        p_flaskSortingOrder.erase(it);
    }
    if (SortingGroup* group = p_flask->sortingGroup.get()) group->SetSortingOrder(groupOrder);
    if (SpriteMask* mask = p_flask->flaskMask.get()) {
        mask->SetFrontSortingOrder(maskFront);
        mask->SetBackSortingOrder(maskBack);
    }
    for (std::size_t i = 0; i < p_flask->fillParts.size(); ++i) {
        SpriteRenderer* part = p_flask->fillParts[i].get();
        if (!part) continue;
        // The parts share the mask's front order while in front, and question marks are drawn six
        // above them, for example 22 over 16.
        part->SetSortingOrder(partOrder);
        if (i < p_flask->questionMarksSortingGroup.size()) {
            if (SortingGroup* mark = p_flask->questionMarksSortingGroup[i].get()) mark->SetSortingOrder(partOrder + 6);
        }
    }
}

bool LevelController::TakesLevelInput() const {
    if (!GameManager::Instance || !GameManager::Instance->touchIsEnabledForLevelElements) return false;
    return !UISettingsPanel::BlocksLevelTouches();
}

void LevelController::Update() {
    if (!TakesLevelInput()) return;
    const Camera* camera = Camera::main();
    if (!camera) return;
    // A copy: a tap may win the level, and the handlers it reaches must not see the list change.
    const std::vector<Touch> touches = Input::touches();
    for (const Touch& touch : touches) {
        // A tap earlier in this frame may have won the level: the taps after it reach no board.
        if (!GameManager::Instance || !GameManager::Instance->BoardInPlay()) return;
        if (touch.phase != TouchPhase::Began) continue;
        const Vec3 world = camera->ScreenToWorldPoint({touch.position.x, touch.position.y, 0});
        Collider2D* hit = Physics2D::OverlapPoint(world.xy());
        if (hit && hit->gameObject().tag() == "Flask") {
            // The overlay is consulted only for taps that hit no flask, so that pressing a button
            // does not also put the lifted flask down.
            CheckRaycast(hit);
        } else if (!UI::EventSystem::IsPointerOverUI(touch.position)) {
            BackgroundTapped();
        }
    }
}

void LevelController::BackgroundTapped() {
    if (const UIIntroTutorial* tutorial = introTutorial.get(); tutorial && tutorial->tutorialGoingOn) return;
    DeselectFlask(true);
}

bool LevelController::PutDownSelection() {
    if (!TakesLevelInput() || !currentSelectedFlask) return false;
    BackgroundTapped();
    // Checked afresh because a running tutorial ignores the background tap: the flask then stays
    // lifted and the result is false.
    return !currentSelectedFlask;
}

std::vector<Flask*> LevelController::FlasksInReadingOrder() const {
    std::vector<Flask*> flasks;
    for (const Handle<Flask>& handle : levelFlasks)
        if (Flask* flask = handle.get()) flasks.push_back(flask);
    // Rows lie 1.3 local units apart: slots closer in height than that share a row.
    std::stable_sort(flasks.begin(), flasks.end(), [](const Flask* a, const Flask* b) {
        // Sorting uses the slots rather than the current positions, so a flask that is lifted or
        // still gliding keeps its number. Rows at 1.15 and -0.15 differ by 1.3 and are told apart.
        const float dy = a->referencePosition.y - b->referencePosition.y;
        if (std::abs(dy) > 0.5f) return dy > 0;
        return a->referencePosition.x < b->referencePosition.x;
    });
    return flasks;
}

bool LevelController::PickFlaskByNumber(int p_number) {
    if (!TakesLevelInput() || p_number < 1) return false;
    const std::vector<Flask*> flasks = FlasksInReadingOrder();
    if (p_number > static_cast<int>(flasks.size())) return false;
    Flask* flask = flasks[static_cast<std::size_t>(p_number - 1)];
    // A pouring flask's collider is off: it cannot be tapped, so it cannot be keyed either.
    Collider2D* collider = flask->flaskCollider.get();
    if (!collider || !collider->enabled()) return false;
    // Goes through the same path as a tap, so the tutorial and completed flasks are respected.
    // True means the tap was delivered, even if the rules then ignored it.
    CheckRaycast(collider);
    return true;
}

void LevelController::PourRefused(Flask& p_receiver) {
    p_receiver.ShakeRefused();
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::pourRefused);
}

// Applies one tap. Flasks the tutorial forbids and completed ones are ignored. With a flask
// lifted, the same flask puts it down and another is tried as the receiver; with none lifted, a
// flask without a top colour cannot be picked up.
void LevelController::CheckRaycast(Collider2D* p_hit) {
    if (!p_hit || p_hit->gameObject().tag() != "Flask") return;
    Flask* flask = p_hit->gameObject().GetComponent<Flask>();
    if (!flask || !flask->flaskData || !levelData) return;
    if (const UIIntroTutorial* tutorial = introTutorial.get(); tutorial && !tutorial->AllowsTouchOn(flask)) return;
    if (flask->flaskData->IsCompleted()) return;
    if (Flask* selected = currentSelectedFlask.get()) {
        if (flask == selected) {
            DeselectFlask(true);
            return;
        }
        if (selected->TryToPourWater(*flask)) {
            // Not animated, because the flask is now busy pouring and should not be told to settle
            // back into its slot.
            DeselectFlask(false);
            levelData->AddRecord();
            // The pour has already counted a completed flask, so this compares the updated total.
            // With four needed, the third completion saves and the fourth does not, as the level
            // is then won.
            if (flask->flaskData->IsCompleted() &&
                levelData->totalCompletedFlasks < levelData->totalFlasksNeededToCompleteGame) {
                levelData->SaveLevelStatus();
            }
            onFlaskTouched.Raise(flask);
            return;
        }
        selected->ToggleSelected(false);
        PourRefused(*flask);
    } else if (flask->flaskData->ColorOnTop() == E_FillColor::none) {
        return;
    }
    // A flask that is still receiving liquid cannot be lifted. The test sits below the pour
    // attempt, so it does not stop such a flask from being tried as a receiver.
    if (flask->beingPoured) return;
    SelectFlask(flask);
}

void LevelController::SelectFlask(Flask* p_selectedFlask) {
    if (!p_selectedFlask) return;
    currentSelectedFlask = Handle<Flask>(p_selectedFlask);
    p_selectedFlask->ToggleSelected(true);
    onFlaskTouched.Raise(p_selectedFlask);
    onFlaskSelected.Raise(p_selectedFlask);
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::flaskSelected);
}

void LevelController::DeselectFlask(bool p_animate) {
    Flask* selected = currentSelectedFlask.get();
    // Cleared before the event is raised, so listeners already see that nothing is lifted. With no
    // selection the event is not raised at all, and repeated calls are harmless.
    currentSelectedFlask.reset();
    if (!selected) return;
    if (p_animate) selected->ToggleSelected(false);
    onFlaskSelected.Raise(nullptr);
}

// Reached from within a pour, so the total is up to date by the time CheckRaycast decides whether
// to save.
void LevelController::AddCompletedFlask() {
    if (!levelData) return;
    ++levelData->totalCompletedFlasks;
    if (levelData->totalCompletedFlasks >= levelData->totalFlasksNeededToCompleteGame && GameManager::Instance) {
        GameManager::Instance->LevelCompleted();
    }
}

std::optional<Vec2> LevelController::ScreenPointOfFlask(int p_index) const {
    if (p_index < 0 || p_index >= static_cast<int>(levelFlasks.size())) return std::nullopt;
    const Flask* flask = levelFlasks[static_cast<std::size_t>(p_index)].get();
    const Camera* camera = Camera::main();
    if (!flask || !camera) return std::nullopt;
    const Collider2D* collider = flask->flaskCollider.get();
    const Vec2 local = collider ? collider->offset() : Vec2{0, -0.5f};
    // The collider's centre is local to the flask, so it goes through the flask's transform to
    // pick up the pool's scale and place. Without a collider a point half a unit below the flask's
    // origin is used.
    const Vec3 world = flask->transform().TransformPoint({local.x, local.y, 0});
    return camera->WorldToScreenPoint(world).xy();
}
