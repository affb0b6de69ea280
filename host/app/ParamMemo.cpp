// Element memos (library-part parameters, ID texts, polygons, section main lines), the
// default parameters of library parts, and changing the parameters of placed elements.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include <strings.h>

#include "EditRules.h"
#include "GSGuid.h"
#include "ApiSectionView.h"
#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "ParamMemo.h"
#include "UniString.h"

namespace hostapp {

namespace {

// A dim2 of 0 marks a one-dimensional array and counts as one column: 3 by 0 is 3 cells, 3 by 2 is
// 6. A simple value has dim1 0 and would give 0 cells, so this is asked only for arrays.
size_t CellCount(const LibParam& p) { return size_t(p.dim1) * size_t(p.dim2 == 0 ? 1 : p.dim2); }

// The fields of a record follow one another without gaps: writing each field writes every
// byte of the record, and a list handed out needs no clearing before it is filled.
static_assert(sizeof(API_AddParID) + sizeof(int16_t) * 2 + sizeof(API_AddParType::name) +
                      sizeof(API_AddParType::uDescname) + sizeof(int32_t) * 4 + sizeof(API_AddParType::value) +
                      sizeof(void*) + sizeof(API_AddParType::filler) ==
                  sizeof(API_AddParType),
              "a parameter record has no gaps between its fields");

// Zeroes the bytes of a record's value after the first `used`.
void ClearValueAfter(API_AddParType& r, size_t used)
{
    // The value's members share these bytes; clearing what the written one leaves over keeps stale
    // memory out of the lists handed to add-ons, whose handles are allocated without clearing.
    std::memset(reinterpret_cast<char*>(&r.value) + used, 0, sizeof r.value - used);
}

// Writes every byte of one record; false when a cell handle cannot be allocated (the record
// then holds no handle).
bool WriteRecord(API_AddParType& r, const LibParam& p, int16_t index)
{
    r.typeID = ParamKindToType(p.kind);
    r.index = index;
    // The name ends at the first zero byte or before the last byte.
    const size_t nameLen = strnlen(p.name.c_str(), sizeof r.name - 1);
    // nameLen is at most one less than the field, so the clearing that follows writes at least one
    // zero byte and the name is always terminated.
    std::memcpy(r.name, p.name.c_str(), nameLen);
    std::memset(r.name + nameLen, 0, sizeof r.name - nameLen);
    std::memset(r.uDescname, 0, sizeof r.uDescname);
    r.flags = 0;
    r.filler0 = 0;
    r.hostPtr = nullptr;
    std::memset(r.filler, 0, sizeof r.filler);
    if (p.dim1 == 0) {
        r.typeMod = API_ParSimple;
        r.dim1 = 0;
        r.dim2 = 0;
        if (p.IsString()) {
            std::u16string u = GS::UTF8ToUTF16(p.strings.empty() ? std::string() : p.strings[0]);
            // One unit is held back for the terminator: a longer text is cut to API_UAddParStrLen
            // - 1 units and the clearing below supplies the zero.
            size_t n = std::min<size_t>(u.size(), API_UAddParStrLen - 1);
            std::memcpy(r.value.uStr, u.data(), n * sizeof(char16_t));
            ClearValueAfter(r, n * sizeof(char16_t));
        } else {
            r.value.real = p.numbers.empty() ? 0.0 : p.numbers[0];
            ClearValueAfter(r, sizeof(double));
        }
        return true;
    }
    r.typeMod = API_ParArray;
    r.dim1 = p.dim1;
    r.dim2 = p.dim2;
    r.value.array = nullptr;
    ClearValueAfter(r, sizeof(GSHandle));
    const size_t cells = CellCount(p);
    if (p.IsString()) {
        std::u16string packed;
        // Cells lie one after another, each ended by a zero unit: "AB" and "C" become A B 0 C 0,
        // five units. A cell without a string still adds its zero, so the cells after it keep
        // their places for ReadParamRecord.
        for (size_t i = 0; i < cells; ++i) {
            packed += GS::UTF8ToUTF16(i < p.strings.size() ? p.strings[i] : std::string());
            packed += char16_t(0);
        }
        r.value.array = BMAllocateHandle(GSSize(packed.size() * sizeof(char16_t)), 0, 0);
        if (r.value.array == nullptr)
            return false;
        std::memcpy(*r.value.array, packed.data(), packed.size() * sizeof(char16_t));
    } else {
        r.value.array = BMAllocateHandle(GSSize(cells * sizeof(double)), 0, 0);
        if (r.value.array == nullptr)
            return false;
        auto* d = reinterpret_cast<double*>(*r.value.array);
        // Numbers beyond the cell count are dropped and missing ones become 0: with 4 cells and 3
        // numbers, three are copied and d[3] is set to 0.
        const size_t have = std::min(cells, p.numbers.size());
        if (have != 0)
            std::memcpy(d, p.numbers.data(), have * sizeof(double));
        for (size_t i = have; i < cells; ++i)
            d[i] = 0.0;
    }
    return true;
}

// Frees the cell handles of the first `n` records.
void KillArrays(API_AddParType* recs, size_t n)
{
    // typeMod decides which member of the value is in use. In a simple record the same bytes hold
    // a number or text and must not be taken for a handle.
    for (size_t k = 0; k < n; ++k)
        if (recs[k].typeMod == API_ParArray)
            BMKillHandle(&recs[k].value.array);
}

}  // namespace

// Makes a new list that the caller owns and gives back through DisposeParamsHandle, which also
// frees the cell handles. On failure everything made so far is freed and out stays null.
GSErrCode ParamsToHandle(const std::vector<LibParam>& params, API_AddParType*** out)
{
    *out = nullptr;
    // Every byte of every record is written once, record by record.
    GSHandle h = BMAllocateHandle(GSSize(params.size() * sizeof(API_AddParType)), 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    auto recs = reinterpret_cast<API_AddParType**>(h);
    for (size_t i = 0; i < params.size(); ++i) {
        if (!WriteRecord((*recs)[i], params[i], int16_t(i + 1))) {
            // Record i failed and holds no handle, so just the i records before it are cleaned up.
            // The records after it are still unwritten memory and must not be looked at.
            KillArrays(*recs, i);
            BMKillHandle(&h);
            return APIERR_MEMFULL;
        }
    }
    *out = recs;
    return NoError;
}

// Works out once per library part what would otherwise be repeated for each request: which names
// occur only once, the default sizes ratios refer to, and the finished parameter records that
// PreparedToHandle copies.
void PreparePart(const LibraryPart& part, PreparedPart& prepared)
{
    const size_t n = part.params.size();
    prepared.nameAlone.assign(n, true);
    // Compares each pair once, without regard to case, and marks both partners: of "Width",
    // "width" and "depth" only the last stays alone. CreateObject matches an entry by position
    // only where its name is alone.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (strcasecmp(part.params[i].name.c_str(), part.params[j].name.c_str()) == 0)
                prepared.nameAlone[i] = prepared.nameAlone[j] = false;
    double a = 1.0, b = 1.0;
    // A zero or negative size is replaced too, since SyncRecordFromGeometry divides by these
    // values.
    ParamSizes(part.params, a, b);
    // A ratio needs a size to refer to: 1 where the part has none.
    prepared.sizeA = a > 0.0 ? a : 1.0;
    prepared.sizeB = b > 0.0 ? b : 1.0;
    prepared.records.resize(n);
    prepared.arrays.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        API_AddParType& r = prepared.records[i];
        // There is no error code to return here, so a failed cell allocation is thrown.
        if (!WriteRecord(r, part.params[i], int16_t(i + 1)))
            throw std::bad_alloc();
        if (r.typeMod != API_ParArray)
            continue;
        // The cells move into plain bytes at the same position as their record and the handle is
        // freed, so a prepared part owns no handles. The record keeps its array type, which tells
        // PreparedToHandle to make a handle for it.
        const char* cells = *r.value.array;
        prepared.arrays[i].assign(cells, cells + BMGetHandleSize(r.value.array));
        BMKillHandle(&r.value.array);
    }
}

// Gives the caller a list like the one ParamsToHandle makes, without converting names and texts
// again: the records are copied as one block, and then each array record gets a cell handle of its
// own. The caller owns the result.
GSErrCode PreparedToHandle(const PreparedPart& prepared, API_AddParType*** out)
{
    *out = nullptr;
    const size_t n = prepared.records.size();
    GSHandle h = BMAllocateHandle(GSSize(n * sizeof(API_AddParType)), 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    auto recs = reinterpret_cast<API_AddParType**>(h);
    if (n != 0)
        std::memcpy(*h, prepared.records.data(), n * sizeof(API_AddParType));
    // Every copy needs separate cell handles, because disposing of one list kills the handles its
    // records name.
    for (size_t i = 0; i < n; ++i) {
        API_AddParType& r = (*recs)[i];
        if (r.typeMod != API_ParArray)
            continue;
        const std::vector<char>& cells = prepared.arrays[i];
        r.value.array = BMAllocateHandle(GSSize(cells.size()), 0, 0);
        if (r.value.array == nullptr) {
            // Records after i still carry the value copied from the prepared part, which is no
            // handle of this list, so the cleanup stops before record i.
            KillArrays(*recs, i);
            BMKillHandle(&h);
            return APIERR_MEMFULL;
        }
        if (!cells.empty())
            std::memcpy(*r.value.array, cells.data(), cells.size());
    }
    *out = recs;
    return NoError;
}

// Frees a list made by ParamsToHandle or PreparedToHandle. The caller's pointer is set to null, so
// a second call does nothing.
void DisposeParamsHandle(API_AddParType*** params)
{
    if (params == nullptr || *params == nullptr)
        return;
    GSHandle h = reinterpret_cast<GSHandle>(*params);
    // The record count is not stored anywhere; it follows from the size of the handle.
    const size_t n = size_t(BMGetHandleSize(h)) / sizeof(API_AddParType);
    // The cell handles are reached through the records, so they have to go before the list itself.
    for (size_t i = 0; i < n; ++i)
        if ((**params)[i].typeMod == API_ParArray)
            BMKillHandle(&(**params)[i].value.array);
    BMKillHandle(&h);
    *params = nullptr;
}

namespace {

// A name that fills its whole field may lack a terminator; the bounded length keeps the reading
// inside the record.
std::string RecordName(const API_AddParType& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }

// The kind of a record the model can hold, or null with the reason.
const char* RecordKind(const API_AddParType& r, std::string& error)
{
    const char* kind = ParamTypeToKind(r.typeID);
    if (kind == nullptr) {
        error = "parameter " + RecordName(r) + " has the unknown type " + std::to_string(r.typeID);
        return nullptr;
    }
    // dim2 may be 0, the one-dimensional form, but an array needs at least one row. The dimensions
    // of a simple record are not looked at.
    if (r.typeMod == API_ParArray && (r.dim1 < 1 || r.dim2 < 0)) {
        error = "parameter " + RecordName(r) + " is an array of " + std::to_string(r.dim1) + " rows";
        return nullptr;
    }
    return kind;
}

// One record as the model holds it; APIERR_BADPARS (with the reason) for one it cannot hold.
GSErrCode ReadParamRecord(const API_AddParType& r, LibParam& p, std::string& error)
{
    // Type and dimensions are checked before anything is read, because the cell count below is
    // computed from them.
    const char* kind = RecordKind(r, error);
    if (kind == nullptr)
        return APIERR_BADPARS;
    p.name.assign(r.name, strnlen(r.name, sizeof r.name));
    p.kind = kind;
    // The kind "string" is the text type's (p.IsString()).
    const bool text = r.typeID == APIParT_CString;
    if (r.typeMod != API_ParArray) {
        if (text) {
            // The length is bounded by the field, so a text without a terminator is read up to
            // API_UAddParStrLen units and no further.
            const char16_t* s = r.value.uStr;
            size_t len = 0;
            while (len < size_t(API_UAddParStrLen) && s[len] != 0)
                ++len;
            p.strings.push_back(GS::UTF16ToUTF8(std::u16string(s, len)));
        } else {
            p.numbers.assign(1, r.value.real);
        }
        return NoError;
    }
    // Set before the cells are counted, since CellCount takes the dimensions from p.
    p.dim1 = r.dim1;
    p.dim2 = r.dim2;
    const size_t cells = CellCount(p);
    const size_t bytes = size_t(BMGetHandleSize(r.value.array));
    if (text) {
        const char16_t* s = r.value.array != nullptr ? reinterpret_cast<const char16_t*>(*r.value.array) : nullptr;
        const size_t units = bytes / sizeof(char16_t);
        size_t at = 0;
        // The room reserved is limited by what the handle can hold as well as by the stated
        // dimensions: 5 units reserve at most 6 strings, whatever cell count the record claims.
        p.strings.reserve(std::min(cells, units + 1));
        // Undoes the packing of WriteRecord. For A B 0 C 0, cell 0 covers units 0 to 1 and at
        // moves to 3; cell 1 covers unit 3 and at moves to 5. A third cell starts at the end of
        // the data and is empty.
        for (size_t c = 0; c < cells; ++c) {
            size_t end = at;
            while (end < units && s[end] != 0)
                ++end;
            p.strings.push_back(at < units ? GS::UTF16ToUTF8(std::u16string(s + at, end - at)) : std::string());
            at = end + 1;
        }
    } else {
        const double* d = r.value.array != nullptr ? reinterpret_cast<const double*>(*r.value.array) : nullptr;
        p.numbers.reserve(std::min(cells, bytes / sizeof(double)));
        // Only whole numbers of the handle count: 20 bytes hold two, the last 4 bytes are ignored,
        // and any further cell reads 0.
        for (size_t c = 0; c < cells; ++c)
            p.numbers.push_back(c < bytes / sizeof(double) ? d[c] : 0.0);
    }
    return NoError;
}

}  // namespace

// Replaces out with the records of the handle, in their order. On a refusal, out still holds the
// records read before the bad one, so callers must not use it after an error; the reason is in
// error.
GSErrCode ParamsFromHandle(API_AddParType** h, std::vector<LibParam>& out, std::string& error)
{
    out.clear();
    const size_t n = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(h))) / sizeof(API_AddParType);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Read where it is kept; a record that cannot be held leaves none behind.
        if (GSErrCode err = ReadParamRecord((*h)[i], out.emplace_back(), error)) {
            out.pop_back();
            return err;
        }
    }
    return NoError;
}

namespace {

// Compares byte for byte, so case matters here, unlike in PreparePart. A name that differs only in
// case counts as changed, and the entry is then replaced with its new spelling.
bool SameParamName(const std::string& name, const API_AddParType& r)
{
    const size_t len = strnlen(r.name, sizeof r.name);
    return name.size() == len && std::memcmp(name.data(), r.name, len) == 0;
}

}  // namespace

// Sorts out what would change without touching the list: a list of another length is read whole;
// otherwise each entry is written in place, rebuilt, or left alone. The handle is remembered, not
// copied, so it must stay alive and unchanged until Apply, and Apply must get the list that was
// compared here.
GSErrCode ParamListUpdate::Prepare(API_AddParType** h, const std::vector<LibParam>& now, std::string& error)
{
    // Everything from an earlier use is cleared, so one object can prepare several edits in turn.
    h_ = h;
    whole_ = false;
    wholeList_.clear();
    inPlace_.clear();
    rebuilt_.clear();
    const size_t n = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(h))) / sizeof(API_AddParType);
    // With different counts, entries cannot be paired by position, so the list is replaced as a
    // whole.
    if (n != now.size()) {
        whole_ = true;
        return ParamsFromHandle(h, wholeList_, error);
    }
    inPlace_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const API_AddParType& r = (*h)[i];
        const LibParam& p = now[i];
        const char* kind = RecordKind(r, error);
        if (kind == nullptr)
            return APIERR_BADPARS;
        const bool array = r.typeMod == API_ParArray;
        const bool text = r.typeID == APIParT_CString;  // the kind "string"
        const int32_t dim1 = array ? r.dim1 : 0, dim2 = array ? r.dim2 : 0;
        // A simple record counts as one cell. Requiring p.numbers to have exactly this many lets
        // Apply overwrite the numbers without resizing: a 2 by 3 array must already hold 6.
        const size_t cells = array ? size_t(dim1) * size_t(dim2 == 0 ? 1 : dim2) : 1;
        // Numbers of an entry of the same name, kind and shape are written where they are.
        if (!text && p.kind == kind && p.dim1 == dim1 && p.dim2 == dim2 && p.numbers.size() == cells &&
            p.strings.empty() && SameParamName(p.name, r)) {
            inPlace_.push_back(i);
            continue;
        }
        // Anything else is read whole, and kept only where it differs.
        LibParam read;
        if (GSErrCode err = ReadParamRecord(r, read, error))
            return err;
        // An entry read back unchanged is recorded nowhere, so Apply does no work for it.
        if (!(read == p))
            rebuilt_.emplace_back(i, std::move(read));
    }
    return NoError;
}

// Carries out what Prepare found. It only swaps, moves and overwrites numbers that already exist,
// with no allocation, which is what allows noexcept: once a change starts it runs to its end.
void ParamListUpdate::Apply(std::vector<LibParam>& list) noexcept
{
    if (whole_) {
        // The former list stays in wholeList_ until the next Prepare or the end of this object.
        list.swap(wholeList_);
        return;
    }
    // Positions in the handle and in the list are the same here, because Prepare uses this way
    // only for equal counts.
    for (size_t i : inPlace_) {
        const API_AddParType& r = (*h_)[i];
        std::vector<double>& numbers = list[i].numbers;
        if (r.typeMod != API_ParArray) {
            numbers[0] = r.value.real;
            continue;
        }
        // As ParamsFromHandle reads them: a cell beyond the handle reads 0.
        const size_t have = size_t(BMGetHandleSize(r.value.array)) / sizeof(double);
        const double* d = r.value.array != nullptr ? reinterpret_cast<const double*>(*r.value.array) : nullptr;
        for (size_t c = 0; c < numbers.size(); ++c)
            numbers[c] = c < have ? d[c] : 0.0;
    }
    for (auto& [i, p] : rebuilt_)
        list[i] = std::move(p);
    // The entries have been moved from, so nothing usable is left for a second Apply.
    rebuilt_.clear();
}

}  // namespace hostapp

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::Library;

namespace {

// Deleted elements are looked up too, so the caller can tell a GUID that is unknown (APIERR_BADID)
// from one whose element was deleted (APIERR_DELETED). err is set in every case.
ElementRec* LiveElement(const API_Guid& guid, GSErrCode& err)
{
    ElementRec* e = Application::Get().FindAnyElement(guid);
    err = e == nullptr ? APIERR_BADID : e->deleted ? APIERR_DELETED : NoError;
    return err == NoError ? e : nullptr;
}

bool HasParams(const ElementRec& e)
{
    const API_ElemTypeID t = e.rec.header.typeID;
    return t == API_ObjectID || t == API_WindowID || t == API_DoorID || t == API_LampID || t == API_ZoneID;
}

}  // namespace

// Adds the parts the mask names to a memo the caller has zeroed. An element kind without
// parameters is no error; memo.params just stays null. After a failure, parts may already be in
// the memo, and the caller releases them with DisposeParamMemoParts.
GSErrCode hostapp::FillParamMemoParts(const ElementRec& e, API_ElementMemo& memo, uint64_t mask)
{
    if ((mask & APIMemoMask_AddPars) != 0 && HasParams(e)) {
        GSErrCode err = ParamsToHandle(e.params, &memo.params);
        if (err != NoError)
            return err;
    }
    // The text is allocated for the memo and belongs to it until DisposeParamMemoParts deletes it.
    if ((mask & APIMemoMask_ElemInfoString) != 0)
        memo.elemInfoString = new GS::UniString(GS::UTF8ToUTF16(e.idText));
    return NoError;
}

// Both pointers must be null or owned by the memo, so a memo has to be zeroed before its first
// use. They are null afterwards, and calling this again does nothing.
void hostapp::DisposeParamMemoParts(API_ElementMemo& memo)
{
    DisposeParamsHandle(&memo.params);
    delete memo.elemInfoString;
    memo.elemInfoString = nullptr;
}

namespace {

// A refused memo part is named in the report window, so that whoever reads the run sees
// which part the host could not take.
GSErrCode RefusePart(const char* op, const ElementRec& e, GSErrCode err, const std::string& what)
{
    // The error code is passed straight back, so a caller can report and return in one statement.
    hostapp::HostUi::Get().Report(std::string(op) + ": element " + GS::GuidToString(e.rec.header.guid) + ": " + what);
    return err;
}

bool HasPolygon(API_ElemTypeID t)
{
    return t == API_SlabID || t == API_RoofID || t == API_PolyLineID || t == API_HatchID;
}

bool IsSectionElem(API_ElemTypeID t)
{
    return t == API_CutPlaneID || t == API_ElevationID || t == API_InteriorElevationID;
}

// The memo parts this host knows.
constexpr uint64_t kKnownParts = APIMemoMask_Polygon | APIMemoMask_AddPars | APIMemoMask_WallWindows |
                                 APIMemoMask_WallDoors | APIMemoMask_ElemInfoString | APIMemoMask_SectionMainCoords |
                                 APIMemoMask_Profile;

}  // namespace

// Reads and checks a memo's polygon into plain arrays. The results are built aside and moved out
// at the end, so a refusal leaves the caller's arrays as they were.
GSErrCode hostapp::MemoPolygon(const API_ElementMemo& memo, std::vector<API_Coord>& coords, std::vector<int32_t>& ends,
                               std::vector<API_PolyArc>& arcs)
{
    if (memo.coords == nullptr)
        return APIERR_BADPOLY;
    const size_t n = size_t(BMGetHandleSize(memo.coords)) / sizeof(API_Coord);
    // Coordinate 0 is a placeholder and vertices count from 1, so n coordinates hold n - 1
    // vertices and fewer than two hold none.
    if (n < 2)
        return APIERR_BADPOLY;
    const auto* c = reinterpret_cast<const API_Coord*>(*memo.coords);
    std::vector<API_Coord> newCoords(c, c + n);
    // Without contour ends the polygon is a single contour: 5 coordinates give the ends 0 and 4, a
    // contour of vertices 1 to 4.
    std::vector<int32_t> newEnds = {0, int32_t(n) - 1};
    if (memo.pends != nullptr) {
        const auto* p = reinterpret_cast<const int32_t*>(*memo.pends);
        newEnds.assign(p, p + size_t(BMGetHandleSize(memo.pends)) / sizeof(int32_t));
    }
    // Ends start at 0 and rise within the coordinates, so that a reader walking the
    // contours stays inside; arcs name coordinates that exist.
    if (newEnds.size() < 2 || newEnds[0] != 0)
        return APIERR_BADPOLY;
    // With 9 coordinates, the ends 0, 4, 8 pass. 0, 4, 4 is refused for an empty contour, and 0, 9
    // for reaching past the last vertex, 8.
    for (size_t i = 1; i < newEnds.size(); ++i)
        if (newEnds[i] <= newEnds[i - 1] || newEnds[i] > int32_t(n) - 1)
            return APIERR_BADPOLY;
    std::vector<API_PolyArc> newArcs;
    if (memo.parcs != nullptr) {
        const auto* a = reinterpret_cast<const API_PolyArc*>(*memo.parcs);
        newArcs.assign(a, a + size_t(BMGetHandleSize(memo.parcs)) / sizeof(API_PolyArc));
    }
    for (const API_PolyArc& a : newArcs)
        if (a.begIndex < 1 || a.begIndex > int32_t(n) - 1 || a.endIndex < 1 || a.endIndex > int32_t(n) - 1)
            return APIERR_BADPOLY;
    coords = std::move(newCoords);
    ends = std::move(newEnds);
    arcs = std::move(newArcs);
    return NoError;
}

// A part the memo does not carry stays as it is. Every part is checked and read before the
// element changes, and the element's parameters are updated where they are: most edits
// change a few values of a long list.
GSErrCode hostapp::MemoEdit::Prepare(const ElementRec& e, const API_ElementMemo& memo, uint64_t mask, const char* op)
{
    const API_ElemTypeID type = e.rec.header.typeID;
    // The whole memo as it was read gives back every part it carries; the parts that follow
    // from other elements (a wall's openings) stay as they are.
    const bool whole = mask == APIMemoMask_All;
    if (!whole && (mask & ~kKnownParts) != 0) {
        char bits[32];
        std::snprintf(bits, sizeof bits, "0x%llX", static_cast<unsigned long long>(mask & ~kKnownParts));
        return RefusePart(op, e, APIERR_NOTSUPPORTED, std::string("memo parts ") + bits + " are not supported");
    }
    // A part that is asked for but null in the memo counts as not carried and is skipped without
    // an error.
    takeParams_ = (mask & APIMemoMask_AddPars) != 0 && memo.params != nullptr;
    if (takeParams_) {
        if (!HasParams(e))
            return RefusePart(op, e, APIERR_BADPARS, "it has no memo part \"parameters\"");
        std::string why;
        // The parameters are only compared here; params_ keeps memo.params for reading in Apply,
        // so the memo must outlive this edit.
        GSErrCode err = params_.Prepare(memo.params, e.params, why);
        if (err != NoError)
            return RefusePart(op, e, err, "memo part \"parameters\": " + why);
    }
    // The text is converted now, so that Apply only has to move it.
    takeId_ = (mask & APIMemoMask_ElemInfoString) != 0 && memo.elemInfoString != nullptr;
    idText_ = takeId_ ? memo.elemInfoString->ToUTF8() : std::string();
    polygonTo_ = PolygonTo::None;
    points_.clear();
    holes_.clear();
    if ((mask & APIMemoMask_Polygon) != 0 && memo.coords != nullptr) {
        if (!HasPolygon(type))
            return RefusePart(op, e, APIERR_BADPARS, "it has no memo part \"polygon\"");
        if (GSErrCode err = MemoPolygon(memo, coords_, ends_, arcs_))
            return RefusePart(op, e, err, "memo part \"polygon\" is malformed");
        // Polylines and hatches keep the memo's arrays as they are, placeholder, closing repeats
        // and arcs included; the other kinds get plain contours without them.
        if (type == API_PolyLineID || type == API_HatchID) {
            polygonTo_ = PolygonTo::Memo;
        } else {
            // Slabs keep an outline of straight edges with holes, roofs an outline alone, in
            // their placement.
            if (type == API_RoofID && (ends_.size() != 2 || !arcs_.empty()))
                return RefusePart(op, e, APIERR_NOTSUPPORTED,
                                  "memo part \"polygon\" with holes or arcs is not supported for roofs");
            if (!arcs_.empty())
                return RefusePart(op, e, APIERR_NOTSUPPORTED,
                                  "memo part \"polygon\" with arcs is not supported for slabs");
            std::vector<std::vector<std::array<double, 2>>> contours;
            for (size_t c = 1; c < ends_.size(); ++c) {
                // Contour c runs from the vertex after the previous end to its own end. With ends
                // 0, 5, 9 the first covers vertices 1 to 5 and the second 6 to 9; where 5 repeats
                // 1 and 9 repeats 6, they keep 4 and 3 vertices.
                const size_t first = size_t(ends_[c - 1]) + 1;
                size_t last = size_t(ends_[c]);
                // Only an exactly equal point counts as the repeat. The test last > first keeps a
                // contour of one vertex from being compared with itself.
                if (last > first && coords_[last].x == coords_[first].x && coords_[last].y == coords_[first].y)
                    --last;  // the closing repeat of the contour's first vertex
                // Tested after the repeat is dropped: a contour from 1 to 3 has three vertices and
                // passes, while 1 to 2 is refused.
                if (last < first + 2)
                    return RefusePart(op, e, APIERR_BADPOLY,
                                      "memo part \"polygon\" has a contour of fewer than three vertices");
                contours.emplace_back();
                for (size_t i = first; i <= last; ++i)
                    contours.back().push_back({coords_[i].x, coords_[i].y});
            }
            // MemoPolygon guarantees at least two ends, so there is a first contour. For a roof it
            // is the only one, which leaves holes_ empty.
            points_ = std::move(contours.front());
            holes_.assign(std::make_move_iterator(contours.begin() + 1), std::make_move_iterator(contours.end()));
            polygonTo_ = PolygonTo::Outline;
        }
    }
    takeMainLine_ = false;
    if ((mask & APIMemoMask_SectionMainCoords) != 0 && memo.coords != nullptr) {
        if (!IsSectionElem(type))
            return RefusePart(op, e, APIERR_BADPARS, "it has no memo part \"section main line\"");
        const size_t n = size_t(BMGetHandleSize(memo.coords)) / sizeof(API_Coord);
        // These coordinates have no placeholder at index 0: the two entries are the two ends of
        // the line.
        if (n != 2)
            return RefusePart(op, e, APIERR_BADPOLY, "memo part \"section main line\" needs two points");
        const auto* c = reinterpret_cast<const API_Coord*>(*memo.coords);
        mainLine_ = {{c[0].x, c[0].y}, {c[1].x, c[1].y}};
        takeMainLine_ = true;
    }
    // A beam's profile drawing is its profile attribute's: passed back unchanged it is taken,
    // another drawing is refused (the attribute is what changes it).
    if ((mask & APIMemoMask_Profile) != 0 && memo.profileDrawing != nullptr) {
        const std::string* own = type == API_BeamID ? BeamProfileDrawing(e.rec.beam) : nullptr;
        if (own == nullptr)
            return RefusePart(op, e, APIERR_BADPARS, "it has no memo part \"profile\"");
        // The drawing is compared as raw bytes over the whole length of the handle, so any
        // difference at all counts as another drawing.
        const std::string given(*memo.profileDrawing, size_t(BMGetHandleSize(memo.profileDrawing)));
        if (given != *own)
            return RefusePart(op, e, APIERR_BADPARS,
                              "memo part \"profile\" comes from the profile attribute and cannot be changed here");
    }
    // A wall's windows and doors follow from the openings' owners; a memo cannot set them.
    if (!whole && (mask & APIMemoMask_WallWindows) != 0 && memo.wallWindows != nullptr)
        return RefusePart(op, e, APIERR_BADPARS, "memo part \"wall windows\" cannot be changed");
    if (!whole && (mask & APIMemoMask_WallDoors) != 0 && memo.wallDoors != nullptr)
        return RefusePart(op, e, APIERR_BADPARS, "memo part \"wall doors\" cannot be changed");
    return NoError;
}

// Gives the element what the last successful Prepare kept. Nothing in here can be refused, so the
// element never ends up with half of a memo. The values are moved out, so each Prepare serves one
// Apply.
void hostapp::MemoEdit::Apply(ElementRec& e)
{
    if (takeParams_) {
        params_.Apply(e.params);
        // The record's size ratios are computed from the parameters A and B and would be stale
        // without this.
        SyncRecordFromGeometry(e);
    }
    if (takeId_)
        e.idText = std::move(idText_);
    if (polygonTo_ == PolygonTo::Memo) {
        e.polyCoords = std::move(coords_);
        e.polyEnds = std::move(ends_);
        e.polyArcs = std::move(arcs_);
    } else if (polygonTo_ == PolygonTo::Outline) {
        // Outline and holes are replaced together, so holes of the former outline do not survive,
        // and the record is then derived again from the new geometry.
        e.geometry.points = std::move(points_);
        e.slabHoles = std::move(holes_);
        RecordFromGeometry(e);
    }
    if (takeMainLine_)
        e.geometry.points = std::move(mainLine_);
}

// Gives an element the memo's parts that the mask names and the memo carries.
GSErrCode hostapp::ApplyMemo(ElementRec& e, const API_ElementMemo& memo, uint64_t mask, const char* op)
{
    // Checking and changing in one step, for callers that have nothing else to check between the
    // two.
    MemoEdit edit;
    if (GSErrCode err = edit.Prepare(e, memo, mask, op))
        return err;
    edit.Apply(e);
    return NoError;
}

GSErrCode Host_ACAPI_Element_ChangeParameters(API_Elem_Head** elemHeads, int32_t nItem, const API_Element* defPars,
                                              const API_ElementMemo* defMemo, const API_Element* mask)
{
    (void)defPars;
    (void)mask;
    // The handle must hold at least nItem heads, since the loop below indexes it by nItem and not
    // by its size.
    if (elemHeads == nullptr || nItem < 1 || defMemo == nullptr || defMemo->params == nullptr ||
        BMGetHandleSize(reinterpret_cast<GSHandle>(elemHeads)) < GSSize(nItem * sizeof(API_Elem_Head)))
        return APIERR_BADPARS;
    if (GSErrCode err = hostapp::CheckEditStep())
        return err;
    // Every element is checked before the first changes, so a failure changes nothing.
    std::vector<ElementRec*> elems;
    for (int32_t i = 0; i < nItem; ++i) {
        GSErrCode err;
        // Only the GUID of each given head is used; kind and layer are taken from the element the
        // application holds.
        ElementRec* e = LiveElement((*elemHeads)[i].guid, err);
        if (e == nullptr)
            return err;
        if (!HasParams(*e))
            return APIERR_BADPARS;
        if ((err = hostapp::CheckEditLayer(e->rec.header.layer)) != NoError)
            return err;
        elems.push_back(e);
    }
    std::vector<hostapp::LibParam> params;
    std::string why;
    // The list is read once, after the elements are checked and before any of them changes.
    GSErrCode err = hostapp::ParamsFromHandle(defMemo->params, params, why);
    if (err != NoError)
        return err;
    for (ElementRec* e : elems) {
        // Each element gets its own copy of the whole given list, which replaces its parameters:
        // an entry missing from the list is gone from the element.
        e->params = params;
        hostapp::SyncRecordFromGeometry(*e);  // A and B of the record follow the parameters
        Application::Get().TouchElement(*e);
    }
    return NoError;
}

GSErrCode Host_ACAPI_LibPart_GetParams(int32_t libInd, double* a, double* b, int32_t* addParNum,
                                       API_AddParType*** addPars)
{
    if (addPars == nullptr)
        return APIERR_BADPARS;
    *addPars = nullptr;
    // The index is checked before any output except addPars is written, and before the prepared
    // form is dereferenced below.
    const hostapp::LibraryPart* part = Library::Get().ByIndex(libInd);
    if (part == nullptr)
        return APIERR_BADINDEX;
    double va = 1.0, vb = 1.0;
    for (const auto& p : part->params) {
        if (p.dim1 == 0 && !p.IsString() && !p.numbers.empty()) {
            if (p.name == "A")
                va = p.numbers[0];
            else if (p.name == "B")
                vb = p.numbers[0];
        }
    }
    // The sizes and the count are optional outputs; only addPars is required. The caller owns the
    // list that comes back in it.
    if (a != nullptr)
        *a = va;
    if (b != nullptr)
        *b = vb;
    if (addParNum != nullptr)
        *addParNum = int32_t(part->params.size());
    // The part's defaults are the same records every time: one copy of their prepared form.
    return hostapp::PreparedToHandle(*Library::Get().Prepared(libInd), addPars);
}

// Finds a library part by its ID text when one is given, otherwise by its name, and then has
// Host_ACAPI_LibPart_Get answer for the index found. A typeID other than 0 narrows either search.
GSErrCode Host_ACAPI_LibPart_Search(API_LibPart* libPart)
{
    if (libPart == nullptr)
        return APIERR_BADPARS;
    const Library& lib = Library::Get();
    int32_t found = 0;
    if (libPart->ownUnID[0] != '\0') {
        // "{MAIN}-{REVISION}": the main GUID decides; a null revision matches any revision.
        const std::string unID(libPart->ownUnID, strnlen(libPart->ownUnID, sizeof libPart->ownUnID));
        API_Guid main, revision = APINULLGuid;
        const size_t cut = unID.find('}');
        if (cut == std::string::npos || !GS::StringToGuid(unID.substr(1, cut - 1), main))
            return APIERR_BADNAME;
        // The second pair of braces is looked for after the first has closed. Without one, the
        // revision stays null.
        const size_t open = unID.find('{', cut);
        if (open != std::string::npos)
            GS::StringToGuid(unID.substr(open + 1, unID.find('}', open) - open - 1), revision);
        // The loop ends with the first match, so of several fitting parts the one with the lowest
        // index is taken. Indices start at 1, which leaves 0 to mean not found.
        for (int32_t i = 1; i <= lib.Count() && found == 0; ++i) {
            const hostapp::LibraryPart* p = lib.ByIndex(i);
            if (p->mainGuid == main && (revision == APINULLGuid || p->revisionGuid == revision) &&
                (libPart->typeID == 0 || libPart->typeID == hostapp::LibPartType(*p)))
                found = i;
        }
    } else {
        // The name is read up to its zero unit or 128 units and then compared exactly, case
        // included.
        size_t len = 0;
        while (len < 128 && libPart->docu_UName[len] != 0)
            ++len;
        const std::u16string name(libPart->docu_UName, len);
        for (int32_t i = 1; i <= lib.Count() && found == 0; ++i)
            if (GS::UTF8ToUTF16(lib.ByIndex(i)->name) == name &&
                (libPart->typeID == 0 || libPart->typeID == hostapp::LibPartType(*lib.ByIndex(i))))
                found = i;
    }
    if (found == 0)
        return APIERR_BADNAME;
    libPart->index = found;
    return Host_ACAPI_LibPart_Get(libPart);
}
