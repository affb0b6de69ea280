#pragma once
// The read-only wrapper of a host element that can be read as a piece (a wall, column, beam,
// slab or object), so that tools can fit pieces to it as to another piece. Reading a host
// element as a piece is not available: CanWrap cannot tell for a candidate, and making one
// raises std::runtime_error naming the class.

#include "pieces/PlankHandler.h"

class CWoxPlankHandlerAcElem : public IWoxPlankHandler {
public:
    explicit CWoxPlankHandlerAcElem(const API_Element& elem);

    // Whether the element can be read as a piece: false for the kinds whose axis is never
    // read (all but walls, columns, beams, objects and slabs) and for the add-on's own
    // pieces. For any other element std::runtime_error naming the class.
    static bool CanWrap(const API_Element& elem);

    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;
    bool GetNumProp(int32_t kind, double& value) override;
    bool GetTextProp(int32_t kind, char* buffer, int32_t size) override;
    double GetTolerance(int32_t kind) override;
    void GetMcTbl(CWoxMcList& list) override;
    void PutMcTbl(CWoxMcList& list) override;
    int32_t ComparePiece(IWoxPlankHandler& other, bool mode) override;
    bool BeforeSave(bool write, bool checkDependents) override;
    void AfterSave(int32_t result) override;
    CWoxElemBase* Duplicate(CWoxElemBase* target, int32_t options) override;
    int32_t UpdateDependents() override;
    bool ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story) override;
    int32_t GetProjInfo(WoxProjInfo* info) override;
};
