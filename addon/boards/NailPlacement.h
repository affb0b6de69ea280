#pragma once
// Where the rows of the automatic nailing run, in the 2D coordinates of the nailed face: the
// framing planks under a board as regions (footprint, axis, centre line), the board's edges
// that run along them moved inward to rows, and the crossings of the regions' planks.

#include <functional>
#include <vector>

#include "boards/NailingJob.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

class CWoxPlankBody;

// An edge of the board's outline along a framing plank, and the pieces of its row (the edge
// moved inward) that lie over the plank.
struct BoardEdgeLine {
    Line2D edge;
    std::vector<Line2D> pieces;
};

// One framing plank under (or beside) the nailed piece.
struct PlankRegion {
    const NailingPiece* plank = nullptr;
    PolyShape footprint;         // the plank's section in the nailed face's plane
    PolyShape grown;             // its first contour grown by 0.001; empty when that failed
    Line2D axis;                 // the plank's begin to its end
    double acrossMin = 0.0, acrossMax = 0.0;  // of the footprint, signed from the axis
    double alongMin = 0.0, alongMax = 0.0;
    Line2D centre;               // the axis moved to the middle of the footprint across
    std::vector<BoardEdgeLine> edges;
};

// Another region of the same board whose plank crosses this region's plank: where the
// crossing lies on each plank, 1 at its begin, 2 at its end, 3 between.
struct CrossingRecord {
    const PlankRegion* other = nullptr;
    int onThis = 0;
    int onOther = 0;
};

// A neighbouring piece that already carries nails: its body (faces) and machining list.
struct NailNeighbour {
    const CWoxPlankBody* body = nullptr;
    const CWoxMcList* list = nullptr;
};

// What the rows of one nailed piece are placed with.
struct NailingContext {
    NailingPiece* piece = nullptr;          // the nailed piece
    PlanePolygon face;                      // the nailed face
    std::vector<PolyShape> polygons;        // its polygons trimmed by the ending machinings
    TranMat3D faceToPlan;                   // face 2D (height 0) to plan coordinates
    TranMat3D planToFace;                   // and back
    Vector3D normal;                        // the layer's normal N; zero in the board pass
    int side = 0;                           // of the nailed face (plank pass)
    std::vector<std::pair<Line2D, const NailingPiece*>> placed;  // rows of this piece
    std::vector<NailNeighbour> neighbours;
    std::vector<PlankRegion> regions;       // the framing planks of the piece
};

// The nails of the neighbours' nail lines (sides 1 to 6, their face parallel to the context's
// face) that lie within nail_depth of the face and within mindist_nails of the segment, in
// face coordinates.
void CollectExistingNails(const NailingContext& ctx, const Line2D& segment, const NailingSettings& settings,
                          std::vector<Point2D>& out);

// Moves the board edge to the row inside the board (the board lies to the edge's left):
// half the footprint's reach to the left of the edge, at least mindist_board and at most
// maxdist_board. False (the edge unchanged) when the footprint reaches less far left than
// mindist_board + mindist_plank - 0.0001.
bool OffsetBoardEdgeLine(const PolyShape& footprint, Line2D& edge, const NailingSettings& settings);

// The region from the footprint (face coordinates) and the plank's begin and end mapped into
// the face: grown footprint, extent, centre line, and with faceEdges (the straight edges of
// the nailed face's polygons) the edge lines. False without a footprint or axis.
bool BuildPlankRegion(PlankRegion& region, const PolyShape& footprint, const Point2D& begin, const Point2D& end,
                      const std::vector<Line2D>* faceEdges, const NailingSettings& settings);

// 0 when the centre lines are parallel or o's grown first contour does not meet r's
// footprint; else where the crossing lies along r's axis: 1 at its begin (below 0.001), 2 at
// its end (within 0.001 of its length), 3 between.
int CrossingPosition(const PlankRegion& r, const PlankRegion& o);
// CrossingPosition worked out by hand for a convex footprint and grown polygon: -1 for other
// polygons, and where a common part or a position lies too near the thresholds for the
// polygon engine's rounding to be sure of the same answer.
int CrossingPositionByHand(const PlankRegion& r, const PlankRegion& o);
// The crossings of r with the other regions, in their order.
void FindCrossings(const PlankRegion& r, const std::vector<PlankRegion>& regions, std::vector<CrossingRecord>& out);
// FindCrossings of every region, in the regions' order, each position worked out once.
void FindAllCrossings(const std::vector<PlankRegion>& regions, std::vector<std::vector<CrossingRecord>>& out);

// The corner where r's centre line meets the first crossing at position k (1 or 2): the
// meeting with a row piece of that region's edge lines, else with its centre line, that lies
// beyond r's centre line and on the other line. False when there is none.
bool FindCornerPoint(const Line2D& centre, int k, const std::vector<CrossingRecord>& crossings, Point2D& out);

// The regions of the planks (in their order) that the board, grown by board_margin on both
// width faces, overlaps or touches; face gets the grown body's face boardFace (1, or 3 for
// framing on the other side of the board), the plane the regions' 2D coordinates are in. A
// plank without a section in that plane has no region. The edge lines come from faceEdges
// (the straight edges of the nailed face's polygons) when given, else from the grown face's
// own outline.
// framing, when given, tells which planks may carry the board: the others get no region.
void FindBoardRegions(const CWoxPlankBody& board, const std::vector<NailingPiece>& planks,
                      const NailingSettings& settings, PlanePolygon& face, std::vector<PlankRegion>& out,
                      const std::vector<Line2D>* faceEdges = nullptr, int boardFace = 1,
                      const std::function<bool(const NailingPiece&)>& framing = nullptr);
// The same over the planks given by address (a run passes those near the board), in their
// order.
void FindBoardRegions(const CWoxPlankBody& board, const std::vector<const NailingPiece*>& planks,
                      const NailingSettings& settings, PlanePolygon& face, std::vector<PlankRegion>& out,
                      const std::vector<Line2D>* faceEdges = nullptr, int boardFace = 1,
                      const std::function<bool(const NailingPiece&)>& framing = nullptr);

// Whether CWoxPlankBody::ClipToBody of the board's body by the plank's would leave a part: 1
// when it would (its answer not 0), 0 when not, -1 when a cut or a reach lies too near the
// clip's tolerances to tell without it. The board's faces are cut by hand, which the run
// needs for every plank near every board; the clip cuts them with the polygon engine.
int BoardClipMeetsPlank(const CWoxPlankBody& board, const CWoxPlankBody& plank);

// The side (1 to 4) of the body that faces away from p among the pair of long faces whose
// normals lie nearer d: faces 0 and 2 or 1 and 3; the face's number plus 1.
int FacingSide(const CWoxPlankBody& body, const Vector3D& d, const Vector3D& p);
