#pragma once
// The Tools section of the machining palette: the tools page with its eight icons and the
// operation dialog of the chosen icon below it.

#include <cstdint>

#include "DGItems.h"
#include "ui/machining/McChildDlg.h"

namespace DG {
class TabControl;
}
class CWoxMcToolPalette;
class CWoxToolChild;

// The tools page (page 42): one icon push-check per operation dialog; icons 2 and 3 have no
// dialog and stay disabled. Choosing an icon (or choosing the shown one again) builds its
// dialog anew.
class CWoxMcOpTopDlg : public CWoxMcChildDlg, public DG::ButtonItemObserver, public DG::CheckItemObserver {
public:
    static constexpr int32_t kPageNumber = 42;
    static constexpr int32_t kIcons = 8;

    CWoxMcOpTopDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxMcOpTopDlg() override;

    void OnCommand(int32_t) override {}
    void LoadSettings() override {}
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;

    // Icon i (1 to 8) checked, every other one not.
    void CheckOnly(int32_t index);
    DG::IconPushCheck& Icon(int32_t index) { return *icons_[index - 1]; }

private:
    DG::IconPushCheck icon1_, icon2_, icon3_, icon4_, icon5_, icon6_, icon7_, icon8_;
    DG::IconPushCheck* icons_[kIcons];
};

// The tools page (page 42) in the tab control.
CWoxToolChild* CreateMcOpTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs);

// Removes the palette's operation dialog and shows the one of the index (1 to 8; 2, 3 or any
// other value give 1, the cut and join dialog) in the new mode, its settings loaded (a failure
// is logged and the dialog shown all the same); checks exactly its icon, stores the index in
// the preference record and answers it.
int32_t SwitchOperationDialog(CWoxMcToolPalette& palette, int32_t index);

// An operation dialog whose tools are not built yet: the page's resource with every item
// disabled and a line saying that it is not available yet; it runs nothing and ignores the
// list's selection.
CWoxMcChildDlg* CreateMcPendingOpDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t pageNumber);

// The saw dialog (icon 5, page 48) on the tab control; defined with the dialog.
CWoxMcChildDlg* CreateOpCutSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
CWoxMcChildDlg* CreateOpDrillDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
CWoxMcChildDlg* CreateOpGroDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);  // icon 6, page 49
CWoxMcChildDlg* CreateOpLapDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);  // icon 7, page 45
CWoxMcChildDlg* CreateOpJoinToSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);  // icon 4, page 47
