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

namespace hostapp {

// One element event of a batch: the code, the element, and what the host reports for it
// while it is delivered.
struct ElemEvent {
    int32_t code = 0;
    API_Guid guid = APINULLGuid;
    bool hasParent = false;
    API_Element parent{};
    API_ActTranPars tran{};
};

// What an undo step restores: every element (with its add-on data), the groups, the
// attributes (layers among them) and the add-on's project data.
struct ModelState {
    std::vector<ElementRec> elements;
    std::map<API_Guid, Group> groups;
    AttributeStore attributes;
    std::map<std::string, StoredData> moduleData;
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

    // Delivers one batch: -1, each event, -2. Events of elements nobody asked about are
    // left out; a batch nobody hears is not delivered at all.
    void Deliver(const std::vector<ElemEvent>& events);
    // During delivery: the running event's parent and transformation.
    const ElemEvent* CurrentEvent() const { return current_; }

    // --- edits as a user makes them: one undo step and one batch of events each ---
    API_Guid Place(const API_Guid& placed);  // the scenario placed an element: code 1
    std::vector<API_Guid> Copy(const std::vector<API_Guid>& guids);
    void Delete(const std::vector<API_Guid>& guids);
    void Transform(const std::vector<API_Guid>& guids, const API_ActTranPars& tran);
    // Changes of the record the scenario made (code 3): `before` is the record as it was.
    void Changed(const API_Guid& guid, const API_Element& before);
    // The user groups the elements (at least two) or dissolves the group an element is in;
    // one undo step each. The host's answer as for the add-on's grouping.
    GSErrCode Group(const std::vector<API_Guid>& guids, API_Guid& group);
    GSErrCode Ungroup(const API_Guid& guid);
    bool Undo();
    bool Redo();
    size_t UndoDepth() const { return undo_.size(); }
    size_t RedoDepth() const { return redo_.size(); }

    // --- undoable commands of the add-on ---
    GSErrCode RunUndoable(const char* name, APIUndoableCommandProc command, void* data);
    bool InUndoableCommand() const { return commandDepth_ > 0; }
    // The add-on may edit elements inside an undoable command and while the host delivers
    // the events of an edit (its handlers bring dependent elements up to date there).
    bool EditsAllowed() const { return commandDepth_ > 0 || delivering_ > 0; }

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
    struct Step {
        std::string name;
        ModelState before;
        ModelState after;
    };
    void BeginStep();
    void EndStep(const std::string& name);
    // A step whose model already holds the edit: `before` is the model as it was.
    void PushStep(const std::string& name, ModelState before);
    // Puts back what differs between `from` (what a step left) and `to` (the state to
    // return to), leaving the rest of the model as it is, and reports the elements that
    // changed with the three codes.
    void Restore(const ModelState& from, const ModelState& to, int32_t created, int32_t modified, int32_t deleted);
    void NotifySelection();

    int32_t newType_ = 0;
    APIElementEventHandlerProc newHandler_ = nullptr;
    APIElementEventHandlerProc observerHandler_ = nullptr;
    APISelectionChangeHandlerProc selectionHandler_ = nullptr;
    std::set<API_Guid> observed_;
    const ElemEvent* current_ = nullptr;
    int32_t delivering_ = 0;  // batches being delivered (a handler's edit may nest one)

    std::vector<Step> undo_;
    std::vector<Step> redo_;
    ModelState stepBefore_;
    int32_t commandDepth_ = 0;

    std::vector<API_Guid> selection_;
    Marquee marquee_;
    int32_t shownIn3D_ = 0;
    API_Box zoom_{-10, -10, 30, 20};
    int32_t redraws_ = 0;
};

// Called when the project is replaced.
void ResetEditState();

// The model as it is now.
ModelState TakeModelState();

}  // namespace hostapp
