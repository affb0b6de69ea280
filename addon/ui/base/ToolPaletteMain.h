#pragma once
// The main palette, which the add-on's menu command opens: five icons (the launcher page,
// the selection page, the preferences, the renderer export, the help file) above its page.

#include "ui/base/ToolPaletteBase.h"

class CWoxToolPaletteMain : public CWoxToolPaletteBase, public DG::CheckItemObserver {
public:
    static constexpr int32_t kResNumber = 35;
    static constexpr int kIconRowsHeight = 47;
    enum Item : short { kLauncher = 1, kSelection = 2, kSettings = 3, kRenderer = 4, kHelp = 5, kTabs = 100 };

    CWoxToolPaletteMain();
    ~CWoxToolPaletteMain() override;

    // Page 2 is the selection page; every other index gives the launcher page, 1.
    void SwitchPage(int32_t index);
    void OnIconCheck(const DG::CheckItemChangeEvent& ev);
    void RecreatePage(const void* context) override;
    void Detach() override;
    void RemovePage();
    void FitToPage();

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelClosed(const DG::PanelCloseEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;

private:
    DG::IconPushCheck icons_[5];
    DG::TabControl tabs_;
};
