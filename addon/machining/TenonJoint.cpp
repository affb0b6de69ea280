#include "machining/TenonJoint.h"

#include <stdexcept>

#include "pieces/body/PlankBody.h"

int32_t MortiseFace(const CWoxJoinToOpRecord& record, const CWoxPlankBody& opBody, const PlaneEq& cutPlane)
{
    if (record.mortiseFace >= 1 && record.mortiseFace <= 6)
        return record.mortiseFace;
    for (int i = 0; i < 6; ++i)
        if (CompareTo(opBody.faces[i].plane, cutPlane, 0.001) != 0)
            return i + 1;
    if (record.hasEnds) {
        for (int slot = 0; slot < 2; ++slot)
            if (CompareTo(record.ends.slots[slot].plane, cutPlane, 0.001) != 0)
                return 5 + slot;
    }
    return 0;
}

bool MakeEndJoint(CWoxPlankBody&, int32_t, CWoxJoinToParams&, const PlaneEq&, std::vector<CWoxJoinToOpRecord>&,
                  int32_t, CWoxJoinToHitMap&, CWoxJoinToHit&)
{
    // Answering false would tell the run that the meeting needs no joint, and the target
    // would be left uncut where the user asked for a tenon.
    throw std::runtime_error("MakeEndJoint: tenon, dovetail, hidden shoe and balk wedge joints are not available yet");
}

int32_t ReapplyTenonOp(CWoxOpTenon&, IWoxPlankHandler*, bool)
{
    throw std::runtime_error("ReapplyTenonOp: tenon joints cannot be made again yet");
}
