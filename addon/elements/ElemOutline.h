#pragma once
// The outline of an element layer: its polygons in the local 2D coordinates of the layer's
// plane (u along the X axis, v along the Y axis, metres) and the plane, origin and axes that
// place them in the model. The operations leave it normalised: the polygons' common box
// starts at local (0, 0) and the placement's width and height are the box's size.

#include "ApiTypes.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

union API_Element;
class CWoxElem;
namespace vx {
class CParamHandler;
}

struct CWoxElemOutline {
    PolyShapeList polys;
    PlaneEq plane{0, 0, 0, 0};
    Vector3D origin;  // world point of local (0, 0)
    Vector3D xAxis;   // unit, local u
    Vector3D yAxis;   // unit, local v; xAxis x normal
    Vector3D normal;  // unit; left of the X axis seen from above in a vertical layer
    PlanePolygon placement;

    // Moves the origin to the polygons' box corner and the polygons with it.
    void Normalize();
    // Plane, axes and one polygon from the layer object's record and parameters ("iPolygon",
    // "iTiltAngle"); a polygon that cannot be finished raises vx::CAcadException
    // "polygon err code=%d/%d" naming the object.
    void SetFromParams(const API_Element& elem, vx::CParamHandler& params);
    // Exactly this polygon, normalised.
    void SetSinglePoly(const PolyShape& polygon);
    // Turns the axes within the plane by the layer's "iRotY" (from X towards Y) and
    // re-expresses the polygons in them, normalised. With a polygon given, only that polygon
    // is re-expressed and the outline stays as it is.
    void RotateByRotY(CWoxElem& layer, PolyShape* single = nullptr);
    // The same by an angle in radians.
    void RotateBy(double angle, PolyShape* single = nullptr);
    // Mirrors across the outline's vertical middle; shift moves the plane along the normal
    // first; with turnNormal the normal turns round too.
    void Flip(bool turnNormal, double shift);
    // The first polygon; std::runtime_error "Element has no polygon" when there is none.
    const PolyShape& FrontPolyX() const;
    PolyShape& FrontPolyX();
    // World box of the outer contours, grown by the thickness along the normal; a zero box
    // without vertices.
    API_Box3D GetBox3D(double thickness) const;
    void Assign(const CWoxElemOutline& other) { *this = other; }

    // The world point of a local point.
    Vector3D ToWorld(double u, double v) const { return origin + xAxis * u + yAxis * v; }
    // The placement from plane, axes and origin with the polygons' box size.
    void SetPlacement(double width, double height);
};
