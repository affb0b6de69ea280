#pragma once
// The outline of an element layer: its polygons in the local 2D coordinates of the layer's
// plane (u along the X axis, v along the Y axis, metres) and the plane, origin and axes that
// place them in the model. The operations leave it normalised: the polygons' common box
// starts at local (0, 0) and the placement's width and height are the box's size.

#include <vector>

#include "ApiTypes.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

union API_Element;
class CWoxElem;
struct CWoxElemSettings;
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
    // A new plane along the picked plan segment p1-p2 with the tilt (radians; pi/2 stands the
    // layer up), moved against the normal by the record's anchor offset and offset along the
    // normal. Existing polygons are carried over onto the new line and cut or extended to its
    // length; without polygons a rectangle from the record's bottom to top level is made.
    // vx::CAcadException (APIERR_GENERAL) for a segment shorter than 1e-4 (nothing changes),
    // and without polygons for a level switch off or a tilt within 1 degree of horizontal.
    void SetFromLine(const CWoxElemSettings& settings, const Point2D& p1, const Point2D& p2, double tilt);
    // World heights of the bottom (v min) and top (v max) of the polygons' box; true when they
    // differ by more than 5e-4.
    bool GetZRange(double& bottom, double& top) const;
    // The bottom (else top) edge of the single polygon set to the world height z, cut or
    // extended; false (nothing changed) without exactly one polygon, for a layer lying within
    // 1 degree of horizontal, or when the cut fails.
    bool SetLevel(bool bottom, double z);
    // The holes of every polygon, each as its own polygon, without those that run along two
    // opposite outer edges (a bridged opening of the whole height or length).
    void RemoveSpanningPolys(PolyShapeList& holes) const;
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
    // Each vertex of the plan polygon replaced by the local coordinates of its vertical
    // projection onto the plane; false when a vertical line misses the plane, else the
    // answer of finishing the polygon.
    bool ProjectPlanPoly(PolyShape& polygon) const;
    // The polygons from the source elements in order (ElemGeo.h: the first sets the plane,
    // the others are cut in it and merged), normalised, cut or extended to the settings'
    // levels, clipped to the root environment's limiting plan polygon, joined along bottom
    // and top, and bridged when the layer's own settings are continuous. vx::CAcadException
    // (APIERR_GENERAL) "Elements do not form parallel surface." with the GUID of a source
    // whose plane differs; the errors of reading and computing a source.
    void SetFromSources(const CWoxElemSettings& settings, const std::vector<API_Guid>& sources,
                        const CWoxElemSettings& layerSettings);

    // The world point of a local point.
    Vector3D ToWorld(double u, double v) const { return origin + xAxis * u + yAxis * v; }
    // The placement from plane, axes and origin with the polygons' box size.
    void SetPlacement(double width, double height);
};
