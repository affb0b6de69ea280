/*
 * Runs the palette page that cuts planks at a picked place, joins collinear planks, or applies
 * changed settings to existing cut operations. A WoxCutJoinSettings record carries the settings:
 * ShowRecord puts one into the items, and ReadItems builds a new one from the items and stores it.
 * The change handlers only set flags in the marks of the edit data, while LaunchOpCut fills its
 * values just before ApplyEdit. Both launch methods change the model inside RunOperationCommand,
 * and their exceptions travel up to OnCommand, which logs them.
 */
#include "ui/machining/OpCutDlg.h"

#include <cstring>
#include <memory>

#include "machining/CutJoin.h"
#include "machining/JoinCollinear.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankList.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/elements/ElemBoardCutPlace.h"
#include "ui/machining/McRawDlg.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kJointTypesText = 29;
constexpr int32_t kNoPlankToCutText = 32;
constexpr int32_t kSearchAllText = 33;
constexpr int32_t kCutOrJoinText = 34;
constexpr int32_t kNoPlankToJoinText = 35;
constexpr int32_t kCutResultText = 41;
constexpr int32_t kJoinResultText = 42;
constexpr int32_t kJointTypes = 3;
constexpr int32_t kSides = 4;
constexpr int32_t kCutDlgShiftKey = 0;
// Planks, logs and boards; a projection stands for its master.
constexpr uint32_t kCutPlaceMask = 0x1007;
constexpr uint32_t kJoinTargetMask = 0x2005;

// The all-zero row closes the table, so new hot keys go above it.
const CWoxHotKeyDef kOpCutDlgHotKeys[] = {
    {CWoxOpCutDlg::kCut, '3', DG::Key::Option, 0, 0},
    {CWoxOpCutDlg::kJoin, '4', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The joint settings: the group box and its items but for the picture.
constexpr short kJointItems[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25};

}  // namespace

CWoxOpCutDlg::CWoxOpCutDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxOpDlgBase(palette, tabs, kPageNumber, kOpCutDlgHotKeys, kCut, std::make_unique<CWoxOpCut::CEditData>()),
      cut_(*this, kCut),
      join_(*this, kJoin),
      jointType_(*this, kJointType),
      click_(*this, kClick),
      drawLine_(*this, kDrawLine),
      gap_(*this, kGap),
      status_(*this, kStatus),
      maintain_(*this, kMaintain),
      side_(*this, kSide),
      a_(*this, kA),
      b_(*this, kB),
      drillCount_(*this, kDrillCount),
      drillDia_(*this, kDrillDia),
      midDrillDist_(*this, kMidDrillDist)
{
    // The radio buttons are not observed: ReadItems asks for their state when it is needed. The
    // popups are filled here because ShowRecord later selects their entries by number.
    cut_.Attach(*this);
    join_.Attach(*this);
    jointType_.Attach(*this);
    side_.Attach(*this);
    maintain_.Attach(*this);
    for (DG::LengthEdit* e : {&gap_, &a_, &b_, &drillDia_, &midDrillDist_})
        e->Attach(*this);
    drillCount_.Attach(*this);
    UC257FillFromCsv(WoxSettings().GetResStdString(kJointTypesText).c_str(), jointType_, 0);
    FillSidePopup(side_);
}

CWoxOpCutDlg::~CWoxOpCutDlg()
{
    // Mirrors the Attach calls of the constructor; an item added to one list has to be added to
    // the other.
    cut_.Detach(*this);
    join_.Detach(*this);
    jointType_.Detach(*this);
    side_.Detach(*this);
    maintain_.Detach(*this);
    for (DG::LengthEdit* e : {&gap_, &a_, &b_, &drillDia_, &midDrillDist_})
        e->Detach(*this);
    drillCount_.Detach(*this);
}

void CWoxOpCutDlg::ShowHelp() { WoxSettings().OpenHelp("qppalxplankcut"); }

bool CWoxOpCutDlg::GetNoSelectionHint(char* buffer, size_t length)
{
    WoxSettings().GetResString(buffer, length, kSearchAllText);
    return true;
}

bool CWoxOpCutDlg::GetSelectionHint(char* buffer, size_t length)
{
    WoxSettings().GetResString(buffer, length, kCutOrJoinText);
    return true;
}

void CWoxOpCutDlg::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // Starting from the defaults leaves usable values in the record when the read finds nothing to
    // put over them.
    WoxCutJoinSettings record = DefaultCutJoinSettings();
    ReadCutJoinSettings(record, 1);
    // Overrides whatever was stored, so switching the box off lasts only until the settings are
    // loaded again.
    record.follow = 1;
    ShowRecord(record);
}

// Fills the items from the record without storing it. The joint items are updated last because
// their enabling depends on the joint type selected in step 1. A cut type other than 1 shows as
// the drawn line, matching the 1 or 2 that ReadItems writes.
void CWoxOpCutDlg::ShowRecord(const WoxCutJoinSettings& record)
{
    // 1.
    UC257SelectOrFirst(jointType_, record.kind, kJointTypes);
    // 2.
    if (record.cutType == 1)
        click_.Select();
    else
        drawLine_.Select();
    // 3.
    gap_.SetValue(record.gap);
    a_.SetValue(record.a);
    b_.SetValue(record.b);
    drillDia_.SetValue(record.drillDia);
    midDrillDist_.SetValue(record.midDrillDist);
    drillCount_.SetValue(record.drillCount);
    maintain_.SetState(record.follow != 0);
    UC257SelectOrFirst(side_, record.side, kSides);
    // 4.
    UpdateCutJointItems();
}

// Has a side effect: each call also overwrites the stored settings, so callers use it for storing
// as well as for reading.
WoxCutJoinSettings CWoxOpCutDlg::ReadItems()
{
    WoxCutJoinSettings record;
    // Clears the padding too, which assigning the fields one by one would leave undefined in the
    // stored bytes.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.kind = jointType_.GetValue();
    record.cutType = click_.IsSelected() ? 1 : 2;
    record.gap = gap_.GetValue();
    record.follow = maintain_.IsChecked() ? 1 : 0;
    record.a = a_.GetValue();
    record.b = b_.GetValue();
    record.drillDia = drillDia_.GetValue();
    record.drillCount = drillCount_.GetValue();
    record.side = side_.GetValue();
    record.midDrillDist = midDrillDist_.GetValue();
    WriteCutJoinSettings(record);
    return record;
}

void CWoxOpCutDlg::UpdateCutJointItems()
{
    // Popup values count from 1, so with three joint types only the last one enables the items: 2
    // gives false, 3 gives true.
    const bool scarf = jointType_.GetValue() >= 3;
    for (short id : kJointItems)
        if (DG::Item* item = GetItem(id))
            item->SetStatus(scarf);
}

// Returns false with the items untouched when the operation is not a cut or yields no data.
bool CWoxOpCutDlg::ShowOperation(const CWoxOpBase& op)
{
    const auto* cut = dynamic_cast<const CWoxOpCut*>(&op);
    if (cut == nullptr)
        return false;
    WoxOpCutRecord record;
    if (cut->GetData(record) == nullptr)
        return false;
    ShowRecord(record.settings);
    return true;
}

// Existing cuts already have their place, and LaunchOpCut returns in edit mode before it would ask
// for one, so the choice between clicking and drawing has no use there.
void CWoxOpCutDlg::DisableItemsForEdit()
{
    join_.Disable();
    click_.Disable();
    drawLine_.Disable();
}

// --- the items

void CWoxOpCutDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxOpCutDlg::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    // The marks have the same type as the settings, but here a field is a flag: 1 means the user
    // changed it, whatever the new value is. The values themselves are read later by ReadItems.
    WoxCutJoinSettings& marks = Edit().marks;
    const DG::Item* source = ev.GetSource();
    if (source == &gap_)
        marks.gap = 1.0;
    else if (source == &a_)
        marks.a = 1.0;
    else if (source == &b_)
        marks.b = 1.0;
    else if (source == &drillDia_)
        marks.drillDia = 1.0;
    else if (source == &midDrillDist_)
        marks.midDrillDist = 1.0;
}

void CWoxOpCutDlg::PosIntEditChanged(const DG::PosIntEditChangeEvent& ev)
{
    if (ev.GetSource() == &drillCount_)
        Edit().marks.drillCount = 1;
}

void CWoxOpCutDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() == &maintain_)
        Edit().marks.follow = 1;
}

void CWoxOpCutDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (ev.GetSource() == &jointType_)
        Edit().marks.kind = 1;
    else if (ev.GetSource() == &side_)
        Edit().marks.side = 1;
    // Runs for both popups, though only the joint type affects the enabling.
    UpdateCutJointItems();
}

// --- the commands

void CWoxOpCutDlg::OnCommand(int32_t id)
{
    try {
        switch (id) {
        case kCut:
            LaunchOpCut();
            break;
        case kJoin:
            LaunchOpJoin();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

void CWoxOpCutDlg::LaunchOpCut()
{
    // 1.
    CWoxOpEnv env;
    WoxCutRequest place;
    // Reading comes before the pick, so the settings are stored even if the user then cancels the
    // picking.
    place.settings = ReadItems();
    // 2.
    if (InEditMode()) {
        // The marks were gathered by the change handlers; the values have to be in place before
        // ApplyEdit runs.
        Edit().values = place.settings;
        ApplyEdit(env);
        return;
    }
    // 3.
    CWoxPlankList planks;
    WaitCursor wait;
    if (!PickCuttingPlace(planks, place, kCutPlaceMask, nullptr, nullptr))
        return;
    // 4.
    try {
        RunOperationCommand([&] {
            env.Begin(true);
            // The last argument is true normally and false while the modifier key is held. The key
            // is tested here, after the pick, so it must still be down at that moment.
            const int32_t count = CutAndJoinPlanks(planks, place, !IsModifierKeyDown(kCutDlgShiftKey));
            if (count == 0) {
                // Nothing was cut: the user is told, and the nonzero return leaves before
                // CloseCommandEnv and the result line.
                WoxSettings().ResMessageBox(kNoPlankToCutText);
                return 2;
            }
            CloseCommandEnv(env);
            ShowResult(status_, kCutResultText, count);
            return 0;
        });
    } catch (...) {
        // The palette is refreshed on failure as well, then the exception goes on to OnCommand for
        // logging.
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}

void CWoxOpCutDlg::LaunchOpJoin()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    // 2.
    if (!ToolGatherTargets(planks, kJoinTargetMask, nullptr, nullptr, 0, nullptr, nullptr))
        return;
    // 3. Stored only; the join takes none of it.
    ReadItems();
    // 4.
    WaitCursor wait;
    try {
        RunOperationCommand([&] {
            env.Begin(true);
            // Works on the gathered planks alone; a count of 0 takes the same message-and-return-2
            // path as in LaunchOpCut.
            const int32_t count = JoinCollinearPlanks(planks);
            if (count == 0) {
                WoxSettings().ResMessageBox(kNoPlankToJoinText);
                return 2;
            }
            planks.CountChanged(true);
            CloseCommandEnv(env);
            ShowResult(status_, kJoinResultText, count);
            return 0;
        });
    } catch (...) {
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}
