/*
 * Puts renumbering entries in the order of their planks' positions and tells a run the element
 * type of its layers. SortEntries first collects one position per entry chain in positions_, then
 * sorts by looking them up, so the map must be filled before the first comparison.
 * TellRenumOwnerTypes works apart from this and only fills the runner's ownerTypes.
 */
#include "elements/ElemRenum.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ApiErrors.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlankMisc.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemUtils.h"
#include "shell/Messages.h"

void CWoxRenumElemPlanks::SortEntries(std::vector<CWoxRenumEntry*>& entries)
{
    // 1.
    if (sort_ == ElemPlankMisc::kSortGlobXyz || planks_ == nullptr)
        return;
    // 2.
    positions_.clear();
    for (const CWoxRenumEntry* head : entries) {
        double x = 1e100, y = 1e100;
        bool found = false;
        for (const CWoxRenumEntry* member = head; member != nullptr; member = member->next) {
            const auto* plank = dynamic_cast<const IWoxPlankHandler*>(member->elem);
            const CWoxElemPlankDef* entry = plank != nullptr ? planks_->FindEntry(plank) : nullptr;
            if (entry == nullptr)
                continue;
            const Box2DData box = entry->GetBox();
            x = std::min(x, box.xMin);
            y = std::min(y, box.yMin);
            found = true;
        }
        // Without a plank of this set the entry gets no position, so positionOf throws instead of
        // the sort placing it at 1e100.
        if (found)
            positions_[head] = {x, y};
    }
    // 3. Values within 1e-5 count as equal: no strict weak order, so a merge that keeps to
    // its range.
    const bool yFirst = sort_ != ElemPlankMisc::kSortXy;
    auto positionOf = [&](const CWoxRenumEntry* e) -> const std::pair<double, double>& {
        auto found = positions_.find(e);
        if (found == positions_.end())
            ThrowAcadErrorElem(APIERR_GENERAL, APINULLGuid, "Sort elements, internal error");
        return found->second;
    };
    StableMergeSort(entries, [&](const CWoxRenumEntry* a, const CWoxRenumEntry* b) {
        const auto& pa = positionOf(a);
        const auto& pb = positionOf(b);
        const double firstA = yFirst ? pa.second : pa.first, firstB = yFirst ? pb.second : pb.first;
        // With yx, a at y 1.000004, x 2 and b at y 1.0, x 1 differ by 4e-6 in y, so x decides and
        // b comes first.
        const double d = firstA - firstB;
        if (std::fabs(d) > 1e-5)
            return d < 0;
        return (yFirst ? pa.first : pa.second) < (yFirst ? pb.first : pb.second);
    });
}

void TellRenumOwnerTypes(CWoxElemParent& parent, CWoxRenumElems& runner)
{
    // Each layer's element is this one, whose type its first layer tells.
    if (parent.Layers().empty())
        return;
    // Read once and used for all layers; a layer with a null GUID is passed over, since it could
    // not be told apart by key.
    const std::string type = parent.Layers()[0]->GetElemTypeIdText();
    for (const auto& layer : parent.Layers())
        if (layer->Guid() != APINULLGuid)
            runner.ownerTypes[layer->Guid()] = type;
}
