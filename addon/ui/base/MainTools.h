#pragma once
// The launcher page of the main palette: it opens the other tool palettes and holds the
// switch that turns the add-on's update automation off.

#include "ui/base/ToolChild.h"

class CWoxMainTools : public CWoxToolChild, public DG::ButtonItemObserver, public DG::CheckItemObserver {
public:
    static constexpr int32_t kPageNumber = 36;
    enum Item : short { kAutomationOff = 1, kPlanks = 2, kElements = 3, kTrusses = 4, kCovers = 5, kFoundation = 6 };

    CWoxMainTools(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxMainTools() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void OnAutomationCheck();

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;

private:
    DG::CheckBox automationOff_;
    DG::IconButton buttons_[5];
};
