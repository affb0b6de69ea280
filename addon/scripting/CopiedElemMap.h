#pragma once
// The copies a commit met: the masters whose copies changed, each copied element's copies,
// and each copy's source. The change tracker fills it while it applies what the user did in
// the host; the commit then re-points the copies' stored operations from it. It lives on the
// stack of the step that applies the tracked changes.
//
// One element may be copied more than once in a command (pasted twice, or a group copied
// with its members): a copied element therefore keeps the set of its copies instead of one,
// so that a joint is re-pointed to "the copy" of its partner only where there is exactly one
// (which of several copies would be a guess), and each copy still finds its own source.

#include <cstddef>
#include <map>
#include <set>

#include "ApiTypes.h"

class CWoxCopiedElemMap {
public:
    std::set<API_Guid> masters;
    // an element that was copied -> its copies
    std::map<API_Guid, std::set<API_Guid>> copiesOf;
    // copy -> the element it was copied from
    std::map<API_Guid, API_Guid> sourceOf;

    // Notes a copy of the source.
    void AddCopy(const API_Guid& copy, const API_Guid& source)
    {
        sourceOf[copy] = source;
        copiesOf[source].insert(copy);
    }

    // The copy of an element that was copied; null when it has none or several. A look-up
    // changes nothing.
    const API_Guid* CopyOf(const API_Guid& source) const
    {
        const auto it = copiesOf.find(source);
        return it != copiesOf.end() && it->second.size() == 1 ? &*it->second.begin() : nullptr;
    }

    size_t CopyCount(const API_Guid& source) const
    {
        const auto it = copiesOf.find(source);
        return it != copiesOf.end() ? it->second.size() : 0;
    }
};
