#include "machining/McNails.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/IntervalSet.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "machining/McGeometry.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/TextUtils.h"

namespace {

double Mod360(double a) { return FloatModPositive(a, 360.0); }
double LengthOf(const CWoxPlankBody& body) { return body.bottomLine.length; }
double WidthOf(const CWoxPlankBody& body) { return body.bottomLine.width; }

// The areas of the face (index 0..3) that nails may use, built once per clip record.
const PolyShapeList* FaceAreas(const CWoxPlankBody& body, McClipData& clip, int32_t face)
{
    if (face < 0 || face > 3)
        return nullptr;
    if (clip.sides.empty())
        body.GetSidePolygons(clip.sides, true);
    return size_t(face) < clip.sides.size() ? &clip.sides[size_t(face)].polygons : nullptr;
}

// The machine's minimum distance of a nail from the edges of its area, a little less so
// that a nail placed exactly at it stays.
double NailMinDist(const CWoxPlankBody& body)
{
    const WoxCncLimits limits = CurrentCncLimits();
    const bool board = body.handler != nullptr && (body.handler->KindFlags() & kElemKindBoard) != 0;
    return (board ? limits.nailMinDistBoard : limits.nailMinDistPlank) - 1e-4;
}

// Whether the point lies in some area at more than b from that area's edges.
bool NailHolds(const PolyShapeList& areas, double x, double y, double b)
{
    for (const PolyShape& area : areas.items)
        if (area.ContainsPoint(x, y, true) && area.DistanceToPoint({x, y}, true) > b)
            return true;
    return false;
}

// Whether nails spanning [x0, x1] along the piece, grown by the margin 0.001, reach into it.
bool ReachesIntoPiece(double x0, double x1, double length)
{
    return !(x1 < 0.001 || x0 >= length - 0.001);
}

// A piece of a split nail group or line, appended to the list being saved.
void AppendPiece(McClipData& clip, CWoxMcBase* piece)
{
    McOwned owned(piece);
    if (clip.list != nullptr)
        clip.list->Add(std::move(owned), 2);
}

}  // namespace

double MirrorAngleOnEnd(double a)
{
    a = Mod360(a);
    return a <= 180.0 ? 180.0 - a : 540.0 - a;
}

// ---- 306, nail group ----------------------------------------------------------------------

int32_t CWoxMcNailGroup::GetSide() const { return McValueToInt(par[10]); }
double CWoxMcNailGroup::GetPos() const { return mc::PosOnSide(GetSide(), par[1]); }

namespace {

// The largest extent of a nail group's outline, in metres: far beyond any piece, and far
// inside the range of the polygon engine, which stops on values beyond it.
constexpr double kNailGroupLimit = 1e6;

// The most nails a group may have: a group is clipped nail by nail.
constexpr double kNailGroupMaxNails = 1e5;

// Whether the group's first nail and extent are finite and within the limit, and its nails
// few enough to be clipped one by one.
bool GroupFits(const double* par)
{
    const double l1 = (par[3] - 1.0) * par[7], l2 = (par[4] - 1.0) * par[8];
    for (double v : {l1, l2, par[1], par[2], par[5], par[6]})
        if (!(std::fabs(v) <= kNailGroupLimit))
            return false;
    const double columns = std::max(0.0, std::trunc(par[3])), rows = std::max(0.0, std::trunc(par[4]));
    return columns * rows <= kNailGroupMaxNails;
}

// The outline of the group whose parameters these are; empty for a group that does not fit,
// which has no outline to clip or compare.
void GroupOutline(const double* par, double margin, PolyShape& out)
{
    out.Clear();
    if (!GroupFits(par))
        return;
    const double c1 = std::cos(mc::Rad(par[5])), s1 = std::sin(mc::Rad(par[5]));
    const double c2 = std::cos(mc::Rad(par[6])), s2 = std::sin(mc::Rad(par[6]));
    const double l1 = std::max(0.0, (par[3] - 1.0) * par[7]) + 2.0 * margin;
    const double l2 = std::max(0.0, (par[4] - 1.0) * par[8]) + 2.0 * margin;
    const double x = par[1] - margin * (c1 + c2), y = par[2] - margin * (s1 + s2);
    out.AddVertex(x, y);
    out.AddVertex(x + l1 * c1, y + l1 * s1);
    out.AddVertex(x + l1 * c1 + l2 * c2, y + l1 * s1 + l2 * s2);
    out.AddVertex(x + l2 * c2, y + l2 * s2);
    out.CloseContour();
    out.Finish();
}

}  // namespace

void CWoxMcNailGroup::NailGroupOutline(double margin, PolyShape& out) const { GroupOutline(par, margin, out); }

int32_t CWoxMcNailGroup::Compare(const CWoxMcBase& other) const
{
    if (McIsDamaged(*this) || McIsDamaged(other) || other.GetCode() != GetCode() ||
        McValueToInt(other.par[10]) != GetSide())
        return 0;
    PolyShape mine, theirs;
    GroupOutline(par, 0.001, mine);
    GroupOutline(other.par, 0.001, theirs);
    if (!GroupFits(par) || !GroupFits(other.par) || !mine.Overlaps(theirs))
        return 0;
    return mine.Contains(theirs) ? 2 : 1;
}

bool CWoxMcNailGroup::ClipToPlank(const CWoxPlankBody& body, McClipData& clip)
{
    // 1. Nails on an end face are kept as they are, and so is a damaged row, which has no
    // face to be clipped to.
    const int32_t side = GetSide();
    if (side == 5 || side == 6 || McIsDamaged(*this))
        return true;
    const PolyShapeList* own = FaceAreas(body, clip, side - 1);
    if (own == nullptr)
        return true;
    // 2. Nails wholly beyond an end go. A group whose measures do not fit has no outline and
    // is kept as it is, like a damaged row.
    if (!GroupFits(par))
        return true;
    PolyShape outline;
    NailGroupOutline(0.001, outline);
    if (!ReachesIntoPiece(outline.Box().xMin, outline.Box().xMax, LengthOf(body)))
        return false;
    // 4. Both sides: the nails must hold in the opposite face as well.
    const PolyShapeList* opposite = (McValueToInt(par[9]) & 1) != 0 ? FaceAreas(body, clip, (side + 1) % 4) : nullptr;
    const double b = NailMinDist(body);
    const int32_t columns = std::max(McValueToInt(par[3]), 0), rows = std::max(McValueToInt(par[4]), 0);
    const double c1 = std::cos(mc::Rad(par[5])), s1 = std::sin(mc::Rad(par[5]));
    const double c2 = std::cos(mc::Rad(par[6])), s2 = std::sin(mc::Rad(par[6]));
    auto nailAt = [&](int32_t i, int32_t j, double& x, double& y) {
        x = par[1] + i * par[7] * c1 + j * par[8] * c2;
        y = par[2] + i * par[7] * s1 + j * par[8] * s2;
    };
    auto holds = [&](int32_t i, int32_t j) {
        double x, y;
        nailAt(i, j, x, y);
        return NailHolds(*own, x, y, b) && (opposite == nullptr || NailHolds(*opposite, x, y, b));
    };
    // 5. A group whose nails all hold stays as it is.
    bool all = true;
    for (int32_t i = 0; i < columns && all; ++i)
        for (int32_t j = 0; j < rows && all; ++j)
            all = holds(i, j);
    if (all)
        return true;
    // 6. Otherwise each run of holding nails in a column becomes a group of its own.
    for (int32_t i = 0; i < columns; ++i) {
        int32_t j = 0;
        while (j < rows) {
            if (!holds(i, j)) {
                ++j;
                continue;
            }
            int32_t end = j + 1;
            while (end < rows && holds(i, end))
                ++end;
            CWoxMcBase* run = Clone();
            nailAt(i, j, run->par[1], run->par[2]);
            run->par[3] = 1.0;
            run->par[4] = double(end - j);
            AppendPiece(clip, run);
            j = end;
        }
    }
    return false;
}

void CWoxMcNailGroup::Move(double dx, double dy) { mc::MoveOnFace(*this, dx, dy, false); }

void CWoxMcNailGroup::MirrorLength(const CWoxPlankBody& body)
{
    switch (GetSide()) {
    case 2:
    case 4:
        par[10] = mc::SwapSide24(par[10]);
        par[1] = LengthOf(body) - par[1];
        par[5] = Mod360(180.0 - par[5]);
        par[6] = Mod360(180.0 - par[6]);
        break;
    case 5:
    case 6:
        par[10] = mc::SwapSide56(par[10]);
        par[1] = WidthOf(body) - par[1];
        par[5] = MirrorAngleOnEnd(par[5]);
        par[6] = MirrorAngleOnEnd(par[6]);
        break;
    case 1:
    case 3:
        par[1] = LengthOf(body) - par[1];
        par[2] = WidthOf(body) - par[2];
        par[5] = Mod360(par[5] + 180.0);
        par[6] = Mod360(par[6] + 180.0);
        break;
    default:
        break;
    }
}

void CWoxMcNailGroup::MirrorAcross(const CWoxPlankBody& body)
{
    switch (GetSide()) {
    case 1:
    case 3:
        par[2] = WidthOf(body) - par[2];
        par[5] = Mod360(-par[5]);
        par[6] = Mod360(-par[6]);
        break;
    case 5:
    case 6:
        par[1] = WidthOf(body) - par[1];
        par[5] = MirrorAngleOnEnd(par[5]);
        par[6] = MirrorAngleOnEnd(par[6]);
        break;
    default:
        par[10] = mc::SwapSide24(par[10]);
        break;
    }
}

// ---- 307, nail line ----------------------------------------------------------------------

namespace {

// Whether the line's ends are finite and within the limit of a group's extent.
bool LineFits(const double* par)
{
    for (int i = 1; i <= 4; ++i)
        if (!(std::fabs(par[i]) <= kNailGroupLimit))
            return false;
    return true;
}

}  // namespace

int32_t CWoxMcNailLine::GetSide() const { return McValueToInt(par[7]); }
double CWoxMcNailLine::GetPos() const { return mc::PosOnSide(GetSide(), par[1]); }

int32_t CWoxMcNailLine::Compare(const CWoxMcBase& other) const
{
    if (McIsDamaged(*this) || McIsDamaged(other) || other.GetCode() != GetCode() || McValueToInt(other.par[7]) != GetSide() ||
        !LineFits(par) || !LineFits(other.par))
        return 0;
    Line2D mine, theirs;
    mine.SetXY(par[1], par[2], par[3], par[4]);
    theirs.SetXY(other.par[1], other.par[2], other.par[3], other.par[4]);
    // A line shorter than 0.001 is a single nail.
    const bool myPoint = mine.length < 0.001, theirPoint = theirs.length < 0.001;
    if (myPoint && theirPoint)
        return std::hypot(par[1] - other.par[1], par[2] - other.par[2]) < 0.001 ? 2 : 0;
    if (myPoint)
        return theirs.Distance(mine.P1, true) < 0.001 ? 1 : 0;
    if (theirPoint)
        return mine.Distance(theirs.P1, true) < 0.001 ? 2 : 0;
    // Collinear: both ends of the other within 0.001 of this line, however long the lines
    // are (a direction tolerance would refuse a long line slightly off).
    const double ux = (par[3] - par[1]) / mine.length, uy = (par[4] - par[2]) / mine.length;
    double along[2];
    for (int i = 0; i < 2; ++i) {
        const double dx = other.par[1 + 2 * i] - par[1], dy = other.par[2 + 2 * i] - par[2];
        if (std::fabs(dx * uy - dy * ux) >= 0.001)
            return 0;
        along[i] = dx * ux + dy * uy;
    }
    const double common =
        std::min(std::max(along[0], along[1]), mine.length) - std::max(std::min(along[0], along[1]), 0.0);
    if (common + 0.001 > theirs.length)
        return 2;
    return common > 0.001 ? 1 : 0;
}

bool CWoxMcNailLine::ClipToPlank(const CWoxPlankBody& body, McClipData& clip)
{
    // 1. A damaged row has no face to be clipped to and is kept as it is; so is a line whose
    // ends lie beyond every piece.
    const int32_t side = GetSide();
    if (side == 5 || side == 6 || McIsDamaged(*this) || !LineFits(par))
        return true;
    const PolyShapeList* areas = FaceAreas(body, clip, side - 1);
    if (areas == nullptr)
        return true;
    // 2. A line wholly beyond an end goes. A line too short to have an outline is a single
    // nail, whose extent is its point grown by the same margin.
    PolyShape outline;
    McLineOutline(*this, 0.001, outline);
    const double x0 = outline.HasSize() ? outline.Box().xMin : std::min(par[1], par[3]) - 0.001;
    const double x1 = outline.HasSize() ? outline.Box().xMax : std::max(par[1], par[3]) + 0.001;
    if (!ReachesIntoPiece(x0, x1, LengthOf(body)))
        return false;
    // 3.
    if (body.handler != nullptr && (body.handler->Flags() & kPieceFlagNailLinesInArea) != 0 &&
        (!areas->ContainsPoint(par[1], par[2], true) || !areas->ContainsPoint(par[3], par[4], true)))
        return false;
    // 4. A single nail.
    const double b = NailMinDist(body);
    Line2D line;
    line.SetXY(par[1], par[2], par[3], par[4]);
    if (line.length < 0.001)
        return NailHolds(*areas, par[1], par[2], b);
    // 5. The stretches of the line that keep the clearance inside some area.
    IntervalSet spans(1e-5);
    std::vector<Segment2D> pieces;
    for (const PolyShape& area : areas->items) {
        area.ClipSegment(line.P1, line.P2, pieces, false, true, true, 1e-4);
        for (const Segment2D& s : pieces) {
            Line2D piece;
            if (!piece.SetXY(s.x1, s.y1, s.x2, s.y2) || !area.KeepLineClearance(piece, b, false, 1))
                continue;
            double a = 0.0, e = 0.0;
            line.Project(piece.P1, false, &a);
            line.Project(piece.P2, false, &e);
            spans.Add(std::min(a, e), std::max(a, e));
        }
    }
    // 6.
    if (spans.Empty())
        return false;
    const Line2D whole = line;
    for (size_t k = 0; k < spans.items.size(); ++k) {
        Point2D p, q;
        whole.PointAt(spans.items[k].a, p);
        whole.PointAt(spans.items[k].b, q);
        CWoxMcBase* target = k == 0 ? this : Clone();
        target->par[1] = p.x;
        target->par[2] = p.y;
        target->par[3] = q.x;
        target->par[4] = q.y;
        if (k > 0)
            AppendPiece(clip, target);
    }
    return true;
}

void CWoxMcNailLine::Move(double dx, double dy) { mc::MoveOnFace(*this, dx, dy, true); }

void CWoxMcNailLine::MirrorLength(const CWoxPlankBody& body)
{
    const double L = LengthOf(body), W = WidthOf(body);
    switch (GetSide()) {
    case 2:
    case 4:
        par[7] = mc::SwapSide24(par[7]);
        par[1] = L - par[1];
        par[3] = L - par[3];
        break;
    case 5:
    case 6:
        par[7] = mc::SwapSide56(par[7]);
        par[1] = W - par[1];
        par[3] = W - par[3];
        break;
    case 1:
    case 3:
        par[1] = L - par[1];
        par[3] = L - par[3];
        par[2] = W - par[2];
        par[4] = W - par[4];
        break;
    default:
        break;
    }
}

void CWoxMcNailLine::MirrorAcross(const CWoxPlankBody& body)
{
    const double W = WidthOf(body);
    switch (GetSide()) {
    case 1:
    case 3:
        par[2] = W - par[2];
        par[4] = W - par[4];
        break;
    case 5:
    case 6:
        par[1] = W - par[1];
        par[3] = W - par[3];
        break;
    default:
        par[7] = mc::SwapSide24(par[7]);
        break;
    }
}
