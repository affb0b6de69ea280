/*
 * Runs Lua scripts on a freshly set up host inside one undo step each: Name passes GUIDs in as
 * globals, and RunScript hands back the global r or an error text.
 */
#include "PieceScriptFixture.h"

#include "GSGuid.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "pieces/OpEnv.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

void PieceScriptFixture::SetUp()
{
    HostFixture::SetUp();
    part_ = LoadDataLibrary();
    ASSERT_GT(part_, 0);
    InitConfigRecord(WoxEnvOwn().ConfigRecord());
    SetWoxEnv(&WoxEnvOwn());
    WoxSettings().UpdateLibraryKinds();
    env_ = std::make_unique<CWoxOpEnv>();
    lua_ = std::make_unique<CWoxLuaHandler>(false, false);
}

void PieceScriptFixture::TearDown()
{
    // Reverse of SetUp: handler, then environment, and the host's folders last.
    lua_.reset();
    env_.reset();
    SetWoxEnv(nullptr);
    HostFixture::TearDown();
}

void PieceScriptFixture::Name(const char* global, const API_Guid& g)
{
    lua_pushstring(lua_->State(), GS::GuidToString(g).c_str());
    lua_setglobal(lua_->State(), global);
}

std::string PieceScriptFixture::RunScript(const std::string& text)
{
    char err[2048] = {};
    bool ok = false;
    InUndoStep([&] { ok = lua_->LoadString("script", text.c_str(), err, sizeof err, true); });
    if (!ok) {
        std::string e = err;
        // Without a traceback find gives npos, and substr then keeps the whole message.
        return "error: " + e.substr(0, e.find("\nstack traceback:"));
    }
    std::string r;
    lua_->GetGlobalStr("r", r);
    return r;
}

}  // namespace woxtest
