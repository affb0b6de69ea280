/*
 * Builds lists of 2D drawing primitives and passes them to a callback, and keeps vector images
 * that can be turned into bytes and back. The Add functions append to a caller's list, and
 * Enumerate later picks the extra data for the handler by the type stored in the head. Polygon
 * data keeps an unused slot 0, which the counts leave out. In a vector image, both Add and Import
 * put items through the same check, so the two accept the same shapes. Export and Import must
 * agree on field order and width, since the bytes carry no field names.
 */
#include "VectorImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GSRoot.h"

namespace vi {

namespace {

// Value-initialization zeroes the head's remaining fields. The type set here is what Enumerate
// switches on, so it must match the member of the primitive that the caller fills.
API_Prim_Head Head(API_PrimTypeID type, const PrimAttrs& a)
{
    API_Prim_Head h{};
    h.typeID = type;
    h.pen = a.pen;
    h.layer = a.layer;
    h.drwIndex = a.drwIndex;
    h.ltypeInd = a.ltypeInd;
    return h;
}

}  // namespace

void AddLine(PrimitiveList& out, const PrimAttrs& a, const API_Coord& c1, const API_Coord& c2)
{
    Primitive p;
    p.prim.line.head = Head(API_PrimLineID, a);
    p.prim.line.c1 = c1;
    p.prim.line.c2 = c2;
    out.push_back(p);
}

// Angles, ratio and flags are stored as given, without normalizing or checking.
void AddArc(PrimitiveList& out, const PrimAttrs& a, const API_Coord& centre, double r, double mainAxisDir,
            double ratio, double begAng, double endAng, bool whole, bool reflected)
{
    Primitive p;
    API_PrimArc& arc = p.prim.arc;
    arc.head = Head(API_PrimArcID, a);
    arc.origC = centre;
    arc.r = r;
    arc.mainAxisDir = mainAxisDir;
    arc.ratio = ratio;
    arc.begAng = begAng;
    arc.endAng = endAng;
    arc.whole = whole;
    arc.reflected = reflected;
    out.push_back(p);
}

// The text has two pens: the head takes the element's, textPen the text's own.
void AddText(PrimitiveList& out, const PrimAttrs& a, const API_TextType& text)
{
    Primitive p;
    API_PrimText& t = p.prim.text;
    t.head = Head(API_PrimTextID, a);
    t.textPen = text.pen;
    t.font = text.font;
    t.faceBits = text.faceBits;
    t.anchor = text.anchor;
    t.loc = text.loc;
    t.angle = text.angle;
    t.size = text.size;
    // strnlen stops at the end of the array, so content that fills it without a terminator is
    // still read within bounds.
    p.text.assign(text.content, strnlen(text.content, sizeof text.content));
    out.push_back(p);
}

// Slot 0 is unused, so three entries are the least that hold two points.
void AddPolyLine(PrimitiveList& out, const PrimAttrs& a, const MemoPolygon& poly)
{
    if (poly.coords.size() < 3)
        return;
    // Entry 1 of the ends is the index of the first contour's last point; without it, all points
    // are taken. With ends {0, 5}, points 1 to 5 are copied, the closing point included, and
    // nCoords is 5. The copy starts at slot 0, unlike the coordinates of a fill.
    const size_t last = poly.ends.size() > 1 ? size_t(poly.ends[1]) : poly.coords.size() - 1;
    Primitive p;
    p.prim.pline.head = Head(API_PrimPLineID, a);
    for (size_t i = 1; i <= last && i < poly.coords.size(); ++i)
        p.coords.push_back(poly.coords[i]);
    p.prim.pline.nCoords = int32_t(p.coords.size());
    out.push_back(p);
}

// Emits three primitives that belong together and must stay in this order: begin control, polygon,
// end control. Input too small for a contour adds none of them, so a begin is not left without its
// end.
void AddFill(PrimitiveList& out, const PrimAttrs& a, const MemoPolygon& poly, int16_t fillInd, int16_t fillPen,
             int16_t bkgPen)
{
    if (poly.coords.size() < 4 || poly.ends.size() < 2)
        return;
    Primitive ctrl;
    API_PrimHatchBorder& hb = ctrl.prim.hatchBorder;
    hb.head = Head(API_PrimCtrl_HatchBorderBegID, a);
    hb.hasFill = true;
    hb.fillInd = fillInd;
    hb.fillPen = fillPen;
    hb.bkgPen = bkgPen;
    out.push_back(ctrl);

    Primitive p;
    API_PrimPoly& pp = p.prim.poly;
    pp.head = Head(API_PrimPolyID, a);
    // The arrays are passed on with their unused slot 0, which the counts exclude. A triangle has
    // 5 entries (slot 0, three corners, the closing point), giving nCoords 4, and ends {0, 4} give
    // nSubPolys 1. Arcs have no such slot, so their count is the full size.
    pp.nCoords = int32_t(poly.coords.size()) - 1;
    pp.nSubPolys = int32_t(poly.ends.size()) - 1;
    pp.nArcs = int32_t(poly.arcs.size());
    pp.fill = true;
    p.coords = poly.coords;
    p.ends = poly.ends;
    p.arcs = poly.arcs;
    out.push_back(p);

    Primitive end;
    end.prim.header = Head(API_PrimCtrl_HatchBorderEndID, a);
    out.push_back(end);
}

// Turns a plain list of corners into the polygon form AddFill expects: slot 0 in front, first
// corner repeated at the end. Four corners become 6 entries with ends {0, 5}.
void AddPlanOutline(PrimitiveList& out, const PrimAttrs& a, const std::vector<API_Coord>& outline,
                    int16_t fillInd, int16_t fillPen, int16_t bkgPen)
{
    if (outline.size() < 3)
        return;
    MemoPolygon poly;
    poly.coords.push_back({0, 0});
    poly.coords.insert(poly.coords.end(), outline.begin(), outline.end());
    poly.coords.push_back(outline.front());
    poly.ends = {0, int32_t(poly.coords.size()) - 1};
    AddFill(out, a, poly, fillInd, fillPen, bkgPen);
    // The modulo joins the last corner to the first, so the outline is given without a repeated
    // corner.
    for (size_t i = 0; i < outline.size(); ++i)
        AddLine(out, a, outline[i], outline[(i + 1) % outline.size()]);
}

// Takes the points by value because it sorts and thins them. The result starts at the leftmost
// point, the lower one on a tie, and does not repeat it.
std::vector<API_Coord> ConvexOutline(std::vector<API_Coord> pts)
{
    std::sort(pts.begin(), pts.end(), [](const API_Coord& p, const API_Coord& q) {
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    // std::unique compares neighbours, so the sort must come first to bring equal points together.
    pts.erase(std::unique(pts.begin(), pts.end(),
                          [](const API_Coord& p, const API_Coord& q) {
                              return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9;
                          }),
              pts.end());
    if (pts.size() < 3)
        return {};
    // Positive when the path from o over a to b turns left, zero when it is straight: (0,0),
    // (1,0), (1,1) gives 1.
    auto cross = [](const API_Coord& o, const API_Coord& a, const API_Coord& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Andrew's monotone chain; collinear points are left out.
    std::vector<API_Coord> hull(2 * pts.size());
    // k is the number of hull entries in use. The array has twice the room of the input because
    // both passes write to it.
    size_t k = 0;
    // Lower chain, left to right: a point that makes a right turn or a straight line with its
    // neighbours is dropped. For the unit square, (0,1) goes when (1,0) arrives, leaving (0,0),
    // (1,0), (1,1).
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-12)
            --k;
        hull[k++] = pts[i];
    }
    // Upper chain, right to left, starting from the last point but one, as the last is already in
    // place. The limit t keeps this pass from removing points of the lower chain. Using i - 1 as
    // the index lets the unsigned counter stop at 0.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 1e-12)
            --k;
        hull[k++] = pts[i - 1];
    }
    // The upper chain ends on the starting point again, so that repeat is cut off. Points on one
    // line leave two entries here and give an empty outline.
    hull.resize(k - 1);
    return hull.size() >= 3 ? hull : std::vector<API_Coord>{};
}

// The pointers passed lead into the list itself, so the list must not change while the handler
// runs. Types without extra data get three nulls.
void Enumerate(const PrimitiveList& prims, ShapePrimsProc handler)
{
    for (const Primitive& p : prims) {
        const void* par1 = nullptr;
        const void* par2 = nullptr;
        const void* par3 = nullptr;
        switch (p.prim.header.typeID) {
        case API_PrimTextID:
            par1 = p.text.c_str();
            break;
        case API_PrimPLineID:
            par1 = p.coords.data();
            break;
        case API_PrimPolyID:
            par1 = p.coords.data();
            par2 = p.ends.data();
            // A polygon without arcs passes null explicitly, since data() of an empty vector need
            // not be null.
            par3 = p.arcs.empty() ? nullptr : p.arcs.data();
            break;
        default:
            break;
        }
        handler(&p.prim, par1, par2, par3);
    }
}

}  // namespace vi

// ---- Vector images --------------------------------------------------------------------------

namespace vi {

namespace {

// Drawing data: a header {uint32 'VIMG', int32 version 1, int32 item count}, then per
// item {int32 kind, int16 pen, int16 0, int32 coordinate count} and the coordinates as
// pairs of doubles, all in the host's byte order.
constexpr uint32_t kMagic = 0x474D4956;  // the bytes "VIMG" on a little-endian host
// Import accepts this exact number and no other, so a change of layout needs a new value here.
constexpr int32_t kVersion = 1;

// Zero doubles as the mark of an unknown kind, which Suits tests before comparing sizes.
size_t MinCoords(int32_t kind)
{
    switch (kind) {
    case ItemLine:
    case ItemPolyLine:
        return 2;
    case ItemPolygon:
        return 1;
    default:
        return 0;  // not a kind of item
    }
}

// The shared gate for Add and Import. A line needs exactly two points, while the other kinds have
// just a minimum.
bool Suits(const ImageItem& item)
{
    const size_t least = MinCoords(item.kind);
    if (least == 0 || item.coords.size() < least || (item.kind == ItemLine && item.coords.size() != 2))
        return false;
    for (const API_Coord& c : item.coords)
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return false;
    return true;
}

// Copies the value's bytes as they lie in memory, so the argument's type fixes the width in the
// data. The casts in Export are there for that reason, and Take must read with the same types.
template <typename T>
void Put(std::string& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Reads one value; false when the data ends first.
template <typename T>
bool Take(const char*& at, const char* end, T& v)
{
    if (size_t(end - at) < sizeof v)
        return false;
    // memcpy is used because the position in the data need not be aligned for T. When too few
    // bytes remain, neither the position nor the value is touched.
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

Transform2D Transform2D::Scaling(double sx, double sy)
{
    Transform2D t;
    t.xx = sx;
    t.yy = sy;
    return t;
}

// Returns a new point, so both results use the old x and y even when the caller assigns back to
// the same point. Scaling(2, 3) takes (1, 4) to (2, 12).
API_Coord Transform2D::Apply(const API_Coord& p) const { return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy}; }

bool VectorImage::Add(const ImageItem& item)
{
    if (!Suits(item))
        return false;
    items_.push_back(item);
    return true;
}

bool VectorImage::AddPolygon(const std::vector<API_Coord>& contour, int16_t pen)
{
    ImageItem item;
    item.kind = ItemPolygon;
    item.pen = pen;
    item.coords = contour;
    return Add(item);
}

bool VectorImage::AddLine(const API_Coord& a, const API_Coord& b, int16_t pen)
{
    ImageItem item;
    item.kind = ItemLine;
    item.pen = pen;
    item.coords = {a, b};
    return Add(item);
}

size_t VectorImage::CountOf(int32_t kind) const
{
    return size_t(std::count_if(items_.begin(), items_.end(), [kind](const ImageItem& i) { return i.kind == kind; }));
}

void VectorImage::Transform(const Transform2D& t)
{
    for (ImageItem& item : items_)
        for (API_Coord& c : item.coords)
            c = t.Apply(c);
}

// The size follows from the layout: 12 bytes of header, 12 per item and 16 per coordinate. An
// image of one line takes 12 + 12 + 32 = 56 bytes.
std::string VectorImage::Export() const
{
    std::string out;
    Put(out, kMagic);
    Put(out, kVersion);
    Put(out, int32_t(items_.size()));
    for (const ImageItem& item : items_) {
        Put(out, item.kind);
        Put(out, item.pen);
        Put(out, int16_t(0));
        Put(out, int32_t(item.coords.size()));
        for (const API_Coord& c : item.coords) {
            Put(out, c.x);
            Put(out, c.y);
        }
    }
    return out;
}

GSHandle VectorImage::ExportHandle() const
{
    const std::string bytes = Export();
    GSHandle h = BMAllocateHandle(GSSize(bytes.size()), 0, 0);
    // A handle points to the pointer to its block, so the bytes go to *h.
    if (h != nullptr)
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The old items are dropped first and the new ones gathered in a local list, which is moved in at
// the very end. An early return therefore leaves the image empty, not half filled.
bool VectorImage::Import(const char* data, size_t size)
{
    items_.clear();
    if (data == nullptr)
        return false;
    const char* at = data;
    const char* end = data + size;
    uint32_t magic = 0;
    int32_t version = 0, count = 0;
    if (!Take(at, end, magic) || magic != kMagic || !Take(at, end, version) || version != kVersion ||
        !Take(at, end, count) || count < 0)
        return false;
    // Nothing is reserved from the count in the data, so a damaged, huge count just runs into the
    // end of the data at the next item.
    std::vector<ImageItem> items;
    for (int32_t i = 0; i < count; ++i) {
        ImageItem item;
        int16_t reserved = 0;
        int32_t n = 0;
        // The coordinate count is checked against the bytes left before the resize, and by
        // division, so a large n cannot overflow. With 40 bytes left, 40 / 16 allows 2 coordinates
        // and n = 3 fails.
        if (!Take(at, end, item.kind) || !Take(at, end, item.pen) || !Take(at, end, reserved) || !Take(at, end, n) ||
            n < 0 || size_t(end - at) / (2 * sizeof(double)) < size_t(n))
            return false;
        item.coords.resize(size_t(n));
        for (API_Coord& c : item.coords) {
            // These results need no test: the check above has shown that the bytes for n
            // coordinates are there.
            Take(at, end, c.x);
            Take(at, end, c.y);
        }
        if (!Suits(item))
            return false;
        items.push_back(std::move(item));
    }
    if (at != end)
        return false;  // bytes after the last item: not data this library wrote
    items_ = std::move(items);
    return true;
}

bool VectorImage::ImportHandle(GSHandle data)
{
    if (data == nullptr) {
        items_.clear();
        return false;
    }
    return Import(*data, size_t(BMGetHandleSize(data)));
}

// Compares exactly and in drawing order, so the same items in another order are unequal. Export
// writes doubles bit for bit, which makes an image with finite coordinates equal to itself after a
// round trip through Import.
bool VectorImage::operator==(const VectorImage& o) const
{
    if (items_.size() != o.items_.size())
        return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const ImageItem& a = items_[i];
        const ImageItem& b = o.items_[i];
        if (a.kind != b.kind || a.pen != b.pen || a.coords.size() != b.coords.size())
            return false;
        for (size_t k = 0; k < a.coords.size(); ++k)
            if (a.coords[k].x != b.coords[k].x || a.coords[k].y != b.coords[k].y)
                return false;
    }
    return true;
}

}  // namespace vi
