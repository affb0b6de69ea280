/*
 * Serves script requests about reinforcement supports and paneled boards. One request measures: it
 * builds a support plank on the stack, takes its lowest corner at one end and answers that point
 * in the coordinates of the plank's face. Another creates real support planks from the plank's
 * stored or open machinings and leaves them in the root container. The numbering request reads
 * that same container for pieces carrying the support flag, so it has to run after the supports
 * were added. Arguments are checked first and raise Lua errors, while internal failures while
 * making planks are thrown as C++ exceptions.
 */
#include "scripting/ReinforceRequests.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>

#include "GSGuid.h"
#include "boards/BoardPanel.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "scripting/Listings.h"
#include "scripting/Renumber.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/script/LuaHandler.h"

namespace {

// Where the support on the face (0..3) touches the plank: the lowest corner of the support's
// polygon at the chosen end (begend -1 the begin, +1 the end), in the plank's face of the same
// index. False when the support's face has no polygon.
bool ReinforceSupportPoint(const CWoxPlankBody& body, const CWoxMcReinforce& mc, int face, int begend, Point2D& out)
{
    // Built for measuring and dropped on return, so nothing enters a container. It is declared
    // before supportBody, which is made from its address and is therefore destroyed first.
    CWoxPlankHandlerPlank support;
    mc.PlaceSupportPlank(body, face, support);
    const CWoxPlankBody supportBody(&support);
    std::vector<PlankSidePolygons> sides;
    supportBody.GetSidePolygons(sides, false);
    const PlankSidePolygons& side = sides[size_t(face)];
    // 3.
    const PolyShape* chosen = nullptr;
    for (const PolyShape& p : side.polygons.items) {
        if (!p.HasSize())
            continue;
        // The polygon reaching furthest towards the chosen end wins, and the first one stays on a
        // tie. With begend 1 and boxes ending at x 0.4 and 0.9, the second is taken.
        if (chosen == nullptr || (begend < 0 ? p.Box().xMin < chosen->Box().xMin : p.Box().xMax > chosen->Box().xMax))
            chosen = &p;
    }
    if (chosen == nullptr)
        return false;
    // 4.
    double x = -begend * 1e20, y = 1e20;
    // The start values lie beyond real corners, y at 1e20 and x at the far side of the wanted end,
    // so the first corner replaces them.
    for (const PolyVertex& v : chosen->vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        // A corner more than 1e-4 lower wins outright; within 1e-4 the heights count as level and
        // x decides. For the begin, (0.30, 0) followed by (0.10, 0.00005) gives the second corner.
        const bool lower = v.y < y - 1e-4;
        const bool level = std::fabs(v.y - y) <= 1e-4 && (begend < 0 ? v.x < x : v.x > x);
        if (lower || level) {
            x = v.x;
            y = v.y;
        }
        // The vertex carrying this flag is still examined, then the walk ends, so corners of later
        // contours cannot win.
        if ((v.flags & PV_CONTOUREND) != 0)
            break;
    }
    // 5.
    body.faces[face].MapFromPlane(side.face, x, y, false);
    out = {x, y};
    return true;
}

// Argument 2 has to be a real Lua string: lua_type does not accept a number, which lua_isstring
// would. On false the output text is left untouched.
bool ReinforceTextArg(lua_State* L, int argCount, std::string& out)
{
    if (argCount < 2 || lua_type(L, 2) != LUA_TSTRING)
        return false;
    out = lua_tostring(L, 2);
    return true;
}

}  // namespace

// Pushes x and y, or nothing when the values are not finite or the support's face has no polygon.
// The checks rely on LuaRaiseError not returning, since the code below them uses the values and
// the open plank unchecked.
int QpMcReinforceCalcSupport(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    // 1.
    if (argCount < 2 || !lua_istable(L, 2))
        LuaRaiseError(L, "qp_request/McReinforceCalcSupport: reinforce tbl");
    static const char* const kKeys[] = {"xmid", "ymid", "width", "height", "side", "bothsides", "thickness", "begend"};
    // The values follow the order of kKeys, which is not the order of the machining's parameters:
    // thickness, v[6], goes to par[5] and bothsides, v[5], to par[7].
    double v[8] = {};
    for (size_t i = 0; i < 8; ++i)
        if (!LuaGetFieldNumOrBool(L, kKeys[i], v[i], 2))
            LuaRaiseError(L, "qp_request/McReinforceCalcSupport: missing paramtable.%s", kKeys[i]);
    // Fractions are cut off, so 2.9 means side 2 and 0.9 becomes 0 and is refused. The negated
    // range test also refuses NaN, for which both comparisons are false.
    const double side = std::trunc(v[4]);
    if (!(side >= 1 && side <= 4))
        LuaRaiseError(L, "qp_request/McReinforceCalcSupport: side must be 1...4");
    if (v[7] != -1.0 && v[7] != 1.0)
        LuaRaiseError(L, "qp_request/McReinforceCalcSupport: begend must be -1 or 1");
    IWoxPlankHandler* plank = handler.OpenPlank();
    if (plank == nullptr)
        LuaRaiseError(L, "qp_request/McReinforceCalcSupport: no plank opened");
    // A support that cannot be placed (a value not finite) touches nowhere.
    for (const double value : v)
        if (!std::isfinite(value))
            return 0;
    const int begend = int(v[7]);
    CWoxMcReinforce mc;
    mc.par[1] = v[0];
    mc.par[2] = v[1];
    mc.par[3] = v[2];
    mc.par[4] = v[3];
    mc.par[5] = v[6];
    mc.par[6] = side;
    mc.par[7] = std::trunc(v[5]);
    // 2. to 5.
    const CWoxPlankBody body(plank);
    Point2D kept;
    if (!ReinforceSupportPoint(body, mc, int(side) - 1, begend, kept))
        return 0;
    // 6.
    if (mc.par[7] != 0.0 && (side == 2 || side == 4)) {
        // With supports on both sides, sides 2 and 4 are also measured on their partner: side 2
        // looks at face index 3, side 4 at face index 1. If the partner has no polygon, the first
        // point stands.
        Point2D other;
        if (ReinforceSupportPoint(body, mc, side == 2 ? 3 : 1, begend, other)) {
            // The same rule as among the corners of one polygon: lower wins, level goes to the one
            // further towards the end. With begend 1, (2.0, 0.05) gives way to (2.3, 0.05).
            const bool lower = other.y < kept.y - 1e-4;
            const bool level = std::fabs(other.y - kept.y) < 1e-4 && (begend < 0 ? other.x < kept.x : other.x > kept.x);
            if (lower || level)
                kept = other;
        }
    }
    if (!std::isfinite(kept.x) || !std::isfinite(kept.y))
        return 0;
    // 7.
    lua_pushnumber(L, kept.x);
    lua_pushnumber(L, kept.y);
    return 2;
}

// Pushes no result; the effect is the support planks left in the root container. The plank is
// found by its GUID, so it need not be the one opened in the handler.
int QpMcReinforce2Planks(CWoxLuaHandler&, lua_State* L, int argCount)
{
    std::string text;
    if (!ReinforceTextArg(L, argCount, text))
        LuaRaiseError(L, "qp_request/McReinforce2Planks: missing plank guid param");
    // 1.
    API_Guid guid = APINULLGuid;
    IWoxPlankHandler* plank = nullptr;
    // Text that is no GUID and the null GUID skip the lookup and end in the same error as an
    // unknown plank.
    if (GS::StringToGuid(text, guid) && guid != APINULLGuid)
        plank = WoxSettings().FindPlankHandler(guid, false);
    if (plank == nullptr)
        LuaRaiseError(L, "qp_request/McReinforce2Planks: cannot find given plank GUID");
    // 2. The machinings as they stand: the open list when the command changed it, else as
    //    stored, so that looking at them does not mark the plank for writing.
    std::unique_ptr<CWoxMcList> stored;
    // Borrowed from the plank or from the copy that stored owns; stored is declared outside the
    // branch so that the copy lasts through the loop.
    const CWoxMcList* list = nullptr;
    if (plank->McListChanged()) {
        list = &plank->GetMcList();
    } else {
        stored = std::make_unique<CWoxMcList>(nullptr);
        plank->GetMcTbl(*stored);
        list = stored.get();
    }
    const CWoxPlankBody body(plank);
    CWoxContainerBase& cache = WoxSettings().GetOpEnvX()->GetRootContainer();
    for (size_t i = 0; i < list->Size(); ++i) {
        // This test is what makes the static_cast below valid.
        if (list->At(i).GetCode() != 304)
            continue;
        const auto& mc = static_cast<const CWoxMcReinforce&>(list->At(i));
        const int side = int(mc.par[6]);
        // A support stands on one of the four long faces; other sides have none.
        if (side < 1 || side > 4)
            continue;
        std::vector<int> faces = {side - 1};
        // The opposite face is two further round: side 1 gives faces 0 and 2, side 4 gives faces 3
        // and 1. Here all four sides are paired.
        if (mc.par[7] != 0.0)
            faces.push_back((side - 1 + 2) % 4);
        for (const int face : faces) {
            // Held by the unique_ptr until the container has accepted it, so a throw on the way
            // deletes the plank.
            std::unique_ptr<IWoxPlankHandler> made(cache.NewPlank(false));
            auto* support = dynamic_cast<CWoxPlankHandlerPlank*>(made.get());
            if (support == nullptr)
                throw std::runtime_error("McReinforce2Planks: no plank handler");
            mc.PlaceSupportPlank(body, face, *support);
            const API_Guid g = GS::NewGuid();
            if (g == APINULLGuid)
                throw std::runtime_error("GUID create");
            // The GUID has to be in the header before Add, and the flag that keeps the support out
            // of the model before SaveElem.
            support->Elem().header.guid = g;
            support->Flags() |= kElemFlagNeverWrite;
            if (!cache.Add(made.get()))
                throw std::runtime_error("GUID create: the new GUID is in use");
            // Giving up ownership comes after a successful Add; without it the plank would be
            // deleted while the container still holds it.
            made.release();
            support->SaveElem(true, false);
        }
    }
    // 3.
    return 0;
}

void RenumReinforcePlanks(const char* idBase, CLuaHandler& handler, const std::string& scriptPath)
{
    // 1.
    CWoxRenumElems runner;
    std::string error;
    if (!ParseIdTemplate(runner, idBase, error)) {
        LogPrintf("RenumReinforcePlanks - bad id base (no renumbering): %s", idBase);
        return;
    }
    // 2.
    CWoxContainerBase& cache = WoxSettings().GetOpEnvX()->GetRootContainer();
    std::vector<IWoxPlankHandler*> supports;
    // The same pieces again under their base type, because a vector of derived pointers cannot be
    // passed as a vector of base pointers. The run uses order 2, longest first.
    std::vector<IWoxRenumElem*> extra;
    for (CWoxElemBase* w : cache.Wrappers()) {
        auto* piece = dynamic_cast<IWoxPlankHandler*>(w);
        if (piece != nullptr && (piece->Flags() & kPieceFlagSupportPlank) != 0) {
            supports.push_back(piece);
            extra.push_back(piece);
        }
    }
    // 3.
    RenumberElems(runner, nullptr, &extra, 2);
    // 4.
    CWoxListings listing(false);
    // Rows are added after the numbering so that they can show the new IDs.
    for (IWoxPlankHandler* piece : supports)
        listing.AddPlankUnchecked(piece);
    listing.SortRows(0);
    listing.SetScriptGlobals(handler, scriptPath, nullptr);
}

// Answers no values on the stack; the script finds the rows in its listing globals.
int QpMcReinforce2Tbl(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    std::string base;
    if (!ReinforceTextArg(L, argCount, base))
        LuaRaiseError(L, "qp_request/McReinforce2Tbl: missing plank ID base str");
    auto* list = dynamic_cast<CWoxListLuaHandler*>(&handler);
    RenumReinforcePlanks(base.c_str(), handler, list != nullptr ? list->ScriptPath() : std::string());
    return 0;
}

int QpMcExplodePanel(CWoxLuaHandler&, lua_State* L, int argCount)
{
    std::string text;
    if (!ReinforceTextArg(L, argCount, text))
        LuaRaiseError(L, "qp_request/McExplodePanel: missing board guid");
    // 1.
    auto* board = dynamic_cast<CWoxBoardPanel*>(WXMISC_ElemFromRefString(text.c_str()));
    if (board == nullptr)
        LuaRaiseError(L, "qp_request/mc_explodepanel: cannot open board");
    // 2.
    std::vector<IWoxPlankHandler*> planks;
    // A failed or empty conversion answers no result instead of an empty table.
    if (!CWoxBoardPanel::PanelToPlanks(*board, true, planks) || planks.empty())
        return 0;
    // 3.
    lua_createtable(L, int(planks.size()), 0);
    char ref[64];
    // Lua arrays start at 1, so planks[0] goes to index 1. lua_pushstring copies the text, which
    // lets one buffer serve the whole loop, and lua_rawseti pops it, leaving the table on top.
    for (size_t i = 0; i < planks.size(); ++i) {
        WXMISC_ElemToRefString(planks[i], ref);
        lua_pushstring(L, ref);
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}
