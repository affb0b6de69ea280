/*
 * Gathers layer outline polygons and board faces as records in one shared plane, then hands them
 * to PlaceFlatFills for the interactive pick. The first board sets that plane, else the first
 * layer found. Every polygon is mapped into it, and the origin is moved so that no record's box
 * starts below zero before the pick begins.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "boards/BoardPanel.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentList.h"
#include "elements/ElemParentOps.h"

namespace {

// An interactive pick of the collector runs.
bool gFlatOutlinesPicking = false;

// The plane's axes without its polygon.
void FlatPlaneFrom(const PlanePolygon& source, PlanePolygon& out)
{
    out.Clear();
    out.SetAxes(source.plane, source.XDir(), source.YDir(), source.Origin());
}

// The source polygon in the collection plane's coordinates; false when nothing of it maps.
bool FlatMap(const PlanePolygon& plane, const PlanePolygon& sourcePlane, const PolyShape& polygon, PolyShape& out)
{
    PlanePolygon source;
    FlatPlaneFrom(sourcePlane, source);
    // Assigning through the base replaces just the polygon, so the axes set above stay; the other
    // order would lose it to Clear.
    static_cast<PolyShape&>(source) = polygon;
    return MapPolygonToPlane(plane, source, out, false, true, nullptr, false) && out.HasSize();
}

// Resets the flag when the pick ends by an exception too, otherwise later collections would all be
// refused.
struct FlatPickGuard {
    FlatPickGuard() { gFlatOutlinesPicking = true; }
    ~FlatPickGuard() { gFlatOutlinesPicking = false; }
};

}  // namespace

bool CollectFlatOutlines(CWoxFlatFillCollection& fills, const std::vector<CWoxElemParent*>& parents,
                         const std::vector<CWoxBoardPanel*>& boards, std::vector<API_Guid>& selection)
{
    // 1.
    if (gFlatOutlinesPicking)
        return false;
    // Cleared after the flag check, so a nested call leaves the running pick's records alone.
    fills.records.clear();
    fills.plane.Clear();
    size_t count = boards.size();
    for (CWoxElemParent* p : parents)
        count += p->Layers().size();
    if (count == 0)
        return false;
    bool havePlane = false;
    // 2.
    auto modelFace = [](CWoxBoardPanel* b) -> const PlanePolygon& {
        // A board with a master takes its shape from the master, but keeps its own GUID and ID in
        // the record.
        CWoxBoardPanel* model = b->GetMasterBoard();
        return (model != nullptr ? model : b)->Face();
    };
    if (!boards.empty()) {
        FlatPlaneFrom(modelFace(boards.front()), fills.plane);
        UseFloorPlanAxes(fills);
        havePlane = true;
    }
    // 3.
    if (!havePlane) {
        for (CWoxElemParent* p : parents)
            if (!p->Layers().empty()) {
                FlatPlaneFrom(p->Layers().front()->Outline().placement, fills.plane);
                UseFloorPlanAxes(fills);
                havePlane = true;
                break;
            }
    }
    if (!havePlane)
        return false;
    for (CWoxElemParent* p : parents)
        for (const auto& l : p->Layers())
            for (const PolyShape& polygon : l->Outline().polys.items) {
                CWoxFlatFillRecord r;
                // Each polygon gets its own record, so several can share one layer's GUID.
                if (!FlatMap(fills.plane, l->Outline().placement, polygon, r.polygon))
                    continue;
                r.kind = 0;
                r.sourceGuid = l->Guid();
                r.id = l->GetElemTypeIdText();
                fills.records.push_back(std::move(r));
            }
    // 4.
    for (CWoxBoardPanel* b : boards) {
        const PlanePolygon& face = modelFace(b);
        CWoxFlatFillRecord r;
        if (!FlatMap(fills.plane, face, face, r.polygon))
            continue;
        r.kind = 1;
        r.sourceGuid = b->Guid();
        r.id = b->GetElemId();
        fills.records.push_back(std::move(r));
    }
    // The origin at the smallest x and y of every record (never above 0).
    double minX = 0.0, minY = 0.0;
    for (const CWoxFlatFillRecord& r : fills.records) {
        minX = std::min(minX, r.polygon.Box().xMin);
        minY = std::min(minY, r.polygon.Box().yMin);
    }
    if (minX < 0.0 || minY < 0.0) {
        Vector3D origin;
        // The new origin is computed with the old axes still in place. With a smallest x of -2 and
        // y of 1, minX is -2 and minY stays 0: the origin moves by -2 along X and the polygons by
        // +2, which keeps their place in the world.
        fills.plane.ToWorld(minX, minY, origin);
        fills.plane.SetAxes(fills.plane.plane, fills.plane.XDir(), fills.plane.YDir(), origin);
        for (CWoxFlatFillRecord& r : fills.records)
            r.polygon.Move(-minX, -minY);
    }
    // Layers were counted without their polygons, so nothing may have been mapped.
    if (fills.records.empty())
        return false;
    // 5.
    FlatPickGuard guard;
    return PlaceFlatFills(fills, selection);
}
