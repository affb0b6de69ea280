/*
 * Runs Lua scripts against the simulated host through a global wox table. The bindings check their
 * Lua arguments, then read or change the model held by the Application singleton; deletion goes
 * through HostEdits instead. Registrars queued by other files extend the table, but only in a
 * Scenario constructed after they were added. Bindings that need the scenario's folders find their
 * Scenario through a pointer in the Lua registry. A failing binding raises a Lua error, which ends
 * the protected call in RunFile or RunString and becomes a false result with a stored message.
 */
#include "Scenario.h"

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "ProjectFile.h"

namespace hostapp {

namespace {

// A function-local static is built on first use, so static initialisers in other files can add
// registrars whatever order the files are initialised in.
std::vector<Scenario::Registrar>& Registrars()
{
    static std::vector<Scenario::Registrar> r;
    return r;
}

const std::map<std::string, API_ElemTypeID>& TypeNames()
{
    static const std::map<std::string, API_ElemTypeID> m = {
        {"wall", API_WallID},   {"column", API_ColumnID}, {"beam", API_BeamID},   {"window", API_WindowID},
        {"door", API_DoorID},   {"object", API_ObjectID}, {"lamp", API_LampID},   {"slab", API_SlabID},
        {"roof", API_RoofID},   {"mesh", API_MeshID},     {"text", API_TextID},   {"line", API_LineID},
        {"fill", API_HatchID},  {"zone", API_ZoneID},     {"label", API_LabelID}, {"group", API_GroupID},
        {"dimension", API_DimensionID}, {"angledimension", API_AngleDimensionID},
    };
    return m;
}

std::string BytesToHex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : bytes) {
        r += digits[c >> 4];
        r += digits[c & 15];
    }
    return r;
}

// Takes either letter case, two digits a byte: "3a" gives 3 * 16 + 10 = 58. Empty text succeeds
// with no bytes; after a failure out may hold the bytes decoded so far.
bool FromHex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[i + size_t(k)];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        out += char(v);
    }
    return true;
}

int L_NewProject(lua_State*)
{
    Application::Get().NewProject();
    return 0;
}

int L_Place(lua_State* L)
{
    std::string type = luaL_checkstring(L, 1);
    auto it = TypeNames().find(type);
    if (it == TypeNames().end())
        return luaL_error(L, "unknown element type '%s'", type.c_str());
    int floor = 0, layer = 1;
    if (lua_istable(L, 2)) {
        lua_getfield(L, 2, "floor");
        floor = int(luaL_optinteger(L, -1, 0));
        lua_getfield(L, 2, "layer");
        layer = int(luaL_optinteger(L, -1, 1));
        // Both fields are still on the stack, because luaL_optinteger reads a value without
        // popping it.
        lua_pop(L, 2);
    }
    API_Guid g = Application::Get().AddElement(it->second, int16_t(floor), int16_t(layer));
    lua_pushstring(L, GS::GuidToString(g).c_str());
    return 1;
}

int L_Elements(lua_State* L)
{
    lua_newtable(L);
    int i = 1;
    for (const auto& g : Application::Get().ElementGuids()) {
        lua_pushstring(L, GS::GuidToString(g).c_str());
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int L_Delete(lua_State* L)
{
    API_Guid g = CheckGuid(L, 1);
    // Looked up before the deletion, since the script is told whether the element existed
    // beforehand.
    bool there = Application::View().FindElement(g) != nullptr;
    HostEdits::Get().Delete({g});
    lua_pushboolean(L, there);
    return 1;
}

int L_Index(lua_State* L)
{
    lua_pushinteger(L, CheckElement(L, 1).index);
    return 1;
}

int L_UserData(lua_State* L)
{
    ElementRec& e = CheckElement(L, 1);
    if (!e.hasUserData) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushstring(L, BytesToHex(e.userData.bytes).c_str());
    lua_pushinteger(L, e.userData.version);
    return 2;
}

int L_SetUserData(lua_State* L)
{
    ElementRec& e = CheckElement(L, 1);
    if (lua_isnil(L, 2)) {
        e.hasUserData = false;
        e.userData = StoredData();
        return 0;
    }
    std::string bytes;
    // Decoding into a local string first means that bad hex raises its error before the element is
    // touched.
    if (!FromHex(luaL_checkstring(L, 2), bytes))
        return luaL_argerror(L, 2, "not hex text");
    e.hasUserData = true;
    e.userData.bytes = bytes;
    e.userData.version = int32_t(luaL_optinteger(L, 3, 0));
    e.userData.platformSign = GS_WIN_PLATFORM_SIGN;
    return 0;
}

int L_ProjectData(lua_State* L)
{
    auto& md = Application::Get().ModuleData();
    auto it = md.find(luaL_optstring(L, 1, ""));
    if (it == md.end()) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushstring(L, BytesToHex(it->second.bytes).c_str());
    return 1;
}

int L_Dump(lua_State* L)
{
    lua_pushstring(L, DumpModelJson().c_str());
    return 1;
}

int L_Fail(lua_State* L)
{
    // The text goes through "%s" so that percent signs in a script's message are not taken as
    // format directives.
    return luaL_error(L, "%s", luaL_checkstring(L, 1));
}

int L_Check(lua_State* L)
{
    // Lua truth applies: only nil, false or a missing argument fails, while 0 and "" pass.
    if (!lua_toboolean(L, 1))
        return luaL_error(L, "check failed: %s", luaL_optstring(L, 2, "(no message)"));
    return 0;
}

Scenario* ScenarioOf(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "wox.scenario");
    auto* s = static_cast<Scenario*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return s;
}

int L_OutDir(lua_State* L)
{
    lua_pushstring(L, ScenarioOf(L)->Context().outDir.c_str());
    return 1;
}

int L_ConfigDir(lua_State* L)
{
    lua_pushstring(L, ScenarioOf(L)->Context().configDir.c_str());
    return 1;
}

}  // namespace

API_Guid CheckGuid(lua_State* L, int arg)
{
    API_Guid g;
    // luaL_argerror does not return, so g is handed back only after a successful parse.
    if (!GS::StringToGuid(luaL_checkstring(L, arg), g))
        luaL_argerror(L, arg, "not a GUID");
    return g;
}

ElementRec& CheckElement(lua_State* L, int arg)
{
    API_Guid g = CheckGuid(L, arg);
    ElementRec* e = Application::Get().FindElement(g);
    // luaL_error leaves the function by unwinding to the protected call, so the dereference below
    // is not reached with a null pointer.
    if (e == nullptr)
        luaL_error(L, "no element %s", GS::GuidToString(g).c_str());
    return *e;
}

std::string DumpModelJson() { return ProjectToJson(); }

void Scenario::AddRegistrar(Registrar r) { Registrars().push_back(std::move(r)); }

// The order matters: the registry entry and the wox table must exist before the registrars run,
// since they fetch wox by name and add to it. luaL_register leaves the table on the stack, hence
// the pop. The registry holds the raw address of this object, which must therefore stay put while
// the Lua state lives.
Scenario::Scenario(ScenarioContext context) : ctx_(std::move(context))
{
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    lua_pushlightuserdata(L_, this);
    lua_setfield(L_, LUA_REGISTRYINDEX, "wox.scenario");
    static const luaL_Reg fns[] = {
        {"new_project", L_NewProject}, {"place", L_Place},           {"elements", L_Elements},
        {"delete", L_Delete},          {"index", L_Index},
        {"userdata", L_UserData},      {"set_userdata", L_SetUserData}, {"project_data", L_ProjectData},
        {"dump", L_Dump},              {"fail", L_Fail},             {"check", L_Check},
        {"out_dir", L_OutDir},         {"config_dir", L_ConfigDir},  {nullptr, nullptr},
    };
    luaL_register(L_, "wox", fns);
    lua_pop(L_, 1);
    for (auto& r : Registrars())
        r(L_);
}

Scenario::~Scenario()
{
    if (L_ != nullptr)
        lua_close(L_);
}

// On failure Lua leaves the error value on top of the stack. It is copied before the pop, because
// the pointer is only good while Lua keeps the string, and popped so that the next run starts with
// a balanced stack. An error value that is neither string nor number, such as a table, gets the
// general text.
bool Scenario::Finish(int status)
{
    if (status == 0)
        return true;
    const char* msg = lua_tostring(L_, -1);
    error_ = msg != nullptr ? msg : "scenario failed";
    lua_pop(L_, 1);
    return false;
}

bool Scenario::RunFile(const std::string& path)
{
    // Loading only compiles the chunk; a syntax error or unreadable file skips the call and
    // reaches Finish with its message on the stack.
    int status = luaL_loadfile(L_, path.c_str());
    if (status == 0)
        status = lua_pcall(L_, 0, 0, 0);
    return Finish(status);
}

bool Scenario::RunString(const std::string& chunk, const std::string& name)
{
    int status = luaL_loadbuffer(L_, chunk.data(), chunk.size(), name.c_str());
    if (status == 0)
        status = lua_pcall(L_, 0, 0, 0);
    return Finish(status);
}

}  // namespace hostapp
