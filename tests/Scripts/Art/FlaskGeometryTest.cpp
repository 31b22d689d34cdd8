#include "Scripts/Art/FlaskGeometry.h"

#include <gtest/gtest.h>

namespace {

constexpr std::array<float, 5> kPourAngles{90.0f, 85.124f, 76.216f, 60.163f, 26.521f};

class FlaskCurvesTest : public ::testing::Test {
protected:
    FlaskVolumeModel model{kPourAngles[4]};
    FlaskCurves curves = DeriveFlaskCurves(kPourAngles);

    // Height of the drawn surface for a fill share, as the fill drawing places it.
    float DrawnSurface(float tilt, float share) const {
        return model.LowestHeight(tilt) + share * curves.scaleWithrotationCurve.Evaluate(tilt);
    }
};

TEST_F(FlaskCurvesTest, FullFlaskReachesTheLipExactlyAtItsPourAngle) {
    EXPECT_NEAR(model.SpillShare(kPourAngles[4]), 1.0f, 1e-3f);
    EXPECT_GT(model.SpillShare(kPourAngles[4] - 2.0f), 1.0f);
    EXPECT_LT(model.SpillShare(kPourAngles[4] + 2.0f), 1.0f);
    EXPECT_NEAR(curves.fillAmountWithRotationCurve.Evaluate(kPourAngles[4]), 1.0f, 1e-5f);
    EXPECT_NEAR(DrawnSurface(kPourAngles[4], 1.0f), model.LipHeight(kPourAngles[4]), 1e-3f);
}

TEST_F(FlaskCurvesTest, VisibleShareMeetsTheAngleTable) {
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(curves.fillAmountWithRotationCurve.Evaluate(kPourAngles[k]), 0.25f * k, 1e-5f) << "k=" << k;
    }
    // Fuller flasks pour at smaller tilts: the share falls steadily from upright to horizontal.
    float previous = curves.fillAmountWithRotationCurve.Evaluate(0);
    EXPECT_GT(previous, 1.0f);
    for (float tilt = 1; tilt <= 90; tilt += 1) {
        const float share = curves.fillAmountWithRotationCurve.Evaluate(tilt);
        EXPECT_LE(share, previous + 1e-5f) << tilt;
        previous = share;
    }
}

TEST_F(FlaskCurvesTest, PouringSurfaceRunsAlongTheLip) {
    // Past a full flask's pour angle, the drawn surface at the visible share is at the lip.
    for (float tilt = kPourAngles[4]; tilt < 89.0f; tilt += 1.3f) {
        const float share = curves.fillAmountWithRotationCurve.Evaluate(tilt);
        EXPECT_NEAR(DrawnSurface(tilt, share), model.LipHeight(tilt), 4e-3f) << tilt;
    }
}

TEST_F(FlaskCurvesTest, LiquidKeepsItsVolumeWhileTheGlassTiltsBeforePouring) {
    // Up to each flask's own pour angle the drawn surface stands where the liquid's volume puts it:
    // exactly for a full flask, within a few hundredths of the glass's height for part-filled ones
    // (the drawn height grows in proportion to the fill, the true one not quite).
    for (int parts = 1; parts <= 4; ++parts) {
        const float share = 0.25f * parts;
        for (float tilt = 0; tilt <= kPourAngles[parts]; tilt += 3.0f) {
            EXPECT_NEAR(DrawnSurface(tilt, share), model.SurfaceHeight(tilt, share), parts == 4 ? 2e-3f : 0.05f)
                << parts << " parts at " << tilt;
        }
    }
    // Upright, a full flask's surface stands at the headroom below the mouth.
    EXPECT_NEAR(DrawnSurface(0, 1.0f), -model.headroom(), 1e-3f);
}

TEST_F(FlaskCurvesTest, BodyLowerEdgeFollowsTheLowestPointOfTheBottom) {
    for (float tilt : {0.0f, 20.0f, 45.0f, 80.0f, 90.0f}) {
        // The body's lower edge in the glass frame, seen along world up.
        const float a = tilt * Platform::kDegToRad;
        const float x = curves.xOffsetWithRotationCurve.Evaluate(-tilt);
        const float height = -x * std::sin(a) - FlaskGeometry::kInnerDepth * std::cos(a);
        EXPECT_NEAR(height, model.LowestHeight(tilt), 2e-3f) << tilt;
        EXPECT_NEAR(curves.xOffsetWithRotationCurve.Evaluate(tilt), x, 1e-5f) << "mirror at " << tilt;
    }
}

TEST_F(FlaskCurvesTest, ReturnEaseStartsAtZeroAndSettlesAtOne) {
    EXPECT_FLOAT_EQ(curves.rotatingFlaskCurve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(curves.rotatingFlaskCurve.Evaluate(1), 1);
}

}  // namespace
