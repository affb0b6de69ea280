#pragma once
// Picking a plane in the model: one click on a surface (the plane of the surface under the
// cursor) or three clicked points. One pick at a time: the state of the pick in progress is
// reachable from the host's callbacks while its point input runs, and only then.

#include <cstdint>

#include "ApiInput.h"
#include "geometry/Vector3D.h"

namespace DG {
class Item;
}

// A surface the host reported under the cursor.
struct ClickPlaneSurface {
    bool set = false;
    Vector3D point;
    Vector3D normal;
};

struct ClickPlaneState {
    Vector3D points[3];
    int32_t count = 0;  // picked points; -1 in single-click mode
    ClickPlaneSurface hovered;
    ClickPlaneSurface remembered;  // what the feedback drew last
};

// The state of the pick whose point input runs, or null.
ClickPlaneState*& ClickPlaneInProgress();

// Lets the user pick a plane: with singleClick the surface clicked, else the plane through
// three clicked points. True with the plane; false when the input is cancelled or fails,
// when the clicks give no plane, or when a pick is already running (then without asking).
// With a text item, the item shows the plane's angle and normal.
bool WXMISC_ClickPlane(PlaneEq& plane, bool singleClick, DG::Item* textItem);

// Shows the plane in the item: "Plane angle" with its angle from the horizontal in the
// user's angle units, and its normal.
void WXMISC_ShowPlane(const PlaneEq& plane, DG::Item& item);

// The host's feedback while the cursor moves: the cross on the hovered surface, and lines
// from the cursor to the picked points and between them.
void WXMISC_ClickPlaneFeedback(const API_RubberLineInfo* info);

// The host's element-under-cursor callback: the surface under the cursor, or none.
void WXMISC_ClickPlaneHover(const API_Guid* elemGuid, const API_Coord3D* surfacePoint, const API_Coord3D* normal);
