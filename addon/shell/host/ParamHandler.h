#pragma once
// Library-part parameters of one placed element, an element memo, a copy of another
// handler or a library part's defaults: found by name without regard to case, read and
// written as numbers, texts and array cells, and written back to the element on Close.

#include <cstdint>
#include <string>
#include <vector>

#include "ApiMemo.h"
#include "ApiTypes.h"
#include "shell/host/RefCounter.h"

namespace vx {

class CParamHandler;

// Error codes of the handler that the host does not have.
constexpr GSErrCode kParamErrEditRefused = static_cast<GSErrCode>(0x8106038Au);
constexpr GSErrCode kParamErrCopyKinds = static_cast<GSErrCode>(0x810601F5u);

// Open modes.
enum ParamOpenMode : int32_t { kParamClosed = 0, kParamElem = 1, kParamMemo = 2, kParamLibPart = 3 };

class IParamHandlerBase {
public:
    virtual ~IParamHandlerBase() = default;
    virtual GSErrCode GetErrCode() const = 0;
    virtual const char* GetErrContext() const = 0;
    virtual char* GetLibPartName(char* buffer, int32_t bufferLength) = 0;
    virtual bool NeedEdit() = 0;
    virtual bool SetNum(const char* name, double value, int32_t row = 0, int32_t col = 0) = 0;
    virtual bool SetStrW(const char* name, const char16_t* text) = 0;
    virtual bool SetStr(const char* name, const char* text) = 0;
    virtual API_AddParType* FindParam(const char* name) = 0;
    virtual GSErrCode CopyToMemo(API_ElementMemo* memo, double* a, double* b) = 0;
};

// The cells of one array parameter (rows and columns 0-based). Valid while its handler
// keeps the parameters open; it does not own the record.
class CParamNumArray {
public:
    CParamNumArray() = default;
    ~CParamNumArray() { Unbind(); }
    CParamNumArray(const CParamNumArray&) = delete;
    CParamNumArray& operator=(const CParamNumArray&) = delete;

    // Reads past the last row (and string writes past it) add rows.
    bool grow = false;

    void Bind(API_AddParType* rec, CParamHandler* owner);
    void Unbind();
    bool IsBound() const { return rec_ != nullptr; }
    const API_AddParType* Record() const { return rec_; }
    int32_t RowCount() const { return rec_ != nullptr ? rec_->dim1 : 0; }
    int32_t ColCount() const;  // a column count of 0 counts as 1

    double GetCell(int32_t row, int32_t col);
    // Only while the owner is in edit mode; a row past the end adds rows.
    bool SetCell(int32_t row, int32_t col, double value);
    // False when the cell is within 1e-4 of the value, or when the owner refuses edit mode
    // (its error recorded); true when the value was written.
    bool SetCellIfChanged(int32_t row, int32_t col, double value);
    void ZeroAll();
    // Afterwards the table holds rows rows of cells: new cells are 0 or empty, and so are the
    // cells a table held fewer of than it counted.
    bool SetRowCount(int32_t rows);

protected:
    bool IsNumeric() const;
    bool IsText() const;
    bool GrowNumRows(int32_t rows);
    // Whether the cell handle holds every cell the row and column counts give.
    bool HoldsAllCells() const;
    void Reindex();
    // The text cells as units: start offset and length of a cell; false outside.
    bool CellSpan(int32_t row, int32_t col, size_t& start, size_t& length) const;

    API_AddParType* rec_ = nullptr;
    CParamHandler* owner_ = nullptr;
    std::vector<int64_t> offsets_;  // text arrays: cell starts in UTF-16 units
};

// The same accessor on a text array.
class CParamStrArray : public CParamNumArray {
public:
    // The cell's text, or a shared empty text (also for a text the cells end without its 0
    // unit); valid until the next change.
    const char16_t* GetCell(int32_t row, int32_t col) const;
    bool SetCellW(int32_t row, int32_t col, const char16_t* text);
    bool SetCellA(int32_t row, int32_t col, const char* text);
    // False when the cell already holds the text; otherwise edit mode and the write.
    bool SetCellIfChanged(int32_t row, int32_t col, const char16_t* text);
};

// Keeps a handler's list as it was opened without copying it whole: told once per record
// before the record may change for the first time (a write, or a pointer to it handed out
// for writing), and once before the list itself is let go or replaced, after which it is no
// longer told anything. The memo's ID text is not reported: a keeper copies it at the start.
class IParamOriginalKeeper {
public:
    // Before the record may change in any way. A record reported to BeforeValueChanges
    // before is reported here once more, with nothing but its value changed since.
    virtual void BeforeRecordChanges(const CParamHandler& params, int32_t index) = 0;
    // Before the value of the record changes for the first time: the number of a simple
    // record; the cells, the cell handle and the row count of an array. The rest of the
    // record stays as it is until the record is reported to BeforeRecordChanges.
    virtual void BeforeValueChanges(const CParamHandler& params, int32_t index) = 0;
    virtual void BeforeListGoes(const CParamHandler& params) = 0;

protected:
    ~IParamOriginalKeeper() = default;
};

class CParamHandler : public IParamHandlerBase {
public:
    CParamHandler();
    ~CParamHandler() override;
    CParamHandler(const CParamHandler&) = delete;
    CParamHandler& operator=(const CParamHandler&) = delete;

    // --- opening
    bool OpenElem(const API_Element& elem, bool editMode);
    bool OpenElemByGuid(API_ElemTypeID type, const API_Guid& guid, bool editMode);
    bool OpenMemo(API_ElementMemo* memo, bool owned, int32_t libInd);
    bool OpenMemoCopy(const API_ElementMemo* memo, int32_t libInd);
    bool OpenLibPart(int32_t libInd);
    void OpenLibPartX(int32_t libInd);
    bool CopyFrom(const CParamHandler& other);

    // --- reading
    // The record, for reading and writing: it counts as changed from here on.
    API_AddParType* FindParam(const char* name) override;
    // The record for reading only (the same look-up and the same error when missing).
    const API_AddParType* LookUpParam(const char* name);
    bool GetNum(const char* name, double& value, int32_t row = 0, int32_t col = 0);
    double GetNumX(const char* name);
    const char16_t* GetStrW(const char* name);
    bool GetStr(const char* name, char* buffer, int32_t bufferLength);
    char* GetStrX(const char* name, char* buffer, int32_t bufferLength);
    bool GetArray(const char* name, CParamNumArray& array);
    void GetArrayX(const char* name, CParamNumArray& array);
    GSErrCode GetErrCode() const override { return err_; }
    const char* GetErrContext() const override { return errContext_; }
    char* GetLibPartName(char* buffer, int32_t bufferLength) override;
    GSErrCode CopyToMemo(API_ElementMemo* memo, double* a, double* b) override;

    // --- writing
    bool NeedEdit() override;
    void SetChanged()
    {
        changed_ = true;
        stamp_ = NextChangeStamp();
    }
    // After the owner wrote the parameters itself (a new element made from the memo).
    void ClearChanged() { changed_ = false; }
    bool SetNum(const char* name, double value, int32_t row = 0, int32_t col = 0) override;
    bool SetNumRaw(const char* name, double value);
    bool SetNumIfChanged(const char* name, double value, bool* changed = nullptr);
    bool SetStr(const char* name, const char* text) override;
    bool SetStrW(const char* name, const char16_t* text) override;
    bool SetStrIfChanged(const char* name, const char* text, bool* changed = nullptr);
    // The element ID text of the memo, written with the parameters. False (error recorded)
    // when nothing is open or the memo is the caller's and has no ID text to set.
    bool SetElemIdText(const char* text);
    bool Copy(const char* name, CParamHandler& other);
    // Without edit-mode check: left and right take side, upper and lower their values,
    // each only when it is at least -1e-5. False unless all four exist as simple values.
    bool SetOversizeParams(const char* left, const char* right, const char* upperName, const char* lowerName,
                           double upper, double lower, double side);

    // --- closing
    bool Close(const API_Element* dest = nullptr, const API_Element* mask = nullptr, bool free = true);
    void FreeParams();

    // --- comparing: 0 when equal. ignore: null-terminated list of wildcard patterns.
    int32_t CompareParams(CParamHandler& other, const char* const* ignore = nullptr,
                          std::vector<std::string>* differing = nullptr);

    // --- state
    int32_t GetParamCount() const { return paramCount_; }
    // The record, for reading and writing: it counts as changed from here on.
    API_AddParType* GetParamByIndex(int32_t i);
    // For reading: the list is written through the handler's own calls only.
    const API_ElementMemo& GetMemo() const { return memo_; }
    bool IsEditMode() const { return edit_; }
    bool IsChanged() const { return changed_; }
    int32_t GetOpenMode() const { return mode_; }
    int32_t GetLibInd() const { return libInd_; }
    API_ElemTypeID GetElemType() const { return API_ElemTypeID(elemType_); }
    const API_Guid& GetElemGuid() const { return guid_; }
    void SetGrowOnSet(bool on) { growOnSet_ = on; }
    void SetDiscard(bool on) { discard_ = on; }
    bool IsDiscard() const { return discard_; }
    // A full element record an owner holds; Close writes with it instead of fetching.
    void SetBorrowedElem(const API_Element* elem) { borrowed_ = elem; }
    void SetError(GSErrCode code, const char* context);
    // How many errors were recorded so far: a caller that keeps what it read can tell
    // whether reading recorded one.
    uint32_t ErrorCount() const { return errorCount_; }

    // --- the list as opened
    // The keeper is told before the open list changes (see IParamOriginalKeeper); null
    // stops it. It must outlive the list or be taken off first.
    void SetOriginalKeeper(IParamOriginalKeeper* keeper);
    // Changes whenever the list may have changed: every write, every record handed out for
    // writing, every new list. While records handed out for writing may still be written
    // through, it changes at every call. No two handlers ever answer the same stamp.
    uint64_t ChangeStamp();
    // Before a record of the list changes; the array accessors call it too.
    void BeforeWrite(const API_AddParType* rec);
    // Before only the value of a record of the list changes: the number of a simple record,
    // the cells, cell handle or row count of an array.
    void BeforeValueWrite(const API_AddParType* rec);

private:
    static uint64_t NextChangeStamp();
    void Reset();
    // What an opening does with the parameters open before it: a discard handler drops them,
    // any other closes them (writing back a handler in edit mode on an element).
    void ReleaseForOpen();
    void TakeList(const API_ElementMemo& memo, bool owned);
    // Before the list is let go or replaced: the keeper's last word.
    void BeforeListGoes();
    // The index look-up without any notice.
    API_AddParType* Find(const char* name);
    void BuildIndex();
    [[noreturn]] void ThrowMissing(const char* name);
    GSErrCode WriteBack(const API_Element* dest, const API_Element* mask);

    int32_t paramCount_ = 0;
    API_AddParType* params_ = nullptr;
    std::vector<API_AddParType*> index_;  // by name, ASCII case folded; empty when not built
    // No two names of the list are equal without regard to case: a record whose name is the
    // one asked for is then the one the index finds, wherever it was learned where to look.
    bool uniqueNames_ = false;
    API_ElementMemo memo_{};
    bool memoOwned_ = false;
    bool edit_ = false;
    bool editAllowed_ = false;
    GSErrCode err_ = NoError;
    char errContext_[64] = {};
    int32_t libInd_ = 0;
    int32_t elemType_ = 0;
    API_Guid guid_ = APINULLGuid;
    int32_t mode_ = kParamClosed;
    const API_Element* borrowed_ = nullptr;
    bool discard_ = false;
    bool changed_ = false;
    bool growOnSet_ = false;
    IParamOriginalKeeper* keeper_ = nullptr;
    // What the keeper has been told of each record: nothing, its value, the whole record.
    enum : uint8_t { kToldNothing, kToldValue, kToldRecord };
    std::vector<uint8_t> told_;
    uint64_t stamp_ = NextChangeStamp();
    uint32_t errorCount_ = 0;
    bool handedOut_ = false;  // a record went out for writing since the list was taken
};

// A handler that drops its changes when it is destroyed; shared by reference count.
class CParamHandlerDiscard : public CParamHandler, public ref_counter<CParamHandlerDiscard> {
public:
    CParamHandlerDiscard() { SetDiscard(true); }
};

// 0 when equal; with sorting, numeric rows that are all 0 are left out and the rest
// compared in sorted order.
int32_t CompareArrayParam(const char* name, CParamHandler& a, CParamHandler& b, bool sortRows);
int32_t CompareParamValues(const char* name, CParamHandler& a, CParamHandler& b, const API_AddParType* ra,
                           const API_AddParType* rb);

}  // namespace vx

// --- memos and parameter lists
// The destination's list (and ID text) replaced by deep copies of the source's.
GSErrCode CopyMemoParamsAndInfo(API_ElementMemo* dest, const API_ElementMemo* src);
void SetMemoInfoString(API_ElementMemo* memo, const char* text);
API_AddParType* FindParamInList(const char* name, API_AddParType** params);
// Writes the memo's parameters to that one element.
GSErrCode ChangeElemParams(const API_Element& elem, const API_Element* mask, const API_ElementMemo* memo);
// A deep copy of a list: every array in a handle of its own, the host pointer cleared.
GSErrCode CopyParamList(API_AddParType** src, API_AddParType*** dest);
