// The framed project read from the host's model, and the carpenter's checks over it (see
// FramedProject.h). Polygon areas and unions are Boost.Geometry's, not the host's engine's.

#include "FramedProject.h"

// Boost.Geometry's envelope and rescaling code trips this warning inside its own templates.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "HostApp.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"

namespace woxtest {
namespace framing {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint>;  // clockwise outer ring, counter-clockwise holes
using BMulti = bg::model::multi_polygon<BPoly>;

namespace {

// Turns the parameters of placed library objects into boxes and contours in metres and tests the
// resulting framing for faults. ReadFramedProject comes first and collects elements, layers,
// planks and boards into a Project, which the checks then take unchanged. InLayer and Footprint
// bring pieces into the plane of a layer or a board, and ToBMulti makes the shapes whose areas are
// compared. Each check returns one text per fault, so an empty list is a pass. CheckAll runs the
// purely geometric checks; CheckListing and CheckCnc also need the written listing or machine file
// and are called separately.
constexpr double kFramingPi = 3.14159265358979323846;

Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Mul(const Vec3& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector comes back as it is instead of being divided by its length.
Vec3 Unit(const Vec3& a)
{
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? Mul(a, 1.0 / l) : a;
}
// v turned about the unit axis by the angle, right-handed (Rodrigues).
Vec3 Turned(const Vec3& v, const Vec3& axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Add(Add(Mul(v, c), Mul(Cross(axis, v), s)), Mul(axis, Dot(axis, v) * (1 - c)));
}

// The pointer goes into the record's own parameter list and lasts no longer than that list stays
// unchanged. The name has to match exactly, case included.
const hostapp::LibParam* FindParam(const hostapp::ElementRec& e, const char* name)
{
    for (const hostapp::LibParam& p : e.params)
        if (p.name == name)
            return &p;
    return nullptr;
}
// Takes the first number, so an array parameter yields its first entry. The fallback covers a
// parameter that is missing and one that holds no numbers.
double Num(const hostapp::ElementRec& e, const char* name, double fallback = 0.0)
{
    const hostapp::LibParam* p = FindParam(e, name);
    return p != nullptr && !p->numbers.empty() ? p->numbers[0] : fallback;
}
std::string Text(const hostapp::ElementRec& e, const char* name)
{
    const hostapp::LibParam* p = FindParam(e, name);
    return p != nullptr && !p->strings.empty() ? p->strings[0] : std::string();
}
// A piece on a story the host does not know is measured from level 0.
double StoryLevelOf(const hostapp::ElementRec& e)
{
    const hostapp::Story* s = hostapp::Application::View().FindStory(e.rec.header.floorInd);
    return s != nullptr ? s->level : 0.0;
}
// The ID the user sees and the listings print.
std::string PieceId(const hostapp::ElementRec& e) { return e.idText; }

// The plank's box from its parameters: the bottom line starts at the object's position and
// the begin point turned by the object's angle, runs along the plan direction from begin to
// end (the object's angle when they coincide), tilted up by iTiltAngle or by the begin and
// end heights when the tilt is converted; the section iWidth x iHeight stands on it centred
// across, turned about the line by iRotAngle.
Box3 PlankBox(const hostapp::ElementRec& e)
{
    const API_ObjectType& o = e.rec.object;
    double begX = Num(e, "iBegX"), endX = Num(e, "iEndX"), rot = Num(e, "iRotAngle");
    const double begY = Num(e, "iBegY"), endY = Num(e, "iEndY");
    double tilt = Num(e, "iTiltAngle");
    double z0 = StoryLevelOf(e) + o.level;
    // Mirroring flips the local x coordinates and with them the sense of the turn about the line;
    // it is applied before the object's angle, while the points are still local.
    if (o.isMirrored) {
        begX = -begX;
        endX = -endX;
        rot = -rot;
    }
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    const double bx = c * begX - s * begY, by = s * begX + c * begY;
    const double ex = c * endX - s * endY, ey = s * endX + c * endY;
    const double dx = ex - bx, dy = ey - by;
    const double plan = std::hypot(dx, dy);
    // Where begin and end nearly coincide in plan, as for an upright plank, atan2 would make a
    // direction out of rounding noise, so the object's own angle is used.
    const double direction = std::fabs(dx) + std::fabs(dy) < 5e-4 ? o.angle : std::atan2(dy, dx);
    double length = 0.0;
    // Tested before the length is chosen, because the tangent grows without bound at a quarter
    // turn and the plan length is about 0 there.
    const bool upright = std::fabs(std::fabs(tilt) - kFramingPi / 2) < 1e-6;
    if (Num(e, "iTiltAngleConverted") != 0.0 && Num(e, "iIsProjOnly") != 1.0) {
        z0 += Num(e, "iBegZ");
        const double dz = Num(e, "iEndZ") - Num(e, "iBegZ");
        // The length comes from the true height difference: 3 in plan and 4 in height give 5, and
        // the tilt is recomputed as atan2(4, 3), about 53 degrees, replacing iTiltAngle.
        length = std::sqrt(dz * dz + plan * plan);
        tilt = std::atan2(dz, plan);
    } else if (upright) {
        length = std::fabs(Num(e, "zzyzx"));
    } else {
        // The plan length is the projection of the sloping one. With 3 in plan and a tangent of
        // 0.75 the rise is 2.25 and the length 3.75.
        length = std::hypot(plan * std::tan(tilt), plan);
    }
    double width = Num(e, "iWidth"), height = Num(e, "iHeight");
    // A section size of 0 or a missing one is replaced by the object's own A or B.
    if (width == 0.0)
        width = Num(e, "A");
    if (height == 0.0)
        height = Num(e, "B");
    const Vec3 plain{std::cos(direction), std::sin(direction), 0.0};
    const Vec3 across{-std::sin(direction), std::cos(direction), 0.0};
    // A positive tilt raises the end: the direction turns about -across.
    const Vec3 xDir = Turned(plain, Mul(across, -1.0), tilt);
    const Vec3 yDir = Turned(across, xDir, -rot);
    const Vec3 zDir = Cross(xDir, yDir);
    Box3 b;
    const Vec3 p0{o.pos.x + bx, o.pos.y + by, z0};
    // The line runs under the middle of the section, while a box starts at a corner; half the
    // width is taken off across, and nothing in height, since the section stands on the line.
    b.origin = Sub(p0, Mul(yDir, width / 2));
    b.axis = {xDir, yDir, zDir};
    b.size = {length, width, height};
    return b;
}

// Splits a parameter table, stored row after row, into contours. The first two columns are x and
// y, and a negative third column closes the contour at that row. Eight rows with negative marks in
// the fourth and the eighth make two contours of four points.
std::vector<Contour> TableContours(const hostapp::LibParam* table)
{
    std::vector<Contour> out;
    if (table == nullptr || table->dim1 <= 0)
        return out;
    // A table with a second dimension of 0 is read as a single column, so the index stays valid
    // and y is 0.
    const int cols = std::max(1, table->dim2);
    Contour current;
    for (int r = 0; r < table->dim1; ++r) {
        const double x = table->numbers[size_t(r * cols)];
        const double y = cols > 1 ? table->numbers[size_t(r * cols + 1)] : 0.0;
        current.push_back({x, y});
        if (cols > 2 && table->numbers[size_t(r * cols + 2)] < 0.0) {
            out.push_back(current);
            current.clear();
        }
    }
    // Points after the last closing mark still count as a contour, which also covers tables
    // without a mark column.
    if (!current.empty())
        out.push_back(current);
    return out;
}

Board ReadBoard(const hostapp::ElementRec& e)
{
    Board b;
    b.guid = e.rec.header.guid;
    b.id = PieceId(e);
    const API_ObjectType& o = e.rec.object;
    b.origin = {o.pos.x, o.pos.y, StoryLevelOf(e) + o.level};
    b.xDir = {std::cos(o.angle), std::sin(o.angle), 0.0};
    // A tilt of a quarter turn leaves the normal horizontal, so the board stands and its y
    // direction points straight up. A tilt of 0 turns the normal downwards, and y lies in plan,
    // square to x.
    b.normal = Turned({-std::sin(o.angle), std::cos(o.angle), 0.0}, b.xDir, Num(e, "iTiltAngle") - kFramingPi / 2);
    b.yDir = Unit(Cross(b.xDir, b.normal));
    b.thickness = Num(e, "iThickness");
    b.outline = TableContours(FindParam(e, "iPolygon"));
    // Nail lines (307) in the face's coordinates.
    if (const hostapp::LibParam* mc = FindParam(e, "iMc"); mc != nullptr && mc->dim1 > 0) {
        const int cols = std::max(1, mc->dim2);
        for (int r = 0; r < mc->dim1; ++r) {
            const double* row = &mc->numbers[size_t(r * cols)];
            // Rows need five columns: the code, then x and y of the start and of the end. Other
            // codes are skipped.
            if (cols < 5 || std::lround(row[0]) != 307)
                continue;
            NailRow n;
            // Stored in model coordinates, so CheckNailRows brings the points back into the
            // board's frame with InLayer.
            n.from = Add(Add(b.origin, Mul(b.xDir, row[1])), Mul(b.yDir, row[2]));
            n.to = Add(Add(b.origin, Mul(b.xDir, row[3])), Mul(b.yDir, row[4]));
            b.nails.push_back(n);
        }
    }
    return b;
}

// Cuts the flat vertex list into contours by its flags. The end mark stops the reading before its
// vertex is taken, and a hole start closes a contour that had no end flag of its own.
std::vector<Contour> PolyContours(const PolyShape& p)
{
    std::vector<Contour> out;
    Contour current;
    for (const PolyVertex& v : p.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        if ((v.flags & PV_HOLESTART) && !current.empty()) {
            out.push_back(current);
            current.clear();
        }
        current.push_back({v.x, v.y});
        // The flagged vertex is the last one of its contour, so it is added before the contour is
        // closed.
        if (v.flags & PV_CONTOUREND) {
            out.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

Vec3 FromCoord(const Vector3D& v) { return {v.x, v.y, v.z}; }

}  // namespace

Project ReadFramedProject()
{
    Project out;
    const hostapp::Application& app = hostapp::Application::View();
    CWoxOpEnv env;
    // Layers already read through their element. Opening one layer yields all layers of the
    // element, so without this set an element of three layers would be read three times.
    std::set<API_Guid> seen;
    for (const hostapp::ElementRec& e : app.AllElements()) {
        if (e.deleted || e.rec.header.typeID != API_ObjectID || FindParam(e, "iElemTypeId") == nullptr)
            continue;
        if (seen.count(e.rec.header.guid) != 0)
            continue;
        CWoxElemParent parent;
        // A layer that cannot be opened becomes an entry in unread, which CheckAll passes on as a
        // fault, so a failed reading cannot look like a project without faults.
        if (!parent.Open(e.rec.header.guid, true, nullptr, 0) || parent.Layers().empty()) {
            out.unread.push_back("read: the element layer " + e.idText + " cannot be opened");
            continue;
        }
        Element element;
        element.guid = parent.GetMasterElemX().Guid();
        element.type = parent.GetElemTypeId();
        if (const hostapp::ElementRec* m = app.FindElement(element.guid))
            element.id = m->idText;
        for (const auto& l : parent.Layers()) {
            // Marked for every layer the parent lists, not just for the one that led here; the
            // outer loop skips the others when it reaches them.
            seen.insert(l->Guid());
            Layer layer;
            layer.guid = l->Guid();
            layer.type = l->Settings().layerType;
            const CWoxElemOutline& outline = l->Outline();
            layer.origin = FromCoord(outline.origin);
            layer.xAxis = FromCoord(outline.xAxis);
            layer.yAxis = FromCoord(outline.yAxis);
            layer.normal = FromCoord(outline.normal);
            for (const PolyShape& p : outline.polys.items)
                for (const Contour& c : PolyContours(p))
                    layer.outline.push_back(c);
            CWoxElemRefList refs;
            refs.Load(l->Guid(), false);
            for (const CWoxElemRef& r : refs.Refs().Refs()) {
                const hostapp::ElementRec* piece = app.FindElement(r.guid);
                if (piece == nullptr) {
                    // Only a missing plank or board is worth a message; references of other kinds
                    // may point to something this reading does not use.
                    if (r.kind == kRefLayerPlank || r.kind == kRefLayerBoard)
                        out.unread.push_back("read: element " + element.id + " layer " + layer.type +
                                             " names a piece the project does not hold");
                    continue;
                }
                // A plank reference with either of the two lowest flag bits set is left out of the
                // layer. Boards are taken whatever their flags are.
                if (r.kind == kRefLayerPlank && (r.flags & 0x03) == 0) {
                    Plank p;
                    p.guid = r.guid;
                    p.id = PieceId(*piece);
                    p.group = Text(*piece, "iElemGroup");
                    // A plank without the parameter counts as one for the machine, so CheckCnc
                    // expects it in the file.
                    p.cnc = Num(*piece, "iCnc", 1.0) != 0.0;
                    p.box = PlankBox(*piece);
                    layer.planks.push_back(p);
                } else if (r.kind == kRefLayerBoard) {
                    layer.boards.push_back(ReadBoard(*piece));
                }
            }
            element.layers.push_back(std::move(layer));
        }
        out.elements.push_back(std::move(element));
    }
    return out;
}

// --- geometry in a layer's plane

Pt2 InLayer(const Layer& layer, const Vec3& p, double* w)
{
    const Vec3 d = Sub(p, layer.origin);
    if (w != nullptr)
        *w = Dot(d, layer.normal);
    return {Dot(d, layer.xAxis), Dot(d, layer.yAxis)};
}

namespace {

std::array<Vec3, 8> Corners(const Box3& b)
{
    std::array<Vec3, 8> out;
    for (int k = 0; k < 8; ++k) {
        Vec3 p = b.origin;
        // Each of the three bits of k chooses the near or the far end along one axis: k = 5,
        // binary 101, is the origin moved along the first and the third axis.
        for (int a = 0; a < 3; ++a)
            if (k & (1 << a))
                p = Add(p, Mul(b.axis[size_t(a)], b.size[size_t(a)]));
        out[size_t(k)] = p;
    }
    return out;
}

// Twice the signed area of the triangle o, a, b; positive when the path turns left at a. For
// (0,0), (1,0), (1,1) it is 1.
double Cross2(const Pt2& o, const Pt2& a, const Pt2& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Counter-clockwise convex hull (Andrew's monotone chain).
Contour Hull(std::vector<Pt2> pts)
{
    std::sort(pts.begin(), pts.end());
    // The corners of a box seen along one of its axes coincide in pairs, and the near-equal
    // neighbours are dropped before the chains are built.
    pts.erase(std::unique(pts.begin(), pts.end(),
                          [](const Pt2& a, const Pt2& b) {
                              return std::fabs(a[0] - b[0]) < 1e-12 && std::fabs(a[1] - b[1]) < 1e-12;
                          }),
              pts.end());
    // Fewer than three points have no inside and are returned as they are.
    if (pts.size() < 3)
        return pts;
    Contour h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Points on a straight line are dropped too, since a cross product of 0 also removes the
        // middle point. At least two points must be there to form a turn.
        while (k >= 2 && Cross2(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The way back along the upper side. The limit t keeps this loop from removing points of the
    // finished lower chain.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross2(h[k - 2], h[k - 1], pts[i - 1]) <= 0)
            --k;
        h[k++] = pts[i - 1];
    }
    // The chain ends on the point it started from; that repeated point is cut off, so contours
    // here are open.
    h.resize(k - 1);
    return h;
}

// Shoelace sum, positive for counter-clockwise contours, so callers that compare sizes take the
// absolute value. The last point is joined to the first by the remainder; an empty contour gives
// 0.
double SignedArea(const Contour& c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Pt2& p = c[i];
        const Pt2& q = c[(i + 1) % c.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

BPoly ToBPoly(const Contour& outer, const std::vector<Contour>& holes = {})
{
    BPoly p;
    for (const Pt2& v : outer)
        p.outer().push_back(BPoint(v[0], v[1]));
    for (const Contour& h : holes) {
        p.inners().emplace_back();
        for (const Pt2& v : h)
            p.inners().back().push_back(BPoint(v[0], v[1]));
    }
    // Contours here are open and turn either way, while Boost expects closed rings with a
    // clockwise outer one. Without this step areas could come out negative and the set operations
    // would not be reliable.
    bg::correct(p);
    return p;
}

// Contours as a multi-polygon, whatever their order and turning: a contour that lies
// inside a larger one is a hole of it.
BMulti ToBMulti(const std::vector<Contour>& contours)
{
    BMulti out;
    std::vector<bool> isHole(contours.size(), false);
    // First only the sorting into holes and outer contours, since a hole may come before its outer
    // contour. One vertex stands for the whole contour, which presumes that contours do not cross.
    // A vertex exactly on the border does not count as within.
    for (size_t i = 0; i < contours.size(); ++i)
        for (size_t j = 0; j < contours.size(); ++j)
            if (i != j && !contours[i].empty() && std::fabs(SignedArea(contours[j])) > std::fabs(SignedArea(contours[i])) &&
                bg::within(BPoint(contours[i][0][0], contours[i][0][1]), ToBPoly(contours[j])))
                isHole[i] = true;
    for (size_t j = 0; j < contours.size(); ++j) {
        if (isHole[j])
            continue;
        std::vector<Contour> holes;
        // Built without holes, because it only serves to find out which of the marked contours
        // belong to it.
        const BPoly outer = ToBPoly(contours[j]);
        for (size_t i = 0; i < contours.size(); ++i)
            if (isHole[i] && bg::within(BPoint(contours[i][0][0], contours[i][0][1]), outer))
                holes.push_back(contours[i]);
        BMulti one;
        one.push_back(ToBPoly(contours[j], holes));
        if (out.empty()) {
            out = one;
            continue;
        }
        BMulti merged;
        // Outer contours are joined by union, so overlapping ones count once in an area. The
        // result needs a polygon of its own, since the inputs must not be the output.
        bg::union_(out, one, merged);
        out = merged;
    }
    return out;
}

double Area(const BMulti& m) { return bg::area(m); }

// Length shared by two ranges, negative by the width of the gap when they are apart: 0..0.06 and
// 0.045..0.105 share 0.015, while 0..1 and 2..3 give -1.
double Overlap1(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

// All values travel as doubles, so the format may hold only floating-point conversions; counts are
// printed with %g for that reason. Values the format does not use are ignored, and a text over 255
// characters is cut.
std::string Fmt(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

std::string Name(const Element& e, const Layer& l) { return "element " + e.id + " layer " + l.type; }
std::string Name(const Plank& p) { return "plank " + (p.id.empty() ? std::string("?") : p.id); }
// A board without an ID is named by its position so that the fault can still be found in the
// model.
std::string Name(const Board& b)
{
    return "board " + (b.id.empty() ? Fmt("at %.3f,%.3f,%.3f", b.origin[0], b.origin[1], b.origin[2]) : b.id);
}

// How far two boxes cut into each other: the least overlap of their extents along the
// fifteen separating axes (0 or less when they are apart or only touch).
double Penetration(const Box3& a, const Box3& b)
{
    const auto ca = Corners(a), cb = Corners(b);
    std::vector<Vec3> axes;
    for (const Vec3& x : a.axis)
        axes.push_back(x);
    for (const Vec3& x : b.axis)
        axes.push_back(x);
    for (const Vec3& x : a.axis)
        for (const Vec3& y : b.axis) {
            const Vec3 c = Cross(x, y);
            // Nearly parallel edges give a cross product close to zero. Kept as an axis it would
            // project both boxes onto one point, and an overlap of 0 would pass deeply cutting
            // boxes off as merely touching.
            if (Dot(c, c) > 1e-12)
                axes.push_back(Unit(c));
        }
    double least = 1e100;
    for (const Vec3& ax : axes) {
        double a0 = 1e100, a1 = -1e100, b0 = 1e100, b1 = -1e100;
        for (const Vec3& p : ca) {
            a0 = std::min(a0, Dot(p, ax));
            a1 = std::max(a1, Dot(p, ax));
        }
        for (const Vec3& p : cb) {
            b0 = std::min(b0, Dot(p, ax));
            b1 = std::max(b1, Dot(p, ax));
        }
        // One axis with a gap is enough to prove the boxes apart, so the smallest value decides.
        // The axes have unit length, which makes the result a depth in metres.
        least = std::min(least, Overlap1(a0, a1, b0, b1));
    }
    return least;
}

bool IsUpright(const Layer& layer, const Plank& p)
{
    // The cosine of the angle to the layer's y axis; 0.9998 allows about 1.1 degrees. The absolute
    // value accepts planks that run from top to bottom as well.
    return std::fabs(Dot(p.box.axis[0], layer.yAxis)) > 0.9998;
}
bool IsLying(const Layer& layer, const Plank& p)
{
    return std::fabs(Dot(p.box.axis[0], layer.xAxis)) > 0.9998;
}

struct Range2 {
    double u0, v0, u1, v1;
};
// Extent of the footprint along the layer's axes. It is exact for upright and lying planks; for a
// sloping one it is the rectangle around it.
Range2 FootBox(const Layer& layer, const Plank& p)
{
    Range2 r{1e100, 1e100, -1e100, -1e100};
    for (const Pt2& q : Footprint(layer, p)) {
        r.u0 = std::min(r.u0, q[0]);
        r.v0 = std::min(r.v0, q[1]);
        r.u1 = std::max(r.u1, q[0]);
        r.v1 = std::max(r.v1, q[1]);
    }
    return r;
}

}  // namespace

// The plank's shadow on the layer's plane: all eight corners are projected and their hull is
// taken, which holds for any position of the box. The range along the normal is returned on
// request, since the shadow no longer shows it.
Contour Footprint(const Layer& layer, const Plank& plank, double* wMin, double* wMax)
{
    std::vector<Pt2> pts;
    double lo = 1e100, hi = -1e100;
    for (const Vec3& c : Corners(plank.box)) {
        double w = 0;
        pts.push_back(InLayer(layer, c, &w));
        lo = std::min(lo, w);
        hi = std::max(hi, w);
    }
    if (wMin != nullptr)
        *wMin = lo;
    if (wMax != nullptr)
        *wMax = hi;
    return Hull(pts);
}

std::vector<Contour> BoardInLayer(const Layer& layer, const Board& board)
{
    std::vector<Contour> out;
    for (const Contour& c : board.outline) {
        Contour m;
        // From the board's own plane into the model and from there into the layer. The distance
        // from the layer is dropped, so a board that is not parallel to it appears foreshortened.
        for (const Pt2& q : c)
            m.push_back(InLayer(layer, Add(Add(board.origin, Mul(board.xDir, q[0])), Mul(board.yDir, q[1]))));
        out.push_back(m);
    }
    return out;
}

// Rectangles as left, bottom, right, top in the layer's plane. Holes of the outline come first,
// each as the box around it, then door-like notches that are open at the bottom. Sorted by the
// left side at the end, so the faults come out in a steady order.
std::vector<std::array<double, 4>> Openings(const Layer& layer)
{
    std::vector<std::array<double, 4>> out;
    if (layer.outline.empty())
        return out;
    const BMulti shape = ToBMulti(layer.outline);
    for (const BPoly& p : shape) {
        for (const auto& ring : p.inners()) {
            bg::model::box<BPoint> box;
            bg::envelope(ring, box);
            out.push_back({box.min_corner().x(), box.min_corner().y(), box.max_corner().x(), box.max_corner().y()});
        }
        // Notches at the bottom edge: the outer contour's box less the outer contour, in
        // rectangles that reach the bottom and neither end of the box.
        bg::model::box<BPoint> whole;
        bg::envelope(p.outer(), whole);
        BPoly boxPoly;
        bg::convert(whole, boxPoly);
        BPoly outer;
        // The outer ring without its holes, so that the difference holds only what the outer
        // contour itself leaves free of its box.
        outer.outer() = p.outer();
        BMulti rest;
        bg::difference(boxPoly, outer, rest);
        for (const BPoly& r : rest) {
            bg::model::box<BPoint> b;
            bg::envelope(r, b);
            const double area = bg::area(r);
            const double boxArea = (b.max_corner().x() - b.min_corner().x()) * (b.max_corner().y() - b.min_corner().y());
            const double eps = 1e-6;
            // A piece is a rectangle when its area equals that of its box. For an outline 5 by 2.5
            // with a door from 1 to 2 and 2.1 high, the piece has 2.1 in both and becomes {1, 0,
            // 2, 2.1}. A cut at a corner reaches the end of the box and is dropped, as is a gap
            // that goes right to the top.
            if (std::fabs(area - boxArea) > 1e-6 || b.min_corner().y() > whole.min_corner().y() + eps ||
                b.max_corner().y() >= whole.max_corner().y() - eps || b.min_corner().x() <= whole.min_corner().x() + eps ||
                b.max_corner().x() >= whole.max_corner().x() - eps)
                continue;
            out.push_back({b.min_corner().x(), b.min_corner().y(), b.max_corner().x(), b.max_corner().y()});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// --- the checks

std::vector<std::string> CheckPlankOverlaps(const Project& project, const CheckOptions& options)
{
    std::vector<std::string> faults;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers)
            for (size_t i = 0; i < l.planks.size(); ++i)
                for (size_t j = i + 1; j < l.planks.size(); ++j) {
                    // Each pair is tested once, and only within one layer. Touching planks give
                    // about 0 and pass.
                    const double d = Penetration(l.planks[i].box, l.planks[j].box);
                    if (d > options.tolerance)
                        faults.push_back("overlap: " + Name(e, l) + ": " + Name(l.planks[i]) + " and " +
                                         Name(l.planks[j]) + Fmt(" cut into each other by %.4f", d));
                }
    return faults;
}

std::vector<std::string> CheckBoardsOnPlanks(const Project& project, const CheckOptions& options)
{
    const double tol = options.tolerance;
    std::vector<std::string> faults;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers)
            for (const Board& b : l.boards) {
                // Lets Footprint work in the board's plane, where the board itself fills the range
                // from 0 to its thickness along the normal.
                Layer face;  // the board's own frame as a layer
                face.origin = b.origin;
                face.xAxis = b.xDir;
                face.yAxis = b.yDir;
                face.normal = b.normal;
                const BMulti board = ToBMulti(b.outline);
                // Planks of all layers of the element are tried, since a board may cut into the
                // framing of a neighbouring layer.
                for (const Layer& other : e.layers)
                    for (const Plank& p : other.planks) {
                        double w0 = 0, w1 = 0;
                        const Contour foot = Footprint(face, p, &w0, &w1);
                        // A plank behind the board from -0.045 to 0 shares nothing with a
                        // thickness of 0.012 and is passed over before the costlier polygon work.
                        const double depth = Overlap1(w0, w1, 0.0, b.thickness);
                        if (depth <= tol)
                            continue;
                        BMulti both;
                        bg::intersection(board, ToBPoly(foot), both);
                        // Both measures must exceed their limit: a deep cut over a mere sliver of
                        // area is taken for rounding.
                        if (Area(both) > tol * tol)
                            faults.push_back("overlap: " + Name(e, l) + ": " + Name(b) + " and " + Name(p) +
                                             Fmt(" cut into each other by %.4f over %.5f m2", depth, Area(both)));
                    }
            }
    return faults;
}

std::vector<std::string> CheckOpenings(const Project& project, const CheckOptions& options)
{
    const double tol = options.tolerance;
    std::vector<std::string> faults;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers) {
            // Looked up over the whole layer first. A layer with planks in one direction only,
            // such as battens, is not expected to frame its openings and is checked only for
            // pieces reaching in.
            bool upright = false, lying = false;
            for (const Plank& p : l.planks) {
                upright = upright || IsUpright(l, p);
                lying = lying || IsLying(l, p);
            }
            for (const auto& o : Openings(l)) {
                const std::string where = Name(e, l) + Fmt(": opening %.3f..%.3f x %.3f..%.3f", o[0], o[2], o[1], o[3]);
                // Nothing of the layer reaches into the opening.
                const BPoly hole = ToBPoly({{o[0], o[1]}, {o[2], o[1]}, {o[2], o[3]}, {o[0], o[3]}});
                for (const Plank& p : l.planks) {
                    BMulti cut;
                    bg::intersection(ToBPoly(Footprint(l, p)), hole, cut);
                    // The limit is an area: at a tolerance of 0.001 it is 0.00001 square metres,
                    // enough to let a plank touch the edge of the opening.
                    if (Area(cut) > tol * tol * 10)
                        faults.push_back("opening: " + where + ": " + Name(p) + Fmt(" reaches into it (%.5f m2)", Area(cut)));
                }
                if (!(upright && lying))
                    continue;
                bool header = false, left = false, right = false;
                for (const Plank& p : l.planks) {
                    const Range2 r = FootBox(l, p);
                    // The header must lie with its underside on the top of the opening, and a
                    // single plank has to span the full width; two shorter ones side by side do
                    // not count.
                    if (IsLying(l, p) && std::fabs(r.v0 - o[3]) <= tol && r.u0 <= o[0] + tol && r.u1 >= o[2] - tol)
                        header = true;
                    // A trimmer must stand beside the opening over some height; a stud that ends
                    // below or above it does not count even if it lines up with the side.
                    const bool besideV = Overlap1(r.v0, r.v1, o[1], o[3]) > tol;
                    if (IsUpright(l, p) && besideV && std::fabs(r.u1 - o[0]) <= tol)
                        left = true;
                    if (IsUpright(l, p) && besideV && std::fabs(r.u0 - o[2]) <= tol)
                        right = true;
                }
                if (!header)
                    faults.push_back("opening: " + where + ": no header above it");
                if (!left)
                    faults.push_back("opening: " + where + ": no trimmer at its left side");
                if (!right)
                    faults.push_back("opening: " + where + ": no trimmer at its right side");
            }
        }
    return faults;
}

// Lays out studs at the spacing from the reference and returns for each row its centre and the
// number of pieces the outline leaves of it. Each fixed entry holds the left side, the right side
// and the far face of a stud that already stands. Rows with no piece left are not returned.
std::vector<std::pair<double, int>> StudLayoutRows(const Layer& layer, double reference, double spacing,
                                                   double studWidth, const std::vector<std::array<double, 3>>& fixed,
                                                   double tolerance, double minLength)
{
    std::vector<std::pair<double, int>> rows;
    // A spacing of 0 or less would divide by zero or keep the loop from ever reaching the right
    // end.
    if (spacing <= 0.0 || layer.outline.empty())
        return rows;
    const BMulti shape = ToBMulti(layer.outline);
    bg::model::box<BPoint> whole;
    bg::envelope(shape, whole);
    const double uMin = whole.min_corner().x(), uMax = whole.max_corner().x();
    // Steps back or forward in whole spacings to the first centre not left of the outline. With
    // the reference at 5, the left end at 0 and a spacing of 0.6, eight steps back give 0.2.
    double c = reference - std::floor((reference - uMin) / spacing) * spacing;
    for (; c < uMax; c += spacing) {
        double a = c - studWidth / 2, b = c + studWidth / 2;
        // Rows that would stick out at either end are left out. With the reference at the left end
        // 0 and a width of 0.045, the row centred on 0 falls away and the first is at 0.6.
        if (a < uMin - tolerance || b > uMax + tolerance)
            continue;
        // A row on a fixed stud's far side is taken out where the stud lies; one that only
        // cuts into a fixed stud is moved aside, away from it, and stays.
        bool taken = false;
        double shift = 0;
        for (const auto& f : fixed) {
            const double overlap = Overlap1(a, b, f[0], f[1]);
            if (overlap <= tolerance)
                continue;
            // The row is dropped if its centre lies on the fixed stud's far face or if the fixed
            // stud covers its whole width.
            if (std::fabs(c - f[2]) <= tolerance || overlap >= studWidth - tolerance)
                taken = true;
            else
                shift = c < (f[0] + f[1]) / 2 ? -overlap : overlap;
        }
        if (taken)
            continue;
        a += shift;
        b += shift;
        // The row's upright strip through the outline, in pieces.
        const BPoly strip = ToBPoly({{a, whole.min_corner().y() - 1}, {b, whole.min_corner().y() - 1},
                                     {b, whole.max_corner().y() + 1}, {a, whole.max_corner().y() + 1}});
        BMulti cut;
        bg::intersection(shape, strip, cut);
        int pieces = 0;
        for (const BPoly& p : cut) {
            bg::model::box<BPoint> pb;
            bg::envelope(p, pb);
            // A window splits the row into a piece below and one above it, each counted if it is
            // long enough. Slivers left by rounding have almost no area and are ignored.
            if (pb.max_corner().y() - pb.min_corner().y() >= minLength && bg::area(p) > 1e-9)
                ++pieces;
        }
        if (pieces > 0)
            rows.push_back({(a + b) / 2, pieces});
    }
    return rows;
}

// The total that CheckStudSpacing compares between possible starting points; a row split by a
// window counts with both of its pieces.
int StudLayoutPieces(const Layer& layer, double reference, double spacing, double studWidth,
                     const std::vector<std::array<double, 3>>& fixed, double tolerance, double minLength)
{
    int pieces = 0;
    for (const auto& row : StudLayoutRows(layer, reference, spacing, studWidth, fixed, tolerance, minLength))
        pieces += row.second;
    return pieces;
}

std::vector<std::string> CheckStudSpacing(const Project& project, const CheckOptions& options)
{
    const double tol = options.tolerance;
    std::vector<std::string> faults;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers) {
            // Only layer types with a spacing in the options are checked.
            const auto sp = options.spacing.find(l.type);
            if (sp == options.spacing.end() || l.outline.empty())
                continue;
            const double s = sp->second;
            // The outline's upright edges, as (u, v0, v1).
            std::vector<std::array<double, 3>> edges;
            for (const Contour& c : l.outline)
                for (size_t i = 0; i < c.size(); ++i) {
                    const Pt2& p = c[i];
                    const Pt2& q = c[(i + 1) % c.size()];
                    if (std::fabs(p[0] - q[0]) < 1e-6)
                        edges.push_back({p[0], std::min(p[1], q[1]), std::max(p[1], q[1])});
                }
            // The sides of the openings are added as edges. Those of a notch are in the outline
            // already, and meeting them twice changes nothing.
            for (const auto& o : Openings(l)) {
                edges.push_back({o[0], o[1], o[3]});
                edges.push_back({o[2], o[1], o[3]});
            }
            // Fixed studs stand against an upright edge of the outline or an opening; the
            // others are the spacing's. A fixed stud's layout starts from its face on the edge.
            struct Stud {
                Range2 r;
                const Plank* plank;
                double ref;  // fixed studs: the face on the edge
                double far;  // the face its width points to
            };
            std::vector<Stud> fixedStuds, studs;
            for (const Plank& p : l.planks) {
                if (!IsUpright(l, p))
                    continue;
                const Range2 r = FootBox(l, p);
                double ref = 0;
                bool against = false;
                for (const auto& ed : edges) {
                    // The edge must run beside the stud for some height; a stud above a window is
                    // not against the side of the window below it.
                    if (Overlap1(r.v0, r.v1, ed[1], ed[2]) <= tol)
                        continue;
                    if (std::fabs(r.u0 - ed[0]) <= tol || std::fabs(r.u1 - ed[0]) <= tol) {
                        against = true;
                        // The search goes on after a match, so with a stud between two edges the
                        // later one in the list sets the reference.
                        ref = ed[0];
                    }
                }
                // A point on the face at the end of the box's width axis. Depending on which way
                // the plank is turned this is its left or its right side, and StudLayoutRows uses
                // it as the far face.
                const Vec3 side = Add(p.box.origin, Mul(p.box.axis[1], p.box.size[1]));
                (against ? fixedStuds : studs).push_back({r, &p, ref, InLayer(l, side)[0]});
            }
            if (fixedStuds.empty())
                continue;
            // Sorted from left to right, which the tie rule below relies on: only a strictly
            // smaller count replaces the best one.
            std::sort(fixedStuds.begin(), fixedStuds.end(),
                      [](const Stud& a, const Stud& b) { return a.r.u0 < b.r.u0; });
            std::vector<std::array<double, 3>> fixedRanges;
            for (const Stud& f : fixedStuds)
                fixedRanges.push_back({f.r.u0, f.r.u1, f.far});
            // The width of the leftmost fixed stud stands for all studs of the layout.
            const double width = fixedStuds.front().r.u1 - fixedStuds.front().r.u0;
            // Every fixed stud's layout counted; the fewest pieces win, the leftmost on a tie.
            int best = -1;
            double bestRef = 0;
            std::string counts;
            for (const Stud& f : fixedStuds) {
                const int n = StudLayoutPieces(l, f.ref, s, width, fixedRanges, tol, 0.1);
                // Collected for the fault texts, so that a wrong choice of the starting point can
                // be seen from the message.
                counts += Fmt(" %.3f:%g", f.ref, n);
                if (best < 0 || n < best) {
                    best = n;
                    bestRef = f.ref;
                }
            }
            for (const Stud& st : studs) {
                const double c = (st.r.u0 + st.r.u1) / 2;
                // The distance from the reference in spacings; its fraction is the error. A centre
                // at 1.21 from a reference of 0 with a spacing of 0.6 gives 2.0167, so the stud is
                // 0.01 off.
                const double k = (c - bestRef) / s;
                if (std::fabs(k - std::round(k)) * s <= tol)
                    continue;
                // Moved aside against another plank: an opening or a corner intervenes.
                bool aside = false;
                for (const Plank& p : l.planks) {
                    if (&p == st.plank)
                        continue;
                    const Range2 r = FootBox(l, p);
                    // A stud off the grid is accepted if one of its sides touches another plank
                    // over some height, as StudLayoutRows moves rows for the same reason.
                    if ((std::fabs(r.u1 - st.r.u0) <= tol || std::fabs(r.u0 - st.r.u1) <= tol) &&
                        Overlap1(r.v0, r.v1, st.r.v0, st.r.v1) > tol)
                        aside = true;
                }
                if (!aside)
                    faults.push_back("spacing: " + Name(e, l) + ": " + Name(*st.plank) +
                                     Fmt(" stands at %.4f, %.4f off the layout from %.4f", c,
                                         (k - std::round(k)) * s, bestRef) +
                                     " (candidates" + counts + ")");
            }
            // Every row of the winning layout has its pieces.
            for (const auto& row : StudLayoutRows(l, bestRef, s, width, fixedRanges, tol, 0.1)) {
                int found = 0;
                for (const Stud& st : studs)
                    if (std::fabs((st.r.u0 + st.r.u1) / 2 - row.first) <= tol)
                        ++found;
                if (found != row.second)
                    faults.push_back("spacing: " + Name(e, l) +
                                     Fmt(": the layout from %.4f has %g stud(s) at %.4f, the layer %g", bestRef,
                                         row.second, row.first, found));
            }
            // Catches studs that belong to no row, which the loop over the rows cannot see.
            if (int(studs.size()) != best)
                faults.push_back("spacing: " + Name(e, l) + Fmt(": %g studs between the fixed ones, the layout from %.4f makes %g",
                                                                 double(studs.size()), bestRef, best) +
                                 " (candidates" + counts + ")");
        }
    return faults;
}

std::vector<std::string> CheckBoardCover(const Project& project, const CheckOptions& options)
{
    const double tol = options.tolerance;
    std::vector<std::string> faults;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers) {
            if (l.boards.empty())
                continue;
            // By areas of intersections only: the boards' areas inside and beyond the
            // outline, and what two boards share. Their union is the outline exactly when
            // nothing lies beyond it, no two share anything and the inside areas sum to the
            // outline's.
            const BMulti shape = ToBMulti(l.outline);
            // All boards are brought into the layer first, because the pairs compared below need
            // every shape.
            std::vector<BMulti> boards;
            double inside = 0, beyond = 0, shared = 0;
            for (const Board& b : l.boards) {
                boards.push_back(ToBMulti(BoardInLayer(l, b)));
                BMulti in;
                bg::intersection(boards.back(), shape, in);
                inside += Area(in);
                // What lies over an opening counts as beyond as well, since the openings are holes
                // of the shape.
                beyond += Area(boards.back()) - Area(in);
            }
            for (size_t i = 0; i < boards.size(); ++i)
                for (size_t j = i + 1; j < boards.size(); ++j) {
                    BMulti both;
                    bg::intersection(boards[i], boards[j], both);
                    shared += Area(both);
                }
            // Boards lie edge to edge: what is allowed for is a strip of a tenth of the
            // tolerance's width along the outline.
            double perimeter = 0;
            for (const BPoly& p : shape)
                perimeter += bg::perimeter(p);
            // Grows with the outline: a wall of 5 by 2.5 has a perimeter of 15, which at a
            // tolerance of 0.002 allows 0.003 square metres.
            const double allowed = tol / 10 * std::max(perimeter, 1.0);
            // Shared area was counted once for each board and is taken off again. Boards of 6 and
            // 5 sharing 1 on an outline of 10 give 11 - 1, so nothing is missing and only the
            // overlap is reported.
            const double missing = Area(shape) - (inside - shared);
            if (missing > allowed)
                faults.push_back("cover: " + Name(e, l) + Fmt(": %.4f m2 of the outline has no board", missing));
            if (beyond > allowed)
                faults.push_back("cover: " + Name(e, l) + Fmt(": boards reach %.4f m2 beyond the outline", beyond));
            if (shared > allowed)
                faults.push_back("cover: " + Name(e, l) + Fmt(": boards overlap by %.4f m2", shared));
        }
    return faults;
}

namespace {

// The polygons grown by the tolerance on every side, as the nail rows are held against them.
BMulti Grown(const BMulti& shape, double tol)
{
    bg::strategy::buffer::distance_symmetric<double> d(tol);
    bg::strategy::buffer::side_straight side;
    bg::strategy::buffer::join_miter join;
    bg::strategy::buffer::end_flat end;
    bg::strategy::buffer::point_square point;
    BMulti grown;
    bg::buffer(shape, grown, d, side, join, end, point);
    return grown;
}

}  // namespace

std::vector<std::string> CheckNailRows(const Project& project, const CheckOptions& options)
{
    const double tol = options.tolerance;
    std::vector<std::string> faults;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers)
            for (const Board& b : l.boards) {
                if (b.nails.empty())
                    continue;
                Layer face;  // the board's own frame as a layer
                face.origin = b.origin;
                face.xAxis = b.xDir;
                face.yAxis = b.yDir;
                face.normal = b.normal;
                // The board grown once for all of its rows; the footprints of the element's
                // planks in the board's plane each grown when a row first comes near it (a
                // mitred corner reaches no further than five times the tolerance).
                const BMulti grown = Grown(ToBMulti(b.outline), tol);
                // A plank's shadow in the board's plane with a widened box around it. The flag
                // tells whether shape has been grown already, so that it happens once at most.
                struct Foot {
                    BMulti shape;
                    bg::model::box<BPoint> near;
                    bool grown = false;
                };
                std::vector<Foot> feet;
                for (const Layer& other : e.layers)
                    for (const Plank& pl : other.planks) {
                        Foot foot;
                        foot.shape.push_back(ToBPoly(Footprint(face, pl)));
                        bg::envelope(foot.shape, foot.near);
                        // One tolerance more than the furthest reach of a grown corner, so the
                        // quick test by the box cannot reject a row that the grown shape would
                        // contain.
                        const double margin = 6 * tol;
                        foot.near.min_corner().x(foot.near.min_corner().x() - margin);
                        foot.near.min_corner().y(foot.near.min_corner().y() - margin);
                        foot.near.max_corner().x(foot.near.max_corner().x() + margin);
                        foot.near.max_corner().y(foot.near.max_corner().y() + margin);
                        feet.push_back(std::move(foot));
                    }
                for (const NailRow& n : b.nails) {
                    const Pt2 p = InLayer(face, n.from), q = InLayer(face, n.to);
                    const std::string where = Name(e, l) + " " + Name(b) +
                                              Fmt(": nail row %.4f,%.4f-%.4f,%.4f", p[0], p[1], q[0], q[1]);
                    bg::model::linestring<BPoint> row{BPoint(p[0], p[1]), BPoint(q[0], q[1])};
                    // A row that leaves its board is reported once; whether a plank lies behind it
                    // is then not asked.
                    if (!bg::within(row, grown)) {
                        faults.push_back("nails: " + where + " leaves its board");
                        continue;
                    }
                    // Over a plank: the row, seen square to the board, inside one plank's
                    // footprint in the board's plane.
                    bool over = false;
                    for (Foot& foot : feet) {
                        // Both ends inside the box mean that the whole row is, since a box has no
                        // indentations. This cheap test spares growing the planks that are far
                        // away.
                        if (!bg::covered_by(row[0], foot.near) || !bg::covered_by(row[1], foot.near))
                            continue;
                        if (!foot.grown) {
                            foot.shape = Grown(foot.shape, tol);
                            foot.grown = true;
                        }
                        // The row has to lie within a single plank. One that runs across the joint
                        // of two planks is not put together from both.
                        if (bg::within(row, foot.shape)) {
                            over = true;
                            break;
                        }
                    }
                    if (!over)
                        faults.push_back("nails: " + where + " is over no plank");
                }
            }
    return faults;
}

namespace {

// Splits one line at the commas outside quotes. Within quotes a doubled quote stands for one, so
// "a ""b""",5 gives a "b" and 5. There is always at least one field: an empty line gives a single
// empty one, by which CheckListing recognises it.
std::vector<std::string> CsvFields(const std::string& line)
{
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                out.back() += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            // A comma at the end of the line therefore leaves an empty last field, which counts in
            // the number of fields.
            out.emplace_back();
        } else if (ch != '\r') {
            out.back() += ch;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> CheckListing(const Project& project, const std::string& csv, const ListingTotals* report)
{
    std::vector<std::string> faults;
    // The planks by ID with their lengths in millimetres (the material list lists planks;
    // boards are a kind of their own).
    std::map<std::string, std::vector<long>> plankLengths;
    std::map<std::string, int> pieces;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers) {
            for (const Plank& p : l.planks) {
                if (p.id.empty())
                    faults.push_back("listing: " + Name(e, l) + ": a plank without ID");
                // Metres become whole millimetres, the unit of the listing; every later comparison
                // of lengths is between integers.
                plankLengths[p.id].push_back(std::lround(p.box.size[0] * 1000));
                ++pieces[p.id];
            }
        }
    std::map<std::string, std::vector<long>> rowLengths;
    std::map<std::string, int> rows;
    std::map<std::string, std::pair<long, long>> materialRows, materialSums;  // pieces, length
    long totalRows = 0, totalLength = 0;
    size_t from = 0;
    bool header = true;
    while (from < csv.size()) {
        // Split at line breaks before the quotes are looked at, so a quoted field cannot run over
        // several lines. A last line without a break is read as well.
        size_t to = csv.find('\n', from);
        if (to == std::string::npos)
            to = csv.size();
        const std::vector<std::string> f = CsvFields(csv.substr(from, to - from));
        from = to + 1;
        if (header) {
            header = false;
            continue;
        }
        if (f.size() == 1 && f[0].empty())
            continue;
        // Four fields starting with SUM are a material's total: name, pieces, length. Any other
        // row must have five, of which the ID, the material and the length are used.
        if (f.size() == 4 && f[0] == "SUM") {
            materialSums[f[1]] = {std::atol(f[2].c_str()), std::atol(f[3].c_str())};
            continue;
        }
        if (f.size() != 5) {
            faults.push_back("listing: a row of " + std::to_string(f.size()) + " fields");
            continue;
        }
        // A text that is no number gives 0 and then shows up as a row of the wrong length.
        const long length = std::atol(f[4].c_str());
        rowLengths[f[0]].push_back(length);
        ++rows[f[0]];
        materialRows[f[1]].first += 1;
        materialRows[f[1]].second += length;
        ++totalRows;
        totalLength += length;
    }
    for (const auto& [id, n] : pieces)
        if (rows[id] != n)
            faults.push_back("listing: " + std::to_string(n) + " pieces with ID \"" + id + "\", " +
                             std::to_string(rows[id]) + " rows");
    for (const auto& [id, n] : rows)
        if (n != 0 && pieces.count(id) == 0)
            faults.push_back("listing: " + std::to_string(n) + " rows with ID \"" + id + "\", which no piece has");
    // Each plank's row has its length (the rows of one ID in any order).
    for (auto& [id, lengths] : plankLengths) {
        std::vector<long> listed = rowLengths[id];
        // A different number has been reported above; comparing single lengths would only repeat
        // it.
        if (listed.size() != size_t(pieces[id]))
            continue;
        // Both sorted so that taking the first row within 1 mm works. For planks of 1000 and 1001
        // and rows of 1001 and 1002, the shorter plank first takes 1001 and leaves 1002 for the
        // other; the other way round 1000 would be left with 1002.
        std::sort(lengths.begin(), lengths.end());
        std::sort(listed.begin(), listed.end());
        for (long len : lengths) {
            auto it = std::find_if(listed.begin(), listed.end(), [&](long x) { return std::labs(x - len) <= 1; });
            if (it == listed.end()) {
                faults.push_back("listing: a plank \"" + id + "\" " + std::to_string(len) + " mm long has no row of its length");
                break;
            }
            // A row serves one plank only, so two equal planks need two rows.
            listed.erase(it);
        }
    }
    for (const auto& [mat, sum] : materialSums) {
        const auto it = materialRows.find(mat);
        // A sum without rows is held against zero pieces and zero length.
        const std::pair<long, long> got = it != materialRows.end() ? it->second : std::pair<long, long>{0, 0};
        // The number of pieces must agree exactly, the length within 1 mm for each row, since the
        // rows are rounded one by one and the sum may be rounded only once.
        if (got.first != sum.first || std::labs(got.second - sum.second) > got.first)
            faults.push_back("listing: the sum of \"" + mat + "\" says " + std::to_string(sum.first) + " pieces " +
                             std::to_string(sum.second) + " mm, its rows " + std::to_string(got.first) + " pieces " +
                             std::to_string(got.second) + " mm");
    }
    for (const auto& [mat, got] : materialRows)
        if (materialSums.count(mat) == 0)
            faults.push_back("listing: no sum of \"" + mat + "\"");
    if (report != nullptr) {
        if (report->pieces != totalRows)
            faults.push_back("listing: " + std::to_string(totalRows) + " rows, the report " +
                             std::to_string(report->pieces) + " pieces");
        // The report gives metres, the rows millimetres. The allowance is again 1 mm for each row,
        // and at least 1 for a listing without rows.
        if (std::labs(std::lround(report->length * 1000) - totalLength) > std::max(1L, totalRows))
            faults.push_back("listing: " + std::to_string(totalLength) + " mm in all, the report " +
                             Fmt("%.3f m", report->length));
    }
    return faults;
}

std::vector<std::string> CheckCnc(const Project& project, const std::string& cnc)
{
    std::vector<std::string> faults;
    std::map<std::string, std::vector<long>> planks, pieces;
    for (const Element& e : project.elements)
        for (const Layer& l : e.layers)
            for (const Plank& p : l.planks)
                if (p.cnc)
                    planks[p.id].push_back(std::lround(p.box.size[0] * 1000));
    std::string id;
    bool open = false;
    size_t from = 0;
    while (from < cnc.size()) {
        size_t to = cnc.find('\n', from);
        if (to == std::string::npos)
            to = cnc.size();
        std::string line = cnc.substr(from, to - from);
        from = to + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Starts a piece. The bare word is accepted as a piece with an empty ID, so that it can be
        // reported instead of being overlooked.
        if (line.compare(0, 6, "PIECE ") == 0 || line == "PIECE") {
            id = line.size() > 6 ? line.substr(6) : std::string();
            open = true;
            if (id.empty())
                faults.push_back("cnc: a piece without ID");
        } else if (line.compare(0, 5, "SIZE ") == 0 && open) {
            double w = 0, h = 0, len = 0;
            // The third number is the length in millimetres. If it cannot be read it stays 0 and
            // is still entered, so the piece counts although its length will not match.
            if (std::sscanf(line.c_str() + 5, "%lf %lf %lf", &w, &h, &len) != 3)
                faults.push_back("cnc: piece \"" + id + "\": a size line \"" + line + "\"");
            pieces[id].push_back(std::lround(len));
        } else if (line == "END") {
            open = false;
        }
    }
    for (auto& [pid, lengths] : planks) {
        std::vector<long> written = pieces[pid];
        if (written.size() != lengths.size()) {
            faults.push_back("cnc: " + std::to_string(lengths.size()) + " planks with ID \"" + pid + "\", " +
                             std::to_string(written.size()) + " pieces in the file");
            continue;
        }
        for (long len : lengths) {
            // Lengths may differ by 1 mm, the rounding of both sides. A matched piece is removed
            // so that it cannot stand for a second plank.
            auto it = std::find_if(written.begin(), written.end(), [&](long x) { return std::labs(x - len) <= 1; });
            if (it == written.end()) {
                faults.push_back("cnc: a plank \"" + pid + "\" " + std::to_string(len) + " mm long is not in the file");
                break;
            }
            written.erase(it);
        }
    }
    for (const auto& [pid, lengths] : pieces)
        if (!pid.empty() && planks.count(pid) == 0)
            faults.push_back("cnc: " + std::to_string(lengths.size()) + " pieces with ID \"" + pid +
                             "\", which no plank for the machine has");
    return faults;
}

// One fault per line, each ended by a line break; no faults give an empty string, which a test can
// compare and print directly.
std::string FaultLines(const std::vector<std::string>& faults)
{
    std::string out;
    for (const std::string& f : faults)
        out += f + "\n";
    return out;
}

std::vector<std::string> CheckAll(const Project& project, const CheckOptions& options)
{
    // Starts with what could not be read, so layers and pieces missing from the project appear as
    // faults next to those the checks find in the rest.
    std::vector<std::string> out = project.unread;
    for (auto check : {CheckPlankOverlaps, CheckBoardsOnPlanks, CheckOpenings, CheckStudSpacing, CheckBoardCover, CheckNailRows})
        for (std::string& f : check(project, options))
            out.push_back(std::move(f));
    return out;
}

}  // namespace framing
}  // namespace woxtest
