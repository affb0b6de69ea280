#pragma once
// Side cuts: a plank cut lengthwise by one or two planes, leaving a saw machining.

#include <cstdint>

#include "Geom3D.h"

class CWoxPlankBody;
class IWoxPlankHandler;

// The side-cut record, as a stored side-cut operation keeps it (160 bytes).
struct WoxSideCutRecord {
    int32_t kind;         // 1 above the plane, 2 below it, 3 by the faces of an operator piece
    int32_t zero4;
    double plane1[4];     // unit normal and offset, in world coordinates
    double plane2[4];     // all 0: none
    double gap;
    double oversize[4];   // top, bottom, left, right of an operator piece
    double oversizeEnds;
    uint8_t follow;
    uint8_t searchExpanding;
    uint8_t targetSurface;  // face 1..4 of the cut piece that gets the saw line; other values: found
    uint8_t sides;          // 0 just sawing, 1 a cutter for square edges
    uint8_t zero124[36];
};
static_assert(sizeof(WoxSideCutRecord) == 160, "the side-cut record is stored as 160 bytes");

// Cuts the piece lengthwise by the record's planes (one when the other is all 0), moved by
// the record's gap when the record names the face; true when a saw machining was made.
bool SideCutByPlanes(IWoxPlankHandler* piece, int32_t opId, const WoxSideCutRecord& record);
// Cuts the target lengthwise by the first face of the operator (grown by the record's
// oversizes) that runs along the target, faces the target's chosen face and crosses one of
// its long sides; the saw covers the stretch of the target inside the operator. True when a
// saw machining was made; false when the two do not overlap.
bool SideCutByOperator(const CWoxPlankBody& targetBody, IWoxPlankHandler* op, int32_t opId,
                       const WoxSideCutRecord& record);
