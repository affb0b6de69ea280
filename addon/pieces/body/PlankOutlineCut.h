#pragma once
// Cutting a plank to a drawn outline: its ends square or at an angle, its long sides
// lengthwise, notches where the outline steps in, and V-shaped ends where the outline comes
// to a point at a plank end. And the free place along a plank face for a text.

#include <cstdint>

#include "geometry/Line2D.h"

class CWoxPlankBody;
class IWoxPlankHandler;
class PlanePolygon;
class PolyShape;

// Machines the body's plank to the outline, given in the local coordinates of face k (0..5),
// edge by edge. Nothing is thrown for geometry reasons; the cut operations' own failures
// propagate.
void CutPlankToOutline(CWoxPlankBody& body, const PolyShape& outline, int32_t face);

// One outline edge from s to e: a lengthwise cut for an edge along the plank that has the
// outline on its left only, else an end cut. False for a face above 3 and for an edge along
// the plank with outline on both sides.
bool CutPlankByOutlineEdge(CWoxPlankBody& body, int32_t face, const Point2D& s, const Point2D& e,
                           const PolyShape& outline);

// The groove maker run on the piece with a box standing on the edge s-e of the face, depth
// deep on its right and one unit to each side of the face's plane.
bool GrooveBeyondEdge(IWoxPlankHandler* piece, const PlanePolygon& face, const Point2D& s, const Point2D& e,
                      double depth);

// A notch on the right of the edge s-e of the face: the groove maker with a box standing on
// the edge, one unit deep.
bool NotchBeyondEdge(CWoxPlankBody& body, const PlanePolygon& face, const Point2D& s, const Point2D& e);

// A V-cut ending at the begin or the end from the arms apex-a and apex-b, drawn on face k
// (0..3) in its local coordinates; the points move with the end when the end is cut back
// first. False when the arms open the wrong way.
bool AddVCutEnd(CWoxPlankBody& body, bool atBegin, int32_t face, Point2D& a, Point2D& apex, Point2D& b);

// Where along the plank a text of the length can stand on the side (1..6) near the position,
// clear of the texts and marks of the side's markings and of its grooves.
double FindMcTextPos(IWoxPlankHandler* plank, int32_t side, double position, double length);
