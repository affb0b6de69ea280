#pragma once
// The pages of the plank palette that work on single planks. Their tools are not built
// yet: each page shows its own resource, says that it is not available yet and runs
// nothing.

#include "ui/base/PendingPage.h"

// Page 1: adding and editing planks.
class CWoxAddEditTool : public CWoxPendingPage {
public:
    CWoxAddEditTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 9) {}
};

// Page 2: converting host elements into planks.
class CWoxConvertTool : public CWoxPendingPage {
public:
    CWoxConvertTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 4) {}
};

// Page 3: cutting and joining.
class CWoxCutTool : public CWoxPendingPage {
public:
    CWoxCutTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 10) {}
};

// Page 4: joining plank ends.
class CWoxJoinEndTool : public CWoxPendingPage {
public:
    CWoxJoinEndTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 1) {}
};

// Page 5: adjusting planks to other pieces' sides, and markings.
class CWoxJoinSideTool : public CWoxPendingPage {
public:
    CWoxJoinSideTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 2) {}
};

// Page 6: dovetail, tenon and other joints to a side.
class CWoxJoinToSideTool : public CWoxPendingPage {
public:
    CWoxJoinToSideTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 3) {}
};

// Page 7: balk joints.
class CWoxJoinBalkTool : public CWoxPendingPage {
public:
    CWoxJoinBalkTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 5) {}
};

// Page 8: grooves.
class CWoxGroTool : public CWoxPendingPage {
public:
    CWoxGroTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 6) {}
};
