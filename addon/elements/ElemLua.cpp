#include "elements/ElemLua.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"

namespace {

void SetGlobalText(lua_State* L, const char* name, const char* text)
{
    if (L == nullptr)
        return;
    if (text != nullptr)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
    lua_setglobal(L, name);
}

// The edges of the layer's first polygon into gnPlanks and gtblEdges, as elem_getpoly loads
// them; they come from the layer's open plank set. A layer without one is current without
// edges.
void LuaGetPoly(CWoxElem& layer)
{
    CWoxElemParent* parent = layer.Parent();
    if (parent != nullptr && (parent->LoadFlags() & kElemLoadPlanks) != 0)
        throw std::runtime_error("LuaGetPoly: the edges of element plank sets are not available");
}

}  // namespace

CWoxElemLua::CWoxElemLua(CWoxElem* layer) : CWoxLuaHandler(false, true)
{
    if (layer != nullptr)
        SetCurElem(layer);
}

CWoxElemLua::~CWoxElemLua() = default;

namespace {

const char* const kLayerSelectors[] = {
    "elemcorethickness", "lintels",          "elem_lintels",    "elem_getpolyscount", "elem_getpoly",    "elem_getinfo",
    "elem_createplanks", "elem_getstudmat", "elem_moveside", "elem_marknoplanks",  "elem_domarkings",
};

}  // namespace

int CWoxElemLua::DoRequest(lua_State* L, const char* selector, int argCount)
{
    if (std::strcmp(selector, "elem_getrelations") == 0)
        throw std::runtime_error("CWoxElemLua::DoRequest: elem_getrelations not available yet");
    if (curElem_ != nullptr)
        for (const char* own : kLayerSelectors)
            if (std::strcmp(own, selector) == 0)
                throw std::runtime_error(std::string("CWoxElemLua::DoRequest: ") + selector + " not available yet");
    return CWoxLuaHandler::DoRequest(L, selector, argCount);
}

void CWoxElemLua::RunFromXml(const XmlNode& node)
{
    // 1.
    scriptNode_ = node;
    std::string text;
    text.reserve(4096);
    // 2., 3.
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(true);
    for (int i = 0;; ++i) {
        char name[16];
        if (i == 0)
            std::snprintf(name, sizeof name, "ref");
        else
            std::snprintf(name, sizeof name, "ref%d", i);
        if (node.IsEmpty() || !node.Raw().attribute(name))
            break;
        const std::string ref = XmlFindAttr(node, name);
        std::string path;
        if (ref.find('/') == std::string::npos) {
            // The whole id goes into the path; one the path grammar cannot carry is refused.
            if (!XmlIsSafePathValue(ref.c_str()))
                ThrowXmlException(node, "CWoxElemLua::RunFromXml: script id '%s' cannot be looked up", ref.c_str());
            path = "elem/settings/scripts/script[@id='" + ref + "']";
        } else {
            path = ref;
        }
        const XmlNode script = XmlGetPath(doc.Tree(), path.c_str());
        if (const char* body = XmlGetText(script, nullptr, true))
            text += body;
        text += '\n';
    }
    // 4.
    if (const char* own = node.IsEmpty() ? nullptr : XmlGetText(node, nullptr, true))
        text += own;
    // 5.
    char err[4096] = "";
    if (!LoadString("CWoxElemLua::RunFromXml", text.c_str(), err, int(sizeof err), true))
        ThrowXmlException(node, "CWoxElemLua::RunFromXml failed:\n%s", err);
}

void CWoxElemLua::SetCurElem(CWoxElem* layer)
{
    // 1. The edge lists belong to the plank sets; none is kept yet.
    curElem_ = layer;
    lua_State* L = State();
    // 2.
    if (layer == nullptr) {
        SetGlobalText(L, "gGuidElem", nullptr);
        SetGlobalText(L, "gElemIdStamp", nullptr);
        return;
    }
    // 3.
    LuaGetPoly(*layer);
    // 4.
    SetGlobalText(L, "gGuidElem", GS::GuidToString(layer->Guid()).c_str());
    // 5.
    XmlNode type;
    if (CWoxElemParent* parent = layer->Parent())
        type = parent->TypeInfo().TypeNode();
    if (type.IsEmpty())
        type = layer->TypeNode();
    std::string stamp = XmlFindAttr(type, "idstamp");
    if (stamp.empty())
        stamp = XmlFindAttr(type, "id");
    if (stamp.empty())
        stamp = "?";
    SetGlobalText(L, "gElemIdStamp", stamp.c_str());
}
