#pragma once
// The join-to-side dialog of the machining palette's Tools section (icon 4): joins the ends
// of the selected planks to the sides of the picked operator planks (or, with none picked,
// of every plank they meet) with a tenon and mortise, a dovetail, a hidden shoe from the
// shoe catalogue or a balk wedge; each joint is stored as a tenon operation, and selected
// tenon operations are re-applied with the changed values. Its settings are the joint
// settings record "WOJS".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DGItems.h"
#include "UC.h"
#include "machining/JointSettings.h"
#include "machining/OpBase.h"
#include "shell/host/ElemList.h"
#include "ui/machining/OpDlgBase.h"
#include "ui/machining/OpJoinToSideRecord.h"

struct CWoxJoinToParams;

class CWoxOpJoinToSideDlg : public CWoxOpDlgBase,
                            public DG::ButtonItemObserver,
                            public DG::UserControlObserver,
                            public DG::CheckItemObserver,
                            public DG::RealEditObserver,
                            public DG::RadioItemObserver {
public:
    static constexpr int32_t kPageNumber = 47;
    enum Item : short {
        kUseMaterial = 2,
        kType = 4,
        kAnchor = 6,
        kTenonLength = 8,
        kBorderBot = 10,
        kBorderTopRadio = 11,
        kBorderTop = 12,
        kBorderSidesRadio = 13,
        kBorderSides = 14,
        kWidthRadio = 15,
        kWidth = 16,
        kHeightRadio = 17,
        kHeight = 18,
        kRounding = 20,
        kBotGap = 22,
        kSideGap = 24,
        kTopGap = 26,
        kAngle = 28,
        kRotation = 30,
        kMoveRight = 32,
        kDouble = 33,
        kDoubleLength = 35,
        kDoubleBot = 37,
        kDoubleTop = 39,
        kDoubleLeft = 41,
        kDoubleRight = 43,
        kJoinTo = 45,
        kMaintain = 46,
        kShoeText = 47,
        kShoe = 48,
        kDoNew = 49,
        kStatus = 50,
        kTopmostDrillText = 51,
        kTopmostDrill = 52,
        kGetOperators = 54,
        kSelect = 55,
        kGetMarquee = 56,
        kShow = 57,
        kOperatorText = 58,
        kTargetText = 59,
        kAnchorSideText = 60,
        kAnchorSide = 61,
    };

    CWoxOpJoinToSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxOpJoinToSideDlg() override;

    // 49 the joints (or, in the edit mode, the edit apply), 54 operators from the selection,
    // 55 select them, 56 the marquee stored, 57 put back; a failure in a message box; the
    // status lines afterwards.
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    // The stored record over zeros (its flag set), "Maintain machinings" on whatever was
    // stored.
    void LoadSettings() override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;

    // The items as a joint settings record over the values the dialog always writes, stored
    // as "WOJS"; with parameters, also their joint part (the rest of them as they were).
    CWoxJointSettings ReadRecord(CWoxJoinToParams* params = nullptr);
    // Shows the record (the shoe, topmost drill and anchor side only for a hidden shoe), then
    // the items of its type, which stores the record.
    void ShowRecord(const CWoxJointSettings& record);
    // The items the joint type shows and enables; with defaults (not for a hidden shoe) the
    // type's joint node for the selected object's material shown, keeping what the dialog
    // decides itself; then the record stored and the status lines.
    void UpdateJoinToSideType(bool loadDefaults);
    // The parameters of a new command: their flag set unless Shift is held, the joint part
    // the dialog's record (stored).
    std::unique_ptr<CWoxJoinToParams> NewCommandParams();
    void UpdateJoinStatus();

    CWoxOpTenon::CEditData& Edit() { return static_cast<CWoxOpTenon::CEditData&>(EditData()); }
    const vx::CElemListHolderNoDup& Operators() const { return operators_; }
    const std::vector<std::string>& ShoeIds() const { return shoeIds_; }

protected:
    int32_t OperationType() const override { return CWoxOpBase::kTypeTenon; }
    bool ShowOperation(const CWoxOpBase& op) override;
    // The type's and the radios' enabling, "Select" and "Show" as the status has them.
    void UpdateItemEnabling() override
    {
        UpdateTypeItems();
        UpdateJoinStatus();
    }
    void DisableItemsForEdit() override { type_.Disable(); }
    void ClearEditData() override { Edit().Clear(); }

private:
    void LaunchOpJoinToSide();
    // The items from the record, without storing it.
    CWoxJointSettings ItemsRecord();
    // Steps of UpdateJoinToSideType: the visibility and enabling of the type's items.
    void UpdateTypeItems();
    void LoadTypeDefaults(int32_t type);

    UC::UC257 type_;
    UC::UC257 anchor_;
    DG::LengthEdit tenonLength_, borderBot_;
    DG::RadioButton borderTopRadio_;
    DG::LengthEdit borderTop_;
    DG::RadioButton borderSidesRadio_;
    DG::LengthEdit borderSides_;
    DG::RadioButton widthRadio_;
    DG::LengthEdit width_;
    DG::RadioButton heightRadio_;
    DG::LengthEdit height_;
    DG::LengthEdit rounding_, botGap_, sideGap_, topGap_;
    DG::AngleEdit angle_, rotation_;
    DG::LengthEdit moveRight_;
    DG::CheckBox double_;
    DG::LengthEdit doubleLength_, doubleBot_, doubleTop_, doubleLeft_, doubleRight_;
    UC::UC257 joinTo_;
    DG::CheckBox maintain_;
    UC::UC257 shoe_;
    DG::Button doNew_;
    DG::LeftText status_;
    DG::LengthEdit topmostDrill_;
    DG::Button getOperators_, select_, getMarquee_, show_;
    DG::LeftText operatorText_, targetText_;
    UC::UC257 anchorSide_;

    vx::CElemListHolderNoDup operators_;
    MarqueeArea marquee_;
    // The ids of the shoe popup's items, in popup order.
    std::vector<std::string> shoeIds_;
};
