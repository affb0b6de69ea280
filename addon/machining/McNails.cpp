#include "machining/McNails.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "machining/McHelpers.h"
#include "pieces/body/PlankBody.h"
#include "shell/TextUtils.h"

using namespace mc;

namespace {

double Mod360(double a) { return FloatModPositive(a, 360.0); }
double LengthOf(const CWoxPlankBody& body) { return body.bottomLine.length; }
double WidthOf(const CWoxPlankBody& body) { return body.bottomLine.width; }

}  // namespace

double MirrorAngleOnEnd(double a)
{
    a = Mod360(a);
    return a <= 180.0 ? 180.0 - a : 540.0 - a;
}

// ---- 306, nail group ----------------------------------------------------------------------

int32_t CWoxMcNailGroup::GetSide() const { return McValueToInt(par[10]); }
double CWoxMcNailGroup::GetPos() const { return PosOnSide(GetSide(), par[1]); }

namespace {

// The outline of the group whose parameters these are.
void GroupOutline(const double* par, double margin, PolyShape& out)
{
    out.Clear();
    const double c1 = std::cos(Rad(par[5])), s1 = std::sin(Rad(par[5]));
    const double c2 = std::cos(Rad(par[6])), s2 = std::sin(Rad(par[6]));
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
    if (other.GetCode() != GetCode() || McValueToInt(other.par[10]) != GetSide())
        return 0;
    PolyShape mine, theirs;
    GroupOutline(par, 0.001, mine);
    GroupOutline(other.par, 0.001, theirs);
    if (!mine.Overlaps(theirs))
        return 0;
    return mine.Contains(theirs) ? 2 : 1;
}

bool CWoxMcNailGroup::ClipToPlank(const CWoxPlankBody&, McClipData&)
{
    // Nails on an end face are kept as they are; on a long face they must keep inside the
    // face's nailing areas, which is not available yet.
    const int32_t side = GetSide();
    if (side == 5 || side == 6)
        return true;
    throw std::runtime_error("CWoxMcNailGroup::ClipToPlank: clipping nails to their face is not available yet");
}

void CWoxMcNailGroup::Move(double dx, double dy) { MoveOnFace(*this, dx, dy, false); }

void CWoxMcNailGroup::MirrorLength(const CWoxPlankBody& body)
{
    switch (GetSide()) {
    case 2:
    case 4:
        par[10] = SwapSide24(par[10]);
        par[1] = LengthOf(body) - par[1];
        par[5] = Mod360(180.0 - par[5]);
        par[6] = Mod360(180.0 - par[6]);
        break;
    case 5:
    case 6:
        par[10] = SwapSide56(par[10]);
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
        par[10] = SwapSide24(par[10]);
        break;
    }
}

// ---- 307, nail line ----------------------------------------------------------------------

int32_t CWoxMcNailLine::GetSide() const { return McValueToInt(par[7]); }
double CWoxMcNailLine::GetPos() const { return PosOnSide(GetSide(), par[1]); }

int32_t CWoxMcNailLine::Compare(const CWoxMcBase& other) const
{
    if (other.GetCode() != GetCode() || McValueToInt(other.par[7]) != GetSide())
        return 0;
    Line2D mine, theirs;
    mine.SetXY(par[1], par[2], par[3], par[4]);
    theirs.SetXY(other.par[1], other.par[2], other.par[3], other.par[4]);
    // A line shorter than 0.001 is a single nail.
    const bool myPoint = mine.length < 0.001, theirPoint = theirs.length < 0.001;
    if (myPoint && theirPoint)
        return std::hypot(par[1] - other.par[1], par[2] - other.par[2]) < 0.001 ? 2 : 0;
    if (myPoint)
        return std::fabs(theirs.Project(mine.P1, true, nullptr)) < 0.001 ? 1 : 0;
    if (theirPoint)
        return std::fabs(mine.Project(theirs.P1, true, nullptr)) < 0.001 ? 2 : 0;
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

bool CWoxMcNailLine::ClipToPlank(const CWoxPlankBody&, McClipData&)
{
    const int32_t side = GetSide();
    if (side == 5 || side == 6)
        return true;
    throw std::runtime_error("CWoxMcNailLine::ClipToPlank: clipping nails to their face is not available yet");
}

void CWoxMcNailLine::Move(double dx, double dy) { MoveOnFace(*this, dx, dy, true); }

void CWoxMcNailLine::MirrorLength(const CWoxPlankBody& body)
{
    const double L = LengthOf(body), W = WidthOf(body);
    switch (GetSide()) {
    case 2:
    case 4:
        par[7] = SwapSide24(par[7]);
        par[1] = L - par[1];
        par[3] = L - par[3];
        break;
    case 5:
    case 6:
        par[7] = SwapSide56(par[7]);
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
        par[7] = SwapSide24(par[7]);
        break;
    }
}
