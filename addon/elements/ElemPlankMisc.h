#pragma once
// The plank numbering and sorting settings of the elements document ("elem/settings/plank/
// misc"), read at most once per command into the root operation environment's element data.

#include <cstdint>
#include <string>

class XmlNode;

struct ElemPlankMisc {
    enum Sort : int32_t { kSortGlobXyz = 0, kSortXy = 1, kSortYx = 2 };

    uint8_t loaded = 0;       // read in this environment
    double minlen = 0.1;      // shortest plank kept, metres
    double mindist = 0.0;     // smallest distance between planks, metres
    char idstr[32] = "%s-001";      // id template of an element's planks ("%s": the element id)
    char boardidstr[32] = "%s#01";  // id template of an element's boards
    int32_t sort = kSortYx;
};

// Fills the record from the elements document unless it is loaded already (and marks it
// loaded): the defaults, then the settings node's attributes. An unknown sort is logged.
void LoadElemPlankMisc(ElemPlankMisc& record);
// Reads the attributes of a settings node into the record (an empty node changes nothing):
// minlen and mindist as numbers, idstr and boardidstr cut to 31 characters, sort "yx", "xy"
// or "globxyz" written exactly so. Another sort keeps the record's and answers false with the
// text given in unknownSort (when asked).
bool ReadElemPlankMisc(const XmlNode& misc, ElemPlankMisc& record, std::string* unknownSort);

// The record of the current command: the root operation environment's, loaded on first use.
// Needs an environment (vx::CAcadException from CWoxSettings::GetOpEnvX without one).
const ElemPlankMisc& GetEnvElemPlankMisc();
