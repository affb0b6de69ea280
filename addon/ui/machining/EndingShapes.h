#pragma once
// "Ending shapes": the ends of sloping planks such as rafter tails shaped by an angled cut
// from the underside, a level cut with a plumb cut, or an angled cut with a plumb cut, with
// an optional drip groove on the underside near the end. The modal dialog takes the values,
// computed for the first selected plank; one undoable command applies them to every selected
// plank of the same vertical size.

#include <cstddef>
#include <cstdint>

#include "DG.h"
#include "DGItems.h"
#include "pieces/body/PlankBody.h"
#include "ui/base/HotKeyObserver.h"
#include "ui/machining/McCommandRecords.h"
#include "ui/machining/McCommands.h"

class IWoxPlankHandler;


// The three value edits the computation updates; all null when it runs without a dialog.
struct EndingEdits {
    DG::LengthEdit* a = nullptr;
    DG::LengthEdit* b = nullptr;
    DG::AngleEdit* c = nullptr;
};

enum EndingChanged { kEndingChangedA = 0, kEndingChangedB = 1, kEndingChangedC = 2 };

// The dependent values of the shape type from the changed one, written back to the record,
// for a plank of vertical size h and slope s; with edits, their ranges, states and values.
void ComputeEndingValues(EndingShapeSettings& record, int changed, double h, double s, const EndingEdits* edits);

// The vertical size and slope of the piece as the dialog and the command see them.
void GetEndingPlankSize(const CWoxPlankBody& body, double& h, double& s);

// The record's shapes on one plank (inside the command's environment). False, after the log
// line, when the plank's vertical size is not the one the values were set for.
bool ApplyEndingShapes(const EndingShapeSettings& record, IWoxPlankHandler* plank);

class CWoxOpRafterDlg : public DG::ModalDialog,
                        public CWoxModalDlgHelp,
                        public DG::ButtonItemObserver,
                        public DG::CheckItemObserver,
                        public DG::RealEditObserver {
public:
    static constexpr int32_t kResource = 80;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kRemoveExisting = 3,
        kAddBegin = 4,
        kAddEnd = 5,
        kType0 = 7,
        kType1 = 8,
        kEditA = 11,
        kEditB = 13,
        kEditC = 15,
        kType2 = 16,
        kDrip = 17,
        kTextD = 18,
        kEditD = 19,
        kTextF = 20,
        kEditF = 21,
        kTextE = 22,
        kEditE = 23,
        kDripBegin = 25,
        kDripEnd = 26,
    };

    explicit CWoxOpRafterDlg(IWoxPlankHandler* plank);
    ~CWoxOpRafterDlg() override;

    const EndingShapeSettings& Record() const { return record_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;

    void StoreEndingSettings();
    void EnableDripGrooveItems();

private:
    void Compute(int changed);

    DG::Button ok_, cancel_;
    DG::CheckBox removeExisting_, addBegin_, addEnd_;
    DG::IconPushCheck types_[3];
    DG::LengthEdit editA_, editB_;
    DG::AngleEdit editC_;
    DG::CheckBox drip_;
    DG::LeftText textD_, textF_, textE_;
    DG::LengthEdit editD_, editF_;
    DG::AngleEdit editE_;
    DG::CheckBox dripBegin_, dripEnd_;

    CWoxPlankBody body_;
    EndingShapeSettings record_;
    double h_ = 0.0;
    double s_ = 0.0;
};
