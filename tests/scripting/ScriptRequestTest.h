#pragma once
// The fixture of the script request tests: the shipped library loaded, an operation
// environment open and a piece script host, against the simulated host. Chunks run as the
// add-on's commands run scripts and are checked by the result they leave in `r` or by their
// exact error text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <lua.hpp>

#include "GSGuid.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "UndoStep.h"
#include "pieces/OpEnv.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

class ScriptRequestTest : public HostFixture {
protected:
    void SetUp() override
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
    void TearDown() override
    {
        lua_.reset();
        env_.reset();
        SetWoxEnv(nullptr);
        HostFixture::TearDown();
    }

    // Sets the global to the GUID text.
    void Name(const char* global, const API_Guid& g)
    {
        lua_pushstring(lua_->State(), GS::GuidToString(g).c_str());
        lua_setglobal(lua_->State(), global);
    }
    // Runs the chunk inside one undoable command (its first line is line 2); the global r as
    // text, or "error: " and the error text without its traceback. N(x) in a chunk writes a number with four decimals,
    // -0 as 0; NS(...) several, separated by spaces.
    std::string Run(const std::string& chunk)
    {
        const std::string text =
            "function N(x) local s = string.format('%.4f', x) if s == '-0.0000' then s = '0.0000' end return s end "
            "function NS(...) local t = {} for i, x in ipairs({...}) do t[i] = N(x) end return table.concat(t, ' ') "
            "end\n" +
            chunk;
        char err[2048] = {};
        bool ok = false;
        InUndoStep([&] { ok = lua_->LoadString("script", text.c_str(), err, sizeof err, true); });
        if (!ok) {
            std::string e = err;
            return "error: " + e.substr(0, e.find("\nstack traceback:"));
        }
        std::string r;
        lua_->GetGlobalStr("r", r);
        return r;
    }

    int32_t part_ = 0;
    std::unique_ptr<CWoxOpEnv> env_;
    std::unique_ptr<CWoxLuaHandler> lua_;
};

}  // namespace woxtest
