/*
 * Gives the sorts in the header their comparisons for plank boxes, openings and relation pairs,
 * and tests whether a strip around a segment lies inside a region. The plank comparisons reduce a
 * box to its centre, projected on a line as a distance and a foot, and the exact and the tolerant
 * one share that projection. The strip test builds a rectangle, intersects it with the region and
 * measures what is left across and along the segment.
 */
#include "elements/ElemUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "geometry/PolyShape.h"
#include "pieces/ElemRefs.h"
#include "shell/TextUtils.h"

namespace {

constexpr double kBeyondTol = 1e-4;
constexpr double kAcrossLineTol = 0.001;
constexpr double kStripBoxHalfWidth = 0.01;
constexpr double kStripEdgeTol = 1e-4;
constexpr double kStripAlongShare = 0.9;

// Signed distance of the box centre from the line and the centre's foot along it.
void CentreOnLine(const Line2D& line, const Box2DData& box, double& d, double& t)
{
    const Point2D centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
    t = 0.0;
    d = line.Project(centre, false, &t);
}

}  // namespace

// 1.0 against 1.0002 answers true, while 1.0 against 1.00005 answers false in both directions and
// so counts as equal.
bool LessBeyondTol(double a, double b) { return a - b < 0 && std::fabs(a - b) > kBeyondTol; }

bool ComparePlankEntriesAcrossLine(const Line2D& line, const Box2DData& a, const Box2DData& b)
{
    double da, ta, db, tb;
    CentreOnLine(line, a, da, ta);
    CentreOnLine(line, b, db, tb);
    if (std::fabs(da - db) > kAcrossLineTol)
        return da < db;
    return ta - tb < 0 && std::fabs(ta - tb) > kAcrossLineTol;
}

bool PlankEntryExactLess(const Line2D& line, const Box2DData& a, const Box2DData& b)
{
    double da, ta, db, tb;
    CentreOnLine(line, a, da, ta);
    CentreOnLine(line, b, db, tb);
    // The corners break ties between boxes with the same centre, so only boxes with equal corners
    // are left to the input order.
    return std::make_tuple(da, ta, a.xMin, a.yMin, a.xMax, a.yMax) <
           std::make_tuple(db, tb, b.xMin, b.yMin, b.xMax, b.yMax);
}

bool CompareOpeningRecords(const PolyShape& a, const PolyShape& b) { return a.Box().yMin < b.Box().yMin; }

bool CompareRelationPairs(const char* layerTypeId, const RelationPairKeys& a, const RelationPairKeys& b)
{
    if (a.otherGroup != b.otherGroup)
        return a.otherGroup < b.otherGroup;
    // std::less orders pointers even into unrelated objects, which the built-in < does not
    // promise.
    const std::less<const void*> memoryOrder;
    const char* own = layerTypeId != nullptr ? layerTypeId : "";
    const char* typeA = a.otherTypeId != nullptr ? a.otherTypeId : "";
    const char* typeB = b.otherTypeId != nullptr ? b.otherTypeId : "";
    if (a.otherGroup == APINULLGuid || StrCmpNoCase(typeA, typeB) == 0)
        return memoryOrder(a.address, b.address);
    if (StrCmpNoCase(typeA, own) == 0)
        return true;
    if (StrCmpNoCase(typeB, own) == 0)
        return false;
    return memoryOrder(a.address, b.address);
}

Box2DData StripBox(const Line2D& segment)
{
    // The normal is the unit direction turned by 90 degrees. A segment from (0,0) to (2,0) gives
    // the box (0, -0.01, 2, 0.01): the strip widens sideways only, not past the ends.
    const double nx = -segment.UnitY() * kStripBoxHalfWidth;
    const double ny = segment.UnitX() * kStripBoxHalfWidth;
    const double xs[4] = {segment.P1.x + nx, segment.P2.x + nx, segment.P2.x - nx, segment.P1.x - nx};
    const double ys[4] = {segment.P1.y + ny, segment.P2.y + ny, segment.P2.y - ny, segment.P1.y - ny};
    return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
            *std::max_element(ys, ys + 4)};
}

bool StripFitsInRegion(const PolyShape& region, const Line2D& segment, double w)
{
    // Near this width the tolerance swallows the strip: with w = 0.00005 the required span 2w -
    // 1e-4 would be 0.
    if (w < kStripEdgeTol)
        return false;
    // A segment without length has no direction to build the strip on.
    Line2D line;
    if (!line.Set(segment.P1, segment.P2))
        return false;
    const double nx = -line.UnitY() * w;
    const double ny = line.UnitX() * w;
    PolyShape strip;
    strip.AddVertex(line.P1.x + nx, line.P1.y + ny);
    strip.AddVertex(line.P2.x + nx, line.P2.y + ny);
    strip.AddVertex(line.P2.x - nx, line.P2.y - ny);
    strip.AddVertex(line.P1.x - nx, line.P1.y - ny);
    strip.CloseContour();
    if (!strip.Finish())
        return false;
    // The strip itself becomes the intersection, so the extent below measures only the part inside
    // the region.
    if (!strip.ApplyBoolOp(region, &PolyIntersect))
        return false;
    Box2DData extent{};
    if (strip.GetExtentAlongLine(line.P1, line.P2, extent, true) == 0)
        return false;
    // Across: from one edge of the strip (-w) to the other (+w).
    const bool acrossFits = extent.xMin + w <= kStripEdgeTol && extent.xMax - extent.xMin >= 2 * w - kStripEdgeTol;
    // x of the extent runs across the line and y along it. A segment of length 2 needs at least
    // 1.8 here.
    const bool alongFits = extent.yMax - extent.yMin >= kStripAlongShare * line.length;
    return acrossFits && alongFits;
}

// Kept here with the element code that asks for it; the set's other look-ups are in pieces/.
const CWoxElemRef* CWoxElemRefSet::FindByTarget(const API_Guid& target) const
{
    // The first match wins. The pointer leads into the set's own storage, so the caller does not
    // own it.
    for (const CWoxElemRef& r : refs_)
        if (r.guid == target)
            return &r;
    return nullptr;
}
