/*
 * Carries out side cuts, tenon mortises and the links between the operations that planks store
 * about each other. A stored connection has a main operation on one plank and a linked one on the
 * other, each naming its partner by GUID and id, so both halves have to be made together.
 * MakeMortise chooses the operator's face, clears what the target covers there, may move the
 * operator's end, and then asks LinkTenonOps for the id that the new mortise carries in par[15].
 * RemoveCoveredLapOps uses that same slot to get from a machining back to its operation.
 */
#include "machining/CreateOps.h"

#include <algorithm>
#include <cmath>

#include "machining/CutMachinings.h"
#include "machining/CutPlankEnd.h"
#include "machining/JoinTo.h"
#include "machining/McBase.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/McTenonSide.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/SideCut.h"
#include "machining/TenonJoint.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"

namespace {

constexpr int32_t kGeneralError = int32_t(0x81060001);
constexpr int32_t kNoCuttingPlaneText = 146;

bool NoNormal(const double plane[4]) { return plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0; }

// The id was the last one handed out: take it back so that a failed cut leaves no gap.
void GiveBack(CWoxOpContainer& ops, int32_t id)
{
    // An id of 0 means that nothing was to be stored, so none was taken.
    if (id != 0)
        ops.GiveBackId(id);
}

}  // namespace

// Kind 3 cuts each piece flagged 1 by each other piece flagged 2; other kinds cut the pieces
// flagged 1 by the record's planes. The result counts the cuts that succeeded, and a cut that
// fails is skipped without stopping the rest.
int32_t CreateSideCuts(CWoxPlankList& list, const WoxSideCutRecord& record)
{
    int32_t count = 0;
    const bool store = record.follow != 0;
    // The entries as they stand now: cuts add no pieces.
    const std::vector<CWoxPlankList::Entry> entries = list.Entries();
    if (record.kind == 3) {
        for (const auto& t : entries) {
            if ((t.flags & 1) == 0 || t.piece == nullptr)
                continue;
            for (const auto& o : entries) {
                if ((o.flags & 2) == 0 || o.piece == nullptr || o.piece == t.piece)
                    continue;
                CWoxOpContainer& ops = t.piece->GetOpContainer();
                // The cut itself is given the id, so it is drawn before the outcome is known and
                // handed back on failure.
                const int32_t a = store ? ops.NewId() : 0;
                const WoxSideCutRecord copy = record;
                // Built again for each operator, after the cuts of the operators before it.
                const CWoxPlankBody body(t.piece);
                if (!SideCutByOperator(body, o.piece, a, copy)) {
                    GiveBack(ops, a);
                    continue;
                }
                if (a != 0) {
                    CWoxOpContainer& opOps = o.piece->GetOpContainer();
                    // The partner's id is drawn only after the cut has succeeded, so it never has
                    // to be given back. The main operation stores c and the linked one stores a,
                    // which lets either plank find the other's half.
                    const int32_t c = opOps.NewId();
                    auto* main = new CWoxOpSideCut();
                    main->id = a;
                    ops.Append(main);
                    main->SetData(copy, &o.piece->Guid(), c);
                    auto* linked = new CWoxOpSideCut();
                    linked->id = c;
                    opOps.Append(linked);
                    linked->MakeLinked(t.piece->Guid(), a);
                }
                ++count;
            }
        }
        return count;
    }
    // One plane with a normal is enough; the error is raised only when both lack one, and before
    // any piece is cut.
    if (NoNormal(record.plane1) && NoNormal(record.plane2)) {
        char text[256] = {};
        WoxSettings().GetResString(text, sizeof text, kNoCuttingPlaneText);
        ThrowAcadError(kGeneralError, "%s", text);
    }
    for (const auto& t : entries) {
        if ((t.flags & 1) == 0 || t.piece == nullptr)
            continue;
        CWoxOpContainer& ops = t.piece->GetOpContainer();
        const int32_t b = store ? ops.NewId() : 0;
        const WoxSideCutRecord copy = record;
        if (!SideCutByPlanes(t.piece, b, copy)) {
            GiveBack(ops, b);
            continue;
        }
        if (b != 0) {
            auto* main = new CWoxOpSideCut();
            main->id = b;
            ops.Append(main);
            main->SetData(copy, nullptr, 0);
        }
        ++count;
    }
    return count;
}

namespace {

// A convex polygon in the local coordinates of its plane.
using Convex2D = std::vector<Point2D>;

// The first contour of the shape.
Convex2D FirstContour(const PolyShape& shape)
{
    Convex2D out;
    for (const PolyVertex& v : shape.vertices) {
        // An end mark is not a corner and is left out, while the vertex that closes the contour is
        // one and is kept.
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        out.push_back({v.x, v.y});
        if ((v.flags & PV_CONTOUREND) != 0)
            break;
    }
    return out;
}

// What of the convex polygon lies on no plane's positive side (outside, for outward
// normals). A plane the polygon lies wholly beyond leaves nothing, even where it does not
// cross the polygon's plane inside the polygon.
Convex2D ClipBehindPlanes(const PlanePolygon& in, Convex2D poly, const std::vector<PlaneEq>& planes)
{
    for (const PlaneEq& plane : planes) {
        Convex2D kept;
        auto dist = [&](const Point2D& p) {
            Vector3D w;
            in.ToWorld(p.x, p.y, w);
            return PlaneDist(plane, w);
        };
        // Each plane walks the edges once and keeps the corners at or behind it, adding a point
        // where an edge changes sides. Once the polygon is empty the loop does not run, so the
        // remainder by its size is never taken with 0.
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point2D& a = poly[i];
            const Point2D& b = poly[(i + 1) % poly.size()];
            const double da = dist(a), db = dist(b);
            if (da <= 0.0)
                kept.push_back(a);
            // Both comparisons are strict, so a corner exactly on the plane is kept once by the
            // test above and not added again as a crossing.
            if ((da < 0.0 && db > 0.0) || (da > 0.0 && db < 0.0)) {
                // The distances have opposite signs, so the divisor is not 0: da = -1 and db = 3
                // give t = 0.25, a quarter of the way from a to b.
                const double t = da / (da - db);
                kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
            }
        }
        poly.swap(kept);
    }
    return poly;
}

double Area2D(const Convex2D& p)
{
    // The sum of cross products is twice the signed area; dropping the sign makes the result the
    // same for either direction of travel. Fewer than three points give 0.
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point2D& a = p[i];
        const Point2D& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

double BoxArea2D(const Convex2D& p)
{
    if (p.empty())
        return 0.0;
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point2D& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return (x1 - x0) * (y1 - y0);
}

// False, with out empty, for a polygon without area.
bool ToShape(const Convex2D& p, PolyShape& out)
{
    out.Clear();
    if (p.size() < 3 || Area2D(p) < 1e-12)
        return false;
    for (const Point2D& q : p)
        out.AddVertex(q.x, q.y);
    out.CloseContour();
    return out.Finish();
}

// The target's four long sides, each 0.001 inside, the one opposite the anchor face moved
// out by as much as the tenon with its top gap reaches beyond the section.
std::vector<PlaneEq> CoverPlanes(const CWoxTenonGeom& tenon, const CWoxPlankBody& target, const CWoxJointSettings& joint)
{
    // An anchor outside 1 to 4 counts as 3. Anchor 3 is index 2, and the face opposite it is index
    // 0.
    const int32_t anchorFace = (tenon.anchor >= 1 && tenon.anchor <= 4 ? tenon.anchor : 3) - 1;
    const int32_t opposite = (anchorFace + 2) % 4;
    // Anchored on a side face the tenon's height runs across the width.
    const double extent = anchorFace % 2 == 0 ? target.bottomLine.height : target.bottomLine.width;
    // With borderbot 0.02, tenon height 0.10, top gap 0.005 and an extent of 0.12 this is 0.005.
    // The opposite plane then ends up 0.004 outside the section, because the 0.001 taken inward
    // still counts.
    const double beyond = joint.borderbot + tenon.height + joint.topgap - extent;
    std::vector<PlaneEq> planes;
    for (int32_t f = 0; f < 4; ++f) {
        PlaneEq plane = target.faces[f].plane;
        plane.d += 0.001;
        if (f == opposite && beyond > 0.0)
            plane.d -= beyond;
        planes.push_back(plane);
    }
    return planes;
}

}  // namespace

// Returns false when the operator gets no mortise and no link. The operator may have been changed
// by then, since step 5 and the end cut of 6.1 come before the depth test.
bool MakeMortise(const CWoxTenonGeom& tenon, const CWoxPlankBody& targetBody, int32_t jointNumber, int32_t side,
                 CWoxJoinToParams& params, double depth, CWoxJoinToOpRecord& op)
{
    IWoxPlankHandler* opPiece = op.op;
    if (opPiece == nullptr)
        return false;
    // 1.
    CWoxMcList& list = opPiece->GetMcList();
    const CWoxPlankBody opBody(opPiece);
    const CWoxJointSettings& joint = params.joint;
    // Other kinds of joint leave the mortise empty but still go through the clearing, the linking
    // and the count at the end.
    const bool cutsMortise = joint.kind == CWoxJointSettings::kKindTenon ||
                             joint.kind == CWoxJointSettings::kKindDovetail ||
                             joint.kind == CWoxJointSettings::kKindBalkWedge;
    // 2. An end face is taken as the operator's endings shape it.
    const bool named = op.mortiseFace != 0;
    const int32_t faceNo = MortiseFace(op, opBody, tenon.plane);
    if (faceNo == 0)
        return false;
    // Face numbers start at 1. Indexes 0 to 3 are the long sides, 4 is the end at the begin and 5
    // the other end.
    const int32_t faceIndex = faceNo - 1;
    const bool endFace = faceIndex >= 4;
    PlanePolygon face = opBody.faces[faceIndex];
    if (endFace)
        opBody.GetEndFace(faceIndex == 4, face);
    // 3.
    double x = 0.0, y = 0.0;
    face.ToLocal(tenon.origin, x, y);
    // 4.
    const double w = tenon.width + 2.0 * joint.sidegap;
    const double h = tenon.height + joint.topgap;
    McOwned mortise;
    if (cutsMortise) {
        if (CompareTo(face.plane, tenon.plane, 0.001) == 0 || named || endFace) {
            op.mortiseFace = faceNo;
            // An end mortise is made when the face and the tenon plane agree within 0.001, when
            // the face was named, or when it is an end face. A mortise in a long side needs its
            // height range to reach about 0.001 into the face; for a face 0.2 high, y = 0.1995 is
            // too far up. If neither applies, the mortise stays empty.
            mortise = MakeEndMortise(tenon, targetBody, op, params, depth);
        } else if (y < face.height - 0.001 + 1e-5 && y + h > 9.9e-4) {
            Vector3D up = tenon.heightAxis;
            face.DirToLocal(up);
            // The angle is 0 when the tenon's height axis runs along the face's y and a quarter
            // turn when it points along negative x.
            mortise = std::make_unique<CWoxMcTenonSide>(
                joint.kind == CWoxJointSettings::kKindBalkWedge ? 1 : joint.kind, faceIndex, x, y, depth, w, h,
                joint.roundingr, joint.angle, std::atan2(-up.x, up.y));
        }
    }
    const bool endMortise =
        mortise != nullptr && (mortise->GetCode() == 112 || mortise->GetCode() == 212);

    double moved = 0.0;  // how far the operator's end moved since the mortise was measured
    // This block runs once for each operator record. On a later call for the same record moved
    // stays 0, and mortises made by the earlier call are not cleared away.
    if (!op.done) {
        op.done = true;
        // 5. The face under the target: what the target covers of it, or else what its
        //    section covers of it, loses the shoes and older mortises lying there.
        const std::vector<PlaneEq> sides = CoverPlanes(tenon, targetBody, joint);
        const Convex2D faceOutline = FirstContour(face);
        Convex2D covered = ClipBehindPlanes(face, faceOutline, sides);
        // The target may cover nothing of the face itself. Then the tenon's section is clipped by
        // the same planes and its corners are carried over into the face's coordinates.
        if (Area2D(covered) < 1e-12 && tenon.section.HasSize()) {
            covered.clear();
            for (const Point2D& p : ClipBehindPlanes(tenon.section, FirstContour(tenon.section), sides)) {
                Vector3D world;
                tenon.section.ToWorld(p.x, p.y, world);
                Point2D q{};
                face.ToLocal(world, q.x, q.y);
                covered.push_back(q);
            }
        }
        PolyShape cover;
        const bool anyCovered = ToShape(covered, cover);
        if (anyCovered) {
            if (faceIndex == 4)
                list.RemoveTypeRange(111, 111);
            else if (faceIndex == 5)
                list.RemoveTypeRange(211, 211);
            list.RemoveCoveredMortises(opBody, faceIndex, face, cover);
        }
        // 6. The mortise's rectangle must reach the face.
        Convex2D rect;
        Vector3D corner = tenon.origin - tenon.widthAxis * (w / 2.0);
        // Walks round the rectangle from the corner half a width to one side of the origin. The
        // last step is zero because the fourth corner is recorded before stepping.
        for (const Vector3D& step : {tenon.widthAxis * w, tenon.heightAxis * h, tenon.widthAxis * -w, Vector3D()}) {
            Point2D q{};
            face.ToLocal(corner, q.x, q.y);
            rect.push_back(q);
            corner = corner + step;
        }
        PolyShape rectShape;
        // A rectangle that has no area in the face's coordinates cannot be tested for overlap and
        // does not stop the mortise.
        if (ToShape(rect, rectShape) && !rectShape.Overlaps(face))
            return false;
        // 6.1 A target that covers almost the whole end face gives the operator's end its
        //     plane, a hair beyond it.
        if (endFace && endMortise && anyCovered && Area2D(covered) > 0.9 * BoxArea2D(faceOutline)) {
            PlaneEq plane = tenon.plane;
            // Turns the plane so that its normal points out of the plank, against the line's
            // direction at the begin and along it at the other end. Only then does lowering d by
            // 0.0005 move the plane outward.
            const double out = PlaneNormal(plane).Dot(opBody.bottomLine.xDir);
            if (faceIndex == 4 ? out > 0.0 : out < 0.0)
                plane = {-plane.a, -plane.b, -plane.c, -plane.d};
            plane.d -= 5e-4;
            double e = 0.0;
            if (CutPlankEndByPlane(opPiece, 0, faceIndex == 4, 0.0, plane, 0, 0, false, &e))
                moved += e;
        }
    }
    // 6.2
    if (depth < 0.001 && joint.kind != CWoxJointSettings::kKindHiddenShoe)
        return false;
    // The link comes before the mortise is stored, because the mortise has to carry the id; it is
    // 0 when no operation is kept.
    const int32_t id = LinkTenonOps(op, opPiece, params, targetBody.handler, jointNumber, side);
    if (mortise != nullptr) {
        if (endMortise) {
            // The end reaches the plane, and the mortise keeps its depth from the end's new
            // place.
            double e = 0.0;
            CutPlankEndByPlane(opPiece, 0, mortise->GetCode() == 112, 0.0, tenon.plane, 5, 0, false, &e);
            // Both movements count, the one from 6.1 and the one just made: 0.0005 and 0.002
            // lengthen the mortise by 0.0025.
            mortise->ExtendEnd(moved + e);
        }
        mortise->par[15] = id;
        // The list takes the mortise over here, so the pointer must not be used after this line.
        list.AddMerged(std::move(mortise), 3);
    }
    ++params.markCount;
    return true;
}

int32_t LinkTenonOps(CWoxJoinToOpRecord& op, IWoxPlankHandler* opPiece, const CWoxJoinToParams& params,
                     IWoxPlankHandler* target, int32_t jointNumber, int32_t side)
{
    // While operations are reapplied, the id already known for this piece is returned and no
    // second pair is made. Without an entry, the record's own linkedId is tried, and failing that
    // the result is 0.
    if (params.reapply != nullptr && opPiece != nullptr) {
        const auto it = params.reapply->opIds.find(opPiece->Guid());
        if (it != params.reapply->opIds.end())
            return it->second;
    }
    if (op.linkedId != 0)
        return op.linkedId;
    if (params.reapply != nullptr || params.joint.numbered == 0 || opPiece == nullptr || target == nullptr)
        return 0;
    CWoxOpContainer& opOps = opPiece->GetOpContainer();
    const int32_t b = opOps.NewId();
    // Remembered in the record, so further mortises for the same operator share this one linked
    // operation.
    op.linkedId = b;
    CWoxOpContainer& targetOps = target->GetOpContainer();
    // The joint number is the main operation's id on the target. Several operators of one joint
    // therefore find the same main operation, and its data is set only when it is first made.
    auto* main = dynamic_cast<CWoxOpTenon*>(targetOps.FindById(jointNumber));
    if (main == nullptr) {
        main = new CWoxOpTenon();
        main->id = jointNumber;
        targetOps.Append(main);
        main->SetData(uint8_t(side), params.joint);
    }
    auto* linked = new CWoxOpTenon();
    linked->id = b;
    opOps.Append(linked);
    // The linked operation names the target by its GUID: a new target is created first.
    if (target->Guid() == APINULLGuid) {
        const int32_t saved = target->SaveElem(true, false);
        // Keeps the larger of the two results, so this early save cannot hide a higher one from
        // before.
        target->HighestSaveResult() = std::max(target->HighestSaveResult(), saved);
    }
    linked->MakeLinked(target->Guid(), jointNumber);
    bool listed = false;
    for (const CWoxOpTarget& t : main->targets)
        listed = listed || (t.guid == opPiece->Guid() && t.partnerId == b);
    // The pair of GUID and partner id is listed once at most.
    if (!listed)
        main->AddTarget(opPiece->Guid(), b);
    return b;
}

// Returns the id of the linked operation on the grooved piece, or 0 when nothing is stored. A link
// that carries a reuseId gives that back and creates nothing.
int32_t LinkGrooveOps(WoxGroLink* link, IWoxPlankHandler* grooved, IWoxPlankHandler* other)
{
    if (link == nullptr || link->noStore || other == nullptr || grooved == nullptr)
        return 0;
    if (link->reuseId != 0)
        return link->reuseId;
    CWoxOpContainer& otherOps = other->GetOpContainer();
    CWoxOpGro* main = nullptr;
    if (link->mainId != 0) {
        main = dynamic_cast<CWoxOpGro*>(otherOps.FindById(link->mainId));
        // A mainId that finds no groove operation ends here, before a linked half without a
        // partner could be made.
        if (main == nullptr)
            return 0;
    } else {
        main = new CWoxOpGro();
        main->id = otherOps.NewId();
        otherOps.Append(main);
        // Later grooves made with the same link join this main operation instead of starting
        // another.
        link->mainId = main->id;
        main->SetData(link->record);
    }
    CWoxOpContainer& groovedOps = grooved->GetOpContainer();
    auto* linked = new CWoxOpGro();
    linked->id = groovedOps.NewId();
    groovedOps.Append(linked);
    main->AddLink(grooved->Guid(), linked->id);
    linked->MakeLinked(other->Guid(), main->id);
    return linked->id;
}

namespace {

// The smallest and largest x of a groove's outline: its line and the line moved by its
// width to the left.
void GrooveXRange(const CWoxMcBase& g, double& lo, double& hi)
{
    const double x1 = g.par[1], y1 = g.par[2], x2 = g.par[3], y2 = g.par[4], w = g.par[6];
    const double len = std::hypot(x2 - x1, y2 - y1);
    // Only the x part of the shift to the left is needed. A line from (0, 0) to (0, 2) with width
    // 0.1 gives -0.1, so the range is -0.1 to 0. A line without length is not shifted, which
    // avoids a division by 0.
    const double lx = len > 0.0 ? -(y2 - y1) / len * w : 0.0;
    lo = std::min({x1, x2, x1 + lx, x2 + lx});
    hi = std::max({x1, x2, x1 + lx, x2 + lx});
}

}  // namespace

void RemoveCoveredLapOps(IWoxPlankHandler* piece, int32_t keepId, const CWoxMcBase& newGroove)
{
    if (piece == nullptr)
        return;
    double lo = 0.0, hi = 0.0;
    GrooveXRange(newGroove, lo, hi);
    CWoxOpContainer& ops = piece->GetOpContainer();
    CWoxMcList& list = piece->GetMcList();
    // After each removal the scan starts again from the first entry, so no index or reference into
    // the list from before is used. The caller's newGroove is still read then and has to stay
    // valid throughout.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < list.Size(); ++i) {
            const CWoxMcBase& mc = list.At(i);
            const int32_t opId = int32_t(mc.par[15]);
            // Passes over the new groove itself, machinings that differ in par[0] or side, those
            // without an operation, and those of the operation to be kept.
            if (&mc == &newGroove || mc.par[0] != newGroove.par[0] || mc.GetSide() != newGroove.GetSide() ||
                opId == 0 || opId == keepId)
                continue;
            const CWoxOpBase* op = ops.FindById(opId);
            if (op == nullptr || op->type != CWoxOpBase::kTypeLap)
                continue;
            double mlo = 0.0, mhi = 0.0;
            GrooveXRange(mc, mlo, mhi);
            // The older groove may stick out by less than 0.01 on either side: against a new range
            // of 1.0 to 1.2, one of 0.995 to 1.205 is still removed.
            if (mlo > lo - 0.01 && mhi < hi + 0.01) {
                ops.RemoveById(opId, 3);
                again = true;
                break;
            }
        }
    }
}
