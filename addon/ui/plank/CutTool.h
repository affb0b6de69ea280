#pragma once
// Page 3 of the plank palette: cuts planks at a place the user clicks or draws (Cut), and
// joins planks that lie on one line (Join). Its joint type, cut type and gap are kept in the
// cut-and-join record "TBCJ", which the machining palette's cut dialog shares.

#include <cstddef>
#include <cstdint>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "machining/OpBase.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

class CWoxCutTool : public CWoxToolChild, public DG::ButtonItemObserver, public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 10;
    enum Item : short {
        kCut = 1,
        kJoin = 2,
        kJointType = 4,
        kClick = 6,
        kDrawLine = 7,
        kGap = 8,
        kTargets = 11,
        kStatus = 12,
    };

    CWoxCutTool(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxCutTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    bool GetNoSelectionHint(char* buffer, size_t length) override;
    bool GetSelectionHint(char* buffer, size_t length) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    // The planks the user picks cut at the picked place, in one undo step ("Cut %d pcs").
    void Cut();
    // The selected planks that lie on one line joined, in one undo step ("Joined %d pcs").
    void Join();
    // The page's joint type, cut type and gap, every other byte zero: the record a cut works
    // with.
    WoxCutJoinSettings RecordFromItems() const;

private:
    // The page's three fields written into "TBCJ", the rest of the stored record kept.
    void StoreRecord() const;
    void RefreshStatus();
    void SetResult(const std::string& text);

    DG::Button cut_;
    DG::Button join_;
    UC::UC257 jointType_;
    DG::RadioButton click_;
    DG::RadioButton drawLine_;
    DG::LengthEdit gap_;
    DG::LeftText targets_;
    DG::LeftText status_;
};
