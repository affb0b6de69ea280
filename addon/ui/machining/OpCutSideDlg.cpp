/*
 * Runs the saw page, which cuts pieces by one or two picked planes or by other pieces used as
 * cutters, and applies changed settings to existing side cuts. The settings live in the items, but
 * the two planes are kept in plane1_ and plane2_ because no item shows them. ReadItems joins both
 * into one record and stores it; UpdateCutSideItems calls it and then enables the items by the cut
 * kind. Change handlers flag edited fields in the marks, and OnCommand runs the buttons and always
 * finishes with UpdateCutSideItems. The list planks_ holds the pieces to cut and is used only when
 * cutting by cutters.
 */
#include "ui/machining/OpCutSideDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "GSResources.h"
#include "machining/CreateOps.h"
#include "pieces/OpEnv.h"
#include "pieces/PlanePick.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McRawDlg.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kSawSidesText = 145;
constexpr int32_t kSawResultText = 72;
constexpr int32_t kSawSurfaces = 4;
constexpr int32_t kSawSideChoices = 2;
// Targets of kinds 1 and 2, and the planks to cut of kind 3: planks, logs and boards, a
// projection standing for its master (entry flag 1).
constexpr uint32_t kSawTargetMask = 0x76005;
// The cutters of kind 3: any piece kind, a projection standing for its master (entry flag 2).
constexpr uint32_t kSawCutterMask = 0xFFFF6002;
// The oversizes differ when they are further apart than this.
constexpr double kSawRightApart = 1e-4;

const CWoxHotKeyDef kOpCutSideDlgHotKeys[] = {
    {CWoxOpCutSideDlg::kGetPlanks, '1', DG::Key::Option, 0, 0},
    {CWoxOpCutSideDlg::kAddNew, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The items that only the cuts by planes use, and those that only the cut by cutters uses.
constexpr short kSawPlaneItems[] = {3, 4, 5, 7};
// The right oversize (19) is missing here, as are the reset buttons (6 and 8) above, because each
// depends on more than the cut kind; UpdateCutSideItems sets them separately.
constexpr short kSawCutterItems[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 28, 29, 30};

// A plane counts as set when its normal is not zero; d is ignored, so {0, 0, 0, 5} is still unset.
// The test is exact because an unset plane holds literal zeros.
bool SawPlaneSet(const PlaneEq& p) { return p.a != 0.0 || p.b != 0.0 || p.c != 0.0; }

void SawPlaneInto(const PlaneEq& p, double out[4])
{
    out[0] = p.a;
    out[1] = p.b;
    out[2] = p.c;
    out[3] = p.d;
}

PlaneEq SawPlaneOf(const double in[4]) { return PlaneEq{in[0], in[1], in[2], in[3]}; }

}  // namespace

bool ReadSideCutRecord(WoxSideCutRecord& record)
{
    const DataBlockHeader* header = nullptr;
    // The header is needed as well as the data: its version must be 0, and its size tells the
    // decoder how many bytes there are.
    const char* data = WoxSettings().ReadPref(kSideCutRecordTag, &header, 1);
    if (data == nullptr || header == nullptr || header->version != 0)
        return false;
    return DecodeSideCutRecord(data, header->size, record);
}

void WriteSideCutRecord(const WoxSideCutRecord& record)
{
    WoxSettings().WritePref(kSideCutRecordTag, kSideCutRecordSize, 0, &record, 1);
}

CWoxOpCutSideDlg::CWoxOpCutSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxOpDlgBase(palette, tabs, kPageNumber, kOpCutSideDlgHotKeys, kAddNew,
                    std::make_unique<CWoxOpSideCut::CEditData>()),
      above_(*this, kAbove),
      below_(*this, kBelow),
      byCutters_(*this, kByCutters),
      gap_(*this, kGap),
      pick1_(*this, kPick1),
      reset1_(*this, kReset1),
      pick2_(*this, kPick2),
      reset2_(*this, kReset2),
      ends_(*this, kEnds),
      top_(*this, kTop),
      bottom_(*this, kBottom),
      left_(*this, kLeft),
      right_(*this, kRight),
      rightValue_(*this, kRightValue),
      search_(*this, kSearch),
      surface_(*this, kSurface),
      sides_(*this, kSides),
      follow_(*this, kFollow),
      addNew_(*this, kAddNew),
      status_(*this, kStatus),
      getPlanks_(*this, kGetPlanks),
      select_(*this, kSelect),
      listStatus_(*this, kListStatus)
{
    // Items that take input are observed, while the two status texts are not. Both popups are
    // filled before ShowRecord can select in them by number.
    for (DG::RadioButton* r : {&above_, &below_, &byCutters_})
        r->Attach(*this);
    for (DG::LengthEdit* e : {&gap_, &ends_, &top_, &bottom_, &left_, &rightValue_})
        e->Attach(*this);
    for (DG::Button* b : {&pick1_, &reset1_, &pick2_, &reset2_, &addNew_, &getPlanks_, &select_})
        b->Attach(*this);
    for (DG::CheckBox* c : {&right_, &search_, &follow_})
        c->Attach(*this);
    surface_.Attach(*this);
    sides_.Attach(*this);
    FillSidePopup(surface_);
    UC257FillFromCsv(WoxSettings().GetResStdString(kSawSidesText).c_str(), sides_, 0);
}

CWoxOpCutSideDlg::~CWoxOpCutSideDlg()
{
    // Has to list the same items as the constructor, so that each attached observer is detached
    // again.
    for (DG::RadioButton* r : {&above_, &below_, &byCutters_})
        r->Detach(*this);
    for (DG::LengthEdit* e : {&gap_, &ends_, &top_, &bottom_, &left_, &rightValue_})
        e->Detach(*this);
    for (DG::Button* b : {&pick1_, &reset1_, &pick2_, &reset2_, &addNew_, &getPlanks_, &select_})
        b->Detach(*this);
    for (DG::CheckBox* c : {&right_, &search_, &follow_})
        c->Detach(*this);
    surface_.Detach(*this);
    sides_.Detach(*this);
}

void CWoxOpCutSideDlg::ShowHelp() { WoxSettings().OpenHelp("qppalxplanksaw"); }

void CWoxOpCutSideDlg::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    WoxSideCutRecord record;
    // The result of the read is not checked: with nothing stored the record stays zero, and kind 0
    // shows as the first radio button in ShowRecord.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    ReadSideCutRecord(record);
    record.follow = 1;
    CWoxSettings& settings = WoxSettings();
    // Must come before ShowRecord, which ends in ReadItems and so stores plane1_ with the rest.
    // With no working plane set, plane1_ keeps its present value.
    if (settings.WorkPlaneOn())
        plane1_ = SawPlaneOf(settings.WorkPlane());
    ShowRecord(record);
}

void CWoxOpCutSideDlg::OnSelectionChanged(const API_Element*, const API_Neig*) { UpdateCutSideItems(); }

// --- the record and the items

void CWoxOpCutSideDlg::ShowRecord(const WoxSideCutRecord& record)
{
    // 1.
    if (record.kind == 2)
        below_.Select();
    else if (record.kind == 3)
        byCutters_.Select();
    else
        above_.Select();
    // 2.
    gap_.SetValue(record.gap);
    ends_.SetValue(record.oversizeEnds);
    top_.SetValue(record.oversize[0]);
    bottom_.SetValue(record.oversize[1]);
    left_.SetValue(record.oversize[2]);
    // The record has no field for this box, so its state is derived from the two oversizes. Left
    // 0.01 and right 0.01005 differ by 0.00005 and leave it off; right 0.0102 differs by 0.0002
    // and switches it on.
    right_.SetState(std::fabs(record.oversize[2] - record.oversize[3]) > kSawRightApart);
    rightValue_.SetValue(record.oversize[3]);
    // 3.
    search_.SetState(record.searchExpanding != 0);
    UC257SelectOrFirst(surface_, record.targetSurface, kSawSurfaces);
    // The record counts the sides from 0 and the popup from 1: a stored 1 selects entry 2, and
    // ReadItems turns 2 back into 1.
    UC257SelectOrFirst(sides_, int32_t(record.sides) + 1, kSawSideChoices);
    follow_.SetState(record.follow != 0);
    // 4.
    UpdateCutSideItems();
}

int32_t CWoxOpCutSideDlg::CutKind() const
{
    if (above_.IsSelected())
        return 1;
    if (below_.IsSelected())
        return 2;
    // The third radio button is not asked; it is what remains when neither of the others is
    // selected.
    return 3;
}

// Stores the record on each call, including those made just to refresh the items. The planes come
// from the members, so a changed plane reaches the stored record only with the next call.
WoxSideCutRecord CWoxOpCutSideDlg::ReadItems()
{
    WoxSideCutRecord record;
    // The record is stored as raw bytes, so padding and unused fields are cleared first.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.kind = CutKind();
    SawPlaneInto(plane1_, record.plane1);
    SawPlaneInto(plane2_, record.plane2);
    record.gap = gap_.GetValue();
    record.oversize[0] = top_.GetValue();
    record.oversize[1] = bottom_.GetValue();
    record.oversize[2] = left_.GetValue();
    record.oversize[3] = rightValue_.GetValue();
    record.oversizeEnds = ends_.GetValue();
    record.follow = follow_.IsChecked() ? 1 : 0;
    record.searchExpanding = search_.IsChecked() ? 1 : 0;
    record.targetSurface = uint8_t(surface_.GetValue());
    record.sides = uint8_t(sides_.GetValue() - 1);
    WriteSideCutRecord(record);
    return record;
}

void CWoxOpCutSideDlg::UpdateCutSideItems()
{
    // 1.
    const WoxSideCutRecord record = ReadItems();
    // 2. Everything on, then what the kind leaves off.
    const bool byPlanes = record.kind != 3;
    // Indexed by item id, 0 to 99. Ids that no rule below touches stay true, such as the surface
    // popup (22) and the saw button (26).
    bool state[100];
    std::fill(std::begin(state), std::end(state), true);
    for (short id : kSawPlaneItems)
        state[id] = byPlanes;
    for (short id : kSawCutterItems)
        state[id] = !byPlanes;
    // Follows the loops on purpose: a reset button needs both a cut by planes and a plane to
    // clear.
    state[kReset1] = byPlanes && SawPlaneSet(plane1_);
    state[kReset2] = byPlanes && SawPlaneSet(plane2_);
    // With the box off, the right oversize is locked and follows the left one.
    state[kRightValue] = !byPlanes && right_.IsChecked();
    // 3.
    if (!byPlanes && !right_.IsChecked())
        rightValue_.SetValue(left_.GetValue());
    // 4.
    if (const GS::DialogResource* res = GS::FindDialog(GetResourceId()))
        for (const GS::DialogItemResource& r : res->items)
            if (r.id >= 1 && r.id <= 99)
                if (DG::Item* item = GetItem(short(r.id)))
                    item->SetStatus(state[r.id]);
    // 5. Select follows the list only where the list is used: the cuts by planes keep it off.
    UpdateStatus(nullptr, false, &planks_, &listStatus_, byPlanes ? nullptr : &select_, nullptr, nullptr);
}

// Takes over the planes of the operation before ShowRecord, because that call already stores the
// record and enables the reset buttons from them.
bool CWoxOpCutSideDlg::ShowOperation(const CWoxOpBase& op)
{
    const auto* cut = dynamic_cast<const CWoxOpSideCut*>(&op);
    if (cut == nullptr)
        return false;
    WoxSideCutRecord record;
    if (cut->GetData(record, nullptr) == nullptr)
        return false;
    plane1_ = SawPlaneOf(record.plane1);
    plane2_ = SawPlaneOf(record.plane2);
    ShowRecord(record);
    return true;
}

// --- the items

void CWoxOpCutSideDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxOpCutSideDlg::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    // The mark is set whichever button changed; the kind itself is read from the buttons by
    // CutKind.
    Edit().marks.kind = 1;
    UpdateCutSideItems();
}

void CWoxOpCutSideDlg::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    WoxSideCutRecord& marks = Edit().marks;
    const DG::Item* source = ev.GetSource();
    if (source == &gap_) {
        marks.gap = 1.0;
    } else if (source == &ends_) {
        marks.oversizeEnds = 1.0;
    } else if (source == &top_) {
        marks.oversize[0] = 1.0;
    } else if (source == &bottom_) {
        marks.oversize[1] = 1.0;
    } else if (source == &left_) {
        marks.oversize[2] = 1.0;
        // While the right oversize follows the left one, an edit changes both, so both are marked.
        // Otherwise an edit would carry the new left value but not flag the right one as changed.
        if (!right_.IsChecked()) {
            rightValue_.SetValue(left_.GetValue());
            marks.oversize[3] = 1.0;
        }
    } else if (source == &rightValue_) {
        marks.oversize[3] = 1.0;
    } else {
        return;
    }
    // Stores the new value at once. No enabling depends on these numbers, so the full item update
    // is not needed.
    ReadItems();
}

void CWoxOpCutSideDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    WoxSideCutRecord& marks = Edit().marks;
    const DG::Item* source = ev.GetSource();
    if (source == &right_) {
        // With the box switched off this may copy the left oversize into the right field. That
        // happens after the update has stored its record, so the ReadItems at the end is what
        // stores the copied value.
        UpdateCutSideItems();
        // The box has no field of its own; switching it counts as a change of the right oversize.
        marks.oversize[3] = 1.0;
    } else if (source == &search_) {
        UpdateCutSideItems();
        marks.searchExpanding = 1;
    } else if (source == &follow_) {
        UpdateCutSideItems();
        marks.follow = 1;
    } else {
        return;
    }
    ReadItems();
}

void CWoxOpCutSideDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    const DG::Item* source = ev.GetSource();
    if (source == &surface_)
        Edit().marks.targetSurface = 1;
    else if (source == &sides_)
        Edit().marks.sides = 1;
    else
        return;
    // Neither popup affects the enabling of other items, so storing the record is enough.
    ReadItems();
}

// --- the commands

void CWoxOpCutSideDlg::OnCommand(int32_t id)
{
    // Clears the result of the previous command, so that an old count does not stand beside a new
    // failure.
    SetItemTextA(status_, "");
    try {
        switch (id) {
        case kPick1:
            PickPlane(1);
            break;
        case kReset1:
            ResetPlane(1);
            break;
        case kPick2:
            PickPlane(2);
            break;
        case kReset2:
            ResetPlane(2);
            break;
        case kAddNew:
            LaunchOpSideCut();
            break;
        case kGetPlanks:
            CollectSelectedPlanks(planks_, kToolPickMask);
            break;
        case kSelect:
            SelectElemsOfList(planks_);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Placed after the catch so that it runs either way. It also stores a plane just picked or
    // reset, since PickPlane and ResetPlane change only the member and its mark.
    UpdateCutSideItems();
}

void CWoxOpCutSideDlg::PickPlane(int32_t n)
{
    PlaneEq clicked{0, 0, 0, 0};
    // If no plane comes back, the earlier plane and its mark stay as they were. Here and in
    // ResetPlane, 2 means the second plane and any other number the first, and the first element
    // of the mark stands for the whole plane.
    if (!WXMISC_ClickPlane(clicked, true, &status_))
        return;
    (n == 2 ? plane2_ : plane1_) = clicked;
    (n == 2 ? Edit().marks.plane2 : Edit().marks.plane1)[0] = 1.0;
}

// Clearing is marked as a change too, just like picking a new plane.
void CWoxOpCutSideDlg::ResetPlane(int32_t n)
{
    (n == 2 ? plane2_ : plane1_) = PlaneEq{0, 0, 0, 0};
    (n == 2 ? Edit().marks.plane2 : Edit().marks.plane1)[0] = 1.0;
}

void CWoxOpCutSideDlg::LaunchOpSideCut()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    WaitCursor wait;
    // One record serves the whole command: the edit, the choice of targets, the trial call and the
    // cut itself.
    const WoxSideCutRecord record = ReadItems();
    // 2.
    if (InEditMode()) {
        // Applies the values to the selected operations; neither the piece list nor the target
        // gathering is used on this path.
        Edit().values = record;
        ApplyEdit(env);
        return;
    }
    // 3.
    const bool gathered =
        record.kind == 3 ? ToolGatherTargets(planks, kSawCutterMask, nullptr, &planks_, kSawTargetMask, nullptr, nullptr)
                         : ToolGatherTargets(planks, kSawTargetMask, nullptr, nullptr, 0, nullptr, nullptr);
    if (!gathered)
        return;
    // A record the side cut refuses (no plane to cut by) is refused on no pieces before the
    // undo step opens, so that the failed command leaves no empty step behind.
    {
        // Only an exception matters here, as the returned count is dropped. It goes straight to
        // OnCommand, past the palette refresh below, because no model change has begun yet.
        CWoxPlankList none;
        CreateSideCuts(none, record);
    }
    // 4.
    try {
        RunOperationCommand([&] {
            env.Begin(true);
            // A count of 0 has no special path here: the command is closed and the result line
            // shows the number.
            const int32_t count = CreateSideCuts(planks, record);
            planks.CountChanged(true);
            CloseCommandEnv(env);
            ShowResult(status_, kSawResultText, count);
            return 0;
        });
    } catch (...) {
        // The palette is refreshed on both paths; after a failure the exception then goes on to
        // OnCommand, which reports it.
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}

// Hands back the new page as a raw pointer of the base type; nothing in this function keeps or
// deletes it.
CWoxMcChildDlg* CreateOpCutSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return new CWoxOpCutSideDlg(palette, tabs);
}
