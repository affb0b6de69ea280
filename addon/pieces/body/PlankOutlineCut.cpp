#include "pieces/body/PlankOutlineCut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/BottomLine3D.h"
#include "geometry/IntervalSet.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "machining/CutPlankEnd.h"
#include "machining/GrooveJoint.h"
#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/SideCut.h"
#include "machining/VCutEnd.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/TextUtils.h"

namespace {

constexpr double kOutlineCutPi = 3.14159265358979323846;
// cos 1 degree: an outline turning back by more than 179 degrees doubles back into a slot.
constexpr double kCos1Deg = 0.9998476951563913;

struct OutlineEdge {
    Segment2D seg;
    double turnStart = 0.0;
    double turnEnd = 0.0;
    double insideLength = 0.0;
    bool startInside = false;
    bool endInside = false;
    bool done = false;
};

void UnitDir(const Segment2D& s, double& ux, double& uy)
{
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len = std::hypot(dx, dy);
    ux = len > 1e-5 ? dx / len : 0.0;
    uy = len > 1e-5 ? dy / len : 0.0;
}

Point2D Start(const Segment2D& s) { return {s.x1, s.y1}; }
Point2D End(const Segment2D& s) { return {s.x2, s.y2}; }

// The plane through the face point s whose normal is the in-face direction turned to 3D.
PlaneEq PlaneOnFace(const PlanePolygon& face, const Point2D& s, double nx, double ny)
{
    Vector3D p, n(nx, ny, 0.0);
    face.ToWorld(s.x, s.y, p);
    face.DirToWorld(n);
    n.Normalize();
    return MakePlane(p, n);
}

}  // namespace

void CutPlankToOutline(CWoxPlankBody& body, const PolyShape& outline, int32_t face)
{
    if (face < 0 || face > 5)
        return;
    const double length = body.bottomLine.length;
    // 1. The edges with what they do inside the face.
    std::vector<Segment2D> segs;
    outline.GetEdgeSegments(segs, true, true);
    const size_t n = segs.size();
    if (n == 0)
        return;
    std::vector<OutlineEdge> edges(n);
    for (size_t i = 0; i < n; ++i) {
        OutlineEdge& e = edges[i];
        e.seg = segs[i];
        const PlanePolygon& f = body.faces[face];
        f.SegmentInsideLength(0.0, Start(e.seg), End(e.seg), false, nullptr, &e.insideLength);
        e.startInside = f.ContainsPoint(e.seg.x1, e.seg.y1, false, true);
        e.endInside = f.ContainsPoint(e.seg.x2, e.seg.y2, false, true);
        double ux, uy, px, py, qx, qy;
        UnitDir(e.seg, ux, uy);
        UnitDir(segs[(i + n - 1) % n], px, py);
        UnitDir(segs[(i + 1) % n], qx, qy);
        // The left-hand normal of the edge is (-uy, ux).
        e.turnStart = -(px * -uy + py * ux);
        e.turnEnd = qx * -uy + qy * ux;
    }
    auto skipped = [](const OutlineEdge& e) { return e.done || e.insideLength < 1e-4; };
    // 3. Edges wholly inside the face.
    for (size_t i = 0; i < n; ++i) {
        OutlineEdge& e = edges[i];
        if (skipped(e) || !(e.startInside && e.endInside))
            continue;
        if (e.turnStart > 0.0 && e.turnEnd > 0.0 &&
            CutPlankByOutlineEdge(body, face, Start(e.seg), End(e.seg), outline)) {
            e.done = true;
        } else if (NotchBeyondEdge(body, body.faces[face], Start(e.seg), End(e.seg))) {
            e.done = true;
            edges[(i + n - 1) % n].done = true;
            edges[(i + 1) % n].done = true;
        }
    }
    // 4. and 5. Edges reaching out of it.
    for (size_t i = 0; i < n; ++i) {
        OutlineEdge& e = edges[i];
        if (skipped(e) || (e.startInside && e.endInside))
            continue;
        OutlineEdge& next = edges[(i + 1) % n];
        if (e.turnStart > 0.0 && e.turnEnd > 0.0 &&
            CutPlankByOutlineEdge(body, face, Start(e.seg), End(e.seg), outline)) {
            e.done = true;
            continue;
        }
        if (e.endInside && !next.done && face < 4) {
            const bool atBegin = e.seg.x1 < 1e-4 || next.seg.x2 < 1e-4;
            const bool atEnd = !atBegin && (e.seg.x1 > length - 1e-4 || next.seg.x2 > length - 1e-4);
            if (atBegin || atEnd) {
                Point2D a = Start(e.seg), apex = End(e.seg), b = End(next.seg);
                if (AddVCutEnd(body, atBegin, face, a, apex, b)) {
                    e.done = true;
                    next.done = true;
                    continue;
                }
            }
        }
        if (!e.done && e.turnEnd < -kCos1Deg) {
            // The outline doubles back into a slot: of the two edges, the one nearer to the
            // face's x direction is carried on one unit away from their corner.
            const double dyThis = std::fabs(e.seg.y2 - e.seg.y1) / std::max(std::hypot(e.seg.x2 - e.seg.x1, e.seg.y2 - e.seg.y1), 1e-12);
            const double dyNext =
                std::fabs(next.seg.y2 - next.seg.y1) / std::max(std::hypot(next.seg.x2 - next.seg.x1, next.seg.y2 - next.seg.y1), 1e-12);
            Point2D s, t;
            double ux, uy;
            if (dyThis <= dyNext) {
                UnitDir(e.seg, ux, uy);
                s = {e.seg.x1 - ux, e.seg.y1 - uy};
                t = End(e.seg);
            } else {
                UnitDir(next.seg, ux, uy);
                s = Start(next.seg);
                t = {next.seg.x2 + ux, next.seg.y2 + uy};
            }
            if (NotchBeyondEdge(body, body.faces[face], s, t)) {
                e.done = true;
                next.done = true;
            }
        }
    }
}

bool CutPlankByOutlineEdge(CWoxPlankBody& body, int32_t face, const Point2D& s, const Point2D& e,
                           const PolyShape& outline)
{
    if (face < 0 || face > 3)
        return false;
    const double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
    if (len < 1e-12)
        return false;
    const PlanePolygon& f = body.faces[face];
    // The edge's right-hand normal points away from the outline's inside.
    const PlaneEq plane = PlaneOnFace(f, s, dy / len, -dx / len);
    if (std::fabs(dy) < 5e-4) {
        // Lengthwise: only an edge with no outline on its right is a side of the plank.
        PolyShape right(outline);
        if (right.CutByLine(s, e, -1) && right.HasSize())
            return false;
        WoxSideCutRecord record;
        std::memset(&record, 0, sizeof record);
        record.kind = 1;
        record.plane1[0] = plane.a;
        record.plane1[1] = plane.b;
        record.plane1[2] = plane.c;
        record.plane1[3] = plane.d;
        SideCutByPlanes(body.handler, 0, record);
        return true;
    }
    CutPlankEndByPlane(body.handler, 0, dy / len < 0.0, 0.0, plane, 1, 0, false, nullptr);
    return true;
}

bool GrooveBeyondEdge(IWoxPlankHandler* piece, const PlanePolygon& face, const Point2D& s, const Point2D& e,
                      double depth)
{
    double ux = e.x - s.x, uy = e.y - s.y;
    const double len = std::hypot(ux, uy);
    // An edge without length has no direction (and one under 0.1 mm gives no box).
    if (len < 1e-12)
        return false;
    ux /= len;
    uy /= len;
    CWoxBottomLine3D line;
    line.yDir = Vector3D(ux, uy, 0.0);
    line.zDir = Vector3D(uy, -ux, 0.0);
    face.DirToWorld(line.yDir);
    face.DirToWorld(line.zDir);
    line.xDir = line.yDir.Cross(line.zDir);
    Vector3D middle;
    face.ToWorld((s.x + e.x) / 2.0, (s.y + e.y) / 2.0, middle);
    line.p0 = middle - line.xDir;
    line.p1 = middle + line.xDir;
    line.length = 2.0;
    line.width = len;
    line.height = depth;
    CWoxPlankBody box;
    if (!box.BuildFaces(line, PlankBodyOffsets()))
        return false;
    CWoxGroRun run;
    std::memset(static_cast<void*>(&run.settings), 0, sizeof run.settings);
    run.settings.extendmaxlen = 50.0;
    CWoxPlankList planks;
    return GrooveOne(box, nullptr, 0, run, PlankBodyOffsets(), planks, piece, 0);
}

bool NotchBeyondEdge(CWoxPlankBody& body, const PlanePolygon& face, const Point2D& s, const Point2D& e)
{
    return GrooveBeyondEdge(body.handler, face, s, e, 1.0);
}

bool AddVCutEnd(CWoxPlankBody& body, bool atBegin, int32_t face, Point2D& a, Point2D& apex, Point2D& b)
{
    if (face < 0 || face > 3 || body.handler == nullptr)
        return false;
    const PlanePolygon& f = body.faces[face];
    // 1. The planes of the two arms, each facing away from the V's inside.
    Vector3D v;
    f.ToWorld(apex.x, apex.y, v);
    Vector3D arm1(a.x - apex.x, a.y - apex.y, 0.0), arm2(b.x - apex.x, b.y - apex.y, 0.0);
    Vector3D n1(-arm1.y, arm1.x, 0.0), n2(arm2.y, -arm2.x, 0.0);
    for (Vector3D* d : {&arm1, &arm2, &n1, &n2})
        f.DirToWorld(*d);
    n1.Normalize();
    n2.Normalize();
    PlaneEq plane1 = MakePlane(v, n1), plane2 = MakePlane(v, n2);
    if (n1.Dot(arm2) < 0.0)
        return false;
    // 2.
    CWoxBottomLine3D turned;
    CWoxBottomLine3D::CopyTurned(turned, face + 1, body.bottomLine);
    const int s1 = SignTol(turned.yDir.Dot(arm1)), s2 = SignTol(turned.yDir.Dot(arm2));
    if (s1 != 0 && s2 != 0 && s1 < 0)
        std::swap(plane1, plane2);
    // 3. A V lying wholly inside the current end: the end is cut back to it first.
    const Vector3D endPoint = atBegin ? turned.p0 : turned.p1;
    const double scale = atBegin ? -1.0 : 1.0;
    double m = -1e100;
    for (const PlaneEq* p : {&plane1, &plane2}) {
        double lo, centre, hi;
        if (turned.PlaneHitRange(*p, endPoint, scale, lo, centre, hi))
            m = std::max(m, hi);
    }
    if (m < 0.0 && m > -1e100) {
        PlaneEq end = body.faces[atBegin ? 4 : 5].plane;
        end.d -= m;
        CutPlankEndByPlane(body.handler, 0, atBegin, 0.0, end, 0, 0, false, nullptr);
        if (atBegin) {
            a.x += m;
            apex.x += m;
            b.x += m;
        }
        body.SetPlank(body.handler);
        // The piece's axes follow its new end.
        CWoxBottomLine3D::CopyTurned(turned, face + 1, body.bottomLine);
    }
    // 4.
    CWoxPlankBody q;
    q.BuildFaces(turned, PlankBodyOffsets());
    const double len = q.bottomLine.length, width = q.bottomLine.width;
    McOwned ending(McCreate(atBegin ? 114 : 214));
    ending->par[1] = face + 1;
    ending->par[2] = atBegin ? apex.x : len - apex.x;
    // The apex's offset from the middle of the ridge face, across the face as the ending's
    // own frame sees it. On the top and right faces that is the face's y less half its size,
    // negated at the begin; the bottom and left faces run their y the other way, so the
    // offset is taken in the frame itself.
    ending->par[3] = atBegin ? -(apex.y - width / 2.0) : apex.y - width / 2.0;
    VCutEndGeometry frame;
    if (CalcVCutEndGeometry(*ending, body, frame)) {
        Vector3D apex3d;
        body.faces[face].ToWorld(apex.x, apex.y, apex3d);
        ending->par[3] = (apex3d - frame.turned.p0).Dot(frame.turned.yDir);
    }
    // 5. The planes' cut angles against the piece turned onto each plane's side.
    auto angles = [&](const PlaneEq& plane, int kind, double& x, double& y) {
        CWoxBottomLine3D t;
        CWoxBottomLine3D::CopyTurned(t, kind, q.bottomLine);
        t.GetPlaneAngles(PlaneNormal(plane), x, y);
        x += kOutlineCutPi / 2.0;
        y += kOutlineCutPi / 2.0;
        if (!atBegin) {
            x = kOutlineCutPi - x;
            y = kOutlineCutPi - y;
        }
    };
    double pa, pb, pc, pd;
    angles(plane2, 2, pa, pb);
    angles(plane1, 4, pc, pd);
    ending->par[4] = (kOutlineCutPi - pa) * 180.0 / kOutlineCutPi;
    ending->par[5] = pb * 180.0 / kOutlineCutPi;
    ending->par[6] = pc * 180.0 / kOutlineCutPi;
    ending->par[7] = pd * 180.0 / kOutlineCutPi;
    if (!atBegin) {
        std::swap(ending->par[4], ending->par[6]);
        std::swap(ending->par[5], ending->par[7]);
    }
    // 6.
    body.handler->GetMcList().Add(std::move(ending), 1);
    return true;
}

double FindMcTextPos(IWoxPlankHandler* plank, int32_t side, double position, double length)
{
    // 1. The stretches along the plank that the side's grooves and markings occupy.
    IntervalSet occupied(0.00001);
    CWoxMcList& list = plank->GetMcList();
    std::vector<const CWoxMcBase*> markings;
    for (size_t i = 0; i < list.Size(); ++i) {
        const CWoxMcBase& mc = list.At(i);
        if (McValueToInt(mc.par[8]) != side)
            continue;
        if (mc.GetCode() == 301) {
            double p[16];
            std::copy(mc.par, mc.par + 16, p);
            PolyShape footprint;
            if (CWoxMcGroove::SParams(p).GetOutline(footprint) && footprint.HasSize())
                occupied.Add(footprint.Box().xMin, footprint.Box().xMax);
            else
                occupied.Add(std::min(mc.par[1], mc.par[3]), std::max(mc.par[1], mc.par[3]));
        } else if (mc.GetCode() == 303) {
            markings.push_back(&mc);
        }
    }
    // 2. A text takes its own length; a mark without text its place with a margin, and two
    // point marks close together the stretch between them.
    bool remembered = false;
    double rememberedX = 0.0;
    for (const CWoxMcBase* m : markings) {
        const double* par = m->par;
        const std::string text = m->text.ToCP1252();
        if (!text.empty()) {
            double d = par[1] + par[9], e = 0.0;
            if (std::fabs(par[2] - par[4]) < 1e-4) {
                e = par[7] * 0.007 * double(text.size());
                const int32_t align = McValueToInt(par[5]);
                d -= align == 2 ? e / 2.0 : align == 3 ? e : 0.0;
            } else {
                e = par[7] * 0.01;
                const int32_t align = McValueToInt(par[6]);
                d -= align == 1 ? e : align == 2 ? e / 2.0 : 0.0;
            }
            occupied.Add(d, d + e);
            continue;
        }
        if ((McValueToInt(par[10]) & 4) != 0)
            continue;
        const double lo = std::min(par[1], par[3]), hi = std::max(par[1], par[3]);
        occupied.Add(lo - 0.025, hi + 0.025);
        if (std::fabs(par[1] - par[3]) >= 1e-4) {
            remembered = false;
            continue;
        }
        if (remembered && std::fabs(par[1] - rememberedX) < 0.081) {
            occupied.Add(std::min(rememberedX, par[1]) - 0.025, std::max(rememberedX, par[1]) + 0.025);
            remembered = false;
        } else {
            remembered = true;
            rememberedX = par[1];
        }
    }
    // 3.
    bool meets = false;
    for (const Interval& it : occupied.items)
        meets = meets || (it.b > position + 1e-5 && it.a < position + length - 1e-5);
    if (!meets)
        return position;
    const double l = occupied.SlideToGap(position, position + length, -1);
    const double r = occupied.SlideToGap(position, position + length, 1);
    CWoxBottomLine3D line;
    plank->GetBottomLine3D(line, 0);
    const bool rFits = r + length < line.length + 1e-5;
    if (l > -1e-5 && (!rFits || std::fabs(l - position) < std::fabs(r - position)))
        return l;
    return rFits ? r : position;
}
