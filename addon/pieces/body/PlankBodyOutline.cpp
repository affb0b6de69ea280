// Cutting a piece to an outline drawn on one of its long faces: the outline's edges become
// end cuts, side saws and grooves, a triangle into an end a V-cut end, and the outline's
// rectangular recesses grooves of their size. Everything is worked out on the face's 2D
// polygon before the piece is touched, so an outline that cannot be cut changes nothing.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "geometry/BottomLine3D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "machining/CutPlankEnd.h"
#include "machining/GrooveJoint.h"
#include "machining/SideCut.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankOutlineCut.h"

namespace {

// A point this close to a side of the face lies on it.
constexpr double kBodyOutlineOnSide = 1e-6;
// Parts of the face smaller than this are rounding, not material.
constexpr double kBodyOutlineMinArea = 1e-8;
// Shorter outline edges cut nothing.
constexpr double kBodyOutlineMinEdge = 1e-4;
// sin 1 degree: a side edge leaning less than this is sawn.
constexpr double kBodyOutlineSawLean = 0.01745240643728351;
// How far a groove standing on an outline edge reaches beyond the face, on every side.
constexpr double kBodyOutlineReach = 1.0;

// An outline's arcs are followed by chords this close to them.
constexpr double kBodyOutlineArcDeviation = 0.0005;
constexpr double kBodyOutlineArcStep = 0.2;  // radians

enum class BodyOutlineCutKind { End, SideSaw, Groove, VCut };

// One cut: the edge from s to e with the outline on its left, and the groove's depth to its
// right (the material on the right of the edge goes). A V-cut end has its arms from the
// apex to s and to e.
struct BodyOutlineCut {
    BodyOutlineCutKind kind = BodyOutlineCutKind::Groove;
    Point2D s{0.0, 0.0}, e{0.0, 0.0};
    Point2D apex{0.0, 0.0};
    double depth = 0.0;
    bool atBegin = false;  // of an end cut or a V-cut end
};

// The corners of a polygon's outer contour: its vertices where the outline turns.
std::vector<Point2D> BodyOutlineCorners(const PolyShape& poly)
{
    std::vector<Segment2D> segs;
    poly.GetEdgeSegments(segs, false, true);
    std::vector<Point2D> corners;
    const size_t n = segs.size();
    for (size_t i = 0; i < n; ++i) {
        const Segment2D& a = segs[(i + n - 1) % n];
        const Segment2D& b = segs[i];
        const double ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = b.x2 - b.x1, by = b.y2 - b.y1;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la < 1e-9 || lb < 1e-9 || std::fabs(ax * by - ay * bx) > 1e-9 * la * lb)
            corners.push_back({b.x1, b.y1});
    }
    return corners;
}

double BodyOutlineArea(const PolyShape& poly)
{
    double area = 0.0, second = 0.0;
    if (!poly.GetArea(area, second))
        return 0.0;
    return std::fabs(area);
}

// The half-plane on the left of the line through s and e, as a rectangle reaching reach
// beyond the points and reach to the left.
bool BodyOutlineLeftHalf(const Point2D& s, const Point2D& e, double reach, PolyShape& out)
{
    const double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
    if (len < 1e-12)
        return false;
    const double ux = dx / len, uy = dy / len;
    const Point2D a{s.x - ux * reach, s.y - uy * reach}, b{e.x + ux * reach, e.y + uy * reach};
    out.Clear();
    out.AddVertex(a.x, a.y);
    out.AddVertex(b.x, b.y);
    out.AddVertex(b.x - uy * reach, b.y + ux * reach);
    out.AddVertex(a.x - uy * reach, a.y + ux * reach);
    out.CloseContour();
    return out.Finish();
}

// The cuts that machine a face of the polygon to the outline; false with the reason when
// there are none that can.
bool PlanBodyOutlineCuts(const PolyShape& outline, const PolyShape& face, std::vector<BodyOutlineCut>& cuts,
                         std::string& why)
{
    cuts.clear();
    const Box2DData fb = face.Box();
    const double reach = std::hypot(fb.xMax - fb.xMin, fb.yMax - fb.yMin) + kBodyOutlineReach;
    // 1. What of the face the outline keeps: one piece.
    PolyShapePtrList parts;
    uint16_t status = 0;
    PolyIntersect(face, outline, parts, status, nullptr, true);
    std::vector<const PolyShape*> kept;
    for (const PolyShape* p : parts.items)
        if (BodyOutlineArea(*p) > kBodyOutlineMinArea)
            kept.push_back(p);
    if (kept.empty()) {
        why = "the outline misses the plank";
        return false;
    }
    if (kept.size() > 1) {
        why = "the outline leaves the plank in pieces";
        return false;
    }
    PolyShape piece = *kept.front();
    bool arcs = false;
    for (const PolyVertex& v : piece.vertices)
        arcs = arcs || (v.flags & PV_ARC) != 0;
    if (arcs && !kept.front()->ArcsToSegments(piece, kBodyOutlineArcStep, kBodyOutlineArcDeviation)) {
        why = "the outline's arcs cannot be followed";
        return false;
    }
    std::vector<Segment2D> outer, all;
    piece.GetEdgeSegments(outer, false, true);
    piece.GetEdgeSegments(all, true, true);
    double twice = 0.0;
    for (const Segment2D& g : outer)
        twice += g.x1 * g.y2 - g.x2 * g.y1;
    if (twice < 0.0) {
        std::reverse(outer.begin(), outer.end());
        for (Segment2D& g : outer) {
            std::swap(g.x1, g.x2);
            std::swap(g.y1, g.y2);
        }
    }
    auto onSide = [&](double a, double b, double side) {
        return std::fabs(a - side) <= kBodyOutlineOnSide && std::fabs(b - side) <= kBodyOutlineOnSide;
    };
    // The face as far as the piece reaches along it: its ends are cut there.
    const Box2DData& kb = piece.Box();
    Box2DData eb = fb;
    eb.xMin = std::max(fb.xMin, kb.xMin);
    eb.xMax = std::min(fb.xMax, kb.xMax);
    // 2. Outer edges with all of the piece on their left: everything on their right goes.
    std::vector<BodyOutlineCut> straight;
    for (const Segment2D& g : outer) {
        const double dx = g.x2 - g.x1, dy = g.y2 - g.y1, len = std::hypot(dx, dy);
        if (len < kBodyOutlineMinEdge)
            continue;
        if (onSide(g.x1, g.x2, eb.xMin) || onSide(g.x1, g.x2, eb.xMax) || onSide(g.y1, g.y2, eb.yMin) ||
            onSide(g.y1, g.y2, eb.yMax))
            continue;
        const double ux = dx / len, uy = dy / len;
        bool supporting = true;
        for (const Segment2D& h : all)
            supporting = supporting && ux * (h.y1 - g.y1) - uy * (h.x1 - g.x1) >= -kBodyOutlineOnSide;
        if (!supporting)
            continue;
        BodyOutlineCut cut;
        cut.s = {g.x1, g.y1};
        cut.e = {g.x2, g.y2};
        auto near = [](double v, double side) { return std::fabs(v - side) <= kBodyOutlineOnSide; };
        // From one long side of the face to the other, or from one end to the other.
        const bool spansHeight = (near(g.y1, eb.yMin) && near(g.y2, eb.yMax)) ||
                                 (near(g.y1, eb.yMax) && near(g.y2, eb.yMin));
        const bool spansLength = (near(g.x1, eb.xMin) && near(g.x2, eb.xMax)) ||
                                 (near(g.x1, eb.xMax) && near(g.x2, eb.xMin));
        if (spansHeight) {
            cut.kind = BodyOutlineCutKind::End;
            cut.atBegin = uy < 0.0;
        } else if (spansLength && std::fabs(uy) < kBodyOutlineSawLean) {
            cut.kind = BodyOutlineCutKind::SideSaw;
        } else {
            // Standing on the edge carried on beyond the face both ways, reaching past it.
            cut.kind = BodyOutlineCutKind::Groove;
            cut.s = {g.x1 - ux * reach, g.y1 - uy * reach};
            cut.e = {g.x2 + ux * reach, g.y2 + uy * reach};
            cut.depth = reach;
        }
        straight.push_back(cut);
    }
    // An end the piece falls short of, and that no edge cuts, is cut square where the piece
    // ends.
    for (const bool atBegin : {true, false}) {
        bool cut = false;
        for (const BodyOutlineCut& c : straight)
            cut = cut || (c.kind == BodyOutlineCutKind::End && c.atBegin == atBegin);
        const double x = atBegin ? kb.xMin : kb.xMax;
        if (cut || (atBegin ? x <= fb.xMin + kBodyOutlineOnSide : x >= fb.xMax - kBodyOutlineOnSide))
            continue;
        BodyOutlineCut c;
        c.kind = BodyOutlineCutKind::End;
        c.atBegin = atBegin;
        c.s = {x, atBegin ? fb.yMax : fb.yMin};
        c.e = {x, atBegin ? fb.yMin : fb.yMax};
        straight.push_back(c);
    }
    // 3. What is left of the face's removed parts must be rectangles along the face's axes:
    //    each a groove of its size, carried on beyond the face's sides it reaches.
    PolyShapePtrList removed;
    PolyDifference(face, piece, removed, status, nullptr, true);
    std::vector<PolyShape> rest;
    for (const PolyShape* r : removed.items)
        if (BodyOutlineArea(*r) > kBodyOutlineMinArea)
            rest.push_back(*r);
    for (const BodyOutlineCut& cut : straight) {
        PolyShape left;
        if (!BodyOutlineLeftHalf(cut.s, cut.e, reach, left))
            continue;
        std::vector<PolyShape> next;
        for (const PolyShape& r : rest) {
            PolyShapePtrList pieces;
            PolyIntersect(r, left, pieces, status, nullptr, true);
            for (const PolyShape* p : pieces.items)
                if (BodyOutlineArea(*p) > kBodyOutlineMinArea)
                    next.push_back(*p);
        }
        rest.swap(next);
    }
    std::vector<BodyOutlineCut> recesses;
    for (const PolyShape& r : rest) {
        const Box2DData& b = r.Box();
        const double boxArea = (b.xMax - b.xMin) * (b.yMax - b.yMin);
        if (std::fabs(boxArea - BodyOutlineArea(r)) > kBodyOutlineMinArea + 1e-6 * boxArea) {
            // A triangle with one side on an end of the face: a V cut into that end.
            const std::vector<Point2D> corners = BodyOutlineCorners(r);
            bool vcut = false;
            for (size_t i = 0; corners.size() == 3 && i < 3 && !vcut; ++i) {
                const Point2D& p = corners[i];
                const Point2D& q = corners[(i + 1) % 3];
                const Point2D& apex = corners[(i + 2) % 3];
                for (const bool atBegin : {true, false}) {
                    const double x = atBegin ? eb.xMin : eb.xMax;
                    if (vcut || std::fabs(p.x - x) > kBodyOutlineOnSide || std::fabs(q.x - x) > kBodyOutlineOnSide ||
                        std::fabs(apex.x - x) <= kBodyOutlineMinEdge)
                        continue;
                    BodyOutlineCut c;
                    c.kind = BodyOutlineCutKind::VCut;
                    c.atBegin = atBegin;
                    c.apex = apex;
                    // The first arm ends on the upper side at the begin, on the lower at the end.
                    const bool pUpper = p.y > q.y;
                    c.s = pUpper == atBegin ? p : q;
                    c.e = pUpper == atBegin ? q : p;
                    recesses.push_back(c);
                    vcut = true;
                }
            }
            if (vcut)
                continue;
            why = "a recess of the outline is not rectangular";
            return false;
        }
        const double x0 = b.xMin - (std::fabs(b.xMin - eb.xMin) <= kBodyOutlineOnSide ? kBodyOutlineReach : 0.0);
        const double x1 = b.xMax + (std::fabs(b.xMax - eb.xMax) <= kBodyOutlineOnSide ? kBodyOutlineReach : 0.0);
        const double y0 = b.yMin - (std::fabs(b.yMin - eb.yMin) <= kBodyOutlineOnSide ? kBodyOutlineReach : 0.0);
        const double y1 = b.yMax + (std::fabs(b.yMax - eb.yMax) <= kBodyOutlineOnSide ? kBodyOutlineReach : 0.0);
        BodyOutlineCut cut;
        cut.kind = BodyOutlineCutKind::Groove;
        cut.s = {x1, y0};
        cut.e = {x0, y0};
        cut.depth = y1 - y0;
        recesses.push_back(cut);
    }
    cuts = straight;
    cuts.insert(cuts.end(), recesses.begin(), recesses.end());
    return true;
}

// The plane through the face point s whose normal is the right-hand normal of the direction
// s to e, turned to 3D.
PlaneEq BodyOutlinePlane(const PlanePolygon& face, const Point2D& s, const Point2D& e)
{
    const double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
    Vector3D p, n(dy / len, -dx / len, 0.0);
    face.ToWorld(s.x, s.y, p);
    face.DirToWorld(n);
    n.Normalize();
    return MakePlane(p, n);
}

}  // namespace

bool CWoxPlankBody::CheckOutlineCut(const PolyShape& outline, const PolyShape& facePolygon, std::string* why)
{
    std::vector<BodyOutlineCut> cuts;
    std::string reason;
    const bool ok = PlanBodyOutlineCuts(outline, facePolygon, cuts, reason);
    if (!ok && why != nullptr)
        *why = reason;
    return ok;
}

void CWoxPlankBody::CutToOutline(const PolyShape& outline, int32_t face)
{
    if (face < 0 || face > 3)
        throw std::out_of_range("CWoxPlankBody::CutToOutline");
    if (handler == nullptr)
        throw std::runtime_error("CWoxPlankBody::CutToOutline: no piece");
    std::vector<BodyOutlineCut> cuts;
    std::string why;
    if (!PlanBodyOutlineCuts(outline, faces[face], cuts, why))
        throw std::runtime_error("CWoxPlankBody::CutToOutline: " + why);
    if (cuts.empty())
        return;
    // The cuts are placed by the face as it is now; the end cuts come first, so that the
    // grooves and saws meet the piece at its final length.
    const PlanePolygon f = faces[face];
    IWoxPlankHandler* piece = handler;
    for (const BodyOutlineCut& cut : cuts)
        if (cut.kind == BodyOutlineCutKind::End)
            CutPlankEndByPlane(piece, 0, cut.atBegin, 0.0, BodyOutlinePlane(f, cut.s, cut.e), 1, 0, false, nullptr);
    SetPlank(piece);
    for (const BodyOutlineCut& cut : cuts) {
        if (cut.kind != BodyOutlineCutKind::VCut)
            continue;
        // The arms where they lie on the face after the end cuts.
        Point2D local[3];
        const Point2D* given[3] = {&cut.s, &cut.apex, &cut.e};
        for (int i = 0; i < 3; ++i) {
            Vector3D w;
            f.ToWorld(given[i]->x, given[i]->y, w);
            faces[face].ToLocal(w, local[i].x, local[i].y);
        }
        if (!AddVCutEnd(*this, cut.atBegin, face, local[0], local[1], local[2]))
            throw std::runtime_error("CWoxPlankBody::CutToOutline: no V-cut end was made");
        SetPlank(piece);
    }
    for (const BodyOutlineCut& cut : cuts) {
        if (cut.kind == BodyOutlineCutKind::End || cut.kind == BodyOutlineCutKind::VCut)
            continue;
        if (cut.kind == BodyOutlineCutKind::SideSaw) {
            const PlaneEq plane = BodyOutlinePlane(f, cut.s, cut.e);
            WoxSideCutRecord record;
            std::memset(&record, 0, sizeof record);
            record.kind = 1;
            record.plane1[0] = plane.a;
            record.plane1[1] = plane.b;
            record.plane1[2] = plane.c;
            record.plane1[3] = plane.d;
            if (SideCutByPlanes(piece, 0, record))
                continue;
        }
        double depth = cut.depth;
        Point2D s = cut.s, e = cut.e;
        if (cut.kind == BodyOutlineCutKind::SideSaw) {
            // Not sawn after all: a groove beyond the edge does the same.
            const Box2DData& fb = f.Box();
            const double reach = std::hypot(fb.xMax - fb.xMin, fb.yMax - fb.yMin) + kBodyOutlineReach;
            const double len = std::hypot(e.x - s.x, e.y - s.y);
            const double ux = (e.x - s.x) / len, uy = (e.y - s.y) / len;
            s = {s.x - ux * reach, s.y - uy * reach};
            e = {e.x + ux * reach, e.y + uy * reach};
            depth = reach;
        }
        if (!GrooveBeyondEdge(piece, f, s, e, depth))
            throw std::runtime_error("CWoxPlankBody::CutToOutline: no groove was made");
    }
    SetPlank(piece);
}
