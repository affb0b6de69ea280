// Scenario functions for the project's info: its autotexts.

#include <lua.hpp>

#include <string>

#include "HostApp.h"
#include "Scenario.h"

namespace {

// Scenario texts are UTF-8; the host keeps autotexts as UTF-16.
std::u16string Utf8ToU16(const std::string& s)
{
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        // The lead byte's top bits give the number of continuation bytes; 4 marks a byte that
        // cannot start a sequence, such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (extra == 0) {
            cp = c;
        } else if (extra <= 3 && i + extra < s.size()) {
            // The mask keeps the lead byte's payload bits: for E2 82 AC, extra is 2 and the mask
            // 0x0F, so cp goes 0x2, 0x82, 0x20AC.
            cp = c & (0x3F >> extra);
            bool ok = true;
            for (size_t k = 1; k <= extra; ++k) {
                auto n = static_cast<unsigned char>(s[i + k]);
                if ((n & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (n & 0x3F);
            }
            if (!ok) {
                // Only the lead byte is consumed as U+FFFD, so the byte that broke the sequence is
                // decoded afresh.
                cp = 0xFFFD;
                extra = 0;
            }
        } else {
            extra = 0;
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which gives the surrogates D83D and DE00.
            cp -= 0x10000;
            r += char16_t(0xD800 + (cp >> 10));
            r += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            r += char16_t(cp);
        }
    }
    return r;
}

// wox.set_autotext(key, value [, description]): adds the autotext or replaces its value.
int L_SetAutoText(lua_State* L)
{
    std::u16string key = Utf8ToU16(luaL_checkstring(L, 1));
    std::u16string value = Utf8ToU16(luaL_checkstring(L, 2));
    std::u16string description = Utf8ToU16(luaL_optstring(L, 3, ""));
    auto& list = hostapp::Application::Get().AutoTexts();
    for (auto& a : list)
        if (a.key == key) {
            a.value = value;
            // A call with two arguments keeps the old description; an explicit nil as the third
            // counts as given and empties it.
            if (lua_gettop(L) >= 3)
                a.description = description;
            return 0;
        }
    list.push_back({description, key, value});
    return 0;
}

// Static initialisation only queues the inner lambda; it runs when a Scenario is constructed,
// after the wox table exists.
const bool kProjectInfoScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        lua_getglobal(L, "wox");
        lua_pushcfunction(L, L_SetAutoText);
        lua_setfield(L, -2, "set_autotext");
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
