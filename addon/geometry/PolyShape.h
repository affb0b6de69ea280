#pragma once
// The 2D polygon of the whole system: one outer contour and any number of holes, straight
// or circular-arc edges. The polygon embeds the host's polygon descriptor, through which
// the host's polygon engine reads and writes its vertices by callback.
//
// A polygon is built contour by contour (AddVertex/AddArc, CloseContour between
// contours) and ends with Finish, which regularises it. Only a finished polygon enters
// the point tests, the area and the booleans. Operations answer a bool and leave a 16-bit
// status: 0, a host engine code, or one of the PolyStatus codes.

#include <cstdint>
#include <list>
#include <vector>

#include "ApiElemGeometry.h"
#include "Geometry.h"
#include "geometry/GeomEps.h"
#include "geometry/Line2D.h"
#include "geometry/PolyStorage.h"

// A vertex has the host's vertex layout, so the host reads it without conversion.
using PolyVertex = PGVERTEXEXT;
// A polygon's vertex records, in memory kept for reuse (see PolyStorage.h).
using PolyVertexList = std::vector<PolyVertex, PolyStorageAllocator<PolyVertex>>;

constexpr uint8_t PV_ARC = PGVERT_ARC;
constexpr uint8_t PV_CLOCKWISE = PGVERT_CLOCKWISE;
constexpr uint8_t PV_HOLESTART = PGVERT_HOLESTART;
constexpr uint8_t PV_CONTOUREND = PGVERT_CONTOUREND;
constexpr uint8_t PV_ENDMARK = PGVERT_ENDMARK;

namespace PolyStatus {
constexpr uint16_t NoVertices = 47760;
constexpr uint16_t SplitWithoutList = 47762;
constexpr uint16_t BadVertexIndex = 47763;
constexpr uint16_t EmptyOperand = 47764;
constexpr uint16_t DifferenceEmpty = 47765;
}  // namespace PolyStatus

struct Segment2D {
    double x1, y1, x2, y2;
};

class PolyShape;
class PolyShapePtrList;
class PolyShapeList;

// Edge records handed to PolyShape::ForEachEdge callbacks: a line (API_LineID) or an
// arc (API_ArcID) element record; one record is reused for every edge.
union PolyEdgeElem {
    API_Elem_Head header;
    API_LineType line;
    API_ArcType arc;
};

struct PolyEdgeContext {
    void* user = nullptr;
    int edgeIndex = 0;
    const PolyVertex* vertex = nullptr;  // the vertex that carries the edge
    PolyEdgeElem elem;
    int contour = 0;  // 0 the outer contour
};
using PolyEdgeCallback = int (*)(PolyEdgeContext* ctx);

// Segment walks: kind 0 start point, 1 crossing, 2 end point.
enum SegmentPointKind { SegStart = 0, SegCrossing = 1, SegEnd = 2 };
struct SegmentWalkContext {
    void* user = nullptr;
    const Segment2D* crossedEdge = nullptr;  // set during crossing callbacks (of an arc: its chord)
};
using SegmentWalkCallback = int (*)(SegmentWalkContext* ctx, const Point2D& p, bool inside, int kind);
using SegmentPlainCallback = int (*)(void* user, const Point2D& p, bool inside, int kind);
// Clipped pieces of a segment, handed over one by one in order along it.
using SegmentPieceCallback = void (*)(void* user, const Segment2D& piece);

using PolyBoolFn = bool (*)(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status,
                            int* inside, bool clear);

class PolyShape {
public:
    uint16_t status = 0;
    int32_t hostError = 0;
    PolyVertexList vertices;
    int32_t closedCount = 0;
    PGPOLYEXT desc{};
    int32_t reserved[4] = {0, 0, 0, 0};

    PolyShape();
    PolyShape(const PolyShape& other);
    // Polygons made one by one (the results of every operation) come from kept memory too.
    static void* operator new(std::size_t bytes) { return PolyStorage::Take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { PolyStorage::Give(block, bytes); }
    PolyShape& operator=(const PolyShape& other);
    ~PolyShape();

    bool Copy(const PolyShape& source);
    void Clear();
    void FreeVertices();

    // Building.
    void AddVertex(double x, double y);
    void AddArcVertex(double x, double y, double cx, double cy, double r, double begAng, double endAng, bool cw);
    void AddArc(double x, double y, double cx, double cy, double r, double begAng, double endAng, bool cw);
    void CloseContour();
    bool Finish(PolyShapePtrList* list = nullptr);
    bool SetRect(double x1, double y1, double x2, double y2);
    bool SetLineStrip(const Line2D& line, double width);
    bool RemoveHoles();
    bool CopyOuterContourTo(PolyShape& target) const;
    bool GetHoles(PolyShapePtrList& list) const;
    // Fills the descriptor from the given vertices (normally this polygon's own), or an
    // empty descriptor without vertices.
    bool BuildPolyExt(const PolyVertexList* verts);

    // Queries.
    bool IsBuilt() const { return desc.getVertex != nullptr; }
    bool HasSize() const { return desc.nVertices != 0; }
    const Box2DData& Box() const { return desc.box; }
    bool GetArea(double& area, double& second) const;
    bool ContainsPoint(double x, double y, bool boundaryCounts, bool outerOnly = false) const;
    // Where the point lies, worked out by hand for a polygon of straight edges as the engine
    // works it out: PGPos_OnBoundary within half the polygon's tolerance of an edge (of the
    // outer contour only with outerOnly), else, clear of every edge by more than twice the
    // tolerance, PGPos_Inside or PGPos_Outside by a ray's crossings as the engine counts them.
    // False, out unset, where the engine must be asked: nearer an edge than twice the
    // tolerance but not within half of it, with arcs, or for a descriptor that does not read
    // this polygon's own vertices.
    bool ClearPointPosition(const Point2D& p, bool outerOnly, PGPositionExt& out) const;
    bool IsPointInHole(double x, double y, bool boundaryCounts) const;
    int GetHoleCount() const;
    // The index of the vertex before the one at index in its contour: the contour's last
    // vertex (the one that ends it, or the one before the end marker) for its first; -1 for
    // an index that names no vertex.
    int PrevVertexInContour(int index) const;
    bool IsCollinear() const;
    int GetExtentAlongLine(const Point2D& p1, const Point2D& p2, Box2DData& box, bool reset) const;
    // The same with the first contour's arcs counted wherever they reach.
    int GetReachAlongLine(const Point2D& p1, const Point2D& p2, Box2DData& box, bool reset) const;

    // Transforms.
    void Move(double dx, double dy);
    void Rotate(double cx, double cy, double sina, double cosa);
    void ToLineAxes(const Line2D& line, bool swap);
    void MirrorAcrossLine(const Line2D& line);

    static void ExtendBoxByArc(const PolyVertex& v, Box2DData& box);
    static GSErrCode OnGetVertex(const PGPOLYEXT* poly, int32_t index, PGVERTEXEXT* vertex);
    static GSErrCode OnPutVertex(PGPOLYEXT* poly, const PGVERTEXEXT* vertex);

    // Edges and memos. The nearest edge's line is its chord when it is an arc.
    double DistanceToPoint(const Point2D& p, bool boundaryOnly, Line2D* nearest = nullptr) const;
    int GetEdgeSegments(std::vector<Segment2D>& segs, bool allContours, bool clear,
                        std::vector<int>* contourNumbers = nullptr) const;
    int ForEachEdge(void* user, PolyEdgeCallback callback, bool arcsAsChords) const;
    bool ToMemo(API_ElementMemo* memo, API_Polygon* counts, bool zeroFirst) const;

    // Regularising, booleans, conversions.
    bool MakeRegular(PolyShapePtrList* list, bool clear);
    bool ApplyBoolOp(const PolyShape& other, PolyBoolFn op);
    bool Overlaps(const PolyShape& other) const;
    bool IsSameArea(const PolyShape& other) const;
    // Vertex by vertex the same contours, points and arcs (no tolerance).
    bool HasSameVertices(const PolyShape& other) const;
    bool Contains(const PolyShape& other) const;
    bool IntersectsRect(double x1, double y1, double x2, double y2) const;
    bool CutByLine(const Point2D& p1, const Point2D& p2, int side);
    bool SetFromElement(const API_Element& element, bool fallback, bool orientContours, API_ElementMemo* memo);
    bool SetElementFootprint(const API_Element& element);
    bool SetColumnFootprint(const Point2D& origin, double angle, double width, double depth, bool circular);
    bool SetBeamFootprint(const Point2D& beg, const Point2D& end, double width, double offset);
    bool ArcsToSegments(PolyShape& target, double maxStep, double maxDeviation) const;
    bool ResizeContour(int contour, double distance, PolyShapePtrList& list, uint16_t* statusOut) const;
    bool OffsetEdge(int edge, double distance, PolyShapePtrList& list);

    // Segment walks, clipping and cuts.
    int ClassifySegment(const Point2D& p, const Point2D& q, SegmentWalkContext* ctx, SegmentWalkCallback cb,
                        bool boundaryCounts) const;
    int WalkSegment(const Point2D& p, const Point2D& q, void* user, SegmentPlainCallback cb,
                    bool boundaryCounts) const;
    bool SegmentInsideLength(double extension, Point2D p, Point2D q, bool boundaryCounts, bool* touched,
                             double* length) const;
    bool GetChordAlongLine(Point2D& p, Point2D& q, bool boundaryCounts, bool nearestPiece) const;
    int ClipSegment(Point2D p, Point2D q, std::vector<Segment2D>& out, bool extend, bool boundaryCounts, bool clear,
                    double minLength) const;
    // The same pieces handed to the callback instead of a list; answers their number, or -1
    // (and no piece) when the segment is too short to be extended.
    int ClipSegmentPieces(Point2D p, Point2D q, bool extend, bool boundaryCounts, double minLength, void* user,
                          SegmentPieceCallback piece) const;
    bool ClearanceStep(Line2D& line, double clearance, bool outsideStartAllowed) const;
    bool KeepLineClearance(Line2D& line, double clearance, bool outsideStartAllowed, int flags) const;
    bool IsSweepFree(const std::vector<Segment2D>& segs, size_t index, double dx, double dy, double margin,
                     PolyShape* sweptOut) const;
    bool CutOrExtendToLine(const Line2D& line, PolyShapePtrList* list);
    bool RemoveNarrowParts(PolyShapePtrList& list, double width) const;
    int ExtendAtBoxSides(PolyShapePtrList* strips);
    int AddBoxSideStrip(const Line2D& side, PolyShapePtrList& strips, const std::vector<Segment2D>& edges) const;

    // Openings (PolyOpenings.cpp). Cuts or extends the polygon out to each side of the box
    // that lies beyond its own box by more than 1e-4, in the order bottom, right, top, left;
    // false when a cut failed (the sides done so far stay).
    bool ExtendToBox(const Box2DData& box);
    // With two or more pieces of the directed line inside the polygon (boundary included,
    // pieces under 1e-4 dropped), unites the polygon with a strip 0.001 wide on the line's
    // right between the outermost piece ends: a notch opening through that side becomes a
    // hole. True when a strip was added.
    bool CloseGapsOnLine(const Line2D& line);
    // Closes the notches along the four sides of the box (bottom, right, top, left, the box
    // taken anew each time), then appends each hole as a polygon of its own: the polygon's
    // openings, notches included. The polygon keeps its closed notches.
    bool GetHolesClosingNotches(PolyShapePtrList& openings);

private:
    void PushVertex(const PolyVertex& v);
    uint8_t NewContourFlag() const;
};

// Owned polygon pointers, the result of every polygon operation.
class PolyShapePtrList {
public:
    PolyShapePtrList() = default;
    PolyShapePtrList(const PolyShapePtrList&) = delete;
    PolyShapePtrList& operator=(const PolyShapePtrList&) = delete;
    ~PolyShapePtrList() { Clear(); }

    std::list<PolyShape*, PolyStorageAllocator<PolyShape*>> items;

    size_t Size() const { return items.size(); }
    bool Empty() const { return items.empty(); }
    PolyShape* Front() const { return items.empty() ? nullptr : items.front(); }
    void Append(PolyShape* p) { items.push_back(p); }
    void Clear();
    void Destroy() { Clear(); }
    void SortByBox();
    bool GetAreas(double& area, double& second) const;
    bool MakeRegular(uint16_t& statusOut);
};

// Polygon values.
class PolyShapeList {
public:
    std::list<PolyShape, PolyStorageAllocator<PolyShape>> items;

    size_t Size() const { return items.size(); }
    bool GetAreas(double& area, double& second) const;
    void GetBounds(Box2DData& box) const;
    bool ContainsPoint(double x, double y, bool boundaryCounts) const;
    static const PolyShape* FindIntersecting(const PolyShapeList& list, const PolyShape& poly, uint16_t& statusOut);

    int ApplyBoolOp(const PolyShape& poly, bool dropOnlyEmptied, PolyBoolFn op);
    int AddMerged(const PolyShape& poly);
    int AddMergedList(const PolyShapeList& other);
    int IntersectWithList(const PolyShapeList& other);
    int SubtractList(const PolyShapeList& other);
    int MergeOverlapping(bool allPairs);
};

// Booleans; results are appended to list (emptied first with clear).
bool PolyUnion(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status, int* inside,
               bool clear);
bool PolyIntersect(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status, int* inside,
                   bool clear);
bool PolyDifference(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status, int* inside,
                    bool clear);
enum PolyBoolKind { PolyOpUnion = 0, PolyOpIntersect = 1, PolyOpDifference = 2 };
using PGBoolHostFn = GSErrCode (*)(const PGPOLYEXT*, const PGPOLYEXT*, const PGRESPOLYEXT*, PGRelPolyPosExt*);
bool PolyBoolOp(PGBoolHostFn host, bool boxCheck, const PolyShape& a, const PolyShape& b, PolyShapePtrList& list,
                uint16_t& status, int* inside, int operation, bool clear);

// Result callback of the host's polygon functions: appends a new built, empty polygon.
GSErrCode NewResultPoly(const PGRESPOLYEXT* res, PGPOLYEXT** newPoly);
void InitPGPolyExt(PGPOLYEXT* desc);

void FreeElemMemo(API_ElementMemo* memo);

// Small 2D functions.
double Normalize2D(double dx, double dy, double& ux, double& uy);
int CompareDir2D(double ux, double uy, double vx, double vy, double tolerance);
int CompareSegmentDir2D(const Point2D& p0, const Point2D& p1, const Point2D& q0, const Point2D& q1,
                        double tolerance);
double ArcSweep(double begin, double end, bool clockwise);
inline double MaxReal(double a, double b) { return a > b ? a : b; }
