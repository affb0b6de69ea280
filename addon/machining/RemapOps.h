#pragma once
// Stored joint operations after a command: copies the host made receive the operations of
// their sources, re-pointed to the copies, and every operation of every changed piece is
// applied again.

#include <set>

#include "ApiTypes.h"

class CWoxCopiedElemMap;

// changedPieces: element GUIDs; copies: the copies the commit met, or null. Stored
// operations cannot be read yet: a piece involved that has them raises std::runtime_error
// naming this function. Without them there is nothing to re-point or apply again, and a
// copy only gets the marks of a copy that took its source's operations.
void RemapAndReapplyOps(const std::set<API_Guid>& changedPieces, CWoxCopiedElemMap* copies);
