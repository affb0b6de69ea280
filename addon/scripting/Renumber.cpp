#include "scripting/Renumber.h"

#include <stdexcept>

void RenumberPlanks(DG::Item*) { throw std::runtime_error("RenumberPlanks: not available yet"); }
