// The boards page's commands that change the shape or the kind of boards: picking the cut
// polygon, cutting by a line or by that polygon, joining overlapping boards and exploding
// stacked panels into planks. Each model change is one undoable command that the host takes
// back whole when it fails.

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiGroups.h"
#include "GSRoot.h"
#include "boards/BoardPanel.h"
#include "elements/ElemDoc.h"
#include "geometry/SectionViewPlane.h"
#include "machining/CutJoin.h"
#include "machining/McList.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/WaitCursor.h"
#include "shell/script/AcadXmlToElem.h"
#include "ui/base/ToolCommand.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemBoardCutPlace.h"
#include "ui/elements/ElemBoardRecord.h"
#include "ui/elements/ElemBoardTool.h"

namespace {

// Entries of the main string list.
constexpr int32_t kBoardCmdSelectTargets = 3;
constexpr int32_t kBoardCmdNothingToCut = 32;
constexpr int32_t kBoardCmdCutCount = 41;
constexpr int32_t kBoardCmdWorkedOn = 72;
constexpr int32_t kBoardCmdPickPolygonFirst = 158;
// Two board axes agree within one degree.
constexpr double kBoardCmdCosOneDegree = 0.9998476951563913;
// The selected boards, a projection board standing for its master board.
constexpr uint32_t kBoardCmdSelectedBoards = kPlankListByKindMask | (4u << 16) | kPlankListToMaster;
// The boards to cut: a projection board stays itself.
constexpr uint32_t kBoardCmdCutTargets = kPlankListByKindMask | (4u << 16) | kPlankListProjection;
const char* const kBoardExplodedPath = "elem/settings/boardexploded";
const char* const kBoardOrientationText = "Boards have different orientation - cannot join machinings";

// Puts the count into the main string list's entry, so the status texts below take their number
// from the same resource string.
std::string BoardCmdText(int32_t entry, int32_t count) { return WoxSettings().FormatResStdString(entry, int(count)); }

// Gives null both for a null piece and for a piece that isn't a board, so callers need only one
// test.
CWoxBoardPanel* AsBoard(IWoxPlankHandler* piece) { return dynamic_cast<CWoxBoardPanel*>(piece); }

// A null piece counts as marked, so one test lets the loops skip missing boards as well as those
// already given up.
bool Marked(IWoxPlankHandler* piece) { return piece == nullptr || piece->DeleteState() != 0; }

// Whether the union of the two outlines, the other carried into the first's plane, is one
// polygon: what joining them would make.
bool OutlinesJoin(CWoxBoardPanel& first, CWoxBoardPanel& other)
{
    PolyShape mapped;
    // Outlines that cannot be carried into the first board's plane count as not joining.
    if (!MapPolygonToPlane(first.Face(), other.Face(), mapped, false, true, nullptr, false))
        return false;
    // The union is tried on a local shape, so the test leaves the first board's face alone.
    PolyShape united(first.Face());
    return united.ApplyBoolOp(mapped, &PolyUnion);
}

bool SameOrientation(IWoxPlankHandler* a, IWoxPlankHandler* b)
{
    const CWoxPlankBody first(a), second(b);
    // The dot product is the cosine of the angle as long as the axes have unit length. Axes 0.5
    // degrees apart give about 0.99996 and pass; 2 degrees give about 0.9994 and fail. Opposite
    // axes give -1, so a board turned by half a turn counts as differently oriented.
    return first.bottomLine.xDir.Dot(second.bottomLine.xDir) >= kBoardCmdCosOneDegree &&
           first.bottomLine.yDir.Dot(second.bottomLine.yDir) >= kBoardCmdCosOneDegree;
}

vx::CAcadElemNotify* BoardCmdNotifier()
{
    // Null when there is no add-on environment, so callers must test the result.
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetNotifier() : nullptr;
}

// Holds back selection notifications while it lives.
class BoardCmdNotifyHold {
public:
    // The notifier is looked up once and kept, so the destructor resumes the same one that was
    // suspended here.
    BoardCmdNotifyHold() : notifier_(BoardCmdNotifier())
    {
        if (notifier_ != nullptr)
            notifier_->SuspendSelection();
    }
    // Runs on every way out of the scope, exceptions included, so a failing command cannot leave
    // selection notifications suspended.
    ~BoardCmdNotifyHold()
    {
        if (notifier_ != nullptr)
            notifier_->ResumeSelection();
    }
    // A copy would resume twice for a single suspend.
    BoardCmdNotifyHold(const BoardCmdNotifyHold&) = delete;
    BoardCmdNotifyHold& operator=(const BoardCmdNotifyHold&) = delete;

private:
    vx::CAcadElemNotify* notifier_;
};

}  // namespace

// --- pick

void CWoxElemBoardTool::PickCutPolygon()
{
    // 1.
    MarqueeArea marquee;
    // Without a usable marquee the polygon picked earlier stays in place, and the status shows 0.
    if (!marquee.ReadCurrent(true) || !marquee.Polygon().HasSize()) {
        // 2.
        SetStatus(BoardCmdText(kBoardCmdWorkedOn, 0));
        return;
    }
    // 3.
    const SectionViewPlane section;
    if (section.valid) {
        Vector3D origin(0, 0, 0);
        const Vector3D n = PlaneNormal(section.plane);
        const double nn = n.Dot(n);
        // Drops the world origin perpendicularly onto the section plane, with n.p + d = 0 for
        // points on it. For n = (0,0,1) and d = -5 the factor is -5, which gives the origin
        // (0,0,5). The guard avoids dividing by the length of a vanishing normal.
        if (nn > 1e-24)
            origin = origin - n * ((n.Dot(origin) + section.plane.d) / nn);
        cutPolygon_.InitWithPoly(section.plane, section.xDir, section.yDir, origin, marquee.Polygon());
    } else {
        // Without a valid section plane the marquee is taken in the world's XY plane at height 0.
        cutPolygon_.InitWithPoly(PlaneEq{0, 0, 1, 0}, Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 0),
                                 marquee.Polygon());
    }
    SetStatus(BoardCmdText(kBoardCmdWorkedOn, 1));
}

// --- cut

void CWoxElemBoardTool::CutBoards()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    // Must come before the record is read back on the next line, since the choices below are taken
    // from that stored record.
    WriteToolRecord();
    const ElemBoardRecord record = ReadElemBoardRecord();
    // 2.
    const Vector3D n = PlaneNormal(cutPolygon_.plane);
    const bool polygon = record.CutWithPolygon();
    // The absolute components of a unit normal add up to at least 1, and those of a zero normal to
    // 0, so 0.5 tells a real plane from an unset one. Only polygon mode needs this.
    if (polygon && std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z) <= 0.5) {
        SetStatus(WoxSettings().GetResStdString(kBoardCmdPickPolygonFirst));
        return;
    }
    // 3.
    WoxCutRequest request;
    request.settings.kind = 2;
    request.settings.cutType = 2;
    // A false answer leaves before the undo step opens, so no command is started. In line mode no
    // polygon is passed on.
    if (!PickCuttingPlace(planks, request, kBoardCmdCutTargets, nullptr, polygon ? &cutPolygon_ : nullptr))
        return;
    // 4.
    request.boardMode = record.KeepSide();
    WaitCursor wait;
    // 5. and 6.
    int32_t count = 0;
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            // The modifier key is read at this moment, after the picking, so it must still be held
            // when the cut starts.
            count = CutAndJoinPlanks(planks, request, !IsModifierKeyDown(0));
            if (count > 0)
                CloseCommandEnv(env);
            else
                env.End();
        } catch (...) {
            // The environment is ended before the exception goes on to RunElemUndoStep, which
            // needs it to have the host take the changes back.
            env.End();
            throw;
        }
    });
    // Not reached after a failure, because RunElemUndoStep raises the exception again.
    if (count > 0)
        SetStatus(BoardCmdText(kBoardCmdCutCount, count));
    else
        MessageBoxF(MB_OK, "%s", WoxSettings().GetResStdString(kBoardCmdNothingToCut).c_str());
}

// --- join

void CWoxElemBoardTool::JoinBoards()
{
    // 1.
    WaitCursor wait;
    CWoxOpEnv env;
    CWoxPlankList planks;
    WriteToolRecord();
    // 2.
    planks.AddSelected(API_ObjectID, kBoardCmdSelectedBoards);
    std::vector<CWoxBoardPanel*> boards;
    for (const CWoxPlankList::Entry& e : planks.Entries())
        if (CWoxBoardPanel* b = AsBoard(e.piece))
            boards.push_back(b);
    // 3.
    if (boards.empty()) {
        SetStatus(WoxSettings().GetResStdString(kBoardCmdSelectTargets));
        return;
    }
    // 4.
    int32_t count = 0;
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            // A pair whose orientations differ is joined only when the second board carries no
            // machinings: joining would lose them.
            std::set<std::pair<size_t, size_t>> refused;
            // Passes repeat until one joins nothing, because a grown board may now reach one it
            // missed. With A, C, B listed and B lying between the others, the first pass joins B
            // to A, and the second joins C to the larger A. Each join marks a board, so the passes
            // come to an end.
            for (bool joined = true; joined;) {
                joined = false;
                for (size_t i = 0; i < boards.size(); ++i) {
                    if (Marked(boards[i]))
                        continue;
                    for (size_t j = i + 1; j < boards.size(); ++j) {
                        if (Marked(boards[j]) || Marked(boards[i]))
                            continue;
                        // Only the second board's machinings matter, since that is the board given
                        // up.
                        if (!SameOrientation(boards[i], boards[j]) && !boards[j]->GetMcList().Empty()) {
                            // The set keeps a refused pair from being tested and logged again in
                            // later passes.
                            if (refused.insert({i, j}).second && OutlinesJoin(*boards[i], *boards[j]))
                                LogPrintf("%s\n", kBoardOrientationText);
                            continue;
                        }
                        if (boards[i]->JoinMachinings(*boards[j])) {
                            // The board is marked, not taken out of the vector, so the indexes
                            // used by the loops and the refused pairs stay valid.
                            boards[j]->MarkForDelete(false);
                            ++count;
                            joined = true;
                        }
                    }
                }
            }
            CloseCommandEnv(env);
        } catch (...) {
            env.End();
            throw;
        }
    });
    // Counts the boards absorbed, not those left: three joined into one show 2.
    SetStatus(BoardCmdText(kBoardCmdWorkedOn, count));
}

// --- explode

void CWoxElemBoardTool::ExplodeBoards()
{
    // 1.
    CWoxOpEnv env;
    WriteToolRecord();
    std::set<API_Guid> handled;
    vx::CElemListHolderNoDup selection;
    selection.CollectSelection(API_ZombieElemID, false, false, false, true);
    // 2.
    if (selection.GetCount() == 0) {
        SetStatus(WoxSettings().GetResStdString(kBoardCmdSelectTargets));
        return;
    }
    // 3.
    BoardCmdNotifyHold hold;
    bool groupsSuspended = false;
    // Groups are switched only when the query succeeds and reports them as not suspended; a
    // suspension already on is left alone.
    if (ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &groupsSuspended, nullptr, nullptr) == NoError &&
        !groupsSuspended) {
        int32_t one = 1;
        ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &one);
    }
    // 4.
    int32_t count = 0;
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            const XmlNode tree = GetElemDoc().Tree();
            for (size_t k = 0; k < selection.GetCount(); ++k) {
                API_Element elem{};
                if (selection.GetElem(k, elem) != NoError)
                    continue;
                CWoxBoardPanel* board = AsBoard(WoxSettings().FindPlankHandler(elem.header.guid, true));
                if (board == nullptr)
                    continue;
                CWoxBoardPanel* master = board->GetMasterBoard();
                // One orphan fails the whole command, so boards converted earlier in this loop are
                // taken back too.
                if (master == nullptr)
                    throw std::runtime_error("Cannot convert orphan projection panel into planks");
                // Selected projections of one panel all lead to the same master, so a master and
                // two of its projections are converted once.
                if (!handled.insert(master->Guid()).second)
                    continue;
                std::vector<IWoxPlankHandler*> planks;
                // Counts converted panels, not the planks made from them.
                if (CWoxBoardPanel::PanelToPlanks(*master, false, planks))
                    ++count;
                std::set<API_Guid> related;
                CollectRelatedElemsByGuid(master->Guid(), related);
                // The master is added explicitly; the set absorbs it if the collecting call
                // already found it.
                related.insert(master->Guid());
                for (const API_Guid& guid : related) {
                    CWoxBoardPanel* b = AsBoard(WoxSettings().FindPlankHandler(guid, true));
                    // The lookup is done afresh after the conversion, and boards that are gone or
                    // marked for deletion get no settings.
                    if (b != nullptr && !Marked(b))
                        vx::ApplyXmlPathToElem(tree, kBoardExplodedPath, &b->Elem(), &b->GetParams(), false);
                }
            }
            CloseCommandEnv(env);
        } catch (...) {
            env.End();
            throw;
        }
    });
    // Shown once the command has closed: a failure, taken back whole, shows no count.
    SetStatus(BoardCmdText(kBoardCmdWorkedOn, count));
}
