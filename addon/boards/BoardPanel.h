#pragma once
// The board piece: a panel whose shape is a polygon in its plane. Cutting tools split or trim
// boards by a plane or a drawn outline.

#include <vector>

#include "Geom3D.h"
#include "pieces/PlankHandler.h"

class CWoxElem;
class PlanePolygon;
class PolyShape;

class CWoxBoardPanel : public IWoxPlankHandler {
public:
    // Cuts the board's polygon by the plane's trace, keeping the side the plane's normal
    // points away from; parts that fall apart become new boards. True when the board was cut.
    bool CutByPlane(const PlaneEq& plane, std::vector<IWoxPlankHandler*>& newBoards);
    // Cuts the board by the polygon (in the board's plane); true when it was cut.
    bool CutByPolygon(int32_t mode, const PolyShape& polygon, std::vector<IWoxPlankHandler*>& newBoards);
    // The outline in the board's plane, its bounding box starting at (0, 0).
    const PlanePolygon& Face() const;
    // The outline carried into the target's plane and cut to the target's polygon; false
    // when nothing of it lies there.
    bool TransformPolygon(const PlanePolygon& target, PolyShape& out) const;
};

// The boards laid on an element layer, in the order of the layer's references to them.
class ElemBoardList {
public:
    // Empties the list and takes the boards the layer refers to.
    void CollectFromElement(CWoxElem& layer);
    const std::vector<CWoxBoardPanel*>& Boards() const { return boards_; }

private:
    std::vector<CWoxBoardPanel*> boards_;  // held by the root environment's cache
};

// The polygon of the source plane carried into the board's plane; false when nothing of it
// remains there.
bool MapPolygonToBoard(const CWoxBoardPanel& board, const PlanePolygon& source, PolyShape& out);
