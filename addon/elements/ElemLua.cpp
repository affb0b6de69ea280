/*
 * Ties a Lua script to one current element layer: it hands over the layer's edges and globals,
 * opens its planks for reading and editing, and answers the element requests. SetCurElem picks the
 * layer and fills the edge tables through LuaGetPoly, and OpenHandlerByGuid then picks the current
 * plank that "#qp_elemdata" reports on. Plank edits go to the plank first and are then measured
 * back into its entry in the layer's set. A layer or stamp opened as an object is edited as a
 * copy, with objMode_ 1 or 2 telling ObjectClose where to write it. Requests and objects not
 * handled here go on to CWoxLuaHandler.
 */
#include "elements/ElemLua.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemContinuous.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemLintels.h"
#include "elements/ElemMarkings.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemRelations.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"

namespace {

// A null text sets the global to nil, so a value from an earlier layer or stamp does not linger in
// the Lua state.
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

constexpr double kElemLuaDegToRad = 0.017453292519943295;

// The text of the plank's parameter, "" without it.
std::string ElemLuaPlankParamText(IWoxPlankHandler* plank, const char* name, int32_t size)
{
    if (plank == nullptr || !plank->HasParams())
        return "";
    // One character more than size, all zero, keeps the text terminated even when size characters
    // are filled; the resize below then cuts the string at its first zero.
    std::string buffer(size_t(size) + 1, '\0');
    if (!plank->GetParams().GetStr(name, buffer.data(), size))
        return "";
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

}  // namespace

// One pointer shared by all handlers, returned by reference so that a caller can set it. The list
// is not owned: it must be reset before the list goes away. While it is null, DoMarkNoPlanks marks
// nothing.
PolyShapeList*& CWoxElemLua::MarkNoPlanksTarget()
{
    static PolyShapeList* target = nullptr;
    return target;
}

// With a layer given, construction can throw whatever LuaGetPoly throws, since SetCurElem passes
// it on.
CWoxElemLua::CWoxElemLua(CWoxElem* layer) : CWoxLuaHandler(false, true)
{
    RegisterFunc(qp_hasedgex, "qp_hasedgex");
    if (layer != nullptr)
        SetCurElem(layer);
}

CWoxElemLua::~CWoxElemLua() = default;

void CWoxElemLua::ClearEdges()
{
    edges_.clear();
    holeEdges_.clear();
    outerEdges_.clear();
    // An inside-out box stands for "no edges yet": the first AddEdge replaces all four sides, so
    // an edge from (0,0) to (5,2) gives exactly 0, 0, 5, 2.
    edgeBox_ = Box2DData{1e100, 1e100, -1e100, -1e100};
    runContour_ = nullptr;
    runHoles_ = nullptr;
}

// Keeps a pointer to the edge, not a copy, so the table holding it must not be resized or freed
// while the list is in use. The order of the calls sets the numbers scripts use: the first edge
// added is edge 1 for qp_hasedgex.
void CWoxElemLua::AddEdge(CWoxElemEdge& edge, uint32_t hole)
{
    edges_.push_back({&edge, hole});
    edgeBox_.xMin = std::min({edgeBox_.xMin, edge.x1, edge.x2});
    edgeBox_.yMin = std::min({edgeBox_.yMin, edge.y1, edge.y2});
    edgeBox_.xMax = std::max({edgeBox_.xMax, edge.x1, edge.x2});
    edgeBox_.yMax = std::max({edgeBox_.yMax, edge.y1, edge.y2});
}

// Lets another handler work on the same layer, planks and edges. The copied edge list still points
// at the source's edges, so the source must live, with its tables unchanged, for as long as the
// copy uses them. The current plank and the open object mode are not carried over.
void CWoxElemLua::CopyRunState(CWoxElemLua& to, const CWoxElemLua& from)
{
    to.plankList_ = from.plankList_;
    to.edges_ = from.edges_;
    to.holeEdges_ = from.holeEdges_;
    to.outerEdges_ = from.outerEdges_;
    to.curElem_ = from.curElem_;
    to.edgeBox_ = from.edgeBox_;
    // Tables the source holds itself stay its own; the copy's edges point into them.
    to.runContour_ = from.runContour_ == &from.outerEdges_ ? const_cast<CWoxElemEdgeTable*>(&from.outerEdges_)
                                                           : from.runContour_;
    to.runHoles_ = from.runHoles_ == &from.holeEdges_ ? const_cast<std::vector<CWoxElemEdgeTable>*>(&from.holeEdges_)
                                                      : from.runHoles_;
    // Comes last because it reads the layer just copied and writes to the Lua state of the target,
    // not of the source.
    to.SetLayerGlobals(to.curElem_);
}

// Rebuilds the edge tables from the first polygon of the rotated outline and needs a current
// layer. Its error texts must keep the "LuaGetPoly: " prefix, by which the "elem_getpoly" request
// tells them from other failures.
void CWoxElemLua::LuaGetPoly()
{
    // Cleared before the checks, so a throw leaves an empty edge list and not the edges of the
    // previous call.
    ClearEdges();
    CWoxElem& layer = *curElem_;
    // 1.
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    if (outline.polys.items.empty())
        throw std::runtime_error("LuaGetPoly: Index out of range");
    CWoxElemPlanks* set = layer.Planks();
    if (set == nullptr)
        throw std::runtime_error("LuaGetPoly: Planks not opened");
    // 2.
    set->BuildEdgeTables(outline.polys.items.front(), outerEdges_, holeEdges_, true);
    PushPlankEdgesToLua(*this, *set, outerEdges_, holeEdges_);
}

// Publishes the layer's guid and its type's stamp, or nil for both without a layer. The parent's
// type node goes before the layer's own. In that node "idstamp" wins over "id", and "?" stands in
// for both: a type with id "W1" and no idstamp gives "W1".
void CWoxElemLua::SetLayerGlobals(CWoxElem* layer)
{
    lua_State* L = State();
    if (layer == nullptr) {
        SetGlobalText(L, "gGuidElem", nullptr);
        SetGlobalText(L, "gElemIdStamp", nullptr);
        return;
    }
    SetGlobalText(L, "gGuidElem", GS::GuidToString(layer->Guid()).c_str());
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

// The light form of SetCurElem: it changes the layer but leaves the plank list and the edges as
// they are, so the caller has to renew them, the edges through ResetEdgeList and AddEdge.
void CWoxElemLua::SetRunLayer(CWoxElem* layer)
{
    if (objMode_ == 1 && layer != curElem_) {
        objMode_ = 0;
        DropObject();
    }
    curElem_ = layer;
    curPlank_ = nullptr;
    SetLayerGlobals(layer);
}

// Starts a new edge list over tables the caller provides and keeps. The handler's own outerEdges_
// and holeEdges_ are not cleared, so they may be passed in themselves, a case CopyRunState checks
// for.
void CWoxElemLua::ResetEdgeList(CWoxElemEdgeTable* contourEdges, std::vector<CWoxElemEdgeTable>* holeEdges)
{
    edges_.clear();
    edgeBox_ = Box2DData{1e100, 1e100, -1e100, -1e100};
    runContour_ = contourEdges;
    runHoles_ = holeEdges;
}

void CWoxElemLua::SetCurElem(CWoxElem* layer)
{
    // 1. An in-memory layer object open in the script goes with its layer.
    if (objMode_ == 1 && layer != curElem_) {
        // The copy is dropped without the write-back that ObjectClose does, so script changes to
        // it that were not closed do not reach either layer.
        objMode_ = 0;
        DropObject();
    }
    curElem_ = layer;
    ClearEdges();
    plankList_.clear();
    curPlank_ = nullptr;
    // 2.
    if (layer == nullptr) {
        SetLayerGlobals(nullptr);
        return;
    }
    // 3. A layer whose element was opened without planks is current without edges (the
    // option scripts of the element pages); one that should have its plank set and has not
    // is refused, and nothing stays current.
    CWoxElemParent* parent = layer->Parent();
    // When the set is wanted but missing, LuaGetPoly is still called below, precisely because it
    // throws in that case.
    const bool planksWanted = parent != nullptr && (parent->LoadFlags() & kElemLoadPlanks) != 0;
    if (layer->Planks() != nullptr || planksWanted) {
        try {
            LuaGetPoly();
        } catch (...) {
            // The nested call gets null and returns early, before the edges are read, so it cannot
            // fail the same way or recurse further.
            SetCurElem(nullptr);
            throw;
        }
    }
    // 4., 5.
    SetLayerGlobals(layer);
}

// The three pointers are kept, not copied, and ObjectClose writes through them, so they must stay
// valid until the next call replaces them. A null element sets the global to nil.
void CWoxElemLua::SetStampElem(API_Element* elem, API_Element* mask, vx::CParamHandler* params)
{
    // A stamp copy still open belongs to the old stamp; kept, it would be written over the new one
    // at ObjectClose.
    if (objMode_ == 2) {
        objMode_ = 0;
        DropObject();
    }
    stampElem_ = elem;
    stampMask_ = mask;
    stampParams_ = params;
    SetGlobalText(State(), "gGuidElemStamp", elem != nullptr ? GS::GuidToString(elem->header.guid).c_str() : nullptr);
}

// --- in-memory objects

int CWoxElemLua::ObjectOpen(lua_State* L)
{
    // A guid naming the current layer or the stamp is served from memory; anything else goes to
    // the base class. The script then works on a copy of the element and mask, which reaches the
    // owner only at ObjectClose.
    CheckObjectOpenArgs(L);
    objMode_ = 0;
    API_Guid guid = APINULLGuid;
    if (lua_type(L, 1) == LUA_TSTRING && GS::StringToGuid(lua_tostring(L, 1), guid) && guid != APINULLGuid) {
        if (curElem_ != nullptr && guid == curElem_->Guid()) {
            OwnCurElem() = curElem_->Elem();
            OwnCurMask() = curElem_->Mask();
            objMode_ = 1;
            return 0;
        }
        // The stamp counts only with its parameters set, because GetCurParams hands out that
        // handler while the stamp is open.
        if (stampElem_ != nullptr && stampParams_ != nullptr && guid == stampElem_->header.guid) {
            OwnCurElem() = *stampElem_;
            if (stampMask_ != nullptr)
                OwnCurMask() = *stampMask_;
            objMode_ = 2;
            return 0;
        }
    }
    return CWoxLuaHandler::ObjectOpen(L);
}

// Takes "#qp_elemdata" for itself only while a plank is current. The type is tested before the
// text is compared, since lua_tostring gives null for values that are neither string nor number.
int CWoxElemLua::ObjectGet(lua_State* L)
{
    if (curPlank_ != nullptr && lua_gettop(L) >= 1 && lua_type(L, 1) == LUA_TSTRING &&
        std::strcmp(lua_tostring(L, 1), "#qp_elemdata") == 0) {
        PushCurrentPlankData();
        return 1;
    }
    return CWoxLuaHandler::ObjectGet(L);
}

int CWoxElemLua::ObjectClose(lua_State* L)
{
    // The mode is reset at once but remembered, since it decides both the target of the write-back
    // and whether the base class has anything to close.
    const int32_t mode = objMode_;
    objMode_ = 0;
    if (mode == 1 && curElem_ != nullptr) {
        curElem_->Elem() = OwnCurElem();
        curElem_->Mask() = OwnCurMask();
    } else if (mode == 2 && stampElem_ != nullptr) {
        *stampElem_ = OwnCurElem();
        if (stampMask_ != nullptr)
            *stampMask_ = OwnCurMask();
    }
    if (mode != 0) {
        // The owner writes the layer or the stamp; the host is not told here.
        DropObject();
        return 0;
    }
    return CWoxLuaHandler::ObjectClose(L);
}

// For a layer or stamp this returns the owner's live parameters, not a copy: unlike the element
// and mask, changes to them do not wait for ObjectClose.
vx::CParamHandler& CWoxElemLua::GetCurParams()
{
    if (objMode_ == 1 && curElem_ != nullptr)
        return curElem_->Params();
    if (objMode_ == 2 && stampParams_ != nullptr)
        return *stampParams_;
    return CWoxLuaHandler::GetCurParams();
}

void CWoxElemLua::AfterRun()
{
    CWoxLuaHandler::AfterRun();
    // An object left open keeps its mode for the next run. Otherwise the mode is reset, so that a
    // later ObjectClose cannot write a stale copy into the layer or stamp.
    if (!ObjectIsOpen())
        objMode_ = 0;
}

// --- planks of the run

namespace {

// Whether the entry is still one of the layer's set (entries leave the set when their
// planks are dropped).
bool ElemLuaEntryAlive(CWoxElem* layer, const CWoxElemPlankDef* entry)
{
    if (layer == nullptr || entry == nullptr || layer->Planks() == nullptr)
        return false;
    // Only addresses are compared and the entry itself is never read, so a pointer whose entry has
    // already been deleted can be passed in.
    for (const auto& e : layer->Planks()->Entries())
        if (e.get() == entry)
            return true;
    return false;
}

}  // namespace

IWoxPlankHandler* CWoxElemLua::OpenHandlerByGuid(const char* text)
{
    // A lookup that names no plank of the layer's set leaves none chosen: "#qp_elemdata" must
    // not answer for a plank opened before.
    curPlank_ = nullptr;
    // "#3" means the third plank of plankList_, counted from 1. A digit must follow the "#", which
    // keeps out names such as "#qp_elemdata" as well as the signs and blanks strtol would accept.
    if (text != nullptr && text[0] == '#' && text[1] >= '0' && text[1] <= '9') {
        char* end = nullptr;
        const long n = std::strtol(text + 1, &end, 10);
        // The whole text must be a number within the list: "#3a", "#0" or a number past the end
        // falls through to the base class, as does an entry that has left the set.
        if (end != nullptr && *end == '\0' && n >= 1 && size_t(n) <= plankList_.size()) {
            CWoxElemPlankDef* entry = plankList_[size_t(n) - 1];
            if (ElemLuaEntryAlive(curElem_, entry) && entry->plank != nullptr) {
                curPlank_ = entry;
                return entry->plank;
            }
        }
        return CWoxLuaHandler::OpenHandlerByGuid(text);
    }
    // The piece is returned even when it is not in the layer's set; it just does not become the
    // current plank then.
    IWoxPlankHandler* piece = CWoxLuaHandler::OpenHandlerByGuid(text);
    if (piece != nullptr && curElem_ != nullptr && curElem_->Planks() != nullptr)
        if (CWoxElemPlankDef* entry = curElem_->Planks()->FindEntry(piece))
            curPlank_ = entry;
    return piece;
}

// Pushes exactly one value, a table or nil, as ObjectGet reports one result. x and y come from the
// entry's measured line; z is the height of the plank's bottom line above the outline's origin
// along the layer normal.
void CWoxElemLua::PushCurrentPlankData()
{
    lua_State* L = State();
    CWoxElemPlankDef* entry = curPlank_;
    if (!ElemLuaEntryAlive(curElem_, entry) || entry->plank == nullptr) {
        curPlank_ = nullptr;
        lua_pushnil(L);
        return;
    }
    const CWoxElemOutline& outline = curElem_->GetRotatedOutline();
    const CWoxPlankBody body(entry->plank);
    const CWoxBottomLine3D& b = body.bottomLine;
    lua_newtable(L);
    LuaSetFieldNum(L, "x1", entry->line.P1.x, -3);
    LuaSetFieldNum(L, "y1", entry->line.P1.y, -3);
    LuaSetFieldNum(L, "z1", (b.p0 - outline.origin).Dot(outline.normal), -3);
    LuaSetFieldNum(L, "x2", entry->line.P2.x, -3);
    LuaSetFieldNum(L, "y2", entry->line.P2.y, -3);
    LuaSetFieldNum(L, "z2", (b.p1 - outline.origin).Dot(outline.normal), -3);
    // The limit is the sine of one degree: the angle is given only when the plank's xDir lies
    // within a degree of the layer's plane. It is measured in degrees from the normal to zDir
    // around xDir, matching what OnPlankEdit reads.
    if (std::fabs(b.xDir.Dot(outline.normal)) < 0.01745240643728351)
        LuaSetFieldNum(L, "rotangle", outline.normal.SignedAngle(b.zDir, b.xDir) / kElemLuaDegToRad, -3);
    // Stays 0 for a plank outside plankList_; otherwise it is the number that opens the plank
    // again as "#n". If the plank is listed twice, the later position wins.
    int32_t index = 0;
    for (size_t i = 0; i < plankList_.size(); ++i)
        if (plankList_[i] == entry)
            index = int32_t(i + 1);
    LuaSetFieldNum(L, "index", index, -3);
    char ref[64];
    LuaSetFieldStr(L, "ptr", WXMISC_ElemToRefString(entry->plank, ref), -3);
}

// Applies the table on top of the Lua stack to the plank, in the same outline coordinates that
// PushCurrentPlankData hands out. Pieces that are not CWoxPlankHandlerPlank are left alone.
void CWoxElemLua::OnPlankEdit(IWoxPlankHandler* plank)
{
    if (curElem_ == nullptr || curElem_->Planks() == nullptr || plank == nullptr)
        return;
    auto* beam = dynamic_cast<CWoxPlankHandlerPlank*>(plank);
    if (beam == nullptr)
        return;
    lua_State* L = State();
    // Taken as an absolute index, which stays right while the field reads push and pop values
    // above the table.
    const int table = lua_gettop(L);
    const CWoxElemOutline& outline = curElem_->GetRotatedOutline();
    const CWoxPlankBody body(plank);
    // An end moves only when all three of its coordinates are present: with x1 and y1 but no z1
    // the old begin point stays. With x 2, y 0 and z 0.1 the point lies 2 along xAxis and 0.1 off
    // the origin along the normal.
    auto end = [&](const char* xs, const char* ys, const char* zs, const Vector3D& keep) {
        double x = 0, y = 0, z = 0;
        if (LuaGetFieldNumOrBool(L, xs, x, table) && LuaGetFieldNumOrBool(L, ys, y, table) &&
            LuaGetFieldNumOrBool(L, zs, z, table)) {
            if (!ElemScriptLengthFits(x) || !ElemScriptLengthFits(y) || !ElemScriptLengthFits(z))
                throw std::runtime_error(std::string("CWoxElemLua::OnPlankEdit: ") + xs + ", " + ys + ", " + zs +
                                         " out of range");
            return outline.origin + outline.xAxis * x + outline.yAxis * y + outline.normal * z;
        }
        return keep;
    };
    const Vector3D begin = end("x1", "y1", "z1", body.bottomLine.p0);
    const Vector3D finish = end("x2", "y2", "z2", body.bottomLine.p1);
    Vector3D up = body.bottomLine.zDir;
    double angle = 0.0;
    // The angle is absolute: the layer normal, not the present up direction, is turned around the
    // new axis, so 0 puts up on the normal and sending the same angle twice changes nothing more.
    // Without the field the old direction stays.
    if (LuaGetFieldNumOrBool(L, "rotangle", angle, table) && std::isfinite(angle)) {
        Vector3D axis = finish - begin;
        axis.Normalize();
        TranMat3D turn;
        turn.SetAxisRotation(axis.x, axis.y, axis.z, angle * kElemLuaDegToRad, 0, 0, 0);
        up = turn.ApplyToDirection(outline.normal);
    }
    beam->SetGeometry(begin, finish, up, WoxSettings().GetOpEnvX()->GetRoot()->Stories(), false);
    // The entry holds its own measured line, so it has to be measured after SetGeometry; otherwise
    // "#qp_elemdata" would go on reporting the old x and y.
    if (CWoxElemPlankDef* entry = curElem_->Planks()->FindEntry(plank))
        entry->Measure(*curElem_);
}

// The plank already has its new place here; only the measured values of its entry are brought up
// to date.
void CWoxElemLua::OnPlankMoved(IWoxPlankHandler* plank)
{
    if (curElem_ == nullptr || curElem_->Planks() == nullptr || plank == nullptr)
        return;
    if (CWoxElemPlankDef* entry = curElem_->Planks()->FindEntry(plank))
        entry->Measure(*curElem_);
}

void CWoxElemLua::OnPlankCreated(IWoxPlankHandler* plank)
{
    if (curElem_ == nullptr || curElem_->Planks() == nullptr || plank == nullptr)
        return;
    // The piece of a cut or join lies where its plank was: it is taken whatever the overlap
    // tests say, as a refused piece would be deleted behind the script's back.
    curElem_->Planks()->AddExistingPlank(plank, true);
}

// --- requests

int CWoxElemLua::DoMarkNoPlanks(lua_State* L, int argCount)
{
    // Arguments 2 to 5 are the two corners and argCount includes argument 1, hence five.
    if (argCount < 5)
        LuaRaiseError(L, "DoMarkNoPlanks: missing parameters");
    const double x1 = luaL_checknumber(L, 2), y1 = luaL_checknumber(L, 3);
    const double x2 = luaL_checknumber(L, 4), y2 = luaL_checknumber(L, 5);
    for (double v : {x1, y1, x2, y2})
        if (!ElemScriptLengthFits(v))
            LuaRaiseError(L, "DoMarkNoPlanks: bad parameters");
    PolyShapeList* areas = MarkNoPlanksTarget();
    // Without a target the request does nothing, but bad arguments have already been reported by
    // then.
    if (areas == nullptr)
        return 0;
    // Both coordinates sorted: a rectangle given from top to bottom marks the same place.
    const double xa = std::min(x1, x2), xb = std::max(x1, x2);
    const double ya = std::min(y1, y2), yb = std::max(y1, y2);
    PolyShape rect;
    rect.AddVertex(xa, ya);
    rect.AddVertex(xb, ya);
    rect.AddVertex(xb, yb);
    rect.AddVertex(xa, yb);
    rect.CloseContour();
    if (!rect.Finish())
        return 0;
    areas->AddMerged(rect);
    return 0;
}

int CWoxElemLua::DoElemMarkings(lua_State* L, int argCount)
{
    if (argCount < 2 || !lua_isstring(L, 2))
        LuaRaiseError(L, "DoElemMarkings: missing parameters");
    // Copied into a string of its own because the error message below quotes the whole text along
    // with the line and column of the parse error.
    const std::string text = lua_tostring(L, 2);
    XmlParseError error;
    const XmlNode node = XmlParseText(text, nullptr, &error);
    if (node.IsEmpty()) {
        const std::string head = WoxSettings().FormatResStdString(12, "(Lua-script)", error.line, error.column);
        LuaRaiseError(L, "%s\n\n%s", head.c_str(), text.c_str());
    }
    DoLayerMarkings(*curElem_, node);
    return 0;
}

// With a plank set, the answer is the material of the first plank not marked for deletion whose
// iElemGroup begins with "vertical". Only without a set is the element type asked, for the planks
// material of its core layer.
int CWoxElemLua::GetStudMat(lua_State* L)
{
    CWoxElem& layer = *curElem_;
    if (CWoxElemPlanks* set = layer.Planks()) {
        // 1.
        for (const auto& e : set->Entries()) {
            if (e->plank == nullptr || e->IsMarkedForDeletion())
                continue;
            if (WildcardMatch("vertical*", ElemLuaPlankParamText(e->plank, "iElemGroup", 255).c_str())) {
                lua_pushstring(L, ElemLuaPlankParamText(e->plank, "iMatId", 63).c_str());
                return 1;
            }
        }
        // An existing set without such a plank gives an empty text; the type is not consulted as a
        // substitute.
        lua_pushstring(L, "");
        return 1;
    }
    // 2.
    XmlNode type = layer.TypeNode();
    if (type.IsEmpty())
        type = layer.GetElemTypeNodeX();
    const XmlNode material = XmlFindPath(type, "layers/layer[@type='core']/planks/material");
    if (material.IsEmpty() || !material.Raw().attribute("id"))
        LuaRaiseError(L, "elem_createplanks: planks not opened");
    lua_pushstring(L, XmlFindAttr(material, "id").c_str());
    return 1;
}

// Returns a table of three tables, vecx, vecy and vecz, holding the axes of the rotated outline,
// with vecz as the layer normal.
int CWoxElemLua::PushElemInfo(lua_State* L)
{
    const CWoxElemOutline& o = curElem_->GetRotatedOutline();
    lua_newtable(L);
    const std::pair<const char*, const Vector3D*> axes[] = {{"vecx", &o.xAxis}, {"vecy", &o.yAxis}, {"vecz", &o.normal}};
    for (const auto& [name, v] : axes) {
        lua_pushstring(L, name);
        lua_newtable(L);
        LuaSetFieldNum(L, "x", v->x, -3);
        LuaSetFieldNum(L, "y", v->y, -3);
        LuaSetFieldNum(L, "z", v->z, -3);
        // Takes the name and the inner table off the stack, which leaves the outer table on top
        // for the next axis and, in the end, as the result.
        lua_settable(L, -3);
    }
    return 1;
}

// The return value is the number of results left on the Lua stack. "elem_getrelations" is tested
// before the layer check because it must also work without a current layer; the requests after the
// check may rely on one.
int CWoxElemLua::DoRequest(lua_State* L, const char* selector, int argCount)
{
    auto is = [selector](const char* name) { return std::strcmp(selector, name) == 0; };
    // 1.
    if (is("elem_getrelations"))
        return DoElemGetRelations(L, argCount);
    // 2.
    if (curElem_ == nullptr)
        return CWoxLuaHandler::DoRequest(L, selector, argCount);
    CWoxElem& layer = *curElem_;
    // 3.
    if (is("elemcorethickness")) {
        lua_pushnumber(L, layer.Params().GetNumX("iThickness"));
        return 1;
    }
    // 4.
    if (is("lintels") || is("elem_lintels")) {
        LintelsRequest(layer, L);
        // Making lintels can change the planks, so each remaining entry is measured again; entries
        // marked for deletion are skipped.
        if (CWoxElemPlanks* set = layer.Planks())
            for (const auto& e : set->Entries())
                if (e->plank != nullptr && !e->IsMarkedForDeletion())
                    e->Measure(layer);
        return 0;
    }
    // 5.
    if (is("elem_getpolyscount")) {
        lua_pushnumber(L, double(layer.GetRotatedOutline().polys.items.size()));
        return 1;
    }
    // 6.
    if (is("elem_getpoly")) {
        // The message is carried out of the catch block so that the Lua error is raised after the
        // handler has ended, as a Lua error may leave by a long jump. Exceptions without the
        // LuaGetPoly prefix pass through unchanged.
        std::string failure;
        try {
            layer.EnsurePlanks();
            LuaGetPoly();
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            if (text.rfind("LuaGetPoly: ", 0) != 0)
                throw;
            failure = text;
        }
        if (!failure.empty())
            LuaRaiseError(L, "%s", failure.c_str());
        return 0;
    }
    // 7.
    if (is("elem_getinfo"))
        return PushElemInfo(L);
    // 8.
    if (is("elem_createplanks")) {
        // Unlike "elem_getpoly", this request does not open the planks itself; the set must
        // already be there.
        if (layer.Planks() == nullptr)
            LuaRaiseError(L, "elem_createplanks: planks not opened");
        createPlanksFromLua(*this, *layer.Planks(), 0.0);
        return 0;
    }
    // 9.
    if (is("elem_getstudmat"))
        return GetStudMat(L);
    // 10.
    if (is("elem_moveside"))
        return DoMoveSide(*this, L, argCount);
    // 11.
    if (is("elem_marknoplanks"))
        return DoMarkNoPlanks(L, argCount);
    // 12.
    if (is("elem_domarkings"))
        return DoElemMarkings(L, argCount);
    // 13.
    return CWoxLuaHandler::DoRequest(L, selector, argCount);
}

// Joins the referenced scripts and the node's own text into one string and loads it as a whole. A
// load failure becomes an XML exception that names the node.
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
        // The attributes are read as ref, ref1, ref2 and so on up to the first gap: with ref, ref1
        // and ref3 the last one is not read.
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
        // The line break keeps a script that ends in a "--" comment from swallowing the first line
        // of the next one.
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

// --- qp_hasedgex

bool CWoxElemLua::HasEdgeInFront(int64_t index, double dx, double dy) const
{
    // 2.
    if (index < 1 || uint64_t(index) > edges_.size())
        throw std::runtime_error("qp_hasedgex: bad edge index");
    // The edge is swept along (dx, dy) to the border of the grown box, and the answer is whether
    // any listed edge runs inside that strip for long enough. Only the direction of the vector
    // matters, not its length.
    const CWoxElemEdge& e = *edges_[size_t(index - 1)].edge;
    // 3. The far point of an end: where its ray first meets a side of the grown box.
    const double xMin = edgeBox_.xMin - 1, yMin = edgeBox_.yMin - 1;
    const double xMax = edgeBox_.xMax + 1, yMax = edgeBox_.yMax + 1;
    // With edges spanning 0 to 10 by 0 to 3, the grown box is -1 to 11 by -1 to 4. From (2,0)
    // along (0,1) the bottom gives t = -1 and is refused as behind, the right side is skipped for
    // dx = 0, and the top gives t = 4 and the point (2,4).
    auto farPoint = [&](double px, double py, Point2D& out) {
        // Lets a ray that leaves through a corner still hit a side despite rounding.
        const double tol = 0.0005;
        // bottom, right, top, left
        if (std::fabs(dy) > 1e-12) {
            const double t = (yMin - py) / dy;
            const double x = px + t * dx;
            if (t > 0 && x >= xMin - tol && x <= xMax + tol) {
                out = {x, yMin};
                return true;
            }
        }
        if (std::fabs(dx) > 1e-12) {
            const double t = (xMax - px) / dx;
            const double y = py + t * dy;
            if (t > 0 && y >= yMin - tol && y <= yMax + tol) {
                out = {xMax, y};
                return true;
            }
        }
        if (std::fabs(dy) > 1e-12) {
            const double t = (yMax - py) / dy;
            const double x = px + t * dx;
            if (t > 0 && x >= xMin - tol && x <= xMax + tol) {
                out = {x, yMax};
                return true;
            }
        }
        if (std::fabs(dx) > 1e-12) {
            const double t = (xMin - px) / dx;
            const double y = py + t * dy;
            if (t > 0 && y >= yMin - tol && y <= yMax + tol) {
                out = {xMin, y};
                return true;
            }
        }
        return false;
    };
    // 4.
    PolyShape strip;
    Point2D far;
    if (farPoint(e.x1, e.y1, far))
        strip.AddVertex(far.x, far.y);
    if (farPoint(e.x2, e.y2, far))
        strip.AddVertex(far.x, far.y);
    strip.AddVertex(e.x2, e.y2);
    strip.AddVertex(e.x1, e.y1);
    strip.CloseContour();
    // 5.
    double area = 0.0, second = 0.0;
    // An edge parallel to the direction, or a zero direction, sweeps no area and so has nothing in
    // front.
    if (!strip.Finish() || !strip.GetArea(area, second) || std::fabs(area) <= 1e-12)
        return false;
    const double half = std::hypot(e.x2 - e.x1, e.y2 - e.y1) / 2.0;
    // Edges that only touch the strip or reach slightly into it do not count. An edge 2 long needs
    // more than 0.05 inside; one 0.06 long needs more than 0.03, so short edges can still find one
    // another.
    const double least = std::min(0.05, half);
    for (const EdgeRef& ref : edges_) {
        const CWoxElemEdge& o = *ref.edge;
        double inside = 0.0;
        strip.SegmentInsideLength(0.0, {o.x1, o.y1}, {o.x2, o.y2}, false, nullptr, &inside);
        if (inside > least)
            return true;
    }
    return false;
}

// The Lua side of HasEdgeInFront, with the edge number and the direction as arguments. Under a
// handler of another type it returns no value at all.
int qp_hasedgex(lua_State* L)
{
    // 1.
    auto* handler = dynamic_cast<CWoxElemLua*>(&CLuaHandler::FromLX(L));
    if (handler == nullptr)
        return 0;
    // 2.
    if (lua_gettop(L) < 3)
        LuaRaiseError(L, "qp_hasedgex params missing");
    const double index = luaL_checknumber(L, 1);
    const double dx = luaL_checknumber(L, 2);
    const double dy = luaL_checknumber(L, 3);
    // Written with a negation so that NaN is refused as well; 2.5 fails the floor test. Checking
    // here turns a bad index into a Lua error before HasEdgeInFront would throw a C++ exception.
    if (!(index >= 1.0) || index > double(handler->Edges().size()) || index != std::floor(index))
        LuaRaiseError(L, "qp_hasedgex: bad edge index");
    // 3. - 5.
    const bool found = handler->HasEdgeInFront(int64_t(index), dx, dy);
    lua_pushboolean(L, found ? 1 : 0);
    return 1;
}
