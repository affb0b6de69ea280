#include "elements/ElemParentLua.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The element and parent requests, looked at before the piece requests.
const char* const kElemSelectors[] = {
    "elem_openparent", "elem_closeparent", "elem_openlayer", "elem_quantities", "elem_closelayer", "elem_getrelations",
};

}  // namespace

CWoxElemParentLua::CWoxElemParentLua() : CWoxElemLua(nullptr) {}

int CWoxElemParentLua::DoRequest(lua_State* L, const char* selector, int argCount)
{
    for (const char* own : kElemSelectors)
        if (std::strcmp(own, selector) == 0)
            throw std::runtime_error(std::string("CWoxElemParentLua::DoRequest: ") + selector + " not available yet");
    return CWoxElemLua::DoRequest(L, selector, argCount);
}
