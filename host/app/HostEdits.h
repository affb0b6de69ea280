#pragma once
// What happens to the model as a user edits it: the selection and the marquee, the undo
// steps, and the element and selection notifications the host delivers to the add-on.

#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "ApiNotify.h"
#include "ApiSelection.h"
#include "ApiTypes.h"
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
    bool Undo();
    bool Redo();
    size_t UndoDepth() const { return undo_.size(); }
    size_t RedoDepth() const { return redo_.size(); }

    // --- undoable commands of the add-on ---
    GSErrCode RunUndoable(const char* name, APIUndoableCommandProc command, void* data);
    bool InUndoableCommand() const { return commandDepth_ > 0; }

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
        std::vector<ElementRec> before;
        std::vector<ElementRec> after;
    };
    void BeginStep();
    void EndStep(const std::string& name);
    // Puts the model into `target` and reports what changed with the three codes.
    void Restore(const std::vector<ElementRec>& target, int32_t created, int32_t modified, int32_t deleted);
    void NotifySelection();

    int32_t newType_ = 0;
    APIElementEventHandlerProc newHandler_ = nullptr;
    APIElementEventHandlerProc observerHandler_ = nullptr;
    APISelectionChangeHandlerProc selectionHandler_ = nullptr;
    std::set<API_Guid> observed_;
    const ElemEvent* current_ = nullptr;

    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::vector<ElementRec> stepBefore_;
    int32_t commandDepth_ = 0;

    std::vector<API_Guid> selection_;
    Marquee marquee_;
    int32_t shownIn3D_ = 0;
    API_Box zoom_{-10, -10, 30, 20};
    int32_t redraws_ = 0;
};

// Called when the project is replaced.
void ResetEditState();

}  // namespace hostapp
