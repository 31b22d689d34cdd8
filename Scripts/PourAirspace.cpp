#include "Scripts/PourAirspace.h"

#include <algorithm>
#include <cmath>

#include "Platform/Runtime/RuntimeContext.h"
#include "Scripts/Art/FlaskGeometry.h"
#include "Scripts/Flask.h"

using namespace Platform;

namespace {

// Half the glass's width with a little air; the lift of a flask waiting to pour and its hover
// over the receiver. Heights are those of the mouth: a glass that leans over stays below it,
// apart from a sliver of its wall, which a neighbouring row already comes as close to at rest.
constexpr float kHalfWidth = FlaskGeometry::kOuterHalfWidth + 0.05f;
constexpr float kLift = 0.15f;
constexpr float kHover = 0.2f;

}  // namespace

PourCorridor PourCorridor::Between(Vec2 p_source, Vec2 p_receiver, float p_tiltDegrees) {
    const float towardsReceiver = p_receiver.x >= p_source.x ? 1.0f : -1.0f;
    const float tilt = std::clamp(std::abs(p_tiltDegrees), 0.0f, 90.0f) * 3.14159265f / 180.0f;
    // The tilted body reaches back from the mouth over the receiver by its length's sine.
    const float reachBack = p_receiver.x - towardsReceiver * FlaskGeometry::kHeight * std::sin(tilt);
    PourCorridor corridor;
    corridor.min = {std::min({p_source.x, p_receiver.x, reachBack}) - kHalfWidth,
                    std::min(p_source.y, p_receiver.y) - FlaskGeometry::kHeight};
    corridor.max = {std::max({p_source.x, p_receiver.x, reachBack}) + kHalfWidth,
                    std::max(p_source.y + kLift, p_receiver.y + kHover)};
    return corridor;
}

bool PourCorridor::Overlaps(const PourCorridor& p_other) const {
    return min.x < p_other.max.x && p_other.min.x < max.x && min.y < p_other.max.y && p_other.min.y < max.y;
}

std::vector<PourAirspace::Entry>& PourAirspace::Entries() {
    return Platform::ContextValue<struct PourAirspaceEntries, std::vector<Entry>>();
}

void PourAirspace::DropDead() {
    std::erase_if(Entries(), [](const Entry& e) { return !e.source; });
}

void PourAirspace::Register(Flask& p_source, Flask& p_receiver, PourCorridor p_corridor) {
    Release(p_source);
    Entries().push_back({Handle<Flask>(&p_source), Handle<Flask>(&p_receiver), p_corridor, false});
}

void PourAirspace::Release(const Flask& p_source) {
    std::erase_if(Entries(), [&p_source](const Entry& e) { return !e.source || e.source.get() == &p_source; });
}

bool PourAirspace::IsClear(const Flask& p_source) {
    DropDead();
    const std::vector<Entry>& entries = Entries();
    const auto own = std::find_if(entries.begin(), entries.end(), [&p_source](const Entry& e) { return e.source.get() == &p_source; });
    if (own == entries.end()) return true;
    return std::none_of(entries.begin(), own, [&own](const Entry& e) { return e.corridor.Overlaps(own->corridor); });
}

bool PourAirspace::HasPourWaitingFor(const Flask& p_receiver) {
    DropDead();
    return std::any_of(Entries().begin(), Entries().end(),
                       [&p_receiver](const Entry& e) { return !e.filling && e.receiver.get() == &p_receiver; });
}

void PourAirspace::MarkFilling(const Flask& p_source) {
    for (Entry& e : Entries())
        if (e.source.get() == &p_source) e.filling = true;
}

std::size_t PourAirspace::Count() {
    DropDead();
    return Entries().size();
}

