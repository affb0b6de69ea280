#pragma once
// Where a click lands in the model: the window's coordinates taken into the model, and the
// face of an element's 3D body under the cursor.

#include "ApiTypes.h"
#include "HostApp.h"

namespace hostapp {

// How far a point may lie from a face and still be on it (metres).
constexpr double kSurfaceTolerance = 1e-4;

// The face of one of the element's bodies that holds the point (model coordinates) within
// kSurfaceTolerance, the first one in body order: true with its outward unit normal.
// Hidden faces are not under the cursor: the user sees through them.
bool FaceNormalAt(Application& app, const ElementRec& elem, const API_Coord3D& point, API_Coord3D& normal);

// A point given in the current window's coordinates, in the model: unchanged in the floor
// plan and the 3D window; in a section or elevation window (x along the window, y up)
// through the plane of the section element it shows. False when such a window shows no
// section element with a main line.
bool WindowPointToModel(const API_Coord3D& window, API_Coord3D& model);

}  // namespace hostapp
