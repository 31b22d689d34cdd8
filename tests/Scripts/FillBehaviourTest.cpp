/*
 * Checks how the liquid body in a flask is drawn from the flask's fill amount and the tube's tilt.
 * Most tests use a small hand-built tree with simple straight curves, set the fill or the
 * rotation, call Step and read back part heights, body scale, body offset and visible share. One
 * test lets the app's frames drive the component instead. The last one uses the real flask
 * template, to show that its curves agree with the angle at which pouring starts.
 */
#include "Scripts/FillBehaviour.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"
#include "Scripts/Art/FlaskGeometry.h"
#include "Scripts/Art/FlaskTemplate.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/Flask.h"

using namespace Platform;

namespace {

// A flask object with a liquid body of five parts and curves that make each input readable:
// scale(a) = 1 + a / 100, offset(s) = s / 1000, visible(a) = 1 - a / 100.
class FillBehaviourTest : public ::testing::Test {
protected:
    // Declared first because members are built in order: the app has to exist before the
    // initializers below create objects and components, and it is destroyed after the other
    // members.
    HeadlessApp app{50.0};
    GameObject* tube = GameObject::Create("Tube");
    Flask* flask = tube->AddComponent<Flask>();
    GameObject* bodyObject = GameObject::Create("Body", &tube->transform());
    FillBehaviour* body = bodyObject->AddComponent<FillBehaviour>();
    std::vector<Transform*> parts;

    void SetUp() override {
        body->flaskRef = flask;
        body->tubeTransform = &tube->transform();
        body->scaleWithrotationCurve = AnimationCurve::Linear(0, 1, 100, 2);
        body->xOffsetWithRotationCurve = AnimationCurve::Linear(-100, -0.1f, 100, 0.1f);
        body->fillAmountWithRotationCurve = AnimationCurve::Linear(0, 1, 100, 0);
        body->fillVFXAnimationcurve = AnimationCurve::Linear(0, 0, 1, 1);
        bodyObject->transform().SetLocalPosition({0, -0.9f, 0});
        // Every part starts at height 0.25, as if full, so a part expected at 0 must really have
        // been written by a step. The widths of 2 and depths of 0 are there to show that only the
        // height changes.
        for (int i = 0; i < 5; ++i) {
            GameObject* part = GameObject::Create("Part", &bodyObject->transform());
            part->transform().SetLocalScale({2, 0.25f, 0});
            parts.push_back(&part->transform());
            body->fillPartsTransforms.emplace_back(&part->transform());
        }
    }

    std::vector<float> Heights() const {
        std::vector<float> h;
        for (Transform* p : parts) h.push_back(p->localScale().y);
        return h;
    }
};

// A part holds a quarter and the fill is dealt out from the bottom: 0.6 gives 0.25, 0.25 and 0.1.
// Four parts use up a full flask, so the fifth stays at 0 even at 1.0. At rotation 0 the curves
// give scale 1 and visible share 1, so they do not disturb these numbers.
TEST_F(FillBehaviourTest, UprightPartsFollowTheFillAmount) {
    struct Case { float fill; std::vector<float> heights; };
    for (const Case& c : {Case{0.5f, {0.25f, 0.25f, 0, 0, 0}}, Case{0.6f, {0.25f, 0.25f, 0.1f, 0, 0}},
                          Case{1.0f, {0.25f, 0.25f, 0.25f, 0.25f, 0}}, Case{0, {0, 0, 0, 0, 0}}}) {
        flask->fillAmount = c.fill;
        body->Step();
        const auto h = Heights();
        for (std::size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], c.heights[i], 1e-5f) << c.fill << " part " << i;
        EXPECT_FLOAT_EQ(parts[0]->localScale().x, 2);
        EXPECT_FLOAT_EQ(parts[0]->localScale().z, 0);
    }
}

TEST_F(FillBehaviourTest, TiltReadsTheCurvesBySignedAngle) {
    flask->fillAmount = 1;
    // The first two cases are the same tilt written two ways and must match: scale 1 + 60/100 =
    // 1.6, offset -60/1000 = -0.06, visible share 1 - 60/100 = 0.4.
    struct Case { float rotation; float scale; float x; float visible; };
    // 300 degrees is -60: scale and visible share at 60, offset at -60 used as it comes; 30 degrees
    // reads everything at 30 and negates the offset.
    for (const Case& c : {Case{300, 1.6f, -0.06f, 0.4f}, Case{-60, 1.6f, -0.06f, 0.4f}, Case{30, 1.3f, -0.03f, 0.7f}}) {
        tube->transform().SetLocalRotationZ(c.rotation);
        body->Step();
        EXPECT_NEAR(bodyObject->transform().localScale().y, c.scale, 1e-4f) << c.rotation;
        EXPECT_NEAR(bodyObject->transform().localPosition().x, c.x, 1e-5f) << c.rotation;
        EXPECT_NEAR(bodyObject->transform().localPosition().y, -0.9f, 1e-6f);
        EXPECT_NEAR(body->fillAmountAccordingToRotation, c.visible, 1e-4f) << c.rotation;
        // The body is a child of the tube, so it has to turn against the tube's rotation for the
        // liquid to stay upright.
        EXPECT_NEAR(bodyObject->transform().rotationZ(), 0, 1e-4f) << "upright in the world";
    }
}

// The curve's answer is limited from both sides: 3 is cut to the flask's own 0.3, so a tilt cannot
// draw more liquid than there is, and -1 is raised to 0, so no part gets a negative height.
TEST_F(FillBehaviourTest, DrawnFillStaysWithinZeroAndTheFlasksAmount) {
    body->fillAmountWithRotationCurve = AnimationCurve::Constant(0, 100, 3);
    flask->fillAmount = 0.3f;
    body->Step();
    EXPECT_FLOAT_EQ(body->fillAmountAccordingToRotation, 0.3f);
    body->fillAmountWithRotationCurve = AnimationCurve::Constant(0, 100, -1);
    body->Step();
    EXPECT_FLOAT_EQ(body->fillAmountAccordingToRotation, 0);
}

// Step is not called here; the frames must do it. With 0.75 the third part is full and the fourth
// drops from its starting 0.25 to 0, which proves that a step ran.
TEST_F(FillBehaviourTest, RunsEveryPhysicsStep) {
    flask->fillAmount = 0.75f;
    app.AdvanceFrames(2);
    EXPECT_NEAR(parts[2]->localScale().y, 0.25f, 1e-5f);
    EXPECT_NEAR(parts[3]->localScale().y, 0, 1e-5f);
}

// With the template's derived curves, a tilted full flask draws its surface level and at the
// lip of the mouth exactly when it starts to pour.
TEST(FillBehaviourTemplate, FullFlaskSurfaceMeetsTheLipAtThePourAngle) {
    HeadlessApp app{60.0};
    GameObject* pool = GameObject::Create("Pool");
    Flask* flask = BuildFlaskObject(pool->transform());
    flask->SetFlask(std::make_shared<FlaskData>(std::vector<E_FillColor>(4, E_FillColor::red)), 0, true, false);
    // The angle for a full flask of one colour. It is applied negated, which tilts the tube
    // clockwise and brings the lip on its positive x side down to the liquid.
    const float angle = LocalDatabase::GetRotationAngleWithIndex(4, 4);
    flask->transform().SetLocalRotationZ(-angle);
    app.AdvanceFrames(1);
    FillBehaviour* body = flask->gameObject().GetComponentInChildren<FillBehaviour>();
    ASSERT_NE(body, nullptr);
    // A full flask fills four parts, so index 3 is the highest one with any height.
    const Transform& top = body->fillPartsTransforms[3].get()->transform();
    // The top edge of the highest part in world space: at the lip's world height.
    const Vec3 surface = top.TransformPoint({0, 1, 0});
    // The pivot's origin lies at the mouth, so the inner half width along x gives the lip on the
    // low side. Both points are compared in world space because the body and the tube are rotated
    // differently.
    const Vec3 lip = flask->pivotParentTransform->TransformPoint({FlaskGeometry::kInnerHalfWidth, 0, 0});
    EXPECT_NEAR(surface.y, lip.y, 2e-3f);
    // Two points on the same edge, half a unit apart along the part's own x axis, have equal world
    // heights only if the surface is level.
    EXPECT_NEAR(top.TransformPoint({0, 1, 0}).y, top.TransformPoint({0.5f, 1, 0}).y, 1e-5f) << "level surface";
}

}  // namespace
