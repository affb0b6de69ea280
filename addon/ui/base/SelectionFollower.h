#pragma once
// What a page that follows the host selection shares: it is registered with the add-on's
// notification dispatcher for its whole life and hears only of selection changes.

#include "shell/host/AcadElemNotify.h"

class CWoxSelectionFollower : public vx::IAcadElemNotifyEvents {
public:
    CWoxSelectionFollower();
    ~CWoxSelectionFollower() override;
    CWoxSelectionFollower(const CWoxSelectionFollower&) = delete;
    CWoxSelectionFollower& operator=(const CWoxSelectionFollower&) = delete;

    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t, int32_t) override {}
};
