#pragma once
// The saw dialog of the machining palette's Tools section (icon 5): saws pieces lengthwise
// by one or two planes the user clicks in the model, or by other selected pieces acting as
// cutters, and re-applies selected side-cut operations with changed values. Its settings are
// the side-cut record "WOCS", which is also the data record of a stored side cut.

#include <cstdint>

#include "DGItems.h"
#include "Geom3D.h"
#include "UC.h"
#include "machining/OpBase.h"
#include "machining/SideCut.h"
#include "shell/host/ElemList.h"
#include "ui/machining/OpDlgBase.h"
#include "ui/machining/SawRecord.h"

class CWoxOpCutSideDlg : public CWoxOpDlgBase,
                         public DG::ButtonItemObserver,
                         public DG::UserControlObserver,
                         public DG::CheckItemObserver,
                         public DG::RealEditObserver,
                         public DG::RadioItemObserver {
public:
    static constexpr int32_t kPageNumber = 48;
    enum Item : short {
        kAbove = 1,
        kBelow = 2,
        kGap = 4,
        kPick1 = 5,
        kReset1 = 6,
        kPick2 = 7,
        kReset2 = 8,
        kByCutters = 9,
        kEnds = 11,
        kTop = 13,
        kBottom = 15,
        kLeft = 17,
        kRight = 18,
        kRightValue = 19,
        kSearch = 20,
        kSurface = 22,
        kSides = 24,
        kFollow = 25,
        kAddNew = 26,
        kStatus = 27,
        kGetPlanks = 28,
        kSelect = 29,
        kListStatus = 30,
    };

    CWoxOpCutSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxOpCutSideDlg() override;

    // 5, 7 pick plane 1 or 2; 6, 8 clear it; 26 saw (or, in the edit mode, the edit apply);
    // 28 the selection becomes the list of planks to cut; 29 the list selected in the host.
    // The status line is emptied first; a failure is shown in a message box; the items'
    // enabling follows afterwards, also after a failure.
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    // The stored record over a zero one, "Automatic update" always on, plane 1 the working
    // plane when one is set. The stored planes are not taken.
    void LoadSettings() override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;

    // Shows the record's kind, gap, oversizes and switches (not its planes) in the items.
    void ShowRecord(const WoxSideCutRecord& record);
    // The items and the two planes as a record (the bytes the dialog does not use zero),
    // stored as "WOCS".
    WoxSideCutRecord ReadItems();
    // Stores the record and enables the items by the cut kind (the planes' clear buttons
    // only for a set plane, the right oversize only with R on); the list's status.
    void UpdateCutSideItems();

    const PlaneEq& Plane(int32_t n) const { return n == 2 ? plane2_ : plane1_; }
    const vx::CElemListHolderNoDup& PlanksToCut() const { return planks_; }
    CWoxOpSideCut::CEditData& Edit() { return static_cast<CWoxOpSideCut::CEditData&>(EditData()); }

protected:
    int32_t OperationType() const override { return CWoxOpBase::kTypeSideCut; }
    bool ShowOperation(const CWoxOpBase& op) override;
    void UpdateItemEnabling() override { UpdateCutSideItems(); }
    void ClearEditData() override { Edit().Clear(); }

private:
    void PickPlane(int32_t n);
    void ResetPlane(int32_t n);
    void LaunchOpSideCut();
    int32_t CutKind() const;

    PlaneEq plane1_{0, 0, 0, 0};
    PlaneEq plane2_{0, 0, 0, 0};
    vx::CElemListHolderNoDup planks_;

    DG::RadioButton above_;
    DG::RadioButton below_;
    DG::RadioButton byCutters_;
    DG::LengthEdit gap_;
    DG::Button pick1_;
    DG::Button reset1_;
    DG::Button pick2_;
    DG::Button reset2_;
    DG::LengthEdit ends_;
    DG::LengthEdit top_;
    DG::LengthEdit bottom_;
    DG::LengthEdit left_;
    DG::CheckBox right_;
    DG::LengthEdit rightValue_;
    DG::CheckBox search_;
    UC::UC257 surface_;
    UC::UC257 sides_;
    DG::CheckBox follow_;
    DG::Button addNew_;
    DG::LeftText status_;
    DG::Button getPlanks_;
    DG::Button select_;
    DG::LeftText listStatus_;
};

// A stored "WOCS" record of version 0 decoded over the record (DecodeSideCutRecord); false,
// the record untouched, when none is stored.
bool ReadSideCutRecord(WoxSideCutRecord& record);
void WriteSideCutRecord(const WoxSideCutRecord& record);
