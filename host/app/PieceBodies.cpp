// The bodies of the add-on's pieces (plank, log, log column): the box of the section
// along the piece's bottom line, cut by the plane of every angled ending in its machining
// table. The bottom line is read from the object's parameters and record the way the
// add-on reads it, so that the host's solid of a piece lies where the add-on's own
// geometry puts it, in every form the parameters are stored in. Lengths in metres, angles
// in radians, except the endings' angles, which the table holds in degrees. A board and an
// element layer are their outline in their own plane, extruded by their thickness.
#include <algorithm>
#include <array>
#include <cmath>

#include "GSGuid.h"
#include "Model3D.h"

namespace hostapp {

namespace {

constexpr double kPieceBodiesPi = 3.14159265358979323846;
constexpr double kOneDegree = kPieceBodiesPi / 180.0;

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// v turned about the axis by the angle, right-handed (Rodrigues).
Vec3 Turned(const Vec3& v, const Vec3& axis, double angle)
{
    const double len = Length(axis);
    if (len < 1e-12)
        return v;
    const Vec3 k = axis * (1.0 / len);
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1.0 - c));
}

const LibParam* FindParam(const ElementRec& e, const char* name)
{
    for (const LibParam& p : e.params)
        if (p.name == name && !p.IsString())
            return &p;
    return nullptr;
}

// A number parameter (the first cell of an array); a missing one reads as 0.
double Num(const ElementRec& e, const char* name)
{
    const LibParam* p = FindParam(e, name);
    return p != nullptr && !p->numbers.empty() ? p->numbers[0] : 0.0;
}

// +1 for an angle within a degree of straight up, -1 of straight down, else 0.
int VerticalSign(double angle)
{
    const double a = std::fmod(std::fmod(angle, 2.0 * kPieceBodiesPi) + 2.0 * kPieceBodiesPi, 2.0 * kPieceBodiesPi);
    if (std::fabs(a - kPieceBodiesPi / 2.0) < kOneDegree)
        return 1;
    if (std::fabs(a - 3.0 * kPieceBodiesPi / 2.0) < kOneDegree)
        return -1;
    return 0;
}

// The piece's bottom line: begin point, unit length, width and height directions, and the
// section. The section spans -width/2..width/2 along y and 0..height along z.
struct PieceLine {
    Vec3 p0, p1, x, y, z;
    double length = 0.0, width = 0.0, height = 0.0;
};

PieceLine BottomLine(const ElementRec& e)
{
    // The object's placement: story level plus its own level, its angle and mirroring.
    double z0 = StoryLevelOf(e) + e.geometry.level;
    const double angle = e.geometry.angle;
    const bool mirrored = e.rec.header.typeID == API_ObjectID && e.rec.object.isMirrored;

    double tilt = Num(e, "iTiltAngle"), rotation = Num(e, "iRotAngle");
    const double width = Num(e, "iWidth") != 0.0 ? Num(e, "iWidth") : Num(e, "A");
    const double height = Num(e, "iHeight") != 0.0 ? Num(e, "iHeight") : Num(e, "B");
    const double projOnly = Num(e, "iIsProjOnly");
    // A projection piece drawn in a view of types 1 to 6 lies flat.
    const int projType = int(Num(e, "iProjTbl"));
    if (projOnly != 0.0 && projType >= 1 && projType <= 6)
        tilt = 0.0;

    // The offsets are in the object's axes, whose x turns round when it is mirrored.
    const double side = mirrored ? -1.0 : 1.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double bx0 = side * Num(e, "iBegX"), by0 = Num(e, "iBegY");
    const double ex0 = side * Num(e, "iEndX"), ey0 = Num(e, "iEndY");
    const double bx = ca * bx0 - sa * by0, by = sa * bx0 + ca * by0;
    const double ex = ca * ex0 - sa * ey0, ey = sa * ex0 + ca * ey0;
    const double dx = ex - bx, dy = ey - by, plan = std::hypot(dx, dy);
    // Begin and end at one plan point (a vertical piece): the object's x axis gives the way,
    // turned round with the rest of a mirrored object, so that the section lies where the
    // plank shows once the mirroring is folded into its parameters.
    const double direction =
        std::fabs(dx) + std::fabs(dy) < 5e-4 ? (mirrored ? angle + kPieceBodiesPi : angle) : std::atan2(dy, dx);

    double length;
    if (Num(e, "iTiltAngleConverted") != 0.0 && projOnly != 1.0) {
        // The converted form keeps both heights; the tilt follows from the points.
        z0 += Num(e, "iBegZ");
        const double dz = Num(e, "iEndZ") - Num(e, "iBegZ");
        length = std::sqrt(dz * dz + plan * plan);
        tilt = std::atan2(dz, plan);
    } else if (VerticalSign(tilt) != 0) {
        length = std::fabs(Num(e, "zzyzx"));
    } else {
        const double rise = plan * std::tan(tilt);
        length = std::sqrt(rise * rise + plan * plan);
    }
    if (mirrored)
        rotation = -rotation;

    PieceLine l;
    const Vec3 pos{e.geometry.points[0][0], e.geometry.points[0][1], 0.0};
    const double cd = std::cos(direction), sd = std::sin(direction);
    l.p0 = pos + Vec3{bx, by, z0};
    // A positive tilt raises the end; the section turns about the length direction.
    l.x = Turned({cd, sd, 0.0}, {-sd, cd, 0.0}, -tilt);
    l.y = Turned({-sd, cd, 0.0}, l.x, -rotation);
    l.z = Cross(l.x, l.y);
    l.p1 = l.p0 + l.x * length;
    l.length = length;
    l.width = width;
    l.height = height;
    return l;
}

// A half space: the points p with Dot(normal, p - at) <= 0 (the normal points out).
struct HalfSpace {
    Vec3 normal;
    Vec3 at;
};

// The end plane of an angled ending: end angles across the width and the height (pi/2 is
// square), and offsets along the length (into the piece), the width and the height.
HalfSpace EndPlane(const PieceLine& l, bool atBegin, double angleW, double angleH, double offsetL, double offsetW,
                   double offsetH)
{
    const Vec3 q = atBegin ? l.p0 : l.p1;
    const Vec3 d = atBegin ? l.x * -1.0 : l.x;
    const double theta = atBegin ? angleW - kPieceBodiesPi / 2.0 : kPieceBodiesPi / 2.0 - angleW;
    const double phi = atBegin ? angleH - kPieceBodiesPi / 2.0 : kPieceBodiesPi / 2.0 - angleH;
    const Vec3 n1 = Turned(d, l.z, theta);
    const Vec3 normal = Turned(n1, Turned(l.y, l.z, theta), -phi);
    return {normal, q - d * offsetL + l.y * offsetW + l.z * offsetH};
}

// The planes of the angled endings (codes 101 at the begin, 201 at the end) among the rows
// of the machining table; a row's code is its first cell, its parameters the next ones.
// The endings of a mirrored object are mirrored across the piece with it.
std::vector<HalfSpace> EndingPlanes(const ElementRec& e, const PieceLine& l)
{
    const bool mirrored = e.rec.header.typeID == API_ObjectID && e.rec.object.isMirrored;
    std::vector<HalfSpace> out;
    const LibParam* mc = FindParam(e, "iMc");
    if (mc == nullptr || mc->dim1 == 0)
        return out;
    const size_t columns = size_t(std::max(mc->dim2, 1));
    for (size_t row = 0; (row + 1) * columns <= mc->numbers.size(); ++row) {
        std::array<double, 6> par{};
        for (size_t c = 0; c < par.size() && c < columns; ++c)
            par[c] = mc->numbers[row * columns + c];
        const int code = int(par[0]);
        if (code != 101 && code != 201)
            continue;
        if (mirrored) {
            par[1] = 180.0 - par[1];
            par[4] = -par[4];
        }
        out.push_back(EndPlane(l, code == 101, par[1] * kOneDegree, par[2] * kOneDegree, par[3], par[4], par[5]));
    }
    return out;
}

// A convex solid as its faces, each a convex outline counterclockwise seen from outside.
struct Solid {
    struct Face {
        std::vector<Vec3> outline;
        Vec3 normal;
    };
    std::vector<Face> faces;
};

// A face of the points, turned to be counterclockwise seen from the outward side.
Solid::Face OutwardFace(std::vector<Vec3> pts, const Vec3& outward)
{
    Vec3 n;
    for (size_t i = 0; i < pts.size(); ++i)
        n = n + Cross(pts[i], pts[(i + 1) % pts.size()]);
    if (Dot(n, outward) < 0.0)
        std::reverse(pts.begin(), pts.end());
    return {std::move(pts), outward};
}

// The box of the section along the bottom line.
Solid PieceBox(const PieceLine& l)
{
    // Section corners as (s, t): s along y, t along z, going round the section.
    const double s = std::fabs(l.width) / 2.0;
    const double t0 = std::min(0.0, l.height), t1 = std::max(0.0, l.height);
    const std::array<std::array<double, 2>, 4> st = {{{-s, t0}, {s, t0}, {s, t1}, {-s, t1}}};
    auto corner = [&](const Vec3& b, size_t i) { return b + l.y * st[i][0] + l.z * st[i][1]; };
    Solid box;
    std::vector<Vec3> begin, end;
    for (size_t i = 0; i < 4; ++i) {
        begin.push_back(corner(l.p0, i));
        end.push_back(corner(l.p1, i));
    }
    box.faces.push_back(OutwardFace(begin, l.x * -1.0));
    box.faces.push_back(OutwardFace(end, l.x));
    // The long faces: bottom, left, top and right, each outward from the section's middle.
    const std::array<Vec3, 4> outward = {l.z * -1.0, l.y, l.z, l.y * -1.0};
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        box.faces.push_back(
            OutwardFace({corner(l.p0, i), corner(l.p0, j), corner(l.p1, j), corner(l.p1, i)}, outward[i]));
    }
    return box;
}

bool LexLess(const Vec3& a, const Vec3& b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    return a.z < b.z;
}

// Keeps the part of the solid inside the half space; false when nothing is left. Points
// within eps of the plane count as on it.
bool CutSolid(Solid& solid, const HalfSpace& h, double eps)
{
    auto dist = [&](const Vec3& p) { return Dot(h.normal, p - h.at); };
    double lo = 1e300, hi = -1e300;
    for (const Solid::Face& f : solid.faces)
        for (const Vec3& p : f.outline) {
            lo = std::min(lo, dist(p));
            hi = std::max(hi, dist(p));
        }
    if (hi <= eps)
        return true;
    if (lo >= -eps) {
        solid.faces.clear();
        return false;
    }
    std::vector<Vec3> onPlane;
    Solid out;
    for (const Solid::Face& f : solid.faces) {
        Solid::Face kept{{}, f.normal};
        const size_t n = f.outline.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec3& a = f.outline[i];
            const Vec3& b = f.outline[(i + 1) % n];
            const double da = dist(a), db = dist(b);
            if (da <= eps)
                kept.outline.push_back(a);
            if (std::fabs(da) <= eps)
                onPlane.push_back(a);
            if ((da < -eps && db > eps) || (da > eps && db < -eps)) {
                // The same edge of the neighbouring face gives the very same point.
                const bool forward = LexLess(a, b);
                const Vec3& u = forward ? a : b;
                const Vec3& v = forward ? b : a;
                const double du = forward ? da : db, dv = forward ? db : da;
                const Vec3 p = u + (v - u) * (du / (du - dv));
                kept.outline.push_back(p);
                onPlane.push_back(p);
            }
        }
        if (kept.outline.size() >= 3)
            out.faces.push_back(std::move(kept));
    }
    // The cut face: the points on the plane in turn about their centre.
    std::vector<Vec3> cap;
    for (const Vec3& p : onPlane)
        if (std::none_of(cap.begin(), cap.end(), [&](const Vec3& q) { return Length(p - q) <= eps; }))
            cap.push_back(p);
    if (cap.size() >= 3) {
        Vec3 c;
        for (const Vec3& p : cap)
            c = c + p * (1.0 / double(cap.size()));
        const Vec3 n = h.normal * (1.0 / Length(h.normal));
        const Vec3 u = Length(Cross(n, {0, 0, 1})) > 0.5 ? Cross({0, 0, 1}, n) : Cross({1, 0, 0}, n);
        const Vec3 v = Cross(n, u);
        std::sort(cap.begin(), cap.end(), [&](const Vec3& a, const Vec3& b) {
            return std::atan2(Dot(a - c, v), Dot(a - c, u)) < std::atan2(Dot(b - c, v), Dot(b - c, u));
        });
        out.faces.push_back({cap, n});
    }
    solid = std::move(out);
    return !solid.faces.empty();
}

// The solid as a body; vertices within eps of each other are one vertex, so that
// neighbouring faces share their edges.
Body3D SolidBody(const Solid& solid, double eps)
{
    BodyMaker m;
    std::vector<Vec3> verts;
    auto index = [&](const Vec3& p) {
        for (size_t i = 0; i < verts.size(); ++i)
            if (Length(verts[i] - p) <= eps)
                return int32_t(i + 1);
        verts.push_back(p);
        return m.AddVertex(p.x, p.y, p.z);
    };
    for (const Solid::Face& f : solid.faces) {
        std::vector<int32_t> ring;
        for (const Vec3& p : f.outline) {
            const int32_t i = index(p);
            if (ring.empty() || (ring.back() != i && ring.front() != i))
                ring.push_back(i);
        }
        if (ring.size() >= 3)
            m.AddFace({ring}, f.normal);
    }
    return m.Body();
}

void PieceBodies(const ElementRec& e, std::vector<Body3D>& out)
{
    if (e.geometry.points.empty())
        return;
    const PieceLine l = BottomLine(e);
    if (std::fabs(l.width) < 1e-9 || std::fabs(l.height) < 1e-9 || l.length < 1e-9)
        return;
    // Points this close count as one: far below any size a piece has, far above rounding.
    const double eps = 1e-9 * (1.0 + Length(l.p0) + l.length);
    Solid solid = PieceBox(l);
    for (const HalfSpace& h : EndingPlanes(e, l))
        if (!CutSolid(solid, h, eps))
            return;
    out.push_back(SolidBody(solid, eps));
}

// The body of an element layer ("WoxElement") and of a board: the contours of "iPolygon" (rows x, y, flag; a
// negative flag ends a contour; the first contour is the outline, the others holes) in the
// object's plane, extruded by "iThickness" along the plane's normal. The plane passes through
// the object's position at its elevation; its X axis lies along the object's angle, and the
// plane stands up (normal to the left of X) for an "iTiltAngle" of pi/2, turned about X by
// "iTiltAngle" - pi/2. A mirrored object is the mirror image across its own Y-normal plane.
// The frame of an element layer or board (above); false without a table or thickness.
bool PlanarFrame(const ElementRec& e, ObjectPlane& plane)
{
    if (e.geometry.points.empty())
        return false;
    const double thickness = Num(e, "iThickness");
    const LibParam* table = FindParam(e, "iPolygon");
    if (table == nullptr || std::fabs(thickness) < 1e-9)
        return false;
    const bool mirrored = e.rec.header.typeID == API_ObjectID && e.rec.object.isMirrored;
    const size_t columns = size_t(std::max(table->dim2, 1));
    std::vector<std::vector<std::array<double, 2>>> contours(1);
    for (size_t row = 0; (row + 1) * columns <= table->numbers.size(); ++row) {
        const double* cell = &table->numbers[row * columns];
        contours.back().push_back({mirrored ? -cell[0] : cell[0], columns > 1 ? cell[1] : 0.0});
        if (columns > 2 && cell[2] < 0.0)
            contours.emplace_back();
    }
    plane.contours.clear();
    for (auto& c : contours) {
        // The older row form repeats a contour's first point after its last.
        if (c.size() > 1 && std::fabs(c.front()[0] - c.back()[0]) < 1e-9 &&
            std::fabs(c.front()[1] - c.back()[1]) < 1e-9)
            c.pop_back();
        if (c.size() < 3)
            continue;
        double area = 0.0;
        for (size_t i = 0; i < c.size(); ++i)
            area += c[i][0] * c[(i + 1) % c.size()][1] - c[(i + 1) % c.size()][0] * c[i][1];
        if (std::fabs(area) < 1e-12)
            continue;
        // The outline counterclockwise, the holes clockwise.
        if ((area > 0.0) != plane.contours.empty())
            std::reverse(c.begin(), c.end());
        plane.contours.push_back(c);
    }
    if (plane.contours.empty())
        return false;
    const double angle = e.geometry.angle;
    plane.x = {std::cos(angle), std::sin(angle), 0.0};
    plane.normal =
        Turned({-std::sin(angle), std::cos(angle), 0.0}, plane.x, Num(e, "iTiltAngle") - kPieceBodiesPi / 2);
    plane.y = Cross(plane.x, plane.normal);
    plane.origin = {e.geometry.points[0][0], e.geometry.points[0][1], StoryLevelOf(e) + e.geometry.level};
    plane.thickness = thickness;
    return true;
}

// The body of an element layer ("WoxElement") and of a board: the contours of "iPolygon" (rows x, y, flag; a
// negative flag ends a contour; the first contour is the outline, the others holes) in the
// object's plane, extruded by "iThickness" along the plane's normal. The plane passes through
// the object's position at its elevation; its X axis lies along the object's angle, and the
// plane stands up (normal to the left of X) for an "iTiltAngle" of pi/2, turned about X by
// "iTiltAngle" - pi/2. A mirrored object is the mirror image across its own Y-normal plane.
void ElementLayerBodies(const ElementRec& e, std::vector<Body3D>& out)
{
    ObjectPlane plane;
    if (!PlanarFrame(e, plane))
        return;
    // Body axes x, y and -normal are right-handed; the layer reaches along the normal.
    BodyMaker m;
    const double low = std::min(-plane.thickness, 0.0), high = std::max(-plane.thickness, 0.0);
    m.AddPrism(plane.contours, [low](double, double) { return low; }, [high](double, double) { return high; });
    SetBodyAxes(m.Body(), plane.origin, plane.x, plane.y, plane.normal * -1.0);
    out.push_back(std::move(m.Body()));
}

// The parts whose objects are planar: element layers and boards.
constexpr const char* kPlanarParts[] = {"62E4BE5A-8A8D-4332-BCEF-576D35CFDF77", "4C1329E6-90D9-4203-972D-7B096B3D93E6"};

const bool kPiecesRegistered = [] {
    for (const char* g : {"B42736C9-1A6B-4166-BC7C-6F3634E90C73", "9277F2C2-B9EE-11D8-A788-000A9575B220",
                          "FDDF39BA-935A-4A61-B2EC-A0F9BAC3197A"})
        RegisterBodyBuilder(g, &PieceBodies);
    for (const char* g : kPlanarParts)
        RegisterBodyBuilder(g, &ElementLayerBodies);
    return true;
}();
}  // namespace

bool PlaneOfObject(const ElementRec& object, ObjectPlane& plane)
{
    if (object.rec.header.typeID != API_ObjectID)
        return false;
    const std::string part = GS::GuidToString(object.libPartGuid);
    for (const char* g : kPlanarParts)
        if (part == g)
            return PlanarFrame(object, plane);
    return false;
}

}  // namespace hostapp
