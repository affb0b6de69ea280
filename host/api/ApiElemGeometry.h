#pragma once
// Geometry parts of element records and memos: plane coordinates, the line and arc
// records, the polygon counts and the polygon handles of an element memo.

#include <cstdint>

#include "ApiTypes.h"

struct API_Box3D {
    double xMin, yMin, zMin;
    double xMax, yMax, zMax;
};

// Line element (API_LineID).
struct API_LineType {
    API_Elem_Head head;
    API_Coord begC;
    API_Coord endC;
    int16_t pen;
    int16_t ltypeInd;
};

// Arc element (API_ArcID): counterclockwise from begAng to endAng.
struct API_ArcType {
    API_Elem_Head head;
    API_Coord origC;
    double r;
    double mainAxisDir;
    double ratio;
    double begAng;
    double endAng;
    bool whole;
    bool reflected;
    int16_t pen;
    int16_t ltypeInd;
};

// Counts of a memo polygon.
struct API_Polygon {
    int32_t nCoords;
    int32_t nSubPolys;
    int32_t nArcs;
};

// One arc edge of a memo polygon: coordinate indices and the signed angle (positive
// counterclockwise).
struct API_PolyArc {
    int32_t begIndex;
    int32_t endIndex;
    double arcAngle;
};

// The polygon handles of an element memo. Each is a host handle:
//   coords     (nCoords + 1) API_Coord, 1-based, each contour closed by repeating its first
//   pends      (nSubPolys + 1) int32_t, entry k the closing coordinate of contour k
//   parcs      nArcs API_PolyArc
//   vertexIDs  (nCoords + 1) uint32_t, entry 0 the highest id
// Released through the host (BMKillHandle for each, or the host's memo disposal).
// Walls also list their windows and doors (host memory, BMAllocatePtr; counts beside).
struct API_ElementMemo {
    GSHandle coords;
    GSHandle pends;
    GSHandle parcs;
    GSHandle vertexIDs;
    API_Guid* wallWindows;
    int32_t nWallWindows;
    int32_t filler1;
    API_Guid* wallDoors;
    int32_t nWallDoors;
    int32_t filler2;
};

// Memo parts (the mask of ACAPI_Element_GetMemo).
constexpr uint64_t APIMemoMask_Polygon = 0x0000000001ull;
constexpr uint64_t APIMemoMask_WallWindows = 0x0000001000ull;
constexpr uint64_t APIMemoMask_WallDoors = 0x0000002000ull;

// Database selector: the 3D bounds of an element. par1: const API_Guid*, par2: API_Box3D*.
constexpr uint32_t APIDb_CalcBoundsID = WoxFourCC("CABO");
