/*
 * Turns angles, face coordinates and lines into planes, world points and outlines, and trims or
 * compares such shapes. The functions share no state: results leave through the return value or
 * reference arguments. Clipping works on the caller's polygon in place, one plane after another,
 * so each cut sees only what the earlier ones left.
 */
#include "machining/McGeometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/BottomLine3D.h"
#include "geometry/Vector3D.h"
#include "machining/McBase.h"
#include "machining/McHelpers.h"
#include "pieces/body/PlankBody.h"

void PlaneFromAngles(double a, double b, const Vector3D& point, const Vector3D& u, const Vector3D& v,
                     const Vector3D& axis, PlaneEq& out)
{
    // Both angles count from 90 degrees: with a and b at pi/2 neither turn does anything and the
    // normal is u itself.
    const double first = a - mc::kPi / 2.0;
    const Vector3D turnedU = TurnedAbout(u, axis, first);
    const Vector3D turnedV = TurnedAbout(v, axis, first);
    out = MakePlane(point, TurnedAbout(turnedU, turnedV, -(b - mc::kPi / 2.0)));
}

namespace {

// Whether some vertex of the polygon lies beyond the plane, so that cutting by it takes
// something away (a polygon only touching the plane is not cut).
bool ReachesBeyond(const PlanePolygon& polygon, const PlaneEq& plane)
{
    for (const PolyVertex& v : polygon.vertices) {
        // The marked vertex ends the scan and is not tested itself.
        if (v.flags & PV_ENDMARK)
            break;
        Vector3D p;
        polygon.ToWorld(v.x, v.y, p);
        if (PlaneDist(plane, p) > 1e-5)
            return true;
    }
    return false;
}

}  // namespace

Vector3D FacePointToWorld(const PlanePolygon& face, const Vector3D& local)
{
    Vector3D world;
    face.ToWorld(local.x, local.y, world);
    // ToWorld places only x and y, so the height is added along the normal; a negative z lands
    // behind the face.
    return world + PlaneNormal(face.plane) * local.z;
}

bool ClipPolygonToBody(PlanePolygon& polygon, const CWoxPlankBody& body, const std::vector<PlaneEq>& extraPlanes,
                       const std::vector<int32_t>& extraSigns, int32_t& endFlags)
{
    endFlags = 0;
    auto cut = [&](const PlaneEq& plane, int32_t flag) {
        // Must be asked before the cut, which overwrites the polygon and removes the vertices
        // beyond the plane.
        const bool reaches = ReachesBeyond(polygon, plane);
        if (!polygon.CutPolyByPlane(polygon, plane, true, true))
            return false;
        if (reaches)
            endFlags |= flag;
        return true;
    };
    for (int f = 0; f < 6; ++f)
        if (!cut(body.faces[f].plane, f == 4 ? 1 : f == 5 ? 2 : 0))
            return false;
    for (size_t i = 0; i < extraPlanes.size(); ++i) {
        // A plane without a sign of its own still cuts but reports no end.
        const int32_t sign = i < extraSigns.size() ? extraSigns[i] : 0;
        if (!cut(extraPlanes[i], sign > 0 ? 2 : sign < 0 ? 1 : 0))
            return false;
    }
    return true;
}

Box2DData TenonSectionBox(double x, double y, double w, double h, double angle)
{
    const double c = std::cos(mc::Rad(angle)), s = std::sin(mc::Rad(angle));
    // Steps back half the width to the first corner. For x = y = 0, w = 4, h = 2 at 90 degrees it
    // is (0, -2), and the box spans x -2..0, y -2..2.
    const double x0 = x - c * w / 2.0, y0 = y - s * w / 2.0;
    const double corners[4][2] = {
        {x0, y0}, {x0 + c * w, y0 + s * w}, {x0 + c * w - s * h, y0 + s * w + c * h}, {x0 - s * h, y0 + c * h}};
    Box2DData box{corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
    for (const auto& p : corners) {
        box.xMin = std::min(box.xMin, p[0]);
        box.yMin = std::min(box.yMin, p[1]);
        box.xMax = std::max(box.xMax, p[0]);
        box.yMax = std::max(box.yMax, p[1]);
    }
    return box;
}

int32_t CompareTenonSections(const Box2DData& mine, double length, const Box2DData& theirs, double otherLength)
{
    switch (Box2DRelation(mine, theirs, 1e-5)) {
    case 2:
        // Equal lengths give 2: 10 against 10.0005 still covers, against 10.002 it gives 1.
        return length + 0.001 > otherLength ? 2 : 1;
    case 1:
        return 1;
    default:
        return 0;
    }
}

void McLineOutline(const CWoxMcBase& mc, double w, PolyShape& out)
{
    out.Clear();
    double ux = 0.0, uy = 0.0;
    if (Normalize2D(mc.par[3] - mc.par[1], mc.par[4] - mc.par[2], ux, uy) == 0.0)
        return;
    // For the line (0, 0)-(10, 0) and w = 2 the offset is (0, 2), so the corners run
    // counter-clockwise from (0, -2) to (0, 2).
    const double nx = -uy * w, ny = ux * w;
    out.AddVertex(mc.par[1] - nx, mc.par[2] - ny);
    out.AddVertex(mc.par[3] - nx, mc.par[4] - ny);
    out.AddVertex(mc.par[3] + nx, mc.par[4] + ny);
    out.AddVertex(mc.par[1] + nx, mc.par[2] + ny);
    out.CloseContour();
    out.Finish();
}
