/*
 * Runs the palette page that cuts the selected planks to other pieces or to a plane, marks them
 * there, or does both. Two members decide what the planks are joined to: operators_, the picked
 * pieces, and plane_, which counts only while that list is empty. UpdateStatus shows which of the
 * two applies and words the cut popup to match. LoadSettings has to fill the popups before it
 * selects the stored choices in them. AdjustPlanksCommand saves the items as a record and works
 * from that same record, and the destructor saves them once more.
 */
#include "ui/plank/JoinSideTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ApiWindows.h"
#include "machining/JoinTo.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlanePick.h"
#include "pieces/PlankList.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolCommand.h"
#include "ui/base/ToolPaletteBase.h"
#include "ui/plank/PageRecords.h"

namespace {

constexpr int32_t kCutChoicesRes = 56;
constexpr int32_t kLinesChoicesRes = 60;
constexpr int32_t kPosXChoicesRes = 61;
constexpr int32_t kPosYChoicesRes = 62;
// Entries of this popup are kept by position, and kLeastStoredEndShape compares such a position,
// so reordering the text changes what stored records mean.
constexpr int32_t kEndShapesRes = 75;
constexpr int32_t kUsingDrawingPlaneText = 138;
constexpr int32_t kJoinSideAdjustedText = 44;
constexpr int32_t kOnly3DText = 157;

// The end shapes that do not remove the end's old endings are not kept from one session to
// the next: a new page starts from "Angled remove old".
constexpr int32_t kLeastStoredEndShape = 2;
// A normal component below this counts as none.
constexpr double kNoNormal = 0.001;

const CWoxHotKeyDef kJoinSideToolHotKeys[] = {
    {CWoxJoinSideTool::kGetOperators, '1', DG::Key::Option, 0, 0},
    {CWoxJoinSideTool::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxJoinSideTool::kDo, '3', DG::Key::Option, 0, 0},
    {CWoxJoinSideTool::kPickPlane, '4', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The popup entry (from 1) of a stored choice (from 0); 0, which selects the first entry,
// for a value no popup has.
int32_t EntryOf(int32_t stored) { return stored >= 0 && stored < 1000 ? stored + 1 : 0; }

// The stored choice of a popup's entry.
int32_t ChoiceOf(const UC::UC257& popup) { return std::max(popup.GetValue() - 1, 0); }

}  // namespace

// --- the page

CWoxJoinSideTool::CWoxJoinSideTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kJoinSideToolHotKeys),
      status_(*this, kStatus),
      getOperators_(*this, kGetOperators),
      select_(*this, kSelect),
      operatorText_(*this, kOperators),
      getMarquee_(*this, kGetMarquee),
      show_(*this, kShow),
      do_(*this, kDo),
      result_(*this, kResult),
      adjust_(*this, kAdjust),
      gap_(*this, kGap),
      cut_(*this, kCut),
      endShape_(*this, kEndShape),
      mark_(*this, kMark),
      surface_(*this, kSurface),
      lines_(*this, kLines),
      text_(*this, kText),
      posX_(*this, kPosX),
      posY_(*this, kPosY),
      fontSize_(*this, kFontSize),
      textAlongLine_(*this, kTextAlongLine),
      pickPlane_(*this, kPickPlane)
{
    // The drawing plane of the moment is the page's plane for its whole life.
    CWoxSettings& settings = WoxSettings();
    if (settings.WorkPlaneOn()) {
        // Copied once: a drawing plane changed later is not followed, and PickPlane puts the
        // clicked plane in its place.
        const double* p = settings.WorkPlane();
        plane_ = {p[0], p[1], p[2], p[3]};
    }
    for (DG::Button* button : {&getOperators_, &select_, &getMarquee_, &show_, &do_, &pickPlane_})
        button->Attach(*this);
    adjust_.Attach(*this);
    mark_.Attach(*this);
}

CWoxJoinSideTool::~CWoxJoinSideTool()
{
    // An exception must not leave a destructor. A failed save is logged, and the observers are
    // still detached and the marquee freed.
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    for (DG::Button* button : {&getOperators_, &select_, &getMarquee_, &show_, &do_, &pickPlane_})
        button->Detach(*this);
    adjust_.Detach(*this);
    mark_.Detach(*this);
    marquee_.Free();
}

bool CWoxJoinSideTool::HasOperatorPlane() const
{
    // The distance plays no part: (0, 0, 1, 5) is a plane because c reaches 0.001, while (0, 0, 0,
    // 5) has no direction and counts as none.
    return std::fabs(plane_.a) >= kNoNormal || std::fabs(plane_.b) >= kNoNormal || std::fabs(plane_.c) >= kNoNormal;
}

void CWoxJoinSideTool::UpdateStatus()
{
    // 1.
    CWoxToolChild::UpdateStatus(&status_, true, &operators_, &operatorText_, &select_, &marquee_, &show_);
    // 2. The plane stands in for the operators only while none are picked.
    CWoxSettings& settings = WoxSettings();
    const bool byPlane = HasOperatorPlane() && operators_.GetCount() == 0;
    // Has to follow the base class's UpdateStatus, which is given the same text item and would
    // otherwise write over this message.
    if (byPlane)
        SetItemTextA(operatorText_, settings.GetResStdString(kUsingDrawingPlaneText).c_str());
    // An entry may hold two wordings with a tab between them, the first for operators and the
    // second for a plane. "A\tB" shows A while pieces are picked and B when the plane is used; an
    // entry without a tab reads the same in both cases.
    std::string choices = settings.GetResStdString(kCutChoicesRes);
    // These point to characters of choices, which are changed in place below, so choices must stay
    // alive and untouched until the list is filled.
    std::vector<char*> entries;
    SplitTokens(entries, choices.data(), ',');
    // 3.
    UC257ItemList list;
    list.Resize(int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        char* entry = entries[i];
        if (char* tab = std::strchr(entry, '\t')) {
            *tab = '\0';
            if (byPlane)
                entry = tab + 1;
        }
        list.SetItem(int32_t(i), entry, 0, 0);
    }
    // Read before the popup's items are replaced, so that the user's choice can be selected again
    // afterwards. The wordings change but the positions do not, so the number still means the same
    // operation.
    const int32_t chosen = cut_.GetValue();
    list.Apply(cut_);
    UC257SelectOrFirst(cut_, chosen, int32_t(entries.size()));
}

void CWoxJoinSideTool::RefreshStatus()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateStatus();
}

void CWoxJoinSideTool::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // Also fills the cut popup, so it has to run before the stored cut operation is selected
    // below.
    UpdateStatus();
    WXMISC_FillPopupFromRes(kEndShapesRes, endShape_, 0);
    WXMISC_FillSideControl(surface_, true, false);
    WXMISC_FillPopupFromRes(kLinesChoicesRes, lines_, 0);
    WXMISC_FillPopupFromRes(kPosXChoicesRes, posX_, 0);
    WXMISC_FillPopupFromRes(kPosYChoicesRes, posY_, 0);

    AdjustSettings record;
    record.Read();
    adjust_.SetState(record.adjust != 0);
    gap_.SetValue(record.gap);
    // Stored choices count from 0 and popup entries from 1: a stored 3 selects entry 4. A negative
    // value or one of 1000 and more becomes 0, which selects the first entry.
    UC257SelectOrFirst(cut_, EntryOf(record.cutOperation), -1);
    // The lower limit is applied here, on loading: a stored 0 or 1 is raised to 2 and selects
    // entry 3, while a stored 4 selects entry 5.
    UC257SelectOrFirst(endShape_, EntryOf(std::max(record.endShape, kLeastStoredEndShape)), -1);
    mark_.SetState(record.mark != 0);
    UC257SelectOrFirst(surface_, EntryOf(record.surface), -1);
    UC257SelectOrFirst(lines_, EntryOf(record.lines), -1);
    SetItemTextA(text_, record.text);
    UC257SelectOrFirst(posX_, EntryOf(record.posX), -1);
    UC257SelectOrFirst(posY_, EntryOf(record.posY), -1);
    fontSize_.SetValue(record.fontSize);
    textAlongLine_.SetState(record.textAlongLine != 0);
    // Comes last because it goes by the two check boxes set above.
    EnableGroups();
}

AdjustSettings CWoxJoinSideTool::SaveSettings()
{
    AdjustSettings record;
    record.gap = gap_.GetValue();
    // Entry 3 is stored as 2. A popup with nothing selected gives 0, and the -1 that follows from
    // it is raised to 0.
    record.cutOperation = ChoiceOf(cut_);
    // Stored as chosen, even below kLeastStoredEndShape, because AdjustPlanksCommand takes the
    // shape from this record and has to cut the one the user sees.
    record.endShape = ChoiceOf(endShape_);
    record.adjust = adjust_.IsChecked() ? 1 : 0;
    record.mark = mark_.IsChecked() ? 1 : 0;
    record.textAlongLine = textAlongLine_.IsChecked() ? 1 : 0;
    record.lines = ChoiceOf(lines_);
    record.surface = ChoiceOf(surface_);
    char text[1024] = "";
    GetItemTextA(text_, text, sizeof text);
    record.SetText(text);
    record.posX = ChoiceOf(posX_);
    record.posY = ChoiceOf(posY_);
    record.fontSize = fontSize_.GetValue();
    record.Write();
    return record;
}

void CWoxJoinSideTool::EnableGroups()
{
    const bool adjusting = adjust_.IsChecked();
    for (short id : {kGapText, kGap, kCutText, kCut, kEndShapeText, kEndShape})
        DG::Item(*this, id).SetStatus(adjusting);
    const bool marking = mark_.IsChecked();
    for (short id : {kSurfaceText, kSurface, kTextAlongLine})
        DG::Item(*this, id).SetStatus(marking);
    // Goes by item number, so an item numbered between these two is switched together with the
    // marking ones. The three items above are named one by one.
    for (short id = kLinesText; id <= kFontSize; ++id)
        DG::Item(*this, id).SetStatus(marking);
}

bool CWoxJoinSideTool::PickPlane()
{
    // 1.
    if (InputInProgress())
        return false;
    // Marks the input as running until this method returns, by whichever path.
    CWoxInputInProgressScope input;
    // 2. Only the 3D window tells which surface lies under the cursor.
    if (GetCurrentWindowType() != APIWind_3DModelID) {
        SetItemTextA(result_, WoxSettings().GetResStdString(kOnly3DText).c_str());
        return false;
    }
    // 3.
    PlaneEq clicked{};
    // Nothing has been changed up to here, so a pick that is given up leaves both the earlier
    // plane and the picked operators in force.
    if (!WXMISC_ClickPlane(clicked, true, &result_))
        return false;
    // The plane counts only while no operators are picked, so without this the plane just clicked
    // would have no effect.
    operators_.Clear();
    plane_ = clicked;
    UpdateStatus();
    return true;
}

void CWoxJoinSideTool::AdjustPlanksCommand()
{
    // 1. Shift held at the click lets pieces cut too small stay.
    const bool checkSize = !IsModifierKeyDown(0);
    // 2. Picked operators win over the plane; with neither, the whole model is searched.
    const bool byPlane = HasOperatorPlane() && operators_.GetCount() == 0;
    // The plane and the choice of using it are settled before the command starts, and its steps
    // work with these copies.
    const PlaneEq plane = plane_;
    AdjustSettings record;
    // The first step is given no operator list when the plane is used: an empty list would mean
    // that the whole model is searched. It saves the record only once targets were gathered, so a
    // command without them leaves the stored settings alone.
    CWoxToolCommand::Run(
        [&](CWoxPlankList& planks) {
            // 3.
            if (!ToolGatherTargets(planks, kToolTargetMask, &status_, byPlane ? nullptr : &operators_,
                                   kToolAnyOperatorMask, &operatorText_, &marquee_))
                return false;
            // 4.
            record = SaveSettings();
            return true;
        },
        [&](CWoxPlankList& planks) {
            // 5.
            CWoxJoinToParams params(checkSize);
            CWoxJointSettings& joint = params.joint;
            joint.kind = CWoxJointSettings::kKindCut;
            joint.removepart = record.cutOperation;
            joint.jointgap = record.gap;
            SetJointReferencePointX(joint, "CWoxJoinSideTool::AdjustPlanksCommand");
            joint.recordFlag = 1;
            // The sense is reversed: the check box on gives 0, off gives 1. With it off and
            // marking on, the planks are marked without being adjusted.
            joint.noadjust = record.adjust != 0 ? 0 : 1;
            joint.endshape = record.endShape;
            if (record.mark != 0) {
                // Surface 0 gives domark 1 and any other surface gives 2, with its number in
                // markface: surface 3 becomes domark 2 and markface 3. Without marking both keep
                // the values they were constructed with.
                params.domark = record.surface != 0 ? 2 : 1;
                params.markface = int8_t(record.surface & 0xFF);
            }
            params.markdir = record.textAlongLine != 0;
            params.marklines = record.lines;
            params.marktext = record.text;
            params.markposx = record.posX;
            params.markposy = record.posY;
            params.markfontsize = record.fontSize;
            if (byPlane) {
                params.hasPlane = true;
                params.plane = plane;
            }
            JoinPlankTo(planks, params);
            // The counts are copied to members because params ends with this step and the next one
            // shows them.
            adjusted_ = params.cutCount;
            markings_ = params.markCount;
        },
        [&] {
            SetItemTextA(result_,
                         WoxSettings().FormatResStdString(kJoinSideAdjustedText, int(adjusted_), int(markings_)).c_str());
        });
}

void CWoxJoinSideTool::OnCommand(int32_t id)
{
    try {
        switch (id) {
        case kGetOperators:
            // Once this list holds a piece, the plane no longer applies. It is not forgotten,
            // though: it counts again when the list is empty.
            CollectSelectedPlanks(operators_, kToolPickMask);
            break;
        case kSelect:
            SelectElemsOfList(operators_);
            break;
        case kGetMarquee:
            marquee_.ReadCurrent(true);
            break;
        case kShow:
            marquee_.Restore();
            break;
        case kDo:
            AdjustPlanksCommand();
            break;
        case kPickPlane:
            // A plane taken has brought the status up to date; none taken leaves the
            // page's message standing.
            if (!PickPlane())
                return;
            // Goes on to RefreshStatus, unlike the return above, which skips it.
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Picking operators can switch the page from the plane to the pieces, so the operator text and
    // the cut popup's wording are renewed after the command.
    RefreshStatus();
}

void CWoxJoinSideTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankside"); }

void CWoxJoinSideTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxJoinSideTool::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    // An event without a source gets the id 0 instead of being followed through a null pointer.
    const short id = ev.GetSource() != nullptr ? short(ev.GetSource()->GetId()) : 0;
    if (id == kAdjust || id == kMark)
        EnableGroups();
}

void CWoxJoinSideTool::OnSelectionChanged(const API_Element*, const API_Neig*) { RefreshStatus(); }
