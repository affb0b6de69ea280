#include "elements/ElemParentLua.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemOutline.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemQuantities.h"
#include "shell/script/LuaHandler.h"

namespace {

// The layer's text parameter, "" without it.
std::string ParentLuaParamText(CWoxElem& layer, const char* name)
{
    char buffer[256] = "";
    if (!layer.Params().GetStr(name, buffer, int32_t(sizeof buffer)))
        return "";
    return buffer;
}

// The GUID of the text argument at the index, or null for one that is no GUID.
bool ParentLuaGuidArg(lua_State* L, int index, API_Guid& guid)
{
    const char* text = lua_tostring(L, index);
    guid = APINULLGuid;
    return text != nullptr && GS::StringToGuid(text, guid) && guid != APINULLGuid;
}

}  // namespace

CWoxElemParentLua::CWoxElemParentLua() : CWoxElemLua(nullptr) {}

CWoxElemParentLua::~CWoxElemParentLua()
{
    // The current layer may be one of the parent's, which goes first.
    if (CurElem() != nullptr && parent_.FindElem(CurElem()->Guid()) == CurElem())
        SetCurElem(nullptr);
}

int CWoxElemParentLua::OpenParent(lua_State* L, int argCount)
{
    if (argCount < 2 || lua_isnil(L, 2))
        LuaRaiseError(L, "OpenParent: missing layer id");
    API_Guid guid;
    if (!ParentLuaGuidArg(L, 2, guid))
        LuaRaiseError(L, "OpenParent: bad guid");
    // A parent opened before goes, and with it a current layer of it.
    if (CurElem() != nullptr && parent_.FindElem(CurElem()->Guid()) == CurElem())
        SetCurElem(nullptr);
    bool opened = false;
    std::string failure;
    try {
        parent_.Clear();
        // The planks are loaded: a layer made current gives its edges to the script.
        opened = parent_.Open(guid, true, nullptr, kElemLoadPlanks);
    } catch (const std::exception& e) {
        failure = e.what();
        parent_.Clear();
    }
    if (!opened || parent_.Layers().empty())
        LuaRaiseError(L, "OpenParent: opening parent failed");
    // The table.
    CWoxElem& master = parent_.GetMasterElemX();
    const CWoxElemOutline& m = master.GetRotatedOutline();
    Box2DData mBox{};
    m.polys.GetBounds(mBox);
    CWoxElem& first = *parent_.Layers().front();
    const Vector3D origin0 = first.GetRotatedOutline().origin;
    const Vector3D normal0 = first.GetRotatedOutline().normal;
    lua_newtable(L);
    LuaSetFieldStr(L, "id", parent_.GetElemTypeId().c_str(), -3);
    LuaSetFieldStr(L, "guid", GS::GuidToString(master.Guid()).c_str(), -3);
    double zMin = 1e100, zMax = -1e100;
    lua_pushstring(L, "tblelems");
    lua_newtable(L);
    int n = 0;
    for (const auto& l : parent_.Layers()) {
        CWoxElem& layer = *l;
        const CWoxElemOutline& o = layer.GetRotatedOutline();
        const double thickness = layer.Params().GetNumX("iThickness");
        const double zoff = (o.origin - origin0).Dot(normal0);
        const double zFar = (o.origin + o.normal * thickness - origin0).Dot(normal0);
        zMin = std::min({zMin, zoff, zFar});
        zMax = std::max({zMax, zoff, zFar});
        Box2DData box{};
        o.polys.GetBounds(box);
        // The layer's box corners in the master's axes.
        double uMin = 1e100, uMax = -1e100, vMin = 1e100, vMax = -1e100;
        for (const auto& [u, v] : {std::pair{box.xMin, box.yMin}, std::pair{box.xMax, box.yMax}}) {
            const Vector3D w = o.ToWorld(u, v) - m.origin;
            const double mu = w.Dot(m.xAxis), mv = w.Dot(m.yAxis);
            uMin = std::min(uMin, mu), uMax = std::max(uMax, mu);
            vMin = std::min(vMin, mv), vMax = std::max(vMax, mv);
        }
        std::string type = XmlFindAttr(layer.LayerRef().layerNode, "type");
        if (type.empty())
            type.assign(layer.Settings().layerType, strnlen(layer.Settings().layerType, sizeof layer.Settings().layerType));
        lua_pushnumber(L, ++n);
        lua_newtable(L);
        LuaSetFieldStr(L, "id", ParentLuaParamText(layer, "iElemTypeId").c_str(), -3);
        LuaSetFieldStr(L, "type", type.c_str(), -3);
        LuaSetFieldStr(L, "guid", GS::GuidToString(layer.Guid()).c_str(), -3);
        LuaSetFieldNum(L, "zoff", zoff, -3);
        LuaSetFieldNum(L, "xsize", box.xMax - box.xMin, -3);
        LuaSetFieldNum(L, "ysize", box.yMax - box.yMin, -3);
        LuaSetFieldNum(L, "thickness", thickness, -3);
        LuaSetFieldNum(L, "x1off", mBox.xMin - uMin, -3);
        LuaSetFieldNum(L, "x2off", uMax - mBox.xMax, -3);
        LuaSetFieldNum(L, "y1off", mBox.yMin - vMin, -3);
        LuaSetFieldNum(L, "y2off", vMax - mBox.yMax, -3);
        lua_settable(L, -3);
    }
    lua_settable(L, -3);
    LuaSetFieldNum(L, "thickness", zMax - zMin, -3);
    return 1;
}

int CWoxElemParentLua::CloseParent(lua_State* L, int argCount)
{
    if (argCount >= 2 && lua_type(L, 2) == LUA_TNUMBER && lua_tonumber(L, 2) == 1.0) {
        // A layer's planks made by the script belong to it only once its plank set has
        // written their links; the layers carry them to the host.
        for (const auto& l : parent_.Layers())
            if (CWoxElemPlanks* set = l->Planks())
                set->WritePlanks();
        parent_.SaveAll();
    }
    // The layers are destroyed: a current layer of them must not outlive them.
    if (CurElem() != nullptr && parent_.FindElem(CurElem()->Guid()) == CurElem())
        SetCurElem(nullptr);
    parent_.Clear();
    return 0;
}

int CWoxElemParentLua::OpenLayer(lua_State* L, int argCount)
{
    if (argCount < 2 || lua_isnil(L, 2))
        LuaRaiseError(L, "OpenLayer: missing layer id");
    API_Guid guid;
    if (!ParentLuaGuidArg(L, 2, guid))
        LuaRaiseError(L, "OpenLayer: bad guid");
    CWoxElem* layer = parent_.FindElem(guid);
    if (layer == nullptr)
        LuaRaiseError(L, "OpenLayer: given element guid not found");
    std::string failure;
    try {
        SetCurElem(layer);
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    if (!failure.empty())
        LuaRaiseError(L, "%s", failure.c_str());
    return 0;
}

int CWoxElemParentLua::DoRequest(lua_State* L, const char* selector, int argCount)
{
    if (std::strcmp(selector, "elem_openparent") == 0)
        return OpenParent(L, argCount);
    if (std::strcmp(selector, "elem_closeparent") == 0)
        return CloseParent(L, argCount);
    if (std::strcmp(selector, "elem_openlayer") == 0)
        return OpenLayer(L, argCount);
    if (std::strcmp(selector, "elem_quantities") == 0)
        return ElemQuantitiesRequest(L, argCount);
    if (std::strcmp(selector, "elem_closelayer") == 0) {
        SetCurElem(nullptr);
        return 0;
    }
    return CWoxElemLua::DoRequest(L, selector, argCount);
}

void CWoxElemParentLua::ReadCornerConnections(std::vector<CornerConnection>& out)
{
    lua_State* L = State();
    if (L == nullptr)
        return;
    // The table is the script's: it is read raw, so that a metatable the script set (on the
    // globals, the list or an entry) runs no code here. A field that only a metamethod would
    // give is missing, and its entry is skipped.
    lua_pushstring(L, "gtblConn");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            // value at -1, key at -2
            if (lua_istable(L, -1)) {
                lua_pushstring(L, "guidother");
                lua_rawget(L, -2);
                lua_pushstring(L, "idother");
                lua_rawget(L, -3);
                lua_pushstring(L, "cornerother");
                lua_rawget(L, -4);
                const bool typed = lua_type(L, -3) == LUA_TSTRING && lua_type(L, -2) == LUA_TSTRING &&
                                   lua_type(L, -1) == LUA_TNUMBER;
                if (typed) {
                    CornerConnection c;
                    const double corner = lua_tonumber(L, -1);
                    // A corner number outside 1 to 4 (or no number at all) names no corner that
                    // a page shows or clears: the entry is skipped, as one naming no layer.
                    const bool cornerOk = corner == corner && corner >= 1.0 && corner < 5.0;
                    if (cornerOk && GS::StringToGuid(lua_tostring(L, -3), c.layer)) {
                        c.typeId = lua_tostring(L, -2);
                        if (c.typeId.size() > 31)
                            c.typeId.resize(31);
                        c.corner = int32_t(corner);
                        out.push_back(c);
                    }
                }
                lua_pop(L, 3);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    lua_pushstring(L, "gtblConn");
    lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
}
