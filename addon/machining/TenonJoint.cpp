#include "machining/TenonJoint.h"

#include <stdexcept>

bool MakeEndJoint(CWoxPlankBody&, int32_t, CWoxJoinToParams&, const PlaneEq&, std::vector<CWoxJoinToOpRecord>&,
                  int32_t, CWoxJoinToHitMap&, CWoxJoinToHit&)
{
    // Answering false would tell the run that the meeting needs no joint, and the target
    // would be left uncut where the user asked for a tenon.
    throw std::runtime_error("MakeEndJoint: tenon, dovetail, hidden shoe and balk wedge joints are not available yet");
}
