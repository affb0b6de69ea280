/*
 * Compares, merges, clips, moves and mirrors drillings, markings, reinforcements, saw cuts and
 * balk narrowings, working directly on the numbers in par. Compare answers 0 for unrelated
 * machinings, 2 when this one already covers the other, and 1 for what lies between; Merge relies
 * on that answer and changes this machining so that it stands for both. When a list is saved,
 * merging comes first, then ClipToPlank trims each machining to the piece or returns false to have
 * it removed. Markings also need the groove outlines that the save has put into the clip data by
 * then. The mirror methods must keep positions, sides and angles consistent with each other.
 */
#include "machining/McSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace {

// An interval along the piece given by its centre and length.
struct Span {
    double a, b;
};
// Centre 3 and length 2 give the span from 2 to 4. The callers turn a span back into centre (a +
// b) / 2 and length b - a.
Span SpanOf(double centre, double length) { return {centre - length / 2.0, centre + length / 2.0}; }
// Any gap between the two spans is covered as well, so callers first make sure that the machinings
// belong together.
Span Union(const Span& s, const Span& t) { return {std::min(s.a, t.a), std::max(s.b, t.b)}; }

// The span cut to [0, L]; false when it does not reach 0.001 into the piece.
bool ClampToLength(Span& s, double L)
{
    // With L = 5 a span from 4.9995 to 6 is refused, since only 0.0005 of it lies on the piece. A
    // refused span is left unchanged.
    if (s.b - 0.001 < 0.0 || L < s.a + 0.001)
        return false;
    s.a = std::max(s.a, 0.0);
    s.b = std::min(s.b, L);
    return true;
}

// The rectangle of a machining centred at (x, y) with the size w by h.
Box2DData RectAround(double x, double y, double w, double h)
{
    // Lower corner first, then upper corner; x and y are the centre, not a corner.
    return {x - w / 2.0, y - h / 2.0, x + w / 2.0, y + h / 2.0};
}

double SurfaceLengthOf(const CWoxPlankBody& body) { return body.bottomLine.length; }
double SurfaceWidthOf(const CWoxPlankBody& body) { return body.bottomLine.width; }

// A machining at the point (par1, par2) on the side held in par[sideIndex], mirrored across
// the piece of width w.
void MirrorPointAcross(CWoxMcBase& m, int sideIndex, double w)
{
    // The width runs along par2 on sides 1 and 3 but along par1 on the end faces 5 and 6. On sides
    // 2 and 4 the point keeps its numbers and the machining changes to the opposite side instead.
    switch (m.GetSide()) {
    case 1:
    case 3:
        m.par[2] = w - m.par[2];
        break;
    case 5:
    case 6:
        m.par[1] = w - m.par[1];
        break;
    default:
        m.par[sideIndex] = mc::SwapSide24(m.par[sideIndex]);
        break;
    }
}

}  // namespace

// ---- 302, drilling ----------------------------------------------------------------------

int32_t CWoxMcDrill::GetSide() const { return McValueToInt(par[5]); }
double CWoxMcDrill::GetPos() const { return mc::PosOnSide(GetSide(), par[1]); }

int32_t CWoxMcDrill::Compare(const CWoxMcBase& other) const
{
    // Only holes on the same side with centres within 5e-4 in both directions are related at all;
    // overlapping holes with different centres stay separate.
    if (other.GetCode() != GetCode() || McValueToInt(other.par[5]) != GetSide() ||
        !mc::Within(par[1], other.par[1], 5e-4) || !mc::Within(par[2], other.par[2], 5e-4))
        return 0;
    // A wider hole is never covered, whatever its depth.
    if (other.par[3] >= par[3] + 1e-4)
        return 1;
    // A through drill (depth 0) reaches deeper than any other.
    const double depth = par[4] == 0.0 ? 100.0 : par[4];
    // Both depths get the same replacement for 0. A through hole against one 0.05 deep compares
    // 0.05 with 100 and gives 2; the other way round gives 1. Two through holes give 2.
    const double otherDepth = other.par[4] == 0.0 ? 100.0 : other.par[4];
    return otherDepth < depth + 1e-4 ? 2 : 1;
}

// A hole is never trimmed, only kept or dropped. It stays while its surrounding square reaches at
// least 5e-4 onto the face: with radius 0.005 a centre at -0.004 is kept and one at -0.006 is
// dropped.
bool CWoxMcDrill::ClipToPlank(const CWoxPlankBody& body, McClipData&)
{
    const int32_t side = GetSide();
    // The side indexes body.faces below, so anything outside 1 to 6 has to leave here.
    if (side < 1 || side > 6)
        return false;
    const PlanePolygon& face = body.faces[side - 1];
    const double r = par[3] / 2.0;
    return par[1] + r - 5e-4 >= 0.0 && par[1] - r + 5e-4 <= face.width && par[2] + r - 5e-4 >= 0.0 &&
           par[2] - r + 5e-4 <= face.height;
}

// Nothing in par changes: a hole is absorbed only when this one is already as wide and as deep,
// within the tolerance.
bool CWoxMcDrill::Merge(const CWoxMcBase& other) { return Compare(other) == 2; }

void CWoxMcDrill::Move(double dx, double dy) { mc::MoveOnFace(*this, dx, dy, false); }

// Turning the piece end for end flips the length and the width together, hence the call to
// MirrorAcross. On a piece 4 long and 0.2 wide, a hole on side 1 at (1, 0.05) goes to (3, 0.15).
// Holes in an end face change ends and have par1 mirrored across the width.
void CWoxMcDrill::MirrorLength(const CWoxPlankBody& body)
{
    const int32_t side = GetSide();
    if (side >= 1 && side <= 4)
        par[1] = SurfaceLengthOf(body) - par[1];
    par[5] = mc::SwapSide56(par[5]);
    MirrorAcross(body);
}

void CWoxMcDrill::MirrorAcross(const CWoxPlankBody& body) { MirrorPointAcross(*this, 5, SurfaceWidthOf(body)); }

// The result tells which end the plane belongs to, -1 for side 5 and 1 for side 6. For the other
// sides it is 0 and plane is left untouched, so check the result before using it.
int32_t CWoxMcDrill::GetEndFacePlane(const CWoxPlankBody& body, PlaneEq& plane) const
{
    const int32_t side = GetSide();
    if (side != 5 && side != 6)
        return 0;
    plane = body.faces[side - 1].plane;
    plane.d += par[4];  // the drill's depth into the piece
    return side == 5 ? -1 : 1;
}

// ---- 303, marking -----------------------------------------------------------------------

CWoxMcMarking::CWoxMcMarking(const GS::UniString& text_, double x1, double y1, double x2, double y2, double textX,
                             double textY, double fontSize, int32_t face, double textAngle)
{
    par[0] = 303;
    // The order here is the stored layout, par1 to par9. The flags in par10 are not set by this
    // constructor.
    const double values[9] = {x1, y1, x2, y2, textX, textY, fontSize, double(face), textAngle};
    for (int i = 0; i < 9; ++i)
        par[i + 1] = values[i];
    text = text_;
}

bool CWoxMcMarking::ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize])
{
    // par10 holds the flags of a marking; passing its index makes the edit change only the bits
    // its mask entry names and keep the others.
    return mc::ApplyEditKeepingBits(*this, edited, mask, 10);
}

bool CWoxMcReinforce::ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize])
{
    // The flags of a reinforcement are in par11, so the index differs from that of the marking.
    return mc::ApplyEditKeepingBits(*this, edited, mask, 11);
}

int32_t CWoxMcMarking::GetSide() const { return McValueToInt(par[8]); }
// The smaller end is taken because a line may still run backwards: the list is sorted on saving
// before ClipToPlank turns such lines round.
double CWoxMcMarking::GetPos() const { return mc::PosOnSide(GetSide(), std::min(par[1], par[3])); }

int32_t CWoxMcMarking::Compare(const CWoxMcBase& other) const
{
    // 1. The same kind on the same side, the lines parallel or opposite.
    if (other.GetCode() != GetCode() || McValueToInt(other.par[8]) != GetSide())
        return 0;
    // Unit vectors make the 0.01 tolerance one of direction alone, independent of how long the two
    // lines are.
    double ux, uy, vx, vy;
    Normalize2D(par[3] - par[1], par[4] - par[2], ux, uy);
    Normalize2D(other.par[3] - other.par[1], other.par[4] - other.par[2], vx, vy);
    if (CompareDir2D(ux, uy, vx, vy, 0.01) == 0)
        return 0;
    // 2. The other starts on this line.
    Line2D line;
    line.SetXY(par[1], par[2], par[3], par[4]);
    const Point2D start{other.par[1], other.par[2]}, end{other.par[3], other.par[4]};
    if (std::fabs(line.Project(start, false, nullptr)) > 5e-4)
        return 0;
    // 3. to 6. How the other's stretch of the line lies against this one's.
    double lo = 0.0, hi = 0.0;
    // Positions are measured along this line from its start. An opposite line gives them in
    // falling order, which the swap puts right.
    line.Project(start, false, &lo);
    line.Project(end, false, &hi);
    if (lo > hi)
        std::swap(lo, hi);
    if (hi < -1e-4 || lo > line.length + 1e-4)
        return 0;
    if (lo > -1e-4 && hi < line.length + 1e-4)
        return text == other.text ? 2 : 1;
    return 1;
}

namespace {

// Clips the segment to the rectangle [x0, x1] by [y0, y1] grown by the tolerance; false
// when nothing of it is inside.
bool ClipSegmentToRect(Point2D& p, Point2D& q, double x0, double y0, double x1, double y1, double tol)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    double t0 = 0.0, t1 = 1.0;
    // Each row is one edge as step and room: the point at fraction t is inside when t * step <=
    // room. From x = -1 to 3 against 0 to 2 without tolerance, the left edge gives t0 = 0.25 and
    // the right edge t1 = 0.75, so x runs from 0 to 2.
    const double edges[4][2] = {{-dx, p.x - (x0 - tol)}, {dx, (x1 + tol) - p.x},
                                {-dy, p.y - (y0 - tol)}, {dy, (y1 + tol) - p.y}};
    for (const auto& e : edges) {
        const double step = e[0], room = e[1];
        // The segment runs parallel to this edge, or is a single point, so the edge either
        // excludes it entirely or does not limit it. This also avoids dividing by zero.
        if (step == 0.0) {
            if (room < 0.0)
                return false;
            continue;
        }
        const double t = room / step;
        // A negative step means the segment enters across this edge, which raises the start; a
        // positive one means it leaves, which lowers the end.
        if (step < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are computed from the old p before either is overwritten.
    const Point2D a{p.x + t0 * dx, p.y + t0 * dy}, b{p.x + t1 * dx, p.y + t1 * dy};
    p = a;
    q = b;
    return true;
}

}  // namespace

bool CWoxMcMarking::ClipToPlank(const CWoxPlankBody& body, McClipData& clip)
{
    // 1. A line drawn backwards is turned round; par9 follows the line's direction.
    if (par[3] < par[1] - 5e-4 || (mc::Within(par[1], par[3], 5e-4) && par[4] < par[2] - 5e-4)) {
        // After this the line runs towards larger par1, or towards larger par2 when both ends
        // share par1.
        std::swap(par[1], par[3]);
        std::swap(par[2], par[4]);
        par[9] = -par[9];
    }
    // 2. The line on its face.
    const int32_t side = GetSide();
    // Sides 2 and 4 are as wide as the piece is high.
    const double across = side == 2 || side == 4 ? body.bottomLine.height : body.bottomLine.width;
    Point2D p{par[1], par[2]}, q{par[3], par[4]};
    if (!ClipSegmentToRect(p, q, 0.0, 0.0, SurfaceLengthOf(body), across, 1e-4))
        return false;
    // The part on the face itself; a line lying along the face's edge within the tolerance
    // stays where it is.
    Point2D a = p, b = q;
    // The second clip has no tolerance. A line along the edge at par2 = -0.00005 passes the first
    // clip but fails this one, and so keeps its coordinates.
    if (ClipSegmentToRect(a, b, 0.0, 0.0, SurfaceLengthOf(body), across, 0.0)) {
        p = a;
        q = b;
    }
    par[1] = p.x;
    par[2] = p.y;
    par[3] = q.x;
    par[4] = q.y;
    // 3. A marking inside a groove of its face is cut away with the groove.
    if (side >= 1 && side <= 6 && size_t(side - 1) < clip.lists.size()) {
        const double length = std::hypot(q.x - p.x, q.y - p.y);
        for (const PolyShape& outline : clip.lists[side - 1].items) {
            // A marking too short to measure along (a text at a point) is inside when its
            // point is; any other is inside when it runs within the outline to its end.
            if (length < 0.001) {
                if (outline.ContainsPoint(p.x, p.y, true))
                    return false;
                continue;
            }
            double inside = 0.0;
            outline.SegmentInsideLength(0.0, p, q, false, nullptr, &inside);
            if (length < inside + 0.001)
                return false;
        }
    }
    return true;
}

// Unlike a drilling, a marking also merges on a partial overlap, since its line can grow and its
// text can take in the other.
bool CWoxMcMarking::Merge(const CWoxMcBase& other)
{
    if (Compare(other) == 0)
        return false;
    const bool sameEnds = mc::Within(par[1], other.par[1], 0.001) && mc::Within(par[2], other.par[2], 0.001) &&
                          mc::Within(par[3], other.par[3], 0.001) && mc::Within(par[4], other.par[4], 0.001);
    // Two texts on one line stay on their line; otherwise the lines become one.
    if (text == other.text || !sameEnds) {
        Line2D mine, theirs;
        mine.SetXY(par[1], par[2], par[3], par[4]);
        theirs.SetXY(other.par[1], other.par[2], other.par[3], other.par[4]);
        // When the lines cannot be joined this returns before par or text has been touched.
        if (!mine.CollinearOverlap(theirs, 1e-5, nullptr, false))
            return false;
        par[1] = mine.P1.x;
        par[2] = mine.P1.y;
        par[3] = mine.P2.x;
        par[4] = mine.P2.y;
    }
    // An empty text on either side leaves the other alone, without a separating space.
    if (text.IsEmpty())
        text = other.text;
    else if (!other.text.IsEmpty())
        text = text + GS::UniString(u" ") + other.text;
    return true;
}

void CWoxMcMarking::Move(double dx, double dy) { mc::MoveOnFace(*this, dx, dy, true); }

void CWoxMcMarking::MirrorLength(const CWoxPlankBody& body)
{
    const int32_t side = GetSide();
    if (side == 1 || side == 3) {
        par[2] = SurfaceWidthOf(body) - par[2];
        par[4] = SurfaceWidthOf(body) - par[4];
        par[9] = -par[9];
        par[6] = mc::SwapPos13(par[6]);
    }
    par[8] = mc::SwapSide24(par[8]);
    if (side >= 1 && side <= 4) {
        par[1] = SurfaceLengthOf(body) - par[1];
        par[3] = SurfaceLengthOf(body) - par[3];
        par[9] = -par[9];
        par[5] = mc::SwapPos13(par[5]);
    }
}

// Only the width flips here, so par9 changes sign once on sides 1 and 3.
void CWoxMcMarking::MirrorAcross(const CWoxPlankBody& body)
{
    const int32_t side = GetSide();
    if (side == 1 || side == 3) {
        par[2] = SurfaceWidthOf(body) - par[2];
        par[4] = SurfaceWidthOf(body) - par[4];
        par[9] = -par[9];
    }
    par[8] = mc::SwapSide24(par[8]);
}

// Attributes that are absent leave the marking's present values alone. par5 and par6 are cut to
// whole numbers, as codes rather than coordinates.
void CWoxMcMarking::ReadMarkSettings(const XmlNode& node)
{
    const std::string x = XmlFindAttr(node, "markxpos"), y = XmlFindAttr(node, "markypos");
    if (!x.empty())
        par[5] = McValueToInt(std::strtod(x.c_str(), nullptr));
    if (!y.empty())
        par[6] = McValueToInt(std::strtod(y.c_str(), nullptr));
    par[7] = XmlFindAttrNum(node, "marksize", par[7]);
    const std::string dir = XmlFindAttr(node, "marktextdir");
    if (!dir.empty()) {
        const int32_t flags = McValueToInt(par[10]);
        // Only the bit worth 2 changes: flags 5 become 7 for a direction of 1, and 7 goes back to
        // 5 for any other number.
        par[10] = McValueToInt(std::strtod(dir.c_str(), nullptr)) == 1 ? flags | 2 : flags & ~2;
    }
}

// ---- 304, reinforcement -------------------------------------------------------------------

int32_t CWoxMcReinforce::GetSide() const { return McValueToInt(par[6]); }
double CWoxMcReinforce::GetPos() const { return mc::PosOnSide(GetSide(), par[1]); }

int32_t CWoxMcReinforce::Compare(const CWoxMcBase& other) const
{
    if (other.GetCode() != GetCode() || McValueToInt(other.par[6]) != GetSide())
        return 0;
    // par1 and par2 are the centre of the rectangle, par3 its length and par4 its size across.
    return Box2DRelation(RectAround(par[1], par[2], par[3], par[4]),
                         RectAround(other.par[1], other.par[2], other.par[3], other.par[4]), 1e-5);
}

bool CWoxMcReinforce::ClipToPlank(const CWoxPlankBody& body, McClipData&)
{
    // The clip below works along the length of the piece, so reinforcements on the end faces are
    // kept as they are.
    const int32_t side = GetSide();
    if (side == 5 || side == 6)
        return true;
    // On a piece 4 long, centre 3.5 and length 2 span 2.5 to 4.5, are cut to 2.5 to 4, and become
    // centre 3.25 and length 1.5.
    Span s = SpanOf(par[1], par[3]);
    if (!ClampToLength(s, SurfaceLengthOf(body)))
        return false;
    par[3] = s.b - s.a;
    par[1] = (s.a + s.b) / 2.0;
    return true;
}

bool CWoxMcReinforce::Merge(const CWoxMcBase& other)
{
    switch (Compare(other)) {
    case 2:
        return true;
    case 1: {
        // Only the extent along the piece grows; par2 and par4 keep this machining's values.
        const Span s = Union(SpanOf(par[1], par[3]), SpanOf(other.par[1], other.par[3]));
        par[1] = (s.a + s.b) / 2.0;
        par[3] = s.b - s.a;
        return true;
    }
    default:
        return false;
    }
}

void CWoxMcReinforce::Move(double dx, double dy) { mc::MoveOnFace(*this, dx, dy, false); }

// The same end for end turn as for a drilling, but complete in itself: calling MirrorAcross
// afterwards would turn the width back.
void CWoxMcReinforce::MirrorLength(const CWoxPlankBody& body)
{
    switch (GetSide()) {
    case 1:
    case 3:
        par[1] = SurfaceLengthOf(body) - par[1];
        par[2] = SurfaceWidthOf(body) - par[2];
        break;
    case 2:
    case 4:
        par[6] = mc::SwapSide24(par[6]);
        par[1] = SurfaceLengthOf(body) - par[1];
        break;
    case 5:
    case 6:
        par[6] = mc::SwapSide56(par[6]);
        par[1] = SurfaceWidthOf(body) - par[1];
        break;
    default:
        break;
    }
}

void CWoxMcReinforce::MirrorAcross(const CWoxPlankBody& body) { MirrorPointAcross(*this, 6, SurfaceWidthOf(body)); }

void CWoxMcReinforce::PlaceSupportPlank(const CWoxPlankBody& body, int32_t face, CWoxPlankHandlerPlank& plank) const
{
    // face counts from 0 here, unlike the side in par6. A negative number becomes huge as size_t,
    // so it falls back to face 0 like any other index out of range.
    const PlanePolygon& f = body.faces[size_t(face) < 6 ? face : 0];
    const Vector3D x = f.XDir(), y = f.YDir(), n = PlaneNormal(f.plane);
    // 1. A reinforcement of no width runs the whole length, centred.
    const double length = body.bottomLine.length;
    const bool full = par[3] < 5e-4;
    const double len = full ? length : par[3];
    const double middle = full ? length / 2.0 : par[1];
    // 2.
    Vector3D start;
    f.ToWorld(middle - len / 2.0, par[2] - par[4] / 2.0, start);
    // par8 chooses the side of the face. The shift is half of par5, which becomes the plank's
    // width below: 0.02 for a par5 of 0.04.
    start = start + n * (par[8] != 0.0 ? -par[5] / 2.0 : par[5] / 2.0);
    const Vector3D end = start + x * len;
    // 3. The tie to the reinforced piece, then the new plank on its story and layer.
    IWoxPlankHandler* owner = body.handler;
    plank.Flags() |= kPieceFlagSupportPlank;
    if (owner != nullptr) {
        plank.supportOwner = owner->Guid();
        plank.supportOwnerLink = owner;
    }
    // Without an owner the plank's own header supplies story and layer.
    const API_Elem_Head& head = owner != nullptr ? owner->Elem().header : plank.Elem().header;
    plank.InitNewElem(head.floorInd, head.layer, nullptr);
    plank.SetGeometry(start, end, y, WoxSettings().GetOpEnvX()->Stories(), false);
    plank.SetWidth(par[5]);
    plank.SetHeight(par[4]);
    plank.GetParams().SetStr("iUsageId", "");
    // 4.
    const CWoxPlankBody supportBody(&plank);
    RealizeAll(body, supportBody);
}

// ---- 305, saw cut -------------------------------------------------------------------------

namespace {

// Same side, and the same cut within the tolerances saws are compared with.
bool SameSawCut(const CWoxMcBase& a, const CWoxMcBase& b)
{
    // par6 and par7 may differ by a full 1; the small excess in the tolerance keeps rounding from
    // refusing exactly 1.
    return a.GetCode() == b.GetCode() && McValueToInt(a.par[1]) == McValueToInt(b.par[1]) &&
           mc::Within(a.par[4], b.par[4], 5e-4) && mc::Within(a.par[5], b.par[5], 5e-4) &&
           mc::Within(a.par[6], b.par[6], 1.00001) && mc::Within(a.par[7], b.par[7], 1.00001);
}

}  // namespace

int32_t CWoxMcSaw::GetSide() const { return McValueToInt(par[1]); }

int32_t CWoxMcSaw::Compare(const CWoxMcBase& other) const
{
    if (!SameSawCut(*this, other))
        return 0;
    // Lengths are taken literally here, also a length of 0; Merge does its own reckoning for saws
    // that run to the end.
    const double s = par[2], l = par[3], so = other.par[2], lo = other.par[3];
    if (so > s - 0.001 && s + l + 0.001 > so + lo)
        return 2;
    if (s <= so + lo - 0.001 && so + 0.001 <= s + l)
        return 1;
    return 0;
}

bool CWoxMcSaw::ClipToPlank(const CWoxPlankBody& body, McClipData&)
{
    const double L = SurfaceLengthOf(body);
    // A bounded saw that ends before 0.001 is dropped here, so the shortening below cannot bring
    // its length down to 0, which would mean to the end of the piece.
    if (par[2] + 0.001 > L || (par[3] != 0.0 && par[2] + par[3] < 0.001))
        return false;
    if (par[2] < 0.0) {
        // The length loses the part before the piece, and must do so before par2 is reset: start
        // -0.5 and length 2 become 0 and 1.5.
        if (par[3] != 0.0)
            par[3] += par[2];
        par[2] = 0.0;
    }
    if (par[3] == 0.0)  // to the end of the piece
        return true;
    par[3] = std::min(par[3], L - par[2]);
    return par[3] >= 0.001;
}

bool CWoxMcSaw::Merge(const CWoxMcBase& other)
{
    // A length of 0 counts as 10000 so that a saw to the end touches whatever starts after it.
    auto end = [](const CWoxMcBase& m) { return m.par[2] + (m.par[3] == 0.0 ? 10000.0 : m.par[3]); };
    const bool touching = SameSawCut(*this, other) && par[2] <= end(other) + 5e-4 && other.par[2] <= end(*this) + 5e-4;
    if (!touching && Compare(other) != 2)
        return false;
    const double start = std::min(par[2], other.par[2]);
    const bool bothBounded = par[3] != 0.0 && other.par[3] != 0.0;
    // If either saw runs to the end, so does the result, with length 0. Saws 0 to 1 and 1.0003 to
    // 2 join into start 0, length 2. The length is worked out before par2 changes because end()
    // reads par2.
    par[3] = bothBounded ? std::max(end(*this), end(other)) - start : 0.0;
    par[2] = start;
    return true;
}

void CWoxMcSaw::Move(double dx, double)
{
    // The shift across the width has no effect on a saw. One that starts at 0 with no length
    // covers the whole piece and stays unchanged.
    if (std::fabs(par[2]) < 1e-4) {
        // A saw from the begin stays there and keeps its end where it was on the piece.
        par[2] = 0.0;
        if (par[3] > 1e-4)
            par[3] += dx;
    } else if (GetSide() < 5) {
        par[2] += dx;
    }
}

void CWoxMcSaw::MirrorLength(const CWoxPlankBody& body)
{
    if (GetSide() < 5) {
        const double L = SurfaceLengthOf(body);
        // With L = 5, start 1 and length 2 become start 2 and length 2. A saw from 3 to the end
        // becomes start 0, length 2, and one from 0 to 2 becomes start 3 with length 0. par3 is
        // set first since it needs the old par2.
        const double end = par[3] >= 1e-4 ? par[2] + par[3] : L;
        double start = L - end;
        if (start < 1e-4)
            start = 0.0;
        // A saw from the begin reaches the end once turned round.
        par[3] = par[2] < 1e-4 ? 0.0 : end - par[2];
        par[2] = start;
    }
    MirrorAcross(body);
}

void CWoxMcSaw::MirrorAcross(const CWoxPlankBody&)
{
    const int32_t side = GetSide();
    if (side == 1 || side == 3) {
        // The mirrored cut leans the other way, so par5 changes sign and par6 and par7 trade
        // places.
        par[5] = -par[5];
        std::swap(par[6], par[7]);
    }
    par[1] = mc::SwapSide24(par[1]);
}

bool CWoxMcSaw::IsSymmetricAcross() const
{
    // Tests whether the changes MirrorAcross makes to par5, par6 and par7 would leave them as they
    // are; the side is not looked at.
    return std::fabs(par[5]) < 1e-4 && std::fabs(par[6] - par[7]) < 1e-4;
}

// ---- 401, balk narrowing -------------------------------------------------------------------

CWoxMcBalkJoint::CWoxMcBalkJoint(double position, double length, double cutTop, double cutBottom,
                                 double cutSides)
{
    par[0] = 401;
    // The position is the centre of the narrowing, not its start; SpanOf reads it that way.
    par[1] = position;
    par[2] = length;
    par[3] = cutTop;
    par[4] = cutBottom;
    par[5] = cutSides;
}

int32_t CWoxMcBalkJoint::Compare(const CWoxMcBase& other) const
{
    if (other.GetCode() != GetCode())
        return 0;
    // Only the stretches along the piece are compared; whether the cuts agree is left to Merge.
    const Span s = SpanOf(par[1], par[2]), o = SpanOf(other.par[1], other.par[2]);
    if (o.a >= s.a - 5e-4 && o.b <= s.b + 5e-4)
        return 2;
    // Narrowings that merely touch end to end give 0, as the overlap has to exceed 5e-4.
    return std::min(s.b, o.b) - std::max(s.a, o.a) > 5e-4 ? 1 : 0;
}

bool CWoxMcBalkJoint::ClipToPlank(const CWoxPlankBody& body, McClipData&)
{
    Span s = SpanOf(par[1], par[2]);
    if (!ClampToLength(s, SurfaceLengthOf(body)))
        return false;
    const double centre = (s.a + s.b) / 2.0, length = s.b - s.a;
    // Centre and length are written only when they really changed, so that recomputing them does
    // not disturb the values of a narrowing that already fits.
    if (!mc::Within(par[1], centre, 1e-5))
        par[1] = centre;
    if (!mc::Within(par[2], length, 1e-5))
        par[2] = length;
    return true;
}

bool CWoxMcBalkJoint::Merge(const CWoxMcBase& other)
{
    // All three cuts have to agree, because the joined narrowing keeps this one's for its whole
    // length.
    if (!mc::Within(par[3], other.par[3], 5e-4) || !mc::Within(par[4], other.par[4], 5e-4) ||
        !mc::Within(par[5], other.par[5], 5e-4) || Compare(other) == 0)
        return false;
    // Centres 1 and 1.5, each 1 long, span 0.5 to 2 together and give centre 1.25 and length 1.5.
    const Span s = Union(SpanOf(par[1], par[2]), SpanOf(other.par[1], other.par[2]));
    par[1] = (s.a + s.b) / 2.0;
    par[2] = s.b - s.a;
    return true;
}

// Mirroring the centre is enough, since length and cuts stay the same: on a piece 4 long, centre 1
// becomes 3.
void CWoxMcBalkJoint::MirrorLength(const CWoxPlankBody& body) { par[1] = SurfaceLengthOf(body) - par[1]; }
