#pragma once
// "Hip and valley rafter": a new plank along the line where the top surfaces of two sloped
// elements meet. The command checks that the two slopes give a usable line, asks for the
// rafter's material, size and top shape, and builds the rafter in one undoable command: its
// top meets both slopes, and the sawn top shape adds a saw machining that cuts the top to
// them.

#include <cstddef>
#include <cstdint>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "pieces/body/PlankBody.h"
#include "ui/base/HotKeyObserver.h"
#include "ui/machining/McCommandRecords.h"
#include "ui/machining/McCommands.h"

class CWoxOpEnv;
class CWoxPlankList;


// What the command tells the user when the slopes give no rafter.
class CWoxMitre {
public:
    virtual ~CWoxMitre() = default;
    // A message box with the error icon.
    virtual void ReportError(const char* text);
};

// The side face (0 to 3) of the body that looks most upwards, and a point on it.
int GetTopFace(const CWoxPlankBody& body, Vector3D& point);

// The rafter of the two listed pieces. checkOnly (or no record): only whether the slopes give
// one. Otherwise the plank is made in the environment; false, without a message, when the
// geometry fails.
bool CreateMitreJoint(CWoxMitre& reporter, CWoxPlankList& planks, bool checkOnly, const HipValleySettings* record,
                      CWoxOpEnv& env);

class CWoxOpMitreDlg : public DG::ModalDialog,
                       public CWoxModalDlgHelp,
                       public DG::ButtonItemObserver,
                       public DG::CheckItemObserver,
                       public DG::RealEditObserver,
                       public DG::UserControlObserver {
public:
    static constexpr int32_t kResource = 81;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kFlatTop = 4,
        kSawnTop = 5,
        kMaterial = 8,
        kThickness = 10,
        kHeight = 12,
        kTwoBeams = 13,
        kGapTop = 15,
        kGapBottom = 17,
        kSmallerToWidth = 18,
        kGreaterToWidth = 19,
    };

    CWoxOpMitreDlg();
    ~CWoxOpMitreDlg() override;

    const HipValleySettings& Record() const { return record_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    void SyncMaterialSizes();
    void StoreMitreSettings();

private:
    DG::Button ok_, cancel_;
    DG::IconPushCheck flatTop_, sawnTop_;
    UC::UC257 material_;
    DG::LengthEdit thickness_, height_;
    DG::CheckBox twoBeams_;
    DG::LengthEdit gapTop_, gapBottom_;
    DG::RadioButton smaller_, greater_;

    HipValleySettings record_;
};
