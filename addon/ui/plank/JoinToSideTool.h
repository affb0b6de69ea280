#pragma once
// Page 6 of the plank palette: joints where the ends of target planks (the male parts) meet
// the sides of operator pieces (the female parts): tenon and mortise, dovetail, a hidden shoe
// from the main settings' shoe catalogue, or a balk wedge. The page keeps its values in the
// joint settings record "TBSI", written at every change of the type, of "Use material
// specific defaults" and of the selection, and can take them from the settings of the
// selected plank's material.

#include <cstdint>
#include <string>
#include <vector>

#include "DGItems.h"
#include "UC.h"
#include "machining/JointSettings.h"
#include "shell/host/ElemList.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

struct CWoxJoinToParams;

// What the page's command does to the parameters after the page has filled them, for this
// run only: the width is given for a dovetail and a balk wedge; a balk wedge with a border
// top of about nothing runs with −0.04 and has no tenon bottom gap, side gap or broadening.
void AdjustJoinToSideRun(CWoxJointSettings& joint);

class CWoxJoinToSideTool : public CWoxToolChild,
                           public DG::ButtonItemObserver,
                           public DG::UserControlObserver,
                           public DG::CheckItemObserver,
                           public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 3;
    enum Item : short {
        kStatus = 1,
        kGetOperators = 2,
        kSelect = 3,
        kOperatorText = 4,
        kGetMarquee = 5,
        kShow = 6,
        kDo = 8,
        kType = 10,
        kTenonLengthText = 11,
        kTenonLength = 12,
        kBorderTop = 14,
        kBorderBot = 16,
        kBorderSidesText = 17,
        kBorderSides = 18,
        kRounding = 20,
        kBotGapText = 21,
        kBotGap = 22,
        kSideGap = 24,
        kTopGap = 26,
        kAngle = 28,
        kUseMaterial = 29,
        kShoeText = 30,
        kShoe = 31,
        kResult = 34,
    };

    CWoxJoinToSideTool(DG::Palette& palette, const DG::TabControl& tabs);
    // Does not write "TBSI": the record follows every change as it happens.
    ~CWoxJoinToSideTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    // The items from a joint settings record.
    void SetItems(const CWoxJointSettings& record);
    // The record: the stored "TBSI" over the defaults of the joint parameters, the page's
    // fields from the items; written as "TBSI" and, with parameters, copied into their joint
    // settings (the rest of the parameters, their flag among them, stays as the caller made it).
    void SaveSettings(CWoxJoinToParams* params);
    // The items that the type and "Use material specific defaults" govern, the material's
    // defaults when they are asked for (from a type change, or with the check box set), then
    // the record written and the status line.
    void UpdateJointType(bool fromTypeChange);

private:
    // The join-to-side command through the command wrapper.
    void JoinToSideCommand();
    // The status line, inside an operation environment of its own when none is open.
    void RefreshStatus();
    // The shoe popup from the catalogue, choosing the shoe with the id.
    void FillShoes(const char* storedId);
    // The joint node of the type for the last selected object (its material's, else the
    // global one) into a record shown by the items; nothing when there is none.
    void LoadMaterialDefaults(int32_t type);

    DG::LeftText status_;
    DG::Button getOperators_;
    DG::Button select_;
    DG::LeftText operatorText_;
    DG::Button getMarquee_;
    DG::Button show_;
    DG::Button do_;
    UC::UC257 type_;
    DG::LengthEdit tenonLength_;
    DG::LengthEdit borderTop_;
    DG::LengthEdit borderBot_;
    DG::LeftText borderSidesText_;
    DG::LengthEdit borderSides_;
    DG::LengthEdit rounding_;
    DG::LengthEdit botGap_;
    DG::LengthEdit sideGap_;
    DG::LengthEdit topGap_;
    DG::AngleEdit angle_;
    DG::CheckBox useMaterial_;
    UC::UC257 shoe_;
    DG::LeftText result_;
    vx::CElemListHolderNoDup operators_;
    MarqueeArea marquee_;
    // The ids of the shoes, in popup order.
    std::vector<std::string> shoeIds_;
};
