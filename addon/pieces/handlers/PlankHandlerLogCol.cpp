/*
 * Turns the parameters of a column's library part and the fields of its object record into the
 * answers of a piece, and writes changes back to the same two places. The bottom line is worked
 * out anew at each call from position, angle, tilt and iron heights, so a changed parameter shows
 * in the next reading. ComparePiece builds on that line, then goes on to single parameters and
 * tables. Machinings pass through the piece's list, which has to be flushed before the parameters
 * are compared or saved.
 */
#include "pieces/handlers/PlankHandlerLogCol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "machining/McList.h"
#include "pieces/ElemToPlank.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PieceHandlerHelpers.h"
#include "shell/Messages.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kLogColGeneralError = 0x81060001u;

// A text longer than the buffer is cut and still ends with a zero; a null buffer or a size of 0 or
// less is left alone.
void CopyLogColText(char* buffer, int32_t size, const std::string& text)
{
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

}  // namespace

CWoxPlankHandlerLogCol::CWoxPlankHandlerLogCol(const API_Element* elem)
{
    KindFlags() = kElemKindLog;
    Open(elem, nullptr);
}

void CWoxPlankHandlerLogCol::GetIronHeights(double& bottom, double& top)
{
    vx::CParamHandler& params = GetParams();
    bottom = top = 0.0;
    if (ParamText(params, "irontypeid").empty())
        return;
    const double h = ParamNumOr(params, "ironHeight");
    if ((McValueToInt(ParamNumOr(params, "iFlags")) & 1) != 0) {
        bottom = ParamNumOr(params, "iIronBeg") * std::fabs(h);
        top = ParamNumOr(params, "iIronEnd") * std::fabs(h);
    } else if (h < 0.0) {
        bottom = h;
    } else {
        top = h;
    }
}

void CWoxPlankHandlerLogCol::GetBottomLine3D(CWoxBottomLine3D& line, int32_t)
{
    vx::CParamHandler& params = GetParams();
    const API_ObjectType& o = Elem().object;
    double bottom = 0.0, top = 0.0;
    GetIronHeights(bottom, top);
    const double a = ParamNumOr(params, "A", o.xRatio);
    const double b = ParamNumOr(params, "B", o.yRatio);
    // The axis tilt from the horizontal: a column with no tilt stands upright.
    const double m = kPi / 2.0 - ParamNumOr(params, "iTilt");
    // The start moves half of A square to the axis and then the bottom iron's height along it.
    // Upright, with A 0.2 and bottom 0.05, that is 0.1 towards the object's angle and 0.05 up.
    const double along = a / 2.0 * std::sin(m) + std::cos(m) * bottom;
    const double x = o.pos.x + along * std::cos(o.angle);
    const double y = o.pos.y + along * std::sin(o.angle);
    const double z = ElemStoryLevel(o.head.floorInd) + o.level - a / 2.0 * std::cos(m) + std::sin(m) * bottom;
    // zzyzx includes the irons: 2.5 with 0.05 below and 0 above leaves 2.45. Irons taller than the
    // column give 0.001, so the line never gets a zero or negative length.
    const double length = std::max(ParamNumOr(params, "zzyzx") - bottom - top, 0.001);
    CWoxBottomLine3D::Build(line, x, y, z, length, 0.0, 0.0, o.angle, m, 0.0, b, a);
}

bool CWoxPlankHandlerLogCol::GetNumProp(int32_t kind, double& value)
{
    vx::CParamHandler& params = GetParams();
    // Set before the switch, so kinds 3 and 5 answer 0 and an unknown kind leaves no old value
    // behind.
    value = 0.0;
    switch (kind) {
    case 0: value = 10.0; return true;
    case 1: value = ParamNumOr(params, "iProjType"); return true;
    case 2: value = ParamNumOr(params, "iForceUpdateProj"); return true;
    case 3:
    case 5: return true;
    case 4: value = 1.0; return true;
    default: return false;
    }
}

bool CWoxPlankHandlerLogCol::SetNumProp(int32_t kind, double value)
{
    if (kind != 2)
        return false;
    return GetParams().SetNumIfChanged("iForceUpdateProj", value);
}

bool CWoxPlankHandlerLogCol::GetTextProp(int32_t kind, char* buffer, int32_t size)
{
    switch (kind) {
    case 0:
    case 3: CopyLogColText(buffer, size, ""); return true;
    case 1:
    case 2: CopyLogColText(buffer, size, ParamText(GetParams(), "colcode")); return true;
    default: CopyLogColText(buffer, size, ""); return false;
    }
}

void CWoxPlankHandlerLogCol::GetMcTbl(CWoxMcList& list) { list.LoadFromParams(this, 0.0); }

void CWoxPlankHandlerLogCol::PutMcTbl(CWoxMcList& list) { list.SaveToParams(this, 0.0); }

// A positive delta lengthens the column at that end. For the begin, 0.1 on an upright column
// lowers the level by 0.1 and adds 0.1 to zzyzx, so the top stays where it was; both steps are
// needed for that. The end changes zzyzx alone, read again so that the two deltas add up.
void CWoxPlankHandlerLogCol::MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta)
{
    vx::CParamHandler& params = GetParams();
    if (std::fabs(begDelta) > 1e-4) {
        const Vector3D& d = body.bottomLine.xDir;
        API_ObjectType& o = Elem().object;
        o.pos.x -= begDelta * d.x;
        o.pos.y -= begDelta * d.y;
        o.level -= begDelta * d.z;
        // Record fields changed in place have to be marked as well, unlike parameters, which are
        // set through their handler.
        MarkField(o.pos);
        MarkField(o.level);
        params.SetNum("zzyzx", ParamNumOr(params, "zzyzx") + begDelta);
    }
    if (std::fabs(endDelta) > 1e-4)
        params.SetNum("zzyzx", ParamNumOr(params, "zzyzx") + endDelta);
}

void CWoxPlankHandlerLogCol::ResetEndShape(bool atBegin)
{
    static const char* const beg[] = {"iBegType", "iBegAngle", "iBegDepth", "iBegRotate"};
    static const char* const end[] = {"iEndType", "iEndAngle", "iEndDepth", "iEndRotate"};
    // The choice between the two arrays compiles only while they have the same length, so a name
    // added to one needs its partner in the other.
    for (const char* name : atBegin ? beg : end)
        GetParams().SetNumIfChanged(name, 0.0);
}

// The first difference found decides the sign, so the order of the checks is also the sort order:
// length, width, height, single parameters, then texts and tables. Sizes within 0.0005 count as
// equal.
int32_t CWoxPlankHandlerLogCol::ComparePiece(IWoxPlankHandler& otherPiece, bool)
{
    auto* other = dynamic_cast<CWoxPlankHandlerLogCol*>(&otherPiece);
    if (other == nullptr)
        return 0;
    // The machining tables compared at the end are read from the parameters, so changes still held
    // in either list must be written first.
    FlushMcList();
    other->FlushMcList();
    CWoxBottomLine3D mineLine, theirLine;
    GetBottomLine3D(mineLine, 0);
    other->GetBottomLine3D(theirLine, 0);
    constexpr double kSizeTol = 5e-4;
    for (double difference : {mineLine.length - theirLine.length, mineLine.width - theirLine.width,
                              mineLine.height - theirLine.height})
        if (const int c = SignBeyond(difference, kSizeTol); c != 0)
            return c;
    vx::CParamHandler& mine = GetParams();
    vx::CParamHandler& theirs = other->GetParams();
    for (const char* name : {"iRustic", "iDimBot", "ironheight", "drilltop", "drillbottom", "iBegType", "iBegAngle",
                             "iBegDepth", "iBegRotate", "iEndType", "iEndAngle", "iEndDepth", "iEndRotate", "iIronBeg",
                             "iIronEnd"})
        if (const int c = SignBeyond(ParamNumOr(mine, name) - ParamNumOr(theirs, name), 1e-4); c != 0)
            return c;
    return CompareTextsThenArrays({"colcode", "irontypeid"}, {"iMachining", "iMachiningstr", "iMc", "iMcStr"}, mine,
                                  theirs);
}

bool CWoxPlankHandlerLogCol::BeforeSave(bool, bool)
{
    FlushMcList();
    return true;
}

CWoxElemBase* CWoxPlankHandlerLogCol::Duplicate(CWoxElemBase* target, int32_t)
{
    // A column copy always names the column it was made from as its source.
    return DuplicatePiece<CWoxPlankHandlerLogCol>(*this, target, *this, "CWoxPlankHandlerLogCol::Duplicate",
                                                  [] { return new CWoxPlankHandlerLogCol(nullptr); });
}

bool CWoxPlankHandlerLogCol::ProjInit(const WoxProjRecord& record, CWoxElemBase*, int16_t)
{
    // Refused before the first parameter is written, so a rejected column keeps its earlier
    // projection settings.
    if (record.type == 10)
        ThrowAcadErrorElem(int32_t(kLogColGeneralError), Guid(), "%s",
                           "Log column does not support this projection type (cannot be part of an element)");
    vx::CParamHandler& params = GetParams();
    params.SetNum("iProjType", record.type);
    params.SetNum("naytaMuu", 99999);
    params.SetStr("iShow2dProj", "");
    PlaceAsProjection(*this);
    return true;
}
