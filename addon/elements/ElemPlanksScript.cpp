// Planks from element scripts: the layer's planks and the edges of the current outline piece
// are given to the script (gnPlanks, gtblEdges); the script lists the planks to make in
// gtblCreate and, optionally, operation rules to run afterwards in gxmlOperations.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemLua.h"
#include "elements/ElemPlanks.h"
#include "machining/JoinTo.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/BlocksXml.h"
#include "shell/Material.h"
#include "shell/WoxSettings.h"
#include "shell/host/WaitCursor.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

// Turns the degrees of an entry's rotangle into the radians kept in args.rotation: 90 becomes
// about 1.5708.
constexpr double kPlanksScriptDegToRad = 0.017453292519943295;

// Restores the Lua stack's height on every exit.
struct PlanksScriptStackGuard {
    lua_State* L;
    int top;
    ~PlanksScriptStackGuard() { lua_settop(L, top); }
};

// The XML of a script text; a text that does not parse fails with the reading message of the
// resources and the text itself.
XmlNode PlanksScriptParseXml(const std::string& text)
{
    // A failed parse shows as an empty node, and error then holds the line and column for the
    // message. Nothing between here and the end of createPlanksFromLua catches the exception, so
    // one bad text ends the whole run.
    XmlParseError error;
    XmlNode node = XmlParseText(text, nullptr, &error);
    if (node.IsEmpty()) {
        const std::string head = WoxSettings().FormatResStdString(12, "(Lua-script)", error.line, error.column);
        throw XMLException(head + "\n\n" + text, XmlNode());
    }
    return node;
}

// A number field of the table at the index.
bool PlanksScriptNum(lua_State* L, int table, const char* name, double& value)
{
    // A value that is not finite is answered like a missing field, with false and no exception,
    // unlike the range check in PlanksScriptLength.
    return LuaGetFieldNumOrBool(L, name, value, table) && std::isfinite(value);
}

// A length or coordinate field: one beyond the lengths scripts may give fails the entry.
bool PlanksScriptLength(lua_State* L, int table, const char* name, double& value, const char* key)
{
    // Missing and wrong are kept apart: without the field the answer is false and the caller uses
    // its fallback, while a value that ElemScriptLengthFits refuses throws with the entry's key
    // and the field's name.
    if (!LuaGetFieldNumOrBool(L, name, value, table))
        return false;
    if (!ElemScriptLengthFits(value))
        throw XMLException("gtblCreate[" + std::string(key) + "]: " + name + " out of range", XmlNode());
    return true;
}

// The plank whose settings a gtblCreate entry copies: a reference text or a GUID text, planks
// only.
IWoxPlankHandler* PlanksScriptSource(const std::string& text)
{
    // The text is tried as a reference first and as a GUID only if that finds nothing. The cast at
    // the end turns a piece of another type into null, and the entry then goes on without a
    // source.
    IWoxPlankHandler* piece = WXMISC_ElemFromRefString(text.c_str());
    if (piece == nullptr) {
        API_Guid guid = APINULLGuid;
        if (GS::StringToGuid(text.c_str(), guid) && guid != APINULLGuid)
            piece = WoxSettings().FindPlankHandler(guid, true);
    }
    return dynamic_cast<CWoxPlankHandlerPlank*>(piece) != nullptr ? piece : nullptr;
}

// A copy of the material of the id with the sizes given; none for an unknown id.
CWoxMaterialPtr PlanksScriptMaterial(const std::string& id, const double* thickness, const double* height)
{
    const CWoxMaterialPtr found = WoxSettings().BlocksXml().FindMaterial(id.c_str());
    if (found == nullptr)
        return CWoxMaterialPtr();
    // The sizes go into a deep copy, so the node of the material found keeps its own values.
    // Removing each attribute before appending it works whether or not the node had one, and 17
    // significant digits bring the same double back when read.
    XmlNode node = XmlDeepCopy(found->Node());
    char number[64];
    if (thickness != nullptr) {
        std::snprintf(number, sizeof number, "%.17g", *thickness);
        node.Raw().remove_attribute("thickness");
        node.Raw().append_attribute("thickness").set_value(number);
    }
    if (height != nullptr) {
        std::snprintf(number, sizeof number, "%.17g", *height);
        node.Raw().remove_attribute("height");
        node.Raw().append_attribute("height").set_value(number);
    }
    return CWoxMaterialPtr(new CWoxMaterial(node));
}

// The ends of the made plank that lie on straight edges of the first piece of the outline
// are cut by those edges' planes, outside removed. Edges that run with the plank are not
// taken: their plane holds the plank's axis and would cut it lengthwise.
void CutEndsOnOutline(CWoxElem& layer, CWoxElemPlankDef& entry, const Segment2D& piece,
                      const std::vector<Segment2D>& edges)
{
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    const double lx = piece.x2 - piece.x1, ly = piece.y2 - piece.y1;
    const double ll = std::hypot(lx, ly);
    // Finds the first edge that holds the point, or null. The result points into edges, so that
    // vector must not change while the cuts are made.
    auto lyingOn = [&](double px, double py) -> const Segment2D* {
        for (const Segment2D& e : edges) {
            const double ex = e.x2 - e.x1, ey = e.y2 - e.y1;
            const double len = std::hypot(ex, ey);
            if (len < 1e-9 || ll < 1e-9)
                continue;
            // The cross product over both lengths is the sine of the angle between edge and piece.
            // An edge from (0,0) to (4,0) and a piece from (1,0) to (1,3) give 12 / (4 * 3) = 1,
            // so the edge is kept; below 0.00001 the two count as parallel.
            if (std::fabs(ex * ly - ey * lx) / (len * ll) < 1e-5)
                continue;
            // foot is the point's position along the edge and dist its distance from the edge's
            // line. Point (1,0) on the edge (0,0) to (4,0) has foot 1 and dist 0. Both are tested
            // with a tolerance of 0.0001, so a point just past a corner can still match.
            const double foot = ((px - e.x1) * ex + (py - e.y1) * ey) / len;
            const double dist = std::fabs((px - e.x1) * ey - (py - e.y1) * ex) / len;
            if (dist <= 0.0001 && foot >= -0.0001 && foot <= len + 0.0001)
                return &e;
        }
        return nullptr;
    };
    const Segment2D* atA = lyingOn(piece.x1, piece.y1);
    const Segment2D* atB = lyingOn(piece.x2, piece.y2);
    std::vector<const Segment2D*> cuts;
    if (atA != nullptr)
        cuts.push_back(atA);
    if (atB != nullptr && atB != atA)
        cuts.push_back(atB);
    for (const Segment2D* e : cuts) {
        // For an edge from (0,0) to (4,0) the normal below is (0,-1), pointing away from an area
        // on the edge's left. The direction of the edge therefore decides which side the cutting
        // plane faces.
        const double ex = e->x2 - e->x1, ey = e->y2 - e->y1;
        const double len = std::hypot(ex, ey);
        // The right-hand normal of the edge.
        const double nx = ey / len, ny = -ex / len;
        Vector3D normal = outline.xAxis * nx + outline.yAxis * ny;
        normal.Normalize();
        CWoxJoinToParams params(true);
        params.joint.kind = CWoxJointSettings::kKindCut;
        params.joint.removepart = 1;
        params.joint.endshape = 2;
        params.hasPlane = true;
        params.plane = MakePlane(outline.ToWorld(e->x1, e->y1), normal);
        // The list is new for each cut and holds this plank alone, so no other plank is handed to
        // the join.
        CWoxPlankList list;
        list.AddOnce(entry.plank, 5);
        JoinPlankTo(list, params);
    }
    // Measured once after all cuts, not after each. The deletion mark is tested again because the
    // caller looked at it before the cuts were made.
    if (!cuts.empty() && !entry.IsMarkedForDeletion())
        entry.Measure(layer);
}

}  // namespace

// Leaves one new table on top of the stack, which the caller stores. The handler's plank list must
// be filled beforehand, since the plank number is looked up in it.
void CWoxElemEdge::PushToLua(CWoxElemLua& handler, int32_t index, uint32_t hole) const
{
    lua_State* L = handler.State();
    lua_newtable(L);
    LuaSetFieldNum(L, "x1", x1, -3);
    LuaSetFieldNum(L, "y1", y1, -3);
    LuaSetFieldNum(L, "x2", x2, -3);
    LuaSetFieldNum(L, "y2", y2, -3);
    LuaSetFieldNum(L, "used", used, -3);
    if (plank != nullptr && plank->plank != nullptr) {
        const CWoxPlankBody body(plank->plank);
        const CWoxBottomLine3D& b = body.bottomLine;
        LuaSetFieldNum(L, "gx1", b.p0.x, -3);
        LuaSetFieldNum(L, "gy1", b.p0.y, -3);
        LuaSetFieldNum(L, "gz1", b.p0.z, -3);
        LuaSetFieldNum(L, "gx2", b.p1.x, -3);
        LuaSetFieldNum(L, "gy2", b.p1.y, -3);
        LuaSetFieldNum(L, "gz2", b.p1.z, -3);
        // The number is the plank's place in the handler's list counted from 1, as Lua counts; it
        // stays 0 if the plank is not in the list.
        int32_t number = 0;
        const std::vector<CWoxElemPlankDef*>& list = handler.PlankList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == plank)
                number = int32_t(i + 1);
        // The key and the inner table are pushed first. The first lua_settable then stores number
        // under 1 in the inner table, and the second stores that table in the edge's table; each
        // takes its key and value off the stack.
        lua_pushstring(L, "tblPlankNums");
        lua_newtable(L);
        lua_pushnumber(L, 1);
        lua_pushnumber(L, number);
        lua_settable(L, -3);
        lua_settable(L, -3);
        char ref[64];
        LuaSetFieldStr(L, "ptr", WXMISC_ElemToRefString(plank->plank, ref), -3);
    }
    LuaSetFieldNum(L, "index", index, -3);
    LuaSetFieldNum(L, "holeindex", double(hole), -3);
}

void PushPlankEdgesToLua(CWoxElemLua& handler, CWoxElemPlanks& set, CWoxElemEdgeTable& contourEdges,
                         std::vector<CWoxElemEdgeTable>& holeEdges)
{
    lua_State* L = handler.State();
    // 1.
    handler.PlankList().clear();
    // The planks are collected before the edges are pushed, because PushToLua searches this list
    // for the number of an edge's plank.
    set.CollectPlanks(handler.PlankList(), kPlankLinkNotOwn);
    lua_pushnumber(L, double(handler.PlankList().size()));
    lua_setglobal(L, "gnPlanks");
    // 2.
    handler.ResetEdgeList(&contourEdges, &holeEdges);
    lua_newtable(L);
    // The key runs on from the outline through all holes. With four outline edges and a hole of
    // three, keys 1 to 4 have holeindex 0 and keys 5 to 7 have holeindex 1. AddEdge is called in
    // the same order.
    int32_t key = 0;
    for (CWoxElemEdge& e : contourEdges) {
        ++key;
        lua_pushnumber(L, key);
        e.PushToLua(handler, key, 0);
        lua_settable(L, -3);
        handler.AddEdge(e, 0);
    }
    uint32_t hole = 0;
    for (CWoxElemEdgeTable& table : holeEdges) {
        ++hole;
        for (CWoxElemEdge& e : table) {
            ++key;
            lua_pushnumber(L, key);
            e.PushToLua(handler, key, hole);
            lua_settable(L, -3);
            handler.AddEdge(e, hole);
        }
    }
    lua_setglobal(L, "gtblEdges");
}

void createPlanksFromLua(CWoxElemLua& handler, CWoxElemPlanks& set, double zOffset)
{
    lua_State* L = handler.State();
    CWoxElem* layerPtr = set.Owner();
    if (layerPtr == nullptr)
        throw std::runtime_error("createPlanksFromLua: the plank set has no layer");
    CWoxElem& layer = *layerPtr;
    // 1.
    WaitCursor cursor;
    // Taken before gtblCreate is pushed, so an exception in the middle of the table walk also
    // clears the table, the key and the entry from the stack.
    PlanksScriptStackGuard guard{L, lua_gettop(L)};
    // 2.
    lua_getglobal(L, "gtblCreate");
    // Without a gtblCreate table no planks are made, but gxmlOperations is still read and run.
    if (lua_istable(L, -1)) {
        const int tbl = lua_gettop(L);
        // group and line live outside the loop, so an entry that leaves them out takes those of
        // the entry visited before it. After a line (0,0) to (0,3), an entry with only x1 = 0.6
        // and x2 = 0.6 gives (0.6,0) to (0.6,3).
        std::string group;
        double line[4] = {0, 0, 0, 0};
        bool haveLine[4] = {false, false, false, false};
        const char* const lineKeys[4] = {"x1", "y1", "x2", "y2"};
        std::vector<Segment2D> outlineEdges;
        bool outlineEdgesTaken = false;
        lua_pushnil(L);
        while (lua_next(L, tbl) != 0) {
            // The value is on top and the key right below it. At the end of each pass the stack is
            // cut to entryIndex - 1, which drops the value and leaves the key that lua_next needs
            // for its next step.
            const int entryIndex = lua_gettop(L);
            char key[64];
            // The key's type is tested before it is read as text, because lua_tostring turns a
            // number into a string in place, and a changed key would confuse lua_next.
            if (lua_type(L, -2) == LUA_TNUMBER)
                std::snprintf(key, sizeof key, "%.14g", lua_tonumber(L, -2));
            else
                std::snprintf(key, sizeof key, "%s", lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?");
            if (!lua_istable(L, -1))
                throw XMLException("gtblCreate[" + std::string(key) + "] is not a table", XmlNode());
            // 2.1
            std::string text;
            if (LuaGetFieldStr(L, "group", text, entryIndex))
                group = text;
            for (int i = 0; i < 4; ++i) {
                double v = 0.0;
                if (PlanksScriptLength(L, entryIndex, lineKeys[i], v, key)) {
                    line[i] = v;
                    haveLine[i] = true;
                } else if (!haveLine[i]) {
                    // A first entry without its line has nothing to fall back on.
                    throw XMLException("gtblCreate[" + std::string(key) + "]: " + lineKeys[i] + " missing", XmlNode());
                }
            }
            double value = 0.0;
            // Clamped before the cast, since converting a double outside the int32_t range is
            // undefined. 1.9 gives 1, 5e9 gives 2000000000, and a missing field gives 0.
            const int32_t lineside =
                PlanksScriptNum(L, entryIndex, "lineside", value) ? int32_t(std::trunc(std::fmax(-2e9, std::fmin(2e9, value)))) : 0;
            CWoxElemPlankArgs args;
            args.zOffset = zOffset;
            // 2.2
            if (LuaGetFieldStr(L, "guidsettings", text, entryIndex) && !text.empty()) {
                args.source = PlanksScriptSource(text);
                if (args.source != nullptr && PlanksScriptNum(L, entryIndex, "copyops", value) && value == 1.0)
                    args.flags |= 1;
            }
            // 2.3
            double thickness = 0.0, height = 0.0;
            // The sizes are used twice: here in the copied material, and again on each plank made,
            // so they also apply when the entry has no id or an unknown one.
            const bool hasThickness = PlanksScriptLength(L, entryIndex, "thickness", thickness, key);
            const bool hasHeight = PlanksScriptLength(L, entryIndex, "height", height, key);
            bool byId = false;
            if (LuaGetFieldStr(L, "id", text, entryIndex) && !text.empty()) {
                args.material = PlanksScriptMaterial(text, hasThickness ? &thickness : nullptr,
                                                     hasHeight ? &height : nullptr);
                byId = args.material != nullptr;
            }
            // 2.4
            if (PlanksScriptNum(L, entryIndex, "rotangle", value))
                args.rotation = value * kPlanksScriptDegToRad;
            // zoff replaces the offset passed to the function; it is not added to it.
            if (PlanksScriptLength(L, entryIndex, "zoff", value, key))
                args.zOffset = value;
            Point2D a{line[0], line[1]}, b{line[2], line[3]};
            // Only a plank with a material found by id is turned, and only if its line runs
            // towards smaller x by more than 0.0005. A line (3,0) to (1,0) at 30 degrees becomes
            // (1,0) to (3,0) at -30 degrees.
            if (PlanksScriptNum(L, entryIndex, "mayturn", value) && value != 0.0 && byId && b.x < a.x - 0.0005) {
                std::swap(a, b);
                args.rotation = -args.rotation;
            }
            // 2.5
            std::vector<Segment2D> pieces{{a.x, a.y, b.x, b.y}};
            double extend = 0.0;
            PlanksScriptNum(L, entryIndex, "extendtoelem", extend);
            const CWoxElemOutline& outline = layer.GetRotatedOutline();
            // The single line is replaced by what clipping against the first outline polygon
            // yields. That can be several pieces, each becoming a plank of its own, or none, and
            // then the entry makes no plank.
            if (extend > 0.0 && !outline.polys.items.empty()) {
                pieces.clear();
                outline.polys.items.front().ClipSegment(a, b, pieces, true, true, true, 0.0001);
            }
            // 2.6
            if (PlanksScriptNum(L, entryIndex, "force", value))
                args.mode = int32_t(std::trunc(std::fmax(-2e9, std::fmin(2e9, value))));
            double fixlen = 0.0;
            const bool hasFixlen = PlanksScriptLength(L, entryIndex, "fixlen", fixlen, key);
            std::string xmlSettings, postLua;
            const bool hasXmlSettings = LuaGetFieldStr(L, "xmlsettings", xmlSettings, entryIndex);
            const bool hasPostLua = LuaGetFieldStr(L, "postlua", postLua, entryIndex);
            // 2.7
            for (const Segment2D& s : pieces) {
                // Copied for each piece, so that every CreatePlank call of the entry starts from
                // the same arguments.
                CWoxElemPlankArgs pieceArgs = args;
                CWoxElemPlankDef* entry = set.CreatePlank(s.x1, s.y1, s.x2, s.y2, group, lineside, pieceArgs);
                if (entry == nullptr)
                    continue;
                auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(entry->plank);
                if (plank != nullptr) {
                    if (hasThickness)
                        plank->SetWidth(thickness);
                    if (hasHeight)
                        plank->SetHeight(height);
                    if (hasFixlen)
                        plank->SetMatFixLen(fixlen);
                }
                // Applied after the single size fields, so settings in the XML have the last word
                // where both touch the same value.
                if (hasXmlSettings) {
                    const XmlNode node = PlanksScriptParseXml(xmlSettings);
                    ApplyXmlToElem(node, &entry->plank->Elem(), &entry->plank->GetParams(), false);
                }
                // Measured before postlua and the end cuts, so that both work on an entry that
                // reflects the new sizes.
                if (hasThickness || hasHeight || hasFixlen || hasXmlSettings)
                    entry->Measure(layer);
                if (hasPostLua) {
                    const XmlNode node = PlanksScriptParseXml(postLua);
                    CWoxElemLua post;
                    CWoxElemLua::CopyRunState(post, handler);
                    // The planks and edges are pushed anew for the post script, because the set
                    // has changed since the main script was given its lists.
                    if (handler.RunContourEdges() != nullptr && handler.RunHoleEdges() != nullptr)
                        PushPlankEdgesToLua(post, set, *handler.RunContourEdges(), *handler.RunHoleEdges());
                    post.RunFromXml(node);
                }
                // The post script has run by now, so the entry may carry a deletion mark and is
                // then left uncut.
                if (extend == 2.0 && !entry->IsMarkedForDeletion()) {
                    // The outline's edges are fetched on first need and then shared by all later
                    // entries of the run.
                    if (!outlineEdgesTaken && !outline.polys.items.empty()) {
                        outline.polys.items.front().GetEdgeSegments(outlineEdges, true, true);
                        outlineEdgesTaken = true;
                    }
                    CutEndsOnOutline(layer, *entry, s, outlineEdges);
                }
            }
            // 2.8
            lua_settop(L, entryIndex - 1);
        }
    }
    lua_settop(L, guard.top);
    // 3.
    lua_getglobal(L, "gxmlOperations");
    if (lua_type(L, -1) == LUA_TSTRING) {
        // Copied before the pop, since Lua may free the string once it is off the stack.
        const std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        set.RunOperationsNode(PlanksScriptParseXml(text));
    }
    // 4. The cursor comes back with the guard.
}

void CWoxElemPlanks::RunScriptNode(const XmlNode& scriptNode, double zOffset, CWoxElemEdgeTable& contourEdges,
                                   std::vector<CWoxElemEdgeTable>& holeEdges)
{
    // The order below is fixed: the script needs its globals before it runs, and gtblCreate can be
    // read only afterwards, from the same handler. Without an owner nothing runs, so
    // createPlanksFromLua's exception for a missing layer is not reached from here.
    if (owner_ == nullptr)
        return;
    CWoxElemLua handler;
    handler.SetRunLayer(owner_);
    PushPlankEdgesToLua(handler, *this, contourEdges, holeEdges);
    handler.RunFromXml(scriptNode);
    createPlanksFromLua(handler, *this, zOffset);
}
