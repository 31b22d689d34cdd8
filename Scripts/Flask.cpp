/*
 * Draws and animates one flask: its parts, cork, glow, lift and entrance, and the pour of its top
 * run into another flask. A pour runs from TryToPourWater to PourWater, which plans it and changes
 * the contents of both flasks at once, and then to the routine C_PourWater, in which the drawing
 * catches up over the following frames. flaskData holds the contents the rules are judged on and
 * fillAmount the share being shown, so the two differ while liquid moves. What a pour takes (the
 * flags, the collider, its place in PourAirspace) is given back by EndPour and the receiver's fill
 * tween, or by OnDisable when the flask goes first. Until SetFlask has given it contents, a flask
 * neither pours nor receives.
 */
#include "Scripts/Flask.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/Log.h"
#include "Platform/Core/Math.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/ParticleBurst.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/Art/FlaskGeometry.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/FlaskSessionLinks.h"
#include "Scripts/Liquid.h"
#include "Scripts/PourAirspace.h"

using namespace Platform;

namespace {

constexpr float kLiftHeight = 0.15f;
constexpr float kLiftGlowAlpha = 0.28f;
constexpr float kTiltCentreShift = 0.15f;
constexpr float kHoverHeight = 0.2f;
constexpr float kLeastGrowth = 0.001f;
// The cork is pressed in from this far above the mouth.
constexpr float kStopperDrop = 0.22f;
constexpr float kStopperSeconds = 0.3f;
// The refusal wobble: three swings about the mouth, dying away.
constexpr float kShakeSeconds = 0.36f;
constexpr float kShakeSwings = 3.0f;
// Length of the stream object at scale 1 (from its top pivot to its bottom pivot).
constexpr float kStreamLength = 1.14f;

// The renderer is both the tween's target and captured by reference, so it must outlive the tween;
// OnDisable finds these tweens again by that target and kills them.
Tween ColorTween(SpriteRenderer& renderer, Color end, float duration) {
    return Tween::To(renderer, [&renderer] { return renderer.color(); }, [&renderer](Color c) { renderer.SetColor(c); },
                     end, duration);
}

Tween ColorTween(TextLabel& label, Color end, float duration) {
    return Tween::To(label, [&label] { return label.color(); }, [&label](Color c) { label.SetColor(c); }, end,
                     duration);
}

}  // namespace

// Shared by AnimateReceiveWater and SlideFillFrom: whichever starts kills the other's tween by
// this id, so that two tweens never write fillAmount at once. The instance id keeps one flask from
// killing another's.
std::string Flask::ReceiveWaterTweenId() const { return Format("{0}_receiveWater", GetInstanceID()); }

std::string Flask::ReturnToPosYTweenId() const { return Format("_flaskReturnToPosY_{0}", GetInstanceID()); }

// With four parts this is 0.25, the share of fillAmount that PourWater takes off for each part
// poured. Without parts the field keeps its initial value, which avoids a division by zero.
void Flask::Start() {
    if (!fillParts.empty()) partFillAmountValue = 1.0f / static_cast<float>(fillParts.size());
}

void Flask::OnDisable() {
    // Remembered before the flag is cleared below, because the pour sound is stopped only when
    // this flask was pouring. The routine is stopped first so that no later stage of it runs on a
    // flask already put back.
    const bool wasPouring = isPouringWater;
    if (_pouringWaterAnim.IsRunning()) _pouringWaterAnim.Stop();
    // A disabled flask goes back to the pool whole: no pour under way (free to be lifted, its
    // collider on, drawn at its own depth again, the glass upright on its pivot), its background
    // under its pivot (it may have been left under the pool by a fill), its stream hidden and under
    // the flask, and none of its tweens left to write into the object the pool hands out next. The
    // contents are not touched: a pour changes them when it starts.
    PutBackgroundUnderPivot();
    if (Liquid* stream = liquid.get()) {
        stream->gameObject().SetActive(false);
        stream->transform().SetParent(&transform(), true);
    }
    Tweens::Kill(ReceiveWaterTweenId());
    Tweens::KillTarget(this);
    Tweens::KillTarget(&transform());
    _returnTweens.clear();
    if (Transform* pivot = pivotParentTransform.get()) Tweens::KillTarget(pivot);
    for (auto& part : fillParts)
        if (SpriteRenderer* p = part.get()) Tweens::KillTarget(p);
    for (auto& mark : questionMarks)
        if (TextLabel* m = mark.get()) Tweens::KillTarget(m);
    if (SpriteRenderer* glow = flaskCompletedGlow.get()) Tweens::KillTarget(glow);
    if (GameObject* mark = completedMark.get()) Tweens::KillTarget(&mark->transform());
    for (auto& part : completedMarkParts)
        if (SpriteRenderer* p = part.get()) Tweens::KillTarget(p);
    // A killed fade leaves the glow at whatever alpha it had reached, so it is put out by hand.
    if (SpriteRenderer* glow = liftGlow.get()) {
        Tweens::KillTarget(glow);
        glow->SetAlpha(0);
    }
    if (SpriteRenderer* bg = flaskBgRenderer.get()) Tweens::KillTarget(bg);
    beingPoured = false;
    isPouringWater = false;
    PourAirspace::Release(*this);
    SetColliderEnabled(true);
    if (wasPouring) FlaskSessionLinks::StopPourSound(pouringWaterSource.get());
    MoveSortingLayerToFront(false);
    transform().SetLocalRotationZ(0);
    // A pour cut short can leave the pivot off centre in x, from the shift C_PourWater makes
    // before tilting. The y kept here is then set by SetPivotGrowth, which gives 0 at full growth.
    if (Transform* pivot = pivotParentTransform.get()) {
        const Vec3 local = pivot->localPosition();
        pivot->SetLocalPosition({0, local.y, local.z});
        pivot->SetLocalRotationZ(0);
    }
    SetPivotGrowth(1);  // grown in whole, wherever an entrance or exit was cut short
}

// Compares the squared distance, so colours closer than 0.00001 count as equal and rounding does
// no harm. Two colours one 8-bit step apart in a channel differ by 1/255, about 0.0039, and are
// still told apart.
bool Flask::SameColor(Color p_a, Color p_b) {
    const Color d = p_a - p_b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

// Works in two ways. With p_setFillAmount it shows the contents from scratch: fill level, cork,
// mask depth and hidden parts. Without it, as ReceiveWater calls it, it only refreshes colours and
// order, leaving fillAmount to the animation that will raise it. The contents are shared with the
// caller, not copied, so later pours change the caller's object too.
void Flask::SetFlask(std::shared_ptr<FlaskData> p_flaskData, int p_flaskIndex, bool p_setFillAmount,
                     bool p_useIncognitoColors) {
    if (!p_flaskData) {
        Log::Error("[Flask][SetFlask] No contents given; the flask keeps what it shows.");
        return;
    }
    const Color incognito = LocalDatabase::incognito.ToColor();
    if (GameObject* marks = incognitoMarksParent.get()) marks->SetActive(p_useIncognitoColors);
    if (GameObject* glow = flaskCompletedGlowHolder.get()) glow->SetActive(false);
    if (GameObject* bubbles = bubblesEffect.get()) bubbles->SetActive(true);
    for (auto& mark : questionMarks)
        if (TextLabel* m = mark.get()) m->SetColor(LocalDatabase::transparent);
    if (SpriteRenderer* bg = flaskBgRenderer.get()) bg->SetAlpha(1);
    SetColliderEnabled(true);

    flaskData = std::move(p_flaskData);
    currentFlaskIndex = p_flaskIndex;

    const int parts = static_cast<int>(fillParts.size());
    auto mark = [this](int i) -> TextLabel* {
        return i < static_cast<int>(questionMarks.size()) ? questionMarks[i].get() : nullptr;
    };
    int count = 0;
    for (int i = 0; i < parts; ++i) {
        SpriteRenderer* part = fillParts[i].get();
        if (!part) continue;
        const E_FillColor slot = i < flaskData->Capacity() ? flaskData->fill[i] : E_FillColor::none;
        // Which parts are hidden is kept nowhere but in their drawn colour. A part already in the
        // hidden colour therefore keeps it, with its question mark lit, where painting the slot's
        // colour would give the secret away on every refresh.
        if (p_useIncognitoColors && SameColor(part->color(), incognito)) {
            if (TextLabel* m = mark(i)) m->SetColor(Color::White());
        } else {
            part->SetColor(LocalDatabase::GetFillColorValue(slot));
        }
        // Parts are drawn at index + 1 and the mask's range below runs from index to index + 1, so
        // each flask index has its own depth. Question marks go one above their part.
        part->SetSortingOrder(p_flaskIndex + 1);
        if (p_useIncognitoColors && mark(i) && i < static_cast<int>(questionMarksSortingGroup.size())) {
            if (SortingGroup* group = questionMarksSortingGroup[i].get()) group->SetSortingOrder(part->sortingOrder() + 1);
        }
        if (slot != E_FillColor::none) ++count;
    }
    if (!p_setFillAmount) return;

    ShowCompletedMark(flaskData->IsCompleted());
    // Three filled slots of four parts give 0.75. The value is set at once, without a tween.
    fillAmount = parts > 0 ? static_cast<float>(count) / static_cast<float>(parts) : 0.0f;
    if (SpriteMask* mask = flaskMask.get()) {
        mask->SetFrontSortingOrder(p_flaskIndex + 1);
        mask->SetBackSortingOrder(p_flaskIndex);
        initialFrontSortingOrder = mask->frontSortingOrder();
        initialBackSortingOrder = mask->backSortingOrder();
    }
    if (p_useIncognitoColors) {
        // Hides what lies below the top run: with four slots filled and a top run of one, 4 - 1 =
        // 3, so parts 0 to 2 are covered and part 3 stays visible. A flask of a single colour
        // hides nothing.
        const int hidden = count - flaskData->AmountOfSameColorOnTop();
        for (int i = 0; i < hidden && i < parts; ++i) {
            if (SpriteRenderer* part = fillParts[i].get()) part->SetColor(incognito);
            if (TextLabel* m = mark(i)) m->SetColor(Color::White());
        }
    }
    if (fillAmount == 0) {
        if (GameObject* bubbles = bubblesEffect.get()) bubbles->SetActive(false);
        if (GameObject* marks = incognitoMarksParent.get()) marks->SetActive(false);
    }
}

// Changes the contents and the colours, not the level shown: AnimateReceiveWater raises that once
// the giver has arrived. A flask completed by this pour is therefore counted before the player
// sees it full.
void Flask::ReceiveWater(E_FillColor p_fillColor, int p_amount) {
    if (!flaskData) return;
    flaskData->FillWith(p_fillColor, p_amount);
    SetFlask(flaskData, currentFlaskIndex, false, IsIncognitoLevel());
    if (flaskData->IsCompleted()) FlaskSessionLinks::AddCompletedFlask();
}

// Fades the top run from the hidden colour to its own and its question marks away. With three
// slots filled and a top run of two, the indices are 2 and 1. An empty flask has no top colour and
// is left alone.
void Flask::RevealTopColor() {
    if (!flaskData || flaskData->FilledAmount() == 0) return;
    const Color top = LocalDatabase::GetFillColorValue(flaskData->ColorOnTop());
    const int filled = flaskData->FilledAmount();
    for (int j = 0; j < flaskData->AmountOfSameColorOnTop(); ++j) {
        const int index = filled - 1 - j;
        if (index < static_cast<int>(fillParts.size())) {
            if (SpriteRenderer* part = fillParts[index].get()) ColorTween(*part, top, 0.3f).SetEase(Ease::OutSine);
        }
        if (index < static_cast<int>(questionMarks.size())) {
            if (TextLabel* m = questionMarks[index].get()) ColorTween(*m, LocalDatabase::transparent, 0.3f);
        }
    }
}

void Flask::SetReferencePosition(Vec2 p_flaskPosition) { referencePosition = p_flaskPosition; }

void Flask::LerpToRefencePos() {
    Tween::LocalMove(transform(), Vec3(referencePosition), 0.5f).SetEase(Ease::InOutSine);
}

// The height is taken from referencePosition, not from where the flask is now, so repeated or
// interrupted toggles do not add up.
void Flask::ToggleSelected(bool p_select) {
    PutBackgroundUnderPivot();
    Tween::LocalMoveY(transform(), referencePosition.y + (p_select ? kLiftHeight : 0.0f), 0.2f).SetEase(Ease::OutSine);
    FadeLiftGlow(p_select);
}

void Flask::FadeLiftGlow(bool p_lit) {
    SpriteRenderer* glow = liftGlow.get();
    if (!glow) return;
    // The earlier fade is killed before the new one starts from the present alpha; otherwise both
    // would write it when a flask is picked and dropped quickly.
    Tweens::KillTarget(glow);
    Tween::To(*glow, [glow] { return glow->color().a; }, [glow](float a) { glow->SetAlpha(a); },
              p_lit ? kLiftGlowAlpha : 0.0f, 0.2f)
        .SetEase(Ease::OutSine);
}

// Stops any earlier movement of the cork and puts it in a definite starting state before it
// animates. Shown at once, it sits in the mouth at full alpha; animated, it starts kStopperDrop
// above and invisible, falls for 0.3 s and is opaque after 0.18 s, both counted from the end of
// p_delay.
void Flask::ShowCompletedMark(bool p_show, bool p_animate, float p_delay) {
    GameObject* mark = completedMark.get();
    if (!mark) return;
    Transform& at = mark->transform();
    Tweens::KillTarget(&at);
    for (auto& part : completedMarkParts)
        if (SpriteRenderer* p = part.get()) Tweens::KillTarget(p);
    mark->SetActive(p_show);
    const float restAlpha = p_show && !p_animate ? 1.0f : 0.0f;
    at.SetLocalPosition({0, p_show && p_animate ? kStopperDrop : 0.0f, 0});
    for (auto& part : completedMarkParts)
        if (SpriteRenderer* p = part.get()) p->SetAlpha(restAlpha);
    if (!p_show || !p_animate) return;
    Tween::LocalMoveY(at, 0, kStopperSeconds).SetEase(Ease::OutCubic).SetDelay(p_delay);
    for (auto& part : completedMarkParts) {
        SpriteRenderer* p = part.get();
        if (!p) continue;
        Tween::To(*p, [p] { return p->color().a; }, [p](float a) { p->SetAlpha(a); }, 1.0f, kStopperSeconds * 0.6f)
            .SetEase(Ease::OutSine)
            .SetDelay(p_delay);
    }
}

// The angle is a sine of three full periods scaled by 1 - p_t, so it starts and ends at 0. At p_t
// = 1/12, the first peak of the sine, it is 11/12 of kRefusalWobbleDegrees. A new refusal restarts
// the wobble, and the callbacks hold a handle so that they do nothing once the pivot is gone.
void Flask::ShakeRefused() {
    Transform* pivot = pivotParentTransform.get();
    if (!pivot || beingPoured) return;
    _shake.Kill();
    const Handle<Transform> target(pivot);
    _shake = Tween::Float(*this, 0.0f, 1.0f, kShakeSeconds,
                          [target](float p_t) {
                              if (Transform* t = target.get())
                                  t->SetLocalRotationZ(kRefusalWobbleDegrees * (1.0f - p_t) *
                                                       std::sin(2.0f * Platform::kPi * kShakeSwings * p_t));
                          })
                 .SetEase(Ease::Linear)
                 .OnComplete([target] {
                     if (Transform* t = target.get()) t->SetLocalRotationZ(0);
                 });
}

// p_delay is a multiplier, not seconds: a value of 3 waits 0.36 s before growing in and 0.15 s
// before shrinking away. The tween starts from the growth the glass has when this is called, so
// showing a flask that is to grow from nothing needs SetToInitialPosition first.
void Flask::ShowFlask(bool p_show, float p_delay) {
    PutBackgroundUnderPivot();
    Transform* pivot = pivotParentTransform.get();
    if (!pivot) return;
    // The glass grows in and shrinks away where it stands: a flask that flew in from above the
    // screen or dropped out below it would cross the title, the item buttons and the banner.
    Tween::Float(*pivot, PivotGrowth(), p_show ? 1.0f : 0.0f, 0.5f, [this](float g) { SetPivotGrowth(g); })
        .SetEase(p_show ? Ease::OutCubic : Ease::InBack)
        .SetDelay(p_show ? 0.12f * p_delay : 0.05f * p_delay);
}

void Flask::SetToInitialPosition() { SetPivotGrowth(0); }

float Flask::PivotGrowth() const {
    const Transform* pivot = pivotParentTransform.get();
    return pivot ? pivot->localScale().x : 1.0f;
}

// Scales the pivot and moves it so that the middle of the glass stays put. At growth 0.5 the pivot
// drops by a quarter of the height and the middle, half a height below it, is scaled to another
// quarter: together half a height, the same as at full growth.
void Flask::SetPivotGrowth(float p_growth) {
    Transform* pivot = pivotParentTransform.get();
    if (!pivot) return;
    // Never quite nothing: placements under the pivot must stay invertible.
    const float g = std::max(p_growth, kLeastGrowth);
    const Vec3 local = pivot->localPosition();
    // About the middle of the glass, which hangs below the pivot's origin at the mouth.
    pivot->SetLocalPosition({local.x, -0.5f * FlaskGeometry::kHeight * (1 - g), local.z});
    pivot->SetLocalScale({g, g, 1});
}

// The background stays invisible until SetFlask sets its alpha back to 1.
void Flask::FadeFlaskBackground() {
    if (SpriteRenderer* bg = flaskBgRenderer.get()) {
        Tween::To(*bg, [bg] { return bg->color().a; }, [bg](float a) { bg->SetAlpha(a); }, 0.0f, 0.5f);
    }
}

void Flask::SetFillValue(float p_value) { fillAmount = p_value; }

// The checked way into a pour: PlanPour judges the contents and whether either flask is pouring,
// and a flask is refused as its own receiver. PourWater repeats none of this except the test for
// contents.
bool Flask::TryToPourWater(Flask& p_receiverFlask) {
    if (!flaskData || !p_receiverFlask.flaskData || &p_receiverFlask == this) return false;
    if (!PlanPour(*flaskData, isPouringWater, *p_receiverFlask.flaskData, p_receiverFlask.isPouringWater)) return false;
    return PourWater(p_receiverFlask);
}

bool Flask::CanPourWater(const Flask& p_receiverFlask) const {
    if (!flaskData || !p_receiverFlask.flaskData) return false;
    // Judges the contents alone, not whether a flask is busy. The leading :: is needed because
    // this method's own name hides the free function.
    return ::CanPourWater(*flaskData, *p_receiverFlask.flaskData);
}

bool Flask::PourWater(Flask& p_receiverFlask) {
    if (!flaskData || !p_receiverFlask.flaskData) return false;
    PourPlan plan;
    plan.receiver = &p_receiverFlask;
    plan.run = flaskData->AmountOfSameColorOnTop();
    plan.amount = std::min(plan.run, p_receiverFlask.flaskData->EmptySpacesOnTop());
    plan.duration = static_cast<float>(plan.run) * 0.3f + 0.15f;
    const int parts = static_cast<int>(fillParts.size());
    const int empty = flaskData->EmptySpacesOnTop();
    plan.startAngle = LocalDatabase::GetRotationAngleWithIndex(parts, parts - empty);
    plan.finishAngle = LocalDatabase::GetRotationAngleWithIndex(parts, parts - empty - plan.amount);
    plan.fillAfterPouring = fillAmount - partFillAmountValue * static_cast<float>(plan.amount);
    const E_FillColor color = flaskData->ColorOnTop();

    // The animation starts first: the scheduler refuses a routine of a disabled or inactive
    // flask, and a pour that cannot play must not move liquid that the board would never show.
    // Its first stage reads no contents, so changing them right after it has started is safe.
    isPouringWater = true;
    // Registered before the routine starts, since the routine asks PourAirspace about this flask
    // in its first steps. The larger of the two angles is used so that the corridor covers the
    // widest tilt.
    PourAirspace::Register(*this, p_receiverFlask,
                           PourCorridor::Between(referencePosition, p_receiverFlask.referencePosition,
                                                 std::max(plan.startAngle, plan.finishAngle)));
    if (!_pouringWaterAnim.StartUnlessRunning(*this, C_PourWater(plan))) {
        // Nothing but the registration and the flag has changed so far, so taking these two back
        // is all a failed start needs.
        PourAirspace::Release(*this);
        isPouringWater = false;
        Log::Warning("[Flask][PourWater] The pour animation could not start: nothing was poured");
        return false;
    }
    SetColliderEnabled(false);
    FadeLiftGlow(false);  // the halo marks a choice; once pouring, the stream is what matters
    MoveSortingLayerToFront(true);
    // Both contents change now, so the next move is judged on the final state while the liquid is
    // still in the air. The colour was read earlier, because RemoveTopColor changes what is on
    // top.
    p_receiverFlask.ReceiveWater(color, plan.amount);
    flaskData->RemoveTopColor(plan.amount);
    return true;
}

// The plan is taken by value because the routine outlives the call that made it. Its receiver is a
// handle, read again after a wait, since the flask may have gone in the meantime.
Routine Flask::C_PourWater(PourPlan p_plan) {
    Transform& self = transform();
    Transform* pivot = pivotParentTransform.get();
    Flask* receiver = p_plan.receiver.get();
    if (!receiver || !pivot) {
        EndPour();
        co_return;
    }

    // A pour accepted while an earlier one flies through the same space waits for it, lifted,
    // its receiver already spoken for.
    receiver->beingPoured = true;
    if (!PourAirspace::IsClear(*this)) {
        co_await WaitUntil([this] { return PourAirspace::IsClear(*this); });
        receiver = p_plan.receiver.get();
        pivot = pivotParentTransform.get();
        if (!receiver || !pivot) {
            EndPour();
            co_return;
        }
    }

    // Stage 1: fly over the receiver, tilting to the angle at which the liquid reaches the lip.
    _rotationDirectionMultiplayer = receiver->transform().position().x >= self.position().x ? -1.0f : 1.0f;
    const float direction = _rotationDirectionMultiplayer;
    receiver->beingPoured = true;
    // EndPour frees the flask after 0.35 s while its return tweens last 0.5 s, so a quick second
    // pour can begin before it is home. Completing them puts the pivot back at x 0 and stops them
    // from pulling against the new flight; merely dropping them would let the sideways shifts add
    // up.
    for (Tween& tween : _returnTweens) tween.Complete();
    _returnTweens.clear();
    // The tilt turns about the flask's origin: move it to the lip on the receiver's side while
    // the glass stays where it is.
    pivot->SetParent(nullptr, true);
    const Vec3 local = self.localPosition();
    self.SetLocalPosition({local.x - kTiltCentreShift * direction, local.y, local.z});
    pivot->SetParent(&self, true);

    const Vec2 between = receiver->transform().position().xy() - self.position().xy();
    // The flight takes 0.3 s per unit of distance within limits: 1.2 units take 0.36 s, anything
    // up to 1 unit takes 0.3 s and anything from 1.5 units takes 0.45 s.
    const float flight = std::clamp(0.3f * between.Length(), 0.3f, 0.45f);
    Tween::LocalMoveX(self, receiver->referencePosition.x, flight).SetEase(Ease::InOutSine);
    Tween::LocalMoveY(self, receiver->referencePosition.y + kHoverHeight, flight).SetEase(Ease::OutSine);
    Tween::LocalRotateZ(self, p_plan.startAngle * direction, flight).SetEase(Ease::InOutSine);
    co_await WaitForSeconds(flight);

    // Stage 2: pour.
    FlaskSessionLinks::PlayPourSound(pouringWaterSource.get(), Random::Shared().Range(0.9f, 1.1f));
    PourAirspace::MarkFilling(*this);
    if ((receiver = p_plan.receiver.get())) {
        receiver->AnimateReceiveWater(p_plan.duration);
        if (Liquid* stream = liquid.get()) {
            Transform& streamTransform = stream->transform();
            streamTransform.SetPosition(self.position());
            streamTransform.SetParent(&self, true);
            // The receiver's contents already include this pour, so its top colour is the colour
            // being poured.
            stream->SetLiquid(receiver->flaskData ? receiver->flaskData->ColorOnTop() : E_FillColor::none);
            // Detached, the stream stays vertical while the flask goes on tilting. Having no
            // parent also makes its local scale a world scale, which the length set below relies
            // on.
            streamTransform.SetParent(nullptr, true);
            streamTransform.SetRotationZ(0);
            // The stream ends at the receiver's surface as it was before this pour: below it lies
            // liquid of the poured colour, which hides the stream anyway.
            const float surfaceY =
                receiver->transform()
                    .TransformPoint({0, -FlaskGeometry::kInnerDepth +
                                            receiver->fillAmount * (FlaskGeometry::kInnerDepth -
                                                                    FlaskGeometry::HeadroomForPourAngle(
                                                                        LocalDatabase::GetRotationAngleWithIndex(4, 4))),
                                     0})
                    .y;
            // The lower limit keeps the scale above zero when the surface is close to the lip. A
            // length of 0.57 gives a scale of 0.5.
            const float length = std::max(0.05f, streamTransform.position().y - surfaceY);
            const Vec3 scale = streamTransform.localScale();
            streamTransform.SetLocalScale({scale.x, length / kStreamLength, scale.z});
            stream->gameObject().SetActive(true);
            const float phase = p_plan.amount <= 1 ? 0.15f : (p_plan.amount == 2 ? 0.2f : 0.25f);
            stream->AnimateLiquid(p_plan.duration, phase);
        }
    }
    const float fillAfter = p_plan.fillAfterPouring;
    // The giver's share drops in one step at the end of the tilt. Until then it is the steeper
    // angle that lowers the visible liquid, since FillBehaviour caps it by what the tube holds at
    // that tilt.
    Tween::LocalRotateZ(self, p_plan.finishAngle * direction, p_plan.duration)
        .SetEase(Ease::OutSine)
        .OnComplete([this, fillAfter] { fillAmount = fillAfter; });
    co_await WaitForSeconds(p_plan.duration);

    // Stage 3: back to the slot, upright.
    FlaskSessionLinks::StopPourSound(pouringWaterSource.get());
    // Undoes the sideways shift made before the tilt, while the flask itself turns upright and
    // glides to its slot. The tweens are kept so that the next pour can complete them.
    if ((pivot = pivotParentTransform.get())) _returnTweens.push_back(Tween::LocalMoveX(*pivot, 0, 0.5f));
    _returnTweens.push_back(Tween::LocalRotateZ(self, 0, 0.5f).SetEase(rotatingFlaskCurve));
    _returnTweens.push_back(Tween::LocalMoveY(self, referencePosition.y, 0.5f).SetId(ReturnToPosYTweenId()));
    _returnTweens.push_back(Tween::LocalMoveX(self, referencePosition.x, 0.5f).SetEase(Ease::OutSine));
    if (Liquid* stream = liquid.get()) stream->transform().SetParent(&self, true);
    if (IsIncognitoLevel()) RevealTopColor();
    co_await WaitForSeconds(0.35f);

    // Stage 4: free again.
    EndPour();
}

// Ends a pour for the last stage of the routine and for its early exits alike. A stopped routine
// never gets here, which is why OnDisable gives the same things back itself.
void Flask::EndPour() {
    PourAirspace::Release(*this);
    SetColliderEnabled(true);
    isPouringWater = false;
    MoveSortingLayerToFront(false);
    if (Liquid* stream = liquid.get()) stream->gameObject().SetActive(false);
}

// Raises the shown level to the contents, which ReceiveWater has already changed. When a second
// pour arrives during the first, the running tween is replaced and the level rises on from where
// it stands.
void Flask::AnimateReceiveWater(float p_duration) {
    if (!flaskData) return;
    if (GameObject* bubbles = bubblesEffect.get()) bubbles->SetActive(true);
    const float newShare = flaskData->Capacity() > 0
                               ? static_cast<float>(flaskData->FilledAmount()) / static_cast<float>(flaskData->Capacity())
                               : 0.0f;
    if (Transform* bg = bgTransform.get()) {
        if (Transform* pool = transform().parent()) bg->SetParent(pool, true);
    }
    const std::string id = ReceiveWaterTweenId();
    Tweens::Kill(id);
    Tween::To(*this, [this] { return fillAmount; }, [this](float v) { SetFillValue(v); }, newShare, p_duration)
        .SetEase(Ease::OutSine)
        .SetDelay(0.15f)
        .SetId(id)
        .OnUpdate([this] { beingPoured = true; })
        .OnComplete([this, newShare] {
            // A pour accepted into this flask that still waits to fly keeps it spoken for.
            beingPoured = PourAirspace::HasPourWaitingFor(*this);
            PutBackgroundUnderPivot();
            // A second pour may complete the contents while the first is still being drawn. The
            // first then ends at a share such as 0.75 and stays quiet, and the effect waits for
            // the tween that really reaches 1.
            if (flaskData && flaskData->IsCompleted() && newShare == 1.0f) PlayCompletionEffect();
        });
}

// Expects the flask to have been set to its new contents already, and plays the change from what
// was shown before. Going from four filled slots to two, parts 2 and 3 get their old colours back
// and the fill slides from 1 to 0.5. When the contents grow, no part is leaving and both loops do
// nothing.
void Flask::SlideFillFrom(const FlaskData& p_shownBefore, float p_duration) {
    if (!flaskData || p_shownBefore.fill == flaskData->fill) return;
    const int parts = static_cast<int>(fillParts.size());
    const int capacity = p_shownBefore.Capacity();
    const float before = capacity > 0 ? static_cast<float>(p_shownBefore.FilledAmount()) / static_cast<float>(capacity) : 0.0f;
    // Read before fillAmount is set back to the old share below; it is where the slide ends.
    const float after = fillAmount;
    // Parts that are leaving keep the colour they had until the fill has slid down past them.
    const int leavingFrom = flaskData->FilledAmount();
    const int leavingTo = std::min(p_shownBefore.FilledAmount(), parts);
    for (int i = leavingFrom; i < leavingTo; ++i)
        if (SpriteRenderer* part = fillParts[i].get()) part->SetColor(LocalDatabase::GetFillColorValue(p_shownBefore.fill[i]));
    if (leavingTo > leavingFrom) {
        if (GameObject* bubbles = bubblesEffect.get()) bubbles->SetActive(true);
    }
    const bool completesHere = flaskData->IsCompleted();
    // The cork would otherwise sit on a flask whose liquid has not arrived yet. It is pressed in
    // when the slide ends, provided the contents are still complete then, without the burst or the
    // sound of a poured completion.
    if (completesHere) ShowCompletedMark(false);
    fillAmount = before;
    beingPoured = true;
    const std::string id = ReceiveWaterTweenId();
    Tweens::Kill(id);
    Tween::To(*this, [this] { return fillAmount; }, [this](float v) { SetFillValue(v); }, after, p_duration)
        .SetEase(Ease::OutSine)
        .SetId(id)
        .OnUpdate([this] { beingPoured = true; })
        .OnComplete([this, leavingFrom, leavingTo, completesHere] {
            beingPoured = PourAirspace::HasPourWaitingFor(*this);
            if (!flaskData) return;
            for (int i = leavingFrom; i < leavingTo && i < flaskData->Capacity(); ++i) {
                if (flaskData->fill[i] != E_FillColor::none) continue;  // refilled meanwhile
                if (SpriteRenderer* part = fillParts[i].get()) part->SetColor(LocalDatabase::transparent);
            }
            if (flaskData->FilledAmount() == 0) {
                if (GameObject* bubbles = bubblesEffect.get()) bubbles->SetActive(false);
            }
            if (completesHere && flaskData->IsCompleted()) ShowCompletedMark(true, true);
        });
}

// Needs contents: the caller has checked flaskData. The glow rises to alpha 0.5 in 0.2 s and falls
// back in another 0.2 s, and the cork's delay of 0.2 s lets it start at the peak.
void Flask::PlayCompletionEffect() {
    const Color color = LocalDatabase::GetFillColorValue(flaskData->ColorOnTop());
    if (ParticleBurst* burst = flaskCompletedParticles.get()) {
        burst->SetStartColor(color);
        burst->Play();
    }
    if (SpriteRenderer* glow = flaskCompletedGlow.get()) {
        glow->SetColor(color.WithAlpha(0));
        if (GameObject* holder = flaskCompletedGlowHolder.get()) holder->SetActive(true);
        Tween::To(*glow, [glow] { return glow->color().a; }, [glow](float a) { glow->SetAlpha(a); }, 0.5f, 0.2f)
            .SetLoops(2, LoopType::Yoyo)
            .SetEase(Ease::OutSine)
            .OnComplete([this] {
                if (GameObject* holder = flaskCompletedGlowHolder.get()) holder->SetActive(false);
            });
    }
    // The burst and the glow pass; the cork stays.
    ShowCompletedMark(true, true, 0.2f);
    FlaskSessionLinks::PlayFlaskCompletedSound();
}

// Sets the whole local placement anew, because a fill moves the background under the pool keeping
// its world placement, which leaves other local values. Calling it when the background is already
// in place changes nothing, so callers need not check.
void Flask::PutBackgroundUnderPivot() {
    Transform* bg = bgTransform.get();
    Transform* pivot = pivotParentTransform.get();
    if (!bg || !pivot) return;
    bg->SetParent(pivot, false);
    bg->SetLocalPosition(kBackgroundLocalPosition);
    bg->SetLocalRotationZ(0);
    bg->SetLocalScale(Vec3::One());
}

void Flask::MoveSortingLayerToFront(bool p_moveFront) { FlaskSessionLinks::MoveSortingLayerToFront(p_moveFront, *this); }

void Flask::SetColliderEnabled(bool p_enabled) { FlaskSessionLinks::SetColliderEnabled(flaskCollider.get(), p_enabled); }

// Asked of the session rather than kept in the flask, so ReceiveWater and the end of a pour follow
// the level being played.
bool Flask::IsIncognitoLevel() { return FlaskSessionLinks::IsIncognitoLevel(); }
