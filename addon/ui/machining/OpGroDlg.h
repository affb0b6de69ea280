#pragma once
// The groove dialog of the machining palette's Tools section (icon 6): lets target pieces
// (the male parts: the selection, or the pieces inside a stored marquee) into operator
// pieces (the female parts of a stored list) by grooves sized from the target's section
// plus oversizes or by forced dimensions, each stored as a groove operation that follows
// changes; and re-applies selected groove operations with changed values. Its settings are
// the record "WOGR", which is also the stored groove operation's data.

#include <cstdint>

#include "DGItems.h"
#include "UC.h"
#include "machining/OpBase.h"
#include "shell/host/ElemList.h"
#include "ui/machining/OpDlgBase.h"

class CWoxOpGroDlg : public CWoxOpDlgBase,
                     public DG::ButtonItemObserver,
                     public DG::UserControlObserver,
                     public DG::CheckItemObserver,
                     public DG::RealEditObserver,
                     public DG::RadioItemObserver {
public:
    static constexpr int32_t kPageNumber = 49;
    enum Item : short {
        kTargets = 2,
        kGetOperators = 3,
        kSelect = 4,
        kOperators = 5,
        kGetMarquee = 6,
        kShow = 7,
        kByOversize = 9,
        kEnds = 11,
        kTop = 13,
        kBottom = 15,
        kLeft = 17,
        kRightGiven = 18,
        kRight = 19,
        kSearchFemale = 20,
        kForced = 21,
        kWidth = 23,
        kHeight = 25,
        kDepth = 27,
        kPerpendicular = 28,
        kMoveZ = 30,
        kMoveY = 32,
        kTargetSurface = 35,
        kGrooveType = 37,
        kMaintain = 38,
        kDoNew = 39,
        kStatus = 41,
    };

    CWoxOpGroDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxOpGroDlg() override;

    // 3 operators from the selection, 4 select them, 6 keep the host's marquee, 7 show it,
    // 39 the groove joint (or, in the edit mode, the edit apply); a failure in a message box.
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    // The stored record over zeros, "Maintain machinings" on and both popups on their first
    // entries whatever was stored.
    void LoadSettings() override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;

    // Shows the record in the items (the right oversize the left one while R is off; a popup
    // value it has no entry for shows the first entry), then UpdateGroItems.
    void ShowRecord(const WoxGroToolValues& record);
    // The items as a record (byte 7 and the last 64 bytes zero), stored as "WOGR".
    WoxGroToolValues ReadRecord();
    // Stores the record read from the items; the oversizes follow the dimensioning choice
    // and R (the right edit showing the left value while R is off); the status texts.
    void UpdateGroItems();

    CWoxOpGro::CEditData& Edit() { return static_cast<CWoxOpGro::CEditData&>(EditData()); }
    const vx::CElemListHolderNoDup& Operators() const { return operators_; }

protected:
    int32_t OperationType() const override { return CWoxOpBase::kTypeGro; }
    bool ShowOperation(const CWoxOpBase& op) override;
    void UpdateItemEnabling() override { UpdateGroItems(); }
    void ClearEditData() override { Edit().Clear(); }

private:
    void LaunchOpGroove();

    DG::LeftText targets_;
    DG::Button getOperators_;
    DG::Button select_;
    DG::LeftText operatorsText_;
    DG::Button getMarquee_;
    DG::Button show_;
    DG::RadioButton byOversize_;
    DG::LengthEdit ends_, top_, bottom_, left_;
    DG::CheckBox rightGiven_;
    DG::LengthEdit right_;
    DG::CheckBox searchFemale_;
    DG::RadioButton forced_;
    DG::LengthEdit width_, height_, depth_;
    DG::CheckBox perpendicular_;
    DG::LengthEdit moveZ_, moveY_;
    UC::UC257 targetSurface_;
    UC::UC257 grooveType_;
    DG::CheckBox maintain_;
    DG::Button doNew_;
    DG::LeftText status_;

    vx::CElemListHolderNoDup operators_;
    MarqueeArea marquee_;
};
