#pragma once
// The element-parent script handler: the element script handler (ElemLua.h) that will own
// an element parent of its own. The element and parent requests it will offer scripts
// come with the wall elements; until then those selectors answer that they are not
// available yet and every other selector goes to the piece requests, which is all the
// observer script of the main settings document needs.

#include "elements/ElemLua.h"

class CWoxElemParentLua : public CWoxElemLua {
public:
    // std::runtime_error when no state can be made.
    CWoxElemParentLua();

    int DoRequest(lua_State* L, const char* selector, int argCount) override;
};
