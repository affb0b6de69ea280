#pragma once
// The outline of a host element in a plane: the element's 3D model is read from the host
// once, kept by element GUID, and either cut by the plane (the section outline) or its
// faces are projected onto it. The polygons come in the plane's local coordinates: for
// the plane through O with unit normal n and the in-plane direction X, U = n x X and
// V = X, a model point giving (signed distance along U, signed distance along V) of its
// projection, measured from O.

#include <vector>

#include "ApiModel3D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

struct ElemEdge3D {
    Vector3D beg;
    Vector3D end;
    bool separator = false;  // no points: the next contour (a hole) of the face starts
};

struct ElemPgon3D {
    API_PgonType rec{};
    API_VectType normal{};
    std::vector<ElemEdge3D> edges;
};

struct ElemBody3D {
    bool present = false;  // false: the host reported the body deleted
    API_BodyType rec{};
    std::vector<ElemPgon3D> pgons;
    Vector3D ToModel(const Vector3D& p) const;
};

struct ElemModel3D {
    API_Guid guid = APINULLGuid;
    std::vector<ElemBody3D> bodies;

    static GSErrCode Load(ElemModel3D& out, const API_Elem_Head& head);
};

enum ElemCutMode { ElemCutSection = 0, ElemCutProjectFaces = 3 };

GSErrCode CutElemModelByPlane(const API_Elem_Head& head, const Vector3D& origin, const Vector3D& normal,
                              const Vector3D& xDir, PolyShapeList& out, int mode);
GSErrCode ProjectFaceToPlane(const ElemBody3D& body, const ElemPgon3D& pgon, PolyShape& out, const PlaneEq& plane,
                             const Sector3D& uAxis, const Sector3D& vAxis);
GSErrCode NestPolygons(PolyShapeList& list);
void EraseElemModel3D(const API_Guid& guid);
// Empties the whole model cache (every element's model is read anew when next asked).
void ClearElemModelCache();
// Whether the element's model is in the cache.
bool HasCachedElemModel3D(const API_Guid& guid);
