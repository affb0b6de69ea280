#pragma once
// Plank ends and their ending machinings: how deep the endings cut behind the nominal ends,
// fitting a nominal end to the outline its endings leave, and how far that outline reaches.
//
// The outline of one end is made of pieces: where an ending's plane crosses a face of the
// body, and where two endings' planes meet inside it, each piece clipped by the other
// endings' planes (an ending keeps its negative side).

#include <cstdint>
#include <vector>

#include "Geom3D.h"
#include "geometry/BottomLine3D.h"
#include "geometry/SmallList.h"
#include "geometry/Vector3D.h"

class CWoxMcList;
class CWoxPlankBody;

// Extra section points a caller wants depths at, and the room the tenons of tenon endings
// leave to the end faces.
struct PlankEndProbe {
    struct Point {
        double y = 0.0;  // along the width direction, from the bottom line
        double z = 0.0;  // along the height direction
        double begDepth = 0.0;
        double endDepth = 0.0;
    };
    std::vector<Point> points;
    bool withTenons = false;
    double begClearance = 2e10;
    double endClearance = 2e10;

    // Every depth 0 and both clearances 2e10.
    void Reset();
};

// How deep the endings cut behind the nominal begin and end, at the six section points
// (centre, bottom left, bottom right, top right, top left, bottom centre) and at the
// probe's points; never below 0. With a probe whose withTenons is set, the tenon endings'
// shoulder planes count, and the clearances are how far their tips stay inside the end
// faces (0 when a tip reaches past).
void CalcPlankEndPlanes(CWoxMcList& list, const CWoxPlankBody& body, double begDepth[6], double endDepth[6],
                        PlankEndProbe* probe);

// An ending plane taking part in an end's outline: mcIndex -1 for the piece's own end face.
struct EndPlaneEntry {
    PlaneEq plane{0, 0, 0, 0};
    long mcIndex = -1;
    int32_t pieceCount = 0;
};

// One piece of an end's outline, from a to b; second is -1 for a piece on a face of the
// body.
struct OutlinePiece {
    Vector3D a;
    Vector3D b;
    Vector3D dir;
    int32_t first = -1;
    int32_t second = -1;
};

// The outline of an end last worked out from a piece's plain body, with all it is made of:
// the body's bottom line (its faces follow from it), the geometry tolerance and the entries'
// planes, in order. Fitting the same end again with all of them the same gets the same
// outline.
// Kept in one block for the usual end of one or two endings.
struct KeptEndOutline {
    CWoxBottomLine3D line;
    double eps = 0.0;
    SmallList<EndPlaneEntry, 2> entries;  // their planes and piece counts
    SmallList<OutlinePiece, 6> pieces;
};

// The piece of outline the two planes have in common inside the body; false when they are
// nearly parallel or the body clips it away.
bool PlanesOutlinePiece(const PlaneEq& planeA, const PlaneEq& planeB, const CWoxPlankBody& body, OutlinePiece& out);
