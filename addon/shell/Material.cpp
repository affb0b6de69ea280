/*
 * Turns a material element into a typed object and hands it on to a plank's parameters or to a Lua
 * script. The constructor reads the simple attributes once; the profile polygons are not kept but
 * read from the stored node each time SetProfileParams runs. PolygonParamFromXml flattens each
 * polygon into a one-column array parameter.
 */
#include "shell/Material.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <lua.hpp>

#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/TextUtils.h"
#include "shell/host/ParamHandler.h"
#include "shell/script/LuaHandler.h"

namespace {

std::string Cut(const std::string& text, size_t length) { return text.substr(0, length); }

}  // namespace

CWoxMaterial::CWoxMaterial(const XmlNode& node) : node_(node)
{
    id_ = Cut(XmlGetAttr(node, "id"), 31);
    std::string name = XmlFindAttr(node, "name");
    // The fallback is the id as already cut to 31 characters.
    name_ = Cut(name.empty() ? id_ : name, 63);

    std::string type = XmlFindAttr(node, "type");
    if (type.empty() || StrCmpNoCase(type.c_str(), "log") == 0)
        type_ = kTypeLog;
    else if (StrCmpNoCase(type.c_str(), "column") == 0)
        type_ = kTypeColumn;
    else
        type_ = kTypeOther;

    std::string shape = XmlGetAttr(node, "shape");
    // Unlike the type, the shape is compared with case, and any other word ends as a rectangle.
    shape_ = shape == "plane" ? kShapePlane : shape == "round" ? kShapeRound : kShapeRect;
    thickness_ = XmlGetAttrNum(node, "thickness");
    height_ = XmlGetAttrNum(node, "height");
    overlap_ = XmlFindAttrNum(node, "overlap", 0);
    maxLen_ = XmlFindAttrNum(node, "maxlen", 0);
    m3Factor_ = XmlFindAttrNum(node, "m3factor", 0);
    fixLen_ = XmlFindAttrNum(node, "fixlen", 0);
    // Only the exact text "0" takes the material off the list; a missing attribute leaves it on.
    listed_ = XmlFindAttr(node, "tolist") == "0" ? 0 : 1;
}

void PushMaterialToLua(lua_State* L, const CWoxMaterial& material)
{
    // The table stays on top of the stack for the caller; -3 is its place once a key and a value
    // lie above it.
    lua_newtable(L);
    LuaSetFieldStr(L, "id", material.Id().c_str(), -3);
    LuaSetFieldStr(L, "name", material.Name().c_str(), -3);
    LuaSetFieldNum(L, "shape", material.GetShape(), -3);
    LuaSetFieldNum(L, "thickness", material.Thickness(), -3);
    LuaSetFieldNum(L, "height", material.Height(), -3);
    LuaSetFieldNum(L, "m3factor", material.M3Factor(), -3);
}

void CWoxMaterial::SetProfileParams(CWoxPlankHandlerPlank& plank) const
{
    vx::CParamHandler& params = plank.GetParams();
    params.SetStr("iMatId", id_.c_str());
    params.SetStr("iMatIdBase", "");
    params.SetNum("iMatShape", shape_);
    params.SetNum("iMaxLen", maxLen_);
    // The results are not looked at: a piece that lacks one of the tables still gets the others.
    PolygonParamFromXml(XmlFindPath(node_, "profile"), params, "iMatProfileTbl");
    PolygonParamFromXml(XmlFindPath(node_, "profile_xz/beg"), params, "iMatProfileXzBeg");
    PolygonParamFromXml(XmlFindPath(node_, "profile_xz/mid"), params, "iMatProfileXzMid");
    PolygonParamFromXml(XmlFindPath(node_, "profile_xz/end"), params, "iMatProfileXzEnd");
    // The plank operations come last: they move the body and read the parameters above.
    if (thickness_ != 0)
        plank.SetWidth(thickness_);
    if (height_ != 0)
        plank.SetHeight(height_);
    plank.SetMatFixLen(fixLen_);
}

bool PolygonParamFromXml(const XmlNode& node, vx::CParamHandler& params, const char* name)
{
    vx::CParamNumArray array;
    if (!params.GetArray(name, array) || !array.IsBound())
        return false;
    std::vector<double> cells;
    XmlChildIter it(node);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (std::strcmp(child.Name(), "point") != 0)
            continue;
        double x = 0, y = 0, status = 0;
        // All three numbers must be read: "10 20" counts 2 and the point is left out whole, which
        // keeps the rows in threes.
        if (std::sscanf(XmlFindAttr(child, "xym").c_str(), "%lf %lf %lf", &x, &y, &status) != 3)
            continue;
        cells.insert(cells.end(), {x, y, status});
    }
    // Two points give 6 rows: x, y, status, then x, y, status. Without points one row stays, and
    // ZeroAll clears it so that no earlier polygon shows through.
    if (!array.SetRowCount(cells.empty() ? 1 : int32_t(cells.size())))
        return false;
    array.ZeroAll();
    for (size_t row = 0; row < cells.size(); ++row)
        params.SetNum(name, cells[row], int32_t(row) + 1, 1);
    return true;
}
