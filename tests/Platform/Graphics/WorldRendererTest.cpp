/*
 * Checks what the world renderer draws and in which order by building small scenes of sprites,
 * sorting groups and masks. Some tests read the sorted list directly; others advance one frame and
 * examine the draw calls that the null backend recorded. Sprites that must be told apart get their
 * own red byte, which later serves as the key for finding their vertices or summing their drawn
 * area. Areas are compared in square pixels, at 100 pixels per world unit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GraphicsFixture.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/SortingGroup.h"
#include "Platform/Graphics/SpriteMask.h"
#include "Platform/Graphics/WorldRenderer.h"

using namespace Platform;

namespace {

// Helpers for building groups, masks and tagged colours. The raw pointers they return are used for
// the length of a test and are not freed here.
class WorldRendererTest : public TestSupport::GraphicsFixture {
protected:
    GameObject* Group(const char* name, int order) {
        GameObject* object = GameObject::Create(name);
        object->AddComponent<SortingGroup>()->SetSortingOrder(order);
        return object;
    }
    // The mask covers sorting orders above back, up to and including front. Passing a group's
    // transform as parent puts the mask in that group, which limits it to renderers of the same
    // group.
    SpriteMask* Mask(SpritePtr sprite, int back, int front, Transform* parent = nullptr) {
        GameObject* object = GameObject::Create("mask", parent);
        auto* mask = object->AddComponent<SpriteMask>();
        mask->SetSprite(std::move(sprite));
        mask->SetBackSortingOrder(back);
        mask->SetFrontSortingOrder(front);
        return mask;
    }
    // The value is a tag rather than a look: AreaDrawnIn(9) finds what was drawn with Red(9), so
    // two sprites in one test must not share a number if they are measured separately.
    static Color Red(int r) { return Color::FromBytes(r, 0, 0); }
};

}  // namespace

TEST_F(WorldRendererTest, GroupsSortBeforeTheOrdersOfTheirMembers) {
    GameObject* flask = Group("flask", 100);
    SpriteRenderer* liquid = AddSprite(Sprite::Rectangle({1, 1}), Red(1), 5, &flask->transform());
    SpriteRenderer* glass = AddSprite(Sprite::Rectangle({1, 1}), Red(2), 60, &flask->transform());
    SpriteRenderer* background = AddSprite(Sprite::Rectangle({1, 1}), Red(3), -20, &flask->transform());
    SpriteRenderer* loose = AddSprite(Sprite::Rectangle({1, 1}), Red(4), 150);
    GameObject* pouring = Group("pouring", 195);
    SpriteRenderer* pouringLiquid = AddSprite(Sprite::Rectangle({1, 1}), Red(5), -100, &pouring->transform());
    GameObject* other = Group("other", 100);  // same order as the first: created later, drawn later
    SpriteRenderer* otherGlass = AddSprite(Sprite::Rectangle({1, 1}), Red(6), 0, &other->transform());

    // Groups compare first, as whole units: 100 (flask), 100 (other), 150 (loose), 195 (pouring).
    // Inside flask the members then run -20, 5, 60. That is why pouringLiquid comes last despite
    // its own order of -100, and why otherGlass at 0 follows glass at 60.
    const std::vector<Renderer2D*> order = WorldRenderer::SortedRenderers();
    const std::vector<Renderer2D*> expected = {background, liquid, glass, otherGlass, loose, pouringLiquid};
    EXPECT_EQ(order, expected);
}

TEST_F(WorldRendererTest, APouringFlaskBroughtToFrontDrawsOverItsNeighbours) {
    GameObject* first = Group("first", 100);
    GameObject* second = Group("second", 100);
    SpriteRenderer* a = AddSprite(Sprite::Rectangle({1, 1}), Red(1), 1, &first->transform());
    SpriteRenderer* b = AddSprite(Sprite::Rectangle({1, 1}), Red(2), 2, &second->transform());
    EXPECT_EQ(WorldRenderer::SortedRenderers(), (std::vector<Renderer2D*>{a, b}));
    // Only the group's order changes; the members keep theirs. The next sort must pick up the new
    // value without the objects being recreated.
    first->GetComponent<SortingGroup>()->SetSortingOrder(195);
    EXPECT_EQ(WorldRenderer::SortedRenderers(), (std::vector<Renderer2D*>{b, a}));
    app.AdvanceFrames(1);
    ASSERT_GE(null().Calls().size(), 1u);
    // The last vertex of the last draw call belongs to whatever was painted on top, here a with
    // red 1.
    EXPECT_EQ(null().Calls().back().vertices.back().color.r, 1);  // drawn last
}

TEST_F(WorldRendererTest, AMaskClipsARotatedQuadExactly) {
    // The camera shows 10 units over 1000 pixels: 100 pixels per unit.
    Mask(Sprite::Rectangle({2, 2}), 0, 1);
    SpriteRenderer* quad = AddSprite(Sprite::Rectangle({2, 2}), Red(9), 1);
    quad->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    quad->transform().SetLocalRotationZ(45.0f);
    app.AdvanceFrames(1);
    // Two squares of side 2, turned 45 degrees against each other, overlap in a regular octagon.
    // Each corner reaches sqrt(2) from the centre and is cut at distance 1, losing a triangle of
    // area (sqrt(2) - 1)^2 = 3 - 2 sqrt(2), about 0.172. Four of them leave about 3.314 square
    // units, or 33137 square pixels.
    const double octagon = 4.0 - 4.0 * (3.0 - 2.0 * std::sqrt(2.0));
    EXPECT_NEAR(AreaDrawnIn(9), octagon * 100 * 100, 1.0);
    for (const auto& call : null().Calls()) {
        for (const RenderVertex& v : call.vertices) {
            // The mask is 2 units wide around the screen centre at pixel 500, so clipped vertices
            // must lie between 400 and 600; the small margin absorbs float rounding.
            EXPECT_GE(v.x, 400.0f - 1e-3f);
            EXPECT_LE(v.x, 600.0f + 1e-3f);
        }
    }
    // A tilted mask over an upright quad clips the same shape.
    quad->transform().SetLocalRotationZ(0.0f);
    // The mask made above is the one in the scene, so the front of the list is it.
    SpriteMask::All().front()->transform().SetLocalRotationZ(45.0f);
    app.AdvanceFrames(1);
    EXPECT_NEAR(AreaDrawnIn(9), octagon * 100 * 100, 1.0);
}

TEST_F(WorldRendererTest, AMaskCoversTheOrdersAboveItsBackUpToItsFrontWithinItsGroup) {
    GameObject* flask = Group("flask", 100);
    Mask(Sprite::Rectangle({4, 4}), 3, 5, &flask->transform());
    // Orders 3 to 6 straddle both ends of the range 3 to 5, and each order doubles as the red tag.
    for (int order = 3; order <= 6; ++order) {
        SpriteRenderer* r = AddSprite(Sprite::Rectangle({1, 1}), Red(order), order, &flask->transform());
        r->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    }
    SpriteRenderer* unmasked = AddSprite(Sprite::Rectangle({1, 1}), Red(7), 3, &flask->transform());
    GameObject* elsewhere = Group("elsewhere", 100);
    SpriteRenderer* otherGroup = AddSprite(Sprite::Rectangle({1, 1}), Red(8), 4, &elsewhere->transform());
    otherGroup->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    (void)unmasked;
    app.AdvanceFrames(1);
    const double full = 100.0 * 100.0;
    // A renderer that asks to be visible inside a mask draws nothing when no mask covers its
    // order, rather than falling back to unclipped drawing.
    EXPECT_EQ(AreaDrawnIn(3), 0.0);          // on the back order: outside the range
    EXPECT_NEAR(AreaDrawnIn(4), full, 1.0);
    EXPECT_NEAR(AreaDrawnIn(5), full, 1.0);  // on the front order: inside
    EXPECT_EQ(AreaDrawnIn(6), 0.0);
    EXPECT_NEAR(AreaDrawnIn(7), full, 1.0);  // does not ask for masking
    EXPECT_EQ(AreaDrawnIn(8), 0.0);          // another group's renderer is not covered by this mask
}

TEST_F(WorldRendererTest, DisabledRenderersAndInactiveObjectsDrawNothing) {
    SpriteRenderer* off = AddSprite(Sprite::Rectangle({1, 1}), Red(1), 0);
    SpriteRenderer* hidden = AddSprite(Sprite::Rectangle({1, 1}), Red(2), 0);
    // Two separate switches are tested: the component's own flag, and the active state of the
    // object that holds it.
    off->SetEnabled(false);
    hidden->gameObject().SetActive(false);
    app.AdvanceFrames(1);
    EXPECT_EQ(AreaDrawnIn(1), 0.0);
    EXPECT_EQ(AreaDrawnIn(2), 0.0);
}
