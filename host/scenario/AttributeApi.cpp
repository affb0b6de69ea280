// Scenario functions for attributes, the attribute fields of walls, columns and beams, and
// the project's file: wox.attributes, wox.attribute, wox.create_attribute,
// wox.set_attribute, wox.set_elem_attributes, wox.elem_attributes, wox.set_project_file.
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Attributes.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "Scenario.h"
#include "VectorImage.h"

namespace {

using hostapp::AttrEntry;
using hostapp::Attributes;

// Lets Lua scenarios read and change the host's attributes, the attribute fields of walls, columns
// and beams, and the project file's location. The Field helpers each take one optional key from a
// script's table and leave the current value alone when the key is nil. The create and set
// functions collect these values in a local record and hand it to the host as the last step, so a
// Lua error on the way leaves the host's data as it was. The Push and Set helpers go the other way
// and fill the table on top of the Lua stack.
const struct {
    const char* name;
    API_AttrTypeID type;
} kKinds[] = {
    {"pen", API_PenID},           {"layer", API_LayerID},       {"linetype", API_LinetypeID},
    {"fill", API_FilltypeID},     {"composite", API_CompWallID}, {"material", API_MaterialID},
    {"font", API_FontID},         {"buildingmaterial", API_BuildingMaterialID}, {"pentable", API_PenTableID},
    {"profile", API_ProfileID},
};

// Used for error texts, so a type that is not in the table gives "?" instead of failing.
const char* KindName(API_AttrTypeID type)
{
    for (const auto& k : kKinds)
        if (k.type == type)
            return k.name;
    return "?";
}

// Turns a script's kind name into its type; the comparison is exact, so "Pen" is refused.
// luaL_argerror does not return, and the last return is there for the compiler.
API_AttrTypeID CheckKind(lua_State* L, int arg)
{
    const char* name = luaL_checkstring(L, arg);
    for (const auto& k : kKinds)
        if (std::strcmp(k.name, name) == 0)
            return k.type;
    luaL_argerror(L, arg, (std::string("unknown attribute kind '") + name + "'").c_str());
    return API_ZombieAttrID;
}

// An attribute named by its index or its name.
int16_t ResolveAttr(lua_State* L, int idx, API_AttrTypeID type)
{
    // lua_type is used because lua_isnumber would also accept the string "3"; here that string is
    // looked up as a name. The index is checked at full width before it is narrowed to 16 bits.
    if (lua_type(L, idx) == LUA_TNUMBER) {
        lua_Integer i = lua_tointeger(L, idx);
        if (Attributes().Find(type, static_cast<int32_t>(i)) == nullptr)
            luaL_error(L, "no %s with index %d", KindName(type), static_cast<int>(i));
        return static_cast<int16_t>(i);
    }
    const char* name = lua_tostring(L, idx);
    // IndexOfName gives 0 for an unknown name. A value that is neither number nor string, such as
    // a table or true, has no text and ends in the same error as "(not a name)".
    int16_t i = name != nullptr ? Attributes().IndexOfName(type, name) : 0;
    if (i == 0)
        luaL_error(L, "no %s named '%s'", KindName(type), name != nullptr ? name : "(not a name)");
    return i;
}

// Returns the current value when the key is missing, so callers can assign the result straight
// back. A numeric string such as "5" is refused rather than converted.
double FieldNumber(lua_State* L, int table, const char* key, double current)
{
    lua_getfield(L, table, key);
    double v = current;
    if (!lua_isnil(L, -1)) {
        if (lua_type(L, -1) != LUA_TNUMBER)
            luaL_error(L, "field '%s' must be a number", key);
        v = lua_tonumber(L, -1);
    }
    lua_pop(L, 1);
    return v;
}

// A missing key leaves the bit alone, true sets it and false clears it; the other bits of flags
// stay as they are. By Lua's rules 0 counts as true, so hidden = 0 sets the bit.
void FieldFlag(lua_State* L, int table, const char* key, int16_t bit, int16_t& flags)
{
    lua_getfield(L, table, key);
    if (!lua_isnil(L, -1))
        flags = lua_toboolean(L, -1) ? static_cast<int16_t>(flags | bit) : static_cast<int16_t>(flags & ~bit);
    lua_pop(L, 1);
}

// As with FieldFlag, a missing key differs from false: nil keeps the value, false overwrites it.
void FieldBool(lua_State* L, int table, const char* key, bool& value)
{
    lua_getfield(L, table, key);
    if (!lua_isnil(L, -1))
        value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
}

// A colour is replaced as a whole: all three numbers are required, read from positions 1 to 3 in
// the order red, green, blue.
void FieldColour(lua_State* L, int table, const char* key, API_RGBColor& rgb)
{
    lua_getfield(L, table, key);
    if (!lua_isnil(L, -1)) {
        if (!lua_istable(L, -1))
            luaL_error(L, "field '%s' must be a table {r, g, b}", key);
        double* parts[] = {&rgb.red, &rgb.green, &rgb.blue};
        for (int i = 0; i < 3; ++i) {
            lua_rawgeti(L, -1, i + 1);
            if (lua_type(L, -1) != LUA_TNUMBER)
                luaL_error(L, "field '%s' needs three numbers", key);
            *parts[i] = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Stores the index of an attribute the script names by index or name. The value's absolute stack
// position is passed on, so it stays valid if more is pushed.
void FieldAttr(lua_State* L, int table, const char* key, API_AttrTypeID type, int16_t& index)
{
    lua_getfield(L, table, key);
    if (!lua_isnil(L, -1))
        index = ResolveAttr(L, lua_gettop(L), type);
    lua_pop(L, 1);
}

// The flag given tells a missing list from an empty one: skins = {} returns no skins but sets
// given, and the callers then pass the empty list on instead of a null pointer.
std::vector<API_CompositeSkin> FieldSkins(lua_State* L, int table, bool& given)
{
    std::vector<API_CompositeSkin> skins;
    lua_getfield(L, table, "skins");
    given = !lua_isnil(L, -1);
    if (given) {
        if (!lua_istable(L, -1))
            luaL_error(L, "field 'skins' must be a list");
        int list = lua_gettop(L);
        // Reading ends at the first nil, so a gap cuts the list short: with entries at 1, 2 and 4,
        // two skins are read.
        for (int i = 1;; ++i) {
            lua_rawgeti(L, list, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            if (!lua_istable(L, -1))
                luaL_error(L, "skin %d must be a table", i);
            // The absolute index is kept because the field helpers push values of their own, which
            // would shift a relative one.
            int skin = lua_gettop(L);
            // The record starts zeroed, so a building material that is still 0 after FieldAttr
            // means the script left it out. The fill may be missing and then stays 0.
            API_CompositeSkin k{};
            FieldAttr(L, skin, "material", API_BuildingMaterialID, k.buildingMaterial);
            if (k.buildingMaterial == 0)
                luaL_error(L, "skin %d needs its building material ('material')", i);
            FieldAttr(L, skin, "fill", API_FilltypeID, k.fillIndex);
            k.thickness = FieldNumber(L, skin, "thickness", 0);
            skins.push_back(k);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return skins;
}

// A profile's drawing: a list of items in drawing order, each {polygon = {{x, y}, ...}},
// {line = {{x, y}, {x, y}}} or {polyline = {{x, y}, ...}}, with an optional pen.
std::string FieldDrawing(lua_State* L, int table, bool& given)
{
    // When the script gives no drawing, the image stays empty and is still exported at the end;
    // callers must look at given, not at the returned string, to tell whether there was one.
    vi::VectorImage image;
    lua_getfield(L, table, "drawing");
    given = !lua_isnil(L, -1);
    if (given) {
        if (!lua_istable(L, -1))
            luaL_error(L, "field 'drawing' must be a list of items");
        const int list = lua_gettop(L);
        static const struct {
            const char* key;
            int32_t kind;
        } kItemKinds[] = {{"polygon", vi::ItemPolygon}, {"line", vi::ItemLine}, {"polyline", vi::ItemPolyLine}};
        // Unlike the skins, the list's length is taken from lua_objlen, so a nil met inside that
        // length is an error and does not end the list.
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, list)); ++i) {
            lua_rawgeti(L, list, i);
            if (!lua_istable(L, -1))
                luaL_error(L, "drawing item %d must be a table", i);
            const int it = lua_gettop(L);
            vi::ImageItem item;
            bool found = false;
            // The kinds are tried in the order of kItemKinds and the first one present wins. An
            // item with both polygon and line becomes a polygon, and its line is ignored. The loop
            // still runs on so that each fetched value is popped.
            for (const auto& k : kItemKinds) {
                lua_getfield(L, it, k.key);
                if (!lua_isnil(L, -1) && !found) {
                    found = true;
                    item.kind = k.kind;
                    if (!lua_istable(L, -1))
                        luaL_error(L, "drawing item %d: '%s' must be a list of points", i, k.key);
                    const int pts = lua_gettop(L);
                    for (int p = 1; p <= static_cast<int>(lua_objlen(L, pts)); ++p) {
                        lua_rawgeti(L, pts, p);
                        lua_rawgeti(L, -1, 1);
                        // With the point on top, its x is read from -1; once x is pushed the point
                        // sits at -2, which is where y is read from. Afterwards x is at -2 and y
                        // at -1.
                        lua_rawgeti(L, -2, 2);
                        if (lua_type(L, -2) != LUA_TNUMBER || lua_type(L, -1) != LUA_TNUMBER)
                            luaL_error(L, "drawing item %d: point %d must be {x, y}", i, p);
                        item.coords.push_back({lua_tonumber(L, -2), lua_tonumber(L, -1)});
                        // Drops y, x and the point, so that the list of points is on top again for
                        // the next round.
                        lua_pop(L, 3);
                    }
                }
                lua_pop(L, 1);
            }
            if (!found)
                luaL_error(L, "drawing item %d must be a polygon, line or polyline", i);
            // The pen is taken as a plain number, 1 when missing; unlike a pen read through
            // FieldAttr, it cannot be given by name and is not looked up.
            item.pen = static_cast<int16_t>(FieldNumber(L, it, "pen", 1));
            // Add refuses an item without enough points for its kind, so the count is not checked
            // while the points are read.
            if (!image.Add(item))
                luaL_error(L, "drawing item %d has too few points for its kind", i);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return image.Export();
}

// Expects the attribute's table on top of the stack and adds the field "drawing" to it. The items
// have the shape that FieldDrawing reads, so a script can hand a drawing back to create_attribute
// or set_attribute.
void PushDrawing(lua_State* L, const std::string& drawing)
{
    vi::VectorImage image;
    image.Import(drawing.data(), drawing.size());
    lua_newtable(L);
    int i = 0;
    for (const vi::ImageItem& item : image) {
        // The first table is the item, the second its list of points. Once the points are in, the
        // list is stored in the item under the name of its kind, and the item goes into the
        // drawing.
        lua_newtable(L);
        lua_newtable(L);
        for (size_t k = 0; k < item.coords.size(); ++k) {
            lua_newtable(L);
            lua_pushnumber(L, item.coords[k].x);
            lua_rawseti(L, -2, 1);
            lua_pushnumber(L, item.coords[k].y);
            lua_rawseti(L, -2, 2);
            lua_rawseti(L, -2, static_cast<int>(k + 1));
        }
        // Any kind other than polygon and line is reported as a polyline.
        lua_setfield(L, -2, item.kind == vi::ItemPolygon ? "polygon" : item.kind == vi::ItemLine ? "line" : "polyline");
        lua_pushnumber(L, item.pen);
        lua_setfield(L, -2, "pen");
        lua_rawseti(L, -2, ++i);
    }
    lua_setfield(L, -2, "drawing");
}

// Takes the fields of the table at `table` into the record.
void ApplyFields(lua_State* L, int table, API_Attribute& a)
{
    // The record's typeID picks the fields, so it must be set before the call. Composites and
    // profiles fall through to the default: their skins and drawing do not fit in the record and
    // are read by FieldSkins and FieldDrawing.
    switch (a.header.typeID) {
    case API_PenID:
        FieldColour(L, table, "color", a.pen.rgb);
        a.pen.width = FieldNumber(L, table, "width", a.pen.width);
        break;
    case API_LayerID:
        FieldFlag(L, table, "hidden", APILay_Hidden, a.header.flags);
        FieldFlag(L, table, "locked", APILay_Locked, a.header.flags);
        FieldFlag(L, table, "notmine", APILay_NotMine, a.header.flags);
        // FieldNumber works in double, which holds each int32_t exactly, so an unchanged value
        // survives the round trip. A fraction from the script is cut off: 2.7 becomes 2.
        a.layer.intersectionGroup = static_cast<int32_t>(FieldNumber(L, table, "group", a.layer.intersectionGroup));
        break;
    case API_LinetypeID:
        a.linetype.kind = static_cast<int32_t>(FieldNumber(L, table, "kind", a.linetype.kind));
        a.linetype.period = FieldNumber(L, table, "period", a.linetype.period);
        break;
    case API_FilltypeID:
        a.filltype.kind = static_cast<int32_t>(FieldNumber(L, table, "kind", a.filltype.kind));
        a.filltype.spacing = FieldNumber(L, table, "spacing", a.filltype.spacing);
        break;
    case API_MaterialID:
        FieldColour(L, table, "color", a.material.surfaceRGB);
        a.material.transparency = FieldNumber(L, table, "transparency", a.material.transparency);
        break;
    case API_PenTableID:
        FieldBool(L, table, "model", a.penTable.inModel);
        FieldBool(L, table, "layouts", a.penTable.inLayouts);
        break;
    case API_BuildingMaterialID:
        // The fill and the surface can be given by index or name and must exist, while the two
        // pens below are plain numbers that are not looked up.
        FieldAttr(L, table, "fill", API_FilltypeID, a.buildingMaterial.cutFill);
        FieldAttr(L, table, "surface", API_MaterialID, a.buildingMaterial.surfaceMaterial);
        a.buildingMaterial.cutFillPen = static_cast<int16_t>(FieldNumber(L, table, "pen", a.buildingMaterial.cutFillPen));
        a.buildingMaterial.cutFillBgPen =
            static_cast<int16_t>(FieldNumber(L, table, "bgpen", a.buildingMaterial.cutFillBgPen));
        break;
    default:
        break;
    }
}

// Here and in SetColour the target table must be on top of the stack; once the value is pushed the
// table is at -2, and lua_setfield removes the value again.
void SetNumber(lua_State* L, const char* key, double v)
{
    lua_pushnumber(L, v);
    lua_setfield(L, -2, key);
}

void SetColour(lua_State* L, const char* key, const API_RGBColor& rgb)
{
    lua_newtable(L);
    const double parts[] = {rgb.red, rgb.green, rgb.blue};
    for (int i = 0; i < 3; ++i) {
        lua_pushnumber(L, parts[i]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, key);
}

// Leaves one new table on the stack. Its keys match those ApplyFields, FieldSkins and FieldDrawing
// read, so a script can change a field and pass the table to set_attribute. References to other
// attributes come out as indexes, not names.
void PushAttribute(lua_State* L, const AttrEntry& e)
{
    const API_Attribute& a = e.rec;
    lua_newtable(L);
    SetNumber(L, "index", a.header.index);
    lua_pushstring(L, a.header.name);
    lua_setfield(L, -2, "name");
    lua_pushstring(L, GS::GuidToString(a.header.guid).c_str());
    lua_setfield(L, -2, "guid");
    switch (a.header.typeID) {
    case API_PenID:
        SetColour(L, "color", a.pen.rgb);
        SetNumber(L, "width", a.pen.width);
        break;
    case API_LayerID:
        // The flag bits are turned into real booleans, since a script would take the number 0 for
        // true.
        lua_pushboolean(L, (a.header.flags & APILay_Hidden) != 0);
        lua_setfield(L, -2, "hidden");
        lua_pushboolean(L, (a.header.flags & APILay_Locked) != 0);
        lua_setfield(L, -2, "locked");
        lua_pushboolean(L, (a.header.flags & APILay_NotMine) != 0);
        lua_setfield(L, -2, "notmine");
        SetNumber(L, "group", a.layer.intersectionGroup);
        break;
    case API_LinetypeID:
        SetNumber(L, "kind", a.linetype.kind);
        SetNumber(L, "period", a.linetype.period);
        break;
    case API_FilltypeID:
        SetNumber(L, "kind", a.filltype.kind);
        SetNumber(L, "spacing", a.filltype.spacing);
        break;
    case API_MaterialID:
        SetColour(L, "color", a.material.surfaceRGB);
        SetNumber(L, "transparency", a.material.transparency);
        break;
    case API_PenTableID:
        lua_pushboolean(L, a.penTable.inModel);
        lua_setfield(L, -2, "model");
        lua_pushboolean(L, a.penTable.inLayouts);
        lua_setfield(L, -2, "layouts");
        break;
    case API_BuildingMaterialID:
        SetNumber(L, "fill", a.buildingMaterial.cutFill);
        SetNumber(L, "surface", a.buildingMaterial.surfaceMaterial);
        SetNumber(L, "pen", a.buildingMaterial.cutFillPen);
        SetNumber(L, "bgpen", a.buildingMaterial.cutFillBgPen);
        break;
    case API_CompWallID:
        // The total thickness is for reading; the setters take a thickness from each skin and
        // ignore one given on the composite itself.
        SetNumber(L, "thickness", a.compWall.totalThickness);
        lua_newtable(L);
        for (size_t i = 0; i < e.skins.size(); ++i) {
            lua_newtable(L);
            SetNumber(L, "material", e.skins[i].buildingMaterial);
            SetNumber(L, "fill", e.skins[i].fillIndex);
            SetNumber(L, "thickness", e.skins[i].thickness);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        lua_setfield(L, -2, "skins");
        break;
    case API_ProfileID:
        PushDrawing(L, e.drawing);
        break;
    default:
        break;
    }
}

// Returns on NoError and otherwise raises a Lua error, so code after the call runs after a success
// only. Codes without a text of their own are reported as invalid fields.
void CheckResult(lua_State* L, GSErrCode err, const char* what, API_AttrTypeID type, const char* name)
{
    if (err == NoError)
        return;
    const char* why = err == APIERR_ATTREXIST  ? "the name is taken"
                      : err == APIERR_BADNAME  ? "the name is empty or too long"
                      : err == APIERR_REFUSEDCMD ? "the host has no room for more of this kind"
                      : err == APIERR_BADINDEX ? "it names an attribute that does not exist"
                                               : "the fields are not valid";
    luaL_error(L, "%s %s '%s' failed: %s", what, KindName(type), name, why);
}

int L_Attributes(lua_State* L)
{
    API_AttrTypeID type = CheckKind(L, 1);
    lua_newtable(L);
    // Relies on indexes running from 1 to Count without gaps. A name's place in the returned list
    // is therefore also its attribute's index.
    for (int32_t i = 1; i <= Attributes().Count(type); ++i) {
        lua_pushstring(L, Attributes().Find(type, i)->rec.header.name);
        lua_rawseti(L, -2, i);
    }
    return 1;
}

// Unlike ResolveAttr, this answers nil for an attribute that does not exist, so a script can test
// for one without causing an error.
int L_Attribute(lua_State* L)
{
    API_AttrTypeID type = CheckKind(L, 1);
    AttrEntry* e = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER)
        e = Attributes().Find(type, static_cast<int32_t>(lua_tointeger(L, 2)));
    else
        e = Attributes().Find(type, Attributes().IndexOfName(type, luaL_checkstring(L, 2)));
    if (e == nullptr)
        lua_pushnil(L);
    else
        PushAttribute(L, *e);
    return 1;
}

int L_CreateAttribute(lua_State* L)
{
    API_AttrTypeID type = CheckKind(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    API_Attribute a;
    // Fields the script leaves out are zero in the new attribute. The type is set straight after,
    // because ApplyFields chooses the fields by it.
    std::memset(&a, 0, sizeof a);
    a.header.typeID = type;
    lua_getfield(L, 2, "name");
    const char* name = lua_tostring(L, -1);
    if (name == nullptr)
        return luaL_error(L, "create_attribute: the %s needs a 'name'", KindName(type));
    // The name must leave room for its closing zero byte. Without this check snprintf would
    // silently shorten a longer name.
    if (std::strlen(name) >= sizeof a.header.name)
        return luaL_error(L, "create_attribute: the name '%.40s...' is longer than 255 bytes", name);
    std::snprintf(a.header.name, sizeof a.header.name, "%s", name);
    // The name is popped after it has been copied, because its text belongs to Lua and may be
    // freed once the value is off the stack.
    lua_pop(L, 1);
    // The default group is set before the script's fields are applied, so a given "group" replaces
    // it.
    if (type == API_LayerID)
        a.layer.intersectionGroup = 1;
    ApplyFields(L, 2, a);
    bool hasSkins = false, hasDrawing = false;
    std::vector<API_CompositeSkin> skins = FieldSkins(L, 2, hasSkins);
    const std::string drawing = FieldDrawing(L, 2, hasDrawing);
    // A null pointer says that the script gave no skins or no drawing, which differs from giving
    // an empty list.
    CheckResult(L, Attributes().Create(a, {hasSkins ? &skins : nullptr, hasDrawing ? &drawing : nullptr}), "creating",
                type, a.header.name);
    // Nothing here sets the index after the record was zeroed; it is Create that has to fill it
    // in.
    lua_pushinteger(L, a.header.index);
    return 1;
}

int L_SetAttribute(lua_State* L)
{
    API_AttrTypeID type = CheckKind(L, 1);
    int16_t index = ResolveAttr(L, 2, type);
    luaL_checktype(L, 3, LUA_TTABLE);
    // ResolveAttr has already raised an error for an unknown attribute, so Find has a result here.
    // The record is a copy: if a later field is wrong, the stored attribute keeps its old values.
    API_Attribute a = Attributes().Find(type, index)->rec;
    // Without a name the copy keeps the old one, so an ordinary change of fields does not rename
    // the attribute.
    lua_getfield(L, 3, "name");
    if (!lua_isnil(L, -1)) {
        const char* name = luaL_checkstring(L, -1);
        if (std::strlen(name) >= sizeof a.header.name)
            return luaL_error(L, "set_attribute: the name '%.40s...' is longer than 255 bytes", name);
        std::snprintf(a.header.name, sizeof a.header.name, "%s", name);
    }
    lua_pop(L, 1);
    ApplyFields(L, 3, a);
    bool hasSkins = false, hasDrawing = false;
    std::vector<API_CompositeSkin> skins = FieldSkins(L, 3, hasSkins);
    const std::string drawing = FieldDrawing(L, 3, hasDrawing);
    // The whole record goes to Modify, including fields the script did not mention; null pointers
    // mark skins and a drawing that were not given.
    CheckResult(L, Attributes().Modify(a, {hasSkins ? &skins : nullptr, hasDrawing ? &drawing : nullptr}), "changing",
                type, a.header.name);
    return 0;
}

// --- attribute fields of elements ---

hostapp::ElementRec& CheckModelElement(lua_State* L, int arg)
{
    API_Guid g;
    if (!GS::StringToGuid(luaL_checkstring(L, arg), g))
        luaL_argerror(L, arg, "not a GUID");
    hostapp::ElementRec* e = hostapp::Application::Get().FindElement(g);
    if (e == nullptr)
        luaL_error(L, "no element %s", GS::GuidToString(g).c_str());
    // The callers rely on this check: after walls and columns they treat whatever is left as a
    // beam. A further element type allowed here needs its own case in both of them.
    API_ElemTypeID t = e->rec.header.typeID;
    if (t != API_WallID && t != API_ColumnID && t != API_BeamID)
        luaL_error(L, "element %s is not a wall, column or beam", GS::GuidToString(g).c_str());
    return *e;
}

// A surface-material override: a material (index or name) sets it, false clears it.
void FieldOverride(lua_State* L, int table, const char* key, API_OverriddenAttribute& o)
{
    lua_getfield(L, table, key);
    // Clearing needs an explicit false, since a nil field looks the same as a missing one and
    // leaves the override alone. The value true is no material and ends in ResolveAttr's error.
    if (lua_isboolean(L, -1) && !lua_toboolean(L, -1)) {
        o.overridden = false;
        o.attributeIndex = 0;
    } else if (!lua_isnil(L, -1)) {
        o.attributeIndex = ResolveAttr(L, lua_gettop(L), API_MaterialID);
        o.overridden = true;
    }
    lua_pop(L, 1);
}

// Used for walls, which can have all three structures; beams have their own type and go through
// FieldBeamStructure.
void FieldStructure(lua_State* L, int table, API_ModelElemStructureType& structure)
{
    lua_getfield(L, table, "structure");
    if (!lua_isnil(L, -1)) {
        const char* s = luaL_checkstring(L, -1);
        if (std::strcmp(s, "basic") == 0)
            structure = API_BasicStructure;
        else if (std::strcmp(s, "composite") == 0)
            structure = API_CompositeStructure;
        else if (std::strcmp(s, "profile") == 0)
            structure = API_ProfileStructure;
        else
            luaL_error(L, "structure must be \"basic\", \"composite\" or \"profile\", not \"%s\"", s);
    }
    lua_pop(L, 1);
}

// A beam's structure ("basic" or "profile") and its profile attribute; a profile given
// alone makes the structure a profile.
void FieldBeamStructure(lua_State* L, int table, API_BeamType& b)
{
    // The profile is read first so that an explicit structure has the last word: with a profile
    // and structure = "basic" the beam ends up basic but keeps the profile's index.
    lua_getfield(L, table, "profile");
    if (!lua_isnil(L, -1)) {
        b.profileAttr = ResolveAttr(L, lua_gettop(L), API_ProfileID);
        b.structureType = API_BeamProfileStructure;
    }
    lua_pop(L, 1);
    lua_getfield(L, table, "structure");
    if (!lua_isnil(L, -1)) {
        const char* s = luaL_checkstring(L, -1);
        if (std::strcmp(s, "basic") == 0)
            b.structureType = API_BeamBasicStructure;
        else if (std::strcmp(s, "profile") == 0)
            b.structureType = API_BeamProfileStructure;
        else
            luaL_error(L, "a beam's structure must be \"basic\" or \"profile\", not \"%s\"", s);
    }
    lua_pop(L, 1);
    // Checks the result rather than the input, so structure = "profile" is accepted without a
    // "profile" field when the beam already has a valid one.
    if (b.structureType == API_BeamProfileStructure && Attributes().Find(API_ProfileID, b.profileAttr) == nullptr)
        luaL_error(L, "a beam of the profile structure needs its profile ('profile')");
}

// The position of a name is the index into the beam's sideMaterials; the loops that set and read
// the sides run over these five.
const char* const kBeamSides[] = {"side0", "side1", "side2", "side3", "side4"};

int L_SetElemAttributes(lua_State* L)
{
    hostapp::ElementRec& e = CheckModelElement(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    // All fields are read into this copy. An error in any of them leaves the function before the
    // element is written, so an element is not left half changed.
    API_Element rec = e.rec;
    switch (rec.header.typeID) {
    case API_WallID: {
        API_WallType& w = rec.wall;
        FieldAttr(L, 2, "pen", API_PenID, w.contPen);
        FieldAttr(L, 2, "linetype", API_LinetypeID, w.contLtype);
        FieldAttr(L, 2, "buildingmaterial", API_BuildingMaterialID, w.buildingMaterial);
        // FieldAttr does not tell whether the key was there, so this is tested first. A given
        // composite switches the wall to the composite structure, and FieldStructure runs after
        // that so that an explicit "structure" wins.
        lua_getfield(L, 2, "composite");
        bool composite = !lua_isnil(L, -1);
        lua_pop(L, 1);
        FieldAttr(L, 2, "composite", API_CompWallID, w.composite);
        if (composite)
            w.modelElemStructureType = API_CompositeStructure;
        FieldStructure(L, 2, w.modelElemStructureType);
        FieldOverride(L, 2, "ref", w.refMat);
        FieldOverride(L, 2, "opp", w.oppMat);
        FieldOverride(L, 2, "side", w.sidMat);
        break;
    }
    case API_ColumnID: {
        API_ColumnType& c = rec.column;
        FieldAttr(L, 2, "pen", API_PenID, c.contPen);
        FieldAttr(L, 2, "linetype", API_LinetypeID, c.contLtype);
        FieldAttr(L, 2, "core", API_BuildingMaterialID, c.buildingMaterial);
        FieldAttr(L, 2, "veneer", API_BuildingMaterialID, c.veneerBuildingMaterial);
        c.veneerThickness = FieldNumber(L, 2, "veneerthickness", c.veneerThickness);
        FieldOverride(L, 2, "material", c.material);
        break;
    }
    // CheckModelElement lets through walls, columns and beams, so this case is a beam.
    default: {
        API_BeamType& b = rec.beam;
        FieldAttr(L, 2, "pen", API_PenID, b.contPen);
        FieldAttr(L, 2, "linetype", API_LinetypeID, b.contLtype);
        FieldAttr(L, 2, "buildingmaterial", API_BuildingMaterialID, b.buildingMaterial);
        FieldBeamStructure(L, 2, b);
        for (int i = 0; i < 5; ++i)
            FieldOverride(L, 2, kBeamSides[i], b.sideMaterials[i]);
        break;
    }
    }
    // The new record must be in place before TouchElement is called for the element.
    e.rec = rec;
    hostapp::Application::Get().TouchElement(e);
    return 0;
}

// An override that is off adds no field, so the script sees nil, although turning one off through
// set_elem_attributes takes false.
void SetOverride(lua_State* L, const char* key, const API_OverriddenAttribute& o)
{
    if (o.overridden)
        SetNumber(L, key, o.attributeIndex);
}

int L_ElemAttributes(lua_State* L)
{
    const API_Element& rec = CheckModelElement(L, 1).rec;
    static const char* const kStructures[] = {"basic", "composite", "profile"};
    // The enum value is used as the index into kStructures, so the names must stand in the enum's
    // order, counted from 0. The range test keeps other values from indexing the array and gives
    // "?".
    auto structureName = [](API_ModelElemStructureType s) {
        return s >= API_BasicStructure && s <= API_ProfileStructure ? kStructures[s] : "?";
    };
    lua_newtable(L);
    switch (rec.header.typeID) {
    case API_WallID:
        SetNumber(L, "pen", rec.wall.contPen);
        SetNumber(L, "linetype", rec.wall.contLtype);
        SetNumber(L, "buildingmaterial", rec.wall.buildingMaterial);
        SetNumber(L, "composite", rec.wall.composite);
        lua_pushstring(L, structureName(rec.wall.modelElemStructureType));
        lua_setfield(L, -2, "structure");
        SetOverride(L, "ref", rec.wall.refMat);
        SetOverride(L, "opp", rec.wall.oppMat);
        SetOverride(L, "side", rec.wall.sidMat);
        break;
    case API_ColumnID:
        SetNumber(L, "pen", rec.column.contPen);
        SetNumber(L, "linetype", rec.column.contLtype);
        SetNumber(L, "core", rec.column.buildingMaterial);
        SetNumber(L, "veneer", rec.column.veneerBuildingMaterial);
        SetNumber(L, "veneerthickness", rec.column.veneerThickness);
        SetOverride(L, "material", rec.column.material);
        break;
    default:
        SetNumber(L, "pen", rec.beam.contPen);
        SetNumber(L, "linetype", rec.beam.contLtype);
        SetNumber(L, "buildingmaterial", rec.beam.buildingMaterial);
        SetNumber(L, "profile", rec.beam.profileAttr);
        // A beam has two structures here: anything but the profile structure is reported as basic.
        lua_pushstring(L, rec.beam.structureType == API_BeamProfileStructure ? "profile" : "basic");
        lua_setfield(L, -2, "structure");
        for (int i = 0; i < 5; ++i)
            SetOverride(L, kBeamSides[i], rec.beam.sideMaterials[i]);
        break;
    }
    return 1;
}

int L_SetProjectFile(lua_State* L)
{
    // Calling it with nil or without an argument empties the location, and a string replaces it.
    hostapp::ProjectFileLocation() = lua_isnoneornil(L, 1) ? std::string() : std::string(luaL_checkstring(L, 1));
    return 0;
}

// The initializer runs during static initialization and hands over the registrar; the constant's
// value is not used.
const bool kAttributeApiRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        static const luaL_Reg fns[] = {
            {"attributes", L_Attributes},
            {"attribute", L_Attribute},
            {"create_attribute", L_CreateAttribute},
            {"set_attribute", L_SetAttribute},
            {"set_elem_attributes", L_SetElemAttributes},
            {"elem_attributes", L_ElemAttributes},
            {"set_project_file", L_SetProjectFile},
            {nullptr, nullptr},
        };
        // luaL_register adds to an existing table wox or creates it, stops at the null entry and
        // leaves the table on the stack, hence the pop.
        luaL_register(L, "wox", fns);
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
