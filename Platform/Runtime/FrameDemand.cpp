#include "Platform/Runtime/FrameDemand.h"

#include <algorithm>

namespace Platform {
namespace {
FrameNeed g_need = FrameNeed::None;
int g_holds = 0;

void Raise(FrameNeed need) { g_need = std::max(g_need, need); }
}  // namespace

void FrameDemand::Request() { Raise(FrameNeed::Full); }
void FrameDemand::RequestAmbient() { Raise(FrameNeed::Ambient); }

FrameDemand::Hold::Hold() { ++g_holds; }
FrameDemand::Hold::~Hold() { --g_holds; }

FrameNeed FrameDemand::Pending() { return g_holds > 0 ? FrameNeed::Full : g_need; }

FrameNeed FrameDemand::Take() {
    const FrameNeed need = Pending();
    g_need = FrameNeed::None;
    return need;
}

void FrameDemand::Reset() { g_need = FrameNeed::None; }

}  // namespace Platform
