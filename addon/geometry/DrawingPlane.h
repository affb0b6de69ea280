#pragma once
// The user's drawing (working) plane, kept by the global state object: its frame as a
// plane polygon, and points carried vertically onto it. A plane counts as usable only when
// it is set and not vertical (|c| >= 0.001), since points reach it along the vertical.

#include "geometry/Vector3D.h"

// The frame of a non-vertical plane: origin where the vertical through (0, 0) meets it, X
// along its line with the plane y = 0 (pointing to +x), Y = n x X, a 1 x 1 rectangle.
// False, with the output unchanged, for a plane the vertical does not meet.
bool DrawingPlaneFrame(const PlaneEq& plane, PlanePolygon& out);

// Moves the point vertically onto the drawing plane when one is usable; the result is how
// far it moved down (negative when up), 0 when it stays.
double ProjectToDrawingPlane(Vector3D& point);
