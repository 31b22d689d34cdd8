/*
 * Runs tweens and sequences from one registry. The factory methods register a TweenCore, and the
 * Tween and Sequence handles share it and only write settings into it. Once per frame Step adds
 * the delta to a core's elapsed time, captures the start value when the delay has passed, and lets
 * Goto turn the time into a pass index and a position within that pass. Goto then calls the setter
 * or, for a sequence, drives the children itself. Killing and completing only set flags; Step
 * drops the flagged cores after its loop, as callbacks may change the registry while it runs.
 */
#include "Platform/Runtime/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/TweenCore.h"

namespace Platform {
namespace {

struct Registry {
    std::vector<std::shared_ptr<TweenCore>> tweens;
    Ease defaultEase = Ease::OutQuad;
    // True while Step walks the tweens by index. KillAll then only marks them and leaves the list
    // in place.
    bool stepping = false;
};

Registry& R() {
    return ContextValue<struct TweenRegistry, Registry>();
}

// A tween whose target is a disabled component or sits on an inactive object changes nothing
// that is drawn. A tween without
// a target, or with one of another kind, is taken as visible.
bool TargetVisible(const TweenCore& core) {
    // The target is a raw pointer that is dereferenced here, so check TargetAlive() first, as Step
    // does.
    const Object* target = core.target;
    if (!target) return true;
    if (const auto* component = dynamic_cast<const Component*>(target)) {
        return component->isActiveAndEnabled();
    }
    if (const auto* object = dynamic_cast<const GameObject*>(target)) return object->activeInHierarchy();
    return true;
}

// What the tween that just stepped asks of the window (checked until the strongest is known).
void AskForFrame(const TweenCore& core, FrameNeed& need) {
    // Relies on FrameNeed being ordered by strength. Once need is high enough, the visibility test
    // with its casts is skipped.
    const FrameNeed asked = core.ambient ? FrameNeed::Ambient : FrameNeed::Full;
    if (asked <= need || !TargetVisible(core)) return;
    need = asked;
}

// An exception from a callback is logged and goes no further, so one failing callback does not end
// the Step pass for the other tweens.
void SafeInvoke(const std::function<void()>& callback, const char* what) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& error) {
        Log::Exception(error, what);
    } catch (...) {
        Log::Exception(std::string(what) + ": unknown exception");
    }
}

std::shared_ptr<TweenCore> Register(Object* target, float duration) {
    auto core = std::make_shared<TweenCore>();
    if (target) {
        // The token tells later whether the target still lives; the pointer alone could not.
        core->targetLife = target->LifeToken();
        core->target = target;
    }
    core->duration = std::max(0.0f, duration);
    // The default ease is copied at creation, so a later SetDefaultEase leaves existing tweens as
    // they are.
    core->ease = R().defaultEase;
    core->createdFrame = Time::frameCount();
    R().tweens.push_back(core);
    return core;
}

// Builds the two closures a value tween consists of: capture fixes start and change once, when the
// tween begins, and apply computes the value from them at each step. Both share one Values block
// through a shared_ptr, as they outlive this call.
template <class V>
Tween MakeValueTween(Object& target, std::function<V()> getter, std::function<void(V)> setter, V end, float duration,
                     const V* from) {
    auto core = Register(&target, duration);
    struct Values {
        V start{}, end{}, change{};
        bool hasFrom = false;
        V from{};
    };
    auto values = std::make_shared<Values>();
    values->end = end;
    if (from) {
        values->hasFrom = true;
        values->from = *from;
    }
    core->capture = [values, getter](bool relative) {
        values->start = values->hasFrom ? values->from : getter();
        // With start 3 and end 2, a relative tween runs to 5 (change 2), an absolute one to 2
        // (change -1).
        const V endValue = relative ? values->start + values->end : values->end;
        values->change = endValue - values->start;
    };
    // The closure is stored inside the core, so a shared_ptr here would make the core own itself
    // and never be freed. The raw pointer lives exactly as long as it is needed.
    TweenCore* raw = core.get();
    core->apply = [values, setter, raw](float eased, int loopIndex) {
        // Incremental passes continue where the last one ended: start 0, change 10, loop index 2
        // and eased 0.5 give 25.
        const float steps = raw->loopType == LoopType::Incremental ? static_cast<float>(loopIndex) : 0.0f;
        setter(values->start + values->change * (steps + eased));
    };
    return Tween(core);
}

}  // namespace

// ---- TweenCore -----------------------------------------------------------------------------------

float TweenCore::LoopDuration() const { return duration; }

// An endless tween counts as one pass, so sequences get a finite length from it. The delay is not
// included.
float TweenCore::TotalDuration() const {
    const int passes = loops < 0 ? 1 : std::max(1, loops);
    return LoopDuration() * static_cast<float>(passes);
}

// Sets the state for a time measured from the end of the delay and returns true once the last pass
// is over. With duration 0.5, 3 loops and local 1.2, the pass is floor(2.4) = 2 and t is (1.2 -
// 1.0) / 0.5 = 0.4. Endless tweens never report done.
bool TweenCore::Goto(float local) {
    const int loopCount = loops == 0 ? 1 : loops;
    const float loopDuration = LoopDuration();
    int loopIndex = 0;
    // Stays 1 for a zero duration and for a finished tween, so both land exactly on the end of a
    // pass.
    float t = 1;
    bool done = false;
    if (loopDuration <= 0) {
        loopIndex = loopCount < 0 ? 0 : loopCount - 1;
        done = loopCount > 0;
    } else {
        // Timeline offsets are sums of floats: an end reached within rounding is the end.
        // Finishing seeks far past the end: the pass count is capped before it becomes an int.
        const double pass = std::floor((static_cast<double>(local) + 1e-6) / loopDuration);
        loopIndex = static_cast<int>(std::min(pass, static_cast<double>(std::numeric_limits<int>::max())));
        if (loopCount > 0 && loopIndex >= loopCount) {
            // Stays on the last pass; the next index would start a pass that does not exist.
            loopIndex = loopCount - 1;
            done = true;
        } else {
            t = std::clamp((local - static_cast<float>(loopIndex) * loopDuration) / loopDuration, 0.0f, 1.0f);
        }
    }
    // Odd passes run backwards. A yoyo of 2 loops therefore finishes with t = 0, back at its start
    // value.
    if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) t = 1 - t;

    if (isSequence) {
        // A new pass lets callbacks fire and children complete again. The started flag is kept, so
        // children reuse the start values from the first pass and do not call onStart again.
        if (loopIndex != lastLoopIndex) {
            lastLoopIndex = loopIndex;
            for (auto& child : children) {
                child.fired = false;
                if (child.tween) child.tween->completed = false;
            }
        }
        const float position = t * loopDuration;
        for (auto& child : children) {
            if (child.callback) {
                // Fires once per pass, at the first step that reaches the offset. The small
                // tolerance absorbs rounding in summed offsets.
                if (!child.fired && position + 1e-6f >= child.offset) {
                    child.fired = true;
                    SafeInvoke(child.callback, "sequence callback");
                }
                continue;
            }
            TweenCore& tween = *child.tween;
            // A child that was killed or lost its target is left out; the rest of the sequence
            // goes on.
            if (!tween.TargetAlive() || tween.killed) continue;
            const float childLocal = position - child.offset - tween.delay;
            // Before its turn a child is not touched, so its start value is read only then and
            // includes what earlier children have changed.
            if (childLocal < 0) continue;
            // Step skips adopted tweens, so their start, update and completion are handled here.
            if (!tween.started) {
                tween.started = true;
                if (tween.capture) tween.capture(tween.relative);
                SafeInvoke(tween.onStart, "tween start");
            }
            // A child past its end is still stepped and holds its end value; the completed flag
            // only limits onComplete to once per pass.
            const bool childDone = tween.Goto(childLocal);
            SafeInvoke(tween.onUpdate, "tween update");
            if (childDone && !tween.completed) {
                tween.completed = true;
                SafeInvoke(tween.onComplete, "tween complete");
            }
        }
    } else if (apply) {
        // A curve takes precedence over the named ease.
        const float eased = curve ? curve->Evaluate(t) : EvaluateEase(ease, t);
        apply(eased, loopIndex);
    }
    return done;
}

// Jumps to the end and reports completion; a second call, or one after a kill, does nothing.
void TweenCore::Finish() {
    if (killed || completed) return;
    if (!started) {
        started = true;
        // A tween still waiting for its start has no start value or change yet, and apply needs
        // both.
        if (capture) capture(relative);
    }
    if (TargetAlive()) {
        const int savedLoops = loops;
        if (loops < 0) loops = 1;  // an endless tween ends at the end of its current pass
        // Lies far past the end, so Goto settles on the last pass. The loop count must be positive
        // here, or Goto would look for an end that never comes.
        Goto(std::numeric_limits<float>::max() / 4);
        loops = savedLoops;
    }
    completed = true;
    SafeInvoke(onComplete, "tween complete");
}

// ---- Tween ---------------------------------------------------------------------------------------

Tween Tween::To(Object& target, std::function<float()> getter, std::function<void(float)> setter, float end, float d) {
    return MakeValueTween<float>(target, std::move(getter), std::move(setter), end, d, nullptr);
}
Tween Tween::To(Object& target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float d) {
    return MakeValueTween<Vec2>(target, std::move(getter), std::move(setter), end, d, nullptr);
}
Tween Tween::To(Object& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float d) {
    return MakeValueTween<Vec3>(target, std::move(getter), std::move(setter), end, d, nullptr);
}
Tween Tween::To(Object& target, std::function<Color()> getter, std::function<void(Color)> setter, Color end, float d) {
    return MakeValueTween<Color>(target, std::move(getter), std::move(setter), end, d, nullptr);
}
Tween Tween::Float(Object& target, float from, float to, float duration, std::function<void(float)> setter) {
    // The address of the parameter is enough, because MakeValueTween copies the value before it
    // returns.
    return MakeValueTween<float>(target, [from] { return from; }, std::move(setter), to, duration, &from);
}

// The closures hold the transform by reference. It is also the tween's target, so Step checks its
// life before calling them.
Tween Tween::Move(Transform& t, Vec3 end, float d) {
    return To(t, std::function<Vec3()>([&t] { return t.position(); }), [&t](Vec3 v) { t.SetPosition(v); }, end, d);
}
// Reads the position afresh at each step and replaces only x, so a MoveY on the same transform can
// run alongside.
Tween Tween::MoveX(Transform& t, float end, float d) {
    return To(t, std::function<float()>([&t] { return t.position().x; }),
              [&t](float v) { Vec3 p = t.position(); p.x = v; t.SetPosition(p); }, end, d);
}
Tween Tween::MoveY(Transform& t, float end, float d) {
    return To(t, std::function<float()>([&t] { return t.position().y; }),
              [&t](float v) { Vec3 p = t.position(); p.y = v; t.SetPosition(p); }, end, d);
}
Tween Tween::LocalMove(Transform& t, Vec3 end, float d) {
    return To(t, std::function<Vec3()>([&t] { return t.localPosition(); }), [&t](Vec3 v) { t.SetLocalPosition(v); },
              end, d);
}
Tween Tween::LocalMoveX(Transform& t, float end, float d) {
    return To(t, std::function<float()>([&t] { return t.localPosition().x; }),
              [&t](float v) { Vec3 p = t.localPosition(); p.x = v; t.SetLocalPosition(p); }, end, d);
}
Tween Tween::LocalMoveY(Transform& t, float end, float d) {
    return To(t, std::function<float()>([&t] { return t.localPosition().y; }),
              [&t](float v) { Vec3 p = t.localPosition(); p.y = v; t.SetLocalPosition(p); }, end, d);
}
// Degrees are interpolated as plain numbers, not along the shorter arc: 350 to 10 turns back
// through 340 degrees.
Tween Tween::RotateZ(Transform& t, float end, float d) {
    return To(t, std::function<float()>([&t] { return t.rotationZ(); }), [&t](float v) { t.SetRotationZ(v); }, end, d);
}
Tween Tween::LocalRotateZ(Transform& t, float end, float d) {
    return To(t, std::function<float()>([&t] { return t.localRotationZ(); }), [&t](float v) { t.SetLocalRotationZ(v); },
              end, d);
}
Tween Tween::Scale(Transform& t, Vec3 end, float d) {
    return To(t, std::function<Vec3()>([&t] { return t.localScale(); }), [&t](Vec3 v) { t.SetLocalScale(v); }, end, d);
}
Tween Tween::Scale(Transform& t, float end, float d) { return Scale(t, Vec3{end, end, end}, d); }

// Drops a curve set earlier, which would otherwise win in Goto. Like the other setters, it does
// nothing on an empty handle.
Tween& Tween::SetEase(Ease ease) {
    if (_core) {
        _core->ease = ease == Ease::Unset ? R().defaultEase : ease;
        _core->curve.reset();
    }
    return *this;
}
Tween& Tween::SetEase(const AnimationCurve& curve) {
    // Keeps its own copy, so the caller's curve may change or go away.
    if (_core) _core->curve = std::make_shared<AnimationCurve>(curve);
    return *this;
}
// Set the delay and the loops before adding a tween to a sequence: its length is measured once,
// when it is adopted.
Tween& Tween::SetDelay(float seconds) {
    if (_core) _core->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetId(std::string id) {
    if (_core) _core->id = std::move(id);
    return *this;
}
// A negative count is endless; 0 plays one pass, like 1.
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (_core) {
        _core->loops = loops;
        _core->loopType = type;
    }
    return *this;
}
// Takes effect only if set before the tween starts, as capture reads the flag once.
Tween& Tween::SetRelative(bool relative) {
    if (_core) _core->relative = relative;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    if (_core) _core->unscaled = unscaled;
    return *this;
}
Tween& Tween::SetAmbient(bool ambient) {
    if (_core) _core->ambient = ambient;
    return *this;
}
Tween& Tween::OnStart(std::function<void()> callback) {
    if (_core) _core->onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (_core) _core->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (_core) _core->onComplete = std::move(callback);
    return *this;
}

// Turns false as soon as the target dies, even before Step has removed the tween.
bool Tween::IsActive() const { return _core && !_core->killed && !_core->completed && _core->TargetAlive(); }
bool Tween::IsComplete() const { return _core && _core->completed; }
float Tween::Duration(bool includeLoops) const {
    if (!_core) return 0;
    return includeLoops ? _core->TotalDuration() : _core->LoopDuration();
}
float Tween::Elapsed() const { return _core ? _core->elapsed : 0; }

void Tween::Kill(bool complete) {
    if (!_core || _core->killed || _core->completed) return;
    // Finish must come before the killed flag, since it returns at once on a killed tween.
    if (complete) _core->Finish();
    _core->killed = true;
}

// ---- Sequence ------------------------------------------------------------------------------------

Sequence Sequence::Create(Object* target) {
    Sequence sequence;
    // Starts with zero length; the methods that add children or intervals extend it.
    sequence._core = Register(target, 0);
    sequence._core->isSequence = true;
    sequence._core->ease = Ease::Linear;
    return sequence;
}

namespace {
float ChildEnd(const TweenCore::Child& child) {
    return child.tween ? child.offset + child.tween->delay + child.tween->TotalDuration() : child.offset;
}
// Marks the tween as driven by the sequence, so Step neither advances it nor keeps it registered;
// the shared_ptr in children then keeps it alive. The sequence only ever grows here: at length
// 1.0, a tween inserted at 0.5 with delay 0.2 and duration 0.6 stretches it to 1.3.
void Adopt(TweenCore& sequence, Tween& tween, float offset) {
    if (!tween.core()) return;
    tween.core()->inSequence = true;
    sequence.children.push_back({offset, tween.core(), nullptr, false});
    sequence.duration = std::max(sequence.duration, ChildEnd(sequence.children.back()));
}
}  // namespace

Sequence& Sequence::Append(Tween tween) {
    // Starts at the end of the whole timeline, not of the last appended tween. After a 1 s tween
    // joined by a 3 s one, the next begins at 3.
    const float offset = _core->duration;
    _core->lastAppendedOffset = offset;
    Adopt(*_core, tween, offset);
    return *this;
}
Sequence& Sequence::Join(Tween tween) {
    // Join leaves lastAppendedOffset alone, so several joins in a row share the same start.
    Adopt(*_core, tween, _core->lastAppendedOffset);
    return *this;
}
Sequence& Sequence::Insert(float at, Tween tween) {
    Adopt(*_core, tween, std::max(0.0f, at));
    return *this;
}
Sequence& Sequence::Prepend(Tween tween) {
    // The existing children move back by the new tween's full length, loops and delay included.
    // This happens before Adopt, so that the new child itself stays at 0.
    const float shift = tween.core() ? tween.core()->delay + tween.core()->TotalDuration() : 0;
    for (auto& child : _core->children) child.offset += shift;
    _core->duration += shift;
    _core->lastAppendedOffset += shift;
    Adopt(*_core, tween, 0);
    return *this;
}
// Only lengthens the timeline; the gap shows when the next Append starts at the new end.
Sequence& Sequence::AppendInterval(float seconds) {
    _core->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    const float shift = std::max(0.0f, seconds);
    for (auto& child : _core->children) child.offset += shift;
    _core->duration += shift;
    _core->lastAppendedOffset += shift;
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // Sits at the current end without lengthening it, so it fires when a tween appended next
    // begins.
    _core->children.push_back({_core->duration, nullptr, std::move(callback), false});
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    _core->children.push_back({std::max(0.0f, at), nullptr, std::move(callback), false});
    _core->duration = std::max(_core->duration, at);
    return *this;
}
Sequence& Sequence::SetId(std::string id) {
    _core->id = std::move(id);
    return *this;
}
Sequence& Sequence::SetDelay(float seconds) {
    _core->delay = std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::SetLoops(int loops, LoopType type) {
    _core->loops = loops;
    _core->loopType = type;
    return *this;
}
Sequence& Sequence::SetUpdate(bool unscaled) {
    _core->unscaled = unscaled;
    return *this;
}
Sequence& Sequence::OnUpdate(std::function<void()> callback) {
    _core->onUpdate = std::move(callback);
    return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> callback) {
    _core->onComplete = std::move(callback);
    return *this;
}
// AsTween wraps the same core, so these calls act on the sequence itself.
bool Sequence::IsActive() const { return AsTween().IsActive(); }
void Sequence::Kill(bool complete) { AsTween().Kill(complete); }
float Sequence::Duration(bool includeLoops) const { return AsTween().Duration(includeLoops); }

// ---- Tweens --------------------------------------------------------------------------------------

int Tweens::Kill(const std::string& id, bool complete) {
    int count = 0;
    // Works on a copy because completing runs callbacks, which may add tweens or clear the
    // registry during the loop.
    const auto snapshot = R().tweens;
    for (const auto& core : snapshot) {
        if (core->killed || core->completed || core->id != id) continue;
        Tween(core).Kill(complete);
        ++count;
    }
    return count;
}

int Tweens::KillTarget(const Object* target, bool complete) {
    // A null would otherwise match the tweens that were made without a target.
    if (!target) return 0;
    int count = 0;
    const auto snapshot = R().tweens;
    for (const auto& core : snapshot) {
        if (core->killed || core->completed || core->target != target) continue;
        Tween(core).Kill(complete);
        ++count;
    }
    return count;
}

void Tweens::KillAll() {
    // No onComplete is called. During Step the list must keep its size, as the loop there indexes
    // up to a count taken at entry.
    for (const auto& core : R().tweens) core->killed = true;
    if (!R().stepping) R().tweens.clear();
}

bool Tweens::IsTweening(const std::string& id) {
    for (const auto& core : R().tweens) {
        if (core->id == id && !core->killed && !core->completed && core->TargetAlive()) return true;
    }
    return false;
}

int Tweens::ActiveCount() {
    int count = 0;
    // A sequence counts as one; its children are left out.
    for (const auto& core : R().tweens) count += (!core->killed && !core->completed && !core->inSequence) ? 1 : 0;
    return count;
}

// The default must be a real ease, because SetEase resolves Unset to it.
void Tweens::SetDefaultEase(Ease ease) { R().defaultEase = ease == Ease::Unset ? Ease::OutQuad : ease; }
Ease Tweens::DefaultEase() { return R().defaultEase; }

void Tweens::Step(float deltaTime, float unscaledDeltaTime) {
    Registry& registry = R();
    registry.stepping = true;
    const std::uint64_t frame = Time::frameCount();
    // Tweens made during the pass (by callbacks) start next frame: iterate the count at entry.
    const std::size_t count = registry.tweens.size();
    FrameNeed need = FrameNeed::None;
    for (std::size_t i = 0; i < count; ++i) {
        // Refers to the core, not to the list entry: a callback that adds a tween may reallocate
        // the vector, but the core stays where it is.
        TweenCore& core = *registry.tweens[i];
        if (core.killed || core.completed || core.inSequence) continue;
        // Must come before anything that uses the target, such as the visibility test, the getter
        // and the setter.
        if (!core.TargetAlive()) {
            core.killed = true;
            continue;
        }
        if (core.createdFrame == frame) {
            FrameDemand::Request();  // it starts next frame: keep the frames coming
            continue;
        }
        // Asked also while a delay runs, so the tween starts on time.
        AskForFrame(core, need);
        // What an ambient tween sets asks at the ambient rate only.
        std::optional<FrameDemand::AmbientScope> ambient;
        if (core.ambient) ambient.emplace();
        core.elapsed += core.unscaled ? unscaledDeltaTime : deltaTime;
        // Elapsed time includes the delay, so no overshoot is lost: with delay 0.15 and frames of
        // 0.1, the second frame starts the tween at 0.05.
        if (core.elapsed < core.delay) continue;
        if (!core.started) {
            core.started = true;
            if (core.capture) core.capture(core.relative);
            SafeInvoke(core.onStart, "tween start");
            // onStart may have killed the tween, and then no value may be set.
            if (core.killed) continue;
        }
        bool done = false;
        try {
            done = core.Goto(core.elapsed - core.delay);
        } catch (const std::exception& error) {
            Log::Exception(error, "tween");
            // A throwing setter would throw again on the next frame, so the tween ends here. An
            // exception from a sequence's child arrives here too and ends the whole sequence.
            core.killed = true;
            continue;
        }
        SafeInvoke(core.onUpdate, "tween update");
        // onUpdate may have killed or completed the tween already; the test keeps onComplete from
        // running a second time.
        if (done && !core.killed && !core.completed) {
            core.completed = true;
            SafeInvoke(core.onComplete, "tween complete");
        }
    }
    // Removal waits until the loop is over so that its indices stay valid. Adopted tweens leave
    // too, as their sequence owns them.
    std::erase_if(registry.tweens, [](const std::shared_ptr<TweenCore>& core) {
        return core->killed || core->completed || core->inSequence;
    });
    registry.stepping = false;
    // One request covers the whole pass, at the strongest rate a visible tween asked for.
    if (need == FrameNeed::Full) FrameDemand::Request();
    if (need == FrameNeed::Ambient) FrameDemand::RequestAmbient();
}

}  // namespace Platform
