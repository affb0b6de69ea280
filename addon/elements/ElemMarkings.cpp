/*
 * Writes shop markings onto the plates of a layer: stud edges and ids, opening texts and the ids
 * of neighbouring elements. The entry point picks the settings node, then each side run sorts the
 * planks into plate kinds, keeps the outermost plates and chooses the face that looks into the
 * layer. One run record per plate carries that face, its studs and two interval sets through the
 * three mark makers. They must run in the order studs, openings, neighbours, because each reserves
 * the spans it uses and the later ones keep clear of them. The opening collector and the text
 * placer serve these makers, while the bottom plate search only shares the outline edge helper.
 */
#include "elements/ElemMarkings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOpenings.h"
#include "elements/ElemOutline.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemRelations.h"
#include "elements/ElemUpdate.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/WallHelpers.h"

namespace {

// The cosine of one degree: a plate and an outline edge count as parallel up to that angle, in
// either direction.
constexpr double kMarkParallelCos = 0.9998476951563913;
// Shared by all interval sets here and by the overlap test, so that spans which merely touch are
// not taken as colliding.
constexpr double kMarkUsedTol = 1e-5;
// Flags of the markings made here: automatic (1), text along the line (2), no line (4), and
// what a line mark and a text-only mark start with.
constexpr int32_t kMarkAuto = 1;
// Both start values contain kMarkAuto, the bit by which MarkDeleteAuto finds the marks of an
// earlier run; 15 is 11 plus the no-line flag 4.
constexpr int32_t kMarkLineFlags = 11;
constexpr int32_t kMarkTextFlags = 15;

// The plate record of one plank of the layer during a run.
struct MarkPlate {
    // Borrowed from the layer's plank set; the records are built anew for each side and must not
    // outlive a change of the set.
    CWoxElemPlankDef* entry = nullptr;
    int kind = 0;  // 0 other, 1 horizontal plate, 2 inclined plate along an outline edge
    Box2DData box{};
    // The box widened by 0.001 on each side, so that planks which only touch pass the strict
    // overlap test.
    Box2DData grown{};
};

// The face of a plate the marks go on, and its frame: x along the plate, y across the face.
struct MarkFace {
    // Must be set before FaceX is called, which reads the layer plane's origin and axes from it.
    const CWoxElemOutline* outline = nullptr;
    CWoxPlankBody body;
    // Counts from 0 into body.faces; MarkNew adds 1 for the marking.
    int index = 0;
    double x0 = 0.0, x1 = 0.0;  // the face's extent along its x axis
    double y0 = 0.0, y1 = 0.0;  // ... across
    // The face's x axis may run against the plate's axis, so the neighbour texts need this to tell
    // which end is the begin.
    bool beginAtX0 = true;      // the plate's begin point lies at the face's x0

    double Height() const { return y1 - y0; }
    double MidY() const { return (y0 + y1) / 2; }
    // The face x of a point of the layer plane (u, v), projected onto the face.
    double FaceX(double u, double v) const
    {
        // The point is lifted into space and only its x on the face is kept, so its distance from
        // the face plane does not matter. Callers swap the results where needed, as a growing u
        // can give a falling face x.
        const Vector3D w = outline->origin + outline->xAxis * u + outline->yAxis * v;
        double fx = 0.0, fy = 0.0;
        body.faces[index].ToLocal(w, fx, fy);
        return fx;
    }
};

// The node's text size: marksize hundredths of a metre, 0.01 when 0 or absent.
double MarkSize(const XmlNode& node)
{
    const double s = XmlFindAttrNum(node, "marksize", 0.0);
    return s == 0.0 || !std::isfinite(s) ? 0.01 : s * 0.01;
}

// Only an empty, non-finite or huge value gives the fallback. Text that is no number reads as 0,
// and decimals are cut off: "2.7" gives 2. The 1e6 limit keeps the conversion to int within range.
int MarkIntAttr(const XmlNode& node, const char* name, int fallback)
{
    const std::string v = XmlFindAttr(node, name);
    if (v.empty())
        return fallback;
    const double d = std::strtod(v.c_str(), nullptr);
    return std::isfinite(d) && std::fabs(d) < 1e6 ? int(d) : fallback;
}

// Strict comparisons: boxes sharing just an edge do not overlap, which is why one side is passed
// in grown.
bool MarkBoxesOverlap(const Box2DData& a, const Box2DData& b)
{
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

Box2DData MarkGrowBox(Box2DData b, double d)
{
    b.xMin -= d;
    b.yMin -= d;
    b.xMax += d;
    b.yMax += d;
    return b;
}

// The marking with the flags, the node's mark settings applied on top.
std::unique_ptr<CWoxMcMarking> MarkNew(const std::string& text, double x1, double y1, double x2, double y2, int face,
                                       int32_t flags, const XmlNode& node)
{
    auto mark = std::make_unique<CWoxMcMarking>(GS::UniString::FromCP1252(text), x1, y1, x2, y2, 2.0, 2.0, 0.0,
                                                face + 1, 0.0);
    // The flags go in before the node's settings are read, so the settings have the last word on
    // what they write. Values that must hold regardless are set by the caller after this function
    // returns.
    mark->par[10] = flags;
    mark->ReadMarkSettings(node);
    return mark;
}

void MarkAdd(IWoxPlankHandler* plank, std::unique_ptr<CWoxMcMarking> mark)
{
    plank->GetMcList().Add(std::move(mark), 2);
}

// Deletes the plate's automatic markings, last first.
void MarkDeleteAuto(IWoxPlankHandler* plank)
{
    CWoxMcList& list = plank->GetMcList();
    // Backwards, because a removal shifts the entries behind it while those still to be visited
    // keep their index. Markings without the automatic bit stay.
    for (size_t i = list.Size(); i-- > 0;) {
        const CWoxMcBase& mc = list.At(i);
        if (mc.GetCode() == 303 && (McValueToInt(mc.par[10]) & kMarkAuto) != 0)
            list.RemoveAt(i, true);
    }
}

// The 2D segments of the outline's polygons.
std::vector<Line2D> MarkOutlineEdges(const CWoxElemOutline& outline)
{
    std::vector<Line2D> out;
    for (const PolyShape& p : outline.polys.items) {
        // The edge callback is a plain function without captures, so the result vector reaches it
        // through the user pointer.
        struct Ctx {
            std::vector<Line2D>* out;
        } ctx{&out};
        p.ForEachEdge(&ctx,
                      [](PolyEdgeContext* c) -> int {
                          // Curved edges are left out: a plate is compared with straight edges
                          // only.
                          if (c->elem.header.typeID != API_LineID)
                              return 0;
                          Line2D l;
                          // An edge from which no line can be made is dropped, so callers can rely
                          // on the unit direction.
                          if (l.SetXY(c->elem.line.begC.x, c->elem.line.begC.y, c->elem.line.endC.x,
                                      c->elem.line.endC.y))
                              static_cast<Ctx*>(c->user)->out->push_back(l);
                          return 0;
                      },
                      false);
    }
    return out;
}

// The kind of a plank entry (the plate classification).
int MarkClassifyPlate(CWoxElemPlankDef& e, const CWoxElemOutline& outline, const std::vector<Line2D>& edges)
{
    // Without a usable axis there is no direction to judge, and the entry stays kind 0. Such an
    // entry gets no marks itself but can still rule out another plate.
    if (e.line.length <= 1e-5)
        return 0;
    const double ux = e.line.UnitX(), uy = e.line.UnitY();
    // A vertical axis is a stud's, not a plate's.
    if (std::fabs(ux) < 0.001)
        return 0;
    const CWoxPlankBody body(e.plank);
    const CWoxBottomLine3D& b = body.bottomLine;
    // Finds which section dimension runs through the layer's thickness. A plate must lie flat, so
    // that dimension may not be the smaller one: 0.148 through the layer and 0.048 in its plane
    // passes, the same plank turned on edge does not. Equal dimensions pass.
    const bool heightAcross = std::fabs(b.zDir.Dot(outline.normal)) > std::fabs(b.yDir.Dot(outline.normal));
    if (heightAcross ? b.width > b.height : b.height > b.width)
        return 0;
    if (std::fabs(uy) < 0.001)
        return 1;
    // An inclined plank counts only when it follows an outline edge. The edge's line must cross
    // its footprint over nearly the whole axis: with a length of 4.0 the crossing has to begin
    // before 0.4 and end beyond 3.6.
    for (const Line2D& edge : edges) {
        const double c = edge.UnitX() * ux + edge.UnitY() * uy;
        if (std::fabs(c) < kMarkParallelCos)
            continue;
        // The edge's line moved 0.001 to its left, across the entry's footprint.
        const double nx = -edge.UnitY(), ny = edge.UnitX();
        // The line is drawn 1000 past the edge's start both ways, so the edge's own length plays
        // no part, only its direction and position.
        Point2D p{edge.P1.x + nx * 0.001 - edge.UnitX() * 1e3, edge.P1.y + ny * 0.001 - edge.UnitY() * 1e3};
        Point2D q{edge.P1.x + nx * 0.001 + edge.UnitX() * 1e3, edge.P1.y + ny * 0.001 + edge.UnitY() * 1e3};
        std::vector<Segment2D> pieces;
        e.footprint.ClipSegment(p, q, pieces, false, true, true, 1e-6);
        // Reversed limits, so the first projected point sets both; with no pieces they stay
        // reversed, hence the check for empty below.
        double lo = 1e100, hi = -1e100;
        for (const Segment2D& s : pieces)
            for (const Point2D& pt : {Point2D{s.x1, s.y1}, Point2D{s.x2, s.y2}}) {
                double foot = 0.0;
                e.line.Project(pt, false, &foot);
                lo = std::min(lo, foot);
                hi = std::max(hi, foot);
            }
        if (!pieces.empty() && lo < 0.1 * e.line.length && hi > 0.9 * e.line.length)
            return 2;
    }
    return 0;
}

// The length of the segment inside the quadrilateral.
double MarkInsideLength(const PolyShape& quad, const Line2D& line)
{
    // Also used with outline polygons, not just four-cornered ones; the pieces are summed, so a
    // line that leaves and enters again counts only its inner parts.
    std::vector<Segment2D> pieces;
    quad.ClipSegment(line.P1, line.P2, pieces, false, false, true, 1e-6);
    double sum = 0.0;
    for (const Segment2D& s : pieces)
        sum += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    return sum;
}

std::string MarkReplace(std::string text, const std::string& key, const std::string& value)
{
    // The search goes on behind the inserted value. A value that contains the key itself is
    // therefore not replaced again, which would never end.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

std::string MarkOtherElemId(const API_Guid& guid)
{
    // The host reads the element by the GUID in its header, so the rest is zeroed first. A failed
    // read gives an empty id, which the caller skips.
    API_Element elem;
    std::memset(&elem, 0, sizeof elem);
    elem.header.guid = guid;
    std::string id;
    if (ACAPI_Element_Get(&elem) == NoError)
        GetElemIdByGuid(elem, id);
    return id;
}

// Whether the span runs into a used interval by more than the tolerance.
bool MarkMeetsUsed(const IntervalSet& used, double a, double b)
{
    for (const Interval& it : used.items)
        if (it.a < b - kMarkUsedTol && it.b > a + kMarkUsedTol)
            return true;
    return false;
}

// The part of the span [a, b] inside T.
double MarkInsideFree(const IntervalSet& free, double a, double b)
{
    // Adds up all common pieces: with free spans 0 to 1 and 2 to 3, the span 0.5 to 2.5 gives 1.0.
    IntervalSet span(kMarkUsedTol);
    span.Set(a, b);
    IntervalSet out(kMarkUsedTol);
    span.IntersectInto(free, out);
    return out.TotalLength();
}

}  // namespace

// --- the three kinds of marks

namespace {

// What the mark makers share for one plate. The pointers are borrowed from the side run's locals
// and are valid only during that plate's turn.
struct MarkRun {
    CWoxElem* layer = nullptr;
    const CWoxElemOutline* outline = nullptr;
    MarkPlate* plate = nullptr;
    MarkFace* face = nullptr;
    // Sorted from left to right in the layer plane; each has a vertical axis and touches the
    // plate.
    std::vector<MarkPlate*> studs;
    // Spans already taken, in face x; it starts empty for each plate and grows with each maker.
    IntervalSet used{kMarkUsedTol};
    IntervalSet free{kMarkUsedTol};  // T, in face x
    const std::set<API_Guid>* walls = nullptr;
};

}  // namespace

// The attribute line is a bit mask (1 the first stud edge, 2 the second, 3 both). With id 0 no id
// is written, 2 writes the part after the last dash, other values the whole id. With idline 1 or 2
// the id stands on that edge, with 3 it is a text of its own beside the stud. True when a marking
// was added.
static bool MarkStuds(const XmlNode& node, MarkRun& run)
{
    const int line = MarkIntAttr(node, "line", 3);
    const int idMode = MarkIntAttr(node, "id", 0);
    const int idLine = MarkIntAttr(node, "idline", 1);
    const double h = MarkSize(node);
    MarkFace& face = *run.face;
    const PlanePolygon& poly = face.body.faces[face.index];
    IWoxPlankHandler* target = run.plate->entry->plank;
    bool added = false;
    // 2.
    std::vector<double> middles;
    // All studs are reserved, with 0.015 to spare on each side, before the first text is placed;
    // otherwise a text could land on a stud further along. A stud that later yields no line keeps
    // its reserved span.
    for (MarkPlate* s : run.studs) {
        double a = face.FaceX(s->box.xMin, s->box.yMin);
        double b = face.FaceX(s->box.xMax, s->box.yMin);
        if (a > b)
            std::swap(a, b);
        run.used.Add(a - 0.015, b + 0.015);
        middles.push_back((a + b) / 2);
    }
    // 3. to 5.
    std::vector<ElemMarkText> texts;
    std::vector<std::string> textIds;
    for (size_t i = 0; i < run.studs.size(); ++i) {
        const CWoxPlankBody stud(run.studs[i]->entry->plank);
        double c[4][4];
        bool cuts[4];
        // Each of the stud's first four faces is cut with the plate's face; the chord's two ends
        // are kept in the face's coordinates.
        for (int k = 0; k < 4; ++k)
            cuts[k] = poly.CommonChord(stud.faces[k], c[k][0], c[k][1], c[k][2], c[k][3]) == 2;
        // How far a chord leans from straight across the plate: 0 when it runs across, 1 when it
        // runs along. A chord too short to have a direction gets 2, worse than any real one.
        auto across = [&](int k) {
            const double dx = c[k][2] - c[k][0], dy = c[k][3] - c[k][1];
            const double len = std::hypot(dx, dy);
            return len < 1e-9 ? 2.0 : std::fabs(dx) / len;
        };
        auto pairCos = [&](int a, int b) {
            double best = 2.0;
            if (cuts[a])
                best = std::min(best, across(a));
            if (cuts[b])
                best = std::min(best, across(b));
            return best;
        };
        // Of the two pairs of opposite faces, the one whose chords run more squarely across the
        // plate gives the stud's edges. The pair 1 and 3 must win by more than 0.001, so near ties
        // stay with 0 and 2 and do not flip through rounding.
        int first = 0, second = 2;
        if (pairCos(1, 3) < pairCos(0, 2) - 0.001) {
            first = 1;
            second = 3;
        }
        std::vector<std::array<double, 4>> lines;
        for (int k : {first, second})
            if (cuts[k]) {
                std::array<double, 4> l = {c[k][0], c[k][1], c[k][2], c[k][3]};
                // Both lines run towards growing y, so that texts along them read the same way.
                if (l[3] < l[1]) {
                    std::swap(l[0], l[2]);
                    std::swap(l[1], l[3]);
                }
                lines.push_back(l);
            }
        if (lines.empty())
            continue;
        if (lines.size() == 2 && lines[1][0] < lines[0][0])
            std::swap(lines[0], lines[1]);
        // 4.
        std::string id;
        if (idMode != 0) {
            id = run.studs[i]->entry->plank->GetElemId();
            // "A-12-03" becomes "03"; an id without a dash stays whole.
            if (idMode == 2) {
                const size_t dash = id.rfind('-');
                if (dash != std::string::npos)
                    id = id.substr(dash + 1);
            }
        }
        // With a single line the id goes to that line, even if idline asks for the second.
        const int textLine = idLine == 2 && lines.size() == 2 ? 2 : 1;
        // 5.
        for (size_t k = 0; k < lines.size(); ++k) {
            // There are at most two lines, so the numbers 1 and 2 serve directly as the bits of
            // the mask.
            const int number = int(k) + 1;
            if ((line & number) == 0)
                continue;
            const std::string text = number == textLine && idLine != 3 ? id : std::string();
            MarkAdd(target, MarkNew(text, lines[k][0], lines[k][1], lines[k][2], lines[k][3], face.index,
                                    kMarkLineFlags, node));
            added = true;
        }
        // 6.
        if (idLine == 3 && !id.empty()) {
            if (id.size() > 15)
                id.resize(15);
            ElemMarkText t;
            // The estimated text width, 0.7 of the text size per character plus one spare: "03" at
            // 0.01 gives 3 * 0.01 * 0.7 = 0.021. The cut to 15 characters above caps this at 16
            // characters' worth.
            t.width = double(id.size() + 1) * h * 0.7;
            // Text starts are distances from the face's x0, while the used spans are in face x, so
            // x0 is taken off here and added again below. The stud's middle lies in its own
            // reserved span, so the wanted place is first moved out of it towards smaller x.
            t.start = middles[i] - face.x0;
            if (MarkMeetsUsed(run.used, middles[i], middles[i] + t.width))
                t.start = run.used.SlideToGap(middles[i], middles[i] + t.width, -1) - face.x0;
            texts.push_back(t);
            textIds.push_back(id);
        }
    }
    if (!texts.empty()) {
        // PlaceMarkTexts works from 0 to the plate's length, so it gets a shifted copy. What it
        // adds to the copy is lost, and the final spans are entered in run.used below.
        IntervalSet local(kMarkUsedTol);
        for (const Interval& it : run.used.items)
            local.Add(it.a - face.x0, it.b - face.x0);
        PlaceMarkTexts(texts, local, face.x1 - face.x0);
        for (size_t i = 0; i < texts.size(); ++i) {
            const double mid = face.x0 + texts[i].start + texts[i].width / 2;
            run.used.Add(face.x0 + texts[i].start, face.x0 + texts[i].start + texts[i].width);
            auto mark = MarkNew(textIds[i], mid, face.y0, mid, face.y1, face.index, kMarkTextFlags, node);
            // Set after MarkNew, so these two values hold whatever the node's mark settings say.
            mark->par[5] = 2;
            mark->par[6] = 2;
            MarkAdd(target, std::move(mark));
            added = true;
        }
    }
    return added;
}

static bool MarkOpenings(const XmlNode& node, MarkRun& run)
{
    MarkFace& face = *run.face;
    const CWoxElemPlankDef& e = *run.plate->entry;
    // 1.
    const std::vector<ElemMarkOpening> openings = CollectOpenings(*run.layer, *run.walls);
    // The openings are compared with the plate in the layer's x; only the found span is turned
    // into face x further down.
    const double px0 = std::min(e.line.P1.x, e.line.P2.x), px1 = std::max(e.line.P1.x, e.line.P2.x);
    const bool noLine = XmlFindAttr(node, "line") == "0";
    const double size = XmlFindAttrNum(node, "marksize", 0.0);
    IntervalSet covered(kMarkUsedTol);
    bool added = false;
    for (const ElemMarkOpening& o : openings) {
        // 2.
        const Box2DData box = o.polygon.Box();
        // An opening is cut to the plate's length, and a rest shorter than 0.1 gets no mark.
        const double a = std::max(box.xMin, px0), b = std::min(box.xMax, px1);
        if (b - a < 0.1)
            continue;
        // With 1.0 to 2.0 covered, an opening from 1.1 to 2.1 shares 0.9 of its 1.0 and is
        // skipped; one from 1.8 to 2.8 shares 0.2 and is marked.
        IntervalSet mine(kMarkUsedTol), both(kMarkUsedTol);
        mine.Set(a, b);
        mine.IntersectInto(covered, both);
        // The same opening met again (from the other face of the wall): more than half of it
        // is marked already.
        if (both.TotalLength() > (b - a) / 2)
            continue;
        // Entered before the test for free length, so an opening that gets no mark here still
        // hides its double.
        covered.Add(a, b);
        // 3.
        double x0 = face.FaceX(a, 0.0), x1 = face.FaceX(b, 0.0);
        if (x0 > x1)
            std::swap(x0, x1);
        // The opening must meet the part of the plate that is not hidden by another plate lying
        // further in.
        if (MarkInsideFree(run.free, x0, x1) < 0.001)
            continue;
        // 4.
        const std::string tmpl = XmlFindAttr(node, o.door ? "doortext" : "windowtext");
        std::string text = tmpl.empty() ? std::string("Opening [width]x[height]") : tmpl;
        text = MarkReplace(text, "[width]", WoxSettings().FormatLengthText(o.width));
        text = MarkReplace(text, "[height]", WoxSettings().FormatLengthText(o.height));
        // The id goes in last, so placeholders within an id are left as they are.
        text = MarkReplace(text, "[id]", o.id);
        // 5.
        const double width = double(text.size() + 1) * (size == 0.0 || !std::isfinite(size) ? 1.0 : size) * 0.01 * 0.7;
        const double m = (x0 + x1) / 2;
        double s = m - width / 2;
        if (MarkMeetsUsed(run.used, s, s + width)) {
            // The nearer of the two gaps wins, the left one on a tie, but only if the text stays
            // within the opening. Otherwise it keeps the centre and overlaps what is there, since
            // a text outside would seem to belong elsewhere.
            const double left = run.used.SlideToGap(s, s + width, -1);
            const double right = run.used.SlideToGap(s, s + width, 1);
            const double best = std::fabs(left + width / 2 - m) <= std::fabs(right + width / 2 - m) ? left : right;
            if (best >= x0 - 0.001 && best + width <= x1 + 0.001)
                s = best;
        }
        run.used.Add(s, s + width);
        MarkAdd(e.plank, MarkNew(text, s, face.MidY(), s + width, face.MidY(), face.index,
                                 noLine ? kMarkTextFlags : kMarkLineFlags, node));
        added = true;
    }
    return added;
}

static bool MarkNeighbours(const XmlNode& node, MarkRun& run)
{
    MarkFace& face = *run.face;
    const CWoxElemPlankDef& e = *run.plate->entry;
    // 1.
    const double h = MarkSize(node);
    std::vector<CWoxElemRelationPair> pairs;
    // Without a current operation environment there are no relations, so no text is made.
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        GetElemRelationCache(*env).FindRelations(*run.layer, pairs, true, 0.001);
    std::string beginList, endList;
    for (const CWoxElemRelationPair& p : pairs) {
        // Relation type 1 feeds the begin list and type 2 the end list; other types are left out.
        std::string* list = p.first.reltype == 1 ? &beginList : (p.first.reltype == 2 ? &endList : nullptr);
        if (list == nullptr)
            continue;
        const std::string id = MarkOtherElemId(p.first.guidother);
        if (id.empty())
            continue;
        if (!list->empty())
            *list += " ";
        *list += id;
    }
    // 2.
    const double x0 = e.line.P1.x, x1 = e.line.P2.x;
    double lx = 0.0;
    // The layer's right end; its left end is taken as x = 0 in the tests below.
    for (const PolyShape& p : run.outline->polys.items)
        lx = std::max(lx, p.Box().xMax);
    const std::string* atBegin = nullptr;  // the list of the element end the plate's begin reaches
    const std::string* atEnd = nullptr;
    // An end within 0.2 of an element end takes that end's list. With lx 6.0, a plate from 0.0 to
    // 4.0 gets only the begin list; one running from 6.0 to 0.0 has the end list at its begin.
    if (x0 < x1) {
        if (x0 < 0.2)
            atBegin = &beginList;
        if (x1 > lx - 0.2)
            atEnd = &endList;
    } else {
        if (x0 > lx - 0.2)
            atBegin = &endList;
        if (x1 < 0.2)
            atEnd = &beginList;
    }
    // The plate's begin and end in face x, walking inwards.
    const double start = face.beginAtX0 ? face.x0 : face.x1;
    const double stop = face.beginAtX0 ? face.x1 : face.x0;
    const double length = face.x1 - face.x0;
    bool added = false;
    auto place = [&](const std::string* list, const char* attr, bool fromStart) {
        if (list == nullptr || list->empty())
            return;
        const std::string tmpl = XmlFindAttr(node, attr);
        const std::string text = tmpl.empty() ? *list : MarkReplace(tmpl, "[id]", *list);
        const double w = double(text.size() + 1) * h * 0.7 * 1.2;
        // Distances from the end the text stands at, inwards.
        const double origin = fromStart ? start : stop;
        // The exact comparison is sound because start and stop are plain copies of x0 and x1.
        const double dir = origin == face.x0 ? 1.0 : -1.0;
        std::vector<Interval> from;
        for (const Interval& it : run.used.items) {
            // Used spans become distances from this plate end, so one search serves both ends.
            double a = (it.a - origin) * dir, b = (it.b - origin) * dir;
            if (a > b)
                std::swap(a, b);
            from.push_back({a, b});
        }
        // The single pass below needs ascending starts. For a text 0.1 wide, spans 0 to 0.06 and
        // 0.12 to 0.2 move it first to 0.06, then, as 0.12 is less than 0.16, to 0.2.
        std::sort(from.begin(), from.end(), [](const Interval& l, const Interval& r) { return l.a < r.a; });
        double d = 0.0;
        for (const Interval& it : from)
            if (it.a <= d + w)
                d = std::max(d, it.b);
        // A text that far in would no longer be read as belonging to the end, so it goes back to
        // 0.05 and may overlap.
        if (d > 2.0 || d > length / 2)
            d = 0.05;
        double a = origin + dir * d, b = origin + dir * (d + w);
        if (a > b)
            std::swap(a, b);
        // The text is left out when more than 0.01 of it would lie on a hidden part of the plate.
        if (MarkInsideFree(run.free, a, b) < w - 0.01)
            return;
        const double y = face.MidY() + 0.0011;
        MarkAdd(e.plank, MarkNew(text, a, y, b, y, face.index, kMarkTextFlags, node));
        run.used.Add(a, b);
        added = true;
    };
    // 3. and 4.
    place(atBegin, "begtext", true);
    place(atEnd, "endtext", false);
    return added;
}

// --- plates

void DoPlateMarkings(CWoxElem& layer, const XmlNode& side, bool bottom, std::set<IWoxPlankHandler*>& processed)
{
    // One side of the layer. The set of processed planks is shared by both sides of a pass and
    // must be empty when a pass begins.
    CWoxElemPlanks* set = layer.Planks();
    if (set == nullptr)
        return;
    // 1.
    std::set<API_Guid> walls;
    CollectLayerWalls(layer, walls);
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    const std::vector<Line2D> edges = MarkOutlineEdges(outline);
    Box2DData outlineBox{1e100, 1e100, -1e100, -1e100};
    for (const PolyShape& p : outline.polys.items) {
        outlineBox.xMin = std::min(outlineBox.xMin, p.Box().xMin);
        outlineBox.yMin = std::min(outlineBox.yMin, p.Box().yMin);
        outlineBox.xMax = std::max(outlineBox.xMax, p.Box().xMax);
        outlineBox.yMax = std::max(outlineBox.yMax, p.Box().yMax);
    }
    // 2.
    std::vector<MarkPlate> records;
    // The stud lists hold pointers into this vector, so it has to be complete before the plates
    // are examined.
    for (const auto& e : set->Entries()) {
        if (e->plank == nullptr || e->IsMarkedForDeletion() || !e->footprint.HasSize())
            continue;
        MarkPlate r;
        r.entry = e.get();
        r.kind = MarkClassifyPlate(*e, outline, edges);
        r.box = e->GetBox();
        r.grown = MarkGrowBox(r.box, 0.001);
        records.push_back(r);
    }
    const double sign = bottom ? 1.0 : -1.0;
    // 3.
    for (MarkPlate& f : records) {
        if (f.kind == 0)
            continue;
        CWoxElemPlankDef& fe = *f.entry;
        // 2. The outer edge and the strip beyond it.
        const double nx = -fe.line.UnitY(), ny = fe.line.UnitX();  // left of the axis
        double best = 1e100;
        Point2D p0 = fe.line.P1, p1 = fe.line.P2;
        {
            // The footprint's extreme across the axis on the outer side (o, the unit normal of
            // the axis pointing down for a bottom plate, up for a top one).
            const bool leftIsUp = ny > 0;
            // The plate's axis may run either way, so the outer side is derived from it. For a
            // bottom plate running to the right, left is up, so outwards is the right-hand side,
            // which is down.
            const bool outwardIsRight = bottom ? leftIsUp : !leftIsUp;
            const double ox = outwardIsRight ? -nx : nx, oy = outwardIsRight ? -ny : ny;
            Box2DData across{};
            fe.footprint.GetExtentAlongLine(fe.line.P1, fe.line.P2, across, true);
            // The extent's x is the signed distance, negative on the axis' left.
            const double far = outwardIsRight ? across.xMax : -across.xMin;
            best = far;
            p0 = {fe.line.P1.x + ox * best, fe.line.P1.y + oy * best};
            p1 = {fe.line.P2.x + ox * best, fe.line.P2.y + oy * best};
        }
        // The strip reaches from the plate's outer edge to 1.0 beyond the outline, so it takes in
        // whatever lies further out.
        const double d = bottom ? outlineBox.yMin - 1.0 : outlineBox.yMax + 1.0;
        PolyShape strip;
        strip.AddVertex(p0.x, p0.y);
        strip.AddVertex(p1.x, p1.y);
        strip.AddVertex(p1.x, d);
        strip.AddVertex(p0.x, d);
        strip.CloseContour();
        const bool haveStrip = strip.Finish();
        // 3.
        if (processed.insert(fe.plank).second)
            MarkDeleteAuto(fe.plank);
        // 4.
        IntervalSet t(kMarkUsedTol);
        // Starts as the plate's whole length in the layer's x; plates lying further in are cut out
        // of it.
        t.Set(f.box.xMin, f.box.xMax);
        std::vector<MarkPlate*> studs;
        bool outer = true;
        // 5.
        for (MarkPlate& j : records) {
            if (&j == &f)
                continue;
            const CWoxElemPlankDef& je = *j.entry;
            // A plank whose axis lies outside the outline plays no part.
            double inside = 0.0;
            for (const PolyShape& p : outline.polys.items)
                inside += MarkInsideLength(p, je.line);
            if (inside <= 0.001)
                continue;
            if (MarkBoxesOverlap(j.grown, f.box)) {
                // Of two plates lying on each other, the inner one takes the marks where it covers
                // the outer one, and the outer one keeps the rest. Neither rules the other out,
                // hence the continue.
                if (f.kind == 1 && j.kind == 1) {
                    Box2DData l = j.grown;
                    l.xMin = std::max(l.xMin, f.box.xMin);
                    l.xMax = std::min(l.xMax, f.box.xMax);
                    // The box is grown by 0.001, so a plate of equal height passes as well; butted
                    // end to end it costs only the 0.001 by which the boxes overlap.
                    const bool inward = bottom ? l.yMax > f.box.yMax + 0.0005 : l.yMin < f.box.yMin - 0.0005;
                    if (inward) {
                        IntervalSet cut(kMarkUsedTol);
                        cut.Set(l.xMin, l.xMax);
                        t.Subtract(cut);
                    }
                    continue;
                }
                if (f.kind == 1) {
                    // Another plank touching from the outer side, judged by the middles of the
                    // boxes, means this plate is not the outermost.
                    const double jm = (j.box.yMin + j.box.yMax) / 2, fm = (f.box.yMin + f.box.yMax) / 2;
                    if (bottom ? jm < fm : jm > fm)
                        outer = false;
                }
                // Only planks with a vertical axis are marked as studs; braces touching the plate
                // are not.
                if (std::fabs(je.line.UnitX()) < 2e-5)
                    studs.push_back(&j);
            } else if (haveStrip && MarkInsideLength(strip, je.line) > 0.001) {
                outer = false;
            }
        }
        // 6.
        if (!outer || t.Empty())
            continue;
        std::sort(studs.begin(), studs.end(),
                  [](const MarkPlate* a, const MarkPlate* b) { return a->box.xMin < b->box.xMin; });
        MarkFace face;
        face.outline = &outline;
        face.body.SetPlank(fe.plank);
        // 7.
        double bestDot = -1e100;
        // The face whose normal points most into the layer: upwards for a bottom plate, downwards
        // for a top plate. That is the face the studs stand on.
        for (int i = 0; i < 6; ++i) {
            const double dot = PlaneNormal(face.body.faces[i].plane).Dot(outline.yAxis) * sign;
            if (dot > bestDot) {
                bestDot = dot;
                face.index = i;
            }
        }
        const Box2DData fb = face.body.faces[face.index].Box();
        face.x0 = fb.xMin;
        face.x1 = fb.xMax;
        face.y0 = fb.yMin;
        face.y1 = fb.yMax;
        face.beginAtX0 = face.FaceX(fe.line.P1.x, fe.line.P1.y) <= face.FaceX(fe.line.P2.x, fe.line.P2.y);
        MarkRun run;
        run.layer = &layer;
        run.outline = &outline;
        run.plate = &f;
        run.face = &face;
        run.studs = studs;
        run.walls = &walls;
        for (const Interval& it : t.items) {
            // The free spans change from the layer's x to face x, where the direction may be
            // reversed.
            double a = face.FaceX(it.a, f.box.yMin), b = face.FaceX(it.b, f.box.yMin);
            if (a > b)
                std::swap(a, b);
            run.free.Add(a, b);
        }
        // 8.
        bool added = false;
        const XmlNode stud = XmlFindPath(side, "stud");
        if (!stud.IsEmpty())
            added = MarkStuds(stud, run) || added;
        const XmlNode opening = XmlFindPath(side, "opening");
        if (!opening.IsEmpty())
            added = MarkOpenings(opening, run) || added;
        const XmlNode neighbour = XmlFindPath(side, "neighbour");
        if (!neighbour.IsEmpty())
            added = MarkNeighbours(neighbour, run) || added;
        if (added) {
            const std::string cnc = XmlFindAttr(side, "setcnc");
            // A missing setcnc counts as "1"; present with another value, it leaves the plank's
            // property alone.
            if (side.Raw().attribute("setcnc").empty() || cnc == "1")
                fe.plank->SetNumProp(4, 1.0);
        }
    }
}

// Without a ref the node itself holds the settings; with one, the preset replaces it entirely and
// the node's own children are not read.
void DoLayerMarkings(CWoxElem& layer, const XmlNode& markings)
{
    // 1.
    XmlNode node = markings;
    const std::string ref = XmlFindAttr(markings, "ref");
    if (!markings.IsEmpty() && markings.Raw().attribute("ref")) {
        const std::string path = "elem/settings/presettings/markings[@id='" + ref + "']";
        // An id the path grammar cannot carry names no preset.
        if (!XmlIsSafePathValue(ref.c_str()))
            ThrowXmlException(markings, "Path %s is missing.", path.c_str());
        node = XmlGetPath(GetElemDoc().Tree(), path.c_str());
    }
    const XmlNode bottom = XmlFindPath(node, "bottomwood");
    const XmlNode top = XmlFindPath(node, "topwood");
    // 2. and 3.
    for (int pass = 1; pass <= 5; ++pass) {
        std::set<IWoxPlankHandler*> processed;
        if (!bottom.IsEmpty())
            DoPlateMarkings(layer, bottom, true, processed);
        if (!top.IsEmpty())
            DoPlateMarkings(layer, top, false, processed);
        if (pass == 5 || layer.Planks() == nullptr || !layer.Planks()->Save(false))
            break;
    }
}

// --- openings

std::vector<ElemMarkOpening> CollectOpenings(CWoxElem& layer, const std::set<API_Guid>& walls)
{
    // Entries that cannot be read or are not walls are passed over, as are openings that give no
    // polygon of any size in the layer's outline.
    std::vector<ElemMarkOpening> out;
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    for (const API_Guid& guid : walls) {
        API_Element wall;
        std::memset(&wall, 0, sizeof wall);
        wall.header.guid = guid;
        if (ACAPI_Element_Get(&wall) != NoError || wall.header.typeID != API_WallID)
            continue;
        for (API_ElemTypeID kind : {API_WindowID, API_DoorID}) {
            WallOpeningList list;
            list.LoadFromWall(wall.wall, kind);
            for (size_t i = 0; i < list.Count(); ++i) {
                API_Element opening;
                if (list.GetElem(i, opening) != NoError)
                    continue;
                ElemMarkOpening o;
                if (!MakeOpeningPoly(outline, wall, opening, o.polygon) || !o.polygon.HasSize())
                    continue;
                o.door = opening.header.typeID == API_DoorID;
                // The window and door data share storage in the element, so the member read must
                // match the type.
                const API_OpeningBaseType& base = o.door ? opening.door.openingBase : opening.window.openingBase;
                o.width = base.width;
                o.height = base.height;
                GetElemIdByGuid(opening, o.id);
                o.position = o.polygon.Box().xMin;
                out.push_back(std::move(o));
            }
        }
    }
    // From left to right. The order decides which of two doubled openings MarkOpenings keeps, and
    // the stable sort leaves equal positions in the order of collection.
    std::stable_sort(out.begin(), out.end(),
                     [](const ElemMarkOpening& a, const ElemMarkOpening& b) { return a.position < b.position; });
    return out;
}

// --- texts

void PlaceMarkTexts(std::vector<ElemMarkText>& texts, IntervalSet& used, double length)
{
    // Starts and used spans are distances from the plate's beginning. The used set is not changed
    // until the end; until then the texts are kept apart by prevEnd and nextStart alone.
    if (texts.empty())
        return;
    // Left to right: each text at its wanted place or the first free one after the previous
    // text's end (the used intervals passed by).
    std::vector<size_t> order(texts.size());
    // Sorted through indices, so the caller's texts keep their places and still match its list of
    // ids.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return texts[a].start < texts[b].start; });
    double prevEnd = -1e100;
    for (size_t k : order) {
        ElemMarkText& t = texts[k];
        // Two texts 0.1 wide, wanted at 0.5 and 0.55, end up at 0.5 and 0.6; the second is flagged
        // as moved.
        double s = std::max(t.start, std::max(prevEnd, -0.001));
        if (MarkMeetsUsed(used, s, s + t.width))
            s = used.SlideToGap(s, s + t.width, 1);
        s = std::max(s, prevEnd);
        t.moved = t.moved || std::fabs(s - t.start) > 0.001;
        t.start = s;
        prevEnd = s + t.width;
    }
    // Right to left: texts beyond the plate's end pushed back, each to end where the next
    // one starts at the latest (free places first, then over used intervals).
    double nextStart = length;
    for (size_t n = order.size(); n-- > 0;) {
        ElemMarkText& t = texts[order[n]];
        // Once a text fits, the ones before it fit as well, since the first pass left them in
        // order without overlap.
        if (t.start + t.width <= nextStart + 0.001)
            break;
        // On a length of 1.0, texts 0.2 wide at 0.7 and 0.9 move to 0.6 and 0.8 when nothing is in
        // the way.
        double s = nextStart - t.width;
        if (MarkMeetsUsed(used, s, s + t.width)) {
            const double slid = used.SlideToGap(s, s + t.width, -1);
            // A gap before the plate's beginning is refused, and the text then stays over the used
            // span.
            if (slid >= -0.001)
                s = slid;
        }
        // When the texts together are longer than the plate, they pile up at its beginning rather
        // than leave it.
        t.start = std::max(s, -0.001);
        t.moved = true;
        nextStart = t.start;
    }
    for (const ElemMarkText& t : texts)
        used.Add(t.start, t.start + t.width);
}

// --- bottom plates

bool FindBottomPlates(CWoxElem& layer, std::vector<CWoxElemPlankDef*>& plates)
{
    // The result is emptied first, so a false return comes with an empty list. The pointers belong
    // to the layer's plank set.
    plates.clear();
    CWoxElemPlanks* set = layer.Planks();
    if (set == nullptr)
        return false;
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    std::vector<Line2D> bottoms;
    for (const PolyShape& p : outline.polys.items) {
        const double low = p.Box().yMin;
        // An outline with a single polygon, so that each polygon is measured against its own
        // lowest y and parts at different heights get their own bottom edges.
        CWoxElemOutline part;
        part.polys.items.push_back(p);
        for (const Line2D& edge : MarkOutlineEdges(part)) {
            // Both ends must lie at the lowest y; a sloping edge that only starts there is no
            // bottom edge.
            if (std::fabs(edge.P1.y - low) > 0.001 || std::fabs(edge.P2.y - low) > 0.001)
                continue;
            Line2D l;
            if (edge.P1.x <= edge.P2.x ? l.Set(edge.P1, edge.P2) : l.Set(edge.P2, edge.P1))
                bottoms.push_back(l);
        }
    }
    for (const auto& e : set->Entries()) {
        if (e->plank == nullptr || e->IsMarkedForDeletion() || !e->IsOwn() || e->line.length <= 1e-5)
            continue;
        if (std::fabs(e->line.UnitY()) > 0.0005)
            continue;
        for (const Line2D& b : bottoms) {
            // Raised by 0.001 so that the line runs through a plank standing on the edge instead
            // of along its border.
            Point2D p{b.P1.x, b.P1.y + 0.001}, q{b.P2.x, b.P2.y + 0.001};
            std::vector<Segment2D> pieces;
            e->footprint.ClipSegment(p, q, pieces, false, true, true, 1e-6);
            double inside = 0.0;
            for (const Segment2D& s : pieces)
                inside += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
            // More than a tenth of the edge must be covered: on an edge of 5.0, a plank needs over
            // 0.5.
            if (inside > 0.1 * b.length) {
                plates.push_back(e.get());
                // One matching edge is enough; going on could list the same plank twice.
                break;
            }
        }
    }
    return !plates.empty();
}
