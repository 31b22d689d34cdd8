// The intro tutorial's pieces among the flasks: the pointing hand that bobs below the flask to
// tap, and the check and cross markers over the flasks a lifted flask may and may not pour into.
//
// The hand hangs under a moving parent that bobs it, a few times and then it rests (an endless bob
// would keep the window drawing at the full rate for as long as nobody touches it); a touch
// anywhere starts the bob again. the hand itself is placed below a flask
// (1.1 flask heights below its mouth, the flask's height being the level's scale factor). The
// markers are children of the flask pool's transform, the parent of the layout, so they follow
// the layout's placement and scale; they stand 0.25 above a flask's slot. Markers are pooled: a
// marker is made from its template only when none is free, and kept for later. A marker that died
// with an earlier game scene (its pool's scene) is forgotten, not reused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Graphics/Sprite.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

class Flask;

namespace Platform {
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace Platform

class IntroTutorial3dElements : public Platform::Component {
public:
    static constexpr std::string_view HAND_OSCILLATION_TWEEN_ID = "handTutorialOscilationMovement";
    static constexpr float HAND_OFFSET_IN_FLASK_HEIGHTS = -1.1f;
    static constexpr float HAND_BOB_HEIGHT = 0.05f;
    static constexpr float HAND_BOB_SECONDS = 0.5f;
    static constexpr int HAND_BOBS_BEFORE_REST = 3;  // down and up again, each
    static constexpr float HAND_FADE_IN_SECONDS = 0.4f;
    static constexpr float HAND_FADE_OUT_SECONDS = 0.5f;
    static constexpr float HAND_GLIDE_SECONDS = 0.5f;
    static constexpr float MARKER_HEIGHT_OVER_SLOT = 0.25f;

    // Builds one marker object under the given parent (inactive or active; it is placed and
    // activated by the caller).
    using MarkerTemplate = std::function<Platform::GameObject*(Platform::Transform& parent)>;

    // Scene data.
    Platform::Handle<Platform::Transform> handMovementTransform;
    Platform::Handle<Platform::GameObject> handObject;
    Platform::Handle<Platform::SpriteRenderer> handSprite;
    // The hand's picture, asked for when the hand is first shown: painting it takes a moment that
    // levels without a tutorial need not spend.
    std::function<Platform::SpritePtr()> handPicture;
    // How far below a flask's mouth the hand points, in flask heights: the tutorial's place below
    // the glass by default; a hint points into the glass, so that on a grid of rows the hand under
    // a top-row flask stays clear of the row below.
    float handOffsetInFlaskHeights = HAND_OFFSET_IN_FLASK_HEIGHTS;
    MarkerTemplate crossTemplate;
    MarkerTemplate checkTemplate;
    // The markers made so far; none until first used.
    std::optional<std::vector<Platform::Handle<Platform::GameObject>>> crossPool;
    std::optional<std::vector<Platform::Handle<Platform::GameObject>>> checkPool;

    // Shows the hand at the flask (fading in); it bobs unless told to stand still.
    void PositionHandToFlask(Platform::Transform& p_flaskTransform, bool p_bob = true);
    void LerpHandToFlaskPosition(Platform::Transform& p_flaskTransform);
    void PositionCrossOverFlask(Flask& p_flask);
    void PositionCheckOverFlask(Flask& p_flask);
    void HideHand();
    void TurnOffCrossesAndChecks();
    // The hand off at once, without its fade (the tutorial's object was switched off).
    void SwitchOffHand();

    // Puts the hand back below the flask it points at, at once (the layout moved: a new window
    // size). Nothing while the hand is hidden.
    void RefitHand();
    // The flask transform the hand points at; null while hidden.
    Platform::Transform* handTarget() const { return _handTarget.get(); }

    // Whether the hand bobs now (false while it rests or is hidden).
    bool HandBobbing() const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void StartBob();
    Platform::Vec3 HandPointFor(const Platform::Transform& p_flaskTransform) const;
    void PositionMarker(std::optional<std::vector<Platform::Handle<Platform::GameObject>>>& p_pool,
                        const MarkerTemplate& p_template, Flask& p_flask);
    std::string HandFadeTweenId() const;
    std::string HandGlideTweenId() const;

    Platform::Handle<Platform::Transform> _handTarget;
};
