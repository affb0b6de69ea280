#pragma once
// The host's Geometry library: plane coordinates, boxes, general arcs and the polygon
// engine. Polygons are read and written through the caller's vertex callbacks, so the
// caller keeps its own vertex storage; the engine allocates nothing the caller must free.
//
// Underneath, polygons are clipped in integer micrometres. Arc edges are split into chords
// at fixed angles around their circle (multiples of 2pi/N, N chosen from the radius by a
// sagitta tolerance), so the same arc always yields the same points, whichever direction
// and whichever part of the circle a polygon uses; where a run of those chords survives
// in a result, it comes back as an arc vertex of the original circle.

#include <cstdint>

#include "ApiTypes.h"

struct Coord {
    double x;
    double y;
};

struct Box2DData {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

// An empty box, ready to be widened: (1e35, 1e35, -1e35, -1e35).
void InitBox(Box2DData* box);

// A general (elliptic) arc; the polygon code uses circles (ratio 1) running
// counterclockwise from begAng to endAng.
struct GenArc {
    Coord origC;
    double r;
    double mainAxisDir;
    double ratio;
    double begAng;
    double endAng;
    bool whole;
    bool reflected;
    Coord begC;
    Coord endC;
};

// Fills begC and endC from the centre, radius, ratio and angles.
void CalcGenArcBegEndCo(GenArc* arc);
// The exact bounding box of the arc (of the whole ellipse when whole is set).
void GetGenArcBoundBox(const GenArc* arc, Box2DData* box);
// Rotates c about origo by the angle with the given sine and cosine.
void RotCoord(Coord* c, const Coord* origo, double sina, double cosa);

// ---- Polygon engine ----------------------------------------------------------------

// Vertex flags.
constexpr uint8_t PGVERT_ARC = 0x01;          // the edge starting here is a circular arc
constexpr uint8_t PGVERT_CLOCKWISE = 0x02;    // that arc runs clockwise
constexpr uint8_t PGVERT_HOLESTART = 0x04;    // first vertex of a hole contour
constexpr uint8_t PGVERT_CONTOUREND = 0x08;   // last vertex of its contour
constexpr uint8_t PGVERT_ENDMARK = 0x10;      // end of the vertex list; carries no point

struct PGVERTEXEXT {
    uint8_t flags;
    int32_t reserved;
    double edgeValue;  // carried from source to result; results get -1.0
    double x;
    double y;
    double cx;
    double cy;
    double r;
    double begAng;
    double endAng;
};

struct PGPOLYEXT;
// index is 1-based.
using PGGetVertexProc = GSErrCode (*)(const PGPOLYEXT* poly, int32_t index, PGVERTEXEXT* vertex);
using PGPutVertexProc = GSErrCode (*)(PGPOLYEXT* poly, const PGVERTEXEXT* vertex);

constexpr uint32_t NullSessionUnId = 0;

struct PGPOLYEXT {
    // Vertex records before the end marker. On a result polygon the engine is about to
    // write, the number of records it will hand to putVertex when it knows it (else 0).
    int32_t nVertices;
    uint32_t unId;
    Box2DData box;
    double eps;         // coincidence tolerance
    double epsFine;
    double epsArea;
    int32_t option;
    void* userData;
    PGGetVertexProc getVertex;
    PGPutVertexProc putVertex;
};

struct PGRESPOLYEXT;
// Called once per result polygon; answers the descriptor whose putVertex receives it.
using PGNewPolyProc = GSErrCode (*)(const PGRESPOLYEXT* res, PGPOLYEXT** newPoly);

struct PGRESPOLYEXT {
    void* userData;
    PGNewPolyProc newPolygon;
};

// Relation of the operands (A, B) reported by the booleans.
enum PGRelPolyPosExt : int32_t {
    PGRel_Result = 0,        // the result polygons were produced
    PGRel_BInsideA = 1,      // nothing appended for union and intersection
    PGRel_AInsideB = 2,
    PGRel_Same = 3,
    PGRel_NoRelation = 4,
    PGRel_Disjoint = 5,      // nothing appended
    PGRel_Undecided = 6,
    PGRel_AInsideBTouching = 7,
    PGRel_BInsideATouching = 8
};

enum PGPositionExt : int32_t { PGPos_Inside = 0, PGPos_Outside = 1, PGPos_OnBoundary = 2 };

// Error codes of the polygon engine (16-bit values).
constexpr GSErrCode PGErr_BadParameters = 47780;
constexpr GSErrCode PGErr_Degenerate = 47781;  // the polygon vanishes when made regular
constexpr GSErrCode PGErr_BadIndex = 47782;    // contour or edge index out of range

// Appends nothing when the polygon is already regular (outer contour counterclockwise,
// holes clockwise inside it, no zero-length edges, no self-intersection); otherwise its
// regular pieces (even-odd fill).
GSErrCode PGPolyMakeRegularExt(const PGPOLYEXT* poly, const PGRESPOLYEXT* res, void* abortIf);
GSErrCode PGPolyUnionExt(const PGPOLYEXT* a, const PGPOLYEXT* b, const PGRESPOLYEXT* res, PGRelPolyPosExt* rel);
GSErrCode PGPolyIntersectionExt(const PGPOLYEXT* a, const PGPOLYEXT* b, const PGRESPOLYEXT* res,
                                PGRelPolyPosExt* rel);
// Whether differences of axis-parallel rectangles in the common arrangements (an opening
// inside a wall, a door at its edge) are worked out directly rather than through the general
// clipping (on by default; the results are the same). For tests that compare the two.
void PGPolySetRectDirect(bool on);
GSErrCode PGPolyDifferenceExt(const PGPOLYEXT* a, const PGPOLYEXT* b, const PGRESPOLYEXT* res, PGRelPolyPosExt* rel,
                              void* abortIf);
// Moves contour number contour (1 the outer one) by distance; positive grows the polygon.
GSErrCode PGPolyResizeContourExt(const PGPOLYEXT* poly, int32_t contour, double distance, const PGRESPOLYEXT* res);
// Moves edge number edge outwards by distance, its neighbours following along their own
// lines. Edges are numbered by the point they begin at, the way the host numbers polygon
// points: from 1 in vertex order, each contour's first point counted again after its last
// (so the first edge of the second contour of an n-point outer contour is n + 2); the
// number of such a repeated point begins no edge (PGErr_BadIndex).
GSErrCode PGPolyOffsetEdgeExt(const PGPOLYEXT* poly, int32_t edge, double distance, const PGRESPOLYEXT* res);
// Signed area (positive for a counterclockwise outer contour, holes subtracted), arcs exact.
// second receives 0.
GSErrCode PGPolyAreaExt(const PGPOLYEXT* poly, double* area, double* second);
PGPositionExt PGCoordInPolyExt(const PGPOLYEXT* poly, const Coord* c, bool outerOnly);
