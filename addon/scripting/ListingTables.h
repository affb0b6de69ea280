#pragma once
// The tables a listing script leaves in its state, read without the rest of the run: the
// definitions of gtblListings and the error lines of gTblCncErr. Both are outside data (the
// user's scripts), so every value is taken only when it has the kind asked for.

#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "ApiTypes.h"

// One listing definition as a script declares it.
struct CWoxListingDef {
    std::string strName;
    std::string strUIClass;
    std::string strFilterFunc;
    std::string strOnInitFunc;
    std::string strOnSaveListFunc;
    int32_t nSorting = 0;  // 0 by id, 1 group then id then length, 2 group then length then id
    int32_t nAllowSameId = 0;
    int32_t nCollectElem = 0;
};

// Appends the definitions of the global gtblListings when it is a table, in Lua's table
// order; the first value that is no table ends the reading. std::runtime_error
// "tgblListings.%s missing" for a definition without strName, strOnInitFunc,
// strOnSaveListFunc or nSorting. The stack is left as it was.
void ReadListingDefs(lua_State* L, std::vector<CWoxListingDef>& defs);

// The lines of the global gTblCncErr when it is a table (the first value that is no table
// ends it): per entry logid, a tab and "%.0f mm" of pos times 1000, a tab and text, each when
// present, then a line feed; guids gets the GUID of each entry whose guid text is one (not
// the null GUID). The stack is left as it was.
void ReadCncErrors(lua_State* L, std::string& text, std::vector<API_Guid>& guids);
