/*
 * Builds the plane of a section, elevation or interior elevation from its two-point main line and
 * converts points between model space and 2D coordinates on that plane. The constructor goes from
 * the current database to its linked element, then to that element's memo coordinates, and
 * InitFromSection turns these into the plane and its axes. Both conversions build the same frame
 * from that stored state and return false, leaving the point untouched, while no plane has been
 * set up.
 */
#include "geometry/SectionViewPlane.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ApiDrawing.h"
#include "ApiNotify.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/host/HostMemo.h"
#include "shell/host/HostUtils.h"

SectionViewPlane::SectionViewPlane()
{
    Vector3D x, y;
    valid = InitFromWindow(x, y) == NoError;
}

GSErrCode SectionViewPlane::InitFromWindow(Vector3D& x, Vector3D& y)
{
    API_DatabaseInfo db;
    std::memset(&db, 0, sizeof db);
    // Must run before the floor plan scope opens, because linkedElement is wanted from the
    // database that was current on entry.
    if (ACAPI_Database(APIDb_GetCurrentDatabaseID, &db, nullptr, nullptr) != NoError)
        return APIERR_GENERAL;
    // The section element lives in the floor plan's database.
    CFloorPlanScope plan;
    if (db.linkedElement == APINULLGuid)
        return APIERR_GENERAL;
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = db.linkedElement;
    GSErrCode err = ACAPI_Element_Get(&element);
    if (err != NoError)
        return err;
    if (element.header.hasMemo == 0)
        return APIERR_GENERAL;
    const API_ElemTypeID type = element.header.typeID;
    if (type != API_CutPlaneID && type != API_ElevationID && type != API_InteriorElevationID)
        return APIERR_GENERAL;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    err = HostGetElementMemo(db.linkedElement, &memo, APIMemoMask_SectionMainCoords);
    if (err != NoError)
        return err;
    std::vector<API_Coord> main;
    if (memo.coords != nullptr) {
        const size_t n = size_t(BMGetHandleSize(memo.coords)) / sizeof(API_Coord);
        const auto* c = reinterpret_cast<const API_Coord*>(*memo.coords);
        // Copied out because the handle's contents can't be used once the memo is disposed below.
        main.assign(c, c + n);
    }
    HostDisposeElemMemo(&memo);
    return InitFromSection(element, main.data(), int32_t(main.size()), x, y);
}

GSErrCode SectionViewPlane::InitFromSection(const API_Element& element, const API_Coord* mainCoords, int32_t count,
                                            Vector3D& x, Vector3D& y)
{
    // The first byte after the story and layer fields of the head: the element has a memo.
    if (element.header.hasMemo == 0)
        return APIERR_GENERAL;
    const API_ElemTypeID type = element.header.typeID;
    if (type != API_CutPlaneID && type != API_ElevationID && type != API_InteriorElevationID)
        return APIERR_GENERAL;
    // An empty vector arrives here with count 0 and is refused, whatever its data pointer is.
    if (mainCoords == nullptr || count != 2)
        return APIERR_GENERAL;
    double dx = 0.0, dy = 0.0;
    // A zero length means both points coincide, so the line has no direction.
    if (Normalize2D(mainCoords[1].x - mainCoords[0].x, mainCoords[1].y - mainCoords[0].y, dx, dy) == 0.0)
        return APIERR_GENERAL;
    const auto rec = ElemRecordAs<API_SectionViewType>(element);
    yDir = {0, 0, 1};
    // For a line from (0,0) to (10,0), xDir is (-1,0,0) and the cross product (0,1,0); with
    // reversedSide they become (1,0,0) and (0,-1,0).
    xDir = rec.reversedSide ? Vector3D(dx, dy, 0) : Vector3D(-dx, -dy, 0);
    plane = MakePlane({mainCoords[0].x, mainCoords[0].y, 0}, xDir.Cross(yDir));
    x = xDir;
    y = yDir;
    valid = true;
    return NoError;
}

void SectionViewPlane::Frame(PlanePolygon& pp) const
{
    Vector3D origin;
    // Anchoring at the projected world origin keeps coordinates independent of where along the
    // line the section starts.
    ProjectPointToPlane(origin, {0, 0, 0}, plane);
    pp.InitRect(plane, xDir, yDir, origin, 1.0, 1.0);
}

bool SectionViewPlane::ToModel(Vector3D& point) const
{
    if (!valid)
        return false;
    PlanePolygon pp;
    Frame(pp);
    // Only x and y are read as plane coordinates; an incoming z is ignored.
    pp.ToWorld(point.x, point.y, point);
    return true;
}

bool SectionViewPlane::FromModel(Vector3D& point) const
{
    if (!valid)
        return false;
    PlanePolygon pp;
    Frame(pp);
    double u = 0.0, v = 0.0;
    pp.ToLocal(point, u, v);
    // Distance from the plane is dropped, so ToModel can't restore a point that lay off it.
    point = {u, v, 0.0};
    return true;
}
