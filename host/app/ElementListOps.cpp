// Element lists and filters, deletion, memos, observers and decomposition.
#include <cstring>

#include "ApiSectionView.h"
#include "EditRules.h"
#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostOpsImpl.h"
#include "HostUi.h"
#include "LayerState.h"
#include "ParamMemo.h"

using hostapp::Application;
using hostapp::ElementRec;

namespace {

bool Passes(const ElementRec& e, int32_t filterBits, int32_t variation)
{
    // Deleted elements fail under every filter, so filter 0 with the generic variation passes
    // whatever is live.
    if (e.deleted)
        return false;
    if (variation != APIVarId_Generic && e.rec.header.variationID != variation)
        return false;
    int32_t layerFlags = hostapp::LayerFlagsOf(e.rec.header.layer);
    if ((filterBits & APIFilt_OnVisLayer) != 0 && (layerFlags & 1) != 0)
        return false;
    // The mask 3 includes the bit tested for visibility, so an element on a layer that fails the
    // visible test fails the editable test too.
    if ((filterBits & APIFilt_IsEditable) != 0 && (layerFlags & 3) != 0)
        return false;
    if ((filterBits & APIFilt_OnActFloor) != 0 && e.rec.header.floorInd != hostapp::CurrentStoryIndex())
        return false;
    return true;
}

// Elements of a section window live in that window's database only.
bool InCurrentDatabase(const ElementRec& e)
{
    bool sectionDb = hostapp::HostUi::Get().CurrentDatabaseType() == APIWind_SectionID;
    // Comparing the two booleans works both ways: a section database shows section elements alone,
    // and other databases show everything but them.
    return (e.rec.header.typeID == API_SectElemID) == sectionDb;
}

// Returns a block the caller owns, or null both for an empty list and for a failed allocation. The
// items are copied as raw bytes, so T has to be trivially copyable.
template <typename T>
T* AllocateCopy(const std::vector<T>& items)
{
    if (items.empty())
        return nullptr;
    T* p = reinterpret_cast<T*>(BMAllocatePtr(GSSize(items.size() * sizeof(T)), 0, 0));
    if (p != nullptr)
        std::memcpy(static_cast<void*>(p), items.data(), items.size() * sizeof(T));
    return p;
}

}  // namespace

GSErrCode Host_ACAPI_Element_GetElemList(API_ElemTypeID typeID, GSHandle* guids, int32_t filterBits, int32_t variation)
{
    if (guids == nullptr)
        return APIERR_BADPARS;
    std::vector<API_Guid> found;
    // API_ZombieElemID stands for every type. The type and database are tested before the filter,
    // which looks up layer flags.
    for (const auto& e : Application::Get().AllElements())
        if ((typeID == API_ZombieElemID || e.rec.header.typeID == typeID) && InCurrentDatabase(e) &&
            Passes(e, filterBits, variation))
            found.push_back(e.rec.header.guid);
    *guids = BMAllocateHandle(GSSize(found.size() * sizeof(API_Guid)), 0, 0);
    if (*guids == nullptr)
        return APIERR_MEMFULL;
    // Finding nothing is a success with a handle of size zero, which the caller still has to free.
    if (!found.empty())
        std::memcpy(**guids, found.data(), found.size() * sizeof(API_Guid));
    return NoError;
}

GSErrCode Host_ACAPI_Element_Filter(const API_Guid* guid, int32_t filterBits, int32_t variation, bool* passes)
{
    if (guid == nullptr || passes == nullptr)
        return APIERR_BADPARS;
    // An unknown GUID is answered with false and not with an error. Unlike the list, this does not
    // look at the current database.
    const ElementRec* e = Application::View().FindAnyElement(*guid);
    *passes = e != nullptr && Passes(*e, filterBits, variation);
    return NoError;
}

GSErrCode Host_ACAPI_Element_Delete(API_Elem_Head** heads, int32_t count)
{
    // A count of zero is accepted with null heads, since nothing is read then.
    if (count < 0 || (count > 0 && heads == nullptr))
        return APIERR_BADPARS;
    if (GSErrCode err = hostapp::CheckEditStep())
        return err;
    Application& app = Application::Get();
    // Every element is checked before the first goes, so a refusal deletes nothing.
    for (int32_t i = 0; i < count; ++i) {
        const API_Elem_Head& h = (*heads)[i];
        ElementRec* e = app.FindElement(h.guid);
        // An element that is not found does not stop the others from being checked.
        if (e == nullptr)
            continue;
        if (GSErrCode err = hostapp::CheckEditLayer(e->rec.header.layer))
            return err;
    }
    for (int32_t i = 0; i < count; ++i)
        app.DeleteElement((*heads)[i].guid);
    hostapp::HostEdits::Get().Selection();
    return NoError;
}

GSErrCode Host_ACAPI_Element_GetMemo(const API_Guid* guid, API_ElementMemo* memo, uint64_t mask)
{
    if (guid == nullptr || memo == nullptr)
        return APIERR_BADPARS;
    // Clearing the memo first means each failure path below can dispose of it, because parts not
    // yet filled are null. Handles already in the memo are overwritten and not freed, so the
    // caller has to dispose of a used memo before passing it again.
    std::memset(static_cast<void*>(memo), 0, sizeof *memo);
    Application& app = Application::Get();
    const ElementRec* e = app.View().FindAnyElement(*guid);
    if (e == nullptr)
        return APIERR_BADID;
    if (e->deleted) {
        // A deleted element still answers its last parameters and ID text, as it answers its
        // record, so that what followed it can be found; the answer says it is gone.
        const GSErrCode err = hostapp::FillParamMemoParts(*e, *memo, mask);
        if (err != NoError) {
            Host_ACAPI_DisposeElemMemoHdls(memo);
            return err;
        }
        // This error comes with a filled memo, so the caller still has to dispose of it.
        return APIERR_DELETED;
    }
    const API_ElemTypeID type = e->rec.header.typeID;
    if ((mask & APIMemoMask_Polygon) != 0 && (type == API_SlabID || type == API_RoofID) &&
        !e->geometry.points.empty()) {
        // The outline, then a slab's holes, 1-based, each contour closed by repeating its
        // first vertex.
        std::vector<const std::vector<std::array<double, 2>>*> contours = {&e->geometry.points};
        if (type == API_SlabID)
            for (const auto& h : e->slabHoles)
                contours.push_back(&h);
        // total includes the closing vertex of each contour and vertices does not: a four-cornered
        // slab with a triangular hole has total 9 and vertices 7.
        size_t total = 0, vertices = 0;
        for (const auto* c : contours) {
            total += c->size() + 1;
            vertices += c->size();
        }
        // Each list gets one extra entry, because index 0 is not a vertex or a contour end.
        memo->coords = BMAllocateHandle(GSSize((total + 1) * sizeof(API_Coord)), 0, 0);
        memo->pends = BMAllocateHandle(GSSize((contours.size() + 1) * sizeof(int32_t)), 0, 0);
        memo->vertexIDs = BMAllocateHandle(GSSize((total + 1) * sizeof(uint32_t)), 0, 0);
        // The three are tested together, and disposing frees whichever of them were allocated.
        if (memo->coords == nullptr || memo->pends == nullptr || memo->vertexIDs == nullptr) {
            Host_ACAPI_DisposeElemMemoHdls(memo);
            return APIERR_MEMFULL;
        }
        auto* c = reinterpret_cast<API_Coord*>(*memo->coords);
        auto* ids = reinterpret_cast<uint32_t*>(*memo->vertexIDs);
        auto* ends = reinterpret_cast<int32_t*>(*memo->pends);
        c[0] = {0, 0};
        // Entry 0 holds the number of distinct vertices, which is also the highest ID given out
        // below.
        ids[0] = uint32_t(vertices);
        // With a 0 in front, contour k covers the coordinates from ends[k - 1] + 1 to ends[k], the
        // first contour included.
        ends[0] = 0;
        size_t at = 1;
        uint32_t id = 1;
        for (size_t k = 0; k < contours.size(); ++k) {
            const size_t first = at;
            const uint32_t firstId = id;
            for (const auto& p : *contours[k]) {
                c[at] = {p[0], p[1]};
                ids[at++] = id++;
            }
            // The closing vertex repeats the position and the ID of the contour's first one and
            // uses up no new ID. The slab with the triangular hole gets the IDs 1 2 3 4 1 5 6 7 5
            // and the ends 0 5 9.
            c[at] = c[first];
            ids[at++] = firstId;
            ends[k + 1] = int32_t(at - 1);
        }
    }
    if ((mask & APIMemoMask_SectionMainCoords) != 0 &&
        (type == API_CutPlaneID || type == API_ElevationID || type == API_InteriorElevationID) &&
        !e->geometry.points.empty()) {
        // The main line is the section's reference points, 0-based.
        const size_t n = e->geometry.points.size();
        memo->coords = BMAllocateHandle(GSSize(n * sizeof(API_Coord)), 0, 0);
        if (memo->coords == nullptr) {
            Host_ACAPI_DisposeElemMemoHdls(memo);
            return APIERR_MEMFULL;
        }
        auto* c = reinterpret_cast<API_Coord*>(*memo->coords);
        for (size_t i = 0; i < n; ++i)
            c[i] = {e->geometry.points[i][0], e->geometry.points[i][1]};
    }
    if ((mask & APIMemoMask_Polygon) != 0 && (type == API_PolyLineID || type == API_HatchID) &&
        e->polyCoords.size() > 1) {
        // Polylines and fills keep their memo polygon as it was given.
        auto copy = [](const auto& v) {
            // sizeof does not evaluate v[0], so this is valid for an empty list too.
            GSHandle h = BMAllocateHandle(GSSize(v.size() * sizeof(v[0])), 0, 0);
            if (h != nullptr && !v.empty())
                std::memcpy(*h, v.data(), v.size() * sizeof(v[0]));
            return h;
        };
        memo->coords = copy(e->polyCoords);
        memo->pends = copy(e->polyEnds);
        // A polygon without arcs leaves parcs null, so the test below counts a null parcs as a
        // failure only when there were arcs to copy.
        if (!e->polyArcs.empty())
            memo->parcs = copy(e->polyArcs);
        if (memo->coords == nullptr || memo->pends == nullptr || (!e->polyArcs.empty() && memo->parcs == nullptr)) {
            Host_ACAPI_DisposeElemMemoHdls(memo);
            return APIERR_MEMFULL;
        }
    }
    if (type == API_WallID && (mask & (APIMemoMask_WallWindows | APIMemoMask_WallDoors)) != 0) {
        // An opening names its wall as owner, so the wall's openings are found by going through
        // all elements. One pass serves both masks, and each list is handed out only if its own
        // bit was set.
        std::vector<API_Guid> windows, doors;
        for (const auto& o : app.AllElements()) {
            if (o.deleted)
                continue;
            if (o.rec.header.typeID == API_WindowID && o.rec.window.owner == *guid)
                windows.push_back(o.rec.header.guid);
            if (o.rec.header.typeID == API_DoorID && o.rec.door.owner == *guid)
                doors.push_back(o.rec.header.guid);
        }
        if ((mask & APIMemoMask_WallWindows) != 0) {
            memo->wallWindows = AllocateCopy(windows);
            // The count follows the pointer, so it is never above zero beside a null array.
            memo->nWallWindows = memo->wallWindows != nullptr ? int32_t(windows.size()) : 0;
        }
        if ((mask & APIMemoMask_WallDoors) != 0) {
            memo->wallDoors = AllocateCopy(doors);
            memo->nWallDoors = memo->wallDoors != nullptr ? int32_t(doors.size()) : 0;
        }
    }
    if ((mask & APIMemoMask_Profile) != 0 && type == API_BeamID) {
        // A beam without a profile drawing leaves the handle null, and that is not an error.
        if (const std::string* drawing = hostapp::BeamProfileDrawing(e->rec.beam)) {
            memo->profileDrawing = BMAllocateHandle(GSSize(drawing->size()), 0, 0);
            if (memo->profileDrawing == nullptr) {
                Host_ACAPI_DisposeElemMemoHdls(memo);
                return APIERR_MEMFULL;
            }
            // The bytes are copied without a terminating zero, so a reader has to take the length
            // from the handle.
            std::memcpy(*memo->profileDrawing, drawing->data(), drawing->size());
        }
    }
    GSErrCode err = hostapp::FillParamMemoParts(*e, *memo, mask);
    // A failure in the parameter parts also releases the polygon, opening and profile data filled
    // before, so an error from here leaves the caller nothing to free.
    if (err != NoError)
        Host_ACAPI_DisposeElemMemoHdls(memo);
    return err;
}

// Works on a partly filled memo as well, which the failure paths of Host_ACAPI_Element_GetMemo
// rely on. The memo must have been cleared or filled before, since its members are taken as they
// are.
GSErrCode Host_ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo)
{
    if (memo == nullptr)
        return APIERR_BADPARS;
    hostapp::DisposeParamMemoParts(*memo);
    BMKillHandle(&memo->coords);
    BMKillHandle(&memo->pends);
    BMKillHandle(&memo->parcs);
    BMKillHandle(&memo->vertexIDs);
    BMKillHandle(&memo->profileDrawing);
    // The opening lists are plain pointers and not handles, so they are freed through copies of
    // type GSPtr. The calls see only the copies, which is why the members are set to null by hand
    // afterwards.
    GSPtr w = reinterpret_cast<GSPtr>(memo->wallWindows), d = reinterpret_cast<GSPtr>(memo->wallDoors);
    BMKillPtr(&w);
    BMKillPtr(&d);
    memo->wallWindows = memo->wallDoors = nullptr;
    memo->nWallWindows = memo->nWallDoors = 0;
    return NoError;
}

GSErrCode Host_ACAPI_DisposeWallRelationHdls(API_WallRelation* relation)
{
    if (relation == nullptr)
        return APIERR_BADPARS;
    for (API_WallPart*** h : {&relation->conBeg, &relation->conEnd, &relation->conRef, &relation->conOnRef,
                              &relation->conCross})
        BMKillHandle(reinterpret_cast<GSHandle*>(h));
    // This has to come after the handles are freed, since it wipes the pointers to them along with
    // everything else in the relation.
    std::memset(static_cast<void*>(relation), 0, sizeof *relation);
    return NoError;
}

GSErrCode Host_ACAPI_Element_AttachObserver(const API_Elem_Head* head, int32_t)
{
    if (head == nullptr)
        return APIERR_BADPARS;
    // Only an element FindElement returns can be observed. The second argument has no name and no
    // effect.
    if (Application::View().FindElement(head->guid) == nullptr)
        return APIERR_BADID;
    hostapp::HostEdits::Get().AttachObserver(head->guid);
    return NoError;
}

GSErrCode Host_ACAPI_Element_Decompose(const API_Elem_Head* head, API_ElementDecomposerInterface* decomposer)
{
    if (head == nullptr || decomposer == nullptr)
        return APIERR_BADPARS;
    const ElementRec* e = Application::View().FindElement(head->guid);
    if (e == nullptr)
        return APIERR_BADID;
    // Roofs are the only type taken apart here; other elements are refused as bad parameters.
    if (e->rec.header.typeID != API_RoofID)
        return APIERR_BADPARS;
    const API_RoofType& roof = e->rec.roof;
    // A single-plane roof is its own only part, so its record is handed over unchanged and the
    // decomposer's answer is returned directly.
    if (roof.roofClass == API_PlaneRoofID)
        return decomposer->GeneratePartElement(head->guid, e->rec);
    // Each plane of a multi-plane roof is a plane roof over the roof's outline, pivoting on
    // its own edge.
    for (int32_t i = 0; i < roof.polyRoof.planeCount && i < kApiMaxRoofPlanes; ++i) {
        API_Element part{};
        // The part keeps the whole roof's header, GUID included, so the parts cannot be told apart
        // by their GUIDs. Fields not set below stay zero.
        part.header = e->rec.header;
        part.roof.roofClass = API_PlaneRoofID;
        part.roof.planeRoof.baseLine[0] = roof.polyRoof.pivotBeg[i];
        part.roof.planeRoof.baseLine[1] = roof.polyRoof.pivotEnd[i];
        // The angle is the plane's own, while the level and thickness that follow are shared by
        // all planes of the roof.
        part.roof.planeRoof.angle = roof.polyRoof.planeAngles[i];
        part.roof.planeRoof.levelHeight = roof.polyRoof.levelHeight;
        part.roof.planeRoof.thickness = roof.polyRoof.thickness;
        part.roof.planeRoof.posSign = true;
        // The first error from the decomposer ends the loop and goes back to the caller, and the
        // remaining planes are not generated.
        if (GSErrCode err = decomposer->GeneratePartElement(head->guid, part))
            return err;
    }
    return NoError;
}
