#pragma once
// The plank numbering and sorting settings of the elements document ("elem/settings/plank/
// misc"), read at most once per command into the root operation environment's element data.

#include <cstdint>

struct ElemPlankMisc {
    enum Sort : int32_t { kSortGlobXyz = 0, kSortXy = 1, kSortYx = 2 };

    uint8_t loaded = 0;       // read in this environment
    double minlen = 0.1;      // shortest plank kept, metres
    double mindist = 0.0;     // smallest distance between planks, metres
    char idstr[32] = "%s-001";      // id template of an element's planks ("%s": the element id)
    char boardidstr[32] = "%s#01";  // id template of an element's boards
    int32_t sort = kSortYx;
};

// Fills the record from the elements document unless it is loaded already.
void LoadElemPlankMisc(ElemPlankMisc& record);

// The record of the current command: the root operation environment's, loaded on first use.
// Needs an environment (vx::CAcadException from CWoxSettings::GetOpEnvX without one).
const ElemPlankMisc& GetEnvElemPlankMisc();
