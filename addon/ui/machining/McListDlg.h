#pragma once
// The machining list page: the joint operations and machinings of the selected pieces as a
// tree (the machinings an operation made under it), with Duplicate, Remove, Select similar,
// Copy and Paste on the selected entries; and the names of the machining types.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "DG.h"
#include "ui/machining/McChildDlg.h"

// An entry's list record: the machining's GetInfo record, then what only an operation's
// list record fills.
struct McListInfo {
    char name[64];
    double pos;      // -1000 the begin end, 1000 the end end, 1001 none
    int32_t side;    // 1 top, 2 front, 3 bottom, 4 back, 5 begin, 6 end; else none
    int32_t extra;   // a machining's own value; an operation's partner id
    API_Guid partnerGuid;
    uint8_t filled;
    // Set by a tenon: the list takes position and side from the operation's first machining.
    uint8_t fromFirstMc;
};

struct McTreeEntry {
    enum : int32_t { kMachining = 0, kOperation = 1 };

    const McTreeEntry* parent = nullptr;  // the entry of the operation that made the machining
    int32_t kind = kMachining;
    int32_t type = 0;                     // the machining's code or the operation's type
    API_Guid piece = APINULLGuid;
    uint64_t index = 0;                   // in the piece's machining list or operation container
    McListInfo info{};
    int32_t treeItem = 0;
};

// The palette's list: entries in the order they were taken (piece by piece in GUID order,
// each piece's operations and then its machinings in their own order). Entries keep their
// places while the list lives, so parents may point at them.
struct McListData {
    std::deque<McTreeEntry> entries;
    bool truncated = false;
    // The modification stamp each listed piece had when it was listed.
    std::map<API_Guid, uint64_t> stamps;

    void Clear()
    {
        entries.clear();
        truncated = false;
        stamps.clear();
    }
};

// The list is cut after the piece with which it passes this many entries.
constexpr size_t kMcListLimit = 100;

// --- machining type names (string list L+1: "code name" per line)
std::map<int32_t, std::string> LoadMcTypeNames();
// The type's name into the buffer (at most length - 1 characters): with lineBreakToBlank its
// first line break becomes a blank, otherwise the name ends there. A code without a name
// gives "Unknown (%d)" with the code ("%d" when that is missing too).
const char* GetMcTypeName(const std::map<int32_t, std::string>& names, int32_t code, char* buffer, size_t length,
                          bool lineBreakToBlank);

// --- the list and its tree
// Rebuilds the list from the pieces of the GUID set and shows it in the tree: operations
// bold, the machinings an operation made in italics under it, their parents expanded.
void FillMachiningTree(McListData& list, const std::set<API_Guid>& guids, DG::TreeView& tree);
// Tree order: position, unless within 0.0001, then name (unsigned bytes, a prefix first).
bool CompareMcTreeEntries(const McTreeEntry* a, const McTreeEntry* b);
// Removal order: pieces by GUID, machinings before operations, higher index first.
bool CompareSelForRemove(const McTreeEntry* a, const McTreeEntry* b);
// Pieces by GUID, machinings before operations, the list order kept otherwise.
bool CompareSelByPiece(const McTreeEntry* a, const McTreeEntry* b);
// The entries whose tree item is selected, in list order (mode 0), in removal order (1) or
// by piece (2); how many.
size_t CollectSelectedMachinings(const McListData& list, const DG::TreeView& tree,
                                 std::vector<const McTreeEntry*>& out, int32_t sortMode);
// The index as a position in a list of count elements; std::out_of_range
// "invalid vector<T> subscript" past the end (a list older than the model).
size_t CheckedMcIndex(uint64_t index, size_t count);

class CWoxMcListDlg : public CWoxMcChildDlg, public DG::ButtonItemObserver, public DG::TreeViewObserver {
public:
    static constexpr int32_t kPageNumber = 41;
    enum : short { kTree = 1, kDuplicate = 2, kRemove = 3, kSelectSimilar = 4, kCopy = 5, kPaste = 6, kStatus = 7 };

    CWoxMcListDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxMcListDlg() override;

    void OnCommand(int32_t id) override;
    void LoadSettings() override;
    void SetSelectionInfo(CWoxPlankList& planks, const std::set<API_Guid>& guids) override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void TreeViewSelectionChanged(const DG::TreeViewSelectionEvent& ev) override;

    // Button states and the status line.
    void RefreshMachiningList();
    // With doIt false only answers whether Duplicate can run (exactly one machining among
    // the selected entries).
    bool DuplicateMachining(bool doIt);
    void RemoveSelected();
    void SelectSimilar();
    void CopySelected();
    void PasteClipboard();

    DG::TreeView& Tree() { return tree_; }
    const std::string& StatusFormat() const { return statusFormat_; }

private:
    DG::MultiSelTreeView tree_;
    DG::Button duplicate_, remove_, selectSimilar_, copy_, paste_;
    DG::LeftText status_;
    std::string statusFormat_;
    int32_t selectedPieces_ = 0;
};
