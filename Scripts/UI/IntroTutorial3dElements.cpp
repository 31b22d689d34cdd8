/*
 * Shows, moves and hides the tutorial's hand with tweens, and hands out check and cross markers
 * from two pools. Showing the hand records its target flask; gliding changes that target,
 * refitting reads it, and hiding clears it. The fade works on the sprite's alpha, the glide on the
 * hand's own position and the bob on its parent's local offset, so the three can overlap. Each is
 * killed by its id before it is started again, since two tweens on one value would fight over it.
 */
#include "Scripts/UI/IntroTutorial3dElements.h"

#include <algorithm>
#include <string>

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/Flask.h"

using namespace Platform;

// The instance id in the name keeps one component from killing another's fade or glide.
std::string IntroTutorial3dElements::HandFadeTweenId() const { return Format("{0}_handFade", GetInstanceID()); }
std::string IntroTutorial3dElements::HandGlideTweenId() const { return Format("{0}_handGlide", GetInstanceID()); }

Vec3 IntroTutorial3dElements::HandPointFor(const Transform& p_flaskTransform) const {
    // A flask is one local unit tall, so its world height is the layout's scale factor.
    const float flaskHeight = p_flaskTransform.lossyScale().y;
    const Vec3 mouth = p_flaskTransform.position();
    // With the default offset of -1.1, a mouth at y = 2 and a flask scaled to 1.5, the hand points
    // at 2 - 1.65 = 0.35. Depth is set to 0 whatever the flask's own is.
    return {mouth.x, mouth.y + handOffsetInFlaskHeights * flaskHeight, 0};
}

void IntroTutorial3dElements::PositionHandToFlask(Transform& p_flaskTransform, bool p_bob) {
    Transform* mover = handMovementTransform.get();
    GameObject* hand = handObject.get();
    // Checked before anything is touched, so a failed call leaves the earlier target and tweens as
    // they were.
    if (!mover || !hand) {
        Log::Error("[IntroTutorial3dElements][PositionHandToFlask] Missing reference: no hand to show");
        return;
    }
    // A hand shown again (the level restarted) drops what its last showing left running: a fade
    // out would switch it off, a second bobbing would add its offset to the first.
    Tweens::Kill(HandFadeTweenId());
    Tweens::Kill(HandGlideTweenId());
    Tweens::Kill(std::string(HAND_OSCILLATION_TWEEN_ID));
    mover->gameObject().SetActive(true);
    // A bob killed midway leaves its offset on the parent. It has to be cleared before the hand's
    // world position is set below, or the hand would be placed to make up for an offset that later
    // goes away.
    mover->SetLocalPosition({0, 0, 0});

    _handTarget = &p_flaskTransform;
    hand->transform().SetPosition(HandPointFor(p_flaskTransform));
    if (SpriteRenderer* sprite = handSprite.get()) {
        // The picture is asked for only while the sprite has none, so later showings reuse it.
        if (!sprite->sprite() && handPicture) sprite->SetSprite(handPicture());
        // Made transparent before it is activated, so the hand does not flash at full strength
        // before the fade in.
        sprite->SetColor(Color(1, 1, 1, 0));
        hand->SetActive(true);
        Tween::To(*sprite, [sprite] { return sprite->color().a; }, [sprite](float a) { sprite->SetAlpha(a); }, 1.0f,
                  HAND_FADE_IN_SECONDS)
            .SetId(HandFadeTweenId());
    } else {
        hand->SetActive(true);
    }
    if (p_bob) StartBob();
}

void IntroTutorial3dElements::StartBob() {
    Transform* mover = handMovementTransform.get();
    if (!mover) return;
    Tweens::Kill(std::string(HAND_OSCILLATION_TWEEN_ID));
    // The move below is relative, so it must start from zero: from a leftover 0.02 it would swing
    // up to 0.07 and come to rest at 0.02. With 3 bobs it runs 6 halves of 0.5 s, 3 s in all.
    mover->SetLocalPosition({0, 0, 0});
    // An even count of yoyo halves ends where it began, so the resting hand points where it should.
    Tween::LocalMoveY(*mover, HAND_BOB_HEIGHT, HAND_BOB_SECONDS)
        .SetRelative()
        .SetEase(Ease::InOutSine)
        .SetLoops(2 * HAND_BOBS_BEFORE_REST, LoopType::Yoyo)
        .SetId(std::string(HAND_OSCILLATION_TWEEN_ID));
}

bool IntroTutorial3dElements::HandBobbing() const {
    return Tweens::IsTweening(std::string(HAND_OSCILLATION_TWEEN_ID));
}

void IntroTutorial3dElements::Update() {
    // The target is cleared as soon as hiding starts, so a touch during the fade out does not set
    // the hand bobbing again.
    if (!_handTarget) return;
    const GameObject* hand = handObject.get();
    if (!hand || !hand->activeInHierarchy() || HandBobbing()) return;
    const auto& touches = Input::touches();
    // Just the first frame of a touch counts; a finger held down does not start bob after bob.
    if (std::any_of(touches.begin(), touches.end(), [](const Touch& t) { return t.phase == TouchPhase::Began; })) {
        StartBob();
    }
}

void IntroTutorial3dElements::LerpHandToFlaskPosition(Transform& p_flaskTransform) {
    GameObject* hand = handObject.get();
    if (!hand) return;
    // Set before the glide ends, so a refit on the way puts the hand at the new flask and not at
    // the one it left. A running bob goes on, since it moves the parent.
    _handTarget = &p_flaskTransform;
    Tweens::Kill(HandGlideTweenId());
    Tween::Move(hand->transform(), HandPointFor(p_flaskTransform), HAND_GLIDE_SECONDS).SetId(HandGlideTweenId());
}

void IntroTutorial3dElements::HideHand() {
    Tweens::Kill(std::string(HAND_OSCILLATION_TWEEN_ID));
    Tweens::Kill(HandGlideTweenId());
    _handTarget.reset();
    GameObject* hand = handObject.get();
    SpriteRenderer* sprite = handSprite.get();
    const Handle<Transform> mover = handMovementTransform;
    const Handle<GameObject> handHandle = hand;
    // Holds handles and not pointers, because it may run when the fade ends, half a second later,
    // and the objects may be gone by then.
    const auto switchOff = [mover, handHandle] {
        if (GameObject* h = handHandle.get()) h->SetActive(false);
        if (Transform* m = mover.get()) m->gameObject().SetActive(false);
    };
    // With no sprite, or a hand already out of sight, there is nothing to fade, so the objects go
    // off at once.
    if (!sprite || !hand || !hand->activeInHierarchy()) {
        switchOff();
        return;
    }
    // Stops a fade in still under way. The fade out starts from the alpha reached so far, so a
    // half-shown hand goes from 0.5 to 0 without a jump.
    Tweens::Kill(HandFadeTweenId());
    Tween::To(*sprite, [sprite] { return sprite->color().a; }, [sprite](float a) { sprite->SetAlpha(a); }, 0.0f,
              HAND_FADE_OUT_SECONDS)
        .SetId(HandFadeTweenId())
        .OnComplete(switchOff);
}

void IntroTutorial3dElements::SwitchOffHand() {
    Tweens::Kill(std::string(HAND_OSCILLATION_TWEEN_ID));
    Tweens::Kill(HandGlideTweenId());
    Tweens::Kill(HandFadeTweenId());
    _handTarget.reset();
    if (GameObject* hand = handObject.get()) hand->SetActive(false);
    if (Transform* mover = handMovementTransform.get()) mover->gameObject().SetActive(false);
}

void IntroTutorial3dElements::RefitHand() {
    Transform* target = _handTarget.get();
    GameObject* hand = handObject.get();
    if (!target || !hand || !hand->activeInHierarchy()) return;
    // A glide under way would pull the hand back to where the flask was.
    Tweens::Kill(HandGlideTweenId());
    hand->transform().SetPosition(HandPointFor(*target));
}

// Takes a free marker from the pool or makes one, hangs it in the flask's layout and switches it
// on. Being inactive is what marks a pooled object as free, so there is no separate list of those
// in use.
void IntroTutorial3dElements::PositionMarker(std::optional<std::vector<Handle<GameObject>>>& p_pool,
                                             const MarkerTemplate& p_template, Flask& p_flask) {
    if (!p_pool) p_pool.emplace();
    std::vector<Handle<GameObject>>& pool = *p_pool;
    // Dead handles go first, because the search below dereferences each entry without a check.
    std::erase_if(pool, [](const Handle<GameObject>& marker) { return !marker; });

    GameObject* marker = nullptr;
    for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
        if (!(*it)->activeSelf()) {
            marker = it->get();
            break;
        }
    }
    Transform* layout = p_flask.transform().parent();
    if (!layout) {
        Log::Error("[IntroTutorial3dElements][PositionMarker] The flask has no layout parent: no marker placed");
        return;
    }
    if (!marker) {
        if (!p_template) {
            Log::Error("[IntroTutorial3dElements][PositionMarker] Missing reference: no marker template");
            return;
        }
        marker = p_template(*layout);
        // A template that returns null adds nothing to the pool, and the flask goes without a
        // marker.
        if (!marker) return;
        pool.emplace_back(marker);
    }
    // A reused marker may still hang under another parent, so it is moved over before its local
    // position is set.
    marker->transform().SetParent(layout, false);
    // Uses the flask's slot and not its present position. A slot at (0.4, 1) puts the marker at
    // (0.4, 1.25) in the layout.
    const Vec2 slot = p_flask.referencePosition;
    marker->transform().SetLocalPosition({slot.x, slot.y + MARKER_HEIGHT_OVER_SLOT, 0});
    marker->SetActive(true);
}

void IntroTutorial3dElements::PositionCrossOverFlask(Flask& p_flask) { PositionMarker(crossPool, crossTemplate, p_flask); }

void IntroTutorial3dElements::PositionCheckOverFlask(Flask& p_flask) { PositionMarker(checkPool, checkTemplate, p_flask); }

// Switching a marker off also frees it: it stays in its pool for PositionMarker to find.
void IntroTutorial3dElements::TurnOffCrossesAndChecks() {
    for (auto* pool : {&crossPool, &checkPool}) {
        if (!*pool) continue;
        for (const Handle<GameObject>& marker : **pool) {
            if (GameObject* object = marker.get()) object->SetActive(false);
        }
    }
}

void IntroTutorial3dElements::OnDestroy() {
    // The markers live under the flask pool, not under this object: they go with it.
    for (auto* pool : {&crossPool, &checkPool}) {
        if (!*pool) continue;
        for (const Handle<GameObject>& marker : **pool) {
            if (GameObject* object = marker.get()) Destroy(object);
        }
    }
}
