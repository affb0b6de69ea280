#include "boards/BoardPanel.h"

#include <stdexcept>

// Boards are not made yet (their kind creates no handler), so nothing reaches these; a cut
// that did would have to change the board, so they say so rather than answer.
bool CWoxBoardPanel::CutByPlane(const PlaneEq&, std::vector<IWoxPlankHandler*>&)
{
    throw std::runtime_error("CWoxBoardPanel::CutByPlane: cutting boards is not available yet");
}

bool CWoxBoardPanel::CutByPolygon(int32_t, const PolyShape&, std::vector<IWoxPlankHandler*>&)
{
    throw std::runtime_error("CWoxBoardPanel::CutByPolygon: cutting boards is not available yet");
}

bool MapPolygonToBoard(const CWoxBoardPanel&, const PlanePolygon&, PolyShape&)
{
    throw std::runtime_error("MapPolygonToBoard: carrying a polygon into a board's plane is not available yet");
}

const PlanePolygon& CWoxBoardPanel::Face() const
{
    throw std::runtime_error("CWoxBoardPanel::Face: board pieces are not available");
}

bool CWoxBoardPanel::TransformPolygon(const PlanePolygon&, PolyShape&) const
{
    throw std::runtime_error("CWoxBoardPanel::TransformPolygon: board pieces are not available");
}

// A layer's boards cannot be opened yet; an empty list would tell a caller the layer has none.
void ElemBoardList::CollectFromElement(CWoxElem&)
{
    boards_.clear();
    throw std::runtime_error("ElemBoardList::CollectFromElement: board pieces are not available");
}
