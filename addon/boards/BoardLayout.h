#pragma once
// The board layout of one outline piece of a boarding layer, in the layer plane's local
// coordinates (x along the element, y upwards in a wall). Vertical board joints fall on
// supports: the centre lines of the stud faces looking along the layer's normal, and the
// piece's left and right edges where no stud stands. Boards are laid in columns between two
// supports, stacked in rows of the chosen board's height. The search is a branch-and-bound
// over the placements of the column joints: the best complete layout is kept by a fixed order
// of criteria (joint overlap with the adjacent boarding layers, opening penalty, number of
// pieces, score), and a partial layout already worse than the best is dropped.

#include <array>
#include <cstddef>
#include <map>
#include <cstdint>
#include <memory>
#include <vector>

#include "elements/ElemPlanks.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"

class CWoxBoardingJob;
class CWoxElem;
struct BoardSpec;
struct CWoxElemOutline;
class IWoxPlankHandler;

// Lock bits of a stud: bits 1 and 4 start a run laid forward, 2 and 8 one laid backward.
constexpr int32_t kBoardRunForward = 5;
constexpr int32_t kBoardRunBackward = 10;

// One support line.
struct BoardSupport {
    Line2D line;                      // in the layer's plane; P1.x is the position
    CWoxElemPlankDef def;             // the stud's entry, its footprint the stud's section
    int32_t lockBits = 0;
    Line2D axis;                      // the stud's begin and end points in the layer's plane
    IWoxPlankHandler* stud = nullptr;  // null for an edge support

    double X() const { return line.P1.x; }
    // A support from the stud of the entry: it must run along the layer's y axis (within 1
    // degree), its section with the layer's plane must overlap the piece, and one of its long
    // faces must look along the layer's normal; its centre line snaps onto a vertical edge of
    // the piece that it stands on.
    bool FromStud(const CWoxElemPlankDef& entry, const CWoxElemOutline& outline, const PolyShape& piece);
};

// The supports of the piece: the studs of the stud layer's plank set owned by that layer,
// and edge supports at the box's xmin and xmax where no stud stands; sorted.
void BuildBoardSupports(CWoxElem* studLayer, const CWoxElemOutline& outline, const PolyShape& piece,
                        std::vector<BoardSupport>& out);
// The openings of the piece: its holes and the notches reaching its bottom or top; sorted.
void BuildBoardOpenings(const PolyShape& piece, std::vector<std::unique_ptr<PolyShape>>& out);

// What one column of a layout search laid, kept for the search's later placements of the
// same column over the same free area: the column's part of the free area and, per board in
// laying order, what it added to the layout's figures.
class BoardColumnMemo {
public:
    struct Board {
        PolyShape shape;
        double cost = 0.0;
        std::vector<double> cuts;  // the cut lengths, in the order they are added
        double jointOverlap = 0.0;
        double area = 0.0;
    };
    struct Column {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        std::vector<PolyShape> near;  // the free area's polygons the column may meet
        PolyShapeList area;
        std::vector<Board> boards;
        // The near polygons less the column's area: what each became (kept says whether it
        // stays) and the further pieces they were split into, in the order the free area
        // takes them.
        std::vector<PolyShape> rest;
        std::vector<uint8_t> kept;
        std::vector<PolyShape> split;
        bool subtracted = false;
    };
    // The column laid before over the same polygons of the free area, or null.
    Column* Find(const Column& key);
    // Kept unless the memo is full.
    void Keep(Column&& column);
    // The column's rectangle, made once a search; null when it cannot be made.
    const PolyShape* Rect(double x1, double y1, double x2, double y2);
    // Whether a column starts at the support over the same polygons of the free area near
    // its line: 1 or 0 as found before, -1 when not asked before.
    int FindSupport(const BoardSupport* support, const std::vector<const PolyShape*>& near) const;
    void KeepSupport(const BoardSupport* support, const std::vector<const PolyShape*>& near, bool starts);

private:
    struct SupportLine {
        size_t hash = 0;
        const BoardSupport* support = nullptr;
        std::vector<PolyShape> near;
        bool starts = false;
    };
    static size_t HashOf(const Column& key);
    static size_t HashOf(const BoardSupport* support, const std::vector<const PolyShape*>& near);
    std::vector<std::pair<size_t, Column>> columns_;
    std::vector<SupportLine> supports_;
    std::map<std::array<double, 4>, PolyShape> rects_;
};

class BoardLayoutState {
public:
    explicit BoardLayoutState(CWoxBoardingJob* job = nullptr) : job_(job) {}
    BoardLayoutState(const BoardLayoutState&) = default;
    BoardLayoutState& operator=(const BoardLayoutState&) = default;

    // One level of the search.
    void Search();
    // A column spanning the opening's left (direction -1) or right (1) edge, the right one
    // from the support start on: 0 nothing laid, 1 laid and searched on, 2 worse than the best.
    int CoverOpening(const PolyShape& opening, int direction, size_t start);
    // Columns from the support start in the direction over count supports; false when a
    // column came out worse than the best.
    bool LayColumns(size_t start, int direction, size_t count);
    // The boards of the column x1..x2, y1..y2: 0 nothing laid, 1 laid, 2 worse than the best.
    int PlaceColumn(double x1, double x2, double y1, double y2);
    bool IsWorseThanBest() const;
    // Whether a column may start at the support: some of its line lies in the free area, or
    // an edge support lies outside the initial free area.
    bool SupportStarts(const BoardSupport& s) const;
    // The column's part of the free area (from its polygons near the column) and the boards
    // it is laid with, each with what it adds to the layout's figures.
    void LayColumnBoards(BoardColumnMemo::Column& column, const PolyShape& rect) const;
    // The column's area taken off its near polygons, as the free area's difference with
    // each of its pieces in turn leaves them.
    static void SubtractColumnArea(BoardColumnMemo::Column& column);
    bool IsBetterThan(const BoardLayoutState& other) const;
    double OpeningPenalty(double x1, double x2, double y1, double y2, const BoardSpec& spec) const;

    // --- fields
    size_t currentOpening = 0;
    PolyShapeList freeArea;
    Box2DData box{0, 0, 0, 0};
    PolyShapeList laid;
    double cost = 0.0;
    double cutLength = 0.0;
    double openingPenalty = 0.0;
    double jointOverlap = 0.0;
    double remainingArea = 0.0;
    const std::vector<BoardSupport>* supports = nullptr;
    const std::vector<std::unique_ptr<PolyShape>>* openings = nullptr;
    const PolyShapeList* initialFree = nullptr;

    CWoxBoardingJob* Job() const { return job_; }

private:
    double X(size_t i) const { return (*supports)[i].X(); }
    double FirstWidth() const;

    CWoxBoardingJob* job_;
};

// The answers of PolyIntersect and PolyDifference (the same result polygons, vertex for
// vertex, the same return value and status), worked out directly on the engine's
// micrometre grid where its answer is plain, the second operand an axis-parallel rectangle
// and every side cut well above the grid's tolerances: for the intersection, a rectangle
// (with rectangular holes clear of the second) or a polygon inside the rectangle, or the
// rectangle inside a polygon of axis-parallel edges; for the difference, a polygon inside
// the rectangle (nothing left) or a rectangle of which one rectangle is left to the left,
// the right or above. Every other case goes to the engine.
bool BoardIntersect(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status);
bool BoardDifference(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status);

// Runs the search on the free area; the state's laid pieces are the result, in laying order.
void LayoutBoards(BoardLayoutState& state, const std::vector<BoardSupport>& supports,
                  const std::vector<std::unique_ptr<PolyShape>>& openings, const PolyShapeList& freeArea);
