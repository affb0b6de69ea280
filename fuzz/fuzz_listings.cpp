// What the listings read from outside: the listings page's record "TBLI" and the preference
// record's CNC script name as the configuration file brings them, and the tables a listing
// script leaves (gtblListings, gTblCncErr). The first byte chooses: 0 the records (the rest
// is the stored bytes), 1 gtblListings and 2 gTblCncErr built from the rest of the bytes as
// nested Lua tables (keys an index, a known key name or a short text; values numbers,
// texts, numeric texts, booleans and tables three deep).
//
// Whatever the bytes: names end within their fields and, written again, read back as they
// were read (cut to the field); the table readers leave the Lua stack as they found it,
// throw only the missing-key error with a key the definitions require, and every GUID an
// error table hands on is one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>

#include "drawings/pages/ListingRecord.h"
#include "scripting/ListingTables.h"
#include "shell/WoxSettings.h"

namespace {

#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_listings: the property at line %d does not hold\n", line);
        std::abort();
    }
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool More() const { return p_ < end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    std::string Text(size_t n)
    {
        n = std::min(n, size_t(end_ - p_));
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    double Number()
    {
        double v = 0.0;
        const std::string b = Text(sizeof v);
        std::memcpy(&v, b.data(), b.size());
        return v;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

const char* const kKeys[] = {"strName", "strUIClass", "strOnInitFunc", "strOnSaveListFunc", "strFilterFunc",
                             "nSorting", "nAllowSameId", "nCollectElem", "guid", "logid", "pos", "text"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

void PushKey(lua_State* L, Reader& r)
{
    switch (r.Byte() % 3) {
    case 0: lua_pushinteger(L, 1 + r.Byte() % 8); break;
    case 1: lua_pushstring(L, kKeys[r.Byte() % kKeyCount]); break;
    default: {
        const std::string s = r.Text(r.Byte() % 8);
        lua_pushlstring(L, s.data(), s.size());
    }
    }
}

void PushValue(lua_State* L, Reader& r, int depth)
{
    switch (r.Byte() % 6) {
    case 0: lua_pushnumber(L, r.Number()); break;
    case 1: {
        const std::string s = r.Text(r.Byte() % 64);
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case 2: {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%d", int(r.Byte()) - 100);
        lua_pushstring(L, digits);
        break;
    }
    case 3: lua_pushboolean(L, r.Byte() & 1); break;
    case 4: lua_pushstring(L, "0D2D7A5E-1C3B-4F6A-9E8D-7C6B5A493827"); break;
    default:
        lua_newtable(L);
        if (depth < 3)
            for (int n = r.Byte() % 8; n > 0 && r.More(); --n) {
                PushKey(L, r);
                PushValue(L, r, depth + 1);
                lua_settable(L, -3);
            }
    }
}

void Records(const uint8_t* data, size_t size)
{
    const ListingToolSettings s = ListingToolSettings::FromBytes(data, size);
    const std::string listing = s.Listing(), writer = s.CncWriter();
    Check(listing.size() <= 32 && writer.size() <= 32);
    Check(listing.find('\0') == std::string::npos && writer.find('\0') == std::string::npos);
    ListingToolSettings again;
    again.SetListing(listing);
    again.SetCncWriter(writer);
    Check(again.Listing() == listing.substr(0, 31) && again.CncWriter() == writer.substr(0, 31));
    Check(again.listing[31] == '\0' && again.cncWriter[31] == '\0');

    CWoxPrefsRecord prefs;
    std::memset(&prefs, 0, sizeof prefs);
    std::memcpy(&prefs, data, std::min(size, sizeof prefs));
    const int32_t scale = prefs.printScale;
    const std::string name = GetCncScriptName(prefs);
    Check(name.size() <= 64);
    SetCncScriptName(prefs, name);
    Check(GetCncScriptName(prefs) == name.substr(0, 63));
    Check(prefs.printScale == scale);
}

void Tables(uint8_t which, const uint8_t* data, size_t size)
{
    lua_State* L = luaL_newstate();
    Check(L != nullptr);
    Reader r(data, size);
    PushValue(L, r, 0);
    lua_setglobal(L, which == 1 ? "gtblListings" : "gTblCncErr");
    lua_pushinteger(L, 7);  // something the readers must leave where it is
    const int top = lua_gettop(L);
    if (which == 1) {
        std::vector<CWoxListingDef> defs;
        try {
            ReadListingDefs(L, defs);
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            Check(what == "tgblListings.strName missing" || what == "tgblListings.strOnInitFunc missing" ||
                  what == "tgblListings.strOnSaveListFunc missing" || what == "tgblListings.nSorting missing");
        }
    } else {
        std::string text;
        std::vector<API_Guid> guids;
        ReadCncErrors(L, text, guids);
        Check(text.empty() || text.back() == '\n');
        for (const API_Guid& g : guids)
            Check(!(g == APINULLGuid));
    }
    Check(lua_gettop(L) == top && lua_tointeger(L, -1) == 7);
    lua_close(L);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t which = data[0] % 3;
    if (which == 0)
        Records(data + 1, size - 1);
    else
        Tables(which, data + 1, size - 1);
    return 0;
}
