/*
 * Projects points onto lines and planes, intersects a line with a plane, and turns vectors in
 * space or measures the angle between plane directions. The functions keep no state and work on
 * doubles. Lengths below about 1e-12 count as zero, and each function that divides by a length
 * tests it first and returns a fallback.
 */
#include "Geom3D.h"

#include <cmath>

namespace {

constexpr double kGeom3DPi = 3.14159265358979323846;
constexpr double kPlaneTol = 1e-5;

double Dot(const Coord3D& a, const Coord3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Coord3D Sub(const Coord3D& a, const Coord3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Coord3D Cross(const Coord3D& a, const Coord3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

void SetUpGenPlane(PlaneEq* plane, const Coord3D* point, const Coord3D* normal)
{
    const double len = std::sqrt(Dot(*normal, *normal));
    // Such a normal has no usable direction; the zero plane written here is one that
    // IsPlaneCoord3D answers false for and ProjCoord3DToPlane leaves points unmoved by.
    if (len < 1e-12) {
        *plane = {0.0, 0.0, 0.0, 0.0};
        return;
    }
    plane->a = normal->x / len;
    plane->b = normal->y / len;
    plane->c = normal->z / len;
    // Normal (0, 0, 2) through point (0, 0, 3) gives c = 1 and d = -3, that is z - 3 = 0.
    plane->d = -(plane->a * point->x + plane->b * point->y + plane->c * point->z);
}

Coord3D CoordProjSector3D(const Coord3D* c, const Sector3D* sector)
{
    const Coord3D d = Sub(sector->c2, sector->c1);
    const double dd = Dot(d, d);
    // dd is a squared length, so 1e-24 matches a length of 1e-12.
    if (dd < 1e-24)
        return sector->c1;
    // t is 0 at c1 and 1 at c2 and is not clamped: the foot may lie beyond either end.
    const double t = Dot(Sub(*c, sector->c1), d) / dd;
    return {sector->c1.x + t * d.x, sector->c1.y + t * d.y, sector->c1.z + t * d.z};
}

Coord3D ProjCoord3DToPlane(const Coord3D* c, const PlaneEq* plane)
{
    const double nn = plane->a * plane->a + plane->b * plane->b + plane->c * plane->c;
    if (nn < 1e-24)
        return *c;
    // Dividing by the squared normal length allows any scale: for 2z - 6 = 0 and z = 5, t = (10 -
    // 6) / 4 = 1 and z becomes 5 - 1 * 2 = 3.
    const double t = (plane->a * c->x + plane->b * c->y + plane->c * c->z + plane->d) / nn;
    return {c->x - t * plane->a, c->y - t * plane->b, c->z - t * plane->c};
}

bool IsPlaneCoord3D(const Coord3D* c, const PlaneEq* plane)
{
    const double nn = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    if (nn < 1e-12)
        return false;
    return std::fabs(plane->a * c->x + plane->b * c->y + plane->c * c->z + plane->d) / nn <= kPlaneTol;
}

Coord3D XSectorPlane(const Sector3D* sector, const Triangle3D* plane, bool* ok)
{
    *ok = false;
    const Coord3D n = Cross(Sub(plane->c2, plane->c1), Sub(plane->c3, plane->c1));
    const double nn = std::sqrt(Dot(n, n));
    const Coord3D d = Sub(sector->c2, sector->c1);
    const double dl = std::sqrt(Dot(d, d));
    if (nn < 1e-12 || dl < 1e-12)
        return {0.0, 0.0, 0.0};
    const double m = Dot(n, d) / (nn * dl);  // cosine between the normal and the line
    // Tested on the cosine, not on the raw dot product, so the verdict does not depend on the
    // sizes of the triangle and the sector.
    if (std::fabs(m) < 1e-9)
        return {0.0, 0.0, 0.0};
    const double t = Dot(n, Sub(plane->c1, sector->c1)) / Dot(n, d);
    *ok = true;
    return {sector->c1.x + t * d.x, sector->c1.y + t * d.y, sector->c1.z + t * d.z};
}

void TMRotateVect(double ax, double ay, double az, double angle, double* x, double* y, double* z)
{
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len < 1e-12)
        return;
    ax /= len;
    ay /= len;
    az /= len;
    // Rodrigues: v cos + (k x v) sin + k (k.v)(1 - cos).
    const double c = std::cos(angle), s = std::sin(angle);
    // Copies, because *x and *y are overwritten while the later components still need the old
    // values.
    const double vx = *x, vy = *y, vz = *z;
    const double kv = ax * vx + ay * vy + az * vz;
    *x = vx * c + (ay * vz - az * vy) * s + ax * kv * (1.0 - c);
    *y = vy * c + (az * vx - ax * vz) * s + ay * kv * (1.0 - c);
    *z = vz * c + (ax * vy - ay * vx) * s + az * kv * (1.0 - c);
}

double GetVectorsRelAngle(const Coord* first, const Coord* second)
{
    // From 170 to -170 degrees the difference is -340, which the loop below turns into 20.
    double a = std::atan2(second->y, second->x) - std::atan2(first->y, first->x);
    while (a < 0.0)
        a += 2.0 * kGeom3DPi;
    while (a >= 2.0 * kGeom3DPi)
        a -= 2.0 * kGeom3DPi;
    if (a > 2.0 * kGeom3DPi - 1e-9)
        a = 0.0;
    return a;
}
