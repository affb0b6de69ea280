/*
 * Answers false for null, read-only and unlinked pieces, and throws for a writable piece that
 * holds a kRefUpdated reference.
 */
#include "drawings/PlankProjection.h"

#include <stdexcept>

#include "pieces/PlankHandler.h"

bool UpdatePlankProjection(IWoxPlankHandler* piece, std::set<API_Guid>*)
{
    if (piece == nullptr || (piece->KindFlags() & kElemKindReadOnly) != 0)
        return false;
    if (piece->GetElemRefs().FindByKind(kRefUpdated) == nullptr)
        return false;
    throw std::runtime_error("UpdatePlankProjection: the drawing items of a projection link cannot be followed");
}
