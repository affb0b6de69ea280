#include "machining/RemapOps.h"

#include <stdexcept>

#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "scripting/CopiedElemMap.h"
#include "shell/WoxSettings.h"

namespace {

constexpr uint32_t kCopyTookOps = 0xC00000;

bool HasOps(CWoxElemBase& piece) { return piece.GetOpContainer().Count() != 0; }

[[noreturn]] void CannotApply()
{
    throw std::runtime_error("RemapAndReapplyOps: stored joint operations cannot be applied again yet");
}

// Whether applying the piece's operations again would keep each of them as it is: none
// follows changes, each finds its main operation, and the piece stays.
bool AllStayAsTheyAre(CWoxElemBase& piece)
{
    CWoxOpContainer& ops = piece.GetOpContainer();
    if (ops.Count() != 0 && piece.DeleteState() != 0)
        return false;
    for (size_t i = 0; i < ops.Count(); ++i) {
        const CWoxOpBase& op = *ops.At(i);
        if (op.TestFollow() || op.FindMainOp() == nullptr)
            return false;
    }
    return true;
}

}  // namespace

void RemapAndReapplyOps(const std::set<API_Guid>& changedPieces, CWoxCopiedElemMap* copies)
{
    if (copies != nullptr) {
        for (const auto& [copyGuid, sourceGuid] : copies->sourceOf) {
            // A copy marked as having had its operations copied already (an earlier re-map of
            // this command gave it 0xC00000, or the add-on duplicated it with its operations)
            // is never re-mapped again: its operations stay as they are, whatever its source
            // holds, so passing it over is what re-mapping does with it.
            IWoxPlankHandler* copy = WoxSettings().FindPlankHandler(copyGuid, true);
            if (copy == nullptr || (copy->Flags() & kElemFlagDuplicatedWithOps) != 0)
                continue;
            IWoxPlankHandler* source = WoxSettings().FindPlankHandler(sourceGuid, true);
            if (source == nullptr)
                continue;
            if (HasOps(*source))
                CannotApply();
            copy->Flags() |= kCopyTookOps;
        }
    }
    for (const API_Guid& guid : changedPieces) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(guid, false);
        if (piece == nullptr || (piece->Flags() & kElemFlagReadOnly) != 0)
            continue;
        if (!AllStayAsTheyAre(*piece))
            CannotApply();
    }
}
