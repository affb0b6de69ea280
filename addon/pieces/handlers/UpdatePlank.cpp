/*
 * Forwards the update engine's calls to the static operations of CWoxPlankHandlerPlank, after
 * casting the generic handlers down to planks. Required pieces go through PlankX; the earlier
 * state comes from a tracked entry's record and memo or from snapshots passed in.
 */
#include "pieces/handlers/UpdatePlank.h"

#include <typeinfo>

#include "pieces/ChangeHandler.h"
#include "pieces/handlers/PlankHandlerPlank.h"

namespace {

// Null comes back as null, so an optional piece may be absent; a piece of another type throws and
// is not mistaken for an absent one.
CWoxPlankHandlerPlank* PlankOrNull(IWoxPlankHandler* piece)
{
    if (piece == nullptr)
        return nullptr;
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(piece);
    if (plank == nullptr)
        throw std::bad_cast();
    return plank;
}

CWoxPlankHandlerPlank& PlankX(IWoxPlankHandler* piece)
{
    CWoxPlankHandlerPlank* plank = PlankOrNull(piece);
    if (plank == nullptr)
        throw std::bad_cast();
    return *plank;
}

}  // namespace

WoxPieceRef CWoxUpdatePlank::MakeSnapshotHandler(WoxTrackedElem& entry)
{
    // An entry without parameters passes a null memo, so the plank gets the record alone.
    return std::make_shared<CWoxPlankHandlerPlank>(entry.elem, entry.HasParams() ? &entry.Memo() : nullptr, true);
}

void CWoxUpdatePlank::FollowHostEdit(IWoxPlankHandler* piece, WoxTrackedElem& entry)
{
    CWoxPlankHandlerPlank& plank = PlankX(piece);
    // The state before the edit is rebuilt from the entry as a local plank, which lasts only for
    // this call.
    CWoxPlankHandlerPlank previous(entry.elem, entry.HasParams() ? &entry.Memo() : nullptr, true);
    CWoxPlankHandlerPlank::FollowHostEdit(plank, previous);
}

int32_t CWoxUpdatePlank::Differs(IWoxPlankHandler& snapshot, IWoxPlankHandler& current)
{
    return snapshot.ComparePiece(current, false);
}

bool CWoxUpdatePlank::MirrorMaster(IWoxPlankHandler* master, IWoxPlankHandler* projection,
                                   IWoxPlankHandler* projectionSnapshot, const API_ActTranPars& tran)
{
    // The snapshot bypasses PlankOrNull: one that is null or no plank arrives as null, whereas a
    // master or projection that is no plank throws.
    return CWoxPlankHandlerPlank::MirrorMasterFromProj(PlankX(master), PlankX(projection), tran,
                                                       dynamic_cast<CWoxPlankHandlerPlank*>(projectionSnapshot));
}

void CWoxUpdatePlank::ApplyToRelated(IWoxPlankHandler* related, int32_t kind, IWoxPlankHandler* changed,
                                     IWoxPlankHandler* previousChanged, IWoxPlankHandler* previousRelated)
{
    CWoxPlankHandlerPlank::ApplyToRelated(PlankX(related), kind, PlankX(changed), PlankOrNull(previousChanged),
                                          PlankOrNull(previousRelated));
}
