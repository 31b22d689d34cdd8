// Small value types shared by the runtime, drawing and game code: 2D/3D vectors and RGBA colours.
#pragma once

#include <algorithm>
#include <cmath>

namespace Platform {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison, so results that differ only by rounding are unequal; Approximately
    // compares single floats with a tolerance.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed wherever a Vec3 is taken, landing on z = 0; the way
    // back needs xy().
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

struct Color {
    // The default is opaque white, whereas the vectors default to zero.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Channels may go negative here, and Lerp relies on that when b is darker than a; clamping
    // would break the blend.
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Alpha is scaled too: White() * 0.5f is half transparent as well as grey. WithAlpha changes
    // the opacity alone.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // From 0-255 channels.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        // Nothing is clamped: 255 gives 1, and 510 would give 2.
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                static_cast<float>(a) / 255.0f};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// t is not clamped, so Lerp(10, 20, 1.5f) runs on to 25. At t = 1 rounding can miss b when the two
// differ hugely in size.
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline constexpr Color Lerp(Color a, Color b, float t) { return a + (b - a) * t; }
// NaN fails both comparisons and comes back as NaN.
inline constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// The equality test avoids dividing by zero for an empty range. A descending range works, as both
// differences change sign: InverseLerp(10, 0, 2.5f) is -7.5 / -10 = 0.75. Values outside the range
// give 0 or 1.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// The tolerance is absolute, so for large values pass a wider one: near 1000, neighbouring floats
// already lie further apart than the default.
inline bool Approximately(float a, float b, float epsilon = 1e-5f) { return std::fabs(a - b) <= epsilon; }

// Rotates v by degrees counter-clockwise about the view axis.
inline Vec2 Rotate(Vec2 v, float degrees) {
    // The standard sine and cosine take radians. Rotating (1, 0) by 90 gives (c, s), about (0, 1),
    // with x a tiny remainder rather than exactly zero.
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace Platform
