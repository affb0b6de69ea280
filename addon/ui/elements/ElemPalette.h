#pragma once
// The element palette: a row of five icons choosing one of the element tools' pages, above
// the current page. At most one palette exists; the palette manager opens and closes it as
// palette kind 2 and reaches it through the hooks below.

#include <cstdint>
#include <memory>

#include "ui/base/ToolPaletteBase.h"

class CWoxToolPaletteElem : public CWoxToolPaletteBase, public DG::CheckItemObserver {
public:
    static constexpr int32_t kResNumber = 15;
    static constexpr int32_t kPageCount = 5;
    // The icon row and its separator take the top of the palette.
    static constexpr int kIconRowHeight = 47;

    CWoxToolPaletteElem();
    ~CWoxToolPaletteElem() override;

    // Begins the events once; only then the stored page is built. Shows the palette.
    void Open();
    // Replaces the current page by page n (1 to 5; any other number gives page 1, which is
    // what is stored). While a pick runs, the pick is cancelled and the page stays.
    void SwitchPage(int32_t n);
    void RecreatePage(const void* context) override;
    void Detach() override;
    void DeletePage();
    void FitToPage();
    DG::TabControl& Tabs() { return *tabs_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelClosed(const DG::PanelCloseEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;

private:
    DG::IconPushCheck icons_[kPageCount];
    std::unique_ptr<DG::TabControl> tabs_;
};

// Action 1 opens the element palette, or asks the open one to close (then false); action 0
// answers true when it is closed.
bool ToggleElemPalette(int32_t action);
// The open element palette, or null.
CWoxToolPaletteBase* GetElemPalette();
// Each does nothing while the palette is closed: a close request, its title anew, its title
// and page anew.
void CloseElemPalette();
void UpdateElemPaletteTitle();
void RefreshElemPalette(const void* context);
