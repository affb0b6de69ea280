/*
 * Hands the last selected element to a listener, and splits a button's own text into its title and
 * popup items.
 */
#include "pieces/PieceUiHelpers.h"

#include <cstring>
#include <vector>

#include "ApiSelection.h"
#include "DGItems.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/host/AcadElemNotify.h"

void WXMISC_GetLastSelectedElem(vx::IAcadElemNotifyEvents& listener)
{
    API_SelectionInfo info{};
    GSHandle neigs = nullptr;
    const GSErrCode err = ACAPI_Selection_Get(&info, &neigs, false);
    // Frees both handles on every way out, the early returns and an exception from the listener
    // included.
    struct Release {
        API_SelectionInfo& info;
        GSHandle& neigs;
        ~Release()
        {
            BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
            BMKillHandle(&neigs);
        }
    } release{info, neigs};
    const size_t count = neigs != nullptr ? size_t(BMGetHandleSize(neigs)) / sizeof(API_Neig) : 0;
    if (err != NoError || count == 0)
        return;
    // Copied by value, so the entry no longer depends on the handle's memory during the calls
    // below.
    const API_Neig last = reinterpret_cast<const API_Neig*>(*neigs)[count - 1];
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = last.guid;
    if (ACAPI_Element_Get(&elem) != NoError)
        return;
    listener.OnSelectionChanged(&elem, &last);
}

void WXMISC_SetupSplitButton(DG::SplitButton& button, std::string* title)
{
    button.DeleteAllItems();
    char text[1024] = "";
    GetItemTextA(button, text, sizeof text);
    char* bar = std::strchr(text, '|');
    if (bar == nullptr) {
        if (title != nullptr)
            *title = text;
        return;
    }
    *bar = 0;
    // Cutting at the bar leaves "Title" of "Title|a|b" on the button and "a|b" for the items. The
    // button then holds no bar, so a second call would only empty the popup.
    SetItemTextA(button, text);
    if (title != nullptr)
        *title = text;
    std::vector<char*> items;
    SplitTokens(items, bar + 1, '|');
    for (char* item : items)
        button.AppendItem(GS::UniString::FromCP1252(item), DG::Icon());
}
