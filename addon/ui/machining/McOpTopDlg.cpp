/*
 * Fills the tools section of the machining palette: a page of eight icons and, in a separate tab
 * control, the dialog of one operation. A click on an icon is turned into an index from 1 to 8 and
 * handed to SwitchOperationDialog, which drops the current dialog, builds the next, loads its
 * settings and fits the tab control to its size. The dialog is held by the palette, so the icon
 * page keeps no state of its own beyond the checks.
 */
#include "ui/machining/McOpTopDlg.h"

#include <algorithm>
#include <memory>

#include "GSResources.h"
#include "shell/WoxSettings.h"
#include "ui/base/PendingPage.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpCutDlg.h"

namespace {

constexpr int kPendingNoticeHeight = 20;
constexpr int kPendingMargin = 5;
constexpr int kPendingMinNoticeWidth = 240;

// An operation dialog whose tools are not built yet: its own resource with every item
// disabled and a line saying that it is not available yet (as CWoxPendingPage shows a palette
// page). It runs nothing, and a selection in the list leaves it as it is.
class CWoxMcPendingOpDlg : public CWoxMcChildDlg {
public:
    CWoxMcPendingOpDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t pageNumber)
        : CWoxMcChildDlg(palette, tabs, pageNumber)
    {
        // Runs before the notice is created, so the notice is not among the items being disabled.
        SetPageItemsEnabled(*this, false);
        const int top = GetClientHeight() + kPendingMargin;
        const int width = std::max(GetClientWidth() - 2 * kPendingMargin, kPendingMinNoticeWidth);
        notice_ = std::make_unique<DG::LeftText>(
            *this, DG::Rect(kPendingMargin, top, kPendingMargin + width, top + kPendingNoticeHeight));
        notice_->SetText(GS::UniString::FromCP1252(CWoxPendingPage::NoticeText()));
    }

    void OnCommand(int32_t) override {}
    void ShowHelp() override {}
    void LoadSettings() override {}
    int16_t GetHeight() override
    {
        // Has to match the notice's place in the constructor: 5 above it, 20 for the line and 5
        // below add 30 to the client height. SwitchOperationDialog sizes the tab control from
        // this.
        return int16_t(GetClientHeight() + 2 * kPendingMargin + kPendingNoticeHeight);
    }

private:
    std::unique_ptr<DG::LeftText> notice_;
};

CWoxMcChildDlg* MakeOperationDialog(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t index)
{
    switch (index) {
    case 4:
        return CreateOpJoinToSideDlg(palette, tabs);
    case 5:
        return CreateOpCutSideDlg(palette, tabs);
    case 6:
        return CreateOpGroDlg(palette, tabs);
    case 7:
        return CreateOpLapDlg(palette, tabs);
    case 8:
        return CreateOpDrillDlg(palette, tabs);
    // Index 1 ends here; SwitchOperationDialog has already turned 2, 3 and values outside 1 to 8
    // into 1.
    default:
        return new CWoxOpCutDlg(palette, tabs);
    }
}

}  // namespace

CWoxMcChildDlg* CreateMcPendingOpDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t pageNumber)
{
    return new CWoxMcPendingOpDlg(palette, tabs, pageNumber);
}

CWoxMcOpTopDlg::CWoxMcOpTopDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcChildDlg(palette, tabs, kPageNumber),
      icon1_(*this, 1),
      icon2_(*this, 2),
      icon3_(*this, 3),
      icon4_(*this, 4),
      icon5_(*this, 5),
      icon6_(*this, 6),
      icon7_(*this, 7),
      icon8_(*this, 8),
      icons_{&icon1_, &icon2_, &icon3_, &icon4_, &icon5_, &icon6_, &icon7_, &icon8_}
{
    for (DG::IconPushCheck* icon : icons_)
        icon->Attach(*this);
    icon2_.Disable();
    icon3_.Disable();
}

CWoxMcOpTopDlg::~CWoxMcOpTopDlg()
{
    for (DG::IconPushCheck* icon : icons_)
        icon->Detach(*this);
}

void CWoxMcOpTopDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    // Icons count from 1 and the array from 0, so icons_[4] is icon 5 and opens the saw dialog.
    for (int32_t i = 0; i < kIcons; ++i)
        if (ev.GetSource() == icons_[i]) {
            const int32_t index = i + 1;
            ReportCallbackErrors([&] { SwitchOperationDialog(McPalette(), index); });
            return;
        }
}

void CWoxMcOpTopDlg::CheckOnly(int32_t index)
{
    for (int32_t i = 0; i < kIcons; ++i)
        icons_[i]->SetState(i + 1 == index);
}

CWoxToolChild* CreateMcOpTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return new CWoxMcOpTopDlg(palette, tabs);
}

int32_t SwitchOperationDialog(CWoxMcToolPalette& palette, int32_t index)
{
    // 1. Any running input is cancelled, the dialog and its tab item go.
    palette.SetOperationDialog(nullptr);
    DG::TabControl& tabs = palette.OperationTabs();
    // Tab items count from 1, so the item count is also the last item's index; deleting from the
    // end needs no renumbering.
    while (tabs.GetTabItemCount() > 0)
        tabs.DeleteItem(tabs.GetTabItemCount());
    // 2.
    if (index < 1 || index > 8 || index == 2 || index == 3)
        index = 1;
    tabs.AppendItem();
    CWoxMcChildDlg* dialog = MakeOperationDialog(palette, tabs, index);
    // 3.
    palette.SetOperationDialog(dialog);
    // 4.
    if (auto* top = dynamic_cast<CWoxMcOpTopDlg*>(palette.ToolsPage()))
        top->CheckOnly(index);
    // 5.
    try {
        // The palette already holds the dialog here, so when loading throws the page is still
        // sized, selected and shown.
        dialog->LoadSettings();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    // 6.
    tabs.SelectItem(1);
    // Keeps the top left corner and takes the new dialog's width and height; the palette is laid
    // out afterwards, when the new size is known.
    DG::Rect r = tabs.GetRect();
    tabs.SetRect(DG::Rect(r.left, r.top, r.left + dialog->GetWidth(), r.top + dialog->GetHeight()));
    palette.Relayout(nullptr, false);
    palette.UpdatePageHotKeys();
    // 7.
    WoxSettings().Prefs().mcPage = uint32_t(index);
    return index;
}
