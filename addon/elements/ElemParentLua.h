#pragma once
// The element-parent script handler. The element requests it offers scripts come with the
// wall elements; until then it is the plain script host, which is all the observer script
// of the main settings document needs.

#include "shell/script/LuaHandler.h"

class CWoxElemParentLua : public CLuaHandler {
public:
    // A new state with the standard libraries; std::runtime_error when none can be made.
    CWoxElemParentLua();
};
