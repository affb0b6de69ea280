#pragma once
// The dispatcher of host notifications: installs the host's callbacks once and fans every
// event out to its listeners, keeping a listener's exception from reaching the host.

#include <cstdint>
#include <exception>
#include <vector>

#include "ApiTypes.h"

struct API_Neig;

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

    // Every listener's OnProjectEvent in order; an exception stops the loop and goes to
    // OnListenerException.
    void DispatchProjectEvent(int32_t code, int32_t param);

protected:
    virtual void OnListenerException(const std::exception&) {}

private:
    struct Listener {
        IAcadElemNotifyEvents* listener;
        int32_t flags;
    };

    int32_t options_;
    std::vector<Listener> listeners_;
    bool installed_ = false;
    int32_t selectionSuspended_ = 0;
};

}  // namespace vx

// The add-on's dispatcher: a listener's exception goes to the log.
class CLogsNotify : public vx::CAcadElemNotify {
public:
    CLogsNotify() : vx::CAcadElemNotify(1) {}

protected:
    void OnListenerException(const std::exception& e) override;
};
