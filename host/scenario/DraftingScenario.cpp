// Scenario functions that place 2D elements as a user draws them in the floor plan: fills
// with holes and arc edges, hotspots, and the lines of sections and elevations.

#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "ApiDrawing.h"
#include "ApiElemGeometry.h"
#include "ApiSectionView.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "Scenario.h"

namespace hostapp {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// One vertex of a drawn contour; arc: the signed sweep of the edge to the next vertex (0
// for a straight edge).
struct DrawnVertex {
    double x = 0.0, y = 0.0;
    double arc = 0.0;
};

double OptNumber(lua_State* L, int table, const char* key, double def)
{
    lua_getfield(L, table, key);
    if (!lua_isnil(L, -1) && !lua_isnumber(L, -1))
        luaL_error(L, "'%s' must be a number", key);
    const double v = lua_isnil(L, -1) ? def : lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// A point {x, y}; with `arc` allowed, {x, y, arc=angle}.
DrawnVertex CheckVertex(lua_State* L, int idx, const std::string& what, bool arcAllowed)
{
    if (!lua_istable(L, idx))
        luaL_error(L, "%s must be a point {x, y}", what.c_str());
    DrawnVertex v;
    double* xy[2] = {&v.x, &v.y};
    for (int k = 0; k < 2; ++k) {
        lua_rawgeti(L, idx, k + 1);
        if (!lua_isnumber(L, -1))
            luaL_error(L, "%s must be a point {x, y}", what.c_str());
        *xy[k] = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    if (arcAllowed) {
        v.arc = OptNumber(L, idx, "arc", 0.0);
        if (!(std::fabs(v.arc) < kTwoPi))
            luaL_error(L, "%s: an arc's angle must lie strictly between -2*pi and 2*pi", what.c_str());
    }
    return v;
}

// A closed contour of at least three vertices; a last vertex repeating the first (with a
// straight edge) is the closing point, which the host adds itself.
std::vector<DrawnVertex> CheckContour(lua_State* L, int idx, const std::string& what)
{
    if (!lua_istable(L, idx))
        luaL_error(L, "%s must be a list of points", what.c_str());
    std::vector<DrawnVertex> ring;
    for (size_t i = 1; i <= lua_objlen(L, idx); ++i) {
        lua_rawgeti(L, idx, int(i));
        ring.push_back(CheckVertex(L, lua_gettop(L), what + " point " + std::to_string(i), true));
        lua_pop(L, 1);
    }
    if (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y &&
        ring.back().arc == 0.0)
        ring.pop_back();
    if (ring.size() < 3)
        luaL_error(L, "%s needs at least three points", what.c_str());
    return ring;
}

ElementRec& NewDrafting(lua_State* L, API_ElemTypeID type, int t)
{
    const int floor = int(OptNumber(L, t, "floor", 0));
    const int layer = int(OptNumber(L, t, "layer", 1));
    return *Application::Get().FindElement(Application::Get().AddElement(type, int16_t(floor), int16_t(layer)));
}

int Placed(lua_State* L, const ElementRec& e)
{
    const API_Guid g = e.rec.header.guid;
    HostEdits::Get().Place(g);
    lua_pushstring(L, GS::GuidToString(g).c_str());
    return 1;
}

// The contours of a table {polygon={...} [, holes={{...},...}]} at the index: the outer one
// first.
std::vector<std::vector<DrawnVertex>> CheckContours(lua_State* L, int t)
{
    luaL_checktype(L, t, LUA_TTABLE);
    std::vector<std::vector<DrawnVertex>> contours;
    lua_getfield(L, t, "polygon");
    contours.push_back(CheckContour(L, lua_gettop(L), "polygon"));
    lua_pop(L, 1);
    lua_getfield(L, t, "holes");
    if (!lua_isnil(L, -1)) {
        const int holes = lua_gettop(L);
        luaL_checktype(L, holes, LUA_TTABLE);
        for (size_t k = 1; k <= lua_objlen(L, holes); ++k) {
            lua_rawgeti(L, holes, int(k));
            contours.push_back(CheckContour(L, lua_gettop(L), "hole " + std::to_string(k)));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return contours;
}

// The memo polygon as the host keeps it: coordinates from 1, each contour closed by
// repeating its first point, the index of each closing point in the ends.
void SetFillContours(ElementRec& e, const std::vector<std::vector<DrawnVertex>>& contours)
{
    e.polyCoords = {API_Coord{0.0, 0.0}};
    e.polyEnds = {0};
    e.polyArcs.clear();
    for (const auto& ring : contours) {
        const int32_t first = int32_t(e.polyCoords.size());
        for (const DrawnVertex& v : ring) {
            const int32_t index = int32_t(e.polyCoords.size());
            e.polyCoords.push_back({v.x, v.y});
            if (v.arc != 0.0)
                e.polyArcs.push_back({index, index + 1, v.arc});
        }
        e.polyCoords.push_back(e.polyCoords[size_t(first)]);
        e.polyEnds.push_back(int32_t(e.polyCoords.size()) - 1);
    }
    auto h = ElemRecordAs<API_HatchType>(e.rec);
    h.poly.nCoords = int32_t(e.polyCoords.size()) - 1;
    h.poly.nSubPolys = int32_t(contours.size());
    h.poly.nArcs = int32_t(e.polyArcs.size());
    SetElemRecord(e.rec, h);
    e.rec.header.hasMemo = 1;
}

int L_PlaceFill(lua_State* L)
{
    const std::vector<std::vector<DrawnVertex>> contours = CheckContours(L, 1);
    ElementRec& e = NewDrafting(L, API_HatchID, 1);
    auto h = ElemRecordAs<API_HatchType>(e.rec);
    h.contPen = h.ltypeInd = h.fillInd = h.fillPen = 1;
    SetElemRecord(e.rec, h);
    SetFillContours(e, contours);
    return Placed(L, e);
}

// wox.reshape(guid, {polygon= [, holes=]}): the user drags a fill's vertices; reported as a
// change (3) with the fill as it was.
int L_Reshape(lua_State* L)
{
    ElementRec& e = CheckElement(L, 1);
    if (e.rec.header.typeID != API_HatchID)
        return luaL_error(L, "reshape: %s is not a fill", GS::GuidToString(e.rec.header.guid).c_str());
    const std::vector<std::vector<DrawnVertex>> contours = CheckContours(L, 2);
    const ElementRec before = e;
    SetFillContours(e, contours);
    Application::Get().TouchElement(e);
    HostEdits::Get().Changed(before);
    return 0;
}

int L_PlaceHotspot(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_getfield(L, 1, "pos");
    if (lua_isnil(L, -1))
        return luaL_error(L, "missing field 'pos'");
    const DrawnVertex p = CheckVertex(L, lua_gettop(L), "pos", false);
    lua_pop(L, 1);
    ElementRec& e = NewDrafting(L, API_HotspotID, 1);
    e.geometry.points = {{p.x, p.y}};
    auto h = ElemRecordAs<API_HotspotType>(e.rec);
    h.pen = 1;
    SetElemRecord(e.rec, h);
    return Placed(L, e);
}

// wox.place_line{from={x,y}, to={x,y} [, floor=, layer=]}: a line the user draws.
int L_PlaceLine(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    DrawnVertex ends[2];
    const char* keys[2] = {"from", "to"};
    for (int k = 0; k < 2; ++k) {
        lua_getfield(L, 1, keys[k]);
        if (lua_isnil(L, -1))
            return luaL_error(L, "missing field '%s'", keys[k]);
        ends[k] = CheckVertex(L, lua_gettop(L), keys[k], false);
        lua_pop(L, 1);
    }
    ElementRec& e = NewDrafting(L, API_LineID, 1);
    e.geometry.points = {{ends[0].x, ends[0].y}, {ends[1].x, ends[1].y}};
    auto l = ElemRecordAs<API_LineType>(e.rec);
    l.begC = {ends[0].x, ends[0].y};
    l.endC = {ends[1].x, ends[1].y};
    l.pen = l.ltypeInd = 1;
    SetElemRecord(e.rec, l);
    return Placed(L, e);
}

// wox.place_section_line{from=, to= [, kind=, reversed=, floor=, layer=]}
int L_PlaceSectionLine(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    DrawnVertex ends[2];
    const char* keys[2] = {"from", "to"};
    for (int k = 0; k < 2; ++k) {
        lua_getfield(L, 1, keys[k]);
        if (lua_isnil(L, -1))
            return luaL_error(L, "missing field '%s'", keys[k]);
        ends[k] = CheckVertex(L, lua_gettop(L), keys[k], false);
        lua_pop(L, 1);
    }
    // A window looks along no direction from a line of no length.
    if (ends[0].x == ends[1].x && ends[0].y == ends[1].y)
        return luaL_error(L, "a section line needs two different points");
    lua_getfield(L, 1, "kind");
    const std::string kind = lua_isnil(L, -1) ? "section" : luaL_checkstring(L, -1);
    lua_pop(L, 1);
    API_ElemTypeID type = API_CutPlaneID;
    if (kind == "elevation")
        type = API_ElevationID;
    else if (kind == "interiorelevation")
        type = API_InteriorElevationID;
    else if (kind != "section")
        return luaL_error(L, "'kind' must be \"section\", \"elevation\" or \"interiorelevation\"");
    lua_getfield(L, 1, "reversed");
    const bool reversed = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);

    ElementRec& e = NewDrafting(L, type, 1);
    e.geometry.points = {{ends[0].x, ends[0].y}, {ends[1].x, ends[1].y}};
    auto r = ElemRecordAs<API_SectionViewType>(e.rec);
    r.reversedSide = reversed;
    SetElemRecord(e.rec, r);
    return Placed(L, e);
}

void RegisterDraftingScenario(lua_State* L)
{
    static const luaL_Reg fns[] = {
        {"place_fill", L_PlaceFill},
        {"reshape", L_Reshape},
        {"place_hotspot", L_PlaceHotspot},
        {"place_line", L_PlaceLine},
        {"place_section_line", L_PlaceSectionLine},
        {nullptr, nullptr},
    };
    luaL_register(L, "wox", fns);
    lua_pop(L, 1);
}

const bool kDraftingScenarioRegistered = (Scenario::AddRegistrar(&RegisterDraftingScenario), true);

}  // namespace

}  // namespace hostapp
