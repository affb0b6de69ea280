/*
 * Moves the page's names between fixed char fields and strings. Reading stops at the terminator or
 * the field's end; writing clears the field first and copies at most one byte less than its size,
 * so a 40-byte listing name keeps 31 bytes. The setters change only the record in memory, and
 * storing it is left to the caller.
 */
#include "drawings/pages/ListingRecord.h"

#include <algorithm>
#include <cstring>

#include "shell/WoxSettings.h"

static_assert(offsetof(ListingToolSettings, listing) == 8 && offsetof(ListingToolSettings, cncWriter) == 40,
              "TBLI layout");

ListingToolSettings ListingToolSettings::FromBytes(const void* data, size_t size)
{
    ListingToolSettings s;
    if (data != nullptr)
        std::memcpy(static_cast<void*>(&s), data, std::min(size, sizeof s));
    return s;
}

std::string ListingToolSettings::Bounded(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void ListingToolSettings::Put(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string GetCncScriptName(const CWoxPrefsRecord& prefs)
{
    return ListingToolSettings::Bounded(prefs.cncScript, sizeof prefs.cncScript);
}

void SetCncScriptName(CWoxPrefsRecord& prefs, const std::string& name)
{
    ListingToolSettings::Put(prefs.cncScript, sizeof prefs.cncScript, name);
}
