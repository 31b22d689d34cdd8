#include "Platform/Graphics/SortingGroup.h"

#include <algorithm>

#include "Platform/Graphics/DrawSequence.h"

namespace Platform {

namespace {
std::vector<SortingGroup*>& Groups() {
    static std::vector<SortingGroup*> groups;
    return groups;
}
}  // namespace

SortingGroup::SortingGroup() : _sequence(NextDrawSequence()) { Groups().push_back(this); }

SortingGroup::~SortingGroup() { std::erase(Groups(), this); }

const std::vector<SortingGroup*>& SortingGroup::All() { return Groups(); }

}  // namespace Platform
