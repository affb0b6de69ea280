#pragma once
// Page 5 of the element palette: the boards page. It works on boards and panels, mostly
// those the boarding of element layers laid: cuts them by a line or a picked polygon, joins
// them, nails them to the framing, gives them a panel profile, sets a stacked panel's height
// and the lock that keeps a board when its element is boarded again, and explodes stacked
// panels into planks. Its choices are kept as the record "WEBO" (ElemBoardRecord.h). When a
// board is selected the page shows its lock and, for a stacked panel, its stacking height
// (a projection board's master's values).

#include <cstdint>
#include <string>
#include <vector>

#include "DGItems.h"
#include "UC.h"
#include "geometry/Vector3D.h"
#include "shell/XmlAccess.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

class CWoxBoardPanel;
struct ElemBoardRecord;

// The page's record "WEBO" of the main configuration file; the defaults when there is none
// or it is of another block version.
ElemBoardRecord ReadElemBoardRecord();
// Writes the record of the page's choices: byte 0 1 for the polygon, byte 1 the keep value
// (0, 1 or 2; anything else is written as 0), the rest zero.
void WriteElemBoardRecord(bool cutWithPolygon, int32_t keep);

class CWoxElemBoardTool : public CWoxToolChild,
                          public DG::ButtonItemObserver,
                          public DG::CheckItemObserver,
                          public DG::RadioItemObserver,
                          public DG::UserControlObserver,
                          public DG::RealEditObserver,
                          public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 26;
    enum Item : short {
        kCutWithLine = 2, kCutWithPolygon = 3, kPick = 4, kKeepBoth = 6, kKeepLeft = 7, kKeepRight = 8, kCut = 9,
        kJoin = 10, kToFill = 12, kPickProfile = 13, kSetShape = 14, kPanelings = 15, kStatus = 16, kLocked = 17,
        kNailings = 18, kExplode = 19, kStackingHeight = 21,
    };
    // Entries of the main string list.
    enum Text : int32_t { kSelectTargetsText = 3, kWorkedOnText = 72, kSelectPanelingText = 122 };
    // A stacked panel's stacking height is above this.
    static constexpr double kStackedPanelMin = 0.0005;

    CWoxElemBoardTool(DG::Palette& palette, const DG::TabControl& tabs);
    // Leaves the notifications and detaches its items.
    ~CWoxElemBoardTool() override;

    // Writes the record, takes a reloaded elements file, clears the status line and runs the
    // command of the item; an exception in a message box. The item states follow in every
    // case.
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    // The record's choices, the panelings of the elements file in the popup, the selected
    // board, the item states; an exception in a message box.
    void LoadSettings() override;

    // Button 4 enabled exactly with "Cut with polygon"; buttons 12 and 14 exactly while a
    // profile is held.
    void UpdateItemStates();
    // The lock and the stacking height of the last selected board (a projection's master);
    // with no board selected the height edit is disabled.
    void ShowSelectedBoard();
    // Writes "WEBO" from the radio buttons.
    void WriteToolRecord();

    // The page's commands (not built yet: each throws std::runtime_error naming itself).
    void PickCutPolygon();
    void CutBoards();
    void JoinBoards();
    void ExplodeBoards();
    void DrawProfile();
    void PickProfile();
    void SetShape();
    void RunNailings();
    void ApplyLockOrStacking(bool lock);

    void SetStatus(const std::string& text);
    std::string Status() const;
    const PlanePolygon& CutPolygon() const { return cutPolygon_; }
    const XmlNode& Profile() const { return profile_; }
    const std::vector<XmlNode>& Panelings() const { return panelings_; }

    // --- item events
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;

    // --- host notifications
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

private:
    void AttachItems(bool attach);
    void RunCommand(int32_t id);
    void FillPanelingPopup();
    // The paneling chosen in the popup becomes the profile and is set on the selected boards.
    void OnPanelingChosen();

    DG::RadioButton cutWithLine_;
    DG::RadioButton cutWithPolygon_;
    DG::Button pick_;
    DG::RadioButton keepBoth_;
    DG::RadioButton keepLeft_;
    DG::RadioButton keepRight_;
    DG::Button cut_;
    DG::Button join_;
    DG::Button toFill_;
    DG::Button pickProfile_;
    DG::Button setShape_;
    UC::UC257 panelingPopup_;
    DG::LeftText status_;
    DG::CheckBox locked_;
    DG::Button nailings_;
    DG::Button explode_;
    DG::LengthEdit stackingHeight_;

    PlanePolygon cutPolygon_;
    XmlNode profile_;
    std::vector<XmlNode> panelings_;
    // Filling items fires their change events: those are not the user's.
    int32_t filling_ = 0;
};
