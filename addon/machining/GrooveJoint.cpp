#include "machining/GrooveJoint.h"

#include <stdexcept>

bool GrooveOne(const CWoxPlankBody&, IWoxPlankHandler*, uint32_t, CWoxGroRun&, const PlankBodyOffsets&, CWoxPlankList&,
               IWoxPlankHandler*, int32_t)
{
    // A notch must be cut or reported as failed; the groove joint is what makes it.
    throw std::runtime_error("GrooveOne: groove joints are not available yet");
}

void MakeGrooveJoint(CWoxPlankList&, CWoxGroRun&, const PlankBodyOffsets&, const PlankBodyOffsets&)
{
    throw std::runtime_error("MakeGrooveJoint: groove joints are not available yet");
}

void RunGrooveRule(const XmlNode&, CWoxPlankList&)
{
    throw std::runtime_error("RunGrooveRule: groove joints are not available yet");
}

int32_t ReapplyGrooveOp(CWoxOpGro&, IWoxPlankHandler*, bool)
{
    // Keeping or dropping the operation would both be guesses about a groove nobody made.
    throw std::runtime_error("ReapplyGrooveOp: groove joints are not available yet");
}
