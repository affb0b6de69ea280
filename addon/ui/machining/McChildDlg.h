#pragma once
// The base of every page of the machining palette, and the summary of the machining list's
// tree selection that the palette hands to the operation and manual edit pages.

#include <cstdint>
#include <memory>
#include <set>

#include "ApiTypes.h"
#include "machining/McBase.h"
#include "shell/host/AcadElemNotify.h"
#include "ui/base/ToolChild.h"

class CWoxOpBase;
class CWoxPlankList;
class CWoxMcToolPalette;

// What is selected in the machining list, built for one call and then dropped.
struct McSelectionInfo {
    // 0 nothing usable, 1 only machinings of one type code, 2 only operations that the first
    // one's IsSame accepts, 3 anything else.
    int32_t state = 0;
    // Selected entries whose piece could be opened.
    int32_t count = 0;
    // A copy of the first selected machining (owned), or none.
    std::unique_ptr<CWoxMcBase> machining;
    // The first selected operation (the piece's own), or none.
    const CWoxOpBase* operation = nullptr;
};

class CWoxMcChildDlg : public CWoxToolChild, public vx::IAcadElemNotifyEvents {
public:
    CWoxMcChildDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t pageNumber,
                   const CWoxHotKeyDef* table = nullptr);
    ~CWoxMcChildDlg() override;

    // The machining palette's common help anchor.
    void ShowHelp() override;

    // After the page operations, in this order:
    // whether the page edits machinings of the code;
    virtual bool AcceptsMcType(int32_t code);
    // prepares the page to add a new machining of the code; false when it takes no such code;
    virtual bool NewMcOfType(int32_t code);
    // after every refresh of the list: the selected pieces and their element GUIDs;
    virtual void SetSelectionInfo(CWoxPlankList& planks, const std::set<API_Guid>& guids);
    // loads the page from what is selected in the machining list.
    virtual void LoadFromSelection(const McSelectionInfo& info);
    // A page holding a new machining the user is adding: a rebuild of the list after the
    // model changed leaves it as it is (enabled, its new machining kept).
    virtual bool HoldsNewMachining() const { return false; }

    CWoxMcToolPalette& McPalette() const { return palette_; }

    // Pages are never registered as listeners; the palette forwards what they need.
    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    void OnSelectionChanged(const API_Element*, const API_Neig*) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t, int32_t) override {}

private:
    CWoxMcToolPalette& palette_;
};

// Enables or disables every item of the page's resource.
void SetPageItemsEnabled(DG::Panel& page, bool enabled);
