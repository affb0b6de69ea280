/*
 * Turns JSON part files into library part records, keeps them in one process-wide list and answers
 * the host's part queries from it. Loading runs from LoadFolder through ParsePart to ParseParam;
 * the helpers below them throw a FieldError, which ParsePart turns into an error text. The list is
 * replaced only after every file has parsed, so a failed load changes nothing. Indices handed out
 * start at 1, and 0 stands for no part. Prepared keeps a cache parallel to the list, which has to
 * be emptied whenever the list changes.
 */
#include "LibraryParts.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GSGuid.h"
#include "HostOpsImpl.h"
#include "ParamMemo.h"

namespace fs = std::filesystem;

using nlohmann::json;

namespace hostapp {

namespace {

struct KindCode {
    const char* kind;
    API_AddParID type;
};

// Both lookups below read this one table, so a kind added here is known in both directions at
// once.
const KindCode kKindCodes[] = {
    {"integer", APIParT_Integer},  {"length", APIParT_Length},      {"angle", APIParT_Angle},
    {"real", APIParT_RealNum},     {"linetype", APIParT_LineTyp},   {"material", APIParT_Mater},
    {"fill", APIParT_FillPat},     {"pen", APIParT_PenCol},         {"string", APIParT_CString},
    {"boolean", APIParT_Boolean},  {"separator", APIParT_Separator}, {"title", APIParT_Title},
};

}  // namespace

bool IsKnownParamKind(const std::string& kind) { return ParamKindToType(kind) != APIParT_Undef; }

// An empty kind is fine here: kind[0] is then the terminating zero, which matches no row, and the
// result is APIParT_Undef.
API_AddParID ParamKindToType(const std::string& kind)
{
    // Asked for every record of every parameter list handed out: the first letter picks the
    // one or two kinds worth comparing whole.
    for (const auto& k : kKindCodes)
        if (kind[0] == k.kind[0] && kind == k.kind)
            return k.type;
    return APIParT_Undef;
}

// Null for a type without a row, so the result has to be checked before a string is built from it.
const char* ParamTypeToKind(int32_t type)
{
    for (const auto& k : kKindCodes)
        if (type == k.type)
            return k.kind;
    return nullptr;
}

namespace {

// Thrown by the parsing helpers and caught in ParsePart, which joins the two texts with a space,
// as in "parameters[2].name is missing".
struct FieldError {
    std::string field;
    std::string what;
};

// The reference points into j and lives no longer than it does. The prefix at has to bring its own
// dot: "parameters[2]." and "name" give "parameters[2].name".
const json& Need(const json& j, const char* key, const std::string& at)
{
    auto it = j.find(key);
    if (it == j.end())
        throw FieldError{at + key, "is missing"};
    return *it;
}

std::string NeedString(const json& j, const char* key, const std::string& at)
{
    const json& v = Need(j, key, at);
    if (!v.is_string())
        throw FieldError{at + key, "must be a text"};
    return v.get<std::string>();
}

// Takes the value and its finished field name rather than a key, so that it also serves array
// cells such as "ancestry[1]".
API_Guid NeedGuid(const json& v, const std::string& field)
{
    API_Guid g;
    if (!v.is_string() || !GS::StringToGuid(v.get<std::string>(), g))
        throw FieldError{field, "must be a GUID text"};
    return g;
}

// Reads the shape first, since it decides how many cells the value must have, then checks each
// cell against the kind. Every kind needs a value, separators and titles included.
LibParam ParseParam(const json& p, const std::string& at)
{
    if (!p.is_object())
        throw FieldError{at, "must be an object"};
    LibParam r;
    r.name = NeedString(p, "name", at + ".");
    r.kind = NeedString(p, "kind", at + ".");
    if (!IsKnownParamKind(r.kind))
        throw FieldError{at + ".kind", "is not a parameter kind: " + r.kind};
    if (auto d = p.find("dims"); d != p.end()) {
        if (!d->is_array() || d->empty() || d->size() > 2)
            throw FieldError{at + ".dims", "must be [rows] or [rows, columns]"};
        // The type test comes first because get would throw a JSON exception on a text, and
        // ParsePart catches only FieldError.
        for (size_t i = 0; i < d->size(); ++i)
            if (!(*d)[i].is_number_integer() || (*d)[i].get<int64_t>() < 1 || (*d)[i].get<int64_t>() > 100000)
                throw FieldError{at + ".dims", "must hold positive whole numbers"};
        r.dim1 = (*d)[0].get<int32_t>();
        r.dim2 = d->size() == 2 ? (*d)[1].get<int32_t>() : 0;
    }
    // A dim1 of 0 marks a single value and a dim2 of 0 a one-dimensional array: no dims count 1
    // cell, [3] counts 3 and [2, 3] counts 6, given as one flat array. Multiplying as size_t keeps
    // the product of two large dimensions out of 32-bit range trouble.
    size_t count = r.dim1 == 0 ? 1 : size_t(r.dim1) * size_t(r.dim2 == 0 ? 1 : r.dim2);
    const json& v = Need(p, "value", at + ".");
    // Pointers into p, so that a single value and an array go through the same loop without
    // copying.
    std::vector<const json*> cells;
    if (r.dim1 == 0) {
        cells.push_back(&v);
    } else {
        if (!v.is_array() || v.size() != count)
            throw FieldError{at + ".value", "must be an array of " + std::to_string(count) + " values"};
        for (const auto& c : v)
            cells.push_back(&c);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const json& c = *cells[i];
        std::string field = at + ".value" + (r.dim1 == 0 ? "" : "[" + std::to_string(i) + "]");
        if (r.IsString()) {
            if (!c.is_string())
                throw FieldError{field, "must be a text"};
            r.strings.push_back(c.get<std::string>());
        } else {
            // True and false are stored as 1 and 0, since every kind but text keeps its cells as
            // numbers.
            if (c.is_boolean())
                r.numbers.push_back(c.get<bool>() ? 1.0 : 0.0);
            else if (c.is_number())
                r.numbers.push_back(c.get<double>());
            else
                throw FieldError{field, "must be a number"};
        }
    }
    return r;
}

// The lead byte gives the sequence length n and, through the mask, its payload bits; each
// following byte adds six more. For E2 82 AC, n is 3, the mask 0x0F leaves 2, and the steps give
// 0x82 and then 0x20AC.
std::u16string Utf8ToUtf16(const std::string& s)
{
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (n > 1) {
            cp = c & (0x3F >> (n - 1));
            // The second condition stops at the end of the text when it breaks off within a
            // character.
            for (size_t k = 1; k < n && i + k < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += n;
        // Code points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // which splits into 0xD83D and 0xDE00.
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

}  // namespace

// Any type text other than window or door counts as an object. ParsePart refuses unknown texts,
// but Add takes a part unchecked.
int32_t LibPartType(const LibraryPart& part)
{
    return part.type == "window" ? APILib_WindowID : part.type == "door" ? APILib_DoorID : APILib_ObjectID;
}

std::string LibPartUnID(const API_Guid& mainGuid, const API_Guid& revisionGuid)
{
    return GS::GuidToString(mainGuid, true) + "-" + GS::GuidToString(revisionGuid, true);
}

Library& Library::Get()
{
    static Library lib;
    return lib;
}

bool Library::ParsePart(const std::string& text, LibraryPart& part, std::string& error)
{
    // The last argument turns exceptions off: malformed text comes back as a discarded value
    // instead.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    try {
        if (!j.is_object())
            throw FieldError{"(top)", "must be an object"};
        // Filled locally and moved out only when complete, so the caller's part is untouched on
        // failure.
        LibraryPart p;
        p.name = NeedString(j, "name", "");
        p.mainGuid = NeedGuid(Need(j, "mainGuid", ""), "mainGuid");
        p.revisionGuid = NeedGuid(Need(j, "revisionGuid", ""), "revisionGuid");
        if (auto a = j.find("ancestry"); a != j.end()) {
            if (!a->is_array())
                throw FieldError{"ancestry", "must be an array of GUID texts"};
            for (size_t i = 0; i < a->size(); ++i)
                p.ancestry.push_back(NeedGuid((*a)[i], "ancestry[" + std::to_string(i) + "]"));
        }
        if (auto pl = j.find("placeable"); pl != j.end()) {
            if (!pl->is_boolean())
                throw FieldError{"placeable", "must be true or false"};
            p.placeable = pl->get<bool>();
        }
        if (j.contains("type"))
            p.type = NeedString(j, "type", "");
        // Also run when the file gives no type; the default "object" passes.
        if (p.type != "object" && p.type != "window" && p.type != "door")
            throw FieldError{"type", "is not a library part type: " + p.type};
        if (auto ps = j.find("parameters"); ps != j.end()) {
            if (!ps->is_array())
                throw FieldError{"parameters", "must be an array"};
            for (size_t i = 0; i < ps->size(); ++i)
                p.params.push_back(ParseParam((*ps)[i], "parameters[" + std::to_string(i) + "]"));
        }
        part = std::move(p);
        return true;
    } catch (const FieldError& e) {
        error = e.field + " " + e.what;
        return false;
    }
}

// A path that is not a directory yields no files, and so an empty library and success. The
// extension must be exactly ".json", and subfolders are not entered.
bool Library::LoadFolder(const std::string& folder, std::string& error)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
    }
    // Directory iteration has no defined order; without the sort the part indices could differ
    // between runs.
    std::sort(files.begin(), files.end());
    std::vector<LibraryPart> parts;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        LibraryPart p;
        std::string why;
        if (!in || !ParsePart(s.str(), p, why)) {
            error = "library part " + f.string() + ": " + (in ? why : "cannot be read");
            return false;
        }
        parts.push_back(std::move(p));
    }
    parts_ = std::move(parts);
    prepared_.clear();
    return true;
}

// Fills the cache from a const method, hence the mutable member. The pointer stays good until
// Clear, Add or a successful LoadFolder empties the cache; growing the vector moves only the
// shared pointers, not what they point to.
const PreparedPart* Library::Prepared(int32_t index) const
{
    const LibraryPart* part = ByIndex(index);
    if (part == nullptr)
        return nullptr;
    prepared_.resize(parts_.size());
    std::shared_ptr<const PreparedPart>& at = prepared_[size_t(index - 1)];
    if (!at) {
        auto made = std::make_shared<PreparedPart>();
        PreparePart(*part, *made);
        at = std::move(made);
    }
    return at.get();
}

// The pointer leads into parts_, so adding or reloading parts can leave it dangling.
const LibraryPart* Library::ByIndex(int32_t index) const
{
    if (index < 1 || index > Count())
        return nullptr;
    return &parts_[size_t(index - 1)];
}

int32_t Library::IndexOf(const API_Guid& mainGuid) const
{
    for (size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].mainGuid == mainGuid)
            return int32_t(i + 1);
    return 0;
}

int32_t Library::IndexOfName(const std::string& name) const
{
    for (size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].name == name)
            return int32_t(i + 1);
    return 0;
}

}  // namespace hostapp

using hostapp::Library;

GSErrCode Host_ACAPI_LibPart_GetNum(int32_t* count)
{
    if (count == nullptr)
        return APIERR_BADPARS;
    *count = Library::Get().Count();
    return NoError;
}

GSErrCode Host_ACAPI_LibPart_Get(API_LibPart* libPart)
{
    if (libPart == nullptr)
        return APIERR_BADPARS;
    const hostapp::LibraryPart* p = Library::Get().ByIndex(libPart->index);
    if (p == nullptr)
        return APIERR_BADINDEX;
    // The caller's index is both input and output, and the memset below would wipe it.
    int32_t index = libPart->index;
    std::memset(libPart, 0, sizeof *libPart);
    libPart->index = index;
    libPart->typeID = hostapp::LibPartType(*p);
    libPart->isPlaceable = p->placeable ? 1 : 0;
    std::u16string name = hostapp::Utf8ToUtf16(p->name);
    // Counted in UTF-16 units, so a character stored as a surrogate pair uses two of the 127.
    name.resize(std::min<size_t>(name.size(), 127));
    std::memcpy(libPart->docu_UName, name.data(), name.size() * sizeof(char16_t));
    std::snprintf(libPart->ownUnID, sizeof libPart->ownUnID, "%s", hostapp::LibPartUnID(p->mainGuid, p->revisionGuid).c_str());
    // The nearest subtype is the parent. Ancestry holds main GUIDs only, so the revision half is
    // the null GUID; without ancestry the text stays empty from the memset.
    if (!p->ancestry.empty())
        std::snprintf(libPart->parentUnID, sizeof libPart->parentUnID, "%s",
                      hostapp::LibPartUnID(p->ancestry.front(), APINULLGuid).c_str());
    return NoError;
}
