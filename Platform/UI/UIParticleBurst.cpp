/*
 * Keeps a list of live particles that Emit fills with random launch values, Simulate moves and
 * thins out, and DrawUI turns into rotated, tinted rectangles. Update runs the simulation and asks
 * for another frame only while particles remain, so an idle burst costs nothing beyond the empty
 * check.
 */
#include "Platform/UI/UIParticleBurst.h"

#include <cmath>
#include <cstdint>

#include "Platform/Graphics/ParticleMotion.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/Time.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

UIParticleBurst::UIParticleBurst() { SetRaycastTarget(false); }

// Instance ids grow for the whole run: the seed is mixed in wrapping unsigned arithmetic.
void UIParticleBurst::Awake() {
    const std::uint32_t seed = static_cast<std::uint32_t>(GetInstanceID()) * 104729u + 3u;
    _random.InitState(static_cast<std::int32_t>(seed));
}

void UIParticleBurst::Emit(int count) {
    // New particles join those still in flight; a zero or negative count adds none.
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.velocity = RandomLaunchVelocity(_random, _settings.direction, _settings.spread, _settings.speedMin,
                                          _settings.speedMax);
        p.position = {_random.Range(-0.5f, 0.5f) * _settings.emitWidth, 0.0f};
        p.size = {_random.Range(_settings.sizeMin.x, _settings.sizeMax.x), _random.Range(_settings.sizeMin.y, _settings.sizeMax.y)};
        p.rotation = _random.Range(0.0f, 360.0f);
        p.spin = _random.Range(-_settings.spinMax, _settings.spinMax);
        p.lifetime = _random.Range(_settings.lifetimeMin, _settings.lifetimeMax);
        p.flutterPhase = _random.Range(0.0f, 2.0f * kPi);
        const auto& palette = _settings.palette;
        // An empty palette gives white. Otherwise the index relies on the integer Range leaving
        // out its upper bound.
        p.color = palette.empty() ? Color::White()
                                  : palette[static_cast<std::size_t>(_random.Range(0, static_cast<int>(palette.size())))];
        _particles.push_back(p);
    }
}

void UIParticleBurst::Simulate(float seconds) {
    if (seconds <= 0.0f) return;
    // Drag and step length are the same for the whole list, so the factor is worked out once per
    // step.
    const float keep = DragKeep(_settings.drag, seconds);
    for (Particle& p : _particles) {
        p.age += seconds;
        // A sideways push swinging between -60 and 60; the random phase keeps particles of equal
        // age from swaying together.
        const float flutter = std::sin(p.age * 7.0f + p.flutterPhase) * 60.0f;
        StepBallistic(p.position, p.velocity, _settings.gravity, keep, seconds, {flutter, 0.0f});
        p.rotation += p.spin * seconds;
    }
    // Removal comes after ageing, so a particle that survives a step has t below 1 in DrawUI and
    // its fade does not go negative.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void UIParticleBurst::Update() {
    if (_particles.empty()) return;
    Simulate(Time::deltaTime());
    FrameDemand::Request();  // the step moved them, and the last one leaving is a change too
}

void UIParticleBurst::DrawUI(UIDrawContext& context) {
    const RectTransform* rect = rectTransform();
    if (!rect || _particles.empty()) return;
    const Affine2 toScreen = rect->LocalToScreen();
    const Color base = DrawColor(context);
    for (const Particle& p : _particles) {
        const float t = p.age / p.lifetime;
        // Full opacity for the first 70% of life, then a straight fade: t = 0.85 gives 1 - 0.15 /
        // 0.3 = 0.5.
        const float fade = t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f;
        // The flip of a tumbling piece of paper: its width breathes as it turns.
        const float flip = 0.35f + 0.65f * std::fabs(std::cos(p.age * 5.0f + p.flutterPhase));
        // Only the width flips, by a factor from 0.35 to 1: a piece 20 wide narrows to 7 and never
        // vanishes edge-on.
        const Vec2 half{p.size.x * 0.5f * flip, p.size.y * 0.5f};
        // The corner and colour lists are members so that their storage is reused from particle to
        // particle.
        _corners.clear();
        for (Vec2 c : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}}) {
            // The corner is turned about the particle's own centre before the position is added;
            // the other order would swing it round the element's pivot.
            _corners.push_back(p.position + Rotate(c, p.rotation));
        }
        const Color c{p.color.r * base.r, p.color.g * base.g, p.color.b * base.b, p.color.a * base.a * fade};
        _colors.assign(1, c);
        context.FillConvex(toScreen, _corners, _colors);
    }
}

}  // namespace Platform::UI
