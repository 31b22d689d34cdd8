/*
 * Emits particles into a list, moves them each frame and draws them as textured squares. Update
 * steps the list through Simulate, which drops particles past their lifetime, and Draw turns each
 * visible survivor into one axis-aligned quad. The list itself is the playing state: while it is
 * empty, Update and Draw return at once and no frame is requested. Awake seeds the generator Emit
 * draws from, so it has to run before the first burst.
 */
#include "Platform/Graphics/ParticleBurst.h"

#include <cmath>
#include <cstdint>

#include "Platform/Graphics/ParticleMotion.h"
#include "Platform/Graphics/ProceduralTextures.h"
#include "Platform/Graphics/WorldRenderer.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

// Instance ids grow for the whole run: the seed is mixed in wrapping unsigned arithmetic.
void ParticleBurst::Awake() {
    const std::uint32_t seed = static_cast<std::uint32_t>(GetInstanceID()) * 7919u + 17u;
    _random.InitState(static_cast<std::int32_t>(seed));
}

void ParticleBurst::Emit(int count) {
    const Vec2 origin = transform().position().xy();
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.velocity = RandomLaunchVelocity(_random, _settings.direction, _settings.spread, _settings.speedMin,
                                          _settings.speedMax);
        // The square root spreads particles evenly over the disc; a uniform radius would crowd the
        // centre. A value of 0.25 gives half the radius, which encloses a quarter of the area.
        const float r = _settings.emitRadius * std::sqrt(_random.Value());
        const float a = _random.Range(0.0f, 2.0f * kPi);
        p.position = origin + Vec2{std::cos(a) * r, std::sin(a) * r};
        // The floor keeps the lifetime positive, since Draw divides the age by it.
        p.lifetime = std::max(0.05f, _random.Range(_settings.lifetimeMin, _settings.lifetimeMax));
        p.size = _random.Range(_settings.sizeMin, _settings.sizeMax);
        p.color = _settings.startColor;
        _particles.push_back(p);
    }
}

void ParticleBurst::Simulate(float seconds) {
    if (seconds <= 0.0f) return;
    // One factor serves the whole step: drag 1.5 over 0.1 s keeps 0.85 of the velocity.
    const float keep = DragKeep(_settings.drag, seconds);
    for (Particle& p : _particles) {
        p.age += seconds;
        StepBallistic(p.position, p.velocity, _settings.gravity, keep, seconds);
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleBurst::Update() {
    if (_particles.empty()) return;
    Simulate(Time::deltaTime());
    FrameDemand::Request();  // the step moved them, and the last one leaving is a change too
}

void ParticleBurst::Draw(WorldDrawContext& context) {
    if (_particles.empty()) return;
    if (!_texture) _texture = ProceduralTextures::SoftDot();
    const TextureId texture = _texture->Bind(context.backend());
    // Texture id 0 would fill the quads with plain colour, showing squares instead of dots.
    if (texture == 0) return;
    // v runs against y: the corners start at the bottom left, while texture rows start at the top.
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Particle& p : _particles) {
        const float t = Clamp01(p.age / p.lifetime);
        const float half = p.size * _settings.sizeOverLife.Evaluate(t) * 0.5f;
        const float alpha = p.color.a * Clamp01(_settings.alphaOverLife.Evaluate(t));
        if (half <= 0.0f || alpha <= 0.0f) continue;
        const Vec2 corners[4] = {p.position + Vec2{-half, -half}, p.position + Vec2{half, -half},
                                 p.position + Vec2{half, half}, p.position + Vec2{-half, half}};
        context.DrawTexturedQuad(texture, _additive ? BlendMode::Additive : BlendMode::Alpha, corners, uvs,
                                 p.color.WithAlpha(alpha));
    }
}

}  // namespace Platform
