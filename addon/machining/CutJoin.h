#pragma once
// Splitting planks at a cutting plane, as the cut-and-join tools and the scripts' plane cut
// do: the two halves meet with a plain cut or a scarf joint, and with "Maintain machinings in
// related planks" they keep a cut operation pair that re-makes the joint when they change.

#include <cstdint>

#include "ApiTypes.h"
#include "Geom3D.h"
#include "geometry/Vector3D.h"
#include "machining/OpBase.h"

class CWoxPlankList;
class PolyShape;

struct WoxCutRequest {
    WoxCutJoinSettings settings{};
    int32_t throughProjections = 0;  // a projection piece in the list is cut on its master
    Vector3D viewDirection;          // along it picks and piece ends are carried onto the drawing plane
    double projectionLine[4] = {};   // x1, y1, x2, y2: the pick in a projection's 2D coordinates
    Vector3D pickPoint1, pickPoint2; // on the drawing plane
    PlaneEq drawingPlane{0, 0, 0, 0};  // for kind 100 the cutting plane itself
    int32_t boardMode = 0;           // boards: 0 both parts, -1 the left side or the polygon's inside, 1 the other
    // Boards cut by a polygon in its plane (carried onto each board along that plane's
    // normal) in place of the picked line; not owned.
    const PlanePolygon* boardPolygon = nullptr;
    int32_t floorPlan = 0;           // the pick was made in the floor plan
    Vector3D rawPoint1, rawPoint2;   // the clicked points as the window gave them
    API_Guid target{};               // the one piece to cut, null for those picked
};

// Splits every listed piece the request's cut crosses; the halves join the list with their
// entry's flags. sizeCheck marks a half left too small for deletion. The number of cuts.
int32_t CutAndJoinPlanks(CWoxPlankList& list, const WoxCutRequest& request, bool sizeCheck);
