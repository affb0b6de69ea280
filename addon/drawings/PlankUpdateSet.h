#pragma once
// Pieces whose element drawings must follow a change, collected while an element is open
// and committed when it closes.
//
// Element drawings are not available yet: a set stays empty, so committing it or removing
// GUIDs from it does nothing; registering a piece raises std::runtime_error naming the set.

#include <set>

#include "ApiTypes.h"

class IWoxPlankHandler;

class CWoxPlankUpdateSet {
public:
    // The piece's drawings are to be brought up to date at the commit.
    void Register(IWoxPlankHandler* piece);
    // Brings the drawings of the registered pieces up to date and empties the set.
    void Commit();
    // Forgets the pieces of these GUIDs.
    void RemoveGuids(const std::set<API_Guid>& guids);
    void Clear() { pieces_.clear(); }
    bool IsEmpty() const { return pieces_.empty(); }

private:
    std::set<API_Guid> pieces_;
};
