#pragma once
// Projection drawings of pieces: keeping a piece's projection links up to date.

#include <set>

#include "ApiTypes.h"

class IWoxPlankHandler;

// Brings the projection links of the piece up to date (its link 1001 and the drawing items
// linked to it), adding the elements to update or delete to the set when one is given.
// Nothing for a read-only wrapper or a piece without a 1001 link; for any other piece the
// links cannot be followed, and std::runtime_error names the operation.
bool UpdatePlankProjection(IWoxPlankHandler* piece, std::set<API_Guid>* guids);
