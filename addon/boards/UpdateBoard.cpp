#include "boards/UpdateBoard.h"

#include <stdexcept>

WoxPieceRef CWoxUpdateBoard::MakeSnapshotHandler(WoxTrackedElem&) { return nullptr; }

void CWoxUpdateBoard::FollowHostEdit(IWoxPlankHandler*, WoxTrackedElem&)
{
    throw std::runtime_error("CWoxUpdateBoard::FollowHostEdit: boards cannot be followed yet");
}

void CWoxUpdateBoard::FollowHostEditDependent(IWoxPlankHandler*, WoxTrackedElem&)
{
    throw std::runtime_error("CWoxUpdateBoard::FollowHostEditDependent: boards cannot be followed yet");
}

int32_t CWoxUpdateBoard::Differs(IWoxPlankHandler&, IWoxPlankHandler&)
{
    throw std::runtime_error("CWoxUpdateBoard::Differs: boards cannot be followed yet");
}

bool CWoxUpdateBoard::MirrorMaster(IWoxPlankHandler*, IWoxPlankHandler*, IWoxPlankHandler*, const API_ActTranPars&)
{
    throw std::runtime_error("CWoxUpdateBoard::MirrorMaster: boards cannot be followed yet");
}

void CWoxUpdateBoard::ApplyToRelated(IWoxPlankHandler*, int32_t, IWoxPlankHandler*, IWoxPlankHandler*,
                                     IWoxPlankHandler*)
{
    throw std::runtime_error("CWoxUpdateBoard::ApplyToRelated: boards cannot be followed yet");
}
