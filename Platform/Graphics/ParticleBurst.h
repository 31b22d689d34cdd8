// Bursts of particles in the world: Play() emits `count` particles at the object's position, each
// flying off at a random speed and angle within the spread, pulled by gravity, and changing size
// and alpha over its life by curves (multipliers of the start values). Particles live in world
// space, so they stay where they were emitted when the emitter moves. Drawn as soft dots (or a
// given texture) tinted by the start colour; additive blending makes them glow.
//
// The randomness is the burst's own, seeded per object, so bursts never disturb the game's
// shared random sequence.
#pragma once

#include <vector>

#include "Platform/Core/Random.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/Texture.h"
#include "Platform/Runtime/Curve.h"

namespace Platform {

struct ParticleSettings {
    int count = 24;
    float lifetimeMin = 0.6f, lifetimeMax = 1.1f;  // seconds
    float speedMin = 1.5f, speedMax = 3.5f;         // world units per second
    float direction = 90.0f;                        // degrees, 0 along +x
    float spread = 360.0f;                          // full angle around the direction
    float gravity = -5.0f;                          // world units per second squared, along y
    float drag = 1.5f;                              // velocity lost per second, as a fraction
    float sizeMin = 0.08f, sizeMax = 0.18f;         // world units across
    float emitRadius = 0.0f;                        // particles start within this distance
    Color startColor = Color::White();
    AnimationCurve sizeOverLife = AnimationCurve::Linear(0, 1, 1, 0.35f);
    AnimationCurve alphaOverLife = AnimationCurve::Linear(0, 1, 1, 0);
};

class ParticleBurst : public Renderer2D {
public:
    ParticleSettings& settings() { return _settings; }
    void SetStartColor(Color color) { _settings.startColor = color; }
    void SetTexture(TexturePtr texture) { _texture = std::move(texture); }
    void SetAdditive(bool additive) { _additive = additive; }

    void Play() { Emit(_settings.count); }
    void Emit(int count);
    void Clear() { _particles.clear(); }
    bool isPlaying() const { return !_particles.empty(); }
    int aliveCount() const { return static_cast<int>(_particles.size()); }

    // Advances the particles by `seconds` (Update does this with the frame's delta).
    void Simulate(float seconds);
    void Draw(WorldDrawContext& context) override;

protected:
    void Awake() override;
    void Update() override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0.1f;
        Color color;
    };

    ParticleSettings _settings;
    TexturePtr _texture;
    bool _additive = false;
    std::vector<Particle> _particles;
    Random _random;
};

}  // namespace Platform
