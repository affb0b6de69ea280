#pragma once
// The registry of resource tables. A module registers its compiled string lists and dialog
// resources when it is loaded; the dialog library and the application's menus look them up
// here by id. One registry per process (it lives in libgsroot.so).

#include <cstdint>
#include <string>
#include <vector>

// A module's resources; every module registers into the one registry, so the dialog
// library takes the module for the form of its calls only.
using GSResModule = int32_t;

namespace GS {

// A string list: 1-based entries, 8-bit texts in the host code page (Windows-1252).
struct StringListResource {
    int32_t id = 0;
    std::vector<std::string> strings;
};

// One item of a dialog resource. Kinds the dialog library builds:
//   button, iconbutton, splitbutton (text "Title|item|item"), checkbox, pushcheck,
//   iconpushcheck, radio (group: its radio group), static (or lefttext), boldstatic,
//   centertext, righttext, groupbox, separator, icon (or picture), textedit, realedit,
//   lengthedit (metres), angleedit (radians; its limits in degrees, as it shows them),
//   intedit (or posintedit), listbox (single selection), multilistbox, treeview (single
//   selection), multitreeview, popup (the UC257 popup), usercontrol (plain, or a layer or
//   material chooser once the host sets it up), richedit, tabcontrol.
struct DialogItemResource {
    int32_t id = 0;           // 1-based item id within its panel
    std::string kind;
    std::string text;         // 8-bit, host code page
    int32_t x = 0, y = 0, width = 0, height = 0;
    double minValue = 0.0, maxValue = 0.0;  // limits of edits in the unit shown (both 0: none)
    int32_t group = 0;        // radio group
    std::string extra;        // kind-specific data
    int32_t flags = 0;        // DialogItemBold, DialogItemDisabled, DialogItemHidden
    int32_t icon = 0;         // icon resource id of icon items
    std::string tooltip;      // 8-bit, host code page
};

constexpr int32_t DialogItemBold = 1;
constexpr int32_t DialogItemDisabled = 2;
constexpr int32_t DialogItemHidden = 4;

// A dialog, palette or tab page.
struct DialogResource {
    int32_t id = 0;
    std::string kind;  // "modal", "palette", "tabpage"
    std::string title;
    int32_t width = 0, height = 0;
    std::vector<DialogItemResource> items;
};

// Registration replaces an earlier table with the same id.
void RegisterStringList(const StringListResource& list);
void RegisterDialog(const DialogResource& dialog);
void UnregisterAllResources();

// Null when there is no such list or dialog.
const StringListResource* FindStringList(int32_t id);
const DialogResource* FindDialog(int32_t id);

// The string at a 1-based index; false when the list or the index does not exist.
bool GetResourceString(int32_t listId, int32_t index, std::string& out);

}  // namespace GS
