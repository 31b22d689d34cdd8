// A sprite over a decoded image: the texture, the rectangle of it the sprite shows (pixels, origin
// at the bottom-left as sprite rectangles are given), the pivot as a share of that rectangle and
// the pixels per world unit. A renderer makes its drawable from it; this record draws nothing.
#pragma once

#include <memory>

#include "Platform/Graphics/ImageCodec.h"

namespace Platform {

struct ImageSprite {
    std::shared_ptr<const RgbaImage> texture;
    float rectX = 0.0f;
    float rectY = 0.0f;
    float rectWidth = 0.0f;
    float rectHeight = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    float pixelsPerUnit = 100.0f;

    // The whole image, pivot at its centre, 100 pixels per unit.
    static ImageSprite WholeImage(std::shared_ptr<const RgbaImage> image) {
        ImageSprite sprite;
        if (image) {
            sprite.rectWidth = static_cast<float>(image->width);
            sprite.rectHeight = static_cast<float>(image->height);
        }
        sprite.texture = std::move(image);
        return sprite;
    }

    // World size of the sprite at scale 1.
    float WorldWidth() const { return rectWidth / pixelsPerUnit; }
    float WorldHeight() const { return rectHeight / pixelsPerUnit; }
};

}  // namespace Platform
