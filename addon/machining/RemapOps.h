#pragma once
// Stored joint operations after a command: copies the host made receive the operations of
// their sources, re-pointed to the copies, and every operation of every changed piece is
// applied again, from the last to the first.

#include <set>

#include "ApiTypes.h"

class CWoxCopiedElemMap;

// changedPieces: element GUIDs; copies: the copies the commit met, or null. Runs inside the
// root operation environment, before its pieces are saved. Pieces that join the environment
// while the operations are applied, and would be written, have their operations applied too.
void RemapAndReapplyOps(const std::set<API_Guid>& changedPieces, CWoxCopiedElemMap* copies);
