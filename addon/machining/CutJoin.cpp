#include "machining/CutJoin.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "boards/BoardPanel.h"
#include "geometry/BottomLine3D.h"
#include "machining/CutMachinings.h"
#include "machining/CutPlankEnd.h"
#include "machining/OpContainer.h"
#include "pieces/ElemRefs.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"

namespace {

Vector3D Unit(Vector3D v)
{
    v.Normalize();
    return v;
}

constexpr int32_t kKindToDrawingPlane = 2;
constexpr int32_t kKindByPlane = 100;
constexpr int32_t kCutClick = 1;

struct CutPlace {
    IWoxPlankHandler* piece = nullptr;  // the piece that is cut (a projection's master)
    Vector3D point;
    Vector3D normal;
    bool board = false;
};

bool IsBoard(IWoxPlankHandler* piece) { return (piece->KindFlags() & kElemKindBoard) != 0; }

// The point of the line carried along dir onto the plane; false when dir runs in the plane.
bool Carry(const PlaneEq& plane, const Vector3D& dir, const Vector3D& p, Vector3D& out)
{
    const double den = PlaneNormal(plane).Dot(dir);
    if (std::fabs(den) < 1e-12)
        return false;
    out = p - dir * (PlaneDist(plane, p) / den);
    return true;
}

// Step through a projection: the master's axis point at the fraction where the pick line meets
// the projection's axis line, and the pick line's normal in the projection's axes.
bool PlaceThroughProjection(IWoxPlankHandler* piece, const WoxProjInfo& info, const WoxCutRequest& req, CutPlace& out)
{
    const double ax = info.line.P2.x - info.line.P1.x, ay = info.line.P2.y - info.line.P1.y;
    const double alen = std::hypot(ax, ay);
    if (alen < 1e-5 || req.throughProjections == 0)
        return false;
    const CWoxElemRef* ref = piece->GetElemRefs().FindByKind(kRefMaster);
    if (ref == nullptr)
        return false;
    IWoxPlankHandler* master = WoxSettings().FindPlankHandler(ref->guid, true);
    if (master == nullptr || (master->KindFlags() & (kElemKindPlank | kElemKindLog | kElemKindBoard)) == 0 ||
        alen < 5e-4)
        return false;
    const double x1 = req.projectionLine[0], y1 = req.projectionLine[1];
    double px = x1, py = y1, dx = 0.0, dy = 0.0;
    if (req.settings.cutType == kCutClick) {
        // Perpendicular to the axis through the pick's foot on it.
        const double t = ((x1 - info.line.P1.x) * ax + (y1 - info.line.P1.y) * ay) / (alen * alen);
        px = info.line.P1.x + t * ax;
        py = info.line.P1.y + t * ay;
        dx = -ay;
        dy = ax;
    } else {
        dx = req.projectionLine[2] - x1;
        dy = req.projectionLine[3] - y1;
    }
    const double den = ax * dy - ay * dx;
    if (std::fabs(den) < 1e-15)
        return false;
    // Pick line and axis line: axis fraction f, pick line fraction s.
    const double qx = px - info.line.P1.x, qy = py - info.line.P1.y;
    const double f = (qx * dy - qy * dx) / den;
    const double s = (qx * ay - qy * ax) / den;
    const double tol = 1e-5 / alen;
    if (f < -tol || f > 1.0 + tol)
        return false;
    if (req.settings.cutType != kCutClick) {
        const double dlen = std::hypot(dx, dy);
        const double stol = dlen > 0.0 ? 1e-5 / dlen : 0.0;
        if (s > stol || s < -1.0 - stol)  // s counts from the meeting point back to the pick
            return false;
    }
    const CWoxBottomLine3D line = CWoxPlankBody(master).bottomLine;
    out.piece = master;
    out.point = line.p0 + line.xDir * (f * line.length);
    out.normal = info.xAxis * -dy + info.yAxis * dx;
    out.board = IsBoard(master);
    return true;
}

// The piece as seen in the drawing plane, in the coordinates (u, v) of the carried axis:
// its long edges between the end faces its endings leave, carried along the view. The body
// is convex, so its outline is the hull of those corners.
std::vector<std::pair<double, double>> OutlineInDrawing(const CWoxPlankBody& body, const WoxCutRequest& req,
                                                        const Vector3D& c0, const Vector3D& X, const Vector3D& Y)
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    PlanePolygon ends[2];
    body.GetEndFace(true, ends[0]);
    body.GetEndFace(false, ends[1]);
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < 4; ++k) {
        Vector3D a, b;
        bl.CornerPoint(bl.p0, k, a);
        bl.CornerPoint(bl.p1, k, b);
        for (const PlanePolygon& end : ends) {
            const double da = PlaneDist(end.plane, a), db = PlaneDist(end.plane, b);
            Vector3D q = std::fabs(db - da) < 1e-12 ? a : a + (b - a) * (da / (da - db));
            Vector3D c;
            if (!Carry(req.drawingPlane, req.viewDirection, q, c))
                return {};
            pts.emplace_back((c - c0).Dot(X), (c - c0).Dot(Y));
        }
    }
    std::sort(pts.begin(), pts.end());
    auto cross = [](const std::pair<double, double>& o, const std::pair<double, double>& a,
                    const std::pair<double, double>& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> hull(2 * pts.size());
    size_t n = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (n >= 2 && cross(hull[n - 2], hull[n - 1], pts[i]) <= 0.0)
            --n;
        hull[n++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && cross(hull[n - 2], hull[n - 1], pts[i]) <= 0.0)
            --n;
        hull[n++] = pts[i];
    }
    hull.resize(n > 0 ? n - 1 : 0);
    return hull;
}

// Whether the segment (u1, v1)-(u2, v2) meets the convex outline (counter-clockwise): the
// part of the segment left inside every edge's half plane is not empty.
bool SegmentMeetsOutline(const std::vector<std::pair<double, double>>& hull, double u1, double v1, double u2,
                         double v2)
{
    if (hull.size() < 3)
        return false;
    constexpr double kTol = 1e-5;
    double lo = 0.0, hi = 1.0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const double ex = b.first - a.first, ey = b.second - a.second;
        const double el = std::hypot(ex, ey);
        if (el < 1e-12)
            continue;
        // Signed distance inside the edge along the segment: f(t) = f0 + t * df.
        const double f0 = (ex * (v1 - a.second) - ey * (u1 - a.first)) / el + kTol;
        const double df = (ex * (v2 - v1) - ey * (u2 - u1)) / el;
        if (std::fabs(df) < 1e-15) {
            if (f0 < 0.0)
                return false;
        } else if (df > 0.0) {
            lo = std::max(lo, -f0 / df);
        } else {
            hi = std::min(hi, -f0 / df);
        }
        if (lo > hi)
            return false;
    }
    return true;
}

// A piece seen in the drawing plane: the pick carried onto its axis.
bool PlaceInDrawing(IWoxPlankHandler* piece, const WoxCutRequest& req, CutPlace& out)
{
    const CWoxBottomLine3D line = CWoxPlankBody(piece).bottomLine;
    const Vector3D end = line.p0 + line.xDir * line.length;
    Vector3D c0, c1;
    if (!Carry(req.drawingPlane, req.viewDirection, line.p0, c0) ||
        !Carry(req.drawingPlane, req.viewDirection, end, c1))
        return false;
    const double clen = (c1 - c0).Length();
    if (clen < 0.001)
        return false;
    const Vector3D X = (c1 - c0) * (1.0 / clen);
    const Vector3D Y = PlaneNormal(req.drawingPlane).Cross(X);
    auto local = [&](const Vector3D& p, double& u, double& v) {
        u = (p - c0).Dot(X);
        v = (p - c0).Dot(Y);
    };
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    local(req.pickPoint1, u1, v1);
    double mu = 0.0, dx = 0.0, dy = 0.0;
    const bool board = IsBoard(piece);
    if (req.settings.cutType == kCutClick) {
        mu = u1;
        dx = 0.0;
        dy = 1.0;
    } else {
        local(req.pickPoint2, u2, v2);
        dx = u2 - u1;
        dy = v2 - v1;
        if (std::fabs(dy) < 1e-12)
            return false;
        // The drawn segment must reach the piece as it is seen, its endings included; the
        // line through it then gives the cut wherever it meets the axis.
        if (!board && !SegmentMeetsOutline(OutlineInDrawing(CWoxPlankBody(piece), req, c0, X, Y), u1, v1, u2, v2))
            return false;
        mu = u1 - v1 / dy * dx;
    }
    if (!board && (mu < -1e-5 || mu > clen + 1e-5))
        return false;
    // The piece's axis point nearest to the line through the meeting point along the view.
    const Vector3D m = c0 + X * mu;
    const Vector3D& a = line.xDir;
    Vector3D v = req.viewDirection;
    const double vl = v.Length();
    if (vl < 1e-12)
        return false;
    v = v * (1.0 / vl);
    const Vector3D w = line.p0 - m;
    const double b = a.Dot(v), d = a.Dot(w), e = v.Dot(w);
    const double den = 1.0 - b * b;
    if (den < 1e-12)
        return false;
    const double s = (b * e - d) / den, t = (e - b * d) / den;
    const Vector3D onAxis = line.p0 + a * s, onView = m + v * t;
    if ((onAxis - onView).Length() > 0.001)
        return false;
    out.piece = piece;
    out.point = onAxis;
    out.normal = X * -dy + Y * dx;
    out.board = board;
    return true;
}

// Boards are split or trimmed by the board operations; no operation is stored.
int32_t CutBoard(CWoxPlankList& list, const CutPlace& place, const PlaneEq& plane, const WoxCutRequest& req,
                 uint32_t flags)
{
    auto* board = dynamic_cast<CWoxBoardPanel*>(place.piece);
    if (board == nullptr)
        return 0;
    std::vector<IWoxPlankHandler*> made;
    int32_t count = 0;
    const double half = req.settings.gap / 2.0;
    auto shifted = [&](const PlaneEq& p) { return PlaneEq{p.a, p.b, p.c, p.d + half}; };
    if (req.boardPolygon != nullptr) {
        if (!board->CutByOperator(req.boardMode, *req.boardPolygon, made))
            return 0;
        board->ClearElemId();
        for (IWoxPlankHandler* m : made)
            m->ClearElemId();
        count = 1 + int32_t(made.size());
    } else if (req.boardMode != 0) {
        const PlaneEq p = req.boardMode < 0 ? PlaneEq{-plane.a, -plane.b, -plane.c, -plane.d} : plane;
        if (!board->CutByPlane(shifted(p), made))
            return 0;
        board->ClearElemId();
        count = 1;
    } else {
        CWoxElemBase* dup = board->DuplicateInEnv(2);
        auto* copy = dup != nullptr ? dynamic_cast<CWoxBoardPanel*>(dup) : nullptr;
        if (!board->CutByPlane(shifted({-plane.a, -plane.b, -plane.c, -plane.d}), made)) {
            if (copy != nullptr)
                copy->MarkForDelete(false);
            return 0;
        }
        board->ClearElemId();
        count = 1;
        if (copy != nullptr && copy->CutByPlane(shifted(plane), made)) {
            copy->ClearElemId();
            made.push_back(copy);
            ++count;
        }
    }
    for (IWoxPlankHandler* m : made)
        list.AddOnce(m, flags);
    return count;
}

}  // namespace

int32_t CutAndJoinPlanks(CWoxPlankList& list, const WoxCutRequest& req, bool sizeCheck)
{
    const WoxCutJoinSettings& s = req.settings;
    const bool keep = s.follow != 0;
    int32_t count = 0;
    // The halves that join the list stand beside the plane: only the entries there at the
    // start are cut.
    const std::vector<CWoxPlankList::Entry> entries = list.Entries();
    for (const CWoxPlankList::Entry& entry : entries) {
        IWoxPlankHandler* listed = entry.piece;
        if (listed == nullptr || listed->DeleteState() != 0)
            continue;
        CutPlace place;
        PlaneEq plane{0, 0, 0, 0};
        WoxProjInfo info;
        if (s.kind == kKindByPlane) {
            place.piece = listed;
            place.board = IsBoard(listed);
            plane = req.drawingPlane;
        } else if (listed->GetProjInfo(&info) != 0) {
            if (!PlaceThroughProjection(listed, info, req, place))
                continue;
            if (place.board && req.boardPolygon != nullptr)
                continue;  // a board met through a projection is cut by the polygon carried into its plane
        } else if (IsBoard(listed) && req.boardPolygon != nullptr) {
            place.piece = listed;
            place.board = true;
        } else if (!PlaceInDrawing(listed, req, place)) {
            continue;
        }
        IWoxPlankHandler* piece = place.piece;
        if (place.board) {
            if (s.kind != kKindByPlane && req.boardPolygon == nullptr)
                plane = MakePlane(place.point, Unit(place.normal));
            count += CutBoard(list, place, plane, req, entry.flags);
            continue;
        }
        const CWoxBottomLine3D line = CWoxPlankBody(piece).bottomLine;
        if (s.kind != kKindByPlane) {
            Vector3D n = place.normal;
            if (n.Dot(line.xDir) < 0.0)
                n = -n;
            if (s.kind != kKindToDrawingPlane) {
                // Square to the piece's top: the normal turned about the plane's trace on a
                // level plane of the piece.
                Vector3D trace = n.Cross(line.zDir);
                if (trace.Length() < 1e-9)
                    continue;
                trace.Normalize();
                line.zDir.Rotate90About(trace, n);
                if (n.Dot(line.xDir) < 0.0)
                    n = -n;
            }
            if (n.Length() < 1e-12)
                continue;
            plane = MakePlane(place.point, Unit(n));
        }
        const CWoxPlankBody body(piece);
        double lo = 0.0, hi = 0.0;
        body.GetPlaneRange(plane, lo, hi);
        if ((lo > -1e-4 && hi > -1e-4) || (lo < 1e-4 && hi < 1e-4))
            continue;
        // The split.
        piece->ClearElemId();
        CWoxElemBase* dup = piece->DuplicateInEnv(1);
        IWoxPlankHandler* copy = dup != nullptr ? dup->ToPlank() : nullptr;
        if (copy == nullptr)
            continue;
        const int32_t g = keep ? piece->GetOpContainer().NewId() : 0;
        const int32_t h = keep ? copy->GetOpContainer().NewId() : 0;
        const bool scarf = s.kind > kKindToDrawingPlane && s.kind != kKindByPlane;
        const double w = scarf ? -s.a / 2.0 : s.gap / 2.0;
        const bool cutIds = s.kind <= kKindToDrawingPlane;
        CutPlankEndByPlane(piece, cutIds ? g : 0, false, w, plane, 1, 0, sizeCheck, nullptr);
        CutPlankEndByPlane(copy, cutIds ? h : 0, true, w, plane, 1, 0, sizeCheck, nullptr);
        if (scarf)
            MakeCutJointEnds(s, piece, g, false, copy, h, true);
        const int32_t saved = copy->SaveElem(true, false);
        copy->HighestSaveResult() = std::max(copy->HighestSaveResult(), saved);
        if (saved == 3) {
            copy->MarkForDelete(false);
        } else if (keep) {
            auto* main = new CWoxOpCut();
            main->id = g;
            piece->GetOpContainer().Append(main);
            auto* linked = new CWoxOpCut();
            linked->id = h;
            copy->GetOpContainer().Append(linked);
            // The normal is kept in the axes of the piece that owns the operation (a
            // projection's master), the axes it is read back in.
            main->SetData(CWoxPlankBody(piece), 0, s, plane, copy->Guid(), h);
            linked->SetLinked(1, piece->Guid(), g);
        }
        list.AddOnce(copy, entry.flags);
        ++count;
    }
    return count;
}
