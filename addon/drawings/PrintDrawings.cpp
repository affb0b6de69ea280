/*
 * Refuses to print: the call throws whichever scope is asked for.
 */
#include "drawings/PrintDrawings.h"

#include <stdexcept>

int32_t PrintElementDrawings(bool)
{
    throw std::runtime_error("PrintElementDrawings: printing and layouts of drawings are not available yet");
}
