#include "machining/JoinCollinear.h"

#include <map>
#include <memory>
#include <vector>

#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"
#include "shell/host/WaitCursor.h"

namespace {

// Length directions closer than this (sum of the component differences) are the same.
constexpr double kDirTol = 0.003;
// A plank whose begin lies this close to the other's line lies on it.
constexpr double kOnLine = 0.001;
// Positions along the plank closer than this are the same.
constexpr double kCollinearPosTol = 0.001;

bool Marked(const IWoxPlankHandler* piece) { return piece == nullptr || piece->DeleteState() != 0; }

// Merges b into a, both planks lying on one line in the direction dir (1 the same, -1 the
// other way).
void MergeInto(IWoxPlankHandler* a, IWoxPlankHandler* b, int dir)
{
    CWoxPlankBody bodyA(a);
    CWoxPlankBody bodyB(b);
    CWoxMcList& mcA = a->GetMcList();
    CWoxMcList& mcB = b->GetMcList();
    // b's machinings turned end for end describe it from its other end; its own element goes
    // with the merge, so only the line used here is turned.
    if (dir < 0) {
        mcB.MirrorLength(bodyB);
        bodyB.bottomLine.Reverse();
    }
    const CWoxBottomLine3D& la = bodyA.bottomLine;
    const CWoxBottomLine3D& lb = bodyB.bottomLine;
    // Where b begins along a: before a, a grows backwards and its machinings with it;
    // otherwise b's machinings are taken into a's coordinates. The begin that stays is the
    // one in front.
    const double c = (lb.p0 - la.p0).Dot(la.xDir);
    if (c < -kCollinearPosTol) {
        mcA.RemoveEndMachinings(true);
        mcA.MoveAll(-c, 0.0);
        a->MoveBegEnd(bodyA, -c, 0.0);
    } else {
        mcB.RemoveEndMachinings(true);
        mcB.MoveAll(c, 0.0);
    }
    // Where b ends along a as it now stands: beyond a's end, a grows to it.
    CWoxPlankBody grown(a);
    const CWoxBottomLine3D& now = grown.bottomLine;
    const double d = (lb.p1 - now.p0).Dot(now.xDir);
    if (d > now.length + kCollinearPosTol) {
        mcA.RemoveEndMachinings(false);
        a->MoveBegEnd(grown, 0.0, d - now.length);
    } else {
        mcB.RemoveEndMachinings(false);
    }
    MoveMachiningsAndOps(a, b);
    b->MarkForDelete(false);
}

}  // namespace

int32_t JoinCollinearPlanks(CWoxPlankList& planks)
{
    WoxSettings().GetOpEnvX();
    const WaitCursor wait;
    // Merging adds no pieces to the list.
    const std::vector<CWoxPlankList::Entry> entries = planks.Entries();
    int32_t merges = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        IWoxPlankHandler* a = entries[i].piece;
        if (Marked(a))
            continue;
        bool merged = false;
        for (size_t j = i + 1; j < entries.size(); ++j) {
            IWoxPlankHandler* b = entries[j].piece;
            if (Marked(b) || b->Guid() == a->Guid())
                continue;
            const CWoxPlankBody bodyA(a), bodyB(b);
            const CWoxBottomLine3D& la = bodyA.bottomLine;
            const int dir = CompareDir3D(la.xDir, bodyB.bottomLine.xDir, kDirTol);
            if (dir == 0 || DistPointToSector3D(SectorOf(la.p0, la.p1), bodyB.bottomLine.p0) > kOnLine)
                continue;
            ++merges;
            merged = true;
            MergeInto(a, b, dir);
        }
        if (merged) {
            // The merged plank is no longer the piece its ID named.
            a->ClearElemId();
            // The scan starts again with the second entry (the loop's step makes 0 into 1).
            i = 0;
        }
    }
    return merges;
}

void MoveMachiningsAndOps(IWoxPlankHandler* target, IWoxPlankHandler* source)
{
    if (target == nullptr || source == nullptr || target == source)
        return;
    CWoxMcList& from = source->GetMcList();
    CWoxMcList& to = target->GetMcList();
    CWoxOpContainer& fromOps = source->GetOpContainer();
    CWoxOpContainer& toOps = target->GetOpContainer();
    std::map<int32_t, int32_t> renumbered;
    // 1. and 2. From the last machining to the first.
    for (size_t i = from.Size(); i-- > 0;) {
        const CWoxMcBase& mc = from.At(i);
        const int32_t k = int32_t(mc.par[15]);
        bool absorbed = false;
        for (size_t t = 0; t < to.Size() && !absorbed; ++t)
            absorbed = to.At(t).Merge(mc);
        if (absorbed)
            continue;
        // Taken out of the source as it is: the source's operations are not told, they move
        // over below.
        McOwned moved = from.Take(i, false);
        if (k != 0) {
            auto it = renumbered.find(k);
            if (it == renumbered.end()) {
                size_t index = 0;
                // A machining whose operation the source no longer holds would be claimed by
                // whatever operation of the target has that id: it is made by hand from now on.
                const int32_t id = fromOps.FindById(k, &index) != nullptr ? toOps.CopyOpAt(fromOps, index, true) : 0;
                it = renumbered.emplace(k, id).first;
            }
            moved->par[15] = it->second;
        }
        to.Add(std::move(moved), 4);
    }
    // 3. The operations no moved machining took along. One whose machinings the target's own
    //    absorbed moves too: its partners still name it, and its settings would be lost with
    //    the source.
    for (size_t i = 0; i < fromOps.Count(); ++i)
        if (renumbered.count(fromOps.At(i)->id) == 0)
            toOps.CopyOpAt(fromOps, i, true);
}
