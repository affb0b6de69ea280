/*
 * Builds the frame of a straight rectangular piece from plan parameters and works out section
 * corners, cut angles and end planes from it. Most angles and distances come from sending a line
 * along X into a plane through DistAlongToPlane. GetPlaneAngles reads the two turns of a plane,
 * and GetEndAngles and GetCutPlaneAxes build on it, while GetEndPlane goes from angles back to a
 * plane. The methods count on unit axes at right angles, as Build sets them.
 */
#include "geometry/BottomLine3D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Where the line from the point along dir meets the plane, as the signed distance along
// the line from the point; false when they run parallel.
bool DistAlongToPlane(const Vector3D& from, const Vector3D& dir, const PlaneEq& plane, double& dist)
{
    return ::DistAlongToPlane(SectorOf(from, from + dir), plane, dist);
}

}  // namespace

// dist is written only when the line meets the plane; on a false answer the caller's value stays.
bool DistAlongToPlane(const Sector3D& line, const PlaneEq& plane, double& dist)
{
    Vector3D hit;
    bool ok = false;
    IntersectSectorPlane(hit, line, plane, ok);
    if (ok)
        dist = hit.SignedDistAlong(line);
    return ok;
}

void ExtendBox3D(API_Box3D& box, const Vector3D& p)
{
    box.xMin = std::min(box.xMin, p.x);
    box.yMin = std::min(box.yMin, p.y);
    box.zMin = std::min(box.zMin, p.z);
    box.xMax = std::max(box.xMax, p.x);
    box.yMax = std::max(box.yMax, p.y);
    box.zMax = std::max(box.zMax, p.z);
}

Vector3D TurnedAbout(const Vector3D& v, const Vector3D& axis, double angle)
{
    Vector3D out = v;
    TMRotateVect(axis.x, axis.y, axis.z, angle, &out.x, &out.y, &out.z);
    return out;
}

void CWoxBottomLine3D::Build(CWoxBottomLine3D& out, double x, double y, double z, double len, double begExt,
                             double endExt, double angle, double tilt, double rotation, double w, double h)
{
    const double ca = std::cos(angle), sa = std::sin(angle);
    out.p0 = {x, y, z};
    // Turning about the plan normal of the direction by -tilt raises the end for a
    // positive tilt.
    out.xDir = TurnedAbout({ca, sa, 0.0}, {-sa, ca, 0.0}, -tilt);
    // The end is set before the next line moves p0 back. With len 10, begExt 1 and endExt 2 the
    // ends lie at -1 and 12 along X, length 13; in the other order the far end would fall at 11.
    out.p1 = out.p0 + out.xDir * (len + endExt);
    out.p0 = out.p0 - out.xDir * begExt;
    out.length = len + begExt + endExt;
    // The plan normal was the axis of the tilt, so it is still perpendicular to X, and turning it
    // about X keeps it so.
    out.yDir = TurnedAbout({-sa, ca, 0.0}, out.xDir, -rotation);
    out.yDir.Rotate90About(out.xDir, out.zDir);
    out.width = w;
    out.height = h;
}

void CWoxBottomLine3D::CornerPoint(const Vector3D& b, int corner, Vector3D& out) const
{
    const double s = corner > 1 ? width / 2.0 : -width / 2.0;
    const double t = (corner == 0 || corner == 3) ? height : 0.0;
    out = b + yDir * s + zDir * t;
}

void CWoxBottomLine3D::GetAnchorPoint(const Vector3D& b, int anchor, Vector3D& out) const
{
    // Section coordinates (s across Y, t up Z) in units of w/2 and h/2.
    static const int kGrid[10][2] = {{0, 0},  {1, 2},  {0, 2}, {-1, 2}, {1, 1},
                                     {0, 1},  {-1, 1}, {1, 0}, {0, 0},  {-1, 0}};
    // Cells count half widths and half heights: anchor 3 is {-1, 2}, so a 100 x 200 section gives
    // -50 along Y and 200 along Z.
    const int* cell = (anchor >= 1 && anchor <= 9) ? kGrid[anchor] : kGrid[8];
    out = b + yDir * (cell[0] * width / 2.0) + zDir * (cell[1] * height / 2.0);
}

void CWoxBottomLine3D::GetBox3D(API_Box3D& box) const
{
    box = EmptyBox3D();
    for (const Vector3D* b : {&p0, &p1}) {
        for (int k = 0; k < 4; ++k) {
            Vector3D c;
            CornerPoint(*b, k, c);
            ExtendBox3D(box, c);
        }
    }
}

void CWoxBottomLine3D::Reverse()
{
    std::swap(p0, p1);
    xDir = -xDir;
    yDir = -yDir;
    // With both X and Y turned round, X x Y is unchanged; turning only one would put the section
    // below the bottom line.
    yDir.Rotate90About(xDir, zDir);
}

void CWoxBottomLine3D::GetWidthPlane(PlaneEq& plane, double s) const { plane = MakePlane(p0 + yDir * s, yDir); }

// The plane is set through P0, so only its direction counts, and a normal and its opposite give
// the same angles. Take width 2 and a normal turned 45 degrees from X towards Y: measured
// backwards, the right edge meets the plane at -1 and the left at 1, so alpha is -45 degrees and
// acrossWidth +45. acrossHeight is likewise positive for a normal tipped towards Z.
bool CWoxBottomLine3D::GetPlaneAngles(const Vector3D& normal, double& acrossWidth, double& acrossHeight) const
{
    acrossWidth = acrossHeight = 0.0;
    const Vector3D back = -xDir;
    const Vector3D right = p0 - yDir * (width / 2.0);
    const Vector3D left = p0 + yDir * (width / 2.0);

    // 1. The turn across the width, from where the two bottom edges meet the plane.
    const PlaneEq plane = MakePlane(p0, normal);
    double dA = 0.0, dB = 0.0;
    if (!DistAlongToPlane(right, back, plane, dA))
        return false;
    // Whether a line meets the plane depends on its direction alone, so the answer for the right
    // edge holds here too.
    DistAlongToPlane(left, back, plane, dB);
    const double alpha = std::atan2(dA - dB, width);

    // 2. With that turn taken out, the plane is only tilted across the height.
    TranMat3D turn;
    turn.SetAxisRotation(zDir.x, zDir.y, zDir.z, alpha, 0.0, 0.0, 0.0);
    const PlaneEq tilted = MakePlane(p0, turn.ApplyToDirection(normal));

    // 3. The tilt, from the right bottom and right top edges.
    double dC = 0.0, dD = 0.0;
    if (!DistAlongToPlane(right, back, tilted, dC))
        return false;
    DistAlongToPlane(right + zDir * height, back, tilted, dD);
    const double beta = std::atan2(dC - dD, height);

    acrossWidth = -alpha;
    acrossHeight = -beta;
    return true;
}

bool CWoxBottomLine3D::GetEndAngles(const Vector3D& normal, double& angleW, double& angleH, bool outward) const
{
    if (!GetPlaneAngles(normal, angleW, angleH))
        return false;
    angleW += kPi / 2.0;
    angleH += kPi / 2.0;
    if (!outward) {
        angleW = kPi - angleW;
        angleH = kPi - angleH;
    }
    return true;
}

int CWoxBottomLine3D::GetEndPlane(bool atBegin, PlaneEq& plane, double angleW, double angleH, double offsetL,
                                  double offsetW, double offsetH) const
{
    const Vector3D q = atBegin ? p0 : p1;
    const Vector3D d = atBegin ? -xDir : xDir;
    // The signs differ because the outward direction does: an angleW of 3pi/4 turns the normal by
    // +pi/4 at the begin and -pi/4 at the end. Angles from GetEndAngles give back the same plane
    // direction when taken outward for the begin and not outward for the end.
    const double theta = atBegin ? angleW - kPi / 2.0 : kPi / 2.0 - angleW;
    const double phi = atBegin ? angleH - kPi / 2.0 : kPi / 2.0 - angleH;

    const Vector3D n1 = TurnedAbout(d, zDir, theta);
    const Vector3D turnedY = TurnedAbout(yDir, zDir, theta);
    const Vector3D normal = TurnedAbout(n1, turnedY, -phi);
    const Vector3D at = q - d * offsetL + yDir * offsetW + zDir * offsetH;
    plane = MakePlane(at, normal);
    return atBegin ? -1 : 1;
}

void CWoxBottomLine3D::GetAngledEndPlane(PlaneEq& plane, double angleA, double angleB, int side,
                                         const Vector3D& point) const
{
    const Vector3D n1 = TurnedAbout(xDir * double(side), zDir, angleA);
    const Vector3D normal = TurnedAbout(n1, TurnedAbout(yDir, zDir, angleA), angleB);
    plane = MakePlane(point, normal);
    // Only the normal of the plane enters here. Moving it by g into the piece brings the farthest
    // corner hit level with a point on the bottom line: at width 100, angleA 45 degrees and angleB
    // 0, g is 50.
    const double g = MaxEndDistToPlane(plane, side < 0);
    plane = MakePlane(point - xDir * (g * side), normal);
}

double CWoxBottomLine3D::MaxEndDistToPlane(const PlaneEq& plane, bool atBegin) const
{
    const Vector3D at = atBegin ? p0 : p1;
    const Vector3D out = atBegin ? -xDir : xDir;
    const PlaneEq there = MakePlane(at, PlaneNormal(plane));
    double best = -1e100;
    bool any = false;
    for (int corner : {1, 0, 1, 2, 3}) {
        Vector3D c;
        CornerPoint(at, corner, c);
        double d = 0.0;
        if (DistAlongToPlane(c, out, there, d)) {
            best = std::max(best, d);
            any = true;
        }
    }
    return any ? best : 0.0;
}

bool CWoxBottomLine3D::GetCutPlaneAxes(const PlaneEq& plane, Vector3D& widthAxis, Vector3D& heightAxis,
                                       bool keepSide) const
{
    double acrossWidth = 0.0, acrossHeight = 0.0;
    const bool ok = GetPlaneAngles(PlaneNormal(plane), acrossWidth, acrossHeight);
    widthAxis = TurnedAbout(yDir, zDir, acrossWidth);
    // This comes before the width axis may be reversed; about the reversed axis the same angle
    // would tip the height the other way.
    heightAxis = TurnedAbout(zDir, widthAxis, -acrossHeight);
    if (!keepSide)
        widthAxis = -widthAxis;
    return ok;
}

// Kinds 1, 2, 4 and 5 leave the solid where it is and describe it from another face, with the axes
// still right-handed. For kind 2 at width 50 and height 200 the bottom line moves 100 up and 25 to
// the right, Z becomes the old Y, and the section is 200 wide and 50 high.
void CWoxBottomLine3D::CopyTurned(CWoxBottomLine3D& out, int kind, const CWoxBottomLine3D& source)
{
    const CWoxBottomLine3D s = source;  // out may be the source
    out = s;
    const Vector3D halfUp = s.zDir * (s.height / 2.0);
    switch (kind) {
    case 1:
        out.p0 = s.p0 + s.zDir * s.height;
        out.p1 = s.p1 + s.zDir * s.height;
        out.yDir = -s.yDir;
        out.zDir = -s.zDir;
        break;
    case 2:
    case 4: {
        // The new bottom is the old right side (kind 2) or left side (kind 4).
        const double side = kind == 2 ? -1.0 : 1.0;
        const Vector3D move = halfUp + s.yDir * (side * s.width / 2.0);
        out.p0 = s.p0 + move;
        out.p1 = s.p1 + move;
        out.yDir = s.zDir * side;
        out.zDir = s.yDir * -side;
        out.width = s.height;
        out.height = s.width;
        break;
    }
    case 5:
        out.xDir = s.zDir;
        out.zDir = s.xDir;
        out.yDir = -s.yDir;
        out.length = s.height;
        out.height = s.length;
        out.p1 = s.p0 + s.zDir * s.height;
        break;
    default:
        break;
    }
}

bool CWoxBottomLine3D::GetMitrePlane(const CWoxBottomLine3D& other, PlaneEq& plane, Vector3D& meeting) const
{
    // 1. The line where the two vertical middle planes meet; for pieces side by side, where
    //    the two mid-height planes meet.
    PlaneEq mine = MakePlane(p0, yDir);
    PlaneEq theirs = MakePlane(other.p0, other.yDir);
    Sector3D line;
    Vector3D lineDir;
    if (!Intersect(mine, theirs, line, &lineDir)) {
        mine = MakePlane(p0 + zDir * (height / 2.0), zDir);
        theirs = MakePlane(other.p0 + other.zDir * (other.height / 2.0), other.zDir);
        if (!Intersect(mine, theirs, line, &lineDir))
            return false;
    }
    // 2. This piece's middle line meets the other's plane.
    const Vector3D up = zDir * (height / 2.0);
    bool ok = false;
    IntersectSectorPlane(meeting, SectorOf(p0 + up, p1 + up), theirs, ok);
    if (!ok)
        return false;
    // 3. The plane holds the bisector of the two directions and the meeting line.
    Vector3D bisector = xDir + other.xDir;
    bisector.Normalize();
    Vector3D normal;
    bisector.Cross(lineDir, normal, true);
    plane = MakePlane(meeting, normal);
    return true;
}

bool CWoxBottomLine3D::PlaneHitRange(const PlaneEq& plane, const Vector3D& b, double scale, double& min,
                                     double& centre, double& max) const
{
    const Vector3D dir = xDir * scale;
    if (!DistAlongToPlane(b, dir, plane, centre))
        return false;
    min = max = centre;
    for (int k = 0; k < 4; ++k) {
        Vector3D c;
        CornerPoint(b, k, c);
        double d = 0.0;
        if (DistAlongToPlane(c, dir, plane, d)) {
            min = std::min(min, d);
            max = std::max(max, d);
        }
    }
    return true;
}

// The first difference that reaches tol decides. With tol 1, lengths 3000 and 3000.5 count as
// equal, and widths 45 and 95 then answer -1. tol has to be above 0, since two equal lengths would
// otherwise already answer -1.
int CWoxBottomLine3D::CompareSize(const CWoxBottomLine3D& other, double tol) const
{
    const double diffs[3] = {(p1 - p0).Length() - (other.p1 - other.p0).Length(), width - other.width,
                             height - other.height};
    for (double d : diffs)
        if (std::fabs(d) >= tol)
            return d > 0.0 ? 1 : -1;
    return 0;
}
