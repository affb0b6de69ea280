#include "scripting/WoxLuaHandler.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "pieces/Container.h"
#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "scripting/GetPolyRequest.h"
#include "scripting/McRequests.h"
#include "scripting/PlankRequests.h"
#include "scripting/ReinforceRequests.h"
#include "scripting/WoxLuaOptDlg.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"

namespace {

using RequestFunc = int (*)(CWoxLuaHandler& handler, lua_State* L, int argCount);

struct Request {
    const char* selector;
    RequestFunc func;
};

// In dispatch order.
const Request kRequests[] = {
    {"matlist", QpMatList},
    {"singlemat", QpSingleMat},
    {"plankinfo", QpPlankInfo},
    {"getpoly", QpGetPoly},
    {"mc_swapgroref", QpMcSwapGroRef},
    {"mc_rotgro", QpMcRotGro},
    {"mc_getgroinfo", QpMcGetGroInfo},
    {"mc_gettenoninfo", QpMcGetTenonInfo},
    {"mc_getcutinfo", QpMcGetCutInfo},
    {"mc_getnewmcid", QpMcGetNewMcId},
    {"mc_findtextpos", QpMcFindTextPos},
    {"op_get", QpOpGet},
    {"op_del", QpOpDel},
    {"getselplanks", QpGetSelPlanks},
    {"getsellisting", QpGetSelListing},
    {"mc_reinforcecalcsupport", QpMcReinforceCalcSupport},
    {"mc_reinforce2planks", QpMcReinforce2Planks},
    {"mc_reinforce2tbl", QpMcReinforce2Tbl},
    {"mc_explodepanel", QpMcExplodePanel},
    {"mc_nailings", QpNailings},
    {"getbegendplane", QpGetBegEndPlane},
    {"adjustbegend", QpAdjustBegEnd},
    {"cutplank", QpCutPlank},
    {"joinplanks", QpJoinPlanks},
    {"adjusttoside", QpAdjustToSide},
    {"delplank", QpDelPlank},
    {"editplank", QpEditPlank},
};

}  // namespace

// --- the handler

CWoxLuaHandler::CWoxLuaHandler(bool loadAutoTexts, bool withOptionsDialog)
{
    InitState(loadAutoTexts);
    if (State() == nullptr)
        throw std::runtime_error("CWoxLuaHandler: cannot create a Lua state");
    if (withOptionsDialog) {
        optDlg_ = std::make_unique<CWoxLuaOptDlg>();
        optDlg_->AttachLua(*this);
    }
    RegisterFunc(qp_request, "qp_request");
}

CWoxLuaHandler::~CWoxLuaHandler()
{
    // The dialog lets go of the state it is attached to, which the base closes after.
    optDlg_.reset();
}

IWoxPlankHandler* CWoxLuaHandler::OpenPlank() const
{
    if (openPiece_ == nullptr)
        return nullptr;
    // The command that opened the piece may have ended: its cache, and with it the piece,
    // is then gone, and whatever lives at that address now is not the script's piece.
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr || !env->GetRootContainer().Contains(openElem_))
        return nullptr;
    return openPiece_;
}

void CWoxLuaHandler::ClosePiece()
{
    IWoxPlankHandler* piece = OpenPlank();
    const bool changedBefore = changedBeforeOpen_;
    openPiece_ = nullptr;
    openElem_ = nullptr;
    changedBeforeOpen_ = false;
    if (piece == nullptr || !piece->HasParams())
        return;
    if (piece->GetParams().IsChanged()) {
        // The machinings are read again from the parameters the script changed.
        piece->DiscardMcList();
        piece->UpdateDependents();
    } else if (changedBefore) {
        piece->GetParams().SetChanged();
    }
}

void CWoxLuaHandler::BeforeRun() { ++runDepth_; }

void CWoxLuaHandler::AfterRun()
{
    // Every run and function call ends here, also when an error ends it. A nested one
    // belongs to the run around it, whose open object is still in use.
    if (runDepth_ > 0 && --runDepth_ > 0)
        return;
    // A piece left open is closed as ac_objectclose would, so that its earlier change mark
    // comes back and what the script changed is cleaned up and written at commit.
    if (openPiece_ != nullptr) {
        try {
            ClosePiece();
        } catch (const std::exception& e) {
            WoxSettings().LogException(e, "CWoxLuaHandler::AfterRun");
        }
    }
    vx::CAcadLuaHandler::AfterRun();
}

GSErrCode CWoxLuaHandler::FindElemByGuid(const API_Guid& guid, API_Element& elem, vx::CParamHandler*& params)
{
    if (WoxSettings().GetCurOpEnv() != nullptr && guid != APINULLGuid) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(guid, true);
        if (piece != nullptr && piece->HasParams()) {
            elem = piece->Elem();
            params = &piece->GetParams();
            return NoError;
        }
    }
    return vx::CAcadLuaHandler::FindElemByGuid(guid, elem, params);
}

int CWoxLuaHandler::ObjectOpen(lua_State* L)
{
    CheckObjectOpenArgs(L);
    if (lua_isnil(L, 1) && UseOwnElemRecord())
        return 0;
    luaL_checktype(L, 1, LUA_TSTRING);
    const char* text = lua_tostring(L, 1);
    if (text[0] == '>') {
        OpenObjectByGuidStr(L, text + 1);
        return 0;
    }
    IWoxPlankHandler* piece = OpenHandlerByGuid(text);
    if (piece == nullptr) {
        OpenObjectByGuidStr(L, text);
        return 0;
    }
    bool changedBefore = false;
    if (piece->HasParams()) {
        vx::CParamHandler& params = piece->GetParams();
        params.SetGrowOnSet(true);
        // The machining parameters must be current for the script.
        piece->ReleaseMcList();
        changedBefore = params.IsChanged();
        params.ClearChanged();
    } else {
        piece->ReleaseMcList();
    }
    openPiece_ = piece;
    openElem_ = piece;
    changedBeforeOpen_ = changedBefore;
    OwnCurElem() = piece->Elem();
    OwnCurMask() = *piece->GetElemMask();
    return 0;
}

int CWoxLuaHandler::ObjectClose(lua_State* L)
{
    ClosePiece();
    return vx::CAcadLuaHandler::ObjectClose(L);
}

vx::CParamHandler& CWoxLuaHandler::GetCurParams()
{
    if (IWoxPlankHandler* piece = OpenPlank())
        return piece->GetParams();
    return OwnParams();
}

API_Element& CWoxLuaHandler::GetCurElem()
{
    if (IWoxPlankHandler* piece = OpenPlank())
        return piece->Elem();
    return OwnCurElem();
}

API_Element& CWoxLuaHandler::GetCurMask()
{
    if (IWoxPlankHandler* piece = OpenPlank())
        return *piece->GetElemMask();
    return OwnCurMask();
}

void CWoxLuaHandler::SelectElemDatabase()
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr)
        return;
    const API_DatabaseInfo& db = env->GetRoot()->SavedDatabase();
    if (db.typeID == 0)
        return;
    ChangeDatabase(db.typeID, db.databaseUnId != APINULLGuid ? &db.databaseUnId : nullptr);
}

int CWoxLuaHandler::DoRequest(lua_State* L, const char* selector, int argCount)
{
    for (const Request& r : kRequests)
        if (std::strcmp(r.selector, selector) == 0)
            return r.func(*this, L, argCount);
    return 0;
}

IWoxPlankHandler* CWoxLuaHandler::OpenHandlerByGuid(const char* text) { return WXMISC_ElemFromRefString(text); }

// --- the global function

int qp_request(lua_State* L)
{
    const int argCount = lua_gettop(L);
    if (argCount == 0)
        LuaRaiseError(L, "qp_request: missing selector");
    const char* text = luaL_checkstring(L, 1);
    char selector[512];
    std::snprintf(selector, sizeof selector, "%s", text);
    AnsiLowerInPlace(selector);
    CWoxLuaHandler* handler = dynamic_cast<CWoxLuaHandler*>(&CLuaHandler::FromLX(L));
    if (handler == nullptr)
        throw std::runtime_error("qp_request: the state belongs to no piece script host");
    char message[496];
    try {
        return handler->DoRequest(L, selector, argCount);
    } catch (const std::exception& e) {
        std::snprintf(message, sizeof message, "qp_request exception %s: %s", ExceptionTypeName(e).c_str(), e.what());
    }
    // Raised outside the handler, so that the exception is gone when Lua unwinds.
    LuaRaiseError(L, "%s", message);
}
