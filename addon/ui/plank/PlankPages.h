#pragma once
// The pages of the plank palette that work on single planks.

#include "ui/plank/AddEditPage.h"
#include "ui/plank/JoinEndTool.h"
#include "ui/plank/ConvertPage.h"
#include "ui/plank/JoinToSideTool.h"

// Page 3: cutting and joining.
#include "ui/plank/CutTool.h"


// Page 5: adjusting planks to other pieces' sides, and markings.
#include "ui/plank/JoinSideTool.h"


// Page 7: balk joints.
#include "ui/plank/JoinBalkTool.h"

// Page 8: grooves.
#include "ui/plank/GroTool.h"
