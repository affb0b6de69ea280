#pragma once
// The change tracker: it records the watched elements that change, with a snapshot of their
// state before the change, so that projections, copies and covers can follow. No element is
// watched, so the add-on's own saves have nothing to record.

#include "ApiTypes.h"

class CWoxElemBase;

class CWoxChangeHandler {
public:
    // Before a save overwrites a changed element.
    void AddOwnChange(CWoxElemBase* wrapper);
    // After a save made an element; the source is the element it was copied from, if any.
    void AddOwnNew(CWoxElemBase* wrapper, const API_Guid& source);
};
