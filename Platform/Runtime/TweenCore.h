// Internal state of one tween or sequence. Only the tween library reads this header.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Runtime/Curve.h"
#include "Platform/Runtime/Ease.h"
#include "Platform/Runtime/Tween.h"

namespace Platform {

class Object;

struct TweenCore {
    std::shared_ptr<std::atomic<Object*>> targetLife;  // null: no target
    const Object* target = nullptr;
    std::string id;

    float duration = 0;
    float delay = 0;
    float elapsed = 0;  // since creation, delay included
    int loops = 1;      // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    std::shared_ptr<AnimationCurve> curve;
    bool relative = false;
    bool unscaled = false;
    bool ambient = false;

    std::function<void(bool relative)> capture;              // reads the start value
    std::function<void(float eased, int loopIndex)> apply;  // writes the value at a progress

    std::function<void()> onStart, onUpdate, onComplete;

    bool started = false;
    bool completed = false;
    bool killed = false;
    bool inSequence = false;
    std::uint64_t createdFrame = 0;

    // Sequence timeline.
    struct Child {
        float offset = 0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;  // a callback entry when set
        bool fired = false;
    };
    bool isSequence = false;
    std::vector<Child> children;
    float lastAppendedOffset = 0;
    int lastLoopIndex = 0;

    bool TargetAlive() const { return !targetLife || targetLife->load(std::memory_order_acquire); }
    float TotalDuration() const;  // one pass of the timeline, delay excluded, times the loops
    float LoopDuration() const;
    // Brings the tween to `local` seconds after its delay; returns true when it reached its end.
    bool Goto(float local);
    void Finish();  // jumps to the end and calls OnComplete once
};

}  // namespace Platform
