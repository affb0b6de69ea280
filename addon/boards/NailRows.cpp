// One row of nails on the nailed piece: kept on the face, out of the bands of rows already in
// the same framing plank and out of the excluded areas, spaced past existing nails, and added
// as managed nail lines.

#include <cmath>
#include <cstdio>

#include "boards/NailPlacement.h"
#include "boards/NailSpacing.h"
#include "boards/NailingJob.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/Messages.h"

namespace {

// The positions of the row inside the polygon, as an interval set.
void NailRowInside(const PolyShape& polygon, const Line2D& row, const Line2D& measured, double scale,
                   IntervalSet& out)
{
    std::vector<Segment2D> pieces;
    polygon.ClipSegment(row.P1, row.P2, pieces, false, true, true, 0.0);
    for (const Segment2D& s : pieces) {
        double t1 = 0.0, t2 = 0.0;
        measured.Project({s.x1, s.y1}, false, &t1);
        measured.Project({s.x2, s.y2}, false, &t2);
        // A clipped piece may run against the measured line, so its two positions are put in order
        // before they are added.
        out.Add(std::min(t1, t2) * scale, std::max(t1, t2) * scale);
    }
}

Line2D NailPiece(const Line2D& row, double from, double to)
{
    Point2D a, b;
    row.PointAt(from, a);
    row.PointAt(to, b);
    Line2D out;
    out.Set(a, b);
    return out;
}

}  // namespace

// Recording the row in ctx.placed is what makes later NailRow calls keep off it. Without a nailed
// piece nothing is added or recorded.
void CWoxNailingJob::AddNailRow(NailingContext& ctx, const NailingPiece* framing, const Line2D& row, double spacing,
                                int flags, int side)
{
    if (ctx.piece == nullptr || ctx.piece->nailed == nullptr)
        return;
    AddNailLines(ctx.piece->nailed->GetMcList(), row, spacing, flags, side);
    ctx.placed.push_back({row, framing});
}

// Cuts the row down to the intervals where nails may go, then nails each interval by itself. a and
// b are the distances wanted at the row's ends, S the spacing, and k the clearance to the edges of
// the nailed polygons. With a null framing the rows already placed all block this one, and the
// side stays ctx.side.
void CWoxNailingJob::NailRow(NailingContext& ctx, const NailingPiece* framing, Line2D row, double a, double b,
                             double S, int flags, double k)
{
    const double md = settings_.mindist_nails;
    // 1.
    if (S < 0.0001)
        return;
    // 2.
    TrimNailRow(row, a, b, S, md);
    // 3.
    IntervalSet allowed = AllowedIntervals(ctx.polygons, row, k, 0, 0);
    // 4. The bands of the rows already in the same framing plank.
    for (const auto& placed : ctx.placed) {
        if (framing != nullptr && placed.second != framing)
            continue;
        const Line2D& p = placed.first;
        const double ux = p.UnitX(), uy = p.UnitY(), lx = -uy * md, ly = ux * md;
        // The band reaches md past both ends and md to either side: with md 10, a row from (0,0)
        // to (100,0) blocks the rectangle from (-10,-10) to (110,10).
        const Point2D b0{p.P1.x - ux * md, p.P1.y - uy * md}, b1{p.P2.x + ux * md, p.P2.y + uy * md};
        PolyShape band;
        band.AddVertex(b0.x - lx, b0.y - ly);
        band.AddVertex(b1.x - lx, b1.y - ly);
        band.AddVertex(b1.x + lx, b1.y + ly);
        band.AddVertex(b0.x + lx, b0.y + ly);
        band.CloseContour();
        if (!band.Finish())
            continue;
        IntervalSet inside(0.00001);
        NailRowInside(band, row, row, 1.0, inside);
        allowed.Subtract(inside);
    }
    // 5. The excluded areas, in plan coordinates.
    if (!freeAreas_.empty()) {
        double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
        ctx.faceToPlan.Apply(row.P1.x, row.P1.y, 0.0, x1, y1, z1);
        ctx.faceToPlan.Apply(row.P2.x, row.P2.y, 0.0, x2, y2, z2);
        Line2D plan;
        if (plan.SetXY(x1, y1, x2, y2)) {
            // Only x and y of the mapped ends are kept, so a row on a sloping face is shorter in
            // plan and positions must be stretched back: a row of 2000 that maps to 1000 gives
            // scale 2, and an area met from 300 to 400 takes out 600 to 800.
            const double scale = row.length / plan.length;
            for (const PolyShape& area : freeAreas_) {
                IntervalSet inside(0.00001);
                NailRowInside(area, plan, plan, scale, inside);
                allowed.Subtract(inside);
            }
        }
    }
    // 6.
    for (const Interval& iv : allowed.items) {
        // The allowed intervals were settled before this loop, so rows added for one interval do
        // not block the next.
        Line2D R = NailPiece(row, iv.a, iv.b);
        int f = flags;
        // 6.1
        if ((f & 2) != 0) {
            // The larger component decides the direction: dx -300 with dy 100 turns the piece
            // round. Bits 4 and 8 belong to the ends and change places with them, so flags 6
            // become 10.
            const double major = std::fabs(R.dx) >= std::fabs(R.dy) ? R.dx : R.dy;
            if (major < 0.0) {
                R = NailPiece(R, R.length, 0.0);
                const int single = f & 12;
                f = (f & ~12) | ((single & 4) != 0 ? 8 : 0) | ((single & 8) != 0 ? 4 : 0);
            }
        }
        // 6.2
        int side = ctx.side;
        if (framing != nullptr) {
            const Vector3D begin = framing->body.bottomLine.p0;
            // The normal is zero in the board pass, so its squared length tells the two passes
            // apart.
            if (ctx.normal.Dot(ctx.normal) > 0.9 && ctx.piece != nullptr)
                side = FacingSide(ctx.piece->body, ctx.normal, begin);
            else if (ctx.piece != nullptr)
                side = std::fabs(PlaneDist(ctx.piece->body.faces[1].plane, begin)) <
                               std::fabs(PlaneDist(ctx.piece->body.faces[3].plane, begin))
                           ? 4
                           : 2;
        }
        // 6.3 to 6.5
        std::vector<Point2D> existing;
        CollectExistingNails(ctx, R, settings_, existing);
        const NailRowSpacing spaced = SpaceNailRow(R, existing, S, md, (f & 4) != 0);
        if (spaced.asRow) {
            AddNailRow(ctx, framing, NailPiece(R, spaced.begin, R.length), spaced.spacing, f, side);
            continue;
        }
        LogPrintf("Could not find a line with nail spacing that does not overlap with existing nails. Adding nails "
                  "as points.");
        for (int i = 0; i < spaced.emptyWindows; ++i)
            std::fputs("CANNOT ADD NAIL\n", stderr);
        // Each point becomes a piece 1 long starting at the nail, with flags 4 in place of the
        // row's own.
        for (double x : spaced.points)
            AddNailRow(ctx, framing, NailPiece(R, x, x + 1.0), S, 4, side);
    }
}

void CWoxNailingJob::NailDrawnLines(NailingContext& ctx, bool isBoard)
{
    for (const Line2D& drawn : lines_) {
        double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
        ctx.planToFace.Apply(drawn.P1.x, drawn.P1.y, 0.0, x1, y1, z1);
        ctx.planToFace.Apply(drawn.P2.x, drawn.P2.y, 0.0, x2, y2, z2);
        Line2D line;
        if (!line.SetXY(x1, y1, x2, y2))
            continue;
        if (!isBoard) {
            NailRow(ctx, nullptr, line, 0, 0, settings_.spacing_lines, 0, settings_.mindist_plank);
            continue;
        }
        // A drawn line that crosses several planks gives a row over each, held to mindist_plank
        // from the footprint here and to mindist_board from the board's polygons in NailRow.
        for (const PlankRegion& region : ctx.regions) {
            std::vector<Segment2D> pieces;
            region.footprint.ClipSegment(line.P1, line.P2, pieces, false, true, true, 0.0);
            for (const Segment2D& s : pieces) {
                Line2D piece;
                if (!piece.SetXY(s.x1, s.y1, s.x2, s.y2))
                    continue;
                if (!region.footprint.KeepLineClearance(piece, settings_.mindist_plank, true, 1) ||
                    !(piece.length > 0.0001))
                    continue;
                NailRow(ctx, region.plank, piece, 0, 0, settings_.spacing_lines, 0, settings_.mindist_board);
            }
        }
    }
}
