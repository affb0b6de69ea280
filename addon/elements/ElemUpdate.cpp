#include "elements/ElemUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "elements/Elem.h"
#include "elements/ElemContinuous.h"
#include "elements/ElemGeo.h"
#include "elements/ElemPlanks.h"
#include "pieces/ElemToPlank.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/WallHelpers.h"

namespace {

// cos of one degree: walls and layers this close to parallel count as parallel.
constexpr double kParallelCos = 0.9998476951563913;
// Bodies this close count as touching.
constexpr double kTouchTol = 0.001;
constexpr double kUpdateBridge = 4e-4;

// A range along one axis of the layer, widened by what it takes in.
struct AxisRange {
    double lo = 1e300, hi = -1e300;
    void Take(double x)
    {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    bool Meets(const AxisRange& o) const { return lo <= o.hi + kTouchTol && o.lo <= hi + kTouchTol; }
};

// Whether the wall's body meets the layer object's body (the outline taken through the layer's thickness along its
// normal), both seen in the layer's own axes: along the layer, up it and across it. For a wall parallel to the layer
// these ranges are the bodies' own, wherever the two stand in the plan.
bool WallMeetsLayer(const API_Element& elem, const CWoxElemOutline& outline, double thickness)
{
    AxisRange u, v, w;
    for (const PolyShape& p : outline.polys.items)
        for (const PolyVertex& pv : p.vertices) {
            if ((pv.flags & PV_ENDMARK) != 0)
                break;
            u.Take(pv.x);
            v.Take(pv.y);
        }
    w.Take(0.0);
    w.Take(thickness);
    const API_WallType& wall = elem.wall;
    API_Coord pts[4];
    WallFacePointsAtDist(0.0, &pts[0], &pts[1], wall);
    const double length = std::hypot(wall.endC.x - wall.begC.x, wall.endC.y - wall.begC.y);
    WallFacePointsAtDist(length, &pts[2], &pts[3], wall);
    const double zMin = wall.bottomOffset + ElemStoryLevel(elem.header.floorInd);
    AxisRange wu, wv, ww;
    for (const API_Coord& p : pts)
        for (double z : {zMin, zMin + wall.height}) {
            const Vector3D d = Vector3D(p.x, p.y, z) - outline.origin;
            wu.Take(d.Dot(outline.xAxis));
            wv.Take(d.Dot(outline.yAxis));
            ww.Take(d.Dot(outline.normal));
        }
    return u.Meets(wu) && v.Meets(wv) && w.Meets(ww);
}

// The openings of the polygons: notches through a box side closed first, then the holes.
void OpeningsOf(const PolyShapeList& polys, PolyShapeList& out)
{
    for (const PolyShape& p : polys.items) {
        PolyShape copy(p);
        PolyShapePtrList holes;
        copy.GetHolesClosingNotches(holes);
        for (PolyShape* h : holes.items)
            out.items.push_back(*h);
    }
}

bool HasVertexStrictlyInside(const PolyShape& opening, const PolyShapeList& polys)
{
    for (const PolyVertex& v : opening.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        for (const PolyShape& p : polys.items)
            if (p.ContainsPoint(v.x, v.y, false))
                return true;
    }
    return false;
}

void BridgeContinuous(CWoxElem& layer, PolyShapeList& polys)
{
    if (layer.Settings().continuous == 0 || polys.Size() != 1)
        return;
    PolyShape& p = polys.items.front();
    BridgeAtHeight(p, p.Box().yMin, kUpdateBridge);
    BridgeAtHeight(p, p.Box().yMax, -kUpdateBridge);
}

// Twice the width of the layer's first own stud ("vertical*" group), 0.1 without one.
double StudMargin(CWoxElem& layer)
{
    CWoxElemPlanks* planks = layer.Planks();
    if (planks == nullptr)
        return 0.1;
    for (const auto& entry : planks->Entries()) {
        if ((entry->link.flags & kPlankLinkNotOwn) != 0 || entry->plank == nullptr)
            continue;
        if (!WildcardMatch("vertical*", entry->groupText.c_str()))
            continue;
        double width = 0.0;
        if (!entry->plank->GetParams().GetNum("iWidth", width) || width == 0.0) {
            if (auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(entry->plank))
                width = plank->GetWidth();
        }
        return 2.0 * width;
    }
    return 0.1;
}

}  // namespace

std::set<API_Guid>& CollectLayerWalls(CWoxElem& layer, std::set<API_Guid>& walls)
{
    if (!layer.Sources().empty()) {
        walls.insert(layer.Sources().begin(), layer.Sources().end());
        return walls;
    }
    const CWoxElemOutline& outline = layer.Outline();
    double thickness = 0.0;
    layer.Params().GetNum("iThickness", thickness);
    vx::CElemListHolder list(true);
    list.CollectByTypeInPlan(API_WallID, APIFilt_OnVisLayer, true);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem;
        std::memset(&elem, 0, sizeof elem);
        elem.header.guid = list.GetElemPtr(i)->guid;
        if (ACAPI_Element_Get(&elem) != NoError || elem.header.typeID != API_WallID)
            continue;
        double ux = 0, uy = 0;
        if (Normalize2D(elem.wall.endC.x - elem.wall.begC.x, elem.wall.endC.y - elem.wall.begC.y, ux, uy) <= 0.0)
            continue;
        if (std::fabs(ux * outline.xAxis.x + uy * outline.xAxis.y) < kParallelCos)
            continue;
        if (WallMeetsLayer(elem, outline, thickness))
            walls.insert(elem.header.guid);
    }
    return walls;
}

bool CWoxElem::UpdateFromSourceWalls(int32_t mode, ElemChangeRecord& change)
{
    // 1.
    change.regions.items.clear();
    change.mode = mode;
    // The set that the planks of the change regions are made in: the planks it makes are new pieces.
    if (Planks() == nullptr)
        LoadPlanks(true, false);

    // 2. The source walls.
    std::set<API_Guid> walls;
    CollectLayerWalls(*this, walls);
    if (walls.empty()) {
        WoxSettings().LogElemMessage(&Guid(), "Could not find source walls - make sure those are on visible layer.");
        return false;
    }

    // 3. The openings of the outline as it is.
    PolyShapeList oldOpenings;
    OpeningsOf(raw_.polys, oldOpenings);

    // 4. The walls as they are now, cut in the layer's plane, and their openings.
    PolyShapeList geometry;
    const ElemGeoReference reference{raw_.plane, raw_.origin, raw_.yAxis};
    for (const API_Guid& guid : walls) {
        API_Element wall;
        std::memset(&wall, 0, sizeof wall);
        wall.header.guid = guid;
        if (ACAPI_Element_Get(&wall) != NoError || wall.header.typeID != API_WallID)
            continue;
        ElemGeoResult geo;
        CalcElemGeo(settings_, wall, WoxSettings().GetCurOpEnv(), geo, &reference);
        for (PolyShape& p : geo.polys.items)
            geometry.items.push_back(std::move(p));
    }
    JoinAlongBottomTop(geometry, false);
    BridgeContinuous(*this, geometry);
    PolyShapeList newOpenings;
    OpeningsOf(geometry, newOpenings);

    // 5. Old openings that are wall again.
    for (auto it = oldOpenings.items.begin(); it != oldOpenings.items.end();) {
        if (HasVertexStrictlyInside(*it, geometry))
            ++it;
        else
            it = oldOpenings.items.erase(it);
    }
    // 6.
    if (oldOpenings.items.empty() && newOpenings.items.empty())
        return false;

    // 7. The old openings filled; new openings outside the outline dropped.
    PolyShapeList result = raw_.polys;
    for (const PolyShape& o : oldOpenings.items)
        result.AddMerged(o);
    for (auto it = newOpenings.items.begin(); it != newOpenings.items.end();) {
        bool overlaps = false;
        for (const PolyShape& p : result.items)
            overlaps = overlaps || p.Overlaps(*it);
        if (overlaps)
            ++it;
        else
            it = newOpenings.items.erase(it);
    }

    // 8. The same openings as before.
    auto sameAreaIn = [](const PolyShape& o, const PolyShapeList& list) {
        for (const PolyShape& n : list.items)
            if (o.IsSameArea(n))
                return true;
        return false;
    };
    if (!oldOpenings.items.empty() && oldOpenings.Size() == newOpenings.Size()) {
        bool allSame = true;
        for (const PolyShape& o : oldOpenings.items)
            allSame = allSame && sameAreaIn(o, newOpenings);
        if (allSame)
            return false;
    }

    // 9. The new openings cut.
    result.SubtractList(newOpenings);
    JoinAlongBottomTop(result, true);
    BridgeContinuous(*this, result);

    // 10. Where planks are made anew.
    const double d = StudMargin(*this);
    auto addRegion = [&](const PolyShape& opening) {
        const Box2DData& b = opening.Box();
        PolyShape rect;
        rect.SetRect(b.xMin - d, b.yMin - d, b.xMax + d, b.yMax + d);
        change.regions.AddMerged(rect);
    };
    PolyShapeList remaining = newOpenings;
    for (const PolyShape& o : oldOpenings.items) {
        auto same = std::find_if(remaining.items.begin(), remaining.items.end(),
                                 [&](const PolyShape& n) { return o.IsSameArea(n); });
        if (same != remaining.items.end())
            remaining.items.erase(same);
        else
            addRegion(o);
    }
    for (const PolyShape& n : remaining.items)
        addRegion(n);
    for (PolyShape& region : change.regions.items)
        raw_.RotateByRotY(*this, &region);

    // 11.
    PolyShapeList a = result, b = raw_.polys;
    a.SubtractList(raw_.polys);
    b.SubtractList(result);
    double areaA = 0, areaB = 0, second = 0;
    a.GetAreas(areaA, second);
    b.GetAreas(areaB, second);
    if (std::fabs(areaA) < 1e-8 && std::fabs(areaB) < 1e-8)
        return false;
    raw_.polys = std::move(result);
    ClearRotatedOutline();
    return true;
}
