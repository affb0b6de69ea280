/*
 * Copies the selected objects along a line the user draws, at even steps. MultiplyElems takes the
 * selection, shows the dialog, asks for the start and end points and then runs MakeCopies as one
 * undoable command. The settings kept by MultiplySettings link the stages: the dialog stores them,
 * and both the rubber line preview and MakeCopies read them through ComputeMultiplyStep. They must
 * therefore be stored before the line input starts. Both users also project the two points to the
 * drawing plane first, so the preview and the result follow the same rule.
 */
#include "scripting/Multiply.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "ApiInput.h"
#include "GSRoot.h"
#include "ApiNotify.h"
#include "geometry/DrawingPlane.h"
#include "geometry/ShapePrimCollector.h"
#include "pieces/ChangeHandler.h"
#include "pieces/OpEnv.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostMemo.h"
#include "shell/host/HostUtils.h"
#include "shell/host/ParamHandler.h"
#include "ui/base/ToolChild.h"
#include "ui/base/ToolCommand.h"

namespace {

// Text ids: the caption of the spacing button in increment mode, the message for an empty
// selection, and the prompt shared by the point and the line input.
constexpr int32_t kMultiplySpacingText = 94;
constexpr int32_t kMultiplyNothingSelectedText = 95;
constexpr int32_t kMultiplyLineText = 96;
// The memo of a source: everything a copy takes over.
constexpr uint64_t kMultiplyMemoMask = 0x1efffffffull;
// Option flags of the selection of the copies: cleared first, hidden layers shown, no
// questions.
constexpr int32_t kMultiplySelectFlags = 259;

// The line input's feedback reads these; set only while the input runs.
struct MultiplyFeedback {
    const ShapePrimCollector* prims = nullptr;
    API_Coord3D first{};
};
// The line callback receives only the host's info record, so its other input has to come through
// this pointer. It is null outside the input, and the callback then draws nothing.
MultiplyFeedback* g_multiplyFeedback = nullptr;

// Restores the former pointer on every way out, including the early return when the input is
// cancelled. Without it the global would keep pointing at a dead local.
class MultiplyFeedbackScope {
public:
    explicit MultiplyFeedbackScope(MultiplyFeedback* feedback) : saved_(g_multiplyFeedback)
    {
        g_multiplyFeedback = feedback;
    }
    ~MultiplyFeedbackScope() { g_multiplyFeedback = saved_; }
    MultiplyFeedbackScope(const MultiplyFeedbackScope&) = delete;
    MultiplyFeedbackScope& operator=(const MultiplyFeedbackScope&) = delete;

private:
    MultiplyFeedback* saved_;
};

Vector3D ToVector(const API_Coord3D& c) { return Vector3D(c.x, c.y, c.z); }

// A work plane that is switched on still counts as unused when the size of its third value is
// below 0.001.
bool DrawingPlaneInUse()
{
    const CWoxSettings& settings = WoxSettings();
    return settings.WorkPlaneOn() && std::fabs(settings.WorkPlane()[2]) >= 0.001;
}

// Called by the host while the line is being drawn; draws the collected lines of the sources once
// per future copy, shifted in plan.
void MultiplyRubberLines(const API_RubberLineInfo* info)
{
    const MultiplyFeedback* feedback = g_multiplyFeedback;
    if (feedback == nullptr || feedback->prims == nullptr || info == nullptr)
        return;
    Vector3D p1 = ToVector(feedback->first), p2 = ToVector(info->actCoord);
    ProjectToDrawingPlane(p1);
    ProjectToDrawingPlane(p2);
    int32_t copies = 0;
    const double step = ComputeMultiplyStep(p1, p2, copies);
    const double length = (p2 - p1).Length();
    double ux = 0.0, uy = 0.0;
    // Below this length the direction stays zero, which avoids dividing by almost nothing.
    if (length >= 1e-5) {
        // The length is the spatial one, so on a sloped plane the plan shift is shorter than the
        // step: a run of (3, 0, 4) has length 5 and ux 0.6.
        ux = (p2.x - p1.x) / length;
        uy = (p2.y - p1.y) / length;
    }
    for (int32_t i = 1; i <= copies; ++i) {
        const double dx = i * step * ux, dy = i * step * uy;
        for (const ShapePrimItem& item : feedback->prims->items) {
            // Only line primitives are previewed; the cast below is valid for no other type.
            if (item.record.header.typeID != API_LineID)
                continue;
            const API_LineType line = ElemRecordAs<API_LineType>(item.record);
            API_RubberLineType rubber{};
            rubber.c1 = {line.begC.x + dx, line.begC.y + dy, 0.0};
            rubber.c2 = {line.endC.x + dx, line.endC.y + dy, 0.0};
            ACAPI_Interface(APIIo_DrawRubberLineID, &rubber, nullptr, nullptr);
        }
    }
}

// One selected object to copy: its record and its memo.
struct MultiplySource {
    API_Element record{};
    API_ElementMemo memo{};
    MultiplySource() = default;
    MultiplySource(const MultiplySource&) = delete;
    MultiplySource& operator=(const MultiplySource&) = delete;
    // Takes over the memo's handles and empties the other memo. Otherwise both destructors would
    // free the same handles when the vector grows.
    MultiplySource(MultiplySource&& o) noexcept : record(o.record), memo(o.memo) { o.memo = API_ElementMemo{}; }
    ~MultiplySource() { HostDisposeElemMemo(&memo); }
};

// The new element gets its source's add-on data as it is, as a user's copy does.
void CopyUserData(const API_Elem_Head& source, const API_Elem_Head& copy)
{
    API_ElementUserData data{};
    if (ACAPI_Element_GetUserData(&source, &data) == NoError && data.dataHdl != nullptr)
        ACAPI_Element_SetUserData(&copy, &data);
    // The fetched handle is released here whether or not it was passed on.
    BMKillHandle(&data.dataHdl);
}

// The change tracker hears of the copy as of a user's copy of the source.
void TrackCopy(const API_Element& copy, const MultiplySource& source)
{
    // The event refers to the source's record by pointer, so the source must outlive this call.
    vx::AcadEventInfo info;
    info.code = 2;
    info.parent = &source.record;
    WoxTrackEvent event(info);
    // If the parameters cannot be duplicated, the partial memo is released and the copy is still
    // reported, without them.
    if (CopyMemoParamsAndInfo(&event.memo, &source.memo) != NoError)
        HostDisposeElemMemo(&event.memo);
    WoxSettings().ChangeHandler().AddElem(copy, event, kTrackHost | kTrackCreated);
}

// The body of the undoable command. A copy the host refuses ends the copying; the
// environment is closed all the same, so that the copies made so far get their follow-ups,
// and the refusal then leaves the command.
void MakeCopies(CWoxOpEnv& env, vx::CAcadElemSelect& select, const vx::CElemListHolder& objects,
                const API_Coord3D& start, const API_Coord3D& end)
{
    // 1.
    env.Begin(false);
    std::exception_ptr refused;
    try {
        // 2.
        Vector3D p1 = ToVector(start), p2 = ToVector(end);
        ProjectToDrawingPlane(p1);
        ProjectToDrawingPlane(p2);
        Vector3D dir;
        Normalize3D(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, dir.x, dir.y, dir.z);
        // So short a line gives no reliable direction; the zero vector overrides whatever the
        // normalizing produced.
        if ((p2 - p1).Length() < 1e-5)
            dir = Vector3D(0.0, 0.0, 0.0);
        int32_t copies = 0;
        const double step = ComputeMultiplyStep(p1, p2, copies);
        // 3. The sources are read once: the copies add nothing to the list.
        std::vector<MultiplySource> sources;
        if (copies > 0) {
            for (size_t k = 0; k < objects.GetCount(); ++k) {
                MultiplySource source;
                objects.GetElemX(k, source.record);
                if (source.record.header.typeID != API_ObjectID)
                    continue;
                // A source whose memo cannot be read is left out, and the others are still copied.
                if (HostGetElementMemo(source.record.header.guid, &source.memo, kMultiplyMemoMask) != NoError)
                    continue;
                sources.push_back(std::move(source));
            }
        }
        for (int32_t i = 1; i <= copies; ++i) {
            // Measured from the source and not from the previous copy, so rounding errors do not
            // add up over many copies.
            const Vector3D offset = dir * (i * step);
            for (const MultiplySource& source : sources) {
                API_Element made = source.record;
                // The record still carries the source's guid; it is cleared because the copy needs
                // its own identity.
                made.header.guid = APINULLGuid;
                made.object.pos.x += offset.x;
                made.object.pos.y += offset.y;
                // The position of an object is two-dimensional, so the height part of the offset
                // goes into its level.
                made.object.level += offset.z;
                // This copies the handles, not their contents. They still belong to the source, so
                // this memo must not be disposed here.
                API_ElementMemo memo = source.memo;  // the host only reads it
                if (GSErrCode err = ACAPI_Element_Create(&made, &memo))
                    ThrowAcadError(err, "Create failed");
                // These calls need the guid that the successful creation put into the new record,
                // so they cannot come earlier.
                CopyUserData(source.record.header, made.header);
                TrackCopy(made, source);
                select.AddElem(made);
            }
        }
    } catch (...) {
        refused = std::current_exception();
    }
    // 4.
    if (refused) {
        env.Close();
        std::rethrow_exception(refused);
    }
    CloseCommandEnv(env);
    // Reached only when every copy was made; after a refusal the selection is not run.
    select.Run();
}

}  // namespace

WoxMultiplySettings& MultiplySettings()
{
    // Lives as long as the add-on is loaded, so the next dialog opens with the values last
    // accepted.
    static WoxMultiplySettings settings;
    return settings;
}

// Returns the distance between neighbours and sets the number of copies, the source not counted.
// Whenever it returns 0 there are no copies, so callers need only test the count.
double ComputeMultiplyStep(const WoxMultiplySettings& settings, const Vector3D& p1, const Vector3D& p2,
                           int32_t& copies)
{
    copies = 0;
    const double length = (p2 - p1).Length();
    if (settings.byCount == 1) {
        if (length < 0.001 || settings.count <= 0)
            return 0.0;
        // With count 3 and length 4, kDistribute gives steps of 4/3 and the last copy lies on the
        // end point; kDistributeLessOne gives steps of 1 and leaves the end point free.
        const int32_t intervals = settings.count + (settings.mode == WoxMultiplySettings::kDistributeLessOne ? 1 : 0);
        copies = settings.count;
        return length / intervals;
    }
    // Written as a negation so that a NaN is rejected too, along with zero and negative spacings.
    if (!(settings.spacing >= 1e-4))
        return 0.0;
    // The small addition keeps a line that is a hair short of a whole multiple from losing its
    // last interval.
    double g = std::floor((length + 1e-4) / settings.spacing);
    // Increment keeps the spacing exact and leaves the rest of the line empty: length 2.5 with
    // spacing 1 gives copies at 1 and 2.
    if (settings.mode == WoxMultiplySettings::kIncrement) {
        copies = int32_t(g);
        return copies > 0 ? settings.spacing : 0.0;
    }
    // Distribute adds an interval when a remainder is left, so the step shrinks to fit: length 2.5
    // with spacing 1 gives g = 3 and a step of about 0.833. The tolerance is 0.001 per interval,
    // so length 2.001 stays at two.
    if (std::fabs(length - g * settings.spacing) > 0.001 * g)
        g += 1.0;
    if (g <= 0.0)
        return 0.0;
    // Leaving out the copy on the end point can leave none: length 0.5 with spacing 1 gives one
    // interval and no copy.
    copies = int32_t(g) - (settings.mode == WoxMultiplySettings::kDistributeLessOne ? 1 : 0);
    if (copies <= 0) {
        copies = 0;
        return 0.0;
    }
    return length / g;
}

double ComputeMultiplyStep(const Vector3D& p1, const Vector3D& p2, int32_t& copies)
{
    return ComputeMultiplyStep(MultiplySettings(), p1, p2, copies);
}

void MultiplyElems()
{
    CWoxSettings& settings = WoxSettings();
    // 1.
    vx::CElemListHolderNoDup objects;
    objects.CollectSelection(API_ObjectID, false, false, false, true);
    if (objects.GetCount() == 0) {
        settings.ResMessageBox(kMultiplyNothingSelectedText);
        return;
    }
    // 2.
    {
        CWoxMultiplyDlg dialog(MultiplySettings());
        // Cancelling returns before the assignment, so the stored settings stay as they were.
        if (!dialog.Run())
            return;
        MultiplySettings() = dialog.Values();
    }
    // 3.
    const bool floorPlan = GetCurrentWindowType() == APIWind_FloorPlanID;
    ShapePrimCollector prims(0);
    if (floorPlan) {
        prims.BeginCollect(nullptr);
        for (size_t i = 0; i < objects.GetCount(); ++i) {
            API_Element elem{};
            if (objects.GetElem(i, elem) == NoError)
                prims.AddElement(elem.header);
        }
    }
    // 4.
    const std::string prompt = settings.GetResStdString(kMultiplyLineText);
    API_GetPointType point{};
    // The text is passed as an argument, not as the format, so a percent sign in it does no harm;
    // an overlong prompt is cut to the field.
    std::snprintf(point.prompt, sizeof point.prompt, "%s", prompt.c_str());
    if (ACAPI_Interface(APIIo_GetPointID, &point, nullptr, nullptr) != NoError)
        return;
    // 5.
    API_GetLineType line{};
    std::snprintf(line.prompt, sizeof line.prompt, "%s", prompt.c_str());
    line.startCoord = point.pos;
    {
        MultiplyFeedback feedback{&prims, point.pos};
        MultiplyFeedbackScope scope(&feedback);
        // Primitives were collected for the floor plan only; in other windows the input runs
        // without a preview.
        void* callback = floorPlan ? reinterpret_cast<void*>(&MultiplyRubberLines) : nullptr;
        if (ACAPI_Interface(APIIo_GetLineID, &line, callback, nullptr) != NoError)
            return;
    }
    // Must come after the scope above has ended, since the callback reads these items during the
    // input.
    prims.FreeItems();
    // 6.
    CWoxOpEnv env;
    vx::CAcadElemSelect select(WoxEnvOwn().ConfigRecord().selTextBlock, kMultiplySelectFlags);
    // The project is changed only inside this command, so cancelling any earlier stage leaves it
    // untouched.
    RunUndoableCommand([&] { MakeCopies(env, select, objects, line.startCoord, line.pos); });
}

// --- the dialog

CWoxMultiplyDlg::CWoxMultiplyDlg(const WoxMultiplySettings& settings)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgmultiply"),
      values_(settings),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      drag_(*this, kDrag),
      bySpacing_(*this, kBySpacing),
      byCount_(*this, kByCount),
      spacing_(*this, kSpacing),
      count_(*this, kCount),
      increment_(*this, kIncrement),
      distribute_(*this, kDistribute),
      distributeLessOne_(*this, kDistributeLessOne),
      planeText_(*this, kPlaneText)
{
    ok_.Attach(*this);
    cancel_.Attach(*this);
    for (DG::RadioButton* r : {&bySpacing_, &byCount_, &increment_, &distribute_, &distributeLessOne_})
        r->Attach(*this);
}

CWoxMultiplyDlg::~CWoxMultiplyDlg()
{
    // Undoes each Attach of the constructor; an observer added there must be removed here as well.
    ok_.Detach(*this);
    cancel_.Detach(*this);
    for (DG::RadioButton* r : {&bySpacing_, &byCount_, &increment_, &distribute_, &distributeLessOne_})
        r->Detach(*this);
}

bool CWoxMultiplyDlg::Run()
{
    if (!Invoke())
        return false;
    // Typing in the spacing or count field triggers no handler here, so the final numbers are
    // fetched after the dialog was accepted.
    ReadItems();
    return true;
}

void CWoxMultiplyDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    drag_.Disable();
    if (!DrawingPlaneInUse())
        planeText_.SetText(GS::UniString());
    // Saved before UpdateState, which may replace this caption and needs the original to put it
    // back.
    spacingText_ = bySpacing_.GetText();
    spacing_.SetValue(values_.spacing);
    count_.SetValue(values_.count);
    if (values_.byCount == 1)
        byCount_.Select();
    else
        bySpacing_.Select();
    if (values_.mode == WoxMultiplySettings::kDistribute)
        distribute_.Select();
    else if (values_.mode == WoxMultiplySettings::kDistributeLessOne)
        distributeLessOne_.Select();
    else
        increment_.Select();
    UpdateState();
    OnDlgOpened(*this);
}

void CWoxMultiplyDlg::ReadItems()
{
    values_.mode = distribute_.IsSelected()          ? WoxMultiplySettings::kDistribute
                   : distributeLessOne_.IsSelected() ? WoxMultiplySettings::kDistributeLessOne
                                                     : WoxMultiplySettings::kIncrement;
    // This may set byCount while increment is selected; the UpdateState call below corrects that.
    values_.byCount = bySpacing_.IsSelected() ? 0 : 1;
    values_.spacing = spacing_.GetValue();
    values_.count = count_.GetValue();
    UpdateState();
}

void CWoxMultiplyDlg::UpdateState()
{
    const bool increment = values_.mode == WoxMultiplySettings::kIncrement;
    bySpacing_.SetText(increment ? GS::UniString::FromCP1252(WoxSettings().GetResStdString(kMultiplySpacingText))
                                 : spacingText_);
    // Increment works by spacing only. ComputeMultiplyStep tests byCount first and would spread
    // the copies over the line, so the choice is moved back to spacing in both the button and the
    // value.
    if (increment_.IsSelected()) {
        byCount_.Disable();
        if (byCount_.IsSelected()) {
            bySpacing_.Select();
            values_.byCount = 0;
        }
    } else {
        byCount_.Enable();
    }
    // Comes after the correction above, so that the field enabled is the one that will be used.
    spacing_.SetStatus(values_.byCount == 0);
    count_.SetStatus(values_.byCount == 1);
}

void CWoxMultiplyDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &ok_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancel_)
        PostCloseRequest(Cancel);
}

// Any radio button can affect the others, so the whole state is read again instead of looking at
// which one changed.
void CWoxMultiplyDlg::RadioItemChanged(const DG::RadioItemChangeEvent&) { ReadItems(); }
