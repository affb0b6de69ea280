#include "machining/GrooveJoint.h"

#include <stdexcept>

bool GrooveOne(const CWoxPlankBody&, IWoxPlankHandler*, uint32_t, CWoxGroRun&, const PlankBodyOffsets&, CWoxPlankList&,
               IWoxPlankHandler*, int32_t)
{
    // A notch must be cut or reported as failed; the groove joint is what makes it.
    throw std::runtime_error("GrooveOne: groove joints are not available yet");
}
