// The projection side of planks: a plank made a projection piece of a master, rebuilt from
// it, edits of a free-view projection carried back to the master, and a plank following an
// edit the user made on it in the host.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "GSRoot.h"
#include "geometry/DrawingPlane.h"
#include "machining/McList.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PieceHandlerHelpers.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"

namespace {

constexpr double kProjHandlerPi = 3.14159265358979323846;
constexpr double kDegree = kProjHandlerPi / 180.0;
constexpr double kProjOneDegree = 0.017453292519943295;
constexpr double kProjSinOneDegree = 0.01745240643728351;
constexpr uint32_t kProjFlagMirrored = 0x80000;
constexpr uint32_t kFlagBeginMoved = 0x10;

// v turned about the unit axis by the angle, right-handed.
Vector3D RotateAbout(const Vector3D& v, const Vector3D& axis, double angle)
{
    // Rodrigues' rotation formula, which holds only for an axis of unit length. The last term
    // keeps the part of v along the axis, so a v parallel to the axis comes back unchanged.
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + axis.Cross(v) * s + axis * (axis.Dot(v) * (1.0 - c));
}

// The remainder folds the tilt into -pi to pi first, so 270 degrees becomes -90 and counts as
// vertical too. 89.5 degrees passes, 88 does not.
bool NearVertical(double tilt) { return std::fabs(std::fabs(std::remainder(tilt, 2.0 * kProjHandlerPi)) - kProjHandlerPi / 2.0) <= kProjOneDegree; }

// A plank opened from the host, owned by the holder, when no environment caches it.
CWoxPlankHandlerPlank* MasterPlankOf(CWoxElemBase& projection, std::unique_ptr<CWoxPlankHandlerPlank>& holder)
{
    const CWoxElemRef* link = projection.GetElemRefs().FindByKind(kRefMaster);
    if (link == nullptr)
        return nullptr;
    // With an environment the handler comes from its lookup and the holder stays empty. Without
    // one the plank is read from the host below, and the returned pointer lives only as long as
    // the caller's holder.
    if (WoxSettings().GetCurOpEnv() != nullptr)
        return dynamic_cast<CWoxPlankHandlerPlank*>(WoxSettings().FindElemHandler(link->guid, 7));
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = link->guid;
    // A link whose element can't be read, is no object or has a part outside the plank subtype
    // gives null, so callers must be ready for a projection without a master.
    if (ACAPI_Element_Get(&elem) != NoError || elem.header.typeID != API_ObjectID ||
        !GetLibPartGuidMap().HasIndex(elem.object.libInd, WoxSettings().PlankSubtype()))
        return nullptr;
    holder = std::make_unique<CWoxPlankHandlerPlank>(elem, nullptr, false);
    return holder.get();
}

// The place of section hotspot 1 to 6 as fractions across the width (from the centre line)
// and up the height (from the bottom).
void HotspotFractions(int32_t hotspot, double& across, double& up)
{
    static const double table[6][2] = {{0.0, 0.5}, {0.5, 0.0}, {-0.5, 0.0}, {-0.5, 1.0}, {0.5, 1.0}, {0.0, 0.0}};
    // A number outside 1 to 6 falls back to entry 6, the middle of the bottom edge. Hotspot 5
    // gives 0.5 across and 1.0 up, the top corner on the yDir side.
    const int32_t i = hotspot >= 1 && hotspot <= 6 ? hotspot - 1 : 5;
    across = table[i][0];
    up = table[i][1];
}

// The plan position of a section hotspot on the begin or end face as the piece's endings
// shape it.
Vector3D HotspotOnEnd(CWoxPlankHandlerPlank& plank, bool atBegin, int32_t hotspot)
{
    CWoxPlankBody body(&plank);
    const CWoxBottomLine3D& line = body.bottomLine;
    double across = 0.0, up = 0.0;
    HotspotFractions(hotspot, across, up);
    // The point on a square cut through the line's end. With a width of 0.1, hotspot 2 lies 0.05
    // along yDir at the bottom.
    const Vector3D section = (atBegin ? line.p0 : line.p1) + line.yDir * (across * line.width) +
                             line.zDir * (up * line.height);
    PlanePolygon face;
    body.GetEndFace(atBegin, face);
    Vector3D onFace;
    // The point slides along the plank's length onto the real end face, so a slanted ending shifts
    // its plan position. If the length direction never meets the face, the square-cut point stands
    // in.
    return section.IntersectRayPlane(line.xDir, face.plane, onFace) ? onFace : section;
}

// A plan vector placed at the drawing plane's origin and carried vertically onto the plane,
// in the plane's axes.
bool InPlaneDelta(const PlanePolygon& frame, double dx, double dy, double& u, double& v)
{
    const PlaneEq& p = frame.plane;
    // Over a vertical plane a plan point has no single height, and the division by c below would
    // blow up.
    if (std::fabs(p.c) < 1e-9)
        return false;
    const Vector3D o = frame.Origin();
    Vector3D q{o.x + dx, o.y + dy, 0.0};
    // Solves a*x + b*y + c*z + d = 0 for z, which lifts the plan point vertically onto the plane.
    q.z = -(p.a * q.x + p.b * q.y + p.d) / p.c;
    frame.ToLocal(q, u, v);
    double u0 = 0.0, v0 = 0.0;
    frame.ToLocal(o, u0, v0);
    // Taking off the origin's own local coordinates leaves a vector, so that callers can take its
    // angle with atan2.
    u -= u0;
    v -= v0;
    return true;
}

}  // namespace

// --- the projection slots

bool CWoxPlankHandlerPlank::ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story)
{
    API_Element& e = Elem();
    // The story is set before anything else because MasterToProj, further down, works out the
    // level from the story this piece stands on.
    vx::CParamHandler& params = GetParams();
    // 1.
    e.header.floorInd = story;
    MarkField(e.header.floorInd);
    // 2. A fixed view shows the plank lying along the view's x axis.
    if (record.type >= 1 && record.type <= 6) {
        // Read before the loop zeroes the tilt and the end coordinates, then written back as a
        // plain run along x.
        const double length = GetLength();
        for (const char* name : {"iTiltAngle", "iBegX", "iBegY", "iBegZ", "iEndY", "iEndZ"})
            params.SetNum(name, 0.0);
        params.SetNum("iEndX", length);
    }
    // 3.
    params.SetNum("iIsProjOnly", 1.0);
    params.SetNum("iShowIn2D", 1.0);
    params.SetNum("iUseCutPlane2D", 0.0);
    params.SetNum("iUseCutPlaneProj", 0.0);
    // 4.
    vx::CParamNumArray table;
    params.GetArrayX("iProjTbl", table);
    if (!table.SetRowCount(1))
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "CWoxPlankHandlerPlank::ProjInit: %s", params.GetErrContext());
    table.ZeroAll();
    // Cells count from 0 here while GetNum counts from 1, so this cell is the row 1, column 1 that
    // ProjType reads.
    table.SetCell(0, 0, double(record.type));
    table.SetCell(0, 1, double(record.value));
    if (record.type == 10) {
        double rotation = 0.0, tilt = 0.0, roll = 0.0;
        GetProjAngles(record, rotation, tilt, roll);
        // Angles are kept in degrees. Rotation, roll and tilt go to columns 3, 4 and 6 counted
        // from 1, the ones GetProjAxes reads back, so the two places must change together.
        table.SetCell(0, 2, rotation / kDegree);
        table.SetCell(0, 3, roll / kDegree);
        table.SetCell(0, 4, 1.0);
        table.SetCell(0, 5, tilt / kDegree);
    }
    table.Unbind();
    // 5.
    params.SetNum("iProjDelRelated", double(record.deleteRelated));
    params.SetStr("iShow2dStrList", "");
    // Clearing the whole structure first drops any other story setting, which leaves the piece
    // shown on its home story alone.
    e.object.visibility = API_StoryVisibility{};
    e.object.visibility.showOnHome = true;
    MarkField(e.object.visibility);
    // 6.
    CWoxPlankHandlerPlank& from = dynamic_cast<CWoxPlankHandlerPlank&>(*master);
    // There are no previous states on a first build, so the drawing position is left alone and
    // only the shape, level and angle come from the master. The cast above throws when the master
    // is not a plank.
    MasterToProj(record.type, *this, from, nullptr, nullptr);
    // 7.
    e.header.groupGuid = APINULLGuid;
    MarkField(e.header.groupGuid);
    return true;
}

void CWoxPlankHandlerPlank::AlignLevelToMaster(CWoxElemBase* master)
{
    if (master == nullptr)
        return;
    API_ObjectType& o = Elem().object;
    const double masterStory = StoryLevel(master->Elem().header.floorInd);
    const double ownStory = StoryLevel(o.head.floorInd);
    // Puts the piece at the master's absolute height, expressed from its own story. A master at
    // level 0.5 on a story at 3.0 gives a projection on the story at 0.0 the level 3.5 and
    // iProjLevelOff 3.0.
    const double level = masterStory - ownStory + master->Elem().object.level;
    // A difference within 0.1 mm is left, so that rounding alone doesn't mark the level as
    // changed.
    if (std::fabs(o.level - level) > 1e-4) {
        o.level = level;
        MarkField(o.level);
    }
    GetParams().SetNum("iProjLevelOff", masterStory - ownStory);
}

int32_t CWoxPlankHandlerPlank::GetProjInfo(WoxProjInfo* info)
{
    const int32_t type = ProjType();
    // Without a place for the details the caller learns the type alone, fixed views included. With
    // one, the answer is 10 for a free view whose master was found and 0 otherwise.
    if (info == nullptr)
        return type;
    *info = WoxProjInfo();
    if (type == 0)
        return 0;
    // Must stay alive to the end of the method, as it may own the master that the body below is
    // built on.
    std::unique_ptr<CWoxPlankHandlerPlank> holder;
    CWoxPlankHandlerPlank* master = MasterPlankOf(*this, holder);
    if (master == nullptr)
        return 0;
    CWoxPlankBody body(master);
    WoxProjInfo filled;
    if (GetProjAxes(body, filled.xAxis, filled.yAxis, filled.normal) != 10)
        return 0;
    const API_Coord pos = Elem().object.pos;
    const Vector3D along = body.bottomLine.p1 - body.bottomLine.p0;
    filled.pos = pos;
    // The master's axis is flattened into the view by its dot products with the view axes,
    // starting at the piece's position. An axis running 2.0 along the view's x and 1.0 along its y
    // ends at pos + (2, 1).
    filled.line.SetXY(pos.x, pos.y, pos.x + along.Dot(filled.xAxis), pos.y + along.Dot(filled.yAxis));
    *info = filled;
    return 10;
}

int32_t CWoxPlankHandlerPlank::GetProjAxes(const CWoxPlankBody& masterBody, Vector3D& x, Vector3D& y,
                                           Vector3D& normal)
{
    const int32_t type = ProjType();
    if (type == 0)
        return 0;
    if (type != 10) {
        x = masterBody.bottomLine.xDir;
        y = masterBody.bottomLine.zDir;
        // The axes are filled for a fixed view as well, but the result is 0, so callers that test
        // for 10 take only free views.
        normal = y.Cross(x);
        return 0;
    }
    vx::CParamHandler& params = GetParams();
    double t = 0.0, r = 0.0, e = 0.0;
    params.GetNum("iProjTbl", t, 1, 3);
    params.GetNum("iProjTbl", e, 1, 4);
    params.GetNum("iProjTbl", r, 1, 6);
    t *= kDegree;
    r *= kDegree;
    e *= kDegree;
    // With all three angles 0 this gives n = (-1, 0, 0), x = (0, 1, 0) and y = x cross n = (0, 0,
    // 1), a side view with up at the top.
    Vector3D n{-std::cos(t), -std::sin(t), 0.0};
    x = RotateAbout(Vector3D{-std::sin(t), std::cos(t), 0.0}, n, r);
    // Turned about the x already rotated above, so n stays square to it and y comes out as a unit
    // vector. With e at 90 degrees and the others 0, n is (0, 0, -1) and y is (-1, 0, 0).
    n = RotateAbout(n, x, -e);
    normal = n;
    y = x.Cross(n);
    return 10;
}

// --- rebuilding a projection from its master

void CWoxPlankHandlerPlank::MasterToProj(int32_t type, CWoxPlankHandlerPlank& projection,
                                         CWoxPlankHandlerPlank& master, CWoxPlankHandlerPlank* previousMaster,
                                         CWoxPlankHandlerPlank* previousProjection)
{
    // 1.
    CWoxPlankBody body(&master);
    const double length = body.bottomLine.length;
    API_ObjectType& o = projection.Elem().object;
    // 2. The host mirrored the projection: it goes back where it was, or stays for the user.
    if ((projection.Flags() & kProjFlagMirrored) != 0) {
        // Both earlier states are needed to put the piece back. Without them it returns before
        // anything is changed, and the mirrored flag stays set.
        if (previousProjection == nullptr || previousMaster == nullptr) {
            WoxSettings().LogElemMessage(&projection.Guid(),
                                         "MasterToProj: no previous projection - please update element manually");
            return;
        }
        // Restored before the next step, which adds the master's own movement to this position.
        o.pos = previousProjection->Elem().object.pos;
        projection.MarkField(o.pos);
    }
    // 3. A free view follows the master's begin in the drawing; a fixed view stays.
    if (previousMaster != nullptr && (projection.Flags() & kFlagBeginMoved) == 0 && type == 10) {
        Vector3D x, y, n;
        if (projection.GetProjAxes(body, x, y, n) == 10) {
            CWoxPlankBody before(previousMaster);
            const Vector3D moved = body.bottomLine.p0 - before.bottomLine.p0;
            // The movement is measured in space and then split over the view axes. With x = (0, 1,
            // 0), a master begin moved 0.3 in world y shifts the piece 0.3 to the right in the
            // drawing.
            o.pos.x += moved.Dot(x);
            o.pos.y += moved.Dot(y);
            projection.MarkField(o.pos);
        }
    }
    // 4.
    master.NormalizeParams();
    vx::CParamHandler& from = master.GetParams();
    const double endX = ParamNumOr(from, "iEndX"), endY = ParamNumOr(from, "iEndY"), endZ = ParamNumOr(from, "iEndZ");
    const double tilt = ParamNumOr(from, "iTiltAngle");
    // 5.
    vx::CParamHandler& params = projection.GetParams();
    // The iProj offsets hold an edit that ProjToMaster10 adds to the master's ends. They go back
    // to 0 here, or the next pass would add them again.
    for (const char* name : {"iBegX", "iBegY", "iEndY", "iProjBegX", "iProjBegY", "iProjEndX", "iProjEndY"})
        params.SetNum(name, 0.0);
    // Lays the piece flat along x at the master's true length. This is final for fixed views and
    // for a near-vertical plank; other free views get the master's end offsets in the last step.
    params.SetNum("iEndX", length);
    params.SetNum("zzyzx", length);
    params.SetNum("iTiltAngle", type == 10 ? tilt : 0.0);
    // 6.
    projection.AlignLevelToMaster(&master);
    projection.Flags() &= ~kProjFlagMirrored;
    if (o.isMirrored) {
        o.isMirrored = false;
        projection.MarkField(o.isMirrored);
    }
    // 7.
    o.angle = type == 10 ? master.Elem().object.angle : 0.0;
    projection.MarkField(o.angle);
    // A sloped or level master passes on its own end offsets, so the piece has the same run and
    // rise. Near vertical the plan run is close to nothing, and the length along x set above is
    // kept instead.
    if (type == 10 && !NearVertical(tilt)) {
        params.SetNum("iBegX", 0.0);
        params.SetNum("iBegY", 0.0);
        params.SetNum("iEndX", endX);
        params.SetNum("iEndY", endY);
        params.SetNum("iBegZ", 0.0);
        params.SetNum("iEndZ", endZ);
    }
}

// --- carrying a projection's edit back to its master

bool CWoxPlankHandlerPlank::ProjToMaster10(CWoxPlankHandlerPlank& master, CWoxPlankHandlerPlank& projection,
                                           CWoxPlankHandlerPlank& previous, CWoxPlankHandlerPlank* previousObject)
{
    vx::CParamHandler& m = master.GetParams();
    vx::CParamHandler& j = projection.GetParams();
    // 1.
    for (const char* name : {"iTiltAngle", "iRotAngle", "iMc", "iMcStr"})
        m.Copy(name, j);
    // The machining parameters have just been overwritten, so a list opened from the old ones must
    // not be used or written back.
    master.DiscardMcList();
    // 2.
    std::unique_ptr<CWoxElemBase> before(master.DuplicateElem());
    // 3.
    CWoxPlankBody body(&master);
    Vector3D x, y, n;
    if (projection.GetProjAxes(body, x, y, n) != 10)
        return false;
    const API_ObjectType& now = projection.Elem().object;
    const API_ObjectType& was = previous.Elem().object;
    Vector3D shift{0.0, 0.0, 0.0};
    const double dx = now.pos.x - was.pos.x, dy = now.pos.y - was.pos.y;
    if (std::hypot(dx, dy) > 1e-5)
        shift = x * dx + y * dy;
    // Compares absolute heights, story level included, so moving the piece to another story at the
    // same height counts as no rise.
    const double dz = (projection.StoryLevel(now.head.floorInd) + now.level) -
                      (previous.StoryLevel(was.head.floorInd) + was.level);
    shift.z += dz;
    double endRise = 0.0;
    // A near-vertical plank shows a change of length in zzyzx and not in its end offsets. Going
    // from 2.5 to 2.8 raises the master's end by 0.3.
    if (NearVertical(ParamNumOr(j, "iTiltAngle")))
        endRise = ParamNumOr(j, "zzyzx") - ParamNumOr(previous.GetParams(), "zzyzx");
    const double bx = ParamNumOr(j, "iProjBegX"), by = ParamNumOr(j, "iProjBegY");
    const double ex = ParamNumOr(j, "iProjEndX"), ey = ParamNumOr(j, "iProjEndY");
    const Vector3D oldBegin = body.bottomLine.p0, oldEnd = body.bottomLine.p1;
    const Vector3D begin = oldBegin + shift + x * bx + y * by;
    Vector3D end = oldEnd + shift + x * ex + y * ey;
    end.z += endRise;
    // 4. A changed axis turns the section with it in the view's plane.
    const bool offsets = std::fabs(bx) + std::fabs(by) + std::fabs(ex) + std::fabs(ey) > 1e-4;
    Vector3D up = body.bottomLine.zDir;
    if (offsets) {
        const Vector3D a = oldEnd - oldBegin, b = end - begin;
        // Old angle minus new, because x cross y is -n: an angle growing from x to y in the view
        // is a negative turn about n. An axis going from 0 to 30 degrees gives -30, which turns
        // the section along with it.
        const double turn = std::atan2(a.Dot(y), a.Dot(x)) - std::atan2(b.Dot(y), b.Dot(x));
        up = RotateAbout(up, n, turn);
    }
    // 5.
    master.SetGeometry(begin, end, up, WoxSettings().GetOpEnvX()->Stories(), false);
    // SetGeometry may have worked out another rotation and tilt than those copied at the start, so
    // the projection takes the master's final values.
    j.SetNum("iRotAngle", ParamNumOr(m, "iRotAngle"));
    j.SetNum("iTiltAngle", ParamNumOr(m, "iTiltAngle"));
    master.UpdateDependents();
    // Writes the open list into the parameters first; otherwise the two copies below would carry
    // the old machinings to the projection.
    master.FlushMcList();
    j.Copy("iMc", m);
    j.Copy("iMcStr", m);
    projection.DiscardMcList();
    // 6.
    const bool passBefore =
        std::fabs(dz) > 1e-4 || std::fabs(endRise) > 1e-4 || offsets;
    // After a plain move on the drawing the projection already stands in its new place. Passing
    // the old master would make MasterToProj add the same movement a second time.
    auto* previousMaster = passBefore ? dynamic_cast<CWoxPlankHandlerPlank*>(before.get()) : nullptr;
    MasterToProj(10, projection, master, previousMaster, previousObject);
    return true;
}

void CWoxPlankHandlerPlank::ApplyToRelated(CWoxPlankHandlerPlank& related, int32_t kind,
                                           CWoxPlankHandlerPlank& changed, CWoxPlankHandlerPlank* previous,
                                           CWoxPlankHandlerPlank* previousRelated)
{
    // 1.
    changed.ReleaseMcList();
    related.ReleaseMcList();
    // 2.
    bool rebuilt = false;
    // Without a previous state no change of geometry can be measured, and only the shared
    // parameters and sizes below are passed on.
    if (previous != nullptr) {
        if (kind == kRefCopy || kind == kRefProjection) {
            MasterToProj(related.ProjType(), related, changed, previous, previousRelated);
            rebuilt = true;
        } else if (kind == kRefMaster) {
            if (changed.ProjType() == 10) {
                ProjToMaster10(related, changed, *previous, previousRelated);
            } else {
                vx::CParamHandler& c = changed.GetParams();
                vx::CParamHandler& p = previous->GetParams();
                // Both differences are positive when the plank grows, as MoveBegin and MoveEnd
                // expect. An iBegX from 0 to -0.1 gives 0.1 at the begin; an iEndX from 2.0 to 2.3
                // gives 0.3 at the end.
                const double begin = ParamNumOr(p, "iBegX") - ParamNumOr(c, "iBegX");
                const double end = ParamNumOr(c, "iEndX") - ParamNumOr(p, "iEndX");
                if (std::fabs(begin) > 1e-5) {
                    CWoxPlankBody body(&related);
                    related.MoveBegin(body, begin, true);
                }
                if (std::fabs(end) > 1e-5) {
                    // Built anew, since moving the begin has already changed the plank.
                    CWoxPlankBody body(&related);
                    related.MoveEnd(body, end);
                }
            }
        }
    }
    vx::CParamHandler& r = related.GetParams();
    vx::CParamHandler& c = changed.GetParams();
    // 3.
    if ((kind == kRefCopy || kind == kRefProjection) && !rebuilt && related.ProjType() == 10)
        for (const char* name : {"iTiltAngle", "iBegY", "iEndY", "iBegX", "iEndX"})
            r.Copy(name, c);
    // 4.
    related.CWoxElemBase::SetElemId(changed.GetElemId().c_str());
    // 5.
    API_ObjectType& o = related.Elem().object;
    // A part without iWidth keeps its section in A and B and in the record's ratios, so both forms
    // are copied to keep them in step.
    if (!HasParam(r, "iWidth")) {
        o.xRatio = changed.Elem().object.xRatio;
        o.yRatio = changed.Elem().object.yRatio;
        related.MarkField(o.xRatio);
        related.MarkField(o.yRatio);
        r.Copy("A", c);
        r.Copy("B", c);
    }
    // 6. Material, rotation, machinings and display reach the other side.
    static const char* const shared[] = {
        "iFill",        "iFillPen",    "iPenID",          "iPenErr",         "iPenNoCnc",        "iPenLocked",
        "iShowID3D",    "iRotAngle",   "zzyzx",           "iMaxLen",         "iMatFixLen",       "iUsageId",
        "iQuality",     "iPriority",   "iElemLocked",     "iElemGroup",      "iMatId",           "iMatIdBase",
        "iMatShape",    "iMc",         "iMcStr",          "iCnc",            "iForceShow2D",     "iMatProfileTbl",
        "iMatProfileXzBeg", "iMatProfileXzMid", "iMatProfileXzEnd", "iFlagsCustom", "iProfBlock", "iProfY1",
        "iProfY2"};
    static_assert(sizeof shared / sizeof shared[0] == 31, "31 parameters follow the link");
    for (const char* name : shared)
        if (HasParam(r, name) && HasParam(c, name))
            r.Copy(name, c);
    // 7.
    related.SetWidth(std::max(changed.GetWidth(), 1e-4));
    related.SetHeight(std::max(changed.GetHeight(), 1e-4));
}

bool CWoxPlankHandlerPlank::MirrorMasterFromProj(CWoxPlankHandlerPlank& master, CWoxPlankHandlerPlank& projection,
                                                 const API_ActTranPars& tran,
                                                 CWoxPlankHandlerPlank* previousProjection)
{
    // 1.
    if (projection.ProjType() != 10)
        return false;
    // 2.
    CWoxPlankBody body(&master);
    Vector3D x, y, n;
    projection.GetProjAxes(body, x, y, n);
    // 3. The mirror line as the view shows it, measured from where the projection stood
    //    before the host mirrored it (its begin is the master's begin in the view).
    const API_Coord at = (previousProjection != nullptr ? *previousProjection : projection).Elem().object.pos;
    const double tdx = tran.theMirrorEnd.x - tran.theMirrorBeg.x, tdy = tran.theMirrorEnd.y - tran.theMirrorBeg.y;
    // A drawing point is turned into space by its offset from the projection's position, which
    // stands for the master's begin.
    const Vector3D point =
        body.bottomLine.p0 + x * (tran.theMirrorBeg.x - at.x) + y * (tran.theMirrorBeg.y - at.y);
    // Square to the drawn line and inside the view plane, so the mirror plane runs along the line
    // of sight. A line drawn straight up, (0, 1), gives the view's x axis and swaps left and
    // right.
    Vector3D normal = x * tdy - y * tdx;
    normal.Normalize();
    // 4.
    master.MirrorByPlane(body, MakePlane(point, normal));
    // The body still describes the plank before the mirroring, and the direction test below needs
    // the new axis.
    body.SetPlank(&master);
    // A plank now running against the view's x by more than one degree is turned end for end, so
    // that it still reads from left to right. One standing nearly square to x keeps its direction.
    if (body.bottomLine.xDir.Dot(x) < -kProjSinOneDegree) {
        master.Reverse();
        master.FlushMcList();
    }
    return true;
}

// --- following an edit the user made in the host

void CWoxPlankHandlerPlank::FollowHostEdit(CWoxPlankHandlerPlank& plank, CWoxPlankHandlerPlank& previous)
{
    // 1.
    if (plank.DeleteState() != 0)
        return;
    // 2.
    CWoxBottomLine3D now, was;
    plank.GetBottomLine3D(now, 0);
    previous.GetBottomLine3D(was, 0);
    const bool beginMoved = (now.p0 - was.p0).Length() > 1e-4;
    const bool endMoved = (now.p1 - was.p1).Length() > 1e-4;
    CWoxSettings& settings = WoxSettings();
    const double* dp = settings.WorkPlane();
    // 3. No sloped drawing plane: the machinings keep their place measured from the end.
    if (!settings.WorkPlaneOn() || std::fabs(dp[2]) < 0.001) {
        vx::CParamHandler& params = plank.GetParams();
        double along = 0.0;
        if (HasParam(params, "iBegZ")) {
            // Machinings count from the begin, so they need a shift only when the begin moved and
            // the length changed with it. A plank dragged from 2.0 to 2.5 at its begin has them
            // moved by 0.5.
            if (!beginMoved || std::fabs(now.length - was.length) <= 1e-5)
                return;
            along = now.length - was.length;
        } else {
            if (settings.GetOpEnvX()->SavedDatabase().typeID != APIWind_FloorPlanID)
                return;
            const double tilt = ParamNumOr(params, "iTiltAngle");
            // Only a sloped plank needs its level corrected. A flat one has no rise, and within
            // about a degree of vertical the division by the cosine below would give huge values.
            if (std::fabs(tilt) <= 1e-5 || std::fabs(std::fabs(tilt) - kProjHandlerPi / 2.0) <= 0.017443292519943296)
                return;
            vx::CParamHandler& old = previous.GetParams();
            const double begin = std::hypot(ParamNumOr(params, "iBegX") - ParamNumOr(old, "iBegX"),
                                            ParamNumOr(params, "iBegY") - ParamNumOr(old, "iBegY"));
            const double end = std::hypot(ParamNumOr(params, "iEndX") - ParamNumOr(old, "iEndX"),
                                          ParamNumOr(params, "iEndY") - ParamNumOr(old, "iEndY"));
            // Goes on only when the begin alone was moved in plan; a moved end or a move of the
            // whole plank is left as the host made it.
            if (begin <= 1e-5 || end >= 1e-5)
                return;
            auto plan = [](vx::CParamHandler& p) {
                return std::hypot(ParamNumOr(p, "iEndX") - ParamNumOr(p, "iBegX"), ParamNumOr(p, "iEndY") - ParamNumOr(p, "iBegY"));
            };
            along = plan(params) - plan(old);
            // The begin moved in plan: the level follows, so that the slope stays.
            const double rise = std::sin(tilt) * along / std::fabs(std::cos(tilt));
            API_ObjectType& o = plank.Elem().object;
            o.level -= rise;
            plank.MarkField(o.level);
            params.SetNum("iEndZ", ParamNumOr(params, "iEndZ") + rise);
        }
        plank.MoveMachinings(along, 0.0);
        return;
    }
    // 4. A sloped drawing plane keeps the plank in its plane.
    if (!beginMoved && !endMoved)
        return;
    // The ends have only changed places and the plank lies where it was, so there is nothing to
    // bring back into the plane.
    if ((now.p0 - was.p1).Length() <= 1e-4 && (now.p1 - was.p0).Length() <= 1e-4)
        return;
    const PlaneEq plane{dp[0], dp[1], dp[2], dp[3]};
    const Vector3D normal{dp[0], dp[1], dp[2]};
    API_StoryInfo& stories = settings.GetOpEnvX()->Stories();
    Vector3D begin = now.p0, end = now.p1, up = now.zDir;
    if (beginMoved != endMoved) {
        // A hotspot was dragged: the axis turns in the plane as its plan turned.
        PlanePolygon frame;
        settings.GetWorkPlanePolygon(frame);
        double un = 0.0, vn = 0.0, uo = 0.0, vo = 0.0;
        if (!InPlaneDelta(frame, now.p1.x - now.p0.x, now.p1.y - now.p0.y, un, vn) ||
            !InPlaneDelta(frame, was.p1.x - was.p0.x, was.p1.y - was.p0.y, uo, vo))
            return;
        // An axis shorter than half a millimetre in the plane has no usable direction, and atan2
        // would return noise.
        if ((std::fabs(un) < 5e-4 && std::fabs(vn) < 5e-4) || (std::fabs(uo) < 5e-4 && std::fabs(vo) < 5e-4))
            return;
        const double turn = std::atan2(vn, un) - std::atan2(vo, uo);
        const Vector3D height = RotateAbout(was.zDir, normal, turn);
        const Vector3D width = RotateAbout(was.yDir, normal, turn);
        // The section direction closer to vertical becomes the normal of the cut plane. That plane
        // is then the flatter of the two, and the vertical lines dropped on it below meet it
        // cleanly.
        const bool byWidth = std::fabs(width.z) > std::fabs(height.z);
        const bool atBegin = beginMoved;
        const Vector3D fixed = atBegin ? now.p1 : now.p0;
        const PlaneEq cut = MakePlane(fixed, byWidth ? width : height);
        const double dragged = ParamNumOr(plank.GetParams(), "iDragHs", 6.0);
        int32_t hotspot = int32_t(std::lround(dragged));
        // Numbers 11 to 16 name the same six section points as 1 to 6, so 13 becomes 3.
        hotspot = hotspot >= 11 && hotspot <= 16 ? hotspot - 10 : hotspot;
        // The search tries its positions on a copy, so the plank itself is not touched until a
        // result is found.
        std::unique_ptr<CWoxElemBase> trial(plank.DuplicateElem());
        auto& probe = dynamic_cast<CWoxPlankHandlerPlank&>(*trial);
        const Vector3D target = HotspotOnEnd(plank, atBegin, hotspot);
        Vector3D corrected = atBegin ? now.p0 : now.p1;
        // Setting the geometry anew can shift the dragged hotspot in plan. Each pass measures how
        // far it misses the target and moves the end by that much, until both errors are under
        // 0.01 mm. After 100 passes the last position is taken.
        for (int pass = 0; pass < 100; ++pass) {
            Vector3D moved;
            if (!Vector3D{corrected.x, corrected.y, 0.0}.IntersectRayPlane({0.0, 0.0, 1.0}, cut, moved))
                return;
            begin = atBegin ? moved : fixed;
            end = atBegin ? fixed : moved;
            Vector3D axis = end - begin;
            axis.Normalize();
            // With the width direction held, the height must be rebuilt from the current axis to
            // stay square to it. In the other case the height is the cut plane's normal and is
            // already square to the axis.
            up = byWidth ? axis.Cross(width) : height;
            probe.SetGeometry(begin, end, up, stories, false);
            const Vector3D at = HotspotOnEnd(probe, atBegin, hotspot);
            const double ex = target.x - at.x, ey = target.y - at.y;
            if (std::fabs(ex) < 1e-5 && std::fabs(ey) < 1e-5)
                break;
            corrected.x += ex;
            corrected.y += ey;
        }
    } else {
        // The plank was moved: unless it turned, each end keeps its distance from the plane.
        if ((now.zDir - was.zDir).Length() > 1e-4)
            return;
        auto carry = [&](const Vector3D& point, const Vector3D& old, Vector3D& out) {
            PlaneEq parallel = plane;
            // Shifts the plane to run through the old point, then the new plan position is lifted
            // onto it. For the plane z = 0 and an old height of 0.3, d becomes -0.3 and the point
            // lands at 0.3.
            parallel.d -= PlaneDist(plane, old);
            return Vector3D{point.x, point.y, 0.0}.IntersectRayPlane({0.0, 0.0, 1.0}, parallel, out);
        };
        if (!carry(now.p0, was.p0, begin) || !carry(now.p1, was.p1, end))
            return;
    }
    // Writes the geometry only when the result differs from what the host left, so a plank already
    // in place isn't rewritten.
    if ((begin - now.p0).Length() > 1e-4 || (end - now.p1).Length() > 1e-4 || (up - now.zDir).Length() > 1e-4)
        plank.SetGeometry(begin, end, up, stories, false);
    const double length = (end - begin).Length();
    // Moving the begin shifts the origin the machinings count from, so they move by the growth in
    // length. With only the end moved they already lie right.
    if (beginMoved && std::fabs(length - was.length) > 1e-5)
        plank.MoveMachinings(length - was.length, 0.0);
}
