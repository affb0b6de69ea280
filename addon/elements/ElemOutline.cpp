/*
 * Keeps a layer's flat outline in step with the world frame that carries it: when the frame is
 * moved, turned or mirrored, the polygons are rewritten in the new local coordinates.
 * SetFromParams and SetSinglePoly fill the outline, RotateBy and Flip change it, and GetBox3D
 * reads it back in world coordinates. They share Normalize, which brings the polygons' box to
 * local (0, 0). ToWorld depends on the current origin and axes, so the order in which these are
 * replaced matters throughout.
 */
#include "elements/ElemOutline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ApiErrors.h"
#include "elements/Elem.h"
#include "pieces/ElemToPlank.h"
#include "shell/Messages.h"
#include "shell/host/ParamHandler.h"

namespace {

constexpr double kElemOutlinePi = 3.14159265358979323846;

// v turned about the unit axis by the angle, right-handed.
Vector3D TurnAboutAxis(const Vector3D& v, const Vector3D& axis, double angle)
{
    // Rodrigues' rotation formula, which holds only for an axis of length 1. With the axis (1, 0,
    // 0) and the angle -pi/2 the vector (0, 1, 0) becomes (0, 0, -1).
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + axis.Cross(v) * s + axis * (axis.Dot(v) * (1.0 - c));
}

Vector3D UnitCross(const Vector3D& a, const Vector3D& b)
{
    Vector3D out;
    a.Cross(b, out, true);
    return out;
}

// Applies the map to every vertex and arc centre of the polygon and finishes it again.
template <typename Map>
bool MapVertices(PolyShape& polygon, Map map)
{
    // Arc centres go through the same map as the points, but arc angles and direction do not. A
    // caller that turns or mirrors has to change those first, because the polygon is rebuilt from
    // its vertices below.
    for (PolyVertex& v : polygon.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        map(v.x, v.y);
        if (v.flags & PV_ARC)
            map(v.cx, v.cy);
    }
    polygon.BuildPolyExt(&polygon.vertices);
    return polygon.MakeRegular(nullptr, true);
}

}  // namespace

void CWoxElemOutline::SetPlacement(double width, double height)
{
    placement.Clear();
    placement.SetAxes(plane, xAxis, yAxis, origin);
    placement.width = width;
    placement.height = height;
}

// A box from (2, 1) to (5, 4) moves the origin by 2 along X and 1 along Y and the polygons by (-2,
// -1), so the vertices keep their world positions and the placement becomes 3 by 3.
void CWoxElemOutline::Normalize()
{
    // 1.
    Box2DData box;
    polys.GetBounds(box);
    // 2.
    SetPlacement(1.0, 1.0);
    Vector3D corner;
    placement.ToWorld(box.xMin, box.yMin, corner);
    origin = corner;
    // 3.
    if (box.xMin != 0.0 || box.yMin != 0.0)
        for (PolyShape& p : polys.items) {
            p.Move(-box.xMin, -box.yMin);
            p.BuildPolyExt(&p.vertices);
            p.MakeRegular(nullptr, true);
        }
    // 4.
    SetPlacement(box.xMax - box.xMin, box.yMax - box.yMin);
}

void CWoxElemOutline::SetFromParams(const API_Element& elem, vx::CParamHandler& params)
{
    // 1., 2.
    const API_ObjectType& object = elem.object;
    origin = {object.pos.x, object.pos.y, ElemStoryLevel(elem.header.floorInd) + object.level};
    const double a = object.angle;
    xAxis = {std::cos(a), std::sin(a), 0.0};
    normal = {-std::sin(a), std::cos(a), 0.0};
    // 3. The tilt turns the plane about X: pi/2 stands it up, 0 lays it flat.
    double tilt = kElemOutlinePi / 2;
    params.GetNum("iTiltAngle", tilt);
    // At pi/2 nothing turns and the Y axis below points up. At 0 the normal turns by -pi/2 and
    // points straight down, which makes X cross normal a horizontal Y axis.
    normal = TurnAboutAxis(normal, xAxis, tilt - kElemOutlinePi / 2);
    // 4.
    plane = MakePlane(origin, normal);
    yAxis = UnitCross(xAxis, normal);
    // 5. Rows (x, y, flag); a negative flag closes the contour after its point.
    polys.items.clear();
    polys.items.emplace_back();
    PolyShape& polygon = polys.items.back();
    vx::CParamNumArray table;
    if (params.GetArray("iPolygon", table)) {
        const int32_t columns = table.ColCount();
        for (int32_t r = 0; r < table.RowCount(); ++r) {
            // A table of one column gives points with y = 0, and one of two columns closes no
            // contour here.
            polygon.AddVertex(table.GetCell(r, 0), columns > 1 ? table.GetCell(r, 1) : 0.0);
            if (columns > 2 && table.GetCell(r, 2) < 0.0)
                polygon.CloseContour();
        }
    }
    // 6.
    if (!polygon.Finish())
        ThrowAcadErrorElem(APIERR_GENERAL, elem.header.guid, "polygon err code=%d/%d", int(polygon.status),
                           int(polygon.hostError));
    // 7.
    Normalize();
}

void CWoxElemOutline::SetSinglePoly(const PolyShape& polygon)
{
    // The list is emptied before the copy is made, so the argument must not be a polygon of this
    // same list.
    polys.items.clear();
    polys.items.push_back(polygon);
    Normalize();
}

void CWoxElemOutline::RotateByRotY(CWoxElem& layer, PolyShape* single) { RotateBy(layer.GetRotY(), single); }

// For a 4 by 2 outline and an angle of pi/2 the corner (4, 0) becomes (0, -4). The minima are 0
// and -4, so that corner ends at (0, 0), the origin moves to the old local (4, 0) and the outline
// measures 2 by 4.
void CWoxElemOutline::RotateBy(double b, PolyShape* single)
{
    // 2. The new axes in old local coordinates.
    const double c = std::cos(b), s = std::sin(b);
    auto along = [&](double& x, double& y) {
        const double u = x * c + y * s, v = -x * s + y * c;
        x = u;
        y = v;
    };
    // 3. The extent of the outer contours in the new axes.
    double uMin = 1e300, vMin = 1e300;
    auto extend = [&](const PolyShape& p) {
        for (const PolyVertex& v : p.vertices) {
            if (v.flags & PV_ENDMARK)
                break;
            double x = v.x, y = v.y;
            along(x, y);
            uMin = std::min(uMin, x);
            vMin = std::min(vMin, y);
            // Holes lie inside the outer contour and cannot lower the minima.
            if (v.flags & PV_CONTOUREND)
                break;
        }
    };
    // A single polygon (a change region) is measured from the outline's corner, so that it
    // lands in the turned outline's coordinates.
    for (const PolyShape& p : polys.items)
        extend(p);
    // Without any vertex the start values would throw the origin out to 1e300.
    if (uMin > 1e299)
        uMin = vMin = 0.0;
    // 4. Coordinates along the new axes from the extent's corner; arcs turn with them.
    auto map = [&](double& x, double& y) {
        along(x, y);
        x -= uMin;
        y -= vMin;
    };
    auto turn = [&](PolyShape& p) {
        for (PolyVertex& v : p.vertices)
            if (!(v.flags & PV_ENDMARK) && (v.flags & PV_ARC)) {
                // Arc angles count from the X axis, so they shrink by the angle the axis advances.
                v.begAng -= b;
                v.endAng -= b;
            }
        MapVertices(p, map);
    };
    if (single != nullptr) {
        turn(*single);
        return;
    }
    // Both new axes are computed from the old pair before either is replaced, and ToWorld on the
    // next line still needs the old pair as well.
    const Vector3D newX = xAxis * c + yAxis * s, newY = yAxis * c - xAxis * s;
    origin = ToWorld(uMin * c - vMin * s, uMin * s + vMin * c);
    xAxis = newX;
    yAxis = newY;
    for (PolyShape& p : polys.items)
        turn(p);
    // 5.
    Normalize();
}

void CWoxElemOutline::Flip(bool turnNormal, double shift)
{
    // 1.
    if (shift != 0.0) {
        origin = origin + normal * shift;
        plane = MakePlane(origin, normal);
    }
    // 2.
    Normalize();
    // After Normalize x runs from 0 to w, so the mirrored w - x stays in the same range.
    const double w = placement.width, h = placement.height;
    // 3.
    origin = origin + xAxis * w;
    xAxis = -xAxis;
    if (turnNormal)
        normal = -normal;
    // When the normal turned too, both factors changed sign and the Y axis keeps its direction.
    yAxis = UnitCross(xAxis, normal);
    // 4. A mirrored arc runs from the mirrored angles the other way round.
    for (PolyShape& p : polys.items) {
        for (PolyVertex& v : p.vertices)
            if (!(v.flags & PV_ENDMARK) && (v.flags & PV_ARC)) {
                // An arc from 30 to 90 degrees becomes one from 150 to 90.
                v.begAng = kElemOutlinePi - v.begAng;
                v.endAng = kElemOutlinePi - v.endAng;
                v.flags ^= PV_CLOCKWISE;
            }
        MapVertices(p, [w](double& x, double&) { x = w - x; });
    }
    // 5.
    plane = MakePlane(origin, normal);
    // Mirroring leaves the size alone, so the placement only has to take over the new frame.
    SetPlacement(w, h);
}

const PolyShape& CWoxElemOutline::FrontPolyX() const
{
    if (polys.items.empty())
        throw std::runtime_error("Element has no polygon");
    return polys.items.front();
}

PolyShape& CWoxElemOutline::FrontPolyX()
{
    if (polys.items.empty())
        throw std::runtime_error("Element has no polygon");
    return polys.items.front();
}

API_Box3D CWoxElemOutline::GetBox3D(double thickness) const
{
    API_Box3D box{};
    bool any = false;
    auto take = [&](const Vector3D& p) {
        // The first point seeds the box; starting from zeros would stretch it to the world origin.
        if (!any) {
            box.xMin = box.xMax = p.x;
            box.yMin = box.yMax = p.y;
            box.zMin = box.zMax = p.z;
            any = true;
            return;
        }
        box.xMin = std::min(box.xMin, p.x), box.xMax = std::max(box.xMax, p.x);
        box.yMin = std::min(box.yMin, p.y), box.yMax = std::max(box.yMax, p.y);
        box.zMin = std::min(box.zMin, p.z), box.zMax = std::max(box.zMax, p.z);
    };
    for (const PolyShape& p : polys.items)
        for (const PolyVertex& v : p.vertices) {
            if (v.flags & PV_ENDMARK)
                break;
            const Vector3D w = ToWorld(v.x, v.y);
            take(w);
            // The opposite face; a negative thickness works too, as minimum and maximum are both
            // updated.
            if (thickness != 0.0)
                take(w + normal * thickness);
            if (v.flags & PV_CONTOUREND)
                break;
        }
    return box;
}
