#pragma once
// Geometric routines the machining classes share.

#include <cstdint>
#include <vector>

#include "Geom3D.h"
#include "Geometry.h"

struct Vector3D;
class CWoxMcBase;
class CWoxPlankBody;
class PlanePolygon;
class PolyShape;

// The plane through the point whose normal is u turned about the axis by a - 90 degrees,
// then about v (turned the same first way) by -(b - 90 degrees); a and b in radians.
void PlaneFromAngles(double a, double b, const Vector3D& point, const Vector3D& u, const Vector3D& v,
                     const Vector3D& axis, PlaneEq& out);

// A point given in a face's own axes (x and y in the face, z along its outward normal) in
// the world.
Vector3D FacePointToWorld(const PlanePolygon& face, const Vector3D& local);

// Cuts the polygon (in its own plane's axes) by the body's six face planes, then by each
// extra plane, keeping the inner (negative) side of each. endFlags tells which ends cut into
// it: 1 the begin face, 2 the end face, and an extra plane with a sign that is not 0 counts
// as the end (positive) or the begin (negative). False as soon as nothing is left.
bool ClipPolygonToBody(PlanePolygon& polygon, const CWoxPlankBody& body, const std::vector<PlaneEq>& extraPlanes,
                       const std::vector<int32_t>& extraSigns, int32_t& endFlags);

// The axis-aligned box of a rectangle w wide along the direction at the angle (degrees)
// and h high on its left, whose first edge is centred at (x, y).
Box2DData TenonSectionBox(double x, double y, double w, double h, double angle);

// How another tenon's section relates to this one's, with tolerance 1e-5: 2 when it lies
// inside and this tenon is longer (within 0.001), 1 when it lies inside but is longer or when
// they overlap, 0 when they are apart.
int32_t CompareTenonSections(const Box2DData& mine, double length, const Box2DData& theirs, double otherLength);

// The rectangle of half width w around the machining's line (par1, par2)-(par3, par4),
// finished; a line shorter than 1e-5 gives an empty polygon.
void McLineOutline(const CWoxMcBase& mc, double w, PolyShape& out);
