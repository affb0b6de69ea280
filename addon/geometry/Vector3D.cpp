/*
 * Provides the 3D vector, plane, line and matrix arithmetic, and on top of it polygons that lie in
 * a plane in space. A PlanePolygon keeps its outline in 2D (u, v) and its position as a plane plus
 * two axis sectors from a common origin; ToWorld and ToLocal convert between them. The cutting and
 * chord methods share one path: intersect two planes in space, bring the line into (u, v), and
 * leave the rest to the 2D polygon code. Plane normals and axis directions are expected to have
 * unit length, and plane, axes and outline must be changed together.
 */
#include "geometry/Vector3D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kVector3DPi = 3.14159265358979323846;

Sector3D MakeSector(const Vector3D& a, const Vector3D& b) { return {Coord3D(a), Coord3D(b)}; }

}  // namespace

// ---- Vectors ----------------------------------------------------------------------------

double Vector3D::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector3D::Normalize()
{
    const double len = Length();
    // A vector shorter than kSamePoint is left as it is, whereas Normalize3D turns it into zero.
    // Callers cannot take unit length for granted afterwards.
    if (len < kSamePoint)
        return;
    x /= len;
    y /= len;
    z /= len;
}

double Normalize3D(double a, double b, double c, double& x, double& y, double& z)
{
    const double len = std::sqrt(a * a + b * b + c * c);
    // The return value is the original length, or 0 when there was no usable direction, so it
    // doubles as the success test.
    if (len < kSamePoint) {
        x = y = z = 0.0;
        return 0.0;
    }
    x = a / len;
    y = b / len;
    z = c / len;
    return len;
}

Vector3D Vector3D::Cross(const Vector3D& o) const
{
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

void Vector3D::Cross(const Vector3D& other, Vector3D& out, bool normalise) const
{
    out = Cross(other);
    // Normalize3D takes its inputs by value, so reading and writing the same components is fine.
    // Nearly parallel vectors give a zero result.
    if (normalise)
        Normalize3D(out.x, out.y, out.z, out.x, out.y, out.z);
}

double Vector3D::SignedAngle(const Vector3D& other, const Vector3D& reference) const
{
    // Both vectors must be unit length. The clamp absorbs rounding: a dot product of 1.0000000002
    // would otherwise make acos return NaN. From (1, 0, 0) to (0, 1, 0) the angle is pi/2 with the
    // reference (0, 0, 1) and -pi/2 with (0, 0, -1). Opposite vectors give a zero cross product
    // and so +pi.
    const double a = std::acos(std::clamp(Dot(other), -1.0, 1.0));
    return Cross(other).Dot(reference) < 0.0 ? -a : a;
}

bool Vector3D::IsNearZero() const
{
    return std::fabs(x) < kNoDirection && std::fabs(y) < kNoDirection && std::fabs(z) < kNoDirection;
}

int CompareDir3D(const Vector3D& a, const Vector3D& b, double tol)
{
    // Returns 1 for the same direction, -1 for the opposite one and 0 otherwise. Nothing is
    // normalised here, so the inputs must have equal length for the comparison to speak of
    // direction alone.
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < tol)
        return 1;
    if (std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) < tol)
        return -1;
    return 0;
}

double Vector3D::SignedDistAlong(const Sector3D& sector) const
{
    const Vector3D p0 = sector.c1;
    const Vector3D d = Vector3D(sector.c2) - p0;
    const Vector3D w = *this - p0;
    const double len = w.Length();
    const double dl = d.Length();
    if (len < kSamePoint || dl < kSamePoint)
        return 0.0;
    // The point is expected on the sector's line. There the two unit vectors either add up to
    // length 2 or cancel out, and cancelling means that the point lies behind c1. For the sector
    // (0, 0, 0) to (2, 0, 0), the point (-3, 0, 0) gives -3. A point off the line gives its full
    // distance from c1, not its foot: (3, 4, 0) yields 5.
    const Vector3D s = d * (1.0 / dl) + w * (1.0 / len);
    if (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z) < kOppositeUnitSum)
        return -len;
    return len;
}

void Vector3D::Rotate90About(const Vector3D& axis, Vector3D& out) const
{
    out = *this;
    TMRotateVect(axis.x, axis.y, axis.z, kVector3DPi / 2.0, &out.x, &out.y, &out.z);
}

void Vector3D::MirrorDirection(double a, double b, double c)
{
    // Subtracts twice the component along the normal, which must be unit length: (1, 2, 3)
    // mirrored by (0, 0, 1) gives k = 6 and z = -3.
    const double k = 2.0 * (x * a + y * b + z * c);
    x -= k * a;
    y -= k * b;
    z -= k * c;
}

void Vector3D::MirrorByPlane(const PlaneEq& plane)
{
    // Unlike MirrorDirection this uses the distance from the plane, so the plane's offset counts.
    // For the plane z = 2 a point at z = 5 has distance 3, k = 6, and ends at z = -1.
    const double k = 2.0 * PlaneDist(plane, *this);
    x -= k * plane.a;
    y -= k * plane.b;
    z -= k * plane.c;
}

void ProjectPointToSector3D(Vector3D& point, const Sector3D& sector, double* distance)
{
    const Coord3D c = point;
    // The point is moved onto the line first, which is what SignedDistAlong needs to return a true
    // coordinate measured from c1.
    point = CoordProjSector3D(&c, &sector);
    if (distance != nullptr)
        *distance = point.SignedDistAlong(sector);
}

double DistPointToSector3D(const Sector3D& sector, const Vector3D& point)
{
    const Vector3D p0 = sector.c1, p1 = sector.c2;
    const double dl = (p1 - p0).Length();
    // For a sector too short to have a direction, the distance to its first point is used instead
    // of dividing by almost zero.
    if (dl < kShortEdge)
        return (point - p0).Length();
    // Parallelogram area over base length, which is the distance to the endless line and not to
    // the segment. For (0, 0, 0) to (4, 0, 0) and the point (9, 3, 0) it is 12 / 4 = 3, although
    // the point lies beyond the end.
    return (point - p1).Cross(point - p0).Length() / dl;
}

void ProjectPointToPlane(Vector3D& out, const Vector3D& point, const PlaneEq& plane)
{
    out = point - PlaneNormal(plane) * PlaneDist(plane, point);
}

// ---- Planes and lines -------------------------------------------------------------------

PlaneEq MakePlane(const Vector3D& point, const Vector3D& normal)
{
    PlaneEq p;
    const Coord3D c = point, n = normal;
    SetUpGenPlane(&p, &c, &n);
    return p;
}

bool ProjectDirection(const PlaneEq& plane, Vector3D& dir)
{
    const Vector3D n = PlaneNormal(plane);
    // Takes out the part along the normal and rescales the rest to unit length. A direction almost
    // along the normal leaves nothing to scale; the result is then false and dir is unchanged.
    Vector3D p = dir - n * n.Dot(dir);
    const double len = p.Length();
    if (len < kNoDirection)
        return false;
    dir = p * (1.0 / len);
    return true;
}

int CompareTo(const PlaneEq& plane, const PlaneEq& other, double tol)
{
    const int a = CompareDir3D(PlaneNormal(plane), PlaneNormal(other), tol);
    // The sign a also turns the other plane's offset, because the same plane can be written with
    // both normals: (0, 0, 1, -2) and (0, 0, -1, 2) describe z = 2, and comparing -2 with -1 * 2
    // gives the result -1, the same plane facing the other way.
    if (a == 0 || std::fabs(plane.d - a * other.d) >= tol)
        return 0;
    return a;
}

bool Intersect(const PlaneEq& plane, const PlaneEq& other, Sector3D& out, Vector3D* direction)
{
    const double a1 = plane.a, b1 = plane.b, c1 = plane.c, d1 = plane.d;
    const double a2 = other.a, b2 = other.b, c2 = other.c, d2 = other.d;
    const Vector3D D = PlaneNormal(plane).Cross(PlaneNormal(other));
    const double ax = std::fabs(D.x), ay = std::fabs(D.y), az = std::fabs(D.z);
    if (ax + ay + az < kParallelPlanes)
        return false;
    Vector3D p;
    int zero;  // 0 x, 1 y, 2 z
    // The coordinate set to zero is the one in which the common line runs most strongly. Its
    // component of D is then the largest, so the divisions below are the most stable ones and the
    // line is sure to cross that coordinate plane. For z = 2 and x = 3, D is (0, 1, 0), y is set
    // to zero and the point is (3, 0, 2).
    if (ay < ax)
        zero = ax > az ? 0 : 2;
    else
        zero = ay > az ? 1 : 2;
    if (zero == 0)
        p = {0.0, (c1 * d2 - d1 * c2) / D.x, (d1 * b2 - d2 * b1) / D.x};
    else if (zero == 1)
        p = {(d1 * c2 - c1 * d2) / D.y, 0.0, (a1 * d2 - d1 * a2) / D.y};
    else
        p = {(b1 * d2 - d1 * b2) / D.z, (d1 * a2 - a1 * d2) / D.z, 0.0};
    // The sector is as long as D, the sine of the angle between unit normals, so its length
    // carries no meaning. Callers that need a unit step use direction.
    out = MakeSector(p, p + D);
    if (direction != nullptr) {
        *direction = D;
        direction->Normalize();
    }
    return true;
}

void IntersectSectorPlane(Vector3D& out, const Sector3D& sector, const PlaneEq& plane, bool& ok)
{
    const Vector3D p0 = sector.c1;
    const Vector3D d = Vector3D(sector.c2) - p0;
    const double m = PlaneNormal(plane).Dot(d);
    // When the line runs along the plane, out is set to the origin and ok to false, so ok must be
    // read before out is used.
    if (std::fabs(m) < kLineAlongPlane) {
        ok = false;
        out = {0.0, 0.0, 0.0};
        return;
    }
    // The parameter t is not limited to 0..1, so the hit may lie beyond either end of the sector.
    // From (0, 0, 5) with direction (0, 0, 1) to the plane z = 2, the distance is 3 and t = -3.
    const double t = -PlaneDist(plane, p0) / m;
    out = p0 + d * t;
    ok = true;
}

bool Vector3D::IntersectRayPlane(const Vector3D& dir, const PlaneEq& plane, Vector3D& out) const
{
    bool ok = false;
    // The ray is treated as a whole line, so hits behind the starting point are found as well.
    IntersectSectorPlane(out, MakeSector(*this, *this + dir), plane, ok);
    return ok;
}

bool IntersectSectors3D(const Sector3D& sector, const Sector3D& other, Vector3D& out, double tol)
{
    const Vector3D p0 = sector.c1, q0 = other.c1;
    const Vector3D d1 = Vector3D(sector.c2) - p0, d2 = Vector3D(other.c2) - q0;
    auto tiny = [](const Vector3D& d) {
        return std::fabs(d.x) < kSamePoint && std::fabs(d.y) < kSamePoint && std::fabs(d.z) < kSamePoint;
    };
    // A sector without a direction has no line to intersect, and its zero length would make the
    // divisions below fail.
    if (tiny(d1) || tiny(d2))
        return false;
    const Vector3D w = p0 - q0;
    const double a = d1.Dot(d1), b = d1.Dot(d2), c = d2.Dot(d2), e = d1.Dot(w), f = d2.Dot(w);
    // Parallel is judged on the unit directions (the squared sine of their angle), so that
    // the verdict does not depend on how long the sectors are.
    const double den = a * c - b * b;
    if (den < kParallelLinesSine2 * a * c)
        return false;
    // Finds the closest points of the two endless lines, s on the first and t on the second. For
    // the x axis and a line through (2, -1, 0) along y, e = -2 and f = 1 give s = 2 and t = 1,
    // both at (2, 0, 0).
    const double s = (b * f - c * e) / den;
    const double t = (b * s + f) / c;
    // The result is the point on the first line. It is written even when the lines pass each other
    // farther apart than tol and false is returned.
    out = p0 + d1 * s;
    return (out - (q0 + d2 * t)).Length() <= tol;
}

bool HasInnerPoint(const Line2D& line, const Point2D& point, double tol)
{
    double foot = 0.0;
    const double dist = line.Project(point, false, &foot);
    // Both ends are left out: a point within tol of either end does not count as inner.
    return std::fabs(dist) <= tol && foot >= tol && foot <= line.length - tol;
}

int Box2DRelation(const Box2DData& b, const Box2DData& o, double tol)
{
    // Containment is tested first, since a contained box would also pass the overlap test below.
    // Boxes that only touch are unrelated: with b from 0 to 10 and o from 10 to 12 in x, the
    // result is 0.
    if (o.xMin > b.xMin - tol && o.xMax < b.xMax + tol && o.yMin > b.yMin - tol && o.yMax < b.yMax + tol)
        return 2;
    if (o.xMax > b.xMin + tol && o.xMin < b.xMax - tol && o.yMax > b.yMin + tol && o.yMin < b.yMax - tol)
        return 1;
    return 0;
}

// ---- Matrices ---------------------------------------------------------------------------

void TranMat3D::SetAxisRotation(double x, double y, double z, double angle, double tx, double ty, double tz)
{
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Three rows of four, with the translation in elements 3, 7 and 11. The axis must be a unit
    // vector, or the matrix would also distort. A quarter turn about z has c = 0 and s = 1 and
    // takes (1, 0, 0) to (0, 1, 0).
    const double m[12] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, tx,
                          t * x * y + s * z, t * y * y + c,     t * y * z - s * x, ty,
                          t * x * z - s * y, t * y * z + s * x, t * z * z + c,     tz};
    std::copy(m, m + 12, tmx);
}

void TranMat3D::Apply(double x, double y, double z, double& ox, double& oy, double& oz) const
{
    ApplyToDirection(x, y, z, ox, oy, oz);
    ox += tmx[3];
    oy += tmx[7];
    oz += tmx[11];
}

void TranMat3D::ApplyToDirection(double x, double y, double z, double& ox, double& oy, double& oz) const
{
    const double rx = tmx[0] * x + tmx[1] * y + tmx[2] * z;
    const double ry = tmx[4] * x + tmx[5] * y + tmx[6] * z;
    const double rz = tmx[8] * x + tmx[9] * y + tmx[10] * z;
    ox = rx;
    oy = ry;
    oz = rz;
}

Vector3D TranMat3D::Apply(const Vector3D& p) const
{
    Vector3D o;
    Apply(p.x, p.y, p.z, o.x, o.y, o.z);
    return o;
}

Vector3D TranMat3D::ApplyToDirection(const Vector3D& d) const
{
    Vector3D o;
    ApplyToDirection(d.x, d.y, d.z, o.x, o.y, o.z);
    return o;
}

namespace {

void RotationProduct(const TranMat3D& a, const TranMat3D& b, double r[12])
{
    // Fills just the nine rotation entries; elements 3, 7 and 11 stay uninitialised until the
    // caller sets them.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 4 + j] = a.tmx[i * 4 + 0] * b.tmx[0 * 4 + j] + a.tmx[i * 4 + 1] * b.tmx[1 * 4 + j] +
                           a.tmx[i * 4 + 2] * b.tmx[2 * 4 + j];
}

void AxesRotation(double r[12], const Vector3D& xS, const Vector3D& yS, const Vector3D& zS, const Vector3D& xT,
                  const Vector3D& yT, const Vector3D& zT)
{
    const Vector3D* t[3] = {&xT, &yT, &zT};
    const Vector3D* s[3] = {&xS, &yS, &zS};
    // Each entry is a target axis dotted with a source axis, which converts coordinates along the
    // source axes into coordinates along the target axes. Both sets have to be orthonormal.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 4 + j] = t[i]->Dot(*s[j]);
}

}  // namespace

void TranMat3D::Multiply(const TranMat3D& a, const TranMat3D& b, TranMat3D& out)
{
    double r[12];
    RotationProduct(a, b, r);
    // The product applies b first and then a, so b's translation has to pass through a. If a is a
    // quarter turn about z and b shifts by (1, 0, 0), the combined shift is (0, 1, 0). The result
    // is built in r, so out may be a or b.
    const Vector3D t = a.Apply(Vector3D(b.tmx[3], b.tmx[7], b.tmx[11]));
    r[3] = t.x;
    r[7] = t.y;
    r[11] = t.z;
    std::copy(r, r + 12, out.tmx);
}

void TranMat3D::MultiplyForScripts(const TranMat3D& a, const TranMat3D& b, TranMat3D& out)
{
    double r[12];
    RotationProduct(a, b, r);
    // Here the translations are simply added, without turning b's by a. For the quarter turn and
    // the shift by (1, 0, 0) the result keeps (1, 0, 0), so it is not interchangeable with
    // Multiply.
    for (int i : {3, 7, 11})
        r[i] = a.tmx[i] + b.tmx[i];
    std::copy(r, r + 12, out.tmx);
}

void TranMat3D::SetAxesToAxes(TranMat3D& out, const Vector3D& originS, const Vector3D& xS, const Vector3D& yS,
                              const Vector3D& zS, const Vector3D& originT, const Vector3D& xT, const Vector3D& yT,
                              const Vector3D& zT)
{
    AxesRotation(out.tmx, xS, yS, zS, xT, yT, zT);
    // The offset between the origins is expressed along the target axes. With the source origin at
    // (5, 0, 0), the target at zero, xT = (0, 1, 0) and yT = (-1, 0, 0), the translation is 0
    // along xT and -5 along yT.
    const Vector3D d = originS - originT;
    out.tmx[3] = xT.Dot(d);
    out.tmx[7] = yT.Dot(d);
    out.tmx[11] = zT.Dot(d);
}

void TranMat3D::SetAxesToAxesForScripts(TranMat3D& out, const Vector3D& originS, const Vector3D& xS,
                                        const Vector3D& yS, const Vector3D& zS, const Vector3D& originT,
                                        const Vector3D& xT, const Vector3D& yT, const Vector3D& zT)
{
    AxesRotation(out.tmx, xS, yS, zS, xT, yT, zT);
    // In contrast to SetAxesToAxes the offset stays in world axes, so the same example gives (5,
    // 0, 0).
    const Vector3D d = originS - originT;
    out.tmx[3] = d.x;
    out.tmx[7] = d.y;
    out.tmx[11] = d.z;
}

// ---- PlanePolygon -----------------------------------------------------------------------

void PlanePolygon::Clear()
{
    PolyShape::Clear();
    plane = {0, 0, 0, 0};
    xAxis = {};
    yAxis = {};
    width = height = 0.0;
}

void PlanePolygon::SetAxes(const PlaneEq& pl, const Vector3D& xDir, const Vector3D& yDir, const Vector3D& origin)
{
    plane = pl;
    // Both axis sectors start at the same origin, so a signed distance along either one is
    // directly a local coordinate.
    xAxis = MakeSector(origin, origin + xDir);
    yAxis = MakeSector(origin, origin + yDir);
}

void PlanePolygon::InitRect(const PlaneEq& pl, const Vector3D& xDir, const Vector3D& yDir, const Vector3D& origin,
                            double w, double h)
{
    SetAxes(pl, xDir, yDir, origin);
    SetRect(0.0, 0.0, w, h);
    // TurnQuarter relies on these sizes, with the outline starting at local (0, 0).
    width = w;
    height = h;
}

void PlanePolygon::InitWithPoly(const PlaneEq& pl, const Vector3D& xDir, const Vector3D& yDir,
                                const Vector3D& origin, const PolyShape& polygon)
{
    SetAxes(pl, xDir, yDir, origin);
    Copy(polygon);
}

void PlanePolygon::ToWorld(double u, double v, Vector3D& out) const { out = Origin() + XDir() * u + YDir() * v; }

void PlanePolygon::InPlaneToLocal(const Vector3D& point, double& u, double& v) const
{
    Vector3D p = point;
    ProjectPointToSector3D(p, xAxis, &u);
    // The first projection moved p onto the x axis, so the original point is restored before v is
    // measured. The point has to lie in the plane already; ToLocal takes care of that for others.
    p = point;
    ProjectPointToSector3D(p, yAxis, &v);
}

void PlanePolygon::ToLocal(const Vector3D& point, double& u, double& v) const
{
    Vector3D p;
    ProjectPointToPlane(p, point, plane);
    InPlaneToLocal(p, u, v);
}

void PlanePolygon::DirToWorld(Vector3D& dir) const
{
    // The third component counts along the plane's normal, so a direction leaving the plane
    // survives the trip. DirToLocal is the inverse as long as axes and normal are orthonormal.
    dir = XDir() * dir.x + YDir() * dir.y + PlaneNormal(plane) * dir.z;
}

void PlanePolygon::DirToLocal(Vector3D& dir) const
{
    dir = {XDir().Dot(dir), YDir().Dot(dir), PlaneNormal(plane).Dot(dir)};
}

bool PlanePolygon::MapFromPlane(const PlanePolygon& source, double& u, double& v, bool alongNormal) const
{
    Vector3D w;
    source.ToWorld(u, v, w);
    // There are two ways onto this plane: straight down along this plane's normal, or along the
    // source's normal until it meets this plane. They differ as soon as the planes are tilted
    // against each other.
    if (!alongNormal) {
        ToLocal(w, u, v);
        return true;
    }
    Vector3D hit;
    bool ok = false;
    IntersectSectorPlane(hit, MakeSector(w, w + PlaneNormal(source.plane)), plane, ok);
    if (ok) {
        InPlaneToLocal(hit, u, v);
        return true;
    }
    // The source's normal runs along this plane and meets it nowhere. The coordinates are still
    // filled with the perpendicular projection, but false tells the caller that the requested
    // mapping failed.
    ToLocal(w, u, v);
    return false;
}

bool MapPolygonToPlane(const PlanePolygon& target, const PlanePolygon& source, PolyShape& out, bool intersect,
                       bool allContours, const PolyShape* vertices, bool alongNormal)
{
    const PolyShape& from = vertices != nullptr ? *vertices : static_cast<const PolyShape&>(source);
    const PolyVertexList verts = from.vertices;  // out may be the source itself
    out.Clear();
    for (const PolyVertex& pv : verts) {
        if (pv.flags & PV_ENDMARK)
            break;
        double u = pv.x, v = pv.y;
        // If one vertex cannot be mapped, the work stops and out holds only the vertices added so
        // far, so out must not be used after false.
        if (!target.MapFromPlane(source, u, v, alongNormal))
            return false;
        // Only positions are passed on, so an arc in the source gives no arc in the result.
        out.AddVertex(u, v);
        if (pv.flags & PV_CONTOUREND) {
            if (!allContours)
                break;
            out.CloseContour();
        }
    }
    if (!out.Finish())
        return false;
    if (intersect) {
        PolyShapePtrList list;
        uint16_t st = 0;
        if (!PolyIntersect(out, target, list, st, nullptr, true) || list.Empty()) {
            out.Clear();
            return false;
        }
        // Of several common parts only the first is kept.
        out.Copy(*list.Front());
    }
    return true;
}

void PlanePolygon::Offset(const Vector3D& dir, double dist)
{
    const Vector3D m = dir * dist;
    xAxis = MakeSector(Vector3D(xAxis.c1) + m, Vector3D(xAxis.c2) + m);
    yAxis = MakeSector(Vector3D(yAxis.c1) + m, Vector3D(yAxis.c2) + m);
    // The plane is rebuilt from the moved origin, because its offset changes whenever dir has a
    // part along the normal. The outline needs no change, since its coordinates are relative to
    // the axes.
    plane = MakePlane(Origin(), PlaneNormal(plane));
}

void PlanePolygon::TurnQuarter()
{
    const Vector3D o = Origin(), x = XDir(), y = YDir();
    // The new origin is the old corner at u = width, the new x axis is the old y, and the new y
    // axis is the old x reversed. With width 4 the old corner (4, 0) becomes (0, 0) and (0, 0)
    // becomes (0, 4), while the points in space stay where they are.
    const Vector3D no = o + x * width;
    xAxis = MakeSector(no, no + y);
    yAxis = MakeSector(no, no - x);
    // (u, v) -> (v, width - u) is a turn by -pi/2, so arcs keep their sense.
    for (PolyVertex& pv : vertices) {
        if (pv.flags & PV_ENDMARK)
            continue;
        const double u = pv.x, v = pv.y;
        pv.x = v;
        pv.y = width - u;
        if (pv.flags & PV_ARC) {
            const double cu = pv.cx, cv = pv.cy;
            pv.cx = cv;
            pv.cy = width - cu;
            pv.begAng -= kVector3DPi / 2.0;
            pv.endAng -= kVector3DPi / 2.0;
        }
    }
    status = 0;
    Finish();
    // Exchanged last, because the mapping above still needs the old width.
    std::swap(width, height);
}

void PlanePolygon::GetLinePlane(PlaneEq& out, const Vector3D& point, double uA, double vA, double uB,
                                double vB) const
{
    TranMat3D m;
    const Vector3D n = PlaneNormal(plane);
    m.SetAxisRotation(n.x, n.y, n.z, -(std::atan2(vB - vA, uB - uA) + kVector3DPi / 2.0), 0.0, 0.0, 0.0);
    out = MakePlane(point, m.ApplyToDirection(XDir()));
}

bool PlanePolygon::GetHitRangeAlongX(const PlaneEq& pl, double& min, double& max, bool reset,
                                     const PolyShape* vertices) const
{
    // With reset false the range continues from the values passed in, so several polygons can
    // share one range.
    if (reset) {
        min = 1e100;
        max = -1e100;
    }
    const PolyShape& from = vertices != nullptr ? *vertices : *this;
    const Vector3D x = XDir();
    for (const PolyVertex& pv : from.vertices) {
        if (pv.flags & PV_ENDMARK)
            break;
        Vector3D w, hit;
        ToWorld(pv.x, pv.y, w);
        const Sector3D line = MakeSector(w, w + x);
        bool ok = false;
        IntersectSectorPlane(hit, line, pl, ok);
        // All the lines have the same direction, so if one runs along the plane they all do, and
        // no range exists.
        if (!ok)
            return false;
        // Measured from the vertex to the plane along x. If the plane sits at u = 5 and the
        // vertices lie at u = 0 and u = 4, the distances are 5 and 1 and the range is 1 to 5. Only
        // the first contour is looked at.
        const double d = hit.SignedDistAlong(line);
        min = std::min(min, d);
        max = std::max(max, d);
        if (pv.flags & PV_CONTOUREND)
            break;
    }
    return true;
}

bool PlanePolygon::CutPolyByPlane(PolyShape& polygon, const PlaneEq& pl, bool cutPositive, bool testWhenParallel,
                                  bool* crossed) const
{
    if (crossed != nullptr)
        *crossed = false;
    if (polygon.vertices.empty())
        return false;
    const int s = cutPositive ? 1 : -1;
    Sector3D line;
    // Parallel planes have no cutting line, so the polygon is either kept whole or removed whole.
    // It is removed only on request and only when it lies clearly on the side to cut; lying in the
    // plane itself gives sign 0 and keeps it.
    if (!Intersect(plane, pl, line, nullptr)) {
        if (!testWhenParallel)
            return true;
        if (SignTol(PlaneDist(pl, Origin())) == s) {
            polygon.Clear();
            return false;
        }
        return true;
    }
    Point2D a, b;
    ToLocal(line.c1, a.x, a.y);
    ToLocal(line.c2, b.x, b.y);
    // The line's two points lie |D| apart, which may be short; the same line with a unit
    // step keeps the 2D line well defined.
    double ux = 0.0, uy = 0.0;
    if (Normalize2D(b.x - a.x, b.y - a.y, ux, uy) > 0.0)
        b = {a.x + ux, a.y + uy};
    double su = 0.0, sv = 0.0;
    // The origin has local coordinates (0, 0), so a point one step along the normal gives, once
    // flattened, the direction in (u, v) that points to the side to remove. Projecting a point in
    // that direction then yields the sign of this side relative to the line from a to b.
    ToLocal(Origin() + PlaneNormal(pl) * double(s), su, sv);
    double nu = 0.0, nv = 0.0;
    Normalize2D(su, sv, nu, nv);
    Line2D l2;
    l2.Set(a, b);
    const int cutSide = l2.Project({a.x + nu, a.y + nv}, false, nullptr) < 0.0 ? -1 : 1;
    // Asked before the cut, which changes the polygon. The line goes in as copies, so a and b
    // remain as they are for CutByLine.
    if (crossed != nullptr) {
        Point2D p = a, q = b;
        *crossed = polygon.GetChordAlongLine(p, q, true, false);
    }
    polygon.CutByLine(a, b, cutSide);
    return !polygon.vertices.empty();
}

bool PlanePolygon::ClipByFourPlanes(const PlaneEq planes[4], PolyShape& quad, PolyShape& result,
                                    bool* crossesBand) const
{
    quad.Clear();
    result.Clear();
    if (crossesBand != nullptr)
        *crossesBand = false;
    Sector3D lines[4];
    // The planes must come in order around the cut, because each corner is taken from a plane and
    // its successor. Four planes listed as left, right, bottom, top would fail, as left and right
    // have parallel traces.
    for (int i = 0; i < 4; ++i)
        if (!Intersect(plane, planes[i], lines[i], nullptr))
            return false;
    quad.vertices.reserve(5);  // the corners and the end marker Finish adds
    for (int i = 0; i < 4; ++i) {
        Vector3D corner;
        if (!IntersectSectors3D(lines[i], lines[(i + 1) % 4], corner, 0.001))
            return false;
        double u = 0.0, v = 0.0;
        ToLocal(corner, u, v);
        quad.AddVertex(u, v);
    }
    quad.CloseContour();
    if (!quad.Finish())
        return false;
    if (crossesBand != nullptr) {
        const double yMax = Box().yMax;
        std::vector<Segment2D> edges;
        quad.GetEdgeSegments(edges, false, true);
        for (const Segment2D& e : edges) {
            Line2D le;
            le.SetXY(e.x1, e.y1, e.x2, e.y2);
            bool hit = false;
            // The band reaches from v = 0 to the top of the polygon's box. An edge belongs to it
            // when it crosses a border strictly between its own ends, or when its middle lies
            // inside. With yMax = 3, an edge from v = 1 to v = 2 crosses neither border, but its
            // middle at 1.5 gives the signs 1 and -1.
            for (double band : {0.0, yMax}) {
                Line2D lb;
                lb.SetXY(-1e6, band, 1e6, band);
                double x = 0.0, y = 0.0;
                if (le.Intersect(lb, x, y)) {
                    double foot = 0.0;
                    le.Project({x, y}, false, &foot);
                    if (foot > kSamePoint && foot < le.length - kSamePoint)
                        hit = true;
                }
            }
            const double mv = (e.y1 + e.y2) / 2.0;
            if (hit || SignTol(mv - 0.0) * SignTol(mv - yMax) < 0) {
                *crossesBand = true;
                break;
            }
        }
    }
    PolyShapePtrList list;
    uint16_t st = 0;
    PolyIntersect(quad, *this, list, st, nullptr, true);
    // Exactly one common part is accepted. With none or several, result stays empty and false is
    // returned, although quad and crossesBand are already filled.
    if (list.Size() != 1)
        return false;
    result.Copy(*list.Front());
    return true;
}

namespace {

// Farther than this from the cut's edges or the polygon's, a point or a corner is clear of
// every tolerance of the polygon booleans (at most kPlaneChordGeomEps).
constexpr double kQuickOverlapClearance = 1e-2;

// The corners of a convex contour of straight edges, counter-clockwise; false for anything
// else (arcs, holes, more contours, a turn back, an edge shorter than the clearance).
bool QuickConvexContour(const PolyShape& polygon, Point2D (&out)[8], int& n)
{
    n = 0;
    for (const PolyVertex& v : polygon.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        // The count is checked before the write, so a ninth corner ends the search instead of
        // running past the array.
        if ((v.flags & (PV_ARC | PV_HOLESTART)) != 0 || n == 8)
            return false;
        out[n++] = {v.x, v.y};
        if ((v.flags & PV_CONTOUREND) != 0)
            break;
    }
    if (n < 3)
        return false;
    // Every vertex is a contour end or the end marker follows the first contour.
    size_t seen = 0;
    for (const PolyVertex& v : polygon.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        ++seen;
    }
    // More vertices than corners collected means that another contour follows.
    if (seen != size_t(n))
        return false;
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const Point2D& a = out[i];
        const Point2D& b = out[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    // A negative signed area means clockwise. The corners are reversed because the turn test below
    // and QuickDepth both take the inside to be on the left of each edge.
    if (area < 0.0)
        std::reverse(out, out + n);
    for (int i = 0; i < n; ++i) {
        const Point2D& a = out[i];
        const Point2D& b = out[(i + 1) % n];
        const Point2D& c = out[(i + 2) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len = std::sqrt(ex * ex + ey * ey);
        // Written as a negated comparison so that a NaN length is rejected as well.
        if (!(len > kQuickOverlapClearance))
            return false;
        const double fx = c.x - b.x, fy = c.y - b.y;
        const double flen = std::sqrt(fx * fx + fy * fy);
        if (!(flen > kQuickOverlapClearance))
            return false;
        // A left turn of at least a thousandth of a radian at every corner.
        if (!((ex * fy - ey * fx) > 1e-3 * len * flen))
            return false;
    }
    return true;
}

// How far the point lies inside the counter-clockwise convex contour: the least distance to
// its edges' lines, negative outside.
double QuickDepth(const Point2D (&c)[8], int n, const Point2D& p)
{
    double depth = 1e300;
    for (int i = 0; i < n; ++i) {
        const Point2D& a = c[i];
        const Point2D& b = c[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        // The cross product divided by the edge length is the distance from the edge's line,
        // positive on the left. In a square from 0 to 4 the point (1, 2) has the distances 2, 3, 2
        // and 1, so its depth is 1.
        const double d = (ex * (p.y - a.y) - ey * (p.x - a.x)) / std::sqrt(ex * ex + ey * ey);
        depth = std::min(depth, d);
    }
    return depth;
}

}  // namespace

int PlanePolygon::FourPlanesOverlapQuick(const PlaneEq planes[4]) const
{
    // The answer is 1 for a certain overlap, 0 for a certain miss and -1 when the quick tests
    // cannot tell, in which case the caller needs ClipByFourPlanes.
    if (vertices.empty())
        return -1;
    // 1. The box wholly beyond one plane: the cut, on the other side of the plane's trace,
    //    lies at least as far from the polygon within this plane as the corners from the
    //    plane.
    const Box2DData& box = Box();
    if (box.xMin <= box.xMax && box.yMin <= box.yMax) {
        Vector3D corners[4];
        ToWorld(box.xMin, box.yMin, corners[0]);
        ToWorld(box.xMax, box.yMin, corners[1]);
        ToWorld(box.xMax, box.yMax, corners[2]);
        ToWorld(box.xMin, box.yMax, corners[3]);
        for (int i = 0; i < 4; ++i) {
            const PlaneEq& pl = planes[i];
            // The length is divided out, so these planes need not have unit normals. The positive
            // side counts as outside, so the four normals must point away from the space between
            // the planes.
            const double len = std::sqrt(pl.a * pl.a + pl.b * pl.b + pl.c * pl.c);
            if (!(len > 0.0))
                return -1;
            bool beyond = true;
            for (const Vector3D& c : corners)
                if (!((pl.a * c.x + pl.b * c.y + pl.c * c.z + pl.d) / len > kQuickOverlapClearance)) {
                    beyond = false;
                    break;
                }
            if (beyond)
                return 0;
        }
    }
    // 2. The cut's corners as ClipByFourPlanes finds them; where it finds none it leaves
    //    nothing.
    Sector3D lines[4];
    for (int i = 0; i < 4; ++i)
        if (!Intersect(plane, planes[i], lines[i], nullptr))
            return 0;
    Point2D quad[8];
    for (int i = 0; i < 4; ++i) {
        Vector3D corner;
        if (!IntersectSectors3D(lines[i], lines[(i + 1) % 4], corner, 0.001))
            return 0;
        ToLocal(corner, quad[i].x, quad[i].y);
    }
    // 3. Both convex, and a point well inside both: what they have in common is one convex
    //    part around it. The point is the middle of the cut's corners clipped to the polygon.
    Point2D own[8];
    int n = 0;
    if (!QuickConvexContour(*this, own, n))
        return -1;
    // Brought into counter-clockwise order like the polygon's own corners. The loop after it turns
    // away cuts that are not clearly convex, including corners in a crossing order.
    double area = 0.0;
    for (int i = 0; i < 4; ++i)
        area += quad[i].x * quad[(i + 1) % 4].y - quad[(i + 1) % 4].x * quad[i].y;
    if (area < 0.0)
        std::reverse(quad, quad + 4);
    for (int i = 0; i < 4; ++i) {
        const Point2D& a = quad[i];
        const Point2D& b = quad[(i + 1) % 4];
        const Point2D& c = quad[(i + 2) % 4];
        const double ex = b.x - a.x, ey = b.y - a.y, fx = c.x - b.x, fy = c.y - b.y;
        const double len = std::sqrt(ex * ex + ey * ey), flen = std::sqrt(fx * fx + fy * fy);
        if (!(len > kQuickOverlapClearance) || !(flen > kQuickOverlapClearance) ||
            !((ex * fy - ey * fx) > 1e-3 * len * flen))
            return -1;
    }
    // The cut's corners clipped by each edge of the polygon in turn (at most 4 + n corners).
    Point2D poly[16], next[16];
    int m = 4;
    std::copy(quad, quad + 4, poly);
    for (int e = 0; e < n && m > 0; ++e) {
        const Point2D& a = own[e];
        const Point2D& b = own[(e + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        auto side = [&](const Point2D& p) { return ex * (p.y - a.y) - ey * (p.x - a.x); };
        int k = 0;
        // For each edge of the poly so far, a start on the inner side is kept and a change of side
        // adds the crossing point. With sp = 3 and sq = -1 the crossing lies at t = 0.75. One step
        // adds at most two corners, so stopping at 15 keeps next within its 16 places.
        for (int i = 0; i < m && k < 15; ++i) {
            const Point2D& p = poly[i];
            const Point2D& q = poly[(i + 1) % m];
            const double sp = side(p), sq = side(q);
            if (sp >= 0.0)
                next[k++] = p;
            if ((sp >= 0.0) != (sq >= 0.0)) {
                const double t = sp / (sp - sq);
                next[k++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
            }
        }
        m = k;
        std::copy(next, next + m, poly);
    }
    // Nothing or a sliver remains. This is not reported as 0, because a near touch depends on the
    // tolerances of the full clip.
    if (m < 3)
        return -1;
    Point2D mid{0.0, 0.0};
    for (int i = 0; i < m; ++i) {
        mid.x += poly[i].x;
        mid.y += poly[i].y;
    }
    mid.x /= m;
    mid.y /= m;
    // The average of the corners of a convex part lies within it. Only when it is deeper than the
    // clearance in both contours is the overlap beyond doubt.
    if (QuickDepth(own, n, mid) > kQuickOverlapClearance && QuickDepth(quad, 4, mid) > kQuickOverlapClearance)
        return 1;
    return -1;
}

namespace {

// Farther than this from a line every tolerance of a chord's clip (the polygon tolerance of a
// plane chord, the short edge, the widening of the edges' boxes) leaves a point off it.
constexpr double kChordClearance = 1e-2;

// Whether every vertex of the polygon, none of them on an arc, lies on one side of the line
// through a and b and farther than kChordClearance from it: the line then misses the polygon.
bool Vector3DPolygonClearOfLine(const PolyShape& polygon, const Point2D& a, const Point2D& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 1e-9))
        return false;
    int side = 0;
    for (const PolyVertex& v : polygon.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        // An arc can bulge across the line although both its ends are on one side, so a polygon
        // with arcs is left to the full clip.
        if ((v.flags & PV_ARC) != 0)
            return false;
        const double d = ((v.x - a.x) * dy - (v.y - a.y) * dx) / len;
        const int s = d > kChordClearance ? 1 : d < -kChordClearance ? -1 : 0;
        if (s == 0 || (side != 0 && s != side))
            return false;
        side = s;
    }
    return side != 0;
}

}  // namespace

int PlanePolygon::ChordWithPlane(const PlaneEq& pl, double& uA, double& vA, double& uB, double& vB) const
{
    // Returns 0 when the planes have no usable common line, 1 when the line misses the polygon and
    // 2 when a chord was found. The outputs are zero unless the result is 2.
    uA = vA = uB = vB = 0.0;
    Sector3D line;
    Vector3D dir;
    if (!Intersect(plane, pl, line, &dir))
        return 0;
    const Vector3D n = PlaneNormal(pl);
    // The axis that runs more steeply into the other plane is used to find a point on the common
    // line, since a nearly parallel axis would hit it far away or not at all.
    const Sector3D& axis = std::fabs(n.Dot(XDir())) > std::fabs(n.Dot(YDir())) ? xAxis : yAxis;
    Vector3D p;
    bool ok = false;
    IntersectSectorPlane(p, axis, pl, ok);
    if (!ok)
        return 0;
    Point2D a, b;
    ToLocal(p, a.x, a.y);
    ToLocal(p + dir, b.x, b.y);
    // A face wholly to one side of the line has no chord; its corners tell it at once.
    if (Vector3DPolygonClearOfLine(*this, a, b))
        return 1;
    // From the first piece's start to the last one's end.
    struct Ends {
        bool any = false;
        Segment2D span{};
    } ends;
    const SegmentPieceCallback spanPiece = [](void* user, const Segment2D& piece) {
        Ends& e = *static_cast<Ends*>(user);
        // The first piece sets the start and each piece moves the end, so gaps are bridged: pieces
        // from 0 to 2 and from 5 to 7 give a chord from 0 to 7.
        if (!e.any) {
            e.any = true;
            e.span.x1 = piece.x1;
            e.span.y1 = piece.y1;
        }
        e.span.x2 = piece.x2;
        e.span.y2 = piece.y2;
    };
    {
        // The guard lives in its own block, so the chord tolerance applies to this clip alone.
        GeomEpsGuard eps(kPlaneChordGeomEps);
        ClipSegmentPieces(a, b, true, true, kShortEdge, &ends, spanPiece);
    }
    if (!ends.any)
        return 1;
    uA = ends.span.x1;
    vA = ends.span.y1;
    uB = ends.span.x2;
    vB = ends.span.y2;
    return 2;
}

int PlanePolygon::CommonChord(const PlanePolygon& other, double& uA, double& vA, double& uB, double& vB) const
{
    double a[4], b[4];
    const int r1 = ChordWithPlane(other.plane, a[0], a[1], a[2], a[3]);
    if (r1 != 2)
        return r1;
    const int r2 = other.ChordWithPlane(plane, b[0], b[1], b[2], b[3]);
    if (r2 != 2)
        return r2;
    // Both chords lie on the common line of the two planes. The other chord's ends are taken
    // through space into this polygon's coordinates, so the two can be compared as distances along
    // one line.
    Vector3D w1, w2;
    other.ToWorld(b[0], b[1], w1);
    other.ToWorld(b[2], b[3], w2);
    Point2D p1, p2;
    ToLocal(w1, p1.x, p1.y);
    ToLocal(w2, p2.x, p2.y);
    Line2D chord;
    chord.SetXY(a[0], a[1], a[2], a[3]);
    double m = 0.0, o = 0.0;
    chord.Project(p1, false, &m);
    chord.Project(p2, false, &o);
    // The other chord may run in the opposite direction, since its planes were intersected in
    // reverse order. With a length of 10 and feet at 12 and 4, the swap gives 4 and 12, and the
    // limits below make it 4 to 10.
    if (m > o)
        std::swap(m, o);
    const double len = chord.length;
    // An overlap that reaches less than kShortEdge into this chord from either end counts as a
    // mere touch and is reported as no common chord.
    if (m > len - kShortEdge || o < kShortEdge)
        return 1;
    m = std::max(m, 0.0);
    o = std::min(o, len);
    Point2D s, e;
    chord.PointAt(m, s);
    chord.PointAt(o, e);
    uA = s.x;
    vA = s.y;
    uB = e.x;
    vB = e.y;
    return 2;
}

bool PlanePolygon::TrimToOutlineOf(const PlanePolygon& other, PolyShape& out) const
{
    out.Copy(*this);
    // The other's first contour, as its vertices up to the first contour end.
    std::vector<const PolyVertex*> contour;
    for (const PolyVertex& pv : other.vertices) {
        if (pv.flags & PV_ENDMARK)
            break;
        contour.push_back(&pv);
        if (pv.flags & PV_CONTOUREND)
            break;
    }
    bool anyCut = false;
    for (size_t i = 0; i < contour.size(); ++i) {
        const PolyVertex& s = *contour[i];
        const PolyVertex& e = *contour[(i + 1) % contour.size()];
        // Only straight edges span a plane that can cut, so arcs of the other outline trim
        // nothing.
        if (s.flags & PV_ARC)
            continue;
        double ex = 0.0, ey = 0.0;
        if (Normalize2D(e.x - s.x, e.y - s.y, ex, ey) == 0.0)
            continue;
        // The side this normal points to is cut away. For a counter-clockwise contour that is the
        // outside: the edge (1, 0) gives (0, -1).
        Vector3D normal(ey, -ex, 0.0);  // right-hand normal of the edge
        other.DirToWorld(normal);
        Vector3D start;
        other.ToWorld(s.x, s.y, start);
        const PlaneEq edgePlane = MakePlane(start, normal);
        double uA, vA, uB, vB;
        if (ChordWithPlane(edgePlane, uA, vA, uB, vB) != 2)
            continue;
        Line2D chord;
        chord.SetXY(uA, vA, uB, vB);
        // Lengthened by one unit at each end, so that the cutting line passes clear through the
        // outline instead of stopping on it.
        chord.ExtendEnds(-1.0, 1.0);
        // The normal is brought into this polygon's axes and flattened. A point next to the chord
        // in that direction tells which sign CutByLine has to be given.
        Vector3D local = normal;
        DirToLocal(local);
        double nx = 0.0, ny = 0.0;
        Normalize2D(local.x, local.y, nx, ny);
        const int side = chord.Project({chord.P1.x + nx, chord.P1.y + ny}, false, nullptr) > 0.0 ? 1 : -1;
        anyCut = true;
        if (!out.CutByLine(chord.P1, chord.P2, side))
            return false;
    }
    // If no edge plane crossed this polygon, nothing was trimmed, and the untouched copy is
    // cleared so that it is not taken for a result.
    if (!anyCut) {
        out.Clear();
        return false;
    }
    return true;
}
