/*
 * Opens the parameter list of an element, a memo or a library part, lets callers read and write
 * its records by name, and writes the list back to the element on closing. The element and library
 * part openers fetch a memo, the memo openers take or copy one, and TakeList then installs it and
 * sorts its records for Find. Array accessors are bound to a record of the open list and report
 * their writes to the handler, so that a registered keeper hears of a record before it changes.
 * Opening something else closes the list held before. Record pointers and bound accessors
 * therefore hold only until the next open or freeing close.
 */
#include "shell/host/ParamHandler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "ApiGroups.h"
#include "ApiLibPart.h"
#include "GSRoot.h"
#include "UniString.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/host/ElemList.h"

namespace {

// The tolerances differ by use: 1e-5 decides whether SetNumIfChanged writes, 1e-4 whether
// SetCellIfChanged does and whether two plain numbers compare equal, 5e-4 whether two array cells
// do. So 2.0 and 2.0003 differ as plain numbers but are the same as array cells.
constexpr double kNumEps = 1e-5;
constexpr double kCellEps = 1e-4;
constexpr double kArrayCmpEps = 5e-4;
// OpenElem loads these memo parts and WriteBack hands the same ones back, so the two must go on
// using one mask.
constexpr uint64_t kMemoParamsAndInfo = APIMemoMask_AddPars | APIMemoMask_ElemInfoString;

// Stands for a null text and for a cell that cannot be read, so callers of the text GetCell get a
// pointer they can read.
const char16_t kEmptyText[1] = {0};

// Names of at most API_NameLen bytes, not always terminated.
size_t NameLen(const char* name) { return strnlen(name, API_NameLen); }

// Only A-Z fold; then unsigned byte order. A length may be a bound: the first zero byte
// ends a name too, so record names are compared without measuring them first.
int FoldCompare(const char* a, size_t la, const char* b, size_t lb)
{
    // The loop needs no end condition: past both lengths both bytes read as 0, which returns. "ab"
    // against "abc" meets 0 and 'c' at i = 2 and gives -1.
    for (size_t i = 0;; ++i) {
        // Through unsigned char, bytes above 127 sort after the ASCII ones even where plain char
        // is signed.
        int ca = i < la ? static_cast<unsigned char>(a[i]) : 0;
        int cb = i < lb ? static_cast<unsigned char>(b[i]) : 0;
        // Most bytes of the names met in a search are equal as they stand.
        if (ca == cb) {
            if (ca == 0)
                return 0;
            continue;
        }
        // Folding waits until the bytes differ. 'B' (66) against 'a' (97) becomes 98 against 97,
        // so "B" sorts after "a", which the raw bytes would give the other way round.
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

// The same bytes: a record name equal to the name asked for as it stands (the common case
// of a remembered look-up), which FoldCompare would find equal too.
bool ParamNameSameBytes(const char* recName, const char* name, size_t len)
{
    // The length test comes first because it keeps memcmp inside the record's name field. The zero
    // byte after the match stops "AB" from matching a record named "ABC"; a name that fills the
    // whole field has no such byte to test.
    return len <= size_t(API_NameLen) && std::memcmp(recName, name, len) == 0 &&
           (len == size_t(API_NameLen) || recName[len] == '\0');
}

// Where the records asked for lately were in their lists, by the address of the name asked
// for: callers ask by the same literal names again and again, and the lists opened are
// mostly one library part's, so a name is found at the same position in the next list too.
// A position is only a guess: it counts when the record there has the name asked for.
struct ParamHandlerHint {
    // The key is the address, not the text. The same name at another address merely misses, and a
    // buffer reused for another name is caught when Find compares the record's name.
    const char* name = nullptr;
    // Position in the record list itself, not in the sorted index.
    int32_t index = 0;
};
// Two names to a slot: with one, two names of a command's few dozen that met in a slot
// (which the build's layout of the literals decides) would drive each other out at every
// turn.
constexpr size_t kParamHandlerHintSlots = 128;
// Shared by all handlers, which is what lets a position found in one list be tried in the next.
ParamHandlerHint g_paramHandlerHints[kParamHandlerHintSlots][2];

// Literals lie next to each other, a few bytes apart: the address is mixed before its top
// bits pick the slot.
ParamHandlerHint* ParamHandlerHintSlot(const char* name)
{
    // The shift by 57 in the next statement leaves 64 - 57 = 7 bits, a slot from 0 to 127.
    // Changing the number of slots means changing the shift too.
    static_assert(kParamHandlerHintSlots == 128, "seven bits of the mixed address");
    return g_paramHandlerHints[size_t((uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> 57)];
}

// Where the name was found last, or -1.
int32_t ParamHandlerHintOf(const char* name)
{
    const ParamHandlerHint* slot = ParamHandlerHintSlot(name);
    if (slot[0].name == name)
        return slot[0].index;
    return slot[1].name == name ? slot[1].index : -1;
}

// The name found at the index: it goes first in its slot, the other name it met there kept
// second.
void ParamHandlerRemember(const char* name, int32_t index)
{
    // With A first and B second, remembering B swaps them, while remembering C gives C and A and
    // drops B. A name already first just gets its index renewed.
    ParamHandlerHint* slot = ParamHandlerHintSlot(name);
    if (slot[0].name != name)
        slot[1] = slot[0];
    slot[0] = ParamHandlerHint{name, index};
}

bool IsTextType(int32_t t) { return t == APIParT_CString; }
// Numeric is whatever is not listed here, so a type added to the API counts as a number until it
// is excluded.
bool IsNumericType(int32_t t)
{
    return t != APIParT_Undef && t != APIParT_CString && t != APIParT_Separator && t != APIParT_Title;
}
// Decides which part of the value is in use: array records hold a handle to cells, the others a
// number or a text inside the record itself.
bool IsArray(const API_AddParType& r) { return r.typeMod == API_ParArray; }

// A result equal to max means that no 0 unit was met within the bound; HoldsAllCells and CellSpan
// rely on that to tell an unended text.
size_t U16Len(const char16_t* s, size_t max)
{
    size_t n = 0;
    while (n < max && s[n] != 0)
        ++n;
    return n;
}

int ParamSignOf(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// On success the handle belongs to the caller, who must kill it; on failure the output is left as
// it was.
GSErrCode NewHeadHandle(const API_Elem_Head& head, API_Elem_Head*** out)
{
    GSHandle h = BMAllocateHandle(sizeof(API_Elem_Head), 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    std::memcpy(*h, &head, sizeof head);
    *out = reinterpret_cast<API_Elem_Head**>(h);
    return NoError;
}

// Switches group suspension on for its scope when the element is grouped and it is off.
class GroupSuspension {
public:
    explicit GroupSuspension(const API_Elem_Head& head)
    {
        // An element outside any group needs no suspension, so the environment is not even asked.
        if (head.groupGuid == APINULLGuid)
            return;
        bool on = false;
        // If suspension is already on, or its state cannot be read, it is left alone. The
        // destructor then does not switch off what somebody else switched on.
        if (ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &on, nullptr, nullptr) != NoError || on)
            return;
        int32_t one = 1;
        switchedOn_ = ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &one) == NoError;
    }
    // Runs after the return expression of the enclosing function, so a change call made in a
    // return statement is still covered.
    ~GroupSuspension()
    {
        if (switchedOn_) {
            int32_t zero = 0;
            ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &zero);
        }
    }
    // A copy would switch suspension off a second time, possibly in the middle of another scope
    // that needs it.
    GroupSuspension(const GroupSuspension&) = delete;
    GroupSuspension& operator=(const GroupSuspension&) = delete;

private:
    bool switchedOn_ = false;
};

}  // namespace

// --- lists and memos

GSErrCode CopyParamList(API_AddParType** src, API_AddParType*** dest)
{
    *dest = nullptr;
    if (src == nullptr)
        return APIERR_BADPARS;
    // The handle's size is the one source for the number of records; the list carries no count of
    // its own.
    const GSSize size = BMGetHandleSize(reinterpret_cast<GSHandle>(src));
    GSHandle h = BMAllocateHandle(size, 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    if (size > 0)
        std::memcpy(*h, *src, size_t(size));
    // After the plain copy the new records still hold the source's cell handles. The loop replaces
    // them one by one, so until it ends the copy must not be disposed as it stands.
    auto* recs = reinterpret_cast<API_AddParType*>(*h);
    const size_t n = size_t(size) / sizeof(API_AddParType);
    for (size_t i = 0; i < n; ++i) {
        recs[i].hostPtr = nullptr;
        if (!IsArray(recs[i]) || recs[i].value.array == nullptr)
            continue;
        GSHandle from = recs[i].value.array;
        GSHandle cells = BMAllocateHandle(BMGetHandleSize(from), 0, 0);
        if (cells == nullptr) {
            // From record i on, the copy still points at the source's cells. Clearing those
            // handles lets the disposal below free just what was made here: a failure at record 5
            // of 8 clears 5 to 7 and frees the cells copied for 0 to 4.
            for (size_t k = i; k < n; ++k)
                if (IsArray(recs[k]))
                    recs[k].value.array = nullptr;
            API_ElementMemo m{};
            m.params = reinterpret_cast<API_AddParType**>(h);
            ACAPI_DisposeElemMemoHdls(&m);
            return APIERR_MEMFULL;
        }
        std::memcpy(*cells, *from, size_t(BMGetHandleSize(from)));
        recs[i].value.array = cells;
    }
    *dest = reinterpret_cast<API_AddParType**>(h);
    return NoError;
}

// A part that src lacks leaves the one in dest as it is, so this merges two parts and does not
// make dest equal to src.
GSErrCode CopyMemoParamsAndInfo(API_ElementMemo* dest, const API_ElementMemo* src)
{
    if (src->params != nullptr) {
        API_AddParType** copy = nullptr;
        GSErrCode err = CopyParamList(src->params, &copy);
        if (err != NoError)
            return err;
        // The old list is put alone into an empty memo so that disposing it does not touch the
        // other handles of dest. The copy already exists by then, so a failed copy leaves dest
        // with its old list.
        API_ElementMemo old{};
        old.params = dest->params;
        ACAPI_DisposeElemMemoHdls(&old);
        dest->params = copy;
    }
    if (src->elemInfoString != nullptr) {
        delete dest->elemInfoString;
        dest->elemInfoString = new GS::UniString(*src->elemInfoString);
    }
    return NoError;
}

// Makes the string when the memo has none; it then belongs to the memo. A null text is stored as
// an empty one.
void SetMemoInfoString(API_ElementMemo* memo, const char* text)
{
    if (memo->elemInfoString == nullptr)
        memo->elemInfoString = new GS::UniString();
    *memo->elemInfoString = GS::UniString::FromCP1252(text != nullptr ? text : "");
}

// Returns a pointer into the list, good only while the handle is neither resized nor freed. The
// first match wins. No handler hears of a write made through it, and a miss records no error.
API_AddParType* FindParamInList(const char* name, API_AddParType** params)
{
    if (params == nullptr || name == nullptr)
        return nullptr;
    const size_t n = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(params))) / sizeof(API_AddParType);
    const size_t len = std::strlen(name);
    for (size_t i = 0; i < n; ++i) {
        API_AddParType& r = (*params)[i];
        if (FoldCompare(r.name, API_NameLen, name, len) == 0)
            return &r;
    }
    return nullptr;
}

// Changes a single element through the call that takes a handle of heads. The handle is made for
// the call and killed whatever the outcome.
GSErrCode ChangeElemParams(const API_Element& elem, const API_Element* mask, const API_ElementMemo* memo)
{
    API_Elem_Head** heads = nullptr;
    if (NewHeadHandle(elem.header, &heads) != NoError)
        return APIERR_MEMFULL;
    GSErrCode err = ACAPI_Element_ChangeParameters(heads, 1, &elem, memo, mask);
    GSHandle h = reinterpret_cast<GSHandle>(heads);
    BMKillHandle(&h);
    return err;
}

namespace vx {

// --- the array accessor

void CParamNumArray::Bind(API_AddParType* rec, CParamHandler* owner)
{
    // The accessor keeps the record's address, not a copy, so it must not be used after the
    // owner's list is gone. Offsets of text cells are worked out at once by Reindex.
    rec_ = rec;
    owner_ = owner;
    Reindex();
}

// Afterwards IsNumeric and IsText are false and the owner is null, so reads give 0.0 or an empty
// text and cell writes return false.
void CParamNumArray::Unbind()
{
    rec_ = nullptr;
    owner_ = nullptr;
    offsets_.clear();
    offsets_.shrink_to_fit();
}

// A dim2 of 0 counts as one column, so a one-dimensional array is handled as a table with a single
// column.
int32_t CParamNumArray::ColCount() const { return rec_ == nullptr ? 0 : std::max<int32_t>(rec_->dim2, 1); }

// These two also serve as the test for being bound: methods that start with them may use rec_
// freely afterwards.
bool CParamNumArray::IsNumeric() const { return rec_ != nullptr && IsNumericType(rec_->typeID) && IsArray(*rec_); }
bool CParamNumArray::IsText() const { return rec_ != nullptr && IsTextType(rec_->typeID) && IsArray(*rec_); }

// Sets the row count either way, since SetRowCount shrinks through it too. Cells lie row after row
// and the column count stays, so kept cells need no moving: from 2 to 4 rows of 3 columns, cells 0
// to 5 stay and 6 to 11 become 0.0.
bool CParamNumArray::GrowNumRows(int32_t rows)
{
    // The keeper must hear of it here, while the old handle and row count are still in the record.
    if (owner_ != nullptr)
        owner_->BeforeValueWrite(rec_);
    const size_t cols = size_t(ColCount());
    const size_t oldCells = size_t(std::max(rec_->dim1, 0)) * cols;
    const size_t newCells = size_t(rows) * cols;
    // The cells held before: a handle may hold fewer than its counts give.
    const size_t kept = std::min(oldCells, size_t(BMGetHandleSize(rec_->value.array)) / sizeof(double));
    GSHandle h = rec_->value.array == nullptr ? BMAllocateHandle(GSSize(newCells * sizeof(double)), 0, 0)
                                              : BMReallocHandle(rec_->value.array, GSSize(newCells * sizeof(double)), 0, 0);
    if (h == nullptr)
        return false;
    // Taken after the reallocation, because the block may have moved.
    double* cells = reinterpret_cast<double*>(*h);
    for (size_t i = std::min(kept, newCells); i < newCells; ++i)
        cells[i] = 0.0;
    rec_->value.array = h;
    rec_->dim1 = rows;
    return true;
}

// Rows and columns count from 0 here, unlike in the handler's GetNum and SetNum, where they count
// from 1. With grow on, reading below the last row adds the missing rows, so even a read can
// change the record.
double CParamNumArray::GetCell(int32_t row, int32_t col)
{
    if (!IsNumeric() || col < 0 || col >= ColCount() || row < 0)
        return 0.0;
    if (row >= rec_->dim1 && (!grow || !GrowNumRows(row + 1)))
        return 0.0;
    const size_t at = size_t(row) * size_t(ColCount()) + size_t(col);
    // The counts in the record may promise more cells than the handle holds, so the byte size has
    // the last word.
    if (rec_->value.array == nullptr || (at + 1) * sizeof(double) > size_t(BMGetHandleSize(rec_->value.array)))
        return 0.0;
    return reinterpret_cast<const double*>(*rec_->value.array)[at];
}

bool CParamNumArray::SetCell(int32_t row, int32_t col, double value)
{
    if (owner_ == nullptr || !owner_->IsEditMode()) {
        if (owner_ != nullptr)
            owner_->SetError(kParamErrEditRefused, "NeedEdit");
        return false;
    }
    if (!IsNumeric() || col < 0 || col >= ColCount() || row < 0)
        return false;
    // Writing below the last row adds rows whether or not grow is set; for numbers that flag
    // governs reading alone.
    if (row >= rec_->dim1 && !GrowNumRows(row + 1))
        return false;
    // Computed after the growth. Row 2, column 1 of a 3-column array is cell 7, which needs a
    // handle of at least 64 bytes.
    const size_t at = size_t(row) * size_t(ColCount()) + size_t(col);
    if (rec_->value.array == nullptr || (at + 1) * sizeof(double) > size_t(BMGetHandleSize(rec_->value.array)))
        return false;
    owner_->BeforeValueWrite(rec_);
    reinterpret_cast<double*>(*rec_->value.array)[at] = value;
    owner_->SetChanged();
    return true;
}

// True means that a cell was written; false covers both "already there" and a failure. A missing
// cell reads as 0.0, so a value near zero is not written to it.
bool CParamNumArray::SetCellIfChanged(int32_t row, int32_t col, double value)
{
    if (std::fabs(GetCell(row, col) - value) < kCellEps)
        return false;
    if (owner_ == nullptr || !owner_->NeedEdit())
        return false;  // the refusal stays recorded in the owner
    return SetCell(row, col, value);
}

void CParamNumArray::ZeroAll()
{
    if (!IsNumeric() || rec_->value.array == nullptr)
        return;
    if (owner_ != nullptr)
        owner_->BeforeValueWrite(rec_);
    // Counts the cells by the handle and not by the dimensions, so cells beyond the counted rows
    // are cleared too. The row count stays.
    const size_t n = size_t(BMGetHandleSize(rec_->value.array)) / sizeof(double);
    std::fill_n(reinterpret_cast<double*>(*rec_->value.array), n, 0.0);
    if (owner_ != nullptr)
        owner_->SetChanged();
}

bool CParamNumArray::SetRowCount(int32_t rows)
{
    if (rec_ == nullptr || rows < 0 || !IsArray(*rec_) ||
        !(IsNumericType(rec_->typeID) || IsTextType(rec_->typeID)))
        return false;
    // An unchanged count is not enough to stop here: if the handle holds fewer cells than the
    // counts give, the work below makes the table complete.
    if (rows == rec_->dim1 && HoldsAllCells())
        return true;
    if (owner_ != nullptr) {
        owner_->BeforeValueWrite(rec_);
        owner_->SetChanged();
    }
    if (IsNumeric())
        return GrowNumRows(rows);
    // Text cells are stored as texts one after another, each ended by a 0 unit, so the units to
    // keep are found by walking over them. "ab" and "c" in one column take 5 units; cutting to one
    // row keeps 3, growing to three rows keeps 5 and adds one 0 unit.
    const size_t cols = size_t(ColCount());
    const size_t wantCells = size_t(rows) * cols;
    const size_t keepCells = std::min(wantCells, size_t(std::max(rec_->dim1, 0)) * cols);
    size_t keepUnits = 0, keptCells = 0;
    const char16_t* old = rec_->value.array != nullptr ? reinterpret_cast<const char16_t*>(*rec_->value.array) : nullptr;
    const size_t oldUnits = size_t(BMGetHandleSize(rec_->value.array)) / sizeof(char16_t);
    for (; keptCells < keepCells && keepUnits < oldUnits; ++keptCells)
        keepUnits += U16Len(old + keepUnits, oldUnits - keepUnits) + 1;
    // The last text kept may run to the end of the cells without its 0 unit; the table
    // is made up to every cell it counts with empty texts.
    const size_t unended = keepUnits > oldUnits ? 1 : 0;
    keepUnits = std::min(keepUnits, oldUnits);
    // One 0 unit for each empty text added, and one more to end a last text that lacked it. A lone
    // "ab" of 2 units, asked for one row, gives keepUnits 2 and added 1 - 1 + 1 = 1, so 3 units in
    // all.
    const size_t added = wantCells - keptCells + unended;
    GSHandle h = BMAllocateHandle(GSSize((keepUnits + added) * sizeof(char16_t)), 0, 0);
    if (h == nullptr)
        return false;
    if (keepUnits > 0)
        std::memcpy(*h, old, keepUnits * sizeof(char16_t));
    std::fill_n(reinterpret_cast<char16_t*>(*h) + keepUnits, added, char16_t(0));
    // The old cells go only after the new ones are filled, so a failed allocation leaves the
    // record's cells and row count as they were.
    BMKillHandle(&rec_->value.array);
    rec_->value.array = h;
    rec_->dim1 = rows;
    Reindex();
    return true;
}

bool CParamNumArray::HoldsAllCells() const
{
    // An array with no rows is complete even without a handle, so this is settled before the
    // handle is looked at.
    const size_t cells = size_t(std::max(rec_->dim1, 0)) * size_t(ColCount());
    if (cells == 0)
        return true;
    if (rec_->value.array == nullptr)
        return false;
    const size_t bytes = size_t(BMGetHandleSize(rec_->value.array));
    if (IsNumeric())
        return bytes >= cells * sizeof(double);
    // Text cells: the last one starts and ends within the cells.
    const size_t units = bytes / sizeof(char16_t);
    // If the offsets do not match the counts, units is taken as the start, which makes the last
    // test fail and so reports the table as incomplete.
    const size_t last = offsets_.size() == cells ? size_t(offsets_.back()) : units;
    const char16_t* s = reinterpret_cast<const char16_t*>(*rec_->value.array);
    return last < units && U16Len(s + last, units - last) < units - last;
}

// Offsets count char16_t units, not bytes. They have to be rebuilt after any change of the handle,
// the row count or a text's length, as the writing methods here do.
void CParamNumArray::Reindex()
{
    offsets_.clear();
    if (!IsText())
        return;
    const size_t cells = size_t(std::max(rec_->dim1, 0)) * size_t(ColCount());
    const size_t units = size_t(BMGetHandleSize(rec_->value.array)) / sizeof(char16_t);
    const char16_t* s = rec_->value.array != nullptr ? reinterpret_cast<const char16_t*>(*rec_->value.array) : nullptr;
    offsets_.reserve(cells);
    size_t at = 0;
    for (size_t c = 0; c < cells; ++c) {
        offsets_.push_back(int64_t(at));
        // Cells past the end of the data get an offset at or above units, which CellSpan refuses.
        // With "ab" and "c" in 5 units but three cells counted, the offsets are 0, 3 and 5.
        at = at < units ? at + U16Len(s + at, units - at) + 1 : units + 1;
    }
}

// Start and length are in units and mean something only when the result is true.
bool CParamNumArray::CellSpan(int32_t row, int32_t col, size_t& start, size_t& length) const
{
    if (!IsText() || row < 0 || col < 0 || row >= rec_->dim1 || col >= ColCount())
        return false;
    const size_t cell = size_t(row) * size_t(ColCount()) + size_t(col);
    // The offsets may be older than the counts, for instance when a second accessor on the same
    // record has added rows.
    if (cell >= offsets_.size())
        return false;
    const size_t units = size_t(BMGetHandleSize(rec_->value.array)) / sizeof(char16_t);
    start = size_t(offsets_[cell]);
    if (start >= units)
        return false;
    length = U16Len(reinterpret_cast<const char16_t*>(*rec_->value.array) + start, units - start);
    // A text that runs to the end of the cells without its 0 unit is no cell.
    return length < units - start;
}

// Points into the record's own cells. The pointer goes bad when a write replaces the handle, which
// a text of another length does, so keep a copy if it must last.
const char16_t* CParamStrArray::GetCell(int32_t row, int32_t col) const
{
    size_t start, length;
    if (!CellSpan(row, col, start, length))
        return kEmptyText;
    return reinterpret_cast<const char16_t*>(*rec_->value.array) + start;
}

bool CParamStrArray::SetCellW(int32_t row, int32_t col, const char16_t* text)
{
    if (owner_ == nullptr || !owner_->IsEditMode()) {
        if (owner_ != nullptr)
            owner_->SetError(kParamErrEditRefused, "NeedEdit");
        return false;
    }
    if (!IsText() || row < 0 || col < 0 || col >= ColCount())
        return false;
    if (text == nullptr)
        text = kEmptyText;
    owner_->BeforeValueWrite(rec_);
    // Unlike the numeric SetCell, a text is written below the last row only with grow on.
    if (row >= rec_->dim1) {
        if (!grow)
            return false;
        const size_t units = size_t(BMGetHandleSize(rec_->value.array)) / sizeof(char16_t);
        // One 0 unit makes one empty text, so that is all a new cell needs. With 2 columns and 1
        // row, writing to row 3 adds 2 * (3 - 1 + 1) = 6 units for rows 1 to 3.
        const size_t added = size_t(ColCount()) * size_t(row - rec_->dim1 + 1);
        GSHandle h = rec_->value.array == nullptr
                         ? BMAllocateHandle(GSSize(added * sizeof(char16_t)), 0, 0)
                         : BMReallocHandle(rec_->value.array, GSSize((units + added) * sizeof(char16_t)), 0, 0);
        if (h == nullptr)
            return false;
        std::fill_n(reinterpret_cast<char16_t*>(*h) + units, added, char16_t(0));
        rec_->value.array = h;
        rec_->dim1 = row + 1;
        Reindex();
    }
    size_t start, oldLen;
    if (!CellSpan(row, col, start, oldLen))
        return false;
    const size_t newLen = std::char_traits<char16_t>::length(text);
    char16_t* cells = reinterpret_cast<char16_t*>(*rec_->value.array);
    // A text of the same length is overwritten in place: its 0 unit and the offsets of all cells
    // stay right.
    if (newLen == oldLen) {
        std::memcpy(cells + start, text, newLen * sizeof(char16_t));
    } else {
        // Another length moves everything behind the cell, so the table is put together anew: the
        // part before, the text, its 0 unit, the part after. With "ab", "cd", "e" in 8 units,
        // changing "cd" to "xyz" gives start 3, afterStart 6, afterLen 2 and a total of 3 + 3 + 1
        // + 2 = 9.
        const size_t units = size_t(BMGetHandleSize(rec_->value.array)) / sizeof(char16_t);
        const size_t afterStart = std::min(units, start + oldLen + 1);
        const size_t afterLen = units - afterStart;
        const size_t total = start + newLen + 1 + afterLen;
        GSHandle h = BMAllocateHandle(GSSize(total * sizeof(char16_t)), 0, 0);
        if (h == nullptr)
            return false;
        char16_t* out = reinterpret_cast<char16_t*>(*h);
        std::memcpy(out, cells, start * sizeof(char16_t));
        std::memcpy(out + start, text, newLen * sizeof(char16_t));
        out[start + newLen] = 0;
        std::memcpy(out + start + newLen + 1, cells + afterStart, afterLen * sizeof(char16_t));
        BMKillHandle(&rec_->value.array);
        rec_->value.array = h;
        Reindex();
    }
    owner_->SetChanged();
    return true;
}

bool CParamStrArray::SetCellA(int32_t row, int32_t col, const char* text)
{
    const std::u16string u = AnsiToU16(text != nullptr ? text : "");
    return SetCellW(row, col, u.c_str());
}

bool CParamStrArray::SetCellIfChanged(int32_t row, int32_t col, const char16_t* text)
{
    const std::u16string want = text != nullptr ? std::u16string(text) : std::u16string();
    // The texts must match exactly. A missing cell reads as empty, so setting an empty text there
    // returns false and adds no row.
    if (IsText() && want == GetCell(row, col))
        return false;
    if (owner_ == nullptr || !owner_->NeedEdit())
        return false;
    return SetCellW(row, col, want.c_str());
}

// --- the handler

CParamHandler::CParamHandler() = default;

// Going out of scope writes an element's list back when edit mode is on; a discard handler just
// frees it. A caller who needs the result of writing must call Close itself first.
CParamHandler::~CParamHandler()
{
    if (discard_)
        FreeParams();
    else
        Close(nullptr, nullptr, true);
}

uint64_t CParamHandler::NextChangeStamp()
{
    // One count for all handlers: a stamp names one state of one list, even when another
    // handler later lives at the same address.
    static uint64_t last = 0;
    // The first stamp is 1, so 0 is free to mean "no stamp seen yet".
    return ++last;
}

// Keeps just the latest error. The count rises with each call, also when NoError is passed to
// clear the code, as Close does.
void CParamHandler::SetError(GSErrCode code, const char* context)
{
    ++errorCount_;
    err_ = code;
    std::snprintf(errContext_, sizeof errContext_, "%s", context != nullptr ? context : "");
}

// Forgets the list without freeing it, so the memo must have been disposed of or handed on before.
// It clears the recorded error as well, which is why the code that reports a failed close or open
// sets the error after this has run. The discard and grow settings are not touched.
void CParamHandler::Reset()
{
    keeper_ = nullptr;
    told_.clear();
    handedOut_ = false;
    stamp_ = NextChangeStamp();
    paramCount_ = 0;
    params_ = nullptr;
    index_.clear();
    index_.shrink_to_fit();
    uniqueNames_ = false;
    memo_ = API_ElementMemo{};
    memoOwned_ = false;
    edit_ = false;
    err_ = NoError;
    errContext_[0] = '\0';
    libInd_ = 0;
    elemType_ = 0;
    guid_ = APINULLGuid;
    mode_ = kParamClosed;
    borrowed_ = nullptr;
    changed_ = false;
}

void CParamHandler::FreeParams()
{
    // The keeper is told first, while the records can still be read. A memo that is not owned is
    // merely forgotten; freeing it stays with the caller.
    BeforeListGoes();
    if (memoOwned_)
        ACAPI_DisposeElemMemoHdls(&memo_);
    Reset();
}

// Does not free the memo held before: the callers release it first. The handles are taken over,
// not copied, and owned says whether FreeParams will dispose of them.
void CParamHandler::TakeList(const API_ElementMemo& memo, bool owned)
{
    BeforeListGoes();
    keeper_ = nullptr;
    told_.clear();
    handedOut_ = false;
    stamp_ = NextChangeStamp();
    memo_ = memo;
    memoOwned_ = owned;
    paramCount_ = int32_t(size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(memo_.params))) / sizeof(API_AddParType));
    // A plain pointer to the records behind the handle. It stays right only while the list handle
    // is not resized; changing the cells of an array record does not affect it.
    params_ = memo_.params != nullptr ? *memo_.params : nullptr;
    BuildIndex();
    changed_ = false;
    editAllowed_ = true;
}

void CParamHandler::SetOriginalKeeper(IParamOriginalKeeper* keeper)
{
    keeper_ = keeper;
    // One mark for each record of the list now open, so a keeper has to be set after opening. The
    // next list drops it again.
    told_.assign(keeper != nullptr ? size_t(std::max(paramCount_, 0)) : 0, kToldNothing);
}

void CParamHandler::BeforeListGoes()
{
    if (keeper_ == nullptr)
        return;
    // The member is cleared before the call, so if the keeper's answer leads back here it is not
    // told a second time.
    IParamOriginalKeeper* keeper = keeper_;
    keeper_ = nullptr;
    told_.clear();
    keeper->BeforeListGoes(*this);
}

// Must run before the record is touched, as the keeper can save the old state only then. The stamp
// is renewed even when there is no keeper or the record is not in this list.
void CParamHandler::BeforeWrite(const API_AddParType* rec)
{
    stamp_ = NextChangeStamp();
    if (keeper_ == nullptr || rec == nullptr || rec < params_ || rec >= params_ + paramCount_)
        return;
    const size_t i = size_t(rec - params_);
    // A record told of for its value is told of once more here, since the keeper then has the
    // value but not the rest. After that it is not mentioned again.
    if (i < told_.size() && told_[i] != kToldRecord) {
        keeper_->BeforeRecordChanges(*this, int32_t(i));
        told_[i] = kToldRecord;
    }
}

void CParamHandler::BeforeValueWrite(const API_AddParType* rec)
{
    // Most writes set a number or array cells: a keeper told so keeps the value, not the
    // whole record.
    stamp_ = NextChangeStamp();
    if (keeper_ == nullptr || rec == nullptr || rec < params_ || rec >= params_ + paramCount_)
        return;
    const size_t i = size_t(rec - params_);
    // Either mark is enough to stay silent: a keeper that has the whole record has its value too.
    if (i < told_.size() && told_[i] == kToldNothing) {
        keeper_->BeforeValueChanges(*this, int32_t(i));
        told_[i] = kToldValue;
    }
}

uint64_t CParamHandler::ChangeStamp()
{
    // A record handed out for writing may be written at any time without the handler
    // knowing: the stamp then never matches an earlier one.
    return handedOut_ ? (stamp_ = NextChangeStamp()) : stamp_;
}

API_AddParType* CParamHandler::GetParamByIndex(int32_t i)
{
    if (i < 0 || i >= paramCount_)
        return nullptr;
    // The caller may write to any field, so the keeper is told of the whole record. The flag stays
    // set until another list is taken or this one is freed.
    BeforeWrite(&params_[i]);
    handedOut_ = true;
    return &params_[i];
}

void CParamHandler::BuildIndex()
{
    index_.clear();
    uniqueNames_ = false;
    try {
        index_.reserve(size_t(paramCount_));
    } catch (const std::bad_alloc&) {
        return;  // FindParam scans instead
    }
    // Orders just as Find searches; if the two ever differed, the binary search would miss names
    // that are there.
    const auto before = [](const API_AddParType* a, const API_AddParType* b) {
        return FoldCompare(a->name, API_NameLen, b->name, API_NameLen) < 0;
    };
    // The lists opened are nearly always one library part's, in its order: the order found
    // for the last list is tried first. It is taken only when it sorts the names strictly
    // (no two names equal), which is then the one order a sort would give. The names the
    // order was last found strict for are kept with it: a list with the very same bytes of
    // names at the same places is sorted strictly by it too, without comparing neighbours.
    struct LastOrder {
        std::vector<int32_t> order;
        std::vector<std::array<char, API_NameLen>> strictNames;  // empty: not known strict
        void KeepNames(const std::vector<API_AddParType*>& index)
        {
            try {
                strictNames.resize(index.size());
                for (size_t i = 0; i < index.size(); ++i)
                    std::memcpy(strictNames[i].data(), index[i]->name, API_NameLen);
            } catch (const std::bad_alloc&) {
                strictNames.clear();  // only the next shortcut is lost
            }
        }
    };
    static LastOrder last;
    // The equal size also makes sure that each remembered position exists in this list.
    if (last.order.size() == size_t(paramCount_)) {
        for (int32_t i : last.order)
            index_.push_back(&params_[i]);
        bool same = last.strictNames.size() == index_.size();
        for (size_t i = 0; i < index_.size() && same; ++i)
            same = std::memcmp(index_[i]->name, last.strictNames[i].data(), API_NameLen) == 0;
        if (same) {
            uniqueNames_ = true;
            return;
        }
        // The remembered order names each record once, so if every neighbour is strictly smaller
        // than the next, it is the full sorted order.
        bool strict = true;
        for (size_t i = 1; i < index_.size() && strict; ++i)
            strict = before(index_[i - 1], index_[i]);
        if (strict) {
            uniqueNames_ = true;
            last.KeepNames(index_);
            return;
        }
        index_.clear();
    }
    for (int32_t i = 0; i < paramCount_; ++i)
        index_.push_back(&params_[i]);
    std::sort(index_.begin(), index_.end(), before);
    // After sorting, equal names are neighbours, so comparing neighbours finds each double. "A",
    // "a" and "B" fail at the first pair, as the names fold to the same.
    uniqueNames_ = true;
    for (size_t i = 1; i < index_.size() && uniqueNames_; ++i)
        uniqueNames_ = before(index_[i - 1], index_[i]);
    // These names belong to the old order. Left in place while the order is replaced, they could
    // vouch for an order they were not checked with.
    last.strictNames.clear();
    try {
        last.order.resize(index_.size());
        for (size_t i = 0; i < index_.size(); ++i)
            last.order[i] = int32_t(index_[i] - params_);
    } catch (const std::bad_alloc&) {
        last.order.clear();  // only the next look-up saved is lost
        return;
    }
    if (uniqueNames_)
        last.KeepNames(index_);
}

void CParamHandler::ReleaseForOpen()
{
    // A discard handler's changes are never written, not even when it opens another element.
    if (discard_)
        FreeParams();
    else
        Close(nullptr, nullptr, true);
}

bool CParamHandler::OpenElem(const API_Element& elem, bool editMode)
{
    // The list held before is written back before the new memo is read, so opening the same
    // element again sees the changes just made.
    ReleaseForOpen();
    API_ElementMemo memo{};
    GSErrCode err = ACAPI_Element_GetMemo(&elem.header.guid, &memo, kMemoParamsAndInfo);
    // A deleted element opens with its last parameters: its handler still names what
    // followed it. Writing them back fails as for any deleted element.
    if (err != NoError && !(err == APIERR_DELETED && memo.params != nullptr)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        SetError(err, "OpenElem");
        return false;
    }
    // An element without parameters is no failure: the result is false but the code is NoError,
    // which lets callers tell the two apart.
    if (memo.params == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        SetError(NoError, "OpenElem");
        return false;
    }
    TakeList(memo, true);
    edit_ = editMode;
    mode_ = kParamElem;
    elemType_ = elem.header.typeID;
    guid_ = elem.header.guid;
    libInd_ = vx::ElemLibPartIndex(elem);
    return true;
}

bool CParamHandler::OpenElemByGuid(API_ElemTypeID type, const API_Guid& guid, bool editMode)
{
    API_Element elem{};
    elem.header.typeID = type;
    elem.header.guid = guid;
    GSErrCode err = ACAPI_Element_Get(&elem);
    // Asking with API_ZombieElemID accepts an element of whatever type; otherwise another type
    // than the one asked for counts as a bad index.
    if (err == NoError && type != API_ZombieElemID && elem.header.typeID != type)
        err = APIERR_BADINDEX;
    if (err != NoError) {
        // The list held before is released here too, so the handler is closed after a failure just
        // as it would have been by OpenElem. A deleted element gives false without an error being
        // recorded.
        ReleaseForOpen();
        if (err != APIERR_DELETED)
            SetError(err, "OpenElem");
        return false;
    }
    return OpenElem(elem, editMode);
}

bool CParamHandler::OpenMemo(API_ElementMemo* memo, bool owned, int32_t libInd)
{
    Close(nullptr, nullptr, true);
    if (memo == nullptr || memo->params == nullptr)
        return false;
    // If not owned, the caller's handles are used directly: changed records show in the caller's
    // list at once, and the caller must keep it alive while the handler is open.
    TakeList(*memo, owned);
    edit_ = true;
    // In this mode Close writes to an element only when it is given one.
    mode_ = kParamMemo;
    libInd_ = libInd;
    return true;
}

// Closing comes first and may free the handler's own memo, so the memo passed in must not be that
// one; CopyFrom makes a copy beforehand for this case.
bool CParamHandler::OpenMemoCopy(const API_ElementMemo* memo, int32_t libInd)
{
    Close(nullptr, nullptr, true);
    if (memo == nullptr || memo->params == nullptr) {
        err_ = APIERR_BADPARS;
        return false;
    }
    API_ElementMemo copy{};
    GSErrCode err = CopyParamList(memo->params, &copy.params);
    if (err != NoError) {
        err_ = APIERR_MEMFULL;
        return false;
    }
    if (memo->elemInfoString != nullptr)
        copy.elemInfoString = new GS::UniString(*memo->elemInfoString);
    TakeList(copy, true);
    edit_ = true;
    mode_ = kParamMemo;
    libInd_ = libInd;
    return true;
}

bool CParamHandler::OpenLibPart(int32_t libInd)
{
    Close(nullptr, nullptr, true);
    API_ElementMemo memo{};
    double a = 0.0, b = 0.0;
    int32_t count = 0;
    GSErrCode err = ACAPI_LibPart_GetParams(libInd, &a, &b, &count, &memo.params);
    if (err != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        err_ = err;
        return false;
    }
    // Gives the memo the same two parts that one read from an element can have.
    memo.elemInfoString = new GS::UniString();
    TakeList(memo, true);
    edit_ = true;
    mode_ = kParamLibPart;
    libInd_ = libInd;
    API_LibPart part{};
    part.index = libInd;
    err = ACAPI_LibPart_Get(&part);
    if (err != NoError) {
        err_ = err;  // the defaults stay open
        return false;
    }
    return true;
}

void CParamHandler::OpenLibPartX(int32_t libInd)
{
    if (!OpenLibPart(libInd))
        ThrowAcadError(err_, "Libpart not found");
}

bool CParamHandler::CopyFrom(const CParamHandler& other)
{
    // The other's memo is copied before this handler lets go of its own (they may be one).
    if (&other == this) {
        API_ElementMemo copy{};
        if (memo_.params == nullptr)
            return false;
        if (CopyParamList(memo_.params, &copy.params) != NoError) {
            err_ = APIERR_MEMFULL;
            return false;
        }
        if (memo_.elemInfoString != nullptr)
            copy.elemInfoString = new GS::UniString(*memo_.elemInfoString);
        // Taken before OpenMemoCopy closes the handler, which sets the member back to 0.
        const int32_t libInd = libInd_;
        bool ok = OpenMemoCopy(&copy, libInd);
        ACAPI_DisposeElemMemoHdls(&copy);
        return ok;
    }
    return OpenMemoCopy(&other.memo_, other.libInd_);
}

// Hands out a record for writing, so it counts as a change whether or not the caller writes. Use
// LookUpParam for reading: it leaves the keeper and the stamp alone.
API_AddParType* CParamHandler::FindParam(const char* name)
{
    API_AddParType* r = Find(name);
    if (r != nullptr) {
        BeforeWrite(r);
        handedOut_ = true;
    }
    return r;
}

const API_AddParType* CParamHandler::LookUpParam(const char* name) { return Find(name); }

API_AddParType* CParamHandler::Find(const char* name)
{
    const size_t len = name != nullptr ? std::strlen(name) : 0;
    API_AddParType* found = nullptr;
    if (name != nullptr && !index_.empty()) {
        // Hints are used only when names are unique. With doubles a remembered position could lead
        // to another record than the search does.
        const int32_t hint = uniqueNames_ ? ParamHandlerHintOf(name) : -1;
        if (hint >= 0 && hint < paramCount_) {
            API_AddParType* rec = &params_[hint];
            if (ParamNameSameBytes(rec->name, name, len) || FoldCompare(rec->name, API_NameLen, name, len) == 0)
                return rec;
        }
        auto it = std::lower_bound(index_.begin(), index_.end(), name, [len](const API_AddParType* r, const char* n) {
            return FoldCompare(r->name, API_NameLen, n, len) < 0;
        });
        if (it != index_.end() && FoldCompare((*it)->name, API_NameLen, name, len) == 0) {
            found = *it;
            // The position in the list is stored, not the one in the sorted index, so the next
            // list can be tried directly.
            ParamHandlerRemember(name, int32_t(found - params_));
        }
    } else if (name != nullptr) {
        // Reached when there is no index, for lack of memory or because the list is empty. Lengths
        // are compared first, as a record name may fill its field without a zero byte.
        for (int32_t i = 0; i < paramCount_ && found == nullptr; ++i)
            if (NameLen(params_[i].name) == len && strncasecmp(params_[i].name, name, len) == 0)
                found = &params_[i];
    }
    // A miss is recorded as an error with the name as its context, so asking for an optional
    // parameter leaves APIERR_NOMORE behind.
    if (found == nullptr)
        SetError(APIERR_NOMORE, name != nullptr ? name : "");
    return found;
}

bool CParamHandler::GetNum(const char* name, double& value, int32_t row, int32_t col)
{
    value = 0.0;
    const API_AddParType* r = Find(name);
    if (r == nullptr || !IsNumericType(r->typeID))
        return false;
    // Row 0 asks for a plain number; rows and columns of arrays count from 1. Asking for one kind
    // when the record is of the other gives false and leaves the value at 0.0.
    if (row == 0) {
        if (IsArray(*r))
            return false;
        value = r->value.real;
        return true;
    }
    if (!IsArray(*r) || row < 1 || row > r->dim1 || r->value.array == nullptr)
        return false;
    const int32_t cols = std::max<int32_t>(r->dim2, 1);
    const int32_t c = col <= 1 ? 1 : col;
    if (c > cols)
        return false;
    // Row 2, column 3 of 4 columns is cell 1 * 4 + 2 = 6, so the handle must hold at least 56
    // bytes.
    const size_t at = size_t(row - 1) * size_t(cols) + size_t(c - 1);
    if ((at + 1) * sizeof(double) > size_t(BMGetHandleSize(r->value.array)))
        return false;
    value = reinterpret_cast<const double*>(*r->value.array)[at];
    return true;
}

void CParamHandler::ThrowMissing(const char* name)
{
    char part[256];
    GetLibPartName(part, sizeof part);
    ThrowAcadErrorElem(APIERR_NOMORE, guid_, "Library part [%s] does not have parameter [%s]", part,
                       name != nullptr ? name : "");
}

double CParamHandler::GetNumX(const char* name)
{
    const API_AddParType* r = Find(name);
    // The record may be null here, so ThrowMissing must not return. It also serves for a parameter
    // that exists but is an array or a text.
    if (r == nullptr || IsArray(*r) || !IsNumericType(r->typeID))
        ThrowMissing(name);
    return r->value.real;
}

// Points into the record, so a later write to the parameter shows through it.
const char16_t* CParamHandler::GetStrW(const char* name)
{
    const API_AddParType* r = Find(name);
    if (r == nullptr || !IsTextType(r->typeID) || IsArray(*r))
        return nullptr;
    return r->value.uStr;
}

bool CParamHandler::GetStr(const char* name, char* buffer, int32_t bufferLength)
{
    if (buffer != nullptr && bufferLength > 0)
        buffer[0] = '\0';
    const char16_t* w = GetStrW(name);
    if (w == nullptr)
        return false;
    // One unit longer than the record's field and filled with zeros, so the copy is ended even if
    // the text fills the whole field.
    char16_t text[API_UAddParStrLen + 1] = {};
    std::memcpy(text, w, U16Len(w, API_UAddParStrLen) * sizeof(char16_t));
    // Without a buffer nothing is converted, but the result still tells whether the text parameter
    // exists.
    if (buffer != nullptr && bufferLength > 0)
        UnicodeToAnsi(buffer, text, bufferLength);
    return true;
}

char* CParamHandler::GetStrX(const char* name, char* buffer, int32_t bufferLength)
{
    if (!GetStr(name, buffer, bufferLength))
        ThrowMissing(name);
    return buffer;
}

bool CParamHandler::GetArray(const char* name, CParamNumArray& array)
{
    // The accessor reports its own writes.
    API_AddParType* r = Find(name);
    // Rely on the accessor only when the result is true: a missing name leaves it bound as it was,
    // and a name that is no array unbinds it.
    if (r == nullptr)
        return false;
    if (!IsArray(*r)) {
        array.Unbind();
        return false;
    }
    array.Bind(r, this);
    return true;
}

void CParamHandler::GetArrayX(const char* name, CParamNumArray& array)
{
    if (!GetArray(name, array))
        ThrowMissing(name);
}

char* CParamHandler::GetLibPartName(char* buffer, int32_t bufferLength)
{
    if (buffer == nullptr || bufferLength <= 0)
        return buffer;
    API_LibPart part{};
    part.index = libInd_;
    GSErrCode err = ACAPI_LibPart_Get(&part);
    if (err != NoError) {
        // The name goes into error messages, so a failure yields a text with the error's name
        // instead of an empty buffer.
        std::snprintf(buffer, size_t(bufferLength), "? (%s)", ApiErrName(err));
        return buffer;
    }
    char16_t name[129] = {};
    std::memcpy(name, part.docu_UName, U16Len(part.docu_UName, 128) * sizeof(char16_t));
    UnicodeToAnsi(buffer, name, bufferLength);
    return buffer;
}

GSErrCode CParamHandler::CopyToMemo(API_ElementMemo* memo, double* a, double* b)
{
    // Searches the list directly and not through Find, so a missing "A" or "B" gives 0.0 without
    // recording an error.
    auto simple = [this](const char* name) {
        const API_AddParType* r = FindParamInList(name, memo_.params);
        return r != nullptr && !IsArray(*r) && IsNumericType(r->typeID) ? r->value.real : 0.0;
    };
    if (a != nullptr)
        *a = simple("A");
    if (b != nullptr)
        *b = simple("B");
    if (memo == nullptr)
        return APIERR_BADPARS;
    *memo = API_ElementMemo{};
    if (memo_.params == nullptr)
        return NoError;
    CParamHandler temp;
    if (!temp.OpenMemoCopy(&memo_, 0)) {
        GSErrCode err = temp.GetErrCode();
        temp.FreeParams();
        return err;
    }
    *memo = temp.memo_;
    // The handles now belong to the caller's memo. Without this line FreeParams would dispose of
    // them and leave the caller with dead ones.
    temp.memoOwned_ = false;
    temp.FreeParams();
    return NoError;
}

// Switches edit mode on at the first real need. A handler opened for reading is thus written back
// on Close only if something asked to change it.
bool CParamHandler::NeedEdit()
{
    if (edit_)
        return true;
    if (editAllowed_) {
        edit_ = true;
        return true;
    }
    SetError(kParamErrEditRefused, "NeedEdit");
    return false;
}

// Changes the list in memory; the element gets it when Close runs in edit mode.
bool CParamHandler::SetNum(const char* name, double value, int32_t row, int32_t col)
{
    API_AddParType* r = Find(name);
    if (r == nullptr || !IsNumericType(r->typeID))
        return false;
    if (row == 0) {
        if (IsArray(*r))
            return false;
        BeforeValueWrite(r);
        r->value.real = value;
        changed_ = true;
        return true;
    }
    if (!IsArray(*r) || row < 1)
        return false;
    const int32_t cols = std::max<int32_t>(r->dim2, 1);
    const int32_t c = col <= 1 ? 1 : col;
    if (c > cols)
        return false;
    if (row > r->dim1) {
        if (!growOnSet_)
            return false;
        // Borrows the accessor's way of adding rows. Only the handle of the cells changes, so r
        // still points at the record afterwards.
        CParamNumArray arr;
        arr.Bind(r, this);
        if (!arr.SetRowCount(row))
            return false;
    }
    const size_t at = size_t(row - 1) * size_t(cols) + size_t(c - 1);
    if (r->value.array == nullptr || (at + 1) * sizeof(double) > size_t(BMGetHandleSize(r->value.array)))
        return false;
    BeforeValueWrite(r);
    reinterpret_cast<double*>(*r->value.array)[at] = value;
    changed_ = true;
    return true;
}

bool CParamHandler::SetNumRaw(const char* name, double value)
{
    API_AddParType* r = Find(name);
    if (r == nullptr || IsArray(*r) || !IsNumericType(r->typeID))
        return false;
    BeforeValueWrite(r);
    r->value.real = value;
    changed_ = true;
    return true;
}

bool CParamHandler::SetNumIfChanged(const char* name, double value, bool* changed)
{
    const API_AddParType* r = Find(name);
    if (r == nullptr || IsArray(*r) || !IsNumericType(r->typeID))
        return false;
    if (std::fabs(r->value.real - value) < kNumEps)
        return true;
    // The flag is set but not cleared, so one variable can gather the outcome of several calls. It
    // is set even if the edit is then refused.
    if (changed != nullptr)
        *changed = true;
    if (!NeedEdit())
        return false;
    return SetNumRaw(name, value);
}

bool CParamHandler::SetStr(const char* name, const char* text)
{
    API_AddParType* r = Find(name);
    if (r == nullptr || IsArray(*r) || !IsTextType(r->typeID))
        return false;
    // The text lies inside the record, so the keeper is told of the whole record and not just of a
    // value.
    BeforeWrite(r);
    AnsiToUnicode(r->value.uStr, text != nullptr ? text : "", API_UAddParStrLen);
    changed_ = true;
    return true;
}

bool CParamHandler::SetStrW(const char* name, const char16_t* text)
{
    API_AddParType* r = Find(name);
    if (r == nullptr || IsArray(*r) || !IsTextType(r->typeID))
        return false;
    BeforeWrite(r);
    // Longer texts are cut so that the closing 0 unit still fits in the field. The move allows for
    // a source that overlaps it, such as the pointer from GetStrW.
    const size_t n = text != nullptr ? U16Len(text, API_UAddParStrLen - 1) : 0;
    if (n > 0)
        std::memmove(r->value.uStr, text, n * sizeof(char16_t));
    r->value.uStr[n] = 0;
    changed_ = true;
    return true;
}

bool CParamHandler::SetStrIfChanged(const char* name, const char* text, bool* changed)
{
    char current[4096];
    if (!GetStr(name, current, sizeof current))
        return false;
    if (std::strcmp(current, text != nullptr ? text : "") == 0)
        return true;
    if (changed != nullptr)
        *changed = true;
    if (!NeedEdit())
        return false;
    return SetStr(name, text);
}

bool CParamHandler::SetElemIdText(const char* text)
{
    // A memo the caller owns would not see a text made here, and the handler would never
    // free it.
    if (mode_ == kParamClosed || (memo_.elemInfoString == nullptr && !memoOwned_)) {
        SetError(APIERR_BADPARS, "SetElemIdText");
        return false;
    }
    SetMemoInfoString(&memo_, text);
    changed_ = true;
    // No record is written here, so the stamp is renewed by hand.
    stamp_ = NextChangeStamp();
    return true;
}

bool CParamHandler::Copy(const char* name, CParamHandler& other)
{
    API_AddParType* to = Find(name);
    const API_AddParType* from = other.Find(name);
    // NeedEdit stands last so that a missing name does not switch edit mode on.
    if (to == nullptr || from == nullptr || !NeedEdit())
        return false;
    if (to->typeID != from->typeID || to->typeMod != from->typeMod) {
        SetError(kParamErrCopyKinds, "Copy");
        return false;
    }
    BeforeWrite(to);
    // Both handlers may be the same or share a list. Going on would free the cells of the very
    // record being copied.
    if (to == from) {
        changed_ = true;
        return true;
    }
    // The new cells are made before the old ones are killed, so running out of memory leaves the
    // target record whole.
    GSHandle cells = nullptr;
    if (IsArray(*from) && from->value.array != nullptr) {
        cells = BMAllocateHandle(BMGetHandleSize(from->value.array), 0, 0);
        if (cells == nullptr) {
            err_ = APIERR_MEMFULL;
            return false;
        }
        std::memcpy(*cells, *from->value.array, size_t(BMGetHandleSize(from->value.array)));
    }
    if (IsArray(*to))
        BMKillHandle(&to->value.array);
    // The index belongs to the record's place in its own list and must survive the copy.
    const int16_t ownIndex = to->index;
    std::memcpy(to, from, sizeof *to);
    to->index = ownIndex;
    to->hostPtr = nullptr;
    // The plain copy brought the source's cell handle along. It is replaced by the cells made
    // above, or null, so that two lists do not own the same handle.
    if (IsArray(*to))
        to->value.array = cells;
    changed_ = true;
    return true;
}

bool CParamHandler::SetOversizeParams(const char* left, const char* right, const char* upperName,
                                      const char* lowerName, double upper, double lower, double side)
{
    // All four are looked up before any is written, so a missing one leaves the others unchanged.
    const API_AddParType* recs[4] = {Find(left), Find(right), Find(upperName), Find(lowerName)};
    for (const API_AddParType* r : recs)
        if (r == nullptr || IsArray(*r))
            return false;
    // A value below zero, beyond the tolerance, means "leave as it is": side = -1 keeps both side
    // parameters while upper and lower may still be set.
    if (side >= -kNumEps) {
        SetNum(left, side);
        SetNum(right, side);
    }
    if (upper >= -kNumEps)
        SetNum(upperName, upper);
    if (lower >= -kNumEps)
        SetNum(lowerName, lower);
    return true;
}

namespace {

// What a change hands the host of a record: the head, which names the element, and the
// fields the mask marks; the host takes nothing else of it. The record is mostly cold when
// it is written, and its unmarked bytes are not read: they go as zeros.
void ParamHandlerMarkedPart(const API_Element& record, const API_Element& mask, API_Element& out)
{
    // A line at a time: the mask is mostly clear, and a clear line goes as zeros at once.
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr size_t kLine = 8 * kWord;
    static_assert(sizeof(API_Element) % kLine == 0, "the record is whole lines");
    // Rounded up to whole lines, so the complete head is copied whatever the mask says. A head of
    // 100 bytes would take (100 + 63) / 64 = 2 lines.
    constexpr size_t kHeadLines = (sizeof(API_Elem_Head) + kLine - 1) / kLine;
    const auto word = [](const uint8_t* at) {
        uint64_t w;
        std::memcpy(&w, at, kWord);
        return w;
    };
    std::memcpy(out.bytes, record.bytes, kHeadLines * kLine);
    for (size_t line = kHeadLines * kLine; line < sizeof(API_Element); line += kLine) {
        const uint8_t* m = mask.bytes + line;
        if ((word(m) | word(m + 8) | word(m + 16) | word(m + 24) | word(m + 32) | word(m + 40) | word(m + 48) |
             word(m + 56)) == 0) {
            std::memset(out.bytes + line, 0, kLine);
            continue;
        }
        for (size_t at = line; at < line + kLine; at += kWord) {
            // Works in steps of 8 bytes: one marked bit takes the whole word along, unmarked
            // neighbours included.
            if (word(mask.bytes + at) != 0)
                std::memcpy(out.bytes + at, record.bytes + at, kWord);
            else
                std::memset(out.bytes + at, 0, kWord);
        }
    }
}

}  // namespace

GSErrCode CParamHandler::WriteBack(const API_Element* dest, const API_Element* mask)
{
    if (dest != nullptr) {
        GroupSuspension suspend(dest->header);
        // With no mask given no field of the element is marked, and the call changes just what the
        // memo brings.
        static const API_Element kNoMask{};
        const API_Element& marks = mask != nullptr ? *mask : kNoMask;
        API_Element elem;
        ParamHandlerMarkedPart(*dest, marks, elem);
        return ACAPI_Element_Change(&elem, &marks, &memo_, kMemoParamsAndInfo, true);
    }
    API_Element elem{};
    if (borrowed_ != nullptr) {
        elem = *borrowed_;
    } else {
        elem.header.typeID = API_ElemTypeID(elemType_);
        elem.header.guid = guid_;
        GSErrCode err = ACAPI_Element_Get(&elem);
        if (err != NoError)
            return err;
    }
    GroupSuspension suspend(elem.header);
    API_ElementMemo memo{};
    // Read in full because the change call is given the whole memo; the element's other memo data
    // goes back as it was read.
    GSErrCode err = ACAPI_Element_GetMemo(&elem.header.guid, &memo, APIMemoMask_All);
    if (err != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return err;
    }
    API_AddParType** own = memo.params;
    // The handler's list is lent to the memo for the call alone. The element's own list is put
    // back before the disposal, which would otherwise free the list the handler still holds.
    memo.params = memo_.params;
    API_Element noMask{};
    err = ChangeElemParams(elem, &noMask, &memo);
    memo.params = own;
    ACAPI_DisposeElemMemoHdls(&memo);
    return err;
}

bool CParamHandler::Close(const API_Element* dest, const API_Element* mask, bool free)
{
    changed_ = false;
    SetError(NoError, "");
    GSErrCode err = NoError;
    // Edit mode decides, not whether anything was changed: an element opened for editing is
    // written even if it is untouched. Without free the list stays open for further work.
    if (edit_ && (mode_ == kParamElem || dest != nullptr) && memo_.params != nullptr)
        err = WriteBack(dest, mask);
    if (free)
        FreeParams();
    // Set after FreeParams, whose reset would wipe it out.
    if (err != NoError)
        SetError(err, "Close()");
    return err == NoError;
}

// --- comparing

int32_t CParamHandler::CompareParams(CParamHandler& other, const char* const* ignore, std::vector<std::string>* differing)
{
    // Unequal counts give their difference as the result; two empty lists are equal.
    if (paramCount_ != other.paramCount_ || paramCount_ <= 0)
        return paramCount_ - other.paramCount_;
    int32_t first = 0;
    for (int32_t i = 0; i < paramCount_; ++i) {
        const API_AddParType& a = params_[i];
        const API_AddParType& b = other.params_[i];
        // Records are compared place by place and the names must match in case too, so the same
        // parameters in another order count as different.
        const int c = std::strncmp(a.name, b.name, API_NameLen);
        if (c != 0)
            return c < 0 ? -1 : 1;
        const std::string name(a.name, NameLen(a.name));
        const int32_t d = CompareParamValues(name.c_str(), *this, other, &a, &b);
        if (d == 0)
            continue;
        bool ignored = false;
        // Pattern and name are both put in lower case, so wildcards match without regard to case.
        // Each is cut at 63 characters.
        if (ignore != nullptr) {
            char lowName[64];
            std::snprintf(lowName, sizeof lowName, "%s", name.c_str());
            AnsiLowerInPlace(lowName);
            for (const char* const* p = ignore; *p != nullptr && !ignored; ++p) {
                char pattern[64];
                std::snprintf(pattern, sizeof pattern, "%s", *p);
                AnsiLowerInPlace(pattern);
                ignored = WildcardMatch(pattern, lowName);
            }
        }
        if (ignored)
            continue;
        // Without a list the first difference that is not ignored ends the comparison. With one,
        // the names of all such differences are gathered and the result is still that of the
        // first.
        if (differing == nullptr)
            return d;
        differing->push_back(name);
        if (first == 0)
            first = d;
    }
    return first;
}

int32_t CompareParamValues(const char* name, CParamHandler& a, CParamHandler& b, const API_AddParType* ra,
                           const API_AddParType* rb)
{
    if (ra == nullptr)
        return rb == nullptr ? 0 : -1;
    if (rb == nullptr)
        return 1;
    if (ra->typeID != rb->typeID)
        return ra->typeID - rb->typeID;
    if (ra->typeMod != rb->typeMod)
        return ra->typeMod - rb->typeMod;
    // Arrays are looked up again by name in their handlers, because reading cells needs a bound
    // accessor; the two record pointers are not enough.
    if (IsArray(*ra))
        return CompareArrayParam(name, a, b, false);
    if (IsTextType(ra->typeID)) {
        for (size_t i = 0; i < size_t(API_UAddParStrLen); ++i) {
            if (ra->value.uStr[i] != rb->value.uStr[i])
                return ra->value.uStr[i] < rb->value.uStr[i] ? -1 : 1;
            if (ra->value.uStr[i] == 0)
                break;
        }
        return 0;
    }
    // Separators and titles hold no value to compare, so they are equal once their types agree.
    if (!IsNumericType(ra->typeID))
        return 0;
    const double d = ra->value.real - rb->value.real;
    return std::fabs(d) < kCellEps ? 0 : ParamSignOf(d);
}

namespace {

using Row = std::vector<double>;

// Stops at the shorter row. Differences up to the tolerance are passed over, so the first clearly
// different column decides.
int CompareRows(const Row& a, const Row& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = a[i] - b[i];
        if (std::fabs(d) > kArrayCmpEps)
            return d < 0 ? -1 : 1;
    }
    return 0;
}

// Drops rows of zeros and sorts the rest, so neither padding nor row order matters to the
// comparison: (0,0), (2,1), (1,5) becomes (1,5), (2,1).
std::vector<Row> NonZeroRows(CParamNumArray& arr)
{
    std::vector<Row> rows;
    for (int32_t r = 0; r < arr.RowCount(); ++r) {
        Row row;
        bool keep = false;
        for (int32_t c = 0; c < arr.ColCount(); ++c) {
            row.push_back(arr.GetCell(r, c));
            keep |= !(row.back() == 0.0);
        }
        if (keep)
            rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return CompareRows(x, y) < 0; });
    return rows;
}

}  // namespace

int32_t CompareArrayParam(const char* name, CParamHandler& a, CParamHandler& b, bool sortRows)
{
    // The text accessor can read both kinds, so one pair of accessors serves whichever type the
    // record turns out to have.
    CParamStrArray aa, ba;
    if (!a.GetArray(name, aa) || !b.GetArray(name, ba))
        return 0;
    if (aa.ColCount() != ba.ColCount())
        return aa.ColCount() - ba.ColCount();
    const API_AddParType* ra = aa.Record();
    if (IsTextType(ra->typeID)) {
        for (int32_t r = 0; r < aa.RowCount(); ++r) {
            for (int32_t c = 0; c < aa.ColCount(); ++c) {
                const std::u16string x = aa.GetCell(r, c), y = ba.GetCell(r, c);
                if (x != y)
                    return x < y ? -1 : 1;
            }
        }
        return 0;
    }
    if (sortRows) {
        const std::vector<Row> x = NonZeroRows(aa), y = NonZeroRows(ba);
        if (x.size() != y.size())
            return int32_t(x.size()) - int32_t(y.size());
        for (size_t i = 0; i < x.size(); ++i)
            if (int c = CompareRows(x[i], y[i]))
                return c;
        return 0;
    }
    if (aa.RowCount() != ba.RowCount())
        return aa.RowCount() - ba.RowCount();
    for (int32_t r = 0; r < aa.RowCount(); ++r) {
        for (int32_t c = 0; c < aa.ColCount(); ++c) {
            // The class is named because the text GetCell hides the numeric one in this accessor.
            const double d = aa.CParamNumArray::GetCell(r, c) - ba.CParamNumArray::GetCell(r, c);
            // Written as a negation so that a NaN in either cell counts as a difference.
            if (!(std::fabs(d) < kArrayCmpEps))
                return d < 0 ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace vx
