#pragma once
// The boarding of an element layer: the boards laid on the layer (collected when the layer
// is opened), the board sizes of the layer type's boarding settings, and the run that takes
// the unlocked boards of an earlier run away, divides the layer's outline into board pieces
// (BoardLayout.h) and makes one new board per piece, then colours them (BoardPens.h).

#include <cstdint>
#include <map>
#include <vector>

#include "ApiTypes.h"
#include "boards/BoardPanel.h"
#include "boards/BoardSizes.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "shell/XmlAccess.h"

class CWoxElem;
class CWoxElemParent;
class BoardLayoutState;
class BoardColumnMemo;

// The joint lines of one adjacent boarding layer, in this layer's plane.
struct BoardJointCacheEntry {
    std::vector<Line2D> joints;
    bool built = false;
};

class CWoxBoardingJob {
public:
    // Collects the boards the layer refers to (references 4004).
    explicit CWoxBoardingJob(CWoxElem& layer);

    // Boards the layer, the planks of studLayer carrying the boards when given: with
    // unlinkFirst the unlocked boards of the earlier run go first. Whether boarding took
    // place (false: no boarding settings, no outline or no board size).
    bool Run(bool unlinkFirst, CWoxElem& layer, CWoxElem* studLayer);
    // Settings, board sizes and the pieces of the outline; then the pens.
    bool BoardLayer(CWoxElem& layer, CWoxElem* studLayer);
    // Supports, openings, free area, layout and new boards of one outline piece.
    void BoardPiece(const PolyShape& piece, CWoxElem& layer, CWoxElem* studLayer);
    // The board colours and the pens of their projection boards; false without boards.
    bool AssignBoardPens(CWoxElem& layer);

    // --- the joints of the adjacent boarding layers
    // With staggering on: whether the layer before or after this one in the element holds
    // boards with vertical joints (worked out once per run).
    bool HasNeighbourJoints();
    // Whether joint lines of an adjacent layer were worked out in this run (the overlaps
    // below are 0 without).
    bool KnowsJointLines() const;
    // Length of the line lying along joints of the adjacent layers.
    double SupportJointOverlap(const Line2D& line);
    // Length of the piece's vertical edges lying along joints of the adjacent layers.
    double PieceJointOverlap(const PolyShape& piece);

    // --- state
    ElemBoardList& BoardList() { return boards_; }
    const ElemBoardList& BoardList() const { return boards_; }
    // The GUIDs of the boards that have one, in order.
    std::vector<API_Guid> Boards() const;
    const BoardSpecList& Sizes() const { return sizes_; }
    BoardSpecList& Sizes() { return sizes_; }
    int32_t BoardingType() const { return boardingType_; }
    bool StaggerJoints() const { return staggerJoints_ != 0; }
    // The search settings as a run reads them from the boarding node.
    void SetSearchSettings(int32_t boardingType, bool staggerJoints)
    {
        boardingType_ = boardingType;
        staggerJoints_ = staggerJoints ? 1 : 0;
    }
    // The group new boards join (the last earlier board's group).
    const API_Guid& GroupGuid() const { return groupGuid_; }

    // The running layout search's best layout.
    BoardLayoutState* bestLayout = nullptr;
    uint8_t bestFound = 0;
    // The running layout search's columns laid so far.
    BoardColumnMemo* columnMemo = nullptr;

private:
    // The adjacent layers (index - 1 and + 1) whose jobs hold boards.
    std::vector<std::pair<int32_t, CWoxElem*>> BoardedNeighbours() const;
    void BuildJointLines(int32_t index, CWoxElem& other);
    // This layer's first outline polygon's straight edges.
    std::vector<Line2D> OwnOutlineLines();

    ElemBoardList boards_;
    BoardSpecList sizes_;
    std::map<int32_t, BoardJointCacheEntry> jointCache_;
    uint8_t staggerJoints_ = 0;
    int32_t neighbourState_ = 0;
    CWoxElemParent* element_ = nullptr;
    int32_t layerIndex_ = 0;
    int32_t boardingType_ = 0;
    CWoxElem* layer_ = nullptr;
    API_Guid groupGuid_ = APINULLGuid;
};

// Releases the layer's unlocked boards: mode bit 1 collects the dependents of every linked
// board (projection copies, drawing items) for deletion, bit 2 removes the unlocked boards
// (iElemLocked 0) themselves. What is collected leaves the element's update set and the
// host model, and its references leave the layer.
void UnlinkUnlockedBoards(CWoxBoardingJob& job, CWoxElem& layer, int32_t mode);

// The parts of the segment not lying along any of the lines: a line counts when it is
// parallel within 1 degree and its first point lies within 0.001 of the segment's line; its
// projection onto the segment is taken off. Pieces shorter than 0.00001 vanish.
void SegmentLessLines(const Line2D& segment, const std::vector<Line2D>& lines, std::vector<Line2D>& out,
                      bool bothEnds);
