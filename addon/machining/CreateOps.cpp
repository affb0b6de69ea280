#include "machining/CreateOps.h"

#include <algorithm>
#include <cmath>

#include "machining/JoinTo.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/SideCut.h"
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
    if (id != 0)
        ops.GiveBackId(id);
}

}  // namespace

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
                const int32_t a = store ? ops.NewId() : 0;
                const WoxSideCutRecord copy = record;
                const CWoxPlankBody body(t.piece);
                if (!SideCutByOperator(body, o.piece, a, copy)) {
                    GiveBack(ops, a);
                    continue;
                }
                if (a != 0) {
                    CWoxOpContainer& opOps = o.piece->GetOpContainer();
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

int32_t LinkTenonOps(CWoxJoinToOpRecord& op, IWoxPlankHandler* opPiece, const CWoxJoinToParams& params,
                     IWoxPlankHandler* target, int32_t jointNumber, int32_t side)
{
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
    op.linkedId = b;
    CWoxOpContainer& targetOps = target->GetOpContainer();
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
        target->HighestSaveResult() = std::max(target->HighestSaveResult(), saved);
    }
    linked->MakeLinked(target->Guid(), jointNumber);
    bool listed = false;
    for (const CWoxOpTarget& t : main->targets)
        listed = listed || (t.guid == opPiece->Guid() && t.partnerId == b);
    if (!listed)
        main->AddTarget(opPiece->Guid(), b);
    return b;
}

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
        if (main == nullptr)
            return 0;
    } else {
        main = new CWoxOpGro();
        main->id = otherOps.NewId();
        otherOps.Append(main);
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
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < list.Size(); ++i) {
            const CWoxMcBase& mc = list.At(i);
            const int32_t opId = int32_t(mc.par[15]);
            if (&mc == &newGroove || mc.par[0] != newGroove.par[0] || mc.GetSide() != newGroove.GetSide() ||
                opId == 0 || opId == keepId)
                continue;
            const CWoxOpBase* op = ops.FindById(opId);
            if (op == nullptr || op->type != CWoxOpBase::kTypeLap)
                continue;
            double mlo = 0.0, mhi = 0.0;
            GrooveXRange(mc, mlo, mhi);
            if (mlo > lo - 0.01 && mhi < hi + 0.01) {
                ops.RemoveById(opId, 3);
                again = true;
                break;
            }
        }
    }
}
