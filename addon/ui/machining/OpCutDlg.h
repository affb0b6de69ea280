#pragma once
// The cut and join dialog of the machining palette's Tools section (icon 1): cuts the picked
// planks at a clicked or drawn place, with a plain cut or a simple scarf with drilled pins,
// joins collinear planks into one, and re-applies selected cut operations with changed
// values. Its settings are the cut-and-join record "TBCJ" that the plank palette's cut page
// shares.

#include <cstdint>

#include "DGItems.h"
#include "UC.h"
#include "machining/CutJoinRecord.h"
#include "machining/OpBase.h"
#include "ui/machining/OpDlgBase.h"

class CWoxOpCutDlg : public CWoxOpDlgBase,
                     public DG::ButtonItemObserver,
                     public DG::RealEditObserver,
                     public DG::PosIntEditObserver,
                     public DG::CheckItemObserver,
                     public DG::UserControlObserver {
public:
    static constexpr int32_t kPageNumber = 44;
    enum Item : short {
        kCut = 1,
        kJoin = 2,
        kJointType = 4,
        kClick = 6,
        kDrawLine = 7,
        kGap = 8,
        kStatus = 10,
        kMaintain = 11,
        kJointGroup = 12,
        kSide = 14,
        kA = 16,
        kB = 18,
        kDrillCount = 20,
        kDrillDia = 22,
        kJointPicture = 23,
        kMidDrillDist = 25,
    };

    CWoxOpCutDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxOpCutDlg() override;

    // 1 cut (or, in the edit mode, the edit apply), 2 join; a failure goes to the log window.
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    // The stored record over the defaults, "Maintain machinings" always on.
    void LoadSettings() override;
    bool GetNoSelectionHint(char* buffer, size_t length) override;
    bool GetSelectionHint(char* buffer, size_t length) override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void PosIntEditChanged(const DG::PosIntEditChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    // Shows the record in the items.
    void ShowRecord(const WoxCutJoinSettings& record);
    // The items as a record (bytes between and after the fields zero), stored as "TBCJ".
    WoxCutJoinSettings ReadItems();
    // The joint settings are enabled exactly for the joint type "Simple scarf" (3) or more.
    void UpdateCutJointItems();

    CWoxOpCut::CEditData& Edit() { return static_cast<CWoxOpCut::CEditData&>(EditData()); }

protected:
    int32_t OperationType() const override { return CWoxOpBase::kTypeCut; }
    bool ShowOperation(const CWoxOpBase& op) override;
    void UpdateItemEnabling() override { UpdateCutJointItems(); }
    void DisableItemsForEdit() override;
    void ClearEditData() override { Edit().Clear(); }

private:
    void LaunchOpCut();
    void LaunchOpJoin();

    DG::Button cut_;
    DG::Button join_;
    UC::UC257 jointType_;
    DG::RadioButton click_;
    DG::RadioButton drawLine_;
    DG::LengthEdit gap_;
    DG::LeftText status_;
    DG::CheckBox maintain_;
    UC::UC257 side_;
    DG::LengthEdit a_;
    DG::LengthEdit b_;
    DG::PosIntEdit drillCount_;
    DG::LengthEdit drillDia_;
    DG::LengthEdit midDrillDist_;
};
