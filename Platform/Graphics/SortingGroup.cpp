/*
 * Tracks live sorting groups in a list obtained through ContextValue: construction adds the object
 * and takes its draw sequence number, and destruction erases it, leaving no dangling pointer
 * behind.
 */
#include "Platform/Graphics/SortingGroup.h"

#include <algorithm>

#include "Platform/Graphics/DrawSequence.h"
#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {

namespace {
std::vector<SortingGroup*>& Groups() {
    return ContextValue<struct SortingGroupLiveGroups, std::vector<SortingGroup*>>();
}
}  // namespace

SortingGroup::SortingGroup() : _sequence(NextDrawSequence()) { Groups().push_back(this); }

SortingGroup::~SortingGroup() { std::erase(Groups(), this); }

const std::vector<SortingGroup*>& SortingGroup::All() { return Groups(); }

}  // namespace Platform
