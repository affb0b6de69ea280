/*
 * Keeps a flat board's outline in the board's own plane and in step with the object record and
 * parameter table it is stored in. Opening builds the face from placement, tilt and "iPolygon";
 * Normalize then brings the bounding box to (0, 0) and moves the placement to make up for it, as
 * it does again after end cuts, a retyped table or a copy from another board. Saving runs the
 * other way: BeforeSave flushes the machinings, and DeriveSavedParams writes the outline and the
 * values derived from it. The outline last saved decides whether the table is rewritten, and the
 * remembered inputs of a save without changes let the next one skip the work.
 */
#include "boards/BoardPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "geometry/PolyShape.h"
#include "machining/McList.h"
#include "pieces/ChangeHandler.h"
#include "pieces/OpEnv.h"
#include "pieces/ParamPolygons.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/SnapToStep.h"
#include "shell/host/Stories.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

constexpr double kBoardPi = 3.14159265358979323846;
// cos 1 degree: two directions closer than this lie alike.
constexpr double kBoardCosOneDegree = 0.9998476951563913;

// Handed out as a bare pointer by DisplayOnlyParams and GetIgnoredParams, so the closing nullptr
// is the reader's one end mark. A name added here also has to raise the count in the assertion
// below.
const char* const kBoardDisplayParams[] = {
    "A",          "B",           "iLastModPar",   "iShowIn2D",     "iFill",       "iUseRgb3D", "iRed",
    "iGreen",     "iBlue",       "iUseCutPlane2D", "iUseCutPlaneProj", "iCutPlaneGlobZ", "iProjLevelOff",
    "iShowIDSep", "iShowDiaLine", "iID2Xoff",     "iID2Yoff",      "iXoffID3D",   "iYoffID3D", "iDiaLineTbl",
    nullptr};
static_assert(sizeof kBoardDisplayParams / sizeof kBoardDisplayParams[0] == 21, "20 names and the end mark");

// The vertices before the end marker.
size_t BoardVertexCount(const PolyShape& polygon)
{
    size_t n = 0;
    // The size test comes first, so a polygon without an end marker counts in full and an empty
    // one gives 0.
    while (n < polygon.vertices.size() && (polygon.vertices[n].flags & PV_ENDMARK) == 0)
        ++n;
    return n;
}

}  // namespace

// --- construction

CWoxBoardPanel::CWoxBoardPanel() { KindFlags() = kElemKindBoard; }

CWoxBoardPanel::CWoxBoardPanel(const API_Element& elem, API_ElementMemo* memo, bool snapshot)
    : IWoxPlankHandler(WoxOpensAtOnce{})
{
    // Kind and snapshot settings are in place before Open, which reads the element with them
    // already set.
    KindFlags() = kElemKindBoard;
    if (snapshot) {
        Flags() |= kBoardFlagSnapshot;
        EditData().keepBaselineParams = false;
    }
    Open(&elem, memo);
}

CWoxBoardPanel::~CWoxBoardPanel() = default;

const char* const* CWoxBoardPanel::DisplayOnlyParams() { return kBoardDisplayParams; }

const char* const* CWoxBoardPanel::GetIgnoredParams() { return kBoardDisplayParams; }

void CWoxBoardPanel::PostOpen()
{
    // Cleared before the test for a null guid, so an unsaved board has no saved outline and its
    // first save writes the table.
    savedOutline_.Clear();
    if (Guid() == APINULLGuid)
        return;
    const API_Element& e = Elem();
    if (e.header.typeID != API_ObjectID ||
        !GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(e), WoxSettings().BoardSubtype()))
        ThrowAcadErrorElem(int32_t(0x81060065), Guid(), "CWoxBoardPanel::PostOpen, not a board");
    // The face has to stand before Mirror below can work on it.
    BuildFace(true);
    if (Elem().object.isMirrored)
        Mirror();
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    // The warning needs all of these together: a current environment, a projection board, a
    // running edit of type "ROTZ" and an element the change handler tracks.
    if (env != nullptr && ProjUpdate(nullptr) == 10) {
        const API_ActTranPars* edit = env->GetRoot()->TransformParams();
        if (edit != nullptr && uint32_t(edit->typeID) == WoxFourCC("ROTZ") &&
            WoxSettings().ChangeHandler().FindElem(Elem()) != nullptr)
            env->GetRoot()->WarnRotatingProjection();
    }
}

// --- small readers

double CWoxBoardPanel::NumParam(const char* name, double fallback)
{
    double v = fallback;
    return GetParams().GetNum(name, v) ? v : fallback;
}

// Written only when the value moves by 1e-5 or more.
void CWoxBoardPanel::SetNumIfMoved(const char* name, double value)
{
    // When GetNum fails nothing is written either, so a parameter the part does not carry is
    // passed over without an error.
    vx::CParamHandler& params = GetParams();
    double current = 0.0;
    if (params.GetNum(name, current) && std::fabs(current - value) >= 1e-5)
        params.SetNum(name, value);
}

double CWoxBoardPanel::StoryLevel()
{
    const int16_t story = Elem().header.floorInd;
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        return GetStoryTypeX(env->Stories(), story).level;
    // Without an environment the story data goes into a local record whose handle has to be freed
    // here, on the normal path and when the lookup throws.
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

// The record keeps the object's sizes as ratios of its part's default sizes.
double CWoxBoardPanel::RecordSize(bool alongA)
{
    // The default sizes are kept per part index and read again when the index changes or is 0. A
    // default of 0 is replaced by 1, so SetRecordSize can divide by it. With a default of 2.0 and
    // a ratio of 1.5 the size is 3.0.
    const int32_t part = Elem().object.libInd;
    if (part == 0 || part != sizeUnitPart_) {
        double size[2] = {0.0, 0.0};
        CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
        if (GSErrCode err = env != nullptr ? env->GetPartDefaultSizes(Elem(), size[0], size[1])
                                           : vx::GetObjectDefaultSizes(Elem(), size[0], size[1]))
            ThrowAcadErrorElem(err, Guid(), "%s", "CWoxBoardPanel: reading the board part's size");
        for (int i = 0; i < 2; ++i)
            sizeUnit_[i] = size[i] != 0.0 ? size[i] : 1.0;
        sizeUnitPart_ = part;
    }
    const API_ObjectType& o = Elem().object;
    return (alongA ? o.xRatio : o.yRatio) * sizeUnit_[alongA ? 0 : 1];
}

void CWoxBoardPanel::SetRecordSize(bool alongA, double size)
{
    // Called for its side effect: it makes sure sizeUnit_ belongs to the current part before the
    // division below. A size of 3.0 over a unit of 2.0 stores the ratio 1.5.
    RecordSize(alongA);
    API_ObjectType& o = Elem().object;
    double& ratio = alongA ? o.xRatio : o.yRatio;
    ratio = size / sizeUnit_[alongA ? 0 : 1];
    MarkField(ratio);
}

void CWoxBoardPanel::MoveObject(const Vector3D& d)
{
    API_ObjectType& o = Elem().object;
    o.pos.x += d.x;
    o.pos.y += d.y;
    // The level counts from the story, and the story does not change here, so a vertical shift is
    // added as it stands.
    o.level += d.z;
    MarkField(o.pos);
    MarkField(o.level);
}

bool CWoxBoardPanel::HasPaneling() { return NumParam("iPanelProfDX") > 0.0005; }

// --- the face

bool CWoxBoardPanel::ReadPolygonParam(PolyShape& polygon)
{
    // Columns are x, y and a contour mark; a missing second column reads as y = 0. Without a table
    // the result is that of finishing an empty polygon.
    polygon.Clear();
    vx::CParamNumArray table;
    if (!GetParams().GetArray("iPolygon", table))
        return polygon.Finish();
    const int32_t columns = table.ColCount();
    bool open = false;
    for (int32_t r = 0; r < table.RowCount(); ++r) {
        const double x = table.GetCell(r, 0), y = columns > 1 ? table.GetCell(r, 1) : 0.0;
        // One bad coordinate rejects the whole table: the rows already taken are dropped, and the
        // status tells BuildFace what to report.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) {
            polygon.Clear();
            polygon.status = PolyStatus::NoVertices;
            return false;
        }
        polygon.AddVertex(x, y);
        open = true;
        // A negative mark ends the contour at this row, and the next row starts another, such as a
        // hole. Rows (0,0), (4,0), (4,2), (0,2) with the mark on the last give one closed
        // rectangle.
        if (columns > 2 && table.GetCell(r, 2) < 0.0) {
            polygon.CloseContour();
            open = false;
        }
    }
    // A table whose last row carries no mark still ends in a closed contour.
    if (open)
        polygon.CloseContour();
    return polygon.Finish();
}

void CWoxBoardPanel::BuildFace(bool keepSaved)
{
    face_.Clear();
    const API_ObjectType& o = Elem().object;
    const Vector3D origin(o.pos.x, o.pos.y, StoryLevel() + o.level);
    const double a = o.angle;
    const Vector3D X(std::cos(a), std::sin(a), 0.0);
    // Starts from the horizontal direction square to X and turns it about X by the tilt less a
    // quarter turn. With angle 0 and tilt pi/2 the turn is 0, so N is (0, 1, 0) and Y comes out as
    // (0, 0, 1), an upright board; with tilt 0 N is vertical and the board lies flat.
    const Vector3D N = TurnedAbout({-std::sin(a), std::cos(a), 0.0}, X, NumParam("iTiltAngle") - kBoardPi / 2.0);
    Vector3D Y = X.Cross(N);
    Y.Normalize();
    PolyShape outline;
    if (!ReadPolygonParam(outline) || !outline.HasSize())
        ThrowAcadErrorElem(int32_t(0x81060001), Guid(), "polygon err code=%d/%d", int(outline.status),
                           int(outline.hostError));
    face_.InitWithPoly(MakePlane(origin, N), X, Y, origin, outline);
    // Kept as read, before Normalize shifts the face. A table whose corner is off (0, 0) therefore
    // differs from the face afterwards and is rewritten at the next save.
    if (keepSaved)
        savedOutline_ = outline;
    // The table's points stand from the placement as the host has it; normalising moves the
    // placement by the outline's corner, which a reading of the table afterwards takes off.
    tableShift_ = {outline.Box().xMin, outline.Box().yMin};
    // The same limit as in Normalize: when both offsets are within it the placement stays put, so
    // there is nothing to take off later.
    if (std::fabs(tableShift_.x) <= 1e-5 && std::fabs(tableShift_.y) <= 1e-5)
        tableShift_ = {0.0, 0.0};
    Normalize();
}

void CWoxBoardPanel::Normalize()
{
    // 1.
    const bool projection = ProjUpdate(nullptr) == 10;
    WoxBoardCamera camera;
    if (projection)
        camera = GetProjCamera();
    const Vector3D X = face_.XDir(), Y = face_.YDir();
    // 2.
    double bx = 0.0, by = 0.0;
    bool moved = false;
    // An outline without size has no usable box; both offsets then stay 0 and nothing is moved.
    if (face_.HasSize()) {
        bx = face_.Box().xMin;
        by = face_.Box().yMin;
    }
    // Passing the limit in one direction shifts both. A box starting at (0.2, 0) gives bx = 0.2:
    // the outline goes by -0.2 in its own coordinates and the object by 0.2 along X, so the board
    // stays where it was in space.
    if (std::fabs(bx) > 1e-5 || std::fabs(by) > 1e-5) {
        face_.Move(-bx, -by);
        face_.Finish();
        if (!projection) {
            MoveObject(X * bx + Y * by);
        } else {
            API_ObjectType& o = Elem().object;
            // A projection board is placed in its drawing, so the shift is measured along the
            // camera's u and v and the level stays untouched.
            o.pos.x += bx * X.Dot(camera.u);
            o.pos.y += by * Y.Dot(camera.v);
            MarkField(o.pos);
        }
        // Machinings use the outline's coordinates, so they take the same local shift to stay at
        // their places on the board.
        GetMcList().MoveAll(-bx, -by);
        moved = true;
    }
    // 3.
    const API_ObjectType& o = Elem().object;
    // Read again from the record, because the step before may have moved the placement; the normal
    // and both axes are kept.
    const Vector3D origin(o.pos.x, o.pos.y, StoryLevel() + o.level);
    const Vector3D N = PlaneNormal(face_.plane);
    face_.SetAxes(MakePlane(origin, N), X, Y, origin);
    // 4.
    if (!moved) {
        PolyShape stored;
        // The result of GetMcList is dropped, it is called for its effect alone. That happens for
        // model boards whose table still gives another area than the face, as after a cut that
        // left the corner at (0, 0).
        if (HasParams() && ReadPolygonParam(stored) && !stored.IsSameArea(face_) && !projection)
            GetMcList();
        return;
    }
    // 5.
    SetNumIfMoved("iPanelX", NumParam("iPanelX") - bx);
    // The paneling origin is given in outline coordinates too and follows the shift: with by = 0.2
    // a value of 0.5 becomes 0.3.
    SetNumIfMoved("iPanelY", NumParam("iPanelY") - by);
}

void CWoxBoardPanel::SetPolygon(const PolyShape& polygon)
{
    // Assigns the polygon part of the face alone; its plane, axes and origin stay until Normalize
    // sets them from the record.
    static_cast<PolyShape&>(face_) = polygon;
    face_.Finish();
    Normalize();
}

void CWoxBoardPanel::CutOutlineAt(double x, bool atBegin)
{
    const Box2DData box = face_.Box();
    Line2D line;
    // The line runs downwards at the left end and upwards at the right end, so the board lies on
    // its left both times. It reaches 1.0 past the box at top and bottom to cross the whole
    // outline.
    if (atBegin)
        line.SetXY(x, box.yMax + 1.0, x, box.yMin - 1.0);
    else
        line.SetXY(x, box.yMin - 1.0, x, box.yMax + 1.0);
    // Worked on a copy, so a cut that fails leaves the face as it was.
    PolyShape cut(face_);
    if (cut.CutOrExtendToLine(line, nullptr)) {
        static_cast<PolyShape&>(face_) = cut;
        Normalize();
    }
}

void CWoxBoardPanel::MoveBegEnd(CWoxPlankBody&, double begDelta, double endDelta)
{
    if (begDelta != 0.0)
        CutOutlineAt(face_.Box().xMin - begDelta, true);
    // The box is asked again because the first cut normalised the outline. A board from 0 to 3
    // with begDelta 0.5 is extended to -0.5 and then runs from 0 to 3.5; an endDelta of 0.2
    // therefore works at 3.7.
    if (endDelta != 0.0)
        CutOutlineAt(face_.Box().xMax + endDelta, false);
}

void CWoxBoardPanel::ReloadFromParams()
{
    vx::CParamHandler& params = GetParams();
    char last[64] = {0};
    params.GetStr("iLastModPar", last, int32_t(sizeof last));
    // The comparison ignores case. A table edit replaces the outline, while an edit of some other
    // parameter leads to the end offsets below.
    if (strcasecmp(last, "iPolygon") == 0) {
        // A table with an edge offset asked for gives the outline with that edge moved;
        // any other valid table is the outline as typed.
        vx::CParamNumArray table;
        PolyShape typed;
        bool taken = params.GetArray("iPolygon", table) && WXMISC_ParamTableToPoly(table, typed) && typed.HasSize();
        if (!taken)
            taken = ReadPolygonParam(typed) && typed.HasSize();
        // When neither reading gives a polygon with size, the face stays as it was.
        if (taken) {
            // The typed points still count from the placement before normalising, while the record
            // has been moved since. With a table corner at x = 0.2 a typed x of 0.2 becomes 0,
            // which matches the face.
            typed.Move(-tableShift_.x, -tableShift_.y);
            typed.Finish();
            static_cast<PolyShape&>(face_) = typed;
        }
    } else {
        // Both offsets are read before the first cut. A positive one lengthens the board, and the
        // box is asked afresh for the second cut, since the first may have shifted the outline.
        const double minOff = NumParam("iXMinOff"), maxOff = NumParam("iXMaxOff");
        if (std::fabs(minOff) > 0.0001) {
            CutOutlineAt(face_.Box().xMin - minOff, true);
            // Set back to 0 once applied, or the next reload would move the end again.
            params.SetNum("iXMinOff", 0.0);
        }
        if (std::fabs(maxOff) > 0.0001) {
            CutOutlineAt(face_.Box().xMax + maxOff, false);
            params.SetNum("iXMaxOff", 0.0);
        }
    }
    Normalize();
}

bool CWoxBoardPanel::TransformPolygon(const PlanePolygon& target, PolyShape& out) const
{
    return MapPolygonToPlane(target, face_, out, true, true, nullptr, false);
}

bool MapPolygonToBoard(const CWoxBoardPanel& board, const PlanePolygon& source, PolyShape& out)
{
    return MapPolygonToPlane(board.Face(), source, out, false, true, nullptr, false);
}

// --- what a piece answers

void CWoxBoardPanel::GetBottomLine3D(CWoxBottomLine3D& line, int32_t)
{
    CWoxBoardPanel* master = ProjUpdate(nullptr) == 10 ? GetMasterBoard() : nullptr;
    // A board that is its own master is treated as having none.
    if (master == this)
        master = nullptr;
    // Position, angle, story and mirroring come from the master when there is one; thickness, tilt
    // and outline size come from this board.
    CWoxBoardPanel& placed = master != nullptr ? *master : *this;
    const API_ObjectType& o = placed.Elem().object;
    const double z = placed.StoryLevel() + o.level;
    const double thickness = NumParam("iThickness");
    // An upright board (tilt pi/2) gives rotation 0. Mirroring turns the sense of the rotation
    // round.
    double rotation = kBoardPi / 2.0 - NumParam("iTiltAngle");
    if (o.isMirrored)
        rotation = -rotation;
    double length = 0.0, height = 0.0;
    if (face_.HasSize()) {
        length = face_.Box().xMax - face_.Box().xMin;
        height = face_.Box().yMax - face_.Box().yMin;
    }
    CWoxBottomLine3D::Build(line, o.pos.x, o.pos.y, z, length, 0.0, 0.0, o.angle, 0.0, rotation, thickness, height);
    // Both ends move by half the thickness along the line's own y direction. This has to follow
    // Build, which sets that direction.
    line.p0 = line.p0 + line.yDir * (thickness / 2.0);
    line.p1 = line.p1 + line.yDir * (thickness / 2.0);
}

bool CWoxBoardPanel::GetNumProp(int32_t kind, double& value)
{
    switch (kind) {
    case 1: value = ProjUpdate(nullptr) == 10 ? 1.0 : 0.0; return true;
    case 3: value = 1.0; return true;
    default: value = 0.0; return false;
    }
}

bool CWoxBoardPanel::GetTextProp(int32_t kind, char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return false;
    // Emptied before the kind is tested, so a refused request still leaves a terminated string.
    buffer[0] = 0;
    if (kind != 1)
        return false;
    GetParams().GetStr("iMatId", buffer, size);
    return true;
}

void CWoxBoardPanel::GetMcTbl(CWoxMcList& list) { list.LoadFromParams(this, 0.0); }

void CWoxBoardPanel::PutMcTbl(CWoxMcList& list) { list.SaveToParams(this, 0.0); }

bool CWoxBoardPanel::GetRefPoint(Vector3D& point)
{
    const API_ObjectType& o = Elem().object;
    point = Vector3D(o.pos.x, o.pos.y, StoryLevel() + o.level);
    return true;
}

namespace {

int CompareWithin(double a, double b, double tol) { return a < b - tol ? -1 : a > b + tol ? 1 : 0; }

// The start of a closed sequence: the vertex with the smallest x, then y (within 0.0001).
size_t ContourStart(const PolyVertex* v, size_t n)
{
    size_t s = 0;
    for (size_t i = 1; i < n; ++i)
        if (v[i].x < v[s].x - 0.0001 || (!(v[i].x >= v[s].x + 0.0001) && v[i].y < v[s].y - 0.0001))
            s = i;
    return s;
}

int CompareContourFrom(const PolyVertex* a, const PolyVertex* b, size_t n)
{
    // Both contours are walked from their own start vertex, so the same contour listed from
    // another vertex compares equal. For (0,0), (4,0), (4,2) against (4,0), (4,2), (0,0) the
    // starts are 0 and 2, and the vertices then pair up. The direction of travel has to agree.
    // Fewer than two vertices count as equal.
    if (n < 2)
        return 0;
    const size_t sa = ContourStart(a, n), sb = ContourStart(b, n);
    for (size_t k = 0; k < n; ++k) {
        const PolyVertex& p = a[(sa + k) % n];
        const PolyVertex& q = b[(sb + k) % n];
        if (int c = CompareWithin(p.x, q.x, 0.0001))
            return c;
        if (int c = CompareWithin(p.y, q.y, 0.0001))
            return c;
    }
    return 0;
}

}  // namespace

int32_t CWoxBoardPanel::ComparePiece(IWoxPlankHandler& otherPiece, bool)
{
    auto* other = dynamic_cast<CWoxBoardPanel*>(&otherPiece);
    // A piece of another class has nothing to compare with; the addresses give an order that is
    // never 0 for two different objects.
    if (other == nullptr) {
        const void* a = this;
        const void* b = &otherPiece;
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Both machining lists go into the parameters first, since the comparison ends on "iMc" and
    // "iMcStr" as stored there.
    FlushMcList();
    other->FlushMcList();
    for (const char* name : {"iThickness", "iWidth", "iHeight"})
        if (int c = CompareWithin(NumParam(name), other->NumParam(name), 1e-5))
            return c;
    char ma[256] = {0}, mb[256] = {0};
    GetParams().GetStr("iMatId", ma, int32_t(sizeof ma));
    other->GetParams().GetStr("iMatId", mb, int32_t(sizeof mb));
    if (int c = std::strcmp(ma, mb))
        return c < 0 ? -1 : 1;
    // From here the outlines are compared: vertex count, then contour ends and arcs index by
    // index, and the coordinates of a contour once its last vertex is reached.
    const size_t na = BoardVertexCount(face_), nb = BoardVertexCount(other->face_);
    if (na != nb)
        return int32_t(na) - int32_t(nb);
    size_t first = 0;
    for (size_t i = 0; i < na; ++i) {
        const PolyVertex& p = face_.vertices[i];
        const PolyVertex& q = other->face_.vertices[i];
        const int endA = (p.flags & PV_CONTOUREND) != 0, endB = (q.flags & PV_CONTOUREND) != 0;
        if (endA != endB)
            return endA - endB;
        const int arcA = (p.flags & PV_ARC) != 0, arcB = (q.flags & PV_ARC) != 0;
        if (arcA != arcB)
            return arcA - arcB;
        // The last vertex closes a contour even without an end flag, so its coordinates are not
        // left out.
        if (endA || i + 1 == na) {
            if (int c = CompareContourFrom(&face_.vertices[first], &other->face_.vertices[first], i + 1 - first))
                return c;
            first = i + 1;
        }
    }
    if (int32_t c = CompareArrayParam("iMc", GetParams(), other->GetParams(), false))
        return c;
    return CompareArrayParam("iMcStr", GetParams(), other->GetParams(), false);
}

// --- saving

namespace {

// Segment pieces of a clip into a vector.
void CollectBoardPiece(void* user, const Segment2D& piece) { static_cast<std::vector<Segment2D>*>(user)->push_back(piece); }

}  // namespace

namespace {

// The same vertices, count, box and built state: every answer of the outline BeforeSave asks.
bool BoardSaveSameOutline(const PolyShape& a, const PolyShape& b)
{
    return a.IsBuilt() == b.IsBuilt() && a.desc.nVertices == b.desc.nVertices &&
           std::memcmp(&a.desc.box, &b.desc.box, sizeof a.desc.box) == 0 && a.HasSameVertices(b);
}

// Compares the bits, not the values: 0.0 and -0.0 count as different, while a NaN equals an
// identical NaN. Nothing within a tolerance passes as unchanged.
bool BoardSaveSameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool CWoxBoardPanel::SaveInputs::Same(vx::CParamHandler& now, const API_Element& record, const PolyShape& nowFace,
                                      const PolyShape& nowSaved) const
{
    // The cheap tests come first, so the two outlines are compared just when handler, stamp, part
    // and ratios agree.
    return params == &now && stamp == now.ChangeStamp() && part == record.object.libInd &&
           BoardSaveSameDouble(xRatio, record.object.xRatio) && BoardSaveSameDouble(yRatio, record.object.yRatio) &&
           BoardSaveSameOutline(face, nowFace) && BoardSaveSameOutline(saved, nowSaved);
}

bool CWoxBoardPanel::BeforeSave(bool, bool)
{
    if (!HasParams())
        return true;
    // 2.
    FlushMcList();
    Flags() |= kElemFlagBringForward;
    // A save that changed nothing is remembered with all it read: saved again with the same
    // inputs (every save pass of a commit, the checks for changes) it is not worked through.
    vx::CParamHandler& params = GetParams();
    SaveInputs* kept = saveInputs_.get();
    if (kept != nullptr && kept->params != nullptr && kept->Same(params, Elem(), face_, savedOutline_)) {
        // The skipped work would have set this mark in its last step, so it is set here from the
        // remembered value.
        if (kept->sawLines != 0)
            Flags() |= kBoardFlagPostSave;
        return true;
    }
    // Taken after the machinings are flushed and before the work, so a difference afterwards means
    // the derivation itself wrote something.
    const uint64_t stamp = params.ChangeStamp();
    const API_ObjectType& o = Elem().object;
    const int32_t part = o.libInd;
    const double xRatio = o.xRatio, yRatio = o.yRatio;
    // The old inputs are made invalid before the work starts; if it throws, no later save can
    // match them.
    if (kept != nullptr)
        kept->params = nullptr;
    const bool settled = DeriveSavedParams();
    // A save that changed something is not remembered. Typically the first save after an edit
    // writes, the second finds nothing to do and is kept, and the third is skipped, so
    // DerivedSaveCount goes 1, 2, 2. Part index 0 is not remembered either.
    if (!settled || part == 0 || params.ChangeStamp() != stamp || part != o.libInd || !BoardSaveSameDouble(xRatio, o.xRatio) ||
        !BoardSaveSameDouble(yRatio, o.yRatio))
        return true;
    if (kept == nullptr) {
        saveInputs_.reset(new SaveInputs);
        kept = saveInputs_.get();
    }
    kept->stamp = stamp;
    kept->part = part;
    kept->xRatio = xRatio;
    kept->yRatio = yRatio;
    kept->face = face_;
    kept->saved = savedOutline_;
    kept->sawLines = int32_t(NumParam("iSawLines"));
    // Last: reading the parameters may hand nothing out, but the stamp is asked once more.
    if (params.ChangeStamp() == stamp)
        kept->params = &params;
    return true;
}

bool CWoxBoardPanel::DeriveSavedParams()
{
    ++derivedSaves_;
    // Turns false when the saw lines are left alone on grounds that BeforeSave does not keep among
    // its inputs.
    bool settled = true;
    const int32_t p = ProjUpdate(nullptr);
    vx::CParamHandler& params = GetParams();
    // 3.
    bool outlineChanged = false;
    // The same vertices are the same area without the polygon engine's two differences (a
    // board saved again for its machinings alone keeps its outline).
    if (face_.HasSize() && (!savedOutline_.HasSize() ||
                            (!savedOutline_.HasSameVertices(face_) && !savedOutline_.IsSameArea(face_)))) {
        // Comes before the saw lines step, because ComputeSawLines works on the rows of this
        // table.
        WXMISC_PolyToParamTable(face_, params, "iPolygon", false);
        savedOutline_ = face_;
        outlineChanged = true;
    }
    // 4.
    const Box2DData box = face_.HasSize() ? face_.Box() : Box2DData{0, 0, 0, 0};
    const double W = box.xMax - box.xMin;
    double H = box.yMax - box.yMin;
    if (p == 0) {
        // The depth the board takes in plan; a board turned over (tilt beyond pi/2) takes
        // as much as before, not a negative depth.
        const double tilt = NumParam("iTiltAngle");
        // An outline height of 2 with thickness 0.1 gives 2 at tilt 0 and 0.1 at tilt pi/2.
        // Projection boards keep the plain outline height.
        H = std::fabs(std::cos(tilt)) * H + std::fabs(std::sin(tilt)) * NumParam("iThickness");
    }
    // Compared as a size, not as a ratio, so the tolerance means the same for parts of different
    // default size.
    if (std::fabs(W - RecordSize(true)) > 0.0001)
        SetRecordSize(true, W);
    if (std::fabs(H - RecordSize(false)) > 0.0001)
        SetRecordSize(false, H);
    params.SetNumIfChanged("A", W);
    params.SetNumIfChanged("B", H);
    // 5.
    if (face_.HasSize()) {
        double area = 0.0, second = 0.0;
        if (face_.GetArea(area, second))
            params.SetNumIfChanged("iArea", std::fabs(area));
    }
    // 6. The paneling area snapped to whole panels.
    const double D = NumParam("iPanelProfDX");
    if (D > 0.0001 && face_.HasSize()) {
        const double r = NumParam("iPanelRot");
        const double px = NumParam("iPanelX"), py = NumParam("iPanelY");
        // Direction of the panels' length. The loop below measures the outline along it and square
        // to it, both from the paneling origin.
        const double dx = std::cos(r), dy = std::sin(r);
        double c0 = 1e100, c1 = -1e100, s0 = 1e100, s1 = -1e100;
        for (const PolyVertex& v : face_.vertices) {
            if ((v.flags & PV_ENDMARK) != 0)
                break;
            // Negative on the left of the line.
            const double across = (v.x - px) * dy - (v.y - py) * dx;
            const double along = (v.x - px) * dx + (v.y - py) * dy;
            c0 = std::min(c0, across);
            c1 = std::max(c1, across);
            s0 = std::min(s0, along);
            s1 = std::max(s1, along);
            // Stops after the first contour, so further contours such as holes have no part in the
            // extents.
            if ((v.flags & PV_CONTOUREND) != 0)
                break;
        }
        // The lower edge goes outwards to a whole panel and the width is rounded up from there.
        // With D = 0.2, rotation 0, origin (0, 0) and a board 1 by 0.5, across runs from -0.5 to
        // 0: c0 becomes -0.6 and the width 0.6, and the corner below comes out at (0, 0.6).
        c0 = SnapToStep(c0, D, -1.0, 0.0001);
        c1 = c0 + SnapToStep(c1 - c0, D, 1.0, 0.0001);
        // L moved by c0 along its right-hand normal (dy, -dx).
        const double sx = px + dy * c0 + dx * s0, sy = py - dx * c0 + dy * s0;
        SetNumIfMoved("iPanelXnorm", sx);
        SetNumIfMoved("iPanelYnorm", sy);
        SetNumIfMoved("iPanelDXnorm", c1 - c0);
        SetNumIfMoved("iPanelDYnorm", s1 - s0);
    }
    // 7. Diagonal lines.
    vx::CParamNumArray dia;
    if (params.GetArray("iDiaLineTbl", dia)) {
        std::vector<Segment2D> pieces;
        // A paneled board, or one without size, gets no diagonal; the empty list leads to the
        // shortened table below.
        if (!HasPaneling() && face_.HasSize()) {
            // Searches for the highest vertex on the left edge and the lowest on the right edge.
            // The line between them is clipped to the face, so a hole or notch can split it into
            // several pieces.
            double yL = -1e100, yR = 1e100;
            for (const PolyVertex& v : face_.vertices) {
                if ((v.flags & PV_ENDMARK) != 0)
                    break;
                if (std::fabs(v.x - box.xMin) <= 0.0001)
                    yL = std::max(yL, v.y);
                if (std::fabs(v.x - box.xMax) <= 0.0001)
                    yR = std::min(yR, v.y);
            }
            if (yL > -1e99 && yR < 1e99)
                face_.ClipSegmentPieces({box.xMin, yL}, {box.xMax, yR}, false, true, 0.0001, &pieces,
                                        &CollectBoardPiece);
        }
        if (!pieces.empty()) {
            // A piece takes four rows of the first column, in the order x1, y1, x2, y2; two pieces
            // make 8 rows.
            const int32_t rows = int32_t(pieces.size() * 4);
            if (dia.RowCount() != rows) {
                params.NeedEdit();
                dia.SetRowCount(rows);
            }
            for (size_t i = 0; i < pieces.size(); ++i) {
                const double cells[4] = {pieces[i].x1, pieces[i].y1, pieces[i].x2, pieces[i].y2};
                for (int k = 0; k < 4; ++k)
                    dia.SetCellIfChanged(int32_t(i * 4 + size_t(k)), 0, cells[k]);
            }
        } else if (dia.RowCount() > 1) {
            // Shortened to one row, not emptied; the value in that row is left alone.
            params.NeedEdit();
            dia.SetRowCount(1);
        }
    }
    // 8. Saw lines.
    const int32_t s = int32_t(NumParam("iSawLines"));
    // Needs the lowest bit of "iSawLines" and a model board. Existing lines are kept unless the
    // outline, the switch or the panel direction changed.
    if ((s & 1) != 0 && p == 0) {
        bool recompute = outlineChanged;
        if (!recompute) {
            // The tracker's snapshot of the element, else the parameters as opened.
            vx::CParamHandler* previous = nullptr;
            // Declared outside the branch that fills it, because previous may point to it through
            // the comparisons below.
            vx::CParamHandlerDiscard snapshot;
            const WoxTrackedElem* entry =
                Guid() != APINULLGuid ? WoxSettings().ChangeHandler().FindElem(Elem()) : nullptr;
            if (entry != nullptr && entry->HasParams() &&
                snapshot.OpenMemoCopy(&entry->Memo(), vx::ElemLibPartIndex(entry->elem)))
                previous = &snapshot;
            else if (EditData().KeepsHostParams())
                previous = &EditData().BaselineParams();
            // Lines are worked out again when the switch was off before or the panel direction
            // moved by more than 1e-5. Without an earlier state to compare with they stay as they
            // are.
            double was = 0.0;
            if (previous != nullptr && previous->GetNum("iSawLines", was) && (int32_t(was) & 1) == 0)
                recompute = true;
            if (previous != nullptr && previous->GetNum("iPanelRot", was) &&
                std::fabs(was - NumParam("iPanelRot")) > 1e-5)
                recompute = true;
        }
        if (recompute)
            ComputeSawLines();
        else
            settled = false;
    }
    // 9. The post-save mark: after the write the host's element command runs on the board.
    if (s != 0)
        Flags() |= kBoardFlagPostSave;
    return settled;
}

void CWoxBoardPanel::ComputeSawLines()
{
    vx::CParamNumArray table;
    // Needs at least three rows and the seven columns up to the last one written here; a smaller
    // table is left unchanged.
    if (!GetParams().GetArray("iPolygon", table) || table.RowCount() < 3 || table.ColCount() < 7)
        return;
    const double t = NumParam("iThickness");
    // R is the length of the probes sent out from a corner, and m is how much of a probe has to
    // lie inside the face to count. A thickness of 0.02 gives R = 0.04 and m = 0.001.
    const double R = 2.0 * t, m = std::min(t, 0.001);
    const double r = NumParam("iPanelRot");
    const double rx = std::cos(r), ry = std::sin(r);
    const int32_t rows = table.RowCount();
    std::vector<Point2D> pts(static_cast<size_t>(rows));
    std::vector<bool> ends(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i) {
        pts[size_t(i)] = {table.GetCell(i, 0), table.GetCell(i, 1)};
        ends[size_t(i)] = table.GetCell(i, 2) < 0.0;
    }
    auto insideLength = [&](const Point2D& p, const Point2D& q) {
        double len = 0.0;
        face_.SegmentInsideLength(0.0, p, q, false, nullptr, &len);
        return len;
    };
    int32_t s = 0;
    GetParams().NeedEdit();
    for (int32_t i = 0; i < rows; ++i) {
        const Point2D& P = pts[size_t(i)];
        int32_t prev = i - 1;
        // The first row of a contour takes the contour's last row as its predecessor. With rows 0
        // to 3 as one contour, row 0 gets prev 3 and row 3 gets next 0.
        if (i == s) {
            prev = i;
            while (prev < rows - 1 && !ends[size_t(prev)])
                ++prev;
        }
        const int32_t next = (i == rows - 1 || ends[size_t(i)]) ? s : i + 1;
        // 2.
        double d1x = P.x - pts[size_t(prev)].x, d1y = P.y - pts[size_t(prev)].y;
        const double l1 = std::hypot(d1x, d1y);
        // An edge of 0.001 or less is not scaled to length 1, so its probe shrinks with it instead
        // of taking a direction from a near-zero length.
        if (l1 > 0.001) {
            d1x /= l1;
            d1y /= l1;
        }
        // The probe carries the incoming edge on past the corner. At an outer corner of a
        // rectangle it leaves the face and gives 0.05; at an inward corner it runs on through the
        // board and gives -0.05.
        const double c6 = insideLength(P, {P.x + R * d1x, P.y + R * d1y}) > m ? -0.05 : 0.05;
        // 3.
        double d2x = P.x - pts[size_t(next)].x, d2y = P.y - pts[size_t(next)].y;
        const double l2 = std::hypot(d2x, d2y);
        double c5 = 0.0;
        // In the first contour an edge within one degree of the panel direction, either way round,
        // keeps 0: with rotation 0 a horizontal edge stays 0 and a vertical one gets 0.1. In later
        // contours s is above 0, and the direction is not asked.
        if (l2 > 0.001 && (s != 0 || std::fabs((d2x * rx + d2y * ry) / l2) < kBoardCosOneDegree))
            c5 = 0.1;
        if (l2 > 0.001) {
            d2x /= l2;
            d2y /= l2;
        }
        // 4.
        const double c7 = insideLength(P, {P.x + R * d2x, P.y + R * d2y}) > m ? -0.05 : 0.05;
        table.SetCellIfChanged(i, 4, c5);
        table.SetCellIfChanged(i, 5, c6);
        table.SetCellIfChanged(i, 6, c7);
        // The next contour starts at the following row, which prev and next above rely on.
        if (ends[size_t(i)])
            s = i + 1;
    }
}

void CWoxBoardPanel::AfterSave(int32_t result)
{
    if (result == 2)
        WoxSettings().AttachObserver(Elem().header);
}

CWoxElemBase* CWoxBoardPanel::Duplicate(CWoxElemBase* target, int32_t)
{
    CWoxBoardPanel* copy = nullptr;
    std::unique_ptr<CWoxBoardPanel> made;
    if (target != nullptr) {
        // A given target of another class is refused before anything in it is changed.
        copy = dynamic_cast<CWoxBoardPanel*>(target);
        if (copy == nullptr)
            throw std::runtime_error("CWoxBoardPanel::Duplicate: the target is not a board");
    } else {
        made.reset(new CWoxBoardPanel());
        copy = made.get();
    }
    // A copy of a copy refers to the first source, not to the one in between.
    CWoxElemBase* source = SourceWrapper() != nullptr ? SourceWrapper() : this;
    API_Element record = Elem();
    // Without a guid the copy stands for a new element, not for the one it was taken from.
    record.header.guid = APINULLGuid;
    copy->Open(nullptr, nullptr);
    copy->Elem() = record;
    vx::CParamHandlerDiscard& params = copy->EditData().params;
    if (!params.OpenMemoCopy(&GetMemoRef(), vx::ElemLibPartIndex(record)))
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "%s", params.GetErrContext());
    copy->face_ = face_;
    // An empty saved outline makes the copy's first save write "iPolygon" whenever its face has
    // size.
    copy->savedOutline_.Clear();
    copy->boardingByte_ = boardingByte_;
    copy->SourceWrapper() = source;
    copy->SourceGuid() = source->Guid();
    // Ownership passes to the caller at the very end; until then an exception frees a newly made
    // copy. With a given target there is nothing to release.
    made.release();
    return copy;
}

void CWoxBoardPanel::CopyFromBoard(CWoxBoardPanel& other)
{
    SetElemId(other.GetElemId().c_str());
    vx::CParamHandler& params = GetParams();
    vx::CParamHandler& from = other.GetParams();
    for (const char* name :
         {"iMatId", "iWidth", "iHeight", "iElemLocked", "iSawLines", "iThickness", "iTiltAngle", "iPolygon", "iMc",
          "iMcStr", "iForceShow2D", "iPanelProfDX", "iPanelRot", "iPanelX", "iPanelY", "iPanelXnorm", "iPanelYnorm",
          "iPanelDXnorm", "iPanelDYnorm", "iPanelProf"}) {
        // A parameter missing on one of the two boards is skipped, while a failing copy of a
        // shared one throws and leaves the earlier ones written.
        if (params.LookUpParam(name) == nullptr || from.LookUpParam(name) == nullptr)
            continue;
        if (!params.Copy(name, from))
            ThrowAcadErrorElem(params.GetErrCode() != 0 ? params.GetErrCode() : int32_t(APIERR_BADPARS), Guid(),
                               "CWoxBoardPanel::CopyFromBoard: %s", name);
    }
    // The list held so far belongs to the replaced "iMc" and "iMcStr", so it goes before Normalize
    // asks for the machinings again.
    DiscardMcList();
    // Takes the outline alone; this board keeps its own placement and plane.
    static_cast<PolyShape&>(face_) = other.face_;
    Normalize();
}

void CWoxBoardPanel::CopyDisplayParams(CWoxBoardPanel& other)
{
    vx::CParamHandler& params = GetParams();
    for (const char* name : {"iUseRgb3D", "iRed", "iGreen", "iBlue", "iID2Xoff", "iID2Yoff"})
        if (params.LookUpParam(name) != nullptr && other.GetParams().LookUpParam(name) != nullptr)
            params.Copy(name, other.GetParams());
    API_Element& e = Elem();
    const API_Element& o = other.Elem();
    e.header.floorInd = o.header.floorInd;
    e.header.layer = o.header.layer;
    e.header.groupGuid = o.header.groupGuid;
    // Changed record fields are marked one by one, as in MoveObject and SetRecordSize; a field
    // added above needs its own mark.
    MarkField(e.header.floorInd);
    MarkField(e.header.layer);
    MarkField(e.header.groupGuid);
}
