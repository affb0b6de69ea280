#include "elements/ElemLua.h"

#include <stdexcept>

void CWoxElemLua::RunFromXml(CWoxElemParentLua&, const XmlNode&)
{
    throw std::runtime_error("CWoxElemLua::RunFromXml: not available yet");
}
