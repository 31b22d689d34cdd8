// Draws its object's renderers and those below it as one unit at its own sorting order: at its
// level of the draw order the group takes one place, sorted like a renderer (sorting order, then
// distance along the view axis, then creation order), and everything inside it is drawn there.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform {

class SortingGroup final : public Component {
public:
    SortingGroup();
    ~SortingGroup() override;

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { AssignVisible(*this, _sortingOrder, order); }
    std::uint64_t creationSequence() const { return _sequence; }

    static const std::vector<SortingGroup*>& All();

private:
    int _sortingOrder = 0;
    std::uint64_t _sequence;
};

}  // namespace Platform
