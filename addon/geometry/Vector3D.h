#pragma once
// The 3D toolbox: vectors, the host's plane and segment records, 3x4 transformation
// matrices and PlanePolygon, a 2D polygon living in a plane through its own local axes.
// Lengths are in metres, angles in radians, rotations right-handed. Plane operations expect
// (a, b, c) to be a unit normal, as SetUpGenPlane makes it; they do not normalise.

#include "Geom3D.h"
#include "geometry/PolyShape.h"

struct Vector3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3D() = default;
    Vector3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    Vector3D(const Coord3D& c) : x(c.x), y(c.y), z(c.z) {}  // NOLINT: the host's point is a vector
    operator Coord3D() const { return {x, y, z}; }

    Vector3D operator+(const Vector3D& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3D operator-(const Vector3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3D operator*(double f) const { return {x * f, y * f, z * f}; }
    Vector3D operator-() const { return {-x, -y, -z}; }
    double Dot(const Vector3D& o) const { return x * o.x + y * o.y + z * o.z; }
    double Length() const;

    // Divides by the length; a vector shorter than 1e-5 stays unchanged.
    void Normalize();
    // out = this x other; with normalise made unit (zero when shorter than 1e-5).
    void Cross(const Vector3D& other, Vector3D& out, bool normalise) const;
    Vector3D Cross(const Vector3D& other) const;
    // acos of the clamped dot product of two unit vectors; negative when
    // (this x other).reference < 0.
    double SignedAngle(const Vector3D& other, const Vector3D& reference) const;
    // Each component below 0.001 in absolute value.
    bool IsNearZero() const;
    // For a point on the sector's line: its distance from P0, negative behind P0.
    double SignedDistAlong(const Sector3D& sector) const;
    // out = this turned by +pi/2 about the axis.
    void Rotate90About(const Vector3D& axis, Vector3D& out) const;
    // Reflects this direction at a plane with normal (a, b, c).
    void MirrorDirection(double a, double b, double c);
    // Reflects this point across the plane.
    void MirrorByPlane(const PlaneEq& plane);
    // The line through this point along dir met with the plane; false when parallel.
    bool IntersectRayPlane(const Vector3D& dir, const PlaneEq& plane, Vector3D& out) const;
};

// Unit vector of (a, b, c) into the outputs, the length as result; 0 everywhere when the
// length is below 1e-5.
double Normalize3D(double a, double b, double c, double& x, double& y, double& z);
// 1 same direction, -1 opposite, 0 neither (component sums against tol).
int CompareDir3D(const Vector3D& a, const Vector3D& b, double tol);

// Moves the point onto the sector's line; distance (when asked) its signed distance along.
void ProjectPointToSector3D(Vector3D& point, const Sector3D& sector, double* distance);
// Distance of the point from the sector's infinite line (from P0 for a sector below 1e-4).
double DistPointToSector3D(const Sector3D& sector, const Vector3D& point);
void ProjectPointToPlane(Vector3D& out, const Vector3D& point, const PlaneEq& plane);

// Operations of the host's PlaneEq record, named as its methods.
// Projects the direction into the plane and makes it unit; false (unchanged) when the
// projection is shorter than 0.001.
bool ProjectDirection(const PlaneEq& plane, Vector3D& dir);
// 1 the same plane, -1 the same plane with the opposite normal, 0 otherwise.
int CompareTo(const PlaneEq& plane, const PlaneEq& other, double tol);
// The line where the two planes meet (P1 = P0 + D, D not normalised); false when parallel.
bool Intersect(const PlaneEq& plane, const PlaneEq& other, Sector3D& out, Vector3D* direction);

PlaneEq MakePlane(const Vector3D& point, const Vector3D& normal);  // SetUpGenPlane
inline Vector3D PlaneNormal(const PlaneEq& p) { return {p.a, p.b, p.c}; }
inline double PlaneDist(const PlaneEq& p, const Vector3D& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// The segment's infinite line met with the plane; ok false and (0, 0, 0) when parallel.
void IntersectSectorPlane(Vector3D& out, const Sector3D& sector, const PlaneEq& plane, bool& ok);
// The point of this line closest to the other; true when the lines pass within tol.
bool IntersectSectors3D(const Sector3D& sector, const Sector3D& other, Vector3D& out, double tol);
bool HasInnerPoint(const Line2D& line, const Point2D& point, double tol);
// 2 other inside this, 1 overlapping by more than tol on both axes, 0 otherwise.
int Box2DRelation(const Box2DData& box, const Box2DData& other, double tol);

// r00 r01 r02 tx / r10 r11 r12 ty / r20 r21 r22 tz.
struct TranMat3D {
    double tmx[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    void SetAxisRotation(double x, double y, double z, double angle, double tx, double ty, double tz);
    void Apply(double x, double y, double z, double& ox, double& oy, double& oz) const;
    void ApplyToDirection(double x, double y, double z, double& ox, double& oy, double& oz) const;
    Vector3D Apply(const Vector3D& p) const;
    Vector3D ApplyToDirection(const Vector3D& d) const;

    // The composition "first b, then a": out(p) = a(b(p)).
    static void Multiply(const TranMat3D& a, const TranMat3D& b, TranMat3D& out);
    // Maps coordinates in the source axes to coordinates in the target axes:
    // r_ij = targetAxis_i . sourceAxis_j, t_i = targetAxis_i . (originS - originT).
    static void SetAxesToAxes(TranMat3D& out, const Vector3D& originS, const Vector3D& xS, const Vector3D& yS,
                              const Vector3D& zS, const Vector3D& originT, const Vector3D& xT, const Vector3D& yT,
                              const Vector3D& zT);

    // The forms the script requests hand to user scripts, which may rely on them: the
    // translations are summed (ta + tb) and the origin difference is not rotated into the
    // target axes. Both agree with the forms above only when the rotations are the identity.
    static void MultiplyForScripts(const TranMat3D& a, const TranMat3D& b, TranMat3D& out);
    static void SetAxesToAxesForScripts(TranMat3D& out, const Vector3D& originS, const Vector3D& xS,
                                        const Vector3D& yS, const Vector3D& zS, const Vector3D& originT,
                                        const Vector3D& xT, const Vector3D& yT, const Vector3D& zT);
};

// A polygon in local coordinates (u, v) of a plane: the local point (u, v) is the 3D point
// origin + u*X + v*Y. Width and height are those of the rectangle it was made from.
class PlanePolygon : public PolyShape {
public:
    PlaneEq plane{0, 0, 0, 0};
    Sector3D xAxis{};
    Sector3D yAxis{};
    double width = 0.0;
    double height = 0.0;

    PlanePolygon() = default;
    void Clear();

    void InitRect(const PlaneEq& pl, const Vector3D& xDir, const Vector3D& yDir, const Vector3D& origin, double w,
                  double h);
    void SetAxes(const PlaneEq& pl, const Vector3D& xDir, const Vector3D& yDir, const Vector3D& origin);
    void InitWithPoly(const PlaneEq& pl, const Vector3D& xDir, const Vector3D& yDir, const Vector3D& origin,
                      const PolyShape& polygon);

    Vector3D Origin() const { return xAxis.c1; }
    Vector3D XDir() const { return Vector3D(xAxis.c2) - Vector3D(xAxis.c1); }
    Vector3D YDir() const { return Vector3D(yAxis.c2) - Vector3D(yAxis.c1); }

    void ToWorld(double u, double v, Vector3D& out) const;
    void InPlaneToLocal(const Vector3D& point, double& u, double& v) const;
    void ToLocal(const Vector3D& point, double& u, double& v) const;
    void DirToWorld(Vector3D& dir) const;
    void DirToLocal(Vector3D& dir) const;
    bool MapFromPlane(const PlanePolygon& source, double& u, double& v, bool alongNormal) const;
    void Offset(const Vector3D& dir, double dist);
    void TurnQuarter();
    void GetLinePlane(PlaneEq& out, const Vector3D& point, double uA, double vA, double uB, double vB) const;
    bool GetHitRangeAlongX(const PlaneEq& pl, double& min, double& max, bool reset,
                           const PolyShape* vertices = nullptr) const;
    bool CutPolyByPlane(PolyShape& polygon, const PlaneEq& pl, bool cutPositive, bool testWhenParallel,
                        bool* crossed = nullptr) const;
    bool ClipByFourPlanes(const PlaneEq planes[4], PolyShape& quad, PolyShape& result,
                          bool* crossesBand = nullptr) const;
    // Whether ClipByFourPlanes would leave a part of this polygon, told without the polygon
    // booleans where it is clear: 0 it would not, 1 it would, -1 not clear (ask it). Clear
    // are a polygon whose box lies wholly beyond one of the planes, and a convex polygon of
    // straight edges meeting a convex cut about a point well inside both.
    int FourPlanesOverlapQuick(const PlaneEq planes[4]) const;
    int ChordWithPlane(const PlaneEq& pl, double& uA, double& vA, double& uB, double& vB) const;
    int CommonChord(const PlanePolygon& other, double& uA, double& vA, double& uB, double& vB) const;
    bool TrimToOutlineOf(const PlanePolygon& other, PolyShape& out) const;
};

bool MapPolygonToPlane(const PlanePolygon& target, const PlanePolygon& source, PolyShape& out, bool intersect,
                       bool allContours, const PolyShape* vertices, bool alongNormal);

// The part of the target's plane whose projection along the source plane's normal lies
// inside the source polygon, in the target's local coordinates (PolyOpenings.cpp). A target
// within 1 degree of perpendicular to the source gets the bands over the stretches of its
// trace inside the polygon, at every height, bounded by the target polygon's box grown by
// 1: out the first band along the target's X axis, further bands (a polygon crossing the
// trace more than once) in more when given. False when nothing results.
bool ProjectPolygonToPlane(const PlanePolygon& target, const PlanePolygon& source, PolyShape& out,
                           PolyShapePtrList* more = nullptr);
