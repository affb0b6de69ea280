// Bodies of the element kinds, made from their records. Lengths in metres, angles in
// radians. The records hold heights above the element's story, as the add-on reads them;
// the bodies lie in the model, so every builder is given the story's level as its base.
// The add-on's pieces have their own builder (PieceBodies.cpp), which adds it likewise.
#include <algorithm>
#include <cmath>
#include <string>

#include "ElemRecords.h"
#include "GSGuid.h"
#include "Model3D.h"
#include "VectorImage.h"

namespace hostapp {

namespace {

constexpr double kPi = 3.14159265358979323846;
using Ring = std::vector<std::array<double, 2>>;

std::map<API_Guid, ObjectBodyBuilder>& Builders()
{
    static std::map<API_Guid, ObjectBodyBuilder> m;
    return m;
}

double SignedArea(const Ring& r)
{
    double a = 0.0;
    for (size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[i];
        const auto& q = r[(i + 1) % r.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2.0;
}

// An outline without its closing repetition, counterclockwise.
Ring CleanOutline(std::vector<std::array<double, 2>> pts)
{
    if (pts.size() > 1 && std::fabs(pts.front()[0] - pts.back()[0]) < 1e-9 &&
        std::fabs(pts.front()[1] - pts.back()[1]) < 1e-9)
        pts.pop_back();
    if (SignedArea(pts) < 0.0)
        std::reverse(pts.begin(), pts.end());
    return pts;
}

// An opening of a wall, in the wall's side view: centre along the reference line, sill
// above the wall's bottom, size.
struct WallOpening {
    double centre = 0.0;
    double sill = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// A single number parameter of the element, 0 when it has none.
double OpeningParam(const ElementRec& e, const char* name)
{
    for (const LibParam& p : e.params)
        if (p.name == name && !p.IsString() && p.dim1 == 0 && !p.numbers.empty())
            return p.numbers[0];
    return 0.0;
}

// The opening's hole as its oversize parameters grow it: the left side towards the wall's
// start, the right side towards its end, the upper one up and the lower one down.
WallOpening GrownOpening(const ElementRec& e, double centre, double sill, double width, double height)
{
    const double left = OpeningParam(e, "gs_left_oversize"), right = OpeningParam(e, "gs_right_oversize");
    const double upper = OpeningParam(e, "gs_upper_oversize"), lower = OpeningParam(e, "gs_lower_oversize");
    return {centre + (right - left) / 2, sill - lower, width + left + right, height + upper + lower};
}

// The live windows and doors whose owner is the wall.
std::vector<WallOpening> CollectWallOpenings(Application& app, const ElementRec& wall)
{
    std::vector<WallOpening> out;
    for (const ElementRec& e : app.AllElements()) {
        if (e.deleted)
            continue;
        const API_ElemTypeID t = e.rec.header.typeID;
        if (t == API_WindowID && e.rec.window.owner == wall.rec.header.guid)
            out.push_back(GrownOpening(e, e.rec.window.objLoc, e.rec.window.lower, e.rec.window.openingBase.width,
                                       e.rec.window.openingBase.height));
        else if (t == API_DoorID && e.rec.door.owner == wall.rec.header.guid)
            out.push_back(GrownOpening(e, e.rec.door.objLoc, e.rec.door.lower, e.rec.door.openingBase.width,
                                       e.rec.door.openingBase.height));
    }
    return out;
}

Vec3 Unit(double x, double y, double z)
{
    const double l = std::sqrt(x * x + y * y + z * z);
    return l > 0.0 ? Vec3{x / l, y / l, z / l} : Vec3{};
}

Vec3 CrossV(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void TurnAbout(Vec3& v, const Vec3& axis, double angle);

// A wall's side profile (along the wall, up) with its openings, extruded across the
// thickness to the sides its plan outline gives (WallExtentsOf).
void WallBodies(const API_WallType& w, const std::vector<WallOpening>& openings, double base,
                std::vector<Body3D>& out)
{
    const double dx = w.endC.x - w.begC.x, dy = w.endC.y - w.begC.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-6 || w.height <= 0.0 || w.thickness <= 0.0)
        return;
    const double h = w.height;
    // Openings reaching the wall's bottom notch the outline; the others are holes.
    std::vector<WallOpening> notches, holes;
    for (const WallOpening& o : openings) {
        const double x1 = std::max(0.0, o.centre - o.width / 2), x2 = std::min(len, o.centre + o.width / 2);
        if (x2 - x1 < 1e-6 || o.height <= 0.0)
            continue;
        WallOpening c{(x1 + x2) / 2, std::max(0.0, o.sill), x2 - x1, std::min(o.height, h - std::max(0.0, o.sill))};
        (c.sill < 1e-6 ? notches : holes).push_back(c);
    }
    std::sort(notches.begin(), notches.end(), [](auto& a, auto& b) { return a.centre < b.centre; });
    Ring outline = {{0.0, 0.0}};
    for (const WallOpening& n : notches) {
        const double x1 = n.centre - n.width / 2, x2 = n.centre + n.width / 2;
        outline.insert(outline.end(), {{x1, 0.0}, {x1, n.height}, {x2, n.height}, {x2, 0.0}});
    }
    outline.insert(outline.end(), {{len, 0.0}, {len, h}, {0.0, h}});
    std::vector<Ring> contours = {CleanOutline(outline)};
    for (const WallOpening& o : holes) {
        const double x1 = o.centre - o.width / 2, x2 = o.centre + o.width / 2;
        contours.push_back({{x1, o.sill}, {x1, o.sill + o.height}, {x2, o.sill + o.height}, {x2, o.sill}});
    }
    // Body axes: x along the wall, y up, z to the right of the wall.
    const WallExtents side = WallExtentsOf(w);
    const double c0 = -side.left, c1 = side.right;
    BodyMaker m;
    m.AddPrism(contours, [c0](double, double) { return c0; }, [c1](double, double) { return c1; });
    const Vec3 x{dx / len, dy / len, 0.0}, up{0, 0, 1};
    SetBodyAxes(m.Body(), {w.begC.x, w.begC.y, base + w.bottomOffset}, x, up, CrossV(x, up));
    out.push_back(std::move(m.Body()));
}

// A slanted column's section (the upright outline about its origin, in the axis's frame)
// cut level at the bottom and the top: with the tilt taking the upright axes to the leaning
// ones, a section point a u + b v lies on the line along the axis that meets the level
// planes at the points returned.
bool SlantedColumnFaces(const API_ColumnType& c, double base, std::vector<Vec3>& bottom, std::vector<Vec3>& top)
{
    API_ColumnType upright = c;
    upright.origoPos = {0.0, 0.0};
    std::vector<API_Coord> outline;
    if (!ColumnOutline(upright, outline) || !(std::sin(c.slantAngle) > 1e-6))
        return false;
    const double r = c.axisRotationAngle, d = c.axisRotationAngle + c.slantDirectionAngle;
    const Vec3 tiltAxis{-std::sin(d), std::cos(d), 0.0};
    const double tilt = kPi / 2 - c.slantAngle;
    Vec3 u{std::cos(r), std::sin(r), 0.0}, v{-std::sin(r), std::cos(r), 0.0}, a{0.0, 0.0, 1.0};
    TurnAbout(u, tiltAxis, tilt);
    TurnAbout(v, tiltAxis, tilt);
    TurnAbout(a, tiltAxis, tilt);
    const double rise = c.height / a.z;
    for (const API_Coord& p : outline) {
        const double s = p.x * std::cos(r) + p.y * std::sin(r), t = -p.x * std::sin(r) + p.y * std::cos(r);
        const double back = -(s * u.z + t * v.z) / a.z;  // along the axis down to the bottom plane
        const Vec3 b{c.origoPos.x + s * u.x + t * v.x + back * a.x, c.origoPos.y + s * u.y + t * v.y + back * a.y,
                     base + c.bottomOffset};
        bottom.push_back(b);
        top.push_back({b.x + rise * a.x, b.y + rise * a.y, base + c.bottomOffset + c.height});
    }
    return true;
}

// A column: a prism over its plan outline from its bottom up by its height; a slanted one
// leans between its level bottom and top.
void ColumnBodies(const API_ColumnType& c, double base, std::vector<Body3D>& out)
{
    if (c.height <= 0.0)
        return;
    BodyMaker m;
    if (c.isSlanted) {
        std::vector<Vec3> bottom, top;
        if (!SlantedColumnFaces(c, base, bottom, top))
            return;
        m.AddSolid({bottom}, {top});
    } else {
        std::vector<API_Coord> outline;
        if (!ColumnOutline(c, outline))
            return;
        Ring ring;
        for (const API_Coord& p : outline)
            ring.push_back({p.x, p.y});
        const double bottom = base + c.bottomOffset, top = bottom + c.height;
        m.AddPrism({ring}, [bottom](double, double) { return bottom; }, [top](double, double) { return top; });
    }
    out.push_back(std::move(m.Body()));
}

// The section of a beam in the drawing's axes (x to the right of the beam, y up, the axis at
// the origin): the basic rectangle, or the profile's polygons scaled to the beam's size.
std::vector<Ring> BeamSection(const API_BeamType& b)
{
    const Ring rectangle = {{-b.width / 2, -b.height}, {b.width / 2, -b.height}, {b.width / 2, 0.0}, {-b.width / 2, 0.0}};
    const std::string* data = BeamProfileDrawing(b);
    vi::VectorImage drawing;
    if (data == nullptr || !drawing.Import(data->data(), data->size()))
        return {rectangle};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const vi::ImageItem& item : drawing)
        if (item.kind == vi::ItemPolygon)
            for (const API_Coord& c : item.coords) {
                x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
                x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
            }
    if (!(x1 - x0 > 1e-9 && y1 - y0 > 1e-9))
        return {rectangle};
    drawing.Transform(vi::Transform2D::Scaling(b.width / (x1 - x0), b.height / (y1 - y0)));
    std::vector<Ring> section;
    for (const vi::ImageItem& item : drawing)
        if (item.kind == vi::ItemPolygon && item.coords.size() >= 3) {
            Ring r;
            for (const API_Coord& c : item.coords)
                r.push_back({c.x, c.y});
            section.push_back(r);
        }
    return section;
}

// A beam: its section swept along its axis (see API_BeamType), the ends square to the axis.
// The axes are those of the add-on's piece coordinate system for the plan direction, the
// slant as tilt and the rotation: x along the axis, y to the left turned about x by minus
// the rotation, z = x * y.
void BeamBodies(const API_BeamType& b, double base, std::vector<Body3D>& out)
{
    const double dx = b.endC.x - b.begC.x, dy = b.endC.y - b.begC.y, len = std::hypot(dx, dy);
    const double slant = b.isSlanted ? b.slantAngle : 0.0;
    if (len < 1e-6 || b.width <= 0.0 || b.height <= 0.0 || !(std::cos(slant) > 1e-6))
        return;
    const double ca = dx / len, sa = dy / len;
    Vec3 x{ca, sa, 0.0}, y{-sa, ca, 0.0};
    TurnAbout(x, y, -slant);
    TurnAbout(y, x, -b.profileAngle);
    const Vec3 z = CrossV(x, y);
    const double axisLength = len / std::cos(slant);
    BodyMaker m;
    for (const Ring& r : BeamSection(b)) {
        // Body axes y, z, x: the drawing's x (to the right) is minus the body's first axis.
        Ring mirrored;
        for (const auto& p : r)
            mirrored.push_back({-p[0], p[1]});
        const Ring ring = CleanOutline(mirrored);
        if (ring.size() < 3 || std::fabs(SignedArea(ring)) < 1e-12)
            continue;
        m.AddPrism({ring}, [](double, double) { return 0.0; }, [axisLength](double, double) { return axisLength; });
    }
    if (m.Body().pgons.empty())
        return;
    SetBodyAxes(m.Body(), {b.begC.x - sa * b.offset, b.begC.y + ca * b.offset, base + b.level}, y, z, x);
    out.push_back(std::move(m.Body()));
}

// A slab: its outline with its holes from level - thickness up to level.
void SlabBodies(const API_SlabType& slab, const ElemGeometry& g, const std::vector<Ring>& holes, double base,
                std::vector<Body3D>& out)
{
    const Ring outline = CleanOutline(g.points);
    if (outline.size() < 3 || slab.thickness <= 0.0 || std::fabs(SignedArea(outline)) < 1e-9)
        return;
    std::vector<Ring> contours = {outline};
    for (const Ring& h : holes) {
        Ring hole = CleanOutline(h);
        if (hole.size() < 3 || std::fabs(SignedArea(hole)) < 1e-9)
            continue;
        std::reverse(hole.begin(), hole.end());  // clockwise
        contours.push_back(std::move(hole));
    }
    const double top = base + slab.level, bottom = top - slab.thickness;
    BodyMaker m;
    m.AddPrism(contours, [bottom](double, double) { return bottom; }, [top](double, double) { return top; });
    out.push_back(std::move(m.Body()));
}

// A plane roof over its outline: the underside passes through the pivot line at the base
// level and rises at the roof's angle to the left of the line (to the right without
// posSign), on whichever side of the line the outline lies; the thickness is measured
// square to the plane.
void PlaneRoofBodies(const API_PlaneRoofData& r, const ElemGeometry& g, double base, std::vector<Body3D>& out)
{
    const Ring outline = CleanOutline(g.points);
    const double dx = r.baseLine[1].x - r.baseLine[0].x, dy = r.baseLine[1].y - r.baseLine[0].y;
    const double len = std::hypot(dx, dy);
    if (outline.size() < 3 || len < 1e-6 || r.thickness <= 0.0 || std::fabs(std::cos(r.angle)) < 1e-6)
        return;
    const double ux = dx / len, uy = dy / len, bx = r.baseLine[0].x, by = r.baseLine[0].y;
    const double rise = (r.posSign ? 1.0 : -1.0) * std::tan(r.angle), level = base + r.levelHeight;
    const double vertical = r.thickness / std::cos(r.angle);
    auto underside = [=](double x, double y) { return level + rise * (ux * (y - by) - uy * (x - bx)); };
    BodyMaker m;
    m.AddPrism({outline}, underside, [=](double x, double y) { return underside(x, y) + vertical; });
    out.push_back(std::move(m.Body()));
}

void TurnAbout(Vec3& v, const Vec3& axis, double angle)
{
    // Rodrigues' rotation, right-handed.
    const Vec3 k = Unit(axis.x, axis.y, axis.z);
    const double c = std::cos(angle), s = std::sin(angle);
    const double kv = k.x * v.x + k.y * v.y + k.z * v.z;
    const Vec3 kxv = CrossV(k, v);
    v = {v.x * c + kxv.x * s + k.x * kv * (1 - c), v.y * c + kxv.y * s + k.y * kv * (1 - c),
         v.z * c + kxv.z * s + k.z * kv * (1 - c)};
}

}  // namespace

double StoryLevelOf(const ElementRec& elem)
{
    const Story* story = Application::Get().FindStory(elem.rec.header.floorInd);
    return story != nullptr ? story->level : 0.0;
}

void RegisterBodyBuilder(const std::string& mainGuid, ObjectBodyBuilder builder)
{
    API_Guid g;
    if (GS::StringToGuid(mainGuid, g))
        Builders()[g] = std::move(builder);
}

bool HasBodyKind(API_ElemTypeID type)
{
    switch (type) {
    case API_WallID:
    case API_ColumnID:
    case API_BeamID:
    case API_WindowID:
    case API_DoorID:
    case API_ObjectID:
    case API_LampID:
    case API_SlabID:
    case API_RoofID:
    case API_MeshID:
        return true;
    default:
        return false;
    }
}

std::string BodySignature(Application& app, const ElementRec& elem)
{
    // A body lies on its story's level, which may change without the element changing.
    std::string s = std::to_string(elem.rec.header.modiStamp) + "@" + std::to_string(StoryLevelOf(elem));
    if (elem.rec.header.typeID == API_WallID)
        for (const WallOpening& o : CollectWallOpenings(app, elem))
            s += "/" + std::to_string(o.centre) + "," + std::to_string(o.sill) + "," + std::to_string(o.width) +
                 "," + std::to_string(o.height);
    // A profile beam follows its profile attribute's drawing.
    if (elem.rec.header.typeID == API_BeamID)
        if (const std::string* drawing = BeamProfileDrawing(elem.rec.beam))
            s += "/" + *drawing;
    return s;
}

bool OpeningHoleBody(Application& app, const ElementRec& opening, Body3D& hole)
{
    const API_ElemTypeID t = opening.rec.header.typeID;
    if (t != API_WindowID && t != API_DoorID)
        return false;
    const API_Guid owner = t == API_WindowID ? opening.rec.window.owner : opening.rec.door.owner;
    const ElementRec* wall = app.View().FindElement(owner);
    if (wall == nullptr || wall->rec.header.typeID != API_WallID)
        return false;
    const API_WallType& w = wall->rec.wall;
    const double dx = w.endC.x - w.begC.x, dy = w.endC.y - w.begC.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-6 || w.height <= 0.0 || w.thickness <= 0.0)
        return false;
    const WallOpening o = t == API_WindowID
                              ? GrownOpening(opening, opening.rec.window.objLoc, opening.rec.window.lower,
                                             opening.rec.window.openingBase.width, opening.rec.window.openingBase.height)
                              : GrownOpening(opening, opening.rec.door.objLoc, opening.rec.door.lower,
                                             opening.rec.door.openingBase.width, opening.rec.door.openingBase.height);
    // Clipped to the wall as WallBodies cuts it.
    const double x1 = std::max(0.0, o.centre - o.width / 2), x2 = std::min(len, o.centre + o.width / 2);
    const double sill = std::max(0.0, o.sill), top = sill + std::min(o.height, w.height - sill);
    if (x2 - x1 < 1e-6 || o.height <= 0.0 || top - sill < 1e-6)
        return false;
    const WallExtents side = WallExtentsOf(w);
    BodyMaker m;
    m.AddPrism({{{x1, sill}, {x2, sill}, {x2, top}, {x1, top}}}, [&](double, double) { return -side.left; },
               [&](double, double) { return side.right; });
    const Vec3 x{dx / len, dy / len, 0.0}, up{0, 0, 1};
    SetBodyAxes(m.Body(), {w.begC.x, w.begC.y, StoryLevelOf(*wall) + w.bottomOffset}, x, up, CrossV(x, up));
    hole = std::move(m.Body());
    return true;
}

std::vector<Body3D> BuildElementBodies(Application& app, const ElementRec& elem)
{
    std::vector<Body3D> out;
    const double base = StoryLevelOf(elem);
    switch (elem.rec.header.typeID) {
    case API_WallID:
        WallBodies(elem.rec.wall, CollectWallOpenings(app, elem), base, out);
        break;
    case API_ColumnID:
        ColumnBodies(elem.rec.column, base, out);
        break;
    case API_BeamID:
        BeamBodies(elem.rec.beam, base, out);
        break;
    case API_SlabID:
        SlabBodies(elem.rec.slab, elem.geometry, elem.slabHoles, base, out);
        break;
    case API_RoofID:
        if (elem.rec.roof.roofClass == API_PlaneRoofID)
            PlaneRoofBodies(elem.rec.roof.planeRoof, elem.geometry, base, out);
        break;
    case API_ObjectID: {
        auto it = Builders().find(elem.libPartGuid);
        if (it != Builders().end())
            it->second(elem, out);
        break;
    }
    default:
        break;
    }
    return out;
}

}  // namespace hostapp
