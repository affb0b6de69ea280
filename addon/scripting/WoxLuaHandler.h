#pragma once
// CWoxLuaHandler: the script host of every script that works on framing pieces. On top of
// the host-aware handler it offers scripts the request function qp_request, lets the ac_object
// functions work on a piece of the running command's operation environment (the piece as
// the command has it in memory, not as the host last saw it) and, when asked, gives the
// script an options dialog whose values live in the main configuration file.
//
// Derived handlers (element scripts, listings, covers, foundation rules) answer their own
// selectors in DoRequest first and hand every other one to this class's dispatcher.
//
// A piece opened by ac_objectopen stays open until ac_objectclose, or until the outermost
// run or function call ends: a script that fails or forgets the close must not lose what the
// command had already changed on the piece, nor leave a pointer that outlives the command's
// environment. A call into the same state from inside a run (a request that calls back into
// the script) ends before the run does and leaves the run's open object alone.

#include <memory>

#include "shell/script/AcadLuaHandler.h"

class CWoxElemBase;
class CWoxLuaOptDlg;
class IWoxPlankHandler;
class PolyShape;
struct Box2DData;
struct GetPolyLayer;

class CWoxLuaHandler : public vx::CAcadLuaHandler {
public:
    // The state with the ac_ functions (with loadAutoTexts the project's autotexts are read),
    // then, when asked, the options dialog with ac_optiondlg, then qp_request.
    // std::runtime_error when no state can be made.
    CWoxLuaHandler(bool loadAutoTexts, bool withOptionsDialog);
    ~CWoxLuaHandler() override;

    // --- the slots, in order
    void BeforeRun() override;
    // When the outermost run ends: closes a piece the script left open, as ac_objectclose
    // does, then the base.
    void AfterRun() override;
    // A piece of the environment hands out its own record and parameters.
    GSErrCode FindElemByGuid(const API_Guid& guid, API_Element& elem, vx::CParamHandler*& params) override;
    int ObjectOpen(lua_State* L) override;
    int ObjectClose(lua_State* L) override;
    // While a piece is open: its parameters (std::runtime_error "CWoxElemBase::GetParams()"
    // when it has none), its record and its mask.
    vx::CParamHandler& GetCurParams() override;
    API_Element& GetCurElem() override;
    API_Element& GetCurMask() override;
    // The database that was current when the root environment began; nothing without one.
    void SelectElemDatabase() override;
    int DoRequest(lua_State* L, const char* selector, int argCount) override;
    // The piece of a reference text ("@" form or GUID text), or null.
    IWoxPlankHandler* OpenHandlerByGuid(const char* text) override;
    // Told of pieces the requests changed or made; element handlers follow their planks.
    virtual void OnPlankEdit(IWoxPlankHandler* plank) { (void)plank; }
    virtual void OnPlankMoved(IWoxPlankHandler* plank) { (void)plank; }
    virtual void OnPlankCreated(IWoxPlankHandler* plank) { (void)plank; }

    // "mc_swapgroref" and, with rotate, "mc_rotgro": the groove of the table at argument 2
    // described from its other edge, or again from its axes, written back into the table.
    int McSwapGroRef(lua_State* L, int argCount, bool rotate);

    // The piece opened by ac_objectopen while the current root environment still holds it;
    // else null.
    IWoxPlankHandler* OpenPlank() const;
    CWoxLuaOptDlg* OptionsDialog() const { return optDlg_.get(); }

    // One polygon of a "getpoly" answer, pushed as LuaPushPoly writes it with the tool
    // diameter: holes 0 drops its holes first; a non-zero expand grows the outer contour and
    // shrinks the holes by it; with a layer each vertex gets the "openingtype" of its edge.
    // False, the polygon pushed as it was, when growing does not give exactly one polygon.
    bool PushExpandedPoly(const PolyShape& poly, int32_t holes, double expand, double toolDia,
                          const GetPolyLayer* layer);
    // A board's outline as its iPolygon table holds it (x, y, status: negative on a
    // contour's last vertex; flags cut from the object, begin over, end over), pushed as a
    // "getpoly" answer under the box: every contour in one polygon (holes -1 and any other
    // value), the outer contour (0), or each hole a polygon of its own (1).
    void PushBoardParamPoly(vx::CParamHandler& params, const Box2DData& box, int32_t holes);

private:
    // Forgets the open piece; when it is still held, its clean-up runs if the script
    // changed its parameters, else an earlier change mark comes back.
    void ClosePiece();

    std::unique_ptr<CWoxLuaOptDlg> optDlg_;
    IWoxPlankHandler* openPiece_ = nullptr;
    CWoxElemBase* openElem_ = nullptr;  // the open piece as its cache holds it
    bool changedBeforeOpen_ = false;
    int runDepth_ = 0;  // runs and function calls under way, nested ones included
};

// The global function qp_request(selector, ...): the selector lower-cased and cut to 511
// characters, then the owning handler's DoRequest. A standard exception inside becomes the
// Lua error "qp_request exception <type>: <text>".
int qp_request(lua_State* L);
