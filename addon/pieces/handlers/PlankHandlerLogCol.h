#pragma once
// The handler of one log column: a library-part object whose part derives from the log
// column subtype. Like the log part, its part keeps parameters of its own; the column stands
// on base irons and may be tilted in the direction of the object's angle, and its machinings
// live only in the machining table "iMc"/"iMcStr".

#include <cstdint>

#include "pieces/PlankHandler.h"

class CWoxPlankHandlerLogCol : public IWoxPlankHandler {
public:
    // Bound to the element, or to nothing (an empty record, no parameters) without one.
    explicit CWoxPlankHandlerLogCol(const API_Element* elem);

    // --- what a piece answers
    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;
    // 0 priority (10), 1 projection type, 2 force projection update, 3 and 5 0, 4 goes to
    // CNC (1); other kinds 0 and false.
    bool GetNumProp(int32_t kind, double& value) override;
    // Only kind 2.
    bool SetNumProp(int32_t kind, double value) override;
    // 0 and 3 empty, 1 and 2 the column code; other kinds empty and false.
    bool GetTextProp(int32_t kind, char* buffer, int32_t size) override;
    double GetTolerance(int32_t) override { return 0.01; }
    void GetMcTbl(CWoxMcList& list) override;
    void PutMcTbl(CWoxMcList& list) override;
    // The bottom moves along the column with the object; the length follows both changes.
    void MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta) override;
    // The end shape of the bottom (or the top) becomes none.
    void ResetEndShape(bool atBegin) override;
    // 0 for a piece of another kind; else the sign of the first difference.
    int32_t ComparePiece(IWoxPlankHandler& other, bool mode) override;

    // --- what a wrapped element answers
    bool BeforeSave(bool write, bool checkDependents) override;
    void AfterSave(int32_t) override {}
    CWoxElemBase* Duplicate(CWoxElemBase* target, int32_t options) override;
    bool ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story) override;
    int32_t GetProjInfo(WoxProjInfo*) override { return 0; }

    // The heights of the base irons at the bottom and the top of the column.
    void GetIronHeights(double& bottom, double& top);
};
