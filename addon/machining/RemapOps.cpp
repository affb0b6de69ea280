#include "machining/RemapOps.h"

#include <algorithm>
#include <vector>

#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/Container.h"
#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "scripting/CopiedElemMap.h"
#include "shell/WoxSettings.h"

namespace {

// A copy that took its source's operations: never re-mapped again.
constexpr uint32_t kCopyTookOps = 0xC00000;
constexpr int32_t kRemoveKeepMc = kOpRemovePartners | kOpRemoveKeepMc;
constexpr int32_t kRemoveWithMc = kOpRemovePartners | kOpRemoveMcByOp;

// Every operation of the piece made again, from the last to the first. An apply can take
// other operations of the piece with it: positions past the end are passed over.
void ReapplyPiece(IWoxPlankHandler* piece, CWoxOpApplyContext& context)
{
    CWoxOpContainer& ops = piece->GetOpContainer();
    context.owner = piece;
    if (piece->DeleteState() != 0) {
        // A piece that goes takes its joints along; those that follow changes take their
        // machinings on the partners too.
        for (size_t i = ops.Count(); i-- > 0;)
            if (i < ops.Count())
                ops.RemoveOp(i, ops.At(i)->TestFollow() ? kRemoveWithMc : kRemoveKeepMc);
        return;
    }
    for (size_t i = ops.Count(); i-- > 0;) {
        if (i >= ops.Count())
            continue;
        // The apply may itself remove the operation (a lap that can no longer be made takes
        // both of its operations), and an operation made meanwhile may take its memory: the
        // operation is found again by its id, which the container never hands out twice.
        const int32_t id = ops.At(i)->id;
        const int32_t r = ops.At(i)->Apply(context);
        size_t index = 0;
        if ((r == 1 || r == 2) && ops.FindById(id, &index) != nullptr)
            ops.RemoveOp(index, r == 1 ? kRemoveKeepMc : kRemoveWithMc);
    }
}

bool Editable(CWoxElemBase& piece) { return (piece.Flags() & kElemFlagReadOnly) == 0; }

}  // namespace

void RemapAndReapplyOps(const std::set<API_Guid>& changedPieces, CWoxCopiedElemMap* copies)
{
    // 1.
    CWoxOpApplyContext context;
    CWoxContainerBase& root = WoxSettings().GetContainerX();
    const size_t start = root.Count();

    // 2. Copies first, so that the changed pieces below apply the copies' joints too.
    if (copies != nullptr) {
        struct Taking {
            IWoxPlankHandler* copy;
            IWoxPlankHandler* source;
            size_t level;  // 1 for a copy of a piece that is no copy of this run
        };
        std::vector<Taking> taking;
        size_t levels = 0;
        for (const auto& [copyGuid, sourceGuid] : copies->sourceOf) {
            IWoxPlankHandler* copy = WoxSettings().FindPlankHandler(copyGuid, true);
            if (copy == nullptr || (copy->Flags() & kElemFlagDuplicatedWithOps) != 0)
                continue;
            IWoxPlankHandler* source = WoxSettings().FindPlankHandler(sourceGuid, true);
            // A copy the add-on made of a piece it duplicated with its operations in this
            // command (a cut's second half, say) holds them already, re-pointed to their
            // partners as the duplication set them up; the source carries the mark then.
            if (source == nullptr || (source->Flags() & kElemFlagDuplicatedWithOps) != 0)
                continue;
            // The host's copies make no cycle; the walk is bounded all the same.
            size_t level = 1;
            for (auto up = copies->sourceOf.find(sourceGuid);
                 up != copies->sourceOf.end() && level <= copies->sourceOf.size();
                 up = copies->sourceOf.find(up->second))
                ++level;
            levels = std::max(levels, level);
            taking.push_back({copy, source, level});
        }
        // The copies of a level are all started before any takes its source's operations: a
        // copy re-pointed earlier may link one taken later (the copy of a piece that made a
        // groove links the grooved piece's copy), and the order of their GUIDs decides which
        // comes first. A copy of a copy (the host's events of two copies reaching one commit)
        // waits for the level of its source, whose operations are set up then.
        CWoxOpApplyContext remap;
        remap.copies = copies;
        for (size_t level = 1; level <= levels; ++level) {
            for (const Taking& t : taking)
                if (t.level == level)
                    t.copy->GetOpContainer().StartCopyOf(t.source->GetOpContainer());
            for (const Taking& t : taking) {
                if (t.level != level)
                    continue;
                remap.owner = t.copy;
                t.copy->GetOpContainer().CopyFromOriginal(t.source, remap);
                t.copy->Flags() |= kCopyTookOps;
            }
        }
    }

    // 3.
    for (const API_Guid& guid : changedPieces) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(guid, false);
        if (piece == nullptr || !Editable(*piece) || piece->GetOpContainer().Count() == 0)
            continue;
        ReapplyPiece(piece, context);
    }

    // 4. Pieces the applies made (copies of split operators, say) hold joints too; those
    //    that join meanwhile wait for the next commit.
    const size_t end = root.Count();
    for (size_t i = start; i < end && i < root.Count(); ++i) {
        CWoxElemBase* w = root.Wrappers()[i];
        IWoxPlankHandler* piece = w->ToPlank();
        if (piece == nullptr || changedPieces.count(w->Guid()) != 0 || !Editable(*w))
            continue;
        if (w->HighestSaveResult() == 0 && w->SaveElem(false, false) == 0)
            continue;
        double projOnly = 0.0;
        piece->GetNumProp(1, projOnly);
        if (projOnly != 0.0 || piece->GetOpContainer().Count() == 0)
            continue;
        ReapplyPiece(piece, context);
    }
}
