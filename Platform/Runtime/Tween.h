// The tweening library: animates a value of a target object over game time.
//
//   Tween::LocalMoveY(transform(), y + 0.15f, 0.2f).SetEase(Ease::OutSine);
//   Tween::Float(*this, 0, 1, 0.3f, [this](float v) { SetFill(v); })
//       .SetDelay(0.15f).SetId(Format("{0}_receiveWater", GetInstanceID())).OnComplete([this] { Done(); });
//   Tweens::Kill(id);   // stops; never completes
//
// A tween starts stepping in the frame after it was made, reads its start value when its delay
// has passed (unless given a from-value), and dies with its target. Loops: a count (-1 endless)
// and a type (restart, yoyo, incremental). Sequences run tweens and callbacks on one timeline.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Curve.h"
#include "Platform/Runtime/Ease.h"

namespace Platform {

class Object;
class Transform;
struct TweenCore;

enum class LoopType { Restart, Yoyo, Incremental };

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : _core(std::move(core)) {}

    // Generic value tweens through a getter and a setter. The target's life bounds the tween's.
    static Tween To(Object& target, std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(Object& target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration);
    static Tween To(Object& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
    static Tween To(Object& target, std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
    // From a fixed start value.
    static Tween Float(Object& target, float from, float to, float duration, std::function<void(float)> setter);

    static Tween Move(Transform& transform, Vec3 end, float duration);
    static Tween MoveX(Transform& transform, float end, float duration);
    static Tween MoveY(Transform& transform, float end, float duration);
    static Tween LocalMove(Transform& transform, Vec3 end, float duration);
    static Tween LocalMoveX(Transform& transform, float end, float duration);
    static Tween LocalMoveY(Transform& transform, float end, float duration);
    static Tween RotateZ(Transform& transform, float endDegrees, float duration);
    static Tween LocalRotateZ(Transform& transform, float endDegrees, float duration);
    static Tween Scale(Transform& transform, Vec3 end, float duration);
    static Tween Scale(Transform& transform, float end, float duration);

    Tween& SetEase(Ease ease);
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetDelay(float seconds);
    Tween& SetId(std::string id);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // On the unscaled clock.
    Tween& SetUpdate(bool unscaled);
    // An endless background effect: a window draws its steps at the ambient rate while nothing
    // else moves (FrameDemand.h). Every other running tween asks for full-rate frames.
    Tween& SetAmbient(bool ambient = true);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    bool IsActive() const;
    bool IsComplete() const;
    // Stops now; with complete, first jumps to the end and calls OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    float Duration(bool includeLoops = true) const;
    float Elapsed() const;
    const std::shared_ptr<TweenCore>& core() const { return _core; }

private:
    std::shared_ptr<TweenCore> _core;
};

class Sequence {
public:
    // With a target, the sequence dies with it.
    static Sequence Create(Object* target = nullptr);

    Sequence& Append(Tween tween);
    Sequence& Join(Tween tween);  // starts with the last appended or joined tween
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& Prepend(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    Sequence& SetId(std::string id);
    Sequence& SetDelay(float seconds);
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);
    Sequence& SetUpdate(bool unscaled);
    Sequence& OnUpdate(std::function<void()> callback);
    Sequence& OnComplete(std::function<void()> callback);

    bool IsActive() const;
    void Kill(bool complete = false);
    float Duration(bool includeLoops = true) const;
    Tween AsTween() const { return Tween(_core); }

private:
    std::shared_ptr<TweenCore> _core;
};

class Tweens {
public:
    // Stops every tween and sequence with this id; returns how many. Never completes unless asked.
    static int Kill(const std::string& id, bool complete = false);
    static int KillTarget(const Object* target, bool complete = false);
    static void KillAll();
    static bool IsTweening(const std::string& id);
    static int ActiveCount();

    static void SetDefaultEase(Ease ease);
    static Ease DefaultEase();

    // Frame loop pass: advances every tween by the frame's delta.
    static void Step(float deltaTime, float unscaledDeltaTime);
};

}  // namespace Platform
