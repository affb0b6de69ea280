#include "machining/LapJoint.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "machining/CreateOps.h"
#include "machining/JoinEnds.h"
#include "machining/JoinTo.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/OpServices.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankIntersection.h"
#include "shell/WoxSettings.h"

namespace {

// Two faces are parallel when their normals are within one degree.
constexpr double kParallelCos = 0.9998476951563913;
// Far enough beyond any plank to count as unbounded.
constexpr double kFar = 1.0;
// A side margin narrower than this adds no strip.
constexpr double kMinStrip = 0.0001;

const char* const kMaleCutsFemale = "Lap joint removed: Male part cuts the female part - check anchor side";
const char* const kNotParallel = "Lap joint removed: Need to be parallel surfaces";
const char* const kNoIntersection = "Lap joint removed: No intersection (%d)";

// The end of its piece the operation lies at, main or linked: -1 begin, 1 end, 0 neither.
int8_t StoredSide(const CWoxOpLap* op)
{
    if (op == nullptr)
        return 0;
    if (op->data != nullptr)
        return op->data->direction;
    return op->linkData != nullptr ? op->linkData->direction : 0;
}

// A lap being made again fits the planks' ends first; those cuts tell the containers that the
// operations at the cut ends go, and the lap's own pair lies at such an end. It counts as
// busy meanwhile, as an operation does while it applies itself, so that it stays.
class BusyWhileFitting {
public:
    BusyWhileFitting(CWoxOpBase* a, CWoxOpBase* b) : ops_{a, b}
    {
        for (CWoxOpBase* op : ops_)
            if (op != nullptr)
                ++op->applyDepth;
    }
    ~BusyWhileFitting()
    {
        for (CWoxOpBase* op : ops_)
            if (op != nullptr)
                --op->applyDepth;
    }
    BusyWhileFitting(const BusyWhileFitting&) = delete;
    BusyWhileFitting& operator=(const BusyWhileFitting&) = delete;

private:
    CWoxOpBase* ops_[2];
};

// One fitting of the target's end to the operator: a plain cut at the operator's far face,
// the side kept by the half rule unless forced. With ends, a fitting that cut nothing first
// joins the two ends and then tries once more. The side taken.
int8_t FitEnd(IWoxPlankHandler* target, IWoxPlankHandler* op, int32_t forceside, bool withEnds)
{
    CWoxPlankList list;
    list.AddOnce(target, 5);
    list.AddOnce(op, 6);
    int32_t side = 0;
    for (int round = 0; round < (withEnds ? 2 : 1); ++round) {
        CWoxJoinToParams params(false);
        params.joint.kind = CWoxJointSettings::kKindCut;
        params.joint.endshape = 2;
        params.joint.toend = 1;
        params.halfrule = true;
        params.forceside = forceside;
        const int32_t cut = JoinPlankTo(list, params);
        side = params.sideTaken;
        if (cut != 0 || !withEnds || round == 1)
            break;
        CWoxJoinEndsParams ends;
        ends.kind = 1;
        ends.extendmaxlen = 50.0;
        JoinPlankEnds(list, ends);
    }
    return int8_t(side);
}

// How two planks meet, the first one as the target.
int Classify(const CWoxPlankBody& target, const CWoxPlankBody& other, PlankIntersection& out)
{
    out = PlankIntersection();
    return AnalyzePlankIntersection(target, other, IntersectionOptions(), out);
}

// The groove of the answer on the piece, carrying the operation's id.
void AddGroove(IWoxPlankHandler* piece, const PlankIntersection& answer, const CWoxPlankBody& body, int32_t opId)
{
    auto groove = std::make_unique<CWoxMcGroove>();
    if (!SetGrooveFromIntersection(answer, body, *groove))
        return;
    groove->par[15] = opId;
    piece->GetMcList().Add(std::move(groove), 1);
}

// The male's groove where the region (the female grown as far as the lap reaches, already
// clipped) meets the male.
void AddMaleGroove(IWoxPlankHandler* male, const CWoxPlankBody& maleBody, const CWoxPlankBody& region, int32_t opId)
{
    PlankIntersection answer;
    if (Classify(maleBody, region, answer) == 1)
        AddGroove(male, answer, maleBody, opId);
}

bool HasMcOf(IWoxPlankHandler* piece, int32_t opId) { return piece->GetMcList().FindByOp(opId) != nullptr; }

}  // namespace

bool MakeLapJoint(IWoxPlankHandler* male, IWoxPlankHandler* female, const WoxLapSettings& settings, int32_t maleId,
                  int32_t femaleId, bool report, bool linkFemale)
{
    if (male == nullptr || female == nullptr || male == female)
        return false;
    CWoxOpContainer& maleOps = male->GetOpContainer();
    CWoxOpContainer& femaleOps = female->GetOpContainer();
    auto* maleOp = maleId != 0 ? dynamic_cast<CWoxOpLap*>(maleOps.FindById(maleId)) : nullptr;
    auto* femaleOp = femaleId != 0 ? dynamic_cast<CWoxOpLap*>(femaleOps.FindById(femaleId)) : nullptr;

    // 1. A lap made again starts from planks without its grooves.
    if (maleId != 0)
        male->GetMcList().RemoveByOp(maleId);
    if (femaleId != 0)
        female->GetMcList().RemoveByOp(femaleId);

    // 2. The ends fitted to each other; an operation made again keeps the side it took.
    int8_t maleSide = StoredSide(maleOp);
    int8_t femaleSide = StoredSide(femaleOp);
    if (settings.adjust != 0) {
        const BusyWhileFitting busy(maleOp, femaleOp);
        const int8_t taken = FitEnd(male, female, maleSide, true);
        if (maleOp == nullptr)
            maleSide = taken;
        if (settings.adjust == 1) {
            const int8_t femaleTaken = FitEnd(female, male, femaleSide, false);
            if (femaleOp == nullptr)
                femaleSide = femaleTaken;
        }
    }

    // 3. The male measured on its bottom line turned by the cut side; the test body is the
    //    part of the male above the lap.
    const CWoxPlankBody maleBody(male);
    CWoxBottomLine3D ref;
    CWoxBottomLine3D::CopyTurned(ref, settings.cutside, maleBody.bottomLine);
    const double h = ref.height, w = ref.width;
    const double a = settings.a, c = settings.c;
    PlankBodyOffsets above;
    above.bottom = c / 2.0 - (h / 2.0 + a);
    CWoxPlankBody test;
    test.handler = male;
    if (!test.BuildFaces(ref, above))
        return false;
    const CWoxPlankBody femaleBody(female);

    // 4. The part above the lap may only sink into one face of the female, parallel to it.
    PlankIntersection answer;
    const int meeting = Classify(femaleBody, test, answer);
    if (meeting >= 2) {
        if (report)
            LogOpMessage(female, kMaleCutsFemale);
        return false;
    }
    const int face = meeting == 1 ? answer.groove.targetFace : 0;
    const double cosine = PlaneNormal(femaleBody.faces[face].plane).Dot(PlaneNormal(test.faces[2].plane));
    if (std::fabs(cosine) < kParallelCos) {
        if (report)
            LogOpMessage(female, kNotParallel);
        return false;
    }
    if (meeting == 0)
        return false;

    // 5. The part below the lap, reaching far down (and, for a margin that widens it, far
    //    along), must sink into the female as well: its groove is the female's.
    PlankBodyOffsets below;
    below.top = c / 2.0 - (h / 2.0 + a);
    below.bottom = kFar;
    if (settings.d < 0.0 || settings.e < 0.0) {
        below.left = settings.d < 0.0 ? -settings.d : 0.0;
        below.right = settings.e < 0.0 ? -settings.e : 0.0;
        below.begExt = below.endExt = kFar;
    }
    CWoxPlankBody lower;
    lower.handler = male;
    const int lowerMeeting = lower.BuildFaces(ref, below) ? Classify(femaleBody, lower, answer) : 0;
    if (lowerMeeting != 1) {
        if (maleId != 0)
            WoxSettings().LogElemPrintf(&female->Guid(), kNoIntersection, lowerMeeting);
        return false;
    }

    // 6. The operations: the male's holds the settings, the female's names the male's.
    if (maleOp == nullptr) {
        maleOp = new CWoxOpLap();
        maleOp->id = maleOps.NewId();
        maleOps.Append(maleOp);
        maleOp->SetData(maleSide, settings);
    } else if (maleOp->data != nullptr) {
        const int8_t kept = maleOp->data->direction;
        maleOp->SetData(kept, settings);
    }
    if (femaleOp == nullptr) {
        femaleOp = new CWoxOpLap();
        femaleOp->id = femaleOps.NewId();
        femaleOps.Append(femaleOp);
        femaleOp->SetLinked(femaleSide, male->Guid(), maleOp->id);
    }
    maleOp->AddTarget(female->Guid(), femaleOp->id);
    const int32_t maleOpId = maleOp->id, femaleOpId = femaleOp->id;

    // 7. The female's groove; a new lap replaces the laps whose grooves it covers there.
    {
        auto groove = std::make_unique<CWoxMcGroove>();
        if (SetGrooveFromIntersection(answer, femaleBody, *groove)) {
            groove->par[15] = femaleOpId;
            if (linkFemale)
                RemoveCoveredLapOps(female, femaleOpId, *groove);
            female->GetMcList().Add(std::move(groove), 1);
        }
    }

    // 8. The male's groove: the female grown without bounds across the male's height (and
    //    by B the other way), within the male from the lap up.
    const Vector3D& up = ref.zDir;
    const bool acrossHeight = CompareDir3D(up, femaleBody.bottomLine.zDir, 0.001) != 0;
    const bool acrossWidth = !acrossHeight && CompareDir3D(up, femaleBody.bottomLine.yDir, 0.001) != 0;
    auto grownFemale = [&](double extra) {
        PlankBodyOffsets grow;
        if (acrossHeight) {
            grow.top = grow.bottom = kFar;
            grow.left = grow.right = extra;
        } else if (acrossWidth) {
            grow.left = grow.right = kFar;
            grow.top = grow.bottom = extra;
        }
        CWoxPlankBody body;
        body.SetPlankOffset(female, grow);
        return body;
    };
    {
        PlankBodyOffsets fromLap;
        fromLap.bottom = a - h / 2.0 + c / 2.0;
        fromLap.top = kFar;
        CWoxPlankBody upper;
        upper.handler = male;
        CWoxPlankBody region = grownFemale(settings.b > 0.0 ? settings.b : 0.0);
        if (upper.BuildFaces(ref, fromLap) && region.ClipToBody(upper) != 0)
            AddMaleGroove(male, maleBody, region, maleOpId);
    }

    // 9. A side margin adds a strip of its width along that side of the male.
    const CWoxPlankBody grown = grownFemale(0.0);
    auto addStrip = [&](double margin, bool leftSide) {
        if (margin <= kMinStrip)
            return;
        PlankBodyOffsets narrow;
        (leftSide ? narrow.right : narrow.left) = margin - w;
        CWoxPlankBody strip;
        strip.handler = male;
        if (strip.BuildFaces(ref, narrow) && strip.ClipToBody(grown) != 0)
            AddMaleGroove(male, maleBody, strip, maleOpId);
    };
    addStrip(settings.d, true);
    addStrip(settings.e, false);

    // 10. A lap that grooved neither plank is no lap. No geometry reaches this today: a lap
    //     gets here only with the part below the lap meeting the female, and that meeting
    //     always gives the female its groove (a groove set from a meeting is never refused,
    //     and one made by an operation is appended, never merged away). The check stays so
    //     that a lap never keeps a pair of operations without a machining to show for it.
    if (!HasMcOf(male, maleOpId) && !HasMcOf(female, femaleOpId)) {
        maleOps.RemoveById(maleOpId, kOpRemoveKeepMc);
        femaleOps.RemoveById(femaleOpId, kOpRemoveKeepMc);
        return false;
    }
    return true;
}

int32_t MakeLapJoints(CWoxPlankList& planks, const WoxLapSettings& settings)
{
    // The list as it stands: fitting ends may add the parts of split planks to other lists,
    // never to this one.
    const std::vector<CWoxPlankList::Entry> entries = planks.Entries();
    bool explicitFemales = false;
    for (const auto& e : entries)
        explicitFemales = explicitFemales || (e.flags & 2) != 0;
    std::set<IWoxPlankHandler*> males, females, parts;
    for (const auto& i : entries) {
        if ((i.flags & 1) == 0 || i.piece == nullptr || females.count(i.piece) != 0)
            continue;
        for (const auto& j : entries) {
            if (j.piece == nullptr || j.piece == i.piece)
                continue;
            if (explicitFemales ? (j.flags & 2) == 0 : males.count(j.piece) != 0)
                continue;
            if (!MakeLapJoint(i.piece, j.piece, settings, 0, 0, false, true))
                continue;
            males.insert(i.piece);
            females.insert(j.piece);
            parts.insert(i.piece);
            parts.insert(j.piece);
        }
    }
    return int32_t(parts.size());
}
