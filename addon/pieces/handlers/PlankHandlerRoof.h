#pragma once
// The read-only wrapper of a host roof, so that tools can cut and fit pieces against a roof
// plane as against another piece. Reading a roof as a piece is not available: making one
// raises std::runtime_error naming the class.

#include "pieces/PlankHandler.h"

class CWoxPlankHandlerRoof : public IWoxPlankHandler {
public:
    explicit CWoxPlankHandlerRoof(const API_Element& elem);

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
