#include "machining/TenonJoint.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "geometry/BottomLine3D.h"
#include "machining/CreateOps.h"
#include "machining/CutPlankEnd.h"
#include "machining/JoinEnds.h"
#include "machining/McEndings.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/OpServices.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"

namespace {

// Two directions within 1 degree are parallel.
constexpr double kParallelCos = 0.9998476951563913;
// A cut within a tenth of a degree of square is square.
constexpr double kSquareAngle = 0.0017453292519943296;

PlaneEq Reversed(const PlaneEq& p) { return {-p.a, -p.b, -p.c, -p.d}; }

// The plane moved by dist along its normal.
PlaneEq Moved(PlaneEq p, double dist)
{
    p.d -= dist;
    return p;
}

// Where the line through the point along the direction meets the plane; false when parallel.
bool LineHit(const Vector3D& point, const Vector3D& dir, const PlaneEq& plane, Vector3D& out)
{
    double along = 0.0;
    if (!DistAlongToPlane(SectorOf(point, point + dir), plane, along))
        return false;
    out = point + dir * along;
    return true;
}

// The signed angle about the axis that turns a onto b.
double AngleAbout(const Vector3D& a, const Vector3D& b, const Vector3D& axis)
{
    return std::atan2(a.Cross(b).Dot(axis), a.Dot(b));
}

// The second, narrower tenon of a double tenon: on the first tenon's plane, its origin inset
// from the first one's, starting (len - its length) out from the plane.
struct SecondTenon {
    bool made = false;
    CWoxTenonGeom geom;  // on the cut plane
    double start = 0.0;  // how far out from the cut plane it begins
};

SecondTenon SecondOf(const CWoxTenonGeom& first, const CWoxJointSettings& joint)
{
    SecondTenon second;
    const double h = joint.dbllen;
    const double width = first.width - joint.m3 - joint.m4;
    const double height = first.height - joint.m1 - joint.m2;
    if (joint.doubletenon == 0 || width <= 0.001 || height <= 0.001 || joint.len <= h + 0.001)
        return second;
    second.made = true;
    second.geom = first;
    second.geom.origin = first.origin + first.heightAxis * joint.m1 + first.widthAxis * ((joint.m3 - joint.m4) / 2.0);
    second.geom.width = width;
    second.geom.height = height;
    second.start = joint.len - h;
    return second;
}

// The tenon ending (212 at the end, 112 at the begin) of a tenon whose shoulder passes through
// the point, on the piece as it now stands: its plane's angles, the point behind the end face
// and across it, all in the axes of the piece turned onto the anchor face, which is how the
// ending reads them back.
McOwned TenonEnding(IWoxPlankHandler* piece, bool atBegin, const CWoxTenonGeom& tenon, const Vector3D& point,
                    const CWoxJointSettings& joint, int32_t number)
{
    CWoxBottomLine3D bl, turned;
    piece->GetBottomLine3D(bl, 0);
    CWoxBottomLine3D::CopyTurned(turned, tenon.anchor, bl);
    auto ending = std::make_unique<CWoxMcEndingTenonMort>();
    ending->par[0] = atBegin ? 112 : 212;
    double angleW = mc::kPi / 2.0, angleH = mc::kPi / 2.0;
    turned.GetEndAngles(PlaneNormal(tenon.plane), angleW, angleH, atBegin);
    ending->par[1] = mc::Deg(angleW);
    ending->par[2] = mc::Deg(angleH);
    const Vector3D q = atBegin ? turned.p0 : turned.p1;
    const Vector3D out = atBegin ? -turned.xDir : turned.xDir;
    const Vector3D rel = point - q;
    ending->par[3] = -rel.Dot(out);
    ending->par[4] = rel.Dot(turned.yDir);
    ending->par[5] = rel.Dot(turned.zDir);
    ending->par[6] = tenon.anchor;
    ending->par[7] = joint.kind;
    ending->par[8] = mc::Deg(tenon.sectionAngle);
    ending->par[9] = joint.len;
    ending->par[10] = tenon.width;
    ending->par[11] = tenon.height;
    ending->par[12] = joint.roundingr;
    ending->par[13] = mc::Deg(joint.angle);
    ending->par[15] = number;
    return ending;
}

// The kind-1 tip plane: the target's own end face, moved out until the tenon's four tip
// corners and the farthest edge hit of the cut plane lie behind it.
PlaneEq SquareTipPlane(const CWoxBottomLine3D& bl, bool atBegin, const CWoxTenonGeom& t, double len)
{
    const Vector3D q = atBegin ? bl.p0 : bl.p1;
    const Vector3D out = atBegin ? -bl.xDir : bl.xDir;
    const Vector3D tip = t.origin + PlaneNormal(t.plane) * len;
    double reach = -1e300;
    for (const Vector3D& c : {tip - t.widthAxis * (t.width / 2.0), tip + t.widthAxis * (t.width / 2.0),
                              tip - t.widthAxis * (t.width / 2.0) + t.heightAxis * t.height,
                              tip + t.widthAxis * (t.width / 2.0) + t.heightAxis * t.height})
        reach = std::max(reach, (c - q).Dot(out));
    double lo = 0.0, centre = 0.0, hi = 0.0;
    if (bl.PlaneHitRange(t.plane, q, atBegin ? -1.0 : 1.0, lo, centre, hi))
        reach = std::max(reach, hi);
    return MakePlane(q + out * reach, out);
}

// The mortise of the second tenon, made on the tenon as it stands at this operator's face:
// where the face lies square to the tenon, only when the second tenon starts inside the
// operator; as deep as the second tenon reaches in past the face, with the end gap.
void SecondMortise(bool doubled, const CWoxTenonGeom& at, const CWoxPlankBody& target, int32_t number, int32_t side,
                   CWoxJoinToParams& params, CWoxJoinToOpRecord& record)
{
    const SecondTenon second = doubled ? SecondOf(at, params.joint) : SecondTenon();
    if (!second.made || record.op == nullptr)
        return;
    const CWoxPlankBody opBody(record.op);
    const int32_t face = MortiseFace(record, opBody, at.plane);
    if (face == 0)
        return;
    PlanePolygon facePolygon = opBody.faces[face - 1];
    if (face >= 5)
        opBody.GetEndFace(face == 5, facePolygon);
    const Vector3D n = PlaneNormal(at.plane);
    // The face turned towards the tenon: a point past it lies on its negative side.
    PlaneEq facing = facePolygon.plane;
    if (PlaneNormal(facing).Dot(n) > 0.0)
        facing = Reversed(facing);
    const double inside = -PlaneDist(facing, second.geom.origin + n * second.start);
    const bool square = std::fabs(PlaneNormal(facing).Dot(n)) > kParallelCos;
    if (square && inside < 0.0005)
        return;
    MakeMortise(second.geom, target, number, side, params, params.joint.dbllen + params.joint.endgap + inside, record);
}

// The tenon moved along its normal by the distance.
CWoxTenonGeom MovedTenon(const CWoxTenonGeom& t, double dist)
{
    CWoxTenonGeom moved = t;
    moved.origin = t.origin + PlaneNormal(t.plane) * dist;
    moved.plane = Moved(t.plane, dist);
    return moved;
}

}  // namespace

int32_t MortiseFace(const CWoxJoinToOpRecord& record, const CWoxPlankBody& opBody, const PlaneEq& cutPlane)
{
    if (record.mortiseFace >= 1 && record.mortiseFace <= 6)
        return record.mortiseFace;
    for (int i = 0; i < 6; ++i)
        if (CompareTo(opBody.faces[i].plane, cutPlane, 0.001) != 0)
            return i + 1;
    if (record.hasEnds) {
        for (int slot = 0; slot < 2; ++slot)
            if (CompareTo(record.ends.slots[slot].plane, cutPlane, 0.001) != 0)
                return 5 + slot;
    }
    return 0;
}

bool ComputeTenon(CWoxTenonGeom& tenon, const CWoxPlankBody& target, int32_t side, const CWoxJoinToParams& params,
                  const PlaneEq& cutPlane, std::vector<CWoxJoinToOpRecord>& ops)
{
    const CWoxBottomLine3D& bl = target.bottomLine;
    const CWoxJointSettings& joint = params.joint;
    const bool atBegin = side == 1;
    PlaneEq plane = cutPlane;
    // 2. Mitred onto the first operator, each operator taking the mortise in the end face
    //    that joins.
    if (joint.endfaces == 2 && !ops.empty() && ops.front().op != nullptr) {
        CWoxBottomLine3D opLine;
        ops.front().op->GetBottomLine3D(opLine, 0);
        PlaneEq mitre{};
        Vector3D meeting;
        if (bl.GetMitrePlane(opLine, mitre, meeting))
            plane = mitre;
        CWoxJoinEndsParams reference;
        reference.refpoint = Vector3D(joint.keeppoint[0], joint.keeppoint[1], joint.keeppoint[2]);
        reference.hasref = true;
        for (CWoxJoinToOpRecord& r : ops) {
            if (r.op == nullptr)
                continue;
            CWoxBottomLine3D line;
            r.op->GetBottomLine3D(line, 0);
            r.mortiseFace = ChooseJoinEnd(line, bl, reference, nullptr) ? 6 : 5;
        }
    }
    // 1. The normal out of the target's end.
    const double along = PlaneNormal(plane).Dot(bl.xDir);
    if (atBegin ? along > 0.0 : along < 0.0)
        plane = Reversed(plane);
    const Vector3D n = PlaneNormal(plane);
    // 3. Anchors 10 and 11 take the face lowest (highest) against the turned vertical.
    int32_t anchor = joint.anchor == 0 ? 3 : joint.anchor;
    const bool automatic = anchor == 10 || anchor == 11;
    Vector3D vertical(0, 0, anchor == 11 ? -1.0 : 1.0);
    if (automatic) {
        vertical = TurnedAbout(vertical, n, -joint.rotation);
        double least = 1e300;
        for (int32_t f = 1; f <= 4; ++f) {
            const double dot = std::min(PlaneNormal(target.faces[f - 1].plane).Dot(vertical), 100.0);
            if (dot < least) {
                least = dot;
                anchor = f;
            }
        }
    }
    if (anchor < 1 || anchor > 4)
        anchor = 3;
    // 4. The anchor line: the bottom line of the piece turned onto the anchor face.
    CWoxBottomLine3D line;
    CWoxBottomLine3D::CopyTurned(line, anchor, bl);
    Vector3D origin;
    if (!LineHit(line.p0, line.xDir, plane, origin))
        return false;
    // 5.
    Vector3D sectionWidth, sectionHeight;
    line.GetCutPlaneAxes(plane, sectionWidth, sectionHeight, !atBegin);
    Vector3D up = sectionHeight;
    if (automatic) {
        // The plane's line with the vertical plane through its normal.
        const Vector3D z(0, 0, 1);
        Vector3D inPlane = z - n * z.Dot(n);
        if (inPlane.Length() > 1e-9) {
            inPlane.Normalize();
            up = inPlane.Dot(vertical) < 0.0 ? -inPlane : inPlane;
        }
    }
    tenon.heightAxis = TurnedAbout(up, n, -joint.rotation);
    tenon.widthAxis = n.Cross(tenon.heightAxis);
    tenon.widthAxis.Normalize();
    // 6.
    tenon.origin = origin + tenon.widthAxis * joint.shift + tenon.heightAxis * joint.borderbot;
    // 7. The section, measured across the plane's own axes of the anchored piece.
    tenon.section.Clear();
    target.EndFaceAtPlane(atBegin, plane, tenon.section);
    double w0 = 1e300, w1 = -1e300, h0 = 1e300, h1 = -1e300;
    for (int k = 0; k < 4; ++k) {
        Vector3D corner, hit;
        bl.CornerPoint(bl.p0, k, corner);
        if (!LineHit(corner, bl.xDir, plane, hit))
            return false;
        const double u = (hit - origin).Dot(sectionWidth), v = (hit - origin).Dot(sectionHeight);
        w0 = std::min(w0, u);
        w1 = std::max(w1, u);
        h0 = std::min(h0, v);
        h1 = std::max(h1, v);
    }
    const double sectionW = w1 - w0, sectionH = h1 - h0;
    // How the tenon is turned against the anchored piece's section axes, as its ending reads it
    // back: 0 for a tenon square to the section at either end.
    tenon.sectionAngle = AngleAbout(tenon.heightAxis, sectionHeight, n);
    // 8.
    tenon.plane = plane;
    tenon.anchor = anchor;
    tenon.width = std::max(joint.fixedwidth != 0 ? joint.bottomwidth : sectionW - 2.0 * joint.borderside, 0.001);
    tenon.height = std::max(joint.fixedheight != 0 ? joint.height : sectionH - joint.borderbot - joint.bordertop, 0.001);
    tenon.fullWidth = sectionW < tenon.width + 0.001;
    tenon.fullHeight = joint.borderbot < 0.001 && sectionH < joint.borderbot + tenon.height + 0.001;
    return true;
}

bool MakeEndJoint(CWoxPlankBody& target, int32_t side, CWoxJoinToParams& params, const PlaneEq& cutPlane,
                  std::vector<CWoxJoinToOpRecord>& ops, int32_t jointNumber, CWoxJoinToHitMap& hits,
                  CWoxJoinToHit& hit)
{
    IWoxPlankHandler* piece = target.handler;
    if (piece == nullptr)
        return false;
    const CWoxJointSettings& joint = params.joint;
    const bool atBegin = side == 1;
    CWoxMcList& list = piece->GetMcList();
    // 1.
    list.RemoveJointEndings(atBegin);
    if (params.reapply != nullptr)
        params.reapply->sideNow = side;
    // 2.
    CWoxTenonGeom tenon;
    if (!ComputeTenon(tenon, target, side, params, cutPlane, ops))
        return false;
    int32_t number = jointNumber;
    if (params.reapply != nullptr)
        number = params.reapply->jointNumber;
    else if (number == 0 && joint.numbered != 0)
        number = piece->GetOpContainer().NewId();
    const Vector3D n = PlaneNormal(tenon.plane);
    const bool tenonKind = joint.kind == CWoxJointSettings::kKindTenon || joint.kind == CWoxJointSettings::kKindDovetail;
    // A square tenon of the whole section with sharp corners is no tenon: the end simply goes
    // on len into the operator.
    const bool plainExtension = joint.kind == CWoxJointSettings::kKindTenon && joint.roundingr < 0.0001 &&
                                tenon.fullWidth && tenon.fullHeight &&
                                std::fabs(n.Dot(target.bottomLine.xDir)) > kParallelCos;
    // The second tenon of a double tenon sits on the first one's ending; a plain extension
    // writes none, so it has none either. Its operators then take one mortise as deep as the
    // whole end reaches: made shorter by a second tenon that is not there, the end would run
    // into the mortise's bottom.
    const SecondTenon second = tenonKind && !plainExtension ? SecondOf(tenon, joint) : SecondTenon();

    // 3.
    if (joint.noadjust == 0) {
        if (joint.kind != CWoxJointSettings::kKindBalkWedge)
            ++params.cutCount;
        const PlaneEq zone = Moved(tenon.plane, 0.0005);
        list.RemoveEndingsInZone(target, atBegin, &zone, nullptr);
        if (plainExtension) {
            // The whole section goes on into the operator: a longer piece, no tenon.
            CutPlankEndByPlane(piece, number, atBegin, 0.0, Moved(tenon.plane, joint.len), 0, 0, params.checksize,
                               nullptr);
        } else if (tenonKind) {
            PlaneEq tip = Moved(tenon.plane, joint.len);
            if (joint.kind == CWoxJointSettings::kKindTenon && std::fabs(joint.angle) <= kSquareAngle)
                tip = SquareTipPlane(target.bottomLine, atBegin, tenon, joint.len);
            CutPlankEndByPlane(piece, number, atBegin, 0.0, tip, 5, 0, params.checksize, nullptr);
            McOwned first = TenonEnding(piece, atBegin, tenon, tenon.origin, joint, number);
            McOwned copy;
            if (second.made) {
                copy.reset(first->Clone());
                McOwned own =
                    TenonEnding(piece, atBegin, second.geom, second.geom.origin + n * second.start, joint, number);
                for (int i : {3, 4, 5})
                    copy->par[i] = own->par[i];
                copy->par[9] = joint.dbllen;
                copy->par[10] = second.geom.width;
                copy->par[11] = second.geom.height;
            }
            list.AddMerged(std::move(first), 3);
            if (copy != nullptr)
                list.Add(std::move(copy), 2);
        } else {
            // 4. and 5. A plain end at the operator's face; a hidden shoe adds its ending.
            CutPlankEndByPlane(piece, number, atBegin, 0.0, tenon.plane, 0, 0, params.checksize, nullptr);
            if (joint.kind == CWoxJointSettings::kKindHiddenShoe) {
                // The shoe is named by its id text in the settings record, the 24 bytes right
                // after the shoe type byte (which the tool pages leave 0): that text is what
                // the ending carries and what picks its shoe from the settings. The topmost
                // drill and the anchor side follow it.
                char id[sizeof joint.shoeId + 1] = {};
                std::copy(std::begin(joint.shoeId), std::end(joint.shoeId), id);
                auto shoe = std::make_unique<CWoxMcHiddenShoeEnding>(atBegin ? 111 : 211, id, joint.shoevalue,
                                                                     joint.shoeparam);
                shoe->par[15] = number;
                list.AddMerged(std::move(shoe), 3);
            }
        }
        target.SetPlank(piece);
    }

    // 4. The mortises of the operators at the face; the first is as much shorter as the
    //    second tenon takes of the length.
    const double h = second.made ? joint.dbllen : 0.0;
    if (joint.kind != CWoxJointSettings::kKindCut) {
        for (CWoxJoinToOpRecord& r : ops) {
            MakeMortise(tenon, target, number, side, params, joint.len - h + joint.endgap, r);
            SecondMortise(second.made, tenon, target, number, side, params, r);
        }
        // 5. On through the operators that lie behind, parallel, as far as the tenon reaches:
        //    each gets a mortise as deep as the tenon reaches into it (less the second
        //    tenon's share) plus the end gap, the same gap the first mortise leaves beyond the
        //    tip. Taking the gap off the reach instead would leave the tip standing on the
        //    mortise's bottom, and a tip reaching less than the gap into an operator would
        //    find no mortise there at all; so the walk ends only where the tip no longer
        //    reaches the operator.
        auto at = hits.begin();
        while (at != hits.end() && &at->second != &hit)
            ++at;
        while (at != hits.end()) {
            if (side == 0) {
                if (++at == hits.end())
                    break;
            } else {
                if (at == hits.begin())
                    break;
                --at;
            }
            const PlaneEq& next = side == 0 ? at->second.nearPlane : at->second.farPlane;
            const double cosine = PlaneNormal(next).Dot(n);
            if (std::fabs(cosine) < 1.0 - 2e-5)
                break;
            const double u = -PlaneDist(next, tenon.origin) / cosine;
            const double reach = joint.len - u;
            if (reach < 0.0)
                break;
            const CWoxTenonGeom moved = MovedTenon(tenon, u);
            const double depth = reach + joint.endgap - h;
            for (CWoxJoinToOpRecord& r : at->second.ops) {
                if (depth >= 0.0001)
                    MakeMortise(moved, target, number, side, params, depth, r);
                SecondMortise(second.made, moved, target, number, side, params, r);
            }
        }
    }
    if (params.domark == 1)
        for (const CWoxJoinToOpRecord& r : ops)
            MarkPlankMeeting(target, params, cutPlane, r.op);
    return true;
}

namespace {

// Raises the operations' applyDepth while the joint is made again, so that cutting the ends
// they lie at does not take them away; restored on every exit.
class ApplyingOps {
public:
    void Add(CWoxOpBase* op)
    {
        ++op->applyDepth;
        ops_.push_back(op);
    }
    ~ApplyingOps()
    {
        for (CWoxOpBase* op : ops_)
            --op->applyDepth;
    }

private:
    std::vector<CWoxOpBase*> ops_;
};

}  // namespace

int32_t ReapplyTenonOp(CWoxOpTenon& op, IWoxPlankHandler* piece, bool edited)
{
    // 1.
    if (op.data == nullptr || piece == nullptr)
        return 1;
    if (!edited && op.data->settings.follow == 0)
        return 0;
    if (op.targets.empty())
        return 1;
    // 3.
    CWoxJoinToParams params(true);
    params.joint = op.data->settings;
    CWoxJoinToReapply reapply;
    reapply.tenonAtBegin = op.data->side == 1;
    reapply.jointNumber = op.id;
    params.reapply = &reapply;
    // 4. The piece as the target, every operator whose linked operation is still there as an
    //    operator; what the joint made before goes once it is made again.
    CWoxPlankList list;
    list.AddOnce(piece, 5);
    piece->GetMcList().MarkByOp(op.id);
    int32_t cutCount = 0, markCount = 0;
    {
        ApplyingOps applying;
        applying.Add(&op);
        for (const CWoxOpTarget& t : op.targets) {
            IWoxPlankHandler* opPiece = FindOpPiece(t.guid);
            if (opPiece == nullptr)
                continue;
            CWoxOpBase* linked = opPiece->GetOpContainer().FindById(t.partnerId);
            if (linked == nullptr || linked->type != op.type)
                continue;
            applying.Add(linked);
            reapply.opIds[t.guid] = t.partnerId;
            opPiece->GetMcList().MarkByOp(t.partnerId);
            list.AddOnce(opPiece, 6);
        }
        // 5.
        JoinPlankTo(list, params);
        for (const CWoxPlankList::Entry& e : list.Entries())
            e.piece->GetMcList().RemoveMarked(false);
        cutCount = params.cutCount;
        markCount = params.markCount;
    }
    // 6.
    if (cutCount == 0 && markCount == 0)
        piece->GetOpContainer().RemoveById(op.id, 5);
    else
        op.data->side = uint8_t(reapply.sideNow == 1 ? 1 : 0);
    return 0;
}
