/*
 * Carries out the piece requests of Lua scripts: material look-ups, piece information, end planes,
 * cutting, joining, editing and nailing. The request's own parameters start at stack index 2, and
 * the argument count includes index 1. Each function returns the number of values it left on the
 * Lua stack, where 0 means that there is nothing to hand back. Bad input goes to LuaRaiseError,
 * and the code after such a call relies on it not coming back. Requests that change geometry
 * report the pieces to the command's handler afterwards, so that it can follow up on them.
 */
#include "scripting/PlankRequests.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "ApiSelection.h"
#include "GSGuid.h"
#include "covers/CoverPlankData.h"
#include "machining/CutJoin.h"
#include "machining/CutPlankEnd.h"
#include "machining/JoinCollinear.h"
#include "machining/JoinTo.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "pieces/ElemRefs.h"
#include "pieces/NailingRequest.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/ApiForward.h"
#include "shell/Material.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostMemo.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/WaitCursor.h"

using GS::GuidToString;

namespace {

// References an element layer keeps to its pieces.
constexpr int32_t kRefLayerToPlank = 4000;
// QpGetSelListing follows just these two kinds of reference from a selected layer to its pieces.
constexpr int32_t kRefLayerToBoard = 4004;
// Reference flags 0 and 1 mark a reference that no longer holds.
constexpr uint8_t kRefStateBits = 0x3;

// The current database saved; the database of the command's root environment made current
// for the look-up; the saved one current again on every way out.
class RootDatabaseScope {
public:
    explicit RootDatabaseScope(CWoxLuaHandler& handler)
    {
        // Saving has to come before the switch, since the destructor goes back to whatever was
        // current at this point.
        SaveDatabase(saved_, false);
        handler.SelectElemDatabase();
    }
    ~RootDatabaseScope() { RestoreDatabaseAndClear(saved_); }
    // A copy would restore the saved database a second time, so copying is ruled out.
    RootDatabaseScope(const RootDatabaseScope&) = delete;
    RootDatabaseScope& operator=(const RootDatabaseScope&) = delete;

private:
    API_DatabaseInfo saved_{};
};

// --- Lua values

void PushPoint(lua_State* L, const char* key, const Vector3D& v)
{
    // The receiving table must be on top of the stack. Once the key and the new table are pushed
    // it lies at -3, and lua_settable takes both off again, so the stack ends at the height it
    // began.
    lua_pushstring(L, key);
    lua_newtable(L);
    vx::LuaSetFieldsXYZ(L, v.x, v.y, v.z);
    lua_settable(L, -3);
}

void SetPlaneFields(lua_State* L, const PlaneEq& plane)
{
    // Index -3 is where the receiving table lies after a key and a value are pushed, so here too
    // it has to be on top when the function is called.
    LuaSetFieldNum(L, "pa", plane.a, -3);
    LuaSetFieldNum(L, "pb", plane.b, -3);
    LuaSetFieldNum(L, "pc", plane.c, -3);
    LuaSetFieldNum(L, "pd", plane.d, -3);
}

void PushRefText(lua_State* L, const IWoxPlankHandler* piece)
{
    // Lua makes its own copy of the pushed text, so the buffer need not outlive the call.
    char ref[32];
    lua_pushstring(L, WXMISC_ElemToRefString(piece, ref));
}

// t[key] of the table at the index as the shared field readers read it (a numeric text
// counts); the fallback when it is absent.
double FieldNumOr(lua_State* L, int table, const char* key, double fallback)
{
    double value = fallback;
    return LuaGetFieldNumOrBool(L, key, value, table) ? value : fallback;
}

// A script's number as a whole number the settings can hold: truncated, kept inside the
// range of int32, and 0 for what is no number at all.
int32_t ToInt32(double v)
{
    // Infinity ends here as well and gives 0, not the nearest limit.
    if (!std::isfinite(v))
        return 0;
    // The limits are tested as doubles before the cast, because converting a double outside the
    // range of int32 is undefined. So 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (v <= double(INT32_MIN))
        return INT32_MIN;
    if (v >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(v);
}

// The plane table at the index: all four of pa, pb, pc and pd, scaled so that the normal
// is a unit vector (the end cuts measure with it). False when a key is missing or the
// normal has no length.
bool ReadPlane(lua_State* L, int index, PlaneEq& plane)
{
    if (!lua_istable(L, index))
        return false;
    double v[4];
    const char* keys[4] = {"pa", "pb", "pc", "pd"};
    // One missing or non-finite coefficient rejects the whole plane, and the caller's plane stays
    // as it was.
    for (int i = 0; i < 4; ++i)
        if (!LuaGetFieldNumOrBool(L, keys[i], v[i], index) || !std::isfinite(v[i]))
            return false;
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 1e-12))
        return false;
    // The offset is divided by the same length as the normal, which keeps the plane where it is:
    // (0, 0, 2, 4) becomes (0, 0, 1, 2).
    plane = {v[0] / length, v[1] / length, v[2] / length, v[3] / length};
    return true;
}

// --- piece information

int32_t KindOf(IWoxPlankHandler* piece) { return int32_t(piece->KindFlags() & 0xF); }

// The element ID text of the host element, empty when it has none.
std::string HostElemId(const API_Guid& guid)
{
    // The memo starts zeroed because it is disposed of below even when the host did not fill it.
    API_ElementMemo memo{};
    std::string id;
    if (HostGetElementMemo(guid, &memo, APIMemoMask_ElemInfoString) == NoError)
        GetMemoElemId(memo, id);
    HostDisposeElemMemo(&memo);
    return id;
}

bool HostElemExists(const API_Guid& guid)
{
    API_Element elem;
    // The cast to void* marks the bytewise clearing of the record as intended.
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    // The null GUID is sorted out first, so the host is not asked about it.
    return guid != APINULLGuid && ACAPI_Element_Get(&elem) == NoError;
}

void PushWeather(lua_State* L, IWoxPlankHandler* piece)
{
    CWoxCoverPlankData cover;
    // A piece without cover information gets no tblWeather key, and a script reads nil there.
    if (!GetElemCoverInfo(cover, piece->Elem()))
        return;
    const double* p = cover.header.plane;
    const Vector3D normal(p[0], p[1], p[2]);
    const Vector3D vecy(cover.header.yAxis[0], cover.header.yAxis[1], cover.header.yAxis[2]);
    // The key and its table stay on the stack while the fields are filled in; the lua_settable at
    // the end joins them to the piece's table.
    lua_pushstring(L, "tblWeather");
    lua_newtable(L);
    SetPlaneFields(L, {p[0], p[1], p[2], p[3]});
    PushPoint(L, "vecy", vecy);
    Vector3D vecx;
    normal.Cross(vecy, vecx, true);
    PushPoint(L, "vecx", vecx);
    lua_settable(L, -3);
}

void PushPieceTable(lua_State* L, IWoxPlankHandler* piece)
{
    // The line and the faces used below are references into this body, so it has to live until the
    // table is finished.
    const CWoxPlankBody body(piece);
    const CWoxBottomLine3D& line = body.bottomLine;
    lua_newtable(L);
    char ref[32];
    LuaSetFieldStr(L, "ptr", WXMISC_ElemToRefString(piece, ref), -3);
    LuaSetFieldNum(L, "type", KindOf(piece), -3);
    PushPoint(L, "begc", line.p0);
    PushPoint(L, "endc", line.p1);
    LuaSetFieldNum(L, "len", line.length, -3);
    LuaSetFieldNum(L, "width", line.width, -3);
    LuaSetFieldNum(L, "height", line.height, -3);
    PushPoint(L, "vecx", line.xDir);
    PushPoint(L, "vecy", line.yDir);
    PushPoint(L, "vecz", line.zDir);
    LuaSetFieldBool(L, "del", piece->DeleteState() != 0, -3);
    double begOffset = 0.0;
    // A failed look-up may leave the variable in any state, so it is set to 0 again.
    if (!piece->GetNumProp(5, begOffset))
        begOffset = 0.0;
    LuaSetFieldNum(L, "begoff", begOffset, -3);
    // The element layer that owns the piece: the last valid reference to one that exists.
    API_Guid owner = APINULLGuid;
    // The loop does not stop at a match, which is what makes the last one win. The host is asked
    // last, only for references that pass the kind and state tests.
    for (const CWoxElemRef& r : piece->GetElemRefs().Refs())
        if (r.kind == kRefElemLayer && (r.flags & kRefStateBits) == 0 && HostElemExists(r.guid))
            owner = r.guid;
    // Without an owner both keys are left out, so scripts have to expect nil.
    if (owner != APINULLGuid) {
        LuaSetFieldStr(L, "ownerelemid", HostElemId(owner).c_str(), -3);
        LuaSetFieldStr(L, "ownerelemguid", GuidToString(owner).c_str(), -3);
    }
    PushWeather(L, piece);
    lua_pushstring(L, "tblSides");
    lua_newtable(L);
    // Faces 0 to 5 become keys 1 to 6, the same numbers QpGetBegEndPlane accepts: key 5 is
    // faces[4], the begin, and key 6 is faces[5], the end.
    for (int i = 0; i < 6; ++i) {
        const PlanePolygon& face = body.faces[i];
        lua_newtable(L);
        PushPoint(L, "origc", face.Origin());
        PushPoint(L, "vecx", face.XDir());
        PushPoint(L, "vecy", face.YDir());
        PushPoint(L, "vecz", Vector3D(face.plane.a, face.plane.b, face.plane.c));
        lua_rawseti(L, -2, i + 1);
    }
    lua_settable(L, -3);
}

// The list flags of a look-up of the kinds in the mask, a projection piece replaced by its
// master.
uint32_t KindLookup(int32_t kindMask) { return kPlankListByKindMask | (uint32_t(kindMask) << 16) | kPlankListToMaster; }

// The first checks of a request on the open plank, in this order: enough arguments, then
// a plank open and still the command's; the errors name the request.
IWoxPlankHandler* OpenPlankRequestX(CWoxLuaHandler& handler, lua_State* L, int argCount, int needed,
                                    const char* request)
{
    // The count includes the argument at index 1, so a request with one parameter of its own asks
    // for 2.
    if (argCount < needed)
        LuaRaiseError(L, "qp_request/%s: missing parameter", request);
    IWoxPlankHandler* piece = handler.OpenPlank();
    if (piece == nullptr)
        LuaRaiseError(L, "qp_request/%s: ac_objectopen/plank missing", request);
    return piece;
}

// The plane table at the index, or the request's "bad plane".
PlaneEq PlaneArgX(lua_State* L, int index, const char* request)
{
    // ReadPlane writes the plane only on success, and on failure the error leaves before anyone
    // can use these zeros.
    PlaneEq plane{0, 0, 0, 0};
    if (!ReadPlane(L, index, plane))
        LuaRaiseError(L, "qp_request/%s: bad plane", request);
    return plane;
}

}  // namespace

// --- materials

int QpMatList(CWoxLuaHandler&, lua_State* L, int)
{
    WoxSettings().BlocksXml().PushMaterialsToLua(L, false);
    return 1;
}

int QpSingleMat(CWoxLuaHandler&, lua_State* L, int argCount)
{
    if (argCount < 2)
        LuaRaiseError(L, "qp_request/singlemat: missing mat id");
    const char* id = lua_tostring(L, 2);
    CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(id);
    // An unknown material is no error: the script gets nil, and there is one result either way.
    if (material == nullptr)
        lua_pushnil(L);
    else
        PushMaterialToLua(L, *material);
    return 1;
}

// --- pieces

int QpPlankInfo(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    IWoxPlankHandler* piece = nullptr;
    // With a second argument the piece is looked up by its GUID; without one the plank the command
    // has open is described.
    if (argCount >= 2) {
        API_Guid guid = APINULLGuid;
        const char* text = lua_tostring(L, 2);
        // Text that is missing or does not parse goes on as the null GUID, whatever the conversion
        // may have written.
        if (text == nullptr || !GS::StringToGuid(text, guid))
            guid = APINULLGuid;
        CFloorPlanScope plan;
        API_Element elem;
        vx::GetElemOfTypeX(API_ZombieElemID, guid, elem);
        CWoxPlankList list;
        piece = list.AddByGuid(elem, KindLookup(kPieceMaskWithReadOnly));
        // A GUID that leads to no piece gives no result, whereas a missing open plank below is an
        // error.
        if (piece == nullptr)
            return 0;
    } else {
        piece = handler.OpenPlank();
        if (piece == nullptr)
            LuaRaiseError(L, "qp_request/plankinfo: ac_objectopen not called/not plank");
    }
    PushPieceTable(L, piece);
    return 1;
}

int QpGetSelPlanks(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    WoxSettings().GetOpEnvX();
    // The type is tested first because lua_tostring would also accept a number. Any kind other
    // than the exact text "board", or none, selects planks.
    const char* kind = argCount >= 2 && lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    const int32_t mask = std::strcmp(kind, "board") == 0 ? kElemKindBoard : kElemKindPlank;
    CWoxPlankList list;
    {
        // The inner block ends the scope right after the look-up, so the database is switched back
        // before the results are built.
        RootDatabaseScope db(handler);
        list.AddSelected(API_ObjectID, KindLookup(mask));
    }
    if (list.Count() == 0)
        return 0;
    lua_newtable(L);
    // Numbered from 0, as scripts written for it expect.
    int key = 0;
    for (const CWoxPlankList::Entry& e : list.Entries()) {
        lua_pushstring(L, GuidToString(e.piece->Guid()).c_str());
        // Key 0 lies outside what Lua's length operator and ipairs cover: three pieces get the
        // keys 0, 1 and 2, and a script has to start from 0 to see the first.
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

int QpGetSelListing(CWoxLuaHandler& handler, lua_State* L, int)
{
    CWoxOpEnv* root = WoxSettings().GetOpEnvX();
    CWoxPlankList list;
    {
        WaitCursor wait;
        RootDatabaseScope db(handler);
        vx::CElemListHolderNoDup selected;
        selected.CollectSelection(API_ObjectID, false, false, false, true);
        // Remembered because it decides twice: whether the whole plan is searched, and whether
        // layers are expanded below. A selection holding nothing but element layers therefore
        // yields their pieces and not the whole plan.
        const bool hadSelection = selected.GetCount() != 0;
        const uint32_t lookup = KindLookup(kPieceMaskEditable);
        if (hadSelection) {
            list.AddFromList(selected, true, nullptr, nullptr, lookup);
        } else {
            vx::CElemListHolderNoDup all;
            // The whole plan's pieces on visible layers; of the active storey only when the
            // command works in the floor plan.
            int32_t filter = APIFilt_OnVisLayer;
            if (root->SavedDatabase().typeID == APIWind_FloorPlanID)
                filter |= APIFilt_OnActFloor;
            all.CollectByTypeInPlan(API_ObjectID, filter, true);
            list.AddFromList(all, true, nullptr, nullptr, lookup);
        }
        // A selected element layer stands for its planks and boards too.
        for (size_t i = 0; hadSelection && i < selected.GetCount(); ++i) {
            const vx::CElemListHolder::CElem* item = selected.GetElemPtr(i);
            // Only objects whose library part belongs to the element subtype are taken as layers;
            // other selected objects are passed over.
            if (item == nullptr || !GetLibPartGuidMap().HasIndex(item->libInd, WoxSettings().ElemSubtype()))
                continue;
            API_Element layer;
            if (selected.GetElem(i, layer) != NoError)
                continue;
            // The layer's references to its pieces are read from the data stored with the element.
            DataBlockStore store;
            store.LoadFromElem(&layer.header, true, nullptr);
            CWoxElemRefSet refs;
            refs.Load(store);
            for (const CWoxElemRef& r : refs.Refs()) {
                if ((r.kind != kRefLayerToPlank && r.kind != kRefLayerToBoard) || (r.flags & kRefStateBits) != 0)
                    continue;
                API_Element piece;
                std::memset(static_cast<void*>(&piece), 0, sizeof piece);
                piece.header.guid = r.guid;
                // A reference may outlast its piece, so one the host can no longer fetch is
                // skipped without an error.
                if (ACAPI_Element_Get(&piece) == NoError)
                    list.AddByGuid(piece, lookup);
            }
        }
    }
    if (list.Count() == 0)
        return 0;
    lua_newtable(L);
    int n = 0;
    for (const CWoxPlankList::Entry& e : list.Entries()) {
        char ref[32];
        lua_newtable(L);
        LuaSetFieldStr(L, "guid", GuidToString(e.piece->Guid()).c_str(), -3);
        LuaSetFieldStr(L, "ptr", WXMISC_ElemToRefString(e.piece, ref), -3);
        LuaSetFieldStr(L, "id", e.piece->GetElemId().c_str(), -3);
        LuaSetFieldNum(L, "type", KindOf(e.piece), -3);
        // Numbered from 1, unlike the result of QpGetSelPlanks, so ipairs works here.
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

// --- ends

int QpGetBegEndPlane(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    IWoxPlankHandler* piece = OpenPlankRequestX(handler, L, argCount, 2, "GetBegEndPlane");
    // lua_tostring also turns a number into text, so a script's whole number 5 arrives as "5" and
    // is taken as the begin.
    const char* side = lua_tostring(L, 2);
    if (side == nullptr)
        LuaRaiseError(L, "qp_request/GetBegEndPlane: bad side");
    // An end by name (or "5", "6") is the end its ending machinings shape; a face number
    // in any other spelling is the body's face.
    int face = 0;
    int end = 0;  // -1 the begin, 1 the end
    if (StrCmpNoCase(side, "beg") == 0 || std::strcmp(side, "5") == 0) {
        face = 4;
        end = -1;
    } else if (StrCmpNoCase(side, "end") == 0 || std::strcmp(side, "6") == 0) {
        face = 5;
        end = 1;
    } else {
        char* rest = nullptr;
        const long number = std::strtol(side, &rest, 10);
        // The whole text has to be a number from 1 to 6: the first test catches text without
        // digits, the second anything left after them. "05" passes as 5 and gives faces[4], but
        // with end still 0, so the machinings are not asked.
        if (rest == side || *rest != '\0' || number < 1 || number > 6)
            LuaRaiseError(L, "qp_request/GetBegEndPlane: bad side");
        face = int(number) - 1;
    }
    // Only a true Lua number equal to 1 asks for the plain body face; the text "1" or the value
    // true does not.
    const bool bodyFace = argCount >= 3 && lua_type(L, 3) == LUA_TNUMBER && lua_tonumber(L, 3) == 1.0;
    const CWoxPlankBody body(piece);
    // The body's own face is the answer unless an ending machining replaces it below.
    PlaneEq plane = body.faces[face].plane;
    if (end != 0 && !bodyFace) {
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i) {
            PlaneEq found{0, 0, 0, 0};
            const int32_t at = list.At(i).GetEndPlane(body, found, false);
            // The sign tells which end the machining shapes, in the same sense as the variable
            // end. The first match in list order decides, and a result of 0 fits neither end.
            if ((at < 0 && end < 0) || (at > 0 && end > 0)) {
                plane = found;
                break;
            }
        }
    }
    lua_newtable(L);
    SetPlaneFields(L, plane);
    return 1;
}

int QpAdjustBegEnd(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    IWoxPlankHandler* piece = OpenPlankRequestX(handler, L, argCount, 3, "AdjustBegEnd");
    // The plane is checked before the side is read, so a bad plane is reported first.
    const PlaneEq plane = PlaneArgX(L, 3, "AdjustBegEnd");
    const char* side = lua_tostring(L, 2);
    // Only "beg", in upper or lower case, means the begin; every other value is taken as the end.
    const bool atBegin = side != nullptr && StrCmpNoCase(side, "beg") == 0;
    CutPlankEndByPlane(piece, 0, atBegin, 0.0, plane, 2, 0, false, nullptr);
    return 0;
}

// --- cutting and joining

int QpCutPlank(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    IWoxPlankHandler* piece = OpenPlankRequestX(handler, L, argCount, 2, "CutPlank");
    const PlaneEq plane = PlaneArgX(L, 2, "CutPlank");
    CWoxPlankList list;
    // The open plank becomes entry 0, which is why a piece made by the cut is looked for at entry
    // 1 below.
    list.AddOnce(piece, 1);
    WoxCutRequest request;
    request.settings.kind = 100;
    request.drawingPlane = plane;
    // When nothing was cut the handler is not told of any change, and the script gets no result.
    if (CutAndJoinPlanks(list, request, false) == 0)
        return 0;
    piece->ReleaseMcList();
    handler.OnPlankMoved(piece);
    // The cut may change the plank without leaving a second piece. The change has been reported by
    // then, but there is no new reference to return.
    if (list.Count() != 2)
        return 0;
    IWoxPlankHandler* made = list.Entries()[1].piece;
    handler.OnPlankCreated(made);
    PushRefText(L, made);
    return 1;
}

int QpJoinPlanks(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    if (argCount < 3)
        LuaRaiseError(L, "qp_request/JoinPlanks: missing parameter");
    IWoxPlankHandler* pieces[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        // The two planks are the arguments at index 2 and 3.
        const char* text = lua_tostring(L, 2 + i);
        pieces[i] = text != nullptr ? handler.OpenHandlerByGuid(text) : nullptr;
        if (pieces[i] == nullptr)
            LuaRaiseError(L, "qp_request/JoinPlanks: Cannot find given plank (%s)", text != nullptr ? text : "");
    }
    CWoxPlankList list;
    list.AddOnce(pieces[0], 1);
    list.AddOnce(pieces[1], 1);
    // Without a join the script gets nothing, which it can test like false; after a join it gets
    // true.
    if (JoinCollinearPlanks(list) == 0)
        return 0;
    handler.OnPlankMoved(pieces[0]);
    handler.OnPlankMoved(pieces[1]);
    lua_pushboolean(L, 1);
    return 1;
}

int QpAdjustToSide(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    if (argCount < 3)
        LuaRaiseError(L, "qp_request/AdjustToSide: missing parameter");
    if (!lua_istable(L, 2))
        LuaRaiseError(L, "qp_request/AdjustToSide: parameter 2 must be settings table");
    const char* text = lua_tostring(L, 3);
    IWoxPlankHandler* target = text != nullptr ? handler.OpenHandlerByGuid(text) : nullptr;
    // A projection piece stands for its master.
    double projection = 0.0;
    // A nonzero property 1 marks a projection piece. If it has no reference to a master, or the
    // master is not found, the target becomes null and the check below raises the error.
    if (target != nullptr && target->GetNumProp(1, projection) && projection != 0.0) {
        const CWoxElemRef* master = target->GetElemRefs().FindByKind(kRefMaster);
        target = master != nullptr ? WoxSettings().FindPlankHandler(master->guid, true) : nullptr;
    }
    if (target == nullptr || (target->KindFlags() & kPieceMaskEditable) == 0)
        LuaRaiseError(L, "qp_request/AdjustToSide: parameter 3 is not valid adjustment target");
    // A fourth argument, nil included, is the operator table.
    const bool withOperators = argCount >= 4;
    if (withOperators && !lua_istable(L, 4))
        LuaRaiseError(L, "qp_request/AdjustToSide: parameter 4 must be operator planks table");

    CWoxJoinToParams params(false);
    // A reference into params, so the joint settings written here reach JoinPlankTo with the rest.
    CWoxJointSettings& joint = params.joint;
    joint.kind = CWoxJointSettings::kKindCut;
    // The script's switch is turned round: with doadjust absent the fallback 1 gives noadjust 0,
    // and doadjust = 0 gives noadjust 1.
    joint.noadjust = FieldNumOr(L, 2, "doadjust", 1.0) == 0.0 ? 1 : 0;
    joint.jointgap = FieldNumOr(L, 2, "gap", 0.0);
    joint.removepart = ToInt32(FieldNumOr(L, 2, "cutop", 0.0));
    joint.endshape = ToInt32(FieldNumOr(L, 2, "endshape", 0.0));
    joint.expandopfind = FieldNumOr(L, 2, "expandopfind", 0.001);
    joint.toend = FieldNumOr(L, 2, "cuttoendplane", 0.0) != 0.0 ? 1 : 0;
    params.skipopsides = ToInt32(FieldNumOr(L, 2, "skipopsides", 0.0));
    // A fixed plane when all four coefficients are there (and make a plane).
    params.hasPlane = ReadPlane(L, 2, params.plane);
    // lua_getfield pushes one value even when the key is absent, so the lua_pop below is needed on
    // both paths.
    lua_getfield(L, 2, "keeporig");
    if (lua_istable(L, -1)) {
        // An absolute index keeps pointing at the table while the field reads push values of their
        // own; -1 would not.
        const int point = lua_gettop(L);
        joint.keeppoint[0] = LuaGetFieldNumX(L, "x", point);
        joint.keeppoint[1] = LuaGetFieldNumX(L, "y", point);
        joint.keeppoint[2] = LuaGetFieldNumX(L, "z", point);
    }
    lua_pop(L, 1);
    // The marking fields are read only when domark is set; otherwise params keeps its initial
    // values for them.
    if (FieldNumOr(L, 2, "domark", 0.0) != 0.0) {
        params.domark = 1;
        params.marklines = ToInt32(FieldNumOr(L, 2, "marklines", 0.0));
        LuaGetFieldStr(L, "marktext", params.marktext, 2);
        params.markposx = ToInt32(FieldNumOr(L, 2, "markposx", 0.0));
        params.markposy = ToInt32(FieldNumOr(L, 2, "markposy", 0.0));
        params.markfontsize = FieldNumOr(L, 2, "markfontsize", 0.0);
        params.markdir = FieldNumOr(L, 2, "markdir", 0.0) != 0.0;
    }

    CWoxPlankList list;
    // The target goes in with flag 1 and the operators with flag 2, and the result loop tells them
    // apart by these bits.
    list.AddOnce(target, 1);
    if (withOperators)
        list.AddLuaTable(handler, 4, 2);
    if (JoinPlankTo(list, params) == 0)
        return 0;
    lua_newtable(L);
    int n = 0;
    for (const CWoxPlankList::Entry& e : list.Entries()) {
        // Keeps the entries with bit 1 or bit 4. The target passes, as 1 & 5 is 1; an operator
        // still carrying only 2 is left out, as 2 & 5 is 0.
        if ((e.flags & (1 | 4)) == 0)
            continue;
        PushRefText(L, e.piece);
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

// --- editing

int QpDelPlank(CWoxLuaHandler& handler, lua_State*, int)
{
    // Having no open plank is not an error here: the request then does nothing.
    if (IWoxPlankHandler* piece = handler.OpenPlank())
        piece->MarkForDelete(false);
    return 0;
}

int QpEditPlank(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    // The settings table is taken from the last argument, wherever that is, and not from a fixed
    // index.
    if (argCount < 2 || !lua_istable(L, argCount))
        LuaRaiseError(L, "qp_request/EditPlank: missing parameter");
    const int table = argCount;
    std::string ref;
    if (!LuaGetFieldStr(L, "guid", ref, table))
        LuaRaiseError(L, "qp_request/EditPlank: parameter table.guid is missing");
    IWoxPlankHandler* piece = handler.OpenHandlerByGuid(ref.c_str());
    // The kind is tested before the cast. An unknown reference, another kind and a failed cast all
    // end in null and share one error.
    CWoxPlankHandlerPlank* plank = piece != nullptr && KindOf(piece) == kElemKindPlank
                                       ? dynamic_cast<CWoxPlankHandlerPlank*>(piece)
                                       : nullptr;
    if (plank == nullptr)
        LuaRaiseError(L, "qp_request/EditPlank: given plank not found or not a plank (%s)", ref.c_str());
    std::string matId;
    // The material is applied before the sizes, so a thickness or height in the table has the last
    // word over what the profile sets. A material that is not found is passed over silently.
    if (LuaGetFieldStr(L, "mat", matId, table))
        if (CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(matId.c_str()))
            material->SetProfileParams(*plank);
    double size = 0.0;
    // A size is set only when its key is there, so a table may change one and leave the other. The
    // script's thickness goes to the plank's width.
    if (LuaGetFieldNumOrBool(L, "thickness", size, table))
        plank->SetWidth(size, 1e-4);
    if (LuaGetFieldNumOrBool(L, "height", size, table))
        plank->SetHeight(size, 1e-4);
    // The elemdata table is on top of the stack while OnPlankEdit runs and is taken off
    // afterwards; any other value, nil included, skips the call.
    lua_getfield(L, table, "elemdata");
    if (lua_istable(L, -1))
        handler.OnPlankEdit(plank);
    lua_pop(L, 1);
    return 0;
}

// --- nailing

int QpNailings(CWoxLuaHandler& handler, lua_State*, int argCount)
{
    // The arguments are left on the Lua stack for the nailing code, which gets their count; the
    // request itself returns nothing.
    RunScriptNailing(handler, argCount);
    return 0;
}
