// Scenario functions for editing as a user would: walls with windows and doors, roofs,
// columns, beams, section elements; settings and parameters; moving, rotating, mirroring
// and copying, the clipboard, undo and redo; the selection and the marquee.

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Attributes.h"
#include "ElemRecords.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "Model3D.h"
#include "Scenario.h"

namespace hostapp {

namespace {

// One GUID or a table of them.
std::vector<API_Guid> CheckGuids(lua_State* L, int arg)
{
    std::vector<API_Guid> r;
    if (lua_isstring(L, arg)) {
        r.push_back(CheckElement(L, arg).rec.header.guid);
        return r;
    }
    // A table may be empty, which gives an empty list; anything that is neither a string nor a
    // table raises an error.
    luaL_checktype(L, arg, LUA_TTABLE);
    for (size_t i = 1; i <= lua_objlen(L, arg); ++i) {
        lua_rawgeti(L, arg, int(i));
        // The entry has just been pushed, so lua_gettop gives its absolute index.
        r.push_back(CheckElement(L, lua_gettop(L)).rec.header.guid);
        lua_pop(L, 1);
    }
    return r;
}

// Leaves exactly one new table on the stack, in the order of the vector, for the caller to return
// as its result.
void PushGuids(lua_State* L, const std::vector<API_Guid>& guids)
{
    lua_newtable(L);
    for (size_t i = 0; i < guids.size(); ++i) {
        lua_pushstring(L, GS::GuidToString(guids[i]).c_str());
        lua_rawseti(L, -2, int(i + 1));
    }
}

// Reads an optional number. Only an absent field takes the default; a value of the wrong type
// raises an error, so a mistyped setting is not silently ignored.
double Field(lua_State* L, int t, const char* key, double def)
{
    lua_getfield(L, t, key);
    double v = lua_isnil(L, -1) ? def : luaL_checknumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// An absent field reads as false. By Lua's rules everything except nil and false is true,
// including 0.
bool FieldBool(lua_State* L, int t, const char* key)
{
    lua_getfield(L, t, key);
    bool v = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return v;
}

// Reads {x, y} from list positions 1 and 2, so {3, 4} gives x = 3 and y = 4. The text in what
// names the offending argument in the error.
API_Coord CheckPoint(lua_State* L, int idx, const char* what)
{
    if (!lua_istable(L, idx))
        luaL_error(L, "%s must be a point {x, y}", what);
    double v[2];
    for (int k = 0; k < 2; ++k) {
        lua_rawgeti(L, idx, k + 1);
        if (!lua_isnumber(L, -1))
            luaL_error(L, "%s must be a point {x, y}", what);
        v[k] = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    return {v[0], v[1]};
}

// A field that must hold an angle within (lo, hi), or nil.
bool FieldAngle(lua_State* L, int t, const char* key, double lo, double hi, double& v)
{
    // Returns whether the field was given and leaves v untouched if not, so the caller's preset
    // value serves as the default.
    lua_getfield(L, t, key);
    const bool given = !lua_isnil(L, -1);
    if (given) {
        v = luaL_checknumber(L, -1);
        // Both bounds are excluded. Written as a negated test so that NaN, for which every
        // comparison is false, is refused as well.
        if (!(v > lo && v < hi))
            luaL_error(L, "'%s' must lie between %f and %f (radians)", key, lo, hi);
    }
    lua_pop(L, 1);
    return given;
}

// Reads a required point: unlike Field it has no default, and an absent key raises an error naming
// it.
API_Coord FieldPoint(lua_State* L, int t, const char* key)
{
    lua_getfield(L, t, key);
    if (lua_isnil(L, -1))
        luaL_error(L, "missing field '%s'", key);
    API_Coord p = CheckPoint(L, lua_gettop(L), key);
    lua_pop(L, 1);
    return p;
}

// Sets no minimum length, so callers that need a polygon or a line check the count themselves.
std::vector<API_Coord> CheckPoints(lua_State* L, int idx, const char* what)
{
    std::vector<API_Coord> pts;
    if (!lua_istable(L, idx))
        luaL_error(L, "%s must be a list of points", what);
    for (size_t i = 1; i <= lua_objlen(L, idx); ++i) {
        lua_rawgeti(L, idx, int(i));
        pts.push_back(CheckPoint(L, lua_gettop(L), what));
        lua_pop(L, 1);
    }
    return pts;
}

// Adds an element on the floor and layer given in the table at t, by default floor 0 and layer 1.
// Both are read before AddElement, so a wrong value there creates nothing. The caller fills in the
// returned record and then passes it to Placed.
ElementRec& NewElement(lua_State* L, API_ElemTypeID type, int t)
{
    int floor = int(Field(L, t, "floor", 0));
    int layer = int(Field(L, t, "layer", 1));
    API_Guid g = Application::Get().AddElement(type, int16_t(floor), int16_t(layer));
    return *Application::Get().FindElement(g);
}

// Last step of the placing functions: the record must be complete by now, because this is where it
// is handed to HostEdits as a placement. The GUID is copied first, so e is not used after that
// call.
int Placed(lua_State* L, ElementRec& e)
{
    API_Guid g = e.rec.header.guid;
    HostEdits::Get().Place(g);
    lua_pushstring(L, GS::GuidToString(g).c_str());
    return 1;
}

int PlaceOpening(lua_State* L, API_ElemTypeID type)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_getfield(L, 1, "wall");
    ElementRec& wall = CheckElement(L, lua_gettop(L));
    lua_pop(L, 1);
    if (wall.rec.header.typeID != API_WallID)
        return luaL_error(L, "a %s needs a wall", type == API_WindowID ? "window" : "door");
    // Type, GUID and floor are taken from the wall now, so its reference is not needed once
    // NewElement has added another element.
    API_Guid wallGuid = wall.rec.header.guid;
    int16_t floor = wall.rec.header.floorInd;
    // The library part, by index or by name; a window or door part gives the opening its
    // parameters.
    const char* kind = type == API_WindowID ? "window" : "door";
    // 0 stands for no library part. A part name, if given, replaces this index.
    int32_t libInd = int32_t(Field(L, 1, "libInd", 0));
    lua_getfield(L, 1, "part");
    if (!lua_isnil(L, -1)) {
        const std::string name = luaL_checkstring(L, -1);
        libInd = Library::Get().IndexOfName(name);
        if (libInd == 0)
            return luaL_error(L, "no library part named '%s' is loaded", name.c_str());
        // A named part must match the opening: asking for a door by the name of a window part
        // raises an error.
        if (Library::Get().ByIndex(libInd)->type != kind)
            return luaL_error(L, "the library part '%s' is no %s", name.c_str(), kind);
    }
    lua_pop(L, 1);
    const LibraryPart* part = libInd > 0 ? Library::Get().ByIndex(libInd) : nullptr;
    ElementRec& e = NewElement(L, type, 1);
    // An index given through libInd has not been checked like a name, so the part may be absent or
    // of the other kind. In that case the opening gets no parameters from it.
    if (part != nullptr && part->type == kind) {
        e.libInd = libInd;
        e.libPartGuid = part->mainGuid;
        e.params = part->params;
    }
    // The opening lies on its wall's floor, whatever floor field NewElement read from the table.
    e.rec.header.floorInd = floor;
    API_WindowType& w = e.rec.window;  // doors share the layout
    w.owner = wallGuid;
    e.geometry.points = {{Field(L, 1, "at", 1.0), 0.0}};
    // Defaults depend on the kind: a window is 1.2 wide and 1.2 high with its sill at 0.9, a door
    // 0.9 wide and 2.1 high with its sill at 0.
    e.geometry.thickness = Field(L, 1, "width", type == API_WindowID ? 1.2 : 0.9);
    e.geometry.height = Field(L, 1, "height", type == API_WindowID ? 1.2 : 2.1);
    e.geometry.level = Field(L, 1, "sill", type == API_WindowID ? 0.9 : 0.0);
    w.openingBase.libInd = libInd;
    if (FieldBool(L, 1, "wallEnd"))
        e.rec.header.variationID = APIVarId_WallEnd;
    return Placed(L, e);
}

int L_PlaceWindow(lua_State* L) { return PlaceOpening(L, API_WindowID); }
int L_PlaceDoor(lua_State* L) { return PlaceOpening(L, API_DoorID); }

// Everything is read before the roof is made, so that a wrong field places nothing.
int L_PlaceRoof(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_getfield(L, 1, "polygon");
    std::vector<API_Coord> poly = CheckPoints(L, lua_gettop(L), "polygon");
    lua_pop(L, 1);
    if (poly.size() < 3)
        return luaL_error(L, "a roof needs a polygon of at least three points");
    const double thickness = Field(L, 1, "thickness", 0.3), level = Field(L, 1, "level", 0.0);
    // The record is assembled apart from any element and zeroed first, so the fields not set below
    // have a defined value.
    API_RoofType r{};
    lua_getfield(L, 1, "planes");
    // Without planes the roof has a single plane; with them it becomes a multi-plane roof. The
    // value stays on the stack through both branches and is popped after them.
    if (lua_isnil(L, -1)) {
        r.roofClass = API_PlaneRoofID;
        r.planeRoof.angle = Field(L, 1, "angle", M_PI / 4);
        // Unless a pivot is given, the first edge of the polygon serves as the pivot line.
        r.planeRoof.baseLine[0] = poly[0];
        r.planeRoof.baseLine[1] = poly[1];
        lua_getfield(L, 1, "pivot");
        if (!lua_isnil(L, -1)) {
            std::vector<API_Coord> pivot = CheckPoints(L, lua_gettop(L), "pivot");
            // Points closer than 1e-6 count as the same, because such a line gives no usable
            // direction for the slope.
            if (pivot.size() != 2 || std::hypot(pivot[1].x - pivot[0].x, pivot[1].y - pivot[0].y) < 1e-6)
                return luaL_error(L, "a roof's pivot is a line of two distinct points");
            r.planeRoof.baseLine[0] = pivot[0];
            r.planeRoof.baseLine[1] = pivot[1];
        }
        lua_pop(L, 1);
        lua_getfield(L, 1, "side");
        const std::string side = lua_isnil(L, -1) ? "left" : luaL_checkstring(L, -1);
        if (side != "left" && side != "right")
            return luaL_error(L, "a roof's side is \"left\" or \"right\" of its pivot line, not \"%s\"",
                              side.c_str());
        // True for the left side, which is also the default.
        r.planeRoof.posSign = side == "left";
        lua_pop(L, 1);
    } else {
        int planes = lua_gettop(L);
        r.roofClass = API_PolyRoofID;
        r.polyRoof.mainAngle = Field(L, 1, "angle", M_PI / 4);
        // A single level is the most that is set: any non-zero value gives 1, so levels = 3 also
        // gives 1.
        r.polyRoof.levelNum = Field(L, 1, "levels", 1) != 0 ? 1 : 0;
        size_t n = lua_objlen(L, planes);
        // Checked before the loop because n bounds the writes into the plane arrays of the record.
        if (n == 0 || n > size_t(kApiMaxRoofPlanes))
            return luaL_error(L, "a multi-plane roof has 1 to %d planes", kApiMaxRoofPlanes);
        r.polyRoof.planeCount = int32_t(n);
        for (size_t i = 0; i < n; ++i) {
            lua_rawgeti(L, planes, int(i + 1));
            int pl = lua_gettop(L);
            luaL_checktype(L, pl, LUA_TTABLE);
            // A plane without an angle of its own takes the main angle. With angle = 0.5 on the
            // roof and 0.8 on the second plane only, the first gets 0.5 and the second 0.8.
            r.polyRoof.planeAngles[i] = Field(L, pl, "angle", r.polyRoof.mainAngle);
            r.polyRoof.pivotBeg[i] = FieldPoint(L, pl, "from");
            r.polyRoof.pivotEnd[i] = FieldPoint(L, pl, "to");
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    ElementRec& e = NewElement(L, API_RoofID, 1);
    // The local record's head is still zero. It takes over the one of the new element, since the
    // assignment below replaces the whole roof record and would otherwise wipe it.
    r.head = e.rec.roof.head;
    e.rec.roof = r;
    for (const auto& p : poly)
        e.geometry.points.push_back({p.x, p.y});
    e.geometry.thickness = thickness;
    e.geometry.level = level;
    return Placed(L, e);
}

int L_PlaceColumn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    API_Coord pos = FieldPoint(L, 1, "pos");
    // size is a shorthand for both sides: {size = 0.4, width = 0.5} gives a core 0.5 wide and 0.4
    // deep.
    const double size = Field(L, 1, "size", 0.3);
    const double width = Field(L, 1, "width", size), depth = Field(L, 1, "depth", size);
    const double veneer = Field(L, 1, "veneer", 0.0);
    // The negated test also refuses NaN.
    if (!(width > 0 && depth > 0 && veneer >= 0))
        return luaL_error(L, "a column needs a core of positive width and depth and a veneer not below 0");
    // The preset is a right angle, which describes an upright column.
    double slant = M_PI / 2, direction = 0.0;
    // The column counts as slanted if the field is given at all, even with a value of pi/2.
    const bool slanted = FieldAngle(L, 1, "slant", 0.0, M_PI, slant);
    FieldAngle(L, 1, "slantDirection", -2 * M_PI, 2 * M_PI, direction);
    // The geometry is collected here first, so that a wrong field raises its error before an
    // element exists.
    ElemGeometry g;
    g.points = {{pos.x, pos.y}};
    g.thickness = width;
    g.height = Field(L, 1, "height", 2.7);
    g.level = Field(L, 1, "level", 0.0);
    g.angle = Field(L, 1, "angle", 0.0);
    ElementRec& e = NewElement(L, API_ColumnID, 1);
    e.geometry = g;
    API_ColumnType& c = e.rec.column;
    // The geometry holds only the width, as its thickness; the depth is kept in the column record
    // alone.
    c.coreDepth = depth;
    c.veneerThickness = veneer;
    c.isSlanted = slanted;
    c.slantAngle = slant;
    c.slantDirectionAngle = direction;
    return Placed(L, e);
}

int L_PlaceBeam(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    API_Coord a = FieldPoint(L, 1, "from"), b = FieldPoint(L, 1, "to");
    double slant = 0.0;
    // For a beam the preset is 0, level, and the limits exclude a vertical one at either end.
    const bool slanted = FieldAngle(L, 1, "slant", -M_PI / 2, M_PI / 2, slant);
    int16_t profile = 0;
    lua_getfield(L, 1, "profile");
    if (!lua_isnil(L, -1)) {
        // A Lua number is an attribute index, a string is a name; lua_type keeps a name such as
        // "12" from being taken as an index.
        profile = lua_type(L, -1) == LUA_TNUMBER ? int16_t(lua_tointeger(L, -1))
                                                 : Attributes().IndexOfName(API_ProfileID, luaL_checkstring(L, -1));
        // One lookup covers both forms, since it tests the resulting index whether it was given
        // directly or found by name.
        if (Attributes().Find(API_ProfileID, profile) == nullptr)
            return luaL_error(L, "a beam's profile must name a profile attribute");
    }
    lua_pop(L, 1);
    const double offset = Field(L, 1, "offset", 0.0), rotation = Field(L, 1, "rotation", 0.0);
    ElemGeometry g;
    g.points = {{a.x, a.y}, {b.x, b.y}};
    g.thickness = Field(L, 1, "width", 0.2);
    g.height = Field(L, 1, "height", 0.4);
    g.level = Field(L, 1, "level", 2.7);
    ElementRec& e = NewElement(L, API_BeamID, 1);
    e.geometry = g;
    API_BeamType& r = e.rec.beam;
    r.offset = offset;
    r.profileAngle = rotation;
    r.isSlanted = slanted;
    r.slantAngle = slant;
    // Without a profile, the structure type and profile attribute remain as the new record had
    // them.
    if (profile != 0) {
        r.profileAttr = profile;
        r.structureType = API_BeamProfileStructure;
    }
    return Placed(L, e);
}

// The element of a section window that shows a model element.
int L_PlaceSection(lua_State* L)
{
    ElementRec& parent = CheckElement(L, 1);
    // Copied before NewElement adds an element, so nothing below depends on the parent's
    // reference.
    API_ElemTypeID parentType = parent.rec.header.typeID;
    API_Guid parentGuid = parent.rec.header.guid;
    // Puts an empty table at index 2, where NewElement looks for floor and layer; the element
    // therefore gets the defaults, floor 0 and layer 1. Dropping further arguments first is what
    // makes that index certain.
    lua_settop(L, 1);
    lua_newtable(L);
    ElementRec& e = NewElement(L, API_SectElemID, 2);
    e.rec.sectElem.parentID = parentType;
    e.rec.sectElem.parentGuid = parentGuid;
    return Placed(L, e);
}

// Record fields the user sets in the wall's settings: offset, flipped.
int L_SetWall(lua_State* L)
{
    ElementRec& e = CheckElement(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    if (e.rec.header.typeID != API_WallID)
        return luaL_error(L, "set_wall: not a wall");
    // The state before the edit, which Changed needs below; it must be copied before the first
    // field is written.
    const ElementRec before = e;
    // The current value is the default, so a field left out of the table keeps what the wall has.
    e.rec.wall.offset = Field(L, 2, "offset", e.rec.wall.offset);
    lua_getfield(L, 2, "flipped");
    // Tests for nil first because false is a meaningful value here, while an absent field must not
    // reset the flag.
    if (!lua_isnil(L, -1))
        e.rec.wall.flipped = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    e.geometry.thickness = Field(L, 2, "thickness", e.geometry.thickness);
    // The thickness was changed in the geometry, so the record is brought into line before the
    // element is touched and the change is reported.
    RecordFromGeometry(e);
    Application::Get().TouchElement(e);
    HostEdits::Get().Changed(before);
    return 0;
}

// Parameters the user changes in an object's settings or by dragging one of its hotspots
// (the host runs no library-part scripts: a drag's parameters are given as it writes them).
int L_SetParams(lua_State* L)
{
    ElementRec& e = CheckElement(L, 1);
    if (e.params.empty())
        return luaL_error(L, "set_params: the element has no parameters");
    // The table is applied to a copy, so an error raised part way through leaves the element's own
    // parameters as they were.
    std::vector<LibParam> params = e.params;
    const LibraryPart* part = Library::Get().ByIndex(e.libInd);
    // If no library part is found under the element's index, the part's GUID stands in for its
    // name.
    SetParamsFromTable(L, 2, params, part != nullptr ? part->name : GS::GuidToString(e.libPartGuid));
    const ElementRec before = e;
    e.params = std::move(params);
    SyncRecordFromGeometry(e);  // A and B follow the parameters
    Application::Get().TouchElement(e);
    HostEdits::Get().Changed(before);
    return 0;
}

// Options of a transformation: {copy = true} transforms copies, whose GUIDs it returns.
int Transformed(lua_State* L, const std::vector<API_Guid>& guids, const API_ActTranPars& t, int options)
{
    // Shared end of move, rotate and mirror. Without the copy option the elements themselves are
    // transformed and nothing is returned; with it the result is a list, even for one GUID.
    bool copy = false;
    if (!lua_isnoneornil(L, options)) {
        luaL_checktype(L, options, LUA_TTABLE);
        copy = FieldBool(L, options, "copy");
    }
    if (!copy) {
        HostEdits::Get().Transform(guids, t);
        return 0;
    }
    PushGuids(L, HostEdits::Get().Copy(guids, t));
    return 1;
}

int L_Move(lua_State* L)
{
    std::vector<API_Guid> g = CheckGuids(L, 1);
    // Zeroed, so only the fields that belong to this kind of edit carry values. The displacement
    // stays in the plane, with z at 0.
    API_ActTranPars t{};
    t.typeID = APIEdit_Drag;
    t.theDisp = {luaL_checknumber(L, 2), luaL_checknumber(L, 3), 0.0};
    return Transformed(L, g, t, 4);
}

int L_Rotate(lua_State* L)
{
    std::vector<API_Guid> g = CheckGuids(L, 1);
    API_ActTranPars t{};
    t.typeID = APIEdit_Rotate;
    t.theOrigo = CheckPoint(L, 2, "centre");
    t.theAngle = luaL_checknumber(L, 3);
    return Transformed(L, g, t, 4);
}

int L_Mirror(lua_State* L)
{
    std::vector<API_Guid> g = CheckGuids(L, 1);
    API_ActTranPars t{};
    t.typeID = APIEdit_Mirror;
    t.theMirrorBeg = CheckPoint(L, 2, "mirror line start");
    t.theMirrorEnd = CheckPoint(L, 3, "mirror line end");
    // A line of almost no length has no direction to mirror about; the limit is a distance of
    // 1e-9.
    if (std::hypot(t.theMirrorEnd.x - t.theMirrorBeg.x, t.theMirrorEnd.y - t.theMirrorBeg.y) < 1e-9)
        return luaL_error(L, "mirror: the mirror line needs two distinct points");
    return Transformed(L, g, t, 4);
}

// Copies in place or moved by an offset: one GUID gives one GUID back, a list a list.
int L_Copy(lua_State* L)
{
    std::vector<API_Guid> g = CheckGuids(L, 1);
    API_ActTranPars t{};
    // Without an offset t stays zeroed and the copies are made in place. Once a second argument is
    // given, the third is required too.
    if (!lua_isnoneornil(L, 2)) {
        t.typeID = APIEdit_Drag;
        t.theDisp = {luaL_checknumber(L, 2), luaL_checknumber(L, 3), 0.0};
    }
    std::vector<API_Guid> copies = HostEdits::Get().Copy(g, t);
    // The form of the argument decides the form of the result. If nothing was copied, a single
    // GUID gives back the null GUID, and a list gives an empty list.
    if (lua_isstring(L, 1))
        lua_pushstring(L, GS::GuidToString(copies.empty() ? APINULLGuid : copies[0]).c_str());
    else
        PushGuids(L, copies);
    return 1;
}

int L_ClipboardCopy(lua_State* L)
{
    if (!HostEdits::Get().ClipboardCopy(CheckGuids(L, 1)))
        return luaL_error(L, "clipboard_copy: a window or door is copied with its wall");
    return 0;
}

int L_Paste(lua_State* L)
{
    // An empty clipboard is an error here, so a scenario does not mistake it for a paste that
    // produced nothing.
    if (HostEdits::Get().ClipboardSize() == 0)
        return luaL_error(L, "paste: the clipboard is empty");
    // Each offset defaults to 0 on its own, so paste(2) shifts by 2 in x only.
    const API_Coord offset{luaL_optnumber(L, 1, 0.0), luaL_optnumber(L, 2, 0.0)};
    PushGuids(L, HostEdits::Get().Paste(offset));
    return 1;
}

int L_Undo(lua_State* L)
{
    // The outcome is returned as a boolean; false raises no error here, nor does it in redo.
    lua_pushboolean(L, HostEdits::Get().Undo());
    return 1;
}

int L_Redo(lua_State* L)
{
    lua_pushboolean(L, HostEdits::Get().Redo());
    return 1;
}

int L_Select(lua_State* L)
{
    // The GUIDs are read before the selection is cleared, so an argument error leaves the old
    // selection in place.
    std::vector<API_Guid> g = CheckGuids(L, 1);
    // A true second argument adds to the selection; otherwise the new elements replace it.
    if (!lua_toboolean(L, 2))
        HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(g, true);
    return 0;
}

int L_Deselect(lua_State* L)
{
    // Called without an argument it clears the whole selection; with one it removes just those
    // elements.
    if (lua_isnoneornil(L, 1))
        HostEdits::Get().ClearSelection();
    else
        HostEdits::Get().Select(CheckGuids(L, 1), false);
    return 0;
}

int L_Selection(lua_State* L)
{
    PushGuids(L, HostEdits::Get().Selection());
    return 1;
}

int L_SetMarquee(lua_State* L)
{
    // Called without an argument, this default marquee is set as it is, which replaces the
    // previous one.
    Marquee m;
    if (!lua_isnoneornil(L, 1)) {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_getfield(L, 1, "polygon");
        if (!lua_isnil(L, -1)) {
            m.kind = API_MarqueePoly;
            m.coords = CheckPoints(L, lua_gettop(L), "polygon");
            if (m.coords.size() < 3)
                return luaL_error(L, "a polygon marquee needs at least three points");
        }
        lua_pop(L, 1);
        // The kind is still empty if no polygon was given, and min and max are then required.
        if (m.kind == API_SelEmpty) {
            API_Coord a = FieldPoint(L, 1, "min"), b = FieldPoint(L, 1, "max");
            m.box = {a.x, a.y, b.x, b.y};
            lua_getfield(L, 1, "angle");
            // The presence of the angle decides, not its value: angle = 0 gives a rotated box.
            m.kind = lua_isnil(L, -1) ? API_MarqueeHorBox : API_MarqueeRotBox;
            m.angle = lua_isnil(L, -1) ? 0.0 : luaL_checknumber(L, -1);
            lua_pop(L, 1);
        }
    }
    HostEdits::Get().SetMarquee(m);
    return 0;
}

// The marquee as wox.set_marquee takes it, with its kind; nil when there is none.
int L_Marquee(lua_State* L)
{
    const Marquee& m = HostEdits::Get().GetMarquee();
    // Leaves one {x, y} table on the stack, which the next lua_setfield or lua_rawseti takes off.
    auto point = [L](double x, double y) {
        lua_newtable(L);
        lua_pushnumber(L, x);
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, y);
        lua_rawseti(L, -2, 2);
    };
    switch (m.kind) {
    case API_MarqueePoly:
        lua_newtable(L);
        lua_pushstring(L, "polygon");
        lua_setfield(L, -2, "kind");
        lua_newtable(L);
        for (size_t i = 0; i < m.coords.size(); ++i) {
            point(m.coords[i].x, m.coords[i].y);
            lua_rawseti(L, -2, int(i + 1));
        }
        lua_setfield(L, -2, "polygon");
        return 1;
    case API_MarqueeHorBox:
    case API_MarqueeRotBox:
        lua_newtable(L);
        lua_pushstring(L, m.kind == API_MarqueeHorBox ? "box" : "rotated box");
        lua_setfield(L, -2, "kind");
        point(m.box.xMin, m.box.yMin);
        lua_setfield(L, -2, "min");
        point(m.box.xMax, m.box.yMax);
        lua_setfield(L, -2, "max");
        lua_pushnumber(L, m.angle);
        lua_setfield(L, -2, "angle");
        return 1;
    default:
        lua_pushnil(L);
        return 1;
    }
}

// The box of the element's 3D bodies in model coordinates: {xmin=, ymin=, zmin=, xmax=,
// ymax=, zmax=}; nil for an element without a body.
int L_Box3D(lua_State* L)
{
    Application& app = Application::Get();
    const ElementRec& e = CheckElement(L, 1);
    // The limits start inverted, so the first vertex replaces all six. Vertices (0, 0, 0) and (2,
    // 1, 3) end with lo = 0, 0, 0 and hi = 2, 1, 3.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    bool any = false;
    for (const Body3D& body : BuildElementBodies(app, e))
        for (const Vec3& p : ModelVertices(body)) {
            const double v[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
            any = true;
        }
    // Bodies without vertices leave the starting limits in place, so these are never returned as a
    // box.
    if (!any) {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    const char* const names[6] = {"xmin", "ymin", "zmin", "xmax", "ymax", "zmax"};
    for (int k = 0; k < 6; ++k) {
        // The six names run through lo and then hi: k = 4 is ymax and reads hi[1].
        lua_pushnumber(L, k < 3 ? lo[k] : hi[k - 3]);
        lua_setfield(L, -2, names[k]);
    }
    return 1;
}

int L_ShownIn3D(lua_State* L)
{
    lua_pushinteger(L, HostEdits::Get().ShownIn3DCount());
    return 1;
}

int L_Zoom(lua_State* L)
{
    // A reference to the host's own zoom box: assigning to it below sets the zoom. Without an
    // argument the function only reports.
    API_Box& z = HostEdits::Get().Zoom();
    if (!lua_isnoneornil(L, 1)) {
        luaL_checktype(L, 1, LUA_TTABLE);
        API_Coord a = FieldPoint(L, 1, "min"), b = FieldPoint(L, 1, "max");
        // Also refuses a box of no width or height, and NaN.
        if (!(b.x > a.x && b.y > a.y))
            return luaL_error(L, "zoom: max must lie above and right of min");
        z = {a.x, a.y, b.x, b.y};
    }
    lua_newtable(L);
    // Read after any assignment, so the result shows the box now in force.
    const std::pair<const char*, double> f[] = {{"xmin", z.xMin}, {"ymin", z.yMin}, {"xmax", z.xMax}, {"ymax", z.yMax}};
    for (const auto& [k, v] : f) {
        lua_pushnumber(L, v);
        lua_setfield(L, -2, k);
    }
    lua_pushinteger(L, HostEdits::Get().Redraws());
    lua_setfield(L, -2, "redraws");
    return 1;
}

// Returns two numbers, the undo depth first and then the redo depth.
int L_UndoDepth(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(HostEdits::Get().UndoDepth()));
    lua_pushinteger(L, lua_Integer(HostEdits::Get().RedoDepth()));
    return 2;
}

// The lambda is called on the spot during static initialisation; the functions themselves are
// added later, when the registrar runs with a Lua state.
const bool kEditScenarioRegistered = [] {
    Scenario::AddRegistrar([](lua_State* L) {
        const luaL_Reg fns[] = {
            {"place_window", L_PlaceWindow}, {"place_door", L_PlaceDoor},   {"place_roof", L_PlaceRoof},
            {"place_column", L_PlaceColumn}, {"place_beam", L_PlaceBeam},   {"place_section", L_PlaceSection},
            {"set_wall", L_SetWall},         {"move", L_Move},              {"rotate", L_Rotate},
            {"mirror", L_Mirror},            {"undo", L_Undo},              {"redo", L_Redo},
            {"set_params", L_SetParams},     {"copy", L_Copy},              {"clipboard_copy", L_ClipboardCopy},
            {"paste", L_Paste},
            {"select", L_Select},            {"deselect", L_Deselect},      {"selection", L_Selection},
            {"set_marquee", L_SetMarquee},   {"shown_in_3d", L_ShownIn3D},  {"undo_depth", L_UndoDepth},
            {"zoom", L_Zoom},                {"marquee", L_Marquee},        {"box3d", L_Box3D},
        };
        // The global table wox must exist by then, because setting a field on nil would raise an
        // error.
        lua_getglobal(L, "wox");
        // Walks the array by its size, so unlike a list for luaL_register it needs no closing null
        // entry.
        for (const auto& f : fns) {
            lua_pushcfunction(L, f.func);
            lua_setfield(L, -2, f.name);
        }
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace

}  // namespace hostapp
