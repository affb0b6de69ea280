/*
 * Places the doors and windows of a layer's source walls as rectangles in the outline's local
 * plane, then gives each edge of a polygon a number for the opening it faces. CollectLayerOpenings
 * fills the records through MakeOpeningPoly. CollectElemOpenings then sends a probe from the
 * middle of each edge, and EdgeOpeningCode picks the nearest opening it can reach and works out
 * which side was hit. Lengths along the probe are compared with one shared tolerance, so the probe
 * direction must be a unit vector.
 */
#include "elements/ElemOpenings.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include "covers/CoverOpenings.h"
#include "elements/Elem.h"
#include "elements/ElemOutline.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerAcElem.h"
#include "shell/ApiForward.h"
#include "shell/host/WallHelpers.h"

namespace {

// Tolerance of the probe's parameters and of the opening sides it meets.
constexpr double kProbeTol = 1e-4;

// The orthogonal projection of a world point onto the outline's plane, in its local axes.
void WorldToOutline(const CWoxElemOutline& outline, const Vector3D& p, double& u, double& v)
{
    // The part of d square to the plane is simply dropped. u and v are true lengths only while
    // both axes are unit vectors, as nothing is normalised here.
    const Vector3D d = p - outline.origin;
    u = d.Dot(outline.xAxis);
    v = d.Dot(outline.yAxis);
}

bool ReadWall(const API_Guid& guid, API_Element& wall)
{
    std::memset(&wall, 0, sizeof wall);
    wall.header.guid = guid;
    // The type check matters because the caller goes on to read the wall member of the element,
    // which has meaning only for a wall.
    return ACAPI_Element_Get(&wall) == NoError && wall.header.typeID == API_WallID;
}

// Anything that is not a door is read through the window member, so only doors and windows may be
// passed in.
void OpeningSize(const API_Element& opening, double& width, double& height, double& position, double& sill)
{
    if (opening.header.typeID == API_DoorID) {
        width = opening.door.openingBase.width;
        height = opening.door.openingBase.height;
        position = opening.door.objLoc;
        sill = opening.door.lower;
    } else {
        width = opening.window.openingBase.width;
        height = opening.window.openingBase.height;
        position = opening.window.objLoc;
        sill = opening.window.lower;
    }
}

}  // namespace

bool MakeOpeningPoly(const CWoxElemOutline& outline, const API_Element& wall, const API_Element& opening,
                     PolyShape& out)
{
    // Cleared first, so that a false return below does not leave the corners of an earlier opening
    // in out.
    out.Clear();
    std::unique_ptr<CWoxPlankHandlerAcElem> piece;
    try {
        piece = std::make_unique<CWoxPlankHandlerAcElem>(wall);
    } catch (const std::exception&) {
        return false;
    }
    // The body is built on a raw pointer to the piece. The piece is declared first and therefore
    // destroyed last, and that order must stay.
    CWoxPlankBody body(piece.get());
    // Face 1 is the wall's right side: local x along the wall from its start, y up from its bottom.
    const PlanePolygon& face = body.faces[1];
    double w = 0, h = 0, p = 0, s = 0;
    OpeningSize(opening, w, h, p, s);
    // The position is the middle of the opening, the sill its lower edge. With p = 2.0, w = 0.9, s
    // = 0.8 and h = 1.2 the corners run from x 1.55 to 2.45 and from y 0.8 to 2.0.
    const double corners[4][2] = {{p - w / 2, s}, {p + w / 2, s}, {p + w / 2, s + h}, {p - w / 2, s + h}};
    for (const auto& c : corners) {
        Vector3D world;
        face.ToWorld(c[0], c[1], world);
        double u = 0, v = 0;
        WorldToOutline(outline, world, u, v);
        out.AddVertex(u, v);
    }
    out.CloseContour();
    return out.Finish();
}

// Records are appended and out is not cleared, so a caller can gather several layers into one
// list.
void CollectLayerOpenings(const CWoxElemOutline& outline, CWoxElem& layer, std::vector<ElemOpeningRecord>& out,
                          const OpeningCoverLinesFn& coverLines)
{
    for (const API_Guid& source : layer.Sources()) {
        API_Element wall;
        if (!ReadWall(source, wall))
            continue;
        for (API_ElemTypeID kind : {API_DoorID, API_WindowID}) {
            WallOpeningList openings;
            openings.LoadFromWall(wall.wall, kind);
            for (size_t i = 0; i < openings.Count(); ++i) {
                API_Element opening;
                if (openings.GetElem(i, opening) != NoError)
                    continue;
                ElemOpeningRecord record;
                if (!MakeOpeningPoly(outline, wall, opening, record.polygon))
                    continue;
                // Made anew for each opening, so the kind reported for one cannot carry over to
                // the next.
                WoxOpeningCoverData data;
                bool covered = false;
                try {
                    if (coverLines) {
                        covered = coverLines(wall, opening, data);
                    } else {
                        std::vector<WoxCoverLineEntry> lines;
                        // The lines themselves are dropped; what counts here is whether they could
                        // be made and the kind left in data.
                        covered = BuildOpeningCoverLines(nullptr, lines, wall, opening, data, opening.header.guid);
                    }
                } catch (const std::exception&) {
                    covered = false;
                }
                record.noCover = covered ? 0 : 1;
                // A kind of 0 means that none was reported, and the element's own type is used.
                // EdgeOpeningCode compares this value with API_DoorID and counts any other kind as
                // a window.
                record.kind = data.kind != 0 ? data.kind : int32_t(opening.header.typeID);
                out.push_back(std::move(record));
            }
        }
    }
}

int32_t EdgeOpeningCode(const PolyShape& clearance, const Point2D& p, double ux, double uy,
                        const std::vector<ElemOpeningRecord>& openings)
{
    const ElemOpeningRecord* best = nullptr;
    double bestParam = 0.0;
    Point2D bestHit;
    for (const ElemOpeningRecord& opening : openings) {
        // a and b go in as two points of the probe line and are read afterwards as the ends of the
        // chord that the line cuts from the opening.
        Point2D a = p, b{p.x + ux, p.y + uy};
        if (!opening.polygon.GetChordAlongLine(a, b, true, true))
            continue;
        const double endParam = (b.x - p.x) * ux + (b.y - p.y) * uy;
        // The chord ends behind p, so the opening lies on the other side of the edge.
        if (endParam < -kProbeTol)
            continue;
        const double startParam = (a.x - p.x) * ux + (a.y - p.y) * uy;
        // The near end counts unless it lies behind p, which happens when p is inside the opening.
        // A chord from 0.02 to 0.92 is hit at 0.02, one from -0.3 to 0.9 at 0.9.
        const bool startHit = startParam > -kProbeTol && startParam < endParam;
        const double param = startHit ? startParam : endParam;
        const Point2D hit = startHit ? a : b;
        // An opening that touches the edge has no gap to measure.
        if (param > kProbeTol) {
            double inside = 0.0;
            clearance.SegmentInsideLength(0.0, p, hit, false, nullptr, &inside);
            if (inside > kProbeTol)
                continue;  // material lies between the edge and the opening
        }
        // The comparison is strict, so of two openings at the same distance the earlier one in the
        // list stays.
        if (best == nullptr || param < bestParam) {
            best = &opening;
            bestParam = param;
            bestHit = hit;
        }
    }
    if (best == nullptr)
        return 0;
    // The side is read from the opening's bounding box, top first, so a hit on the top right
    // corner gives 1. A hit on none of the four box lines, as on a slanted rectangle, keeps 5.
    const Box2DData& box = best->polygon.Box();
    int32_t side = 5;
    if (std::fabs(bestHit.y - box.yMax) <= kProbeTol)
        side = 1;
    else if (std::fabs(bestHit.x - box.xMax) <= kProbeTol)
        side = 2;
    else if (std::fabs(bestHit.y - box.yMin) <= kProbeTol)
        side = 3;
    else if (std::fabs(bestHit.x - box.xMin) <= kProbeTol)
        side = 4;
    // A door hit on its left side without cover lines gives 4 + 20 + 100 = 124, a covered window
    // hit on top 1 + 10 = 11.
    int32_t code = side + (best->kind == API_DoorID ? 20 : 10);
    if (best->noCover != 0)
        code += 100;
    return code;
}

void CollectElemOpenings(const CWoxElemOutline& outline, const std::vector<ElemOpeningRecord>& openings,
                         const PolyShape& polygon, int32_t sign, std::vector<ElemEdgeRecord>& out)
{
    std::vector<Segment2D> edges;
    polygon.GetEdgeSegments(edges, true, true);
    if (edges.empty())
        return;
    // Chosen after the test for no edges, so an empty polygon returns quietly even when the
    // outline has no front polygon to give.
    const PolyShape& clearance = sign < 0 ? outline.FrontPolyX() : polygon;
    const double s = sign < 0 ? -1.0 : 1.0;
    for (const Segment2D& e : edges) {
        ElemEdgeRecord record;
        record.x1 = e.x1;
        record.y1 = e.y1;
        record.x2 = e.x2;
        record.y2 = e.y2;
        const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
        const double length = std::hypot(dx, dy);
        // An edge without length has no direction and would divide by zero. It keeps code 0 but
        // still gets its record, so records and edges match one to one.
        if (length > 0.0) {
            const Point2D mid{(e.x1 + e.x2) / 2, (e.y1 + e.y2) / 2};
            // (dy, -dx) is the edge direction turned to the right. For an edge from (0, 0) to (2,
            // 0) the probe starts at (1, 0) and runs along (0, -1), or along (0, 1) when sign is
            // negative.
            record.code = EdgeOpeningCode(clearance, mid, dy / length * s, -dx / length * s, openings);
        }
        out.push_back(record);
    }
}

// Reads the openings afresh on each call. For several polygons of one layer it is cheaper to
// collect them once and use the other overload.
void CollectElemOpenings(const CWoxElemOutline& outline, CWoxElem& layer, const PolyShape& polygon, int32_t sign,
                         std::vector<ElemEdgeRecord>& out)
{
    std::vector<ElemOpeningRecord> openings;
    CollectLayerOpenings(outline, layer, openings);
    CollectElemOpenings(outline, openings, polygon, sign, out);
}
