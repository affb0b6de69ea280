#pragma once
// The element-parent script handler: the element script handler (ElemLua.h) that owns an
// element parent of its own, so that a script can open any element of the project by the
// GUID of one of its layer objects (elem_openparent), walk its layers and make one of them
// current (elem_openlayer, elem_closelayer), and let it go again (elem_closeparent). Option
// and corner scripts, the observer script of the main settings document and the listings
// run here.

#include "elements/ElemLua.h"
#include "elements/ElemParent.h"

class CWoxElemParentLua : public CWoxElemLua {
public:
    // No current layer and an empty parent. std::runtime_error when no state can be made.
    CWoxElemParentLua();
    ~CWoxElemParentLua() override;

    // The parent requests, then the layer requests of the element script handler.
    int DoRequest(lua_State* L, const char* selector, int argCount) override;

    // The embedded parent (empty until elem_openparent).
    CWoxElemParent& EmbeddedParent() { return parent_; }

private:
    int OpenParent(lua_State* L, int argCount);
    int CloseParent(lua_State* L, int argCount);
    int OpenLayer(lua_State* L, int argCount);

    CWoxElemParent parent_;
};
