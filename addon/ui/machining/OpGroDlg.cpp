/*
 * Takes the values for grooves between target and operator pieces, then makes the grooves or
 * re-applies selected groove operations with changed values. ShowRecord and ReadRecord carry the
 * values between the items and a WoxGroToolValues, and ReadRecord stores them as well. The event
 * handlers mark changed values in the edit data, so that an edit replaces only those. OnCommand
 * fills the operator list and the marquee, which LaunchOpGroove passes on when it gathers the
 * pieces. UpdateGroItems keeps the enabling, the right oversize and the status text in step with
 * the items.
 */
#include "ui/machining/OpGroDlg.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "machining/CreateOps.h"
#include "machining/GrooveJoint.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpGroLapRecords.h"
#include "ui/plank/GroovePages.h"

namespace {

constexpr int32_t kGroDlgTypesText = 153;
constexpr int32_t kGroDlgSurfaces = 7;
constexpr int32_t kGroDlgTypes = 4;
// Targets: any piece kind, a projection standing for its master (entry flag 1).
constexpr uint32_t kGroDlgTargetMask = 0xFFFF6001;
// Operators: planks, logs and boards, a projection standing for its master (entry flag 2).
constexpr uint32_t kGroDlgOperatorMask = 0x76006;
// How far beyond its ends a groove run reaches for operators.
constexpr double kGroDlgExtendMaxLen = 50.0;

const CWoxHotKeyDef kOpGroDlgHotKeys[] = {
    {CWoxOpGroDlg::kGetOperators, '1', DG::Key::Option, 0, 0},
    {CWoxOpGroDlg::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxOpGroDlg::kDoNew, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

}  // namespace

CWoxOpGroDlg::CWoxOpGroDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxOpDlgBase(palette, tabs, kPageNumber, kOpGroDlgHotKeys, kDoNew, std::make_unique<CWoxOpGro::CEditData>()),
      targets_(*this, kTargets),
      getOperators_(*this, kGetOperators),
      select_(*this, kSelect),
      operatorsText_(*this, kOperators),
      getMarquee_(*this, kGetMarquee),
      show_(*this, kShow),
      byOversize_(*this, kByOversize),
      ends_(*this, kEnds),
      top_(*this, kTop),
      bottom_(*this, kBottom),
      left_(*this, kLeft),
      rightGiven_(*this, kRightGiven),
      right_(*this, kRight),
      searchFemale_(*this, kSearchFemale),
      forced_(*this, kForced),
      width_(*this, kWidth),
      height_(*this, kHeight),
      depth_(*this, kDepth),
      perpendicular_(*this, kPerpendicular),
      moveZ_(*this, kMoveZ),
      moveY_(*this, kMoveY),
      targetSurface_(*this, kTargetSurface),
      grooveType_(*this, kGrooveType),
      maintain_(*this, kMaintain),
      doNew_(*this, kDoNew),
      status_(*this, kStatus)
{
    // The items are grouped by type so that each loop can attach through one pointer type. An item
    // added here has to be added to the destructor's loops too.
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &doNew_})
        b->Attach(*this);
    for (DG::RadioButton* r : {&byOversize_, &forced_})
        r->Attach(*this);
    for (DG::LengthEdit* e : {&ends_, &top_, &bottom_, &left_, &right_, &width_, &height_, &depth_, &moveZ_, &moveY_})
        e->Attach(*this);
    for (DG::CheckBox* c : {&rightGiven_, &searchFemale_, &perpendicular_, &maintain_})
        c->Attach(*this);
    targetSurface_.Attach(*this);
    grooveType_.Attach(*this);
    // Both popups get their entries here, because ShowRecord later selects among them by number.
    WXMISC_FillSideControl(targetSurface_, true, true);
    WXMISC_FillPopupFromRes(kGroDlgTypesText, grooveType_, 0);
}

CWoxOpGroDlg::~CWoxOpGroDlg()
{
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &doNew_})
        b->Detach(*this);
    for (DG::RadioButton* r : {&byOversize_, &forced_})
        r->Detach(*this);
    for (DG::LengthEdit* e : {&ends_, &top_, &bottom_, &left_, &right_, &width_, &height_, &depth_, &moveZ_, &moveY_})
        e->Detach(*this);
    for (DG::CheckBox* c : {&rightGiven_, &searchFemale_, &perpendicular_, &maintain_})
        c->Detach(*this);
    targetSurface_.Detach(*this);
    grooveType_.Detach(*this);
}

void CWoxOpGroDlg::ShowHelp() { WoxSettings().OpenHelp("qppalxplankgro"); }

void CWoxOpGroDlg::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    WoxGroToolValues record;
    // Whatever ReadGrooveDlgRecord does not fill then reads as 0.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    ReadGrooveDlgRecord(record);
    // These three are not taken over from the stored record: loading the settings turns Maintain
    // on and puts both popups on their first entry.
    record.follow = 1;
    record.forcetargetside = 0;
    record.forceoperatorside = 0;
    ShowRecord(record);
}

void CWoxOpGroDlg::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    ReportCallbackErrors([&] { UpdateGroItems(); });
}

// --- the record and the items

void CWoxOpGroDlg::ShowRecord(const WoxGroToolValues& record)
{
    // 1.
    (record.usemargins != 0 ? byOversize_ : forced_).Select();
    // 2.
    top_.SetValue(record.overtop);
    bottom_.SetValue(record.overbot);
    left_.SetValue(record.overleft);
    ends_.SetValue(record.overlen);
    width_.SetValue(record.width);
    height_.SetValue(record.height);
    depth_.SetValue(record.forcedepth);
    moveZ_.SetValue(record.heightShift);
    moveY_.SetValue(record.widthShift);
    // Without a separate right value the left one is shown, the same rule by which ReadRecord
    // fills overright.
    right_.SetValue(record.separateright != 0 ? record.overright : record.overleft);
    rightGiven_.SetState(record.separateright != 0);
    // 3.
    searchFemale_.SetState(record.marginsearch != 0);
    perpendicular_.SetState(record.force90 != 0);
    maintain_.SetState(record.follow != 0);
    // The record counts choices from 0 and the popups from 1, so a stored 3 selects entry 4;
    // ReadRecord takes the 1 off again.
    UC257SelectOrFirst(targetSurface_, int32_t(record.forcetargetside) + 1, kGroDlgSurfaces);
    UC257SelectOrFirst(grooveType_, int32_t(record.forceoperatorside) + 1, kGroDlgTypes);
    // 4.
    UpdateGroItems();
}

WoxGroToolValues CWoxOpGroDlg::ReadRecord()
{
    WoxGroToolValues record;
    // A field that no item supplies stays 0.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.usemargins = byOversize_.IsSelected() ? 1 : 0;
    record.marginsearch = searchFemale_.IsChecked() ? 1 : 0;
    record.force90 = perpendicular_.IsChecked() ? 1 : 0;
    record.separateright = rightGiven_.IsChecked() ? 1 : 0;
    // A popup value of 0 would give -1; max turns that into 0, the first choice.
    record.forcetargetside = int8_t(std::max(targetSurface_.GetValue() - 1, 0));
    record.forceoperatorside = int8_t(std::max(grooveType_.GetValue() - 1, 0));
    record.follow = maintain_.IsChecked() ? 1 : 0;
    record.overtop = top_.GetValue();
    record.overbot = bottom_.GetValue();
    record.overleft = left_.GetValue();
    record.width = width_.GetValue();
    record.height = height_.GetValue();
    record.heightShift = moveZ_.GetValue();
    record.widthShift = moveY_.GetValue();
    record.forcedepth = depth_.GetValue();
    record.overlen = ends_.GetValue();
    // Has to come after overleft is read. With a left oversize of 0.005 and the separate right
    // value off, overright becomes 0.005 whatever the right item shows.
    record.overright = record.separateright != 0 ? right_.GetValue() : record.overleft;
    // Each call stores the record, which is why the handlers can save a change just by calling
    // ReadRecord and dropping its result.
    WriteGrooveDlgRecord(record);
    return record;
}

void CWoxOpGroDlg::UpdateGroItems()
{
    // 1.
    ReadRecord();
    // 2.
    const bool byOversize = byOversize_.IsSelected();
    // The oversizes and the given width and height exclude each other: these items are enabled in
    // the one mode, width and height in the other.
    for (DG::Item* item : std::initializer_list<DG::Item*>{&top_, &bottom_, &left_, &rightGiven_, &searchFemale_})
        item->SetStatus(byOversize);
    // The end oversize applies in both modes, so it does not depend on the radio buttons.
    ends_.Enable();
    // The right item needs its check box as well. While that is off, the next step copies the left
    // value into it. ReadRecord has already run by then, which does no harm, because it takes
    // overright from the left item itself.
    right_.SetStatus(byOversize && rightGiven_.IsChecked());
    // 3.
    if (!rightGiven_.IsChecked())
        right_.SetValue(left_.GetValue());
    // 4.
    width_.SetStatus(!byOversize);
    height_.SetStatus(!byOversize);
    // 5.
    // An empty operator list has the whole model searched, and says so.
    UpdateStatus(&targets_, true, &operators_, &operatorsText_, &select_, &marquee_, &show_);
}

bool CWoxOpGroDlg::ShowOperation(const CWoxOpBase& op)
{
    // An operation of another class gives null here, and the method answers false before any item
    // is touched.
    const auto* groove = dynamic_cast<const CWoxOpGro*>(&op);
    if (groove == nullptr)
        return false;
    WoxGroToolValues record;
    if (groove->GetData(record, nullptr) == nullptr)
        return false;
    // ShowRecord ends in UpdateGroItems and so in ReadRecord; showing an operation therefore also
    // stores its values as the dialog's own record.
    ShowRecord(record);
    return true;
}

// --- the items

void CWoxOpGroDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxOpGroDlg::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    ReportCallbackErrors([&] {
        // One mark serves both radio buttons, since usemargins alone tells which of them is
        // selected.
        Edit().marks.usemargins = 1;
        UpdateGroItems();
    });
}

void CWoxOpGroDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        // marks has the same type as the values: a field that is not zero says that the field of
        // the same name is to replace the operation's own.
        WoxGroToolValues& marks = Edit().marks;
        const DG::Item* source = ev.GetSource();
        uint8_t* mark = nullptr;
        if (source == &searchFemale_)
            mark = &marks.marginsearch;
        else if (source == &perpendicular_)
            mark = &marks.force90;
        else if (source == &rightGiven_)
            mark = &marks.separateright;
        else if (source == &maintain_)
            mark = &marks.follow;
        // A source that is none of the four boxes leaves everything as it was.
        if (mark == nullptr)
            return;
        // Comes before the mark is set, so if it throws, the box is not marked as changed.
        UpdateGroItems();
        *mark = 1;
    });
}

void CWoxOpGroDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        const DG::Item* source = ev.GetSource();
        if (source == &targetSurface_)
            Edit().marks.forcetargetside = 1;
        else if (source == &grooveType_)
            Edit().marks.forceoperatorside = 1;
        else
            return;
        // Neither popup affects which items are enabled, so storing the record is enough and
        // UpdateGroItems is not needed.
        ReadRecord();
    });
}

void CWoxOpGroDlg::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        WoxGroToolValues& marks = Edit().marks;
        const DG::Item* source = ev.GetSource();
        // The length fields are doubles in marks too, so 1.0 written through this pointer is a
        // flag and not a length.
        double* mark = nullptr;
        if (source == &top_) {
            mark = &marks.overtop;
        } else if (source == &bottom_) {
            mark = &marks.overbot;
        } else if (source == &left_) {
            // The right oversize follows; the groove takes it from the left one while R is off.
            mark = &marks.overleft;
            if (!rightGiven_.IsChecked())
                right_.SetValue(left_.GetValue());
        } else if (source == &width_) {
            mark = &marks.width;
        } else if (source == &height_) {
            mark = &marks.height;
        } else if (source == &moveZ_) {
            mark = &marks.heightShift;
        } else if (source == &moveY_) {
            mark = &marks.widthShift;
        } else if (source == &depth_) {
            mark = &marks.forcedepth;
        } else if (source == &ends_) {
            mark = &marks.overlen;
        } else if (source == &right_) {
            mark = &marks.overright;
        }
        if (mark == nullptr)
            return;
        *mark = 1.0;
        // Runs after the right item may have been updated above, so items and stored record agree.
        ReadRecord();
    });
}

// --- the commands

void CWoxOpGroDlg::OnCommand(int32_t id)
{
    // Cleared first, so that the counts of an earlier run do not stand beside the outcome of this
    // command.
    SetItemTextA(status_, "");
    try {
        switch (id) {
        case kGetOperators:
            CollectSelectedPlanks(operators_, kToolPickMask);
            break;
        case kSelect:
            SelectElemsOfList(operators_);
            break;
        case kGetMarquee:
            // The marquee stays in marquee_ after this, so that kShow can restore it and a later
            // launch can use it.
            marquee_.ReadCurrent(false);
            break;
        case kShow:
            marquee_.Restore();
            break;
        case kDoNew:
            LaunchOpGroove();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Ends the exception here, including one that LaunchOpGroove passes on after its refresh.
        WoxSettings().ReportException(e);
    }
    // Runs after a failed command as well, because the status describes the operator list and the
    // marquee, which the command may have changed before it failed.
    ReportCallbackErrors([&] { UpdateGroItems(); });
}

void CWoxOpGroDlg::LaunchOpGroove()
{
    // 1.
    CWoxOpEnv env;
    WaitCursor wait;
    // Declared after env, so the list is destroyed while the environment still exists.
    CWoxPlankList planks;
    // 2. Before the edit branch too: an edit apply also tells what it would work on.
    if (!ToolGatherTargets(planks, kGroDlgTargetMask, &targets_, &operators_, kGroDlgOperatorMask, &operatorsText_,
                           &marquee_))
        return;
    // 3.
    const WoxGroToolValues record = ReadRecord();
    // 4.
    if (InEditMode()) {
        // The whole record is handed over, but the marks set by the handlers since the operation
        // was shown decide which of its fields count.
        Edit().values = record;
        ApplyEdit(env);
        // Leaves before the command below, so an edit makes no new joints.
        return;
    }
    // 5.
    try {
        RunOperationCommand([&] {
            env.Begin(true);
            CWoxGroRun run;
            run.settings.extendmaxlen = kGroDlgExtendMaxLen;
            PlankBodyOffsets margins;
            run.settings.FromToolValues(record, margins);
            // A separate copy, because GetExpansion works on its argument while RunGrooveJoint
            // needs both the plain margins and the expanded ones.
            PlankBodyOffsets expansion = margins;
            run.settings.GetExpansion(expansion, record.marginsearch != 0);
            // Each joint is tied to a stored groove operation holding the dialog's values.
            WoxGroLink link;
            link.record = record;
            // run holds only the address, so link must stay alive until RunGrooveJoint has
            // returned.
            run.link = &link;
            const CWoxGrooveJointCounts counts = RunGrooveJoint(planks, run, margins, expansion);
            planks.CountChanged(true);
            // The environment is closed while the undoable command is still running, before the
            // counts are shown and the body answers.
            CloseCommandEnv(env);
            ShowGrooveJointCounts(status_, counts);
            return 0;
        });
    } catch (...) {
        // Refreshes the palette on this way out too, then lets the exception go on to OnCommand,
        // which reports it.
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}

CWoxMcChildDlg* CreateOpGroDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return new CWoxOpGroDlg(palette, tabs);
}
