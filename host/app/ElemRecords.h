#pragma once
// The typed element records and the placement the scenario and project files keep
// (ElemGeometry) describe the same element; these keep them in step, and answer the
// outline, bounds and neighbour kind of an element.

#include <string>
#include <vector>

#include "ApiElemGeometry.h"
#include "ApiNotify.h"
#include "ApiTypes.h"
#include "HostApp.h"

namespace hostapp {

// Placement into the typed record (after the scenario placed or moved an element).
void RecordFromGeometry(ElementRec& e);
// The typed record into the placement (after the add-on changed the record).
void GeometryFromRecord(ElementRec& e);

// How far a wall reaches to either side of its reference line (begin to end): its reference
// face lies `offset` to the left of the line and the opposite face `thickness - offset` to the
// right; a flipped wall is the mirror image, its reference face to the right. Both extents
// may be negative when the line lies outside the wall. The plan outline, the body and the
// openings of a wall all take its place from here, so plan and model never disagree.
struct WallExtents {
    double left;
    double right;
};
WallExtents WallExtentsOf(const API_WallType& wall);

// The element's plan outline, one closed contour without the closing vertex; false for
// elements without an area (points, lines of zero width).
bool ElemOutline(const ElementRec& e, std::vector<API_Coord>& outline);
// A column's plan outline, counterclockwise: the depth along its axis and the width across
// it, the veneer around both (the add-on reads the record the same way); a round column is
// a many-sided polygon about the depth as diameter. False when it has no extent.
bool ColumnOutline(const API_ColumnType& column, std::vector<API_Coord>& outline);
// The element's 3D box in the model, its story's level included; false when it has no
// extent the host knows.
bool ElemBounds(const ElementRec& e, API_Box3D& box);

// The drawing data of a beam's profile: its profile attribute's drawing when the beam is of
// the profile structure and the attribute exists, else null.
const std::string* BeamProfileDrawing(const API_BeamType& beam);

// Neighbour kind of a whole element of the type (0: the type has none), and back.
int32_t NeigKindOfType(API_ElemTypeID type);
API_ElemTypeID TypeOfNeigKind(int32_t kind);

// Moves, rotates or mirrors an element's placement and record by the transformation.
void TransformElement(ElementRec& e, const API_ActTranPars& tran);

}  // namespace hostapp
