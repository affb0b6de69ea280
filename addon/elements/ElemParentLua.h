#pragma once
// The element-parent script handler: the element script handler (ElemLua.h) that owns an
// element parent of its own, so that a script can open any element of the project by the
// GUID of one of its layer objects (elem_openparent), walk its layers and make one of them
// current (elem_openlayer, elem_closelayer), and let it go again (elem_closeparent). Option
// and corner scripts, the observer script of the main settings document and the listings
// run here.

#include <string>
#include <vector>

#include "elements/ElemLua.h"
#include "elements/ElemParent.h"

// One corner assignment collected by the corners command: the layer object, the corner
// type's id (at most 31 characters, empty for no type) and the corner number (1 to 4).
struct CornerConnection {
    API_Guid layer = APINULLGuid;
    std::string typeId;
    int32_t corner = 0;
};

class CWoxElemParentLua : public CWoxElemLua {
public:
    // No current layer and an empty parent. std::runtime_error when no state can be made.
    CWoxElemParentLua();
    ~CWoxElemParentLua() override;

    // The parent requests, then the layer requests of the element script handler.
    int DoRequest(lua_State* L, const char* selector, int argCount) override;

    // Appends the connections of the global table "gtblConn": every value that is a table with
    // the text "guidother" (a GUID), the text "idother" (cut to 31 characters) and the number
    // "cornerother", whose integer part must be a corner number 1 to 4; any other value is
    // skipped. The global is set to nil afterwards.
    void ReadCornerConnections(std::vector<CornerConnection>& out);

    // The embedded parent (empty until elem_openparent).
    CWoxElemParent& EmbeddedParent() { return parent_; }

private:
    int OpenParent(lua_State* L, int argCount);
    int CloseParent(lua_State* L, int argCount);
    int OpenLayer(lua_State* L, int argCount);

    CWoxElemParent parent_;
};
