// Sections, outlines and trimmed faces of a body.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "boards/BoardPanel.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "pieces/body/PlankBody.h"

namespace {

struct ChainSegment {
    Point2D a, b;
};

bool Near(const Point2D& p, const Point2D& q) { return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) < 1e-4; }

// Joins the segments end to end into one closed contour, starting with the last one.
bool ChainSegments(std::vector<ChainSegment>& segs, PolyShape& out)
{
    if (segs.empty())
        return false;
    Point2D current = segs.back().b;
    out.AddVertex(segs.back().a.x, segs.back().a.y);
    out.AddVertex(current.x, current.y);
    segs.pop_back();
    while (!segs.empty()) {
        auto it = std::find_if(segs.begin(), segs.end(),
                               [&](const ChainSegment& s) { return Near(s.a, current) || Near(s.b, current); });
        if (it == segs.end())
            return false;
        current = Near(it->a, current) ? it->b : it->a;
        out.AddVertex(current.x, current.y);
        segs.erase(it);
    }
    return out.Finish();
}

// A coordinate on the polygon engine's grid (micrometres, halves away from zero).
int64_t OnEngineGrid(double v) { return int64_t(std::llround(v * 1e6)); }

// Whether the polygon engine reads the two as one polygon: one straight contour each, the
// same vertices in the same order, each on the same grid point. Their union is then the
// polygon itself, which the engine answers as the same region, so that a union by
// PolyShapeList::AddMerged keeps the one added and drops the other.
bool SameOnEngineGrid(const PolyShape& a, const PolyShape& b)
{
    if (a.status != 0 || b.status != 0 || !a.HasSize() || !b.HasSize() || a.vertices.size() != b.vertices.size())
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const PolyVertex& u = a.vertices[i];
        const PolyVertex& w = b.vertices[i];
        if (u.flags != w.flags || (u.flags & (PV_ARC | PV_HOLESTART)) != 0)
            return false;
        // The end marker carries no point.
        if ((u.flags & PV_ENDMARK) == 0 &&
            (OnEngineGrid(u.x) != OnEngineGrid(w.x) || OnEngineGrid(u.y) != OnEngineGrid(w.y)))
            return false;
    }
    return true;
}

// Adds the polygon's outer contour, carried from its face into the target plane, to the
// list by union. The opposite face of a plank seen square on carries into the same polygon
// as the first: the union would keep the one added, so it is kept without the engine.
void AddProjected(const PlanePolygon& from, const PolyShape& polygon, const PlanePolygon& target,
                  PolyShapeList& list)
{
    PolyShape projected;
    if (!MapPolygonToPlane(target, from, projected, false, false, &polygon, false) || !projected.HasSize())
        return;
    if (list.Size() == 1 && SameOnEngineGrid(projected, list.items.front())) {
        list.items.clear();
        list.items.push_back(projected);
        return;
    }
    list.AddMerged(projected);
}

// The face's outer contour carried into the target plane as MapPolygonToPlane carries it,
// not yet finished; false where that would fail.
bool RawProjection(const PlanePolygon& target, const PlanePolygon& face, PolyShape& out)
{
    out.Clear();
    for (const PolyVertex& pv : face.vertices) {
        if (pv.flags & PV_ENDMARK)
            break;
        double u = pv.x, v = pv.y;
        if (!target.MapFromPlane(face, u, v, false))
            return false;
        out.AddVertex(u, v);
        if (pv.flags & PV_CONTOUREND)
            break;
    }
    return !out.vertices.empty();
}

// Whether the two raw contours have the same edges on the polygon engine's grid: the same
// points in the same cyclic order, either way round. The engine reads both as one region
// (its booleans fill even-odd, and measure areas without regard to orientation).
bool SameCycleOnEngineGrid(const PolyShape& a, const PolyShape& b)
{
    const size_t n = a.vertices.size();
    if (n < 3 || b.vertices.size() != n)
        return false;
    auto at = [](const PolyShape& p, size_t i) {
        return std::make_pair(OnEngineGrid(p.vertices[i].x), OnEngineGrid(p.vertices[i].y));
    };
    for (size_t k = 0; k < n; ++k) {
        if (at(b, k) != at(a, 0))
            continue;
        bool forward = true, backward = true;
        for (size_t i = 1; i < n && (forward || backward); ++i) {
            forward = forward && at(b, (k + i) % n) == at(a, i);
            backward = backward && at(b, (k + n - i) % n) == at(a, i);
        }
        if (forward || backward)
            return true;
    }
    return false;
}

// What PolyShape::Finish makes of the raw contour when it is an axis-parallel rectangle on
// the polygon engine's grid running clockwise: the engine finds such a contour irregular
// (its outer contour turns the wrong way) and writes it again as its sweep closes a
// rectangle, counterclockwise from the top right corner, each point on the grid, without the
// straight runs or short edges it would clean away first (the sides are well above the
// shortest edge it keeps). False for any other contour, which Finish is left to.
bool FinishClockwiseRect(PolyShape& raw)
{
    if (raw.status != 0 || raw.vertices.size() != 4)
        return false;
    int64_t x[4], y[4];
    for (size_t i = 0; i < 4; ++i) {
        if ((raw.vertices[i].flags & (PV_ARC | PV_ENDMARK)) != 0)
            return false;
        x[i] = OnEngineGrid(raw.vertices[i].x);
        y[i] = OnEngineGrid(raw.vertices[i].y);
    }
    const int64_t x0 = std::min(x[0], x[2]), x1 = std::max(x[0], x[2]);
    const int64_t y0 = std::min(y[0], y[2]), y1 = std::max(y[0], y[2]);
    const int64_t minEdge = std::max<int64_t>(1, OnEngineGrid(GeomEps > 0.0 ? GeomEps : 1e-5));
    if (x1 - x0 < 4 * minEdge || y1 - y0 < 4 * minEdge || x1 - x0 > (int64_t(1) << 40) || y1 - y0 > (int64_t(1) << 40))
        return false;
    // Every edge axis-parallel, corners 0 and 2 opposite, and the turn clockwise.
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) & 3;
        if ((x[i] != x[j]) == (y[i] != y[j]))
            return false;
        if ((x[i] != x0 && x[i] != x1) || (y[i] != y0 && y[i] != y1))
            return false;
    }
    if (x[1] == x[0] ? (y[1] != y[2] || x[3] != x[2]) : (x[1] != x[2] || y[3] != y[2]))
        return false;
    // The turn at corner 1, by the signs of the two edges' steps (one of each is zero): a
    // rectangle turns the same way at every corner.
    auto sign = [](int64_t d) { return int(d > 0) - int(d < 0); };
    const int turn = sign(x[1] - x[0]) * sign(y[2] - y[1]) - sign(y[1] - y[0]) * sign(x[2] - x[1]);
    if (turn >= 0)
        return false;
    auto corner = [](int64_t u, int64_t v) {
        PolyVertex c{};
        c.edgeValue = -1.0;
        c.x = double(u) / 1e6;
        c.y = double(v) / 1e6;
        return c;
    };
    PolyVertex end{};
    end.flags = PV_ENDMARK;
    end.edgeValue = -1.0;
    raw.Clear();
    raw.vertices.reserve(5);
    raw.vertices.push_back(corner(x1, y1));
    raw.vertices.push_back(corner(x0, y1));
    raw.vertices.push_back(corner(x0, y0));
    raw.vertices.push_back(corner(x1, y0));
    raw.vertices.back().flags = PV_CONTOUREND;
    raw.vertices.push_back(end);
    raw.closedCount = 0;
    std::fill(std::begin(raw.reserved), std::end(raw.reserved), 0);
    raw.BuildPolyExt(&raw.vertices);
    return true;
}

}  // namespace

bool CWoxPlankBody::SectionByPlane(const CWoxPlankBody& body, const PlanePolygon& plane, PolyShape& out)
{
    out.Clear();
    // 1. The section's edge on each face the plane crosses. The section is convex, so
    //    every face holds at most one edge of it.
    std::vector<ChainSegment> segs;
    segs.reserve(6);
    for (const PlanePolygon& face : body.faces) {
        Sector3D line;
        Vector3D dir;
        if (Intersect(face.plane, plane.plane, line, &dir)) {
            Point2D a, b;
            face.ToLocal(line.c1, a.x, a.y);
            face.ToLocal(Vector3D(line.c1) + dir, b.x, b.y);
            std::vector<Segment2D> pieces;
            face.ClipSegment(a, b, pieces, true, true, true, 1e-4);
            if (pieces.size() != 1)
                continue;
            Vector3D s, e;
            face.ToWorld(pieces[0].x1, pieces[0].y1, s);
            face.ToWorld(pieces[0].x2, pieces[0].y2, e);
            ChainSegment seg;
            plane.ToLocal(s, seg.a.x, seg.a.y);
            plane.ToLocal(e, seg.b.x, seg.b.y);
            segs.push_back(seg);
        } else if (std::fabs(PlaneDist(face.plane, plane.Origin())) < 5e-4) {
            // The face lies in the plane: it is the section, as MapPolygonToPlane carries it
            // (a clockwise rectangle along the axes written as the engine writes it again).
            RawProjection(plane, face, out);
            return FinishClockwiseRect(out) || out.Finish();
        }
    }
    // 2. and 3. The edges joined into the outline.
    return ChainSegments(segs, out);
}

bool TrimPolygonByPlanes(const std::vector<PlaneEq>& planes, const PlanePolygon& face, PolyShape& polygon)
{
    polygon.Copy(face);
    for (const PlaneEq& plane : planes) {
        // 1. Where the plane crosses the face.
        double uA, vA, uB, vB;
        if (face.ChordWithPlane(plane, uA, vA, uB, vB) != 2)
            continue;
        Line2D chord;
        if (!chord.SetXY(uA, vA, uB, vB))
            continue;
        // 2. Which side of the chord lies beyond the plane.
        double du = 0.0, dv = 0.0, dx = 0.0, dy = 0.0;
        face.ToLocal(face.Origin() + PlaneNormal(plane), du, dv);
        if (Normalize2D(du, dv, dx, dy) == 0.0)
            continue;
        const double nx = chord.UnitY(), ny = -chord.UnitX();  // to the right of the chord
        const int side = CompareDir2D(dx, dy, nx, ny, 0.00002);
        if (side == 0)
            continue;
        // 3. A strip from the chord over everything of the polygon on that side.
        Box2DData ext;
        polygon.GetExtentAlongLine(chord.P1, chord.P2, ext, true);
        const double reach = side > 0 ? ext.xMax : -ext.xMin;
        if (reach <= 1e-4)
            continue;
        const double ux = chord.UnitX(), uy = chord.UnitY();
        const double sx = side * nx * (reach + 0.01), sy = side * ny * (reach + 0.01);
        const double t0 = ext.yMin - 0.01, t1 = ext.yMax + 0.01;
        const double x0 = chord.P1.x + ux * t0, y0 = chord.P1.y + uy * t0;
        const double x1 = chord.P1.x + ux * t1, y1 = chord.P1.y + uy * t1;
        PolyShape strip;
        strip.AddVertex(x0, y0);
        strip.AddVertex(x1, y1);
        strip.AddVertex(x1 + sx, y1 + sy);
        strip.AddVertex(x0 + sx, y0 + sy);
        if (!strip.Finish())
            continue;
        // 4. The strip removed; a plane that would split the polygon leaves it whole.
        PolyShapePtrList rest;
        uint16_t status = 0;
        int inside = 0;
        if (!PolyDifference(polygon, strip, rest, status, &inside, true))
            continue;
        if (rest.Empty())
            return false;
        if (rest.Size() == 1)
            polygon.Copy(*rest.Front());
    }
    return true;
}

bool CWoxPlankBody::GetOutlineInPlane(const PlanePolygon& target, PolyShape& out, bool useEnding,
                                      std::vector<PlaneEq>* endPlanes, std::vector<int>* sides) const
{
    // 1. The end planes.
    out.Clear();
    std::vector<PlaneEq> localPlanes;
    std::vector<PlaneEq>& planes = endPlanes != nullptr ? *endPlanes : localPlanes;
    if (useEnding)
        GetPieceEndPlanes(planes, sides);

    // 2. Every face that is not seen edge-on, trimmed by the end planes.
    PolyShapeList list;
    const Vector3D targetNormal = PlaneNormal(target.plane);
    // A plank seen square on shows two opposite faces, which carry into one polygon: the
    // union of the two (AddProjected) answers the second face's polygon whatever the first
    // one's came out as, so the first is not worked out.
    if (planes.empty()) {
        const PlanePolygon* seen[2] = {nullptr, nullptr};
        int count = 0;
        for (const PlanePolygon& face : faces) {
            if (std::fabs(PlaneNormal(face.plane).Dot(targetNormal)) < 0.0017452406437283511)
                continue;
            if (count < 2)
                seen[count] = &face;
            ++count;
        }
        PolyShape first, second;
        if (count == 2 && RawProjection(target, *seen[0], first) && RawProjection(target, *seen[1], second) &&
            SameCycleOnEngineGrid(first, second) && (FinishClockwiseRect(second) || second.Finish()) &&
            second.HasSize()) {
            // As step 4 below: a sliver does not count.
            const Box2DData& b = second.Box();
            if (b.xMax - b.xMin < 5e-4 || b.yMax - b.yMin < 5e-4)
                return false;
            out.Copy(second);
            return true;
        }
    }
    for (const PlanePolygon& face : faces) {
        if (std::fabs(PlaneNormal(face.plane).Dot(targetNormal)) < 0.0017452406437283511)
            continue;
        if (planes.empty()) {
            AddProjected(face, face, target, list);
            continue;
        }
        PolyShape trimmed;
        if (TrimPolygonByPlanes(planes, face, trimmed))
            AddProjected(face, trimmed, target, list);
    }

    // 3. The new end sections the planes make.
    const PlaneEq longSides[4] = {faces[0].plane, faces[1].plane, faces[2].plane, faces[3].plane};
    for (const PlaneEq& plane : planes) {
        Vector3D meeting;
        bool meets = false;
        IntersectSectorPlane(meeting, SectorOf(bottomLine.p0, bottomLine.p1), plane, meets);
        if (!meets)
            continue;
        Sector3D line;
        Vector3D u;
        if (!Intersect(plane, faces[2].plane, line, &u))
            continue;
        Vector3D v;
        u.Cross(PlaneNormal(plane), v, true);
        PlanePolygon end;
        end.InitRect(plane, u, v, meeting, 1.0, 1.0);
        PolyShape quad, within;
        end.ClipByFourPlanes(longSides, quad, within);
        if (!quad.vertices.empty())
            AddProjected(end, quad, target, list);
    }

    // 4. Slivers of faces seen nearly edge-on do not count.
    list.items.remove_if([](const PolyShape& p) {
        const Box2DData& b = p.Box();
        return b.xMax - b.xMin < 5e-4 || b.yMax - b.yMin < 5e-4;
    });
    if (list.Size() != 1)
        return false;
    out.Copy(list.items.front());
    return true;
}

void CWoxPlankBody::GetSidePolygons(std::vector<PlankSidePolygons>& out, bool everyGroove) const
{
    // 1. The end planes of the piece.
    std::vector<PlaneEq> planes;
    GetPieceEndPlanes(planes, nullptr);
    // 2. The long faces cut by them.
    out.resize(4);
    for (int i = 0; i < 4; ++i) {
        PlankSidePolygons& side = out[i];
        side.face = faces[i];
        PolyShape polygon(faces[i]);
        for (const PlaneEq& plane : planes)
            if (!side.face.CutPolyByPlane(polygon, plane, true, true))
                break;
        static_cast<PolyShape&>(side.face) = polygon;
        side.polygons.items.clear();
        side.polygons.items.push_back(polygon);
    }
    // 3. The notches of the piece's grooves.
    if (const CWoxMcList* list = PieceMcList())
        for (size_t g = 0; g < list->Size(); ++g)
            if (list->At(g).GetCode() == 301)
                NotchSidesByGroove(static_cast<const CWoxMcGroove&>(list->At(g)), out, everyGroove);
    // 4. A board's two large sides: only what its own outline covers, the outline carried
    //    into each side's axes.
    const PlanePolygon* boardFace =
        handler != nullptr && (handler->KindFlags() & 0xF) == kElemKindBoard ? handler->BoardFace() : nullptr;
    if (boardFace == nullptr)
        return;
    for (int i : {1, 3}) {
        PlankSidePolygons& side = out[size_t(i)];
        PolyShape outline;
        if (!MapPolygonToPlane(side.face, *boardFace, outline, false, true, nullptr, false))
            continue;
        PolyShapeList kept;
        for (const PolyShape& polygon : side.polygons.items) {
            PolyShapePtrList common;
            uint16_t status = 0;
            PolyIntersect(polygon, outline, common, status, nullptr, true);
            for (const PolyShape* p : common.items)
                kept.items.push_back(*p);
        }
        side.polygons = std::move(kept);
    }
}

void CWoxPlankBody::NotchSidesByGroove(const CWoxMcGroove& groove, std::vector<PlankSidePolygons>& sides,
                                       bool everyGroove) const
{
    CWoxBottomLine3D line;
    CWoxPlankBody box;
    if (!groove.CalcGroAxes(*this, line, box))
        return;
    // A groove running along a side is seen from that side through its box stood on end.
    CWoxBottomLine3D stoodLine;
    CWoxBottomLine3D::CopyTurned(stoodLine, 5, line);
    CWoxPlankBody stood;
    stood.BuildFaces(stoodLine, PlankBodyOffsets());
    for (PlankSidePolygons& side : sides) {
        const bool along = std::fabs(line.xDir.Dot(PlaneNormal(side.face.plane))) < 0.01745240643728351;
        const CWoxPlankBody& used = along ? stood : box;
        bool touches = false;
        for (int f = 0; f < 4 && !touches; ++f) {
            double uA, vA, uB, vB;
            touches = used.faces[f].CommonChord(side.face, uA, vA, uB, vB) == 2;
        }
        if (!touches)
            continue;
        const PlaneEq boxSides[4] = {used.faces[0].plane, used.faces[1].plane, used.faces[2].plane,
                                     used.faces[3].plane};
        PolyShape quad, footprint;
        if (!side.face.ClipByFourPlanes(boxSides, quad, footprint))
            continue;
        PolyShapeList notched;
        bool ok = true;
        for (const PolyShape& polygon : side.polygons.items) {
            PolyShapePtrList rest;
            uint16_t status = 0;
            int inside = 0;
            if (!PolyDifference(polygon, footprint, rest, status, &inside, true)) {
                ok = false;
                break;
            }
            for (const PolyShape* p : rest.items)
                notched.items.push_back(*p);
        }
        // Without everyGroove a groove that would split or remove a side leaves it whole.
        if (ok && (everyGroove || notched.Size() == 1))
            side.polygons = std::move(notched);
    }
}
