#pragma once
// The drawing pages of the plank palette: the dimension tool and the dimension drawings
// tool (the two variants of page 9), not built yet (each shows its own resource, says that
// it is not available yet and runs nothing), and the listings page (page 10).

#include "drawings/pages/ListingTool.h"
#include "ui/base/PendingPage.h"

class CWoxDimTool : public CWoxPendingPage {
public:
    CWoxDimTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 23) {}
};

class CWoxProjTool : public CWoxPendingPage {
public:
    CWoxProjTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 22) {}
};
