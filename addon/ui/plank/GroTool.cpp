/*
 * Runs the groove page of the plank palette and the modal dialog for I-beam oversizes.
 * LoadSettings fills the items from record_, UpdateItems keeps their enabled states in step with
 * the user's choices, and a Do command goes through OnCommand to MakeGrooves. That hands
 * CWoxToolCommand::Run three callbacks: one gathers the targets and splits I-beams if asked, one
 * saves the items and makes the grooves, and one shows the counts. record_ ties them together: the
 * dialog's oversizes go into it before SaveSettings writes the whole record.
 */
#include "ui/plank/GroTool.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machining/CreateOps.h"
#include "machining/GrooveJoint.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolCommand.h"
#include "ui/plank/GroovePages.h"
#include "ui/plank/PageRecords.h"

// A member moved in either struct would make stored records read back wrongly, so the build stops
// instead. The I-beam part starts at 152 and its 120 bytes end at 272, the record's size.
static_assert(offsetof(GrooveSettings, values) == 0 && offsetof(GrooveSettings, ibeam) == 152, "TBGR layout");
static_assert(offsetof(WoxGroToolValues, marginsearch) == 1 && offsetof(WoxGroToolValues, force90) == 2 &&
                  offsetof(WoxGroToolValues, separateright) == 3 && offsetof(WoxGroToolValues, forcetargetside) == 4 &&
                  offsetof(WoxGroToolValues, forceoperatorside) == 5,
              "TBGR layout: the switches");
// The lengths follow one another every 8 bytes from 8 to 80. Bytes 6 and 7, between the switches
// and the first length, are zeroed by the memset in SaveSettings.
static_assert(offsetof(WoxGroToolValues, overtop) == 8 && offsetof(WoxGroToolValues, overbot) == 16 &&
                  offsetof(WoxGroToolValues, overleft) == 24 && offsetof(WoxGroToolValues, width) == 32 &&
                  offsetof(WoxGroToolValues, height) == 40 && offsetof(WoxGroToolValues, heightShift) == 48 &&
                  offsetof(WoxGroToolValues, widthShift) == 56 && offsetof(WoxGroToolValues, forcedepth) == 64 &&
                  offsetof(WoxGroToolValues, overlen) == 72 && offsetof(WoxGroToolValues, overright) == 80,
              "TBGR layout: the lengths");
static_assert(offsetof(IBeamOversizes, parts) == 0 && sizeof(IBeamOversizes::parts) == 120, "TBGR layout: I-beams");

namespace {

constexpr int32_t kGroSidesText = 93;
constexpr int32_t kAutomaticText = 133;
constexpr int32_t kGrooveTypesText = 153;
// Targets: every piece kind, read-only roofs and host elements included.
constexpr uint32_t kGrooveTargetMask = 0xFFFF6001;

// The row of zeros closes the table, which goes to CWoxToolChild without a count; new keys belong
// above it.
const CWoxHotKeyDef kGroToolHotKeys[] = {
    {CWoxGroTool::kGetOperators, '1', DG::Key::Option, 0, 0},
    {CWoxGroTool::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxGroTool::kDo, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

}  // namespace

// --- the I-beam dialog

CWoxToolIGro::PartItems::PartItems(DG::Panel& panel, short first)
    : top(panel, first), bottom(panel, short(first + 2)), left(panel, short(first + 4)),
      rightGiven(panel, short(first + 5)), right(panel, short(first + 6))
{
}

// Each part takes the items first, first + 2, + 4, + 5 and + 6, so the middle part has 13, 15, 17,
// 18 and 19. The dialog keeps only a reference to the oversizes, which must outlive it.
CWoxToolIGro::CWoxToolIGro(IBeamOversizes& value)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgigro"),
      value_(value),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      // The parts in the record's order (top, middle, bottom) and their first items.
      parts_{PartItems(*this, 4), PartItems(*this, 13), PartItems(*this, 22)}
{
    ok_.Attach(*this);
    cancel_.Attach(*this);
    for (PartItems& p : parts_) {
        p.rightGiven.Attach(*this);
        for (DG::LengthEdit* edit : {&p.top, &p.bottom, &p.left, &p.right})
            edit->Attach(*this);
    }
}

// Undoes each Attach of the constructor while the items still exist, as members are destroyed only
// after this body. An item attached there needs its Detach here.
CWoxToolIGro::~CWoxToolIGro()
{
    ok_.Detach(*this);
    cancel_.Detach(*this);
    for (PartItems& p : parts_) {
        p.rightGiven.Detach(*this);
        for (DG::LengthEdit* edit : {&p.top, &p.bottom, &p.left, &p.right})
            edit->Detach(*this);
    }
}

// The value is written only after the dialog was accepted, which is what leaves it untouched on
// Cancel. A part with "R:" unticked stores its left value as the right one too, because
// UpdateRightEdits has put it in the right edit.
bool CWoxToolIGro::Run()
{
    if (!Invoke())
        return false;
    for (int i = 0; i < 3; ++i) {
        IBeamOversizes::Oversize& o = value_.parts[i];
        const PartItems& p = parts_[i];
        o.top = p.top.GetValue();
        o.bottom = p.bottom.GetValue();
        o.left = p.left.GetValue();
        o.rightGiven = p.rightGiven.IsChecked() ? 1 : 0;
        o.right = p.right.GetValue();
    }
    return true;
}

void CWoxToolIGro::PanelOpened(const DG::PanelOpenEvent&)
{
    for (int i = 0; i < 3; ++i) {
        const IBeamOversizes::Oversize& o = value_.parts[i];
        PartItems& p = parts_[i];
        p.top.SetValue(o.top);
        p.bottom.SetValue(o.bottom);
        p.left.SetValue(o.left);
        p.rightGiven.SetState(o.rightGiven != 0);
        p.right.SetValue(o.right);
    }
    // Must follow the filling, since it reads the ticks and left values just set. With "R:" off,
    // left 5 and a stored right of 0, the right edit ends up showing 5.
    UpdateRightEdits();
    OnDlgOpened(*this);
}

// Goes over all three parts whichever item changed. Taking the tick off overwrites a right value
// typed before, so ticking again starts from the left value.
void CWoxToolIGro::UpdateRightEdits()
{
    for (PartItems& p : parts_) {
        const bool given = p.rightGiven.IsChecked();
        p.right.SetStatus(given);
        if (!given)
            p.right.SetValue(p.left.GetValue());
    }
}

// The buttons only ask for the dialog to close; the edits are copied in Run once Invoke has
// returned.
void CWoxToolIGro::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &ok_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancel_)
        PostCloseRequest(Cancel);
}

void CWoxToolIGro::CheckItemChanged(const DG::CheckItemChangeEvent&) { UpdateRightEdits(); }

void CWoxToolIGro::RealEditChanged(const DG::RealEditChangeEvent&) { UpdateRightEdits(); }

// --- the page

CWoxGroTool::CWoxGroTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kGroToolHotKeys),
      targets_(*this, kTargets),
      getOperators_(*this, kGetOperators),
      select_(*this, kSelect),
      operatorsText_(*this, kOperators),
      getMarquee_(*this, kGetMarquee),
      show_(*this, kShow),
      byOversize_(*this, kByOversize),
      top_(*this, kTop),
      bottom_(*this, kBottom),
      left_(*this, kLeft),
      rightGiven_(*this, kRightGiven),
      right_(*this, kRight),
      searchFemale_(*this, kSearchFemale),
      forced_(*this, kForced),
      width_(*this, kWidth),
      height_(*this, kHeight),
      moveZ_(*this, kMoveZ),
      moveY_(*this, kMoveY),
      forceDepth_(*this, kForceDepth),
      perpendicular_(*this, kPerpendicular),
      oversizeEnds_(*this, kOversizeEnds),
      targetSurface_(*this, kTargetSurface),
      grooveType_(*this, kGrooveType),
      do_(*this, kDo),
      doIBeam_(*this, kDoIBeam),
      status_(*this, kStatus)
{
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &do_, &doIBeam_})
        b->Attach(*this);
    for (DG::RadioButton* r : {&byOversize_, &forced_})
        r->Attach(*this);
    for (DG::CheckBox* c : {&rightGiven_, &searchFemale_, &perpendicular_})
        c->Attach(*this);
    // The only length edit that is watched, because the right one mirrors it. The other lengths
    // are simply read when SaveSettings runs.
    left_.Attach(*this);
}

CWoxGroTool::~CWoxGroTool()
{
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &do_, &doIBeam_})
        b->Detach(*this);
    for (DG::RadioButton* r : {&byOversize_, &forced_})
        r->Detach(*this);
    for (DG::CheckBox* c : {&rightGiven_, &searchFemale_, &perpendicular_})
        c->Detach(*this);
    left_.Detach(*this);
}

// An environment made here is held by env until the function returns, so UpdateStatus does its
// work while it exists.
void CWoxGroTool::RefreshStatus()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateStatus(&targets_, true, &operators_, &operatorsText_, &select_, &marquee_, &show_);
}

void CWoxGroTool::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // This also brings in the I-beam oversizes, which have no items on the page; MakeGrooves
    // starts its dialog from them.
    const bool stored = record_.Read();
    // The popups start at "Automatic" and "Normal" whatever the record holds.
    const std::string surfaces = WoxSettings().GetResStdString(kAutomaticText) + "," +
                                 WoxSettings().GetResStdString(kGroSidesText);
    // The automatic choice is put in front of the listed surfaces, which is why SaveSettings takes
    // 1 off the popup's value.
    UC257FillFromCsv(surfaces.c_str(), targetSurface_, 0);
    WXMISC_FillPopupFromRes(kGrooveTypesText, grooveType_, 0);
    // Gives the page a dimensioning choice even when nothing is stored; a stored record may change
    // it below.
    byOversize_.Select();
    // A page never run keeps its resource's values rather than a record of zeros.
    if (stored) {
        const WoxGroToolValues& v = record_.values;
        (v.usemargins != 0 ? byOversize_ : forced_).Select();
        top_.SetValue(v.overtop);
        bottom_.SetValue(v.overbot);
        left_.SetValue(v.overleft);
        // Without a separate right oversize the left one is shown, whatever overright holds.
        right_.SetValue(v.separateright != 0 ? v.overright : v.overleft);
        rightGiven_.SetState(v.separateright != 0);
        oversizeEnds_.SetValue(v.overlen);
        width_.SetValue(v.width);
        height_.SetValue(v.height);
        forceDepth_.SetValue(v.forcedepth);
        moveZ_.SetValue(v.heightShift);
        moveY_.SetValue(v.widthShift);
        searchFemale_.SetState(v.marginsearch != 0);
        perpendicular_.SetState(v.force90 != 0);
    }
    // Comes last because the enabled states depend on the radio buttons and the "R:" tick set
    // above.
    UpdateItems();
}

void CWoxGroTool::UpdateItems()
{
    const bool byOversize = byOversize_.IsSelected();
    for (DG::Item* item : std::initializer_list<DG::Item*>{&top_, &bottom_, &left_, &rightGiven_, &searchFemale_})
        item->SetStatus(byOversize);
    // Needs both conditions: a ticked "R:" does not open the right edit while the forced
    // dimensions are chosen.
    right_.SetStatus(byOversize && rightGiven_.IsChecked());
    width_.SetStatus(!byOversize);
    height_.SetStatus(!byOversize);
    oversizeEnds_.Enable();
    // Done under either dimensioning choice, so the right edit never keeps an old value while "R:"
    // is off.
    if (!rightGiven_.IsChecked())
        right_.SetValue(left_.GetValue());
    RefreshStatus();
}

const GrooveSettings& CWoxGroTool::SaveSettings()
{
    WoxGroToolValues& v = record_.values;
    // Clears the tool values only, so bytes no item fills are stored as zero. The I-beam oversizes
    // lie outside v and survive.
    std::memset(static_cast<void*>(&v), 0, sizeof v);
    v.usemargins = byOversize_.IsSelected() ? 1 : 0;
    v.marginsearch = searchFemale_.IsChecked() ? 1 : 0;
    v.force90 = perpendicular_.IsChecked() ? 1 : 0;
    v.separateright = rightGiven_.IsChecked() ? 1 : 0;
    // Popup entries count from 1 and the record from 0: the first entry gives 0, the third gives
    // 2. The lower bound turns a popup value of 0 into 0 instead of -1.
    v.forcetargetside = int8_t(std::max(targetSurface_.GetValue() - 1, 0));
    v.forceoperatorside = int8_t(std::max(grooveType_.GetValue() - 1, 0));
    v.overtop = top_.GetValue();
    v.overbot = bottom_.GetValue();
    v.overleft = left_.GetValue();
    v.width = width_.GetValue();
    v.height = height_.GetValue();
    v.heightShift = moveZ_.GetValue();
    v.widthShift = moveY_.GetValue();
    v.forcedepth = forceDepth_.GetValue();
    v.overlen = oversizeEnds_.GetValue();
    // Depends on separateright and overleft having been set above. With "R:" off and left 5,
    // overright is stored as 5, so it always agrees with the page.
    v.overright = v.separateright != 0 ? right_.GetValue() : v.overleft;
    record_.Write();
    // A reference to the page's own record, so the next save changes what the caller sees.
    return record_;
}

void CWoxGroTool::MakeGrooves(bool iBeams)
{
    // Planks converted from host elements for the split; their copies refer to them until
    // the command's environment has gone.
    std::vector<std::unique_ptr<CWoxPlankHandlerPlank>> converted;
    // Filled by the second callback and read by the third, so it has to live outside both.
    CWoxGrooveJointCounts counts;
    CWoxToolCommand::Run(
        [&](CWoxPlankList& planks) {
            if (!ToolGatherTargets(planks, kGrooveTargetMask, &targets_, &operators_, kToolJoinOperatorMask,
                                   &operatorsText_, &marquee_))
                return false;
            if (!iBeams)
                return true;
            // The dialog works on a copy; record_ takes the oversizes only after OK.
            IBeamOversizes oversizes = record_.ibeam;
            if (!CWoxToolIGro(oversizes).Run())
                return false;
            record_.ibeam = oversizes;
            CWoxPlankList pieces;
            SplitIBeams(planks, oversizes, pieces, converted);
            // The list is emptied and refilled from pieces, so whatever SplitIBeams leaves out of
            // pieces takes no part in the grooving. The flags are carried over because they tell
            // targets from operators.
            planks.Clear();
            for (const CWoxPlankList::Entry& e : pieces.Entries())
                planks.AddOnce(e.piece, e.flags);
            return true;
        },
        [&](CWoxPlankList& planks) {
            const GrooveSettings& record = SaveSettings();
            CWoxGroRun run;
            run.settings.extendmaxlen = 50.0;
            PlankBodyOffsets grooveOffsets, searchOffsets;
            run.settings.FromToolValues(record.values, grooveOffsets);
            // Copied before GetExpansion, so that the expansion changes the search offsets alone
            // and the grooves keep the offsets converted from the page.
            searchOffsets = grooveOffsets;
            run.settings.GetExpansion(searchOffsets, record.values.marginsearch != 0);
            // The grooves are tied to stored groove operations holding the page's values.
            WoxGroLink link;
            link.record = record.values;
            // The run holds only a pointer, so link must stay in scope until RunGrooveJoint has
            // returned.
            run.link = &link;
            counts = RunGrooveJoint(planks, run, grooveOffsets, searchOffsets);
        },
        [&] { ShowGrooveJointCounts(status_, counts); });
}

void CWoxGroTool::OnCommand(int32_t id)
{
    try {
        // The shared operator and marquee buttons are tried first; only an id they do not claim is
        // compared with the two Do buttons.
        if (!GroovePageOperatorCommand(id, operators_, marquee_)) {
            if (id == kDo)
                MakeGrooves(false);
            else if (id == kDoIBeam)
                MakeGrooves(true);
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Outside the try block, so the status is renewed after a reported exception as well as after
    // success.
    RefreshStatus();
}

void CWoxGroTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankgro"); }

void CWoxGroTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxGroTool::CheckItemChanged(const DG::CheckItemChangeEvent&)
{
    // This handler is entered from a dialog event, not through OnCommand, so it needs its own
    // error reporting. The same holds for the radio and selection handlers below.
    ReportCallbackErrors([&] { UpdateItems(); });
}

void CWoxGroTool::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    ReportCallbackErrors([&] { UpdateItems(); });
}

// Mirrors the value without calling UpdateItems, as typing a length changes neither the enabled
// items nor the status.
void CWoxGroTool::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    // The right oversize repeats the left one until it is given apart.
    if (ev.GetSource() == &left_ && !rightGiven_.IsChecked())
        right_.SetValue(left_.GetValue());
}

void CWoxGroTool::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    ReportCallbackErrors([&] { UpdateItems(); });
}
