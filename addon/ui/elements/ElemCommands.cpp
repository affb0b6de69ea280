// The commands behind the buttons of the element add and edit page: creating elements from
// sources or along a line, updating and replanking, applying one setting to the selected
// elements, turning elements round, taking their outlines to fills and back.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ApiInput.h"
#include "GSRoot.h"
#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "elements/Elem.h"
#include "elements/ElemFlatFills.h"
#include "elements/ElemFromLines.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentList.h"
#include "elements/ElemParentOps.h"
#include "drawings/ProjContext.h"
#include "drawings/ProjHandler.h"
#include "elements/ElemAttach.h"
#include "pieces/ElemRefs.h"
#include "geometry/Line2D.h"
#include "pieces/OpEnv.h"
#include "scripting/Renumber.h"
#include "scripting/RenumberDlg.h"
#include "scripting/RenumberSettings.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostUtils.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/base/ToolPaletteBase.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemSources.h"

namespace {

// Entries of the main string list.
constexpr int32_t kLineInputText = 22;
constexpr int32_t kSelectSourcesText = 63;
constexpr int32_t kSelectElemText = 64;
constexpr int32_t kCmdWorkedOnText = 72;
constexpr int32_t kUpdatedCountsText = 121;
constexpr int32_t kMatchedToGridText = 142;
constexpr int32_t kElemIdChoicesText = 85;
const char* const kFillMovesElemText = "Moving fill moves the element also";
const char* const kSettingFailedFormat = "Setting failed for %d elements";
// A roof raise of up to this size, up or down, counts as none, and the roofs are not lifted.
constexpr double kRoofRaiseEps = 1e-5;
// The host's walls stand upright.
constexpr double kUprightTilt = 1.5707963267948966;

// "Worked on %d element(s)."
std::string WorkedOnText(int32_t count) { return WoxSettings().FormatResStdString(kCmdWorkedOnText, int(count)); }

// " MATCHED TO GRID." when the command laid spacings along the grid.
std::string MatchedToGridSuffix(CWoxOpEnv& env)
{
    if (!env.GetElemOpEnvData().matchedToGrid)
        return "";
    return " " + WoxSettings().GetResStdString(kMatchedToGridText);
}

// A selected board object: its element layer opened, the board found among the layer's
// boards.
struct BoardOwner {
    std::unique_ptr<CWoxElemParent> parent;
    // Points into the layers that parent owns, so it is valid only while parent lives. Moving a
    // BoardOwner keeps it valid, because the object behind the unique_ptr stays where it is.
    CWoxBoardPanel* board = nullptr;
};

}  // namespace

void RunElemUndoStep(const std::function<void()>& body)
{
    RunUndoStepTakenBackOnFailure(body);
}

namespace {

// Opens every GUID with all its linked layers (or the selected layer alone) into the list.
void OpenParents(CWoxElemParentList& list, const std::vector<API_Guid>& guids, bool withLinked)
{
    for (const API_Guid& guid : guids)
        list.AddParent(guid, withLinked, 0, false);
}

// Every selected layer (one of the GUIDs) is a boarding layer, and there is one.
bool AllSelectedBoarding(CWoxElemParentList& list, const std::vector<API_Guid>& guids)
{
    const std::set<API_Guid> selected(guids.begin(), guids.end());
    size_t layers = 0;
    for (auto& parent : list.Parents())
        for (auto& layer : parent->Layers()) {
            // Linked layers come along in the list but do not count. With one boarding layer
            // selected in an element of five layers, layers ends at 1 and the answer is true.
            if (selected.count(layer->Guid()) == 0)
                continue;
            ++layers;
            if (layer->GetBoardingKind() == 0)
                return false;
        }
    // With no selected layer among those opened the answer is false, not true for want of a
    // counterexample.
    return layers > 0;
}

// The source list's walk for the roof raise: true when a source that is not a roof (or that
// cannot be read) comes, so that the element stands under the roofs.
bool HasSourceBesideRoofs(const std::vector<API_Guid>& sources)
{
    for (const API_Guid& guid : sources) {
        API_Element elem{};
        elem.header.guid = guid;
        if (ACAPI_Element_Get(&elem) != NoError || elem.header.typeID != API_RoofID)
            return true;
    }
    // Roofs alone, or no sources, give false, and CreateFromSources then leaves them unraised.
    return false;
}

// A type id that names no type gives no layers: the command must not go on and say it
// worked.
void CheckTypeGaveLayers(CWoxElemParent& parent, const CWoxElemSettings& record, const char* command)
{
    if (!parent.Layers().empty())
        return;
    // The id is a field of fixed size that may be filled to its last byte. The extra zero byte
    // ends the text for the message in any case.
    char id[sizeof record.typeId + 1] = {};
    std::memcpy(id, record.typeId, sizeof record.typeId);
    throw vx::CAcadException(APIERR_GENERAL, APINULLGuid,
                             std::string(command) + ": the element type \"" + id + "\" is not defined");
}

}  // namespace

// --- creation

void CWoxElemAddEditTool::CreateFromSources()
{
    // 1.
    if (EditSelectedElems(true, nullptr))
        return;
    // 2.
    CWoxOpEnv env;
    // The marquee's polygon limits the work in two ways: through the environment here, and through
    // the limit pointer handed to the offset lists below, where null stands for no limit.
    if (marquee_.Polygon().HasSize())
        env.GetElemOpEnvData().limitPlan = marquee_.Polygon();
    // 3.
    std::vector<API_Guid> sources;
    if (!CollectSourceElements(sources, API_ZombieElemID, kSelectSourcesText, false, 0))
        return;
    const PolyShape* limit = marquee_.Polygon().HasSize() ? &marquee_.Polygon() : nullptr;
    // 4.
    RunElemUndoStep([&] {
        env.Begin(true);
        // Declared outside the try block because the new element is selected in the host after the
        // environment has closed.
        CWoxElemParent parent;
        try {
            // 4.1 and 4.2.
            CWoxElemSettings record;
            // The record is read and completed here, before CreateFromType takes it. A change to
            // it further down would come too late for the layers made from the type.
            SaveSettings(&record);
            if (UpdateAnchorTexts(nullptr) != 0)
                record.wallAnchor = record.roofAnchor;
            // 4.3.
            if (std::fabs(record.roofRaise) > kRoofRaiseEps && HasSourceBesideRoofs(sources))
                env.GetElemOpEnvData().LiftRoofsX(record.roofRaise, &sources);
            // 4.4 and 4.5.
            parent.CreateFromType(record.typeId, record);
            // Has to come before the settings and sources: with no layers the steps below would
            // run over nothing, and the status line would still report one element.
            CheckTypeGaveLayers(parent, record, "CWoxElemAddEditTool::CreateFromSources");
            if (record.manualPlankIds != 0)
                parent.SetManualPlankIds(true);
            if (record.continuous != 0)
                parent.SetContinuous(true, false);
            // 4.6 and 4.7.
            parent.SetFromSources(sources);
            // The offsets are applied after the sources are set and before SaveAll, so that one
            // save stores the element with them.
            edgeOffsetList_.ApplySelected(parent, edgeOffsets_, limit);
            openingOffsetList_.ApplySelected(parent, openingOffsets_, limit);
            // 4.8.
            parent.SaveAll();
            CloseCommandEnv(env);
        } catch (...) {
            // Closes the environment and passes the exception on, so that the undo step takes back
            // whatever was already made.
            env.End();
            throw;
        }
        // Stands behind the try block: a failure in selecting does not call End on an environment
        // that is already closed, yet it still makes the undo step fail.
        parent.SelectInHost(3);
        // 4.9.
        SetStatus(WorkedOnText(1));
    });
}

void CWoxElemAddEditTool::PlaceWithLine()
{
    // 1.
    if (InputInProgress())
        return;
    // 2.
    CWoxOpEnv env;
    CWoxElemSettings record;
    SaveSettings(&record);
    CWoxElemFromLinesCollect walls(record);
    // Lives to the end of the function, past the two inputs and through the undo step, so that the
    // check at the top turns away a second start during all of it.
    CWoxInputInProgressScope busy;
    // 3.
    walls.Collect();
    // 4.
    const std::string prompt = WoxSettings().GetResStdString(kLineInputText);
    API_GetPointType point{};
    std::snprintf(point.prompt, sizeof point.prompt, "%s", prompt.c_str());
    // Any result but NoError, a cancelled input included, leaves before the model is touched.
    if (ACAPI_Interface(APIIo_GetPointID, &point, nullptr, nullptr) != NoError)
        return;
    // The page is read again after each input, so the element is made with the settings that the
    // page holds by then and not with those from the start.
    SaveSettings(&record);
    API_GetLineType line{};
    std::snprintf(line.prompt, sizeof line.prompt, "%s", prompt.c_str());
    // The line input starts from the point already given, and the feedback below gets the same
    // start, so the walls shown are searched along the line that is being drawn.
    line.startCoord = point.pos;
    {
        // The band must exist for just as long as the host may call ElemLineRubberBand. The block
        // ends it before the element is made, and the return inside it ends it too.
        ElemLineRubberBandScope band(walls, Point2D{point.pos.x, point.pos.y});
        if (ACAPI_Interface(APIIo_GetLineID, &line, reinterpret_cast<void*>(&ElemLineRubberBand), nullptr) !=
            NoError)
            return;
    }
    // 5.
    SaveSettings(&record);
    const Point2D p1{line.startCoord.x, line.startCoord.y}, p2{line.pos.x, line.pos.y};
    if (marquee_.Polygon().HasSize())
        env.GetElemOpEnvData().limitPlan = marquee_.Polygon();
    const PolyShape* limit = marquee_.Polygon().HasSize() ? &marquee_.Polygon() : nullptr;
    // 6.
    RunElemUndoStep([&] {
        env.Begin(true);
        CWoxElemParent parent;
        try {
            // 6.1 and 6.2.
            std::vector<API_Guid> onLine;
            // The same search as in the feedback, here asked for the GUIDs instead of the edges,
            // with the final end point in place of the cursor.
            CollectWallsOnLine(walls, p1, p2, nullptr, &onLine);
            // No test for other sources is made as in CreateFromSources, since this list comes
            // from the search for walls on the line.
            if (std::fabs(record.roofRaise) > kRoofRaiseEps)
                env.GetElemOpEnvData().LiftRoofsX(record.roofRaise, &onLine);
            // 6.3.
            if (!onLine.empty()) {
                API_Element wall{};
                GetElemOfTypeX(API_WallID, onLine.front(), &wall);
                // With a wall on the line the page's tilt gives way to pi/2, which is 90 degrees.
                // With none the tilt entered on the page stands. It has to be set before
                // CreateFromType reads the record.
                record.tilt = kUprightTilt;
            }
            // 6.4.
            parent.CreateFromType(record.typeId, record);
            CheckTypeGaveLayers(parent, record, "CWoxElemAddEditTool::PlaceWithLine");
            if (record.manualPlankIds != 0)
                parent.SetManualPlankIds(true);
            if (record.continuous != 0)
                parent.SetContinuous(true, false);
            // 6.5 and 6.6.
            parent.SetFromLine(p1, p2, walls);
            edgeOffsetList_.ApplySelected(parent, edgeOffsets_, limit);
            openingOffsetList_.ApplySelected(parent, openingOffsets_, limit);
            parent.SaveAll();
            CloseCommandEnv(env);
        } catch (...) {
            env.End();
            throw;
        }
        parent.SelectInHost(3);
        SetStatus(WorkedOnText(1));
    });
}

// --- the line's feedback

namespace {

// What the feedback needs beside the cursor position. The host's callback gets only the line info,
// so these values wait behind a global pointer.
struct ElemLineBand {
    CWoxElemFromLinesCollect* walls = nullptr;
    Point2D start;
};
// The band of the innermost living scope, or null when no line is being drawn.
ElemLineBand* gElemLineBand = nullptr;

}  // namespace

ElemLineRubberBandScope::ElemLineRubberBandScope(CWoxElemFromLinesCollect& walls, const Point2D& start)
    : saved_(gElemLineBand)
{
    // Only the address of walls is kept, so the caller's object has to outlive the scope.
    auto* band = new ElemLineBand{&walls, start};
    gElemLineBand = band;
}

ElemLineRubberBandScope::~ElemLineRubberBandScope()
{
    // Deletes this scope's own band and puts back the pointer found at the start. That holds only
    // when scopes end in the reverse order of their making, as local objects do.
    delete gElemLineBand;
    gElemLineBand = static_cast<ElemLineBand*>(saved_);
}

void ElemLineRubberBand(const API_RubberLineInfo* info)
{
    ElemLineBand* band = gElemLineBand;
    if (band == nullptr || info == nullptr)
        return;
    // What goes wrong while the cursor moves is dropped: the host keeps tracking.
    try {
        std::vector<Segment2D> edges;
        // The search runs again for each call, from the fixed start to the present cursor
        // position. Only edges are asked for; the GUIDs are of no use until the line is final.
        CollectWallsOnLine(*band->walls, band->start, Point2D{info->actCoord.x, info->actCoord.y}, &edges, nullptr);
        for (const Segment2D& edge : edges) {
            API_RubberLineType line{};
            line.c1 = {edge.x1, edge.y1, 0.0};
            line.c2 = {edge.x2, edge.y2, 0.0};
            ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr);
        }
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

// --- updating and replanking

bool CWoxElemAddEditTool::EditSelectedElems(bool edit, bool* allBoarding)
{
    if (allBoarding != nullptr)
        *allBoarding = false;
    // 1.
    std::unique_ptr<CWoxOpEnv> temporary;
    // Works in the environment already open or, with none, in a temporary one. The line below
    // takes the root in both cases, so temporary has to live as long as env is used.
    CreateOpEnvIfNone(temporary);
    CWoxOpEnv& env = *WoxSettings().GetOpEnvX()->GetRoot();
    // 2.
    std::vector<API_Guid> guids;
    // The result is not tested here: with nothing collected the list below stays empty and the
    // function returns false.
    CollectSourceElements(guids, API_ObjectID, 0, false, 1);
    // 3.
    CWoxElemParentList list;
    for (const API_Guid& guid : guids) {
        // A layer that cannot be opened is logged and left out, and the others are still handled.
        // OpenParents, used by the other commands, lets such an exception end the whole command.
        try {
            list.AddParent(guid, true, 0, false);
        } catch (const std::exception& e) {
            WoxSettings().LogException(e);
        }
    }
    if (allBoarding != nullptr)
        *allBoarding = AllSelectedBoarding(list, guids);
    // 4.
    if (list.Parents().empty())
        return false;
    // Without edit this is a pure question, whether the selection holds an element that opens, and
    // with allBoarding whether its selected layers are boarding layers. The model is not changed.
    if (!edit)
        return true;
    // 5.
    WaitCursor wait;
    RunElemUndoStep([&] {
        env.Begin(true);
        CWoxElemSettings record;
        GetSettingsFromPage(record);
        for (auto& parent : list.Parents())
            for (auto& layer : parent->Layers()) {
                // Just these three oversizes are taken over from the page; the layers' other
                // settings stay. It must happen before ReplankElements, which rebuilds the layers
                // with them.
                layer->Settings().bottomOversize = record.bottomOversize;
                layer->Settings().topOversize = record.topOversize;
                layer->Settings().sideOversize = record.sideOversize;
            }
        // Passing counters makes ReplankElements update from the sources. The first counts
        // elements updated, the second those whose update returned false.
        int32_t counters[2] = {0, 0};
        ReplankElements(*this, env, 1, 0, list, counters);
        SetStatus(WoxSettings().FormatResStdString(kUpdatedCountsText, int(counters[0]), int(counters[1])) +
                  MatchedToGridSuffix(env));
        CloseCommandEnv(env);
    });
    // True also when not one element could be updated. CreateFromSources takes it as "the
    // selection was handled" and makes no new element.
    return true;
}

void CWoxElemAddEditTool::Replank(int32_t mode, int32_t choice)
{
    WaitCursor wait;
    CWoxOpEnv env;
    // 1.
    std::vector<API_Guid> guids;
    // Mode 2 collects once, with a text for the user. The other modes try up to three times, each
    // try made only when the one before found nothing, and only the last one passes a text.
    if (mode == 2) {
        CollectSourceElements(guids, API_ObjectID, kSelectElemText, false, 1);
    } else {
        CollectSourceElements(guids, API_ObjectID, 0, false, 1);
        if (guids.empty())
            CollectSourceElements(guids, API_ObjectID, 0, true, 0);
        if (guids.empty())
            CollectSourceElements(guids, API_ObjectID, kSelectElemText, true, 1);
    }
    if (guids.empty())
        return;
    // 2.
    CWoxElemParentList list;
    OpenParents(list, guids, true);
    // ReplankElements limits its work to these GUIDs when bit 4 of choice is set, so they have to
    // be in the list before the call.
    list.Guids().insert(guids.begin(), guids.end());
    // Adds bit 4, work on the selected layers alone. A choice of 1 becomes 5, which recreates the
    // drawings of just these layers.
    if (mode == 2 && AllSelectedBoarding(list, guids))
        choice |= 4;
    // 3.
    RunElemUndoStep([&] {
        env.Begin(true);
        ReplankElements(*this, env, mode, choice, list, nullptr);
        // Both parts of the text must be read before the lines below: Clear empties the list that
        // is counted, and the suffix comes from the environment's data.
        SetStatus(WorkedOnText(int32_t(list.Parents().size())) + MatchedToGridSuffix(env));
        list.Clear();
        CloseCommandEnv(env);
    });
}

// --- one setting on the selected elements

void CWoxElemAddEditTool::ApplyToSelection(const CWoxElemSettings& given, int32_t kind)
{
    WaitCursor wait;
    // 1.
    CWoxOpEnv env;
    CWoxElemParentList list;
    const CWoxElemSettings record = given;
    // 3. first: with no element selected a change of the page is the page's alone, and no
    // layer is made or shown for it.
    std::vector<API_Guid> guids;
    if (!CollectSourceElements(guids, API_ObjectID, 0, false, 1))
        return;
    // 2.
    char layerName[sizeof record.hostLayer + 1] = "";
    // An empty name is passed on as null, together with the id of a text from the resources. When
    // no layer can be had, the command ends here whatever the kind.
    Utf8ToAnsi(record.hostLayer, layerName, int(sizeof layerName));
    int16_t hostLayer = 0;
    if (!EnsureLayer(hostLayer, layerName[0] != '\0' ? layerName : nullptr, LanguageResId(2), true, nullptr,
                     kLayerMayShow | kLayerMayUnlock))
        return;
    // The type and the offsets (kinds 0 and 8 to 11) concern the whole element, so its linked
    // layers are opened too. For the rest, such as kind 4, only the selected layers are.
    const bool allLinked = kind == 0 || (kind >= 8 && kind <= 11);
    OpenParents(list, guids, allLinked);
    if (list.Parents().empty())
        return;
    // 4.
    CWoxCustomLayerOffsets::COffsetGroupPtr edited;
    if (kind == 9 || kind == 11) {
        CWoxCustomLayerOffsets& offsets = kind == 9 ? edgeOffsetList_ : openingOffsetList_;
        UC::UC257& popup = kind == 9 ? edgeOffsets_ : openingOffsets_;
        // The dialog works on a group of its own, filled from the selected one if there is one.
        // Cancelling it leaves the selected group as it was, and nothing has been applied yet.
        edited = boost::make_shared<CWoxCustomLayerOffsets::COffsetGroup>();
        if (offsets.Selected())
            *edited = *offsets.Selected();
        if (!offsets.RunDialog(list.Parents().back().get(), edited, &popup))
            return;
    }
    // 5.
    MarqueeArea hostMarquee;
    if (hostMarquee.ReadCurrent(false))
        return;
    // Used for openings only (kinds 10 and 11). The edge offsets of kinds 8 and 9 are applied
    // without a limit.
    const PolyShape* limit = marquee_.Polygon().HasSize() ? &marquee_.Polygon() : nullptr;
    // 6.
    RunElemUndoStep([&] {
        env.Begin(true);
        int32_t failures = 0;
        for (auto& owned : list.Parents()) {
            CWoxElemParent& parent = *owned;
            WaitCursor each;
            // Saving is the rule. Kind 7 saves only on a real change, and an unknown kind does not
            // save.
            bool save = true;
            switch (kind) {
            case 0:
                if (record.typeId[0] != '\0')
                    ChangeElemType(parent, record.typeId);
                break;
            case 2:
                if (!parent.SetBottomLevel(record.bottomLevel))
                    ++failures;
                break;
            case 3:
                if (!parent.SetTopLevel(record.topLevel))
                    ++failures;
                break;
            case 4:
                parent.SetHostLayer(hostLayer);
                break;
            case 6:
                parent.SetContinuous(record.continuous != 0, true);
                break;
            case 7: {
                bool changed = parent.SetDefaultLayerName(record.plankLayer);
                // The setter has to stand left of the "or". Written as "changed || parent.Set..."
                // the call would be skipped as soon as an earlier setter had changed something,
                // and its setting would be lost.
                changed = parent.SetCutPlane(record.planCut) || changed;
                changed = parent.SetProjCutPlane(record.projCut) || changed;
                changed = parent.SetManualPlankIds(record.manualPlankIds != 0) || changed;
                save = changed;
                break;
            }
            case 8:
                if (edgeOffsetList_.Selected())
                    edgeOffsetList_.Selected()->ApplyToEdges(parent, nullptr);
                break;
            case 9:
                edited->ApplyToEdges(parent, nullptr);
                break;
            case 10:
                if (openingOffsetList_.Selected())
                    openingOffsetList_.Selected()->ApplyToOpenings(parent, nullptr, limit);
                break;
            case 11:
                edited->ApplyToOpenings(parent, nullptr, limit);
                break;
            default:
                // A kind without a case counts once for each element. Kind 5 on three elements
                // gives "Setting failed for 3 elements" and saves none of them.
                ++failures;
                save = false;
                break;
            }
            if (save)
                parent.SaveAll();
        }
        // Stays empty when nothing failed, and then clears the status line.
        char text[128] = "";
        if (failures > 0)
            std::snprintf(text, sizeof text, kSettingFailedFormat, int(failures));
        SetStatus(text);
        CloseCommandEnv(env);
    });
}

// --- turning round

void CWoxElemAddEditTool::SwapViewingDirection()
{
    std::vector<API_Guid> guids;
    if (!CollectSourceElements(guids, API_ObjectID, kSelectElemText, false, 1))
        return;
    WaitCursor wait;
    CWoxOpEnv env;
    RunElemUndoStep([&] {
        env.Begin(true);
        CWoxElemParentList list;
        OpenParents(list, guids, true);
        // The elements are saved one by one but within a single step, so a failure at the third
        // also takes back the first two.
        for (auto& parent : list.Parents()) {
            parent->Flip(true);
            parent->SaveAll();
        }
        SetStatus(WorkedOnText(int32_t(list.Parents().size())));
        list.Clear();
        CloseCommandEnv(env);
    });
}

// --- fills

void CWoxElemAddEditTool::ToFill()
{
    // 1.
    CWoxOpEnv env;
    vx::CAcadObjListHolder boardObjects(WoxSettings().BoardSubtype());
    boardObjects.CollectSelection(API_ObjectID, false, false, false, true);
    std::vector<API_Guid> guids;
    CollectSourceElements(guids, API_ObjectID, 0, false, 2);
    // Either kind of selection is enough: element layers, or single board objects. The command
    // gives up only when both are missing.
    if (guids.empty() && boardObjects.GetCount() == 0) {
        SetStatus(WoxSettings().GetResStdString(kSelectElemText));
        return;
    }
    // 2.
    CWoxElemParentList list;
    // Opened without linked layers, so fills are made for the selected layers and not for the
    // whole element.
    OpenParents(list, guids, false);
    std::vector<BoardOwner> owners;
    for (size_t i = 0; i < boardObjects.GetCount(); ++i) {
        API_Element board{};
        if (boardObjects.GetElem(i, board) != NoError)
            continue;
        API_Element layer{};
        if (FindReferencedElem(board, layer) != 2)
            continue;
        BoardOwner owner;
        // Each board object opens its layer for itself, also when two boards share a layer. Every
        // entry of owners thus keeps its own board pointer valid.
        owner.parent = std::make_unique<CWoxElemParent>();
        if (!owner.parent->Open(layer.header.guid, false, nullptr, 0))
            continue;
        // The selected object is matched by GUID with the boards held by its layer. Layers without
        // boarding are passed over.
        for (auto& l : owner.parent->Layers())
            if (l->Boarding() != nullptr)
                for (CWoxBoardPanel* b : l->Boarding()->BoardList().Boards())
                    if (b->Guid() == board.header.guid)
                        owner.board = b;
        // A board not found in its layer is dropped, and the layer just opened is released with
        // owner.
        if (owner.board != nullptr)
            owners.push_back(std::move(owner));
    }
    // Plain pointers for the call below. list and owners keep the ownership and live to the end of
    // the function, so they must not be cleared before CreateFills is done.
    std::vector<CWoxElemParent*> parents;
    for (auto& p : list.Parents())
        parents.push_back(p.get());
    std::vector<CWoxBoardPanel*> boards;
    for (BoardOwner& owner : owners)
        boards.push_back(owner.board);
    // 3.
    shapeLink_.SetFromAbove(!IsModifierKeyDown(0));
    // 4.
    std::vector<API_Guid> made;
    RunElemUndoStep([&] {
        env.Begin(false);
        shapeLink_.CreateFills(parents, boards, made);
        CloseCommandEnv(env);
        SetStatus(kFillMovesElemText);
    });
    // 5.
    if (made.empty())
        return;
    // The fills are selected after the step has closed and only when some were made, in place of
    // the former selection. Then the host's fill tool is made active, ready for editing them.
    vx::CAcadElemSelect select(WoxEnvOwn().ConfigRecord().selTextBlock, vx::kSelClearFirst | vx::kSelAskHiddenLayers | vx::kSelZoom);
    for (const API_Guid& guid : made)
        select.AddElemByGuid(guid);
    select.Run();
    API_ToolBoxItem tool{API_HatchID, 0};
    ACAPI_Environment(APIEnv_SetToolBoxModeID, &tool, nullptr, nullptr);
}

void CWoxElemAddEditTool::PickFromFill()
{
    char text[257] = "";
    // Uses the same shapeLink_ with which ToFill makes the fills. Whatever it leaves in text
    // becomes the status line; an untouched text clears it.
    shapeLink_.ApplyFromFills(text, sizeof text);
    SetStatus(text);
}

// --- element ids

void CWoxElemAddEditTool::GiveIds()
{
    std::vector<API_Guid> guids;
    // A selection is optional here: when nothing is collected, null is passed on instead of an
    // empty list.
    CollectSourceElements(guids, API_ObjectID, 0, false, 1);
    RenumberObjects(WoxSettings().ElemSubtype(), &status_, kRenumElemsTag, kElemIdChoicesText, kRenumKindElems,
                    guids.empty() ? nullptr : &guids);
}

// Replanks the listed elements one after another with the page's settings. The bits of choice are
// 1 to recreate the drawings, 2 to give up kept positions and 4 to work on the selected layers
// alone. With counters an element is updated from its sources and counted; without them its
// projections are built. The caller provides the undo step and the opened environment.
void ReplankElements(CWoxElemAddEditTool& page, CWoxOpEnv& env, int32_t mode, int32_t choice,
                     CWoxElemParentList& list, int32_t* counters)
{
    // 1.
    CWoxElemSettings record;
    page.SaveSettings(&record);
    // 2.
    CWoxProjHandler updater;
    CWoxProjContext context;
    LoadProjToolPrefs(context);
    // 3.
    const int16_t defaultStory =
        record.elevationsInStory != 0 ? int16_t(record.elevationStory) : env.GetRoot()->Stories().actStory;
    // One byte longer than the field and zeroed, so the name is ended even when it fills the field
    // completely.
    char plankLayer[sizeof record.plankLayer + 1] = {};
    std::memcpy(plankLayer, record.plankLayer, sizeof record.plankLayer);
    context.prefs.SetLayerName(plankLayer);
    context.ResolveLayer();
    // Kept aside, because context.layerIndex is overwritten for each element. Reading it later
    // would carry one element's layer over to the next.
    const int32_t defaultLayer = context.layerIndex;
    // 4.
    const bool selectedLayers = (choice & 4) != 0;
    // Mode 0 with choice 0 gives 1, mode 1 with choice 0 gives 0. With the selected layers alone,
    // choice 4 gives 1 in any mode, and choice 6 gives 0 as bit 2 wins.
    context.prefs.keepPositions = ((mode == 0 || selectedLayers) && (choice & 2) == 0) ? 1 : 0;
    context.prefs.recreate = (choice & 1) != 0 ? 1 : 0;
    context.prefs.keepDimensions = WoxSettings().Prefs().elemPageOption != 0 ? 1 : 0;
    // Null means all layers of each element. Otherwise the caller must have filled list.Guids(),
    // as Replank does.
    const std::set<API_Guid>* selection = selectedLayers ? &list.Guids() : nullptr;
    // 5.
    SortParentsByMasterId(list.Parents());
    // A floor is collected again only when the story differs from that of the element before:
    // stories 0, 0, 1, 0 collect three times. The flag is needed because 0 is itself a story and
    // could not mark "none so far".
    bool first = true;
    int16_t previousStory = 0;
    for (auto& owned : list.Parents()) {
        CWoxElemParent& parent = *owned;
        WaitCursor wait;
        // 5.1.
        parent.CheckLayers();
        // 5.2.
        int16_t story = defaultStory;
        int32_t layer = defaultLayer;
        std::vector<ElemDrawingRecord> items;
        // An element already drawn keeps the story and layer of its first item; one without items
        // gets the defaults.
        if (parent.CollectProjItems(items) && !items.empty()) {
            story = items.front().head.floorInd;
            layer = items.front().head.layer;
        }
        // Here the layer of the master's border element goes before that of the existing drawing.
        // When recreating (bit 1) or in mode 2 it is not looked up, and when the border cannot be
        // read the layer found so far stays.
        if ((choice & 1) == 0 && mode != 2) {
            if (CWoxElem* master = parent.GetMasterElem()) {
                if (const CWoxElemRef* source = master->Refs().Refs().FindByKind(kRefLayerBorder)) {
                    API_Element border{};
                    border.header.guid = source->guid;
                    if (ACAPI_Element_Get(&border) == NoError)
                        layer = border.header.layer;
                }
            }
        }
        // Set for each element before CollectFloor and the build or update, which get their story
        // and layer from these values.
        context.prefs.story = story;
        context.layerIndex = layer;
        // 5.3.
        if (first || story != previousStory)
            updater.CollectFloor(story, env.GetAllObjectsList(), mode != 2);
        first = false;
        previousStory = story;
        // 5.4.
        parent.SetUseGrid(record.useGrid != 0);
        // 5.5.
        if (counters == nullptr) {
            // Saves only when the build returns true, but looks for doubles either way. The update
            // branch below does both only after success.
            if (parent.BuildProjections(&updater, context, mode != 0, selection, nullptr))
                parent.SaveAll();
            parent.CheckDoubles();
        } else if (parent.UpdateFromSources(mode, &updater, context, mode != 0, selection)) {
            ++counters[0];
            parent.SaveAll();
            parent.CheckDoubles();
        } else {
            // A failed update is counted and neither saved nor checked, and the loop goes on with
            // the next element.
            ++counters[1];
        }
    }
}
