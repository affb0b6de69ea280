#include "pieces/handlers/PlankHandlerPlank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "GSRoot.h"
#include "geometry/GeomEps.h"
#include "geometry/PolyShape.h"
#include "machining/McList.h"
#include "pieces/ChangeHandler.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Material.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/XmlAccess.h"
#include "shell/host/HostMemo.h"
#include "shell/script/AcadXmlToElem.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/Stories.h"
#include "shell/host/Units.h"

namespace {

constexpr double kPlankHandlerPi = 3.14159265358979323846;
constexpr double kOneDegree = 0.017453292519943295;
constexpr double kMinSection = 1e-4;

// Vertex states of the profile table: an ordinary vertex, and the row closing a contour.
constexpr double kProfileVertex = 15.0;
constexpr double kProfileClose = -1.0;

// Flag of a handler made from a tracked snapshot of its element.
constexpr uint32_t kFlagSnapshot = 0x1000000;
// Flag of a projection-only plank that met a host mirror edit.
constexpr uint32_t kFlagMirroredProjection = 0x80000;

double Reduced(double angle)
{
    angle = std::fmod(angle, 2.0 * kPlankHandlerPi);
    return angle < 0.0 ? angle + 2.0 * kPlankHandlerPi : angle;
}

// +1 within a degree of straight up, -1 of straight down, else 0.
int VerticalSign(double tilt)
{
    const double a = Reduced(tilt);
    if (std::fabs(a - kPlankHandlerPi / 2.0) <= kOneDegree)
        return 1;
    if (std::fabs(a - 3.0 * kPlankHandlerPi / 2.0) <= kOneDegree)
        return -1;
    return 0;
}

double NumOr(vx::CParamHandler& params, const char* name, double fallback = 0.0)
{
    double v = fallback;
    return params.GetNum(name, v) ? v : fallback;
}

bool Has(vx::CParamHandler& params, const char* name) { return params.LookUpParam(name) != nullptr; }

// Whether the array parameter is in both lists with the same kind, size and cells, byte for
// byte: then every comparison of its cells finds the two equal.
bool SameArrayBytes(vx::CParamHandler& a, vx::CParamHandler& b, const char* name)
{
    const API_AddParType* ra = a.LookUpParam(name);
    const API_AddParType* rb = b.LookUpParam(name);
    if (ra == nullptr || rb == nullptr || ra->typeMod != API_ParArray || rb->typeMod != API_ParArray ||
        ra->typeID != rb->typeID || ra->dim1 != rb->dim1 || ra->dim2 != rb->dim2)
        return false;
    if (ra->value.array == nullptr || rb->value.array == nullptr)
        return ra->value.array == rb->value.array;
    const auto size = BMGetHandleSize(ra->value.array);
    return size == BMGetHandleSize(rb->value.array) &&
           std::memcmp(*ra->value.array, *rb->value.array, size_t(size)) == 0;
}

// Equal but for the last bits of a computation.
bool SameNumber(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); }

// The stored form is written where it differs, and exactly; a plank already in it stays
// unchanged, so that its save has nothing to write.
void StoreNum(vx::CParamHandler& params, const char* name, double value)
{
    double current = 0.0;
    if (!params.GetNum(name, current) || !SameNumber(current, value))
        params.SetNum(name, value);
}

void CopyPlankText(char* buffer, int32_t size, const char* text)
{
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size_t(size), "%s", text);
}

const char* const kIgnoredParams[] = {
    "iForceUpdateProj", "iShow2dStrList", "A",        "B",         "iTiltAngleUI",     "uihelp_*",
    "iBeg?m*",          "iBeg?lb*",       "iBeg?rb*", "iBeg?rt*",  "iBeg?lt*",         "iBeg?r*",
    "iEnd?m*",          "iEnd?lb*",       "iEnd?rb*", "iEnd?rt*",  "iEnd?lt*",         "iEnd?r*",
    "iDragHs",          "ui_*",           "iXoffID",  "iYoffID",   "iXoffID3D",        "iYoffID3D",
    "iUseCutPlane2D",   "iUseCutPlaneProj", "iCutPlaneGlobZ", "iProjLevelOff", "iShowIDSep", nullptr};
static_assert(sizeof kIgnoredParams / sizeof kIgnoredParams[0] == 30, "29 patterns and the end mark");

}  // namespace

// --- construction

CWoxPlankHandlerPlank::CWoxPlankHandlerPlank() { KindFlags() = kElemKindPlank; }

CWoxPlankHandlerPlank::CWoxPlankHandlerPlank(const API_Element& elem, API_ElementMemo* memo, bool snapshot)
    : IWoxPlankHandler(WoxOpensAtOnce{})
{
    KindFlags() = kElemKindPlank;
    if (snapshot) {
        Flags() |= kFlagSnapshot;
        EditData().keepBaselineParams = false;
    }
    Open(&elem, memo);
}

void CWoxPlankHandlerPlank::PostOpen()
{
    // A plank not yet in the host is taken as it is; it is made by this code.
    if (Guid() == APINULLGuid)
        return;
    const API_Element& e = Elem();
    if (e.header.typeID != API_ObjectID ||
        !GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(e), WoxSettings().PlankSubtype()))
        ThrowAcadErrorElem(int32_t(0x81060065), Guid(), "CWoxPlankHandlerPlank::CWoxPlankHandlerPlank, not a plank");
    // The host's mirror is folded into the parameters at once, so that all code sees planks
    // in one form.
    if (e.object.isMirrored)
        MirrorAcross(true);
    // A host rotation would turn a projection out of its view: the user is told once.
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env != nullptr && IsProjOnly()) {
        const API_ActTranPars* edit = env->GetRoot()->TransformParams();
        if (edit != nullptr && uint32_t(edit->typeID) == WoxFourCC("ROTZ") &&
            WoxSettings().ChangeHandler().FindElem(e) != nullptr)
            env->GetRoot()->WarnRotatingProjection();
    }
}

// --- reading the plank

double CWoxPlankHandlerPlank::StoryLevel(int16_t story)
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env != nullptr)
        return GetStoryTypeX(WoxSettings().GetOpEnvX()->Stories(), story).level;
    API_StoryInfo info{};
    double level = 0.0;
    try {
        level = GetStoryTypeX(info, story).level;
    } catch (...) {
        BMKillHandle(reinterpret_cast<GSHandle*>(&info.data));
        throw;
    }
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.data));
    return level;
}

bool CWoxPlankHandlerPlank::IsProjOnly() { return NumOr(GetParams(), "iIsProjOnly") == 1.0; }

int32_t CWoxPlankHandlerPlank::ProjType()
{
    vx::CParamHandler& params = GetParams();
    if (NumOr(params, "iIsProjOnly") != 1.0)
        return 0;
    double type = 0.0;
    params.GetNum("iProjTbl", type, 1, 1);
    return int32_t(type);
}

// The object's sizes as its parameters hold them (the host draws the object from them), the
// record's without the parameter.
double CWoxPlankHandlerPlank::GetSizeA()
{
    double a = 0.0;
    return GetParams().GetNum("A", a) ? a : RecordSizeUnit(true) * Elem().object.xRatio;
}

double CWoxPlankHandlerPlank::GetSizeB()
{
    double b = 0.0;
    return GetParams().GetNum("B", b) ? b : RecordSizeUnit(false) * Elem().object.yRatio;
}

// The record keeps the object's size as a ratio to its part's default size. The host hands
// the defaults out only with the part's whole parameter list, and every save of the plank
// asks for them several times: they are read once for the part the plank has, and inside a
// command once for all planks of that part.
double CWoxPlankHandlerPlank::RecordSizeUnit(bool alongA)
{
    const int32_t part = Elem().object.libInd;
    if (part == 0 || part != sizeUnitPart_) {
        double size[2] = {0.0, 0.0};
        CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
        if (GSErrCode err = env != nullptr ? env->GetPartDefaultSizes(Elem(), size[0], size[1])
                                           : vx::GetObjectDefaultSizes(Elem(), size[0], size[1]))
            ThrowAcadErrorElem(err, Guid(), "%s", "CWoxPlankHandlerPlank: reading the plank part's size");
        for (int i = 0; i < 2; ++i)
            sizeUnit_[i] = size[i] != 0.0 ? size[i] : 1.0;
        sizeUnitPart_ = part;
    }
    return sizeUnit_[alongA ? 0 : 1];
}

void CWoxPlankHandlerPlank::SetRecordSize(bool alongA, double size)
{
    API_ObjectType& o = Elem().object;
    double& ratio = alongA ? o.xRatio : o.yRatio;
    ratio = size / RecordSizeUnit(alongA);
    MarkField(ratio);
}

double CWoxPlankHandlerPlank::GetWidth()
{
    const double w = NumOr(GetParams(), "iWidth");
    return w != 0.0 ? w : GetSizeA();
}

double CWoxPlankHandlerPlank::GetHeight()
{
    const double h = NumOr(GetParams(), "iHeight");
    return h != 0.0 ? h : GetSizeB();
}

namespace {

// A kept result with its records left as they are: only the part a Take wrote is ever read,
// and zeroing the whole of them would write kilobytes of fresh memory a plank never uses.
template <typename Kept>
std::unique_ptr<Kept> MakeKept()
{
    return std::unique_ptr<Kept>(new Kept);
}

}  // namespace

size_t CWoxPlankHandlerPlank::PlankInputs::RecordBytes(const API_Element& record)
{
    // A plank is a library-part object: all it reads of its record is the object's fields,
    // and the bytes past them are nothing it is worked out of. Comparing and keeping those
    // alone leaves the rest of a 3 KB record untouched, which a command walking thousands of
    // planks would otherwise bring in from memory at every look.
    return record.header.typeID == API_ObjectID ? sizeof(API_ObjectType) : sizeof(API_Element);
}

bool CWoxPlankHandlerPlank::PlankInputs::SameRecord(const API_Element& record) const
{
    return RecordBytes(record) == elemBytes && std::memcmp(&elem, &record, elemBytes) == 0;
}

bool CWoxPlankHandlerPlank::PlankInputs::Same(vx::CParamHandler& now, double level, const API_Element& record) const
{
    return params == &now && stamp == now.ChangeStamp() && std::memcmp(&storyLevel, &level, sizeof level) == 0 &&
           SameRecord(record);
}

void CWoxPlankHandlerPlank::PlankInputs::Take(const vx::CParamHandler& now, uint64_t nowStamp, double level,
                                              const API_Element& record)
{
    params = &now;
    stamp = nowStamp;
    storyLevel = level;
    elemBytes = RecordBytes(record);
    std::memcpy(static_cast<void*>(&elem), &record, elemBytes);
}

void CWoxPlankHandlerPlank::GetBottomLine3D(CWoxBottomLine3D& line, int32_t)
{
    // Asked for over and over by every body, save and fit of the plank: the line is kept
    // with all it is made of, the parameters (their handler and change stamp), the story's
    // level and the record, and with the error reading them recorded, if any.
    vx::CParamHandler& params = GetParams();
    const double storyLevel = StoryLevel(Elem().header.floorInd);
    BottomLineState* kept = bottomLine_.get();
    if (kept != nullptr && kept->Same(params, storyLevel, Elem())) {
        if (kept->recordsError)
            params.SetError(kept->err, kept->errContext.c_str());
        line = kept->line;
        return;
    }
    if (kept == nullptr) {
        bottomLine_ = MakeKept<BottomLineState>();
        kept = bottomLine_.get();
    }
    kept->params = nullptr;
    const uint32_t errors = params.ErrorCount();
    BuildBottomLine(storyLevel, line);
    kept->Take(params, params.ChangeStamp(), storyLevel, Elem());
    kept->line = line;
    kept->recordsError = params.ErrorCount() != errors;
    if (kept->recordsError) {
        kept->err = params.GetErrCode();
        kept->errContext = params.GetErrContext();
    }
}

void CWoxPlankHandlerPlank::BuildBottomLine(double storyLevel, CWoxBottomLine3D& line)
{
    vx::CParamHandler& params = GetParams();
    const API_ObjectType& o = Elem().object;
    double z0 = storyLevel + o.level;
    double tilt = params.GetNumX("iTiltAngle");
    double rot = params.GetNumX("iRotAngle");
    const double width = GetWidth(), height = GetHeight();
    double begX = params.GetNumX("iBegX");
    const double begY = params.GetNumX("iBegY");
    double endX = params.GetNumX("iEndX");
    const double endY = params.GetNumX("iEndY");
    // A piece drawn in a view lies flat in it, whatever its projection flag's value.
    if (NumOr(params, "iIsProjOnly") != 0.0) {
        double projType = 0.0;
        params.GetNum("iProjTbl", projType, 1, 1);
        if (projType >= 1.0 && projType <= 6.0)
            tilt = 0.0;
    }
    if (o.isMirrored) {
        begX = -begX;
        endX = -endX;
        rot = -rot;
    }
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    const double bx = c * begX - s * begY, by = s * begX + c * begY;
    const double ex = c * endX - s * endY, ey = s * endX + c * endY;
    const double dx = ex - bx, dy = ey - by;
    const double direction = std::fabs(dx) + std::fabs(dy) < 5e-4 ? o.angle : std::atan2(dy, dx);
    const double plan = std::hypot(dx, dy);
    double length = 0.0;
    if (NumOr(params, "iTiltAngleConverted") != 0.0 && NumOr(params, "iIsProjOnly") != 1.0) {
        const double begZ = NumOr(params, "iBegZ");
        z0 += begZ;
        const double dz = NumOr(params, "iEndZ") - begZ;
        length = std::sqrt(dz * dz + plan * plan);
        tilt = std::atan2(dz, plan);
    } else if (VerticalSign(tilt) != 0) {
        length = std::fabs(NumOr(params, "zzyzx"));
    } else {
        length = std::hypot(plan * std::tan(tilt), plan);
    }
    CWoxBottomLine3D::Build(line, o.pos.x + bx, o.pos.y + by, z0, length, 0.0, 0.0, direction, tilt, rot, width,
                            height);
}

double CWoxPlankHandlerPlank::GetLength()
{
    CWoxBottomLine3D line;
    GetBottomLine3D(line, 0);
    return line.length;
}

bool CWoxPlankHandlerPlank::GetNumProp(int32_t kind, double& value)
{
    vx::CParamHandler& params = GetParams();
    value = 0.0;
    switch (kind) {
    case 0: value = params.GetNumX("iPriority"); break;
    case 1: value = NumOr(params, "iIsProjOnly"); break;
    case 2: value = NumOr(params, "iForceUpdateProj"); break;
    case 3: value = NumOr(params, "iProjDelRelated"); break;
    case 4: value = NumOr(params, "iCnc", 1.0); break;
    case 6: {
        char base[256] = "";
        params.GetStr("iMatIdBase", base, sizeof base);
        value = base[0] != '\0' ? 1.0 : 0.0;
        break;
    }
    default: break;
    }
    return true;
}

bool CWoxPlankHandlerPlank::SetNumProp(int32_t kind, double value)
{
    static const char* const names[] = {"iPriority", "iIsProjOnly", "iForceUpdateProj", "iProjDelRelated", "iCnc"};
    if (kind < 0 || kind > 4)
        return false;
    return GetParams().SetNumIfChanged(names[kind], value);
}

bool CWoxPlankHandlerPlank::GetTextProp(int32_t kind, char* buffer, int32_t size)
{
    vx::CParamHandler& params = GetParams();
    char text[256];
    switch (kind) {
    case 0: CopyPlankText(buffer, size, params.GetStrX("iQuality", text, sizeof text)); return true;
    case 1: CopyPlankText(buffer, size, params.GetStrX("iMatId", text, sizeof text)); return true;
    case 3: CopyPlankText(buffer, size, params.GetStrX("iUsageId", text, sizeof text)); return true;
    case 2: {
        // A material without a section of its own is named by the plank's section.
        params.GetStrX("iMatId", text, sizeof text);
        CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(text);
        if (material != nullptr && material->Thickness() == 0.0 && material->Height() == 0.0) {
            char height[64], width[64];
            FormatValueInUnits(GetHeight(), kUnitLength, height, sizeof height, kUnitPrefsWorking, nullptr);
            FormatValueInUnits(GetWidth(), kUnitLength, width, sizeof width, kUnitPrefsWorking, nullptr);
            std::snprintf(text, sizeof text, "%s x %s", height, width);
        }
        CopyPlankText(buffer, size, text);
        return true;
    }
    default: CopyPlankText(buffer, size, ""); return false;
    }
}

const char* const* CWoxPlankHandlerPlank::GetIgnoredParams() { return kIgnoredParams; }

// --- machinings

void CWoxPlankHandlerPlank::GetMcTbl(CWoxMcList& list) { list.LoadFromParams(this, 0.0); }

void CWoxPlankHandlerPlank::PutMcTbl(CWoxMcList& list)
{
    // A save writes the list whenever it was taken, and a save follows every check for
    // changes. Writing sorts, merges and clips the list; a list that came out of the last
    // write as it went in, written again unchanged onto the same parameters, record and
    // story level, gives the same rows again, so it is not worked through. Every machining's
    // class, state, values and text are compared, so one changed in place is written.
    vx::CParamHandler& params = GetParams();
    const double storyLevel = StoryLevel(Elem().header.floorInd);
    McTblWritten* last = mcTblWritten_.get();
    if (last != nullptr && last->Same(params, storyLevel, Elem()) && last->SameRows(list))
        return;
    if (last == nullptr) {
        mcTblWritten_ = MakeKept<McTblWritten>();
        last = mcTblWritten_.get();
    }
    last->params = nullptr;
    last->TakeRows(list);
    const uint64_t stampBefore = params.ChangeStamp();
    const bool written = list.SaveToParams(this, 0.0);
    // The write changes iMc and iMcStr alone, and neither the stored form nor the bottom line
    // reads them: what those were last worked out of holds after the write as before it. So
    // the next check for changes does not work the plank through again.
    const uint64_t stampAfter = params.ChangeStamp();
    for (PlankInputs* kept : {static_cast<PlankInputs*>(normalized_.get()), static_cast<PlankInputs*>(bottomLine_.get())})
        if (kept != nullptr && kept->params == &params && kept->stamp == stampBefore)
            kept->stamp = stampAfter;
    if (!written || !last->SameRows(list))
        return;
    last->Take(params, stampAfter, StoryLevel(Elem().header.floorInd), Elem());
}

// --- the section

bool CWoxPlankHandlerPlank::SetWidth(double value, double minimum)
{
    const bool kept = value >= minimum;
    if (!kept)
        value = minimum;
    vx::CParamHandler& params = GetParams();
    if (Has(params, "iWidth")) {
        params.SetNumIfChanged("iWidth", value);
    } else {
        SetRecordSize(true, value);
        params.SetNum("A", value);
    }
    return kept;
}

bool CWoxPlankHandlerPlank::SetHeight(double value, double minimum)
{
    const bool kept = value >= minimum;
    if (!kept)
        value = minimum;
    vx::CParamHandler& params = GetParams();
    if (Has(params, "iHeight")) {
        params.SetNumIfChanged("iHeight", value);
    } else {
        SetRecordSize(false, value);
        params.SetNum("B", value);
    }
    return kept;
}

// --- the ends

// The length direction in the object's own axes: the inverse of the mapping the bottom line
// makes (turned by the object angle, X negated when mirrored).
Vector3D CWoxPlankHandlerPlank::LocalLengthDir(const CWoxPlankBody& body)
{
    const API_ObjectType& o = Elem().object;
    const Vector3D& d = body.bottomLine.xDir;
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    const double x = c * d.x + s * d.y;
    return {o.isMirrored ? -x : x, -s * d.x + c * d.y, d.z};
}

// zzyzx holds the 3D distance of the end offsets from the begin offsets.
void CWoxPlankHandlerPlank::UpdateZzyzx()
{
    vx::CParamHandler& params = GetParams();
    const double lx = NumOr(params, "iEndX") - NumOr(params, "iBegX");
    const double ly = NumOr(params, "iEndY") - NumOr(params, "iBegY");
    const double lz = NumOr(params, "iEndZ") - NumOr(params, "iBegZ");
    params.SetNum("zzyzx", std::sqrt(lx * lx + ly * ly + lz * lz));
}

void CWoxPlankHandlerPlank::MoveBegin(CWoxPlankBody& body, double delta, bool withMachinings)
{
    if (withMachinings)
        GetMcList().MoveAll(delta, 0.0);
    vx::CParamHandler& params = GetParams();
    if (IsProjOnly()) {
        params.SetNum("iBegX", NumOr(params, "iBegX") - delta);
        return;
    }
    const Vector3D v = LocalLengthDir(body);
    params.SetNum("iBegX", NumOr(params, "iBegX") - v.x * delta);
    params.SetNum("iBegY", NumOr(params, "iBegY") - v.y * delta);
    params.SetNum("iEndZ", NumOr(params, "iEndZ") + v.z * delta);
    // The begin stays at the object's level: the level goes down with it.
    API_ObjectType& o = Elem().object;
    o.level -= v.z * delta;
    MarkField(o.level);
    UpdateZzyzx();
}

void CWoxPlankHandlerPlank::MoveEnd(CWoxPlankBody& body, double delta)
{
    vx::CParamHandler& params = GetParams();
    if (IsProjOnly()) {
        params.SetNum("iEndX", NumOr(params, "iEndX") + delta);
        return;
    }
    const Vector3D v = LocalLengthDir(body);
    params.SetNum("iEndX", NumOr(params, "iEndX") + v.x * delta);
    params.SetNum("iEndY", NumOr(params, "iEndY") + v.y * delta);
    params.SetNum("iEndZ", NumOr(params, "iEndZ") + v.z * delta);
    UpdateZzyzx();
}

void CWoxPlankHandlerPlank::MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta)
{
    if (begDelta != 0.0)
        MoveBegin(body, begDelta, false);
    if (endDelta != 0.0)
        MoveEnd(body, endDelta);
}

void CWoxPlankHandlerPlank::SetMatFixLen(double length)
{
    if (std::fabs(length) < 1e-4)
        length = 0.0;
    GetParams().SetNum("iMatFixLen", length);
    if (length == 0.0)
        return;
    CWoxPlankBody body(this);
    const double difference = length - body.bottomLine.length;
    if (std::fabs(difference) > 1e-4)
        MoveEnd(body, difference);
}

// --- placing the plank

void CWoxPlankHandlerPlank::SetGeometry(const Vector3D& begin, const Vector3D& end, const Vector3D& up,
                                        API_StoryInfo& stories, bool allowSwap)
{
    const Vector3D d = end - begin;
    const double plan = std::hypot(d.x, d.y);
    const double tilt = std::atan2(d.z, plan);
    const int vertical = VerticalSign(tilt);
    if (vertical == -1 && allowSwap) {
        SetGeometry(end, begin, up, stories, true);
        return;
    }
    API_ObjectType& o = Elem().object;
    // A vertical plank has no plan direction: the object's angle turns its section.
    o.angle = vertical != 0 ? std::atan2(-vertical * up.y, -vertical * up.x) : 0.0;
    o.pos.x = begin.x;
    o.pos.y = begin.y;
    o.level = begin.z - GetStoryTypeX(stories, o.head.floorInd).level;
    MarkField(o.angle);
    MarkField(o.pos);
    MarkField(o.level);
    vx::CParamHandler& params = GetParams();
    const double length = d.Length();
    double rotation = 0.0;
    params.SetNum("iBegX", 0.0);
    params.SetNum("iBegY", 0.0);
    if (vertical != 0) {
        params.SetNum("iEndX", length);
        params.SetNum("iEndY", 0.0);
    } else {
        params.SetNum("iEndX", d.x);
        params.SetNum("iEndY", d.y);
        // The angle of up in the plane across the axis, from the horizontal normal.
        Vector3D dir = d * (1.0 / length);
        Vector3D n1{dir.y, -dir.x, 0.0};
        n1.Normalize();
        const Vector3D n2 = n1.Cross(dir);
        rotation = Reduced(std::atan2(up.Dot(n2), up.Dot(n1)) - kPlankHandlerPi / 2.0);
    }
    params.SetNum("iTiltAngle", tilt);
    params.SetNum("iRotAngle", rotation);
    params.SetNum("zzyzx", length);
    if (Has(params, "iTiltAngleConverted") && !IsProjOnly()) {
        params.SetNum("iTiltAngleConverted", 1.0);
        params.SetNum("iBegZ", 0.0);
        params.SetNum("iEndZ", d.z);
        params.SetNum("iEndX", d.x);
    }
}

void CWoxPlankHandlerPlank::SetTiltAngle(double angle)
{
    vx::CParamHandler& params = GetParams();
    if (Has(params, "iTiltAngleConverted") && !IsProjOnly()) {
        NormalizeParams();
        const double length = GetLength();
        const double begZ = NumOr(params, "iBegZ");
        const double nearVertical = 0.9 * kOneDegree;
        if (std::fabs(angle - kPlankHandlerPi / 2.0) <= nearVertical || std::fabs(angle + kPlankHandlerPi / 2.0) <= nearVertical) {
            params.SetNum("iEndX", NumOr(params, "iBegX"));
            params.SetNum("iEndY", NumOr(params, "iBegY"));
            params.SetNum("iEndZ", begZ + (angle > 0.0 ? length : -length));
        } else {
            double plan = std::hypot(NumOr(params, "iEndX") - NumOr(params, "iBegX"),
                                     NumOr(params, "iEndY") - NumOr(params, "iBegY"));
            if (plan < 0.001) {
                plan = std::cos(angle) * length;
                params.SetNum("iEndX", NumOr(params, "iBegX") + plan);
            }
            const double sign = std::fabs(angle) < 1e-5 ? 0.0 : (angle > 0.0 ? 1.0 : -1.0);
            params.SetNum("iEndZ", begZ + sign * std::fabs(std::tan(angle)) * plan);
        }
    }
    params.SetNum("iTiltAngle", angle);
}

void CWoxPlankHandlerPlank::SetLength(double length)
{
    CWoxPlankBody body(this);
    const CWoxBottomLine3D& line = body.bottomLine;
    SetGeometry(line.p0, line.p0 + line.xDir * length, line.zDir, WoxSettings().GetOpEnvX()->Stories(), false);
}

void CWoxPlankHandlerPlank::RotateSection90()
{
    const double w = GetWidth(), h = GetHeight();
    CWoxBottomLine3D line;
    GetBottomLine3D(line, 0);
    SetWidth(h);
    SetHeight(w);
    vx::CParamHandler& params = GetParams();
    params.SetNum("iRotAngle", NumOr(params, "iRotAngle") + kPlankHandlerPi / 2.0);
    const Vector3D shift = line.yDir * (-w / 2.0) + line.zDir * (h / 2.0);
    API_ObjectType& o = Elem().object;
    o.pos.x += shift.x;
    o.pos.y += shift.y;
    o.level += shift.z;
    MarkField(o.pos);
    MarkField(o.level);
}

void CWoxPlankHandlerPlank::MirrorByPlane(CWoxPlankBody& body, const PlaneEq& plane)
{
    Vector3D begin = body.bottomLine.p0, end = body.bottomLine.p1, up = body.bottomLine.zDir;
    begin.MirrorByPlane(plane);
    end.MirrorByPlane(plane);
    up.MirrorDirection(plane.a, plane.b, plane.c);
    SetGeometry(begin, end, up, WoxSettings().GetOpEnvX()->Stories(), false);
    // A mirror image turns the section's handedness: the machinings change sides.
    GetMcList().MirrorAcross(body);
    FlushMcList();
}

void CWoxPlankHandlerPlank::MoveMachinings(double along, double across) { GetMcList().MoveAll(along, across); }

bool CWoxPlankHandlerPlank::Reverse()
{
    CWoxPlankBody body(this);
    const CWoxBottomLine3D& line = body.bottomLine;
    // Only a plank without a plan direction of its own takes it from the object angle, which
    // then stays; a plank within a degree of vertical that still has one turns like any other.
    const bool vertical = std::fabs(line.p1.x - line.p0.x) + std::fabs(line.p1.y - line.p0.y) < 5e-4;
    GetMcList().MirrorLength(body);
    API_ObjectType& o = Elem().object;
    o.pos.x = line.p1.x;
    o.pos.y = line.p1.y;
    o.level = line.p1.z - StoryLevel(o.head.floorInd);
    MarkField(o.pos);
    MarkField(o.level);
    vx::CParamHandler& params = GetParams();
    const double rotation = NumOr(params, "iRotAngle");
    const Vector3D d = line.p0 - line.p1;
    double ex = d.x, ey = d.y;
    if (vertical) {
        // A vertical plank keeps its object angle: the offsets are taken in its axes.
        const double c = std::cos(o.angle), s = std::sin(o.angle);
        ex = c * d.x + s * d.y;
        ey = -s * d.x + c * d.y;
    }
    params.SetNum("iBegX", 0.0);
    params.SetNum("iBegY", 0.0);
    params.SetNum("iBegZ", 0.0);
    params.SetNum("iEndX", ex);
    params.SetNum("iEndY", ey);
    params.SetNum("iEndZ", d.z);
    params.SetNum("iTiltAngle", -NumOr(params, "iTiltAngle"));
    params.SetNum("iRotAngle", -rotation);
    if (vertical) {
        params.SetNum("iRotAngle", Reduced(kPlankHandlerPi - rotation));
    } else {
        o.angle = 0.0;
        MarkField(o.angle);
    }
    return true;
}

// --- material, listing and display

bool CWoxPlankHandlerPlank::IsShownOnStory(int16_t story)
{
    vx::CParamHandler& params = GetParams();
    if (NumOr(params, "iShowIn2D", 1.0) == 0.0)
        return false;
    const API_ObjectType& o = Elem().object;
    const int16_t home = o.head.floorInd;
    if (story == home)
        return true;
    const API_StoryVisibility& v = o.visibility;
    if (story < home && !v.showAllBelow && home - story > v.showRelBelow)
        return false;
    if (story > home && !v.showAllAbove && story - home > v.showRelAbove)
        return false;
    if (!Has(params, "iShow2dStrList"))
        return true;
    char list[256] = "";
    params.GetStr("iShow2dStrList", list, sizeof list);
    if (std::strcmp(list, "*") == 0)
        return true;
    char* rest = list;
    while (*rest != '\0') {
        char* token = nullptr;
        rest = NextToken(rest, &token, ',');
        if (token != nullptr && *token != '\0' && std::atoi(token) == story)
            return true;
        if (token == nullptr)
            break;
    }
    return false;
}

bool CWoxPlankHandlerPlank::GetMatIdBase(char* buffer, int32_t size)
{
    char base[256] = "";
    GetParams().GetStr("iMatIdBase", base, sizeof base);
    if (base[0] != '\0') {
        CopyPlankText(buffer, size, base);
        return true;
    }
    GetMatId(buffer, size);
    return false;
}

void CWoxPlankHandlerPlank::GetMatId(char* buffer, int32_t size)
{
    char id[256] = "";
    GetParams().GetStr("iMatId", id, sizeof id);
    CopyPlankText(buffer, size, id);
}

void CWoxPlankHandlerPlank::SetMatIds(const char* base, const char* id)
{
    vx::CParamHandler& params = GetParams();
    params.SetStrIfChanged("iMatIdBase", base);
    params.SetStrIfChanged("iMatId", id);
}

double CWoxPlankHandlerPlank::GetDensity()
{
    char id[32] = "";
    GetMatIdBase(id, sizeof id);
    CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(id);
    if (material == nullptr)
        return 0.46;
    return XmlFindAttrNum(material->Node(), "density", 0.46);
}

void CWoxPlankHandlerPlank::SetProfBlock(double block, double y1, double y2)
{
    vx::CParamHandler& params = GetParams();
    params.SetNum("iProfBlock", block);
    params.SetNum("iProfY1", y1);
    params.SetNum("iProfY2", y2);
}

bool CWoxPlankHandlerPlank::SetProfilePoly(const PolyShape& polygon, double yOffset)
{
    vx::CParamHandler& params = GetParams();
    vx::CParamNumArray array;
    if (!params.GetArray("iMatProfileTbl", array) || !array.IsBound())
        return false;
    // The first contour only, closed by its first vertex again.
    std::vector<double> cells;
    for (const PolyVertex& v : polygon.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        cells.insert(cells.end(), {v.x, v.y + yOffset, kProfileVertex});
        if ((v.flags & PV_CONTOUREND) != 0)
            break;
    }
    if (!cells.empty())
        cells.insert(cells.end(), {cells[0], cells[1], kProfileClose});
    if (!array.SetRowCount(cells.empty() ? 1 : int32_t(cells.size())))
        return false;
    array.ZeroAll();
    for (size_t row = 0; row < cells.size(); ++row)
        params.SetNum("iMatProfileTbl", cells[row], int32_t(row) + 1, 1);
    return true;
}

bool CWoxPlankHandlerPlank::GetProfilePoly(PolyShape& polygon)
{
    polygon.Clear();
    vx::CParamNumArray array;
    if (!GetParams().GetArray("iMatProfileTbl", array) || !array.IsBound() || array.RowCount() < 3)
        return false;
    bool open = false;
    double firstX = 0.0, firstY = 0.0;
    for (int32_t row = 0; row + 2 < array.RowCount(); row += 3) {
        const double x = array.GetCell(row, 0), y = array.GetCell(row + 1, 0);
        if (array.GetCell(row + 2, 0) < 0.0) {
            // The closing row repeats the contour's first vertex, which the polygon does not.
            if (open && (std::fabs(x - firstX) > GeomEps || std::fabs(y - firstY) > GeomEps))
                polygon.AddVertex(x, y);
            polygon.CloseContour();
            open = false;
            continue;
        }
        if (!open) {
            firstX = x;
            firstY = y;
            open = true;
        }
        polygon.AddVertex(x, y);
    }
    return polygon.Finish();
}

void CWoxPlankHandlerPlank::CopyDisplayFrom(CWoxPlankHandlerPlank& other)
{
    static const char* const names[] = {"iShowID",   "iIDPlace",      "iShowID3D", "iShowLen",   "iFill",
                                        "iFillPen",  "iPenID",        "iPenErr",   "iPenNoCnc",  "iFontName",
                                        "iFontSizeBase", "iPenMc",    "iPenLocked", "iXoffID",   "iYoffID",
                                        "iCnc",      "iFlagsCustom",  "iShowIDSep", "iProfBlock", "iProfY1",
                                        "iProfY2"};
    vx::CParamHandler& mine = GetParams();
    vx::CParamHandler& theirs = other.GetParams();
    for (const char* name : names) {
        const char16_t* text = nullptr;
        double value = 0.0;
        if (theirs.GetNum(name, value))
            mine.SetNum(name, value);
        else if ((text = theirs.GetStrW(name)) != nullptr)
            mine.SetStrW(name, text);
    }
    API_Elem_Head& head = Elem().header;
    const API_Elem_Head& from = other.Elem().header;
    head.floorInd = from.floorInd;
    head.layer = from.layer;
    head.groupGuid = from.groupGuid;
    MarkField(head.floorInd);
    MarkField(head.layer);
    MarkField(head.groupGuid);
}

void CWoxPlankHandlerPlank::InitNewElem(int16_t story, int16_t layer, const CWoxMaterial* material)
{
    API_Element& e = Elem();
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.header.typeID = API_ObjectID;
    API_ElementMemo memo{};
    const GSErrCode err = ACAPI_Element_GetDefaults(&e, &memo);
    HostDisposeElemMemo(&memo);
    if (err != NoError)
        ThrowAcadError(err, "CWoxPlankHandlerPlank::InitNewElem");
    e.header.typeID = API_ObjectID;
    // Stops with the text naming the missing plank part.
    const int32_t libInd = GetLibPartIndexX(WoxSettings().PlankSubtype());
    if (!HasParams())
        EditData().params.OpenLibPartX(libInd);
    e.header.floorInd = story;
    e.header.layer = layer;
    API_ObjectType& o = e.object;
    o.libInd = libInd;
    o.useObjPens = true;
    o.useObjMaterials = true;
    o.useObjSectAttrs = true;
    o.isMirrored = false;
    o.fixedSize = true;
    o.visibility = API_StoryVisibility{};
    o.visibility.showOnHome = true;
    MarkField(e.header);
    MarkField(o);

    vx::CParamHandler& params = GetParams();
    for (const char* name : {"iBegX", "iBegY", "iBegZ", "iEndX", "iEndY", "iEndZ", "iTiltAngle", "iRotAngle",
                             "iProjDelRelated", "iIsProjOnly", "iElemLocked"})
        params.SetNum(name, 0.0);
    params.SetNum("iShowIn2D", 1.0);
    vx::CParamNumArray mc;
    if (params.GetArray("iMc", mc) && mc.SetRowCount(1))
        mc.ZeroAll();
    vx::CParamStrArray mcStr;
    if (params.GetArray("iMcStr", mcStr) && mcStr.SetRowCount(1))
        mcStr.SetCellA(0, 0, "");
    params.SetStr("iMatIdBase", "");
    if (material != nullptr)
        material->SetProfileParams(*this);
    CWoxBlocksXml& settings = WoxSettings().BlocksXml();
    const XmlNode global = settings.GetMaterialSettings("plankdefaults", false, nullptr);
    if (global)
        ApplyXmlToElem(global, &e, &params, false);
    if (material != nullptr) {
        const XmlNode own = settings.GetMaterialSettings("plankdefaults", false, material);
        if (own && !(own == global))
            ApplyXmlToElem(own, &e, &params, false);
    }
}

void CWoxPlankHandlerPlank::InitNewElemLike(CWoxPlankHandlerPlank& prepared)
{
    API_Element& e = Elem();
    e = prepared.Elem();
    vx::CParamHandler& params = EditData().params;
    if (!params.OpenMemoCopy(&prepared.GetMemoRef(), prepared.Elem().object.libInd))
        ThrowAcadError(params.GetErrCode(), "CWoxPlankHandlerPlank::InitNewElemLike");
    MarkField(e.header);
    MarkField(e.object);
}

void CWoxPlankHandlerPlank::RenewLike(CWoxPlankHandlerPlank& prepared, const std::vector<int32_t>& written)
{
    API_Element& e = Elem();
    e = prepared.Elem();
    vx::CParamHandler& params = EditData().params;
    vx::CParamHandler& from = prepared.GetParams();
    API_AddParType* const* own = params.GetMemo().params;
    API_AddParType* const* theirs = from.GetMemo().params;
    if (own == nullptr || theirs == nullptr || params.GetParamCount() != from.GetParamCount())
        throw std::runtime_error("CWoxPlankHandlerPlank::RenewLike: the plank is no copy of the prepared plank");
    for (const int32_t i : written) {
        if (i < 0 || i >= params.GetParamCount())
            throw std::runtime_error("CWoxPlankHandlerPlank::RenewLike: no such record");
        if (!params.Copy((*theirs)[i].name, from))
            ThrowAcadError(params.GetErrCode(), "CWoxPlankHandlerPlank::RenewLike");
    }
    // The ID text travels outside the records.
    const GS::UniString* id = from.GetMemo().elemInfoString;
    const GS::UniString* mine = params.GetMemo().elemInfoString;
    if (id != nullptr && (mine == nullptr || !(*mine == *id)) && !params.SetElemIdText(id->ToUTF8().c_str()))
        ThrowAcadError(params.GetErrCode(), "CWoxPlankHandlerPlank::RenewLike");
    MarkField(e.header);
    MarkField(e.object);
}

// --- a plank renewed like a prepared one

CWoxRenewedPlank::~CWoxRenewedPlank()
{
    if (plank_ != nullptr && watching_)
        plank_->GetParams().SetOriginalKeeper(nullptr);
}

CWoxPlankHandlerPlank& CWoxRenewedPlank::Renew()
{
    if (plank_ != nullptr && watching_) {
        // The copies back are no writes to note.
        plank_->GetParams().SetOriginalKeeper(nullptr);
        watching_ = false;
        plank_->RenewLike(prepared_, written_);
    } else {
        if (plank_ == nullptr)
            plank_ = std::make_unique<CWoxPlankHandlerPlank>();
        plank_->InitNewElemLike(prepared_);
        if (!checked_) {
            // Records are copied back by their names: each name must find its own record.
            vx::CParamHandler& params = plank_->GetParams();
            API_AddParType* const* recs = params.GetMemo().params;
            for (int32_t i = 0; i < params.GetParamCount() && byName_; ++i)
                byName_ = params.LookUpParam((*recs)[i].name) == &(*recs)[i];
            checked_ = true;
        }
    }
    for (const int32_t i : written_)
        noted_[size_t(i)] = 0;
    written_.clear();
    // Two records of one name: the plank is never watched, every renewal copies whole.
    if (!byName_)
        return *plank_;
    vx::CParamHandler& params = plank_->GetParams();
    noted_.resize(size_t(std::max(params.GetParamCount(), 0)), 0);
    params.SetOriginalKeeper(this);
    watching_ = true;
    return *plank_;
}

void CWoxRenewedPlank::Note(int32_t index)
{
    if (index < 0 || size_t(index) >= noted_.size() || noted_[size_t(index)] != 0)
        return;
    noted_[size_t(index)] = 1;
    written_.push_back(index);
}

void CWoxRenewedPlank::BeforeRecordChanges(const vx::CParamHandler&, int32_t index) { Note(index); }

void CWoxRenewedPlank::BeforeValueChanges(const vx::CParamHandler&, int32_t index) { Note(index); }

void CWoxRenewedPlank::BeforeListGoes(const vx::CParamHandler&)
{
    // The list was let go or replaced: the next renewal starts from a whole copy.
    watching_ = false;
}

void CWoxPlankHandlerPlank::ChangeMaterial(const char* id, const char* shownId)
{
    CWoxBlocksXml& settings = WoxSettings().BlocksXml();
    char current[256] = "";
    GetMatIdBase(current, sizeof current);
    const CWoxMaterialPtr from = settings.FindMaterial(current);
    const CWoxMaterialPtr to = settings.FindMaterial(id);
    // New planks of the two materials tell what the material decides.
    CWoxPlankHandlerPlank before, after;
    before.InitNewElem(0, 1, from.get());
    after.InitNewElem(0, 1, to.get());
    static const char* const ignored[] = {"iMatId", "iMatIdBase", "iWidth", "iHeight", nullptr};
    std::vector<std::string> differing;
    before.GetParams().CompareParams(after.GetParams(), ignored, &differing);
    if (to == nullptr)
        return;
    to->SetProfileParams(*this);
    if (shownId != nullptr && shownId[0] != '\0' && std::strcmp(shownId, id) != 0)
        SetMatIds(id, shownId);
    else
        SetMatIds("", id);
    vx::CParamHandler& params = GetParams();
    for (const std::string& name : differing)
        params.Copy(name.c_str(), after.GetParams());
    // The attribute fields of the record that the materials' defaults set.
    API_ObjectType& o = Elem().object;
    const API_ObjectType& a = before.Elem().object;
    const API_ObjectType& b = after.Elem().object;
    auto take = [&](int16_t API_ObjectType::*field) {
        if (a.*field != b.*field) {
            o.*field = b.*field;
            MarkField(o.*field);
        }
    };
    for (int16_t API_ObjectType::*field : {&API_ObjectType::pen, &API_ObjectType::ltypeInd, &API_ObjectType::mat,
                                           &API_ObjectType::sectFill, &API_ObjectType::sectFillPen,
                                           &API_ObjectType::sectBGPen, &API_ObjectType::sectContPen})
        take(field);
    SetProfBlock(0, 0, 0);
}

// --- the stored form

void CWoxPlankHandlerPlank::NormalizeParams()
{
    // Every save and every check for changes brings the plank into its stored form. A run
    // that changed nothing is remembered with all it read: the same input again would change
    // nothing again, and is not worked through. The change mask is no input (a run only marks
    // what it changes), so a check for changes that marked a field leaves the run idle still.
    vx::CParamHandler& params = GetParams();
    const uint64_t stamp = params.ChangeStamp();
    const double storyLevel = StoryLevel(Elem().header.floorInd);
    auto same = [](const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; };
    NormalizedState* last = normalized_.get();
    if (normalizedValid_ && last->Same(params, storyLevel, Elem()))
        return;
    normalizedValid_ = false;
    if (last == nullptr) {
        normalized_ = MakeKept<NormalizedState>();
        last = normalized_.get();
    }
    last->Take(params, stamp, storyLevel, Elem());
    // A run marks only the fields it changes, all of them the object's: the mask's bytes
    // past those are no sign of a run that did something.
    std::memcpy(static_cast<void*>(&last->mask), EditData().maskPtr, last->elemBytes);
    NormalizeParamsNow();
    normalizedValid_ = params.ChangeStamp() == stamp && last->SameRecord(Elem()) &&
                       same(&last->mask, EditData().maskPtr, last->elemBytes);
}

void CWoxPlankHandlerPlank::NormalizeParamsNow()
{
    vx::CParamHandler& params = GetParams();
    API_ObjectType& o = Elem().object;
    CWoxBottomLine3D line;
    GetBottomLine3D(line, 0);
    StoreNum(params, "iLen", line.length);
    if (!Has(params, "iBegZ") || IsProjOnly())
        return;
    const double begZ = NumOr(params, "iBegZ");
    if (std::fabs(begZ) > 1e-5) {
        StoreNum(params, "iEndZ", NumOr(params, "iEndZ") - begZ);
        StoreNum(params, "iBegZ", 0.0);
        o.level += begZ;
        MarkField(o.level);
    }
    const double dx = line.p1.x - line.p0.x, dy = line.p1.y - line.p0.y;
    const double plan = std::hypot(dx, dy);
    const double dz = line.p1.z - line.p0.z;
    StoreNum(params, "iEndZ", dz);
    StoreNum(params, "iTiltAngle", std::atan2(dz, plan));
    const double sign = o.isMirrored ? -1.0 : 1.0;  // local X is negated on a mirrored object
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    if (NumOr(params, "iTiltAngleConverted") != 1.0) {
        StoreNum(params, "iTiltAngleConverted", 1.0);
        StoreNum(params, "iEndX", NumOr(params, "iBegX") + sign * (c * dx + s * dy));
        StoreNum(params, "iEndY", NumOr(params, "iBegY") + (-s * dx + c * dy));
    }
    double begX = NumOr(params, "iBegX");
    const double begY = NumOr(params, "iBegY");
    if (std::fabs(begX) + std::fabs(begY) > 2e-5) {
        const double lx = sign * begX;
        o.pos.x += c * lx - s * begY;
        o.pos.y += s * lx + c * begY;
        MarkField(o.pos);
        StoreNum(params, "iEndX", NumOr(params, "iEndX") - begX);
        StoreNum(params, "iEndY", NumOr(params, "iEndY") - begY);
        StoreNum(params, "iBegX", 0.0);
        StoreNum(params, "iBegY", 0.0);
    }
    if (Has(params, "iWidth") && NumOr(params, "iWidth") == 0.0) {
        SetWidth(GetWidth());
        SetHeight(GetHeight());
    }
    double a = GetSizeA();
    double bTarget = GetSizeB();
    if (VerticalSign(std::atan2(dz, plan)) != 0) {
        if (std::fabs(a - line.width) > 1e-4)
            a = line.width;
        bTarget = line.height;
    } else {
        const double endX = NumOr(params, "iEndX"), endY = NumOr(params, "iEndY");
        if (std::fabs(endY) > 1e-4 || endX < 0.0) {
            // The object is turned to the plank, so that A runs along it.
            StoreNum(params, "iEndX", plan);
            StoreNum(params, "iEndY", 0.0);
            o.angle = std::atan2(dy, dx);
            MarkField(o.angle);
        }
        if (std::fabs(a - plan) > 1e-4)
            a = plan;
        bTarget = std::max(GetWidth(), GetHeight());
    }
    double b = GetSizeB();
    if (std::fabs(b - bTarget) > 1e-4)
        b = bTarget;
    if (!SameNumber(a, RecordSizeUnit(true) * o.xRatio))
        SetRecordSize(true, a);
    if (!SameNumber(b, RecordSizeUnit(false) * o.yRatio))
        SetRecordSize(false, b);
    StoreNum(params, "A", a);
    StoreNum(params, "B", b);
}

void CWoxPlankHandlerPlank::MirrorAcross(bool)
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env != nullptr && IsProjOnly()) {
        // A projection keeps its view: a host mirror edit is only noted, for the update of
        // projections.
        const API_ActTranPars* edit = env->GetRoot()->TransformParams();
        if (edit != nullptr && uint32_t(edit->typeID) == WoxFourCC("MIRR"))
            Flags() |= kFlagMirroredProjection;
        return;
    }
    CWoxPlankBody body(this);
    API_ObjectType& o = Elem().object;
    const CWoxBottomLine3D& line = body.bottomLine;
    const bool vertical = VerticalSign(std::atan2(line.p1.z - line.p0.z, std::hypot(line.p1.x - line.p0.x,
                                                                                  line.p1.y - line.p0.y))) != 0;
    o.isMirrored = false;
    MarkField(o.isMirrored);
    GetMcList().MirrorAcross(body);
    o.angle = vertical ? Reduced(o.angle + kPlankHandlerPi) : 0.0;
    o.pos.x = line.p0.x;
    o.pos.y = line.p0.y;
    o.level = line.p0.z - StoryLevel(o.head.floorInd);
    MarkField(o.angle);
    MarkField(o.pos);
    MarkField(o.level);
    vx::CParamHandler& params = GetParams();
    params.SetNum("iBegX", 0.0);
    params.SetNum("iBegY", 0.0);
    params.SetNum("iBegZ", 0.0);
    const Vector3D d = line.p1 - line.p0;
    double ex = d.x, ey = d.y;
    if (vertical) {
        // The object angle turned by a half turn: the offsets follow it.
        const double c = std::cos(o.angle), s = std::sin(o.angle);
        ex = c * d.x + s * d.y;
        ey = -s * d.x + c * d.y;
    }
    params.SetNum("iEndX", ex);
    params.SetNum("iEndY", ey);
    params.SetNum("iEndZ", d.z);
    params.SetNum("iRotAngle", -NumOr(params, "iRotAngle"));
    FlushMcList();
}

// --- saving and copies

bool CWoxPlankHandlerPlank::BeforeSave(bool, bool)
{
    NormalizeParams();
    FlushMcList();
    return true;
}

CWoxElemBase* CWoxPlankHandlerPlank::Duplicate(CWoxElemBase* target, int32_t options)
{
    CWoxPlankHandlerPlank* copy = nullptr;
    std::unique_ptr<CWoxPlankHandlerPlank> made;
    if (target != nullptr) {
        copy = dynamic_cast<CWoxPlankHandlerPlank*>(target);
        if (copy == nullptr)
            throw std::runtime_error("CWoxPlankHandlerPlank::Duplicate: the target is not a plank");
    } else {
        made.reset(new CWoxPlankHandlerPlank());
        copy = made.get();
    }
    CWoxElemBase* source = SourceWrapper() != nullptr ? SourceWrapper() : this;
    API_Element record = Elem();
    record.header.guid = APINULLGuid;
    // The copy is not in the host: it takes the record and a copy of the parameters as they
    // stand in this working copy.
    copy->Open(nullptr, nullptr);
    copy->Elem() = record;
    vx::CParamHandlerDiscard& params = copy->EditData().params;
    if (!params.OpenMemoCopy(&GetMemoRef(), vx::ElemLibPartIndex(record)))
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "%s", params.GetErrContext());
    copy->SourceWrapper() = source;
    copy->SourceGuid() = source->Guid();
    if (Elem().object.isMirrored && (options & 0x8000) == 0)
        copy->MirrorAcross(false);
    made.release();
    return copy;
}

namespace {

int Sign(double difference, double tol) { return difference > tol ? 1 : difference < -tol ? -1 : 0; }

}  // namespace

int32_t CWoxPlankHandlerPlank::ComparePieceData(IWoxPlankHandler& otherPiece)
{
    auto* other = dynamic_cast<CWoxPlankHandlerPlank*>(&otherPiece);
    mirrorTest_ = false;
    if (other == nullptr)
        return 0;
    constexpr double kTol = 5e-4;
    if (const int size = CompareSize(*other, kTol); size != 0)
        return size;
    vx::CParamHandler& mine = GetParams();
    vx::CParamHandler& theirs = other->GetParams();
    const bool projMismatch = IsProjOnly() != other->IsProjOnly();
    for (const char* name : {"iUsageId", "iQuality", "iMatId", "iMatIdBase"}) {
        const char16_t* a = Has(mine, name) ? mine.GetStrW(name) : nullptr;
        const char16_t* b = Has(theirs, name) ? theirs.GetStrW(name) : nullptr;
        if (a == nullptr || b == nullptr)
            continue;
        const int c = std::u16string(a).compare(b);
        if (c != 0 && !(projMismatch && std::strcmp(name, "iUsageId") == 0))
            return c < 0 ? -1 : 1;
    }
    for (const char* name : {"iMaxLen", "iMatFixLen"})
        if (const int c = Sign(NumOr(mine, name) - NumOr(theirs, name), kTol); c != 0)
            return c;
    if (const int c = Sign(GetWidth() - other->GetWidth(), kTol); c != 0)
        return c;
    if (const int c = Sign(GetHeight() - other->GetHeight(), kTol); c != 0)
        return c;
    mirrorTest_ = true;
    // Pieces numbered alike mostly carry the same machinings: the same cells need no sorting.
    for (const char* name : {"iMc", "iMcStr"})
        if (!SameArrayBytes(mine, theirs, name))
            if (const int32_t c = vx::CompareArrayParam(name, mine, theirs, true); c != 0)
                return c < 0 ? -1 : 1;
    return 0;
}

namespace {

// The same material id, and neither piece has a real profile (a table of more than one
// vertex).
bool SameMaterialWithoutProfile(vx::CParamHandler& a, vx::CParamHandler& b)
{
    const char16_t* idA = a.GetStrW("iMatId");
    const char16_t* idB = b.GetStrW("iMatId");
    if (idA == nullptr || idB == nullptr || std::u16string(idA) != idB)
        return false;
    for (const char* name : {"iMatProfileTbl", "iMatProfileXzBeg", "iMatProfileXzMid", "iMatProfileXzEnd"}) {
        vx::CParamNumArray tableA, tableB;
        if (!a.GetArray(name, tableA) || !b.GetArray(name, tableB) || !tableA.IsBound() || !tableB.IsBound() ||
            tableA.RowCount() > 3 || tableB.RowCount() > 3)
            return false;
    }
    return true;
}

// Whether the piece's machinings survive being turned over and end for end unchanged in
// kind: each one's mirror keeps its side, and on the top and bottom a mirror taken back
// gives the machining again.
bool MachiningsCanTurn(IWoxPlankHandler& piece)
{
    CWoxPlankBody body(&piece);
    // Read apart from the piece's own list, which is left as it is.
    CWoxMcList list(&piece);
    piece.GetMcTbl(list);
    for (size_t i = 0; i < list.Size(); ++i) {
        const CWoxMcBase& mc = list.At(i);
        if (!mc.IsSymmetricAcross())
            return false;
        const int32_t side = mc.GetSide();
        if (side >= 5)
            continue;
        const bool face = side == 1 || side == 3;
        std::unique_ptr<CWoxMcBase> turned(mc.Clone());
        turned->MirrorAcross(body);
        if (turned->GetSide() != side)
            return false;
        std::unique_ptr<CWoxMcBase> back(turned->Clone());
        back->MirrorAcross(body);
        if (face && CompareMcValues(*back, mc) != 0)
            return false;
        turned->MirrorLength(body);
        back.reset(turned->Clone());
        back->MirrorLength(body);
        back->MirrorAcross(body);
        if (face && CompareMcValues(*back, mc) != 0)
            return false;
    }
    return true;
}

}  // namespace

int32_t CWoxPlankHandlerPlank::ComparePiece(IWoxPlankHandler& other, bool mode)
{
    FlushMcList();
    other.FlushMcList();
    const int32_t result = ComparePieceData(other);
    if (result == 0 || !mode || !mirrorTest_)
        return result;
    // The other piece may be this one turned over or end for end: its copies mirrored across,
    // reversed, and both, are compared in turn.
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(&other);
    if (plank == nullptr || !SameMaterialWithoutProfile(GetParams(), plank->GetParams()) ||
        !MachiningsCanTurn(other))
        return result;
    auto duplicate = [&] {
        std::unique_ptr<CWoxElemBase> copy(plank->Duplicate(nullptr, 0x8000));
        return std::unique_ptr<CWoxPlankHandlerPlank>(dynamic_cast<CWoxPlankHandlerPlank*>(copy.release()));
    };
    {
        std::unique_ptr<CWoxPlankHandlerPlank> copy = duplicate();
        copy->MirrorAcross(false);
        if (ComparePiece(*copy, false) == 0)
            return 0;
        copy->Reverse();
        if (ComparePiece(*copy, false) == 0)
            return 0;
    }
    std::unique_ptr<CWoxPlankHandlerPlank> copy = duplicate();
    copy->Reverse();
    if (ComparePiece(*copy, false) == 0)
        return 0;
    copy->MirrorAcross(false);
    if (ComparePiece(*copy, false) == 0)
        return 0;
    return result;
}
