#pragma once
// The updater of boards for the update engine: boards follow the user's edits in the host,
// projection boards their model boards and model boards their edited projection boards.

#include "pieces/UpdateBase.h"

// Every operation takes boards only, and raises std::runtime_error "CWoxBoardPanel" for any
// other piece.
class CWoxUpdateBoard : public CWoxUpdateBase {
public:
    using CWoxUpdateBase::CWoxUpdateBase;

    // A board handler on the tracked earlier state of the element.
    WoxPieceRef MakeSnapshotHandler(WoxTrackedElem& entry) override;
    // The board takes the user's parameter edit (its outline table or end offsets).
    void FollowHostEdit(IWoxPlankHandler* piece, WoxTrackedElem& entry) override;
    void FollowHostEditDependent(IWoxPlankHandler* piece, WoxTrackedElem& entry) override;
    // 0 when the two outlines cover the same area, else their order in memory.
    int32_t Differs(IWoxPlankHandler& snapshot, IWoxPlankHandler& current) override;
    // The model board mirrored as the host mirrored its projection board.
    bool MirrorMaster(IWoxPlankHandler* master, IWoxPlankHandler* projection, IWoxPlankHandler* projectionSnapshot,
                      const API_ActTranPars& tran) override;
    void ApplyToRelated(IWoxPlankHandler* related, int32_t kind, IWoxPlankHandler* changed,
                        IWoxPlankHandler* previousChanged, IWoxPlankHandler* previousRelated) override;
};
