#pragma once
// The lap joint dialog of the machining palette's Tools section (icon 7): laps the selected
// planks with the picked operator planks (or, with none picked, with each other), each lap
// stored as a lap operation that follows changes; and re-applies selected lap operations
// with changed values. Its settings are the record "WOLJ", which is also the lap
// operation's parameter record.

#include <cstdint>

#include "DGItems.h"
#include "UC.h"
#include "machining/OpBase.h"
#include "shell/host/ElemList.h"
#include "ui/machining/OpDlgBase.h"

class CWoxOpLapDlg : public CWoxOpDlgBase,
                     public DG::ButtonItemObserver,
                     public DG::UserControlObserver,
                     public DG::CheckItemObserver,
                     public DG::RealEditObserver,
                     public DG::RadioItemObserver {
public:
    static constexpr int32_t kPageNumber = 45;
    enum Item : short {
        kA = 3,
        kB = 5,
        kC = 7,
        kD = 9,
        kE = 11,
        kCutSide = 13,
        kMaintain = 14,
        kDoNew = 15,
        kStatus = 16,
        kNoAdjusting = 19,
        kAdjustEnds = 20,
        kAdjustToSide = 21,
        kGetOperators = 23,
        kSelect = 24,
        kOperators = 25,
        kTargets = 26,
    };

    CWoxOpLapDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxOpLapDlg() override;

    // 15 the laps (or, in the edit mode, the edit apply), 23 operators from the selection,
    // 24 select them; a failure in a message box; the status lines afterwards.
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    // The stored record over zeros, "Maintain machinings" on whatever was stored.
    void LoadSettings() override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;

    // The items as a record (the bytes no item sets zero), stored as "WOLJ".
    WoxLapSettings ReadRecord();
    // Shows the record (a cut side outside 1 to 4 as Top, an adjusting outside 0 to 2 as "No
    // adjusting"), stores what the items then hold and updates the status lines.
    void ShowRecord(const WoxLapSettings& record);
    void UpdateLapStatus();

    CWoxOpLap::CEditData& Edit() { return static_cast<CWoxOpLap::CEditData&>(EditData()); }
    const vx::CElemListHolderNoDup& Operators() const { return operators_; }

protected:
    int32_t OperationType() const override { return CWoxOpBase::kTypeLap; }
    bool ShowOperation(const CWoxOpBase& op) override;
    void ClearEditData() override { Edit().Clear(); }

private:
    void LaunchOpLap();

    DG::LengthEdit a_, b_, c_, d_, e_;
    UC::UC257 cutSide_;
    DG::CheckBox maintain_;
    DG::Button doNew_;
    DG::LeftText status_;
    DG::RadioButton noAdjusting_, adjustEnds_, adjustToSide_;
    DG::Button getOperators_;
    DG::Button select_;
    DG::LeftText operatorsText_;
    DG::LeftText targets_;

    vx::CElemListHolderNoDup operators_;
};
