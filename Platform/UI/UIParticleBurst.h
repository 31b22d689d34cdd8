// A particle burst on a canvas (confetti): Play() throws `count` small rectangles from the
// element's pivot, each in a colour picked from the palette, spinning and fluttering as gravity
// pulls it down, fading out at the end of its life. Units are canvas units; the element's
// rectangle does not clip the particles. Its randomness is its own.
#pragma once

#include <vector>

#include "Platform/Core/Random.h"
#include "Platform/UI/Graphic.h"

namespace Platform::UI {

struct ConfettiSettings {
    int count = 90;
    float lifetimeMin = 1.6f, lifetimeMax = 2.6f;
    float speedMin = 900.0f, speedMax = 1900.0f;  // canvas units per second
    float direction = 90.0f;                      // degrees
    float spread = 80.0f;                         // full angle
    float gravity = -1600.0f;
    float drag = 1.4f;
    Vec2 sizeMin{14, 8}, sizeMax{26, 14};
    float spinMax = 720.0f;  // degrees per second either way
    float emitWidth = 0.0f;  // particles start spread along this width
    std::vector<Color> palette{Color::White()};
};

class UIParticleBurst : public Graphic {
public:
    UIParticleBurst();

    ConfettiSettings& settings() { return _settings; }
    void Play() { Emit(_settings.count); }
    void Emit(int count);
    void Clear() { _particles.clear(); }
    bool isPlaying() const { return !_particles.empty(); }
    int aliveCount() const { return static_cast<int>(_particles.size()); }
    void Simulate(float seconds);

    void DrawUI(UIDrawContext& context) override;

protected:
    void Awake() override;
    void Update() override;

private:
    struct Particle {
        Vec2 position;  // local units of the element
        Vec2 velocity;
        Vec2 size;
        float rotation = 0, spin = 0, age = 0, lifetime = 1, flutterPhase = 0;
        Color color;
    };
    ConfettiSettings _settings;
    std::vector<Particle> _particles;
    Random _random;
    std::vector<Vec2> _corners;
    std::vector<Color> _colors;
};

}  // namespace Platform::UI
