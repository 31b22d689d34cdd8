/*
 * Checks polygon helpers and the sprite shapes built from outlines, mostly by comparing areas with
 * values worked out by hand. SignedArea is positive for counter-clockwise points, and that sign
 * serves as the winding test throughout. The sprite cases then look at fill, stroke sides, bounds
 * and texture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/ImageSprite.h"
#include "Platform/Graphics/Sprite.h"

using namespace Platform;

namespace {
// Each uv is set equal to its position, so after a cut the interpolated uv can be checked against
// the new position.
std::vector<ClipVertex> Vertices(const std::vector<Vec2>& points) {
    std::vector<ClipVertex> out;
    for (Vec2 p : points) out.push_back({p, p, Color::White()});
    return out;
}
}  // namespace

TEST(Geometry, ClippingARotatedSquareByASquareLeavesTheOctagon) {
    // Half the diagonal of a 2x2 square, which is how far the turned square's corners lie from the
    // centre.
    const float r = std::sqrt(2.0f);
    const std::vector<Vec2> diamond = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};  // a 2x2 square turned 45 degrees
    const std::vector<Vec2> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<ClipVertex> out, scratch;
    ClipAgainstConvex(Vertices(diamond), square, out, scratch);
    ASSERT_EQ(out.size(), 8u);
    // The diamond cuts a right triangle off each corner of the square. Its legs are 2 - r, about
    // 0.586, so its area is 3 - 2r, about 0.172, and 4 - 4 * 0.172 leaves about 3.314.
    EXPECT_NEAR(SignedArea(out), 4.0f - 4.0f * (3.0f - 2.0f * r), 1e-4f);
    for (const ClipVertex& v : out) {
        EXPECT_LE(std::fabs(v.position.x), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(v.position.y), 1.0f + 1e-5f);
        EXPECT_NEAR(v.uv.x, v.position.x, 1e-5f);  // attributes follow the cut
    }
}

TEST(Geometry, ClippingKeepsInsideShapesAndDropsOutsideOnes) {
    const std::vector<Vec2> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<ClipVertex> out, scratch;
    ClipAgainstConvex(Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}), square, out, scratch);
    EXPECT_NEAR(SignedArea(out), 0.5f, 1e-6f);
    // out still holds the triangle from the call before, so this also shows that old results are
    // dropped.
    ClipAgainstConvex(Vertices({{2, 2}, {3, 2}, {3, 3}}), square, out, scratch);
    EXPECT_TRUE(out.empty());
}

TEST(Geometry, ConvexityOrientationAndContainment) {
    std::vector<Vec2> clockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_LT(SignedArea(clockwise), 0.0f);
    // Convexity doesn't depend on winding: this square passes while still clockwise.
    EXPECT_TRUE(IsConvex(clockwise));
    // Reverses the points in place. Despite its name, the vector is counter-clockwise from here
    // on, and the containment checks below use it that way.
    MakeCounterClockwise(clockwise);
    EXPECT_GT(SignedArea(clockwise), 0.0f);
    // The point (1, 0.5) dents the right side inwards.
    EXPECT_FALSE(IsConvex({{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}));
    EXPECT_TRUE(ConvexContains(clockwise, {0.5f, 0.5f}));
    // A point on the edge counts as inside.
    EXPECT_TRUE(ConvexContains(clockwise, {1.0f, 0.5f}));
    EXPECT_FALSE(ConvexContains(clockwise, {1.1f, 0.5f}));
}

TEST(Sprite, ProceduralShapesAreConvexAndSizedAroundTheirPivot) {
    // Circle takes a diameter, so its area is pi / 4. The capsule is a 1x2 middle plus two half
    // discs of radius 0.5, and the tube is 1x1.5 plus one such half disc. Rounding removes (4 -
    // pi) * 0.25 * 0.25 from the 2x1 rectangle.
    const struct {
        const char* name;
        SpritePtr sprite;
        float area;
    } cases[] = {
        {"rectangle", Sprite::Rectangle({2, 1}), 2.0f},
        {"rounded", Sprite::RoundedRectangle({2, 1}, 0.25f), 2.0f - (4.0f - kPi) * 0.0625f},
        {"circle", Sprite::Circle(1), kPi * 0.25f},
        {"capsule", Sprite::Capsule({1, 3}), 2.0f + kPi * 0.25f},
        {"tube", Sprite::Tube({1, 2}, 0.5f), 1.5f + kPi * 0.125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsConvex(c.sprite->fill()));
        EXPECT_GT(SignedArea(c.sprite->fill()), 0.0f);
        // Curves are made of straight pieces, so their area is only close to the ideal one; 1%
        // allows for that.
        EXPECT_NEAR(SignedArea(c.sprite->fill()), c.area, c.area * 0.01f);
        EXPECT_NEAR(c.sprite->bounds().center().x, 0.0f, 1e-5f);
        EXPECT_NEAR(c.sprite->bounds().center().y, 0.0f, 1e-5f);
    }
    // The pivot is a fraction of the size, and (0.5, 0) puts the origin in the middle of the
    // bottom edge.
    const SpritePtr bottomPivot = Sprite::Rectangle({1, 1}, {0.5f, 0.0f});
    EXPECT_NEAR(bottomPivot->bounds().yMin(), 0.0f, 1e-6f);
}

TEST(Sprite, OutlinesHaveTwoSidesAThicknessApart) {
    const SpritePtr outline = Sprite::TubeOutline({1, 2}, 0.5f, 0.1f);
    ASSERT_EQ(outline->strokeLeft().size(), outline->strokeRight().size());
    ASSERT_GT(outline->strokeLeft().size(), 10u);
    for (std::size_t i = 0; i < outline->strokeLeft().size(); ++i) {
        EXPECT_NEAR((outline->strokeLeft()[i] - outline->strokeRight()[i]).Length(), 0.1f, 0.02f);
    }
    // Radius 1 with thickness 0.2 puts the two sides at 0.9 and 1.1 from the centre.
    const SpritePtr arc = Sprite::Arc(1.0f, 0.2f, 0, 180);
    // Left of the counter-clockwise centre line is the inside.
    EXPECT_NEAR(arc->strokeLeft().front().Length(), 0.9f, 1e-3f);
    EXPECT_NEAR(arc->strokeRight().front().Length(), 1.1f, 1e-3f);
}

TEST(Sprite, AnImageSpriteShowsItsRectangleCountedFromTheBottom) {
    auto image = std::make_shared<RgbaImage>();
    image->width = 4;
    image->height = 2;
    image->rgba.assign(4 * 2 * 4, 255);
    ImageSprite record = ImageSprite::WholeImage(image);
    record.rectX = 2;
    record.rectWidth = 2;
    record.rectHeight = 1;  // the bottom row's right half
    record.pixelsPerUnit = 2;
    const SpritePtr sprite = Sprite::FromImageSprite(record);
    ASSERT_TRUE(sprite);
    // Two by one pixels at 2 pixels per unit make 1 by 0.5 units. The rectangle starts at column 2
    // of 4, so u is 0.5. Texture v runs downwards, so the bottom row spans 0.5 to 1.
    EXPECT_NEAR(sprite->size().x, 1.0f, 1e-6f);
    EXPECT_NEAR(sprite->size().y, 0.5f, 1e-6f);
    EXPECT_NEAR(sprite->fillUv()[0].x, 0.5f, 1e-6f);  // bottom-left corner of the quad
    EXPECT_NEAR(sprite->fillUv()[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(sprite->fillUv()[2].y, 0.5f, 1e-6f);
    // Building a second sprite from the same record must reuse the texture.
    EXPECT_EQ(Sprite::FromImageSprite(record)->texture(), sprite->texture());
}
