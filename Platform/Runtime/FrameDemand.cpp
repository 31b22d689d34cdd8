#include "Platform/Runtime/FrameDemand.h"

#include <atomic>

namespace Platform {
namespace {
// Atomic so that a stray request from another thread is neither lost nor a data race; it is seen
// by the next frame (the loop is not woken by it).
std::atomic<int> g_need{static_cast<int>(FrameNeed::None)};
std::atomic<int> g_holds{0};
std::atomic<void (*)()> g_waker{nullptr};
// Per thread: an ambient scope on the main thread leaves another thread's requests at full.
thread_local int t_ambientScopes = 0;

void Raise(FrameNeed need) {
    const int wanted = static_cast<int>(need);
    int current = g_need.load(std::memory_order_relaxed);
    while (current < wanted && !g_need.compare_exchange_weak(current, wanted, std::memory_order_relaxed)) {
    }
}
}  // namespace

void FrameDemand::Request() { Raise(t_ambientScopes > 0 ? FrameNeed::Ambient : FrameNeed::Full); }
void FrameDemand::RequestAmbient() { Raise(FrameNeed::Ambient); }

void FrameDemand::Wake() {
    Raise(FrameNeed::Full);
    if (void (*waker)() = g_waker.load()) waker();
}

void FrameDemand::SetWaker(void (*waker)()) { g_waker.store(waker); }

FrameDemand::AmbientScope::AmbientScope() { ++t_ambientScopes; }
FrameDemand::AmbientScope::~AmbientScope() { --t_ambientScopes; }

FrameDemand::Hold::Hold() { g_holds.fetch_add(1, std::memory_order_relaxed); }
FrameDemand::Hold::~Hold() { g_holds.fetch_sub(1, std::memory_order_relaxed); }

FrameNeed FrameDemand::Pending() {
    if (g_holds.load(std::memory_order_relaxed) > 0) return FrameNeed::Full;
    return static_cast<FrameNeed>(g_need.load(std::memory_order_relaxed));
}

FrameNeed FrameDemand::Take() {
    const FrameNeed held = g_holds.load(std::memory_order_relaxed) > 0 ? FrameNeed::Full : FrameNeed::None;
    const auto asked = static_cast<FrameNeed>(g_need.exchange(static_cast<int>(FrameNeed::None), std::memory_order_relaxed));
    return asked > held ? asked : held;
}

void FrameDemand::Reset() { g_need.store(static_cast<int>(FrameNeed::None), std::memory_order_relaxed); }

}  // namespace Platform
