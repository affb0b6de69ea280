#pragma once
// What happens to the model as a user edits it: the selection and the marquee, the undo
// steps, and the element and selection notifications the host delivers to the add-on.

#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiNotify.h"
#include "ApiSelection.h"
#include "ApiTypes.h"
#include "Attributes.h"
#include "HostApp.h"
#include "StepRecord.h"

namespace hostapp {

// One element event of a batch: the code, the element, and the parent element the host
// reports for it while it is delivered: the element as it was before a change (its record,
// parameters and ID text), or the source of a copy.
struct ElemEvent {
    int32_t code = 0;
    API_Guid guid = APINULLGuid;
    bool hasParent = false;
    ElementRec parent;
};

// A polygon or box marquee as the user drew it.
struct Marquee {
    API_SelTypeID kind = API_SelEmpty;
    API_Box box{};
    double angle = 0.0;
    std::vector<API_Coord> coords;
};

class HostEdits {
public:
    static HostEdits& Get();

    // A new project: no selection, no marquee, no undo steps. Installed handlers stay.
    void Reset();

    // --- handlers the add-on installed ---
    void SetNewElementHandler(API_ElemTypeID type, APIElementEventHandlerProc h)
    {
        newType_ = type;
        newHandler_ = h;
    }
    void SetObserverHandler(APIElementEventHandlerProc h) { observerHandler_ = h; }
    void SetSelectionHandler(APISelectionChangeHandlerProc h) { selectionHandler_ = h; }
    void AttachObserver(const API_Guid& guid) { observed_.insert(guid); }
    bool IsObserved(const API_Guid& guid) const { return observed_.count(guid) != 0; }

    // Delivers one batch of the edit whose transformation is `tran` (typeID 0: none): -1,
    // each event, -2. Events of elements nobody asked about are left out; a batch nobody
    // hears is not delivered at all.
    void Deliver(const std::vector<ElemEvent>& events, const API_ActTranPars& tran = {});
    // During delivery: the running element event (null at -1 and -2), and the edit's
    // transformation, answered for the whole batch (null outside a batch).
    const ElemEvent* CurrentEvent() const { return current_; }
    const API_ActTranPars* BatchTransformation() const { return batchTran_; }

    // --- edits as a user makes them: one undo step and one batch of events each ---
    // Each delivers its events inside its step, so that the add-on's follow-up edits belong
    // to the step, then closes the step and sends the project event "all input finished".
    // What the add-on writes itself is never reported back to it.
    API_Guid Place(const API_Guid& placed);  // the scenario placed an element: code 1
    // Copies of the elements, moved, rotated or mirrored by `tran` (typeID 0: in place),
    // reported as copied (2) with the source as parent and the transformation. A copy is in
    // a group only when its whole group was copied: the copies then form a new group. An
    // opening copied with its wall goes into the wall's copy.
    std::vector<API_Guid> Copy(const std::vector<API_Guid>& guids, const API_ActTranPars& tran = {});
    void Delete(const std::vector<API_Guid>& guids);
    void Transform(const std::vector<API_Guid>& guids, const API_ActTranPars& tran);
    // A change of an element that the scenario made (code 3): `before` is the whole element
    // as it was (record, parameters, ID text).
    void Changed(const ElementRec& before);
    // The clipboard: elements as they were when copied to it; it outlives projects, as the
    // system's clipboard does. A window or door is copied with its wall only: false, and
    // the clipboard unchanged, otherwise.
    bool ClipboardCopy(const std::vector<API_Guid>& guids);
    size_t ClipboardSize() const { return clipboard_.size(); }
    // New elements from the clipboard, moved by the offset, with their add-on data as it
    // was; each reported as new (1) without a parent, none of them in a group.
    std::vector<API_Guid> Paste(const API_Coord& offset);
    // The user groups the elements (at least two) or dissolves the group an element is in;
    // one undo step each. The host's answer as for the add-on's grouping.
    GSErrCode Group(const std::vector<API_Guid>& guids, API_Guid& group);
    GSErrCode Ungroup(const API_Guid& guid);
    bool Undo();
    bool Redo();
    size_t UndoDepth() const { return undo_.size(); }
    size_t RedoDepth() const { return redo_.size(); }
    // The memory the step `fromTop` steps below the top of the undo list holds (0: the
    // last step), in bytes; 0 when there is no such step.
    size_t StepBytes(size_t fromTop = 0) const;

    // --- undoable commands of the add-on ---
    // An exception escaping the command ends it: the step closes with what the command did,
    // the failure is reported (hostdg::ReportFailure) and the answer is APIERR_GENERAL.
    // A command answering an error is taken back whole: everything it changed is put back,
    // no step is kept, no element events are delivered, and the error is answered. Inside
    // another command the step is the outer one's: the error is answered, and the outer
    // command's answer decides.
    GSErrCode RunUndoable(const char* name, APIUndoableCommandProc command, void* data);
    // The last exception that escaped a command and the failure reported for it; taking it
    // leaves none.
    struct CommandFailure {
        std::exception_ptr exception;
        std::string report;
    };
    CommandFailure TakeCommandFailure();
    bool InUndoableCommand() const { return commandDepth_ > 0; }
    // The add-on may edit elements while an undo step is open: inside its undoable command,
    // and while the host delivers the events of a user's edit, whose step is still open (its
    // handlers bring dependent elements up to date there). Undo and redo deliver their
    // events with no step open.
    bool EditsAllowed() const { return commandDepth_ > 0; }

    // --- selection and marquee ---
    const std::vector<API_Guid>& Selection();  // live elements only
    // Adds (add) or removes the elements; notifies the selection handler.
    void Select(const std::vector<API_Guid>& guids, bool add);
    void ClearSelection();
    const Marquee& GetMarquee() const { return marquee_; }
    void SetMarquee(const Marquee& m) { marquee_ = m; }
    int32_t ShownIn3DCount() const { return shownIn3D_; }
    // The floor plan's visible box, and how often it was redrawn.
    API_Box& Zoom() { return zoom_; }
    int32_t& Redraws() { return redraws_; }
    void CountShownIn3D() { ++shownIn3D_; }

private:
    HostEdits() = default;
    // An undo step: what it changed (StepRecord.h).
    struct Step {
        std::string name;
        StepRecord record;
    };
    // Opens a step, or joins the one already open; the model notes its writes in it.
    void BeginStep();
    // Closes the step (or leaves the one joined): what it changed becomes the last undo
    // step, unless `keep` is false and it changed nothing.
    void EndStep(const std::string& name, bool keep = true);
    // Ends a user's edit: delivers its events inside its step, closes the step, and tells
    // the add-on that all input is finished.
    void FinishEdit(const std::string& name, const std::vector<ElemEvent>& events, const API_ActTranPars& tran);
    // Puts back what the step keeps (undo: toBefore), leaving the rest of the model as it
    // is, and reports the elements that changed with the three codes.
    void Restore(Step& step, bool toBefore, int32_t created, int32_t modified, int32_t deleted);
    void NotifySelection();

    int32_t newType_ = 0;
    APIElementEventHandlerProc newHandler_ = nullptr;
    APIElementEventHandlerProc observerHandler_ = nullptr;
    APISelectionChangeHandlerProc selectionHandler_ = nullptr;
    std::set<API_Guid> observed_;
    const ElemEvent* current_ = nullptr;
    const API_ActTranPars* batchTran_ = nullptr;
    std::vector<ElementRec> clipboard_;

    std::vector<Step> undo_;
    std::vector<Step> redo_;
    StepRecord open_;  // the step open now
    int32_t commandDepth_ = 0;
    CommandFailure commandFailure_;

    std::vector<API_Guid> selection_;
    Marquee marquee_;
    int32_t shownIn3D_ = 0;
    API_Box zoom_{-10, -10, 30, 20};
    int32_t redraws_ = 0;
};

// Called when the project is replaced.
void ResetEditState();

}  // namespace hostapp
