#include "elements/ElemGeo.h"

#include <cmath>

#include "elements/ElemOutline.h"
#include "elements/ElemSettings.h"
#include "geometry/ElemModelCut.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "shell/Messages.h"
#include "shell/host/WallHelpers.h"

namespace {

// Y of a plane rising at the angle from the plan direction (ux, uy): (0, cos, sin) turned about the vertical by the
// direction's angle.
Vector3D RisingY(double ux, double uy, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {-uy * c, ux * c, s};
}

}  // namespace

void CalcElemGeo(const CWoxElemSettings& settings, const API_Element& source, CWoxOpEnv* env, ElemGeoResult& out,
                 const ElemGeoReference* reference)
{
    const API_Guid& guid = source.header.guid;
    Vector3D origin, xAxis, yAxis;
    double thickness = 0.0;
    const API_ElemTypeID type = source.header.typeID;
    // 1. Origin and axes by the source's type.
    if (type == API_WallID) {
        const API_WallType& wall = source.wall;
        double ux = 0, uy = 0;
        Normalize2D(wall.endC.x - wall.begC.x, wall.endC.y - wall.begC.y, ux, uy);
        xAxis = {ux, uy, 0};
        yAxis = RisingY(ux, uy, M_PI / 2);  // walls here stand upright
        thickness = wall.thickness;
        API_Coord right{}, left{};
        WallFacePointsAtDist(0.0, &right, &left, wall);
        API_Coord at = right;
        if (settings.wallAnchor == 2)
            at = left;
        else if (settings.wallAnchor == 3)
            at = wall.begC;
        origin = {at.x, at.y, wall.bottomOffset + ElemStoryLevel(source.header.floorInd)};
    } else if (type == API_SlabID) {
        origin = {0, 0, ElemStoryLevel(source.header.floorInd) + source.slab.level};
        xAxis = {1, 0, 0};
        yAxis = {0, 1, 0};
        thickness = source.slab.thickness;
    } else if (type == API_RoofID) {
        const API_PlaneRoofData& roof = GetPlaneRoofX(source);
        API_Coord beg = roof.baseLine[0], end = roof.baseLine[1];
        if (!roof.posSign)
            std::swap(beg, end);
        double ux = 0, uy = 0;
        Normalize2D(end.x - beg.x, end.y - beg.y, ux, uy);
        origin = {beg.x, beg.y, ElemStoryLevel(source.header.floorInd) + roof.levelHeight};
        xAxis = {ux, uy, 0};
        yAxis = RisingY(ux, uy, roof.angle);
        thickness = roof.thickness;
    } else {
        ThrowAcadErrorElem(APIERR_GENERAL, guid, "Unsupported element type as source");
    }
    // 2. - 4. The normal, the side of a roof or slab, the offsets.
    Vector3D normal;
    yAxis.Cross(xAxis, normal, true);
    if (type == API_RoofID)
        origin = origin - normal * thickness;
    if ((type == API_RoofID || type == API_SlabID) && settings.wallAnchor == 2)
        origin = origin + normal * thickness;
    origin = origin - normal * (settings.anchorOffset + settings.normalOffset);
    const PlaneEq plane = MakePlane(origin, normal);

    // 5. The cut in this plane, or in the reference plane.
    Vector3D cutOrigin = origin, cutNormal = normal, cutY = yAxis;
    if (reference != nullptr) {
        cutOrigin = reference->origin;
        cutNormal = PlaneNormal(reference->plane);
        cutY = reference->yAxis;
    }

    // 6. - 8. The body as the source is now, the oversizes forced on a wall's openings when
    // asked, its faces projected onto the plane. The source's own model is cut (read anew,
    // never a kept one): a copy made for the cut would come without the wall's openings.
    if (type == API_WallID && settings.forceOversizes != 0) {
        // The environment's oversize object reports the parts without oversize parameters at
        // its close.
        vx::CAcadForceOverSize own;
        vx::CAcadForceOverSize& oversizes = env != nullptr ? env->OverSize() : own;
        API_WallType wall = source.wall;
        oversizes.ForceOverSizes(wall, settings.topOversize, settings.bottomOversize, settings.sideOversize);
    }
    EraseElemModel3D(guid);
    PolyShapeList polys;
    const GSErrCode err = CutElemModelByPlane(source.header, cutOrigin, cutNormal, cutY, polys, ElemCutProjectFaces);
    EraseElemModel3D(guid);
    if (err != NoError)
        ThrowAcadErrorElem(err, guid, "CalcElemGeo");

    out.polys = std::move(polys);
    out.plane = plane;
    out.origin = origin;
    out.xAxis = xAxis;
    out.yAxis = yAxis;
    out.normal = normal;
}

bool CWoxElemOutline::ProjectPlanPoly(PolyShape& polygon) const
{
    const Vector3D up{0, 0, 1};
    for (PolyVertex& v : polygon.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        Vector3D hit;
        if (!Vector3D(v.x, v.y, 0).IntersectRayPlane(up, plane, hit))
            return false;
        const Vector3D d = hit - origin;
        v.x = d.Dot(xAxis);
        v.y = d.Dot(yAxis);
    }
    return polygon.Finish();
}
