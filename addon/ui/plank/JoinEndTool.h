#pragma once
// Page 4 of the plank palette: joins the ends of the selected planks to each other with a
// gap. A marquee taken on the page tells which end of each plank stays (the end inside it);
// without one the longer part stays.

#include "DGItems.h"
#include "shell/host/ElemList.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

class CWoxJoinEndTool : public CWoxToolChild, public DG::ButtonItemObserver, public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 1;
    enum Item : short { kDo = 1, kGap = 3, kStatus = 4, kGetMarquee = 5, kShow = 6, kResult = 11 };

    CWoxJoinEndTool(DG::Palette& palette, const DG::TabControl& tabs);
    // Keeps the gap in the configuration ("TBJE").
    ~CWoxJoinEndTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;

    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

private:
    // The join-ends command through the command wrapper.
    void JoinEnds();
    // The status line, inside an operation environment of its own when none is open.
    void RefreshStatus();

    DG::Button do_;
    DG::LengthEdit gap_;
    DG::LeftText status_;
    DG::Button getMarquee_;
    DG::Button show_;
    DG::LeftText result_;
    MarqueeArea marquee_;
    int32_t joints_ = 0;
};
