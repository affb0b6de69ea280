// Making stored joint operations again: each class's apply (with or without an edit record),
// the cut's and side cut's own re-making, the lap's, and how each class re-points itself when
// its piece was copied.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "machining/CutMachinings.h"
#include "machining/CutPlankEnd.h"
#include "machining/GrooveJoint.h"
#include "machining/LapJoint.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/OpServices.h"
#include "machining/SideCut.h"
#include "machining/TenonJoint.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "scripting/CopiedElemMap.h"

namespace {

// Two length directions run along one line within 1 degree.
constexpr double kParallelCos = 0.9998476951563913;
// A cut by a script's plane: split with half the gap, like the plain cuts, and no joint ends.
constexpr int32_t kCutKindByPlane = 100;
// How far the source may lie off its copy's line before a copied tenon needs a new partner.
constexpr double kOnLine = 0.001;

#define WOX_EDIT_FIELD(R, f, real) WoxOpEditField{offsetof(R, f), sizeof(R::f), real}

const WoxOpEditField kCutFields[] = {
    WOX_EDIT_FIELD(WoxCutJoinSettings, kind, false),       WOX_EDIT_FIELD(WoxCutJoinSettings, gap, true),
    WOX_EDIT_FIELD(WoxCutJoinSettings, follow, false),     WOX_EDIT_FIELD(WoxCutJoinSettings, a, true),
    WOX_EDIT_FIELD(WoxCutJoinSettings, b, true),           WOX_EDIT_FIELD(WoxCutJoinSettings, drillDia, true),
    WOX_EDIT_FIELD(WoxCutJoinSettings, drillCount, false), WOX_EDIT_FIELD(WoxCutJoinSettings, side, false),
    WOX_EDIT_FIELD(WoxCutJoinSettings, midDrillDist, true),
};

const WoxOpEditField kSideCutFields[] = {
    WOX_EDIT_FIELD(WoxSideCutRecord, follow, false),
    WOX_EDIT_FIELD(WoxSideCutRecord, plane1, true),
    WOX_EDIT_FIELD(WoxSideCutRecord, plane2, true),
    WOX_EDIT_FIELD(WoxSideCutRecord, gap, true),
    {offsetof(WoxSideCutRecord, oversize), sizeof(double), true},
    {offsetof(WoxSideCutRecord, oversize) + sizeof(double), sizeof(double), true},
    {offsetof(WoxSideCutRecord, oversize) + 2 * sizeof(double), sizeof(double), true},
    {offsetof(WoxSideCutRecord, oversize) + 3 * sizeof(double), sizeof(double), true},
    WOX_EDIT_FIELD(WoxSideCutRecord, oversizeEnds, true),
    WOX_EDIT_FIELD(WoxSideCutRecord, targetSurface, false),
    WOX_EDIT_FIELD(WoxSideCutRecord, sides, false),
};

const WoxOpEditField kLapFields[] = {
    WOX_EDIT_FIELD(WoxLapSettings, cutside, false), WOX_EDIT_FIELD(WoxLapSettings, follow, false),
    WOX_EDIT_FIELD(WoxLapSettings, adjust, false),  WOX_EDIT_FIELD(WoxLapSettings, a, true),
    WOX_EDIT_FIELD(WoxLapSettings, b, true),        WOX_EDIT_FIELD(WoxLapSettings, c, true),
    WOX_EDIT_FIELD(WoxLapSettings, d, true),        WOX_EDIT_FIELD(WoxLapSettings, e, true),
};

const WoxOpEditField kTenonFields[] = {
    WOX_EDIT_FIELD(CWoxJointSettings, kind, false),         WOX_EDIT_FIELD(CWoxJointSettings, removepart, false),
    WOX_EDIT_FIELD(CWoxJointSettings, extendmaxlen, true),  WOX_EDIT_FIELD(CWoxJointSettings, jointgap, true),
    WOX_EDIT_FIELD(CWoxJointSettings, keeppoint, true),     WOX_EDIT_FIELD(CWoxJointSettings, len, true),
    WOX_EDIT_FIELD(CWoxJointSettings, bordertop, true),     WOX_EDIT_FIELD(CWoxJointSettings, borderbot, true),
    WOX_EDIT_FIELD(CWoxJointSettings, borderside, true),    WOX_EDIT_FIELD(CWoxJointSettings, roundingr, true),
    WOX_EDIT_FIELD(CWoxJointSettings, endgap, true),        WOX_EDIT_FIELD(CWoxJointSettings, sidegap, true),
    WOX_EDIT_FIELD(CWoxJointSettings, topgap, true),        WOX_EDIT_FIELD(CWoxJointSettings, angle, true),
    WOX_EDIT_FIELD(CWoxJointSettings, recordFlag, false),   WOX_EDIT_FIELD(CWoxJointSettings, usematerial, false),
    WOX_EDIT_FIELD(CWoxJointSettings, noadjust, false),     WOX_EDIT_FIELD(CWoxJointSettings, toend, false),
    WOX_EDIT_FIELD(CWoxJointSettings, follow, false),       WOX_EDIT_FIELD(CWoxJointSettings, numbered, false),
    WOX_EDIT_FIELD(CWoxJointSettings, deletefirst, false),  WOX_EDIT_FIELD(CWoxJointSettings, shoetype, false),
    WOX_EDIT_FIELD(CWoxJointSettings, shoeId, false),       WOX_EDIT_FIELD(CWoxJointSettings, shoevalue, true),
    WOX_EDIT_FIELD(CWoxJointSettings, endshape, false),     WOX_EDIT_FIELD(CWoxJointSettings, shoeparam, false),
    WOX_EDIT_FIELD(CWoxJointSettings, expandopfind, true),  WOX_EDIT_FIELD(CWoxJointSettings, anchor, false),
    WOX_EDIT_FIELD(CWoxJointSettings, fixedheight, false),  WOX_EDIT_FIELD(CWoxJointSettings, endfaces, false),
    WOX_EDIT_FIELD(CWoxJointSettings, fixedwidth, false),   WOX_EDIT_FIELD(CWoxJointSettings, bottomwidth, true),
    WOX_EDIT_FIELD(CWoxJointSettings, height, true),        WOX_EDIT_FIELD(CWoxJointSettings, shift, true),
    WOX_EDIT_FIELD(CWoxJointSettings, rotation, true),      WOX_EDIT_FIELD(CWoxJointSettings, doubletenon, false),
    WOX_EDIT_FIELD(CWoxJointSettings, dbllen, true),        WOX_EDIT_FIELD(CWoxJointSettings, m1, true),
    WOX_EDIT_FIELD(CWoxJointSettings, m2, true),            WOX_EDIT_FIELD(CWoxJointSettings, m3, true),
    WOX_EDIT_FIELD(CWoxJointSettings, m4, true),
};

const WoxOpEditField kGrooveFields[] = {
    WOX_EDIT_FIELD(WoxGroToolValues, usemargins, false),     WOX_EDIT_FIELD(WoxGroToolValues, marginsearch, false),
    WOX_EDIT_FIELD(WoxGroToolValues, force90, false),        WOX_EDIT_FIELD(WoxGroToolValues, separateright, false),
    WOX_EDIT_FIELD(WoxGroToolValues, forcetargetside, false), WOX_EDIT_FIELD(WoxGroToolValues, forceoperatorside, false),
    WOX_EDIT_FIELD(WoxGroToolValues, follow, false),         WOX_EDIT_FIELD(WoxGroToolValues, overtop, true),
    WOX_EDIT_FIELD(WoxGroToolValues, overbot, true),         WOX_EDIT_FIELD(WoxGroToolValues, overleft, true),
    WOX_EDIT_FIELD(WoxGroToolValues, width, true),           WOX_EDIT_FIELD(WoxGroToolValues, height, true),
    WOX_EDIT_FIELD(WoxGroToolValues, heightShift, true),     WOX_EDIT_FIELD(WoxGroToolValues, widthShift, true),
    WOX_EDIT_FIELD(WoxGroToolValues, forcedepth, true),      WOX_EDIT_FIELD(WoxGroToolValues, overlen, true),
    WOX_EDIT_FIELD(WoxGroToolValues, overright, true),
};

#undef WOX_EDIT_FIELD

template <class R, size_t N> void CopyMarkedRecord(const CWoxOpEditOf<R>& edit, R& into, const WoxOpEditField (&fields)[N])
{
    CopyMarkedFields(&edit.values, &edit.marks, &into, fields, N);
}

bool FieldMarked(const char* mark, const WoxOpEditField& field)
{
    if (field.real) {
        for (size_t at = 0; at + sizeof(double) <= field.size; at += sizeof(double)) {
            double value = 0.0;
            std::memcpy(&value, mark + at, sizeof value);
            if (value != 0.0)
                return true;
        }
        return false;
    }
    return std::any_of(mark, mark + field.size, [](char c) { return c != 0; });
}

// The edit record of the operation's class; std::bad_cast for another class's.
template <class E> const E* EditOf(const CWoxOpEditBase* edit)
{
    return edit != nullptr ? &dynamic_cast<const E&>(*edit) : nullptr;
}

// The operation with the id in the piece's container when it is of the type and holds the
// main record; null otherwise.
template <class Op> Op* MainOpOn(IWoxPlankHandler* piece, int32_t id, int32_t type)
{
    CWoxOpBase* found = piece != nullptr ? piece->GetOpContainer().FindById(id) : nullptr;
    return found != nullptr && found->type == type && found->HasMainRecord() ? static_cast<Op*>(found) : nullptr;
}

// The main operation that a linked one names by its first target, and the piece holding it;
// null without targets, or when that operation is of another class or holds no main record.
template <class Op> Op* MainOfLinked(const CWoxOpBase& linked, IWoxPlankHandler*& piece)
{
    piece = linked.targets.empty() ? nullptr : FindOpPiece(linked.targets[0].guid);
    return piece != nullptr ? MainOpOn<Op>(piece, linked.targets[0].partnerId, linked.type) : nullptr;
}

// While an operation makes itself again its own end cuts and removals must not take it.
class ApplyingScope {
public:
    ApplyingScope(CWoxOpBase& a, CWoxOpBase* b) : a_(a), b_(b)
    {
        ++a_.applyDepth;
        if (b_ != nullptr)
            ++b_->applyDepth;
    }
    ~ApplyingScope()
    {
        --a_.applyDepth;
        if (b_ != nullptr)
            --b_->applyDepth;
    }
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;

private:
    CWoxOpBase& a_;
    CWoxOpBase* b_;
};

double SignOfValue(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }

// --- re-mapping copies

// The single copy the host made of the element in this run; null when it has none or several.
const API_Guid* SingleCopy(const CWoxOpApplyContext& context, const API_Guid& guid)
{
    return context.copies != nullptr ? context.copies->CopyOf(guid) : nullptr;
}

size_t CopyCount(const CWoxOpApplyContext& context, const API_Guid& guid)
{
    return context.copies != nullptr ? context.copies->CopyCount(guid) : 0;
}

void Repoint(CWoxOpTarget& target, const API_Guid& guid, int32_t partnerId)
{
    target.guid = guid;
    target.partnerId = partnerId;
    target.relinked = 1;
}

// A two-piece joint (cut, lap) follows its partner into the partner's one copy; without one
// the copy keeps the machinings but not the joint.
int32_t RelinkPair(CWoxOpBase& op, const CWoxOpApplyContext& context)
{
    if (op.targets.size() != 1)
        return 1;
    const API_Guid* copy = SingleCopy(context, op.targets[0].guid);
    if (copy == nullptr)
        return 1;
    Repoint(op.targets[0], *copy, op.targets[0].partnerId);
    return 2;
}

// Whether the source piece lies off the line of its copy: its copy stands elsewhere than on
// the source's own line, so an operator the source met is met by the copy at another place.
bool LiesOffLine(IWoxPlankHandler* source, IWoxPlankHandler* copy)
{
    CWoxBottomLine3D from, to;
    source->GetBottomLine3D(from, 0);
    copy->GetBottomLine3D(to, 0);
    const Sector3D line = SectorOf(to.p0, to.p1);
    return DistPointToSector3D(line, from.p0) > kOnLine || DistPointToSector3D(line, from.p1) > kOnLine;
}

// --- applies shared by classes

int32_t ReapplyTenon(CWoxOpTenon& op, IWoxPlankHandler* piece, const CWoxOpTenon::CEditData* edit)
{
    // A tenon that does not follow changes stays as it was made; one without operators goes
    // as it stands, so an edit is not taken into a record about to be removed.
    if (edit == nullptr && op.data->settings.follow == 0)
        return 0;
    if (op.targets.empty())
        return 1;
    if (edit != nullptr)
        edit->CopyMarked(op.data->settings);
    return ReapplyTenonOp(op, piece, edit != nullptr);
}

int32_t ReapplyGroove(CWoxOpGro& op, IWoxPlankHandler* piece, const CWoxOpGro::CEditData* edit)
{
    if (edit != nullptr)
        edit->CopyMarked(*op.data);
    return ReapplyGrooveOp(op, piece, edit != nullptr);
}

}  // namespace

void CopyMarkedFields(const void* values, const void* marks, void* into, const WoxOpEditField* fields, size_t count)
{
    const auto* from = static_cast<const char*>(values);
    const auto* mark = static_cast<const char*>(marks);
    auto* to = static_cast<char*>(into);
    for (size_t i = 0; i < count; ++i)
        if (FieldMarked(mark + fields[i].offset, fields[i]))
            std::memcpy(to + fields[i].offset, from + fields[i].offset, fields[i].size);
}

void CWoxOpCut::CEditData::CopyMarked(WoxCutJoinSettings& into) const { CopyMarkedRecord(*this, into, kCutFields); }
void CWoxOpSideCut::CEditData::CopyMarked(WoxSideCutRecord& into) const
{
    CopyMarkedRecord(*this, into, kSideCutFields);
}
void CWoxOpLap::CEditData::CopyMarked(WoxLapSettings& into) const { CopyMarkedRecord(*this, into, kLapFields); }
void CWoxOpTenon::CEditData::CopyMarked(CWoxJointSettings& into) const { CopyMarkedRecord(*this, into, kTenonFields); }
void CWoxOpGro::CEditData::CopyMarked(WoxGroToolValues& into) const { CopyMarkedRecord(*this, into, kGrooveFields); }

// --- CWoxOpCut

int32_t CWoxOpCut::ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* editBase)
{
    const CEditData* edit = EditOf<CEditData>(editBase);
    // 1. The main operation makes the joint with each partner.
    if (data != nullptr) {
        if (data->settings.follow == 0 && edit == nullptr)
            return 0;
        if (targets.empty())
            return 1;
        int32_t result = 99;
        const std::vector<CWoxOpTarget> partners = targets;
        for (const CWoxOpTarget& target : partners) {
            int32_t r = 1;
            IWoxPlankHandler* piece = FindOpPiece(target.guid);
            CWoxOpBase* found = piece != nullptr ? piece->GetOpContainer().FindById(target.partnerId) : nullptr;
            auto* partner = found != nullptr && found->type == kTypeCut ? static_cast<CWoxOpCut*>(found) : nullptr;
            if (partner != nullptr && partner->linkData != nullptr) {
                r = Reapply(*this, context.owner, piece, *partner, true, edit);
                if (r == 1) {
                    CWoxOpContainer& ops = piece->GetOpContainer();
                    ops.RemoveAt(ops.IndexOf(partner));
                }
            }
            result = std::min(result, r);
        }
        return result;
    }
    // 2. A linked operation makes its main operation's joint from its own end.
    IWoxPlankHandler* piece = nullptr;
    CWoxOpCut* main = MainOfLinked<CWoxOpCut>(*this, piece);
    if (main == nullptr)
        return 1;
    if (main->data->settings.follow == 0)
        return 0;
    const int32_t r = Reapply(*main, piece, context.owner, *this, false, edit);
    if (r == 1) {
        CWoxOpContainer& ops = piece->GetOpContainer();
        ops.RemoveAt(ops.IndexOf(main));
    }
    return r;
}

int32_t CWoxOpCut::Reapply(CWoxOpCut& main, IWoxPlankHandler* mainPiece, IWoxPlankHandler* linkedPiece,
                           CWoxOpCut& linked, bool referenceIsMain, const CEditData* edit)
{
    // 1. Halves turned apart are no longer one plank cut in two.
    const CWoxPlankBody mainBody(mainPiece), linkedBody(linkedPiece);
    const CWoxBottomLine3D& mb = mainBody.bottomLine;
    const CWoxBottomLine3D& lb = linkedBody.bottomLine;
    if (std::fabs(mb.xDir.Dot(lb.xDir)) < kParallelCos)
        return 1;
    // A side byte naming neither end (only a damaged or foreign block holds one) says no end
    // to cut: the joint is left as it stands.
    const int32_t mainDir = main.Direction(mainPiece);
    const int32_t linkedDir = linked.Direction(linkedPiece);
    if (mainDir == 0 || linkedDir == 0)
        return 0;
    WoxCutJoinSettings& s = main.data->settings;
    // 2.
    const Vector3D n = mb.xDir * main.data->normal[0] + mb.yDir * main.data->normal[1] + mb.zDir * main.data->normal[2];
    // 3.
    const CWoxBottomLine3D& rb = referenceIsMain ? mb : lb;
    const double o = referenceIsMain ? mainDir : linkedDir;
    Vector3D point = o < 0 ? rb.p0 : rb.p1;
    const double v = SignOfValue(n.Dot(rb.xDir));
    if (s.kind > 2 && s.kind != kCutKindByPlane) {
        // 4. A scarf's halves overlap by A around the joint's plane.
        point = point - n * (v * o * s.a / 2.0);
    } else {
        // 5. A cut end reaches as far as the farthest corner of its cut face: the end point
        //    lies level with the corner at hi, while the plane through it crosses the centre
        //    line at centre. Moving back by hi - centre puts the point where the cut face
        //    meets the centre line, which is what the joint's plane passes through (half the
        //    gap short of it). Moving back by the whole spread hi - lo would set the plane
        //    back by the near corners' distance once more at every re-application, so a cut
        //    at an angle would creep along the plank each time its partner moved; the form
        //    here keeps it where it was made.
        double lo = 0.0, centre = 0.0, hi = 0.0;
        if (rb.PlaneHitRange(MakePlane(point, n), point, o, lo, centre, hi))
            point = point - rb.xDir * ((hi - centre) * o);
        point = point + n * (s.gap / 2.0 * v * o);
    }
    // 6.
    const PlaneEq plane = MakePlane(point, n);
    // 7.
    if (edit != nullptr)
        edit->CopyMarked(s);
    // 8.
    const bool scarf = s.kind > 2 && s.kind != kCutKindByPlane;
    const double w = scarf ? -s.a / 2.0 : s.gap / 2.0;
    // 9. and 10.
    ApplyingScope applying(main, &linked);
    RemoveOpMachinings(mainPiece->GetMcList(), main.id);
    if (!CutPlankEndByPlane(mainPiece, main.id, mainDir < 0, w, plane, 0, 0, false, nullptr))
        return 0;
    RemoveOpMachinings(linkedPiece->GetMcList(), linked.id);
    if (CutPlankEndByPlane(linkedPiece, linked.id, linkedDir < 0, w, plane, 0, 0, false, nullptr) && scarf)
        MakeCutJointEnds(s, mainPiece, main.id, mainDir < 0, linkedPiece, linked.id, linkedDir < 0);
    // 11.
    return 0;
}

int32_t CWoxOpCut::Relink(IWoxPlankHandler*, IWoxPlankHandler*, CWoxOpApplyContext& context)
{
    return RelinkPair(*this, context);
}

// --- CWoxOpSideCut

int32_t CWoxOpSideCut::ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* editBase)
{
    const CEditData* edit = EditOf<CEditData>(editBase);
    // 1.
    if (data != nullptr)
        return data->follow != 0 || edit != nullptr ? Reapply(*this, context.owner, edit) : 0;
    // 2.
    IWoxPlankHandler* piece = nullptr;
    CWoxOpSideCut* main = MainOfLinked<CWoxOpSideCut>(*this, piece);
    if (main == nullptr)
        return 1;
    if (main->data->follow != 0 || edit != nullptr)
        Reapply(*main, piece, edit);
    return 0;
}

int32_t CWoxOpSideCut::Reapply(CWoxOpSideCut& op, IWoxPlankHandler* piece, const CEditData* edit)
{
    // 1.
    if (edit != nullptr)
        edit->CopyMarked(*op.data);
    // 2.
    ApplyingScope applying(op, nullptr);
    RemoveOpMachinings(piece->GetMcList(), op.id);
    const WoxSideCutRecord record = *op.data;
    // 3.
    if (record.kind != 3) {
        SideCutByPlanes(piece, op.id, record);
        return 0;
    }
    // 4.
    IWoxPlankHandler* other = op.targets.size() == 1 ? FindOpPiece(op.targets[0].guid) : nullptr;
    if (other == nullptr)
        return 1;
    SideCutByOperator(CWoxPlankBody(piece), other, op.id, record);
    return 0;
}

// --- CWoxOpTenon

int32_t CWoxOpTenon::ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* editBase)
{
    const CEditData* edit = EditOf<CEditData>(editBase);
    if (data != nullptr)
        return ReapplyTenon(*this, context.owner, edit);
    IWoxPlankHandler* piece = nullptr;
    CWoxOpTenon* main = MainOfLinked<CWoxOpTenon>(*this, piece);
    if (main == nullptr)
        return 1;
    ReapplyTenon(*main, piece, edit);
    return 0;
}

int32_t CWoxOpTenon::Relink(IWoxPlankHandler* newOwner, IWoxPlankHandler* sourceOwner, CWoxOpApplyContext& context)
{
    // A mortise goes with the tenon's piece into its one copy, or not at all.
    if (data == nullptr) {
        for (size_t t = targets.size(); t-- > 0;) {
            if (const API_Guid* copy = SingleCopy(context, targets[t].guid))
                Repoint(targets[t], *copy, targets[t].partnerId);
            else
                targets.erase(targets.begin() + long(t));
        }
        return targets.empty() ? 0 : 2;
    }
    // A tenon whose copy stands off its source's line meets its operators elsewhere: each
    // operator that was not copied gets a mortise link of its own for the copy.
    const bool offLine = sourceOwner != nullptr && LiesOffLine(sourceOwner, newOwner);
    for (size_t t = targets.size(); t-- > 0;) {
        if (const API_Guid* copy = SingleCopy(context, targets[t].guid)) {
            Repoint(targets[t], *copy, targets[t].partnerId);
            continue;
        }
        IWoxPlankHandler* piece = offLine ? FindOpPiece(targets[t].guid) : nullptr;
        if (piece == nullptr) {
            targets.erase(targets.begin() + long(t));
            continue;
        }
        CWoxOpContainer& ops = piece->GetOpContainer();
        auto link = std::make_unique<CWoxOpTenon>();
        link->id = ops.NewId();
        link->MakeLinked(newOwner->Guid(), id);
        Repoint(targets[t], piece->Guid(), link->id);
        ops.Append(link.release());
    }
    return targets.empty() ? 0 : 2;
}

// --- CWoxOpLap

int32_t CWoxOpLap::ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* editBase)
{
    const CEditData* edit = EditOf<CEditData>(editBase);
    // 1. Made once per run, from whichever side comes first.
    if (data != nullptr)
        return context.EnterDone(context.owner->Guid(), id) ? Reapply(*this, context.owner, edit) : 0;
    // 2.
    if (targets.empty())
        return 1;
    if (!context.EnterDone(targets[0].guid, targets[0].partnerId))
        return 0;
    IWoxPlankHandler* piece = nullptr;
    CWoxOpLap* main = MainOfLinked<CWoxOpLap>(*this, piece);
    if (main == nullptr)
        return 1;
    // The main's answer is the pair's: the main's own apply finds it made and answers 0, so a
    // lap that can no longer be made would otherwise keep both operations whenever the run
    // reaches the female first. Removing this operation takes the main with it.
    return Reapply(*main, piece, edit);
}

int32_t CWoxOpLap::Reapply(CWoxOpLap& op, IWoxPlankHandler* piece, const CEditData* edit)
{
    if (op.data == nullptr)
        return 1;
    if (op.data->lap.follow == 0 && edit == nullptr)
        return 0;
    if (op.targets.empty())
        return 1;
    if (edit != nullptr)
        edit->CopyMarked(op.data->lap);
    if (op.targets.size() != 1)
        return 1;
    IWoxPlankHandler* female = FindOpPiece(op.targets[0].guid);
    if (female == nullptr)
        return 1;
    // The lap may remove both operations when it cannot be made: what decides is what the
    // two planks hold afterwards.
    const int32_t maleId = op.id, femaleId = op.targets[0].partnerId;
    const WoxLapSettings lap = op.data->lap;
    MakeLapJoint(piece, female, lap, maleId, femaleId, true, false);
    const bool made = piece->GetMcList().FindByOp(maleId) != nullptr || female->GetMcList().FindByOp(femaleId) != nullptr;
    return made ? 0 : 1;
}

int32_t CWoxOpLap::Relink(IWoxPlankHandler*, IWoxPlankHandler*, CWoxOpApplyContext& context)
{
    return RelinkPair(*this, context);
}

// --- CWoxOpGro

int32_t CWoxOpGro::ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* editBase)
{
    const CEditData* edit = EditOf<CEditData>(editBase);
    // 1. One groove of one piece in several grooved pieces is made once per run.
    if (data != nullptr) {
        if (data->follow == 0 && edit == nullptr)
            return 0;
        return context.EnterDone(context.owner->Guid(), id) ? ReapplyGroove(*this, context.owner, edit) : 0;
    }
    // 2.
    if (targets.empty())
        return 1;
    if (!context.EnterDone(targets[0].guid, targets[0].partnerId))
        return 0;
    IWoxPlankHandler* piece = nullptr;
    CWoxOpGro* main = MainOfLinked<CWoxOpGro>(*this, piece);
    if (main == nullptr)
        return 1;
    if (main->data->follow == 0 && edit == nullptr)
        return 0;
    // A groove made nowhere any more has let go of its grooved pieces, this one's operation
    // among them, so nothing is left to take the main along and its own apply finds it made:
    // it goes here, as it goes when the run reaches its piece first.
    const int32_t r = ReapplyGroove(*main, piece, edit);
    if (r != 0)
        piece->GetOpContainer().RemoveById(main->id, kOpRemovePartners | kOpRemoveKeepMc);
    return r;
}

int32_t CWoxOpGro::Relink(IWoxPlankHandler* newOwner, IWoxPlankHandler*, CWoxOpApplyContext& context)
{
    const API_Guid owner = newOwner->Guid();
    if (data != nullptr) {
        // The copy makes its own groove in each grooved piece, or in that piece's one copy;
        // the link is set up once however many copies lead to it.
        if (!context.EnterDone(owner, id))
            return 0;
        bool linked = false;
        for (size_t t = targets.size(); t-- > 0;) {
            targets[t].relinked = 1;
            const size_t copies = CopyCount(context, targets[t].guid);
            IWoxPlankHandler* piece = nullptr;
            if (copies == 1)
                piece = FindOpPiece(*SingleCopy(context, targets[t].guid));
            else if (copies == 0)
                piece = FindOpPiece(targets[t].guid);
            if (piece == nullptr) {
                targets.erase(targets.begin() + long(t));
                continue;
            }
            CWoxOpContainer& ops = piece->GetOpContainer();
            auto link = std::make_unique<CWoxOpGro>();
            link->id = ops.NewId();
            link->MakeLinked(owner, id);
            Repoint(targets[t], piece->Guid(), link->id);
            ops.Append(link.release());
            linked = true;
        }
        return linked ? 2 : 0;
    }
    // A grooved piece copied alone joins the groove of the piece that made it.
    if (targets.size() != 1)
        return 0;
    const CWoxOpTarget& target = targets[0];
    if (context.IsDone(target.guid, target.partnerId) || CopyCount(context, target.guid) != 0)
        return 0;
    CWoxOpGro* main = MainOpOn<CWoxOpGro>(FindOpPiece(target.guid), target.partnerId, kTypeGro);
    if (main == nullptr)
        return 0;
    if (CWoxOpTarget* added = main->AddTarget(owner, id))
        added->relinked = 1;
    return 2;
}
