#pragma once
// Calls of other add-ons' commands and their parameter lists: what the add-on called, the
// host's own stand-in modules (the DAE export), and a failure the scenario asks for.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hostapp {

struct AddOnCommandCall {
    uint32_t developerID = 0;
    uint32_t localID = 0;
    uint32_t command = 0;
    int32_t version = 0;
    std::vector<std::pair<std::string, std::string>> params;  // name and text, in index order
    bool silent = false;
    int32_t result = 0;
};

constexpr uint32_t kDaeExportDeveloperID = 0x47732F64;
constexpr uint32_t kDaeExportLocalID = 0x6678960C;

const std::vector<AddOnCommandCall>& AddOnCommandCalls();
// The next call fails with this error (0: none), after it is recorded.
void SetNextAddOnCommandError(int32_t error);
// The parameter lists made and not freed yet.
size_t OpenParameterLists();
// As in a freshly started host: no call recorded, no failure asked for, every parameter list
// freed.
void ResetAddOnCommands();

}  // namespace hostapp
