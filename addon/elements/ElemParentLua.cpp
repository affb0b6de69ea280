#include "elements/ElemParentLua.h"

#include <stdexcept>

CWoxElemParentLua::CWoxElemParentLua()
{
    if (!Init())
        throw std::runtime_error("CWoxElemParentLua: cannot create a Lua state");
}
