#pragma once
// The updater of planks for the update engine: snapshots are planks made from the tracked
// state, and the engine's operations are the plank's projection operations.

#include "pieces/UpdateBase.h"

class CWoxUpdatePlank : public CWoxUpdateBase {
public:
    using CWoxUpdateBase::CWoxUpdateBase;

    // A plank of the tracked state (record and memo), marked as a snapshot.
    WoxPieceRef MakeSnapshotHandler(WoxTrackedElem& entry) override;
    void FollowHostEdit(IWoxPlankHandler* piece, WoxTrackedElem& entry) override;
    void FollowHostEditDependent(IWoxPlankHandler*, WoxTrackedElem&) override {}
    // The snapshot compared with the current plank, machinings included.
    int32_t Differs(IWoxPlankHandler& snapshot, IWoxPlankHandler& current) override;
    bool MirrorMaster(IWoxPlankHandler* master, IWoxPlankHandler* projection, IWoxPlankHandler* projectionSnapshot,
                      const API_ActTranPars& tran) override;
    // Every piece must be a plank (std::bad_cast otherwise).
    void ApplyToRelated(IWoxPlankHandler* related, int32_t kind, IWoxPlankHandler* changed,
                        IWoxPlankHandler* previousChanged, IWoxPlankHandler* previousRelated) override;
};
