#include "scripting/McRequests.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "GSGuid.h"
#include "geometry/BottomLine3D.h"
#include "geometry/Vector3D.h"
#include "machining/McBase.h"
#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/PieceKinds.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankOutlineCut.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/WoxSettings.h"
#include "shell/script/AcadLuaHandler.h"
#include "shell/script/LuaHandler.h"

namespace {

constexpr double kPiValue = 3.14159265358979323846;
constexpr double kRadPerDeg = kPiValue / 180.0;

// --- reading the scripts' tables

// t[key] as a number (numeric text as Lua reads it); false when it is absent or of another
// kind.
bool NumberField(lua_State* L, int table, const char* key, double& value)
{
    lua_getfield(L, table, key);
    const bool found = lua_isnumber(L, -1) != 0;
    if (found)
        value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return found;
}

// The request's table at argument 2: a text under the first key (the piece reference) and
// numbers under the others, read in the order given; the first key missing raises
// "qp_request/<request>: missing paramtable.<key>".
void ReadParamTable(lua_State* L, const char* request, const char* const* keys, size_t count, std::string& ref,
                    double* values)
{
    lua_getfield(L, 2, keys[0]);
    const bool hasRef = lua_type(L, -1) == LUA_TSTRING;
    if (hasRef)
        ref = lua_tostring(L, -1);
    lua_pop(L, 1);
    if (!hasRef)
        LuaRaiseError(L, "qp_request/%s: missing paramtable.%s", request, keys[0]);
    for (size_t i = 1; i < count; ++i)
        if (!NumberField(L, 2, keys[i], values[i - 1]))
            LuaRaiseError(L, "qp_request/%s: missing paramtable.%s", request, keys[i]);
}

// The table at argument 2, or the request's "missing tblParam".
void NeedParamTable(lua_State* L, int argCount, const char* request)
{
    if (argCount < 2 || !lua_istable(L, 2))
        LuaRaiseError(L, "qp_request/%s: missing tblParam", request);
}

// The piece the reference text names, or the request's "cannot open plank".
IWoxPlankHandler* PieceOfRefX(CWoxLuaHandler& handler, lua_State* L, const std::string& ref, const char* request)
{
    IWoxPlankHandler* piece = handler.OpenHandlerByGuid(ref.c_str());
    if (piece == nullptr)
        LuaRaiseError(L, "qp_request/%s: cannot open plank", request);
    return piece;
}

// --- the groove table

const char* const kGrooveKeys[] = {"guid",  "x1",          "y1",
                                   "x2",    "y2",          "depth",
                                   "width", "groAngleRad", "groTiltAngleRad",
                                   "face"};
constexpr size_t kGrooveKeyCount = sizeof kGrooveKeys / sizeof kGrooveKeys[0];

// The groove of the table's numbers: its angles come in radians and are kept in degrees.
CWoxMcGroove GrooveOf(const double* v)
{
    return CWoxMcGroove(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], McValueToInt(v[8]));
}

// --- Lua values

struct NamedNumber {
    // Counts and flags are numbers to a script too.
    template <class T>
    NamedNumber(const char* k, T v) : key(k), value(double(v))
    {
    }
    const char* key;
    double value;
};

// The numbers into the table on top of the stack, in the order given.
void SetNumberFields(lua_State* L, std::initializer_list<NamedNumber> fields)
{
    for (const NamedNumber& f : fields)
        LuaSetFieldNum(L, f.key, f.value, -3);
}

void PushVector(lua_State* L, const char* key, const Vector3D& v)
{
    lua_pushstring(L, key);
    lua_newtable(L);
    vx::LuaSetFieldsXYZ(L, v.x, v.y, v.z);
    lua_settable(L, -3);
}

void PushLine(lua_State* L, const char* key, const GrooveInfoLine& line)
{
    lua_pushstring(L, key);
    lua_newtable(L);
    LuaSetFieldNum(L, "x1", line.x1, -3);
    LuaSetFieldNum(L, "y1", line.y1, -3);
    LuaSetFieldNum(L, "x2", line.x2, -3);
    LuaSetFieldNum(L, "y2", line.y2, -3);
    LuaSetFieldNum(L, "len", line.length, -3);
    lua_settable(L, -3);
}

void PushProjection(lua_State* L, const char* key, const GrooveInfoProjection& p)
{
    lua_pushstring(L, key);
    lua_newtable(L);
    PushLine(L, "lineref", p.lineref);
    PushLine(L, "linebot", p.linebot);
    PushLine(L, "lineother", p.lineother);
    LuaSetFieldNum(L, "side", p.side, -3);
    lua_settable(L, -3);
}

// The groove's line, sizes and angles (radians) into the table at the index; its face too
// when asked.
void SetGrooveFields(lua_State* L, int table, const double* par, bool withFace)
{
    LuaSetFieldNum(L, "x1", par[1], table);
    LuaSetFieldNum(L, "y1", par[2], table);
    LuaSetFieldNum(L, "x2", par[3], table);
    LuaSetFieldNum(L, "y2", par[4], table);
    LuaSetFieldNum(L, "width", par[6], table);
    LuaSetFieldNum(L, "depth", par[5], table);
    LuaSetFieldNum(L, "groAngleRad", par[7] * kRadPerDeg, table);
    LuaSetFieldNum(L, "groTiltAngleRad", par[9] * kRadPerDeg, table);
    if (withFace)
        LuaSetFieldNum(L, "face", par[8], table);
}

// --- the cut of a plank end

struct CutInfo {
    bool full = true;
    int32_t side = 1;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    double p06 = 0.0, p07 = 0.0, depth = 0.0, length = 0.0;
};

// Whether the cut takes the whole end: no other plane of that end - the body's own end face,
// then every other ending there - reaches further along a long edge than the cut does.
bool IsFullCut(const CWoxPlankBody& body, CWoxMcList& list, size_t index, const PlaneEq& cut, bool atBegin)
{
    const CWoxBottomLine3D& f0 = body.bottomLine;
    std::vector<PlaneEq> others{body.faces[atBegin ? 4 : 5].plane};
    for (size_t j = 0; j < list.Size(); ++j) {
        PlaneEq plane{0, 0, 0, 0};
        const int32_t at = j == index ? 0 : list.At(j).GetEndPlane(body, plane, false);
        if (at != 0 && (at < 0) == atBegin)
            others.push_back(plane);
    }
    for (int corner = 0; corner < 4; ++corner) {
        Vector3D from, to;
        f0.CornerPoint(atBegin ? f0.p0 : f0.p1, corner, from);
        f0.CornerPoint(atBegin ? f0.p1 : f0.p0, corner, to);
        const Sector3D edge = SectorOf(from, to);
        double e = 0.0;
        if (!DistAlongToPlane(edge, cut, e))
            continue;
        for (const PlaneEq& other : others) {
            double f = 0.0;
            if (DistAlongToPlane(edge, other, f) && f > e + 1e-4)
                return false;
        }
    }
    return true;
}

// The cut's trace on the long face (1..4) clipped to the face, its ends by ascending x (by
// ascending y across the face); false when the cut misses the face.
bool CutLineOnFace(const CWoxPlankBody& body, int face, const PlaneEq& cut, Point2D& a, Point2D& b)
{
    const PlanePolygon& polygon = body.faces[face - 1];
    Sector3D line{};
    Vector3D dir;
    if (!Intersect(polygon.plane, cut, line, &dir))
        return false;
    dir.Normalize();
    const Vector3D start(line.c1);
    polygon.ToLocal(start, a.x, a.y);
    polygon.ToLocal(start + dir, b.x, b.y);
    if (!polygon.GetChordAlongLine(a, b, true, false))
        return false;
    if (std::fabs(a.x - b.x) < 1e-4 ? a.y > b.y : a.x > b.x)
        std::swap(a, b);
    return true;
}

// Steps 3 to 5: whether the cut is full, and its line on the long face the piece is thinnest
// across (the first face that shows it when they are alike).
CutInfo DescribeCut(const CWoxPlankBody& body, CWoxMcList& list, size_t index, const PlaneEq& cut, bool atBegin,
                    int32_t onlyFace)
{
    CutInfo info;
    info.full = IsFullCut(body, list, index, cut, atBegin);
    bool kept = false;
    for (int face = 1; face <= 4; ++face) {
        if (onlyFace != 0 && face != onlyFace)
            continue;
        Point2D a, b;
        if (!CutLineOnFace(body, face, cut, a, b))
            continue;
        CWoxBottomLine3D turned;
        CWoxBottomLine3D::CopyTurned(turned, face, body.bottomLine);
        if (kept && info.depth != 0.0 && !(turned.height < info.depth))
            continue;
        double acrossWidth = 0.0, acrossHeight = 0.0;
        turned.GetPlaneAngles(PlaneNormal(cut), acrossWidth, acrossHeight);
        kept = true;
        info.side = face;
        info.x1 = a.x;
        info.y1 = a.y;
        info.x2 = b.x;
        info.y2 = b.y;
        info.p06 = kPiValue - (acrossWidth + kPiValue / 2.0);
        info.p07 = kPiValue - (acrossHeight + kPiValue / 2.0);
        info.depth = turned.height;
        info.length = std::hypot(b.x - a.x, b.y - a.y);
    }
    // No face shows the cut: nothing of it is reported, its fullness neither.
    if (!kept) {
        info = CutInfo();
        info.full = false;
    }
    return info;
}

// --- the tenon of a plank end

struct TenonInfo {
    double xBot = 0.0, yBot = 0.0;
    double backCut = 0.0, rotDeg = 0.0, bevelDeg = 0.0, angleDeg = 0.0;
};

// A unit 2D vector, or zero for one shorter than 1e-5.
void Unit2D(double& u, double& v)
{
    const double length = std::hypot(u, v);
    if (length < 1e-5) {
        u = v = 0.0;
        return;
    }
    u /= length;
    v /= length;
}

TenonInfo DescribeTenon(const CWoxPlankBody& body, const CWoxMcEndingTenonMort& tenon, bool atBegin)
{
    TenonInfo out;
    out.xBot = tenon.par[3];
    out.yBot = tenon.par[4];
    const CWoxBottomLine3D& f0 = body.bottomLine;
    // 2. The end plane, the tenon's reference point and its two axes.
    PlaneEq end{0, 0, 0, 0};
    tenon.GetEndPlane(body, end, false);
    Vector3D t, a1, a2;
    tenon.CalcTenonAxes(body, end, t, a1, a2);
    // 3. The reference face's axes; its plane B lies in the face with the face's x and y.
    const int32_t side = mc::TenonAnchorSide(tenon.par[6]);
    CWoxBottomLine3D f;
    CWoxBottomLine3D::CopyTurned(f, side, f0);
    const PlaneEq b = MakePlane(f.p0, f.zDir);
    // 4. and 5. Where the line along the face at the tenon's y meets the end plane.
    const Vector3D across = f.yDir * tenon.par[4];
    Vector3D hit;
    bool meets = false;
    IntersectSectorPlane(hit, SectorOf(f.p0 + across, f.p1 + across), end, meets);
    if (meets) {
        out.xBot = (hit - f.p0).Dot(f.xDir);
        out.yBot = (hit - f.p0).Dot(f.yDir);
        if (!atBegin)
            out.xBot = f.length - out.xBot;
        out.backCut = (hit - t).Length();
        if (PlaneDist(b, t) < 0.0)
            out.backCut = -out.backCut;
    }
    // 6. to 8. The direction in which the face's width plane crosses the end plane, in the
    // tenon's axes, turned to point up the reference face's height.
    PlanePolygon square;
    square.InitRect(end, a1, a2, t, 1.0, 1.0);
    double ua = 0.0, va = 0.0, ub = 0.0, vb = 0.0;
    double du = 0.0, dv = 0.0;
    if (square.ChordWithPlane(MakePlane(f.p0, f.yDir), ua, va, ub, vb) == 2) {
        du = ub - ua;
        dv = vb - va;
        Unit2D(du, dv);
    }
    double qu = 0.0, qv = 0.0;
    square.ToLocal(t + f.zDir, qu, qv);
    Unit2D(qu, qv);
    if (du * qu + dv * qv < 0.0) {
        du = -du;
        dv = -dv;
    }
    out.rotDeg = std::atan2(du, dv) / kRadPerDeg;
    // 9. and 10. The end plane's cut angles on the side after the reference side.
    CWoxBottomLine3D f2;
    CWoxBottomLine3D::CopyTurned(f2, side % 4 + 1, f0);
    double alpha = 0.0, beta = 0.0;
    f2.GetPlaneAngles(PlaneNormal(end), alpha, beta);
    double bevel = alpha + kPiValue / 2.0, height = beta + kPiValue / 2.0;
    if (!atBegin) {
        bevel = kPiValue - bevel;
        height = kPiValue - height;
    }
    out.bevelDeg = bevel / kRadPerDeg;
    out.angleDeg = (kPiValue - height) / kRadPerDeg;
    return out;
}

// --- operations

// Whether the linked element is one the script can still reach: the root environment finds
// it, whatever its kind, and neither the host nor this command has deleted it.
bool LinkedElemExists(const API_Guid& guid)
{
    if (guid == APINULLGuid)
        return false;
    const CWoxElemBase* elem = WoxSettings().FindElemHandler(guid, kPieceMaskAll);
    return elem != nullptr && !WXMISC_IsGoneOrGoing(*elem);
}

}  // namespace

// --- grooves

int CWoxLuaHandler::McSwapGroRef(lua_State* L, int argCount, bool rotate)
{
    // Both selectors report under one name: scripts match the texts.
    const char* const request = "mc_swapgroref";
    if (argCount < 2 || !lua_istable(L, 2))
        LuaRaiseError(L, "qp_request/%s: missing paramtable.(table)", request);
    std::string ref;
    double v[kGrooveKeyCount - 1];
    ReadParamTable(L, request, kGrooveKeys, kGrooveKeyCount, ref, v);
    CWoxMcGroove groove = GrooveOf(v);
    if (rotate) {
        if (!groove.Params().Rotate())
            LuaRaiseError(L, "qp_request/%s: Bad groove, please edit it manually", request);
    } else {
        groove.Params().SwapRefSide();
    }
    SetGrooveFields(L, 2, groove.par, false);
    return 0;
}

int QpMcSwapGroRef(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    return handler.McSwapGroRef(L, argCount, false);
}

int QpMcRotGro(CWoxLuaHandler& handler, lua_State* L, int argCount) { return handler.McSwapGroRef(L, argCount, true); }

int QpMcGetGroInfo(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    const char* const request = "mc_getgroinfo";
    NeedParamTable(L, argCount, request);
    std::string ref;
    double v[kGrooveKeyCount - 1];
    ReadParamTable(L, request, kGrooveKeys, kGrooveKeyCount, ref, v);
    double cutToCurrent = 0.0;
    NumberField(L, 2, "vCutToCurrent", cutToCurrent);
    IWoxPlankHandler* piece = PieceOfRefX(handler, L, ref, request);

    const CWoxMcGroove groove = GrooveOf(v);
    GrooveInfo info;
    info.vCutToCurrent = cutToCurrent == 1.0;
    groove.GetGroInfo(piece, info);
    const CWoxPlankBody body(piece);
    Vector3D along, left, down;
    const double lenBot = groove.Params().CalcAxesOnPlank(body, along, left, down, nullptr);
    Vector3D alongFace, leftFace, downFace;
    groove.Params().CalcAxes(alongFace, leftFace, downFace);

    lua_newtable(L);
    LuaSetFieldBool(L, "isBird", info.isBird, -3);
    LuaSetFieldBool(L, "isBirdBeg90", info.isBirdBeg90, -3);
    LuaSetFieldBool(L, "isBirdEnd90", info.isBirdEnd90, -3);
    LuaSetFieldNum(L, "birdBegCutFace", info.birdBegCutFace, -3);
    LuaSetFieldNum(L, "birdEndCutFace", info.birdEndCutFace, -3);
    if (McValueToInt(info.birdAltGro[8]) != 0) {
        lua_pushstring(L, "birdAltGro");
        lua_newtable(L);
        SetGrooveFields(L, -3, info.birdAltGro, true);
        lua_settable(L, -3);
    }
    SetNumberFields(L, {{"vBeg", info.vBeg}, {"vEnd", info.vEnd}, {"vHun", info.vHun}, {"vAngleR", info.vAngleR},
                        {"vBevelR", info.vBevelR}, {"vAngleL", info.vAngleL}, {"vBevelL", info.vBevelL},
                        {"vFaceX", info.vFaceX}, {"vFaceY", info.vFaceY}, {"begIn", info.begIn},
                        {"refIn", info.refIn}, {"leftIn", info.leftIn}, {"endIn", info.endIn},
                        {"lenBot", lenBot}});
    PushVector(L, "vecLen", along);
    PushVector(L, "vecLeft", left);
    PushVector(L, "vecDown", down);
    PushVector(L, "vecLenSurf", alongFace);
    PushVector(L, "vecLeftSurf", leftFace);
    PushVector(L, "vecDownSurf", downFace);
    PushProjection(L, "projside1", info.projside1);
    PushProjection(L, "projside2", info.projside2);
    return 1;
}

// --- tenons and cuts

int QpMcGetTenonInfo(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    const char* const request = "mc_gettenoninfo";
    static const char* const keys[] = {"guid",       "isBeg", "angleTopDeg", "angleSideDeg", "x",
                                       "y",          "z",     "side",        "type",         "rotAngleDeg",
                                       "tenonLen",   "tenonWidth", "tenonHeight"};
    constexpr size_t count = sizeof keys / sizeof keys[0];
    NeedParamTable(L, argCount, request);
    std::string ref;
    double v[count - 1];
    ReadParamTable(L, request, keys, count, ref, v);
    const bool atBegin = v[0] != 0.0;
    CWoxMcEndingTenonMort tenon;
    tenon.par[0] = atBegin ? 112 : 212;
    for (size_t i = 1; i < count - 1; ++i)
        tenon.par[i] = v[i];
    IWoxPlankHandler* piece = PieceOfRefX(handler, L, ref, request);

    const TenonInfo info = DescribeTenon(CWoxPlankBody(piece), tenon, atBegin);
    lua_newtable(L);
    SetNumberFields(L, {{"xBot", info.xBot}, {"yBot", info.yBot}, {"hunBackCut", info.backCut},
                        {"hunRotDeg", info.rotDeg}, {"hunBevelDeg", info.bevelDeg}, {"hunAngleDeg", info.angleDeg}});
    return 1;
}

int QpMcGetCutInfo(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    const char* const request = "mc_getcutinfo";
    static const char* const keys[] = {"guid", "mcindex"};
    NeedParamTable(L, argCount, request);
    std::string ref;
    double mcIndex = 0.0;
    ReadParamTable(L, request, keys, 2, ref, &mcIndex);
    double onlyFace = 0.0;
    NumberField(L, 2, "cutlineside", onlyFace);
    IWoxPlankHandler* piece = PieceOfRefX(handler, L, ref, request);

    const CWoxPlankBody body(piece);
    CWoxMcList& list = piece->GetMcList();
    // An index outside the list (0 and below among them) is the list's range error.
    const int32_t number = McValueToInt(mcIndex);
    const size_t index = number >= 1 ? size_t(number) - 1 : list.Size();
    PlaneEq cut{0, 0, 0, 0};
    const int32_t at = list.At(index).GetEndPlane(body, cut, false);
    if (at == 0)
        LuaRaiseError(L, "qp_request/%s: given mc index is not a cut", request);
    const CutInfo info = DescribeCut(body, list, index, cut, at < 0, McValueToInt(onlyFace));

    lua_newtable(L);
    SetNumberFields(L, {{"fullcut", info.full}, {"side1", info.side}, {"x1", info.x1}, {"y1", info.y1},
                        {"x2", info.x2}, {"y2", info.y2}, {"btl_p06", info.p06}, {"btl_p07", info.p07},
                        {"btl_p08", 0.0}, {"btl_p11", info.depth}, {"btl_p12", info.length}});
    return 1;
}

// --- the open plank

int QpMcGetNewMcId(CWoxLuaHandler& handler, lua_State* L, int)
{
    IWoxPlankHandler* piece = handler.OpenPlank();
    if (piece == nullptr)
        LuaRaiseError(L, "qp_request/mc_getnewmcid: ac_objectopen not called/not plank");
    // Kept with the piece's operations and written with it when the command commits.
    lua_pushnumber(L, piece->GetOpContainer().NewMcId());
    return 1;
}

int QpMcFindTextPos(CWoxLuaHandler& handler, lua_State* L, int)
{
    IWoxPlankHandler* piece = handler.OpenPlank();
    if (piece == nullptr)
        LuaRaiseError(L, "qp_request/mc_findtextpos: ac_objectopen not called/not plank");
    const double side = luaL_checknumber(L, 2);
    const double position = luaL_checknumber(L, 3);
    const double length = luaL_checknumber(L, 4);
    lua_pushnumber(L, FindMcTextPos(piece, McValueToInt(side), position, length));
    return 1;
}

int QpOpGet(CWoxLuaHandler& handler, lua_State* L, int)
{
    IWoxPlankHandler* piece = handler.OpenPlank();
    if (piece == nullptr)
        LuaRaiseError(L, "qp_request/OpGet: ac_objectopen/plank missing");
    const CWoxOpContainer& ops = piece->GetOpContainer();
    lua_newtable(L);
    for (size_t i = 0; i < ops.Count(); ++i) {
        const CWoxOpBase* op = ops.At(i);
        lua_newtable(L);
        LuaSetFieldNum(L, "typenum", op->type, -3);
        LuaSetFieldNum(L, "opid", op->id, -3);
        lua_pushstring(L, "tbllinks");
        lua_newtable(L);
        // Only links a script can follow, numbered without gaps.
        int n = 0;
        for (const CWoxOpTarget& target : op->targets) {
            if (!LinkedElemExists(target.guid))
                continue;
            lua_newtable(L);
            LuaSetFieldStr(L, "guid", GS::GuidToString(target.guid).c_str(), -3);
            LuaSetFieldNum(L, "opid", target.partnerId, -3);
            lua_rawseti(L, -2, ++n);
        }
        lua_settable(L, -3);
        lua_rawseti(L, -2, int(i) + 1);
    }
    return 1;
}

int QpOpDel(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    if (argCount < 2 || lua_type(L, 2) != LUA_TNUMBER)
        LuaRaiseError(L, "qp_request/OpDel: missing parameter");
    IWoxPlankHandler* piece = handler.OpenPlank();
    if (piece == nullptr)
        LuaRaiseError(L, "qp_request/OpDel: ac_objectopen/plank missing");
    // An id that names no operation leaves everything as it is.
    piece->GetOpContainer().RemoveById(McValueToInt(lua_tonumber(L, 2)), kOpRemovePartners | kOpRemoveMcById);
    return 0;
}
