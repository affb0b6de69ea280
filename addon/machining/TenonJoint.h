#pragma once
// Tenon-type joints where a target plank end meets operator planks: mortise and tenon,
// dovetail, hidden shoe and balk wedge.

#include <cstdint>
#include <vector>

#include "Geom3D.h"
#include "machining/JoinTo.h"

class CWoxPlankBody;

// Makes the joint of the target's end (side 0) or begin (side 1) at the cut plane into the
// operators of the hit; the joint number goes to par15 of every machining made (0: none, or
// the next number of the target's operations when the settings number their joints). True
// when a joint was made.
bool MakeEndJoint(CWoxPlankBody& target, int32_t side, CWoxJoinToParams& params, const PlaneEq& cutPlane,
                  std::vector<CWoxJoinToOpRecord>& ops, int32_t jointNumber, CWoxJoinToHitMap& hits,
                  CWoxJoinToHit& hit);
