#include "machining/CutPlankEnd.h"

#include <stdexcept>

bool CutPlankEndByPlane(IWoxPlankHandler*, int32_t, bool, double, const PlaneEq&, int32_t, int32_t, bool, double*)
{
    // Cutting moves the plank's end and fits it to its endings, which needs the piece
    // handler and the machining list; neither exists yet, so nothing can be cut.
    throw std::runtime_error("CutPlankEndByPlane: cutting a plank end is not available yet");
}
