/*
 * Drills holes into the selected planks, either at a point the user clicks or where the middle
 * planes of two planks cross. LaunchOpDrill gathers the pieces, puts the dialog's record into a
 * DrillContext and runs one of the two modes inside an undoable command. In the click mode
 * PlaceDrill turns the point into drill parameters for one plank; the rubber-line feedback and
 * DrillAtPoint both call it, so that preview and result follow the same rules. The feedback finds
 * its context through gDrillContext, which is set only while the point input runs.
 */
#include "ui/machining/OpDrillDlg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ApiInput.h"
#include "geometry/SectionViewPlane.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpDlgBase.h"

namespace {

constexpr int32_t kDrillResultText = 72;
constexpr int32_t kDrillSidesText = 93;
constexpr int32_t kDrillPromptText = 140;
constexpr int32_t kDrillSides = 6;
constexpr int32_t kDrillCode = 302;
constexpr int32_t kDrillRubberMode = 2;
// The cosine of one degree: two unit vectors whose dot product is larger than this in size are
// less than one degree from parallel.
constexpr double kDrillCosOneDegree = 0.9998476951563913;
constexpr double kDrillFarAway = 1e24;
// Compared with the length of the cross product of two plane normals, which for unit normals is
// the sine of their angle; 0.001 is about 0.06 degrees.
constexpr double kDrillParallelPlanes = 0.001;
constexpr int kDrillTop = 0;
constexpr int kDrillFront = 1;
const char* const kDrillTwoPlanksText = "Please select two planks";

// The table is passed on without a length, so the zero entry has to stay last.
const CWoxHotKeyDef kOpDrillDlgHotKeys[] = {
    {CWoxOpDrillDlg::kDoNew, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The host's feedback call brings only the cursor data, so the context has to reach
// DrillFeedbackCallback this way. DrillInputScope alone sets and clears it.
DrillContext* gDrillContext = nullptr;

// The click mode's point input: the context reachable by the feedback and the command's
// window current while the input runs; both undone on every way out.
class DrillInputScope {
public:
    // Needs an open operation environment, because the window to make current is read from its
    // root.
    explicit DrillInputScope(DrillContext& context)
    {
        // Nothing to undo when there is no environment: the pointer is set last.
        const API_DatabaseInfo& root = WoxSettings().GetOpEnvX()->GetRoot()->SavedDatabase();
        SaveDatabase(saved_, false);
        RestoreDatabase(root);
        gDrillContext = &context;
    }
    ~DrillInputScope()
    {
        RestoreDatabaseAndClear(saved_);
        gDrillContext = nullptr;
    }
    DrillInputScope(const DrillInputScope&) = delete;
    DrillInputScope& operator=(const DrillInputScope&) = delete;

private:
    API_DatabaseInfo saved_{};
};

// The database the command's root environment was opened in, current for the scope.
class CommandDatabaseScope {
public:
    // Saves whatever database is current on entry, so it can be nested: during the feedback
    // PlaceDrill opens this scope while DrillInputScope is still in force.
    CommandDatabaseScope()
    {
        SaveDatabase(saved_, false);
        const API_DatabaseInfo& root = WoxSettings().GetOpEnvX()->GetRoot()->SavedDatabase();
        rootType_ = root.typeID;
        RestoreDatabase(root);
    }
    ~CommandDatabaseScope() { RestoreDatabaseAndClear(saved_); }
    CommandDatabaseScope(const CommandDatabaseScope&) = delete;
    CommandDatabaseScope& operator=(const CommandDatabaseScope&) = delete;
    int32_t RootType() const { return rootType_; }

private:
    API_DatabaseInfo saved_{};
    int32_t rootType_ = 0;
};

// Takes a copy, because Normalize works in place and the caller's vector must keep its length.
Vector3D UnitOf(Vector3D v)
{
    v.Normalize();
    return v;
}

// The hole's centre along one axis of the side: the typed value, the middle for an axis seen
// end-on, else the clicked value within half the diameter of the side. False outside.
bool DrillCoordinate(double typed, double clicked, const Vector3D& axis, const Vector3D& viewNormal, double size,
                     double diameter, double& out)
{
    // Exactly 0 counts as not typed. A typed value is taken as it stands, without a check against
    // the size of the side.
    if (typed != 0.0) {
        out = typed;
        return true;
    }
    // The components of a unit normal add up to at least 1 in size, so 0.5 separates a real
    // viewing direction from a zero vector, which stands for a window without one.
    const bool viewed = std::fabs(viewNormal.x) + std::fabs(viewNormal.y) + std::fabs(viewNormal.z) > 0.5;
    // An axis along the viewing direction shrinks to a point on the screen, so the click says
    // nothing about it. On a side 0.2 long in that direction the centre goes to 0.1.
    if (viewed && std::fabs(viewNormal.Dot(UnitOf(axis))) > kDrillCosOneDegree) {
        out = size / 2.0;
        return true;
    }
    out = clicked;
    // The centre may lie off the side by up to the radius: with size 0.2 and diameter 0.02, clicks
    // from -0.01 to 0.21 are accepted.
    return clicked >= -diameter / 2.0 && clicked <= size + diameter / 2.0;
}

void DrawRubberLine(const Vector3D& from, const Vector3D& to)
{
    API_RubberLineType line;
    std::memset(&line, 0, sizeof line);
    line.c1 = {from.x, from.y, from.z};
    line.c2 = {to.x, to.y, to.z};
    line.drawMode = kDrillRubberMode;
    ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr);
}

}  // namespace

const DrillContext* ActiveDrillContext() { return gDrillContext; }

// --- placing the holes

bool PlaceDrill(const DrillContext& context, const Vector3D& point, const CWoxPlankBody& body, CWoxMcDrill& drill,
                Sector3D* axis, bool* section)
{
    // 1.
    const WoxDrillSettings& r = context.record;
    const int32_t s = r.side;
    // The side is used as an index into body.faces, so a number outside 0 to 5 has to stop here.
    if (s < 0 || s > 5)
        return false;
    const PlanePolygon& face = body.faces[s];
    // 2. to 4.
    Vector3D q = point;
    PlanePolygon view;
    Vector3D viewNormal;
    bool fromSection = false;
    {
        // Makes the command's window current before the view is examined; the end of the block
        // restores the previous one, also on an exception.
        CommandDatabaseScope db;
        const SectionViewPlane sv;
        if (sv.valid) {
            Vector3D origin;
            // The world origin projected onto the view plane serves as the origin of the view's
            // axes, so that ToWorld can turn the two window coordinates of the click into a world
            // point on that plane.
            ProjectPointToPlane(origin, {0.0, 0.0, 0.0}, sv.plane);
            view.InitRect(sv.plane, sv.xDir, sv.yDir, origin, 1.0, 1.0);
            viewNormal = PlaneNormal(sv.plane);
            Vector3D w;
            view.ToWorld(point.x, point.y, w);
            q = w;
            bool met = false;
            Vector3D hit;
            // Moves the point along the viewing direction onto the chosen side. When no
            // intersection is found, as for a side seen edge-on, q stays on the view plane, and
            // DrillCoordinate takes the middle for an axis that points at the viewer.
            IntersectSectorPlane(hit, Sector3D{w, w + viewNormal}, face.plane, met);
            if (met)
                q = hit;
            fromSection = true;
        } else if (db.RootType() == APIWind_FloorPlanID) {
            // The plan is seen from above and the click already is a world point, so it only has
            // to move along z onto the side. In a window that is neither a section nor the floor
            // plan both branches are passed over and the point is used unchanged.
            viewNormal = {0.0, 0.0, -1.0};
            view.SetAxes({0.0, 0.0, -1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 0.0});
            bool met = false;
            Vector3D hit;
            IntersectSectorPlane(hit, Sector3D{point, point + Vector3D(0.0, 0.0, 1.0)}, face.plane, met);
            if (met)
                q = hit;
        }
    }
    // 5.
    drill.Reset();
    drill.par[0] = kDrillCode;
    // X and Y are provisional here; DrillCoordinate replaces both with the final centre.
    drill.par[1] = r.x;
    drill.par[2] = r.y;
    drill.par[3] = r.diameter;
    drill.par[4] = r.depth;
    // The drill counts sides from 1 and the record from 0, so Front, 1 in the record, is written
    // as 2.
    drill.par[5] = s + 1;
    // 6.
    double u = 0.0, v = 0.0;
    // u and v are measured along the side's own axes, the ones the typed X and Y refer to, so
    // either kind of value can be used for each coordinate.
    face.ToLocal(q, u, v);
    // 7. and 8.
    if (!DrillCoordinate(r.x, u, face.XDir(), viewNormal, face.width, r.diameter, drill.par[1]) ||
        !DrillCoordinate(r.y, v, face.YDir(), viewNormal, face.height, r.diameter, drill.par[2]))
        return false;
    // 9.
    if (axis != nullptr) {
        Vector3D start;
        face.ToWorld(drill.par[1], drill.par[2], start);
        double t = drill.par[4];
        if (t == 0.0) {
            // Depth 0 means through the piece, so the length of the axis is the dimension square
            // to the side: height for Top and Bottom, width for Front and Back, length for Begin
            // and End.
            const CWoxBottomLine3D& bl = body.bottomLine;
            t = s == 0 || s == 2 ? bl.height : s == 1 || s == 3 ? bl.width : bl.length;
        }
        // The side's normal points out of the piece, so the hole runs against it.
        Vector3D end = start - PlaneNormal(face.plane) * t;
        if (fromSection) {
            // Both ends are turned into view coordinates, because the feedback in a section or
            // elevation draws in the window's own axes.
            double a = 0.0, b = 0.0;
            view.ToLocal(start, a, b);
            start = {a, b, 0.0};
            view.ToLocal(end, a, b);
            end = {a, b, 0.0};
        }
        axis->c1 = start;
        axis->c2 = end;
    }
    // 10.
    if (section != nullptr)
        *section = fromSection;
    return true;
}

int32_t DrillAtPoint(DrillContext& context, const Vector3D& point)
{
    // A piece the hole does not fit is passed over and is no error, so a click beside all pieces
    // simply gives 0.
    CWoxPlankBody body;
    CWoxMcDrill drill;
    int32_t count = 0;
    for (const CWoxPlankList::Entry& entry : context.planks->Entries()) {
        body.SetPlank(entry.piece);
        if (!PlaceDrill(context, point, body, drill, nullptr, nullptr))
            continue;
        // The list gets its own clone, because drill is filled anew for the next piece.
        entry.piece->GetMcList().Add(McOwned(drill.Clone()), 1);
        ++count;
    }
    return count;
}

void DrawDrillFeedback(const DrillContext& context, const Vector3D& point)
{
    CWoxPlankBody body;
    CWoxMcDrill drill;
    const double d = context.record.diameter;
    for (const CWoxPlankList::Entry& entry : context.planks->Entries()) {
        body.SetPlank(entry.piece);
        Sector3D axis{};
        bool section = false;
        if (!PlaceDrill(context, point, body, drill, &axis, &section))
            continue;
        // PlaceDrill has already refused a side outside 0 to 5, so the index is valid here.
        const PlanePolygon& face = body.faces[context.record.side];
        // In a section the axis comes back in view coordinates, so the square must lie along the
        // window's axes; otherwise it lies in the plane of the side.
        const Vector3D x = section ? Vector3D(1.0, 0.0, 0.0) : UnitOf(face.XDir());
        const Vector3D y = section ? Vector3D(0.0, 1.0, 0.0) : UnitOf(face.YDir());
        const Vector3D s = axis.c1;
        DrawRubberLine(axis.c1, axis.c2);
        // Starts half a diameter back along both axes, so that the square is centred on the hole:
        // with d = 0.02 its corners are 0.01 away from the start each way.
        const Vector3D c0 = s - x * (d / 2.0) - y * (d / 2.0);
        const Vector3D c1 = c0 + x * d;
        const Vector3D c2 = c1 + y * d;
        const Vector3D c3 = c2 - x * d;
        DrawRubberLine(c0, c1);
        DrawRubberLine(c1, c2);
        DrawRubberLine(c2, c3);
        DrawRubberLine(c3, c0);
    }
}

void DrillFeedbackCallback(const API_RubberLineInfo* info)
{
    try {
        const DrillContext* context = gDrillContext;
        if (context == nullptr || info == nullptr)
            return;
        const API_Coord3D& c = info->actCoord;
        if (std::fabs(c.x) > kDrillFarAway || std::fabs(c.y) > kDrillFarAway || std::fabs(c.z) > kDrillFarAway)
            return;
        DrawDrillFeedback(*context, Vector3D(c.x, c.y, c.z));
    } catch (...) {
        // The cursor moves on; the click itself reports what fails.
    }
}

int32_t DrillAtClickedPoint(DrillContext& context)
{
    API_GetPointType input;
    std::memset(&input, 0, sizeof input);
    std::snprintf(input.prompt, sizeof input.prompt, "%s", WoxSettings().GetResStdString(kDrillPromptText).c_str());
    GSErrCode err = NoError;
    {
        // The scope ends before any piece is changed, so the feedback has no context left while
        // DrillAtPoint works. The point can still be read correctly afterwards, because PlaceDrill
        // makes the command's database current again for itself.
        DrillInputScope scope(context);
        err = ACAPI_Interface(APIIo_GetPointID, &input, reinterpret_cast<void*>(&DrillFeedbackCallback), nullptr);
    }
    if (err != NoError)
        return 0;
    return DrillAtPoint(context, Vector3D(input.pos.x, input.pos.y, input.pos.z));
}

namespace {

// A plane through the middle of a plank, with the side where a hole lying in that plane starts, as
// an index into CWoxPlankBody::faces.
struct DrillMiddlePlane {
    PlaneEq plane;
    int entryFace;
};

// The horizontal middle plane (entered through the Front face), then the vertical one
// (entered through the Top face).
void MiddlePlanes(const CWoxPlankBody& body, DrillMiddlePlane out[2])
{
    PlaneEq horizontal = body.faces[kDrillTop].plane;
    // Adding to d moves the plane against its normal, into the piece: with a height of 0.2 the Top
    // plane goes down by 0.1 and so reaches the middle.
    horizontal.d += body.bottomLine.height / 2.0;
    PlaneEq vertical = body.faces[kDrillFront].plane;
    vertical.d += body.bottomLine.width / 2.0;
    out[0] = {horizontal, kDrillFront};
    out[1] = {vertical, kDrillTop};
}

// Where the line enters the face, in its local coordinates, strictly inside its outline.
bool EntryPoint(const Sector3D& line, const PlanePolygon& face, double& u, double& v)
{
    bool met = false;
    Vector3D p;
    IntersectSectorPlane(p, line, face.plane, met);
    if (!met)
        return false;
    face.ToLocal(p, u, v);
    return face.ContainsPoint(u, v, false);
}

}  // namespace

int32_t DrillBetweenTwoPlanks(DrillContext& context, DG::Item* status)
{
    // 1.
    const auto& entries = context.planks->Entries();
    if (entries.size() != 2) {
        if (status != nullptr)
            SetItemTextA(*status, kDrillTwoPlanksText);
        // The negative answer keeps the message visible, because LaunchOpDrill writes its count
        // over the status only for results from 0 up.
        return -1;
    }
    // 2. and 3.
    IWoxPlankHandler* pieceA = entries[0].piece;
    IWoxPlankHandler* pieceB = entries[1].piece;
    const CWoxPlankBody a(pieceA);
    const CWoxPlankBody b(pieceB);
    DrillMiddlePlane planesA[2], planesB[2];
    MiddlePlanes(a, planesA);
    MiddlePlanes(b, planesB);
    // 4.
    for (const DrillMiddlePlane& pa : planesA)
        for (const DrillMiddlePlane& pb : planesB) {
            // Up to four pairs of planes are tried. The first that passes every test is drilled
            // and ends the search, so each plank gets at most one hole.
            const Vector3D na = PlaneNormal(pa.plane), nb = PlaneNormal(pb.plane);
            if (na.Cross(nb).Length() < kDrillParallelPlanes)
                continue;
            Sector3D line{};
            Vector3D dir;
            if (!Intersect(pa.plane, pb.plane, line, &dir))
                continue;
            // Needed for the test below, where the dot products are compared as cosines.
            dir.Normalize();
            const PlanePolygon& faceA = a.faces[pa.entryFace];
            const PlanePolygon& faceB = b.faces[pb.entryFace];
            // The parameters written below hold a place on a side but no angle, so the line has to
            // be square to both entry sides within one degree.
            if (std::fabs(dir.Dot(PlaneNormal(faceA.plane))) < kDrillCosOneDegree ||
                std::fabs(dir.Dot(PlaneNormal(faceB.plane))) < kDrillCosOneDegree)
                continue;
            double ua = 0.0, va = 0.0, ub = 0.0, vb = 0.0;
            if (!EntryPoint(line, faceA, ua, va) || !EntryPoint(line, faceB, ub, vb))
                continue;
            // Both drills are complete before either is added to a piece.
            auto drillA = std::make_unique<CWoxMcDrill>();
            auto drillB = std::make_unique<CWoxMcDrill>();
            const double uv[2][2] = {{ua, va}, {ub, vb}};
            const int faces[2] = {pa.entryFace, pb.entryFace};
            CWoxMcDrill* drills[2] = {drillA.get(), drillB.get()};
            for (int i = 0; i < 2; ++i) {
                drills[i]->par[1] = uv[i][0];
                drills[i]->par[2] = uv[i][1];
                drills[i]->par[3] = context.record.diameter;
                // Depth 0 drills through the piece, so the depth typed in the dialog has no effect
                // in this mode; only the diameter is taken from the record.
                drills[i]->par[4] = 0.0;
                drills[i]->par[5] = faces[i] == kDrillFront ? 2 : 1;
            }
            // release gives up the pointer as McOwned takes it over, so the drill has one owner
            // throughout.
            pieceA->GetMcList().Add(McOwned(drillA.release()), 1);
            pieceB->GetMcList().Add(McOwned(drillB.release()), 1);
            return 2;
        }
    // 5.
    return 0;
}

// --- the dialog

CWoxOpDrillDlg::CWoxOpDrillDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcChildDlg(palette, tabs, kPageNumber, kOpDrillDlgHotKeys),
      click_(*this, kClickPosition),
      intersection_(*this, kIntersection),
      x_(*this, kX),
      y_(*this, kY),
      depth_(*this, kDepth),
      diameter_(*this, kDiameter),
      side_(*this, kSide),
      doNew_(*this, kDoNew),
      status_(*this, kStatus)
{
    click_.Attach(*this);
    intersection_.Attach(*this);
    for (DG::LengthEdit* e : {&x_, &y_, &depth_, &diameter_})
        e->Attach(*this);
    side_.Attach(*this);
    doNew_.Attach(*this);
    UC257FillFromCsv(WoxSettings().GetResStdString(kDrillSidesText).c_str(), side_, kDrillSides);
    // List values count from 1, so this is Top, side 0 of the record.
    side_.SetValue(1);
}

CWoxOpDrillDlg::~CWoxOpDrillDlg()
{
    // Undoes each Attach of the constructor, so that no item event reaches a dialog already
    // destroyed. An item added there has to be added here too.
    click_.Detach(*this);
    intersection_.Detach(*this);
    for (DG::LengthEdit* e : {&x_, &y_, &depth_, &diameter_})
        e->Detach(*this);
    side_.Detach(*this);
    doNew_.Detach(*this);
}

void CWoxOpDrillDlg::ShowHelp() { WoxSettings().OpenHelp("qppalxplankdrill"); }

void CWoxOpDrillDlg::LoadSettings()
{
    // Declared first so that an environment created here lives until the items are filled.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    const WoxDrillSettings r = ReadDrillSettings();
    if (r.mode == 1)
        intersection_.Select();
    else
        click_.Select();
    x_.SetValue(r.x);
    y_.SetValue(r.y);
    depth_.SetValue(r.depth);
    diameter_.SetValue(r.diameter);
    // A stored side out of range becomes Top before the step from the record's count to the
    // list's; End, stored as 5, becomes entry 6.
    UC257SelectOrFirst(side_, DrillSideOrTop(r.side) + 1, kDrillSides);
    UpdateItems();
}

WoxDrillSettings CWoxOpDrillDlg::ReadRecord(WoxDrillSettings* out)
{
    // Starting from zeros leaves no undefined byte in the record that is stored.
    WoxDrillSettings r = ZeroDrillSettings();
    r.mode = intersection_.IsSelected() ? 1 : 0;
    r.side = side_.GetValue() - 1;
    r.x = x_.GetValue();
    r.y = y_.GetValue();
    r.depth = depth_.GetValue();
    r.diameter = diameter_.GetValue();
    // Reading always stores too. LoadSettings and a mere change of selection therefore also write
    // the record, by way of UpdateItems.
    WriteDrillSettings(r);
    if (out != nullptr)
        *out = r;
    return r;
}

void CWoxOpDrillDlg::UpdateItems()
{
    // Between two planks the place and the side follow from the crossing planes, so these three
    // items would have no effect there.
    const bool click = ReadRecord().mode == 0;
    x_.SetStatus(click);
    y_.SetStatus(click);
    side_.SetStatus(click);
}

void CWoxOpDrillDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxOpDrillDlg::UserControlChanged(const DG::UserControlChangeEvent&) { ReadRecord(); }

void CWoxOpDrillDlg::RealEditChanged(const DG::RealEditChangeEvent&) { ReadRecord(); }

// The mode decides which items are enabled, so this handler needs UpdateItems where the two above
// only store the record.
void CWoxOpDrillDlg::RadioItemChanged(const DG::RadioItemChangeEvent&) { UpdateItems(); }

void CWoxOpDrillDlg::OnCommand(int32_t id)
{
    if (id != kDoNew)
        return;
    try {
        LaunchOpDrill();
    } catch (const std::exception& e) {
        // Exceptions of the command body arrive here as well, since RunOperationCommand throws
        // them again, those of foreign types as std::runtime_error.
        WoxSettings().ReportException(e);
    }
}

void CWoxOpDrillDlg::LaunchOpDrill()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    WaitCursor wait;
    // 2.
    DrillContext context;
    context.planks = &planks;
    // Read once, before the command starts; the feedback and the final holes both work from this
    // copy.
    ReadRecord(&context.record);
    SetItemTextA(status_, "");
    // 3.
    if (!ToolGatherTargets(planks, kToolTargetMask, nullptr, nullptr, 0, nullptr, nullptr))
        return;
    // 4.
    try {
        RunOperationCommand([&] {
            env.Begin(true);
            const int32_t result =
                context.record.mode == 1 ? DrillBetweenTwoPlanks(context, &status_) : DrillAtClickedPoint(context);
            CloseCommandEnv(env);
            if (result >= 0) {
                char text[256];
                WoxSettings().FormatResString(text, sizeof text, kDrillResultText, int(result));
                SetItemTextA(status_, text);
            }
            return 0;
        });
    } catch (...) {
        // The list is refreshed after a failure too, before the exception goes on to OnCommand.
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}

CWoxMcChildDlg* CreateOpDrillDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return new CWoxOpDrillDlg(palette, tabs);
}
