// Element layers laid out from host source elements: the outline from several sources cut or extended to the element's
// levels, and every layer of an element built from given sources.

#include <cmath>
#include <cstring>

#include "elements/Elem.h"
#include "elements/ElemContinuous.h"
#include "elements/ElemFromLines.h"
#include "elements/ElemGeo.h"
#include "elements/ElemOutline.h"
#include "elements/ElemParent.h"
#include "elements/ElemSettings.h"
#include "pieces/OpEnv.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"

namespace {

// Strips that keep a continuous outline one polygon at its bottom and top.
constexpr double kSourceBridge = 4e-4;

PolyShapeList OneRect(double x1, double y1, double x2, double y2)
{
    PolyShapeList list;
    list.items.emplace_back();
    list.items.back().SetRect(x1, y1, x2, y2);
    return list;
}

// Every polygon of a copy cut or extended to the directed line; false (the polygons left as they were) when that fails
// for one of them.
bool EndAtLine(PolyShapeList& polys, const Point2D& a, const Point2D& b)
{
    Line2D line;
    line.Set(a, b);
    PolyShapeList copy = polys;
    for (PolyShape& p : copy.items)
        if (!p.CutOrExtendToLine(line, nullptr))
            return false;
    polys = std::move(copy);
    return true;
}

}  // namespace

void CWoxElemOutline::SetFromSources(const CWoxElemSettings& settings, const std::vector<API_Guid>& sources,
                                     const CWoxElemSettings& layerSettings)
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    // 1., 2. The first source places the plane, the others are cut in it and merged.
    polys.items.clear();
    bool first = true;
    for (const API_Guid& guid : sources) {
        API_Element elem;
        GetElemOfTypeX(API_ZombieElemID, guid, &elem);
        ElemGeoResult geo;
        if (first) {
            CalcElemGeo(settings, elem, env, geo);
            polys = std::move(geo.polys);
            plane = geo.plane;
            origin = geo.origin;
            xAxis = geo.xAxis;
            yAxis = geo.yAxis;
            normal = geo.normal;
            first = false;
            continue;
        }
        const ElemGeoReference reference{plane, origin, yAxis};
        CalcElemGeo(settings, elem, env, geo, &reference);
        // Only the planes' directions count: the further plane is moved onto the outline's, taken with the outline's
        // offset for the same normal and its opposite for the opposite normal (else a wall drawn the other way would
        // count as parallel only in a plane through the project origin).
        geo.plane.d = CompareDir3D(PlaneNormal(plane), PlaneNormal(geo.plane), 0.001) < 0 ? -plane.d : plane.d;
        if (CompareTo(plane, geo.plane, 0.001) == 0)
            ThrowAcadErrorElem(APIERR_GENERAL, guid, "Elements do not form parallel surface.");
        for (const PolyShape& p : geo.polys.items)
            polys.AddMerged(p);
    }
    // 3.
    Normalize();

    // 4., 5. The levels, on a layer that rises by more than a degree.
    const double rise = std::atan2(yAxis.z, std::hypot(yAxis.x, yAxis.y));
    if (rise > M_PI / 180.0) {
        Box2DData box;
        polys.GetBounds(box);
        const double sine = std::sin(rise);
        bool changed = false;
        if (settings.bottomSet != 0) {
            const double v = (settings.bottomLevel - origin.z) / sine + box.yMin;
            if (box.yMin > v - 1e-4) {
                if (EndAtLine(polys, {0, v}, {1, v}))
                    changed = true;
                else
                    LogPrintf("%s\n", "Extending element bottom level failed (polygon operation) - edit manually");
            } else {
                polys.SubtractList(OneRect(box.xMin, box.yMin - 1, box.xMax + 1, v));
                changed = true;
            }
        }
        if (settings.topSet != 0) {
            const double v = (settings.topLevel - origin.z) / sine + box.yMin;
            if (box.yMax >= v + 1e-4) {
                polys.SubtractList(OneRect(box.xMin, v, box.xMax + 1, box.yMax + 1));
                changed = true;
            } else if (EndAtLine(polys, {1, v}, {0, v})) {
                changed = true;
            } else {
                LogPrintf("%s\n", "Extending element top level failed (polygon operation) - edit manually");
            }
        }
        if (changed)
            Normalize();
    }

    // 6. The element tool's marquee, dropped onto the plane.
    if (env != nullptr) {
        const PolyShape& limit = env->GetRoot()->GetElemOpEnvData().limitPlan;
        if (!limit.vertices.empty()) {
            PolyShapeList clip;
            clip.items.push_back(limit);
            if (ProjectPlanPoly(clip.items.front()))
                polys.IntersectWithList(clip);
        }
    }

    // 7., 8.
    JoinAlongBottomTop(polys, true);
    if (layerSettings.continuous != 0 && polys.Size() == 1) {
        PolyShape& p = polys.items.front();
        BridgeAtHeight(p, p.Box().yMin, kSourceBridge);
        BridgeAtHeight(p, p.Box().yMax, -kSourceBridge);
    }
}

void CWoxElemParent::SetFromSources(const std::vector<API_Guid>& sources)
{
    for (std::unique_ptr<CWoxElem>& layer : layers_) {
        // 1.
        const CWoxElemSettings settings = layer->Settings();
        layer->Outline().SetFromSources(settings, sources, layer->Settings());
        // 2.
        layer->ClearRotatedOutline();
        layer->SetCutPlane(layer->Settings().planCut, true);
        // 3.
        const size_t count = layer->Outline().polys.Size();
        if (count != 1)
            ThrowAcadErrorElem(APIERR_GENERAL, sources.empty() ? APINULLGuid : sources.front(),
                               "Source element polygons are split or empty (%d pcs)", int(count));
        // 4.
        layer->Sources().insert(sources.begin(), sources.end());
    }
}

void CWoxElemParent::SetFromLine(const Point2D& p1, const Point2D& p2, CWoxElemFromLinesCollect& walls)
{
    for (std::unique_ptr<CWoxElem>& layer : layers_) {
        std::vector<API_Guid> found;
        CollectWallsOnLine(walls, p1, p2, nullptr, &found);
        if (!found.empty()) {
            layer->Outline().SetFromSources(layer->Settings(), found, layer->Settings());
            layer->Sources().insert(found.begin(), found.end());
        }
        layer->ClearRotatedOutline();
        layer->Outline().SetFromLine(layer->Settings(), p1, p2, layer->Settings().tilt);
        layer->SetCutPlane(layer->Settings().planCut, true);
    }
}

bool CWoxElemParent::GetZRange(double& bottom, double& top)
{
    CWoxElem* master = GetMasterElem();
    if (master == nullptr)
        return false;
    master->GetRotatedOutline().GetZRange(bottom, top);
    return true;
}
