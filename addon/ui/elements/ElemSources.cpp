#include "ui/elements/ElemSources.h"

#include <cstring>

#include "pieces/ElemRefs.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "pieces/PieceUtils.h"

namespace {

// The reference of a projection item to its element layer's drawing.
constexpr int32_t kRefElemDrawing = 4002;
// Host element filter: on a visible layer (2), and on the active story (4).
constexpr int32_t kVisibleFilter = 2;
constexpr int32_t kVisibleOnStoryFilter = 6;

bool IsPartObject(const API_Element& elem, const API_Guid& part)
{
    return elem.header.typeID == API_ObjectID && GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), part);
}

bool FloorPlanIsCurrentWindow()
{
    API_WindowInfo win{};
    return ACAPI_Database(APIDb_GetCurrentWindowID, &win, nullptr, nullptr) == NoError &&
           win.typeID == APIWind_FloorPlanID;
}

}  // namespace

int32_t FindReferencedElem(const API_Element& elem, API_Element& out)
{
    // 1.
    if (IsPartObject(elem, WoxSettings().ElemSubtype()))
        return 1;
    // 2.
    CWoxElemRefList refs;
    refs.Parse(elem, false);
    for (const CWoxElemRef& ref : refs.Refs().Refs()) {
        const bool follow = (ref.kind == kRefElemLayer && (ref.flags & 3) == 0) || ref.kind == kRefProjGroup ||
                            ref.kind == kRefElemDrawing;
        if (!follow)
            continue;
        // 3.
        std::memset(&out, 0, sizeof out);
        return vx::GetElemOfType(API_ZombieElemID, ref.guid, out) == NoError ? 2 : 0;
    }
    return 0;
}

GSErrCode CWoxElemSources::AddElem(const API_Element& elem, CElem** entry)
{
    GSErrCode err = vx::CElemListHolderNoDup::AddElem(elem, entry);
    (void)err;
    return NoError;
}

bool CWoxElemSources::AcceptElem(const API_Element& elem, GSErrCode* result)
{
    if (result != nullptr)
        *result = NoError;
    // 1.
    const API_ElemTypeID type = elem.header.typeID;
    if (type == API_WallID || type == API_SlabID || type == API_RoofID)
        return true;
    // 2.
    if (mode_ == 2 && IsPartObject(elem, WoxSettings().BoardSubtype()))
        return false;
    // 3.
    API_Element referenced;
    const int32_t found = FindReferencedElem(elem, referenced);
    if (found == 1)
        return true;
    // 4.
    if (found == 2 && mode_ != 0 && !adding_) {
        adding_ = true;
        try {
            AddElem(referenced, nullptr);
        } catch (...) {
            adding_ = false;
            throw;
        }
        adding_ = false;
    }
    return false;
}

bool CollectSourceElements(std::vector<API_Guid>& out, API_ElemTypeID type, int32_t messageIndex, bool search,
                           int32_t mode)
{
    out.clear();
    CWoxElemSources sources(mode);
    // 1.
    sources.CollectSelection(type, false, true, false, true);
    // 2.
    if (sources.GetCount() == 0 && search) {
        const int32_t filter = FloorPlanIsCurrentWindow() ? kVisibleOnStoryFilter : kVisibleFilter;
        if (type != API_ZombieElemID) {
            CFloorPlanScope plan;
            sources.CollectByTypeInPlan(type, filter, true);
        } else {
            WXMISC_AddTargetElemTypes(sources, filter);
        }
    }
    // 3.
    if (sources.GetCount() == 0) {
        if (messageIndex != 0)
            WoxSettings().ResMessageBox(messageIndex);
        return false;
    }
    // 4.
    out.reserve(sources.GetCount());
    for (size_t i = 0; i < sources.GetCount(); ++i)
        out.push_back(sources.GetElemPtr(i)->guid);
    return true;
}
