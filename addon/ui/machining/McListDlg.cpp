/*
 * Fills the machining list's tree from the selected pieces and runs the page's commands on what is
 * chosen in it. FillMachiningTree turns operations and machinings into entries, sorts pointers to
 * them and records a tree item in each; CollectSelectedMachinings goes the other way, from
 * selected items to entries. Entries name their target by piece GUID and index, so they hold just
 * as long as the model stays as it was listed, and OnCommand has the palette check that before it
 * runs a command. Removing and pasting change the pieces inside one undoable command and then have
 * the palette refresh.
 */
#include "ui/machining/McListDlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "GSResources.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/Messages.h"
#include "shell/host/HostUtils.h"
#include "shell/host/Units.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McClipboard.h"
#include "ui/machining/McRawTopDlg.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kTypeNameList = 1;
constexpr int32_t kSideWordsText = 93;
constexpr int32_t kEndWordsText = 99;
constexpr int32_t kTruncatedText = 143;
// Marker values among the positions: beginning at -1000, end at 1000, none at 1001. In an
// ascending sort ordinary positions fall between the first two and entries without a position come
// last.
constexpr double kNoPosition = 1001.0;
constexpr double kBeginPosition = -1000.0;
constexpr double kEndPosition = 1000.0;
constexpr double kSamePosition = 0.0001;
constexpr int32_t kAltKey = 1;

// Keeps empty parts, so a word's place in the text stays its index: "a,,b" gives "a", "" and "b".
// An empty text gives one empty part, so the result never has size 0.
std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t b = 0;
    for (;;) {
        size_t e = text.find(',', b);
        parts.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos)
            return parts;
        b = e + 1;
    }
}

// The text cut to 63 characters.
void CopyName(char (&name)[64], const char* text)
{
    const size_t n = strnlen(text, sizeof name - 1);
    std::memmove(name, text, n);
    name[n] = '\0';
}

// "name side" for a side of 1 to 6, cut to 63 characters.
void AppendSideWord(McListInfo& info, const std::vector<std::string>& sideWords)
{
    // Sides count from 1 and the words from 0, so side 3 takes sideWords[2]. Other sides, or a
    // word list too short, leave the name as it was.
    if (info.side < 1 || info.side > 6 || size_t(info.side) > sideWords.size())
        return;
    // Built in a separate string, as name is both source and target. A name already 63 characters
    // long loses the side word to the cut.
    const std::string named = std::string(info.name) + " " + sideWords[size_t(info.side) - 1];
    CopyName(info.name, named.c_str());
}

std::string PositionText(const McListInfo& info, const std::vector<std::string>& endWords)
{
    if (info.pos == kNoPosition || info.side == 5 || info.side == 6)
        return "";
    if (info.pos == kBeginPosition)
        return endWords.empty() ? "" : endWords[0];
    if (info.pos == kEndPosition)
        return endWords.size() < 2 ? "" : endWords[1];
    char text[128] = "";
    FormatValueInUnits(info.pos, kUnitLength, text, sizeof text, kUnitPrefsWorking, nullptr);
    return text;
}

// The operation's entry, with its position and side from its first machining when the
// operation asks for that.
void FillOperationInfo(McTreeEntry& entry, CWoxElemBase& elem, const CWoxOpBase& op, CWoxMcList& mcs)
{
    WoxOpListInfo li;
    // GetListInfo is handed a zeroed record, so a field it does not fill reads as 0 or empty.
    std::memset(static_cast<void*>(&li), 0, sizeof li);
    op.GetListInfo(&elem, li);
    CopyName(entry.info.name, li.name);
    entry.info.pos = li.pos;
    entry.info.side = li.side;
    entry.info.extra = li.partnerId;
    entry.info.partnerGuid = li.partnerGuid;
    entry.info.filled = li.filled;
    entry.info.fromFirstMc = li.tenon;
    if (entry.info.fromFirstMc == 0)
        return;
    if (entry.info.name[0] == '\0')
        CopyName(entry.info.name, "???");
    for (size_t i = 0; i < mcs.Size(); ++i) {
        const CWoxMcBase& mc = mcs.At(i);
        // par[15] carries the id of the operation a machining belongs to, 0 for none. The first
        // match in list order supplies position and side; with no match the operation's own values
        // stay.
        if (McValueToInt(mc.par[15]) != op.id)
            continue;
        McInfo mi;
        std::memset(static_cast<void*>(&mi), 0, sizeof mi);
        mc.GetInfo(mi);
        entry.info.pos = mi.pos;
        entry.info.side = mi.side;
        break;
    }
}

uint64_t CurrentStamp(const API_Guid& guid, bool& found)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    found = ACAPI_Element_Get(&elem) == NoError;
    return elem.header.modiStamp;
}

}  // namespace

// --- machining type names

std::map<int32_t, std::string> LoadMcTypeNames()
{
    std::map<int32_t, std::string> names;
    const int32_t listId = CurrentLangResBase() + kTypeNameList;
    for (int32_t index = 1;; ++index) {
        char line[64];
        if (GetIndString(line, sizeof line, listId, index) == nullptr)
            break;
        char* rest = nullptr;
        // A line "17 Groove" gives code 17 and the name "Groove". A line without a leading number
        // gives code 0, as strtol then returns 0 and leaves rest at the start; of two lines with
        // one code the later wins.
        const long code = std::strtol(line, &rest, 10);
        while (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n')
            ++rest;
        names[int32_t(code)] = rest;
    }
    return names;
}

const char* GetMcTypeName(const std::map<int32_t, std::string>& names, int32_t code, char* buffer, size_t length,
                          bool lineBreakToBlank)
{
    if (buffer == nullptr || length == 0)
        return buffer;
    auto it = names.find(code);
    if (it == names.end()) {
        auto unknown = names.find(0);
        if (unknown != names.end())
            std::snprintf(buffer, length, unknown->second.c_str(), int(code));
        else
            std::snprintf(buffer, length, "%d", code);
        return buffer;
    }
    std::snprintf(buffer, length, "%s", it->second.c_str());
    if (char* br = std::strpbrk(buffer, "\r\n")) {
        if (lineBreakToBlank)
            *br = ' ';
        else
            *br = '\0';
    }
    return buffer;
}

// --- the list and its tree

size_t CheckedMcIndex(uint64_t index, size_t count)
{
    // Turns a stale index into an exception before it can reach past the list: with 3 entries,
    // index 2 passes and 3 throws.
    if (index >= count)
        throw std::out_of_range("invalid vector<T> subscript");
    return size_t(index);
}

bool CompareMcTreeEntries(const McTreeEntry* a, const McTreeEntry* b)
{
    if (std::fabs(a->info.pos - b->info.pos) > kSamePosition)
        return a->info.pos < b->info.pos;
    return std::strcmp(a->info.name, b->info.name) < 0;
}

bool CompareSelForRemove(const McTreeEntry* a, const McTreeEntry* b)
{
    if (a->piece != b->piece)
        return a->piece < b->piece;
    if (a->kind != b->kind)
        return a->kind < b->kind;
    return a->index > b->index;
}

bool CompareSelByPiece(const McTreeEntry* a, const McTreeEntry* b)
{
    // The index is not compared; the stable sort in CollectSelectedMachinings is what keeps the
    // list order.
    if (a->piece != b->piece)
        return a->piece < b->piece;
    return a->kind < b->kind;
}

void FillMachiningTree(McListData& list, const std::set<API_Guid>& guids, DG::TreeView& tree)
{
    CWoxSettings& settings = WoxSettings();
    // 1.
    const std::map<int32_t, std::string> names = LoadMcTypeNames();
    std::string sideText = settings.GetResStdString(kSideWordsText);
    std::transform(sideText.begin(), sideText.end(), sideText.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    const std::vector<std::string> sideWords = SplitAtCommas(sideText);
    // 2.
    list.Clear();
    // 3.
    for (const API_Guid& guid : guids) {
        CWoxElemBase* elem = settings.FindElemHandler(guid, 7);
        IWoxPlankHandler* piece = elem != nullptr ? elem->ToPlank() : nullptr;
        if (piece == nullptr)
            continue;
        bool found = false;
        list.stamps[guid] = CurrentStamp(guid, found);
        CWoxMcList& mcs = piece->GetMcList();
        CWoxOpContainer& ops = elem->GetOpContainer();
        // 3.1. and 3.2.
        std::map<int32_t, const McTreeEntry*> byOpId;
        // Operations come before machinings, because byOpId must know every operation of the piece
        // before a machining looks up its parent.
        for (size_t i = 0; i < ops.Count(); ++i) {
            const CWoxOpBase& op = *ops.At(i);
            list.entries.emplace_back();
            // The address of the entry is kept in byOpId, parent and sorted, so entries must be a
            // container that does not move its elements when it grows.
            McTreeEntry& entry = list.entries.back();
            entry.kind = McTreeEntry::kOperation;
            entry.type = op.type;
            entry.piece = guid;
            entry.index = i;
            FillOperationInfo(entry, *elem, op, mcs);
            AppendSideWord(entry.info, sideWords);
            byOpId[op.id] = &entry;
        }
        // 3.3.
        for (size_t i = 0; i < mcs.Size(); ++i) {
            const CWoxMcBase& mc = mcs.At(i);
            list.entries.emplace_back();
            McTreeEntry& entry = list.entries.back();
            entry.kind = McTreeEntry::kMachining;
            entry.type = mc.GetCode();
            entry.piece = guid;
            entry.index = i;
            McInfo mi;
            std::memset(static_cast<void*>(&mi), 0, sizeof mi);
            mc.GetInfo(mi);
            CopyName(entry.info.name, mi.name);
            entry.info.pos = mi.pos;
            entry.info.side = mi.side;
            entry.info.extra = mi.extra;
            if (entry.info.name[0] == '\0')
                GetMcTypeName(names, entry.type, entry.info.name, sizeof entry.info.name, false);
            AppendSideWord(entry.info, sideWords);
            // An id that fits no operation of this piece leaves parent unset, and the machining
            // appears at the root of the tree.
            auto parent = byOpId.find(McValueToInt(mc.par[15]));
            if (parent != byOpId.end())
                entry.parent = parent->second;
        }
        // 3.4. Whole pieces only.
        if (list.entries.size() > kMcListLimit && !IsModifierKeyDown(kAltKey)) {
            // Tested once a piece is complete, so the list can run past the limit by part of the
            // last piece; holding Alt lists on regardless.
            list.truncated = true;
            break;
        }
    }
    // 4.
    std::vector<McTreeEntry*> sorted;
    // Pointers are sorted, not the entries: parent links stay valid and the entries keep the list
    // order that CollectSelectedMachinings passes on.
    for (McTreeEntry& e : list.entries)
        sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), CompareMcTreeEntries);
    // 5.
    tree.DeleteAllItems();
    const std::vector<std::string> endWords = SplitAtCommas(settings.GetResStdString(kEndWordsText));
    auto label = [&](const McTreeEntry& e) {
        return GS::UniString::FromCP1252(std::string(e.info.name) + " " + PositionText(e.info, endWords));
    };
    // 6.
    for (McTreeEntry* e : sorted) {
        // Entries without a parent go first, since a child needs its parent's treeItem.
        if (e->parent != nullptr)
            continue;
        e->treeItem = tree.AppendItem(DG::TreeView::RootItem);
        tree.SetItemText(e->treeItem, label(*e));
        if (e->kind == McTreeEntry::kOperation)
            tree.SetItemFontStyle(e->treeItem, DG::TreeView::BoldStyle);
    }
    // 7. and 8.
    for (McTreeEntry* e : sorted) {
        if (e->parent == nullptr)
            continue;
        // The parent has its item by now, because a parent is an operation and operations are
        // given no parent themselves.
        e->treeItem = tree.AppendItem(e->parent->treeItem);
        tree.SetItemText(e->treeItem, label(*e));
        tree.SetItemFontStyle(e->treeItem, DG::TreeView::ItalicStyle);
        tree.ExpandItem(e->parent->treeItem);
    }
}

size_t CollectSelectedMachinings(const McListData& list, const DG::TreeView& tree,
                                 std::vector<const McTreeEntry*>& out, int32_t sortMode)
{
    out.clear();
    const std::vector<int32_t> items = tree.GetSelectedItems();
    if (items.empty())
        return 0;
    const std::set<int32_t> selected(items.begin(), items.end());
    // Walks the entries and not the tree's items, so the result starts in list order whatever
    // order the tree reports. Item 0 marks an entry not in the tree.
    for (const McTreeEntry& e : list.entries)
        if (e.treeItem != 0 && selected.count(e.treeItem) != 0)
            out.push_back(&e);
    if (sortMode == 1)
        std::stable_sort(out.begin(), out.end(), CompareSelForRemove);
    else if (sortMode == 2)
        std::stable_sort(out.begin(), out.end(), CompareSelByPiece);
    return out.size();
}

// --- the page

CWoxMcListDlg::CWoxMcListDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcChildDlg(palette, tabs, kPageNumber), tree_(*this, kTree), duplicate_(*this, kDuplicate),
      remove_(*this, kRemove), selectSimilar_(*this, kSelectSimilar), copy_(*this, kCopy), paste_(*this, kPaste),
      status_(*this, kStatus)
{
    for (DG::Button* b : {&duplicate_, &remove_, &selectSimilar_, &copy_, &paste_})
        b->Attach(*this);
    tree_.Attach(*this);
    // Read before the first refresh, which overwrites the item's text. The text must take two
    // integers and then a string, as RefreshMachiningList passes them.
    statusFormat_ = status_.GetText().ToCP1252();
    RefreshMachiningList();
}

CWoxMcListDlg::~CWoxMcListDlg()
{
    for (DG::Button* b : {&duplicate_, &remove_, &selectSimilar_, &copy_, &paste_})
        b->Detach(*this);
    tree_.Detach(*this);
}

void CWoxMcListDlg::LoadSettings() {}

void CWoxMcListDlg::OnCommand(int32_t id)
{
    try {
        // A list older than the model names machinings by places they no longer hold: it is
        // listed anew and the user chooses again.
        if (McPalette().EnsureListCurrent()) {
            switch (id) {
            case kDuplicate:
                DuplicateMachining(true);
                break;
            case kRemove:
                RemoveSelected();
                break;
            case kSelectSimilar:
                SelectSimilar();
                break;
            case kCopy:
                CopySelected();
                break;
            case kPaste:
                PasteClipboard();
                break;
            default:
                break;
            }
        }
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    // A block of its own, so the buttons and status line are brought up to date even after the
    // command threw, and a failure here is logged too.
    try {
        RefreshMachiningList();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

void CWoxMcListDlg::SetSelectionInfo(CWoxPlankList&, const std::set<API_Guid>& guids)
{
    selectedPieces_ = int32_t(guids.size());
    RefreshMachiningList();
}

void CWoxMcListDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxMcListDlg::TreeViewSelectionChanged(const DG::TreeViewSelectionEvent&)
{
    try {
        // The palette hears of the selection only when the list matches the model, as the entries
        // behind it could otherwise point at the wrong machinings.
        if (McPalette().EnsureListCurrent())
            McPalette().OnMcTreeSelChanged();
        RefreshMachiningList();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

// Updates the buttons and the status line from the current selection; the tree and its entries are
// left alone. The constructor calls it too, so the palette's list must be usable while the page is
// still being built.
void CWoxMcListDlg::RefreshMachiningList()
{
    // 1.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    const McListData& list = McPalette().ListData();
    std::vector<const McTreeEntry*> selected;
    CollectSelectedMachinings(list, tree_, selected, 0);
    // 2.
    duplicate_.SetStatus(DuplicateMachining(false));
    remove_.SetStatus(!selected.empty());
    selectSimilar_.SetStatus(!selected.empty());
    std::string scratch;
    int32_t written = 0;
    // A trial copy into a scratch string: it tells whether a copy would write anything and leaves
    // the clipboard text as it was.
    copy_.SetStatus(CopyMachiningsToClip(list, tree_, scratch, written, nullptr));
    paste_.SetStatus(!McClipboardText().empty());
    // 3.
    const std::string truncated = list.truncated ? WoxSettings().FormatResStdString(kTruncatedText, int(kMcListLimit)) : "";
    char text[256];
    std::snprintf(text, sizeof text, statusFormat_.c_str(), int(selectedPieces_), int(tree_.GetSelectedCount()),
                  truncated.c_str());
    SetItemTextA(status_, text);
}

// With doIt false this only answers whether duplicating is possible, which RefreshMachiningList
// uses for the button.
bool CWoxMcListDlg::DuplicateMachining(bool doIt)
{
    // 1.
    std::string text;
    int32_t written = 0;
    std::vector<const McTreeEntry*> entries;
    // The copy serves as a count: text is dropped, and written tells how many selected machinings
    // exist in their pieces. One machining selected with two operations gives 1 and passes; two
    // machinings give 2 and do not.
    const bool copied = CopyMachiningsToClip(McPalette().ListData(), tree_, text, written, &entries);
    // 2.
    if (!copied || written != 1)
        return false;
    if (!doIt)
        return true;
    // 3.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    for (const McTreeEntry* e : entries) {
        if (e->kind == McTreeEntry::kMachining) {
            StartNewMachining(McPalette(), e->type);
            break;
        }
    }
    return true;
}

namespace {

// What the selected entries name, taken before anything is removed: the machinings marked
// in their lists, the operations by id.
struct RemovalOfPiece {
    IWoxPlankHandler* piece;
    bool machinings = false;
    std::vector<int32_t> opIds;
};

// Expects the entries grouped by piece, as sort mode 1 leaves them: a new record starts whenever
// the piece differs from the last one's. A stale index throws here, before anything has been
// removed.
std::vector<RemovalOfPiece> TakeRemovals(const std::vector<const McTreeEntry*>& selected)
{
    std::vector<RemovalOfPiece> removals;
    for (const McTreeEntry* e : selected) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(e->piece, false);
        if (piece == nullptr)
            continue;
        if (removals.empty() || removals.back().piece != piece)
            removals.push_back({piece, false, {}});
        RemovalOfPiece& r = removals.back();
        if (e->kind == McTreeEntry::kMachining) {
            CWoxMcList& mcs = piece->GetMcList();
            // A mark travels with the machining, while an index would shift as soon as an earlier
            // machining is removed.
            mcs.At(CheckedMcIndex(e->index, mcs.Size())).removeMark = 1;
            r.machinings = true;
        } else {
            CWoxOpContainer& ops = piece->GetOpContainer();
            r.opIds.push_back(ops.At(CheckedMcIndex(e->index, ops.Count()))->id);
        }
    }
    return removals;
}

// The marked machining with the highest index, or the list's size when none is left.
size_t LastMarked(CWoxMcList& mcs)
{
    // The test compares before it decrements, so index 0 is still visited and an empty list runs
    // no step.
    for (size_t i = mcs.Size(); i-- > 0;)
        if (mcs.At(i).removeMark != 0)
            return i;
    return mcs.Size();
}

}  // namespace

void CWoxMcListDlg::RemoveSelected()
{
    // 1.
    std::vector<const McTreeEntry*> selected;
    if (CollectSelectedMachinings(McPalette().ListData(), tree_, selected, 1) == 0)
        return;
    // 2. A removal can take other entries' machinings and operations with it (an operation
    // its partners on other pieces, a last machining its operation), so every entry is first
    // turned into what it names, and what an earlier removal took is passed over.
    CWoxOpEnv env;
    try {
        RunUndoableCommand([&] {
            env.Begin(true);
            std::vector<RemovalOfPiece> removals = TakeRemovals(selected);
            for (RemovalOfPiece& r : removals) {
                if (r.machinings) {
                    CWoxMcList& mcs = r.piece->GetMcList();
                    // The search starts anew after each removal because RemoveAt may take more
                    // than the one machining. With marks at 2 and 5, 5 goes first and then 2; the
                    // loop ends when LastMarked returns the size.
                    for (size_t i = LastMarked(mcs); i < mcs.Size(); i = LastMarked(mcs))
                        mcs.RemoveAt(i, true);
                }
                CWoxOpContainer& ops = r.piece->GetOpContainer();
                for (int32_t id : r.opIds) {
                    size_t index = 0;
                    if (ops.FindById(id, &index) != nullptr)
                        ops.RemoveOp(index, kOpRemovePartners | kOpRemoveMcByOp);
                }
            }
            CloseCommandEnv(env);
        });
    } catch (...) {
        // A failure can come after some removals, so the list is refreshed before the exception
        // goes on to OnCommand, which logs it.
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}

void CWoxMcListDlg::SelectSimilar()
{
    // 1.
    std::vector<const McTreeEntry*> selected;
    const McListData& list = McPalette().ListData();
    if (CollectSelectedMachinings(list, tree_, selected, 0) == 0)
        return;
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    CWoxSettings& settings = WoxSettings();
    auto operationOf = [&](const McTreeEntry& e) -> const CWoxOpBase* {
        IWoxPlankHandler* piece = settings.FindPlankHandler(e.piece, false);
        if (piece == nullptr)
            return nullptr;
        CWoxOpContainer& ops = piece->GetOpContainer();
        return ops.At(CheckedMcIndex(e.index, ops.Count()));
    };
    // 2. and 3.
    for (const McTreeEntry& e : list.entries) {
        // One match is enough: the break ends the comparison once the entry is selected. The
        // references were collected beforehand, so items added to the tree's selection here do not
        // become references themselves.
        for (const McTreeEntry* s : selected) {
            if (e.kind != s->kind || e.type != s->type)
                continue;
            if (e.kind == McTreeEntry::kOperation) {
                const CWoxOpBase* candidate = operationOf(e);
                if (candidate != nullptr) {
                    // The reference is the selected operation this candidate matched.
                    const CWoxOpBase* reference = operationOf(*s);
                    if (reference == nullptr || !reference->IsSame(*candidate))
                        continue;
                }
            }
            tree_.SelectItem(e.treeItem);
            break;
        }
    }
}

void CWoxMcListDlg::CopySelected()
{
    // Built in a local string first, so an exception while copying leaves the former clipboard
    // text.
    std::string text;
    int32_t written = 0;
    CopyMachiningsToClip(McPalette().ListData(), tree_, text, written, nullptr);
    McClipboardText() = text;
}

void CWoxMcListDlg::PasteClipboard()
{
    bool ran = false;
    try {
        ran = PasteMachiningsFromClip(*this, McClipboardText());
    } catch (...) {
        McPalette().RefreshAfterChange();
        throw;
    }
    // False means the text did not parse and no piece was touched, so there is nothing to refresh.
    if (ran)
        McPalette().RefreshAfterChange();
}
