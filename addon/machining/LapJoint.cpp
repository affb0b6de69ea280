#include "machining/LapJoint.h"

#include <stdexcept>

bool MakeLapJoint(IWoxPlankHandler*, IWoxPlankHandler*, const WoxLapSettings&, int32_t, int32_t, bool, bool)
{
    throw std::runtime_error("MakeLapJoint: lap joints are not available yet");
}
