#pragma once
// The updater of boards for the update engine.

#include "pieces/UpdateBase.h"

// Boards cannot be followed yet: no board has a snapshot, and every other operation raises
// std::runtime_error naming itself. None is reached while no board handler can be made.
class CWoxUpdateBoard : public CWoxUpdateBase {
public:
    using CWoxUpdateBase::CWoxUpdateBase;

    WoxPieceRef MakeSnapshotHandler(WoxTrackedElem& entry) override;
    void FollowHostEdit(IWoxPlankHandler* piece, WoxTrackedElem& entry) override;
    void FollowHostEditDependent(IWoxPlankHandler* piece, WoxTrackedElem& entry) override;
    int32_t Differs(IWoxPlankHandler& snapshot, IWoxPlankHandler& current) override;
    bool MirrorMaster(IWoxPlankHandler* master, IWoxPlankHandler* projection, IWoxPlankHandler* projectionSnapshot,
                      const API_ActTranPars& tran) override;
    void ApplyToRelated(IWoxPlankHandler* related, int32_t kind, IWoxPlankHandler* changed,
                        IWoxPlankHandler* previousChanged, IWoxPlankHandler* previousRelated) override;
};
