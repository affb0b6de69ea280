#pragma once
// CAcadLuaHandler: the script host that knows the host model. It registers the global
// ac_ functions (elements, library-part objects, attributes, one open object whose
// parameters a script reads and changes, the environment and geometry requests) and keeps
// the state they share. Derived handlers override the virtual operations to open their
// own kind of object; the thin ac_ functions always call through these slots.
//
// An open object is written back only by ac_objectclose; every run or function call ends
// with AfterRun, which drops an object left open without writing it.

#include <cstdint>

#include "ApiTypes.h"
#include "shell/AutoTexts.h"
#include "shell/host/ElemList.h"
#include "shell/host/ParamHandler.h"
#include "shell/script/LuaHandler.h"

class IWoxPlankHandler;
class PolyShape;
class PolyShapeList;
struct Line2D;

namespace vx {

class CAcadLuaHandler : public CLuaHandler {
public:
    CAcadLuaHandler();
    ~CAcadLuaHandler() override;

    void AfterRun() override;

    // Fetches the element and hands out the lookup parameters, reopened read-only when they
    // belong to another element.
    virtual GSErrCode FindElemByGuid(const API_Guid& guid, API_Element& elem, CParamHandler*& params);
    virtual int ElemGet(lua_State* L);
    virtual int ObjectOpen(lua_State* L);
    virtual int ObjectGet(lua_State* L);
    virtual int ObjectSet(lua_State* L);
    virtual int ObjectClose(lua_State* L);
    // True after a derived handler copied its own element into the current element.
    virtual bool UseOwnElemRecord() { return false; }
    virtual CParamHandler& GetCurParams() { return objParams_; }
    virtual API_Element& GetCurElem() { return curElem_; }
    virtual API_Element& GetCurMask() { return curMask_; }
    // Makes the database of the handler's elements current before listing or selecting.
    virtual void SelectElemDatabase() {}
    // The requests of derived handlers by selector (lower-cased, the argument count with
    // the selector): the number of results pushed. No handler here knows any: 0.
    virtual int DoRequest(lua_State* L, const char* selector, int argCount);
    // The piece a reference text names; the pieces come with derived handlers: null here.
    virtual IWoxPlankHandler* OpenHandlerByGuid(const char* text);

    // Init, then the ac_ functions; with loadAutoTexts the project's autotexts are read and
    // the result is the success of that read.
    bool InitState(bool loadAutoTexts);

    const AutoTextList& AutoTexts() const { return autoTexts_; }
    AutoTextList& AutoTexts() { return autoTexts_; }
    bool ObjectIsOpen() const { return curElem_.header.typeID != API_ZombieElemID; }

    // ac_objectopen's checks: an argument, and no object open yet (Lua errors).
    void CheckObjectOpenArgs(lua_State* L);
    // Opens the host object of the GUID text as the open object (Lua errors when the host
    // cannot read it or its parameters).
    void OpenObjectByGuidStr(lua_State* L, const char* text);

    // Bodies of the functions that are not virtual slots.
    int FindObj(lua_State* L);
    int GetObjParam(lua_State* L);

protected:
    void DropObject();
    // The handler's own open-object records and parameters, which derived handlers fill
    // when they open their own kind of object.
    API_Element& OwnCurElem() { return curElem_; }
    API_Element& OwnCurMask() { return curMask_; }
    CParamHandler& OwnParams() { return objParams_; }

private:
    CElemListHolderNoDup allObjects_;
    CElemListHolderNoDup selectedObjects_;
    AutoTextList autoTexts_;
    CParamHandler lookupParams_;
    API_Elem_Head lookupHead_{};
    CParamHandler objParams_;
    API_Element curElem_{};
    API_Element curMask_{};
};

// Raises "ArchiCAD API-error %s" with the host error's name.
[[noreturn]] void LuaRaiseApiError(lua_State* L, GSErrCode err);
// Sets x, y and z of the table on top of the stack.
void LuaSetFieldsXYZ(lua_State* L, double x, double y, double z);
// Reads the polygon table at the index; false for an empty or unusable polygon.
bool ParsePoly(lua_State* L, int index, PolyShape& poly);
// Reads a table of polygon tables; only usable polygons are kept, in order.
void ParsePolyList(lua_State* L, int index, PolyShapeList& list);

// Pushes one element property ('#' names) or parameter value (nil when there is none);
// the autotexts expand references in text parameters.
int LuaPushObjParam(lua_State* L, const API_Element& elem, CParamHandler& params, const char* name, int32_t row,
                    int32_t col, const AutoTextList* autoTexts = nullptr);
// Sets one element field or parameter from the stack (name, value, optional row and
// column); changed element fields are marked in the mask when one is given.
void LuaSetObjParam(lua_State* L, API_Element* elem, CParamHandler& params, API_Element* mask);

// The global functions.
int ac_elemget(lua_State* L);
int ac_findobj(lua_State* L);
int ac_getobjparam(lua_State* L);
int ac_getattrinfo(lua_State* L);
int ac_objectopen(lua_State* L);
int ac_objectget(lua_State* L);
int ac_objectset(lua_State* L);
int ac_objectclose(lua_State* L);
int ac_environment(lua_State* L);
int ac_msgbox(lua_State* L);
int ac_mbstoutf8(lua_State* L);
int ac_geo(lua_State* L);

}  // namespace vx
