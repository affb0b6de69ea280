#pragma once
// The drawing pages of the plank palette: the dimension tool and the dimension drawings
// tool (the two variants of page 9) and the listings page (page 10). Not built yet: each
// page shows its own resource, says that it is not available yet and runs nothing.

#include "ui/base/PendingPage.h"

class CWoxDimTool : public CWoxPendingPage {
public:
    CWoxDimTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 23) {}
};

class CWoxProjTool : public CWoxPendingPage {
public:
    CWoxProjTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 22) {}
};

class CWoxListingTool : public CWoxPendingPage {
public:
    CWoxListingTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 18) {}
};
