#include "Platform/Runtime/FrameDemand.h"

#include <atomic>

#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {
namespace {
// The current context's requests. Atomic so that a stray request from another thread is neither
// lost nor a data race; it is seen by the next frame (the loop is not woken by it).
struct FrameDemandState {
    std::atomic<int> need{static_cast<int>(FrameNeed::None)};
    std::atomic<int> holds{0};
};
FrameDemandState& D() { return RuntimeContext::Current().Get<FrameDemandState>(); }

// Wake() comes from other threads, which may outlive any context: it reaches only these
// process-wide flags, and the current context's loop takes them in.
std::atomic<bool> g_woken{false};
std::atomic<void (*)()> g_waker{nullptr};
// Per thread: an ambient scope on the main thread leaves another thread's requests at full.
thread_local int t_ambientScopes = 0;

void Raise(FrameNeed need) {
    std::atomic<int>& asked = D().need;
    const int wanted = static_cast<int>(need);
    int current = asked.load(std::memory_order_relaxed);
    while (current < wanted && !asked.compare_exchange_weak(current, wanted, std::memory_order_relaxed)) {
    }
}
}  // namespace

void FrameDemand::Request() { Raise(t_ambientScopes > 0 ? FrameNeed::Ambient : FrameNeed::Full); }
void FrameDemand::RequestAmbient() { Raise(FrameNeed::Ambient); }

void FrameDemand::Wake() {
    g_woken.store(true, std::memory_order_relaxed);
    if (void (*waker)() = g_waker.load()) waker();
}

void FrameDemand::SetWaker(void (*waker)()) { g_waker.store(waker); }

FrameDemand::AmbientScope::AmbientScope() { ++t_ambientScopes; }
FrameDemand::AmbientScope::~AmbientScope() { --t_ambientScopes; }

FrameDemand::Hold::Hold() { D().holds.fetch_add(1, std::memory_order_relaxed); }
FrameDemand::Hold::~Hold() { D().holds.fetch_sub(1, std::memory_order_relaxed); }

FrameNeed FrameDemand::Pending() {
    if (D().holds.load(std::memory_order_relaxed) > 0 || g_woken.load(std::memory_order_relaxed)) return FrameNeed::Full;
    return static_cast<FrameNeed>(D().need.load(std::memory_order_relaxed));
}

FrameNeed FrameDemand::Take() {
    const bool woken = g_woken.exchange(false, std::memory_order_relaxed);
    const FrameNeed held = D().holds.load(std::memory_order_relaxed) > 0 || woken ? FrameNeed::Full : FrameNeed::None;
    const auto asked = static_cast<FrameNeed>(D().need.exchange(static_cast<int>(FrameNeed::None), std::memory_order_relaxed));
    return asked > held ? asked : held;
}

void FrameDemand::Reset() {
    D().need.store(static_cast<int>(FrameNeed::None), std::memory_order_relaxed);
    g_woken.store(false, std::memory_order_relaxed);
}

}  // namespace Platform
