/*
 * Copies placement between an element's plain geometry and its typed record, and computes plan
 * outlines, boxes and transforms from the two. The two copy directions mirror each other type by
 * type, so the side that was changed last must be the source, or the change is overwritten.
 * TransformElement edits the geometry together with fields that exist only in the record and then
 * pushes the geometry into the record; openings go the other way. A box comes from body vertices
 * where there are some, and otherwise from the plan outline or bare points with a height range
 * above the story level.
 */
#include "ElemRecords.h"

#include <algorithm>
#include <cmath>

#include "ApiDrawing.h"
#include "Attributes.h"
#include "GSGuid.h"
#include "Model3D.h"
#include "VectorImage.h"

namespace hostapp {

namespace {

API_Coord Pt(const std::array<double, 2>& p) { return {p[0], p[1]}; }
std::array<double, 2> Arr(const API_Coord& c) { return {c.x, c.y}; }

// The lookup also finds deleted elements, so the wall returned may be deleted; it is null when the
// owner is unknown, which callers have to test.
const ElementRec* OwnerWall(const ElementRec& opening)
{
    const API_Guid& owner = opening.rec.header.typeID == API_WindowID ? opening.rec.window.owner
                                                                     : opening.rec.door.owner;
    return Application::View().FindAnyElement(owner);
}

// A rectangle along the segment a-b, from `left` to the left of it to `right` to the right.
void BandAlong(const API_Coord& a, const API_Coord& b, double left, double right, std::vector<API_Coord>& out)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    // A segment shorter than 1e-9 has no usable direction, so the x axis stands in and nothing is
    // divided by zero.
    double ux = len < 1e-9 ? 1.0 : dx / len, uy = len < 1e-9 ? 0.0 : dy / len;
    double lx = -uy, ly = ux;  // left normal
    // The corners start to the right of a: for a = (0,0), b = (4,0), left 0.1 and right 0.2 they
    // are (0,-0.2), (4,-0.2), (4,0.1), (0,0.1), which is counter-clockwise.
    out = {{a.x - lx * right, a.y - ly * right},
           {b.x - lx * right, b.y - ly * right},
           {b.x + lx * left, b.y + ly * left},
           {a.x + lx * left, a.y + ly * left}};
}

// The outline around the element's bodies seen from above.
bool BodiesPlanOutline(const ElementRec& e, std::vector<API_Coord>& out)
{
    std::vector<API_Coord> pts;
    for (const Body3D& b : BuildElementBodies(Application::Get(), e))
        for (const Vec3& v : ModelVertices(b))
            pts.push_back({v.x, v.y});
    // Heights are dropped and the vertices of all bodies form one point set, so an element made of
    // several bodies still gets a single contour.
    out = vi::ConvexOutline(pts);
    return !out.empty();
}

}  // namespace

// Writes only the fields the geometry holds and leaves the rest of the record alone. Points are
// read only if there are enough of them, so an element without points keeps its recorded position
// while its sizes and level are still overwritten.
void RecordFromGeometry(ElementRec& e)
{
    const ElemGeometry& g = e.geometry;
    API_Element& r = e.rec;
    switch (r.header.typeID) {
    case API_WallID:
        if (g.points.size() >= 2) {
            r.wall.begC = Pt(g.points[0]);
            r.wall.endC = Pt(g.points[1]);
        }
        r.wall.thickness = g.thickness;
        r.wall.height = g.height;
        r.wall.bottomOffset = g.level;
        break;
    case API_SlabID:
        r.slab.thickness = g.thickness;
        r.slab.level = g.level;
        // The record counts the closing vertex that repeats the first one, which the geometry
        // leaves out: four corners give 5.
        r.slab.nCoords = int32_t(g.points.size()) + 1;
        break;
    case API_RoofID:
        // Both roof variants get the level and thickness without a look at roofClass; the way back
        // reads only the variant roofClass selects.
        r.roof.planeRoof.levelHeight = g.level;
        r.roof.planeRoof.thickness = g.thickness;
        r.roof.polyRoof.levelHeight = g.level;
        r.roof.polyRoof.thickness = g.thickness;
        break;
    case API_ColumnID:
        if (!g.points.empty())
            r.column.origoPos = Pt(g.points[0]);
        r.column.coreWidth = g.thickness;  // the depth is the record's own
        r.column.height = g.height;
        r.column.bottomOffset = g.level;
        r.column.axisRotationAngle = g.angle;
        break;
    case API_BeamID:
        if (g.points.size() >= 2) {
            r.beam.begC = Pt(g.points[0]);
            r.beam.endC = Pt(g.points[1]);
        }
        r.beam.width = g.thickness;
        r.beam.height = g.height;
        r.beam.level = g.level;
        break;
    case API_WindowID:
    case API_DoorID: {
        // Windows and doors share their layout apart from the head's type.
        API_WindowType& w = r.window;
        // For an opening the first point's x is a distance along the wall and not a plan
        // coordinate; its y carries nothing.
        if (!g.points.empty())
            w.objLoc = g.points[0][0];
        w.openingBase.width = g.thickness;
        w.openingBase.height = g.height;
        w.lower = g.level;
        break;
    }
    case API_ObjectID:
        SyncRecordFromGeometry(e);
        break;
    case API_HotspotID:
        if (!g.points.empty()) {
            // h is a copy, so the new position reaches the record only through SetElemRecord.
            auto h = ElemRecordAs<API_HotspotType>(r);
            h.pos = Pt(g.points[0]);
            SetElemRecord(r, h);
        }
        break;
    default:
        break;
    }
}

// Slabs and roofs take only thickness and level from the record; their outline points stay as they
// are. Types without a case here are left unchanged.
void GeometryFromRecord(ElementRec& e)
{
    ElemGeometry& g = e.geometry;
    const API_Element& r = e.rec;
    switch (r.header.typeID) {
    case API_WallID:
        g.points = {Arr(r.wall.begC), Arr(r.wall.endC)};
        g.thickness = r.wall.thickness;
        g.height = r.wall.height;
        g.level = r.wall.bottomOffset;
        break;
    case API_SlabID:
        g.thickness = r.slab.thickness;
        g.level = r.slab.level;
        break;
    case API_RoofID:
        g.level = r.roof.roofClass == API_PlaneRoofID ? r.roof.planeRoof.levelHeight : r.roof.polyRoof.levelHeight;
        g.thickness = r.roof.roofClass == API_PlaneRoofID ? r.roof.planeRoof.thickness : r.roof.polyRoof.thickness;
        break;
    case API_ColumnID:
        g.points = {Arr(r.column.origoPos)};
        g.thickness = r.column.coreWidth;
        g.height = r.column.height;
        g.level = r.column.bottomOffset;
        g.angle = r.column.axisRotationAngle;
        break;
    case API_BeamID:
        g.points = {Arr(r.beam.begC), Arr(r.beam.endC)};
        g.thickness = r.beam.width;
        g.height = r.beam.height;
        g.level = r.beam.level;
        break;
    case API_WindowID:
    case API_DoorID:
        g.points = {{r.window.objLoc, 0.0}};
        g.thickness = r.window.openingBase.width;
        g.height = r.window.openingBase.height;
        g.level = r.window.lower;
        break;
    case API_ObjectID:
        SyncGeometryFromRecord(e);
        break;
    case API_HotspotID:
        g.points = {Arr(ElemRecordAs<API_HotspotType>(r).pos)};
        break;
    default:
        break;
    }
}

bool ColumnOutline(const API_ColumnType& c, std::vector<API_Coord>& out)
{
    out.clear();
    // The veneer counts on both sides: a 0.4 core with 0.05 of veneer is 0.5 across.
    const double w = c.coreWidth + 2 * c.veneerThickness, d = c.coreDepth + 2 * c.veneerThickness;
    const API_Coord& o = c.origoPos;
    if (c.circleBased) {
        // Corners on the axes, so that the outline's box is the circle's.
        constexpr int kSides = 72;
        constexpr double kPi = 3.14159265358979323846;
        // A round column ignores the width. The negated comparison also turns away a NaN, which a
        // plain d <= 0 would let through.
        if (!(d > 0))
            return false;
        // With 72 sides a vertex falls every 5 degrees, so k = 18 lies at 90 degrees. A side count
        // not divisible by four would miss some of the axis points and shrink the box.
        for (int k = 0; k < kSides; ++k) {
            const double t = 2 * kPi * k / kSides;
            out.push_back({o.x + d / 2 * std::cos(t), o.y + d / 2 * std::sin(t)});
        }
        return true;
    }
    if (!(w > 0 && d > 0))
        return false;
    const double ux = std::cos(c.axisRotationAngle), uy = std::sin(c.axisRotationAngle);  // along the axis
    const double nx = -uy, ny = ux;                                                       // across it
    // With angle 0, depth 0.6 and width 0.4 the corners relative to origoPos are (-0.3,-0.2),
    // (0.3,-0.2), (0.3,0.2), (-0.3,0.2).
    for (auto [a, b] : {std::pair{-d / 2, -w / 2}, {d / 2, -w / 2}, {d / 2, w / 2}, {-d / 2, w / 2}})
        out.push_back({o.x + a * ux + b * nx, o.y + a * uy + b * ny});
    return true;
}

WallExtents WallExtentsOf(const API_WallType& wall)
{
    // Thickness 0.3 and offset 0.1 give left 0.1 and right 0.2, or left 0.2 and right 0.1 when
    // flipped. The two add up to the thickness either way.
    const double reference = wall.offset, opposite = wall.thickness - wall.offset;
    return wall.flipped ? WallExtents{opposite, reference} : WallExtents{reference, opposite};
}

// Each type fills the contour its own way, and one test at the end turns anything with fewer than
// three vertices into "no outline". The early returns leave the list empty too, so a caller never
// sees a partial contour.
bool ElemOutline(const ElementRec& e, std::vector<API_Coord>& out)
{
    out.clear();
    const API_Element& r = e.rec;
    switch (r.header.typeID) {
    case API_WallID: {
        const WallExtents side = WallExtentsOf(r.wall);
        BandAlong(r.wall.begC, r.wall.endC, side.left, side.right, out);
        break;
    }
    // In the fallback band a positive offset shifts the beam to the left of its line: width 0.3
    // and offset 0.05 reach 0.2 to the left and 0.1 to the right.
    case API_BeamID:
        // The plan outline of its body; a beam without one is the band of its width.
        if (!BodiesPlanOutline(e, out))
            BandAlong(r.beam.begC, r.beam.endC, r.beam.width / 2 + r.beam.offset, r.beam.width / 2 - r.beam.offset,
                      out);
        break;
    case API_SlabID:
    case API_RoofID:
        for (const auto& p : e.geometry.points)
            out.push_back(Pt(p));
        break;
    // Objects of other library parts, or of this one without bodies, have no outline, and
    // ElemBounds then works from their placement points.
    case API_ObjectID: {
        // An element layer shows the outline around its body.
        API_Guid layerPart;
        if (!GS::StringToGuid("62E4BE5A-8A8D-4332-BCEF-576D35CFDF77", layerPart) || e.libPartGuid != layerPart ||
            !BodiesPlanOutline(e, out))
            return false;
        break;
    }
    case API_ColumnID:
        // A leaning column covers more ground than its cross-section, so its bodies are projected.
        // The result needs no test here because an empty contour fails the vertex count below.
        if (r.column.isSlanted)
            BodiesPlanOutline(e, out);
        else
            ColumnOutline(r.column, out);
        break;
    case API_WindowID:
    case API_DoorID: {
        const ElementRec* wall = OwnerWall(e);
        if (wall == nullptr)
            return false;
        const API_WallType& w = wall->rec.wall;
        double dx = w.endC.x - w.begC.x, dy = w.endC.y - w.begC.y;
        double len = std::hypot(dx, dy);
        // A wall without length gives no direction to lay the opening along, and dividing by len
        // below would fail.
        if (len < 1e-9)
            return false;
        double half = r.window.openingBase.width / 2;
        // objLoc is the middle of the opening measured from the wall's begin point: objLoc 2 and
        // width 1 cover 1.5 to 2.5 along the wall, across its whole thickness.
        API_Coord a{w.begC.x + dx / len * (r.window.objLoc - half), w.begC.y + dy / len * (r.window.objLoc - half)};
        API_Coord b{w.begC.x + dx / len * (r.window.objLoc + half), w.begC.y + dy / len * (r.window.objLoc + half)};
        const WallExtents side = WallExtentsOf(w);
        BandAlong(a, b, side.left, side.right, out);
        break;
    }
    default:
        return false;
    }
    if (out.size() < 3) {
        out.clear();
        return false;
    }
    return true;
}

bool ElemBounds(const ElementRec& e, API_Box3D& box)
{
    // Columns, beams, roofs and objects with a body (planks) reach as far as their bodies,
    // which lie in the model; an object without a body keeps the box of its placement.
    const API_ElemTypeID type = e.rec.header.typeID;
    if (type == API_ColumnID || type == API_BeamID || type == API_RoofID || type == API_ObjectID) {
        bool any = false;
        // The box starts inside out, so the first vertex sets all six bounds. Without a vertex
        // these values are meaningless, which is why the box is returned only when one was seen.
        box = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
        for (const Body3D& b : BuildElementBodies(Application::Get(), e))
            for (const Vec3& v : ModelVertices(b)) {
                box.xMin = std::min(box.xMin, v.x), box.xMax = std::max(box.xMax, v.x);
                box.yMin = std::min(box.yMin, v.y), box.yMax = std::max(box.yMax, v.y);
                box.zMin = std::min(box.zMin, v.z), box.zMax = std::max(box.zMax, v.z);
                any = true;
            }
        if (any)
            return true;
    }
    std::vector<API_Coord> outline;
    if (!ElemOutline(e, outline)) {
        // An element without an area is still boxed by its bare points, so only one with no points
        // at all fails.
        if (e.geometry.points.empty())
            return false;
        for (const auto& p : e.geometry.points)
            outline.push_back(Pt(p));
    }
    box = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
    for (const auto& c : outline) {
        box.xMin = std::min(box.xMin, c.x);
        box.yMin = std::min(box.yMin, c.y);
        box.xMax = std::max(box.xMax, c.x);
        box.yMax = std::max(box.yMax, c.y);
    }
    // The record's heights are above the element's story.
    const API_Element& r = e.rec;
    const double base = StoryLevelOf(e);
    // By default an element rises from its level: story level 3, level 0.2 and height 2.5 give 3.2
    // to 5.7. The branches below replace this for types measured differently.
    double bottom = base + e.geometry.level, top = base + e.geometry.level + e.geometry.height;
    if (r.header.typeID == API_SlabID || r.header.typeID == API_BeamID) {
        // Slabs and beams hang below their top level.
        double h = r.header.typeID == API_SlabID ? e.geometry.thickness : e.geometry.height;
        bottom = base + e.geometry.level - h;
        top = base + e.geometry.level;
    } else if (r.header.typeID == API_RoofID) {
        // Only the top is replaced; the bottom stays at the roof's level.
        top = base + e.geometry.level + e.geometry.thickness;
    } else if (r.header.typeID == API_WindowID || r.header.typeID == API_DoorID) {
        // An opening's sill is measured from its wall's bottom, which lies on the wall's story.
        if (const ElementRec* wall = OwnerWall(e)) {
            bottom = StoryLevelOf(*wall) + wall->rec.wall.bottomOffset + e.geometry.level;
            top = bottom + e.geometry.height;
        }
    }
    box.zMin = bottom;
    box.zMax = top;
    return true;
}

// The string belongs to the attribute entry and is not copied, so it has to be used before that
// attribute is changed or removed.
const std::string* BeamProfileDrawing(const API_BeamType& beam)
{
    if (beam.structureType != API_BeamProfileStructure)
        return nullptr;
    const AttrEntry* profile = Attributes().Find(API_ProfileID, beam.profileAttr);
    return profile != nullptr ? &profile->drawing : nullptr;
}

namespace {

struct NeigKind {
    API_ElemTypeID type;
    int32_t kind;
};

// One table serves both directions, so a type or a kind must not appear twice: the first match
// would hide the second. No row has kind 0, which leaves 0 free to mean "none".
constexpr NeigKind kNeigKinds[] = {
    {API_WallID, 1},        {API_ColumnID, 5},   {API_BeamID, 6},         {API_WindowID, 10},
    {API_DoorID, 12},       {API_ObjectID, 13},  {API_LampID, 14},        {API_SlabID, 15},
    {API_RoofID, 17},       {API_MeshID, 21},    {API_DimensionID, 27},   {API_RadialDimensionID, 28},
    {API_LevelDimensionID, 29}, {API_AngleDimensionID, 31}, {API_TextID, 32}, {API_LabelID, 33},
    {API_ZoneID, 34},       {API_HatchID, 38},   {API_LineID, 40},        {API_PolyLineID, 42},
    {API_ArcID, 44},        {API_CircleID, 46},  {API_SplineID, 48},      {API_HotspotID, 50},
    {API_CutPlaneID, 51},   {API_CameraID, 53},  {API_PictureID, 57},     {API_DetailID, 58},
};

}  // namespace

int32_t NeigKindOfType(API_ElemTypeID type)
{
    for (const auto& k : kNeigKinds)
        if (k.type == type)
            return k.kind;
    return 0;
}

API_ElemTypeID TypeOfNeigKind(int32_t kind)
{
    for (const auto& k : kNeigKinds)
        if (k.kind == kind)
            return k.type;
    return API_ZombieElemID;
}

namespace {

API_Coord Apply(const API_ActTranPars& t, const API_Coord& p)
{
    switch (t.typeID) {
    case APIEdit_Drag:
        return {p.x + t.theDisp.x, p.y + t.theDisp.y};
    case APIEdit_Rotate: {
        // A positive angle turns counter-clockwise: rotated about (1,1) by 90 degrees, (2,1) goes
        // to (1,2).
        double c = std::cos(t.theAngle), s = std::sin(t.theAngle);
        double x = p.x - t.theOrigo.x, y = p.y - t.theOrigo.y;
        return {t.theOrigo.x + x * c - y * s, t.theOrigo.y + x * s + y * c};
    }
    case APIEdit_Mirror: {
        double dx = t.theMirrorEnd.x - t.theMirrorBeg.x, dy = t.theMirrorEnd.y - t.theMirrorBeg.y;
        double l2 = dx * dx + dy * dy;
        // l2 is a squared length, so this limit is a line of 1e-9. Such a line has no direction to
        // mirror in, and the point stays where it is.
        if (l2 < 1e-18)
            return p;
        // k places the foot of the perpendicular on the mirror line, 0 at its begin and 1 at its
        // end, and the image lies as far beyond the foot. For the line (0,0) to (2,0) and the
        // point (1,3), k is 0.5, the foot (1,0) and the image (1,-3).
        double k = ((p.x - t.theMirrorBeg.x) * dx + (p.y - t.theMirrorBeg.y) * dy) / l2;
        double fx = t.theMirrorBeg.x + k * dx, fy = t.theMirrorBeg.y + k * dy;
        return {2 * fx - p.x, 2 * fy - p.y};
    }
    default:
        return p;
    }
}

void ApplyTo(const API_ActTranPars& t, API_Coord& p) { p = Apply(t, p); }

}  // namespace

void TransformElement(ElementRec& e, const API_ActTranPars& t)
{
    API_Element& r = e.rec;
    if (r.header.typeID == API_WindowID || r.header.typeID == API_DoorID) {
        // An opening moves along its wall only: by the part of the drag along the wall.
        const ElementRec* wall = OwnerWall(e);
        if (t.typeID == APIEdit_Drag && wall != nullptr) {
            double dx = wall->rec.wall.endC.x - wall->rec.wall.begC.x;
            double dy = wall->rec.wall.endC.y - wall->rec.wall.begC.y;
            double len = std::hypot(dx, dy);
            // The shift is the drag projected on the wall's direction: on a wall from (0,0) to
            // (4,0) a drag by (1,2) moves the opening by 1.
            if (len > 1e-9)
                r.window.objLoc += (t.theDisp.x * dx + t.theDisp.y * dy) / len;
        }
        // The record was changed here, so it is the source; copying the other way would put the
        // old position back.
        GeometryFromRecord(e);
        return;
    }
    // These points are 0-based, while the memo polygon after them is 1-based, so its loop starts
    // at 1.
    for (auto& p : e.geometry.points) {
        API_Coord c = Apply(t, Pt(p));
        p = Arr(c);
    }
    // Polylines and fills keep their contours in their memo polygon; a mirror turns every
    // arc the other way round.
    for (size_t i = 1; i < e.polyCoords.size(); ++i)
        ApplyTo(t, e.polyCoords[i]);
    if (t.typeID == APIEdit_Mirror)
        for (API_PolyArc& a : e.polyArcs)
            a.arcAngle = -a.arcAngle;
    // Repeated rotations add up without being wrapped to one turn.
    if (t.typeID == APIEdit_Rotate)
        e.geometry.angle += t.theAngle;
    if (t.typeID == APIEdit_Mirror) {
        // With phi as the direction of the mirror line, a direction a becomes 2 * phi - a.
        const double phi = std::atan2(t.theMirrorEnd.y - t.theMirrorBeg.y, t.theMirrorEnd.x - t.theMirrorBeg.x);
        // Mirroring turns the outline's direction round; keep it counter-clockwise.
        if (r.header.typeID == API_SlabID || r.header.typeID == API_RoofID)
            std::reverse(e.geometry.points.begin(), e.geometry.points.end());
        // Mirrored in its own reference line, a wall keeps both end points, and only this flip
        // moves its body to the other side.
        if (r.header.typeID == API_WallID)
            r.wall.flipped = !r.wall.flipped;
        // A column's axis turns to its mirror image and leans the other way round it; a
        // beam's offset and rotation change sides.
        if (r.header.typeID == API_ColumnID) {
            // An axis at 30 degrees mirrored in a line at 90 degrees ends at 150.
            e.geometry.angle = 2 * phi - e.geometry.angle;
            r.column.slantDirectionAngle = -r.column.slantDirectionAngle;
        }
        if (r.header.typeID == API_BeamID) {
            r.beam.offset = -r.beam.offset;
            r.beam.profileAngle = -r.beam.profileAngle;
        }
        if (r.header.typeID == API_ObjectID) {
            // A mirrored object draws its local x negated and then turns by its angle; the
            // mirror image of that is the other handedness turned by 2φ + π - angle, φ the
            // direction of the mirror line.
            double a = std::fmod(2 * phi + M_PI - e.geometry.angle, 2 * M_PI);
            // fmod keeps the sign of its first operand, so a negative result is lifted by a full
            // turn: phi 0 and angle 3π/2 give -π/2, stored as 3π/2.
            e.geometry.angle = a < 0 ? a + 2 * M_PI : a;
            r.object.isMirrored = !r.object.isMirrored;
        }
    }
    if (r.header.typeID == API_RoofID) {
        // The base line and the pivots exist only in the record, and RecordFromGeometry does not
        // write them for a roof, so they are moved here.
        ApplyTo(t, r.roof.planeRoof.baseLine[0]);
        ApplyTo(t, r.roof.planeRoof.baseLine[1]);
        // The base line's ends keep their order while a mirror exchanges its left and right, so
        // the sign has to change with it.
        if (t.typeID == APIEdit_Mirror)
            r.roof.planeRoof.posSign = !r.roof.planeRoof.posSign;
        for (int32_t i = 0; i < r.roof.polyRoof.planeCount && i < kApiMaxRoofPlanes; ++i) {
            ApplyTo(t, r.roof.polyRoof.pivotBeg[i]);
            ApplyTo(t, r.roof.polyRoof.pivotEnd[i]);
        }
    }
    // Points and angle were changed in the geometry, so the record's copies are refreshed last.
    RecordFromGeometry(e);
}

}  // namespace hostapp
