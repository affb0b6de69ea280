/*
 * Runs a script's options dialog from the Lua call to the write-back of the chosen values. The
 * static Lua entry finds its dialog object through a global that AttachLua sets, and RunFromLua
 * turns the script's table into local rows before opening the dialog with Invoke. While it is
 * open, the list shows the rows and one editor at a time is laid over the selected line; the
 * change events write into rows_ at the place selected_ names. After OK the values go from a copy
 * of rows_ into the table and into the stored block; after Cancel they go nowhere. AttachLua must
 * come before a script's first ac_optiondlg call, and the attached handler must outlive the
 * dialog.
 */
#include "shell/script/AcadLuaOptDlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DGUnit.h"
#include "UniString.h"
#include "shell/TextUtils.h"
#include "shell/XmlBase.h"
#include "shell/host/UC257ItemList.h"
#include "shell/script/LuaHandler.h"

namespace vx {

namespace {

constexpr short kOkItem = 1;
constexpr short kCancelItem = 2;
constexpr short kPopupItem = 3;
constexpr short kLengthItem = 4;
constexpr short kTextItem = 5;
constexpr short kListItem = 6;
constexpr short kSettingHeader = 7;
constexpr short kValueHeader = 8;
constexpr int32_t kCheckOnIcon = 253;
constexpr int32_t kCheckOffIcon = 252;

const DlgItemAnchor kAnchors[] = {
    {kOkItem, DlgItemAnchors::kRight | DlgItemAnchors::kBottom, DlgItemAnchors::kRight | DlgItemAnchors::kBottom},
    {kCancelItem, DlgItemAnchors::kRight | DlgItemAnchors::kBottom,
     DlgItemAnchors::kRight | DlgItemAnchors::kBottom},
    {kListItem, 0, DlgItemAnchors::kBottom},
    {0, 0, 0},
};

// The records the add-on keeps in the configuration file itself; a dialog id equal to one
// of them would replace that record.
const char* const kReservedTags[] = {
    "WXS1", "WENA", "WESE", "WEAE", "WCAE", "WTAE", "PMBA", "PMXM", "TBPR", "TBDT", "TBLI",
    "TBJE", "TBAD", "TBSI", "TBAE", "TBCO", "TBBA", "TBGR", "TBCJ", "TBRE", "TBRP", "TBRT",
    "WORF", "WOMT", "WOCS", "WOGR", "WOLJ", "WODR", "WOJS", "WEBO", "WECC", "WEOO", "WEOE", "WEMR",
};

// A dialog id byte that shows as a character of the host code page (Windows-1252): not a
// control character and not one of the five codes the page leaves empty.
bool IsPrintableCodePageByte(unsigned char c)
{
    // The parameter is unsigned for a reason: as a signed char, the byte 0xE4 would be negative,
    // fall below 0x20 and be refused, although it shows as a letter.
    if (c < 0x20 || c == 0x7F)
        return false;
    return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

GS::UniString Uni(const char* text) { return GS::UniString(text, GS::CharCode::WinLatin1); }

// The n of "tblData[n]" in messages: the item's key as Lua shows it.
std::string KeyText(lua_State* L, int keyIndex)
{
    lua_pushvalue(L, keyIndex);  // lua_tostring would change a number key under lua_next
    // Null comes back for a key that is neither string nor number, such as a boolean, and shows as
    // "?". The text is copied before the pop because Lua keeps it alive just as long as the value
    // it belongs to.
    const char* s = lua_tostring(L, -1);
    std::string r = s != nullptr ? s : "?";
    lua_pop(L, 1);
    return r;
}

}  // namespace

CAcadLuaOptDlg::CAcadLuaOptDlg(int32_t resId)
    : DG::ModalDialog(0, resId, 0),
      okButton_(*this, kOkItem),
      cancelButton_(*this, kCancelItem),
      popup_(*this, kPopupItem),
      lengthEdit_(*this, kLengthItem),
      textEdit_(*this, kTextItem),
      list_(*this, kListItem)
{
    // Every attachment made here has its counterpart in the destructor; an observer added in one
    // place needs the matching line in the other.
    Attach(static_cast<DG::PanelObserver&>(*this));
    okButton_.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    cancelButton_.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    popup_.Attach(static_cast<DG::UserControlObserver&>(*this));
    lengthEdit_.Attach(static_cast<DG::RealEditObserver&>(*this));
    textEdit_.Attach(static_cast<DG::TextEditBaseObserver&>(*this));
    list_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    anchors_.Init(kAnchors, *this, 0, 0);
}

CAcadLuaOptDlg::~CAcadLuaOptDlg()
{
    Detach(static_cast<DG::PanelObserver&>(*this));
    okButton_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    cancelButton_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    popup_.Detach(static_cast<DG::UserControlObserver&>(*this));
    lengthEdit_.Detach(static_cast<DG::RealEditObserver&>(*this));
    textEdit_.Detach(static_cast<DG::TextEditBaseObserver&>(*this));
    list_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    // Clearing the global makes a later ac_optiondlg call raise "missing gCAcadLuaOptDlg" instead
    // of following a pointer to a destroyed dialog. The handler is used here, so it has to be
    // alive still.
    if (handler_ != nullptr && handler_->State() != nullptr) {
        lua_pushnil(handler_->State());
        lua_setglobal(handler_->State(), "gCAcadLuaOptDlg");
    }
}

// Links the dialog to a script host it does not own. A registered C function receives nothing but
// the Lua state, so the object's address travels in a global of that state; a second dialog
// attached to the same state takes the place of the first.
void CAcadLuaOptDlg::AttachLua(CLuaHandler& handler)
{
    handler_ = &handler;
    handler.RegisterFunc(&CAcadLuaOptDlg::LuaOptionDlg, "ac_optiondlg");
    if (lua_State* L = handler.State()) {
        lua_pushlightuserdata(L, this);
        lua_setglobal(L, "gCAcadLuaOptDlg");
    }
}

bool CAcadLuaOptDlg::IsReservedDialogId(const char id[4])
{
    // Four bytes are compared with case, and no terminator is needed: "WXS1" is reserved, "wxs1"
    // is not.
    for (const char* tag : kReservedTags)
        if (std::memcmp(tag, id, 4) == 0)
            return true;
    return false;
}

int CAcadLuaOptDlg::LuaOptionDlg(lua_State* L)
{
    lua_getglobal(L, "gCAcadLuaOptDlg");
    // An unset global is nil, for which lua_touserdata gives null, so the test below catches a
    // state without a dialog.
    auto* dlg = static_cast<CAcadLuaOptDlg*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (dlg == nullptr)
        LuaRaiseError(L, "%s", "ac_optiondlg: missing gCAcadLuaOptDlg");
    return dlg->RunFromLua(L);
}

// Answers the script in three ways: true after OK, a single false after Cancel, and false plus a
// message for malformed arguments, so a script can tell a cancelled dialog from a bad call by the
// second result. An unprintable or reserved id raises a Lua error instead.
int CAcadLuaOptDlg::RunFromLua(lua_State* L)
{
    // lua_pushstring makes its own copy, so callers may pass the c_str() of a local string.
    auto fail = [L](const char* text) {
        lua_pushboolean(L, 0);
        lua_pushstring(L, text);
        return 2;
    };
    if (lua_gettop(L) <= 2)
        return fail("parameters missing");
    size_t idLength = 0;
    // The exact type is tested because lua_isstring would also accept a number, and 1234 would
    // then pass as the id "1234".
    const char* id = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &idLength) : nullptr;
    if (id == nullptr || idLength != 4)
        return fail("dlgid must be string4");
    for (size_t i = 0; i < 4; ++i)
        if (!IsPrintableCodePageByte(static_cast<unsigned char>(id[i])))
            LuaRaiseError(L, "%s", "ac_optiondlg: the dialog id must be four printable characters");
    if (IsReservedDialogId(id))
        LuaRaiseError(L, "ac_optiondlg: the dialog id \"%s\" names a record of the add-on itself", id);

    // This call's rows and stored values are its own: a script's metamethod may call
    // ac_optiondlg again while this call reads the rows or writes the chosen values back.
    Rows rows;
    std::vector<StoredValue> stored;
    std::memcpy(rows.dialogId, id, 4);
    const DataBlockHeader* header = nullptr;
    const char* block = FindBlock(id, &header);
    // Version 0 is what StoreBlock is given at the end of this method. A block of another version
    // counts as nothing remembered and is replaced at the next OK.
    if (block != nullptr && header != nullptr && header->version == 0)
        ParseStoredValues(block, header->size, stored);

    if (lua_type(L, 2) != LUA_TSTRING)
        return fail("title must be string");
    size_t titleLength = 0;
    const char* title = lua_tolstring(L, 2, &titleLength);
    CopyText(rows.title, sizeof rows.title, title, titleLength);
    if (!lua_istable(L, 3))
        return fail("tblData must be a table");

    std::string message;
    // During the traversal the key has to stay on the stack unchanged for the next lua_next call,
    // which is why the loop's normal path pops just the value.
    lua_pushnil(L);
    while (lua_next(L, 3) != 0) {
        const std::string n = KeyText(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 2);
            message = "tblData[" + n + "] is not a table";
            return fail(message.c_str());
        }
        const int item = lua_gettop(L);
        Row row;
        lua_getfield(L, item, "type");
        // lua_isnumber also takes numeric strings, so "3" works like 3. The fraction is cut off
        // (3.9 becomes 3), and a NaN fails both range comparisons and becomes 0.
        const double kind = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
        // Any kind but the four is a row without editor; so is a number no int can hold.
        row.kind = kind > -2147483649.0 && kind < 2147483648.0 ? int32_t(kind) : 0;
        lua_pop(L, 1);
        lua_getfield(L, item, "prompt");
        if (lua_type(L, -1) != LUA_TSTRING) {
            // Three values go: the field just read, the row's table and the traversal key.
            lua_pop(L, 3);
            message = "tblData[" + n + "].prompt is not a string";
            return fail(message.c_str());
        }
        row.prompt = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_getfield(L, item, "key");
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 3);
            message = "tblData[" + n + "].key is not a string";
            return fail(message.c_str());
        }
        size_t keyLength = 0;
        const char* key = lua_tolstring(L, -1, &keyLength);
        // The key is cut to 31 bytes, so two keys that agree in their first 31 share one
        // remembered value.
        CopyText(row.key, sizeof row.key, key, keyLength);
        lua_pop(L, 1);

        // value, else the remembered value, else defvalue.
        const bool numeric = row.kind >= kList && row.kind <= kLength;
        // Tells whether the source settled the row's value. A numeric row takes whatever is there,
        // with 0 for something that is no number, so "abc" in value stops the search. A text row
        // refuses anything but a string or number, and the next source is tried. Converting a
        // number to text changes the stack copy, not the script's table.
        auto takeValue = [&](int index) {
            if (numeric) {
                row.number = lua_isnumber(L, index) ? lua_tonumber(L, index) : 0.0;
                return true;
            }
            if (row.kind == kText && (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)) {
                size_t length = 0;
                const char* text = lua_tolstring(L, index, &length);
                CopyText(row.text, sizeof row.text, text, length);
                return true;
            }
            return false;
        };
        lua_getfield(L, item, "value");
        bool have = !lua_isnil(L, -1) && takeValue(lua_gettop(L));
        lua_pop(L, 1);
        if (!have) {
            if (const StoredValue* remembered = FindStoredValue(stored, row.key)) {
                if (numeric) {
                    // atof reads back what the write-back printed, "12.500000" as 12.5, and gives
                    // 0 for an empty text, which is what a row without editor leaves behind.
                    row.number = std::atof(remembered->value);
                    have = true;
                } else if (row.kind == kText) {
                    std::memcpy(row.text, remembered->value, sizeof row.text - 1);
                    row.text[sizeof row.text - 1] = 0;
                    have = true;
                }
            }
        }
        if (!have) {
            lua_getfield(L, item, "defvalue");
            if (!lua_isnil(L, -1))
                takeValue(lua_gettop(L));
            lua_pop(L, 1);
        }
        lua_getfield(L, item, "valuelist");
        if (!lua_isnil(L, -1)) {
            if (lua_type(L, -1) != LUA_TSTRING) {
                lua_pop(L, 3);
                message = "tblData[" + n + "].valuelist is not a string";
                return fail(message.c_str());
            }
            row.valueList = lua_tostring(L, -1);
        }
        lua_pop(L, 1);
        rows.rows.push_back(std::move(row));
        lua_pop(L, 1);
    }
    // The members the panel handlers use are replaced only once the whole table has been read; a
    // nested call made during the reading would have overwritten them. selected_ is reset because
    // it indexes the rows of an earlier run.
    rows_ = std::move(rows);
    stored_ = stored;
    selected_ = 0;

    const bool accepted = Invoke();
    // The edits arrived in rows_, so they are copied at once: writing to the script's table below
    // may start another call that fills rows_ anew.
    const Rows chosen = rows_;
    if (!accepted) {
        lua_pushboolean(L, 0);
        return 1;
    }
    for (size_t i = 0; i < chosen.rows.size(); ++i) {
        const Row& row = chosen.rows[i];
        lua_rawgeti(L, 3, int(i + 1));
        // If index i + 1 holds no table, the call ends here with true. Rows already handled keep
        // their new value field, but stored_ and the block stay as they were.
        if (!lua_istable(L, 3) || !lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushboolean(L, 1);
            return 1;
        }
        char text[64];
        if (row.kind >= kList && row.kind <= kLength) {
            // The -3 is where the row's table lies once name and value have been pushed on top of
            // it, as in the written-out lua_settable further down.
            LuaSetFieldNum(L, "value", row.number, -3);
            // "%f" keeps six decimals: the script gets 0.1234567 in full, while "0.123457" is
            // remembered.
            FormatText(text, int(sizeof text), "%f", row.number);
            SetStoredValue(stored, row.key, text);
        } else if (row.kind == kText) {
            LuaSetFieldStr(L, "value", row.text, -3);
            SetStoredValue(stored, row.key, row.text);
        } else {
            // Assigning nil removes the field from the row.
            lua_pushstring(L, "value");
            lua_pushnil(L);
            lua_settable(L, -3);
            SetStoredValue(stored, row.key, "");
        }
        lua_pop(L, 1);
    }
    stored_ = stored;
    // The bytes belong to this call, so StoreBlock has to be finished with them when it returns.
    // The closing NUL of the serialized form means there is at least one byte, even without rows.
    const std::vector<char> bytes = SerializeStoredValues(stored);
    StoreBlock(chosen.dialogId, int32_t(bytes.size()), 0, bytes.data());
    lua_pushboolean(L, 1);
    return 1;
}

std::string CAcadLuaOptDlg::LengthText(double value) const
{
    // The dialog library's units stand for the host's working units here.
    DGUnitData unit;
    DGGetUnit(&unit);
    std::string text = DGDoubleToStringUnit(&unit, value, DG_UNIT_KIND_LENGTH).ToCStr(GS::CharCode::WinLatin1);
    const char* label = "";
    switch (unit.lengthUnit) {
    case DG_UNIT_METER: label = "m"; break;
    case DG_UNIT_CENTIMETER: label = "cm"; break;
    case DG_UNIT_MILLIMETER: label = "mm"; break;
    case DG_UNIT_DECIMAL_INCH: label = "\""; break;
    case DG_UNIT_DECIMAL_FOOT: label = "'"; break;
    default: break;
    }
    // A unit outside the five above leaves the number without a label; in metres, "2.50" becomes
    // "2.50 m".
    if (*label != 0)
        text += std::string(" ") + label;
    return text;
}

void CAcadLuaOptDlg::ShowRowValue(short listRow)
{
    // List rows count from 1 and the vector from 0. Row 0, meaning no selection, ends here too.
    if (listRow < 1 || size_t(listRow) > rows_.rows.size())
        return;
    const Row& row = rows_.rows[size_t(listRow - 1)];
    std::string text;
    switch (row.kind) {
    case kList: text = ValueListLabel(row.valueList, row.number); break;
    case kCheck:
        list_.SetTabItemIcon(listRow, 2, DG::Icon(0, row.number != 0.0 ? kCheckOnIcon : kCheckOffIcon));
        break;
    case kLength: text = LengthText(row.number); break;
    case kText: text = row.text; break;
    default: break;
    }
    // This runs for check rows and rows without editor as well, with an empty text, so that column
    // 2 shows just the icon or nothing.
    list_.SetTabItemText(listRow, 2, Uni(text.c_str()));
}

void CAcadLuaOptDlg::BuildRows()
{
    list_.DeleteItem(DG::ListBox::AllItems);
    for (size_t i = 0; i < rows_.rows.size(); ++i) {
        list_.AppendItem();
        list_.SetTabItemText(short(i + 1), 1, Uni(rows_.rows[i].prompt.c_str()));
        ShowRowValue(short(i + 1));
    }
    // The height covers one line more than there are rows, plus 84: three rows of height 20 give 4
    // * 20 + 84 = 164. It is kept for PanelIdle, which applies it.
    pendingHeight_ = list_.GetItemHeight() * int(rows_.rows.size() + 1) + 84;
    rowsBuiltAt_ = HostTickCount();
}

// Moves the editor to another row. selected_ stays 0 while the editor is being filled, so a change
// event raised by SetValue or SetText finds no row and cannot overwrite one; it is set as the last
// step. Row 0 or one past the end just hides the editors.
void CAcadLuaOptDlg::SelectRow(short listRow)
{
    popup_.Hide();
    lengthEdit_.Hide();
    textEdit_.Hide();
    if (selected_ > 0)
        ShowRowValue(selected_);
    selected_ = 0;
    if (listRow < 1 || size_t(listRow) > rows_.rows.size())
        return;
    const Row& row = rows_.rows[size_t(listRow - 1)];
    const DG::Rect listRect = list_.GetRect();
    const int x = listRect.left + list_.GetTabFieldBeginPosition(2);
    const int y = listRect.top + (listRow - 1) * list_.GetItemHeight();
    switch (row.kind) {
    case kList: {
        const std::vector<ValueListItem> items = ParseValueList(row.valueList);
        UC257ItemList block;
        block.Resize(int32_t(items.size()));
        int32_t position = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            block.SetItem(int32_t(i), items[i].label.c_str(), 0, 0);
            // The first item with the row's code wins, and positions count from 1. For
            // "1:Red,2:Blue" and the number 2 the position is 2. Items with code 0 cannot match,
            // so position 0 means nothing to preselect.
            if (position == 0 && items[i].code != 0 && double(items[i].code) == row.number)
                position = int32_t(i + 1);
        }
        if (!items.empty()) {
            block.Apply(popup_);
            if (position > 0)
                popup_.SetValue(position);
        }
        popup_.SetPosition(x, y);
        popup_.Show();
        break;
    }
    case kLength:
        lengthEdit_.SetValue(row.number);
        lengthEdit_.SetPosition(x, y);
        lengthEdit_.Show();
        break;
    case kText:
        textEdit_.SetText(Uni(row.text));
        textEdit_.SetPosition(x, y);
        textEdit_.Show();
        break;
    default: break;
    }
    ShowRowValue(listRow);
    selected_ = listRow;
}

void CAcadLuaOptDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    SetClientSize(769, 227);
    // The widths of the two header items set the columns: column 2 runs from w7 to w7 + w8, and
    // the editors get width w8 to cover it.
    const int w7 = GetItem(kSettingHeader) != nullptr ? GetItem(kSettingHeader)->GetWidth() : 0;
    const int w8 = GetItem(kValueHeader) != nullptr ? GetItem(kValueHeader)->GetWidth() : 0;
    list_.SetTabFieldCount(2);
    list_.SetTabFieldProperties(1, 0, short(w7));
    list_.SetTabFieldProperties(2, short(w7), short(w7 + w8));
    popup_.Hide();
    lengthEdit_.Hide();
    textEdit_.Hide();
    popup_.SetWidth(w8);
    lengthEdit_.SetWidth(w8);
    textEdit_.SetWidth(w8);
    // List lines take the edit field's height so that the editor fits over one. This must precede
    // BuildRows, which computes the pending height from the line height.
    list_.SetItemHeight(short(lengthEdit_.GetHeight()));
    SetTitle(Uni(rows_.title));
    selected_ = 0;
    BuildRows();
    EnableIdleEvent();
}

void CAcadLuaOptDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted)
{
    if (accepted != nullptr && *accepted)
        ClearFocus();
}

void CAcadLuaOptDlg::PanelIdle(const DG::PanelIdleEvent&)
{
    // Zero marks the resize as done, so it happens once per opening. It is dropped if 1000 ticks
    // have passed since the rows were built. For the wrap-around, a start at 0xFFFFFFF0 and a
    // present tick of 0x10 give 32.
    if (pendingHeight_ == 0)
        return;
    // The host's clock, as every such rule; the difference is right across a wrap-around.
    if (uint32_t(HostTickCount() - rowsBuiltAt_) < 1000)
        SetClientHeight(pendingHeight_);
    pendingHeight_ = 0;
}

void CAcadLuaOptDlg::PanelResized(const DG::PanelResizeEvent&) { anchors_.Apply(*this, nullptr, true); }

void CAcadLuaOptDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    // The close is merely requested here; PanelCloseRequested sees the request before the dialog
    // goes away.
    if (ev.GetSource() == &okButton_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancelButton_)
        PostCloseRequest(Cancel);
}

void CAcadLuaOptDlg::RealEditChanged(const DG::RealEditChangeEvent&)
{
    if (selected_ < 1 || size_t(selected_) > rows_.rows.size())
        return;
    Row& row = rows_.rows[size_t(selected_ - 1)];
    if (row.kind != kLength)
        return;
    // The edit goes into rows_ at once. Cancel still discards it, because RunFromLua returns
    // before its write-back.
    row.number = lengthEdit_.GetValue();
    ShowRowValue(selected_);
}

void CAcadLuaOptDlg::TextEditChanged(const DG::TextEditChangeEvent&)
{
    if (selected_ < 1 || size_t(selected_) > rows_.rows.size())
        return;
    Row& row = rows_.rows[size_t(selected_ - 1)];
    if (row.kind != kText)
        return;
    const std::string text = textEdit_.GetText().ToCStr(GS::CharCode::WinLatin1);
    // The text is cut to 255 bytes here, and the list line then shows the shortened form.
    CopyText(row.text, sizeof row.text, text.c_str(), text.size());
    ShowRowValue(selected_);
}

void CAcadLuaOptDlg::UserControlChanged(const DG::UserControlChangeEvent&)
{
    if (selected_ < 1 || size_t(selected_) > rows_.rows.size())
        return;
    Row& row = rows_.rows[size_t(selected_ - 1)];
    if (row.kind != kList)
        return;
    // Parsing the same text with the same function as SelectRow yields the same items in the same
    // order, so the popup's position can serve as an index.
    const std::vector<ValueListItem> items = ParseValueList(row.valueList);
    const int32_t position = popup_.GetValue();
    if (position >= 1 && size_t(position) <= items.size()) {
        const ValueListItem& item = items[size_t(position - 1)];
        // An item without a colon stores 0, even if its label begins with digits.
        row.number = item.hasColon ? item.code : 0;
    }
    ShowRowValue(selected_);
}

void CAcadLuaOptDlg::ListBoxSelectionChanged(const DG::ListBoxSelectionEvent&) { SelectRow(list_.GetSelectedItem()); }

void CAcadLuaOptDlg::ListBoxClicked(const DG::ListBoxClickEvent& ev)
{
    const short listRow = ev.GetListItem();
    if (ev.GetTabItem() != 2 || listRow < 1 || size_t(listRow) > rows_.rows.size())
        return;
    Row& row = rows_.rows[size_t(listRow - 1)];
    if (row.kind != kCheck)
        return;
    // A number other than 0 counts as checked, so 5 turns into 0 and the next click gives 1.
    // SelectRow then redraws the line.
    row.number = row.number != 0.0 ? 0.0 : 1.0;
    SelectRow(listRow);
}

}  // namespace vx
