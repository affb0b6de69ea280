// Element memos: the host's answer to GetMemo and its disposal. The parameter parts come
// from ParamMemo.cpp; the polygon part is a slab's outline.
#include <cstring>

#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "ParamMemo.h"

using hostapp::Application;
using hostapp::ElementRec;

namespace {

// A slab's outline as one closed contour.
GSErrCode PolygonToMemo(const ElementRec& e, API_ElementMemo& memo)
{
    const auto& pts = e.geometry.points;
    // Having no outline is not an error: the handles stay null and the other memo parts can still
    // be filled.
    if (e.rec.header.typeID != API_SlabID || pts.size() < 3)
        return NoError;
    const size_t n = pts.size();
    // Entry 0 is a filler and the first point is repeated at the end, hence n + 2. Four points
    // take 6 entries, with the corners at 1 to 4 and the closing point at 5.
    memo.coords = BMAllocateHandle(GSSize((n + 2) * sizeof(API_Coord)), 0, 0);
    memo.pends = BMAllocateHandle(GSSize(2 * sizeof(int32_t)), 0, 0);
    memo.vertexIDs = BMAllocateHandle(GSSize((n + 2) * sizeof(uint32_t)), 0, 0);
    // Handles already allocated stay in the memo; GetMemo disposes of them on any error.
    if (memo.coords == nullptr || memo.pends == nullptr || memo.vertexIDs == nullptr)
        return APIERR_MEMFULL;
    auto* c = reinterpret_cast<API_Coord*>(*memo.coords);
    auto* ids = reinterpret_cast<uint32_t*>(*memo.vertexIDs);
    c[0] = API_Coord{0.0, 0.0};
    ids[0] = uint32_t(n);
    for (size_t i = 0; i < n; ++i) {
        c[i + 1] = API_Coord{pts[i][0], pts[i][1]};
        ids[i + 1] = uint32_t(i + 1);
    }
    c[n + 1] = c[1];
    // The closing point is the first vertex again, so it shares its ID.
    ids[n + 1] = 1;
    auto* ends = reinterpret_cast<int32_t*>(*memo.pends);
    ends[0] = 0;
    // Index of the contour's closing point: 5 for four corners.
    ends[1] = int32_t(n + 1);
    return NoError;
}

}  // namespace

GSErrCode Host_ACAPI_Element_GetMemo(const API_Guid* guid, API_ElementMemo* memo, uint64_t mask)
{
    if (guid == nullptr || memo == nullptr)
        return APIERR_BADPARS;
    // Zeroed before any lookup, so error returns leave null handles. Handles still held from an
    // earlier call would be lost, so dispose of them first.
    std::memset(static_cast<void*>(memo), 0, sizeof *memo);
    ElementRec* e = Application::Get().FindAnyElement(*guid);
    if (e == nullptr)
        return APIERR_BADID;
    if (e->deleted)
        return APIERR_DELETED;
    GSErrCode err = NoError;
    if ((mask & APIMemoMask_Polygon) != 0)
        err = PolygonToMemo(*e, *memo);
    if (err == NoError)
        err = hostapp::FillParamMemoParts(*e, *memo, mask);
    if (err != NoError)
        Host_ACAPI_DisposeElemMemoHdls(memo);
    return err;
}

GSErrCode Host_ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo)
{
    if (memo == nullptr)
        return APIERR_BADPARS;
    hostapp::DisposeParamMemoParts(*memo);
    BMKillHandle(&memo->coords);
    BMKillHandle(&memo->pends);
    BMKillHandle(&memo->parcs);
    BMKillHandle(&memo->vertexIDs);
    // Leaves no stale handle behind; the memo structure itself stays the caller's.
    std::memset(static_cast<void*>(memo), 0, sizeof *memo);
    return NoError;
}
