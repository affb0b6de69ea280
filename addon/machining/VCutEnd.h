#pragma once
// The geometry of a V-cut ending (114 at the begin, 214 at the end): two planes meeting in a
// ridge. The parameters describe the ending as if it sat at the begin of the piece turned
// so that the ridge face is its bottom; an ending of the end is seen from that end (the
// piece reversed), so one construction serves both ends.

#include "geometry/BottomLine3D.h"
#include "geometry/Vector3D.h"
#include "machining/JoinTo.h"
#include "pieces/body/PlankBody.h"

class CWoxMcBase;

struct VCutEndGeometry {
    CWoxBottomLine3D turned;  // the piece seen from the ending's end, ridge face at the bottom
    CWoxPlankBody body;       // its faces
    Vector3D ridgePoint;      // Q, on the turned bottom face
    PlaneEq first{0, 0, 0, 0};   // par6, par7
    PlaneEq second{0, 0, 0, 0};  // par4, par5
};

// The ridge face 1..4 of the ending, 0 counting as 1; 0 when par1 names no long face.
int32_t VCutRidgeSide(const CWoxMcBase& ending);

// The turned piece, the ridge point and the two planes of the ending on the body; false when
// par1 names no long face.
bool CalcVCutEndGeometry(const CWoxMcBase& ending, const CWoxPlankBody& body, VCutEndGeometry& out);

// A V-cut ending on the target's end where it runs into the corner of the two operator
// faces of its hit map (exactly two hits, the given one the first): the V's planes are the
// operators' faces (far ones with toend at the end or without it at the begin) pulled back
// by the gap, and the end is first cut square where the V reaches out (unless endshape 1
// and the V reaches beyond the end). True when the ending was added.
bool CreateVCutEnding(const CWoxPlankBody& body, CWoxJoinToParams& params, const CWoxJoinToHitMap& hits,
                      const CWoxJoinToHit& entry, bool atBegin, double gap);
