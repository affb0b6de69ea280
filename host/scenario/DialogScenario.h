#pragma once
// Scenario functions of the dialog area (panels, items, hot keys, prompts).

#include <string>

struct lua_State;

namespace hostapp {

// Raises a Lua error naming every failure the dialog library and the prompts reported
// since the last call (an exception that escaped an observer, a prompt the scenario did not
// expect). Scenario functions that let the add-on run call it before they return.
void RaisePromptFailures(lua_State* L);

// Where the running scenario function was called ("queued at FILE:LINE"), naming a queued
// answer in reports.
std::string QueuedAt(lua_State* L);

}  // namespace hostapp
