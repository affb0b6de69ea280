#pragma once
// Ending a plank at a plane: every joint, cut, tool and script that ends a plank goes
// through here.

#include <cstdint>
#include <vector>

#include "Geom3D.h"

class IWoxPlankHandler;

// Cuts the plank's begin or end by the plane (unit normal), the gap short of it. The kind
// says whether the nominal end moves and whether an angled ending is added; the flags 0x100
// (clear the end first) and 0x200 (keep the end) act as the kinds do; sizeCheck marks a
// plank left too small for deletion. The distance the end moved goes to moved when given.
// False when the plane runs parallel to the plank's centre line.
bool CutPlankEndByPlane(IWoxPlankHandler* plank, int32_t opId, bool atBegin, double gap, const PlaneEq& plane,
                        int32_t kind, int32_t flags, bool sizeCheck, double* moved);

class CWoxPlankBody;
struct CWoxJoinToOpRecord;
struct CWoxJoinToParams;

// The cut of a join onto operators: unless noadjust, the target's end cut by the plane (with
// deletefirst a second cut of the same end in the run only adds an angled ending); cutCount
// counts the cuts that changed the plank. With domark 1 every operator is marked where the
// plane meets it.
void CutPlankEndForJoinTo(const CWoxPlankBody& body, CWoxJoinToParams& params,
                          const std::vector<CWoxJoinToOpRecord>& ops, IWoxPlankHandler* target, bool atBegin,
                          double gap, const PlaneEq& plane, int32_t kind, int32_t flags);

// Markings on the plank that receives them where the meeting plank's long faces cross its
// face lying in the plane: the two edge lines, or their middle line with marklines, with the
// marking text; markCount counts each plank marked. Nothing when no face of the receiving
// plank lies in the plane or the meeting plank's faces cross it nowhere.
void MarkPlankMeeting(const CWoxPlankBody& meeting, CWoxJoinToParams& params, const PlaneEq& plane,
                      IWoxPlankHandler* receiver);
