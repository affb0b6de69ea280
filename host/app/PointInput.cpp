/*
 * Plays point and line inputs from a queue of prepared clicks and answers the interface selectors
 * for them. GetPoint and GetLine build an Input, whose Run takes the front click, walks the cursor
 * through its moves and calls the add-on's callbacks on the way. Those callbacks can come back in
 * through DrawRubberLine and CancelInput, which reach the running input through the one shared
 * InputState. Once Run has started, every end without a point reaches the add-on as APIERR_CANCEL;
 * a mismatch with the scenario is also reported as a failure.
 */
#include "PointInput.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>

#include "ApiAttributes.h"
#include "DGHost.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "InputSurface.h"
#include "LayerState.h"
#include "Selectors.h"
#include "UniString.h"

namespace hostapp {

namespace {

struct InputState {
    std::deque<QueuedClick> clicks;
    std::vector<ShownInput> shown;
    std::vector<API_RubberLineType> lines;
    bool running = false;
    bool cancelled = false;  // 'INCA' while the input runs
    int32_t cancels = 0;
};

// Built on first use, so it does not depend on the order in which the statics of different files
// are initialised.
InputState& S()
{
    static InputState s;
    return s;
}

// Marks the input running for its whole life, on every way out.
class RunningInput {
public:
    RunningInput()
    {
        S().running = true;
        // The destructor leaves this flag as it is, so a cancelled input would otherwise make the
        // next one end at its first cursor position.
        S().cancelled = false;
    }
    ~RunningInput() { S().running = false; }
    RunningInput(const RunningInput&) = delete;
    RunningInput& operator=(const RunningInput&) = delete;
};

std::string PointText(const API_Coord3D& p)
{
    // Six significant digits a number, so 1234.5678 is shown as 1234.57. A finite number then
    // takes at most 13 characters, as in -1.23457e+100, which keeps the whole text well inside the
    // buffer.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.6g, %.6g, %.6g)", p.x, p.y, p.z);
    return buf;
}

// The callbacks are the add-on's code: an exception escaping one must not unwind through the
// host. It fails the scenario and ends the input as cancelled.
template <typename F>
bool CallAddOn(const std::string& what, F&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        hostdg::ReportFailure("an exception escaped the " + what + ": " + e.what());
        return false;
    }
    // CancelInput called inside the callback only sets the flag; it takes effect here, after the
    // callback has returned.
    return !S().cancelled;
}

class Input {
public:
    Input(bool line, const char* prompt, API_RubberLineInfoProc feedback, API_ElemUnderCursorProc hover)
        : line_(line), feedback_(feedback), hover_(hover)
    {
        // strnlen bounds the read, so a prompt that fills its field without a closing NUL is still
        // read correctly. The text becomes UTF-8 because the click's expected prompt is compared
        // in that form.
        prompt_ = GS::UniString::FromCP1252(std::string(prompt, strnlen(prompt, API_InputPromptLen))).ToUTF8();
        what_ = std::string(line ? "line" : "point") + " input \"" + prompt_ + "\"";
    }

    // The point clicked, in the window's coordinates; false when the input ends cancelled.
    bool Run(API_Coord3D& clicked)
    {
        InputState& s = S();
        // Recorded before the checks, so an input that fails for want of a fitting click is listed
        // too.
        s.shown.push_back({line_, prompt_});
        if (s.clicks.empty()) {
            hostdg::ReportFailure("unexpected " + what_ + ": the scenario queued no answer");
            return false;
        }
        // A copy, because pop_front destroys the queued one. The click is used up even when its
        // prompt does not match, and the next input goes on with the one after it.
        const QueuedClick click = s.clicks.front();
        s.clicks.pop_front();
        if (!click.prompt.empty() && click.prompt != prompt_) {
            hostdg::ReportFailure("unexpected " + what_ + ": the scenario's answer (" + click.label +
                                  ") expects the prompt \"" + click.prompt + "\"");
            return false;
        }
        // From here to the return, callbacks may draw and cancel, and a further input is refused
        // as nested. The returns above leave the rubber lines of the previous input in place.
        RunningInput running;
        s.lines.clear();
        for (const API_Coord3D& m : click.moves)
            if (!AtCursor(m))
                return false;
        // A cancelling click with two moves calls the feedback twice and the hover callback not at
        // all; clicked stays untouched.
        if (click.cancel)
            return false;
        // The surface is reported before the last feedback call, so that call can already draw
        // according to it.
        if (!UnderCursor(click))
            return false;
        if (!AtCursor(click.point))
            return false;
        clicked = click.point;
        return true;
    }

private:
    // The cursor arrives at a new position: what was drawn goes, the feedback draws anew.
    bool AtCursor(const API_Coord3D& pos)
    {
        S().lines.clear();
        if (feedback_ == nullptr)
            return !S().cancelled;
        API_RubberLineInfo info;
        std::memset(&info, 0, sizeof info);
        info.actCoord = pos;
        info.drawFlag = true;
        return CallAddOn("feedback of the " + what_, [&] { feedback_(&info); });
    }

    // Tells the input which surface is under the cursor at the click. A click the scenario
    // put on an element must lie on one of its faces.
    bool UnderCursor(const QueuedClick& click)
    {
        // A click on no element still calls the hover callback, with the null guid and a zero
        // point and normal.
        API_Guid guid = APINULLGuid;
        API_Coord3D point{}, normal{};
        if (click.element != APINULLGuid) {
            const std::string where = "the scenario's click (" + click.label + ") at " + PointText(click.point);
            const std::string elem = GS::GuidToString(click.element);
            Application& app = Application::Get();
            const ElementRec* e = app.View().FindElement(click.element);
            if (e == nullptr) {
                hostdg::ReportFailure(where + " names element " + elem + ", which is not in the model");
                return false;
            }
            // What a hidden layer holds is not drawn, so the cursor never finds it.
            if ((LayerFlagsOf(e->rec.header.layer) & APILay_Hidden) != 0) {
                hostdg::ReportFailure(where + " names element " + elem + ", which is on a hidden layer");
                return false;
            }
            // From here there are two positions: the hover callback gets the point in model
            // coordinates, while the feedback and the answer keep the window's.
            if (!WindowPointToModel(click.point, point)) {
                hostdg::ReportFailure(where + " is in a section window that shows no section");
                return false;
            }
            if (!FaceNormalAt(app, *e, point, normal)) {
                hostdg::ReportFailure(where + " is on no face of element " + elem);
                return false;
            }
            guid = click.element;
        }
        if (hover_ == nullptr)
            return !S().cancelled;
        return CallAddOn("element-under-cursor callback of the " + what_, [&] { hover_(&guid, &point, &normal); });
    }

    bool line_;
    API_RubberLineInfoProc feedback_;
    API_ElemUnderCursorProc hover_;
    std::string prompt_;
    std::string what_;
};

GSErrCode GetPoint(void* par1, void* par2, void* par3)
{
    auto* rec = static_cast<API_GetPointType*>(par1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    // Refused before an Input exists, so an attempt made from a callback takes no click and is not
    // listed as shown.
    if (S().running)
        return APIERR_NESTING;
    Input input(false, rec->prompt, reinterpret_cast<API_RubberLineInfoProc>(par2),
                reinterpret_cast<API_ElemUnderCursorProc>(par3));
    API_Coord3D p{};
    if (!input.Run(p))
        return APIERR_CANCEL;
    // Written only on success; after a cancel the caller's record is as it was.
    rec->pos = p;
    return NoError;
}

GSErrCode GetLine(void* par1, void* par2, void*)
{
    auto* rec = static_cast<API_GetLineType*>(par1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    if (S().running)
        return APIERR_NESTING;
    // Without a hover callback, an element named by the click is still checked, but nothing about
    // it is passed on.
    Input input(true, rec->prompt, reinterpret_cast<API_RubberLineInfoProc>(par2), nullptr);
    API_Coord3D p{};
    if (!input.Run(p))
        return APIERR_CANCEL;
    rec->pos = p;
    return NoError;
}

GSErrCode DrawRubberLine(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    // Rubber lines follow the cursor of a running input; there is nothing to draw them on
    // otherwise.
    if (!S().running)
        return APIERR_REFUSEDCMD;
    // Kept as a copy until the cursor's next position clears the list.
    S().lines.push_back(*static_cast<const API_RubberLineType*>(par1));
    return NoError;
}

GSErrCode CancelInput(void*, void*, void*)
{
    // Counted even when no input runs, whereas the flag is set only for a running one.
    ++S().cancels;
    if (S().running)
        S().cancelled = true;
    return NoError;
}

const bool kPointInputRegistered = RegisterSelector(SelectorOp::Interface, APIIo_GetPointID, &GetPoint) &&
                          RegisterSelector(SelectorOp::Interface, APIIo_GetLineID, &GetLine) &&
                          RegisterSelector(SelectorOp::Interface, APIIo_DrawRubberLineID, &DrawRubberLine) &&
                          RegisterSelector(SelectorOp::Interface, APIIo_CancelInputID, &CancelInput);

}  // namespace

void QueueClick(const QueuedClick& click) { S().clicks.push_back(click); }
size_t QueuedClicks() { return S().clicks.size(); }
const std::vector<ShownInput>& ShownInputs() { return S().shown; }
const std::vector<API_RubberLineType>& RubberLines() { return S().lines; }
bool InputRunning() { return S().running; }
int32_t InputCancels() { return S().cancels; }

std::vector<std::string> FinishInputs()
{
    std::vector<std::string> r;
    for (const QueuedClick& c : S().clicks)
        r.push_back("an answer to a point or line input was not used (" + c.label + ")");
    // Only the queue is emptied; shown inputs, rubber lines and the cancel count stay readable
    // until ResetInputs.
    S().clicks.clear();
    return r;
}

void ResetInputs() { S() = InputState(); }

}  // namespace hostapp
