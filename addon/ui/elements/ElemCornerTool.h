#pragma once
// Page 2 of the element palette: the corner types of the elements settings file
// ("elem/corners/corner", each with its script) for the four corners of an element (left,
// right, bottom, top). The page keeps the user's choice as the default corners of new
// elements (the corners half of the preference "WESE"), shows the corners stored on the
// selected element in bold, and applies the checked corners to the selected elements as one
// undoable command: each corner type's "Set" runs and may name corner types for neighbouring
// elements ("gtblConn"); elements whose shape or corner types changed are re-planked when
// "Replank edited elements" is checked.

#include <cstdint>
#include <string>
#include <vector>

#include "DGItems.h"
#include "UC.h"
#include "elements/ElemOptions.h"
#include "shell/host/AcadElemNotify.h"
#include "ui/base/ToolChild.h"

class CWoxElemCornerTool : public CWoxToolChild,
                           public DG::ButtonItemObserver,
                           public DG::CheckItemObserver,
                           public DG::UserControlObserver,
                           public vx::IAcadElemNotifyEvents {
public:
    static constexpr int32_t kPageNumber = 25;
    enum Item : short {
        kLeftCheck = 2, kLeftPopup = 3, kRightCheck = 4, kRightPopup = 5, kReplank = 6, kStatus = 7, kApply = 8,
        kTopCheck = 9, kTopPopup = 10, kBottomCheck = 11, kBottomPopup = 12,
    };

    CWoxElemCornerTool(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxElemCornerTool() override;

    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void LoadSettings() override;

    // Corner n (1 left, 2 right, 3 bottom, 4 top) from the corners text; with the state flag
    // its check box too.
    void ShowCorner(int32_t n, const ElemXmlPair& docs, bool withState);
    // Corners 1 to 4: with the state flag all of them, else only those stored in the text.
    void ShowCorners(const ElemXmlPair& docs, bool withState);
    void StoreCorner(int32_t n, ElemXmlPair& docs);
    // The default corners exactly as the page shows them (the options text kept).
    void StoreDefaultCorners(ElemXmlPair& docs);
    void ShowSelectedCorners();
    void ApplyCorners();

    // The candidate references of corner n, as indices into the corner references.
    const std::vector<size_t>& Candidates(int32_t n) const;
    std::vector<COptionBase>& References() { return refs_; }
    // The masters the last apply re-planked (changed in shape or corner types, box 6 checked),
    // in the order it worked on them.
    const std::vector<API_Guid>& Replanked() const { return replanked_; }

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;
    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t, int32_t) override {}

private:
    DG::CheckBox& CheckOf(int32_t n);
    UC::UC257& PopupOf(int32_t n);
    // The candidate behind the popup's shown entry, or null for entry 1 or an entry outside
    // the list.
    const COptionBase* ChosenCandidate(int32_t n);
    void StoreAndWriteDefaults();
    void AttachItems(bool attach);

    DG::CheckBox left_, right_, replank_, top_, bottom_;
    UC::UC257 leftPopup_, rightPopup_, topPopup_, bottomPopup_;
    DG::LeftText status_;
    DG::Button apply_;
    std::vector<COptionBase> refs_;
    std::vector<size_t> sideCorners_, bottomCorners_, topCorners_;
    std::vector<API_Guid> replanked_;
    int32_t filling_ = 0;
};
