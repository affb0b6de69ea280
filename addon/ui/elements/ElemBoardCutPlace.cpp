/*
 * Gathers the pieces a cut works on, together with the points and plane that place it, and writes
 * both into the caller's list and request. Control runs in a fixed order: pieces from the
 * selection or the plan, then the host's point or line input, then for a click cut the piece under
 * the cursor, and last the conversion of the raw points onto the drawing plane. The host callback
 * takes no context argument, so the clicked element travels through a file-level pointer that a
 * scope object sets only around the input. A false return can leave the list and the request
 * partly filled.
 */
#include "ui/elements/ElemBoardCutPlace.h"

#include <cmath>
#include <cstdio>

#include "ApiInput.h"
#include "geometry/SectionViewPlane.h"
#include "geometry/Vector3D.h"
#include "machining/CutJoin.h"
#include "pieces/PlankList.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "ui/base/ToolPaletteBase.h"

namespace {

// Entries of the main string list.
constexpr int32_t kCutPlacePrompt = 30;
constexpr int32_t kCutPlaceNoPlank = 31;
constexpr int32_t kCutPlaceSelectInSection = 152;
constexpr int32_t kCutTypeClick = 1;
// A drawing plane is usable when it is not vertical.
constexpr double kCutPlaceMinPlaneC = 0.001;

void CutPlaceMessage(int32_t entry) { MessageBoxF(MB_OK, "%s", WoxSettings().GetResStdString(entry).c_str()); }

Vector3D ToVector(const API_Coord3D& c) { return Vector3D(c.x, c.y, c.z); }

// The element the host last reported under the cursor while a click input runs.
API_Guid* g_cutPlaceUnder = nullptr;

void CutPlaceElemUnderCursor(const API_Guid* elemGuid, const API_Coord3D*, const API_Coord3D*)
{
    // A report without an element overwrites the earlier one, so a click on empty space does not
    // keep a piece the cursor passed before.
    if (g_cutPlaceUnder != nullptr)
        *g_cutPlaceUnder = elemGuid != nullptr ? *elemGuid : APINULLGuid;
}

// Points the callback at the caller's GUID while the input runs.
class CutPlaceClickScope {
public:
    explicit CutPlaceClickScope(API_Guid& under) { g_cutPlaceUnder = &under; }
    // Runs on the early returns after a cancelled input too; otherwise the pointer would outlive
    // the local GUID it refers to.
    ~CutPlaceClickScope() { g_cutPlaceUnder = nullptr; }
    // A copy would clear the shared pointer in its destructor while the original still needs it.
    CutPlaceClickScope(const CutPlaceClickScope&) = delete;
    CutPlaceClickScope& operator=(const CutPlaceClickScope&) = delete;
};

// The point moved along the plane's normal onto it.
Vector3D OntoPlane(const PlaneEq& plane, const Vector3D& p)
{
    const Vector3D n = PlaneNormal(plane);
    const double nn = n.Dot(n);
    if (nn < 1e-24)
        return p;
    // Dividing by nn allows for a normal that is not of unit length. Plane (0, 0, 1, -3) and point
    // (1, 1, 5) give a distance of 2 and the result (1, 1, 3).
    return p - n * ((n.Dot(p) + plane.d) / nn);
}

// The point moved vertically onto a plane that is not vertical.
Vector3D LiftOntoPlane(const PlaneEq& plane, const Vector3D& p)
{
    if (std::fabs(plane.c) < 1e-12)
        return p;
    // Solves the plane equation for z and keeps x and y: plane (1, 0, 1, -5) and point (2, 7, 0)
    // give z = 3.
    return Vector3D(p.x, p.y, -(plane.a * p.x + plane.b * p.y + plane.d) / plane.c);
}

}  // namespace

bool PickCuttingPlace(CWoxPlankList& list, WoxCutRequest& place, uint32_t kindMask, const API_Guid* target,
                      const PlanePolygon* cutPolygon)
{
    // 1.
    if (InputInProgress())
        return false;
    CWoxInputInProgressScope busy;
    place.target = target != nullptr ? *target : APINULLGuid;
    const bool withTarget = target != nullptr && *target != APINULLGuid;
    place.boardPolygon = cutPolygon;
    // A cut polygon overrides the click type, so the pieces then come from the selection as they
    // do for a line.
    const bool click = place.settings.cutType == kCutTypeClick && cutPolygon == nullptr;
    const bool asked = !withTarget && cutPolygon == nullptr;
    // 2.
    bool fromSelection = true;
    if (!click) {
        vx::CElemListHolderNoDup found;
        found.CollectSelection(API_ZombieElemID, false, false, false, true);
        if (found.GetCount() == 0) {
            found.CollectByTypeInPlan(API_ObjectID, 0, true);
            fromSelection = false;
        }
        list.AddFromList(found, true, nullptr, nullptr, kindMask);
        if (list.Count() == 0) {
            CutPlaceMessage(kCutPlaceNoPlank);
            return false;
        }
    }
    // 3.
    API_Coord3D raw1{}, raw2{};
    // Starting from the target lets the click branch below find its piece without any input.
    API_Guid clicked = withTarget ? place.target : APINULLGuid;
    if (asked) {
        const std::string prompt = WoxSettings().GetResStdString(kCutPlacePrompt);
        API_GetPointType point{};
        std::snprintf(point.prompt, sizeof point.prompt, "%s", prompt.c_str());
        CutPlaceClickScope under(clicked);
        if (ACAPI_Interface(APIIo_GetPointID, &point, nullptr,
                            click ? reinterpret_cast<void*>(&CutPlaceElemUnderCursor) : nullptr) != NoError)
            return false;
        // Both points start equal; only a line input moves the second one, so a click cut ends
        // with two identical points.
        raw1 = raw2 = point.pos;
        if (!click) {
            API_GetLineType line{};
            std::snprintf(line.prompt, sizeof line.prompt, "%s", prompt.c_str());
            line.startCoord = point.pos;
            if (ACAPI_Interface(APIIo_GetLineID, &line, nullptr, nullptr) != NoError)
                return false;
            raw2 = line.pos;
        }
    }
    if (click) {
        // The piece under the click (or the target handed in) is the one to cut.
        vx::CElemListHolderNoDup found;
        if (clicked != APINULLGuid)
            found.AddFromGuidVector({clicked});
        list.AddFromList(found, true, nullptr, nullptr, kindMask);
        if (list.Count() == 0) {
            CutPlaceMessage(kCutPlaceNoPlank);
            return false;
        }
    }
    // 4.
    API_DatabaseInfo db{};
    // A failed query counts as not being in the floor plan, and the points are then projected
    // along the plane's normal.
    const bool floorPlan = ACAPI_Database(APIDb_GetCurrentDatabaseID, &db, nullptr, nullptr) == NoError &&
                           db.typeID == APIWind_FloorPlanID;
    place.floorPlan = floorPlan ? 1 : 0;
    place.rawPoint1 = ToVector(raw1);
    place.rawPoint2 = ToVector(raw2);
    Vector3D p1 = place.rawPoint1, p2 = place.rawPoint2;
    // 5.
    PlaneEq plane{0, 0, 1, 0};
    const SectionViewPlane section;
    if (section.valid) {
        // A click cut keeps the initial true, so this refuses only the other cuts, when they fell
        // back to all pieces of the plan.
        if (!fromSelection) {
            CutPlaceMessage(kCutPlaceSelectInSection);
            return false;
        }
        plane = section.plane;
        section.ToModel(p1);
        section.ToModel(p2);
    } else if (WoxSettings().WorkPlaneOn()) {
        const double* w = WoxSettings().WorkPlane();
        // A nearly vertical plane is passed over because the lift divides by c; the floor plane z
        // = 0 set above then stays.
        if (std::fabs(w[2]) >= kCutPlaceMinPlaneC)
            plane = PlaneEq{w[0], w[1], w[2], w[3]};
    }
    // 6. and 7.
    place.drawingPlane = plane;
    // In plan the x and y the user picked must survive. On plane (1, 0, 1, 0) the point (2, 0, 0)
    // lifts to (2, 0, -2), while the projection along the normal would shift it to (1, 0, -1).
    if (floorPlan) {
        place.viewDirection = Vector3D(0, 0, 1);
        p1 = LiftOntoPlane(plane, p1);
        p2 = LiftOntoPlane(plane, p2);
    } else {
        place.viewDirection = PlaneNormal(plane);
        p1 = OntoPlane(plane, p1);
        p2 = OntoPlane(plane, p2);
    }
    place.pickPoint1 = p1;
    place.pickPoint2 = p2;
    // 8.
    return true;
}
