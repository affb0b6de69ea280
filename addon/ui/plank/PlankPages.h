#pragma once
// The pages of the plank palette that work on single planks. Those whose tools are not
// built yet show their own resource, say that they are not available yet and run nothing.

#include "ui/base/PendingPage.h"
#include "ui/plank/AddEditPage.h"
#include "ui/plank/JoinEndTool.h"
#include "ui/plank/ConvertPage.h"
#include "ui/plank/JoinToSideTool.h"

// Page 3: cutting and joining.
class CWoxCutTool : public CWoxPendingPage {
public:
    CWoxCutTool(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 10) {}
};


// Page 5: adjusting planks to other pieces' sides, and markings.
#include "ui/plank/JoinSideTool.h"


// Page 7: balk joints.
#include "ui/plank/JoinBalkTool.h"

// Page 8: grooves.
#include "ui/plank/GroTool.h"
