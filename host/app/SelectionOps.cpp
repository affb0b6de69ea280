// Selection, marquee, neighbours and element bounds.
#include <cstring>

#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostOpsImpl.h"
#include "HostUi.h"
#include "LayerState.h"
#include "Selectors.h"

using hostapp::Application;
using hostapp::HostEdits;

// On success the coordinate handle in info and the neighbour handle belong to the caller; nothing
// here keeps hold of them.
GSErrCode Host_ACAPI_Selection_Get(API_SelectionInfo* info, GSHandle* neigs, bool onlyEditable)
{
    if (info == nullptr)
        return APIERR_BADPARS;
    // Leaves coords null and nCoords 0 for every selection that is not a polygon marquee.
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    if (neigs != nullptr)
        *neigs = nullptr;
    HostEdits& edits = HostEdits::Get();
    // The neighbours are listed only for a caller that asks for them; a caller that reads the
    // marquee gets the counts alone.
    std::vector<API_Neig> items;
    if (neigs != nullptr)
        items.reserve(edits.Selection().size());
    int32_t editable = 0;
    size_t listed = 0;
    for (const auto& g : edits.Selection()) {
        const hostapp::ElementRec* e = Application::View().FindElement(g);
        // Editable means that neither of the two lowest layer flags is set.
        bool isEditable = (hostapp::LayerFlagsOf(e->rec.header.layer) & 3) == 0;
        // Counted before the filter, so the editable total is the same with and without
        // onlyEditable.
        editable += isEditable ? 1 : 0;
        if (onlyEditable && !isEditable)
            continue;
        ++listed;
        if (neigs == nullptr)
            continue;
        API_Neig n{};
        n.neigID = hostapp::NeigKindOfType(e->rec.header.typeID);
        n.inIndex = e->index;
        n.guid = g;
        items.push_back(n);
    }
    const hostapp::Marquee& m = edits.GetMarquee();
    // A marquee takes precedence over selected elements. Without one, the type follows the
    // filtered count: three selected elements, none editable, give API_SelEmpty under
    // onlyEditable, although sel_nElem is 3.
    info->typeID = m.kind != API_SelEmpty ? m.kind : listed == 0 ? API_SelEmpty : API_SelElems;
    info->sel_nElem = int32_t(edits.Selection().size());
    info->sel_nElemEdit = editable;
    info->marquee = m.box;
    info->rotAngle = m.angle;
    if (m.kind == API_MarqueePoly && !m.coords.empty()) {
        info->coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(GSSize(m.coords.size() * sizeof(API_Coord)), 0, 0));
        if (info->coords == nullptr)
            return APIERR_MEMFULL;
        std::memcpy(*info->coords, m.coords.data(), m.coords.size() * sizeof(API_Coord));
        info->nCoords = int32_t(m.coords.size());
    }
    // With nothing to list, the caller's handle stays null instead of becoming an empty one, so it
    // must be tested before use.
    if (neigs != nullptr && !items.empty()) {
        *neigs = BMAllocateHandle(GSSize(items.size() * sizeof(API_Neig)), 0, 0);
        if (*neigs == nullptr) {
            // The polygon was allocated first; it is released here so that a failed call does not
            // leave the caller a handle to free.
            BMKillHandle(reinterpret_cast<GSHandle*>(&info->coords));
            return APIERR_MEMFULL;
        }
        std::memcpy(**neigs, items.data(), items.size() * sizeof(API_Neig));
    }
    return NoError;
}

GSErrCode Host_ACAPI_Selection_SetMarquee(const API_SelectionInfo* info)
{
    if (info == nullptr)
        return APIERR_BADPARS;
    // Built apart and stored only after the switch, so a refused request leaves the current
    // marquee as it was.
    hostapp::Marquee m;
    m.kind = info->typeID;
    switch (info->typeID) {
    case API_SelEmpty:
        break;
    case API_MarqueePoly:
        // A polygon needs three points, and the handle must really hold nCoords of them, because
        // the copy below reads that many.
        if (info->coords == nullptr || info->nCoords < 3 ||
            BMGetHandleSize(reinterpret_cast<GSHandle>(info->coords)) < GSSize(info->nCoords * sizeof(API_Coord)))
            return APIERR_BADPOLY;
        m.coords.assign(*info->coords, *info->coords + info->nCoords);
        break;
    case API_MarqueeRotBox:
        // Only the rotated box takes over the angle; the other kinds keep the one a new Marquee
        // starts with.
        m.angle = info->rotAngle;
        m.box = info->marquee;
        break;
    case API_MarqueeHorBox:
        m.box = info->marquee;
        break;
    default:
        return APIERR_BADPARS;
    }
    HostEdits::Get().SetMarquee(m);
    return NoError;
}

GSErrCode Host_ACAPI_Element_Select(const API_Neig* neigs, int32_t count, bool add)
{
    if (count < 0 || (count > 0 && neigs == nullptr))
        return APIERR_BADPARS;
    // An empty list that replaces the selection clears it; an empty list to be added goes on to
    // Select with no guids.
    if (count == 0 && !add) {
        HostEdits::Get().ClearSelection();
        return NoError;
    }
    std::vector<API_Guid> guids;
    for (int32_t i = 0; i < count; ++i) {
        // All guids are looked up before the selection is touched, so one unknown element among
        // ten leaves it unchanged. Only the guid of each neighbour is used, not its kind or index.
        if (Application::View().FindElement(neigs[i].guid) == nullptr)
            return APIERR_BADID;
        guids.push_back(neigs[i].guid);
    }
    HostEdits::Get().Select(guids, add);
    return NoError;
}

GSErrCode Host_ACAPI_Selection_DeselectAll()
{
    HostEdits::Get().ClearSelection();
    return NoError;
}

namespace {

GSErrCode DbCalcBounds(void* par1, void* par2, void*)
{
    if (par1 == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    const hostapp::ElementRec* e = Application::View().FindElement(*static_cast<const API_Guid*>(par1));
    if (e == nullptr)
        return APIERR_BADID;
    // An element that exists but yields no bounds gives APIERR_GENERAL, which sets it apart from
    // an unknown guid.
    return hostapp::ElemBounds(*e, *static_cast<API_Box3D*>(par2)) ? NoError : APIERR_GENERAL;
}

GSErrCode AnyNeigToElemType(void* par1, void* par2, void*)
{
    if (par1 == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    // The result is written even for an unknown kind, so the caller then gets API_ZombieElemID
    // together with the error.
    API_ElemTypeID t = hostapp::TypeOfNeigKind(*static_cast<const int32_t*>(par1));
    *static_cast<API_ElemTypeID*>(par2) = t;
    return t == API_ZombieElemID ? APIERR_BADPARS : NoError;
}

GSErrCode DoShowSelectionIn3D(void*, void*, void*)
{
    // Nothing is displayed; the request is only counted.
    HostEdits::Get().CountShownIn3D();
    return NoError;
}

GSErrCode DbChangeWindow(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    int32_t type = static_cast<const API_WindowInfo*>(par1)->typeID;
    // Any other window type is refused before the current one is changed.
    if (type != APIWind_FloorPlanID && type != APIWind_SectionID && type != APIWind_3DModelID &&
        type != APIWind_ElevationID && type != APIWind_InteriorElevationID)
        return APIERR_BADWINDOW;
    hostapp::HostUi::Get().SetCurrentWindowType(type);
    return NoError;
}

GSErrCode DbGetZoom(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    *static_cast<API_Box*>(par1) = HostEdits::Get().Zoom();
    return NoError;
}

GSErrCode DbSetZoom(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    const API_Box& b = *static_cast<const API_Box*>(par1);
    // Written as a negation so that NaN is refused too, since every comparison with it is false. A
    // box without extent, such as xMin and xMax both 5, fails as well.
    if (!(b.xMax > b.xMin && b.yMax > b.yMin))
        return APIERR_BADPARS;
    HostEdits::Get().Zoom() = b;
    return NoError;
}

GSErrCode DoRedraw(void*, void*, void*)
{
    // Serves both the rebuild and the redraw selector, so the count does not tell them apart.
    ++HostEdits::Get().Redraws();
    return NoError;
}

// The handlers are registered while the program's statics are initialised. The chain stops at the
// first registration that returns false, leaving the later ones out.
const bool kSelectionOpsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_GetZoomID, &DbGetZoom) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_SetZoomID, &DbSetZoom) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Automate, APIDo_RebuildDbID, &DoRedraw) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Automate, APIDo_RedrawID, &DoRedraw) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_CalcBoundsID, &DbCalcBounds) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Goodies, APIAny_NeigIDToElemTypeID, &AnyNeigToElemType) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Automate, APIDo_ShowSelectionIn3DID, &DoShowSelectionIn3D) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_ChangeWindowID, &DbChangeWindow);

}  // namespace
