/*
 * Turns the open project into an indented JSON text and back, and moves that text to and from
 * disk. Saving walks the Application's state into an ordered JSON tree. Loading wraps the parsed
 * tree in Reader objects, which check types, ranges and keys and throw a FieldError that names the
 * path of the bad field. ProjectFromJson gathers the whole project in local variables first and
 * replaces the open one after the last check has passed, so a refused file leaves the open project
 * as it was. The To and From functions come in pairs and must agree on key names and on which keys
 * may be absent. Objects find their library index again by GUID, so the parts library should be
 * loaded before a project is opened.
 */
#include "ProjectFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GSGuid.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "Preferences.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace hostapp {

namespace {

// Written to the "format" field and compared exactly on loading, so changing this text makes
// existing project files unreadable.
constexpr const char* kFormat = "woxhost project";
// Files with a higher number are refused. Fields added later are read behind a Has check with a
// default, which lets older files load under the same number.
constexpr int kSchemaVersion = 1;

// The position in this table is the element's type number, so "wall" stands for type 1.
// ElementToJson indexes it by typeID and ElementFromJson searches it for the text. The names are
// part of the file format: renaming one breaks saved files.
const char* const kTypeNames[] = {
    "zombie",  "wall",      "column",  "beam",    "window",   "door",      "object",    "lamp",
    "slab",    "roof",      "mesh",    "dimension", "radialdimension", "leveldimension", "angledimension",
    "text",    "label",     "zone",    "fill",    "line",     "polyline",  "arc",       "circle",
    "spline",  "hotspot",   "cutplane", "camera", "camset",   "group",     "section",   "drawing",
    "picture", "detail",    "elevation", "interiorelevation", "worksheet", "hotlink",
};
// Checks the count alone. Two names swapped by mistake would still compile and would give elements
// the wrong type.
static_assert(sizeof(kTypeNames) / sizeof(kTypeNames[0]) == API_LastElemType + 1, "a name for every element type");

// Two uppercase digits per byte, high half first: the byte 0x4F becomes "4F". Reader::Hex is the
// inverse.
std::string ToHex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    r.reserve(bytes.size() * 2);
    // The loop variable must be unsigned: with a signed char, a byte of 0x80 or more would shift
    // to a negative index into the digits.
    for (unsigned char c : bytes) {
        r += digits[c >> 4];
        r += digits[c & 15];
    }
    return r;
}

// Gives 0 to 15, or -1 for a character that is no hex digit. Lower case is accepted too, although
// ToHex writes upper case, so files edited by hand still load.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Joins surrogate pairs into one code point before encoding, since UTF-8 stores a character above
// 0xFFFF as one four-byte sequence and not as two halves.
std::string U16ToUtf8(const std::u16string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        // A high half followed by a low half is one character, and the ++i inside consumes the
        // second unit. For D83D DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (cp < 0x80) {
            r += char(cp);
        } else if (cp < 0x800) {
            r += char(0xC0 | (cp >> 6));
            r += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: 0x20AC gives E2 82 AC.
            r += char(0xE0 | (cp >> 12));
            r += char(0x80 | ((cp >> 6) & 0x3F));
            r += char(0x80 | (cp & 0x3F));
        } else {
            r += char(0xF0 | (cp >> 18));
            r += char(0x80 | ((cp >> 12) & 0x3F));
            r += char(0x80 | ((cp >> 6) & 0x3F));
            r += char(0x80 | (cp & 0x3F));
        }
    }
    return r;
}

// The JSON reader has checked that texts are UTF-8.
std::u16string Utf8ToU16(const std::string& s)
{
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of the sequence: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four. This relies on the text being well formed, as a stray
        // continuation byte would be taken for a lead byte.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 this leaves 3, and the loop below makes it (3 << 6) | 0x29 =
        // 0xE9.
        uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (size_t k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        // Beyond 16 bits the character needs a surrogate pair. 0x1F600 less 0x10000 is 0xF600; its
        // upper bits, 0x3D, give D83D and its lower ten bits, 0x200, give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            r += char16_t(0xD800 + (cp >> 10));
            r += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            r += char16_t(cp);
        }
    }
    return r;
}

// A field of the file that is wrong: its path and what is wrong with it.
struct FieldError {
    // The path that Reader built on its way down, such as elements[2].geometry.level.
    // ProjectFromJson puts it in front of the message with a colon.
    std::string field;
    std::string what;
};

// A view of one JSON value together with its path from the root. At steps down to a child and
// extends the path; the typed getters return the value or throw a FieldError carrying the path.
// Callers can therefore read straight on without checking results, and one catch in
// ProjectFromJson handles every such failure.
class Reader {
public:
    Reader(const ordered_json& j, std::string path) : j_(j), path_(std::move(path)) {}

    // Every key must be one of the schema's.
    void OnlyKeys(std::initializer_list<const char*> keys) const
    {
        // The type test comes first because the loop below asks for keys, which only an object
        // has.
        if (!j_.is_object())
            throw FieldError{path_, "must be an object"};
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool known = false;
            for (const char* k : keys)
                known |= it.key() == k;
            // An unknown key is an error and is not skipped, so a misspelled optional field is
            // reported instead of silently falling back to its default. A new field must be added
            // to the caller's key list as well as to the code that reads it.
            if (!known)
                throw FieldError{Sub(it.key()), "is not a field of this schema"};
        }
    }
    // Used for optional fields. A key that is present with the value null still counts as present,
    // and the typed getter then refuses it.
    bool Has(const char* key) const { return j_.contains(key); }
    Reader At(const char* key) const
    {
        auto it = j_.find(key);
        if (it == j_.end())
            throw FieldError{Sub(key), "is missing"};
        return Reader(*it, Sub(key));
    }
    // The index is not checked here. Callers get the bound from ArraySize first, which also makes
    // sure that the value is an array.
    Reader At(size_t i) const { return Reader(j_[i], path_ + "[" + std::to_string(i) + "]"); }
    size_t ArraySize() const
    {
        if (!j_.is_array())
            throw FieldError{path_, "must be an array"};
        return j_.size();
    }
    // Accepts whole numbers as well as fractions, so 3 and 3.0 both read as 3.0. Integer is
    // stricter and refuses 3.0.
    double Number() const
    {
        if (!j_.is_number())
            throw FieldError{path_, "must be a number"};
        return j_.get<double>();
    }
    // Both bounds are inclusive. Callers pass the limits of the narrower type they cast to, so
    // that the cast cannot change the value: a floor of 40000 fails against INT16_MAX instead of
    // wrapping to a negative story.
    int64_t Integer(int64_t lo, int64_t hi) const
    {
        if (!j_.is_number_integer())
            throw FieldError{path_, "must be a whole number"};
        int64_t v = j_.is_number_unsigned() && j_.get<uint64_t>() > uint64_t(INT64_MAX) ? hi + 1 : j_.get<int64_t>();
        if (v < lo || v > hi)
            throw FieldError{path_, "is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")"};
        return v;
    }
    // For fields that use all 64 bits, such as the stamp and the story mask, whose upper half
    // would not fit the signed result of Integer.
    uint64_t Unsigned() const
    {
        if (!j_.is_number_unsigned())
            throw FieldError{path_, "must be a whole number not below 0"};
        return j_.get<uint64_t>();
    }
    bool Bool() const
    {
        if (!j_.is_boolean())
            throw FieldError{path_, "must be true or false"};
        return j_.get<bool>();
    }
    std::string String() const
    {
        if (!j_.is_string())
            throw FieldError{path_, "must be a text"};
        return j_.get<std::string>();
    }
    // A null GUID is not refused here, because for a group, a hotlink or a group's parent it means
    // none. Callers that need a real one compare with APINULLGuid themselves.
    API_Guid Guid() const
    {
        API_Guid g;
        if (!j_.is_string() || !GS::StringToGuid(j_.get<std::string>(), g))
            throw FieldError{path_, "must be a GUID text"};
        return g;
    }
    // Decodes what ToHex wrote, two digits to a byte: "4F" gives 4 * 16 + 15 = 79. An empty text
    // gives no bytes.
    std::string Hex() const
    {
        std::string h = String();
        // With this check the loop can read h[i + 1] without passing the end of the text.
        if (h.size() % 2 != 0)
            throw FieldError{path_, "must be hex text with an even number of digits"};
        std::string out;
        out.reserve(h.size() / 2);
        for (size_t i = 0; i < h.size(); i += 2) {
            int a = HexDigit(h[i]), b = HexDigit(h[i + 1]);
            if (a < 0 || b < 0)
                throw FieldError{path_, "must be hex text (bad digit at " + std::to_string(i) + ")"};
            out += char(a * 16 + b);
        }
        return out;
    }
    // For rules that the typed getters cannot express. It never returns, and callers depend on
    // that: the code after a failed size check goes on to index the array.
    [[noreturn]] void Fail(const std::string& what) const { throw FieldError{path_, what}; }

private:
    // The root has an empty path, so its fields get no leading dot: "grid", then "grid.step".
    // Array steps add their bracket in At instead.
    std::string Sub(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // A reference and not a copy, so the parsed tree must outlive every Reader made from it.
    // ProjectFromJson keeps the root in a local for the whole read.
    const ordered_json& j_;
    std::string path_;
};

ordered_json StoredToJson(const StoredData& d)
{
    ordered_json j;
    j["version"] = d.version;
    j["platform"] = d.platformSign;
    j["bytes"] = ToHex(d.bytes);
    return j;
}

// Leaves the key check to the caller, because the allowed keys differ: an element's userData has
// just these three, while an entry of projectData carries a name beside them.
StoredData StoredFromJson(const Reader& r)
{
    StoredData d;
    d.version = int32_t(r.At("version").Integer(INT32_MIN, INT32_MAX));
    d.platformSign = int16_t(r.At("platform").Integer(INT16_MIN, INT16_MAX));
    d.bytes = r.At("bytes").Hex();
    return d;
}

// A dim1 of 0 marks a single value, and "dims" is then left out. A dim2 of 0 marks a
// one-dimensional array, written as [rows]. ParamFromJson reads the same convention back.
ordered_json ParamToJson(const LibParam& p)
{
    ordered_json j;
    j["name"] = p.name;
    j["kind"] = p.kind;
    if (p.dim1 != 0) {
        j["dims"] = p.dim2 != 0 ? ordered_json::array({p.dim1, p.dim2}) : ordered_json::array({p.dim1});
        if (p.IsString())
            j["value"] = p.strings;
        else
            j["value"] = p.numbers;
    } else if (p.IsString()) {
        // A single value with an empty list is saved as an empty text, or as 0 for a number,
        // because the reader requires "value".
        j["value"] = p.strings.empty() ? std::string() : p.strings[0];
    } else {
        j["value"] = p.numbers.empty() ? 0.0 : p.numbers[0];
    }
    return j;
}

LibParam ParamFromJson(const Reader& r)
{
    r.OnlyKeys({"name", "kind", "dims", "value"});
    LibParam p;
    p.name = r.At("name").String();
    p.kind = r.At("kind").String();
    // The kind must be known before the value is read, since IsString decides whether texts or
    // numbers are expected.
    if (!IsKnownParamKind(p.kind))
        r.At("kind").Fail("is not a parameter kind: " + p.kind);
    if (r.Has("dims")) {
        Reader d = r.At("dims");
        size_t n = d.ArraySize();
        if (n < 1 || n > 2)
            d.Fail("must be [rows] or [rows, columns]");
        // The cast to size_t is needed: a plain 0 could also convert to a null const char*, and
        // the call would be ambiguous between the two At overloads.
        p.dim1 = int32_t(d.At(size_t(0)).Integer(1, 100000));
        p.dim2 = n == 2 ? int32_t(d.At(size_t(1)).Integer(1, 100000)) : 0;
    }
    Reader v = r.At("value");
    if (p.dim1 == 0) {
        if (p.IsString())
            p.strings.push_back(v.String());
        else
            p.numbers.push_back(v.Number());
        return p;
    }
    // The values are one flat list, also for two dimensions: [2, 3] needs 6 values and [4] needs
    // 4. The product is formed in size_t because two dimensions of 100000 would overflow an
    // int32_t.
    size_t count = size_t(p.dim1) * size_t(p.dim2 == 0 ? 1 : p.dim2);
    if (v.ArraySize() != count)
        v.Fail("must hold " + std::to_string(count) + " values");
    for (size_t i = 0; i < count; ++i) {
        if (p.IsString())
            p.strings.push_back(v.At(i).String());
        else
            p.numbers.push_back(v.At(i).Number());
    }
    return p;
}

// The bytes of the record after its header, without the zeros at the end. If the last byte that is
// not zero is the tenth after the header, ten bytes are kept; an all-zero tail gives an empty
// text. Header fields are left out because ElementToJson writes them under their own names.
std::string RecordTail(const API_Element& rec)
{
    size_t begin = sizeof(API_Elem_Head), end = sizeof(API_Element);
    while (end > begin && rec.bytes[end - 1] == 0)
        --end;
    return std::string(reinterpret_cast<const char*>(rec.bytes) + begin, end - begin);
}

ordered_json ElementToJson(const ElementRec& e);

// Polylines and fills: the memo polygon as the host keeps it (coordinates 1-based, entry 0
// unused; contour ends 1-based, entry 0 is 0).
ordered_json OutlineToJson(const ElementRec& e)
{
    ordered_json o;
    // Made an array explicitly, since a default JSON value is null: an empty list must be saved as
    // [] for Reader::ArraySize to accept it. The other lists in this file are made the same way.
    ordered_json coords = ordered_json::array();
    for (const auto& c : e.polyCoords)
        coords.push_back({c.x, c.y});
    o["coords"] = coords;
    o["ends"] = e.polyEnds;
    ordered_json arcs = ordered_json::array();
    for (const auto& a : e.polyArcs)
        arcs.push_back({a.begIndex, a.endIndex, a.arcAngle});
    o["arcs"] = arcs;
    return o;
}

// Reads the coordinates first, as their count bounds the indices in the other two lists. It
// appends to the lists of e, so e must come with an empty outline.
void OutlineFromJson(const Reader& o, ElementRec& e)
{
    o.OnlyKeys({"coords", "ends", "arcs"});
    Reader coords = o.At("coords");
    const size_t n = coords.ArraySize();
    for (size_t i = 0; i < n; ++i) {
        Reader c = coords.At(i);
        if (c.ArraySize() != 2)
            c.Fail("must be [x, y]");
        e.polyCoords.push_back({c.At(size_t(0)).Number(), c.At(size_t(1)).Number()});
    }
    Reader ends = o.At("ends");
    // Holds the end before the current one. With 5 coordinates, of which entry 0 is unused, [0, 4]
    // passes, while [0, 4, 4] fails because the third end would have to lie between 5 and 4.
    int32_t last = 0;
    for (size_t i = 0, m = ends.ArraySize(); i < m; ++i) {
        // Ends rise and stay within the coordinates, so that a reader walking contours stays inside.
        int32_t end = int32_t(ends.At(i).Integer(i == 0 ? 0 : last + 1, n == 0 ? 0 : int64_t(n) - 1));
        if (i == 0 && end != 0)
            ends.At(i).Fail("must be 0");
        e.polyEnds.push_back(end);
        last = end;
    }
    Reader arcs = o.At("arcs");
    for (size_t i = 0, m = arcs.ArraySize(); i < m; ++i) {
        Reader a = arcs.At(i);
        if (a.ArraySize() != 3)
            a.Fail("must be [begin, end, angle]");
        API_PolyArc arc{};
        arc.begIndex = int32_t(a.At(size_t(0)).Integer(1, std::max<int64_t>(1, int64_t(n) - 1)));
        arc.endIndex = int32_t(a.At(size_t(1)).Integer(1, std::max<int64_t>(1, int64_t(n) - 1)));
        arc.arcAngle = a.At(size_t(2)).Number();
        e.polyArcs.push_back(arc);
    }
}

// Fields that ElementFromJson requires are written for every element; the optional ones are left
// out when they hold nothing. The type number must be within kTypeNames, which is indexed without
// a check.
ordered_json ElementToJson(const ElementRec& e)
{
    const API_Elem_Head& h = e.rec.header;
    ordered_json j;
    j["guid"] = GS::GuidToString(h.guid);
    j["type"] = kTypeNames[h.typeID];
    j["index"] = e.index;
    j["stamp"] = h.modiStamp;
    j["floor"] = h.floorInd;
    j["layer"] = h.layer;
    j["variation"] = h.variationID;
    j["group"] = GS::GuidToString(h.groupGuid);
    j["hotlink"] = GS::GuidToString(h.hotlinkGuid);
    j["drawingIndex"] = h.drwIndex;
    // The group of state fields is written as a whole as soon as one of them is not 0, because the
    // reader requires all six once "state" is there.
    if (h.origin != 0 || h.planDisplay != 0 || h.storyMask != 0 || h.intersectPriority != 0 || h.reservation != 0 ||
        h.marker != 0)
        j["state"] = ordered_json{{"origin", h.origin},
                                  {"planDisplay", h.planDisplay},
                                  {"storyMask", h.storyMask},
                                  {"intersectPriority", h.intersectPriority},
                                  {"reservation", h.reservation},
                                  {"marker", h.marker}};
    ordered_json g;
    ordered_json pts = ordered_json::array();
    for (const auto& p : e.geometry.points)
        pts.push_back({p[0], p[1]});
    g["points"] = pts;
    if (!e.slabHoles.empty()) {
        ordered_json holes = ordered_json::array();
        for (const auto& h : e.slabHoles) {
            ordered_json hole = ordered_json::array();
            for (const auto& p : h)
                hole.push_back({p[0], p[1]});
            holes.push_back(hole);
        }
        g["holes"] = holes;
    }
    g["thickness"] = e.geometry.thickness;
    g["height"] = e.geometry.height;
    g["level"] = e.geometry.level;
    g["angle"] = e.geometry.angle;
    j["geometry"] = g;
    const bool opening = h.typeID == API_WindowID || h.typeID == API_DoorID;
    // Objects carry their library part and parameters even when the GUID is null. For windows and
    // doors a null GUID means no part, and the missing "libPart" key tells the reader the same.
    if (h.typeID == API_ObjectID || (opening && e.libPartGuid != APINULLGuid)) {
        ordered_json lp;
        lp["guid"] = GS::GuidToString(e.libPartGuid);
        // The name helps people who read the file; loading goes by the GUID. It is empty when the
        // library has no part at that index.
        const LibraryPart* part = Library::Get().ByIndex(e.libInd);
        lp["name"] = part != nullptr ? part->name : std::string();
        j["libPart"] = lp;
        ordered_json ps = ordered_json::array();
        for (const auto& p : e.params)
            ps.push_back(ParamToJson(p));
        j["params"] = ps;
    }
    if (e.hasUserData)
        j["userData"] = StoredToJson(e.userData);
    if (!e.idText.empty())
        j["idText"] = e.idText;
    if (!e.links.empty()) {
        ordered_json links = ordered_json::array();
        for (const auto& l : e.links) {
            ordered_json lj;
            lj["family"] = l.family;
            lj["to"] = GS::GuidToString(l.to);
            lj["flags"] = l.flags;
            lj["data"] = l.data;
            links.push_back(lj);
        }
        j["links"] = links;
    }
    if (!e.polyCoords.empty() || !e.polyEnds.empty())
        j["outline"] = OutlineToJson(e);
    if (h.typeID == API_DrawingID) {
        ordered_json content = ordered_json::array();
        // A drawing holds complete elements, so the function calls itself for its content.
        for (const auto& c : e.drawingContent)
            content.push_back(ElementToJson(c));
        j["drawing"] = content;
    }
    // Keeps the record bytes that have no field of their own here. Their meaning depends on the
    // layout of API_Element, so a changed layout changes how older files are read.
    j["recordTail"] = ToHex(RecordTail(e.rec));
    return j;
}

// Elements shown in a drawing are not in the model: they have no GUID or index of the project.
ElementRec ElementFromJson(const Reader& r, bool inDrawing = false)
{
    r.OnlyKeys({"guid", "type", "index", "stamp", "floor", "layer", "variation", "group", "hotlink", "drawingIndex",
                "state", "geometry", "libPart", "params", "userData", "idText", "links", "outline", "drawing",
                "recordTail"});
    ElementRec e;
    API_Elem_Head& h = e.rec.header;
    h.guid = r.At("guid").Guid();
    if (h.guid == APINULLGuid && !inDrawing)
        r.At("guid").Fail("must not be the null GUID");
    std::string type = r.At("type").String();
    bool found = false;
    // Starts at 1, so entry 0 of the table, "zombie", is refused as the type of a saved element.
    for (int t = 1; t <= API_LastElemType && !found; ++t) {
        if (type == kTypeNames[t]) {
            h.typeID = API_ElemTypeID(t);
            found = true;
        }
    }
    if (!found)
        r.At("type").Fail("is not an element type: " + type);
    // Project elements count from 1. Elements inside a drawing may have 0, as they have no index
    // of the project.
    e.index = int32_t(r.At("index").Integer(inDrawing ? 0 : 1, INT32_MAX));
    h.modiStamp = r.At("stamp").Unsigned();
    h.floorInd = int16_t(r.At("floor").Integer(INT16_MIN, INT16_MAX));
    h.layer = int16_t(r.At("layer").Integer(INT16_MIN, INT16_MAX));
    h.variationID = int32_t(r.At("variation").Integer(INT32_MIN, INT32_MAX));
    h.groupGuid = r.At("group").Guid();
    h.hotlinkGuid = r.At("hotlink").Guid();
    h.drwIndex = int32_t(r.At("drawingIndex").Integer(INT32_MIN, INT32_MAX));
    if (r.Has("state")) {
        // The ranges the host accepts of an element's record (ModelElements.h).
        Reader st = r.At("state");
        st.OnlyKeys({"origin", "planDisplay", "storyMask", "intersectPriority", "reservation", "marker"});
        h.origin = int32_t(st.At("origin").Integer(APIOrigin_User, APIOrigin_AddOnCopy));
        h.planDisplay = st.At("planDisplay").Integer(APIPlanDisplay_AsKind, APIPlanDisplay_OutlineOnly);
        h.storyMask = st.At("storyMask").Unsigned();
        h.intersectPriority = int32_t(st.At("intersectPriority").Integer(0, 255));
        // The range alone would let through values such as 5, which lies below 4 + 8 = 12 but has
        // bit 1 set; the mask test after it catches those.
        h.reservation = uint32_t(st.At("reservation").Integer(0, APIReserved_ByMe | APIReserved_ByOther));
        if ((h.reservation & ~(APIReserved_ByMe | APIReserved_ByOther)) != 0)
            st.At("reservation").Fail("holds bits other than 4 and 8");
        h.marker = int16_t(st.At("marker").Integer(0, 255));
    }

    Reader g = r.At("geometry");
    g.OnlyKeys({"points", "holes", "thickness", "height", "level", "angle"});
    Reader pts = g.At("points");
    for (size_t i = 0, n = pts.ArraySize(); i < n; ++i) {
        Reader pt = pts.At(i);
        if (pt.ArraySize() != 2)
            pt.Fail("must be [x, y]");
        e.geometry.points.push_back({pt.At(size_t(0)).Number(), pt.At(size_t(1)).Number()});
    }
    if (g.Has("holes")) {
        if (h.typeID != API_SlabID)
            g.At("holes").Fail("is only for slabs");
        Reader holes = g.At("holes");
        for (size_t k = 0, m = holes.ArraySize(); k < m; ++k) {
            Reader hole = holes.At(k);
            // Fewer than three points enclose no area. The outer "points" list has no such
            // minimum, since it serves all element types.
            if (hole.ArraySize() < 3)
                hole.Fail("must have at least three points");
            e.slabHoles.emplace_back();
            for (size_t i = 0, n = hole.ArraySize(); i < n; ++i) {
                Reader pt = hole.At(i);
                if (pt.ArraySize() != 2)
                    pt.Fail("must be [x, y]");
                e.slabHoles.back().push_back({pt.At(size_t(0)).Number(), pt.At(size_t(1)).Number()});
            }
        }
    }
    e.geometry.thickness = g.At("thickness").Number();
    e.geometry.height = g.At("height").Number();
    e.geometry.level = g.At("level").Number();
    e.geometry.angle = g.At("angle").Number();

    const bool opening = h.typeID == API_WindowID || h.typeID == API_DoorID;
    // Mirrors the condition in ElementToJson: required for objects, optional for windows and
    // doors. Once a part is given, "params" is required with it, even as an empty list.
    if (h.typeID == API_ObjectID || (opening && r.Has("libPart"))) {
        Reader lp = r.At("libPart");
        lp.OnlyKeys({"guid", "name"});
        e.libPartGuid = lp.At("guid").Guid();
        // The result is dropped on purpose: the call just checks that the name is there and is a
        // text.
        lp.At("name").String();
        // Library indices can differ between sessions, so the index is looked up anew from the
        // GUID and the saved one is not used.
        e.libInd = Library::Get().IndexOf(e.libPartGuid);
        Reader ps = r.At("params");
        for (size_t i = 0, n = ps.ArraySize(); i < n; ++i)
            e.params.push_back(ParamFromJson(ps.At(i)));
    } else {
        if (r.Has("libPart"))
            r.At("libPart").Fail("is only for objects, windows and doors");
        if (r.Has("params"))
            r.At("params").Fail(opening ? "needs libPart" : "is only for objects, windows and doors");
    }
    if (r.Has("userData")) {
        Reader u = r.At("userData");
        u.OnlyKeys({"version", "platform", "bytes"});
        e.hasUserData = true;
        e.userData = StoredFromJson(u);
    }
    if (r.Has("idText"))
        e.idText = r.At("idText").String();
    if (r.Has("links")) {
        Reader links = r.At("links");
        for (size_t i = 0, n = links.ArraySize(); i < n; ++i) {
            Reader l = links.At(i);
            l.OnlyKeys({"family", "to", "flags", "data"});
            ElemLink link;
            link.family = int32_t(l.At("family").Integer(0, 1));
            link.to = l.At("to").Guid();
            if (link.to == APINULLGuid)
                l.At("to").Fail("must not be the null GUID");
            link.flags = uint32_t(l.At("flags").Integer(0, UINT32_MAX));
            link.data = l.At("data").Integer(INT64_MIN, INT64_MAX);
            e.links.push_back(link);
        }
    }
    if (r.Has("outline")) {
        // The type was read above, so a field that does not suit it can be refused here instead of
        // being stored unseen.
        if (h.typeID != API_PolyLineID && h.typeID != API_HatchID)
            r.At("outline").Fail("is only for polylines and fills");
        OutlineFromJson(r.At("outline"), e);
    }
    if (r.Has("drawing")) {
        if (h.typeID != API_DrawingID)
            r.At("drawing").Fail("is only for drawings");
        Reader content = r.At("drawing");
        for (size_t i = 0, n = content.ArraySize(); i < n; ++i)
            e.drawingContent.push_back(ElementFromJson(content.At(i), true));
    }
    Reader tail = r.At("recordTail");
    std::string bytes = tail.Hex();
    // Must come before the copy below, which would otherwise write past the end of the record.
    if (bytes.size() > sizeof(API_Element) - sizeof(API_Elem_Head))
        tail.Fail("is longer than an element record");
    std::memcpy(e.rec.bytes + sizeof(API_Elem_Head), bytes.data(), bytes.size());
    // Has to follow the copy: the saved tail still contains the library index of the session that
    // wrote the file, and the copy has just put it back into the record.
    if (h.typeID == API_ObjectID)
        e.rec.object.libInd = e.libInd;  // the index in the library loaded now
    else if ((h.typeID == API_WindowID || h.typeID == API_DoorID) && e.libPartGuid != APINULLGuid)
        e.rec.window.openingBase.libInd = e.libInd;  // doors share the layout
    return e;
}

// Stories, the grid, the user origin and the groups; a file without them keeps the
// defaults of a new project.
void ReadStoriesAndGroups(const Reader& r, std::vector<Story>& stories, int16_t& currentStory, GridSettings& grid,
                          API_Coord3D& userOrigin, std::map<API_Guid, Group>& groups)
{
    if (r.Has("stories")) {
        Reader ss = r.At("stories");
        // The caller passes in a default story. It is dropped when the file has its own list, and
        // the check after the loop keeps that list from ending up empty.
        stories.clear();
        for (size_t i = 0, n = ss.ArraySize(); i < n; ++i) {
            Reader sr = ss.At(i);
            sr.OnlyKeys({"index", "level", "name"});
            Story st;
            st.index = int16_t(sr.At("index").Integer(INT16_MIN, INT16_MAX));
            st.level = sr.At("level").Number();
            st.name = sr.At("name").String();
            for (const auto& earlier : stories)
                if (earlier.index == st.index)
                    sr.At("index").Fail("repeats the story index " + std::to_string(st.index));
            stories.push_back(std::move(st));
        }
        if (stories.empty())
            ss.Fail("must hold at least one story");
    }
    if (r.Has("currentStory")) {
        currentStory = int16_t(r.At("currentStory").Integer(INT16_MIN, INT16_MAX));
        // Checked against the list just read, or against the default story if the file has none,
        // so "stories" must be handled first.
        bool known = false;
        for (const auto& st : stories)
            known |= st.index == currentStory;
        if (!known)
            r.At("currentStory").Fail("is not a story of the project");
    } else {
        // Needs at least one story, which the caller's default and the check above provide.
        currentStory = stories.front().index;
    }
    if (r.Has("grid")) {
        Reader g = r.At("grid");
        g.OnlyKeys({"origin", "angle", "step", "snap", "rotated"});
        Reader o = g.At("origin"), st = g.At("step");
        if (o.ArraySize() != 2)
            o.Fail("must be [x, y]");
        if (st.ArraySize() != 2)
            st.Fail("must be [x, y]");
        grid.originX = o.At(size_t(0)).Number();
        grid.originY = o.At(size_t(1)).Number();
        grid.angle = g.At("angle").Number();
        grid.stepX = st.At(size_t(0)).Number();
        grid.stepY = st.At(size_t(1)).Number();
        // Unlike the other grid fields, these two flags may be absent and then count as off.
        grid.snapOn = g.Has("snap") && g.At("snap").Bool();
        grid.rotated = g.Has("rotated") && g.At("rotated").Bool();
    }
    if (r.Has("userOrigin")) {
        Reader u = r.At("userOrigin");
        if (u.ArraySize() != 3)
            u.Fail("must be [x, y, z]");
        userOrigin = API_Coord3D{u.At(size_t(0)).Number(), u.At(size_t(1)).Number(), u.At(size_t(2)).Number()};
    }
    if (r.Has("groups")) {
        Reader gs = r.At("groups");
        for (size_t i = 0, n = gs.ArraySize(); i < n; ++i) {
            Reader gr = gs.At(i);
            gr.OnlyKeys({"guid", "parent"});
            API_Guid g = gr.At("guid").Guid();
            if (g == APINULLGuid)
                gr.At("guid").Fail("must not be the null GUID");
            if (!groups.emplace(g, Group{gr.At("parent").Guid()}).second)
                gr.At("guid").Fail("repeats a group");
        }
        // A second pass, because a group may name a parent that is listed after it. All groups
        // must be in the map before a chain can be followed.
        for (size_t i = 0, n = gs.ArraySize(); i < n; ++i) {
            Reader gr = gs.At(i);
            API_Guid g = gr.At("guid").Guid();
            // The parent chain must end at the top, not at an unknown group or in a circle.
            size_t steps = 0;
            // The body checks that p is known before the loop step uses groups[p]; otherwise the
            // operator would add the unknown group to the map.
            for (API_Guid p = groups[g].parent; p != APINULLGuid; p = groups[p].parent) {
                if (groups.count(p) == 0)
                    gr.At("parent").Fail("is not a group of the project");
                // A chain without a circle visits no group twice, so it has fewer steps than there
                // are groups. With two groups that are each other's parent, the third step exceeds
                // the size of 2 and the walk stops.
                if (++steps > groups.size())
                    gr.At("parent").Fail("makes the groups a circle");
            }
        }
    }
}

}  // namespace

// The keys come out in the order in which they are set here, because ordered_json keeps insertion
// order. A new key must also be added to the list in ProjectFromJson, or the file will be refused
// on loading.
std::string ProjectToJson()
{
    Application& app = Application::Get();
    ordered_json root;
    root["format"] = kFormat;
    root["schemaVersion"] = kSchemaVersion;
    root["nextIndex"] = app.NextIndex();
    ordered_json texts = ordered_json::array();
    for (const auto& t : app.AutoTexts()) {
        ordered_json j;
        j["key"] = U16ToUtf8(t.key);
        j["value"] = U16ToUtf8(t.value);
        j["description"] = U16ToUtf8(t.description);
        texts.push_back(j);
    }
    root["autoTexts"] = texts;
    ordered_json stories = ordered_json::array();
    for (const auto& st : app.Stories())
        stories.push_back(ordered_json{{"index", st.index}, {"level", st.level}, {"name", st.name}});
    root["stories"] = stories;
    root["currentStory"] = app.CurrentStory();
    const GridSettings& grid = app.Grid();
    root["grid"] = ordered_json{{"origin", {grid.originX, grid.originY}}, {"angle", grid.angle},
                                {"step", {grid.stepX, grid.stepY}}, {"snap", grid.snapOn}, {"rotated", grid.rotated}};
    const API_Coord3D& uo = app.UserOrigin();
    root["userOrigin"] = ordered_json::array({uo.x, uo.y, uo.z});
    root["cutPlane"] = hostapp::FloorPlanCutHeight();
    ordered_json groups = ordered_json::array();
    for (const auto& [guid, grp] : app.Groups())
        groups.push_back(ordered_json{{"guid", GS::GuidToString(guid)}, {"parent", GS::GuidToString(grp.parent)}});
    root["groups"] = groups;
    ordered_json elems = ordered_json::array();
    // The result of FindElement is used without a null check, so every GUID in the list must
    // belong to an element.
    for (const auto& g : app.ElementGuids())
        elems.push_back(ElementToJson(*app.FindElement(g)));
    root["elements"] = elems;
    ordered_json proj = ordered_json::array();
    for (const auto& [name, d] : app.ModuleData()) {
        ordered_json j;
        j["name"] = name;
        ordered_json s = StoredToJson(d);
        // Copies version, platform and bytes next to the name, so that an entry is one flat
        // object, as ProjectFromJson expects it.
        for (auto it = s.begin(); it != s.end(); ++it)
            j[it.key()] = it.value();
        proj.push_back(j);
    }
    root["projectData"] = proj;
    return root.dump(2) + "\n";
}

bool ProjectFromJson(const std::string& text, std::string& error)
{
    ordered_json root;
    try {
        // Syntax errors are caught separately, as they have no field path to report. The checks on
        // content follow in the second try block.
        root = ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Malformed text, and numbers too large for any number type (out_of_range).
        error = std::string("not a JSON text: ") + e.what();
        return false;
    }
    // Everything is collected here first. An error in the last element must not leave the
    // application with half of a new project.
    std::vector<ElementRec> elements;
    std::map<std::string, StoredData> moduleData;
    std::vector<AutoText> autoTexts;
    std::vector<Story> stories = {Story{0, 0.0, "Ground floor"}};
    int16_t currentStory = 0;
    GridSettings grid;
    API_Coord3D userOrigin{};
    double cutPlane = hostapp::kDefaultFloorPlanCutHeight;
    std::map<API_Guid, Group> groups;
    int32_t nextIndex = 1;
    try {
        Reader r(root, "");
        r.OnlyKeys({"format", "schemaVersion", "nextIndex", "autoTexts", "stories", "currentStory", "grid",
                    "userOrigin", "cutPlane", "groups", "elements", "projectData"});
        if (r.At("format").String() != kFormat)
            r.At("format").Fail(std::string("must be \"") + kFormat + "\"");
        int64_t version = r.At("schemaVersion").Integer(1, INT32_MAX);
        // The version is judged before the other values are read, but after the key check above,
        // so a newer file with unknown keys is reported by its first such key.
        if (version > kSchemaVersion)
            r.At("schemaVersion").Fail("is " + std::to_string(version) + ", newer than this host reads (" +
                                       std::to_string(kSchemaVersion) + ")");
        nextIndex = int32_t(r.At("nextIndex").Integer(1, INT32_MAX));
        if (r.Has("autoTexts")) {
            Reader ts = r.At("autoTexts");
            for (size_t i = 0, n = ts.ArraySize(); i < n; ++i) {
                Reader t = ts.At(i);
                t.OnlyKeys({"key", "value", "description"});
                AutoText a;
                a.key = Utf8ToU16(t.At("key").String());
                a.value = Utf8ToU16(t.At("value").String());
                a.description = Utf8ToU16(t.At("description").String());
                for (const auto& earlier : autoTexts)
                    if (earlier.key == a.key)
                        t.At("key").Fail("repeats the key \"" + U16ToUtf8(a.key) + "\"");
                autoTexts.push_back(std::move(a));
            }
        }
        ReadStoriesAndGroups(r, stories, currentStory, grid, userOrigin, groups);
        // Files written before the cut plane was kept have the default.
        if (r.Has("cutPlane"))
            cutPlane = r.At("cutPlane").Number();
        Reader es = r.At("elements");
        std::map<API_Guid, size_t> guids;
        std::map<int32_t, size_t> indices;
        for (size_t i = 0, n = es.ArraySize(); i < n; ++i) {
            Reader er = es.At(i);
            ElementRec e = ElementFromJson(er);
            // A failed emplace leaves the earlier entry in place, so the message can name the
            // element that had the GUID first. The index check below works the same way.
            if (!guids.emplace(e.rec.header.guid, i).second)
                er.At("guid").Fail("repeats the GUID of elements[" + std::to_string(guids[e.rec.header.guid]) + "]");
            if (!indices.emplace(e.index, i).second)
                er.At("index").Fail("repeats the index of elements[" + std::to_string(indices[e.index]) + "]");
            // Keeps the numbering free for new elements: with nextIndex 5 an element may have
            // index 4, but not 5, which the next new element would receive.
            if (e.index >= nextIndex)
                er.At("index").Fail("is not below nextIndex " + std::to_string(nextIndex));
            // Files written before groups were listed name groups only in their elements.
            if (e.rec.header.groupGuid != APINULLGuid && groups.count(e.rec.header.groupGuid) == 0)
                groups[e.rec.header.groupGuid] = Group();
            elements.push_back(std::move(e));
        }
        Reader ps = r.At("projectData");
        for (size_t i = 0, n = ps.ArraySize(); i < n; ++i) {
            Reader pr = ps.At(i);
            pr.OnlyKeys({"name", "version", "platform", "bytes"});
            std::string name = pr.At("name").String();
            // Tested before the assignment, which would otherwise silently replace the earlier
            // data of that name.
            if (moduleData.count(name) != 0)
                pr.At("name").Fail("repeats the name \"" + name + "\"");
            moduleData[name] = StoredFromJson(pr);
        }
    } catch (const FieldError& e) {
        error = e.field + ": " + e.what;
        return false;
    }
    Application& app = Application::Get();
    // From here on the old project is gone. No field check may be added below this line, as a
    // failure could no longer be undone.
    app.NewProject();
    for (const auto& e : elements)
        app.InsertElement(e);
    // Set after the inserts, so that the counter ends at the number from the file. It can be
    // higher than the last index in use when elements had been deleted before saving.
    app.SetNextIndex(nextIndex);
    app.ModuleData() = std::move(moduleData);
    app.AutoTexts() = std::move(autoTexts);
    app.Stories() = std::move(stories);
    // Follows the story list, because the current story is one of the stories just put in place.
    app.SetCurrentStory(currentStory);
    app.Grid() = grid;
    app.UserOrigin() = userOrigin;
    hostapp::FloorPlanCutHeight() = cutPlane;
    app.Groups() = std::move(groups);
    return true;
}

// Writes a temporary file beside the target and then renames it over the target. If writing fails,
// for instance on a full disk, the earlier project file is still whole.
bool SaveProjectFile(const std::string& path, std::string& error)
{
    std::string text = ProjectToJson();
    std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename, since Windows does not rename a
        // file that is open this way. Binary mode keeps line ends the same on every platform.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(text.data(), std::streamsize(text.size()));
        f.flush();
        // One test covers opening, writing and flushing: a stream that failed to open stays failed
        // through the later calls. Without the flush, an error in the last buffered part would
        // show up too late.
        if (!f) {
            error = "cannot write " + temp;
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is built before the removal below, which overwrites ec with its own result.
        error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Returns false with the path in front of the message, whether the file could not be opened or its
// content was refused. An empty file is refused by the JSON parser as not being a JSON text.
bool OpenProjectFile(const std::string& path, std::string& error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    if (!ProjectFromJson(s.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace hostapp
