#include "shell/script/AcadLuaHandler.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "ApiLibPart.h"
#include "ApiWindows.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/host/HostSeams.h"

using GS::GuidToString;
using GS::NewGuid;
using GS::StringToGuid;

namespace vx {

namespace {

CAcadLuaHandler& Handler(lua_State* L)
{
    CLuaHandler& base = CLuaHandler::FromLX(L);
    CAcadLuaHandler* h = dynamic_cast<CAcadLuaHandler*>(&base);
    if (h == nullptr)
        throw std::runtime_error("CAcadLuaHandler::FromLX: the state belongs to a plain script host");
    return *h;
}

API_Guid GuidArg(lua_State* L, int index)
{
    API_Guid guid = APINULLGuid;
    const char* text = lua_tostring(L, index);
    if (text == nullptr || !StringToGuid(text, guid))
        return APINULLGuid;
    return guid;
}

int32_t IntArg(lua_State* L, int index)
{
    if (lua_gettop(L) < index || lua_isnil(L, index))
        return 0;
    return static_cast<int32_t>(luaL_checknumber(L, index));
}

// Library part type of the part an opening or object uses.
int32_t LibPartTypeOf(API_ElemTypeID type)
{
    switch (type) {
    case API_WindowID: return 2;
    case API_DoorID: return 3;
    case API_ObjectID: return 4;
    default: return 0;
    }
}

bool IsLibPartElem(API_ElemTypeID type)
{
    return type == API_WindowID || type == API_DoorID || type == API_ObjectID;
}

bool FetchLibPart(const API_Element& elem, API_LibPart& part)
{
    std::memset(&part, 0, sizeof part);
    part.index = ElemLibPartIndex(elem);
    part.typeID = LibPartTypeOf(elem.header.typeID);
    return part.index > 0 && ACAPI_LibPart_Get(&part) == NoError;
}

void PushGuidList(lua_State* L, const std::vector<API_Guid>& guids)
{
    lua_createtable(L, static_cast<int>(guids.size()), 0);
    int i = 0;
    for (const API_Guid& g : guids) {
        lua_pushstring(L, GuidToString(g).c_str());
        lua_rawseti(L, -2, ++i);
    }
}

// Pushes the attribute table; false when the attribute cannot be read.
void PushAttribute(lua_State* L, const API_Attribute& attr)
{
    lua_newtable(L);
    LuaSetFieldStr(L, "id", GuidToString(attr.header.guid).c_str(), -3);
    if (attr.header.typeID == API_FilltypeID) {
        LuaSetFieldStr(L, "type", "fill", -3);
    } else if (attr.header.typeID == API_CompWallID) {
        LuaSetFieldStr(L, "type", "composite", -3);
    } else {
        char num[16];
        std::snprintf(num, sizeof num, "%d", static_cast<int>(attr.header.typeID));
        LuaSetFieldStr(L, "type", num, -3);
    }
    LuaSetFieldStr(L, "name", attr.header.name, -3);
    if (attr.header.typeID != API_CompWallID)
        return;
    LuaSetFieldNum(L, "thickness", attr.compWall.totalThickness, -3);
    LuaSetFieldNum(L, "num_layers", attr.compWall.skinCount, -3);
    API_AttributeDef defs{};
    if (ACAPI_Attribute_GetDef(API_CompWallID, attr.header.index, &defs) != NoError)
        return;
    std::vector<API_CompositeSkin> skins;
    if (defs.compositeSkins != nullptr) {
        size_t count = static_cast<size_t>(BMGetHandleSize(defs.compositeSkins)) / sizeof(API_CompositeSkin);
        skins.assign(reinterpret_cast<API_CompositeSkin*>(*defs.compositeSkins),
                     reinterpret_cast<API_CompositeSkin*>(*defs.compositeSkins) + count);
        BMKillHandle(&defs.compositeSkins);
    }
    lua_pushstring(L, "layers");
    lua_newtable(L);
    int n = 0;
    for (const API_CompositeSkin& skin : skins) {
        API_Attribute fill{};
        fill.header.typeID = API_FilltypeID;
        fill.header.index = skin.fillIndex;
        if (ACAPI_Attribute_Get(&fill) != NoError)
            continue;
        PushAttribute(L, fill);
        LuaSetFieldNum(L, "thickness", skin.thickness, -3);
        lua_rawseti(L, -2, ++n);
    }
    lua_settable(L, -3);
}

}  // namespace

// --- the handler

CAcadLuaHandler::CAcadLuaHandler() = default;

CAcadLuaHandler::~CAcadLuaHandler()
{
    DropObject();
}

void CAcadLuaHandler::DropObject()
{
    std::memset(&curElem_, 0, sizeof curElem_);
    std::memset(&curMask_, 0, sizeof curMask_);
}

void CAcadLuaHandler::AfterRun()
{
    DropObject();
}

bool CAcadLuaHandler::InitState(bool loadAutoTexts)
{
    if (!Init())
        return false;
    RegisterFunc(ac_elemget, "ac_elemget");
    RegisterFunc(ac_findobj, "ac_findobj");
    RegisterFunc(ac_getobjparam, "ac_getobjparam");
    RegisterFunc(ac_getattrinfo, "ac_getattrinfo");
    RegisterFunc(ac_objectopen, "ac_objectopen");
    RegisterFunc(ac_objectget, "ac_objectget");
    RegisterFunc(ac_objectset, "ac_objectset");
    RegisterFunc(ac_objectclose, "ac_objectclose");
    RegisterFunc(ac_environment, "ac_environment");
    RegisterFunc(ac_msgbox, "ac_msgbox");
    RegisterFunc(ac_mbstoutf8, "ac_mbstoutf8");
    RegisterFunc(ac_geo, "ac_geo");
    if (loadAutoTexts)
        return GetAutoTexts(autoTexts_);
    return true;
}

GSErrCode CAcadLuaHandler::FindElemByGuid(const API_Guid& guid, API_Element& elem)
{
    std::memset(&elem, 0, sizeof elem);
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem);
}

int CAcadLuaHandler::ElemGet(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_elemget: missing parameter");
    API_Guid guid = GuidArg(L, 1);
    API_Element elem{};
    if (ObjectIsOpen() && guid == GetCurElem().header.guid) {
        elem = GetCurElem();
    } else {
        elem.header.guid = guid;
        if (ACAPI_Element_Get(&elem) != NoError)
            LuaRaiseError(L, "ac_elemget: ACAPI_Element_Get failed");
    }
    lua_newtable(L);
    lua_pushstring(L, "header");
    lua_newtable(L);
    LuaSetFieldNum(L, "typeID", elem.header.typeID, -3);
    LuaSetFieldNum(L, "layer", elem.header.layer, -3);
    API_LibPart part;
    if (IsLibPartElem(elem.header.typeID) && FetchLibPart(elem, part))
        LuaSetFieldStr(L, "libGuid", part.ownUnID, -3);
    lua_settable(L, -3);
    return 1;
}

int CAcadLuaHandler::FindObj(lua_State* L)
{
    int32_t mode = IntArg(L, 2);
    if (allObjects_.GetCount() == 0) {
        selectedObjects_.CollectSelection(API_ObjectID, false, true, false, true);
        if (mode != 2)
            allObjects_.CollectByTypeInPlan(API_ObjectID, 6, true);
    }
    if (mode == 1 && selectedObjects_.GetCount() == 0)
        mode = 0;
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_findobj: missing object name");
    const char* name = luaL_checkstring(L, 1);
    const CElemListHolderNoDup& list = mode != 0 ? selectedObjects_ : allObjects_;
    int32_t libInd = 0;
    if (FindLibPart(name, &libInd, nullptr, APILib_ObjectID) <= 0 || libInd <= 0) {
        lua_pushnil(L);
        return 1;
    }
    std::vector<API_Guid> found;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const CElemListHolder::CElem* e = list.GetElemPtr(i);
        if (e != nullptr && e->libInd == libInd)
            found.push_back(e->guid);
    }
    if (found.empty())
        lua_pushnil(L);
    else
        PushGuidList(L, found);
    return 1;
}

int CAcadLuaHandler::GetObjParam(lua_State* L)
{
    if (lua_gettop(L) < 2)
        LuaRaiseError(L, "ac_getobjparam params missing");
    API_Guid guid = GuidArg(L, 1);
    const char* name = luaL_checkstring(L, 2);
    API_Element elem;
    if (FindElemByGuid(guid, elem) != NoError) {
        lua_pushnil(L);
        return 1;
    }
    return LuaPushElemProperty(L, elem, name);
}

int CAcadLuaHandler::ObjectOpen(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_objectopen: missing parameter");
    if (ObjectIsOpen())
        LuaRaiseError(L, "ac_objectopen: already opened - cannot nest");
    if (lua_isnil(L, 1) && UseOwnElemRecord())
        return 0;
    luaL_checktype(L, 1, LUA_TSTRING);
    std::memset(&curElem_, 0, sizeof curElem_);
    curElem_.header.guid = GuidArg(L, 1);
    if (ACAPI_Element_Get(&curElem_) != NoError) {
        DropObject();
        LuaRaiseError(L, "ac_objectopen: ACAPI_Element_Get failed");
    }
    return 0;
}

int CAcadLuaHandler::ObjectGet(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_objectget params missing");
    const char* name = luaL_checkstring(L, 1);
    return LuaPushElemProperty(L, GetCurElem(), name);
}

int CAcadLuaHandler::ObjectSet(lua_State* L)
{
    if (lua_gettop(L) < 2)
        LuaRaiseError(L, "LuaSetObjParam: params missing");
    luaL_checkstring(L, 1);
    throw std::runtime_error("vx::CParamHandler::NeedEdit: object parameters are not available");
}

int CAcadLuaHandler::ObjectClose(lua_State*)
{
    DropObject();
    return 0;
}

// --- element properties

int LuaPushElemProperty(lua_State* L, const API_Element& elem, const char* name)
{
    API_ElemTypeID type = elem.header.typeID;
    if (!IsLibPartElem(type))
        LuaRaiseError(L, "Bad element type for LuaPushObjParam: %d", static_cast<int>(type));
    if (name[0] != '#')
        throw std::runtime_error("vx::CParamHandler::FindParam: object parameters are not available");
    bool opening = type == API_WindowID || type == API_DoorID;
    const API_WindowType& w = elem.window;  // doors share the layout
    if (opening && StrCmpNoCase(name, "#wido_sill") == 0) {
        lua_pushnumber(L, w.lower);
    } else if (StrCmpNoCase(name, "#guid") == 0) {
        lua_pushstring(L, GuidToString(elem.header.guid).c_str());
    } else if (StrCmpNoCase(name, "#floor") == 0) {
        char num[16];
        std::snprintf(num, sizeof num, "%d", static_cast<int>(elem.header.floorInd));
        lua_pushstring(L, num);
    } else if (opening && StrCmpNoCase(name, "#pos.x") == 0) {
        lua_pushnumber(L, w.objLoc);
    } else if (opening && (StrCmpNoCase(name, "#pos.y") == 0 || StrCmpNoCase(name, "#level") == 0)) {
        lua_pushnumber(L, w.lower);
    } else if (opening && StrCmpNoCase(name, "#angle") == 0) {
        lua_pushnumber(L, w.openingBase.reflected ? M_PI : 0.0);
    } else if (opening && StrCmpNoCase(name, "#mirroring") == 0) {
        lua_pushnumber(L, w.openingBase.reflected ? 1 : 0);
    } else if (StrCmpNoCase(name, "#libname") == 0 || StrCmpNoCase(name, "#libguid") == 0) {
        API_LibPart part;
        if (!FetchLibPart(elem, part)) {
            lua_pushstring(L, "");
        } else if (StrCmpNoCase(name, "#libguid") == 0) {
            lua_pushstring(L, part.ownUnID);
        } else {
            char text[256];
            UnicodeToAnsi(text, part.docu_UName, sizeof text);
            lua_pushstring(L, text);
        }
    } else {
        throw std::runtime_error("vx::CParamHandler::FindParam: object parameters are not available");
    }
    return 1;
}

// --- support

void LuaRaiseApiError(lua_State* L, GSErrCode err)
{
    char text[256];
    FormatText(text, sizeof text, "ArchiCAD API-error %s", ApiErrName(err));
    LuaRaiseError(L, "%s", text);
}

void LuaSetFieldsXYZ(lua_State* L, double x, double y, double z)
{
    LuaSetFieldNum(L, "x", x, -3);
    LuaSetFieldNum(L, "y", y, -3);
    LuaSetFieldNum(L, "z", z, -3);
}

// --- the global functions

int ac_elemget(lua_State* L) { return Handler(L).ElemGet(L); }
int ac_findobj(lua_State* L) { return Handler(L).FindObj(L); }
int ac_getobjparam(lua_State* L) { return Handler(L).GetObjParam(L); }
int ac_objectopen(lua_State* L) { return Handler(L).ObjectOpen(L); }
int ac_objectget(lua_State* L) { return Handler(L).ObjectGet(L); }
int ac_objectset(lua_State* L) { return Handler(L).ObjectSet(L); }
int ac_objectclose(lua_State* L) { return Handler(L).ObjectClose(L); }

int ac_getattrinfo(lua_State* L)
{
    int n = lua_gettop(L);
    if (n < 1)
        LuaRaiseError(L, "ac_getattrinfo params missing");
    API_Attribute attr{};
    GSErrCode err = NoError;
    if (n == 2) {
        attr.header.typeID = static_cast<API_AttrTypeID>(static_cast<int32_t>(luaL_checknumber(L, 1)));
        attr.header.index = static_cast<int16_t>(luaL_checknumber(L, 2));
    } else {
        API_Guid guid = APINULLGuid;
        const char* text = lua_tostring(L, 1);
        if (text == nullptr || !StringToGuid(text, guid)) {
            err = APIERR_BADID;
        } else {
            attr.header.guid = guid;
            err = ACAPI_Attribute_Search(&attr.header);
        }
        if (err != NoError)
            LuaRaiseError(L, "ac_getattrinfo - API err %.100s", ApiErrName(err));
    }
    err = ACAPI_Attribute_Get(&attr);
    if (err != NoError)
        LuaRaiseError(L, "ac_getattrinfo - API err %.100s", ApiErrName(err));
    PushAttribute(L, attr);
    return 1;
}

int ac_msgbox(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_msgbox: missing param");
    const char* text = luaL_checkstring(L, 1);
    ShowMessageBoxV(MB_ICONERROR, text, nullptr);
    return 0;
}

int ac_mbstoutf8(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_mbstoutf8: missing param");
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    // Every code-page byte becomes at most three UTF-8 bytes.
    std::vector<char> buffer(length * 3 + 1);
    AnsiToUtf8(text, buffer.data(), static_cast<int>(buffer.size()));
    lua_pushstring(L, buffer.data());
    return 1;
}

}  // namespace vx
