// The automatic rows of one nailed piece: on a board the edge rows along the framing planks
// (meeting at the board's corners) and the middle rows over the planks' centre lines; on a
// target plank the rows over each framing plank it crosses or runs along.

#include <algorithm>
#include <cmath>

#include "boards/NailPlacement.h"
#include "boards/NailSpacing.h"
#include "boards/NailingJob.h"
#include "pieces/body/PlankBody.h"

namespace {

constexpr double kNailRowsCos45 = 0.7071067811865476;

bool NailRowsNear(const Point2D& a, const Point2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= 0.0001;
}

// The cosine of the angle between the lines, as both directions are unit vectors; the callers use
// its sign to tell whether two lines run the same way.
double NailRowsDot(const Line2D& a, const Line2D& b) { return a.UnitX() * b.UnitX() + a.UnitY() * b.UnitY(); }

// The foot is not clamped to the line: it is negative before P1 and exceeds the length beyond P2,
// which is how the callers measure how far outside a row a corner point lies.
double NailRowsAlong(const Line2D& line, const Point2D& p)
{
    double foot = 0.0;
    line.Project(p, false, &foot);
    return foot;
}

// With from greater than to the result runs backwards, so NailRowsPiece(g, g.length, 0.0) turns a
// line round.
Line2D NailRowsPiece(const Line2D& line, double from, double to)
{
    Point2D a, b;
    line.PointAt(from, a);
    line.PointAt(to, b);
    Line2D out;
    out.Set(a, b);
    return out;
}

// The section's outline seen along the plane's normal, cut by the piece's endings.
bool NailRowsOutline(const CWoxPlankBody& body, const PlanePolygon& plane, PolyShape& out)
{
    return body.GetOutlineInPlane(plane, out, true, nullptr, nullptr) && out.HasSize();
}

// A line mapped from one face into another along the source's normal.
bool NailRowsMap(const PlanePolygon& to, const PlanePolygon& from, const Line2D& line, Line2D& out)
{
    double u1 = line.P1.x, v1 = line.P1.y, u2 = line.P2.x, v2 = line.P2.y;
    to.MapFromPlane(from, u1, v1, true);
    to.MapFromPlane(from, u2, v2, true);
    // False when the mapped ends give no usable line, so callers must test the result before using
    // out.
    return out.SetXY(u1, v1, u2, v2);
}

// The pieces of the row inside the face's polygon that keep the clearance from its outline
// (ends outside moved onto it first), in their adjusted form.
std::vector<Line2D> NailRowsKept(const PolyShape& polygon, const Line2D& row, double clearance)
{
    std::vector<Line2D> kept;
    std::vector<Segment2D> pieces;
    polygon.ClipSegment(row.P1, row.P2, pieces, false, true, true, 0.0001);
    for (const Segment2D& s : pieces) {
        Line2D piece;
        if (!piece.SetXY(s.x1, s.y1, s.x2, s.y2) || piece.length < 0.0001)
            continue;
        // The call adjusts piece in place, so what is stored is the moved line and not the clipped
        // one.
        if (polygon.KeepLineClearance(piece, clearance, true, 1))
            kept.push_back(piece);
    }
    return kept;
}

}  // namespace

void CWoxNailingJob::FindPlankRegions(NailingContext& ctx, const NailingPiece& target, const PlanePolygon& layerPlane)
{
    // Cleared before the outline test, so a target without a section in the layer plane ends with
    // no regions instead of those of the piece before.
    ctx.regions.clear();
    PolyShape own;
    if (!NailRowsOutline(target.body, layerPlane, own))
        return;
    for (const NailingPiece& plank : planks_) {
        // Planks that are targets themselves are no framing, and the target is told from the rest
        // by address, so it must be an element of planks_ for that test to work.
        if (plank.target != 0 || &plank == &target)
            continue;
        PolyShape other;
        if (!NailRowsOutline(plank.body, layerPlane, other) || !own.Overlaps(other))
            continue;
        PlankRegion region;
        // The region points into planks_, which must not be resized while ctx.regions is in use.
        // Footprint, centre and edges stay unset here.
        region.plank = &plank;
        ctx.regions.push_back(std::move(region));
    }
}

void CWoxNailingJob::NailBoard(NailingContext& ctx)
{
    const NailingSettings& s = settings_;
    std::vector<std::vector<CrossingRecord>> allCrossings;
    // The records point at elements of ctx.regions and are indexed like it, so the regions must
    // not be added to, removed or reordered during the loop below.
    FindAllCrossings(ctx.regions, allCrossings);
    for (size_t r = 0; r < ctx.regions.size(); ++r) {
        const PlankRegion& R = ctx.regions[r];
        const std::vector<CrossingRecord>& crossings = allCrossings[r];
        const Line2D& centre = R.centre;

        // Edge rows.
        for (const BoardEdgeLine& E : R.edges) {
            if (E.pieces.empty())
                continue;
            // 1.
            const bool against = NailRowsDot(E.edge, centre) < 0.0;
            // Begin and end follow the plank's centre line, not the board edge, which may run the
            // other way round the face.
            const Point2D beginEnd = against ? E.edge.P2 : E.edge.P1;
            const Point2D endEnd = against ? E.edge.P1 : E.edge.P2;
            // 2.
            const BoardEdgeLine* beginCorner = nullptr;
            const BoardEdgeLine* endCorner = nullptr;
            const PlankRegion* beginRegion = nullptr;
            const PlankRegion* endRegion = nullptr;
            for (const CrossingRecord& c : crossings)
                for (const BoardEdgeLine& o : c.other->edges) {
                    // Edges of crossing planks that share an end point with this edge form the
                    // board's corner there. If several match, the last one found is used.
                    if (NailRowsNear(o.edge.P1, beginEnd) || NailRowsNear(o.edge.P2, beginEnd)) {
                        beginCorner = &o;
                        beginRegion = c.other;
                    }
                    if (NailRowsNear(o.edge.P1, endEnd) || NailRowsNear(o.edge.P2, endEnd)) {
                        endCorner = &o;
                        endRegion = c.other;
                    }
                }
            // 3.
            for (size_t i = 0; i < E.pieces.size(); ++i) {
                Line2D g = E.pieces[i];
                // All later steps take P1 as the begin end, so a piece running against the centre
                // line is turned first.
                if (NailRowsDot(g, centre) < 0.0)
                    g = NailRowsPiece(g, g.length, 0.0);
                double a = 0.0, b = 0.0;
                bool finalTest = true;
                bool skip = false;
                if (beginCorner != nullptr && i == 0 && !beginCorner->pieces.empty()) {
                    Point2D P;
                    if (E.pieces[0].Intersect(beginCorner->pieces[0], P.x, P.y)) {
                        // The two rows' lines meet at P. Inside this plank the row starts at P, or
                        // mindist_board further in when P lies in the neighbour's footprint too,
                        // which keeps this row's start off the shared corner point.
                        if (R.footprint.ContainsPoint(P.x, P.y, false)) {
                            Point2D start = P;
                            if (beginRegion->footprint.ContainsPoint(P.x, P.y, false))
                                start = {P.x + g.UnitX() * s.mindist_board, P.y + g.UnitY() * s.mindist_board};
                            Line2D moved;
                            if (!moved.Set(start, g.P2))
                                skip = true;
                            else
                                g = moved;
                        } else if (!R.footprint.KeepLineClearance(g, s.mindist_plank, true, 1)) {
                            skip = true;
                        } else {
                            // The clearance has just been applied to g, so the common test further
                            // down is left out. P lies d before the row's start, and a takes what
                            // is left of one spacing: with spacing_edge 150 and d 40, a is 110. At
                            // 150 or more a stays 0.
                            finalTest = false;
                            const double d = -NailRowsAlong(g, P);
                            if (d > 0.0 && d < s.spacing_edge)
                                a = s.spacing_edge - d;
                        }
                    }
                }
                // The same for the other end. An edge with a single piece goes through both
                // blocks, and the second works on the row as the first left it.
                if (!skip && endCorner != nullptr && i + 1 == E.pieces.size() && !endCorner->pieces.empty()) {
                    Point2D P;
                    if (E.pieces[i].Intersect(endCorner->pieces[0], P.x, P.y)) {
                        if (R.footprint.ContainsPoint(P.x, P.y, false)) {
                            Point2D end = P;
                            if (endRegion->footprint.ContainsPoint(P.x, P.y, false))
                                end = {P.x - g.UnitX() * s.mindist_board, P.y - g.UnitY() * s.mindist_board};
                            Line2D moved;
                            if (!moved.Set(g.P1, end))
                                skip = true;
                            else
                                g = moved;
                        } else if (!R.footprint.KeepLineClearance(g, s.mindist_plank, true, 1)) {
                            skip = true;
                        } else {
                            finalTest = false;
                            const double d = NailRowsAlong(g, P) - g.length;
                            if (d > 0.0 && d < s.spacing_edge)
                                b = s.spacing_edge - d;
                        }
                    }
                }
                // Trimming both ends can carry them past each other, which turns the row round. A
                // row from 0 to 30 trimmed to start at 20 and end at 15 now points against the
                // centre line and is dropped.
                if (skip || g.length < 0.001 || NailRowsDot(g, centre) < 0.0)
                    continue;
                if (finalTest && !R.footprint.KeepLineClearance(g, s.mindist_plank, true, 1))
                    continue;
                NailRow(ctx, R.plank, g, a, b, s.spacing_edge, 2, s.mindist_board);
            }
        }

        // Middle rows.
        // 1.
        Line2D q = centre;
        // Without room for a middle row the plank is finished; its edge rows have been handed on
        // already.
        if (!R.footprint.KeepLineClearance(q, s.mindist_plank, false, 1))
            continue;
        // 2.
        IntervalSet A(0.00001);
        for (const PolyShape& polygon : ctx.polygons) {
            std::vector<Segment2D> pieces;
            polygon.ClipSegment(q.P1, q.P2, pieces, false, true, true, 0.0);
            for (const Segment2D& seg : pieces) {
                Line2D piece;
                if (!piece.SetXY(seg.x1, seg.y1, seg.x2, seg.y2))
                    continue;
                if (!polygon.KeepLineClearance(piece, s.maxdist_board, false, 1))
                    continue;
                const double t1 = NailRowsAlong(q, piece.P1), t2 = NailRowsAlong(q, piece.P2);
                A.Add(std::min(t1, t2), std::max(t1, t2));
            }
        }
        // 3. The bands of the rows placed into this plank.
        IntervalSet B(0.00001);
        for (const auto& placed : ctx.placed) {
            if (placed.second != R.plank)
                continue;
            const Line2D& p = placed.first;
            // The band is a rectangle reaching mindist_nails to both sides of the row but not past
            // its ends. For a row from (0,0) to (100,0) and a distance of 20 its corners are
            // (0,-20), (100,-20), (100,20) and (0,20).
            const double lx = -p.UnitY() * s.mindist_nails, ly = p.UnitX() * s.mindist_nails;
            PolyShape band;
            band.AddVertex(p.P1.x - lx, p.P1.y - ly);
            band.AddVertex(p.P2.x - lx, p.P2.y - ly);
            band.AddVertex(p.P2.x + lx, p.P2.y + ly);
            band.AddVertex(p.P1.x + lx, p.P1.y + ly);
            band.CloseContour();
            if (!band.Finish())
                continue;
            std::vector<Segment2D> pieces;
            band.ClipSegment(q.P1, q.P2, pieces, false, true, true, 0.0);
            for (const Segment2D& seg : pieces) {
                const double t1 = NailRowsAlong(q, {seg.x1, seg.y1}), t2 = NailRowsAlong(q, {seg.x2, seg.y2});
                B.Add(std::min(t1, t2), std::max(t1, t2));
            }
        }
        // 4.
        for (const Interval& cd : A.items) {
            // What is left of one stretch after the bands are taken out; it may fall into several
            // parts, or none.
            IntervalSet free(0.00001);
            free.Set(cd.a, cd.b);
            free.Subtract(B);
            const size_t J = free.items.size();
            for (size_t j = 0; j < J; ++j) {
                double f = free.items[j].a, g = free.items[j].b;
                double l = 0.0, h = 0.0, o = 0.0, m = 0.0;
                bool beginLimited = false, endLimited = false;
                // A start that differs from the stretch's own was cut by a band. As the band has
                // no margin lengthwise, the row moves in by mindist_nails: with 20 and a
                // spacing_mid of 300, l is 20 and h is 280.
                if (f > cd.a + 0.0001) {
                    f += s.mindist_nails;
                    l = s.mindist_nails;
                    h = s.spacing_mid - s.mindist_nails;
                    beginLimited = true;
                } else if (j == 0 && f < s.spacing_mid) {
                    Point2D P;
                    // The part starts near the plank's begin, so a crossing plank's row or centre
                    // line beyond that end may count as the neighbour. If it is met 120 before q
                    // with a spacing of 300, h becomes 180; at 300 or more the end counts as free.
                    if (FindCornerPoint(centre, 1, crossings, P)) {
                        l = -NailRowsAlong(q, P);
                        if (l < s.spacing_mid) {
                            h = s.spacing_mid - l;
                            beginLimited = true;
                        } else {
                            l = h = 0.0;
                        }
                    }
                }
                // The end is treated as the mirror image, with o and m in place of l and h and
                // crossings at the plank's far end.
                if (g < cd.b - 0.0001) {
                    g -= s.mindist_nails;
                    o = s.mindist_nails;
                    m = s.spacing_mid - s.mindist_nails;
                    endLimited = true;
                } else if (j + 1 == J && g > q.length - s.spacing_mid) {
                    Point2D P;
                    if (FindCornerPoint(centre, 2, crossings, P)) {
                        o = NailRowsAlong(q, P) - q.length;
                        if (o < s.spacing_mid) {
                            m = s.spacing_mid - o;
                            endLimited = true;
                        } else {
                            o = m = 0.0;
                        }
                    }
                }
                // Moving both ends in can leave nothing, or cross them.
                if (!(g > f + 0.001))
                    continue;
                // Short rows between neighbours are left out. Limited at both ends, the gap
                // counted from neighbour to neighbour must reach a full spacing: a gap of 260
                // between two bands gives no row at 300. Limited at one end, a quarter of the
                // spacing is enough, here 75, but not less than mindist_nails. A part with two
                // free ends is nailed whatever its length.
                const double least = std::max(s.mindist_nails, s.spacing_mid / 4.0);
                bool nail = true;
                if (beginLimited && endLimited)
                    nail = g - f + l + o >= s.spacing_mid;
                else if (beginLimited)
                    nail = g - f + l >= least;
                else if (endLimited)
                    nail = g - f + o >= least;
                if (nail)
                    NailRow(ctx, R.plank, NailRowsPiece(q, f, g), h, m, s.spacing_mid, 2, s.mindist_board);
            }
        }
    }
}

void CWoxNailingJob::NailPlank(NailingContext& ctx)
{
    if (ctx.piece == nullptr)
        return;
    const NailingSettings& s = settings_;
    const CWoxPlankBody& T = ctx.piece->body;
    std::vector<PlankSidePolygons> targetSides;
    T.GetSidePolygons(targetSides, false);
    for (const PlankRegion& R : ctx.regions) {
        if (R.plank == nullptr)
            continue;
        const CWoxPlankBody& F = R.plank->body;
        // 1. and 2.
        const int c = FacingSide(T, ctx.normal, F.bottomLine.p0) - 1;
        // FacingSide gives the face, counted from 1, that lies farther from the other body. So c
        // is the target's face turned away from the framing plank, and sideF the framing's face
        // turned away from the target.
        const int sideF = FacingSide(F, ctx.normal, T.bottomLine.p0);
        // Indexed by the side less one, it gives the opposite face counted from 0: side 2 gives
        // face 3. That makes e the framing face turned toward the target.
        static const int kTurnedToward[4] = {2, 3, 0, 1};
        const int e = kTurnedToward[sideF - 1];
        std::vector<PlankSidePolygons> framingSides;
        F.GetSidePolygons(framingSides, false);
        const PlanePolygon& faceE = framingSides[size_t(e)].face;
        const PlanePolygon& faceC = targetSides[size_t(c)].face;
        // 3.
        Vector3D xF = F.faces[c].XDir(), xT = T.faces[c].XDir();
        // Planks more than 45 degrees apart count as crossing; the absolute value makes opposite
        // directions count as parallel.
        const bool cross = std::fabs(xF.Dot(xT)) < kNailRowsCos45;
        const double spacing = cross ? s.spacing_plank_cross : s.spacing_plank_parallel;
        // 4. and 5.
        Line2D framingCentre;
        framingCentre.SetXY(0.0, F.faces[e].height / 2.0, F.faces[e].width, F.faces[e].height / 2.0);
        Line2D targetCentre;
        targetCentre.SetXY(0.0, T.faces[c].height / 2.0, T.faces[c].width, T.faces[c].height / 2.0);
        std::vector<Line2D> kept;
        // Along a parallel framing plank the target's own centre line is preferred, so the row
        // sits mid-target if the framing face has room for it there.
        if (!cross) {
            Line2D mapped;
            if (NailRowsMap(faceE, T.faces[c], targetCentre, mapped))
                kept = NailRowsKept(faceE, mapped, s.mindist_plank);
        }
        // Used for crossing planks, and for parallel ones when the target's centre line misses the
        // framing face or cannot keep its clearance.
        if (kept.empty())
            kept = NailRowsKept(faceE, framingCentre, s.mindist_plank);
        // 6. to 8.
        for (const Line2D& piece : kept) {
            ctx.side = c + 1;
            Line2D v;
            if (!NailRowsMap(faceC, faceE, piece, v))
                continue;
            double bottom = 0.0, top = 0.0;
            // The bottom and top distances apply to rows running within 45 degrees of the face's y
            // axis; for flatter rows both stay 0.
            if (std::fabs(v.UnitY()) >= kNailRowsCos45) {
                bottom = s.dist_bottom_crossing > 0.00001 ? s.dist_bottom_crossing : 0.0;
                top = s.dist_top_crossing > 0.00001 ? s.dist_top_crossing : 0.0;
            }
            bool beginLimited = bottom > 0.0, endLimited = top > 0.0;
            // Bottom belongs to the low end in y, so for a row running downward the begin is the
            // top end and the two marks change places.
            if (v.dy < 0.0)
                std::swap(beginLimited, endLimited);
            const IntervalSet I = AllowedIntervals(ctx.polygons, v, s.mindist_plank, bottom, top);
            for (size_t k = 0; k < I.items.size(); ++k) {
                const Line2D seg = NailRowsPiece(v, I.items[k].a, I.items[k].b);
                // The bottom and top distances act on the row's outer ends, so inner intervals
                // carry no mark.
                const bool beginTrimmed = beginLimited && k == 0;
                const bool endTrimmed = endLimited && k + 1 == I.items.size();
                double a = 0.0, b = 0.0;
                // A short untrimmed crossing row is divided where it meets the target's centre
                // line: for a length of 120 met at 50, a is 50 and b is 70. The line is met
                // without regard to its ends, so P must also be shown to lie on seg.
                if (cross && seg.length < spacing && !beginTrimmed && !endTrimmed) {
                    Point2D P;
                    if (targetCentre.Intersect(seg, P.x, P.y) && seg.Distance(P, true) < 0.00001) {
                        const double t = NailRowsAlong(seg, P);
                        if (t > 0.00001 && t < seg.length - 0.00001) {
                            a = t;
                            b = seg.length - t;
                        }
                    }
                }
                int flags = 2;
                // The marks are passed on just for rows shorter than one spacing; with both ends
                // trimmed the flags are 2 + 4 + 8 = 14.
                if (seg.length < spacing)
                    flags = 2 + (beginTrimmed ? 4 : 0) + (endTrimmed ? 8 : 0);
                NailRow(ctx, R.plank, seg, a, b, spacing, flags, s.mindist_plank);
            }
        }
    }
}
