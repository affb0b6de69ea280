#pragma once
// The handler of one log of a log wall: a library-part object whose part derives from the
// log subtype. The log part is older than the plank part and keeps its own parameters (many
// of them Finnish words); the handler reads them as the piece model of every piece (a
// bottom line, properties, machinings, end changes, comparison). A log keeps machinings in
// an old table of its own ("machining" with one text per row in "machiningstr", grooves
// across it in "sal") beside the machining table "iMc"/"iMcStr" of every piece, and the
// handler translates both ways between the old rows and the machining classes.

#include <cstdint>
#include <memory>

#include "pieces/PlankHandler.h"
#include "pieces/handlers/LogOldRows.h"

class CWoxMcBase;
namespace vx {
class CParamNumArray;
class CParamStrArray;
}  // namespace vx

class CWoxPlankHandlerLog : public IWoxPlankHandler {
public:
    // Bound to the element, or to nothing (an empty record, no parameters) without one.
    explicit CWoxPlankHandlerLog(const API_Element* elem);

    // --- what a piece answers
    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;
    // 0 priority (10), 1 projection type, 2 force projection update, 3 delete related (0),
    // 4 goes to CNC (bit 0 of iFlags clear), 5 the begin offset; other kinds 0 and false.
    bool GetNumProp(int32_t kind, double& value) override;
    // Only kind 2.
    bool SetNumProp(int32_t kind, double value) override;
    // 0 quality, 1 and 2 the log type, 3 empty; other kinds empty and false.
    bool GetTextProp(int32_t kind, char* buffer, int32_t size) override;
    double GetTolerance(int32_t kind) override;
    void GetMcTbl(CWoxMcList& list) override;
    void PutMcTbl(CWoxMcList& list) override;
    // The changes go into the extensions "alkuextra" and "loppuextra"; the object stays.
    void MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta) override;
    // A window tongue's offset is folded into the extension, and the end becomes straight.
    void ResetEndShape(bool atBegin) override;
    // 0 for a piece of another kind; else the first difference of size, texts and tables.
    int32_t ComparePiece(IWoxPlankHandler& other, bool mode) override;

    // --- what a wrapped element answers
    bool BeforeSave(bool write, bool checkDependents) override;
    void AfterSave(int32_t) override {}
    CWoxElemBase* Duplicate(CWoxElemBase* target, int32_t options) override;
    bool ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story) override;
    int32_t GetProjInfo(WoxProjInfo*) override { return 0; }

    // --- the log's measures
    LogHalfOffsets GetHalfOffsets();
    // The window-tongue offset of the end's shape (minus "karap" for a window tongue) plus
    // the end's extension. Raise 0x810600ca when the part lacks a parameter read.
    double GetBegOffset();
    double GetEndOffset();

private:
    double EndOffset(const char* shapeName, const char* extraName);
    // The old table's rows into the list (after the machining table), each marked as
    // coming from the old table with its row.
    void GetMcTblInt(CWoxMcList& list);
    std::unique_ptr<CWoxMcBase> FromOldRow(vx::CParamNumArray& table, vx::CParamStrArray& texts, int32_t row,
                                           const LogHalfOffsets& half, double begOffset);
    // Writes the machining as row k of the old table: false when it takes no row (a groove
    // that went into "sal", or a machining skipped with its log line).
    bool PutOldRow(const CWoxMcBase& mc, vx::CParamNumArray& table, vx::CParamStrArray& texts, int32_t k,
                   const LogHalfOffsets& half, double begOffset);
    // A groove across the top or the bottom (given in log measure) goes into "sal" for the
    // manufacturer whose machines read grooves there; false when the groove is not one.
    bool GrooveToSal(const CWoxMcBase& groove);
};
