// The scene object of one flask: shows a FlaskData as coloured liquid parts (hiding the colours
// below the top run on hidden-colour levels), lifts and lowers itself, slides to its slot, drops in
// and out of the screen, pours into another flask and receives poured liquid.
//
// Structure: the object's own transform stands at its slot of the layout, origin at the mouth;
// under it the visual pivot carries the glass, the liquid and the question marks (entrances and
// exits move only the pivot). The background hangs under the pivot at (0, -0.9854) and is moved
// under the pool object while the flask is being filled. The object comes from the flask pool,
// built by BuildFlaskObject (Scripts/Art/FlaskTemplate.h).
//
// A pour changes both flasks' contents at once (the receiver first) and then plays as a routine
// of the pouring flask: fly over the receiver, tilt to the angle at which its liquid starts to
// pour, tilt on while the stream runs and the receiver fills, fly back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Curve.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/FlaskData.h"

namespace Platform {
class AudioSource;
class Collider2D;
class GameObject;
class ParticleBurst;
class SortingGroup;
class SpriteMask;
class SpriteRenderer;
class TextLabel;
class Transform;
}  // namespace Platform

class Liquid;

class Flask : public Platform::Component {
public:
    // Where the background hangs under the visual pivot.
    static constexpr Platform::Vec3 kBackgroundLocalPosition{0, -0.9854f, 0};

    Platform::Handle<Platform::GameObject> bubblesEffect;
    Platform::Handle<Platform::ParticleBurst> flaskCompletedParticles;
    Platform::Handle<Platform::GameObject> flaskCompletedGlowHolder;
    Platform::Handle<Platform::SpriteRenderer> flaskCompletedGlow;
    // The lasting mark of a completed flask (a cork in the mouth) and its sprites, opaque at rest.
    Platform::Handle<Platform::GameObject> completedMark;
    std::vector<Platform::Handle<Platform::SpriteRenderer>> completedMarkParts;
    // The faint halo of a lifted flask; transparent while the flask rests.
    Platform::Handle<Platform::SpriteRenderer> liftGlow;
    Platform::Handle<Platform::SortingGroup> sortingGroup;
    Platform::Handle<Platform::Transform> pivotParentTransform;
    // Bottom first, one per slot.
    std::vector<Platform::Handle<Platform::SpriteRenderer>> fillParts;
    // The fill share drawn by the FillBehaviour, 0..1.
    float fillAmount = 0;
    Platform::Handle<Platform::SpriteMask> flaskMask;
    // The very object held in the level state: a pour changes the level directly.
    std::shared_ptr<FlaskData> flaskData;
    bool isPouringWater = false;
    Platform::Handle<Platform::Collider2D> flaskCollider;
    // The slot of the layout, in the pool's local space.
    Platform::Vec2 referencePosition;
    float partFillAmountValue = 0.25f;
    int currentFlaskIndex = 0;
    int initialFrontSortingOrder = 0;
    int initialBackSortingOrder = 0;
    Platform::Handle<Platform::AudioSource> pouringWaterSource;
    Platform::Handle<Liquid> liquid;
    Platform::Handle<Platform::SpriteRenderer> flaskBgRenderer;
    Platform::Handle<Platform::Transform> bgTransform;
    Platform::Handle<Platform::GameObject> incognitoMarksParent;
    std::vector<Platform::Handle<Platform::TextLabel>> questionMarks;
    std::vector<Platform::Handle<Platform::SortingGroup>> questionMarksSortingGroup;
    // Ease of the return to upright after a pour.
    Platform::AnimationCurve rotatingFlaskCurve;
    Platform::RoutineHandle _pouringWaterAnim;
    bool beingPoured = false;

    // Shows p_flaskData. With p_setFillAmount false the shown fill share is left to the running
    // fill tween; with p_useIncognitoColors the parts below the top run are hidden.
    void SetFlask(std::shared_ptr<FlaskData> p_flaskData, int p_flaskIndex, bool p_setFillAmount,
                  bool p_useIncognitoColors);
    void ReceiveWater(E_FillColor p_fillColor, int p_amount);
    // Shows the true colour of the hidden top run (hidden-colour levels, after a pour).
    void RevealTopColor();
    void SetReferencePosition(Platform::Vec2 p_flaskPosition);
    void LerpToRefencePos();
    void ToggleSelected(bool p_select);
    // Fades the lifted flask's halo in or out.
    void FadeLiftGlow(bool p_lit);
    // Shows or hides the completed mark; shown with p_animate, it is pressed in over a short
    // fade after p_delay seconds and then stands still.
    void ShowCompletedMark(bool p_show, bool p_animate = false, float p_delay = 0);
    // A short side-to-side wobble of the glass: this flask could not take a pour. Turns the visual
    // pivot only, so a lift, a slide or an entrance running meanwhile goes on untouched. A flask
    // being filled keeps still (its background hangs outside the pivot meanwhile).
    void ShakeRefused();
    // The wobble's widest swing, in degrees.
    static constexpr float kRefusalWobbleDegrees = 6.0f;
    bool IsShaking() const { return _shake.IsActive(); }
    // Entrance (grows in, ease out-cubic, after 0.12 s x p_delay) or exit (shrinks away, ease
    // in-back, after 0.05 s x p_delay) of the visual pivot, in place.
    void ShowFlask(bool p_show, float p_delay);
    // Before an entrance: the glass shrunk to nothing about its middle.
    void SetToInitialPosition();
    // How far the visual pivot has grown in: 0 shrunk to nothing (about the glass's middle), 1 whole.
    float PivotGrowth() const;
    void SetPivotGrowth(float p_growth);
    void FadeFlaskBackground();
    void SetFillValue(float p_value);

    // The pour rule; on success the contents of both flasks have changed and the pour plays.
    bool TryToPourWater(Flask& p_receiverFlask);
    // Whether p_receiverFlask could take this flask's top colour (looks at the receiver only).
    bool CanPourWater(const Flask& p_receiverFlask) const;
    // Starts the pour animation and moves the liquid; false, with no contents changed, when the
    // animation cannot start (the flask is inactive or disabled, or already pouring).
    bool PourWater(Flask& p_receiverFlask);
    // On the receiver: the rising fill and, when it has just been completed, the glow.
    void AnimateReceiveWater(float p_duration);
    // After the flask was set up with new contents: its fill slides from what p_shownBefore
    // showed to what it holds now, over p_duration (parts that leave keep their colour until the
    // fill has passed them). Meanwhile the flask counts as being filled. Nothing when the two
    // are the same.
    void SlideFillFrom(const FlaskData& p_shownBefore, float p_duration);

    // Tween ids, {0} being the instance number.
    std::string ReceiveWaterTweenId() const;
    std::string ReturnToPosYTweenId() const;

protected:
    void Start() override;
    void OnDisable() override;

private:
    // Values fixed for one pour when it starts.
    struct PourPlan {
        Platform::Handle<Flask> receiver;
        int run = 0;
        int amount = 0;
        float duration = 0;
        float startAngle = 0;
        float finishAngle = 0;
        float fillAfterPouring = 0;
    };

    Platform::Routine C_PourWater(PourPlan p_plan);
    // The pour is over (or could not play): the flask is free, drawn at its own depth, and gives
    // its space over the board back.
    void EndPour();
    void PlayCompletionEffect();
    void PutBackgroundUnderPivot();
    void SetColliderEnabled(bool p_enabled);
    void MoveSortingLayerToFront(bool p_moveFront);
    static bool IsIncognitoLevel();
    static bool SameColor(Platform::Color p_a, Platform::Color p_b);

    float _rotationDirectionMultiplayer = -1;
    // The last pour's return to the slot. Its tweens run on for 0.15 s after the flask is free
    // again; a pour that starts meanwhile completes them first, or the pivot's return would undo
    // the new pour's shift of the tilt centre and the glass would tilt about its middle.
    std::vector<Platform::Tween> _returnTweens;
    Platform::Tween _shake;
};
