// The shape of the flask's glass and the fill curves that follow from it.
//
// Frame: the glass's own local space, one unit tall, origin at the middle of the mouth, y up, the
// body hanging below the origin down to y = -1. The inside of the tube is a straight channel of
// width 2 * innerHalfWidth closed by a half-circle bottom; the liquid spills over the inner corner
// of the mouth on the downhill side.
//
// The fill drawing keeps a liquid body upright in the world whose lower edge sits at the lowest
// point of the tilted tube and whose height per unit of fill is a curve of the tilt; the glass's
// mask cuts it to the inside of the tube. DeriveFlaskCurves computes those curves from this shape:
//  - a full flask's surface stays where its volume puts it while the glass tilts up to the angle
//    at which pouring begins;
//  - that angle is the pour angle of a full flask: the headroom above the liquid is chosen so that
//    the surface of a full flask reaches the lip exactly there;
//  - the largest visible fill share at a tilt passes through the pour-angle table (k parts at the
//    angle for k filled parts), and at every tilt the drawn surface meets the lip exactly when the
//    fill reaches that share, so a pouring flask's surface runs along the lip as it empties.
#pragma once

#include <array>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Curve.h"

struct FlaskGeometry {
    // Outside of the glass.
    static constexpr float kHeight = 1.0f;
    static constexpr float kOuterHalfWidth = 0.15f;
    // Inside of the tube.
    static constexpr float kInnerHalfWidth = 0.12f;
    static constexpr float kInnerDepth = 0.955f;  // mouth to the inside bottom
    static constexpr float kBottomRadius = kInnerHalfWidth;
    // Where the background hangs under the visual pivot (its pivot is its lower edge).
    static constexpr float kBackgroundOffsetY = -0.9854f;

    // The headroom (distance from the mouth down to a full flask's surface) that makes a full
    // flask begin to pour at p_fullPourAngle degrees.
    static float HeadroomForPourAngle(float p_fullPourAngle);

    // The inside outline, counter-clockwise from the left corner of the mouth.
    static std::vector<Platform::Vec2> InteriorOutline(int p_segmentsPerQuarter = 24);
};

// Physical questions about liquid in the tube, tilted clockwise by `tilt` degrees (0..90) about
// the view axis; heights are measured along the world's up direction in the glass's units, from
// the glass's origin. Mirror the answers for a counter-clockwise tilt.
class FlaskVolumeModel {
public:
    explicit FlaskVolumeModel(float p_fullPourAngle);

    float headroom() const { return _headroom; }
    // Inside area below a full flask's surface when upright.
    float fullArea() const { return _fullArea; }

    float AreaBelow(float p_tilt, float p_height) const;
    // Height of the surface that holds p_share of a full flask.
    float SurfaceHeight(float p_tilt, float p_share) const;
    float LipHeight(float p_tilt) const;
    float LowestHeight(float p_tilt) const;
    // Share of a full flask that the tube holds before it spills.
    float SpillShare(float p_tilt) const;

private:
    float _headroom;
    float _fullArea;
    std::vector<Platform::Vec2> _outline;
};

// The keys of the fill drawing and the return ease, as scene data for one flask template.
struct FlaskCurves {
    Platform::AnimationCurve scaleWithrotationCurve;        // |tilt| -> height of a full liquid body
    Platform::AnimationCurve xOffsetWithRotationCurve;      // signed tilt -> sideways offset of the body
    Platform::AnimationCurve fillAmountWithRotationCurve;   // |tilt| -> largest visible fill share
    Platform::AnimationCurve fillVFXAnimationcurve;         // drawn share -> height of the effects mask
    Platform::AnimationCurve rotatingFlaskCurve;            // ease of the return to upright
};

// p_pourAngles: index k is the tilt (degrees) at which a flask with k of its 4 parts filled starts
// to pour (90 for none, decreasing).
FlaskCurves DeriveFlaskCurves(const std::array<float, 5>& p_pourAngles);

// Where the liquid body's lower edge sits in the glass's frame at a tilt of p_tilt degrees
// (either sign): on the line of the inside bottom, below the lowest point of the rounded bottom.
float LiquidBodyOffsetX(float p_tilt);
