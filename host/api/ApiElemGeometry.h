#pragma once
// Geometry parts of element records and memos: plane coordinates, the line and arc
// records, the polygon counts and the polygon handles of an element memo.

#include <cstdint>

#include "ApiMemo.h"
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


// Database selector: the 3D bounds of an element. par1: const API_Guid*, par2: API_Box3D*.
constexpr uint32_t APIDb_CalcBoundsID = WoxFourCC("CABO");
