#pragma once
// The dispatcher of host notifications: installs the host's callbacks once and fans every
// event out to its listeners, keeping a listener's exception from reaching the host.

#include <cstdint>
#include <exception>
#include <vector>

#include "ApiNotify.h"
#include "ApiSelection.h"
#include "ApiTypes.h"

namespace vx {

class CAcadElemNotify;

// The host's event code and the parent element of the running change (null when none).
struct AcadEventInfo {
    int32_t code = 0;
    const API_Element* parent = nullptr;
};

class IAcadElemNotifyEvents {
public:
    virtual ~IAcadElemNotifyEvents() = default;
    virtual void OnElemNew(const API_Element& elem, const AcadEventInfo& info) = 0;
    virtual void OnElemChanged(const API_Element& elem, const AcadEventInfo& info) = 0;
    virtual void OnElemDeleted(const API_Element& elem, const AcadEventInfo& info) = 0;
    virtual void OnBeginEvents(const AcadEventInfo& info) = 0;
    virtual void OnEndEvents(const AcadEventInfo& info) = 0;
    virtual void OnSelectionChanged(const API_Element* elem, const API_Neig* item) = 0;
    virtual void OnUndoLostElem(CAcadElemNotify& notifier) = 0;
    virtual void OnProjectEvent(int32_t code, int32_t param) = 0;
};

// Listener flag: only events that happen while the floor plan is current.
constexpr int32_t kNotifyFloorPlanOnly = 1;

class CAcadElemNotify {
public:
    explicit CAcadElemNotify(int32_t options);
    virtual ~CAcadElemNotify();
    CAcadElemNotify(const CAcadElemNotify&) = delete;
    CAcadElemNotify& operator=(const CAcadElemNotify&) = delete;

    // The process-wide dispatcher, null once it is destroyed.
    static CAcadElemNotify* GetGlobal();

    // Installs the host callbacks once; the first host error leaves it not installed.
    GSErrCode Install();
    bool IsInstalled() const { return installed_; }

    void AddListener(IAcadElemNotifyEvents* listener, int32_t flags);
    void RemoveListener(IAcadElemNotifyEvents* listener);
    size_t ListenerCount() const { return listeners_.size(); }
    bool IsListening(const IAcadElemNotifyEvents* listener) const;

    void SuspendSelection() { ++selectionSuspended_; }
    void ResumeSelection() { --selectionSuspended_; }

    int32_t SelectionSuspension() const { return selectionSuspended_; }

    // Every listener's OnProjectEvent in order; an exception stops the loop and goes to
    // OnListenerException.
    void DispatchProjectEvent(int32_t code, int32_t param);
    // One element event as the host reports it (the element callback).
    void DispatchElementEvent(int32_t code, const API_Elem_Head& head);
    // The selection callback's work: notifies the listeners when the selection really
    // changed (with option bit 0), or always (without it).
    void CheckSelectionChange(const API_Element* elem, const API_Neig* item);

protected:
    virtual void OnListenerException(const std::exception&) {}

private:
    struct Listener {
        IAcadElemNotifyEvents* listener;
        int32_t flags;
    };
    struct SelectedElem {
        API_Guid guid;
        uint64_t stamp;
        bool operator==(const SelectedElem& o) const { return guid == o.guid && stamp == o.stamp; }
    };
    enum class Op { New, Changed, Deleted };

    void DispatchElementGuarded(int32_t code, const API_Elem_Head& head);
    // Calls the operation on the listeners that want events of the current database.
    void CallListeners(Op op, const API_Element& elem, const AcadEventInfo& info);

    int32_t options_;
    std::vector<Listener> listeners_;
    bool installed_ = false;
    int32_t selectionSuspended_ = 0;
    // The selection as the last selection callback saw it.
    API_Guid lastSelGuid_ = APINULLGuid;
    std::vector<SelectedElem> lastSelection_;
    int32_t lastSelDbKind_ = 0;
    API_Guid lastSelDbId_ = APINULLGuid;
};

}  // namespace vx

// The add-on's dispatcher: a listener's exception goes to the log.
class CLogsNotify : public vx::CAcadElemNotify {
public:
    CLogsNotify() : vx::CAcadElemNotify(1) {}

protected:
    void OnListenerException(const std::exception& e) override;
};
