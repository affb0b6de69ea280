#include "machining/JoinTo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "geometry/BottomLine3D.h"
#include "machining/CutPlankEnd.h"
#include "machining/JoinEnds.h"
#include "machining/McList.h"
#include "machining/PlankEnds.h"
#include "machining/TenonJoint.h"
#include "machining/VCutEnd.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/TextUtils.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemList.h"

namespace {

// Two keys of a hit map within this count as one.
constexpr double kKeyTol = 0.0005;
// Positions along a plank compare within this.
constexpr double kJoinToPosTol = 0.001;

constexpr uint32_t kJoinToFlagTarget = 1;
constexpr uint32_t kJoinToFlagOperator = 2;

// The target's centre line: from the middle of its begin section along its length.
Sector3D CentreLine(const CWoxBottomLine3D& bl)
{
    const Vector3D c = bl.p0 + bl.zDir * (bl.height / 2.0);
    return SectorOf(c, c + bl.xDir);
}

// Where the target's centre line meets the plane, as its distance from the begin section
// and the point; false when they run parallel.
bool JoinToCentreHit(const CWoxBottomLine3D& bl, const PlaneEq& plane, double& pos, Vector3D* point)
{
    const Sector3D line = CentreLine(bl);
    if (!DistAlongToPlane(line, plane, pos))
        return false;
    if (point != nullptr)
        *point = Vector3D(line.c1) + bl.xDir * pos;
    return true;
}

bool InRegion(CWoxPlankList& planks, const Vector3D& p)
{
    const MarqueeArea& region = planks.Marquee();
    return !region.Polygon().HasSize() || region.ContainsPoint(p.x, p.y, true);
}

// The state of one run over one target.
class JoinToRun {
public:
    JoinToRun(CWoxPlankList& planks, CWoxJoinToParams& params) : planks_(planks), params_(params) {}

    void Target(size_t index);

private:
    void PlaneHit(const CWoxPlankBody& a, const PlaneEq& plane, IWoxPlankHandler* op);
    void BodyHit(const CWoxPlankBody& a, const CWoxPlankBody& aOffset, const CWoxPlankBody& bOffset,
                 const BodyHits& hits);
    CWoxJoinToHit& Entry(const PlaneEq& keyPlane, double position, bool& created);
    void Walk(IWoxPlankHandler* target);
    // Cuts the end (or begin) of the piece at the entry and the following entries sharing
    // its outline; false when the V-cut ending shaped it instead, which ends the walk.
    bool CutAtEntry(IWoxPlankHandler* piece, size_t at, bool atBegin);
    bool IsOperator(const CWoxPlankList::Entry& e) const;
    // Marks the upper, the lower or the farther part of a split for deletion: begin the part
    // before the operator, copy the part beyond.
    void RemovePart(IWoxPlankHandler* begin, IWoxPlankHandler* copy, const CWoxJoinToHit& hit,
                    const CWoxBottomLine3D& target);

    CWoxPlankList& planks_;
    CWoxJoinToParams& params_;
    CWoxJoinToHitMap hits_;
    std::vector<CWoxJoinToHitMap::iterator> order_;
    PlankBodyOffsets targetOffsets_;
    PlankBodyOffsets opOffsets_;
    bool explicitOps_ = false;
    uint32_t targetFlags_ = 0;

    // Parenthesised: "int32_t ::JoinPlankTo" would read as a name inside int32_t.
    friend int32_t(::JoinPlankTo)(CWoxPlankList&, CWoxJoinToParams&);
};

bool JoinToRun::IsOperator(const CWoxPlankList::Entry& e) const
{
    if (explicitOps_ || e.piece->Guid() == APINULLGuid)
        return (e.flags & kJoinToFlagOperator) != 0;
    return true;
}

CWoxJoinToHit& JoinToRun::Entry(const PlaneEq& keyPlane, double position, bool& created)
{
    CWoxJoinToHitKey key;
    key.position = position;
    key.plane = params_.joint.kind == CWoxJointSettings::kKindCut ? keyPlane : PlaneEq{1, 0, 0, 0};
    const auto found = hits_.find(key);
    created = found == hits_.end();
    return created ? hits_[key] : found->second;
}

void JoinToRun::PlaneHit(const CWoxPlankBody& a, const PlaneEq& plane, IWoxPlankHandler* op)
{
    const CWoxBottomLine3D& bl = a.bottomLine;
    // 1. to 3.
    double b = 0.0;
    Vector3D point;
    if (!JoinToCentreHit(bl, plane, b, &point))
        return;
    if (!InRegion(planks_, point))
        return;
    const double reach = params_.joint.extendmaxlen + kJoinToPosTol;
    if (b < -reach || b > bl.length + reach)
        return;
    // 4.
    bool created = false;
    CWoxJoinToHit& hit = Entry(plane, b, created);
    if (created) {
        hit.nearPlane = hit.farPlane = plane;
        hit.nearPos = hit.farPos = b;
    }
    if (op != nullptr) {
        CWoxJoinToOpRecord record;
        record.op = op;
        hit.ops.push_back(record);
    }
}

void JoinToRun::BodyHit(const CWoxPlankBody& a, const CWoxPlankBody& aOffset, const CWoxPlankBody& bOffset,
                        const BodyHits& hits)
{
    const CWoxBottomLine3D& bl = a.bottomLine;
    const CWoxJointSettings& joint = params_.joint;
    // 1. The faces of the operator through which the target enters and leaves it.
    CWoxJoinToOpRecord record;
    record.op = bOffset.handler;
    record.hasEnds = joint.endfaces != 0;
    int first = -1, second = -1;
    if (!FindCrossedFacePair(hits, aOffset, bOffset, first, second, record.hasEnds ? &record.ends : nullptr,
                             params_.skipopsides))
        return;
    PlaneEq nearPlane = bOffset.faces[first].plane, farPlane = bOffset.faces[second].plane;
    // 2. The operator's end faces bound the joint where the centre line meets them.
    if (record.hasEnds)
        for (const EndFacePlanes::Slot& slot : record.ends.slots) {
            if (slot.lineMeets == 0)
                continue;
            const double along = PlaneNormal(slot.plane).Dot(bl.xDir);
            if (along < 0.0)
                nearPlane = slot.plane;
            else if (along > 0.0)
                farPlane = slot.plane;
        }
    // 3. A tenon's key lies at the near face, unless the target lies wholly behind it.
    bool keyAtFar = false;
    if (joint.kind != CWoxJointSettings::kKindCut) {
        keyAtFar = true;
        for (const Vector3D& c : {bl.p0 - bl.yDir * (bl.width / 2.0), bl.p0 + bl.yDir * (bl.width / 2.0),
                                  bl.p1 - bl.yDir * (bl.width / 2.0), bl.p1 + bl.yDir * (bl.width / 2.0)})
            if (PlaneDist(nearPlane, c) > kKeyTol)
                keyAtFar = false;
    }
    // 4. The operator's true faces, when it was searched enlarged.
    if (joint.expandopfind != 0.0) {
        nearPlane.d += joint.expandopfind;
        farPlane.d += joint.expandopfind;
    }
    double nearPos = 0.0, farPos = 0.0;
    Vector3D nearPoint, farPoint;
    if (!JoinToCentreHit(bl, nearPlane, nearPos, &nearPoint) || !JoinToCentreHit(bl, farPlane, farPos, &farPoint))
        return;
    const double keyPos = keyAtFar ? farPos : nearPos;
    // 5. and 6.
    if (!InRegion(planks_, nearPoint) && !InRegion(planks_, farPoint))
        return;
    if (joint.extendmaxlen < -farPos - kJoinToPosTol || joint.extendmaxlen < nearPos - bl.length - kJoinToPosTol)
        return;
    // 7.
    bool created = false;
    CWoxJoinToHit& hit = Entry(nearPlane, keyPos, created);
    if (created) {
        hit.nearPlane = nearPlane;
        hit.nearPos = nearPos;
        hit.farPlane = farPlane;
        hit.farPos = farPos;
    } else if (farPos > hit.farPos) {
        hit.farPlane = farPlane;
        hit.farPos = farPos;
    }
    hit.ops.push_back(record);
}

void JoinToRun::Target(size_t index)
{
    IWoxPlankHandler* target = planks_.Entries()[index].piece;
    targetFlags_ = planks_.Entries()[index].flags;
    // 3.1
    CWoxPlankBody a(target), aOffset;
    aOffset.SetPlankOffset(target, targetOffsets_);
    hits_.clear();
    params_.filter.ClearKeptEnds();
    if (params_.hasPlane) {
        // 3.2
        PlaneHit(a, params_.plane, nullptr);
    } else {
        // 3.3 Copies appended by earlier targets' splits can be operators too.
        for (size_t i = 0; i < planks_.Count(); ++i) {
            const CWoxPlankList::Entry e = planks_.Entries()[i];
            IWoxPlankHandler* op = e.piece;
            if (i == index || op == target || op->DeleteState() != 0 || !IsOperator(e))
                continue;
            if (target->Guid() != APINULLGuid && op->Guid() == target->Guid())
                continue;
            CWoxPlankBody b(op), bOffset;
            bOffset.SetPlankOffset(op, opOffsets_);
            if (!params_.filter.Accepts(a, b))
                continue;
            if (params_.domark == 2 && params_.markface >= 1 && params_.markface <= 6)
                MarkPlankMeeting(a, params_, a.faces[params_.markface - 1].plane, op);
            if (params_.joint.endfaces == 2 && params_.joint.kind != CWoxJointSettings::kKindHiddenShoe) {
                PlaneEq mitre{};
                Vector3D meeting;
                if (a.bottomLine.GetMitrePlane(b.bottomLine, mitre, meeting)) {
                    PlaneHit(a, mitre, op);
                    continue;
                }
            }
            BodyHits hits;
            if (!aOffset.IntersectWithBody(bOffset, hits))
                continue;
            BodyHit(a, aOffset, bOffset, hits);
        }
    }
    // 3.4
    Walk(target);
}

bool JoinToRun::CutAtEntry(IWoxPlankHandler* piece, size_t at, bool atBegin)
{
    CWoxJoinToHit& hit = order_[at]->second;
    const bool toend = params_.joint.toend != 0;
    // The near face ends the part before the operator, the far face begins the part beyond.
    const bool useFar = atBegin != toend;
    const PlaneEq& plane = useFar ? hit.farPlane : hit.nearPlane;
    CWoxPlankBody body(piece);
    if (params_.joint.kind != CWoxJointSettings::kKindCut) {
        const int32_t number = params_.reapply != nullptr ? params_.reapply->jointNumber : 0;
        MakeEndJoint(body, atBegin ? 1 : 0, params_, plane, hit.ops, number, hits_, hit);
        return true;
    }
    if (CreateVCutEnding(body, params_, hits_, hit, atBegin, params_.joint.jointgap)) {
        ++params_.markCount;
        return false;
    }
    CutPlankEndForJoinTo(body, params_, hit.ops, piece, atBegin, params_.joint.jointgap, plane,
                         params_.joint.endshape, 0);
    // Operators whose faces meet the cut face inside the piece cut the same end again, each
    // only adding its angled ending.
    if (params_.joint.endshape == 0 || params_.joint.endshape == 1 || params_.joint.deletefirst != 0) {
        const int32_t kept = params_.joint.endshape;
        for (size_t next = at + 1; next < order_.size(); ++next) {
            CWoxJoinToHit& other = order_[next]->second;
            const PlaneEq& otherPlane = useFar ? other.farPlane : other.nearPlane;
            const CWoxPlankBody now(piece);
            OutlinePiece shared;
            if (!PlanesOutlinePiece(plane, otherPlane, now, shared))
                continue;
            params_.joint.endshape = 1;
            CutPlankEndForJoinTo(now, params_, other.ops, piece, atBegin, params_.joint.jointgap, otherPlane, 1, 0);
            params_.joint.endshape = kept;
        }
    }
    return true;
}

void JoinToRun::RemovePart(IWoxPlankHandler* begin, IWoxPlankHandler* copy, const CWoxJoinToHit& hit,
                           const CWoxBottomLine3D& target)
{
    const int32_t removepart = params_.joint.removepart;
    IWoxPlankHandler* removed = nullptr;
    if (removepart == 1 || removepart == 2) {
        // Which part lies higher: the one along the up direction, else the one whose end
        // point is higher.
        bool copyUpper = false;
        const double along = params_.hasDirection ? target.xDir.Dot(params_.direction) : 0.0;
        if (params_.hasDirection && SignTol(along) != 0) {
            copyUpper = along > 0.0;
        } else {
            CWoxBottomLine3D lb, lc;
            begin->GetBottomLine3D(lb, 0);
            copy->GetBottomLine3D(lc, 0);
            copyUpper = lc.p1.z > lb.p1.z;
        }
        removed = (removepart == 1) == copyUpper ? copy : begin;
    } else if (removepart == 3) {
        const Vector3D keep(params_.joint.keeppoint[0], params_.joint.keeppoint[1], params_.joint.keeppoint[2]);
        const double at = (keep - target.p0).Dot(target.xDir);
        removed = at < (hit.nearPos + hit.farPos) / 2.0 ? copy : begin;
    }
    if (removed != nullptr)
        removed->MarkForDelete(false);
}

void JoinToRun::Walk(IWoxPlankHandler* target)
{
    // 1. Machinings a re-applied operation marked go before it is made again.
    if (params_.reapply != nullptr) {
        target->GetMcList().RemoveMarked(false);
        for (auto& h : hits_)
            for (CWoxJoinToOpRecord& r : h.second.ops)
                r.op->GetMcList().RemoveMarked(false);
    }
    order_.clear();
    for (auto it = hits_.begin(); it != hits_.end(); ++it)
        order_.push_back(it);
    if (order_.empty())
        return;

    const CWoxPlankBody original(target);
    const CWoxBottomLine3D& orig = original.bottomLine;
    // 2. The last entry that starts at the target's begin, then back over the entries whose
    //    far faces reach at least as far at some corner of the section.
    size_t at = 0;
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i]->second.nearPos < kJoinToPosTol)
            at = i;
    auto farthest = [&](const PlaneEq& plane, double& centre, double& max) {
        double min = 0.0;
        return orig.PlaneHitRange(plane, orig.p0, 1.0, min, centre, max);
    };
    while (at > 0) {
        double c = 0.0, m = 0.0, cPrev = 0.0, mPrev = 0.0;
        if (!farthest(order_[at]->second.farPlane, c, m) || !farthest(order_[at - 1]->second.farPlane, cPrev, mPrev) ||
            mPrev < c + 0.0001)
            break;
        --at;
    }

    // 3.
    IWoxPlankHandler* current = target;
    double w = 0.0;
    bool onCopy = false;  // the current piece is the copy split off at the current entry
    const CWoxJointSettings& joint = params_.joint;
    while (at < order_.size()) {
        CWoxJoinToHit& hit = order_[at]->second;
        CWoxBottomLine3D cur;
        current->GetBottomLine3D(cur, 0);
        // 3.1
        const double g = (cur.p0 - orig.p0).Dot(orig.xDir);
        if (w > cur.length + g)
            break;

        // 3.2 The side.
        bool keepEnd = false;
        bool endWalk = false;
        if (params_.reapply != nullptr && params_.reapply->tenonAtBegin) {
            keepEnd = true;
        } else if (params_.halfrule) {
            keepEnd = cur.length / 2.0 > hit.nearPos - g;
            endWalk = true;
        } else {
            const IWoxPlankHandler* by = hit.ops.size() == 1 ? hit.ops.front().op : nullptr;
            keepEnd = params_.filter.HasKeptEnd(cur.p1, by);
        }
        if (joint.endfaces == 2 && !hit.ops.empty() && params_.reapply == nullptr) {
            CWoxBottomLine3D opLine;
            hit.ops.front().op->GetBottomLine3D(opLine, 0);
            keepEnd = !ChooseJoinEnd(cur, opLine, CWoxJoinEndsParams(), &planks_.Marquee());
        }
        if (params_.forceside != 0) {
            keepEnd = params_.forceside < 0;
            endWalk = true;
        }
        params_.sideTaken = keepEnd ? -1 : 1;
        int planeRule = 0;
        // The copy just split off at this entry is the part beyond the plane: its begin is cut
        // there. Were the plane rule asked again, it would split the copy once more, and so on
        // without end.
        if (params_.hasPlane && (joint.removepart == 1 || joint.removepart == 2) && !onCopy) {
            const int s = SignTol(orig.xDir.Dot(PlaneNormal(params_.plane)));
            planeRule = joint.removepart == 1 ? -s : s;
        }

        // 3.3
        const bool keepBegin = planeRule == -1 || (planeRule == 0 && !keepEnd && w < hit.nearPos - kJoinToPosTol);
        bool advance = true;
        if (keepBegin) {
            // 3.4
            IWoxPlankHandler* copy = nullptr;
            if (hit.farPos + kJoinToPosTol > cur.length + g || params_.reapply != nullptr || joint.endfaces == 2) {
                endWalk = true;
            } else if (joint.noadjust == 0) {
                CWoxElemBase* dup = current->DuplicateInEnv(2);
                copy = dup != nullptr ? dup->ToPlank() : nullptr;
            }
            if (!CutAtEntry(current, at, false)) {
                if (copy != nullptr)
                    copy->MarkForDelete(false);
                break;
            }
            if (copy != nullptr) {
                RemovePart(current, copy, hit, orig);
                // The copy's begin endings that the cut face makes obsolete go.
                const CWoxPlankBody copyBody(copy);
                PlaneEq zone = joint.toend != 0 ? hit.farPlane : hit.nearPlane;
                if (PlaneNormal(zone).Dot(copyBody.bottomLine.xDir) > 0.0)
                    zone = {-zone.a, -zone.b, -zone.c, -zone.d};
                zone.d -= 0.0001;
                copy->GetMcList().RemoveEndingsInZone(copyBody, true, &zone, nullptr);
                planks_.AddOnce(copy, targetFlags_);
                current = copy;
                advance = false;
                onCopy = true;
            }
        } else {
            // 3.5
            if (!CutAtEntry(current, at, true))
                break;
        }

        // 3.6
        if (params_.reapply != nullptr)
            break;
        w = hit.farPos;
        if (advance) {
            onCopy = false;
            ++at;
            while (at < order_.size() && order_[at]->second.farPos <= w + kJoinToPosTol)
                ++at;
        }
        // A decision that ends the walk ends it once its entry is done, the copy's part
        // included.
        if (endWalk && advance)
            break;
    }
}

}  // namespace

bool CWoxJoinToKeyLess::operator()(const CWoxJoinToHitKey& a, const CWoxJoinToHitKey& b) const
{
    if (std::fabs(a.position - b.position) > kKeyTol)
        return a.position < b.position;
    if (std::fabs(a.plane.a - b.plane.a) > kKeyTol)
        return a.plane.a < b.plane.a;
    if (std::fabs(a.plane.b - b.plane.b) > kKeyTol)
        return a.plane.b < b.plane.b;
    if (std::fabs(a.plane.c - b.plane.c) > kKeyTol)
        return a.plane.c < b.plane.c;
    return false;
}

CWoxJoinToParams::CWoxJoinToParams(bool checksizeFlag) : checksize(checksizeFlag) {}

int32_t JoinPlankTo(CWoxPlankList& planks, CWoxJoinToParams& params)
{
    JoinToRun run(planks, params);
    const CWoxJointSettings& joint = params.joint;
    // 1. A target grows opposite its anchor face when its tenon's top gap reaches past the
    //    border there; operators are searched enlarged.
    if (joint.bordertop < joint.topgap) {
        const double grow = joint.topgap - joint.bordertop;
        switch (joint.anchor) {
        case 1:
            run.targetOffsets_.bottom = grow;
            break;
        case 2:
            run.targetOffsets_.left = grow;
            break;
        case 4:
            run.targetOffsets_.right = grow;
            break;
        default:
            run.targetOffsets_.top = grow;
            break;
        }
    }
    PlankBodyOffsets& op = run.opOffsets_;
    op.top = op.bottom = op.left = op.right = op.begExt = op.endExt = joint.expandopfind;

    // 2.
    for (const CWoxPlankList::Entry& e : planks.Entries())
        if ((e.flags & kJoinToFlagOperator) != 0 && (e.flags & kJoinToFlagTarget) == 0)
            run.explicitOps_ = true;

    // 3. Only the targets listed when the run starts; the list grows with copies.
    const size_t count = planks.Count();
    for (size_t i = 0; i < count; ++i) {
        const CWoxPlankList::Entry e = planks.Entries()[i];
        if ((e.flags & kJoinToFlagTarget) == 0 || e.piece->DeleteState() != 0)
            continue;
        run.Target(i);
    }
    return params.cutCount;
}

int32_t RunJoinToRule(const XmlNode& rule, CWoxPlankList& planks)
{
    const XmlNode settings = rule.Child(0);
    if (!settings)
        throw XMLException(std::string("Operation ") + rule.Name() + " has no settings element", rule);
    CWoxJoinToParams params(true);
    params.joint.ReadXml(settings, nullptr);
    params.filter.ReadXml(settings);
    return JoinPlankTo(planks, params);
}
