#pragma once
// The element script handler: the piece script host with one element layer as its current
// layer. Scripts of the elements settings file (option and corner scripts, the tools'
// script entries) are assembled from the scripts they name and run here; the globals
// gGuidElem and gElemIdStamp tell a script which layer is current.

#include "scripting/WoxLuaHandler.h"
#include "shell/XmlAccess.h"

class CWoxElem;

class CWoxElemLua : public CWoxLuaHandler {
public:
    // The options dialog on; with a layer, that layer made current. std::runtime_error when
    // no state can be made.
    explicit CWoxElemLua(CWoxElem* layer = nullptr);
    ~CWoxElemLua() override;

    // Assembles the script of a settings node and runs it: the texts of the scripts its
    // attributes ref, ref1, ref2 ... name (an id without "/" is the script of
    // elem/settings/scripts with that id, else a path in the elements settings document),
    // each followed by a line feed, then the node's own text. XMLException "Path %s is
    // missing." for a reference that finds nothing, one naming an id that cannot stand in a
    // path, and "CWoxElemLua::RunFromXml failed:\n%s" with Lua's error text on the node.
    void RunFromXml(const XmlNode& node);
    // The same for a handler given (the element tools' entry point).
    static void RunFromXml(CWoxElemLua& handler, const XmlNode& node) { handler.RunFromXml(node); }

    // Makes the layer current for the scripts (none: no layer): gGuidElem the layer object's
    // GUID text, gElemIdStamp the element type's "idstamp", else its "id", else "?"; both nil
    // without a layer. The edges of the layer's first polygon are loaded when its plank set
    // is open.
    void SetCurElem(CWoxElem* layer);
    CWoxElem* CurElem() const { return curElem_; }
    // The node last run.
    const XmlNode& ScriptNode() const { return scriptNode_; }

    // The layer requests, looked at before the piece requests: with a current layer they are
    // not available yet and throw naming themselves (a script must not take their silence
    // for an answer); "elem_getrelations" likewise with or without one. Every other selector,
    // and all of them without a current layer, go to the piece requests.
    int DoRequest(lua_State* L, const char* selector, int argCount) override;

private:
    CWoxElem* curElem_ = nullptr;
    XmlNode scriptNode_;
};
