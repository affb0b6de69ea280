#pragma once
// The plank palette: ten icons in two rows, each selecting one of the pages that work on
// single planks, above the current page.

#include "ui/base/ToolPaletteBase.h"

class CWoxToolPalette : public CWoxToolPaletteBase, public DG::CheckItemObserver {
public:
    static constexpr int32_t kResNumber = 0;
    static constexpr int32_t kPageCount = 10;
    static constexpr int32_t kDimPages = 9;
    static constexpr int kIconRowsHeight = 87;
    static constexpr short kTabs = 100;

    CWoxToolPalette();
    ~CWoxToolPalette() override;

    // Index 1 to 10; any other index gives page 1. Page 9 is the dimension tool when the
    // stored variant is 1, else the dimension drawings tool.
    void SwitchPage(int32_t index);
    void OnIconCheck(const DG::CheckItemChangeEvent& ev);
    void RecreatePage(const void* context) override;
    // Page 9 replaces itself by its other variant at the next idle event, never inside
    // its own callback.
    void RequestDimPage(int32_t variant);
    void Detach() override;
    void RemovePage();
    void FitToPage();

    void PanelIdle(const DG::PanelIdleEvent& ev) override;
    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelClosed(const DG::PanelCloseEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    DG::TabControl& Tabs() { return tabs_; }

protected:
    // The page of a valid index (1 to 10).
    virtual CWoxToolChild* CreatePage(int32_t index);

private:
    DG::IconPushCheck icons_[kPageCount];
    DG::TabControl tabs_;
    int32_t pendingDimRequest_ = 0;  // the requested variant + 1; 0: none
};
