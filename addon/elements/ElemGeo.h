#pragma once
// The plane, axes and polygons of an element layer computed from one host source element: a wall, a slab or a plane
// roof seen in the layer's plane.

#include "ApiTypes.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

class CWoxOpEnv;
struct CWoxElemSettings;

// The plane a further source is cut in, so that it lands in the first source's coordinates.
struct ElemGeoReference {
    PlaneEq plane{0, 0, 0, 0};
    Vector3D origin;
    Vector3D yAxis;
};

// What one source gives: its polygons (u along the X axis, v along the Y axis from the origin) and the placement of its
// plane.
struct ElemGeoResult {
    PolyShapeList polys;
    PlaneEq plane{0, 0, 0, 0};
    Vector3D origin;
    Vector3D xAxis;
    Vector3D yAxis;
    Vector3D normal;
};

// The layer's plane on the source: a wall's face (anchor 1 right, 2 left, 3 reference line), a slab's top or bottom, a
// plane roof's top or bottom, moved by the anchor offset and the offset along the normal; the polygons are the source's
// 3D body projected onto it. With the settings' oversize switch on, the wall's windows and doors get their forced
// oversizes first. vx::CAcadException (APIERR_GENERAL) with the source's GUID: "Unsupported element type as source" for
// any other element, "Unsupported roof type" for a roof of several planes; a failed cut raises the host's code and
// "CalcElemGeo". Nothing is written into the result after a throw.
void CalcElemGeo(const CWoxElemSettings& settings, const API_Element& source, CWoxOpEnv* env, ElemGeoResult& out,
                 const ElemGeoReference* reference = nullptr);
