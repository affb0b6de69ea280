/*
 * Register throws before it inserts anything, so pieces_ gains no GUID here for Commit or
 * RemoveGuids to drop.
 */
#include "drawings/PlankUpdateSet.h"

#include <stdexcept>

void CWoxPlankUpdateSet::Register(IWoxPlankHandler*)
{
    throw std::runtime_error("CWoxPlankUpdateSet::Register: element drawings are not available");
}

void CWoxPlankUpdateSet::Commit() { pieces_.clear(); }

void CWoxPlankUpdateSet::RemoveGuids(const std::set<API_Guid>& guids)
{
    for (const API_Guid& g : guids)
        pieces_.erase(g);
}
