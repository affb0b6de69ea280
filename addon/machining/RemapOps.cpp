#include "machining/RemapOps.h"

#include <stdexcept>

#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "scripting/CopiedElemMap.h"
#include "shell/WoxSettings.h"

namespace {

constexpr uint32_t kCopyTookOps = 0xC00000;

bool HasStoredOps(CWoxElemBase& piece)
{
    return piece.GetOpsData().store.Find(kOpContainerTag) != nullptr;
}

[[noreturn]] void CannotRead()
{
    throw std::runtime_error("RemapAndReapplyOps: stored joint operations cannot be read");
}

}  // namespace

void RemapAndReapplyOps(const std::set<API_Guid>& changedPieces, CWoxCopiedElemMap* copies)
{
    if (copies != nullptr) {
        for (const auto& [copyGuid, sourceGuid] : copies->sourceOf) {
            IWoxPlankHandler* copy = WoxSettings().FindPlankHandler(copyGuid, true);
            if (copy == nullptr || (copy->Flags() & kElemFlagDuplicatedWithOps) != 0)
                continue;
            IWoxPlankHandler* source = WoxSettings().FindPlankHandler(sourceGuid, true);
            if (source == nullptr)
                continue;
            if (HasStoredOps(*copy) || HasStoredOps(*source))
                CannotRead();
            copy->Flags() |= kCopyTookOps;
        }
    }
    for (const API_Guid& guid : changedPieces) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(guid, false);
        if (piece == nullptr || (piece->Flags() & kElemFlagReadOnly) != 0)
            continue;
        if (HasStoredOps(*piece))
            CannotRead();
    }
}
