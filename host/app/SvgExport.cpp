// The plan and elevation windows as SVG: bodies projected onto the view's plane, joined per
// element by the polygon engine in whole micrometres, so that every written coordinate is
// a whole number of micrometres and reads back exactly.
#include "SvgExport.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>

#include "Attributes.h"
#include "ElemRecords.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "LayerState.h"
#include "LibraryParts.h"
#include "Model3D.h"
#include "Preferences.h"
#include "UniString.h"

namespace hostapp {

namespace {

constexpr double kSvgMicrometres = 1e6;  // polygon engine units per metre
// The text writes engine units as 1e-4 SVG units, which they are at this scale.
static_assert(kSvgPixelsPerMetre * 1e4 == kSvgMicrometres, "a micrometre is 1e-4 SVG units");
// Depths closer than this count as touching, not overlapping.
constexpr double kSvgDepthEps = 1e-6;
// What lies farther out from the view's origin is no building (nor a number at all).
constexpr double kSvgFarthest = 1e7;
// The margin round the drawing: 10 cm, in engine units.
constexpr long long kSvgMargin = 100000;

// A view: its plane's origin and axes (u to the right, v up) and the direction it looks in.
struct SvgViewFrame {
    Vec3 o, u, v, d;
};

double SvgDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 SvgSub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// One element as drawn.
struct SvgDrawnElement {
    const ElementRec* elem = nullptr;
    double nearDepth = 0.0, farDepth = 0.0;
    ClipperLib::Paths rings;  // outlines counterclockwise, holes clockwise (in u, v)
    bool opening = false;
};

// The contours of a body's face as model points.
std::vector<std::vector<Vec3>> SvgFaceRings(const Body3D& b, const std::vector<Vec3>& verts, const Body3D::Pgon& pg)
{
    std::vector<std::vector<Vec3>> rings(1);
    for (int32_t i = pg.fpedg; i <= pg.lpedg && i >= 1 && i <= int32_t(b.pedges.size()); ++i) {
        const int32_t s = b.pedges[size_t(i - 1)];
        if (s == 0) {
            rings.emplace_back();
            continue;
        }
        const size_t e = size_t(std::abs(s) - 1);
        if (e >= b.edges.size())
            continue;
        const int32_t vi = s > 0 ? b.edges[e][0] : b.edges[e][1];
        if (vi >= 1 && vi <= int32_t(verts.size()))
            rings.back().push_back(verts[size_t(vi - 1)]);
    }
    return rings;
}

double SvgRingArea(const std::vector<std::array<double, 2>>& r)
{
    double a = 0.0;
    for (size_t i = 0; i < r.size(); ++i)
        a += r[i][0] * r[(i + 1) % r.size()][1] - r[(i + 1) % r.size()][0] * r[i][1];
    return a / 2.0;
}

double SvgRingLength3(const std::vector<Vec3>& r)
{
    const Vec3 n = Newell(r);
    return std::sqrt(SvgDot(n, n)) / 2.0;
}

// The faces of the bodies projected onto the view's plane, each turned counterclockwise
// (its holes clockwise); faces seen edge-on are left out. The depth range of the vertices.
void SvgProjectBodies(const std::vector<Body3D>& bodies, const SvgViewFrame& f, ClipperLib::Paths& out, double& nearDepth,
                   double& farDepth)
{
    nearDepth = std::numeric_limits<double>::infinity();
    farDepth = -nearDepth;
    for (const Body3D& b : bodies) {
        const std::vector<Vec3> verts = ModelVertices(b);
        for (const Vec3& p : verts) {
            const double depth = SvgDot(SvgSub(p, f.o), f.d);
            nearDepth = std::min(nearDepth, depth);
            farDepth = std::max(farDepth, depth);
        }
        for (const Body3D::Pgon& pg : b.pgons) {
            const auto rings = SvgFaceRings(b, verts, pg);
            if (rings.front().size() < 3)
                continue;
            std::vector<std::vector<std::array<double, 2>>> flat;
            for (const auto& r : rings) {
                flat.emplace_back();
                for (const Vec3& p : r) {
                    const double u = SvgDot(SvgSub(p, f.o), f.u), v = SvgDot(SvgSub(p, f.o), f.v);
                    // The polygon engine takes micrometres up to about 4.6e12 km.
                    if (!(std::fabs(u) <= kSvgFarthest && std::fabs(v) <= kSvgFarthest))
                        throw std::invalid_argument("a body lies too far out to be drawn (more than 10,000 km)");
                    flat.back().push_back({u, v});
                }
            }
            const double area = SvgRingArea(flat.front());
            if (std::fabs(area) <= 1e-9 * SvgRingLength3(rings.front()))
                continue;
            for (auto& r : flat) {
                if (r.size() < 3)
                    continue;
                ClipperLib::Path path;
                for (const auto& p : r)
                    path.push_back({ClipperLib::cInt(std::llround(p[0] * kSvgMicrometres)),
                                    ClipperLib::cInt(std::llround(p[1] * kSvgMicrometres))});
                if (area < 0.0)
                    ClipperLib::ReversePath(path);
                out.push_back(std::move(path));
            }
        }
    }
}

// The union of the projected faces, cut to the extent when there is one.
ClipperLib::Paths SvgOutline(const ClipperLib::Paths& faces, const ClipperLib::Paths* extent)
{
    ClipperLib::Paths result;
    if (faces.empty())
        return result;
    ClipperLib::Clipper c;
    c.AddPaths(faces, ClipperLib::ptSubject, true);
    if (extent != nullptr) {
        c.AddPaths(*extent, ClipperLib::ptClip, true);
        c.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } else {
        c.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    ClipperLib::CleanPolygons(result);
    result.erase(std::remove_if(result.begin(), result.end(), [](const ClipperLib::Path& p) { return p.size() < 3; }),
                 result.end());
    // Each ring from its lowest, leftmost point, and the rings in that order, so that the
    // text does not depend on how the engine happened to walk them.
    auto lowest = [](ClipperLib::Path& p) {
        return std::min_element(p.begin(), p.end(), [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
            return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
        });
    };
    for (ClipperLib::Path& p : result)
        std::rotate(p.begin(), lowest(p), p.end());
    std::sort(result.begin(), result.end(), [](const ClipperLib::Path& a, const ClipperLib::Path& b) {
        return a.front().Y != b.front().Y ? a.front().Y < b.front().Y : a.front().X < b.front().X;
    });
    return result;
}

// A number of 1e-4 SVG units (a micrometre at 100 units per metre), in its shortest form.
std::string SvgNumber(long long n)
{
    std::string s = n < 0 ? "-" : "";
    const unsigned long long a = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    s += std::to_string(a / 10000);
    unsigned long long frac = a % 10000;
    if (frac != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04llu", frac);
        std::string digits = buf;
        digits.erase(digits.find_last_not_of('0') + 1);
        s += "." + digits;
    }
    return s;
}

std::string SvgXmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters cannot stand in XML 1.0.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += '?';
            else
                out += c;
        }
    }
    return out;
}

// A class name of an attribute name: lower case, letters and digits, the rest '-'.
std::string SvgClassName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name)
        out += std::isalnum(c) && c < 0x80 ? char(std::tolower(c)) : '-';
    return out;
}

std::string SvgAttrName(API_AttrTypeID type, int32_t index)
{
    const AttrEntry* a = ReadAttributes().Find(type, index);
    return a != nullptr ? GS::UniString::FromCP1252(a->rec.header.name).ToUTF8() : std::string();
}

std::string SvgColour(const API_RGBColor& c)
{
    auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", channel(c.red), channel(c.green), channel(c.blue));
    return buf;
}

// A pen's colour, or nullptr for a pen the project lacks (index 0 among them).
const API_PenType* SvgPenOf(int32_t index)
{
    const AttrEntry* a = index > 0 ? ReadAttributes().Find(API_PenID, index) : nullptr;
    return a != nullptr ? &a->rec.pen : nullptr;
}

// The fill an element's attributes give it: the fill's index and its pens.
struct SvgFillChoice {
    int32_t fill = 0;
    int32_t pen = 0;
    int32_t bgPen = 0;
};

SvgFillChoice SvgFromBuildingMaterial(int32_t index)
{
    const AttrEntry* a = index > 0 ? ReadAttributes().Find(API_BuildingMaterialID, index) : nullptr;
    if (a == nullptr)
        return {};
    return {a->rec.buildingMaterial.cutFill, a->rec.buildingMaterial.cutFillPen, a->rec.buildingMaterial.cutFillBgPen};
}

// A composite takes the fill of its first skin, in its building material's pens.
SvgFillChoice SvgFromComposite(int32_t index)
{
    const AttrEntry* a = index > 0 ? ReadAttributes().Find(API_CompWallID, index) : nullptr;
    if (a == nullptr || a->skins.empty())
        return {};
    SvgFillChoice f = SvgFromBuildingMaterial(a->skins.front().buildingMaterial);
    if (a->skins.front().fillIndex > 0)
        f.fill = a->skins.front().fillIndex;
    return f;
}

SvgFillChoice SvgFillOf(const ElementRec& e)
{
    const API_Element& r = e.rec;
    switch (r.header.typeID) {
    case API_WallID:
        return r.wall.modelElemStructureType == API_CompositeStructure ? SvgFromComposite(r.wall.composite)
                                                                        : SvgFromBuildingMaterial(r.wall.buildingMaterial);
    case API_ColumnID:
        return SvgFromBuildingMaterial(r.column.buildingMaterial);
    case API_BeamID:
        return SvgFromBuildingMaterial(r.beam.buildingMaterial);
    case API_ObjectID:
        if (!r.object.useObjSectAttrs || r.object.sectFill == 0)
            return {};
        if (r.object.sectFill < 0) {
            SvgFillChoice f = SvgFromComposite(-r.object.sectFill);
            return {f.fill, r.object.sectFillPen, r.object.sectBGPen};
        }
        return {r.object.sectFill, r.object.sectFillPen, r.object.sectBGPen};
    default:
        return {};
    }
}

int32_t SvgContourPenOf(const ElementRec& e, Application& app)
{
    const API_Element& r = e.rec;
    switch (r.header.typeID) {
    case API_WallID:
        return r.wall.contPen;
    case API_ColumnID:
        return r.column.contPen;
    case API_BeamID:
        return r.beam.contPen;
    case API_ObjectID:
        return r.object.pen;
    case API_WindowID:
    case API_DoorID: {
        // An opening is drawn in its wall's pen.
        const ElementRec* wall =
            app.View().FindElement(r.header.typeID == API_WindowID ? r.window.owner : r.door.owner);
        return wall != nullptr && wall->rec.header.typeID == API_WallID ? wall->rec.wall.contPen : 1;
    }
    default:
        return 1;
    }
}

const char* SvgKindName(API_ElemTypeID t)
{
    switch (t) {
    case API_WallID: return "wall";
    case API_ColumnID: return "column";
    case API_BeamID: return "beam";
    case API_WindowID: return "window";
    case API_DoorID: return "door";
    case API_ObjectID: return "object";
    case API_LampID: return "lamp";
    case API_SlabID: return "slab";
    case API_RoofID: return "roof";
    case API_MeshID: return "mesh";
    default: return "element";
    }
}

// The path element of one drawn element.
std::string SvgPathText(const SvgDrawnElement& d, Application& app)
{
    const ElementRec& e = *d.elem;
    const std::string guid = GS::GuidToString(e.rec.header.guid);
    const char* kind = SvgKindName(e.rec.header.typeID);
    std::string classes = std::string(kind);
    std::string attrs = " id=\"elem-" + guid + "\" data-guid=\"" + guid + "\" data-type=\"" + kind + "\"";
    if (!e.idText.empty())
        attrs += " data-id=\"" + SvgXmlEscaped(e.idText) + "\"";
    if (e.rec.header.typeID == API_ObjectID || d.opening) {
        const int32_t libInd = e.rec.header.typeID == API_ObjectID ? e.rec.object.libInd
                               : e.rec.header.typeID == API_WindowID ? e.rec.window.openingBase.libInd
                                                                     : e.rec.door.openingBase.libInd;
        if (const LibraryPart* part = Library::Get().ByIndex(libInd))
            attrs += " data-part=\"" + SvgXmlEscaped(part->name) + "\"";
    }
    attrs += " data-layer=\"" + SvgXmlEscaped(SvgAttrName(API_LayerID, e.rec.header.layer)) + "\"";

    // Fill: a solid fill in its pen; a pattern or an empty fill on its background pen (paper
    // white for a pattern without one, nothing for an empty one); no fill: paper white, so
    // that what is nearer hides what lies behind. Openings are holes: no fill.
    std::string fillColour = "#ffffff";
    if (d.opening) {
        fillColour = "none";
        classes += " opening";
    } else {
        const SvgFillChoice f = SvgFillOf(e);
        const AttrEntry* fill = f.fill > 0 ? ReadAttributes().Find(API_FilltypeID, f.fill) : nullptr;
        if (fill != nullptr) {
            const std::string name = GS::UniString::FromCP1252(fill->rec.header.name).ToUTF8();
            attrs += " data-fill=\"" + SvgXmlEscaped(name) + "\"";
            classes += " fill-" + SvgClassName(name);
            const API_PenType* pen = SvgPenOf(fill->rec.filltype.kind == 1 ? f.pen : f.bgPen);
            if (pen != nullptr)
                fillColour = SvgColour(pen->rgb);
            else if (fill->rec.filltype.kind == 2)
                fillColour = "none";
        }
    }
    const int32_t penIndex = SvgContourPenOf(e, app);
    const API_PenType* pen = SvgPenOf(penIndex);
    const std::string stroke = pen != nullptr ? SvgColour(pen->rgb) : "#000000";
    const double width = std::max((pen != nullptr ? pen->width : 0.25) * kSvgPixelsPerPenMillimetre, 0.5);
    char widthText[32];
    std::snprintf(widthText, sizeof widthText, "%g", width);

    std::string path;
    for (const ClipperLib::Path& ring : d.rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            path += i == 0 ? (path.empty() ? "M" : " M") : " L";
            path += SvgNumber(ring[i].X) + " " + SvgNumber(-ring[i].Y);
        }
        path += " Z";
    }
    return "  <path" + attrs + " data-pen=\"" + std::to_string(penIndex) + "\" class=\"" + classes + "\" fill=\"" +
           fillColour + "\" fill-rule=\"evenodd\" stroke=\"" + stroke + "\" stroke-width=\"" + widthText + "\" d=\"" +
           path + "\"/>\n";
}

// Which elements a view draws: live, on a shown layer, with a body or a hole.
bool SvgDrawable(const ElementRec& e)
{
    if (e.deleted || (LayerFlagsOf(e.rec.header.layer) & APILay_Hidden) != 0)
        return false;
    const API_ElemTypeID t = e.rec.header.typeID;
    return t == API_WindowID || t == API_DoorID || HasBodyKind(t);
}

struct SvgViewSpec {
    SvgViewFrame frame;
    std::function<bool(const ElementRec&)> includes;
    double depthNear = -std::numeric_limits<double>::infinity();
    double depthFar = std::numeric_limits<double>::infinity();
    const ClipperLib::Paths* extent = nullptr;
    std::string header;  // attributes of the <svg> element that say what the view is
    std::string comment;
};

SvgPicture SvgDraw(const SvgViewSpec& spec)
{
    Application& app = Application::Get();
    std::vector<SvgDrawnElement> drawn;
    ClipperLib::Paths openingExtent;
    if (spec.extent != nullptr && !spec.extent->empty()) {
        ClipperLib::cInt x0 = std::numeric_limits<ClipperLib::cInt>::max(), y0 = x0;
        ClipperLib::cInt x1 = std::numeric_limits<ClipperLib::cInt>::min(), y1 = x1;
        for (const ClipperLib::Path& ring : *spec.extent)
            for (const ClipperLib::IntPoint& p : ring) {
                x0 = std::min(x0, p.X);
                y0 = std::min(y0, p.Y);
                x1 = std::max(x1, p.X);
                y1 = std::max(y1, p.Y);
            }
        openingExtent.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    for (const ElementRec& e : app.AllElements()) {
        if (!SvgDrawable(e) || !spec.includes(e))
            continue;
        SvgDrawnElement d;
        d.elem = &e;
        std::vector<Body3D> bodies;
        const API_ElemTypeID t = e.rec.header.typeID;
        if (t == API_WindowID || t == API_DoorID) {
            Body3D hole;
            if (!OpeningHoleBody(app, e, hole))
                continue;
            bodies.push_back(std::move(hole));
            d.opening = true;
        } else {
            bodies = BuildElementBodies(app, e);
        }
        if (bodies.empty())
            continue;
        ClipperLib::Paths faces;
        try {
            SvgProjectBodies(bodies, spec.frame, faces, d.nearDepth, d.farDepth);
        } catch (const std::invalid_argument& err) {
            throw std::invalid_argument("element " + GS::GuidToString(e.rec.header.guid) + ": " + err.what());
        }
        // An element must reach into the depth range; an opening may touch it, because an
        // element layer lying on its wall's face has its hole there.
        const double reach = d.opening ? -kSvgDepthEps : kSvgDepthEps;
        if (!(d.farDepth > spec.depthNear + reach && d.nearDepth < spec.depthFar - reach))
            continue;
        // A hole is cut to the extent's bounding box rather than its outline: a door's hole lies
        // in a notch of the outline's bottom edge, outside the outline, and is still seen.
        d.rings = SvgOutline(faces, d.opening && spec.extent != nullptr ? &openingExtent : spec.extent);
        if (!d.rings.empty())
            drawn.push_back(std::move(d));
    }
    // Painter's order: openings last; else the farthest first, of equal far points the one
    // reaching nearer first (it holds the other); ties keep the order they were made in.
    std::stable_sort(drawn.begin(), drawn.end(), [](const SvgDrawnElement& a, const SvgDrawnElement& b) {
        if (a.opening != b.opening)
            return b.opening;
        if (std::fabs(a.farDepth - b.farDepth) > kSvgDepthEps)
            return a.farDepth > b.farDepth;
        if (std::fabs(a.nearDepth - b.nearDepth) > kSvgDepthEps)
            return a.nearDepth < b.nearDepth;
        return false;
    });

    long long minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const SvgDrawnElement& d : drawn)
        for (const ClipperLib::Path& ring : d.rings)
            for (const ClipperLib::IntPoint& p : ring) {
                const long long x = p.X, y = -p.Y;
                if (!any) {
                    minX = maxX = x;
                    minY = maxY = y;
                    any = true;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    minX -= kSvgMargin;
    minY -= kSvgMargin;
    maxX += kSvgMargin;
    maxY += kSvgMargin;
    const std::string w = SvgNumber(maxX - minX), h = SvgNumber(maxY - minY);

    // A comment may not hold "--" (a story's name might); markup in it is not read.
    std::string comment = spec.comment;
    for (char& c : comment)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    for (size_t at = comment.find("--"); at != std::string::npos; at = comment.find("--"))
        comment.replace(at, 2, "- ");

    SvgPicture pic;
    std::string& s = pic.text;
    s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!-- " + comment +
         " Scale: 1 m = 100 units (px); an SVG point is (100 x, -100 y) of the view's x to the right and y up."
         " Pen widths: millimetres on paper at 1:50 (1 mm = 5 units). -->\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"" + SvgNumber(minX) + " " + SvgNumber(minY) + " " + w + " " + h +
         "\" data-px-per-metre=\"100\"" + spec.header + ">\n";
    for (const SvgDrawnElement& d : drawn) {
        s += SvgPathText(d, app);
        pic.drawn.push_back(d.elem->rec.header.guid);
    }
    s += "</svg>\n";
    return pic;
}

std::string SvgNum(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    // The shortest form that reads back the same.
    for (int p = 1; p <= 17; ++p) {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", p, v);
        if (std::strtod(shorter, nullptr) == v)
            return shorter;
    }
    return buf;
}

}  // namespace

SvgPicture PlanSvg(int16_t story, bool overhead)
{
    const Story* s = Application::View().FindStory(story);
    if (s == nullptr)
        throw std::invalid_argument("the project has no story " + std::to_string(story));
    SvgViewSpec spec;
    // Seen from above: x to the right, y up, looking down; the depth is minus the height.
    spec.frame = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    spec.includes = [story](const ElementRec& e) { return e.rec.header.floorInd == story; };
    spec.header = " data-view=\"plan\" data-story=\"" + std::to_string(story) + "\"";
    spec.comment = "Floor plan of story " + std::to_string(story) + " \"" + s->name +
                   "\", seen from above, model coordinates.";
    if (!overhead) {
        // The plan window shows what reaches below its cut plane, not what lies wholly above.
        const double cut = s->level + FloorPlanCutHeight();
        spec.depthNear = -cut;
        spec.header += " data-cut-level=\"" + SvgNum(cut) + "\"";
        spec.comment += " Elements wholly above the cut plane at " + SvgNum(cut) + " are not drawn.";
    }
    return SvgDraw(spec);
}

SvgPicture ElevationSvg(const SvgElevation& request)
{
    if (request.hasDepth && !(request.depthNear < request.depthFar))
        throw std::invalid_argument("the depth's near end must come before its far end");
    SvgViewSpec spec;
    ClipperLib::Paths extent;
    spec.includes = [](const ElementRec&) { return true; };
    if (request.plane != APINULLGuid) {
        const std::string guid = GS::GuidToString(request.plane);
        const ElementRec* e = Application::View().FindElement(request.plane);
        if (e == nullptr)
            throw std::invalid_argument("no element " + guid);
        ObjectPlane plane;
        if (!PlaneOfObject(*e, plane))
            throw std::invalid_argument("element " + guid + " keeps no plane (element layers and boards do)");
        spec.frame = {plane.origin, plane.x, plane.y, plane.normal};
        spec.depthNear = std::min(0.0, plane.thickness);
        spec.depthFar = std::max(0.0, plane.thickness);
        // The extent: the outline's outer contour, its holes left open.
        ClipperLib::Path outline;
        for (const auto& p : plane.contours.front())
            outline.push_back({ClipperLib::cInt(std::llround(p[0] * kSvgMicrometres)),
                               ClipperLib::cInt(std::llround(p[1] * kSvgMicrometres))});
        extent.push_back(std::move(outline));
        spec.header = " data-view=\"elevation\" data-plane=\"" + guid + "\"";
        spec.comment = "Elevation of the plane of element " + guid +
                       ", seen along its normal: x along the plane's x, y up the plane.";
    } else {
        const double dx = request.to.x - request.from.x, dy = request.to.y - request.from.y;
        const double len = std::hypot(dx, dy);
        if (!(len > 1e-6))
            throw std::invalid_argument("the line from its 'from' to its 'to' has no length");
        const Vec3 u{dx / len, dy / len, 0.0};
        // Seen from the right of the line, looking to its left.
        spec.frame = {{request.from.x, request.from.y, 0.0}, u, {0, 0, 1}, {-u.y, u.x, 0.0}};
        spec.depthNear = 0.0;
        const ClipperLib::cInt l = std::llround(len * kSvgMicrometres), tall = ClipperLib::cInt(1e4 * kSvgMicrometres);
        extent.push_back({{0, -tall}, {l, -tall}, {l, tall}, {0, tall}});
        spec.header = " data-view=\"elevation\" data-from=\"" + SvgNum(request.from.x) + " " + SvgNum(request.from.y) +
                      "\" data-to=\"" + SvgNum(request.to.x) + " " + SvgNum(request.to.y) + "\"";
        spec.comment = "Elevation of the line from (" + SvgNum(request.from.x) + ", " + SvgNum(request.from.y) + ") to (" +
                       SvgNum(request.to.x) + ", " + SvgNum(request.to.y) +
                       "), seen from its right: x along the line from its start, y the model's height.";
    }
    if (request.hasDepth) {
        spec.depthNear = request.depthNear;
        spec.depthFar = request.depthFar;
    }
    if (std::isfinite(spec.depthNear))
        spec.header += " data-depth-near=\"" + SvgNum(spec.depthNear) + "\"";
    if (std::isfinite(spec.depthFar))
        spec.header += " data-depth-far=\"" + SvgNum(spec.depthFar) + "\"";
    spec.extent = &extent;
    return SvgDraw(spec);
}

}  // namespace hostapp
