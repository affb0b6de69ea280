#pragma once
// Page 2 of the main palette: the selection page (showing related elements, selecting by
// usage, the selection automations). Not built yet: the page says so and runs nothing.

#include "ui/base/PendingPage.h"

class CWoxMainSelect : public CWoxPendingPage {
public:
    static constexpr int32_t kPageNumber = 37;
    CWoxMainSelect(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, kPageNumber) {}
};
