/*
 * Turns clicked points and the stored page record into plank geometry, measures and rewrites the
 * tilt and rotation of an existing plank, and sets or clears the drawing plane. A
 * PlankCreateContext takes the drawing plane when it is constructed; Prepare then has to fill in
 * record, layer and material before InputPlank asks for points. While a host input runs,
 * g_rubberBand points to that context, and PlankRubberBand works on a copy of it. Preview and
 * final plank both go through BuildPlank, so a rule changed there changes both alike.
 */
#include "ui/plank/PlankDef.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ApiNotify.h"
#include "geometry/SectionViewPlane.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlanePick.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/Units.h"
#include "ui/base/ToolChild.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Within this of vertical a plank is a column (0.9 degrees).
constexpr double kColumnTolerance = kPi / 200.0;
constexpr double kMinPointDistance = 1e-4;

constexpr int32_t kSelectTargetsText = 3;
constexpr int32_t kEnterLineText = 22;
constexpr int32_t kNoPlaneSourceText = 89;
constexpr int32_t kPlaneClearedText = 91;
constexpr int32_t kPlankDefOnly3DText = 157;
// The layer questions' string list, the language base + 2.
constexpr int32_t kLayerTextList = 2;

// Both directions count, up and down, but the angle is not wrapped. A tilt of 1.56 is 0.0108 from
// a right angle and passes the limit of about 0.0157; 1.55 is 0.0208 away and does not.
bool NearVertical(double tilt) { return std::fabs(std::fabs(tilt) - kPi / 2.0) < kColumnTolerance; }

// A vector shorter than the minimum becomes the zero vector instead of being scaled up from noise.
// With a minimum of 0.0 the length test never holds, so the vector goes straight to Normalize.
Vector3D Unit(Vector3D v, double minimum)
{
    if (v.Length() < minimum)
        return {0.0, 0.0, 0.0};
    v.Normalize();
    return v;
}

// The rubber band's context, set only while a host input of the plank input runs.
PlankCreateContext* g_rubberBand = nullptr;

// Sets the rubber band's context for one host input call and restores the previous one.
class RubberBandScope {
public:
    explicit RubberBandScope(PlankCreateContext* context) : saved_(g_rubberBand) { g_rubberBand = context; }
    ~RubberBandScope() { g_rubberBand = saved_; }
    // A copy would restore the saved pointer a second time, possibly after another scope had set
    // its own.
    RubberBandScope(const RubberBandScope&) = delete;
    RubberBandScope& operator=(const RubberBandScope&) = delete;

private:
    PlankCreateContext* saved_;
};

// Outside a valid section view the host's coordinates already serve as model coordinates and pass
// unchanged.
Vector3D ToModel(const SectionViewPlane& section, const API_Coord3D& c)
{
    Vector3D p(c.x, c.y, c.z);
    if (section.valid)
        section.ToModel(p);
    return p;
}

void SetStatus(IWoxAddEditPage& page, const char* text)
{
    if (DG::Item* item = page.StatusItem())
        SetItemTextA(*item, text);
}

}  // namespace

// --- the record

void SetTextField(char* field, size_t size, const char* text)
{
    if (size == 0)
        return;
    // The whole field is written: what follows the text stays zero, as stored records have it.
    std::memset(field, 0, size);
    // The text goes in as an argument, not as the format, so a percent sign in it stays plain
    // text. It must not point into the field itself, which has just been zeroed.
    std::snprintf(field, size, "%s", text != nullptr ? text : "");
}

void SetUtf8Field(char* field, size_t size, const char* text)
{
    // Besides leaving an empty field alone, this keeps size - 1 below from wrapping round to a
    // huge count.
    if (size == 0)
        return;
    const char* t = text != nullptr ? text : "";
    // One byte is kept for the end. With a field of 4 bytes and the bytes 61 62 C3 A9, n starts at
    // 3; byte 3 is a continuation byte, so n drops to 2, where C3 starts a character, and only the
    // first two letters are copied.
    size_t n = std::min(std::strlen(t), size - 1);
    // Back over continuation bytes to the start of the character that did not fit.
    if (n < std::strlen(t))
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
            --n;
    std::memset(field, 0, size);
    std::memcpy(field, t, n);
}

void AddEditSettings::SetDefaults()
{
    // Clears the reserved bytes, the texts and the presets too, so fields not named below start as
    // zero or empty. This works only while the record stays a plain block of data without virtual
    // methods or owning members.
    std::memset(this, 0, sizeof *this);
    width = 0.1;
    height = 0.05;
    levelRef = 1;
    length = 1.0;
    maxLen = WoxEnvOwn().ConfigRecord().defPlankValue;
    anchor = 8;
    levelPoint = 3;
    XmlNode misc = XmlFindPath(WoxSettings().BlocksXml().Tree(), "settings/misc");
    if (misc) {
        const std::string layer = XmlFindAttr(misc, "defaultlayer");
        char utf8[512] = "";
        AnsiToUtf8(layer.c_str(), utf8, int(sizeof utf8));
        SetUtf8Field(layerName, sizeof layerName, utf8);
    }
}

// --- planes, levels and angles

bool GetUsableDrawingPlane(PlaneEq& plane)
{
    // On false the caller's plane is left untouched. PlankAngles relies on that: it passes in a
    // horizontal plane and goes on with it when no drawing plane is usable.
    CWoxSettings& settings = WoxSettings();
    if (!settings.WorkPlaneOn())
        return false;
    const double* p = settings.WorkPlane();
    // A plane whose normal has almost no z part cannot be met by a vertical line, and BuildPlank
    // carries the clicks vertically onto the plane.
    if (std::fabs(p[2]) < 0.001)
        return false;
    plane = {p[0], p[1], p[2], p[3]};
    return true;
}

double AnchorLevelValue(IWoxPlankHandler& plank, const PlaneEq& plane, int32_t anchor, int32_t levelPoint,
                        double target)
{
    CWoxPlankBody body(&plank);
    const CWoxBottomLine3D& line = body.bottomLine;
    // Any value other than 1 or 2 means the end of the plank. As an example of the result, a point
    // at distance 2.5 with a target of 3.0 gives 0.5, the move still needed along the normal.
    const Vector3D at = levelPoint == 1 ? line.p0 : levelPoint == 2 ? (line.p0 + line.p1) * 0.5 : line.p1;
    Vector3D point;
    line.GetAnchorPoint(at, anchor, point);
    return target - PlaneDist(plane, point);
}

// Works in a frame of three directions: n, the plane's normal; dir, the plank's direction laid
// into the plane; and w, square to both. Reading measures the plank's own axes in that frame;
// writing turns the frame by the angles and sets the geometry from it. The begin point and the
// length stay, so the plank swings about its begin.
bool PlankAngles(CWoxPlankHandlerPlank& plank, double* tilt, double* rotation, bool set)
{
    PlaneEq plane{0, 0, 1, 0};
    GetUsableDrawingPlane(plane);
    const Vector3D n = PlaneNormal(plane);
    CWoxPlankBody body(&plank);
    const CWoxBottomLine3D& line = body.bottomLine;
    // The direction of the plank in the plane; the x axis for one standing square to it.
    auto inPlane = [&](const Vector3D& v) { return v - n * v.Dot(n); };
    Vector3D dir = inPlane(line.p1 - line.p0);
    if (dir.Length() < 5e-4) {
        dir = inPlane({1.0, 0.0, 0.0});
        if (dir.Length() < 5e-4)
            return false;
    }
    dir.Normalize();
    Vector3D w = n.Cross(dir);
    w.Normalize();
    const Vector3D& l = line.xDir;
    const Vector3D& h = line.zDir;
    // The tilt is the angle from dir up towards n. For an axis of (0.8, 0, 0.6) over a horizontal
    // plane, dir is (1, 0, 0) and the result is atan2(0.6, 0.8), about 0.6435 or 36.9 degrees.
    double t = std::atan2(l.Dot(n), l.Dot(dir));
    // v is where the height direction points at rotation zero. For a level plank along x, w is y
    // and v is z, so a height direction of z reads as 0 and one of y as a quarter turn.
    Vector3D v = l.Cross(w);
    v.Normalize();
    double r = std::atan2(h.Dot(w), h.Dot(v));
    if (!set) {
        if (tilt != nullptr)
            *tilt = t;
        if (rotation != nullptr)
            *rotation = r;
        return true;
    }
    // Both angles were measured above even for writing, so that one passed as null keeps its
    // present value.
    if (tilt != nullptr)
        t = *tilt;
    if (rotation != nullptr)
        r = *rotation;
    // The angles go in negated, as in BuildPlank. The sign has to agree in both places and with
    // the reading above, or a plank written and read back would show the opposite angle.
    const Vector3D l2 = TurnedAbout(dir, w, -t);
    Vector3D u = l2.Cross(w);
    u.Normalize();
    u = TurnedAbout(u, l2, -r);
    const Vector3D end = line.p0 + l2 * line.length;
    plank.SetGeometry(line.p0, end, u, WoxSettings().GetOpEnvX()->GetRoot()->Stories(), true);
    return true;
}

// The tilt is the caller's value, not measured on the plank. The height is written in every case,
// the length only for a column.
void SetHeightAndColumnLength(CWoxPlankHandlerPlank& plank, double height, double tilt, double length)
{
    plank.SetHeight(height);
    if (!NearVertical(tilt))
        return;
    // Written only when it changes, so that an unchanged column stays unmodified.
    vx::CParamHandler& params = plank.GetParams();
    double current = 0.0;
    // A plank that lacks the parameter gets it whatever the length; otherwise a difference below
    // 1e-5 counts as unchanged.
    if (!params.GetNum("zzyzx", current) || std::fabs(current - length) >= 1e-5)
        params.SetNum("zzyzx", length);
}

// --- making a plank

PlankCreateContext::PlankCreateContext(IWoxAddEditPage* page_, CWoxOpEnv* env_) : page(page_), env(env_)
{
    record.SetDefaults();
    // Taken once: a drawing plane set or cleared later does not reach a context that already
    // exists.
    hasPlane = GetUsableDrawingPlane(plane);
}

bool PlankCreateContext::Prepare(bool allowCreateLayer)
{
    // Has to come before the read, since saving moves the page's items into the stored record.
    // Without a page the record is used as it was last stored.
    if (page != nullptr)
        page->SaveSettings();
    record.Read();
    // Cleared first, so that a false return further down does not leave the material of an earlier
    // call.
    material = nullptr;
    char name[256] = "";
    Utf8ToAnsi(record.layerName, name, int(sizeof name));
    if (allowCreateLayer) {
        if (!EnsureLayer(layer, name, LanguageResId(kLayerTextList), true, nullptr, kLayerMayShow | kLayerMayUnlock))
            return false;
    } else if (name[0] != '\0') {
        // Looked up only: a rubber band neither asks the user nor changes layers.
        API_Attr_Head head{};
        head.typeID = API_LayerID;
        std::snprintf(head.name, sizeof head.name, "%s", name);
        if (ACAPI_Attribute_Search(&head) != NoError)
            return false;
        layer = head.index;
    } else {
        // An empty layer name means layer 1 when layers are only looked up; with allowCreateLayer
        // the empty name goes to EnsureLayer instead.
        layer = 1;
    }
    material = WoxSettings().BlocksXml().FindMaterial(record.plankType);
    return true;
}

// With a usable drawing plane the tilt is relative to that plane, so even a tilt of 90 degrees
// takes the two-point input.
bool PlankCreateContext::IsColumn() const { return !hasPlane && NearVertical(record.tilt); }

// Works in two ways. Without a drawing plane the line runs between the given points, with height
// added only in the floor plan; with one, both points are first carried onto the plane and tilt
// and level are applied from there. On false the plank has already received its sizes and
// parameters but no geometry, so the caller has to discard it.
bool PlankCreateContext::BuildPlank(CWoxPlankHandlerPlank& plank, Vector3D p1, Vector3D p2,
                                    const SectionViewPlane& section)
{
    // 1. and 2.
    const bool column = IsColumn();
    CWoxOpEnv& opEnv = env != nullptr ? *env : *WoxSettings().GetOpEnvX();
    plank.InitNewElem(opEnv.Stories().actStory, layer, material.get());
    // 3. to 6. The record's sizes, then the material's where it fixes them; the height
    // always ends as the record's.
    plank.SetWidth(record.width);
    plank.SetHeight(record.height);
    if (material != nullptr)
        material->SetProfileParams(plank);
    SetHeightAndColumnLength(plank, record.height, record.tilt, record.length);
    vx::CParamHandler& params = plank.GetParams();
    params.SetNum("iMaxLen", record.maxLen);
    params.SetStr("iUsageId", record.typeText);

    API_StoryInfo& stories = opEnv.GetRoot()->Stories();
    if (!hasPlane) {
        // 7.1 In the floor plan the clicks have no height: the tilt (or the column's
        // length) gives the end its height and the level is applied afterwards.
        bool applyLevel = false;
        // In the 3D window or a section the points bring their own heights, so the record's tilt
        // and level are not applied there.
        if (CurrentDatabaseType() != APIWind_3DModelID && !section.valid) {
            p1.z = 0.0;
            // With clicks 3 and 4 apart in x and y and a tilt of 0.1, the horizontal run is 5 and
            // the end rises by 5 * tan(0.1), about 0.50. Tilts near 90 degrees are taken out by
            // IsColumn, which keeps the tangent within about 64.
            p2.z = column ? record.length : std::tan(record.tilt) * std::hypot(p2.x - p1.x, p2.y - p1.y);
            applyLevel = true;
        }
        // 7.2
        if ((p2 - p1).Length() < kMinPointDistance)
            return false;
        Vector3D dir = Unit(p2 - p1, 0.0);
        // 7.3
        Vector3D w(0.0, 1.0, 0.0);
        if (!column) {
            // The thresholds are lengths: h is the horizontal length of the clicked line.
            const double dx = p2.x - p1.x, dy = p2.y - p1.y;
            const double h = std::hypot(dx, dy);
            // The horizontal direction a quarter turn to the left of the line: dx 3 and dy 4 give
            // (-0.8, 0.6, 0).
            w = h < 1e-5 ? Vector3D(0.0, 0.0, 0.0) : Vector3D(-dy / h, dx / h, 0.0);
            // A line drawn upright in a section has no horizontal direction of its own, so the
            // section plane's normal stands in for it.
            if (section.valid && h < 0.001)
                w = -PlaneNormal(section.plane);
        }
        // 7.4
        Vector3D u;
        // A quarter turn about the plank's axis makes the height direction out of the sideways
        // one; the record's rotation is then applied to that.
        w.Rotate90About(dir, u);
        u = TurnedAbout(u, dir, -record.rotation);
        // 7.5
        plank.SetGeometry(p1, p2, u, stories, true);
        // 7.6 The base point at the chosen point of the plank goes to the level.
        if (applyLevel && page != nullptr) {
            const PlaneEq level = page->GetLevelPlane();
            // Anchor 8 is used here whatever the record says; the chosen anchor follows in step 9.
            // With a level plane whose normal points up, a base point 0.5 below it and a level of
            // 3, t is 3.5.
            const double t = AnchorLevelValue(plank, level, 8, record.levelPoint, record.level);
            plank.MoveBy(t * level.a, t * level.b, t * level.c);
        }
    } else {
        // 8.1
        if ((p2 - p1).Length() < kMinPointDistance)
            return false;
        // 8.2 The drawing plane raised by the level.
        PlaneEq d = plane;
        // The sign makes a positive level go up whichever way the normal points. Raising z = 2 by
        // 0.5 turns (0, 0, 1, -2) into d = -2.5, and (0, 0, -1, 2) into d = 2.5; both are z = 2.5.
        // On a sloping plane the level is measured along the normal, not vertically.
        d.d -= record.level * SignTol(d.c);
        // 8.3 The clicks carried vertically onto it.
        const Vector3D up(0.0, 0.0, 1.0);
        Vector3D q1, q2;
        if (!p1.IntersectRayPlane(up, d, q1) || !p2.IntersectRayPlane(up, d, q2))
            throw vx::CAcadException(int32_t(0x81060387), APINULLGuid, "Bad drawing plane");
        p1 = q1;
        p2 = q2;
        // 8.4 and 8.5
        Vector3D n = PlaneNormal(d);
        Vector3D dir = Unit(p2 - p1, 1e-5);
        Vector3D w = Unit(n.Cross(dir), 0.0);
        // Direction and normal get the same turn about w, so they stay square to each other.
        dir = TurnedAbout(dir, w, -record.tilt);
        n = TurnedAbout(n, w, -record.tilt);
        // 8.6 The end over the second click, in the tilted plane through the first.
        const PlaneEq t = MakePlane(p1, n);
        Vector3D e;
        // The end keeps its place in plan, so the plank grows longer with the tilt: over a
        // horizontal plane, clicks 4 apart with a tilt of 0.6435 put the end 3 higher and make the
        // plank 5 long. If the tilted plane stands vertical there is no meeting point, and the end
        // goes straight up by the record's length.
        p2 = p2.IntersectRayPlane(up, t, e) ? e : p1 + Vector3D(0.0, 0.0, record.length);
        // 8.7
        const Vector3D u = TurnedAbout(n, dir, -record.rotation);
        plank.SetGeometry(p1, p2, u, stories, true);
        // 8.8 The base point at the chosen point lies in the tilted plane.
        if (std::fabs(t.c) > 0.001) {
            // Moving by z changes the distance from the plane by z * t.c, hence the division. At
            // t.c = 0.8 a point 0.04 above the plane gives v = -0.04 and a move of -0.05. The test
            // above keeps a nearly vertical plane from causing a huge move.
            const double v = AnchorLevelValue(plank, t, 8, record.levelPoint, 0.0);
            plank.MoveBy(0.0, 0.0, v / t.c);
        }
    }
    // 9. The chosen anchor, not the base point, lies on the clicked line.
    CWoxPlankBody body(&plank);
    Vector3D anchor;
    body.bottomLine.GetAnchorPoint(body.bottomLine.p0, record.anchor, anchor);
    // If the anchor lies 0.05 above the begin point, the whole plank goes down by 0.05 and the
    // anchor lands where the begin point was.
    const Vector3D move = body.bottomLine.p0 - anchor;
    plank.MoveBy(move.x, move.y, move.z);
    return true;
}

// Expects Prepare to have succeeded, since it uses record, layer and material as they stand. A
// column needs one point, any other plank two.
CWoxPlankHandlerPlank* PlankCreateContext::InputPlank()
{
    // 1.
    const SectionViewPlane section;
    const std::string prompt = WoxSettings().GetResStdString(kEnterLineText);
    SetTextField(pointInput.prompt, sizeof pointInput.prompt, prompt.c_str());
    // Tells the rubber band that there is no start yet: a column is previewed during the first
    // prompt already, any other plank only from the second on.
    firstPointGiven = false;
    {
        RubberBandScope scope(this);
        if (ACAPI_Interface(APIIo_GetPointID, &pointInput, reinterpret_cast<void*>(&PlankRubberBand), nullptr) !=
            NoError)
            return nullptr;
    }
    // 2. and 3.
    const Vector3D p1 = ToModel(section, pointInput.pos);
    Vector3D p2;
    if (IsColumn()) {
        p2 = p1 + Vector3D(0.0, 0.0, record.length);
    } else {
        firstPointGiven = true;
        SetTextField(lineInput.prompt, sizeof lineInput.prompt, prompt.c_str());
        // Read by the host and also by PlankRubberBand, which takes its begin point from here.
        lineInput.startCoord = pointInput.pos;
        RubberBandScope scope(this);
        if (ACAPI_Interface(APIIo_GetLineID, &lineInput, reinterpret_cast<void*>(&PlankRubberBand), nullptr) !=
            NoError)
            return nullptr;
        p2 = ToModel(section, lineInput.pos);
    }
    // 4.
    CWoxContainerBase& container = WoxSettings().GetOpEnvX()->GetRootContainer();
    // The plank is in the container before it has any geometry, so both ways of failing below have
    // to remove it; otherwise an unfinished plank would stay among the real ones.
    auto* plank = static_cast<CWoxPlankHandlerPlank*>(container.NewPlank(true));
    bool built = false;
    try {
        built = BuildPlank(*plank, p1, p2, section);
    } catch (...) {
        container.Remove(plank);
        throw;
    }
    if (!built) {
        container.Remove(plank);
        return nullptr;
    }
    return plank;
}

void PlankRubberBand(const API_RubberLineInfo* info)
{
    PlankCreateContext* context = g_rubberBand;
    if (context == nullptr || info == nullptr)
        return;
    // What goes wrong while the cursor moves is dropped: the host keeps tracking.
    try {
        // Prepare overwrites record, layer and material, so it runs on a copy and the waiting
        // input keeps its own.
        PlankCreateContext band = *context;
        if (!band.Prepare(false)) {
            // A layer still to be made: the band is drawn all the same, with the material's sizes.
            band.layer = 1;
            band.material = WoxSettings().BlocksXml().FindMaterial(band.record.plankType);
        }
        const SectionViewPlane section;
        API_Coord3D c1 = info->actCoord, c2 = info->actCoord;
        if (band.IsColumn()) {
            // The length is added in view coordinates here, before ToModel: along y in a section,
            // along z elsewhere. InputPlank adds it along the model's z after the conversion.
            if (section.valid)
                c2.y += band.record.length;
            else
                c2.z += band.record.length;
        } else {
            if (!band.firstPointGiven)
                return;
            c1 = band.lineInput.startCoord;
        }
        // A local plank that never enters the container, so cursor moves leave nothing behind to
        // remove.
        CWoxPlankHandlerPlank plank;
        if (!band.BuildPlank(plank, ToModel(section, c1), ToModel(section, c2), section))
            return;
        CWoxPlankBody body(&plank);
        const CWoxBottomLine3D& line = body.bottomLine;
        // The corners are model points and have to go back into the section's coordinates before
        // the host can draw them there.
        auto draw = [&](const Vector3D& a, const Vector3D& b) {
            Vector3D wa = a, wb = b;
            if (section.valid) {
                section.FromModel(wa);
                section.FromModel(wb);
            }
            API_RubberLineType rubber{};
            rubber.c1 = {wa.x, wa.y, wa.z};
            rubber.c2 = {wb.x, wb.y, wb.z};
            ACAPI_Interface(APIIo_DrawRubberLineID, &rubber, nullptr, nullptr);
        };
        // Each pass draws one long edge and one side of each end outline, 12 lines in all. The
        // remainder closes the outlines: at i = 3 corner 3 joins corner 0.
        for (int i = 0; i < 4; ++i) {
            Vector3D b0, b1, e0, e1;
            line.CornerPoint(line.p0, i, b0);
            line.CornerPoint(line.p0, (i + 1) % 4, b1);
            line.CornerPoint(line.p1, i, e0);
            line.CornerPoint(line.p1, (i + 1) % 4, e1);
            draw(b0, e0);
            draw(b0, b1);
            draw(e0, e1);
        }
    } catch (...) {
    }
}

// --- the drawing plane

bool PickPlane(IWoxAddEditPage& page, int32_t choice)
{
    CWoxSettings& settings = WoxSettings();
    // 1.
    SetStatus(page, "");
    // 2.
    if (choice == 6 || choice == 7) {
        // Only choice 7 depends on the 3D window; choice 6 may run in other windows.
        if (choice == 7 && GetCurrentWindowType() != APIWind_3DModelID) {
            SetStatus(page, settings.GetResStdString(kPlankDefOnly3DText).c_str());
            return false;
        }
        PlaneEq clicked{};
        if (!WXMISC_ClickPlane(clicked, choice == 7, page.StatusItem()))
            return false;
        const double p[4] = {clicked.a, clicked.b, clicked.c, clicked.d};
        settings.SetWorkPlane(p);
    } else if (choice >= 0 && choice <= 5) {
        // 3. A face of the last selected piece.
        vx::CElemListHolderNoDup selected;
        selected.CollectSelection(API_ZombieElemID, false, false, false, true);
        if (selected.GetCount() == 0) {
            settings.ResMessageBox(kSelectTargetsText);
            // The user has been told, so this counts as handled although the drawing plane and the
            // page's level stay as they were.
            return true;
        }
        API_Element elem{};
        selected.GetElemX(selected.GetCount() - 1, elem);
        std::unique_ptr<CWoxOpEnv> env;
        // Declared ahead of the piece and the body, so an environment made here lasts until the
        // face has been read.
        CreateOpEnvIfNone(env);
        IWoxPlankHandler* piece = settings.FindPlankHandler(elem.header.guid, false);
        if (piece == nullptr) {
            settings.ResMessageBox(kNoPlaneSourceText);
            return true;
        }
        const CWoxPlankBody body(piece);
        // The popup entry is itself the face index; the condition on this branch keeps it within 0
        // to 5.
        const PlaneEq& face = body.faces[choice].plane;
        const double p[4] = {face.a, face.b, face.c, face.d};
        settings.SetWorkPlane(p);
        // A single selected piece is deselected once its face is taken; a larger selection is left
        // alone.
        if (selected.GetCount() == 1)
            ACAPI_Selection_DeselectAll();
    } else {
        return false;
    }
    // 4.
    if (settings.WorkPlaneOn()) {
        const double* p = settings.WorkPlane();
        if (DG::Item* status = page.StatusItem())
            WXMISC_ShowPlane({p[0], p[1], p[2], p[3]}, *status);
        // The level counts from the drawing plane, so the old value would shift the next plank off
        // the plane just picked.
        page.SetLevelValue(0.0);
        page.UpdateItems(false);
    }
    return true;
}

void ResetPlane(IWoxAddEditPage& page)
{
    CWoxSettings& settings = WoxSettings();
    settings.SetWorkPlane(nullptr);
    SetStatus(page, settings.GetResStdString(kPlaneClearedText).c_str());
    // Kept to the end of the function, so that it still exists while the page updates its items.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    page.UpdateItems(false);
}
