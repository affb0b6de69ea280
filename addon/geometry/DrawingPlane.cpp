/*
 * Meets a plane with vertical lines: DrawingPlaneFrame with the one through the origin, to place a
 * frame, and ProjectToDrawingPlane with the one through a point, to carry it onto the plane held
 * in WoxSettings. Both turn away planes too steep for IsUsable.
 */
#include "geometry/DrawingPlane.h"

#include <cmath>

#include "geometry/BottomLine3D.h"
#include "shell/WoxSettings.h"

namespace {

bool IsUsable(const PlaneEq& plane) { return std::fabs(plane.c) >= 0.001; }

PlaneEq SettingsPlane()
{
    const double* p = WoxSettings().WorkPlane();
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

bool DrawingPlaneFrame(const PlaneEq& plane, PlanePolygon& out)
{
    if (!IsUsable(plane))
        return false;
    Vector3D origin;
    bool ok = false;
    IntersectSectorPlane(origin, SectorOf({0, 0, 0}, {0, 0, 1}), plane, ok);
    if (!ok)
        return false;
    Sector3D line;
    Vector3D xDir;
    if (!Intersect(plane, PlaneEq{0.0, 1.0, 0.0, 0.0}, line, &xDir))
        return false;
    if (xDir.x < 0.0)
        xDir = -xDir;
    Vector3D yDir;
    PlaneNormal(plane).Cross(xDir, yDir, true);
    out.InitRect(plane, xDir, yDir, origin, 1.0, 1.0);
    return true;
}

double ProjectToDrawingPlane(Vector3D& point)
{
    if (!WoxSettings().WorkPlaneOn())
        return 0.0;
    const PlaneEq plane = SettingsPlane();
    if (!IsUsable(plane))
        return 0.0;
    Vector3D hit;
    bool ok = false;
    IntersectSectorPlane(hit, SectorOf(point, point - Vector3D(0, 0, 1)), plane, ok);
    if (!ok)
        return 0.0;
    // For a plane at z = 3, a point at z = 5 ends at 3 and the result is 2.
    const double down = point.z - hit.z;
    point = hit;
    return down;
}
