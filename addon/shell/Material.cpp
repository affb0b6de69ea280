#include "shell/Material.h"

#include <cstdlib>

#include <lua.hpp>

#include "shell/TextUtils.h"
#include "shell/script/LuaHandler.h"

namespace {

std::string Cut(const std::string& text, size_t length) { return text.substr(0, length); }

}  // namespace

CWoxMaterial::CWoxMaterial(const XmlNode& node) : node_(node)
{
    id_ = Cut(XmlGetAttr(node, "id"), 31);
    std::string name = XmlFindAttr(node, "name");
    name_ = Cut(name.empty() ? id_ : name, 63);

    std::string type = XmlFindAttr(node, "type");
    if (type.empty() || StrCmpNoCase(type.c_str(), "log") == 0)
        type_ = kTypeLog;
    else if (StrCmpNoCase(type.c_str(), "column") == 0)
        type_ = kTypeColumn;
    else
        type_ = kTypeOther;

    std::string shape = XmlGetAttr(node, "shape");
    shape_ = shape == "plane" ? kShapePlane : shape == "round" ? kShapeRound : kShapeRect;
    thickness_ = XmlGetAttrNum(node, "thickness");
    height_ = XmlGetAttrNum(node, "height");
    overlap_ = XmlFindAttrNum(node, "overlap", 0);
    maxLen_ = XmlFindAttrNum(node, "maxlen", 0);
    m3Factor_ = XmlFindAttrNum(node, "m3factor", 0);
    fixLen_ = XmlFindAttrNum(node, "fixlen", 0);
    listed_ = XmlFindAttr(node, "tolist") == "0" ? 0 : 1;
}

void PushMaterialToLua(lua_State* L, const CWoxMaterial& material)
{
    lua_newtable(L);
    LuaSetFieldStr(L, "id", material.Id().c_str(), -3);
    LuaSetFieldStr(L, "name", material.Name().c_str(), -3);
    LuaSetFieldNum(L, "shape", material.GetShape(), -3);
    LuaSetFieldNum(L, "thickness", material.Thickness(), -3);
    LuaSetFieldNum(L, "height", material.Height(), -3);
    LuaSetFieldNum(L, "m3factor", material.M3Factor(), -3);
}
