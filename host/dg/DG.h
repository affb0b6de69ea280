#pragma once
// The dialog library the add-on derives its palettes, dialogs and pages from.

#include "DGItems.h"
#include "DGPanel.h"
#include "DGTypes.h"
#include "DGUnit.h"
#include "UC.h"
