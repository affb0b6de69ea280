#include "pieces/handlers/PlankHandlerPlank.h"

#include <stdexcept>

// These change the plank's body along with its parameters, which needs the plank model.
bool CWoxPlankHandlerPlank::SetWidth(double, double)
{
    throw std::runtime_error("CWoxPlankHandlerPlank::SetWidth: plank pieces are not available");
}

bool CWoxPlankHandlerPlank::SetHeight(double, double)
{
    throw std::runtime_error("CWoxPlankHandlerPlank::SetHeight: plank pieces are not available");
}

void CWoxPlankHandlerPlank::SetMatFixLen(double)
{
    throw std::runtime_error("CWoxPlankHandlerPlank::SetMatFixLen: plank pieces are not available");
}
