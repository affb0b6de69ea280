/*
 * Reads the attributes of a settings node over the values a record already holds, so that an
 * attribute the node lacks leaves its field as it was.
 */
#include "elements/ElemPlankMisc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/TextUtils.h"
#include "shell/XmlAccess.h"

namespace {

// The attribute's text when the node has it (an empty text counts as given), else null.
const char* GivenAttr(const XmlNode& node, const char* name)
{
    if (node.IsEmpty())
        return nullptr;
    for (pugi::xml_attribute a = node.Raw().first_attribute(); a; a = a.next_attribute())
        if (StrCmpNoCase(a.name(), name) == 0)
            return a.value();
    return nullptr;
}

}  // namespace

bool ReadElemPlankMisc(const XmlNode& misc, ElemPlankMisc& record, std::string* unknownSort)
{
    // atof answers 0 for a text that does not begin with a number, so an attribute given as empty
    // sets 0 and does not keep the default.
    if (const char* v = GivenAttr(misc, "minlen"))
        record.minlen = std::atof(v);
    if (const char* v = GivenAttr(misc, "mindist"))
        record.mindist = std::atof(v);
    if (const char* v = GivenAttr(misc, "idstr"))
        std::snprintf(record.idstr, sizeof record.idstr, "%s", v);
    if (const char* v = GivenAttr(misc, "boardidstr"))
        std::snprintf(record.boardidstr, sizeof record.boardidstr, "%s", v);
    // Read last: the other fields are already stored when an unknown sort makes the function
    // answer false, so false does not mean an unchanged record.
    const char* sort = GivenAttr(misc, "sort");
    if (sort == nullptr)
        return true;
    if (std::strcmp(sort, "yx") == 0) {
        record.sort = ElemPlankMisc::kSortYx;
    } else if (std::strcmp(sort, "xy") == 0) {
        record.sort = ElemPlankMisc::kSortXy;
    } else if (std::strcmp(sort, "globxyz") == 0) {
        record.sort = ElemPlankMisc::kSortGlobXyz;
    } else {
        if (unknownSort != nullptr)
            *unknownSort = sort;
        return false;
    }
    return true;
}
