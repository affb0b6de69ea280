#pragma once
// The copies a commit met: the masters whose copies changed, each copy's source, and each
// source's copies. The change tracker fills it; the commit re-points the copies' stored
// operations from it.

#include <map>
#include <set>

#include "ApiTypes.h"

class CWoxCopiedElemMap {
public:
    std::set<API_Guid> masters;
    // copy -> the element it was copied from
    std::map<API_Guid, API_Guid> sourceOf;
    // source -> its copies
    std::map<API_Guid, std::set<API_Guid>> copiesOf;

    // Notes a copy of the source.
    void AddCopy(const API_Guid& copy, const API_Guid& source)
    {
        sourceOf[copy] = source;
        copiesOf[source].insert(copy);
    }
};
