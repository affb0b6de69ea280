// Spacing planks and studs of a planks node: the free room of an outline piece filled with
// rows at a centre distance across the reference line, laid out from the fixed planks, from
// the planks the user locked, or along the host's construction grid; and studs taken from
// the planks of another layer.

#include "elements/ElemSpacing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/Elem.h"
#include "elements/ElemPlankMisc.h"
#include "elements/ElemUtils.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"
#include "shell/host/GridInfo.h"

namespace {

constexpr double kSpacingDirTol = 0.00002;
// The most rows a spacing lays across one outline piece: a smaller spacing lays none. Each
// row of each candidate is laid with a temporary plank, so the rows bound the run's time.
constexpr int kSpacingMaxRows = 1000;
constexpr int32_t kSpacingForwardBits = 1 | 4;
constexpr int32_t kSpacingBackwardBits = 2 | 8;

bool SpacingRunsForward(int32_t code) { return (code & kSpacingForwardBits) != 0 && (code & kSpacingBackwardBits) == 0; }
bool SpacingRunsBackward(int32_t code)
{
    return (code & kSpacingBackwardBits) != 0 && (code & kSpacingForwardBits) == 0;
}

bool SpacingAlong(const Line2D& a, const Line2D& b, double tolerance)
{
    return a.length > 0.0 && b.length > 0.0 && CompareDir2D(a.UnitX(), a.UnitY(), b.UnitX(), b.UnitY(), tolerance) != 0;
}

// Whether the boxes meet, each grown by the margin.
bool SpacingBoxesMeet(const Box2DData& a, const Box2DData& b, double margin)
{
    return a.xMin <= b.xMax + margin && b.xMin <= a.xMax + margin && a.yMin <= b.yMax + margin &&
           b.yMin <= a.yMax + margin;
}

Line2D SpacingMoved(const Line2D& line, double dx, double dy)
{
    Line2D out;
    out.SetXY(line.P1.x + dx, line.P1.y + dy, line.P2.x + dx, line.P2.y + dy);
    return out;
}

// The vector v of the world taken into the outline's (u, v) axes.
Point2D SpacingToPlane(const CWoxElemOutline& outline, const Vector3D& v)
{
    return {v.Dot(outline.xAxis), v.Dot(outline.yAxis)};
}

}  // namespace

// --- intervals

void CWoxSpacingIntervals::Add(double a, double b)
{
    if (a > b)
        std::swap(a, b);
    if (b - a < minLength_)
        return;
    std::vector<std::pair<double, double>> out;
    for (const auto& it : items_) {
        if (it.second < a - 1e-5 || it.first > b + 1e-5) {
            out.push_back(it);
            continue;
        }
        a = std::min(a, it.first);
        b = std::max(b, it.second);
    }
    out.emplace_back(a, b);
    std::sort(out.begin(), out.end());
    items_.swap(out);
}

void CWoxSpacingIntervals::Subtract(double a, double b)
{
    if (a > b)
        std::swap(a, b);
    std::vector<std::pair<double, double>> out;
    for (const auto& it : items_) {
        if (it.second <= a || it.first >= b) {
            out.push_back(it);
            continue;
        }
        if (a - it.first >= minLength_)
            out.emplace_back(it.first, a);
        if (it.second - b >= minLength_)
            out.emplace_back(b, it.second);
    }
    items_.swap(out);
}

bool CWoxSpacingIntervals::Contains(double x) const
{
    for (const auto& it : items_)
        if (x >= it.first && x <= it.second)
            return true;
    return false;
}

// --- the plank's far side

void CWoxElemPlankDef::GetFarSideLine(const CWoxElemOutline& outline, Line2D& out, Point2D* offset) const
{
    out = line;
    Point2D shift{0.0, 0.0}, far{0.0, 0.0};
    if (plank != nullptr) {
        CWoxBottomLine3D b;
        plank->GetBottomLine3D(b, 0);
        const double h = std::fabs(b.zDir.Dot(outline.normal)), w = std::fabs(b.yDir.Dot(outline.normal));
        // The line runs along the middle of the plank's bottom face. A plank standing in the
        // plane (its height along the normal) spans half its width to either side of it: its
        // far side lies half the width across, on the face the width points to. A plank lying
        // in the plane rises its whole height from it: its far side is its top face.
        const bool standing = h > w;
        shift = SpacingToPlane(outline, standing ? b.yDir * b.width : b.zDir * b.height);
        far = standing ? Point2D{shift.x / 2, shift.y / 2} : shift;
    }
    out = SpacingMoved(line, far.x, far.y);
    if (offset != nullptr)
        *offset = shift;
}

// --- the run

CWoxSpacingContext::CWoxSpacingContext(CWoxElemPlanks& set, CWoxElem& layer, const Line2D& referenceLine,
                                       const PolyShape& piece, const XmlNode& materialNode)
    : set_(set), layer_(layer), line_(referenceLine), piece_(piece), materialNode_(materialNode)
{
    nx_ = line_.UnitY();
    ny_ = -line_.UnitX();
    std::vector<Segment2D> segs;
    piece.GetEdgeSegments(segs, false, true);
    for (const Segment2D& s : segs) {
        const double p = Across({s.x1, s.y1});
        minimum_ = std::min(minimum_, p);
        maximum_ = std::max(maximum_, p);
    }
}

double CWoxSpacingContext::Across(const Point2D& p) const { return line_.Project(p, false, nullptr); }

Line2D CWoxSpacingContext::RowLine(double position) const
{
    return SpacingMoved(line_, nx_ * position, ny_ * position);
}

void CWoxSpacingContext::Register(FixedNode&& node)
{
    node.across = Across(node.line.P1);
    const Box2DData& fb = node.footprint.Box();
    node.lo = 1e100;
    node.hi = -1e100;
    for (const Point2D& c : {Point2D{fb.xMin, fb.yMin}, Point2D{fb.xMax, fb.yMin}, Point2D{fb.xMin, fb.yMax},
                             Point2D{fb.xMax, fb.yMax}}) {
        const double a = Across(c);
        node.lo = std::min(node.lo, a);
        node.hi = std::max(node.hi, a);
    }
    fixed_.push_back(std::move(node));
}

void CWoxSpacingContext::AddFixedPlank(CWoxElemPlankDef* entry)
{
    // 1.
    FixedNode node;
    node.footprint = entry->footprint;
    entry->GetFarSideLine(layer_.GetRotatedOutline(), node.line, nullptr);
    node.entry = entry;
    // 2. Widened by the smallest distance between planks. The vertices move away from the
    // plank's own line, the middle of its bottom face (a standing plank's centre): the far
    // side lies on one of its faces, and moving away from it would widen the plank on its
    // other side only.
    const double mindist = GetEnvElemPlankMisc().mindist;
    if (mindist > 0.0001 && node.footprint.HasSize() && entry->line.length > 0.0) {
        std::vector<Segment2D> segs;
        node.footprint.GetEdgeSegments(segs, false, true);
        PolyShape wide;
        const Line2D& centre = entry->line;
        for (const Segment2D& s : segs) {
            const double d = centre.Project({s.x1, s.y1}, false, nullptr);
            double x = s.x1, y = s.y1;
            if (std::fabs(d) >= 0.0005) {
                // Away from the line: along its right normal for points on its right.
                const double sign = d > 0.0 ? 1.0 : -1.0;
                x += centre.UnitY() * mindist * sign;
                y -= centre.UnitX() * mindist * sign;
            }
            wide.AddVertex(x, y);
        }
        wide.CloseContour();
        if (wide.Finish())
            node.footprint = wide;
    }
    Register(std::move(node));
}

void CWoxSpacingContext::FillFromLocked(CWoxElemPlankDef* entry, CWoxElemPlankDef* next, int direction, double spacing,
                                        double tolerance)
{
    // 1. From the line the plank's rows are laid from, to the next one's.
    const double c = LayoutPosition(*entry);
    double d = direction > 0 ? maximum_ : minimum_;
    if (next != nullptr)
        d = LayoutPosition(*next);
    // 2. The spacing is at least 0.001 here: the loop ends.
    std::vector<Line2D> rows;
    for (double e = c; direction > 0 ? d >= e + 0.001 : d <= e - 0.001;) {
        e += direction * spacing;
        PlaceRow(e, rows, true, tolerance);
    }
    // 3.
    locked_.Add(std::min(c, d), std::max(c, d));
}

double CWoxSpacingContext::LayoutPosition(const CWoxElemPlankDef& entry) const
{
    // The far side is the face the plank's size points to, the near side the other face, one
    // size back; which of them lies towards the outline's edge depends on the plank's
    // direction. A plank on the edge lays its rows from its face on the edge, so that rows
    // fall on whole multiples of the spacing from the outline's end, whichever way the plank
    // runs; any other plank from the middle between its faces, so that a stud the spacing
    // laid lays the same rows again. The rooms beside the faces are tested half a size beyond
    // them, where the middle of a plank touching that face would lie.
    Line2D far;
    Point2D o{0, 0};
    entry.GetFarSideLine(layer_.GetRotatedOutline(), far, &o);
    const Point2D mid{(far.P1.x + far.P2.x) / 2, (far.P1.y + far.P2.y) / 2};
    Line2D line;
    if (!piece_.ContainsPoint(mid.x + o.x / 2, mid.y + o.y / 2, true))
        line = far;
    else if (!piece_.ContainsPoint(mid.x - o.x * 1.5, mid.y - o.y * 1.5, true))
        line = SpacingMoved(far, -o.x, -o.y);
    else
        line = SpacingMoved(far, -o.x / 2, -o.y / 2);
    return Across(line.P1);
}

double CWoxSpacingContext::PlaceRows(const std::vector<CWoxElemPlankDef*>& fixed, size_t index, double spacing,
                                     double tolerance, std::vector<Line2D>& out, const double* start)
{
    // 1.
    out.clear();
    // 2.
    double first = 0.0;
    if (start != nullptr) {
        first = *start;
    } else if (fixed.empty()) {
        first = spacing;
    } else {
        first = minimum_ < -0.00001 ? minimum_ - (spacing + std::fmod(minimum_, spacing))
                                    : minimum_ - std::fmod(minimum_, spacing);
        CWoxElemPlankDef* j = fixed[index];
        if (SpacingAlong(j->line, line_, kSpacingDirTol)) {
            const double e = LayoutPosition(*j);
            first += e < -0.00001 ? spacing + std::fmod(e, spacing) : std::fmod(e, spacing);
        }
    }
    // 3. Rows below the minimum lie outside the piece: a start far below it (a grid line
    // many steps away) skips them.
    if (first < minimum_ - spacing)
        first += std::floor((minimum_ - first) / spacing - 1.0) * spacing;
    double total = 0.0;
    for (double p = first; p < maximum_; p += spacing)
        total += PlaceRow(p, out, false, tolerance);
    return total;
}

double CWoxSpacingContext::PlaceRow(double position, std::vector<Line2D>& out, bool registerRow, double tolerance)
{
    // 1.
    const Line2D row = RowLine(position);
    std::vector<Segment2D> pieces;
    piece_.ClipSegment(row.P1, row.P2, pieces, true, true, true, 0.0001);
    CWoxSpacingIntervals intervals;
    auto footOf = [&](const Point2D& p) {
        double foot = 0.0;
        row.Project(p, false, &foot);
        return foot;
    };
    for (const Segment2D& s : pieces)
        intervals.Add(footOf({s.x1, s.y1}), footOf({s.x2, s.y2}));
    // 2.
    for (const FixedNode& node : fixed_) {
        if (std::fabs(node.across - position) < tolerance && SpacingAlong(node.line, line_, kSpacingDirTol)) {
            Point2D a = node.line.P1, b = node.line.P2;
            if (piece_.GetChordAlongLine(a, b, true, false))
                intervals.Subtract(footOf(a), footOf(b));
            continue;
        }
        // A footprint away from the row holds none of its pieces.
        if (position < node.lo - tolerance || position > node.hi + tolerance)
            continue;
        const std::vector<std::pair<double, double>> now = intervals.Items();
        for (const auto& it : now) {
            Point2D a, b;
            row.PointAt(it.first, a);
            row.PointAt(it.second, b);
            Line2D piece;
            piece.Set(a, b);
            if (StripFitsInRegion(node.footprint, piece, tolerance))
                intervals.Subtract(it.first, it.second);
        }
    }
    // 3.
    double total = 0.0;
    const Box2DData& box = piece_.Box();
    const CWoxElemOutline& outline = layer_.GetRotatedOutline();
    for (const auto& it : intervals.Items()) {
        if (it.second - it.first < 0.001)
            continue;
        Line2D line;
        Point2D a, b;
        row.PointAt(it.first, a);
        row.PointAt(it.second, b);
        line.Set(a, b);
        // A trial plank, never in the container: only its footprint is asked.
        std::unique_ptr<CWoxPlankHandlerPlank> own;
        CWoxPlankHandlerPlank& trial = set_.TrialPlank(line, materialNode_, own);
        PolyShape footprint;
        CWoxPlankBody body(&trial);
        body.GetOutlineInPlane(outline.placement, footprint, false, nullptr, nullptr);
        const Box2DData& fb = footprint.Box();
        if (!footprint.HasSize() || fb.xMin < box.xMin - 0.0005 || fb.yMin < box.yMin - 0.0005 ||
            fb.xMax > box.xMax + 0.0005 || fb.yMax > box.yMax + 0.0005)
            continue;
        bool clip = false;
        if (!CheckRowPlank(piece_, line, footprint, tolerance, clip))
            continue;
        std::vector<Segment2D> segs;
        if (clip)
            piece_.ClipSegment(line.P1, line.P2, segs, false, true, true, 0.0001);
        else
            segs.push_back({line.P1.x, line.P1.y, line.P2.x, line.P2.y});
        // 4.
        for (const Segment2D& s : segs) {
            Line2D seg;
            seg.SetXY(s.x1, s.y1, s.x2, s.y2);
            out.push_back(seg);
            total += seg.length;
            if (registerRow) {
                FixedNode node;
                node.footprint = footprint;
                node.line = seg;
                Register(std::move(node));
            }
        }
    }
    return total;
}

bool CWoxSpacingContext::CheckRowPlank(const PolyShape& piece, Line2D& line, const PolyShape& footprint,
                                       double tolerance, bool& clip) const
{
    // 1.
    clip = false;
    // 2.
    for (const FixedNode& node : fixed_) {
        // Footprints whose boxes do not meet do not overlap: the cheap test first.
        if (!SpacingBoxesMeet(node.footprint.Box(), footprint.Box(), 0.0))
            continue;
        double f1 = 0, f2 = 0;
        const double b = line.Project(node.line.P1, false, &f1);
        const double b2 = line.Project(node.line.P2, false, &f2);
        if (std::fabs(b - b2) > 0.001 || std::max(f1, f2) < 0.001 || std::min(f1, f2) > line.length - 0.001 ||
            !node.footprint.Overlaps(footprint))
            continue;
        if (std::fabs(b) < tolerance + 0.0001 || StripFitsInRegion(node.footprint, line, tolerance))
            return false;
        // Moved across, away from the node, by the overlap of the two footprints across it.
        Box2DData mine, theirs;
        footprint.GetExtentAlongLine(line.P1, line.P2, mine, true);
        node.footprint.GetExtentAlongLine(line.P1, line.P2, theirs, true);
        const double overlap = std::min(mine.xMax, theirs.xMax) - std::max(mine.xMin, theirs.xMin);
        // Positive distances lie on the right of the line, along (uy, -ux).
        const double sign = b > 0.0 ? -1.0 : 1.0;
        const double dx = line.UnitY() * overlap * sign, dy = -line.UnitX() * overlap * sign;
        PolyShape moved(footprint);
        moved.Move(dx, dy);
        const Box2DData& mb = moved.Box();
        const Box2DData& pb = piece.Box();
        if (mb.xMin < pb.xMin - 0.0005 || mb.yMin < pb.yMin - 0.0005 || mb.xMax > pb.xMax + 0.0005 ||
            mb.yMax > pb.yMax + 0.0005)
            return false;
        if (!moved.Overlaps(footprint))
            return false;
        line = SpacingMoved(line, dx, dy);
        clip = true;
        break;
    }
    // 3.
    return !(locked_.Contains(Across(line.P1)) && locked_.Contains(Across(line.P2)));
}

// --- the plank set's spacing

void CWoxElemPlanks::CreateSpacingPlanks(const PolyShape& piece, const Line2D& referenceLine, double spacing,
                                         const XmlNode& node, double zOffset, const char* suffix,
                                         const PolyShapeList* forcedAreas)
{
    CWoxElem& layer = *owner_;
    // The rows tried and the planks kept all start from one plank of the material.
    PreparedPlanksScope prepared(*this);
    // 1.
    const XmlNode material = XmlGetPath(node, "material");
    CWoxSpacingContext ctx(*this, layer, referenceLine, piece, material);
    // 2.
    const double tolerance = XmlFindAttrNum(node, "spacingtolerance", 0.01);
    // 3.
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    std::vector<CWoxElemPlankDef*> fixed;
    for (const auto& e : entries_) {
        // A linked plank is not one of the layer's own and fixes nothing.
        if (e->IsMarkedForDeletion() || !e->IsOwn() || !SpacingAlong(e->line, referenceLine, 0.001))
            continue;
        const bool onBoundary =
            piece.DistanceToPoint(e->line.P1, true) <= 0.01 && piece.DistanceToPoint(e->line.P2, true) <= 0.01;
        if (!onBoundary && e->lockCode == 0)
            continue;
        Line2D far;
        e->GetFarSideLine(outline, far, nullptr);
        double inside = 0.0;
        piece.SegmentInsideLength(0.0, far.P1, far.P2, true, nullptr, &inside);
        if (inside < 0.001)
            continue;
        fixed.push_back(e.get());
    }
    SortPlankEntriesAcrossLine(fixed, referenceLine, [](CWoxElemPlankDef* e) {
        Box2DData box;
        box.xMin = std::min(e->line.P1.x, e->line.P2.x);
        box.xMax = std::max(e->line.P1.x, e->line.P2.x);
        box.yMin = std::min(e->line.P1.y, e->line.P2.y);
        box.yMax = std::max(e->line.P1.y, e->line.P2.y);
        return box;
    });
    // 4.
    for (CWoxElemPlankDef* e : fixed)
        ctx.AddFixedPlank(e);
    // A spacing below 0.001 (zero, negative, a text that reads as 0) lays no rows: the loops
    // below would never end. One that would lay more rows across the piece than a sane
    // settings file asks for lays none either, and says so.
    if (!(spacing >= 0.001))
        return;
    const double extent = ctx.Maximum() - ctx.Minimum();
    if (extent / spacing > kSpacingMaxRows) {
        WoxSettings().LogElemPrintf(&layer.Guid(), "Spacing %g would lay more than %d rows across %g: no spacing planks.",
                                    spacing, kSpacingMaxRows, extent);
        return;
    }
    // 5. Forward runs.
    for (size_t i = 0; i < fixed.size();) {
        if (!SpacingRunsForward(fixed[i]->lockCode)) {
            ++i;
            continue;
        }
        size_t k = i + 1;
        while (k < fixed.size() && !SpacingRunsForward(fixed[k]->lockCode))
            ++k;
        ctx.FillFromLocked(fixed[i], k < fixed.size() ? fixed[k] : nullptr, 1, spacing, tolerance);
        i = k + 1;
    }
    // 6. Backward runs.
    for (size_t i = fixed.size(); i > 0;) {
        const size_t at = i - 1;
        if (!SpacingRunsBackward(fixed[at]->lockCode)) {
            --i;
            continue;
        }
        size_t k = at;
        while (k > 0 && !SpacingRunsBackward(fixed[k - 1]->lockCode))
            --k;
        CWoxElemPlankDef* previous = k > 0 ? fixed[k - 1] : nullptr;
        ctx.FillFromLocked(fixed[at], previous, -1, spacing, tolerance);
        i = k > 0 ? k - 1 : 0;
    }
    // 7. The construction grid.
    std::vector<Line2D> chosen;
    bool gridUsed = false;
    const Vector3D nWorld = outline.xAxis * referenceLine.UnitY() - outline.yAxis * referenceLine.UnitX();
    if (layer.Settings().useGrid != 0 && std::fabs(nWorld.z) < 0.001) {
        API_GridType grid;
        GetGridInfo(grid);
        const Line2D atMinimum = ctx.RowLine(ctx.Minimum());
        const Vector3D world = outline.ToWorld(atMinimum.P1.x, atMinimum.P1.y);
        Point2D snapped{world.x, world.y};
        double step = 0.0;
        if (SnapToGrid(grid, snapped, nWorld.x, nWorld.y, step, 0.0001, true) == 2 && step >= spacing - 0.001 &&
            std::fabs(std::fmod(step, spacing)) <= 0.0005) {
            const Vector3D snappedWorld = world + Vector3D(snapped.x - world.x, snapped.y - world.y, 0.0);
            const Vector3D d = snappedWorld - outline.origin;
            double start = ctx.Across({d.Dot(outline.xAxis), d.Dot(outline.yAxis)});
            for (int i = 0; i < 101 && start > ctx.Minimum() + 1e-5; ++i)
                start -= step;
            ctx.PlaceRows(fixed, 0, spacing, tolerance, chosen, &start);
            gridUsed = true;
            WoxSettings().GetOpEnvX()->GetElemOpEnvData().matchedToGrid = true;
        }
    }
    // 8. The candidate with the fewest segments.
    if (!gridUsed) {
        std::vector<Line2D> candidate;
        bool have = false;
        const size_t n = fixed.empty() ? 1 : fixed.size();
        for (size_t j = 0; j < n; ++j) {
            ctx.PlaceRows(fixed, j, spacing, tolerance, candidate, nullptr);
            if (!have || candidate.size() < chosen.size()) {
                chosen = candidate;
                have = true;
            }
        }
    }
    // 9.
    for (const Line2D& seg : chosen)
        CreateGroupPlank(seg, material, node, zOffset, suffix, 0, 0, forcedAreas, nullptr);
    // 10. The rows of the locked runs.
    for (const CWoxSpacingContext::FixedNode& f : ctx.Fixed())
        if (f.entry == nullptr)
            CreateGroupPlank(f.line, material, node, zOffset, suffix, 0, 0, forcedAreas, nullptr);
}

void CWoxElemPlanks::CreateStudsFromLayer(CWoxElem& otherLayer, const PolyShape& piece, const Line2D& referenceLine,
                                          const XmlNode& planksNode, double zOffset, const char* suffix,
                                          const PolyShapeList* forcedAreas)
{
    // 1.
    CWoxElemPlanks* other = otherLayer.Planks();
    if (other == nullptr)
        return;
    const XmlNode material = XmlGetPath(planksNode, "material");
    const CWoxElemOutline& theirs = otherLayer.GetRotatedOutline();
    const CWoxElemOutline& mine = owner_->GetRotatedOutline();
    // Copies: the new planks go into this set, not the other one.
    std::vector<Line2D> lines;
    for (const auto& e : other->Entries()) {
        // 2.
        if (e->IsMarkedForDeletion() || e->owner != &otherLayer)
            continue;
        CWoxBottomLine3D b;
        e->plank->GetBottomLine3D(b, 0);
        if (std::fabs(b.zDir.Dot(theirs.normal)) < 0.9998476951563913)
            continue;
        // The entry's own line, not its far side: the line is the plank's centre, and the
        // copy is centred on its line too, so the two line up.
        double u1 = e->line.P1.x, v1 = e->line.P1.y, u2 = e->line.P2.x, v2 = e->line.P2.y;
        mine.placement.MapFromPlane(theirs.placement, u1, v1, true);
        mine.placement.MapFromPlane(theirs.placement, u2, v2, true);
        Line2D mapped;
        if (!mapped.SetXY(u1, v1, u2, v2))
            continue;
        double f1 = 0, f2 = 0;
        referenceLine.Project(mapped.P1, false, &f1);
        referenceLine.Project(mapped.P2, false, &f2);
        if (f2 < f1)
            mapped.SetXY(u2, v2, u1, v1);
        const double cosAlong = std::fabs(mapped.UnitX() * referenceLine.UnitX() + mapped.UnitY() * referenceLine.UnitY());
        if (cosAlong < 0.9998476951563913)
            continue;
        lines.push_back(mapped);
    }
    // 3.
    for (const Line2D& l : lines) {
        std::vector<Segment2D> pieces;
        piece.ClipSegment(l.P1, l.P2, pieces, true, true, true, 0.0001);
        for (const Segment2D& s : pieces) {
            Line2D seg;
            seg.SetXY(s.x1, s.y1, s.x2, s.y2);
            CreateGroupPlank(seg, material, planksNode, zOffset, suffix, 0, 0, forcedAreas, nullptr);
        }
    }
}
