#pragma once
// The host's Geometry library, 3D part: planes, segments and rotations of vectors.

#include "Geometry.h"

struct Coord3D {
    double x;
    double y;
    double z;
};

// The plane holds the points p with a*x + b*y + c*z + d = 0.
struct PlaneEq {
    double a;
    double b;
    double c;
    double d;
};

// Two points: a segment, the line through them, or an axis (c1 origin, c2 origin + unit
// direction).
struct Sector3D {
    Coord3D c1;
    Coord3D c2;
};

// Three points of a plane.
struct Triangle3D {
    Coord3D c1;
    Coord3D c2;
    Coord3D c3;
};

// The plane through the point with the normal made unit length, d = -n.point. A normal
// shorter than 1e-12 gives the zero plane.
void SetUpGenPlane(PlaneEq* plane, const Coord3D* point, const Coord3D* normal);

// The orthogonal projection of c onto the line of the sector; a sector of zero length
// gives its first point.
Coord3D CoordProjSector3D(const Coord3D* c, const Sector3D* sector);

// The orthogonal projection of c onto the plane; the plane's normal need not be unit length.
Coord3D ProjCoord3DToPlane(const Coord3D* c, const PlaneEq* plane);

// Whether c lies in the plane within the host's tolerance (1e-5 of distance).
bool IsPlaneCoord3D(const Coord3D* c, const PlaneEq* plane);

// The meeting point of the sector's line with the plane through the triangle's three points;
// *ok false (and the point (0, 0, 0)) when they are parallel or the triangle is degenerate.
Coord3D XSectorPlane(const Sector3D* sector, const Triangle3D* plane, bool* ok);

// Turns the vector (x, y, z) about the axis (ax, ay, az) by the angle, right-handed. The axis
// is made unit length; a zero axis leaves the vector.
void TMRotateVect(double ax, double ay, double az, double angle, double* x, double* y, double* z);

// The angle turned counterclockwise from the first 2D direction to the second, in [0, 2pi).
// A turn within 1e-9 of a full one counts as 0, so that the same direction answers 0.
double GetVectorsRelAngle(const Coord* first, const Coord* second);
