/*
 * Builds a rafter plank along the line where the top planes of two selected pieces meet, with the
 * dialog that asks for its values. The command calls CreateMitreJoint twice on the same list:
 * first as a check without a record, before the dialog opens, then inside the undoable command
 * with the record the dialog filled. The joint code works in a cross-section square to the line,
 * finds there how the plank's width is shared between the slopes and how high its top sits, and
 * turns that back into end points and axes.
 */
#include "ui/machining/HipValleyRafter.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#include "ApiWindows.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/BlocksXml.h"
#include "shell/Material.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolChild.h"
#include "ui/base/ToolCommand.h"
#include "ui/plank/PageRecords.h"


namespace {

constexpr int32_t kMitreTwoSlopesText = 132;
// Pieces of the command: every kind, a projection standing for its master.
constexpr uint32_t kMitreListFlags = 0x2002;

Vector3D MitreUnit(const Vector3D& v)
{
    // A vector too short to have a usable direction gives a default Vector3D instead of a division
    // by almost zero.
    const double len = v.Length();
    return len < 0.00001 ? Vector3D() : v * (1.0 / len);
}

}  // namespace


void CWoxMitre::ReportError(const char* text) { ShowMessageBoxV(MB_OK | MB_ICONERROR, text, nullptr); }

// The face whose normal has the largest z part wins; on a tie the lower number stays, since the
// test is strict. The point is built from the bottom line, so a piece lying on its side or upside
// down still gives a point on the chosen plane.
int GetTopFace(const CWoxPlankBody& body, Vector3D& point)
{
    int top = 0;
    for (int i = 1; i < 4; ++i)
        if (body.faces[i].plane.c > body.faces[top].plane.c)
            top = i;
    const CWoxBottomLine3D& bl = body.bottomLine;
    switch (top) {
    case 0:
        point = bl.p0 + bl.zDir * bl.height;
        break;
    case 1:
        point = bl.p0 - bl.yDir * (bl.width / 2.0);
        break;
    case 2:
        point = bl.p0;
        break;
    default:
        point = bl.p0 + bl.yDir * (bl.width / 2.0);
        break;
    }
    return top;
}

// Steps 1 to 9 only measure; nothing is created before the checkOnly return, so the check can run
// outside the undoable command.
bool CreateMitreJoint(CWoxMitre&, CWoxPlankList& planks, bool checkOnly, const HipValleySettings* record,
                      CWoxOpEnv& env)
{
    // 1.
    if (planks.Count() != 2)
        return false;
    IWoxPlankHandler* p1 = planks.Entries()[0].piece;
    IWoxPlankHandler* p2 = planks.Entries()[1].piece;
    const CWoxPlankBody b1(p1), b2(p2);
    // 2.
    Vector3D at1, at2;
    const int top1 = GetTopFace(b1, at1);
    const int top2 = GetTopFace(b2, at2);
    const PlaneEq s1 = MakePlane(at1, PlaneNormal(b1.faces[top1].plane));
    const PlaneEq s2 = MakePlane(at2, PlaneNormal(b2.faces[top2].plane));
    // 3.
    Sector3D line{};
    Vector3D d;
    if (!Intersect(s1, s2, line, &d))
        return false;
    const Vector3D l0 = line.c1;
    if (d.z < 0.0)
        d = -d;
    // 4.
    if (std::fabs(d.z) >= 0.999)
        return false;
    // 5.
    Vector3D p = MitreUnit(Vector3D(-d.y, d.x, 0.0));
    // p is level and square to d, so u is the upward direction square to both. A nearly vertical d
    // had to be refused first: p is made of its horizontal part, which would shrink to nothing.
    Vector3D u = MitreUnit(d.Cross(p));
    // 6.
    PlanePolygon cs;
    const PlaneEq c = MakePlane(l0, d);
    // Local x runs along -p and local y along u. With l0 as origin both slopes pass through (0,
    // 0), so a direction alone describes each of them.
    cs.SetAxes(c, -p, u, l0);
    // 7.
    double tx[2] = {0.0, 0.0}, ty[2] = {0.0, 0.0};
    const PlaneEq* slopes[2] = {&s1, &s2};
    for (int i = 0; i < 2; ++i) {
        Sector3D trace{};
        Vector3D dir;
        if (!Intersect(*slopes[i], c, trace, &dir))
            return false;
        cs.ToLocal(l0 + dir, tx[i], ty[i]);
        // Both traces are made to point towards positive x, so that their y / x values can be
        // compared.
        if (tx[i] < 0.0) {
            tx[i] = -tx[i];
            ty[i] = -ty[i];
        }
    }
    // 8.
    double m1 = 0.0, m2 = 0.0, unused = 0.0;
    cs.ToLocal((b1.bottomLine.p0 + b1.bottomLine.p1) * 0.5, m1, unused);
    cs.ToLocal((b2.bottomLine.p0 + b2.bottomLine.p1) * 0.5, m2, unused);
    // A is the piece whose middle lies at the smaller x. Its trace therefore runs towards the line
    // and a positive yA means that A rises to it, while a positive yB means that B rises away from
    // it.
    const int sideA = m2 < m1 ? 1 : 0;
    const double xA = tx[sideA], yA = ty[sideA], xB = tx[1 - sideA], yB = ty[1 - sideA];
    // 9.
    if (xA + xB < 0.001)
        return false;
    if (checkOnly || record == nullptr)
        return true;
    // 10.
    const CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(record->matId);
    if (material == nullptr)
        throw std::runtime_error("Bad matid");
    // 11.
    std::unique_ptr<CWoxPlankHandlerPlank> plank;
    if (dynamic_cast<CWoxPlankHandlerPlank*>(p1) != nullptr) {
        std::unique_ptr<CWoxElemBase> copy(p1->DuplicateElem());
        auto* asPlank = dynamic_cast<CWoxPlankHandlerPlank*>(copy.get());
        if (asPlank == nullptr)
            throw vx::CAcadException(int32_t(0x81060001), p1->Guid(), "bad create type");
        // The raw pointer changes owner only after the cast has succeeded; on the throw above,
        // copy still frees the duplicate.
        copy.release();
        plank.reset(asPlank);
        // Only the first piece's element is wanted as a pattern: its machinings and its source
        // guid must not pass to the rafter.
        plank->GetMcList().Clear();
        plank->SourceGuid() = APINULLGuid;
    } else {
        plank = std::make_unique<CWoxPlankHandlerPlank>();
        plank->InitNewElem(env.GetRoot()->Stories().actStory, p1->Elem().header.layer, nullptr);
    }
    // 12.
    plank->SetWidth(record->thickness);
    plank->SetHeight(record->height);
    material->SetProfileParams(*plank);
    // The sizes are read back from the plank, not taken from the record, because the material has
    // just been applied to it.
    double w = plank->GetWidth(), v = plank->GetHeight();
    // 13.
    bool swapped = false;
    // From here w is the size across the line and v the depth, whatever the plank calls them.
    // Sizes 0.1 by 0.2 with greaterToWidth set give w = 0.2, v = 0.1 and swapped; sizes within
    // 0.0001 of each other are left as they are.
    if (record->greaterToWidth != 0 ? v > w + 0.0001 : v < w - 0.0001) {
        std::swap(w, v);
        swapped = true;
    }
    // 14.
    double a = 0.0;
    const bool flatA = std::fabs(yA) < 0.001, flatB = std::fabs(yB) < 0.001;
    if (flatA && flatB)
        return false;
    // A level trace would mean dividing by about zero below, so the line is put at the plank's
    // edge and the whole width lies on the other slope's side.
    if (flatA) {
        a = 0.0;
    } else if (flatB) {
        a = w;
    } else {
        const double kA = std::fabs(xA / yA), kB = std::fabs(xB / yB);
        // a is the part of the width on A's side, chosen so that both top edges meet their slopes
        // at the same height. With w = 0.12, A rising 1:1 and B falling 1:2, kA = 1 and kB = 2
        // give a = 0.04.
        a = w * kA / (kA + kB);
    }
    // 15.
    double r = 0.0;
    // r is how far the flat top lies below the line, taken from the wider part. In the same
    // example that is B's 0.08, giving r = 0.08 * 0.5 = 0.04. Where the slopes rise away from the
    // line r is negative and the top lies above it.
    if (a > w - a && std::fabs(xA) > 0.001)
        r = a * yA / xA;
    else if (std::fabs(xB) > 0.001)
        r = -(w - a) * yB / xB;
    const double r0 = r;
    // With A rising to the line a sawn top keeps its full height at the line, and the saw cuts the
    // slopes down from there.
    if (record->sawnTop != 0 && yA > 0.0)
        r = 0.0;
    // 16.
    const Sector3D axis = SectorOf(l0, l0 + d);
    // d points upwards, so the end faces are exchanged when the first piece runs downwards; e1 to
    // e2 then follows d. Only the first piece limits the length.
    const bool reversed = b1.bottomLine.xDir.z < -0.0001;
    Vector3D e1, e2;
    bool ok1 = false, ok2 = false;
    IntersectSectorPlane(e1, axis, b1.faces[reversed ? 5 : 4].plane, ok1);
    IntersectSectorPlane(e2, axis, b1.faces[reversed ? 4 : 5].plane, ok2);
    if (!ok1 || !ok2) {
        // If the line misses an end plane, it starts at a side face next to the top one and the
        // rafter is just d long.
        bool ok = false;
        IntersectSectorPlane(e1, axis, b1.faces[(top1 + 1) % 4].plane, ok);
        e2 = e1 + d;
    }
    // 17.
    const Vector3D shift = u * -(r + v) + p * (a - w / 2.0);
    e1 = e1 + shift;
    e2 = e2 + shift;
    // 18.
    if (swapped) {
        // The plank's own height now lies across the line, so its axes are turned a quarter about
        // d and the bottom line is moved to the matching side. The space it fills stays the same.
        u = TurnedAbout(u, d, -mc::kPi / 2.0);
        p = TurnedAbout(p, d, -mc::kPi / 2.0);
        const Vector3D turn = u * (-w / 2.0) + p * (-v / 2.0);
        e1 = e1 + turn;
        e2 = e2 + turn;
    }
    // 19.
    plank->SetGeometry(e1, e2, u, env.GetRoot()->Stories(), true);
    // 20.
    if (record->sawnTop != 0) {
        auto saw = std::make_unique<CWoxMcSaw>();
        saw->par[1] = swapped ? 2 : 1;
        // par[4] is the depth of the line below the plank's top, zero when the top was left at the
        // line, and par[5] is the line's offset from the middle of the width. The 1:1 and 1:2
        // example gives angles of 45 and about 26.6 degrees.
        saw->par[4] = yA > 0.0 ? 0.0 : -r0;
        saw->par[5] = w / 2.0 - a;
        saw->par[6] = mc::Deg(std::atan2(yA, xA));
        saw->par[7] = -mc::Deg(std::atan2(yB, xB));
        plank->GetMcList().Add(McOwned(saw.release()), 1);
    }
    // 21.
    // A plank that asks to be deleted at its save was never written: dropped with its
    // wrapper.
    if (plank->SaveElem(true, true) == 3)
        return false;
    env.GetRootContainer().Add(plank.release());
    return true;
}

// --- the dialog

CWoxOpMitreDlg::CWoxOpMitreDlg()
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgmitre"),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      flatTop_(*this, kFlatTop),
      sawnTop_(*this, kSawnTop),
      material_(*this, kMaterial),
      thickness_(*this, kThickness),
      height_(*this, kHeight),
      twoBeams_(*this, kTwoBeams),
      gapTop_(*this, kGapTop),
      gapBottom_(*this, kGapBottom),
      smaller_(*this, kSmallerToWidth),
      greater_(*this, kGreaterToWidth)
{
    // The gap edits and the two radio buttons are not observed; their values are read only when
    // the dialog is accepted.
    ok_.Attach(*this);
    cancel_.Attach(*this);
    flatTop_.Attach(*this);
    sawnTop_.Attach(*this);
    twoBeams_.Attach(*this);
    material_.Attach(*this);
    thickness_.Attach(*this);
    height_.Attach(*this);
}

CWoxOpMitreDlg::~CWoxOpMitreDlg()
{
    ok_.Detach(*this);
    cancel_.Detach(*this);
    flatTop_.Detach(*this);
    sawnTop_.Detach(*this);
    twoBeams_.Detach(*this);
    material_.Detach(*this);
    thickness_.Detach(*this);
    height_.Detach(*this);
}

void CWoxOpMitreDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    try {
        twoBeams_.Disable();
        gapTop_.Disable();
        gapBottom_.Disable();
        record_.Read();
        (record_.sawnTop == 0 ? flatTop_ : sawnTop_).Check();
        (record_.sawnTop == 0 ? sawnTop_ : flatTop_).Uncheck();
        WoxSettings().BlocksXml().FillMaterialPopup(material_, record_.matId);
        thickness_.SetValue(record_.thickness);
        height_.SetValue(record_.height);
        (record_.greaterToWidth != 0 ? greater_ : smaller_).Select();
        twoBeams_.SetState(record_.twoBeams != 0);
        gapTop_.SetValue(record_.gapTop);
        gapBottom_.SetValue(record_.gapBottom);
        // Must follow the popup and the stored sizes: it reads the chosen material and overwrites
        // the sizes which that material fixes.
        SyncMaterialSizes();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    OnDlgOpened(*this);
}

void CWoxOpMitreDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool*)
{
    if (!ev.IsAccepted())
        return;
    ClearFocus();
    StoreMitreSettings();
}

void CWoxOpMitreDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &ok_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancel_)
        PostCloseRequest(Cancel);
}

void CWoxOpMitreDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() == &flatTop_ || ev.GetSource() == &sawnTop_) {
        // The new state comes from which button was clicked, not from its state, so clicking the
        // pressed one again leaves it pressed and one of the two is always on.
        const bool sawn = ev.GetSource() == &sawnTop_;
        sawnTop_.SetState(sawn);
        flatTop_.SetState(!sawn);
    }
    SyncMaterialSizes();
}

void CWoxOpMitreDlg::RealEditChanged(const DG::RealEditChangeEvent&) { SyncMaterialSizes(); }

void CWoxOpMitreDlg::UserControlChanged(const DG::UserControlChangeEvent&) { SyncMaterialSizes(); }

void CWoxOpMitreDlg::SyncMaterialSizes()
{
    const auto& materials = WoxSettings().BlocksXml().ListedMaterials();
    const int32_t chosen = material_.GetValue();
    // The popup counts from 1, the material list from 0; a value outside the list leaves the sizes
    // alone.
    if (chosen >= 1 && size_t(chosen) <= materials.size()) {
        const CWoxMaterial& m = *materials[size_t(chosen - 1)];
        for (auto [edit, size] : {std::pair<DG::LengthEdit*, double>{&thickness_, m.Thickness()},
                                  std::pair<DG::LengthEdit*, double>{&height_, m.Height()}}) {
            // A material size of 0 means free. A thickness of 0.06 with height 0 shows 0.06 locked
            // and leaves the height to the user.
            if (size != 0.0) {
                edit->SetValue(size);
                edit->Disable();
            } else {
                edit->Enable();
            }
        }
    }
    const bool gaps = twoBeams_.IsChecked();
    gapTop_.SetStatus(gaps);
    gapBottom_.SetStatus(gaps);
}

void CWoxOpMitreDlg::StoreMitreSettings()
{
    record_.sawnTop = sawnTop_.IsChecked() ? 1 : 0;
    record_.greaterToWidth = greater_.IsSelected() ? 1 : 0;
    const auto& materials = WoxSettings().BlocksXml().ListedMaterials();
    const int32_t chosen = material_.GetValue();
    if (chosen >= 1 && size_t(chosen) <= materials.size()) {
        // Clearing first and copying one byte less than the field keeps the id terminated; a
        // longer id is cut. Without a valid choice the earlier id stays.
        std::memset(record_.matId, 0, sizeof record_.matId);
        std::strncpy(record_.matId, materials[size_t(chosen - 1)]->Id().c_str(), sizeof record_.matId - 1);
    }
    record_.thickness = thickness_.GetValue();
    record_.height = height_.GetValue();
    record_.twoBeams = twoBeams_.IsChecked() ? 1 : 0;
    record_.gapTop = gapTop_.GetValue();
    record_.gapBottom = gapBottom_.GetValue();
    record_.Write();
}

// --- the command

void RunHipValleyRafter()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    planks.AddSelected(API_ZombieElemID, kMitreListFlags);
    env.PreloadSelection();
    // 2.
    CWoxMitre reporter;
    // Unsuitable slopes are reported here, before the user is asked for any values.
    if (!CreateMitreJoint(reporter, planks, true, nullptr, env)) {
        reporter.ReportError(WoxSettings().GetResStdString(kMitreTwoSlopesText).c_str());
        return;
    }
    // 3.
    HipValleySettings record;
    {
        // The block ends the dialog's life before the model is changed; only the copied record
        // goes on.
        CWoxOpMitreDlg dlg;
        if (!dlg.Invoke())
            return;
        record = dlg.Record();
    }
    RunUndoableCommand([&] {
        env.Begin(true);
        CreateMitreJoint(reporter, planks, false, &record, env);
        CloseCommandEnv(env);
    });
}
