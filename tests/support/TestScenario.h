#pragma once
// A scenario state of a test's own, so that a test sets the host up as a user would (the
// scenario functions of docs/scenario-api.md) and checks what they refuse.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "ApiTypes.h"
#include "GSGuid.h"
#include "Scenario.h"

namespace woxtest {

class TestScenario {
public:
    TestScenario(const std::string& outDir, const std::string& dataDir, const std::string& configDir)
        : scenario_(hostapp::ScenarioContext{outDir, dataDir, configDir, nullptr})
    {
    }

    // Runs a chunk; an error fails the test.
    void Run(const std::string& chunk) { EXPECT_TRUE(scenario_.RunString(chunk)) << chunk << ": " << scenario_.Error(); }

    // The GUID an expression gives (placing an element, say); it is kept in the global `g`
    // for the chunks that follow.
    API_Guid Guid(const std::string& expr)
    {
        Run("g = " + expr);
        lua_getglobal(scenario_.State(), "g");
        API_Guid guid = APINULLGuid;
        const char* text = lua_tostring(scenario_.State(), -1);
        EXPECT_TRUE(text != nullptr && GS::StringToGuid(text, guid)) << expr;
        lua_pop(scenario_.State(), 1);
        return guid;
    }

    // The error a chunk ends with; "" when it ran.
    std::string Error(const std::string& chunk)
    {
        return scenario_.RunString(chunk) ? std::string() : scenario_.Error();
    }

    // The chunk must end with an error that contains `part`.
    void ExpectError(const std::string& chunk, const std::string& part)
    {
        SCOPED_TRACE(chunk);
        const std::string error = Error(chunk);
        EXPECT_NE(error.find(part), std::string::npos) << error;
    }

private:
    hostapp::Scenario scenario_;
};

}  // namespace woxtest
