// Bodies of the element kinds, made from their records. Lengths in metres, angles in
// radians; heights of these kinds are measured from the project zero. The add-on's pieces
// have their own builder (PieceBodies.cpp).
#include <algorithm>
#include <cmath>

#include "ElemRecords.h"
#include "GSGuid.h"
#include "Model3D.h"

namespace hostapp {

namespace {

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

// The live windows and doors whose owner is the wall.
std::vector<WallOpening> CollectWallOpenings(Application& app, const ElementRec& wall)
{
    std::vector<WallOpening> out;
    for (const ElementRec& e : app.AllElements()) {
        if (e.deleted)
            continue;
        const API_ElemTypeID t = e.rec.header.typeID;
        if (t == API_WindowID && e.rec.window.owner == wall.rec.header.guid)
            out.push_back({e.rec.window.objLoc, e.rec.window.lower, e.rec.window.openingBase.width,
                           e.rec.window.openingBase.height});
        else if (t == API_DoorID && e.rec.door.owner == wall.rec.header.guid)
            out.push_back({e.rec.door.objLoc, e.rec.door.lower, e.rec.door.openingBase.width,
                           e.rec.door.openingBase.height});
    }
    return out;
}

Vec3 CrossV(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A wall's side profile (along the wall, up) with its openings, extruded across the
// thickness. The wall lies left of its reference line (right when flipped), its reference
// face `offset` from the line.
void WallBodies(const API_WallType& w, const std::vector<WallOpening>& openings, std::vector<Body3D>& out)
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
    // Body axes: x along the wall, y up, z to the right of the wall; the wall spans
    // z in [-(t - offset), offset] on the left, [-offset, t - offset] when flipped.
    const double c0 = w.flipped ? -w.offset : -(w.thickness - w.offset);
    const double c1 = c0 + w.thickness;
    BodyMaker m;
    m.AddPrism(contours, [c0](double, double) { return c0; }, [c1](double, double) { return c1; });
    const Vec3 x{dx / len, dy / len, 0.0}, up{0, 0, 1};
    SetBodyAxes(m.Body(), {w.begC.x, w.begC.y, w.bottomOffset}, x, up, CrossV(x, up));
    out.push_back(std::move(m.Body()));
}

// A column: a prism over its plan outline from its bottom up by its height.
void ColumnBodies(const API_ColumnType& c, std::vector<Body3D>& out)
{
    std::vector<API_Coord> outline;
    if (c.height <= 0.0 || !ColumnOutline(c, outline))
        return;
    Ring ring;
    for (const API_Coord& p : outline)
        ring.push_back({p.x, p.y});
    const double bottom = c.bottomOffset, top = c.bottomOffset + c.height;
    BodyMaker m;
    m.AddPrism({ring}, [bottom](double, double) { return bottom; }, [top](double, double) { return top; });
    out.push_back(std::move(m.Body()));
}

// A beam: its axis moved `offset` to the left, the section centred on it, the top at `level`.
void BeamBodies(const API_BeamType& b, std::vector<Body3D>& out)
{
    const double dx = b.endC.x - b.begC.x, dy = b.endC.y - b.begC.y, len = std::hypot(dx, dy);
    if (len < 1e-6 || b.width <= 0.0 || b.height <= 0.0)
        return;
    const Vec3 x{dx / len, dy / len, 0}, y{-x.y, x.x, 0}, z{0, 0, 1};
    const double s = b.offset - b.width / 2;
    BodyMaker m;
    m.AddBox(len, b.width, b.height);
    SetBodyAxes(m.Body(), {b.begC.x + y.x * s, b.begC.y + y.y * s, b.level - b.height}, x, y, z);
    out.push_back(std::move(m.Body()));
}

// A slab: its outline from level - thickness up to level.
void SlabBodies(const API_SlabType& slab, const ElemGeometry& g, std::vector<Body3D>& out)
{
    const Ring outline = CleanOutline(g.points);
    if (outline.size() < 3 || slab.thickness <= 0.0 || std::fabs(SignedArea(outline)) < 1e-9)
        return;
    const double top = slab.level, bottom = slab.level - slab.thickness;
    BodyMaker m;
    m.AddPrism({outline}, [bottom](double, double) { return bottom; }, [top](double, double) { return top; });
    out.push_back(std::move(m.Body()));
}

// A plane roof over its outline: the top surface passes through the pivot line at the base
// level and rises at the roof's angle to the left of the line (to the right without
// posSign); the thickness is measured square to the surface.
void PlaneRoofBodies(const API_PlaneRoofData& r, const ElemGeometry& g, std::vector<Body3D>& out)
{
    const Ring outline = CleanOutline(g.points);
    const double dx = r.baseLine[1].x - r.baseLine[0].x, dy = r.baseLine[1].y - r.baseLine[0].y;
    const double len = std::hypot(dx, dy);
    if (outline.size() < 3 || len < 1e-6 || r.thickness <= 0.0 || std::fabs(std::cos(r.angle)) < 1e-6)
        return;
    const double ux = dx / len, uy = dy / len, bx = r.baseLine[0].x, by = r.baseLine[0].y;
    const double rise = (r.posSign ? 1.0 : -1.0) * std::tan(r.angle), level = r.levelHeight;
    const double vertical = r.thickness / std::cos(r.angle);
    auto top = [=](double x, double y) { return level + rise * (ux * (y - by) - uy * (x - bx)); };
    BodyMaker m;
    m.AddPrism({outline}, [=](double x, double y) { return top(x, y) - vertical; }, top);
    out.push_back(std::move(m.Body()));
}

}  // namespace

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
    std::string s = std::to_string(elem.rec.header.modiStamp);
    if (elem.rec.header.typeID == API_WallID)
        for (const WallOpening& o : CollectWallOpenings(app, elem))
            s += "/" + std::to_string(o.centre) + "," + std::to_string(o.sill) + "," + std::to_string(o.width) +
                 "," + std::to_string(o.height);
    return s;
}

std::vector<Body3D> BuildElementBodies(Application& app, const ElementRec& elem)
{
    std::vector<Body3D> out;
    switch (elem.rec.header.typeID) {
    case API_WallID:
        WallBodies(elem.rec.wall, CollectWallOpenings(app, elem), out);
        break;
    case API_ColumnID:
        ColumnBodies(elem.rec.column, out);
        break;
    case API_BeamID:
        BeamBodies(elem.rec.beam, out);
        break;
    case API_SlabID:
        SlabBodies(elem.rec.slab, elem.geometry, out);
        break;
    case API_RoofID:
        if (elem.rec.roof.roofClass == API_PlaneRoofID)
            PlaneRoofBodies(elem.rec.roof.planeRoof, elem.geometry, out);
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
