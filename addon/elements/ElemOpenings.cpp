#include "elements/ElemOpenings.h"

#include <stdexcept>

// The openings of a layer come from the walls it was made from, which element layers do not
// know yet.
void CollectElemOpenings(const CWoxElemOutline&, CWoxElem&, const PolyShape&, int32_t, std::vector<ElemEdgeRecord>&)
{
    throw std::runtime_error("CollectElemOpenings: wall and floor elements are not available");
}
