/*
 * Turns host elements into records that can be created again, inside one drawing or as separate
 * elements. BeginCollect opens the collection; AddElement then copies a plain 2D element whole or
 * asks the host to explode it, and the host hands the pieces to the static OnPrimitive. That
 * callback gets no user pointer, so g_current leads it back to the collector, and only one
 * collector can enumerate at a time. Kept pieces wait in items, together with their memos, until
 * PlaceDrawing or CreateCollected reads them. The memo handles belong to the items until FreeItems
 * releases them.
 */
#include "geometry/ShapePrimCollector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ApiAttributes.h"
#include "ApiStories.h"
#include "GSRoot.h"
#include "geometry/GeomEps.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/TextUtils.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/HostMemo.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The collector that receives primitives; set only while AddElement enumerates.
ShapePrimCollector* g_current = nullptr;

// The fill announced by the last fill-control primitive.
struct FillAttrs {
    // While this is false, a filled polygon takes its fill pen from the primitive's own head and
    // leaves the fill index and background pen at 0.
    bool set = false;
    int16_t fillInd = 0;
    int16_t fillPen = 0;
    int16_t bkgPen = 0;
} g_fill;

// The index of the current story from the host's story settings; the given one when they
// cannot be read.
int16_t CurrentStory(int16_t fallback)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Environment(APIEnv_GetStorySettingsID, &info, nullptr, nullptr) != NoError)
        return fallback;
    // The settings arrive with a handle in info.data that now belongs to the caller. Only actStory
    // is needed, so the handle is released here; without this each exploded element would leak
    // one.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.data));
    return info.actStory;
}

template <class T>
GSHandle HandleOf(const T* data, size_t count)
{
    GSHandle h = BMAllocateHandle(GSSize(count * sizeof(T)), 0, 0);
    // A failed allocation becomes std::bad_alloc, so OnPrimitive can free a half-built memo in one
    // catch block whether a vector or a handle ran out of memory. The returned handle belongs to
    // the caller.
    if (h == nullptr)
        throw std::bad_alloc();
    if (count > 0)
        std::memcpy(*h, data, count * sizeof(T));
    return h;
}

bool Overlaps(const Box2DData& a, const Box2DData& b)
{
    // Boxes that merely touch count as overlapping: with a.xMax = 5 and b.xMin = 5 the first test
    // holds, and it still does when rounding leaves a gap of up to kSamePoint.
    return a.xMax >= b.xMin - kSamePoint && a.xMin <= b.xMax + kSamePoint && a.yMax >= b.yMin - kSamePoint &&
           a.yMin <= b.yMax + kSamePoint;
}

void WidenBox(Box2DData& b, double x, double y)
{
    // Works on an inverted box (minima 1e100, maxima -1e100) as the empty start: widening that by
    // (2, 3) sets both corners to (2, 3), with no special case for the first point.
    b.xMin = std::min(b.xMin, x);
    b.yMin = std::min(b.yMin, y);
    b.xMax = std::max(b.xMax, x);
    b.yMax = std::max(b.yMax, y);
}

// The first stretch of the segment inside the polygon: the first point reported inside and
// the next point reported after it.
struct FirstStretch {
    bool haveBeg = false, haveEnd = false;
    Point2D beg, end;
};

int FirstStretchCallback(void* user, const Point2D& p, bool inside, int)
{
    auto* s = static_cast<FirstStretch*>(user);
    // Points reported before the first inside one are passed over. After that, the next point ends
    // the stretch whether or not it is flagged as inside, because it is where the state changes or
    // the segment stops.
    if (!s->haveBeg) {
        if (inside) {
            s->haveBeg = true;
            s->beg = p;
        }
        return 0;
    }
    // A further call would overwrite end, so this path returns 1 where the paths that still need
    // points return 0.
    s->haveEnd = true;
    s->end = p;
    return 1;
}

bool CutToFirstStretch(const PolyShape& poly, API_Coord& beg, API_Coord& end)
{
    FirstStretch s;
    poly.WalkSegment({beg.x, beg.y}, {end.x, end.y}, &s, &FirstStretchCallback, true);
    // Both ends are needed, so a segment that misses the polygon gives false with beg and end
    // untouched. A segment that leaves the polygon and enters it again keeps its first stretch and
    // loses the later ones.
    if (!s.haveBeg || !s.haveEnd)
        return false;
    beg = {s.beg.x, s.beg.y};
    end = {s.end.x, s.end.y};
    return true;
}

GenArc GenArcOf(const API_ArcType& a)
{
    GenArc g{};
    g.origC = {a.origC.x, a.origC.y};
    g.r = a.r;
    g.mainAxisDir = a.mainAxisDir;
    // A ratio within kSamePoint of 1 is snapped to exactly 1, so that a circle with rounding noise
    // is not handled as an ellipse.
    g.ratio = std::fabs(a.ratio - 1.0) > kSamePoint ? a.ratio : 1.0;
    g.begAng = a.begAng;
    g.endAng = a.endAng;
    g.whole = a.whole;
    g.reflected = a.reflected;
    // The end coordinates are computed from the fields above, so this call has to come after all
    // of them are filled in.
    CalcGenArcBegEndCo(&g);
    return g;
}

// The three metrics of the font (of its substitute when it names one): m1, m2, m3.
bool FontMetrics(int16_t font, double& m1, double& m2, double& m3)
{
    API_Attribute a{};
    a.header.typeID = API_FontID;
    a.header.index = font;
    if (ACAPI_Attribute_Get(&a) != NoError)
        return false;
    // A substitute that cannot be read is ignored and the font's own metrics are used. The result
    // is false only when the font itself cannot be read, and m1, m2 and m3 are then unchanged.
    if (a.font.substituteFont > 0) {
        API_Attribute sub{};
        sub.header.typeID = API_FontID;
        sub.header.index = a.font.substituteFont;
        if (ACAPI_Attribute_Get(&sub) == NoError)
            a = sub;
    }
    m1 = a.font.ascent;
    m2 = a.font.descent;
    m3 = a.font.lineGap;
    return true;
}

struct EdgeRelay {
    const API_Prim_Head* head;
};

// Outlines only: each edge of a polyline's or fill's outline goes through the callback as a
// line or arc primitive.
int RelayEdge(PolyEdgeContext* ctx)
{
    const auto* relay = static_cast<const EdgeRelay*>(ctx->user);
    API_PrimElement prim{};
    if (ctx->elem.header.typeID == API_LineID) {
        // The whole head is copied first, to pass on the layer, pen and line type of the polyline
        // or fill, and only then is the type set. The other way round the copy would overwrite the
        // type.
        prim.line.head = *relay->head;
        prim.line.head.typeID = API_PrimLineID;
        prim.line.c1 = ctx->elem.line.begC;
        prim.line.c2 = ctx->elem.line.endC;
    } else if (ctx->elem.header.typeID == API_ArcID) {
        const API_ArcType& a = ctx->elem.arc;
        prim.arc.head = *relay->head;
        prim.arc.head.typeID = API_PrimArcID;
        prim.arc.origC = a.origC;
        prim.arc.r = a.r;
        prim.arc.mainAxisDir = a.mainAxisDir;
        prim.arc.begAng = a.begAng;
        prim.arc.endAng = a.endAng;
        prim.arc.ratio = a.ratio;
        prim.arc.whole = a.whole;
        prim.arc.reflected = a.reflected;
    } else {
        return 0;
    }
    // Feeds the edge back into the collector as if the host had sent it, so clipping, widening and
    // storing follow the ordinary line and arc cases. It relies on g_current still being set,
    // which holds because RelayEdge runs inside an outer OnPrimitive call.
    ShapePrimCollector::OnPrimitive(&prim, nullptr, nullptr, nullptr);
    return 0;
}

void FreeMemo(API_ElementMemo& memo) { HostDisposeElemMemo(&memo); }

// The drawing data handle of a prepared drawing record is the collector's.
void FreeDrawingRecord(API_Element& record)
{
    if (record.header.typeID == API_DrawingID) {
        // The handle is reached through a typed copy of the record, so the copy's cleared handle
        // does not reach the record itself. Resetting the whole record below keeps a stale handle
        // from being killed a second time.
        auto d = ElemRecordAs<API_DrawingType>(record);
        BMKillHandle(&d.drawingData);
    }
    record = API_Element{};
}

}  // namespace

// ---- Collector --------------------------------------------------------------------------

ShapePrimCollector::ShapePrimCollector(uint32_t opts) : options(opts) {}

ShapePrimCollector::~ShapePrimCollector()
{
    FreeItems();
    FreeMemo(drawingMemo);
    FreeDrawingRecord(drawingRecord);
    // Keeps the callback from reaching a collector that no longer exists.
    if (g_current == this)
        g_current = nullptr;
}

void ShapePrimCollector::FreeItems()
{
    // ShapePrimItem has no destructor that frees its memo, so the handles must be released here
    // before the vector drops the items.
    for (ShapePrimItem& item : items)
        FreeMemo(item.memo);
    items.clear();
}

void ShapePrimCollector::Reset(const Box2DData* clip)
{
    // Leaves the collector Idle, in which state AddElement, PlaceDrawing and CreateCollected
    // refuse to work; BeginCollect is what moves it on to Collecting.
    state = Idle;
    FreeDrawingRecord(drawingRecord);
    FreeMemo(drawingMemo);
    clipping = false;
    anythingMade = false;
    if (clip != nullptr) {
        clipBox = *clip;
        clipPolygon.SetRect(clip->xMin, clip->yMin, clip->xMax, clip->yMax);
        clipping = true;
    } else {
        // Without a clip the box is made practically endless, so the point tests against clipBox
        // accept everything and need no separate branch.
        clipBox = {-1e100, -1e100, 1e100, 1e100};
        clipPolygon.Clear();
    }
    extent = {1e100, 1e100, -1e100, -1e100};
    error = NoError;
    FreeItems();
    // Cleared before the query, so that a failed call does not leave the scale of an earlier
    // collection in place.
    drawingScale = 0.0;
    ACAPI_Database(APIDb_GetDrawingScaleID, &drawingScale, nullptr, nullptr);
}

void ShapePrimCollector::BeginCollect(const Box2DData* clip)
{
    Reset(clip);
    state = Collecting;
}

void ShapePrimCollector::Widen(double x, double y) { WidenBox(extent, x, y); }

bool ShapePrimCollector::ClipLine(API_Coord& beg, API_Coord& end) const
{
    // Without clipping the line passes unchanged. Otherwise both ends are replaced by the part
    // inside the clip polygon, and false means that nothing of it is left.
    return !clipping || CutToFirstStretch(clipPolygon, beg, end);
}

void ShapePrimCollector::Append(API_Element& rec, API_ElementMemo& memo, const API_Prim_Head& head)
{
    // The layer and drawing index come from the primitive, while the story is the one AddElement
    // read before the enumeration, so all pieces of one element land on the same story.
    rec.header.layer = head.layer;
    rec.header.floorInd = story;
    rec.header.drwIndex = head.drwIndex;
    try {
        ShapePrimItem item;
        item.source = sourceGuid;
        item.record = rec;
        item.memo = memo;
        items.push_back(item);
        // The item now holds the same handles, so the caller's memo is emptied without freeing
        // them. If push_back throws instead, no item took the handles, and they are freed in the
        // catch block.
        memo = API_ElementMemo{};
        added = true;
    } catch (const std::bad_alloc&) {
        FreeMemo(memo);
        error = APIERR_MEMFULL;
    }
}

GSErrCode ShapePrimCollector::AddElement(const API_Elem_Head& head)
{
    if (state != Collecting)
        return APIERR_GENERAL;
    sourceGuid = head.guid;
    API_Box3D b3{};
    API_Guid guid = head.guid;
    // Failing to get the bounds is not an error: the element is then neither rejected early nor
    // counted in the extent.
    const bool knownBounds = ACAPI_Database(APIDb_CalcBoundsID, &guid, &b3, nullptr) == NoError;
    const Box2DData bounds{b3.xMin, b3.yMin, b3.xMax, b3.yMax};
    const bool plain2D = head.typeID >= API_HatchID && head.typeID <= API_SplineID;

    // With kOutlinesOnly even plain 2D elements go through the primitives, because only
    // OnPrimitive can break polylines and fills into edges.
    if (plain2D && (options & kOutlinesOnly) == 0) {
        if (clipping && knownBounds && !Overlaps(bounds, clipBox))
            return NoError;
        API_Element rec{};
        rec.header.guid = head.guid;
        if (GSErrCode err = ACAPI_Element_Get(&rec); err != NoError)
            return err;
        // Lines are the one plain type that is cut to the clip here; the others that pass the box
        // test are kept whole.
        if (rec.header.typeID == API_LineID) {
            auto line = ElemRecordAs<API_LineType>(rec);
            if (!ClipLine(line.begC, line.endC))
                return NoError;
            SetElemRecord(rec, line);
        }
        ShapePrimItem item;
        item.source = head.guid;
        item.record = rec;
        if (GSErrCode err = HostGetElementMemo(head.guid, &item.memo, 0x1efffffffull); err != NoError)
            return err;
        try {
            // The vector's copy shares the memo handles with the local item, which frees nothing
            // when it goes out of scope. Only when push_back fails must they be freed here.
            items.push_back(item);
        } catch (const std::bad_alloc&) {
            FreeMemo(item.memo);
            return APIERR_MEMFULL;
        }
        anythingMade = true;
        if (knownBounds) {
            Widen(bounds.xMin, bounds.yMin);
            Widen(bounds.xMax, bounds.yMax);
        }
        return NoError;
    }

    // The story of the previous element serves as the fallback when the settings cannot be read.
    story = CurrentStory(story);
    error = NoError;
    added = false;
    // Set just around the host call, since OnPrimitive ignores primitives that arrive while no
    // collector is registered.
    g_current = this;
    const GSErrCode err = ACAPI_DrawingPrimitive_ShapePrims(&head, &ShapePrimCollector::OnPrimitive);
    g_current = nullptr;
    if (added)
        anythingMade = true;
    // OnPrimitive reports success to the host even when memory ran out and leaves the code in
    // error, so that field takes precedence over the host's result.
    return error != NoError ? error : err;
}

GSErrCode ShapePrimCollector::OnPrimitive(const API_PrimElement* prim, const void* par1, const void* par2,
                                         const void* par3)
{
    ShapePrimCollector* self = g_current;
    if (self == nullptr || prim == nullptr)
        return NoError;
    const API_Prim_Head& head = prim->header;
    // Both are declared outside the try block, so the catch can free whichever handles were
    // already made when an allocation throws.
    API_Element rec{};
    API_ElementMemo memo{};
    try {
        switch (head.typeID) {
        case API_PrimLineID: {
            API_LineType line{};
            line.head.typeID = API_LineID;
            line.pen = head.pen;
            line.ltypeInd = head.ltypeInd;
            line.begC = prim->line.c1;
            line.endC = prim->line.c2;
            if (!self->ClipLine(line.begC, line.endC))
                return NoError;
            self->Widen(line.begC.x, line.begC.y);
            self->Widen(line.endC.x, line.endC.y);
            SetElemRecord(rec, line);
            break;
        }
        case API_PrimArcID: {
            const API_PrimArc& p = prim->arc;
            API_ArcType arc{};
            arc.head.typeID = API_ArcID;
            arc.pen = head.pen;
            arc.ltypeInd = head.ltypeInd;
            arc.origC = p.origC;
            arc.r = p.r;
            arc.mainAxisDir = p.mainAxisDir;
            arc.ratio = std::fabs(p.ratio - 1.0) > kSamePoint ? p.ratio : 1.0;
            arc.begAng = p.begAng;
            arc.endAng = p.endAng;
            arc.whole = p.whole;
            arc.reflected = p.reflected;
            const GenArc g = GenArcOf(arc);
            Box2DData box;
            GetGenArcBoundBox(&g, &box);
            // An arc is tested by its bounding box and kept whole, so one that reaches past the
            // clip is not shortened and the extent grows by its full box.
            if (self->clipping && !Overlaps(box, self->clipBox))
                return NoError;
            self->Widen(box.xMin, box.yMin);
            self->Widen(box.xMax, box.yMax);
            SetElemRecord(rec, arc);
            break;
        }
        case API_PrimTextID: {
            if (self->options & kNoTexts)
                return NoError;
            const API_PrimText& p = prim->text;
            API_TextType text{};
            text.head.typeID = API_TextID;
            text.pen = p.textPen >= 1 ? p.textPen : head.pen;
            text.font = p.font;
            text.faceBits = p.faceBits;
            text.anchor = p.anchor;
            text.angle = p.angle;
            text.size = p.size * self->drawingScale;
            // The Unicode text is preferred, and the byte string is used only without it. The
            // record starts zeroed and strncpy stops one byte short, so an overlong string is
            // truncated but still terminated.
            if (par2 != nullptr)
                UnicodeToAnsi(text.content, static_cast<const char16_t*>(par2), int(sizeof text.content));
            else if (par1 != nullptr)
                std::strncpy(text.content, static_cast<const char*>(par1), sizeof text.content - 1);
            // The anchor moves across the text's base line by its font's descent and gap.
            const double s = self->drawingScale * 0.001 * p.size;
            // With scale 100 and size 3, s is 0.3 and w starts as 0.3 + 0.0225 = 0.3225. Metrics
            // of 0.75, 0.2 and 0.05 add 0.25 * 0.3 = 0.075, giving 0.3975. At angle 0 the anchor
            // moves up by that amount. Unreadable metrics or a zero sum leave w at its starting
            // value, which also avoids a division by zero.
            double m1 = 0, m2 = 0, m3 = 0;
            double w = s + 0.075 * s;
            if (FontMetrics(p.font, m1, m2, m3) && m1 + m2 + m3 != 0.0)
                w += (m2 + m3) * s / (m1 + m2 + m3);
            text.loc = {p.loc.x + w * std::cos(p.angle + kPi / 2), p.loc.y + w * std::sin(p.angle + kPi / 2)};
            // Only the anchor point is tested, so a text whose anchor is inside stays even where
            // its letters run out of the clip.
            const Box2DData& c = self->clipBox;
            if (self->clipping && (text.loc.x < c.xMin - kSamePoint || text.loc.x > c.xMax + kSamePoint ||
                                   text.loc.y < c.yMin - kSamePoint || text.loc.y > c.yMax + kSamePoint))
                return NoError;
            self->Widen(text.loc.x, text.loc.y);
            SetElemRecord(rec, text);
            break;
        }
        case API_PrimPLineID:
        case API_PrimPolyID: {
            const bool isPoly = head.typeID == API_PrimPolyID;
            const bool fill = isPoly && prim->poly.fill;
            const int32_t n = isPoly ? prim->poly.nCoords : prim->pline.nCoords;
            if (n <= 0 || par1 == nullptr)
                return NoError;
            // A polygon with no fill, no pen and no line type would draw nothing.
            if (isPoly && !fill && head.pen <= 0 && head.ltypeInd <= 0)
                return NoError;
            // The coordinates 1-based: polygons come so, polylines come 0-based.
            std::vector<API_Coord> coords(size_t(n) + 1, API_Coord{0, 0});
            const auto* src = static_cast<const API_Coord*>(par1);
            if (isPoly)
                std::copy(src + 1, src + n + 1, coords.begin() + 1);
            else
                std::copy(src, src + n, coords.begin() + 1);
            // The default describes a single contour: entry 0 is 0 and entry 1 is the last
            // coordinate's index. The number of contours is therefore always one less than the
            // number of entries, as counts uses it below.
            std::vector<int32_t> ends = {0, n};
            std::vector<API_PolyArc> arcs;
            if (isPoly && par2 != nullptr) {
                const auto* e = static_cast<const int32_t*>(par2);
                ends.assign(e, e + prim->poly.nSubPolys + 1);
            }
            if (isPoly && par3 != nullptr && prim->poly.nArcs > 0) {
                const auto* a = static_cast<const API_PolyArc*>(par3);
                arcs.assign(a, a + prim->poly.nArcs);
            }
            // Each handle goes into memo as soon as it exists, so a failure in a later one still
            // lets the catch block free the earlier ones.
            memo.coords = HandleOf(coords.data(), coords.size());
            memo.pends = HandleOf(ends.data(), ends.size());
            if (!arcs.empty())
                memo.parcs = HandleOf(arcs.data(), arcs.size());
            const API_Polygon counts{n, int32_t(ends.size()) - 1, int32_t(arcs.size())};
            if (fill) {
                API_HatchType h{};
                h.head.typeID = API_HatchID;
                h.contPen = head.pen;
                h.ltypeInd = head.ltypeInd;
                h.fillPen = head.pen;
                if (g_fill.set) {
                    h.fillInd = g_fill.fillInd;
                    h.fillPen = g_fill.fillPen;
                    h.bkgPen = g_fill.bkgPen;
                }
                h.poly = counts;
                SetElemRecord(rec, h);
            } else {
                API_PolyLineType p{};
                p.head.typeID = API_PolyLineID;
                p.pen = head.pen;
                p.ltypeInd = head.ltypeInd;
                p.poly = counts;
                SetElemRecord(rec, p);
            }
            if (self->options & kOutlinesOnly) {
                PolyShape outline;
                outline.SetFromElement(rec, false, false, &memo);
                // The memo is released before the edges are relayed, so from here on the outline
                // has to stand on its own data. Clipping is left to the relayed lines and arcs.
                FreeMemo(memo);
                EdgeRelay relay{&head};
                outline.ForEachEdge(&relay, &RelayEdge, false);
                return NoError;
            }
            Box2DData inner{1e100, 1e100, -1e100, -1e100};
            // A polyline or fill is kept uncut as soon as one of its vertices lies in the clip
            // box, and is dropped when none does. Only the vertices inside widen the extent.
            const bool any = ExtendBoxByInnerPoints(self->clipBox, n, coords.data(), inner);
            if (self->clipping && !any) {
                FreeMemo(memo);
                return NoError;
            }
            if (any) {
                self->Widen(inner.xMin, inner.yMin);
                self->Widen(inner.xMax, inner.yMax);
            }
            break;
        }
        case API_PrimCtrl_HatchBorderBegID:
        case API_PrimCtrl_HatchLinesBegID: {
            const API_PrimHatchBorder& hb = prim->hatchBorder;
            // Nothing is stored for a control primitive; it only sets the fill that later filled
            // polygons pick up.
            g_fill.set = hb.hasFill;
            g_fill.fillInd = hb.fillInd;
            g_fill.fillPen = hb.fillPen;
            g_fill.bkgPen = hb.bkgPen;
            return NoError;
        }
        default:
            return NoError;
        }
    } catch (const std::bad_alloc&) {
        FreeMemo(memo);
        self->error = APIERR_MEMFULL;
        return NoError;
    }
    self->Append(rec, memo, head);
    return NoError;
}

GSErrCode ShapePrimCollector::PlaceDrawing(int16_t toStory, int16_t layer, double margin, const PolyShape* filter,
                                           Box2DData* bounds)
{
    sourceGuid = APINULLGuid;
    if (bounds != nullptr)
        *bounds = {1e100, 1e100, -1e100, -1e100};
    if (!anythingMade || state != Collecting)
        return APIERR_GENERAL;
    FreeDrawingRecord(drawingRecord);
    drawingRecord.header.typeID = API_DrawingID;
    FreeMemo(drawingMemo);
    // The defaults are read into the record and memo after both were released, since the call
    // overwrites their handles.
    if (GSErrCode err = ACAPI_Element_GetDefaults(&drawingRecord, &drawingMemo); err != NoError)
        return err;
    auto d = ElemRecordAs<API_DrawingType>(drawingRecord);
    d.drawingScale = drawingScale;
    d.magnification = 1.0;
    d.sizing = 1;
    d.anchorPoint = 0;
    d.frameKind = 0;
    d.colorMode = 0;
    if (GSErrCode err = ACAPI_Database(APIDb_StartDrawingDataID, &drawingScale, nullptr, nullptr); err != NoError)
        return err;
    d.penTableInd = FirstSetAttributeOfKind12();

    // Stays APIERR_CANCEL until an item passes the filter, which lets the caller tell an empty
    // drawing from a host error.
    GSErrCode result = APIERR_CANCEL;
    for (ShapePrimItem& item : items) {
        // The filter may shorten a line in the record, so it works on a copy. The collected item
        // stays as it was and can be placed again with another filter.
        API_Element copy = item.record;
        copy.header.floorInd = toStory;
        if (layer != 0)
            copy.header.layer = layer;
        if (!ElemInFilter(copy, filter, bounds))
            continue;
        result = NoError;
        if (GSErrCode err = ACAPI_Element_Create(&copy, &item.memo); err != NoError) {
            sourceGuid = item.source;
            // The drawing data opened above must be closed on this path too, or the host would go
            // on recording later elements into it. The data itself is not wanted, hence the null
            // arguments.
            ACAPI_Database(APIDb_StopDrawingDataID, nullptr, nullptr, nullptr);
            SetElemRecord(drawingRecord, d);
            return err;
        }
    }
    API_DrawingBox box{};
    if (GSErrCode err = ACAPI_Database(APIDb_StopDrawingDataID, &d.drawingData, &box, nullptr); err != NoError) {
        SetElemRecord(drawingRecord, d);
        return err;
    }
    Box2DData b{box.xMin, box.yMin, box.xMax, box.yMax};
    BoxUnion(b, bounds != nullptr ? *bounds : extent);
    d.magnification = 1.0;
    d.sizing = 2;
    d.anchorPoint = 6;
    d.isCutWithFrame = false;
    d.bounds = {b.xMin - margin, b.yMin - margin, b.xMax + margin, b.yMax + margin};
    // Writes the data handle back into drawingRecord, through which FreeDrawingRecord later
    // releases it.
    SetElemRecord(drawingRecord, d);
    return result;
}

GSErrCode ShapePrimCollector::CreateCollected(double dx, double dy, int16_t toStory, int16_t layer,
                                              const double* textFactor, bool makeGroup)
{
    if (!anythingMade || state != Collecting)
        return APIERR_GENERAL;
    ElemGroup group;
    const bool moved = dx != 0.0 || dy != 0.0;
    GSErrCode result = NoError;
    for (ShapePrimItem& item : items) {
        API_Element copy = item.record;
        copy.header.floorInd = toStory;
        if (layer != 0)
            copy.header.layer = layer;
        // The group's guid is stamped on before creation, while AddElem follows only on success,
        // so elements that failed are not listed in the group.
        if (makeGroup)
            copy.header.groupGuid = group.groupGuid;
        const API_ElemTypeID type = copy.header.typeID;
        if (moved) {
            if (type == API_TextID) {
                auto t = ElemRecordAs<API_TextType>(copy);
                t.loc.x += dx;
                t.loc.y += dy;
                SetElemRecord(copy, t);
            } else if (type == API_LineID) {
                auto l = ElemRecordAs<API_LineType>(copy);
                l.begC.x += dx;
                l.begC.y += dy;
                l.endC.x += dx;
                l.endC.y += dy;
                SetElemRecord(copy, l);
            } else if (type == API_ArcID) {
                auto a = ElemRecordAs<API_ArcType>(copy);
                a.origC.x += dx;
                a.origC.y += dy;
                SetElemRecord(copy, a);
            } else {
                continue;
            }
        }
        if (type == API_TextID && textFactor != nullptr) {
            auto t = ElemRecordAs<API_TextType>(copy);
            t.size *= *textFactor;
            SetElemRecord(copy, t);
        }
        if (GSErrCode err = ACAPI_Element_Create(&copy, &item.memo); err != NoError) {
            // One failing element does not stop the others. The last error is returned, so a
            // nonzero result can still mean that some elements were created.
            result = err;
            continue;
        }
        if (makeGroup)
            group.AddElem(copy.header);
    }
    if (makeGroup)
        if (GSErrCode err = group.CreateGroup(false); err != NoError)
            result = err;
    return result;
}

// ---- Filters ----------------------------------------------------------------------------

bool ExtendBoxByInnerPoints(const Box2DData& box, int32_t count, const API_Coord* coords, Box2DData& out)
{
    bool any = false;
    // Coordinates are 1-based and entry 0 is skipped. For a box from 0 to 10 and the points (2,
    // 3), (12, 5) and (4, 8), the second is left out and an empty out becomes (2, 3) to (4, 8).
    // Since out is only grown, the caller must initialise it.
    for (int32_t i = 1; i <= count; ++i) {
        const API_Coord& c = coords[i];
        if (c.x < box.xMin - kSamePoint || c.x > box.xMax + kSamePoint || c.y < box.yMin - kSamePoint || c.y > box.yMax + kSamePoint)
            continue;
        WidenBox(out, c.x, c.y);
        any = true;
    }
    return any;
}

bool ArcInFilter(const API_ArcType& arc, const PolyShape* filter, Box2DData* bounds)
{
    const GenArc g = GenArcOf(arc);
    Box2DData box;
    GetGenArcBoundBox(&g, &box);
    // Compares boxes only, so an arc can pass although its curve misses the filter's outline.
    if (filter != nullptr && !Overlaps(box, filter->Box()))
        return false;
    if (bounds != nullptr)
        BoxUnion(*bounds, box);
    return true;
}

bool ElemInFilter(API_Element& record, const PolyShape* filter, Box2DData* bounds)
{
    switch (record.header.typeID) {
    case API_LineID: {
        auto line = ElemRecordAs<API_LineType>(record);
        if (filter != nullptr) {
            // The line in the record is replaced by its part inside the filter, and the bounds
            // below grow by that cut part. Callers that need the original must pass a copy.
            if (!CutToFirstStretch(*filter, line.begC, line.endC))
                return false;
            SetElemRecord(record, line);
        }
        if (bounds != nullptr) {
            WidenBox(*bounds, line.begC.x, line.begC.y);
            WidenBox(*bounds, line.endC.x, line.endC.y);
        }
        return true;
    }
    case API_ArcID:
        return ArcInFilter(ElemRecordAs<API_ArcType>(record), filter, bounds);
    default:
        // Other types pass the filter untested and do not grow the bounds.
        return true;
    }
}
