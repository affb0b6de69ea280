#pragma once
// The multiply command: the selected library-part objects copied several times along a
// line the user draws, at a fixed spacing from its start (increment) or spread evenly over
// it (distribute, distribute -1) by a maximum spacing or a number of copies. The floor
// plan shows the copies' outlines while the line's end is dragged; the copies are made in
// one undo step and selected.

#include <cstdint>

#include "DG.h"
#include "DGItems.h"
#include "geometry/Vector3D.h"
#include "ui/base/HotKeyObserver.h"

// The command's settings: kept in memory from the add-on's loading to its unloading.
struct WoxMultiplySettings {
    enum Mode : int32_t { kIncrement = 0, kDistribute = 1, kDistributeLessOne = 2 };
    int32_t mode = kIncrement;
    int32_t byCount = 0;  // 0 the spacing counts, 1 the number of copies
    double spacing = 1.0;  // metres; the maximum spacing when distributing
    int32_t count = 10;
};

// The settings the command starts from.
WoxMultiplySettings& MultiplySettings();

// The distance between neighbouring copies along the line and their number (0 and 0 when
// no copy is made), from the settings given or the command's own.
double ComputeMultiplyStep(const WoxMultiplySettings& settings, const Vector3D& p1, const Vector3D& p2,
                           int32_t& copies);
double ComputeMultiplyStep(const Vector3D& p1, const Vector3D& p2, int32_t& copies);

// The whole command (the main palette's selection page calls it). A copy the host refuses
// throws vx::CAcadException "Create failed" after the undo step has ended; the copies made
// before it stay, with their follow-ups.
void MultiplyElems();

// The dialog of the settings ("Woxbuilder multiply").
class CWoxMultiplyDlg : public DG::ModalDialog,
                        public CWoxModalDlgHelp,
                        public DG::ButtonItemObserver,
                        public DG::RadioItemObserver {
public:
    static constexpr int32_t kResource = 14;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kDrag = 4,
        kBySpacing = 6,
        kByCount = 7,
        kSpacing = 8,
        kCount = 9,
        kIncrement = 10,
        kDistribute = 11,
        kDistributeLessOne = 12,
        kPlaneText = 14,
    };

    explicit CWoxMultiplyDlg(const WoxMultiplySettings& settings);
    ~CWoxMultiplyDlg() override;

    // True after OK; the values are then in Values().
    bool Run();
    const WoxMultiplySettings& Values() const { return values_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;

private:
    void ReadItems();
    void UpdateState();

    WoxMultiplySettings values_;
    GS::UniString spacingText_;
    DG::Button ok_;
    DG::Button cancel_;
    DG::RadioButton drag_;
    DG::RadioButton bySpacing_;
    DG::RadioButton byCount_;
    DG::LengthEdit spacing_;
    DG::PosIntEdit count_;
    DG::RadioButton increment_;
    DG::RadioButton distribute_;
    DG::RadioButton distributeLessOne_;
    DG::StaticText planeText_;
};
