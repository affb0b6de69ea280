#pragma once
// The local coordinate system of a framing piece: a straight bottom line from P0 to P1 and
// the rectangular section carried along it. At a point B of the bottom line the piece holds
// B + s*Y + t*Z for -w/2 <= s <= w/2 and 0 <= t <= h, so the bottom line runs along the
// middle of the bottom face. Looking along X with Z up, +Y is to the left.

#include "ApiElemGeometry.h"
#include "geometry/Vector3D.h"

struct CWoxBottomLine3D {
    Vector3D p0;       // begin point
    Vector3D p1;       // end point
    double length = 0.0;
    Vector3D xDir;     // unit, from P0 towards P1
    Vector3D yDir;     // unit, across the width, to the left
    Vector3D zDir;     // unit, up the height: X x Y
    double width = 0.0;
    double height = 0.0;

    // From piece parameters: the plan point (x, y) at height z, the length with its begin
    // and end extensions, the direction angle in plan, the tilt (positive raises the end)
    // and the rotation of the section about the length direction, all in radians.
    static void Build(CWoxBottomLine3D& out, double x, double y, double z, double len, double begExt, double endExt,
                      double angle, double tilt, double rotation, double w, double h);

    // Section corner 0..3 at the point B of the bottom line: 0 top right, 1 bottom right,
    // 2 bottom left, 3 top left (a corner above 1 is on the +Y side; 0 and 3 at the top).
    void CornerPoint(const Vector3D& b, int corner, Vector3D& out) const;
    // The anchor grid of the section at B: 1 2 3 along the top (left to right), 4 5 6 at
    // mid height, 7 8 9 along the bottom; any other anchor is the bottom centre.
    void GetAnchorPoint(const Vector3D& b, int anchor, Vector3D& out) const;
    // The box of the eight section corners at P0 and P1.
    void GetBox3D(API_Box3D& box) const;
    // The same piece seen from its other end: P0 and P1 swapped, X and Y turned round,
    // Z unchanged.
    void Reverse();
    // The plane through P0 + s*Y with normal Y; s = -w/2 and +w/2 give the side faces.
    void GetWidthPlane(PlaneEq& plane, double s) const;

    // The cut angles of a plane with the given normal: how far it is turned across the
    // width (about Z) and across the height. Both stay 0, and the answer is false, when the
    // plane runs parallel to the length direction.
    bool GetPlaneAngles(const Vector3D& normal, double& acrossWidth, double& acrossHeight) const;
    // The same as end angles (pi/2 is a square end); not outward gives pi minus each.
    // False, with both 0, when the plane runs parallel to the length direction.
    bool GetEndAngles(const Vector3D& normal, double& angleW, double& angleH, bool outward) const;
    // The end plane with the two end angles (pi/2 and pi/2 is square, its normal pointing
    // out of the piece), moved by the offsets (a positive offsetL moves it into the piece);
    // -1 at the begin, +1 at the end.
    int GetEndPlane(bool atBegin, PlaneEq& plane, double angleW, double angleH, double offsetL, double offsetW,
                    double offsetH) const;
    // An end plane turned by angleA about Z and then by angleB about the turned width
    // direction, its normal along side*X (side -1 the begin, +1 the end), set through the
    // point and then moved along the piece by MaxEndDistToPlane.
    void GetAngledEndPlane(PlaneEq& plane, double angleA, double angleB, int side, const Vector3D& point) const;
    // With a plane of the given plane's normal through P0 (atBegin) or P1: the largest
    // distance from a section corner there, outwards along the piece, to that plane; 0 when
    // no corner line meets it.
    double MaxEndDistToPlane(const PlaneEq& plane, bool atBegin) const;
    // The width and height directions turned into the plane; with keepSide false the width
    // axis is turned round. False when the plane runs along the piece.
    bool GetCutPlaneAxes(const PlaneEq& plane, Vector3D& widthAxis, Vector3D& heightAxis, bool keepSide) const;
    // A copy of the source turned: 1 upside down, 2 and 4 a quarter turn about the length
    // either way (about the section's centre), 5 stood on end; any other kind a plain copy.
    static void CopyTurned(CWoxBottomLine3D& out, int kind, const CWoxBottomLine3D& source);
    // The plane through the meeting point of this piece's middle line with the other piece
    // that both length directions make equal angles with; false when there is none.
    bool GetMitrePlane(const CWoxBottomLine3D& other, PlaneEq& plane, Vector3D& meeting) const;
    // Distances along scale*X from B, and from the four section corners at B, to the plane:
    // centre from B, min and max over all that meet it. False when the lines run parallel.
    bool PlaneHitRange(const PlaneEq& plane, const Vector3D& b, double scale, double& min, double& centre,
                       double& max) const;

    // Which piece is larger, by length, then width, then height, each difference counting
    // from tol on: 1 this one, -1 the other, 0 the same size.
    int CompareSize(const CWoxBottomLine3D& other, double tol) const;
};

// v turned about the axis by the angle, right-handed (through the host's rotation).
Vector3D TurnedAbout(const Vector3D& v, const Vector3D& axis, double angle);
// A 3D box that holds nothing yet, and the box widened to hold the point.
inline API_Box3D EmptyBox3D() { return {1e100, 1e100, 1e100, -1e100, -1e100, -1e100}; }
void ExtendBox3D(API_Box3D& box, const Vector3D& p);
// The host's segment record from two points.
inline Sector3D SectorOf(const Vector3D& a, const Vector3D& b) { return {Coord3D(a), Coord3D(b)}; }
// Where the sector's line meets the plane, as the signed distance along it from its first
// point; false when they run parallel.
bool DistAlongToPlane(const Sector3D& line, const PlaneEq& plane, double& dist);
