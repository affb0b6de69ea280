#pragma once
// vx::CAcadLuaOptDlg: the modal options dialog a script asks for with ac_optiondlg. The
// script describes rows (prompt, key, kind, value) in a Lua table; on OK the chosen values go
// back into the table and are remembered in a data block tagged with the script's dialog
// id. Where that block lives is left to a derived dialog (StoreBlock, FindBlock).

#include <cstdint>
#include <string>
#include <vector>

#include "DG.h"
#include "UC.h"
#include "shell/DataBlockStore.h"
#include "shell/host/DlgItemAnchors.h"

class CLuaHandler;
struct lua_State;

namespace vx {

class CAcadLuaOptDlg : public DG::ModalDialog,
                       public DG::PanelObserver,
                       public DG::ButtonItemObserver,
                       public DG::CheckItemObserver,
                       public DG::RealEditObserver,
                       public DG::TextEditBaseObserver,
                       public DG::UserControlObserver,
                       public DG::ListBoxObserver {
public:
    enum RowKind { kList = 1, kCheck = 2, kLength = 3, kText = 4 };

    struct Row {
        char key[32] = {};
        std::string prompt;
        std::string valueList;
        int32_t kind = 0;
        double number = 0.0;
        char text[256] = {};
    };
    struct Rows {
        char dialogId[64] = {};
        char title[128] = {};
        std::vector<Row> rows;
    };
    struct StoredValue {
        char key[64] = {};
        char value[256] = {};
    };

    explicit CAcadLuaOptDlg(int32_t resId);
    ~CAcadLuaOptDlg() override;

    void AttachLua(CLuaHandler& handler);

    virtual void StoreBlock(const char tag[4], int32_t size, int32_t version, const void* data) = 0;
    virtual const char* FindBlock(const char tag[4], const DataBlockHeader** header) = 0;

    // The stored values of the block (pairs of NUL-terminated texts); every copy is bounded
    // by its buffer and by the block's end.
    static void ParseStoredValues(const char* data, int32_t size, std::vector<StoredValue>& values);
    static std::vector<char> SerializeStoredValues(const std::vector<StoredValue>& values);
    // True when the id is the tag of one of the add-on's own configuration records.
    static bool IsReservedDialogId(const char id[4]);

    // One item of a list row's value list: "code:label" (an item without ':' is its label).
    struct ValueListItem {
        int32_t code = 0;
        bool hasColon = false;
        std::string label;
    };
    // The items of a value list: comma-separated (blanks around them removed, double quotes
    // protect commas), empty items left out.
    static std::vector<ValueListItem> ParseValueList(const std::string& list);
    // The label of the value list item whose code equals the value (non-zero codes only).
    static std::string ValueListLabel(const std::string& valueList, double value);

    const Rows& GetRows() const { return rows_; }
    // The script handler the dialog is attached to, or null.
    CLuaHandler* AttachedHandler() const { return handler_; }
    const std::vector<StoredValue>& GetStoredValues() const { return stored_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void PanelIdle(const DG::PanelIdleEvent& ev) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void ListBoxSelectionChanged(const DG::ListBoxSelectionEvent& ev) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override;

private:
    static int LuaOptionDlg(lua_State* L);
    int RunFromLua(lua_State* L);
    // Copies at most size - 1 bytes, always terminated.
    static void CopyText(char* dst, size_t size, const char* src, size_t length);
    static void SetStoredValue(std::vector<StoredValue>& stored, const char* key, const char* value);
    static const StoredValue* FindStoredValue(const std::vector<StoredValue>& stored, const char* key);

    void BuildRows();
    void ShowRowValue(short row);
    void SelectRow(short row);
    std::string LengthText(double value) const;

    DG::Button okButton_;
    DG::Button cancelButton_;
    UC::UC257 popup_;
    DG::LengthEdit lengthEdit_;
    DG::TextEdit textEdit_;
    DG::SingleSelListBox list_;
    DlgItemAnchors anchors_;
    CLuaHandler* handler_ = nullptr;
    Rows rows_;
    std::vector<StoredValue> stored_;
    short selected_ = 0;
    int pendingHeight_ = 0;
    uint32_t rowsBuiltAt_ = 0;  // host clock
};

}  // namespace vx
