#pragma once
// The element script handler: the piece script host with one element layer as its current
// layer. Scripts of the elements settings file (option and corner scripts, plank scripts,
// the tools' script entries, stamp scripts) are assembled from the scripts they name and
// run here. The handler gives a script:
// - the globals gGuidElem and gElemIdStamp of the current layer, gGuidElemStamp of a
//   drawing stamp being made, gnPlanks and gtblEdges (the layer's planks and the edges of
//   its first outline piece) and the function qp_hasedgex;
// - the current layer and the stamp as in-memory objects of ac_objectopen, ac_objectget,
//   ac_objectset and ac_objectclose (changed in memory only; their owner saves them);
// - the layer requests of qp_request (elem_getpoly, elem_createplanks, ...);
// - the plank list ("#n" names its n-th plank) and the callbacks through which the plank
//   requests keep the layer's plank set up to date.

#include <cmath>
#include <cstdint>
#include <vector>

#include "elements/ElemPlanks.h"
#include "geometry/PolyShape.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/XmlAccess.h"

class CWoxElem;

// Lengths and coordinates that scripts hand in are taken within 100 km only: beyond that the
// polygon arithmetic of a layer's plane would overflow.
constexpr double kElemScriptLengthLimit = 1e5;
inline bool ElemScriptLengthFits(double v) { return std::isfinite(v) && std::fabs(v) <= kElemScriptLengthLimit; }

class CWoxElemLua : public CWoxLuaHandler {
public:
    // One edge given to the script: the edge record of a plank set's edge table and its
    // hole number (0 the outer contour, n the n-th hole).
    struct EdgeRef {
        CWoxElemEdge* edge = nullptr;
        uint32_t hole = 0;
    };

    // The options dialog on; with a layer, that layer made current. std::runtime_error when
    // no state can be made, and "LuaGetPoly: Planks not opened" when the layer's element
    // loads planks but the layer has no plank set.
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

    // Makes the layer current for the scripts (none: no layer): the edge lists are cleared;
    // gGuidElem the layer object's GUID text, gElemIdStamp the element type's "idstamp",
    // else its "id", else "?"; both nil without a layer. The edges of the layer's first
    // polygon are loaded (gnPlanks, gtblEdges) when the layer has its plank set or its
    // element loads planks; one of such an element without its plank set throws
    // std::runtime_error "LuaGetPoly: Planks not opened" and no layer stays current. A layer
    // of an element opened without planks (the element pages' option scripts) is current
    // without edges. Requests turn the exception into the Lua error of the same text.
    void SetCurElem(CWoxElem* layer);
    CWoxElem* CurElem() const { return curElem_; }
    // The node last run.
    const XmlNode& ScriptNode() const { return scriptNode_; }
    // The drawing stamp being made: its records and parameters (borrowed), gGuidElemStamp
    // the record's GUID text.
    void SetStampElem(API_Element* elem, API_Element* mask, vx::CParamHandler* params);

    // --- the slots
    // The current layer's or the stamp's GUID opens that object in memory (nothing is read
    // from the host); anything else as the piece script host opens it.
    int ObjectOpen(lua_State* L) override;
    // "#qp_elemdata" while a plank is chosen: the table of its entry; else the base.
    int ObjectGet(lua_State* L) override;
    // An in-memory object's records go back to the layer or stamp, not to the host.
    int ObjectClose(lua_State* L) override;
    vx::CParamHandler& GetCurParams() override;
    void AfterRun() override;
    // The layer requests; every other selector, and all of them (but elem_getrelations)
    // without a current layer, go to the piece requests.
    int DoRequest(lua_State* L, const char* selector, int argCount) override;
    // "#n" (1 <= n <= gnPlanks) the n-th plank of the plank list; a reference or GUID text of
    // a plank of the current layer's set; each makes that entry current. Anything else (and
    // "#0") goes to the base lookup, and no entry is current then.
    IWoxPlankHandler* OpenHandlerByGuid(const char* text) override;
    // editplank with element data (the table on top of the stack): the plank placed from the
    // outline coordinates x1 y1 z1, x2 y2 z2 and rotangle (degrees) that the table holds.
    void OnPlankEdit(IWoxPlankHandler* plank) override;
    // cutplank and joinplanks changed the plank: its entry measured again.
    void OnPlankMoved(IWoxPlankHandler* plank) override;
    // The new piece of cutplank or joinplanks joins the current layer's set.
    void OnPlankCreated(IWoxPlankHandler* plank) override;

    // --- the run state
    // Appends the edge with its hole number and widens the edge box by its ends.
    void AddEdge(CWoxElemEdge& edge, uint32_t hole);
    // The plank list, edge lists, current layer and edge box of one handler into another.
    static void CopyRunState(CWoxElemLua& to, const CWoxElemLua& from);
    // The table of the current plank entry ("#qp_elemdata").
    void PushCurrentPlankData();
    // Clears the edge list, the hole edges and the outer edges, then loads the first polygon
    // of the current layer's rotated outline into gnPlanks and gtblEdges. std::runtime_error
    // "LuaGetPoly: Index out of range" without a polygon, "LuaGetPoly: Planks not opened"
    // without the layer's plank set.
    void LuaGetPoly();
    // The layer current for a plank script of its set: the globals as SetCurElem sets them,
    // the edges left to PushPlankEdgesToLua.
    void SetRunLayer(CWoxElem* layer);
    // Empties the edge list and the edge box before the edges of the tables are added; the
    // tables are kept as those of the run (for the scripts run after a made plank).
    void ResetEdgeList(CWoxElemEdgeTable* contourEdges, std::vector<CWoxElemEdgeTable>* holeEdges);
    CWoxElemEdgeTable* RunContourEdges() const { return runContour_; }
    std::vector<CWoxElemEdgeTable>* RunHoleEdges() const { return runHoles_; }
    // qp_hasedgex: whether some edge lies in front of the edge (1-based index) in the
    // direction; std::runtime_error "qp_hasedgex: bad edge index".
    bool HasEdgeInFront(int64_t index, double dx, double dy) const;

    std::vector<CWoxElemPlankDef*>& PlankList() { return plankList_; }
    const std::vector<EdgeRef>& Edges() const { return edges_; }
    const Box2DData& EdgeBox() const { return edgeBox_; }
    CWoxElemPlankDef* CurPlankEntry() const { return curPlank_; }
    int32_t ObjectMode() const { return objMode_; }

    // The forced areas of the planks node being generated, while its corner rules run
    // (elem_marknoplanks adds to them); null outside that phase.
    static PolyShapeList*& MarkNoPlanksTarget();

private:
    void ClearEdges();
    // gGuidElem and gElemIdStamp of the layer, nil without one.
    void SetLayerGlobals(CWoxElem* layer);
    int DoMarkNoPlanks(lua_State* L, int argCount);
    int DoElemMarkings(lua_State* L, int argCount);
    int GetStudMat(lua_State* L);
    int PushElemInfo(lua_State* L);

    std::vector<EdgeRef> edges_;
    XmlNode scriptNode_;
    std::vector<CWoxElemEdgeTable> holeEdges_;
    CWoxElemEdgeTable outerEdges_;
    std::vector<CWoxElemPlankDef*> plankList_;
    CWoxElem* curElem_ = nullptr;
    Box2DData edgeBox_{1e100, 1e100, -1e100, -1e100};
    CWoxElemPlankDef* curPlank_ = nullptr;
    CWoxElemEdgeTable* runContour_ = nullptr;
    std::vector<CWoxElemEdgeTable>* runHoles_ = nullptr;
    int32_t objMode_ = 0;
    API_Element* stampElem_ = nullptr;
    API_Element* stampMask_ = nullptr;
    vx::CParamHandler* stampParams_ = nullptr;
};

// The plank list of the handler from the set (the entries of none of the link flags 1 and 2)
// and the edges of the tables, outer contour first, then each hole: gnPlanks and gtblEdges.
void PushPlankEdgesToLua(CWoxElemLua& handler, CWoxElemPlanks& set, CWoxElemEdgeTable& contourEdges,
                         std::vector<CWoxElemEdgeTable>& holeEdges);
// The planks the script listed in gtblCreate, then the operations of gxmlOperations, made in
// the set; zOffset is the default offset along the element's normal. XMLException for an
// entry that is not a table, a first entry without its line and XML that does not parse.
void createPlanksFromLua(CWoxElemLua& handler, CWoxElemPlanks& set, double zOffset);

// The Lua function qp_hasedgex(edge index, dx, dy).
int qp_hasedgex(lua_State* L);
