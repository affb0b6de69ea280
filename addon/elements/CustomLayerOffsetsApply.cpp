// Applying custom layer offsets to an element's layers, measuring an element into a group,
// and finding the group an element already has.

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "UC.h"
#include "elements/CustomLayerOffsets.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"

namespace {

// Differences up to this count as no change, so measuring noise neither moves a side nor reports a
// difference; it also serves for the rotation check and for box contact in FindMarqueeArea.
constexpr double kOffsetTolerance = 0.00001;
// Ten times coarser than kOffsetTolerance and used only for the test flag: an active offset of
// 0.00005 would still move an edge, yet it does not make the flag true.
constexpr double kOffsetNonZero = 0.0001;
// How far the cutting line runs past the opening's box at both ends, so that it crosses the whole
// opening whichever side is moved.
constexpr double kOffsetSideOverhang = 10.0;
// Serves two tests: planes whose normals are less than about one degree apart are mapped directly
// instead of projected, and a layer whose y axis is that close to vertical counts as standing in
// InitFromEdges.
constexpr double kOffsetCosOneDegree = 0.9998476951563913;

using COffsetItem = CWoxCustomLayerOffsets::COffsetItem;

std::string LayerTypeName(CWoxElem& layer) { return layer.Settings().layerType; }

// The outline's plane as a plane polygon holding the given polygon (or none).
PlanePolygon OutlinePlane(const CWoxElemOutline& outline, const PolyShape* polygon)
{
    PlanePolygon pp;
    if (polygon != nullptr)
        pp.InitWithPoly(outline.plane, outline.xAxis, outline.yAxis, outline.origin, *polygon);
    else
        pp.SetAxes(outline.plane, outline.xAxis, outline.yAxis, outline.origin);
    return pp;
}

// The box corners mapped from one plane into another, as a box there.
Box2DData MapBox(const PlanePolygon& to, const PlanePolygon& from, const Box2DData& b)
{
    // Two opposite corners are mapped and then put in order again, because an axis may run the
    // other way in the target plane: 0 to 4 that lands on 0 to -4 must come back as xMin -4 and
    // xMax 0.
    double x1 = b.xMin, y1 = b.yMin, x2 = b.xMax, y2 = b.yMax;
    to.MapFromPlane(from, x1, y1, false);
    to.MapFromPlane(from, x2, y2, false);
    Box2DData out;
    out.xMin = std::min(x1, x2), out.xMax = std::max(x1, x2);
    out.yMin = std::min(y1, y2), out.yMax = std::max(y1, y2);
    return out;
}

// left, right, bottom, top of B' against C.
void OffsetsOfBox(const Box2DData& c, const Box2DData& b, double out[4])
{
    // The signs make outward positive on all four sides. With the core at x 0 to 5 and a layer at
    // -0.1 to 5.2, left is 0.1 and right is 0.2; a layer starting at 0.05 gives left -0.05.
    out[0] = c.xMin - b.xMin;
    out[1] = b.xMax - c.xMax;
    out[2] = c.yMin - b.yMin;
    out[3] = b.yMax - c.yMax;
}

// Inactive sides are ignored even when they hold a number, since applying a group skips them too.
bool HasNonZeroActive(const COffsetItem& item)
{
    for (const auto& s : item.sides)
        if (s.active && std::fabs(s.offset) > kOffsetNonZero)
            return true;
    return false;
}

// Planes that are not nearly parallel need a projection, which can yield several polygons, so the
// result is a list. On failure the list stays empty, because it is cleared before anything is
// tried.
bool MapIntoCorePlane(const PlanePolygon& corePlane, const PlanePolygon& from, PolyShapeList& out)
{
    out.items.clear();
    PolyShape first;
    if (std::fabs(PlaneNormal(corePlane.plane).Dot(PlaneNormal(from.plane))) < kOffsetCosOneDegree) {
        PolyShapePtrList more;
        if (!ProjectPolygonToPlane(corePlane, from, first, &more))
            return false;
        out.items.push_back(first);
        for (PolyShape* p : more.items)
            out.items.push_back(*p);
        return true;
    }
    if (!MapPolygonToPlane(corePlane, from, first, false, true, nullptr, false))
        return false;
    out.items.push_back(first);
    return true;
}

bool AnyOverlaps(const PolyShapeList& list, const PolyShape& poly)
{
    for (const PolyShape& p : list.items)
        if (p.Overlaps(poly))
            return true;
    return false;
}

// Cuts the openings into F (L's plane): each core opening offset by the item, or, outside
// the marquee area, the layer's own opening that overlaps it most.
void ReshapeLayerOpenings(const PlanePolygon& corePlane, const PlanePolygon& layerPlane, PolyShape& filled,
                          const PolyShapePtrList& coreOpenings, const COffsetItem& item, const PolyShapeList* area,
                          const PolyShapePtrList& layerOpenings)
{
    // A layer opening that has been kept for one core opening is not offered to the next, so two
    // core openings cannot both claim it.
    std::set<const PolyShape*> used;
    for (const PolyShape* h : coreOpenings.items) {
        // A null area means no restriction, and each core opening is then offset by the item. With
        // an area, openings that do not overlap it take the branch that keeps what the layer has
        // now.
        if (area != nullptr && !AnyOverlaps(*area, *h)) {
            // 1. The layer's own opening stays.
            PolyShape mapped;
            if (!MapPolygonToPlane(layerPlane, corePlane, mapped, false, true, h, false))
                continue;
            const PolyShape* best = nullptr;
            // Starts below any real area, so the first opening with a common part is taken even if
            // that part is tiny.
            double bestArea = -1e100;
            for (const PolyShape* d : layerOpenings.items) {
                if (used.count(d) != 0)
                    continue;
                PolyShapePtrList common;
                uint16_t st = 0;
                PolyIntersect(mapped, *d, common, st, nullptr, true);
                if (common.Empty())
                    continue;
                double a = 0.0, second = 0.0;
                common.GetAreas(a, second);
                if (a > bestArea) {
                    bestArea = a;
                    best = d;
                }
            }
            // With no overlapping layer opening left, nothing is cut: the layer stays closed at
            // this core opening, as it was outside the marquee.
            if (best != nullptr) {
                filled.ApplyBoolOp(*best, &PolyDifference);
                used.insert(best);
            }
            continue;
        }
        // 2. The core opening moved side by side.
        PolyShape copy(*h);
        for (int side : {CWoxCustomLayerOffsets::kLeft, CWoxCustomLayerOffsets::kBottom, CWoxCustomLayerOffsets::kRight,
                         CWoxCustomLayerOffsets::kTop}) {
            const auto& s = item.sides[side];
            if (!s.active || std::fabs(s.offset) < kOffsetTolerance)
                continue;
            // The box is read again for each side because the cuts before it have changed the
            // copy. After the left edge moved from 1.0 to 0.9, the bottom line must start from 0.9
            // minus the overhang.
            const Box2DData b = copy.Box();
            const double o = kOffsetSideOverhang;
            Point2D a, z;
            switch (side) {
                // The four lines run counter-clockwise round the opening, so the right-hand side
                // of each points outward. The left line runs downward with direction (0, -1) and
                // normal (-1, 0): an offset of 0.1 carries it from x 1.0 to 0.9, and a negative
                // offset carries it into the opening.
                case CWoxCustomLayerOffsets::kLeft: a = {b.xMin, b.yMax + o}, z = {b.xMin, b.yMin - o}; break;
                case CWoxCustomLayerOffsets::kBottom: a = {b.xMin - o, b.yMin}, z = {b.xMax + o, b.yMin}; break;
                case CWoxCustomLayerOffsets::kRight: a = {b.xMax, b.yMin - o}, z = {b.xMax, b.yMax + o}; break;
                default: a = {b.xMax + o, b.yMax}, z = {b.xMin - o, b.yMax}; break;
            }
            Line2D line;
            line.Set(a, z);
            // Along the right-hand normal, which points out of the opening.
            const double nx = line.dy * line.invLength * s.offset, ny = -line.dx * line.invLength * s.offset;
            line.Set({a.x + nx, a.y + ny}, {z.x + nx, z.y + ny});
            copy.CutOrExtendToLine(line, nullptr);
        }
        PolyShape mapped;
        if (MapPolygonToPlane(layerPlane, corePlane, mapped, false, true, &copy, false))
            filled.ApplyBoolOp(mapped, &PolyDifference);
    }
}

}  // namespace

// --- matching

size_t CWoxCustomLayerOffsets::COffsetGroup::MatchLayer(CWoxElemParent& parent, size_t i) const
{
    // Tries the rules from strict to loose and returns an index into items: the same type, the
    // same name without trailing digits, then the distance from the core. The first hit wins, so
    // several layers of one type share an item. The group must have items, because front() and
    // back() are read below.
    auto& layers = parent.Layers();
    const std::string t = LayerTypeName(*layers[i]);
    // 2.
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].layerType == t)
            return k;
    int64_t coreItem = 0;
    // Without a break the last item called "core" counts, and item 0 stands in when there is none;
    // only the positional rule at the end uses it.
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].layerType == "core")
            coreItem = int64_t(k);
    // 3.
    for (size_t k = 0; k < items.size(); ++k)
        if (CompareNameStems(items[k].layerType.c_str(), t.c_str()) == 0)
            return k;
    // 4.
    const bool groupIntFirst = WildcardMatch("*int*", items.front().layerType.c_str()) ||
                               WildcardMatch("*ext*", items.back().layerType.c_str());
    // Group and element may list their layers from opposite faces. Each is taken to start inside
    // when its first name contains "int" or its last contains "ext"; if the two answers differ,
    // the step from the core is mirrored.
    const bool elemIntFirst = WildcardMatch("*int*", LayerTypeName(*layers.front()).c_str()) ||
                              WildcardMatch("*ext*", LayerTypeName(*layers.back()).c_str());
    int32_t m = 0;
    parent.GetMasterElemX(m);
    // With the core at 1 in both and layer 2 asked for, the step is 1 and item 2 is chosen; in
    // mirrored order the step is -1 and item 0 is chosen.
    const int64_t step = groupIntFirst == elemIntFirst ? int64_t(i) - m : int64_t(m) - int64_t(i);
    const int64_t k = coreItem + step;
    // An element with more layers than the group gives its outer layers the group's end item: k =
    // 3 with three items becomes 2, and k = -1 becomes 0.
    return size_t(std::max<int64_t>(0, std::min<int64_t>(k, int64_t(items.size()) - 1)));
}

// --- edges

namespace {

// Every layer's present edge offsets against the core box C (core plane).
void CurrentEdgeOffsets(const PlanePolygon& corePlane, const Box2DData& c, CWoxElem& layer, double out[4])
{
    // The layer's box is measured in its own plane and carried into the core's before the
    // subtraction, since the coordinates of two planes cannot be compared directly.
    const CWoxElemOutline& rotated = layer.GetRotatedOutline();
    Box2DData b;
    rotated.polys.GetBounds(b);
    OffsetsOfBox(c, MapBox(corePlane, OutlinePlane(rotated, nullptr), b), out);
}

}  // namespace

// Works on differences, so a second run with the same group finds nothing left to move. The return
// value and the test flag are independent: an element that already has the group's offsets gives
// false with the flag true, which is the pair MarkMatchingGroup looks for.
bool CWoxCustomLayerOffsets::COffsetGroup::ApplyToEdges(CWoxElemParent& parent, bool* testFlag) const
{
    // 1.
    CWoxElem& core = parent.GetMasterElemX();
    // A copy taken before the loop, so the reference box stays the same while the layers, the core
    // among them, are moved.
    const CWoxElemOutline coreOutline = core.GetRotatedOutline();
    Box2DData c;
    coreOutline.polys.GetBounds(c);
    const PlanePolygon corePlane = OutlinePlane(coreOutline, nullptr);
    // 2.
    if (items.empty())
        return false;
    // 3.
    if (testFlag != nullptr)
        *testFlag = false;
    // 4.
    bool differs = false;
    auto& layers = parent.Layers();
    for (size_t i = 0; i < layers.size(); ++i) {
        const COffsetItem& item = items[MatchLayer(parent, i)];
        double current[4];
        CurrentEdgeOffsets(corePlane, c, *layers[i], current);
        for (int s = 0; s < 4; ++s) {
            // MoveSide counts sides from 1 (left) to 4 (top), hence s + 1, and gets the missing
            // distance, not the target: with 0.10 wanted and 0.04 measured the side moves by 0.06.
            if (!item.sides[s].active || std::fabs(item.sides[s].offset - current[s]) <= kOffsetTolerance)
                continue;
            differs = true;
            if (testFlag == nullptr)
                layers[i]->MoveSide(s + 1, item.sides[s].offset - current[s]);
        }
        if (testFlag != nullptr && HasNonZeroActive(item))
            *testFlag = true;
    }
    return differs;
}

// Measures against the same core box as ApplyToEdges, so applying the resulting offsets to the
// unchanged element asks for no move. The core's own item keeps zero offsets and inactive sides.
void CWoxCustomLayerOffsets::COffsetGroup::InitFromEdges(CWoxElemParent& parent, bool standingLayerRule)
{
    int32_t m = 0;
    CWoxElem& core = parent.GetMasterElemX(m);
    const CWoxElemOutline coreOutline = core.GetRotatedOutline();
    Box2DData c;
    coreOutline.polys.GetBounds(c);
    const PlanePolygon corePlane = OutlinePlane(coreOutline, nullptr);
    id.clear();
    items.clear();
    auto& layers = parent.Layers();
    for (size_t i = 0; i < layers.size(); ++i) {
        COffsetItem item;
        item.layerType = LayerTypeName(*layers[i]);
        // With the core at position 1 of three layers the indexes are -1, 0 and 1.
        item.layerIndex = int32_t(i) - m;
        const bool isCore = int32_t(i) == m;
        for (auto& s : item.sides)
            s.active = !isCore;
        // Switches off only the ticks for left and right; the measured values are still stored
        // below, so ticking the side in the dialog brings back the present offset.
        if (standingLayerRule && std::fabs(layers[i]->GetRotatedOutline().yAxis.z) > kOffsetCosOneDegree)
            item.sides[kLeft].active = item.sides[kRight].active = false;
        if (!isCore) {
            double current[4];
            CurrentEdgeOffsets(corePlane, c, *layers[i], current);
            for (int s = 0; s < 4; ++s)
                item.sides[s].offset = current[s];
        }
        items.push_back(item);
    }
}

// --- openings

bool CWoxCustomLayerOffsets::COffsetGroup::InitFromOpenings(CWoxElemParent& parent)
{
    int32_t m = 0;
    CWoxElem& core = parent.GetMasterElemX(m);
    auto& layers = parent.Layers();
    // 1.
    id.clear();
    // One blank item per layer exists before the core is examined, so a caller that gets false
    // still has a group of the right length, with inactive sides and empty types.
    items.assign(layers.size(), COffsetItem());
    // 2. Each layer's opening with the smallest box xmin.
    auto referenceOpening = [](CWoxElem& layer, Box2DData& box) {
        PolyShapeList holes;
        layer.GetRotatedOutline().RemoveSpanningPolys(holes);
        double least = 1e100;
        bool found = false;
        // The strict comparison keeps the first of several openings with the same xMin. One
        // opening per layer stands for all of them, so differences among the other openings do not
        // show in the group.
        for (const PolyShape& h : holes.items)
            if (h.Box().xMin < least) {
                least = h.Box().xMin;
                box = h.Box();
                found = true;
            }
        return found;
    };
    Box2DData r{};
    // 3.
    if (!referenceOpening(core, r))
        return false;
    const CWoxElemOutline coreOutline = core.GetRotatedOutline();
    const PlanePolygon corePlane = OutlinePlane(coreOutline, nullptr);
    // 4.
    for (size_t i = 0; i < layers.size(); ++i) {
        COffsetItem& item = items[i];
        item.layerType = LayerTypeName(*layers[i]);
        item.layerIndex = int32_t(i) - m;
        for (auto& s : item.sides)
            s.active = int32_t(i) != m;
        Box2DData b{};
        // A layer without an opening keeps active sides with zero offsets, as if its opening had
        // the size of the core's.
        if (int32_t(i) != m && referenceOpening(*layers[i], b)) {
            double o[4];
            OffsetsOfBox(r, MapBox(corePlane, OutlinePlane(layers[i]->GetRotatedOutline(), nullptr), b), o);
            for (int s = 0; s < 4; ++s)
                item.sides[s].offset = o[s];
        }
    }
    return true;
}

bool FindMarqueeArea(const PlanePolygon& corePlane, const Vector3D& coreRefPoint, int16_t layerStory,
                     int16_t currentStory, const PolyShape& marquee, const std::vector<CWoxElemProjItem>& records,
                     const PolyShape& filled, PolyShapeList& area)
{
    // Each attempt refills the list through MapIntoCorePlane, which clears it first, so pieces of
    // a failed attempt never mix with those of the next.
    area.items.clear();
    // 1. Drawn over the element in the plan of its story.
    if (layerStory == currentStory) {
        // The plan is the horizontal plane through z = 0. For an upright wall its normal is
        // perpendicular to the core's, so MapIntoCorePlane takes its projecting branch.
        PlanePolygon plan;
        plan.InitWithPoly(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, marquee);
        if (MapIntoCorePlane(corePlane, plan, area) && AnyOverlaps(area, filled))
            return true;
    }
    // 2. Drawn over one of its projection drawings placed on the current story.
    const Box2DData& mb = marquee.Box();
    for (const CWoxElemProjItem& rec : records) {
        if (rec.story != currentStory)
            continue;
        // Boxes that merely touch do not count: a record ending at x 5 and a marquee starting at x
        // 5 fail, because 5 is greater than 4.99999.
        if (!(mb.xMin <= rec.xmax - kOffsetTolerance && rec.xmin + kOffsetTolerance <= mb.xMax &&
              mb.yMin <= rec.ymax - kOffsetTolerance && rec.ymin + kOffsetTolerance <= mb.yMax))
            continue;
        PolyShape moved(marquee);
        // Undoes the placement of the drawing on the story, so the marquee's coordinates are
        // relative to the core reference point, which is the origin of the drawing plane built
        // below.
        moved.Move(-rec.offsetX, -rec.offsetY);
        if (!moved.Finish())
            continue;
        const Vector3D normal(rec.normal[0], rec.normal[1], rec.normal[2]);
        PlanePolygon drawing;
        drawing.InitWithPoly(MakePlane(coreRefPoint, normal), Vector3D(rec.xAxis[0], rec.xAxis[1], rec.xAxis[2]),
                             Vector3D(rec.yAxis[0], rec.yAxis[1], rec.yAxis[2]), coreRefPoint, moved);
        if (MapIntoCorePlane(corePlane, drawing, area) && AnyOverlaps(area, filled))
            return true;
    }
    area.items.clear();
    return false;
}

// Rebuilds each layer's outline: its own openings are filled, then the core's are cut in with the
// item's offsets. A test run goes through the same steps and only leaves out storing the result,
// so both judge a difference alike.
bool CWoxCustomLayerOffsets::COffsetGroup::ApplyToOpenings(CWoxElemParent& parent, bool* testFlag,
                                                         const PolyShape* marquee) const
{
    // 1.
    if (items.empty())
        return false;
    // 2.
    CWoxElem& core = parent.GetMasterElemX();
    if (testFlag == nullptr && std::fabs(core.GetRotY()) > kOffsetTolerance)
        WoxSettings().LogElemMessage(nullptr, "WARNING: Rotated elements may work illogically");
    if (testFlag != nullptr)
        *testFlag = false;
    // The core as it was before any layer changed: its openings are what every layer is
    // rebuilt from.
    const CWoxElemOutline coreOutline = core.GetRotatedOutline();
    // Refers into the local copy of the outline, so it stays valid and unchanged when
    // SetOutlinePolygon replaces the core's own polygon in the loop.
    const PolyShape& coreFront = coreOutline.FrontPolyX();
    const PlanePolygon corePlane = OutlinePlane(coreOutline, &coreFront);
    // 3.
    std::vector<CWoxElemProjItem> records;
    int16_t currentStory = 0;
    if (marquee != nullptr) {
        parent.CollectProjItems(records);
        currentStory = WoxSettings().GetOpEnvX()->Stories().actStory;
    }
    // 4.
    bool differs = false;
    auto& layers = parent.Layers();
    for (size_t i = 0; i < layers.size(); ++i) {
        CWoxElem& layer = *layers[i];
        const COffsetItem& item = items[MatchLayer(parent, i)];
        const PolyShape front(layer.Outline().FrontPolyX());
        const PlanePolygon layerPlane = OutlinePlane(layer.Outline(), &front);
        // 4.1, 4.2
        PolyShape s(coreFront);
        // The core's front is first stretched to the layer's box, so that openings are collected
        // from an outline that also covers a layer reaching beyond the core.
        PolyShape p;
        if (MapPolygonToPlane(corePlane, layerPlane, p, false, false, &front, false))
            s.ExtendToBox(p.Box());
        // 4.3, 4.4
        PolyShapePtrList coreOpenings;
        s.GetHolesClosingNotches(coreOpenings);
        if (coreOpenings.Empty())
            return false;
        // 4.5
        PolyShape notched(front);
        PolyShapePtrList layerOpenings;
        notched.GetHolesClosingNotches(layerOpenings);
        // 4.6
        PolyShape filled(front);
        // Removing the holes does not close openings that cut into the outer edge, so the layer's
        // openings, closed notches included, are added back as solid areas. Without this, old
        // notches would survive next to the new openings.
        filled.RemoveHoles();
        filled.Finish();
        for (const PolyShape* d : layerOpenings.items)
            filled.ApplyBoolOp(*d, &PolyUnion);
        // 4.7 The overlap with F is judged in the core plane, where the marquee is carried.
        PolyShapeList area;
        // Stays false without a marquee and also when the marquee misses this layer;
        // ReshapeLayerOpenings then gets null and offsets all the core openings.
        bool hasArea = false;
        if (marquee != nullptr) {
            PolyShape filledInCore;
            if (MapPolygonToPlane(corePlane, layerPlane, filledInCore, false, true, &filled, false))
                hasArea = FindMarqueeArea(corePlane, coreOutline.origin, layer.Elem().header.floorInd, currentStory,
                                          *marquee, records, filledInCore, area);
        }
        // 4.8
        ReshapeLayerOpenings(corePlane, layerPlane, filled, coreOpenings, item, hasArea ? &area : nullptr,
                             layerOpenings);
        // 4.9
        if (!filled.IsSameArea(front)) {
            differs = true;
            if (testFlag == nullptr)
                layer.SetOutlinePolygon(filled);
        }
        // 4.10
        if (testFlag != nullptr && HasNonZeroActive(item))
            *testFlag = true;
    }
    return differs;
}

// --- the page

void CWoxCustomLayerOffsets::MarkMatchingGroup(CWoxElemParent& parent, UC::UC257& popup)
{
    // Popup values start at 1 with the dialog entry, so group k sits at k + 2 and "Unknown" at n +
    // 2: three groups take 2 to 4 and "Unknown" takes 5. The popup must have been filled from the
    // list in its present order.
    const int32_t n = int32_t(groups_.size());
    int32_t candidate = n + 2;
    int64_t bestCount = -1;
    for (int32_t k = 0; k < n; ++k) {
        const COffsetGroup& g = *groups_[size_t(k)];
        if (!opening_ && g.builtIn)
            continue;
        bool flag = false;
        const bool changes = opening_ ? g.ApplyToOpenings(parent, &flag, nullptr) : g.ApplyToEdges(parent, &flag);
        // The flag keeps out groups without a real offset, which would match a plain element and
        // say nothing about it. Among several matches the one with most items wins, and the first
        // of equals because the comparison is strict.
        if (!changes && flag && int64_t(g.items.size()) > bestCount) {
            bestCount = int64_t(g.items.size());
            candidate = k + 2;
        }
    }
    UC257SelectOrFirst(popup, candidate, n + 2);
}

void CWoxCustomLayerOffsets::ApplySelected(CWoxElemParent& parent, UC::UC257& popup, const PolyShape* marquee)
{
    // Cleared first, so a group left from an earlier choice is not applied when SyncPopup selects
    // none.
    selected_.reset();
    SyncPopup(popup);
    if (!selected_)
        return;
    if (opening_)
        selected_->ApplyToOpenings(parent, nullptr, marquee);
    else
        selected_->ApplyToEdges(parent, nullptr);
}
