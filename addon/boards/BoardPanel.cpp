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
