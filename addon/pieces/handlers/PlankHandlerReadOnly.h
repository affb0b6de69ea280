#pragma once
// What the read-only pieces share: the wrappers of host roofs and other host elements, which
// tools fit and cut pieces against as against other pieces. They answer their bottom line
// and nothing else of a piece, and refuse every operation that would change the element.

#include "pieces/PlankHandler.h"

class CWoxPlankHandlerReadOnly : public IWoxPlankHandler {
public:
    // --- what a piece answers: no properties, no machinings, no tolerance
    bool GetNumProp(int32_t kind, double& value) override;
    bool GetTextProp(int32_t kind, char* buffer, int32_t size) override;
    double GetTolerance(int32_t) override { return 0.0; }
    void GetMcTbl(CWoxMcList&) override {}
    void PutMcTbl(CWoxMcList&) override {}
    // A read-only piece is no piece of a listing: it is the same piece only as itself (the
    // same element); others are ordered by their GUIDs, so that sorting is well defined.
    int32_t ComparePiece(IWoxPlankHandler& other, bool mode) override;

    // --- what a wrapped element answers: never written, never copied
    API_Element* GetElemMask() override;
    bool BeforeSave(bool, bool) override { return false; }
    void AfterSave(int32_t) override {}
    CWoxElemBase* Duplicate(CWoxElemBase* target, int32_t options) override;
    int32_t UpdateDependents() override { return 0; }
    bool ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story) override;
    int32_t GetProjInfo(WoxProjInfo*) override { return 0; }

protected:
    // Read-only from the start, bound to the record (parameters only for objects).
    void Bind(const API_Element& elem);
    // vx::CAcadException 0x8106038a: "<class>::<operation> - operation not supported ...".
    [[noreturn]] void Refuse(const char* operation) const;
    virtual const char* ClassName() const = 0;
};
