#pragma once
// The host-side scenario API: a Lua state of its own (separate from the add-on's script
// states) that builds a model, edits it as a user would and checks what happened.

#include <functional>
#include <string>
#include <vector>

#include "ApiTypes.h"

struct lua_State;

namespace hostapp {

class AddOnModule;

struct ScenarioContext {
    std::string outDir;      // where the scenario may write files
    std::string dataDir;     // the data folder in use
    std::string configDir;   // the per-user folder of the configuration file
    AddOnModule* addOn = nullptr;
};

class Scenario {
public:
    explicit Scenario(ScenarioContext context);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // Runs a scenario file; false with Error() naming the failed step.
    bool RunFile(const std::string& path);
    bool RunString(const std::string& chunk, const std::string& name = "=scenario");
    const std::string& Error() const { return error_; }

    lua_State* State() { return L_; }
    const ScenarioContext& Context() const { return ctx_; }

    // Registers more functions in the `wox` table (other parts of the host add theirs).
    using Registrar = std::function<void(lua_State*)>;
    static void AddRegistrar(Registrar r);

private:
    bool Finish(int status);

    lua_State* L_ = nullptr;
    ScenarioContext ctx_;
    std::string error_;
};

struct ElementRec;
struct LibParam;

// Arguments of scenario functions: a GUID text, or the live element it names; a Lua error
// otherwise.
API_Guid CheckGuid(lua_State* L, int arg);
ElementRec& CheckElement(lua_State* L, int arg);

// Sets the parameters a Lua table names ({name = value, ...}: numbers, booleans, texts, or
// flat tables of an array's values row by row); a Lua error names a parameter the library
// part `partName` lacks or a value it cannot take.
void SetParamsFromTable(lua_State* L, int t, std::vector<LibParam>& params, const std::string& partName);

// The model as canonical JSON text: the project file's text (keys in schema order,
// elements in creation order).
std::string DumpModelJson();

}  // namespace hostapp
