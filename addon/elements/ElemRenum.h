#pragma once
// Renumbering the planks of an element layer: the runner that puts the layer's planks in the
// order the elements document asks for ("yx", "xy", or the global order of the run) before
// they take their IDs from the element's id template.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "scripting/Renumber.h"

class CWoxElemParent;
class CWoxElemPlanks;

// Tells a renumbering run the element type of each of the element's layers, which the run
// would otherwise open the element again for.
void TellRenumOwnerTypes(CWoxElemParent& parent, CWoxRenumElems& runner);

class CWoxRenumElemPlanks : public CWoxRenumElems {
public:
    // sort: ElemPlankMisc's 2 "yx", 1 "xy", 0 "globxyz".
    CWoxRenumElemPlanks(CWoxElemPlanks* planks, int32_t sort) : planks_(planks), sort_(sort) {}
    CWoxRenumElemPlanks(const CWoxRenumElemPlanks&) = default;

    // The run's group heads ordered for the sort mode.
    void OrderGroups(std::vector<CWoxRenumEntry*>& heads) override { SortEntries(heads); }
    // "globxyz" keeps the list. Otherwise each entry's position is the lowest x and y of the
    // plank boxes of it and its chain; "yx" orders by y, then x ("xy" the other way round),
    // values within 1e-5 counting as equal. An entry whose pieces are none of the set's
    // raises vx::CAcadException APIERR_GENERAL "Sort elements, internal error".
    void SortEntries(std::vector<CWoxRenumEntry*>& entries);

private:
    std::map<const CWoxRenumEntry*, std::pair<double, double>> positions_;
    CWoxElemPlanks* planks_ = nullptr;
    int32_t sort_ = 2;
};
