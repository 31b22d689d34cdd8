/*
 * Builds real flasks in a headless app, steps its clock frame by frame and checks which colour
 * mark each liquid part shows. One fixture helper makes the flasks; another reads a mark back by
 * matching its renderer's sprite against the art's sprites. The cases cover visible, hidden and
 * empty parts, the on/off setting, the pour stream, and glass that wobbles or parts from its
 * flask's origin. Expected symbols come from the art's own colour lookup, so the tests pin where a
 * mark appears, not which shape a colour has.
 */
#include "Scripts/Art/ColourMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"
#include "Scripts/Art/ColourMarkArt.h"
#include "Scripts/Art/FlaskTemplate.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/Flask.h"
#include "Scripts/UI/GameSettings.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

using C = E_FillColor;

class ColourMarksTest : public ::testing::Test {
protected:
    // Declaration order matters: the directory outlives the app, and the pool is created only once
    // the app exists.
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60.0};
    GameObject* pool = GameObject::Create("Pool");

    // p_fill runs from the bottom part to the top, with none for an empty part. Two frames pass
    // before the flask is returned, so its marks are read only after updates have run.
    Flask* Make(std::vector<E_FillColor> p_fill, bool p_incognito = false) {
        Flask* flask = BuildFlaskObject(pool->transform());
        flask->SetFlask(std::make_shared<FlaskData>(p_fill), 1, true, p_incognito);
        app.AdvanceFrames(2);
        return flask;
    }
    static ColourMarks& Marks(Flask* p_flask) { return *p_flask->gameObject().GetComponentInChildren<ColourMarks>(true); }
    // The symbol shown on part i, or none when it shows no mark.
    static std::optional<ColourMarkSymbol> Shown(Flask* p_flask, int p_part) {
        const SpriteRenderer& mark = *Marks(p_flask).partMarks[p_part];
        // Alpha decides first: a transparent mark counts as none whichever sprite its renderer
        // still holds.
        if (mark.color().a <= 0) return std::nullopt;
        for (int s = 0; s < kColourMarkSymbolCount; ++s)
            if (mark.sprite() == ColourMarkArt::SpriteFor(static_cast<ColourMarkSymbol>(s))) return static_cast<ColourMarkSymbol>(s);
        return std::nullopt;
    }
};

}  // namespace

TEST_F(ColourMarksTest, EveryVisiblePartShowsItsColoursSymbolOnTheLiquid) {
    Flask* flask = Make({C::red, C::pink, C::pink, C::none});
    EXPECT_EQ(Shown(flask, 0), ColourMarkArt::SymbolFor(C::red));
    EXPECT_EQ(Shown(flask, 1), ColourMarkArt::SymbolFor(C::pink));
    EXPECT_EQ(Shown(flask, 2), ColourMarkArt::SymbolFor(C::pink));
    EXPECT_EQ(Shown(flask, 3), std::nullopt);
    // Each mark sits inside its own part's band, on the tube's axis.
    for (int i = 0; i < 3; ++i) {
        const Vec3 at = Marks(flask).partMarks[i]->transform().position();
        const Vec3 partBottom = flask->fillParts[i]->transform().position();
        EXPECT_NEAR(at.x, flask->transform().position().x, 1e-3f) << i;
        EXPECT_GT(at.y, partBottom.y) << i;
        // The fill part's position is the band's lower edge, so the mark must lie strictly between
        // it and 0.25 world units higher.
        EXPECT_LT(at.y, partBottom.y + 0.25f) << i;
    }
    // A completed flask is marked too.
    Flask* full = Make({C::marineBlue, C::marineBlue, C::marineBlue, C::marineBlue});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(full, i), ColourMarkArt::SymbolFor(C::marineBlue)) << i;
}

TEST_F(ColourMarksTest, HiddenPartsKeepTheirQuestionMarkAlone) {
    Flask* flask = Make({C::red, C::yellow, C::pink, C::pink}, true);
    EXPECT_EQ(Shown(flask, 0), std::nullopt);
    EXPECT_EQ(Shown(flask, 1), std::nullopt);
    EXPECT_EQ(flask->questionMarks[0]->color(), Color::White());
    EXPECT_EQ(Shown(flask, 2), ColourMarkArt::SymbolFor(C::pink));
    EXPECT_EQ(Shown(flask, 3), ColourMarkArt::SymbolFor(C::pink));
    // Revealed, the part takes its mark once it shows its true colour.
    flask->flaskData->RemoveTopColor(2);
    // Two of the four parts remain, so the fill is set by hand to 2/4 = 0.5; no pour runs here to
    // lower it. Yellow, at index 1, is now the top.
    flask->fillAmount = 0.5f;
    flask->RevealTopColor();
    app.AdvanceSeconds(0.5);
    EXPECT_EQ(Shown(flask, 1), ColourMarkArt::SymbolFor(C::yellow));
    EXPECT_EQ(Shown(flask, 0), std::nullopt);
}

TEST_F(ColourMarksTest, TheSettingTakesEffectAtOnce) {
    Flask* flask = Make({C::orange, C::none, C::none, C::none});
    // Proves the mark was there beforehand, so its absence below comes from the setting.
    ASSERT_TRUE(Shown(flask, 0));
    GameSettings::SetColourMarksOn(false);
    app.AdvanceFrames(1);
    EXPECT_EQ(Shown(flask, 0), std::nullopt);
    GameSettings::SetColourMarksOn(true);
    app.AdvanceFrames(1);
    EXPECT_EQ(Shown(flask, 0), ColourMarkArt::SymbolFor(C::orange));
}

TEST_F(ColourMarksTest, ThePourStreamCarriesThePouredColoursMark) {
    Flask* source = Make({C::skyBlue, C::skyBlue, C::none, C::none});
    Flask* receiver = Make({C::none, C::none, C::none, C::none});
    receiver->transform().SetLocalPosition({0.6f, 0, 0});
    receiver->SetReferencePosition({0.6f, 0});
    ASSERT_TRUE(source->TryToPourWater(*receiver));
    const SpriteRenderer& mark = *Marks(source).streamMark;
    bool seen = false;
    // Stops at the first frame that shows the mark, and gives up after 90 frames.
    for (int frame = 0; frame < 90 && !seen; ++frame) {
        app.AdvanceFrames(1);
        seen = mark.color().a > 0 && mark.sprite() == ColourMarkArt::SpriteFor(ColourMarkArt::SymbolFor(C::skyBlue));
    }
    EXPECT_TRUE(seen);
    app.AdvanceSeconds(2);
    EXPECT_LE(mark.color().a, 0.0f);
}

// A refused pour wobbles the glass: its marks stay on through every frame of it.
TEST_F(ColourMarksTest, MarksStayOnThroughARefusalWobble) {
    Flask* flask = Make({C::red, C::red, C::pink, C::none});
    flask->ShakeRefused();
    int frames = 0;
    float widest = 0;
    // The cap of 120 frames ends the loop even if the shake never does.
    while (flask->IsShaking() && frames < 120) {
        app.AdvanceFrames(1);
        ++frames;
        // Folds the angle to its distance from upright: both -3 and 357 degrees give 3.
        const float turned = std::fmod(std::fabs(flask->pivotParentTransform->localRotationZ()), 360.0f);
        widest = std::max(widest, std::min(turned, 360.0f - turned));
        for (int part = 0; part < 3; ++part) EXPECT_TRUE(Shown(flask, part).has_value()) << "frame " << frames << ", part " << part;
    }
    // Also fails if the loop never ran, since widest would still be 0 and no mark would have been
    // checked.
    EXPECT_GT(widest, 3.0f);  // the wobble did swing the glass
    EXPECT_EQ(Shown(flask, 2), ColourMarkArt::SymbolFor(C::pink));
}

// A pour first moves the flask's origin towards the receiver while the glass stays put: the
// marks stay on the glass, not on the origin.
TEST_F(ColourMarksTest, MarksStayOnTheGlassWhenAPourShiftsTheFlasksOrigin) {
    Flask* source = Make({C::red, C::pink, C::none, C::none});
    Flask* receiver = Make({C::none, C::none, C::none, C::none});
    receiver->transform().SetLocalPosition({1, 0, 0});
    receiver->SetReferencePosition({1, 0});
    ASSERT_TRUE(source->TryToPourWater(*receiver));
    app.AdvanceFrames(1);
    // Origin and glass must already be apart, or the position check below could not tell which one
    // the mark follows.
    ASSERT_NE(source->transform().position().x, source->pivotParentTransform->position().x);
    const Vec3 mark = Marks(source).partMarks[0]->transform().position();
    ASSERT_TRUE(Shown(source, 0).has_value());
    EXPECT_NEAR(mark.x, source->pivotParentTransform->position().x, 0.02f);
}
