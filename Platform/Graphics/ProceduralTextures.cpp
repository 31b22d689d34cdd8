#include "Platform/Graphics/ProceduralTextures.h"

#include <cmath>
#include <functional>

#include "Platform/Core/Math.h"

namespace Platform {

namespace {

// A white square texture whose alpha is `shape` of the distance from the centre (0 at the centre,
// 1 at the edge of the inscribed circle) and of the offset from the centre.
TexturePtr Radial(const char* name, int size, const std::function<float(float, float, float)>& shape) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size) * 4);
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float alpha = Clamp01(shape(d, dx, dy));
            const std::size_t i = static_cast<std::size_t>(y * size + x) * 4;
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
            rgba[i + 3] = static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
        }
    }
    return Texture::FromPixels(name, size, size, std::move(rgba), true);
}

}  // namespace

TexturePtr ProceduralTextures::SoftGlow() {
    static const TexturePtr texture = Radial("softGlow", 256, [](float d, float, float) {
        if (d >= 1.0f) return 0.0f;
        const float falloff = 1.0f - d * d;
        return falloff * falloff * falloff;  // smooth to zero at the rim, no visible edge
    });
    return texture;
}

TexturePtr ProceduralTextures::SoftDot() {
    static const TexturePtr texture = Radial("softDot", 64, [](float d, float, float) {
        return static_cast<float>(std::pow(Clamp01((1.0f - d) * 1.6f), 1.4f));
    });
    return texture;
}

TexturePtr ProceduralTextures::Sparkle() {
    static const TexturePtr texture = Radial("sparkle", 128, [](float d, float dx, float dy) {
        if (d >= 1.0f) return 0.0f;
        const float core = std::pow(Clamp01(1.0f - d * 3.0f), 1.5f);
        const float rays = std::exp(-std::fabs(dx) * 18.0f) + std::exp(-std::fabs(dy) * 18.0f);
        const float fade = (1.0f - d) * (1.0f - d);
        return core + rays * fade * 0.85f;
    });
    return texture;
}

}  // namespace Platform
