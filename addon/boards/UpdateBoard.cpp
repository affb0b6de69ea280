/*
 * Checks that the pieces it is given are boards and passes most of the work on to CWoxBoardPanel.
 * BoardX demands a board, while BoardOrNull lets a missing snapshot through as null. MirrorMaster
 * does its own geometry: it turns the host's mirror line, drawn in the projection, into a plane in
 * the model.
 */
#include "boards/UpdateBoard.h"

#include <memory>
#include <stdexcept>

#include "boards/BoardPanel.h"
#include "pieces/ChangeHandler.h"

namespace {

CWoxBoardPanel* BoardOrNull(IWoxPlankHandler* piece)
{
    if (piece == nullptr)
        return nullptr;
    auto* board = (piece->KindFlags() & 0xF) == kElemKindBoard ? dynamic_cast<CWoxBoardPanel*>(piece) : nullptr;
    if (board == nullptr)
        throw std::runtime_error("CWoxBoardPanel");
    return board;
}

CWoxBoardPanel& BoardX(IWoxPlankHandler* piece)
{
    CWoxBoardPanel* board = BoardOrNull(piece);
    if (board == nullptr)
        throw std::runtime_error("CWoxBoardPanel");
    return *board;
}

}  // namespace

WoxPieceRef CWoxUpdateBoard::MakeSnapshotHandler(WoxTrackedElem& entry)
{
    return std::make_shared<CWoxBoardPanel>(entry.elem, entry.HasParams() ? &entry.Memo() : nullptr, true);
}

void CWoxUpdateBoard::FollowHostEdit(IWoxPlankHandler* piece, WoxTrackedElem&) { BoardX(piece).ReloadFromParams(); }

void CWoxUpdateBoard::FollowHostEditDependent(IWoxPlankHandler* piece, WoxTrackedElem&)
{
    BoardX(piece).ReloadFromParams();
}

int32_t CWoxUpdateBoard::Differs(IWoxPlankHandler& snapshot, IWoxPlankHandler& current)
{
    CWoxBoardPanel& a = BoardX(&snapshot);
    CWoxBoardPanel& b = BoardX(&current);
    if (a.Face().IsSameArea(b.Face()))
        return 0;
    // Different outlines need a non-zero answer; the sign comes from the addresses and says
    // nothing about size or shape.
    return &a < &b ? -1 : 1;
}

bool CWoxUpdateBoard::MirrorMaster(IWoxPlankHandler* master, IWoxPlankHandler* projection,
                                   IWoxPlankHandler* projectionSnapshot, const API_ActTranPars& tran)
{
    CWoxBoardPanel& model = BoardX(master);
    CWoxBoardPanel& proj = BoardX(projection);
    CWoxBoardPanel* before = BoardOrNull(projectionSnapshot);
    if (proj.ProjUpdate(nullptr) != 10)
        return false;
    const WoxBoardCamera c = proj.GetProjCamera();
    Vector3D ref;
    model.GetRefPoint(ref);
    // The mirror line is placed by the projection as it stood before the host's edit.
    const API_Coord at = (before != nullptr ? before : &proj)->Elem().object.pos;
    const double x0 = tran.theMirrorBeg.x, y0 = tran.theMirrorBeg.y;
    const double dx = tran.theMirrorEnd.x - x0, dy = tran.theMirrorEnd.y - y0;
    // A drawing offset from the projection's position becomes the same offset along u and v from
    // the model's reference point: a line starting at 2 in x and 1 in y from that position starts
    // at ref + 2u + v.
    const Vector3D point = ref + c.u * (x0 - at.x) + c.v * (y0 - at.y);
    // Perpendicular to the mirror line within u and v: a line along x (dx = 1, dy = 0) gives -v,
    // one along y gives u.
    Vector3D normal = c.u * dy - c.v * dx;
    normal.Normalize();
    return model.MirrorByPlane(MakePlane(point, normal));
}

void CWoxUpdateBoard::ApplyToRelated(IWoxPlankHandler* related, int32_t kind, IWoxPlankHandler* changed,
                                     IWoxPlankHandler* previousChanged, IWoxPlankHandler* previousRelated)
{
    BoardX(related).UpdateFromMaster(kind, BoardX(changed), BoardOrNull(previousChanged), BoardOrNull(previousRelated));
}
