#include "machining/SideCut.h"

#include <stdexcept>

bool SideCutByPlanes(IWoxPlankHandler*, int32_t, const WoxSideCutRecord&)
{
    // A cut plank needs its saw machining and its new side; saying false would report an
    // outline edge as not cut when it should have been.
    throw std::runtime_error("SideCutByPlanes: cutting a plank lengthwise by planes is not available yet");
}
