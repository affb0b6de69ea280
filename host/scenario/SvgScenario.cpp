// wox.write_svg: the plan and elevation windows written as SVG files (SvgExport.h).

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include "GSGuid.h"
#include "HostApp.h"
#include "Scenario.h"
#include "SvgExport.h"

namespace hostapp {

namespace {

// The pointer is read out of the state's registry, so the Lua functions here need no global of
// their own. The pop drops the stack slot and leaves the returned pointer usable. L_WriteSvg needs
// it for the output folder of a relative path.
Scenario* SvgScenarioOf(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "wox.scenario");
    auto* s = static_cast<Scenario*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return s;
}

// A number field of the options; `what` names it in the error.
double SvgNumberAt(lua_State* L, int table, int index, const char* what)
{
    // The type is tested with lua_type because lua_isnumber would also accept a text such as "3".
    // The value read is popped again, so callers find the stack as they left it.
    lua_rawgeti(L, table, index);
    if (lua_type(L, -1) != LUA_TNUMBER)
        luaL_error(L, "wox.write_svg: %s must be a number", what);
    const double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// Reads a point {x, y} held under a key of the line table. A missing key arrives as nil and fails
// the table test like any other wrong type.
API_Coord SvgPointField(lua_State* L, int table, const char* key)
{
    lua_getfield(L, table, key);
    const int at = lua_gettop(L);
    if (!lua_istable(L, at))
        luaL_error(L, "wox.write_svg: the line's '%s' must be a point {x, y}", key);
    // The text is kept in a local because both calls below borrow its characters for their error
    // message.
    const std::string what = std::string("the line's '") + key + "' point";
    API_Coord c{SvgNumberAt(L, at, 1, what.c_str()), SvgNumberAt(L, at, 2, what.c_str())};
    lua_pop(L, 1);
    return c;
}

// Every key of the options must be one of the view's.
void SvgCheckKeys(lua_State* L, int table, const std::set<std::string>& allowed, const std::string& view)
{
    // lua_next swaps the key on top for the next key and its value, so the value is popped and the
    // key stays for the following round. The table index must be absolute, since the pushed key
    // would shift a relative one.
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        lua_pop(L, 1);
        // lua_tostring is called on text keys alone: it would turn a number key into text in
        // place, and lua_next would then lose its position.
        const std::string key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(not a name)";
        if (allowed.count(key) == 0)
            luaL_error(L, "wox.write_svg: %s view takes no option '%s'", view == "plan" ? "a plan" : "an elevation",
                       key.c_str());
    }
}

// Works in three stages: check the options, build the picture in memory, then write it. A bad
// option or a failed drawing therefore ends the call before a file is opened. Returns the path
// written and a table of the GUIDs drawn.
int L_WriteSvg(lua_State* L)
{
    std::string path = luaL_checkstring(L, 1);
    // The test of the first character further down needs a path that has one.
    if (path.empty())
        return luaL_error(L, "wox.write_svg: the path is empty");
    if (!lua_istable(L, 2))
        return luaL_error(L, "wox.write_svg: the second argument must be a table of options {view = ...}");
    lua_getfield(L, 2, "view");
    const std::string view = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);

    SvgPicture picture;
    std::string failure;
    if (view == "plan") {
        // Unknown names are refused before values are read, so a misspelt option, or 'depth' given
        // to a plan, raises an error instead of being ignored.
        SvgCheckKeys(L, 2, {"view", "floor", "overhead"}, view);
        lua_getfield(L, 2, "overhead");
        if (!lua_isnil(L, -1) && !lua_isboolean(L, -1))
            return luaL_error(L, "wox.write_svg: 'overhead' must be true or false");
        // A missing 'overhead' is nil, which converts to false.
        const bool overhead = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        lua_getfield(L, 2, "floor");
        // The current story is the default when 'floor' is left out. A given value must equal its
        // own integer conversion: 2 passes, 1.5 does not.
        int16_t story = Application::View().CurrentStory();
        if (!lua_isnil(L, -1)) {
            if (lua_type(L, -1) != LUA_TNUMBER || lua_tonumber(L, -1) != double(lua_tointeger(L, -1)))
                return luaL_error(L, "wox.write_svg: 'floor' must be a story's index");
            story = int16_t(lua_tointeger(L, -1));
        }
        lua_pop(L, 1);
        // The message is copied out and raised as a Lua error after the handler has ended, so
        // neither the exception nor the Lua error crosses the other's frames.
        try {
            picture = PlanSvg(story, overhead);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    } else if (view == "elevation") {
        SvgCheckKeys(L, 2, {"view", "plane", "depth"}, view);
        SvgElevation request;
        lua_getfield(L, 2, "plane");
        const int plane = lua_gettop(L);
        if (lua_type(L, plane) == LUA_TSTRING) {
            if (!GS::StringToGuid(lua_tostring(L, plane), request.plane))
                return luaL_error(L, "wox.write_svg: 'plane' is not a GUID: %s", lua_tostring(L, plane));
        } else if (lua_istable(L, plane)) {
            request.from = SvgPointField(L, plane, "from");
            request.to = SvgPointField(L, plane, "to");
        } else {
            return luaL_error(L,
                              "wox.write_svg: an elevation needs 'plane': the GUID of an element layer or board, "
                              "or a line {from = {x, y}, to = {x, y}}");
        }
        lua_pop(L, 1);
        lua_getfield(L, 2, "depth");
        if (!lua_isnil(L, -1)) {
            if (!lua_istable(L, -1))
                return luaL_error(L, "wox.write_svg: 'depth' must be {near, far}");
            // The flag tells a given depth from a missing one, so the two ends count just when it
            // is set.
            request.hasDepth = true;
            request.depthNear = SvgNumberAt(L, lua_gettop(L), 1, "the depth's near end");
            request.depthFar = SvgNumberAt(L, lua_gettop(L), 2, "the depth's far end");
        }
        lua_pop(L, 1);
        try {
            picture = ElevationSvg(request);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    } else {
        return luaL_error(L, "wox.write_svg: 'view' must be \"plan\" or \"elevation\"");
    }
    if (!failure.empty())
        return luaL_error(L, "wox.write_svg: %s", failure.c_str());

    // A relative path lies in the run's output folder; any other is the user's to choose.
    if (path.front() != '/')
        path = SvgScenarioOf(L)->Context().outDir + "/" + path;
    std::string error;
    // Binary mode keeps the bytes as they stand in the picture's text, without newline
    // translation.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        const bool written = std::fwrite(picture.text.data(), 1, picture.text.size(), f) == picture.text.size();
        // Saved at once, because fclose may change errno before the message is made.
        const int writeErrno = errno;
        // fclose stands first in the condition so that the file is closed after a failed write
        // too. Buffered bytes may reach the disk only here, so a failure to close counts as a
        // failure to write.
        if (std::fclose(f) != 0 || !written)
            error = std::strerror(written ? errno : writeErrno);
    } else {
        error = std::strerror(errno);
    }
    if (!error.empty())
        return luaL_error(L, "wox.write_svg: cannot write '%s': %s", path.c_str(), error.c_str());
    // The path goes back as resolved, with the output folder in front when it was relative.
    lua_pushstring(L, path.c_str());
    lua_newtable(L);
    int i = 1;
    for (const API_Guid& g : picture.drawn) {
        lua_pushstring(L, GS::GuidToString(g).c_str());
        lua_rawseti(L, -2, i++);
    }
    return 2;
}

// luaL_register adds to the table "wox", creating it if needed, and leaves it on the stack, hence
// the pop.
void RegisterSvgScenario(lua_State* L)
{
    static const luaL_Reg fns[] = {{"write_svg", L_WriteSvg}, {nullptr, nullptr}};
    luaL_register(L, "wox", fns);
    lua_pop(L, 1);
}

// The comma expression registers the function during static initialization; the constant exists to
// give that call a place to run.
const bool kSvgScenarioRegistered = (Scenario::AddRegistrar(&RegisterSvgScenario), true);

}  // namespace

}  // namespace hostapp
