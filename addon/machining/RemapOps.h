#pragma once
// Stored joint operations after a command: copies the host made receive the operations of
// their sources, re-pointed to the copies, and every operation of every changed piece is
// applied again.

#include <set>

#include "ApiTypes.h"

class CWoxCopiedElemMap;

// changedPieces: element GUIDs; copies: the copies the commit met, or null. Copies whose
// sources hold no operations get the marks of a copy that took its source's operations.
// Applying operations again is not built yet: when that would change anything (a changed
// piece holds an operation that follows changes or whose main operation cannot be found, a
// changed piece with operations is to be deleted, a copy's source holds operations) this
// raises std::runtime_error naming itself; otherwise every operation stays as it is.
void RemapAndReapplyOps(const std::set<API_Guid>& changedPieces, CWoxCopiedElemMap* copies);
