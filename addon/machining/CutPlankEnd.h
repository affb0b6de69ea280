#pragma once
// Ending a plank at a plane: every joint, cut, tool and script that ends a plank goes
// through here.

#include <cstdint>

#include "Geom3D.h"

class IWoxPlankHandler;

// Cuts the plank's begin or end by the plane (unit normal), the gap short of it. The kind
// says whether the nominal end moves and whether an angled ending is added; the flags 0x100
// (clear the end first) and 0x200 (keep the end) act as the kinds do; sizeCheck marks a
// plank left too small for deletion. The distance the end moved goes to moved when given.
// False when the plane runs parallel to the plank's centre line.
bool CutPlankEndByPlane(IWoxPlankHandler* plank, int32_t opId, bool atBegin, double gap, const PlaneEq& plane,
                        int32_t kind, int32_t flags, bool sizeCheck, double* moved);
