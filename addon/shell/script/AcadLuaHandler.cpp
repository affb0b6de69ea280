/*
 * Lets Lua scripts read and change elements, library-part objects and attributes of the ArchiCAD
 * project. Script functions find their handler through the Lua state and work on two separate sets
 * of parameters: a lookup set, cached for reads by GUID, and the set of the one open object. An
 * open object consists of an element record, a mask of the changed record bytes and its
 * parameters, all of them filled by opening, altered by setting and emptied by closing. Changes
 * gather in memory, and only the close hands them to the host. Reading and writing a single value
 * go through two free functions that try '#' names as element properties before they look for a
 * parameter.
 */
#include "shell/script/AcadLuaHandler.h"

#include <cmath>
#include <cstdint>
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
#include "shell/host/LibPartGuidMap.h"
#include "shell/script/AcadXmlToElem.h"
#include "shell/MemBuffers.h"
#include "UniString.h"

using GS::GuidToString;
using GS::NewGuid;
using GS::StringToGuid;

namespace vx {

namespace {

// Finds the C++ object behind the Lua state. The cast is checked because a plain CLuaHandler can
// own a state as well, and using that as a CAcadLuaHandler would reach members it does not have.
CAcadLuaHandler& Handler(lua_State* L)
{
    CLuaHandler& base = CLuaHandler::FromLX(L);
    CAcadLuaHandler* h = dynamic_cast<CAcadLuaHandler*>(&base);
    if (h == nullptr)
        throw std::runtime_error("CAcadLuaHandler::FromLX: the state belongs to a plain script host");
    return *h;
}

// A missing, non-text or unparsable argument becomes APINULLGuid instead of an error, so the
// callers find out from the element fetch that follows.
API_Guid GuidArg(lua_State* L, int index)
{
    API_Guid guid = APINULLGuid;
    const char* text = lua_tostring(L, index);
    if (text == nullptr || !StringToGuid(text, guid))
        return APINULLGuid;
    return guid;
}

// An optional whole-number argument (0 when absent) that must fit an int.
int32_t IntArg(lua_State* L, int index, const char* what)
{
    return int32_t(LuaOptInteger(L, index, what, INT32_MIN, INT32_MAX));
}

// Library part type of the part an opening or object uses.
int32_t LibPartTypeOf(API_ElemTypeID type)
{
    // The cases are the same three types that IsLibPartElem accepts, so a type added to one
    // function has to be added to the other.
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

// Identifies the part by the index and type taken from the element. An index of 0 or less means
// there is no part, and the host is then not asked. The contents of part count only when the
// result is true.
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
        // lua_rawseti takes the string off the stack, which leaves the table on top for the next
        // round. The increment comes first because Lua lists start at 1.
        lua_rawseti(L, -2, ++i);
    }
}

// Pushes the attribute table; false when the attribute cannot be read.
void PushAttribute(lua_State* L, const API_Attribute& attr)
{
    lua_newtable(L);
    // The -3 is where the table lies once a key and a value have been pushed above it. The table
    // must therefore be on top of the stack before each of these calls.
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
    // Only composites have layers. This return also ends the recursion below, since the layers are
    // pushed as fills.
    if (attr.header.typeID != API_CompWallID)
        return;
    LuaSetFieldNum(L, "thickness", attr.compWall.totalThickness, -3);
    LuaSetFieldNum(L, "num_layers", attr.compWall.skinCount, -3);
    API_AttributeDef defs{};
    if (ACAPI_Attribute_GetDef(API_CompWallID, attr.header.index, &defs) != NoError)
        return;
    std::vector<API_CompositeSkin> skins;
    if (defs.compositeSkins != nullptr) {
        // The handle carries no element count, so it is derived from the byte size: a handle as
        // large as three skins gives 3. The skins are copied and the handle is released before the
        // loop makes further host calls.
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
        // A skin whose fill cannot be read is left out, and n does not advance, so the list has no
        // hole. With three skins and an unreadable second one, layers holds entries 1 and 2 while
        // num_layers still says 3.
        if (ACAPI_Attribute_Get(&fill) != NoError)
            continue;
        PushAttribute(L, fill);
        // The fill's table is still on top here, so the skin's thickness goes into the layer entry
        // and not into the composite.
        LuaSetFieldNum(L, "thickness", skin.thickness, -3);
        lua_rawseti(L, -2, ++n);
    }
    lua_settable(L, -3);
}

}  // namespace

// --- the handler

CAcadLuaHandler::CAcadLuaHandler()
{
    objParams_.SetDiscard(true);
}

CAcadLuaHandler::~CAcadLuaHandler()
{
    DropObject();
    lookupParams_.Close(nullptr, nullptr, true);
}

// Forgets the open object without writing anything. Zeroing the record sets its type back to
// API_ZombieElemID, which is what ObjectIsOpen tests, and zeroing the mask keeps marks of this
// object from being applied to the next one.
void CAcadLuaHandler::DropObject()
{
    objParams_.FreeParams();
    std::memset(&curElem_, 0, sizeof curElem_);
    std::memset(&curMask_, 0, sizeof curMask_);
}

void CAcadLuaHandler::AfterRun()
{
    DropObject();
}

bool CAcadLuaHandler::InitState(bool loadAutoTexts)
{
    // The functions can be registered only after Init has succeeded. A false result from the
    // autotext read comes later, when all of them are already in place.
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

// The element is fetched anew on each call, but its parameters are reopened only when needed.
// params is set even when an error is returned, so callers must look at the result first.
GSErrCode CAcadLuaHandler::FindElemByGuid(const API_Guid& guid, API_Element& elem, CParamHandler*& params)
{
    params = &lookupParams_;
    std::memset(&elem, 0, sizeof elem);
    elem.header.guid = guid;
    if (GSErrCode err = ACAPI_Element_Get(&elem))
        return err;
    // The whole header is compared and not just the GUID, so any header field that changed since
    // the last lookup also causes the parameters to be opened again.
    if (lookupParams_.GetOpenMode() != kParamClosed && std::memcmp(&lookupHead_, &elem.header, sizeof lookupHead_) == 0)
        return NoError;
    // Cleared before the attempt, so that after a failed open the old header cannot match and pass
    // off stale parameters as valid. The new header is stored only after success.
    std::memset(&lookupHead_, 0, sizeof lookupHead_);
    // A failed open that left no error code is reported as APIERR_GENERAL, because returning
    // NoError would make callers use the parameters.
    if (!lookupParams_.OpenElem(elem, false))
        return lookupParams_.GetErrCode() != NoError ? lookupParams_.GetErrCode() : APIERR_GENERAL;
    lookupHead_ = elem.header;
    return NoError;
}

int CAcadLuaHandler::DoRequest(lua_State*, const char*, int) { return 0; }

IWoxPlankHandler* CAcadLuaHandler::OpenHandlerByGuid(const char*) { return nullptr; }

int CAcadLuaHandler::ElemGet(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_elemget: missing parameter");
    API_Guid guid = GuidArg(L, 1);
    API_Element elem{};
    // The open object is answered from its record in memory, so a script sees changes that have
    // not been written to the host yet.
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
    // Attaches the inner table to the outer one under the key "header", which was pushed before
    // it. libGuid is present only for windows, doors and objects whose library part could be read.
    lua_settable(L, -3);
    return 1;
}

// Mode 0 searches all objects, mode 1 the selected ones or all when nothing is selected, and mode
// 2 the selected ones only. The result is a list of GUID strings, or nil both when the part is
// unknown and when no object uses it.
int CAcadLuaHandler::FindObj(lua_State* L)
{
    int32_t mode = IntArg(L, 2, "ac_findobj: mode");
    // Both lists are gathered on first use and then reused. As only allObjects_ is tested, they
    // are gathered again on each call while it is empty, for instance when a script has used
    // nothing but mode 2.
    if (allObjects_.GetCount() == 0) {
        // Lists that could not be collected whole are no answer: the host's error is the
        // script's.
        GSErrCode err = selectedObjects_.CollectSelection(API_ObjectID, false, true, false, true);
        // An empty selection is a normal state and not a failure. Mode 2 never reads the full
        // list, so the search through the plan is skipped for it.
        if (err == NoError || err == APIERR_NOSEL)
            err = mode != 2 ? allObjects_.CollectByTypeInPlan(API_ObjectID, 6, true) : NoError;
        if (err != NoError) {
            // Both lists are emptied before the error is raised. A partly filled allObjects_ would
            // otherwise pass the count test on the next call and be taken for complete.
            selectedObjects_.Clear();
            allObjects_.Clear();
            LuaRaiseError(L, "ac_findobj: collecting the objects failed: ArchiCAD API-error %s", ApiErrName(err));
        }
    }
    if (mode == 1 && selectedObjects_.GetCount() == 0)
        mode = 0;
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_findobj: missing object name");
    const char* name = luaL_checkstring(L, 1);
    const CElemListHolderNoDup& list = mode != 0 ? selectedObjects_ : allObjects_;
    int32_t libInd = 0;
    // Objects are matched by library part index and not by text, so the name is resolved once and
    // each list entry costs one integer comparison.
    if (FindLibPart(name, &libInd, nullptr, APILib_ObjectID) != NoError || libInd <= 0) {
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

// Reads through FindElemByGuid and not from the open object, so in this class changes still
// pending there do not show up. An element that cannot be read gives nil, but one that is no
// window, door or object makes LuaPushObjParam raise an error.
int CAcadLuaHandler::GetObjParam(lua_State* L)
{
    if (lua_gettop(L) < 2)
        LuaRaiseError(L, "ac_getobjparam params missing");
    API_Guid guid = GuidArg(L, 1);
    const char* name = luaL_checkstring(L, 2);
    int32_t row = IntArg(L, 3, "ac_getobjparam: row");
    int32_t col = IntArg(L, 4, "ac_getobjparam: column");
    API_Element elem;
    CParamHandler* params = nullptr;
    if (FindElemByGuid(guid, elem, params) != NoError || params == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    return LuaPushObjParam(L, elem, *params, name, row, col, &autoTexts_);
}

void CAcadLuaHandler::CheckObjectOpenArgs(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_objectopen: missing parameter");
    if (ObjectIsOpen())
        LuaRaiseError(L, "ac_objectopen: already opened - cannot nest");
}

void CAcadLuaHandler::OpenObjectByGuidStr(lua_State* L, const char* text)
{
    std::memset(&curElem_, 0, sizeof curElem_);
    API_Guid guid = APINULLGuid;
    if (text == nullptr || !StringToGuid(text, guid))
        guid = APINULLGuid;
    curElem_.header.guid = guid;
    if (ACAPI_Element_Get(&curElem_) != NoError) {
        // The failed fetch may have left data in the record. Without the drop a leftover type
        // would make ObjectIsOpen true, and the next ac_objectopen would be refused as nested. The
        // drop has to come first because LuaRaiseError does not return.
        DropObject();
        LuaRaiseError(L, "ac_objectopen: ACAPI_Element_Get failed");
    }
    if (!objParams_.OpenElem(curElem_, false)) {
        DropObject();
        LuaRaiseError(L, "ac_objectopen: Opening object parameters failed");
    }
}

int CAcadLuaHandler::ObjectOpen(lua_State* L)
{
    CheckObjectOpenArgs(L);
    // nil stands for the handler's own element, which only a derived handler can supply. When
    // UseOwnElemRecord returns false, nil falls through to the type check below and is refused
    // there.
    if (lua_isnil(L, 1) && UseOwnElemRecord())
        return 0;
    luaL_checktype(L, 1, LUA_TSTRING);
    OpenObjectByGuidStr(L, lua_tostring(L, 1));
    return 0;
}

int CAcadLuaHandler::ObjectGet(lua_State* L)
{
    if (lua_gettop(L) < 1)
        LuaRaiseError(L, "ac_objectget params missing");
    const char* name = luaL_checkstring(L, 1);
    const int32_t row = IntArg(L, 2, "ac_objectget: row");
    const int32_t col = IntArg(L, 3, "ac_objectget: column");
    // Whether an object is open is not tested here. With none open the record's type is zero, and
    // LuaPushObjParam rejects it as a bad element type.
    return LuaPushObjParam(L, GetCurElem(), GetCurParams(), name, row, col, &autoTexts_);
}

int CAcadLuaHandler::ObjectSet(lua_State* L)
{
    CParamHandler& params = GetCurParams();
    // ObjectClose writes back only in edit mode, and LuaSetObjParam does not ask for that mode
    // when it changes a record field such as #angle. It is therefore requested here, ahead of the
    // write.
    if (params.GetOpenMode() != kParamClosed)
        params.NeedEdit();
    LuaSetObjParam(L, &GetCurElem(), params, &GetCurMask());
    return 0;
}

int CAcadLuaHandler::ObjectClose(lua_State*)
{
    // Closing when nothing is open does nothing, so a script may call ac_objectclose twice.
    if (!ObjectIsOpen())
        return 0;
    CParamHandler& params = GetCurParams();
    GSErrCode err = NoError;
    // An object that was only read never enters edit mode and is dropped without a write. The mask
    // goes along to Close so that it can tell the changed record fields from the rest.
    if (params.GetOpenMode() != kParamClosed && params.IsEditMode()) {
        if (!params.Close(&GetCurElem(), &GetCurMask(), false))
            err = params.GetErrCode();
    }
    // The error code was fetched above because the drop releases the parameters. Dropping before
    // the throw means that a failed write leaves no object open, and the script can open another
    // one.
    DropObject();
    if (err != NoError)
        throw CAcadException(err, APINULLGuid, "ac_objectclose: writing the object back failed");
    return 0;
}

// --- element properties

namespace {

// A parameter by name (names not handled as element properties).
int PushParamValue(lua_State* L, const API_Element& elem, CParamHandler& params, const char* name, int32_t row,
                   int32_t col, const AutoTextList* autoTexts)
{
    const API_ElemTypeID type = elem.header.typeID;
    API_AddParType* par = params.FindParam(name);
    if (par == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // A negative index asks for a dimension: row -1 gives dim1, while row 0 with column -1 gives
    // dim2. The row is tested first, so with both negative the answer is dim1.
    if (row < 0) {
        lua_pushnumber(L, par->dim1);
        return 1;
    }
    if (col < 0) {
        lua_pushnumber(L, par->dim2);
        return 1;
    }
    if (par->typeID == APIParT_CString) {
        std::u16string text;
        if (row != 0 || col != 0) {
            CParamStrArray cells;
            // Script indices start at 1 and cells at 0, and a 0 also means the first. Row 3 with
            // column 0 reads cell (2, 0). When the array cannot be read, the text stays empty.
            if (params.GetArray(name, cells))
                text = cells.GetCell(row > 0 ? row - 1 : 0, col > 0 ? col - 1 : 0);
        } else if (par->typeID == APIParT_CString && par->typeMod == API_ParArray) {
            // A text array without row and column has no single value to return, so the script
            // gets nil and has to name a cell.
            lua_pushnil(L);
            return 1;
        } else {
            const char16_t* w = params.GetStrW(name);
            text = w != nullptr ? w : u"";
        }
        if (text.size() > 1023)
            text.resize(1023);
        std::string ansi = U16ToAnsi(text);
        TextBuffer expanded;
        // Autotext references are replaced only when a list is given and the expansion yields a
        // text. Otherwise the parameter's own text is returned as it is.
        if (autoTexts != nullptr && ExpandAutoTexts(*autoTexts, ansi.c_str(), expanded) && expanded.text != nullptr)
            lua_pushstring(L, expanded.text);
        else
            lua_pushstring(L, ansi.c_str());
        return 1;
    }
    if (type == API_ObjectID && (StrCmpNoCase(name, "a") == 0 || StrCmpNoCase(name, "b") == 0)) {
        // The record keeps the object's size as a ratio to its library part's default size.
        const bool alongA = name[0] == 'a' || name[0] == 'A';
        double defaultSize = 0.0;
        if (GSErrCode err = GetObjectDefaultSize(elem, alongA, defaultSize))
            LuaRaiseApiError(L, err);
        // The size comes from the record, not from the parameter: a default size of 0.8 with a
        // ratio of 1.5 gives 1.2. LuaSetObjParam does the reverse division, so the two must be
        // changed together.
        lua_pushnumber(L, defaultSize * (alongA ? elem.object.xRatio : elem.object.yRatio));
        return 1;
    }
    double value = 0.0;
    if (params.GetNum(name, value, row, col))
        lua_pushnumber(L, value);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

int LuaPushObjParam(lua_State* L, const API_Element& elem, CParamHandler& params, const char* name, int32_t row,
                    int32_t col, const AutoTextList* autoTexts)
{
    API_ElemTypeID type = elem.header.typeID;
    // The type is checked before anything else, because the code below reads the record as a
    // window, door or object and those fields mean nothing for other types.
    if (!IsLibPartElem(type))
        LuaRaiseError(L, "Bad element type for LuaPushObjParam: %d", static_cast<int>(type));
    if (name[0] == '#') {
        bool opening = type == API_WindowID || type == API_DoorID;
        // Both views are bound whatever the type is, but each line below reads only the one that
        // fits, chosen by opening. A new property has to make the same choice.
        const API_WindowType& w = elem.window;  // doors share the layout
        const API_ObjectType& o = elem.object;
        if (opening && StrCmpNoCase(name, "#wido_sill") == 0) {
            lua_pushnumber(L, w.lower);
        } else if (StrCmpNoCase(name, "#id") == 0) {
            const API_ElementMemo& memo = params.GetMemo();
            // The ID is kept in the memo and not in the record. An element without one gives an
            // empty string, not nil.
            std::string id = memo.elemInfoString != nullptr ? U16ToAnsi(memo.elemInfoString->Str()) : std::string();
            lua_pushstring(L, id.c_str());
        } else if (StrCmpNoCase(name, "#guid") == 0) {
            lua_pushstring(L, GuidToString(elem.header.guid).c_str());
        } else if (StrCmpNoCase(name, "#floor") == 0) {
            char num[16];
            std::snprintf(num, sizeof num, "%d", static_cast<int>(elem.header.floorInd));
            lua_pushstring(L, num);
        } else if (StrCmpNoCase(name, "#pos.x") == 0) {
            lua_pushnumber(L, opening ? w.objLoc : o.pos.x);
        } else if (StrCmpNoCase(name, "#pos.y") == 0 || StrCmpNoCase(name, "#level") == 0) {
            // An opening has no y position of its own, so #pos.y and #level both give its lower
            // value, the same as #wido_sill. For an object they are two different fields.
            lua_pushnumber(L, opening ? w.lower : (StrCmpNoCase(name, "#level") == 0 ? o.level : o.pos.y));
        } else if (StrCmpNoCase(name, "#angle") == 0) {
            // An opening has no free angle here: a reflected one reports pi and any other reports
            // 0.
            lua_pushnumber(L, opening ? (w.openingBase.reflected ? M_PI : 0.0) : o.angle);
        } else if (StrCmpNoCase(name, "#mirroring") == 0) {
            lua_pushnumber(L, (opening ? w.openingBase.reflected : o.isMirrored) ? 1 : 0);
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
        } else if (StrCmpNoCase(name, "#linetype") == 0) {
            lua_pushnumber(L, opening ? w.openingBase.ltypeInd : o.ltypeInd);
        } else if (StrCmpNoCase(name, "#useobjlinetype") == 0) {
            lua_pushnumber(L, (opening ? w.openingBase.useObjLtype : o.useObjLtype) ? 1 : 0);
        } else {
            // ElemFieldByName serves reading and writing and takes an element it may change, so
            // the const one is copied first. A '#' name that the field table does not know is
            // tried as a parameter name, which gives nil when that is missing too.
            API_Element copy = elem;
            ElemFieldItem item;
            item.mode = ElemFieldItem::kRead;
            item.name = name;
            if (!ElemFieldByName(copy, item))
                return PushParamValue(L, elem, params, name, row, col, autoTexts);
            lua_pushnumber(L, item.result);
        }
        return 1;
    }
    return PushParamValue(L, elem, params, name, row, col, autoTexts);
}

namespace {

// Every byte of the field is marked: the host takes exactly the marked bytes.
void MarkMask(API_Element* mask, void* field, size_t size, const API_Element& elem)
{
    // The mask has the same layout as the element, so a field's offset in elem is also its offset
    // in the mask. A double at offset 200 marks bytes 200 to 207. The field must lie inside this
    // very elem, or the offset points elsewhere.
    if (mask != nullptr)
        std::memset(reinterpret_cast<uint8_t*>(mask) + (static_cast<uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&elem)),
                    255, size);
}

// Stores the number in the element field when it differs by more than 1e-5.
void SetElemNum(API_Element& elem, API_Element* mask, double& field, double value)
{
    // Small differences count as no change and leave the mask alone: 1.0 against 1.000005 differs
    // by 0.000005 and is skipped.
    if (std::fabs(field - value) <= 1e-5)
        return;
    field = value;
    MarkMask(mask, &field, sizeof field, elem);
}

// The attribute index a text names for a parameter of the type; 0 for other types.
double AttrIndexForText(int32_t parType, const char* text)
{
    auto find = [text](API_AttrTypeID type) -> int32_t {
        API_Attr_Head head{};
        head.typeID = type;
        FormatText(head.name, sizeof head.name, "%s", text);
        return ACAPI_Attribute_Search(&head) == NoError ? head.index : 0;
    };
    switch (parType) {
    case APIParT_LineTyp: return find(API_LinetypeID);
    case APIParT_Mater: return find(API_MaterialID);
    case APIParT_FillPat: {
        int32_t fill = find(API_FilltypeID);
        // Fills and composites share one number, with composites negative: a fill with index 7
        // gives 7, a composite with index 12 gives -12, and 0 means that neither has this name. A
        // fill wins when both do.
        return fill != 0 ? fill : -find(API_CompWallID);
    }
    default: return 0;
    }
}

// A '#' name of the element field table written from the value (a text, else a number),
// its record fields marked in the mask; false when the element has no such field.
bool SetElemField(lua_State* L, API_Element& elem, API_Element* mask, const char* name)
{
    // A number the field cannot hold is refused, never wrapped or cut.
    if (lua_isnumber(L, 2) && !ElemFieldNumberFits(elem.header.typeID, name, lua_tonumber(L, 2)))
        LuaRaiseError(L, "LuaSetObjParam: %s %.14g is out of range", name, lua_tonumber(L, 2));
    ElemFieldItem item;
    item.mode = ElemFieldItem::kWrite;
    item.name = name;
    // lua_type is used because lua_isnumber is also true for text such as "12". Such text passes
    // the range check above and is still handed on as text.
    if (lua_type(L, 2) == LUA_TSTRING)
        item.text = lua_tostring(L, 2);
    else
        item.number = lua_tonumber(L, 2);
    if (!ElemFieldByName(elem, item))
        return false;
    // A field may cover several separate pieces of the record, each given as offset and length.
    // Unlike in SetElemNum, they are marked even when the value is the same as before.
    if (mask != nullptr) {
        std::vector<std::pair<size_t, size_t>> spans;
        ElemFieldSpans(elem.header.typeID, name, spans);
        for (const auto& span : spans)
            std::memset(mask->bytes + span.first, 255, span.second);
    }
    return true;
}

}  // namespace

// A '#' name is tried first as one of the object properties below, then in the element field table
// and last as a parameter. Windows and doors start at the table, and without an element only the
// parameter remains.
void LuaSetObjParam(lua_State* L, API_Element* elem, CParamHandler& params, API_Element* mask)
{
    if (lua_gettop(L) < 2)
        LuaRaiseError(L, "LuaSetObjParam: params missing");
    const char* name = luaL_checkstring(L, 1);
    if (name[0] == '#' && elem != nullptr) {
        if (elem->header.typeID == API_ObjectID) {
            API_ObjectType& o = elem->object;
            if (StrCmpNoCase(name, "#id") == 0) {
                SetMemoInfoString(const_cast<API_ElementMemo*>(&params.GetMemo()), luaL_checkstring(L, 2));
                // The ID lies in the memo, where the mask has no bytes to mark, so the change is
                // recorded on the parameters instead.
                params.SetChanged();
                return;
            }
            // Placements take finite numbers only.
            auto finite = [L, name]() {
                const double v = luaL_checknumber(L, 2);
                if (!std::isfinite(v))
                    LuaRaiseError(L, "LuaSetObjParam: %s %.14g is out of range", name, v);
                return v;
            };
            if (StrCmpNoCase(name, "#pos.x") == 0)
                return SetElemNum(*elem, mask, o.pos.x, finite());
            if (StrCmpNoCase(name, "#pos.y") == 0)
                return SetElemNum(*elem, mask, o.pos.y, finite());
            if (StrCmpNoCase(name, "#level") == 0)
                return SetElemNum(*elem, mask, o.level, finite());
            if (StrCmpNoCase(name, "#angle") == 0)
                return SetElemNum(*elem, mask, o.angle, finite());
            if (StrCmpNoCase(name, "#pen") == 0) {
                // The limits are checked before the cast, because 40000 cast straight to int16_t
                // would turn into -25536.
                int16_t pen = int16_t(LuaCheckInteger(L, 2, "LuaSetObjParam: #pen", INT16_MIN, INT16_MAX));
                if (pen != o.pen) {
                    o.pen = pen;
                    MarkMask(mask, &o.pen, sizeof o.pen, *elem);
                }
                return;
            }
            if (StrCmpNoCase(name, "#linetype") == 0) {
                int16_t ltype = lua_isnumber(L, 2)
                                    ? int16_t(LuaCheckInteger(L, 2, "LuaSetObjParam: #linetype", INT16_MIN, INT16_MAX))
                                    : 0;
                // Text that is no number, or that reads as 0, is looked up as a line type name,
                // while text such as "5" has already been taken as the index. Any other kind of
                // value leaves 0.
                if (ltype == 0 && lua_type(L, 2) == LUA_TSTRING)
                    ltype = FindAttrIndex(API_LinetypeID, lua_tostring(L, 2), nullptr);
                if (ltype != o.ltypeInd) {
                    o.ltypeInd = ltype;
                    MarkMask(mask, &o.ltypeInd, sizeof o.ltypeInd, *elem);
                }
                return;
            }
            if (StrCmpNoCase(name, "#useobjlinetype") == 0) {
                // Only a nonzero number sets the flag. Everything else clears it, including the
                // Lua boolean true, which does not count as a number.
                const bool flag =
                    lua_isnumber(L, 2) && LuaCheckInteger(L, 2, "LuaSetObjParam: #useobjlinetype", INT32_MIN, INT32_MAX) != 0;
                if (flag != o.useObjLtype) {
                    o.useObjLtype = flag;
                    MarkMask(mask, &o.useObjLtype, sizeof o.useObjLtype, *elem);
                }
                return;
            }
        }
        if (SetElemField(L, *elem, mask, name))
            return;
    }
    // An unknown name is an error when writing, whereas reading it in PushParamValue gives nil.
    API_AddParType* par = params.FindParam(name);
    if (par == nullptr)
        LuaRaiseError(L, "LuaSetObjParam: no param %.100s", name);
    // Row and column are whole numbers (0 when absent or not numbers at all).
    const int32_t row = lua_isnumber(L, 3) ? int32_t(LuaCheckInteger(L, 3, "LuaSetObjParam: row", INT32_MIN, INT32_MAX)) : 0;
    const int32_t col =
        lua_isnumber(L, 4) ? int32_t(LuaCheckInteger(L, 4, "LuaSetObjParam: column", INT32_MIN, INT32_MAX)) : 0;
    bool isArray = par->typeMod == API_ParArray;
    // A write the handler refuses or cannot make is an error naming the object and the
    // parameter, never a quiet nothing.
    auto refused = [&](const char* reason) {
        char part[256] = "";
        // The object is named by its GUID when it has one. Without an element, or with a null
        // GUID, the library part's name takes its place.
        const std::string object = elem != nullptr && elem->header.guid != APINULLGuid
                                       ? "{" + GuidToString(elem->header.guid) + "}"
                                       : std::string(params.GetLibPartName(part, int32_t(sizeof part)));
        LuaRaiseError(L, "LuaSetObjParam: writing %.100s (row %d, column %d) of %s failed: %s", name, int(row), int(col),
                      object.c_str(), reason);
    };
    // Called only once a value is known to differ, so writing back an equal value does not by
    // itself switch the parameters to edit mode.
    auto needEdit = [&]() {
        if (!params.NeedEdit())
            refused(ApiErrName(params.GetErrCode()));
    };
    double value = 0.0;
    if (par->typeID == APIParT_CString) {
        // lua_isstring accepts numbers too, and these are stored as their text. Booleans, nil and
        // tables are refused.
        if (!lua_isstring(L, 2))
            luaL_typerror(L, 2, "string");
        const char* text = lua_tostring(L, 2);
        if (isArray) {
            CParamStrArray cells;
            if (!params.GetArray(name, cells))
                LuaRaiseError(L, "LuaSetObjParam: strtbl err %.100s", name);
            std::u16string wide = AnsiToU16(text);
            // Cut before the comparison below, so that writing the same overlong text a second
            // time is recognised as no change.
            if (wide.size() > 255)
                wide.resize(255);
            // A cell that does not exist yet is written too: rows past the last are added.
            cells.grow = true;
            const int32_t r = row > 0 ? row - 1 : 0;
            const int32_t c = col > 0 ? col - 1 : 0;
            const bool exists = r < cells.RowCount() && c < cells.ColCount();
            // The bounds are tested first, so GetCell is never asked for a cell outside the array.
            // A new cell is written even when the text is empty, since comparing it would have
            // nothing to compare with.
            if (!exists || wide != cells.GetCell(r, c)) {
                needEdit();
                if (!cells.SetCellW(r, c, wide.c_str()))
                    refused("the array has no such cell");
            }
        } else if (!params.SetStrIfChanged(name, text)) {
            refused(ApiErrName(params.GetErrCode()));
        }
    } else {
        if (lua_type(L, 2) == LUA_TNUMBER)
            value = lua_tonumber(L, 2);
        else if (lua_type(L, 2) == LUA_TSTRING)
            value = AttrIndexForText(par->typeID, lua_tostring(L, 2));
        else
            luaL_typerror(L, 2, "number");
        double current = 0.0;
        // Array cells are written without comparing. When the current value cannot be read, the
        // write is tried as well, so that a wrong row or column ends in the refusal below and does
        // not pass unnoticed.
        if (isArray || !params.GetNum(name, current, row, col) || std::fabs(current - value) > 1e-5) {
            needEdit();
            if (!params.SetNum(name, value, row, col))
                refused(isArray ? "the array has no such cell" : "the parameter is no array");
        }
    }
    // The size of an object exists twice, as parameter and as ratio in the record, and
    // PushParamValue reads the ratio, so both are updated. Writing 1.2 with a default size of 0.8
    // stores 1.5. With a default size of 0 no ratio can be formed, and the value itself is stored.
    if (elem != nullptr && elem->header.typeID == API_ObjectID &&
        (StrCmpNoCase(name, "a") == 0 || StrCmpNoCase(name, "b") == 0)) {
        const bool alongA = name[0] == 'a' || name[0] == 'A';
        double defaultSize = 0.0;
        if (GSErrCode err = GetObjectDefaultSize(*elem, alongA, defaultSize))
            LuaRaiseApiError(L, err);
        // As a ratio to the default size, so that reading the size back gives the value.
        SetElemNum(*elem, mask, alongA ? elem->object.xRatio : elem->object.yRatio,
                   defaultSize != 0.0 ? value / defaultSize : value);
    }
}

// --- support

void LuaRaiseApiError(lua_State* L, GSErrCode err)
{
    char text[256];
    FormatText(text, sizeof text, "ArchiCAD API-error %s", ApiErrName(err));
    // The text is passed as an argument and not as the format, so a percent sign in it is not
    // interpreted.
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
    // Exactly two arguments mean type and index. With any other count the first argument is read
    // as a GUID and the rest are ignored.
    if (n == 2) {
        attr.header.typeID = API_AttrTypeID(LuaCheckInteger(L, 1, "ac_getattrinfo: attribute type", INT32_MIN, INT32_MAX));
        attr.header.index = int16_t(LuaCheckInteger(L, 2, "ac_getattrinfo: attribute index", INT16_MIN, INT16_MAX));
    } else {
        API_Guid guid = APINULLGuid;
        const char* text = lua_tostring(L, 1);
        if (text == nullptr || !StringToGuid(text, guid)) {
            err = APIERR_BADID;
        } else {
            attr.header.guid = guid;
            // The search completes the header from the GUID, and the fetch below then uses that
            // header. Both forms meet there.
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
    // lua_pushstring ends at the first zero byte, so whatever follows a zero inside the text is
    // not returned.
    lua_pushstring(L, buffer.data());
    return 1;
}

}  // namespace vx
