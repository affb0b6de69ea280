#pragma once
// Small helpers of the piece tools' pages: the last selected element for a page that shows
// it, and a split button filled from its own resource text.

#include <string>

namespace DG {
class SplitButton;
}
namespace vx {
class IAcadElemNotifyEvents;
}

// Hands the last element of the host selection, with its selection entry, to the listener's
// selection operation. Nothing happens when nothing is selected or the element cannot be
// read.
void WXMISC_GetLastSelectedElem(vx::IAcadElemNotifyEvents& listener);

// The button's text "Title|item|item": the title becomes the button's text and the others
// its popup items (blanks trimmed, double quotes honoured). A text without '|' is the title
// alone and adds no item. The title goes to the output when one is given.
void WXMISC_SetupSplitButton(DG::SplitButton& button, std::string* title);
