#include "pieces/handlers/PlankHandlerRoof.h"

#include <algorithm>
#include <cmath>

#include "geometry/Line2D.h"
#include "pieces/ElemToPlank.h"
#include "shell/Messages.h"

namespace {

constexpr int32_t kErrRoofGeometry = int32_t(0x81060001);

}  // namespace

CWoxPlankHandlerRoof::CWoxPlankHandlerRoof(const API_Element& elem)
{
    outline_.SetFromElement(elem, true, false, nullptr);
    Bind(elem);
}

void CWoxPlankHandlerRoof::GetBottomLine3D(CWoxBottomLine3D& line, int32_t)
{
    // 1., 2. A plane roof that does not stand upright.
    const API_RoofType& roof = Elem().roof;
    if (roof.roofClass != API_PlaneRoofID)
        ThrowAcadErrorElem(kErrRoofGeometry, Guid(), "Unsupported roof type");
    const API_PlaneRoofData& plane = roof.planeRoof;
    const double slope = plane.angle;
    if (std::fabs(std::cos(slope)) < 1e-4)
        ThrowAcadErrorElem(kErrRoofGeometry, Guid(), "Roof angle too close to 90 deg");

    // 3., 4. How far the outline reaches across the pivot line (negative on its left) and
    //        along it.
    Line2D pivot;
    pivot.SetXY(plane.baseLine[0].x, plane.baseLine[0].y, plane.baseLine[1].x, plane.baseLine[1].y);
    double minH = 1e100, maxH = -1e100, minP = 1e100, maxP = -1e100;
    for (const PolyVertex& v : outline_.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        double foot = 0.0;
        const double h = pivot.Project({v.x, v.y}, false, &foot);
        minH = std::min(minH, h);
        maxH = std::max(maxH, h);
        minP = std::min(minP, foot);
        maxP = std::max(maxP, foot);
        if ((v.flags & PV_CONTOUREND) != 0)
            break;
    }
    if (maxH < minH)
        ThrowAcadErrorElem(kErrRoofGeometry, Guid(), "CWoxPlankHandlerRoof::GetBottomLine3D not inited");

    // 5. The underside's height where the block starts: at the outline's edge nearest the
    //    left of the pivot line. The signed distance keeps an outline that lies wholly on
    //    the right, clear of the line, covered by the block instead of mirrored across it.
    const double k = plane.posSign ? 1.0 : -1.0;
    const double z = ElemStoryLevel(Elem().header.floorInd) + plane.levelHeight - std::tan(slope) * k * minH;

    // 6. The middle of the outline along the pivot line, at that edge (negative distances
    //    lie along the left normal).
    Point2D mid;
    pivot.PointAt((minP + maxP) / 2, mid);
    const double nx = pivot.length > 1e-5 ? -pivot.dy / pivot.length : 0.0;
    const double ny = pivot.length > 1e-5 ? pivot.dx / pivot.length : 0.0;

    // 7. Across the pivot line, towards its right, down or up the slope.
    CWoxBottomLine3D::Build(line, mid.x - nx * minH, mid.y - ny * minH, z, (maxH - minH) / std::cos(slope), 0.0, 0.0,
                            std::atan2(-pivot.dx, pivot.dy), -k * slope, 0.0, maxP - minP, plane.thickness);
}
