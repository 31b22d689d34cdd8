#include "Scripts/Art/FlaskGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Platform::AnimationCurve;
using Platform::kDegToRad;
using Platform::Vec2;

namespace {

constexpr float kR = FlaskGeometry::kBottomRadius;
constexpr float kD = FlaskGeometry::kInnerDepth;
constexpr float kW = FlaskGeometry::kInnerHalfWidth;

// World up, seen from a glass tilted clockwise by `tilt` degrees.
Vec2 UpInGlass(float p_tilt) {
    const float a = p_tilt * kDegToRad;
    return {-std::sin(a), std::cos(a)};
}

// Area of the part of a polygon where dot(p, n) <= c.
float ClippedArea(const std::vector<Vec2>& p_polygon, Vec2 p_n, float p_c) {
    double twice = 0;
    const std::size_t count = p_polygon.size();
    Vec2 first{}, previous{};
    bool havePoint = false;
    auto emit = [&](Vec2 q) {
        if (!havePoint) {
            first = q;
            havePoint = true;
        } else {
            twice += static_cast<double>(previous.x) * q.y - static_cast<double>(q.x) * previous.y;
        }
        previous = q;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 a = p_polygon[i], b = p_polygon[(i + 1) % count];
        const float da = a.x * p_n.x + a.y * p_n.y - p_c;
        const float db = b.x * p_n.x + b.y * p_n.y - p_c;
        if (da <= 0) emit(a);
        if ((da < 0) != (db < 0) && da != db) {
            const float t = da / (da - db);
            emit({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    if (havePoint) twice += static_cast<double>(previous.x) * first.y - static_cast<double>(first.x) * previous.y;
    return static_cast<float>(std::fabs(twice) * 0.5);
}

}  // namespace

float FlaskGeometry::HeadroomForPourAngle(float p_fullPourAngle) {
    // The surface of a full flask at the pour angle passes through the lip and meets the far wall
    // 2w tan(angle) lower; the wedge above it has the same area as the headroom strip upright.
    return kW * std::tan(p_fullPourAngle * kDegToRad);
}

std::vector<Vec2> FlaskGeometry::InteriorOutline(int p_segmentsPerQuarter) {
    std::vector<Vec2> outline;
    const int n = std::max(1, p_segmentsPerQuarter) * 2;
    const float centreY = -kD + kR;
    outline.push_back({-kW, 0});
    for (int i = 0; i <= n; ++i) {
        const float a = Platform::kPi + Platform::kPi * static_cast<float>(i) / static_cast<float>(n);
        outline.push_back({kR * std::cos(a), centreY + kR * std::sin(a)});
    }
    outline.push_back({kW, 0});
    return outline;
}

FlaskVolumeModel::FlaskVolumeModel(float p_fullPourAngle)
    : _headroom(FlaskGeometry::HeadroomForPourAngle(p_fullPourAngle)), _outline(FlaskGeometry::InteriorOutline(48)) {
    _fullArea = ClippedArea(_outline, {0, 1}, -_headroom);
}

float FlaskVolumeModel::AreaBelow(float p_tilt, float p_height) const {
    return ClippedArea(_outline, UpInGlass(p_tilt), p_height);
}

float FlaskVolumeModel::SurfaceHeight(float p_tilt, float p_share) const {
    float low = LowestHeight(p_tilt), high = 0.1f;
    const float target = p_share * _fullArea;
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (low + high);
        (AreaBelow(p_tilt, mid) < target ? low : high) = mid;
    }
    return 0.5f * (low + high);
}

float FlaskVolumeModel::LipHeight(float p_tilt) const {
    const Vec2 up = UpInGlass(p_tilt);
    return kW * up.x;
}

float FlaskVolumeModel::LowestHeight(float p_tilt) const {
    // The lowest point of the half-circle bottom (it stays on the arc for tilts up to 90 degrees).
    const float a = p_tilt * kDegToRad;
    return (-kD + kR) * std::cos(a) - kR;
}

float FlaskVolumeModel::SpillShare(float p_tilt) const {
    return AreaBelow(p_tilt, LipHeight(p_tilt)) / _fullArea;
}

float LiquidBodyOffsetX(float p_tilt) {
    // Where the tangent at the lowest point of the bottom meets the line of the inside bottom:
    // from there, the body's lower edge is level with the lowest point.
    const float a = std::fabs(p_tilt) * kDegToRad;
    return kR * std::tan(0.5f * std::min(a, 0.5f * Platform::kPi));
}

FlaskCurves DeriveFlaskCurves(const std::array<float, 5>& p_pourAngles) {
    const float fullAngle = p_pourAngles[4];
    const FlaskVolumeModel model(fullAngle);

    // Correction that makes the spill share meet the table at its angles; linear in between.
    std::array<float, 5> correction{};
    for (int k = 0; k < 5; ++k) correction[k] = 0.25f * static_cast<float>(k) - model.SpillShare(p_pourAngles[k]);
    auto tableShare = [&](float tilt) {
        for (int k = 4; k > 0; --k) {
            const float hi = p_pourAngles[k], lo = p_pourAngles[k - 1];  // hi < lo in degrees
            if (tilt >= hi && tilt <= lo) {
                const float t = (tilt - hi) / (lo - hi);
                return std::max(0.0f, model.SpillShare(tilt) + Platform::Lerp(correction[k], correction[k - 1], t));
            }
        }
        return std::max(0.0f, model.SpillShare(tilt) + correction[0]);
    };

    std::vector<float> tilts;
    for (float a = 0; a < 90.0f - 1e-3f; a += 2.5f) {
        bool nearTable = false;
        for (float t : p_pourAngles) nearTable = nearTable || std::fabs(a - t) < 0.75f;
        if (!nearTable) tilts.push_back(a);
    }
    for (float t : p_pourAngles) tilts.push_back(t);
    std::sort(tilts.begin(), tilts.end());

    std::vector<std::pair<float, float>> scale, share, offset;
    for (float tilt : tilts) {
        const float lowest = model.LowestHeight(tilt);
        const float lipAboveLowest = model.LipHeight(tilt) - lowest;
        float bodyHeight, visible;
        if (tilt <= fullAngle) {
            // Before a full flask spills, its body is as tall as its liquid really stands.
            bodyHeight = model.SurfaceHeight(tilt, 1.0f) - lowest;
            visible = lipAboveLowest / bodyHeight;
        } else {
            visible = tableShare(tilt);
            // The drawn surface reaches the lip exactly at the visible share.
            bodyHeight = visible > 1e-4f ? lipAboveLowest / visible : (scale.empty() ? 1.0f : scale.back().second);
        }
        scale.emplace_back(tilt, bodyHeight);
        share.emplace_back(tilt, visible);
    }
    for (auto it = tilts.rbegin(); it != tilts.rend(); ++it) {
        if (*it > 0) offset.emplace_back(-*it, LiquidBodyOffsetX(*it));
    }
    for (float tilt : tilts) offset.emplace_back(tilt, LiquidBodyOffsetX(tilt));

    FlaskCurves curves;
    curves.scaleWithrotationCurve = AnimationCurve::Smooth(scale);
    curves.fillAmountWithRotationCurve = AnimationCurve::Smooth(share);
    curves.xOffsetWithRotationCurve = AnimationCurve::Smooth(offset);
    // The effects (bubbles) stay a little below the surface.
    curves.fillVFXAnimationcurve = AnimationCurve{{0, 0, 0, 0.6f}, {0.1f, 0.06f, 0.9f, 0.97f}, {1, 0.96f, 0.97f, 0}};
    // Back to upright with a short settle past it, as a glass set down briskly.
    curves.rotatingFlaskCurve = AnimationCurve{{0, 0, 0, 2.6f}, {0.62f, 1.035f, 0, 0}, {1, 1, 0, 0}};
    return curves;
}
