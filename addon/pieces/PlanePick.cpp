/*
 * Turns one click on a surface, or three clicked points, into a plane. WXMISC_ClickPlane keeps the
 * pick's state on its stack and runs the point inputs; the callbacks receive no context of their
 * own, so they reach that state through g_pick. With a single click, the hover callback records
 * the surface under the cursor and the plane is built from that record, not from the clicked
 * position. With three points, the returned positions are collected and the feedback callback
 * connects them to the cursor.
 */
#include "pieces/PlanePick.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ApiNotify.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/Units.h"

namespace {

ClickPlaneState* g_pick = nullptr;

Vector3D ToVector(const API_Coord3D& c) { return {c.x, c.y, c.z}; }

bool IsFinite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One point input with the pick's callbacks; the pick is reachable only while it runs.
GSErrCode PickPoint(ClickPlaneState& state, const std::string& prompt, bool withHover, API_Coord3D& pos)
{
    API_GetPointType input{};
    std::snprintf(input.prompt, sizeof input.prompt, "%s", prompt.c_str());
    // Clears the pointer on each way out, an exception included, since the state it points to is a
    // local of the caller.
    struct Reset {
        ~Reset() { g_pick = nullptr; }
    } reset;
    g_pick = &state;
    const GSErrCode err = ACAPI_Interface(APIIo_GetPointID, &input, reinterpret_cast<void*>(&WXMISC_ClickPlaneFeedback),
                                          withHover ? reinterpret_cast<void*>(&WXMISC_ClickPlaneHover) : nullptr);
    // Copied even when the input failed, so callers test the returned code before using it.
    pos = input.pos;
    return err;
}

bool FloorPlanIsCurrent()
{
    API_DatabaseInfo db{};
    return ACAPI_Database(APIDb_GetCurrentDatabaseID, &db, nullptr, nullptr) == NoError &&
           db.typeID == APIWind_FloorPlanID;
}

// The normal of three picked points, turned so that it points up, else along +x, else +y;
// false when the points give none.
bool ThreePointNormal(const ClickPlaneState& state, Vector3D& normal)
{
    // Both directions start at the first point, so each of the other two must lie at least 0.001
    // from it.
    Vector3D u = state.points[1] - state.points[0];
    Vector3D v = state.points[2] - state.points[0];
    if (u.Length() < 0.001 || v.Length() < 0.001)
        return false;
    u.Normalize();
    v.Normalize();
    if (CompareDir3D(u, v, 2e-5) != 0) {
        // Points on one horizontal line in the floor plan mean the vertical plane through it.
        if (!FloorPlanIsCurrent() || std::fabs(u.z) >= 5e-4)
            return false;
        v = {0.0, 0.0, 1.0};
    }
    // Both factors have length 1, so the length of the product is the sine of their angle and near
    // zero means no usable normal.
    normal = u.Cross(v);
    if (normal.Length() < 1e-5)
        return false;
    normal.Normalize();
    // Makes the result independent of the click order. For (0,0,0), (1,0,0), (2,0,0) in the floor
    // plan, u is (1,0,0), v becomes (0,0,1) and the product is (0,-1,0); z and x are both below
    // 0.001, so y decides and the normal turns to (0,1,0).
    double deciding = normal.z;
    if (std::fabs(deciding) < 0.001)
        deciding = std::fabs(normal.x) < 0.001 ? normal.y : normal.x;
    if (deciding < 0.0)
        normal = -normal;
    return true;
}


void DrawLine(const Vector3D& a, const Vector3D& b)
{
    API_RubberLineType line{};
    line.c1 = {a.x, a.y, a.z};
    line.c2 = {b.x, b.y, b.z};
    ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr);
}

}  // namespace

ClickPlaneState*& ClickPlaneInProgress() { return g_pick; }

bool WXMISC_ClickPlane(PlaneEq& plane, bool singleClick, DG::Item* textItem)
{
    // 1.
    if (g_pick != nullptr)
        return false;
    ClickPlaneState state;
    API_Coord3D pos{};
    if (singleClick) {
        // 2.
        state.count = -1;
        if (PickPoint(state, WoxSettings().GetResStdString(141), true, pos) != NoError || !state.hovered.set)
            return false;
        Vector3D normal = state.hovered.normal;
        // The finite tests are needed besides the length test: a NaN length compares false with
        // 1e-5 and would pass.
        if (!IsFinite(normal) || !IsFinite(state.hovered.point) || normal.Length() < 1e-5)
            return false;
        normal.Normalize();
        plane = MakePlane(state.hovered.point, normal);
    } else {
        // 3.
        for (int32_t k = 1; k <= 3; ++k) {
            if (PickPoint(state, WoxSettings().FormatResStdString(136, k), false, pos) != NoError)
                return false;
            // Stored before count is raised, so the feedback of the next input finds only filled
            // points.
            state.points[k - 1] = ToVector(pos);
            state.count = k;
        }
        // 4.
        Vector3D normal;
        if (!ThreePointNormal(state, normal) || !IsFinite(normal) || !IsFinite(state.points[0]))
            return false;
        plane = MakePlane(state.points[0], normal);
    }
    // 5.
    if (textItem != nullptr)
        WXMISC_ShowPlane(plane, *textItem);
    return true;
}

void WXMISC_ClickPlaneFeedback(const API_RubberLineInfo* info)
{
    // 1.
    ClickPlaneState* state = g_pick;
    if (state == nullptr || info == nullptr)
        return;
    const Vector3D cursor = ToVector(info->actCoord);
    // 2.
    if (state->count == -1) {
        // The hovered surface may change between calls; a call without drawFlag repeats the lines
        // of the surface last drawn.
        if (info->drawFlag)
            state->remembered = state->hovered;
        const ClickPlaneSurface& surface = state->remembered;
        if (!surface.set)
            return;
        const Vector3D& n = surface.normal;
        // Horizontal and perpendicular to n. For n = (0,0,1) it has no length, so the x axis
        // stands in.
        Vector3D h{-n.y, n.x, 0.0};
        if (h.Length() < 0.001)
            h = {1.0, 0.0, 0.0};
        else
            h.Normalize();
        // The cross lies in the surface: along the surface's line with the vertical plane h,
        // and across it.
        Vector3D d;
        h.Cross(n, d, true);
        Vector3D e;
        d.Cross(n, e, true);
        const Vector3D& p = surface.point;
        DrawLine(p - d * 0.5, p + d * 0.5);
        DrawLine(p - e * 0.5, p + e * 0.5);
    }
    // 3.
    for (int32_t i = 0; i < state->count; ++i)
        DrawLine(cursor, state->points[i]);
    // At most two points are joined here, as count reaches 3 only after the last input has ended;
    // -1 skips both loops.
    for (int32_t i = 0; i < state->count; ++i)
        for (int32_t j = 0; j < state->count; ++j)
            if (i != j)
                DrawLine(state->points[i], state->points[j]);
}

void WXMISC_ClickPlaneHover(const API_Guid* elemGuid, const API_Coord3D* surfacePoint, const API_Coord3D* normal)
{
    ClickPlaneState* state = g_pick;
    if (state == nullptr)
        return;
    // Cleared first, so that a click after the cursor has left an element cannot use the earlier
    // surface.
    state->hovered.set = false;
    if (elemGuid == nullptr || *elemGuid == APINULLGuid || surfacePoint == nullptr || normal == nullptr)
        return;
    state->hovered.set = true;
    state->hovered.point = ToVector(*surfacePoint);
    state->hovered.normal = ToVector(*normal);
}

void WXMISC_ShowPlane(const PlaneEq& plane, DG::Item& item)
{
    char angle[64];
    // The angle between the normal and the vertical, in radians from 0 to pi: (0,0,1) gives 0,
    // (1,0,0) gives pi/2. The normal's length cancels out.
    FormatValueInUnits(std::atan2(std::sqrt(plane.a * plane.a + plane.b * plane.b), plane.c), kUnitAngle, angle,
                       sizeof angle, kUnitPrefsWorking, nullptr);
    std::string text = WoxSettings().FormatResStdString(90, angle);
    char xyz[96];
    // Adding 0 shows a component of -0 as 0.
    std::snprintf(xyz, sizeof xyz, " xyz: %.1f %.1f %.1f", plane.a + 0.0, plane.b + 0.0, plane.c + 0.0);
    text += xyz;
    SetItemTextA(item, text.c_str());
}
