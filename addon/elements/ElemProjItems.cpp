#include "elements/ElemParent.h"

// Element drawings are not made yet, so no piece of an element has a projection drawing to
// report: no records is the true answer until they are.
bool CWoxElemParent::CollectProjItems(std::vector<CWoxElemProjItem>& /*records*/) { return false; }
