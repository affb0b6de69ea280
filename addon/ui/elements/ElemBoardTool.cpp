/*
 * Runs the boards page: loads the stored choices into its items, shows the values of the selected
 * board, and turns clicks and edits into commands. Buttons lead through OnCommand to RunCommand,
 * while the lock, the height and the pop-up start their changes from their own item events. These
 * paths share profile_, which a pick or the pop-up fills and which drawing and setting the shape
 * use. They also share filling_, a counter above zero while the code itself sets items. A handler
 * that changes boards has to test it first, or merely showing a board would write to the
 * selection.
 */
#include "ui/elements/ElemBoardTool.h"

#include <memory>

#include "boards/BoardPanel.h"
#include "elements/ElemDoc.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/XmlBase.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolPaletteBase.h"
#include "ui/elements/ElemBoardRecord.h"

namespace {

// The ids are those RunCommand switches on. The constructor hands the table over without a count,
// and the row of zeros closes it.
const CWoxHotKeyDef kElemBoardHotKeys[] = {
    {CWoxElemBoardTool::kCut, '3', DG::Key::Option, 0, 0},
    {CWoxElemBoardTool::kJoin, '4', DG::Key::Option, 0, 0},
    {CWoxElemBoardTool::kNailings, '5', DG::Key::Option, 0, 0},
    {CWoxElemBoardTool::kSetShape, '6', DG::Key::Option, 0, 0},
    {CWoxElemBoardTool::kExplode, '7', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The selected boards, a projection board standing for its master board.
constexpr uint32_t kBoardPageSelectedBoards = kPlankListByKindMask | (4u << 16) | kPlankListToMaster;

// A counter and not a flag, because fillings nest: LoadSettings holds one while ShowSelectedBoard
// opens another, so it runs 0, 1, 2, 1, 0. A flag would be cleared by the inner one while the
// outer is still filling. The destructor counts down after an exception too.
struct BoardPageFilling {
    int32_t& count;
    explicit BoardPageFilling(int32_t& c) : count(c) { ++count; }
    ~BoardPageFilling() { --count; }
};

}  // namespace

ElemBoardRecord ReadElemBoardRecord()
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kElemBoardRecordTag, &header, 1);
    // The page writes version 0; a block of another version is not its to read.
    if (data == nullptr || header == nullptr || header->version != 0)
        return ElemBoardRecord();
    return DecodeElemBoardRecord(data, header->size);
}

void WriteElemBoardRecord(bool cutWithPolygon, int32_t keep)
{
    const ElemBoardRecord record = EncodeElemBoardRecord(cutWithPolygon, keep);
    // The version written here, 0, must agree with the one ReadElemBoardRecord accepts; otherwise
    // the page would find its defaults at each load.
    WoxSettings().WritePref(kElemBoardRecordTag, kElemBoardRecordSize, 0, record.bytes, 1);
}

CWoxElemBoardTool::CWoxElemBoardTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kElemBoardHotKeys),
      cutWithLine_(*this, kCutWithLine),
      cutWithPolygon_(*this, kCutWithPolygon),
      pick_(*this, kPick),
      keepBoth_(*this, kKeepBoth),
      keepLeft_(*this, kKeepLeft),
      keepRight_(*this, kKeepRight),
      cut_(*this, kCut),
      join_(*this, kJoin),
      toFill_(*this, kToFill),
      pickProfile_(*this, kPickProfile),
      setShape_(*this, kSetShape),
      panelingPopup_(*this, kPanelings),
      status_(*this, kStatus),
      locked_(*this, kLocked),
      nailings_(*this, kNailings),
      explode_(*this, kExplode),
      stackingHeight_(*this, kStackingHeight)
{
    // Attached last, when the items are constructed and can deliver events to a complete page.
    AttachItems(true);
}

// The destructor's body runs before the members are destroyed, so the items still exist when they
// are detached.
CWoxElemBoardTool::~CWoxElemBoardTool() { AttachItems(false); }

void CWoxElemBoardTool::AttachItems(bool attach)
{
    // One list of items serves both directions, so what is attached is also detached. An item
    // added to the page gets its events only when it is entered below; status_ is left out, as it
    // is only written to.
    auto both = [&](auto& item) {
        if (attach)
            item.Attach(*this);
        else
            item.Detach(*this);
    };
    for (DG::Button* b : {&pick_, &cut_, &join_, &toFill_, &pickProfile_, &setShape_, &nailings_, &explode_})
        both(*b);
    for (DG::RadioButton* r : {&cutWithLine_, &cutWithPolygon_, &keepBoth_, &keepLeft_, &keepRight_})
        both(*r);
    both(locked_);
    both(panelingPopup_);
    both(stackingHeight_);
}

void CWoxElemBoardTool::ShowHelp() { WoxSettings().OpenHelp("qppalelemboard"); }

void CWoxElemBoardTool::SetStatus(const std::string& text) { SetItemTextA(status_, text.c_str()); }

std::string CWoxElemBoardTool::Status() const
{
    char buffer[512] = "";
    GetItemTextA(status_, buffer, sizeof buffer);
    return buffer;
}

void CWoxElemBoardTool::WriteToolRecord()
{
    WriteElemBoardRecord(cutWithPolygon_.IsSelected(), keepLeft_.IsSelected() ? 1 : keepRight_.IsSelected() ? 2 : 0);
}

// --- settings and states

void CWoxElemBoardTool::LoadSettings()
{
    // Guards the whole load. Without it the first Select could make RadioItemChanged write the
    // record while the keep buttons still show their old state, and the stored choice would be
    // lost.
    BoardPageFilling filling(filling_);
    try {
        // 1.
        const ElemBoardRecord record = ReadElemBoardRecord();
        (record.CutWithPolygon() ? cutWithPolygon_ : cutWithLine_).Select();
        switch (record.Keep()) {
        case 1:
            keepLeft_.Select();
            break;
        case 2:
            keepRight_.Select();
            break;
        default:
            keepBoth_.Select();
            break;
        }
        // 2.
        GetElemDoc().LoadElemTypes(false);
        FillPanelingPopup();
        // 3.
        ShowSelectedBoard();
    } catch (const std::exception& e) {
        // 5.
        WoxSettings().ReportException(e);
    }
    // 4.
    UpdateItemStates();
}

void CWoxElemBoardTool::FillPanelingPopup()
{
    // Entry 1 of the pop-up is the "Select..." text, so the paneling at index k is entry k + 2:
    // three panelings give entries 1 to 4. OnPanelingChosen counts back the same way, and
    // panelings_ and texts must therefore grow together.
    panelings_.clear();
    std::vector<std::string> texts{WoxSettings().GetResStdString(kSelectPanelingText)};
    XmlNode child;
    for (XmlChildIter it(XmlFindPath(GetElemDoc().Tree(), "elem/panelings")); it.Get(child); it.Next()) {
        // Children of other names are skipped before either list grows, which keeps the entry
        // numbers in step.
        if (std::string(child.Name()) != "paneling")
            continue;
        panelings_.push_back(child);
        std::string name = GetLangAttrText(child, "name");
        // A paneling without a name is listed by its id, so it can still be chosen.
        if (name.empty())
            name = XmlFindAttr(child, "id");
        char text[256] = "";
        Utf8ToAnsi(name.c_str(), text, int(sizeof text));
        texts.push_back(text);
    }
    UC257ItemList list;
    list.Resize(int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        list.SetItem(int32_t(i), texts[i].c_str(), 0, 0);
    list.Apply(panelingPopup_);
    UC257SelectOrFirst(panelingPopup_, 1, int32_t(texts.size()));
}

void CWoxElemBoardTool::UpdateItemStates()
{
    pick_.SetStatus(cutWithPolygon_.IsSelected());
    const bool profile = !profile_.IsEmpty();
    toFill_.SetStatus(profile);
    setShape_.SetStatus(profile);
}

void CWoxElemBoardTool::ShowSelectedBoard()
{
    BoardPageFilling filling(filling_);
    WaitCursor wait;
    std::unique_ptr<CWoxOpEnv> env;
    // Both normal ways out hand env to DeleteOpEnv. When an exception leaves earlier, the
    // unique_ptr frees what it holds.
    CreateOpEnvIfNone(env);
    // 1.
    CWoxPlankList boards;
    boards.AddSelected(API_ObjectID, kBoardPageSelectedBoards);
    // 2.
    CWoxBoardPanel* board = nullptr;
    // The last entry is the one shown. The test for an empty list comes first, since back() needs
    // an entry.
    if (!boards.Entries().empty())
        board = dynamic_cast<CWoxBoardPanel*>(boards.Entries().back().piece);
    if (board == nullptr) {
        // With no board the height edit is disabled and the lock box keeps the state it had.
        stackingHeight_.Disable();
        DeleteOpEnv(env);
        return;
    }
    // 3.
    double stacking = 0.0;
    board->GetParams().GetNum("iPanelProfDX", stacking);
    if (stacking > kStackedPanelMin) {
        stackingHeight_.Enable();
        // Setting the value can fire RealEditChanged. The filling guard above makes that handler
        // return, so showing a height does not write it to the selected boards.
        stackingHeight_.SetValue(stacking);
    } else {
        stackingHeight_.Disable();
    }
    // 4.
    double locked = 0.0;
    board->GetParams().GetNum("iElemLocked", locked);
    locked_.SetState(locked != 0.0);
    DeleteOpEnv(env);
}

// --- commands

void CWoxElemBoardTool::OnCommand(int32_t id)
{
    if (InputInProgress())
        return;
    try {
        // Written before a possible reload: LoadSettings sets the radio buttons from the record,
        // so choices not yet stored would be replaced by old ones.
        WriteToolRecord();
        if (GetElemDoc().LoadElemTypes(false))
            LoadSettings();
        // Cleared before the command runs, so the text it leaves stays and no earlier count is
        // taken for its result.
        SetStatus("");
        RunCommand(id);
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Runs after a failure as well. A command may have changed profile_, on which two of the
    // buttons depend.
    UpdateItemStates();
}

void CWoxElemBoardTool::RunCommand(int32_t id)
{
    switch (id) {
    case kPick:
        PickCutPolygon();
        break;
    case kCut:
        CutBoards();
        break;
    case kJoin:
        JoinBoards();
        break;
    case kToFill:
        DrawProfile();
        break;
    case kPickProfile:
        PickProfile();
        break;
    case kSetShape:
        SetShape();
        break;
    case kNailings:
        RunNailings();
        break;
    case kExplode:
        ExplodeBoards();
        break;
    default:
        break;
    }
}


// --- item events

void CWoxElemBoardTool::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    PageButtonClicked(ev);
    UpdateItemStates();
}

void CWoxElemBoardTool::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    if (filling_ > 0 || InputInProgress())
        return;
    ReportCallbackErrors([&] { WriteToolRecord(); });
    UpdateItemStates();
}

void CWoxElemBoardTool::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    // Events raised by the page's own filling, events during a running input and those of other
    // check boxes end here, before any board is touched.
    if (filling_ > 0 || InputInProgress() || ev.GetSource() != &locked_)
        return;
    ReportCallbackErrors([&] { ApplyLockOrStacking(true); });
}

void CWoxElemBoardTool::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    if (filling_ > 0 || InputInProgress() || ev.GetSource() != &stackingHeight_)
        return;
    ReportCallbackErrors([&] { ApplyLockOrStacking(false); });
}

void CWoxElemBoardTool::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (filling_ > 0 || InputInProgress() || ev.GetSource() != &panelingPopup_)
        return;
    ReportCallbackErrors([&] { OnPanelingChosen(); });
    UpdateItemStates();
}

void CWoxElemBoardTool::OnPanelingChosen()
{
    WriteToolRecord();
    SetStatus("");
    const int32_t entry = panelingPopup_.GetValue();
    // "Select..." is entry 1 and leaves here. With three panelings the valid entries are 2 to 4,
    // which become the indices 0 to 2.
    if (entry < 2 || entry > int32_t(panelings_.size()) + 1)
        return;
    profile_ = panelings_[size_t(entry - 2)];
    // The pop-up goes back to "Select..." also when setting the shape fails: the paneling
    // chosen stays the profile.
    struct BackToSelect {
        CWoxElemBoardTool& page;
        ~BackToSelect()
        {
            // Without the guard, going back to entry 1 could call OnPanelingChosen again, which
            // would clear the count SetShape has just put on the status line.
            BoardPageFilling filling(page.filling_);
            page.panelingPopup_.SetValue(1);
        }
    } back{*this};
    SetShape();
}

// --- host notifications

void CWoxElemBoardTool::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    if (InputInProgress())
        return;
    try {
        ShowSelectedBoard();
    } catch (const std::exception& e) {
        // Errors go to the log here, unlike in LoadSettings, as this runs on selection changes and
        // not on a command of the page.
        WoxSettings().LogException(e);
    }
}
