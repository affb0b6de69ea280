// Boards in element drawings (projection boards and their model boards), mirroring, joining
// two boards' machinings and cutting boards.

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "boards/BoardPanel.h"
#include "geometry/PolyShape.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/ParamHandler.h"

namespace {

// Keeps projection boards, which show a board through a camera, in step with their model boards,
// and mirrors, joins and cuts boards. UpdateFromMaster carries a change either way: MasterToProj
// moves the drawing after the model, while FollowCopiedProjection turns a move in the drawing into
// one of the model and then calls MasterToProj. Both rely on the axes of GetProjCamera.
// MirrorByPlane prepares position and angle for Mirror, which turns the board and rebuilds its
// face. A cut leaves one outline on this board, and TakePieces puts further pieces on duplicates.
constexpr double kBoardProjPi = 3.14159265358979323846;
constexpr double kBoardProjCosOneDegree = 0.9998476951563913;

double NumOf(CWoxBoardPanel& board, const char* name)
{
    double v = 0.0;
    return board.GetParams().GetNum(name, v) ? v : 0.0;
}

bool IsProjection(CWoxBoardPanel& board) { return NumOf(board, "iProjCode") == 10.0; }

}  // namespace

// --- projections

int32_t CWoxBoardPanel::ProjUpdate(WoxProjInfo* info)
{
    if (!HasParams() || NumParam("iProjCode") != 10.0)
        return 0;
    if (info == nullptr)
        return 10;
    *info = WoxProjInfo();
    const WoxBoardCamera camera = GetProjCamera();
    info->xAxis = camera.u;
    info->yAxis = camera.v;
    info->normal = camera.w;
    info->pos = Elem().object.pos;
    CWoxBoardPanel* master = GetMasterBoard();
    if (master != nullptr && master != this) {
        Vector3D ref;
        master->GetRefPoint(ref);
        CWoxBottomLine3D line;
        master->GetBottomLine3D(line, 0);
        // The start of the master's bottom line, seen from its reference point, is expressed in
        // camera axes: 0.2 along u and 0.1 along v give a line from pos to pos + (0.2, 0.1).
        const Vector3D d = line.p0 - ref;
        const Point2D from{info->pos.x, info->pos.y};
        const Point2D to{info->pos.x + d.Dot(camera.u), info->pos.y + d.Dot(camera.v)};
        info->line.Set(from, to);
    }
    return 10;
}

// The angle gives w and a horizontal u, then the roll turns u about w and the tilt turns w about
// the rolled u. In this order each turn is about an axis perpendicular to the one turned, so the
// three stay square to each other. With all angles 0, w is (-1, 0, 0), u is (0, 1, 0) and v is (0,
// 0, 1).
WoxBoardCamera CWoxBoardPanel::GetProjCamera()
{
    const double A = NumParam("iProjCamAngle"), T = NumParam("iProjCamTilt"), R = NumParam("iProjCamRot");
    WoxBoardCamera c;
    c.w = Vector3D(-std::cos(A), -std::sin(A), 0.0);
    c.u = Vector3D(-std::sin(A), std::cos(A), 0.0);
    c.u = TurnedAbout(c.u, c.w, R);
    c.w = TurnedAbout(c.w, c.u, -T);
    c.v = c.u.Cross(c.w);
    return c;
}

// A board that is no projection is its own master. For a projection the result is null when there
// is no current environment, the reference 2000 is missing or empty, or it leads to no board, so
// callers must check it.
CWoxBoardPanel* CWoxBoardPanel::GetMasterBoard()
{
    if (!IsProjection(*this))
        return this;
    if (WoxSettings().GetCurOpEnv() == nullptr)
        return nullptr;
    const CWoxElemRef* ref = GetElemRefs().FindByKind(2000);
    if (ref == nullptr || ref->guid == APINULLGuid)
        return nullptr;
    CWoxElemBase* found = WoxSettings().FindElemHandler(ref->guid, kElemKindBoard);
    return found != nullptr ? dynamic_cast<CWoxBoardPanel*>(found) : nullptr;
}

// Sets this board's level so that it lies at the master's height although their stories differ.
// With the master's story at 3.0, its level 0.5 and this story at 0.0, the offset is 3.0 and the
// level becomes 3.5.
void CWoxBoardPanel::GetProjLevelOff(CWoxBoardPanel& master)
{
    const double d = master.StoryLevel() - StoryLevel();
    API_ObjectType& o = Elem().object;
    const double masterLevel = master.Elem().object.level;
    if (std::fabs(d + masterLevel - o.level) > 0.0001) {
        o.level = d + masterLevel;
        MarkField(o.level);
    }
    SetNumIfMoved("iProjLevelOff", d);
}

void CWoxBoardPanel::AlignLevelToMaster(CWoxElemBase* master)
{
    if (auto* board = dynamic_cast<CWoxBoardPanel*>(master))
        GetProjLevelOff(*board);
}

int32_t CWoxBoardPanel::GetProjInfo(WoxProjInfo* info) { return ProjUpdate(info); }

bool CWoxBoardPanel::ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story)
{
    if (record.type != 10)
        return false;
    API_Element& e = Elem();
    e.header.floorInd = story;
    MarkField(e.header.floorInd);
    vx::CParamHandler& params = GetParams();
    params.SetNum("iShowIn2D", 1.0);
    params.SetNum("iUseCutPlane2D", 0.0);
    params.SetNum("iUseCutPlaneProj", 0.0);
    params.SetNum("iProjCode", 10.0);
    double rotation = 0.0, tilt = 0.0, roll = 0.0;
    GetProjAngles(record, rotation, tilt, roll);
    params.SetNum("iProjCamAngle", rotation);
    params.SetNum("iProjCamTilt", tilt);
    params.SetNum("iProjCamRot", roll);
    if (auto* board = dynamic_cast<CWoxBoardPanel*>(master))
        GetProjLevelOff(*board);
    e.header.groupGuid = APINULLGuid;
    MarkField(e.header.groupGuid);
    if (face_.HasSize()) {
        const double h = face_.Box().yMax - face_.Box().yMin;
        // The offset starts from 0 at a height of 0.4: a face 1.0 high gives -(0.5 - 0.2) = -0.3.
        if (h > 0.4)
            params.SetNum("iID2Yoff", -(h * 0.5 - 0.2));
    }
    return true;
}

void CWoxBoardPanel::GetProjFace(PlanePolygon& out)
{
    if (!IsProjection(*this)) {
        out = face_;
        return;
    }
    const WoxBoardCamera c = GetProjCamera();
    CWoxBoardPanel* master = GetMasterBoard();
    const Vector3D origin = master != nullptr ? master->face_.Origin() : face_.Origin();
    out.Clear();
    out.InitRect(MakePlane(origin, c.w), c.u, c.v, origin, 1.0, 1.0);
}

// The roles depend on kind: with 2000 this board is the model and master the projection to follow;
// with 1000 or 1002 this board is the projection and master the model. Movement is measured
// against the old boards, so without oldMaster only data is copied.
void CWoxBoardPanel::UpdateFromMaster(int32_t kind, CWoxBoardPanel& master, CWoxBoardPanel* oldMaster,
                                      CWoxBoardPanel* oldThis)
{
    // 1.
    const int32_t c = int32_t(NumParam("iProjCode"));
    ReleaseMcList();
    master.ReleaseMcList();
    // 2.
    if (oldMaster != nullptr && kind == 2000) {
        // The projection already stands where it was moved to, so the flag keeps MasterToProj from
        // adding the model's movement to its position.
        master.Flags() |= kBoardFlagFollowNoShift;
        FollowCopiedProjection(*this, master, oldMaster, oldThis);
    }
    // 3.
    const bool toProjection = kind == 1000 || kind == 1002;
    bool followed = false;
    if (oldMaster != nullptr && toProjection) {
        MasterToProj(c, *this, master, oldMaster, oldThis);
        followed = true;
    }
    // 4.
    if (toProjection && c != 0 && !followed)
        for (const char* name : {"iTiltAngle", "iPolygon"})
            GetParams().Copy(name, master.GetParams());
    // 5.
    CopyFromBoard(master);
}

void CWoxBoardPanel::MasterToProj(int32_t code, CWoxBoardPanel& proj, CWoxBoardPanel& master,
                                  CWoxBoardPanel* oldMaster, CWoxBoardPanel* oldProj)
{
    // 1.
    if (code != 10)
        return;
    // 2.
    API_ObjectType& p = proj.Elem().object;
    // After a mirroring by the host the projection goes back to its earlier position and the mark
    // is used up. Without the old boards the whole update is left out and the mark stays.
    if ((proj.Flags() & kBoardFlagHostMirrored) != 0) {
        if (oldMaster == nullptr || oldProj == nullptr) {
            LogPrintf("MasterToProj: no previous projection - please update element manually\n");
            return;
        }
        p.pos = oldProj->Elem().object.pos;
        proj.MarkField(p.pos);
        proj.Flags() &= ~kBoardFlagHostMirrored;
    }
    // 3.
    master.Normalize();
    // 4.
    if (oldMaster != nullptr) {
        oldMaster->Normalize();
        if ((proj.Flags() & kBoardFlagFollowNoShift) == 0 && IsProjection(proj)) {
            const WoxBoardCamera c = proj.GetProjCamera();
            // Only movement across the view counts: with all camera angles 0, a master moved by
            // (0.3, 0.5, 0.2) shifts the projection by 0.5 in x and 0.2 in y, and the 0.3 along w
            // is dropped.
            const Vector3D m = master.face_.Origin() - oldMaster->face_.Origin();
            p.pos.x += m.Dot(c.u);
            p.pos.y += m.Dot(c.v);
            proj.MarkField(p.pos);
        }
    }
    // 5.
    proj.GetProjLevelOff(master);
    // 6.
    p.isMirrored = false;
    p.angle = master.Elem().object.angle;
    proj.MarkField(p.isMirrored);
    proj.MarkField(p.angle);
    proj.face_ = master.face_;
}

// Turns the projection's move in the drawing into a move of the model, then aligns the projection
// with the model again. Returns false, with both boards unchanged, when proj is no projection.
bool CWoxBoardPanel::FollowCopiedProjection(CWoxBoardPanel& model, CWoxBoardPanel& proj, CWoxBoardPanel* oldProj,
                                      CWoxBoardPanel* oldModel)
{
    // 1.
    std::unique_ptr<CWoxElemBase> before(model.Duplicate(nullptr, 0));
    // The copy must precede the changes to the model, as it serves MasterToProj as the old master.
    // It is passed on only when the level changed by more than 0.0001; otherwise null is passed
    // and no shift is added.
    auto* earlier = dynamic_cast<CWoxBoardPanel*>(before.get());
    if (!IsProjection(proj))
        return false;
    // 2.
    const WoxBoardCamera c = proj.GetProjCamera();
    proj.Normalize();
    if (oldProj != nullptr)
        oldProj->Normalize();
    model.ReleaseMcList();
    model.CopyFromBoard(proj);
    // 3.
    double dz = 0.0;
    if (oldProj != nullptr) {
        const API_ObjectType& now = proj.Elem().object;
        const API_ObjectType& was = oldProj->Elem().object;
        const double dx = now.pos.x - was.pos.x, dy = now.pos.y - was.pos.y;
        Vector3D move;
        // The reverse of the shift in MasterToProj: with all camera angles 0, a drawing move of
        // 0.5 and 0.2 becomes (0, 0.5, 0.2) in space.
        if (std::hypot(dx, dy) > 1e-5)
            move = c.u * dx + c.v * dy;
        dz = now.level - was.level;
        API_ObjectType& o = model.Elem().object;
        o.pos.x += move.x;
        o.pos.y += move.y;
        o.level += move.z + dz;
        model.MarkField(o.pos);
        model.MarkField(o.level);
    }
    model.PostClean();
    model.ReleaseMcList();
    // 4.
    MasterToProj(10, proj, model, std::fabs(dz) > 0.0001 ? earlier : nullptr, oldModel);
    proj.CopyFromBoard(model);
    return true;
}

// --- mirroring

void CWoxBoardPanel::Mirror()
{
    // 1. A projection board stays as the host holds it, also when opened outside a command;
    // inside the host's mirror edit it is marked, and its model board follows the mirror.
    if (IsProjection(*this)) {
        CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
        const API_ActTranPars* edit = env != nullptr ? env->GetRoot()->TransformParams() : nullptr;
        // MasterToProj acts on this mark by restoring the old position, then clears it.
        if (edit != nullptr && uint32_t(edit->typeID) == WoxFourCC("MIRR"))
            Flags() |= kBoardFlagHostMirrored;
        return;
    }
    // 2.
    API_ObjectType& o = Elem().object;
    // The mirroring is carried by the angle, tilt and face set below, so the object's own flag
    // must not add another.
    if (o.isMirrored) {
        o.isMirrored = false;
        MarkField(o.isMirrored);
    }
    // 3.
    const CWoxPlankBody body(this);
    GetMcList().MirrorAcross(body);
    // 4. The board turned round its length's end: its x axis reverses and its thickness
    // changes sides, so it moves by its thickness along the side it reached to.
    const double thickness = NumParam("iThickness");
    const Vector3D across = body.bottomLine.yDir;
    double angle = std::fmod(o.angle + kBoardProjPi, 2.0 * kBoardProjPi);
    // fmod keeps the sign, so a negative result is lifted by a full turn: -300 degrees becomes
    // -120, then 240.
    if (angle < 0.0)
        angle += 2.0 * kBoardProjPi;
    o.angle = angle;
    MarkField(o.angle);
    MoveObject(across * thickness);
    GetParams().SetNum("iTiltAngle", kBoardProjPi - NumParam("iTiltAngle"));
    // 5. The outline keeps its table: the reversed x axis already carries every point to
    // its mirror image, the object's mirroring undone.
    // 6.
    FlushMcList();
    // The outline is saved before face_ is cleared, then laid into a plane built from the new
    // position, angle and tilt. At a tilt of 90 degrees N is horizontal and Y is (0, 0, 1).
    const PolyShape outline(face_);
    const Vector3D origin(o.pos.x, o.pos.y, StoryLevel() + o.level);
    const Vector3D X(std::cos(o.angle), std::sin(o.angle), 0.0);
    const Vector3D N =
        TurnedAbout({-std::sin(o.angle), std::cos(o.angle), 0.0}, X, NumParam("iTiltAngle") - kBoardProjPi / 2.0);
    Vector3D Y = X.Cross(N);
    Y.Normalize();
    face_.Clear();
    face_.InitWithPoly(MakePlane(origin, N), X, Y, origin, outline);
    Normalize();
}

bool CWoxBoardPanel::MirrorByPlane(const PlaneEq& plane)
{
    // 1.
    if (std::fabs(plane.c) > 0.001) {
        LogPrintf("CWoxBoardPanel: Can mirror only on vertical plane\n");
        return false;
    }
    // 2.
    API_ObjectType& o = Elem().object;
    Vector3D at(o.pos.x, o.pos.y, 0.0);
    // A second point, one unit along the x axis, is mirrored too and gives the new direction. Half
    // a turn is added to that because Mirror adds another: a board at 0 degrees mirrored across x
    // = 0 points to 180, is stored as 360 and leaves Mirror at 180.
    Vector3D ahead(o.pos.x + std::cos(o.angle), o.pos.y + std::sin(o.angle), 0.0);
    at.MirrorByPlane(plane);
    ahead.MirrorByPlane(plane);
    o.pos.x = at.x;
    o.pos.y = at.y;
    o.level += at.z;
    // 3.
    o.angle = std::atan2(ahead.y - at.y, ahead.x - at.x) + kBoardProjPi;
    MarkField(o.pos);
    MarkField(o.level);
    MarkField(o.angle);
    // 4.
    Mirror();
    return true;
}

// --- joins

bool CWoxBoardPanel::JoinMachinings(CWoxBoardPanel& other)
{
    // 1.
    PolyShape mapped;
    if (!MapPolygonToPlane(face_, other.face_, mapped, false, true, nullptr, false))
        return false;
    PolyShape united(face_);
    // The union works on a copy, so a failure leaves this board's face as it was.
    if (!united.ApplyBoolOp(mapped, &PolyUnion))
        return false;
    // 2.
    static_cast<PolyShape&>(face_) = united;
    Normalize();
    // 3.
    const CWoxPlankBody mine(this), theirs(&other);
    if (mine.bottomLine.xDir.Dot(theirs.bottomLine.xDir) < kBoardProjCosOneDegree ||
        mine.bottomLine.yDir.Dot(theirs.bottomLine.yDir) < kBoardProjCosOneDegree) {
        // The outlines are united by now, so the result is true although the machinings stay on
        // the other board.
        LogPrintf("Boards have different orientation - cannot join machinings\n");
        return true;
    }
    // 4.
    double du = 0.0, dv = 0.0;
    // Where the other face's origin lies on this one is the shift its machinings need: an origin
    // at (1.2, 0) moves them by 1.2 along u.
    face_.ToLocal(other.face_.Origin(), du, dv);
    CWoxMcList& from = other.GetMcList();
    from.MoveAll(du, dv);
    CWoxMcList& to = GetMcList();
    // The stored operation behind a machining comes along, once, under a new id here; its
    // partners point here from then on.
    std::map<int32_t, int32_t> movedOps;
    while (!from.Empty()) {
        McOwned mc = from.Take(0, false);
        const int32_t opId = int32_t(mc->par[15]);
        if (opId != 0) {
            // Machinings can share an operation: if two hold id 7 and its copy got id 12, the
            // second finds 12 here instead of making another copy.
            auto known = movedOps.find(opId);
            if (known == movedOps.end()) {
                size_t index = 0;
                int32_t newId = 0;
                if (other.GetOpContainer().FindById(opId, &index) != nullptr)
                    newId = GetOpContainer().CopyOpAt(other.GetOpContainer(), index, true);
                known = movedOps.emplace(opId, newId).first;
            }
            if (known->second != 0)
                mc->par[15] = known->second;
        }
        to.Add(std::move(mc), 1);
    }
    // 5.
    return true;
}

// --- cuts

bool CWoxBoardPanel::TakePieces(PolyShapePtrList& pieces, std::vector<IWoxPlankHandler*>& newBoards)
{
    if (pieces.Empty())
        return false;
    auto it = pieces.items.begin();
    // This piece is set aside and put on this board last, so the duplicates are taken while the
    // board still has its uncut outline.
    const PolyShape first(**it);
    for (++it; it != pieces.items.end(); ++it) {
        CWoxElemBase* dup = DuplicateInEnv(1);
        auto* board = dup != nullptr ? dynamic_cast<CWoxBoardPanel*>(dup) : nullptr;
        if (board == nullptr)
            continue;
        static_cast<PolyShape&>(board->face_) = **it;
        board->Normalize();
        newBoards.push_back(board);
    }
    static_cast<PolyShape&>(face_) = first;
    Normalize();
    return true;
}

bool CWoxBoardPanel::CutByPlane(const PlaneEq& plane, std::vector<IWoxPlankHandler*>& newBoards)
{
    // 1.
    double uA = 0.0, vA = 0.0, uB = 0.0, vB = 0.0;
    if (!face_.HasSize() || face_.ChordWithPlane(plane, uA, vA, uB, vB) != 2)
        return false;
    // 2. The part the plane's normal points to lies on the line's right side.
    Line2D line;
    if (!line.SetXY(uA, vA, uB, vB))
        return false;
    Vector3D n = PlaneNormal(plane);
    face_.DirToLocal(n);
    // A point one step along the normal from the line's start tells the side; a negative distance
    // means the line runs the wrong way, so its ends are swapped.
    if (line.Project({uA + n.x, vA + n.y}, false, nullptr) < 0.0)
        line.SetXY(uB, vB, uA, vA);
    // 3.
    PolyShape cut(face_);
    PolyShapePtrList pieces;
    // True means the result is the single outline in cut, which this board takes without new
    // boards. Otherwise the parts are in pieces, and fewer than two mean no cut.
    if (cut.CutOrExtendToLine(line, &pieces)) {
        if (!cut.HasSize())
            return false;
        static_cast<PolyShape&>(face_) = cut;
        Normalize();
        return true;
    }
    if (pieces.Size() < 2)
        return false;
    // 4.
    return TakePieces(pieces, newBoards);
}

// Maps the operator's contours onto this face and cuts by the result. A single vertex that cannot
// be mapped cancels the cut before the board changes.
bool CWoxBoardPanel::CutByOperator(int32_t mode, const PlanePolygon& op, std::vector<IWoxPlankHandler*>& newBoards)
{
    PolyShape projected;
    bool open = false;
    for (const PolyVertex& v : op.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        double u = v.x, w = v.y;
        if (!face_.MapFromPlane(op, u, w, true))
            return false;
        projected.AddVertex(u, w);
        open = true;
        if ((v.flags & PV_CONTOUREND) != 0) {
            projected.CloseContour();
            open = false;
        }
    }
    if (open)
        projected.CloseContour();
    if (!projected.Finish() || !projected.HasSize())
        return false;
    return CutByPolygon(mode, projected, newBoards);
}

// Mode picks what remains: below 0 the part inside the polygon, above 0 the part outside, 0 both.
// With a polygon over the right half of a board, -1 keeps the right half, 1 the left, and 0 leaves
// the left here and puts the right on a new board.
bool CWoxBoardPanel::CutByPolygon(int32_t mode, const PolyShape& polygon, std::vector<IWoxPlankHandler*>& newBoards)
{
    if (!face_.HasSize())
        return false;
    PolyShapePtrList pieces;
    uint16_t status = 0;
    if (mode < 0) {
        PolyIntersect(face_, polygon, pieces, status, nullptr, true);
    } else {
        PolyDifference(face_, polygon, pieces, status, nullptr, true);
        if (mode == 0) {
            // Nothing outside means the polygon covers the whole board, so there is nothing to
            // divide.
            if (pieces.Empty())
                return false;
            PolyShapePtrList inside;
            PolyIntersect(face_, polygon, inside, status, nullptr, true);
            for (PolyShape* p : inside.items)
                pieces.Append(p);
            // The shapes are now held by pieces, so inside has to let go of them.
            inside.items.clear();
        }
    }
    // Nothing taken away is no cut.
    if (pieces.Size() == 1) {
        double before = 0.0, after = 0.0, second = 0.0;
        face_.GetArea(before, second);
        pieces.Front()->GetArea(after, second);
        // Equal size alone is not enough; the piece must also cover the same area. A polygon
        // beside the board with mode 1 gives the whole board back and ends here.
        if (std::fabs(std::fabs(before) - std::fabs(after)) < 1e-9 && pieces.Front()->IsSameArea(face_))
            return false;
    }
    return TakePieces(pieces, newBoards);
}
