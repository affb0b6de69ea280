#include "ui/machining/EndingShapes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "machining/CutPlankEnd.h"
#include "machining/McGroove.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/WoxSettings.h"
#include "ui/base/ToolChild.h"
#include "ui/base/ToolCommand.h"
#include "ui/plank/PageRecords.h"


namespace {

constexpr int32_t kEndingSelectTargetsText = 3;
// |cos s| of slopes of 89 and 1 degrees.
constexpr double kEndingCos89 = 0.01745240643728351;
constexpr double kEndingCos1 = 0.9998476951563913;
// Shown in place of a stored 0.
constexpr double kEndingShownD = 0.1;
constexpr double kEndingShownF = 0.015;
constexpr double kEndingShownE = mc::kPi / 4.0;
// Cut flags: keep the nominal end; clear the end's machinings first.
constexpr int32_t kEndingKeepEnd = 0x200;
constexpr int32_t kEndingClearEnd = 0x100;
// Pieces of the command: planks, logs and boards, editable, a projection standing for its
// master.
constexpr uint32_t kEndingListFlags = 0x2005;

}  // namespace


void GetEndingPlankSize(const CWoxPlankBody& body, double& h, double& s)
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    h = std::fabs(bl.yDir.z) > std::fabs(bl.zDir.z) + 0.0001 ? bl.width : bl.height;
    const Vector3D& l = bl.xDir;
    s = std::atan2(l.z, std::sqrt(l.x * l.x + l.y * l.y));
}

void ComputeEndingValues(EndingShapeSettings& r, int changed, double h, double s, const EndingEdits* edits)
{
    const bool byB = changed == kEndingChangedB;
    const double cosS = std::fabs(std::cos(s));
    double maxA = h;
    bool enableC = true;
    if (r.type == 0) {
        r.a = std::min(r.a, h);
        const double tanC = std::fabs(std::tan(r.c));
        if (!byB)
            r.b = tanC <= 0.001 ? 99.0 : (h - r.a) / tanC;
        else
            r.c = r.b < 0.0001 ? mc::kPi / 2.0 : std::atan((h - r.a) / r.b);
    } else if (r.type == 1) {
        if (cosS < kEndingCos89 || cosS > kEndingCos1) {
            if (edits != nullptr) {
                edits->a->Disable();
                edits->b->Disable();
                edits->c->Disable();
            }
            return;
        }
        const double hv = h / cosS;
        const double tanS = std::fabs(std::tan(s));
        r.a = std::min(r.a, hv);
        if (!byB)
            r.b = (hv - r.a) / tanS;
        else
            r.a = hv - tanS * r.b;
        maxA = hv;
        enableC = false;
    } else {
        if (cosS < kEndingCos89) {
            if (edits != nullptr) {
                edits->a->Disable();
                edits->b->Disable();
                edits->c->Disable();
            }
            return;
        }
        const double hv = h / cosS;
        r.a = std::min(r.a, hv);
        const double rest = h - cosS * r.a;
        const double tanC = std::fabs(std::tan(r.c));
        if (!byB)
            r.b = tanC <= 0.001 ? 99.0 : rest / tanC;
        else
            r.c = r.b < 0.0001 ? mc::kPi / 2.0 : std::atan(rest / r.b);
        maxA = hv;
    }
    if (edits == nullptr)
        return;
    edits->a->SetMax(maxA);
    edits->c->SetStatus(enableC);
    edits->c->SetMin(0.0);
    edits->c->SetMax(mc::kPi / 2.0);
    edits->a->Enable();
    edits->b->Enable();
    if (std::fabs(edits->a->GetValue() - r.a) > 0.0001)
        edits->a->SetValue(r.a);
    if (std::fabs(edits->b->GetValue() - r.b) > 0.0001)
        edits->b->SetValue(r.b);
    if (std::fabs(mc::Deg(edits->c->GetValue() - r.c)) > 0.01)
        edits->c->SetValue(r.c);
}

// --- one plank

namespace {

struct EndingDownFace {
    int cornerA, cornerB;
    bool axisIsWidth;
    double sign;
};
// Per down face: the corner of the first cut, of the plumb cut, the rotation axis, its sign.
constexpr EndingDownFace kEndingDownFaces[4] = {
    {0, 1, true, -1.0}, {0, 2, false, -1.0}, {2, 0, true, 1.0}, {2, 0, false, 1.0}};

// The side face whose plane normal has the smallest z, the first on equal values.
int EndingDownFaceOf(const CWoxPlankBody& body)
{
    int down = 0;
    for (int i = 1; i < 4; ++i)
        if (body.faces[i].plane.c < body.faces[down].plane.c)
            down = i;
    return down;
}

// The plank's vertical size as seen from its down face.
double EndingDownFaceSize(const CWoxPlankBody& body, int down)
{
    return down == 0 || down == 2 ? body.bottomLine.height : body.bottomLine.width;
}

// A drip groove on the down face at Q, kept when clipping to the body leaves something.
void AddDripGroove(const EndingShapeSettings& r, const CWoxPlankBody& body, int down, const Vector3D& q,
                   bool atBegin, CWoxMcList& list)
{
    const PlanePolygon& face = body.faces[down];
    double x = 0.0, y = 0.0;
    face.InPlaneToLocal(q, x, y);
    auto groove = std::make_unique<CWoxMcGroove>();
    double* p = groove->par;
    p[1] = x;
    p[3] = x;
    p[2] = atBegin ? face.height : 0.0;
    p[4] = atBegin ? 0.0 : face.height;
    p[5] = r.f / std::cos(r.e);
    p[6] = p[5] / std::tan(r.e);
    p[7] = mc::Deg(r.e);
    p[8] = down + 1;
    p[10] = 2;
    McClipData clip;
    clip.list = &list;
    const bool kept = groove->ClipToPlank(body, clip);
    clip.Clear();
    if (kept)
        list.Add(McOwned(groove.release()), 1);
}

}  // namespace

bool ApplyEndingShapes(const EndingShapeSettings& r, IWoxPlankHandler* plank)
{
    // 1.
    CWoxPlankBody body(plank);
    const CWoxBottomLine3D& bl = body.bottomLine;
    const int down = EndingDownFaceOf(body);
    const EndingDownFace& df = kEndingDownFaces[down];
    const double t = EndingDownFaceSize(body, down);
    const Vector3D axis = df.axisIsWidth ? bl.yDir : bl.zDir;
    // 2.
    if (std::fabs(r.plankSize - t) > 0.0001) {
        WoxSettings().LogElemMessage(&plank->Guid(), "Plank height different than used to set values - skipped");
        return false;
    }
    double h = 0.0, s = 0.0;
    GetEndingPlankSize(body, h, s);
    const Vector3D& l = bl.xDir;
    // 3.
    bool atBegin = r.addBegin != 0, atEnd = r.addEnd != 0;
    double angle = r.c;
    if (r.type == 1) {
        angle = std::fabs(s);
        if (std::fabs(s) < mc::kPi / 1800.0)
            return true;
        if (s < 0.0)
            atBegin = false;
        else
            atEnd = false;
    }
    // 4.
    int32_t begFlags = kEndingKeepEnd | (r.removeExisting != 0 ? kEndingClearEnd : 0);
    int32_t endFlags = begFlags;
    // 5.
    const Vector3D n = PlaneNormal(body.faces[down].plane);
    CWoxMcList& list = plank->GetMcList();
    // An angle E of 89 degrees reaches here within rounding of cos 89 degrees, on either side.
    const bool dripAllowed = r.dripGroove != 0 && std::cos(r.e) > kEndingCos89 + 1e-9;
    // 6.
    Vector3D p;
    bl.CornerPoint(bl.p0, df.cornerA, p);
    if (r.type == 1) {
        p = p + l * (std::fabs(std::cos(s)) * r.b);
    } else {
        if (r.type == 2 && s < 0.0)
            p = p + l * (std::sin(-s) * r.a);
        p = p + l * r.b;
    }
    if (atBegin) {
        CutPlankEndByPlane(plank, 0, true, 0.0, MakePlane(p, TurnedAbout(n, axis, df.sign * angle)), 1, begFlags,
                           false, nullptr);
        begFlags &= ~kEndingClearEnd;
    }
    // 7.
    if (dripAllowed && r.dripBegin != 0)
        AddDripGroove(r, body, down, p + l * r.d, true, list);
    // 8.
    bl.CornerPoint(bl.p1, df.cornerA, p);
    if (r.type == 1) {
        p = p - l * (std::fabs(std::cos(s)) * r.b);
    } else {
        if (r.type == 2 && s > 0.0)
            p = p - l * (std::sin(s) * r.a);
        p = p - l * r.b;
    }
    if (atEnd) {
        CutPlankEndByPlane(plank, 0, false, 0.0, MakePlane(p, TurnedAbout(n, axis, -df.sign * angle)), 1, endFlags,
                           false, nullptr);
        endFlags &= ~kEndingClearEnd;
    }
    // 9.
    if (dripAllowed && r.dripEnd != 0)
        AddDripGroove(r, body, down, p - l * r.d, false, list);
    // 10. The plumb cut follows the record's own begin and end settings.
    if (r.type == 1 || r.type == 2) {
        Vector3D m(l.x, l.y, 0.0);
        const double len = m.Length();
        m = len < 0.00001 ? Vector3D() : m * (1.0 / len);
        if (r.addBegin != 0) {
            bl.CornerPoint(bl.p0, df.cornerB, p);
            if (s > 0.0)
                p = p + l * (std::fabs(std::sin(s)) * r.a);
            CutPlankEndByPlane(plank, 0, true, 0.0, MakePlane(p, m), 1, begFlags, false, nullptr);
            begFlags &= ~kEndingClearEnd;
        }
        if (r.addEnd != 0) {
            bl.CornerPoint(bl.p1, df.cornerB, p);
            if (s < 0.0)
                p = p - l * (std::fabs(std::sin(s)) * r.a);
            CutPlankEndByPlane(plank, 0, false, 0.0, MakePlane(p, m), 1, endFlags, false, nullptr);
            endFlags &= ~kEndingClearEnd;
        }
    }
    return true;
}

// --- the dialog

CWoxOpRafterDlg::CWoxOpRafterDlg(IWoxPlankHandler* plank)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgrafter"),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      removeExisting_(*this, kRemoveExisting),
      addBegin_(*this, kAddBegin),
      addEnd_(*this, kAddEnd),
      types_{DG::IconPushCheck(*this, kType0), DG::IconPushCheck(*this, kType1), DG::IconPushCheck(*this, kType2)},
      editA_(*this, kEditA),
      editB_(*this, kEditB),
      editC_(*this, kEditC),
      drip_(*this, kDrip),
      textD_(*this, kTextD),
      textF_(*this, kTextF),
      textE_(*this, kTextE),
      editD_(*this, kEditD),
      editF_(*this, kEditF),
      editE_(*this, kEditE),
      dripBegin_(*this, kDripBegin),
      dripEnd_(*this, kDripEnd),
      body_(plank)
{
    ok_.Attach(*this);
    cancel_.Attach(*this);
    for (DG::IconPushCheck& t : types_)
        t.Attach(*this);
    drip_.Attach(*this);
    for (DG::RealEdit* edit : {static_cast<DG::RealEdit*>(&editA_), static_cast<DG::RealEdit*>(&editB_),
                               static_cast<DG::RealEdit*>(&editC_)})
        edit->Attach(*this);
    record_.Read();
    GetEndingPlankSize(body_, h_, s_);
}

CWoxOpRafterDlg::~CWoxOpRafterDlg()
{
    ok_.Detach(*this);
    cancel_.Detach(*this);
    for (DG::IconPushCheck& t : types_)
        t.Detach(*this);
    drip_.Detach(*this);
    for (DG::RealEdit* edit : {static_cast<DG::RealEdit*>(&editA_), static_cast<DG::RealEdit*>(&editB_),
                               static_cast<DG::RealEdit*>(&editC_)})
        edit->Detach(*this);
}

void CWoxOpRafterDlg::Compute(int changed)
{
    EndingEdits edits;
    edits.a = &editA_;
    edits.b = &editB_;
    edits.c = &editC_;
    ComputeEndingValues(record_, changed, h_, s_, &edits);
}

void CWoxOpRafterDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    Compute(kEndingChangedA);
    removeExisting_.SetState(record_.removeExisting != 0);
    addBegin_.SetState(record_.addBegin != 0);
    addEnd_.SetState(record_.addEnd != 0);
    for (int i = 0; i < 3; ++i)
        types_[i].SetState(record_.type == i);
    editA_.SetValue(record_.a);
    editB_.SetValue(record_.b);
    editC_.SetValue(record_.c);
    editD_.SetValue(record_.d == 0.0 ? kEndingShownD : record_.d);
    editF_.SetValue(record_.f == 0.0 ? kEndingShownF : record_.f);
    editE_.SetValue(record_.e == 0.0 ? kEndingShownE : record_.e);
    drip_.SetState(record_.dripGroove != 0);
    dripBegin_.SetState(record_.dripBegin != 0);
    dripEnd_.SetState(record_.dripEnd != 0);
    EnableDripGrooveItems();
    OnDlgOpened(*this);
}

void CWoxOpRafterDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool*)
{
    if (!ev.IsAccepted())
        return;
    ClearFocus();
    StoreEndingSettings();
}

void CWoxOpRafterDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &ok_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancel_)
        PostCloseRequest(Cancel);
}

void CWoxOpRafterDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() == &drip_) {
        EnableDripGrooveItems();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (ev.GetSource() != &types_[i])
            continue;
        for (int k = 0; k < 3; ++k)
            types_[k].SetState(k == i);
        StoreEndingSettings();
        Compute(kEndingChangedA);
        return;
    }
}

void CWoxOpRafterDlg::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    int changed = -1;
    if (ev.GetSource() == &editA_)
        changed = kEndingChangedA;
    else if (ev.GetSource() == &editB_)
        changed = kEndingChangedB;
    else if (ev.GetSource() == &editC_)
        changed = kEndingChangedC;
    if (changed < 0)
        return;
    StoreEndingSettings();
    Compute(changed);
}

void CWoxOpRafterDlg::StoreEndingSettings()
{
    record_.removeExisting = removeExisting_.IsChecked() ? 1 : 0;
    record_.addBegin = addBegin_.IsChecked() ? 1 : 0;
    record_.addEnd = addEnd_.IsChecked() ? 1 : 0;
    record_.dripGroove = drip_.IsChecked() ? 1 : 0;
    record_.dripBegin = dripBegin_.IsChecked() ? 1 : 0;
    record_.dripEnd = dripEnd_.IsChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (types_[i].IsChecked())
            record_.type = i;
    record_.a = editA_.GetValue();
    record_.b = editB_.GetValue();
    record_.c = editC_.GetValue();
    record_.d = editD_.GetValue();
    record_.e = editE_.GetValue();
    record_.f = editF_.GetValue();
    // The command skips planks of another vertical size than the one the values were set
    // for; the values are set for the plank the dialog shows, its size taken as the command
    // takes it (from the down face: a section turned by about 45 degrees may give the other
    // size than the dialog's own rule).
    record_.plankSize = EndingDownFaceSize(body_, EndingDownFaceOf(body_));
    record_.Write();
}

void CWoxOpRafterDlg::EnableDripGrooveItems()
{
    const bool on = drip_.IsChecked();
    for (DG::Item* item : std::initializer_list<DG::Item*>{&textD_, &editD_, &textF_, &editF_, &textE_, &editE_,
                                                           &dripBegin_, &dripEnd_})
        item->SetStatus(on);
}

// --- the command

void RunEndingShapes()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    planks.AddSelected(API_ObjectID, kEndingListFlags);
    // 2.
    if (planks.Count() == 0) {
        WoxSettings().ResMessageBox(kEndingSelectTargetsText);
        return;
    }
    // 3.
    EndingShapeSettings record;
    {
        CWoxOpRafterDlg dlg(planks.Entries().front().piece);
        if (!dlg.Invoke())
            return;
        record = dlg.Record();
    }
    RunUndoableCommand([&] {
        env.Begin(true);
        for (const CWoxPlankList::Entry& entry : planks.Entries())
            ApplyEndingShapes(record, entry.piece);
        CloseCommandEnv(env);
    });
}
