// wox.* functions that show the open panels and play the user on them, and that answer the
// prompts (modal dialogs, message boxes, file and folder dialogs).

#include "DialogScenario.h"

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <memory>

#include "ApiWindows.h"
#include "DGHost.h"
#include "HostUi.h"
#include "Prompts.h"
#include "Scenario.h"

namespace hostapp {

// Binds the wox functions through which a Lua scenario inspects open panels, operates their items
// and queues answers to prompts. Functions that act on a panel look it up first, call a hostdg
// function that returns an error text, and leave through Done, which raises that text or else the
// failures collected meanwhile. Prompt answers are queued before the prompt opens. A dialog answer
// holds its Lua function by a registry reference, together with a shared flag telling whether the
// Lua state still lives. RegisterDialogScenario creates that flag, and the finaliser of a sentinel
// object clears it when the state closes.
void RaisePromptFailures(lua_State* L)
{
    if (!hostdg::HasFailures())
        return;
    std::string msg;
    // Joins the failures with line breaks, so "a" and "b" give one error reading "a", then "b" on
    // the next line.
    for (const auto& f : hostdg::TakeFailures())
        msg += (msg.empty() ? "" : "\n") + f;
    // The text is passed as an argument of "%s" because a percent sign inside a failure would
    // otherwise be read as a format directive.
    luaL_error(L, "%s", msg.c_str());
}

std::string QueuedAt(lua_State* L)
{
    // Level 1 is the function that called the running C function, so this is the scenario's own
    // line. Lua yields an empty string when it knows no line.
    luaL_where(L, 1);
    std::string w = lua_tostring(L, -1);
    lua_pop(L, 1);
    // Lua ends the position with a colon and a space: "demo.lua:12: " becomes "demo.lua:12".
    while (!w.empty() && (w.back() == ' ' || w.back() == ':'))
        w.pop_back();
    return w.empty() ? "queued by the scenario" : "queued at " + w;
}

namespace {

// Answers queued by a scenario hold its Lua functions; once its state is closed they only
// report that they cannot run.
std::map<lua_State*, std::shared_ptr<bool>>& AliveStates()
{
    // One flag per state. Queued answers share ownership of it, so a flag can outlive its entry in
    // this map.
    static std::map<lua_State*, std::shared_ptr<bool>> m;
    return m;
}

// Runs as the sentinel's __gc. The flag is cleared before the entry goes, because answers still in
// the queue look at their own pointer to it and not at the map.
int L_StateClosed(lua_State* L)
{
    auto it = AliveStates().find(L);
    if (it != AliveStates().end()) {
        *it->second = false;
        AliveStates().erase(it);
    }
    return 0;
}

// Finds a panel by resource id or by title. Only a real Lua number counts as an id; the string
// "100" is looked up as a title. luaL_error does not return, so the pointer is non-null at the
// final dereference.
DG::Panel& CheckPanel(lua_State* L, int arg)
{
    DG::Panel* p = nullptr;
    if (lua_type(L, arg) == LUA_TNUMBER) {
        p = hostdg::FindOpenPanel(int32_t(lua_tointeger(L, arg)));
        if (p == nullptr)
            luaL_error(L, "no open panel with resource id %d", int(lua_tointeger(L, arg)));
    } else {
        const char* title = luaL_checkstring(L, arg);
        p = hostdg::FindOpenPanelByTitle(title);
        if (p == nullptr)
            luaL_error(L, "no open panel titled \"%s\"", title);
    }
    return *p;
}

short CheckItem(lua_State* L, int arg) { return short(luaL_checkinteger(L, arg)); }

// Raises what the user could not do, else the failures of what the add-on did.
int Done(lua_State* L, const std::string& error, int results = 0)
{
    if (!error.empty())
        return luaL_error(L, "%s", error.c_str());
    // Returns only when nothing was reported. Results the caller has pushed stay on the stack for
    // the return below; if an error is raised they are dropped.
    RaisePromptFailures(L);
    return results;
}

// Returns a list with one table per open panel, empty when none is open. An entry's resource or
// title can be passed back as the panel argument of the other functions.
int L_Panels(lua_State* L)
{
    lua_newtable(L);
    int i = 1;
    for (const auto& p : hostdg::OpenPanels()) {
        lua_newtable(L);
        lua_pushinteger(L, p.resId);
        lua_setfield(L, -2, "resource");
        lua_pushstring(L, p.title.c_str());
        lua_setfield(L, -2, "title");
        lua_pushstring(L, p.kind.c_str());
        lua_setfield(L, -2, "kind");
        lua_pushinteger(L, p.width);
        lua_setfield(L, -2, "width");
        lua_pushinteger(L, p.height);
        lua_setfield(L, -2, "height");
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int L_PanelText(lua_State* L)
{
    lua_pushstring(L, hostdg::PanelText(CheckPanel(L, 1)).c_str());
    return 1;
}

int L_PrintPanel(lua_State* L)
{
    std::fputs(hostdg::PanelText(CheckPanel(L, 1)).c_str(), stdout);
    // Flushed at once so that the text does not wait in the stdio buffer behind output written
    // elsewhere.
    std::fflush(stdout);
    return 0;
}

int L_Item(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    hostdg::ItemInfo info;
    if (!hostdg::GetItemInfo(p, id, info))
        return luaL_error(L, "panel %d has no item %d", int(p.GetResourceId()), int(id));
    lua_newtable(L);
    lua_pushstring(L, info.kind.c_str());
    lua_setfield(L, -2, "kind");
    lua_pushstring(L, info.text.c_str());
    lua_setfield(L, -2, "text");
    lua_pushnumber(L, info.value);
    lua_setfield(L, -2, "value");
    lua_pushboolean(L, info.enabled);
    lua_setfield(L, -2, "enabled");
    lua_pushboolean(L, info.visible);
    lua_setfield(L, -2, "visible");
    lua_pushinteger(L, info.count);
    lua_setfield(L, -2, "count");
    lua_pushboolean(L, info.bold);
    lua_setfield(L, -2, "bold");
    lua_pushinteger(L, info.fontSize);
    lua_setfield(L, -2, "fontsize");
    // The position and size fields differ only in name, so they are written from name and value
    // pairs.
    for (const auto& f : {std::make_pair("x", info.x), std::make_pair("y", info.y),
                          std::make_pair("width", info.width), std::make_pair("height", info.height)}) {
        lua_pushinteger(L, f.second);
        lua_setfield(L, -2, f.first);
    }
    {
        // The table is set even when no row is selected, so a scenario can take its length without
        // testing for nil.
        lua_createtable(L, int(info.selectedRows.size()), 0);
        for (size_t i = 0; i < info.selectedRows.size(); ++i) {
            lua_pushinteger(L, info.selectedRows[i]);
            // Shifts from C++ to Lua indexing: the row at vector index 0 is stored at list index
            // 1.
            lua_rawseti(L, -2, int(i + 1));
        }
        lua_setfield(L, -2, "selected");
    }
    return 1;
}

int L_FindItem(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    const char* text = luaL_checkstring(L, 2);
    std::string error;
    // An id of 0 means that no item was settled on, and error then says why. Any other id can be
    // handed to functions such as wox.press.
    const short id = hostdg::FindItemByText(p, text, error);
    if (id == 0)
        return luaL_error(L, "panel %d: %s", int(p.GetResourceId()), error.c_str());
    lua_pushinteger(L, id);
    return 1;
}

int L_SetValue(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    // Booleans are converted first because luaL_checknumber rejects them: true becomes 1.0 and
    // false 0.0, which suits items with an on and off state.
    double v = lua_isboolean(L, 3) ? (lua_toboolean(L, 3) ? 1.0 : 0.0) : luaL_checknumber(L, 3);
    return Done(L, hostdg::SetItemValue(p, id, v));
}

int L_SetText(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    return Done(L, hostdg::SetItemText(p, id, luaL_checkstring(L, 3)));
}

int L_SelectText(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    return Done(L, hostdg::SelectText(p, id, int(luaL_checkinteger(L, 3)), int(luaL_checkinteger(L, 4))));
}

int L_Press(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    return Done(L, hostdg::PressItem(p, id, int(luaL_optinteger(L, 3, 0))));
}

int L_ClickRow(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    short row = short(luaL_checkinteger(L, 3));
    short column = short(luaL_optinteger(L, 4, 1));
    // With Ctrl held a click in a multi-selection list adds or removes the row.
    const bool ctrl = hostapp::HostUi::Get().IsKeyDown(0x11);
    // A missing fifth argument reads as false.
    return Done(L, hostdg::ClickListRow(p, id, row, column, lua_toboolean(L, 5) != 0, ctrl));
}

int L_ClickHeader(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    return Done(L, hostdg::ClickListHeader(p, id, short(luaL_checkinteger(L, 3))));
}

int L_DragRow(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    return Done(L, hostdg::DragListRow(p, id, short(luaL_checkinteger(L, 3)), short(luaL_checkinteger(L, 4)),
                                       short(luaL_optinteger(L, 5, -1))));
}

// Takes a single item id or a list of ids; an empty list passes on an empty selection.
int L_SelectTree(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    short id = CheckItem(L, 2);
    std::vector<int32_t> ids;
    if (lua_istable(L, 3)) {
        for (int i = 1;; ++i) {
            lua_rawgeti(L, 3, i);
            // The list ends at its first nil, so {4, nil, 6} yields only 4. The nil is popped
            // before leaving to keep the stack balanced.
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            ids.push_back(int32_t(luaL_checkinteger(L, -1)));
            lua_pop(L, 1);
        }
    } else {
        ids.push_back(int32_t(luaL_checkinteger(L, 3)));
    }
    return Done(L, hostdg::SelectTreeItems(p, id, ids));
}

int L_HotKey(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    bool processed = false;
    std::string err = hostdg::PressHotKey(p, luaL_checkstring(L, 2), processed);
    // Pushed before Done, which returns the top value as the one result if it raises nothing.
    lua_pushboolean(L, processed);
    return Done(L, err, 1);
}

int L_Idle(lua_State* L)
{
    hostdg::SendIdle();
    // There is no error text from the idle call itself, so only failures reported while the add-on
    // ran can be raised.
    return Done(L, "");
}

int L_ClosePanel(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    bool closed = false;
    std::string err = hostdg::RequestClose(p, closed);
    // Whether the panel really closed is a result, not an error: a scenario can check that a close
    // request was turned down.
    lua_pushboolean(L, closed);
    return Done(L, err, 1);
}

int L_ResizePanel(lua_State* L)
{
    DG::Panel& p = CheckPanel(L, 1);
    return Done(L, hostdg::ResizePanel(p, int(luaL_checkinteger(L, 2)), int(luaL_checkinteger(L, 3))));
}

int L_AnswerDialog(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    std::string expect = lua_isnoneornil(L, 2) ? "" : luaL_checkstring(L, 2);
    std::string label = QueuedAt(L);
    lua_pushvalue(L, 1);
    // luaL_ref pops the copied function and keeps it in the registry, which protects it from
    // garbage collection until the answer runs.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // A copy of the shared pointer, so that the flag can still be read after L_StateClosed has
    // erased the map entry.
    std::shared_ptr<bool> alive = AliveStates()[L];
    hostdg::QueueDialogAnswer(
        [L, ref, alive, label](DG::ModalDialog& dialog) -> bool {
            // Must come before any use of L, whose memory is gone once the state has closed.
            if (!*alive) {
                hostdg::ReportFailure("the answer " + label + " outlived its scenario");
                return false;
            }
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            // The function is already on the stack, so its registry slot can be released before
            // the call. Each answer therefore runs at most once.
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
            lua_pushinteger(L, dialog.GetResourceId());
            // Called in protected mode: an error in the scenario's function becomes a reported
            // failure instead of a jump out through the dialog code that asked for the answer.
            if (lua_pcall(L, 1, 1, 0) != 0) {
                // An error value need not be a string. For a table lua_tostring gives null, and
                // the report then shows "?".
                const char* msg = lua_tostring(L, -1);
                hostdg::ReportFailure("the answer " + label + " failed: " + (msg != nullptr ? msg : "?"));
                lua_pop(L, 1);
                return false;
            }
            // A function that returns nothing counts as false, since lua_pcall pads its single
            // result with nil.
            bool ok = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            return ok;
        },
        "modal dialog, " + label, expect);
    return 0;
}

// Numbers pass through unchanged as button ids, while the four names map to the Windows constants.
// Other strings raise an argument error.
int CheckButton(lua_State* L, int arg)
{
    if (lua_type(L, arg) == LUA_TNUMBER)
        return int(lua_tointeger(L, arg));
    std::string b = luaL_checkstring(L, arg);
    if (b == "ok")
        return IDOK;
    if (b == "cancel")
        return IDCANCEL;
    if (b == "yes")
        return IDYES;
    if (b == "no")
        return IDNO;
    return luaL_argerror(L, arg, "a button: \"ok\", \"cancel\", \"yes\" or \"no\"");
}

int L_AnswerMessage(lua_State* L)
{
    int button = CheckButton(L, 1);
    std::string expect = lua_isnoneornil(L, 2) ? "" : luaL_checkstring(L, 2);
    QueueMessageBoxAnswer(button, expect, "message box, " + QueuedAt(L));
    return 0;
}

int AnswerFile(lua_State* L, FilePrompt kind, const char* what)
{
    // Only a literal false means that the user cancels. A missing argument or nil counts as chosen
    // and is then refused by luaL_checkstring.
    bool chosen = !(lua_isboolean(L, 1) && !lua_toboolean(L, 1));
    std::string path = chosen ? luaL_checkstring(L, 1) : "";
    // Scenario texts are UTF-8; the add-on's paths are in the host code page.
    QueueFileAnswer(kind, chosen, GS::UniString::FromUTF8(path).ToCP1252(), std::string(what) + ", " + QueuedAt(L));
    return 0;
}

int L_AnswerOpen(lua_State* L) { return AnswerFile(L, FilePrompt::Open, "open dialog"); }
int L_AnswerSave(lua_State* L) { return AnswerFile(L, FilePrompt::Save, "save dialog"); }
int L_AnswerFolder(lua_State* L) { return AnswerFile(L, FilePrompt::Folder, "folder browser"); }

// Lists the message boxes shown, with the answer given as a word that CheckButton also accepts.
int L_MessageBoxes(lua_State* L)
{
    lua_newtable(L);
    int i = 1;
    for (const auto& b : ShownMessageBoxes()) {
        lua_newtable(L);
        lua_pushstring(L, b.text.c_str());
        lua_setfield(L, -2, "text");
        lua_pushstring(L, b.caption.c_str());
        lua_setfield(L, -2, "caption");
        lua_pushinteger(L, lua_Integer(b.type));
        lua_setfield(L, -2, "type");
        const char* a = b.answer == IDOK ? "ok" : b.answer == IDCANCEL ? "cancel" : b.answer == IDYES ? "yes" : "no";
        lua_pushstring(L, a);
        lua_setfield(L, -2, "answer");
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int L_WaitCursor(lua_State* L)
{
    lua_pushinteger(L, hostdg::WaitCursorCount());
    lua_pushboolean(L, hostdg::WaitCursorShown());
    return 2;
}

void RegisterDialogScenario(lua_State* L)
{
    // Set before any wox function of this table can queue an answer. Assignment also replaces an
    // entry left under the same state address.
    AliveStates()[L] = std::make_shared<bool>(true);
    // A sentinel whose finaliser runs when the state closes.
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, L_StateClosed);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // Kept in the registry so that it stays reachable while the state lives. Otherwise an ordinary
    // collection would run the finaliser early and disable the queued answers.
    lua_setfield(L, LUA_REGISTRYINDEX, "wox.dialogs.sentinel");

    static const luaL_Reg fns[] = {
        {"panels", L_Panels},
        {"panel_text", L_PanelText},
        {"print_panel", L_PrintPanel},
        {"item", L_Item},
        {"find_item", L_FindItem},
        {"set_value", L_SetValue},
        {"set_text", L_SetText},
        {"select_text", L_SelectText},
        {"press", L_Press},
        {"click_row", L_ClickRow},
        {"click_header", L_ClickHeader},
        {"drag_row", L_DragRow},
        {"select_tree", L_SelectTree},
        {"hotkey", L_HotKey},
        {"idle", L_Idle},
        {"close_panel", L_ClosePanel},
        {"resize_panel", L_ResizePanel},
        {"answer_dialog", L_AnswerDialog},
        {"answer_message", L_AnswerMessage},
        {"answer_open", L_AnswerOpen},
        {"answer_save", L_AnswerSave},
        {"answer_folder", L_AnswerFolder},
        {"message_boxes", L_MessageBoxes},
        {"wait_cursor", L_WaitCursor},
        {nullptr, nullptr},
    };
    // Adds to the global wox table, creating it if needed, and leaves it on the stack; hence the
    // pop that follows.
    luaL_register(L, "wox", fns);
    lua_pop(L, 1);
}

// Registers during static initialisation. The comma expression gives the call, whose own result is
// not used, a value to initialise the constant with.
const bool kDialogScenarioRegistered = (Scenario::AddRegistrar(&RegisterDialogScenario), true);

}  // namespace

}  // namespace hostapp
