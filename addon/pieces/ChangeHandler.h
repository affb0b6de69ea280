#pragma once
// The change tracker: it records the watched elements that change, with a snapshot of their
// state before the change, so that projections, copies and covers can follow. No element is
// watched yet, so there is nothing to record, nothing to apply and nothing to find; only the
// pause value is kept, because environments save and restore it.

#include <cstdint>

#include "ApiTypes.h"

struct API_ElementMemo;
class CWoxCopiedElemMap;
class CWoxElemBase;
class CWoxOpEnv;

class CWoxChangeHandler {
public:
    // Before a save overwrites a changed element.
    void AddOwnChange(CWoxElemBase* wrapper);
    // After a save made an element; the source is the element it was copied from, if any.
    void AddOwnNew(CWoxElemBase* wrapper, const API_Guid& source);
    // An element the add-on deletes.
    void AddDeleted(const API_Guid& guid);
    // Brings projections, copies and covers up to date with what was recorded; the copies
    // it meets go into the map, when one is given.
    void Apply(CWoxOpEnv* env, CWoxCopiedElemMap* copies);
    // The snapshot memo recorded for the element, or null.
    const API_ElementMemo* FindElem(const API_Guid& guid) const;
    // Frees every snapshot.
    void Clear();

    // While not 0 nothing is recorded.
    int32_t& Pause() { return pause_; }

private:
    int32_t pause_ = 0;
};
