// Generating the planks of an element layer from the layer node of its element type: the
// children "planks", "script" and "operations" in document order, once per piece of the
// layer's outline, with the edge tables of that piece.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <strings.h>

#include "elements/Elem.h"
#include "elements/ElemLua.h"
#include "elements/ElemOpXml.h"
#include "elements/ElemOptions.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlankMisc.h"
#include "elements/ElemPlanks.h"
#include "machining/RemapOps.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"

namespace {

// Clears the set's areas on every exit of a regeneration.
struct PlankAreasGuard {
    // Held by reference, so the guarded set must outlive the guard; in this code both belong to
    // the same call.
    CWoxElemPlanks& set;
    const PolyShapeList* restore;
    // Runs on a throw as well as on a normal return, so areas_ never keeps a pointer to the
    // caller's list after the run.
    ~PlankAreasGuard() { set.SetAreas(restore); }
};

// Clears only the plank pointer and leaves edge.used as it is. An edge whose plank was dropped
// still counts as taken, so later planks nodes of the same piece do not fill it again.
void ClearPlankEdgesOf(CWoxElemEdgeTable& table, const std::set<CWoxElemPlankDef*>& gone)
{
    for (CWoxElemEdge& e : table)
        if (e.plank != nullptr && gone.count(e.plank) != 0)
            e.plank = nullptr;
}

}  // namespace

// Removes the marked entries in an order that matters: collect them, clear the edges that point at
// them, pass stored planks to the delete list, and erase last. Erasing destroys the definitions,
// since entries_ owns them, and an edge still pointing at one would dangle. Either table argument
// may be null when the caller holds no edges.
void CWoxElemPlanks::DropDeleted(CWoxElemEdgeTable* contourEdges, std::vector<CWoxElemEdgeTable>* holeEdges)
{
    std::set<CWoxElemPlankDef*> gone;
    for (const auto& e : entries_)
        if (e->IsMarkedForDeletion())
            gone.insert(e.get());
    if (gone.empty())
        return;
    if (contourEdges != nullptr)
        ClearPlankEdgesOf(*contourEdges, gone);
    if (holeEdges != nullptr)
        for (CWoxElemEdgeTable& t : *holeEdges)
            ClearPlankEdgesOf(t, gone);
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    // A plank whose guid is still APINULLGuid gets no entry in the delete list; its definition
    // simply goes with the erase below.
    for (CWoxElemPlankDef* e : gone)
        if (e->plank != nullptr && e->plank->Guid() != APINULLGuid) {
            e->plank->MarkForDelete(true);
            if (env != nullptr)
                env->GetRoot()->DeleteList().AddByGuid(e->plank->Elem().header.typeID, e->plank->Guid(), nullptr);
        }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::unique_ptr<CWoxElemPlankDef>& e) { return gone.count(e.get()) != 0; }),
                   entries_.end());
}

const XmlNode& CWoxElemPlanks::PlanksLayerNode() const { return nodes_.DefiningNode(); }

void CWoxElemPlanks::RecreatePlanks(const PolyShapeList* areas)
{
    // 1.
    if (owner_ == nullptr)
        return;
    CWoxElem& layer = *owner_;
    // 2., 9.
    PlankAreasGuard guard{*this, nullptr};
    // Set after the guard exists, so every later exit, including a throw from a formula or script,
    // resets areas_ to null.
    areas_ = areas;
    // 3.
    RemoveGenerated(3);
    // 4.
    createLayerPlanks(PlanksLayerNode(), 0.0);
    // 5. The options after spacing work on the whole layer.
    {
        // The guard copies the current areas_ before the next line nulls it. The restriction is
        // therefore back in force at the closing brace, and InChangeAreas below tests against the
        // caller's areas again.
        PlankAreasGuard none{*this, areas_};
        areas_ = nullptr;
        ApplyOptions(layer.XmlDocs().first, layer, 1);
    }
    // 6.
    std::set<API_Guid> planks;
    // Guids are gathered while the marked entries are still present, hence the deletion test here;
    // only surviving planks in the changed areas get their operations applied again.
    for (const auto& e : entries_)
        if (!e->IsMarkedForDeletion() && e->plank->Guid() != APINULLGuid && InChangeAreas(e->line))
            planks.insert(e->plank->Guid());
    // No tables are passed because those of createLayerPlanks were local to it and no longer
    // exist.
    DropDeleted(nullptr, nullptr);
    // 7.
    if (!planks.empty())
        RemapAndReapplyOps(planks, nullptr);
    // 8.
    Save(true);
}

// Relies on owner_ being set, which RecreatePlanks checks first. The edge tables are built once
// per piece and shared by its child nodes, so an edge used by one planks node stays used for the
// next.
void CWoxElemPlanks::createLayerPlanks(const XmlNode& layerNode, double zOffset)
{
    CWoxElem& layer = *owner_;
    // 1.
    TakeGroupGuid();
    // 2. Every piece of the outline; the outline is copied, the options may change it.
    const PolyShapeList pieces = layer.GetRotatedOutline().polys;
    const double minlen = GetEnvElemPlankMisc().minlen;
    for (const PolyShape& piece : pieces.items) {
        CWoxElemEdgeTable contourEdges;
        std::vector<CWoxElemEdgeTable> holeEdges;
        // 2.1
        BuildEdgeTables(piece, contourEdges, holeEdges, true);
        // 2.2
        XmlChildIter it(layerNode);
        for (XmlNode child; it.Get(child); it.Next()) {
            const char* name = child.Name();
            if (std::strcmp(name, "planks") == 0)
                CreateFromPlanksNode(child, zOffset, piece, contourEdges, holeEdges);
            else if (std::strcmp(name, "script") == 0)
                RunScriptNode(child, zOffset, contourEdges, holeEdges);
            else if (std::strcmp(name, "operations") == 0)
                RunOperationsNode(child);
            // 2.3 Planks cut below the minimum length go.
            for (const auto& e : entries_) {
                // The loop runs over all entries after each child, not just the new ones, because
                // a script or operation can shorten a plank made earlier. A plank of exactly
                // minlen stays.
                if (e->IsMarkedForDeletion())
                    continue;
                CWoxPlankBody body(e->plank);
                if (body.bottomLine.length < minlen)
                    e->plank->MarkForDelete(false);
            }
            // Must happen before the next child, which reads the plank pointers in both tables.
            DropDeleted(&contourEdges, &holeEdges);
        }
    }
}

// Splits the outline into one table for the outer contour and one per hole, then links edges to
// planks that already lie on them. Contour numbers 0,0,0,0,1,1,1,2,2,2 give four outer edges and
// two hole tables of three edges each.
void CWoxElemPlanks::BuildEdgeTables(const PolyShape& piece, CWoxElemEdgeTable& contourEdges,
                                     std::vector<CWoxElemEdgeTable>& holeEdges, bool wholeEdge)
{
    std::vector<Segment2D> segs;
    std::vector<int> contours;
    piece.GetEdgeSegments(segs, true, true, &contours);
    contourEdges.clear();
    holeEdges.clear();
    int lastContour = -1;
    for (size_t i = 0; i < segs.size(); ++i) {
        CWoxElemEdge edge;
        edge.x1 = segs[i].x1, edge.y1 = segs[i].y1, edge.x2 = segs[i].x2, edge.y2 = segs[i].y2;
        // A segment without a contour number is treated as part of the outer contour.
        const int contour = i < contours.size() ? contours[i] : 0;
        if (contour == 0) {
            contourEdges.push_back(edge);
            continue;
        }
        // A new hole table starts when the number changes, so the segments of one hole must follow
        // each other.
        if (contour != lastContour)
            holeEdges.emplace_back();
        lastContour = contour;
        holeEdges.back().push_back(edge);
    }
    // 2., 3. The planks that lie along the edges.
    auto cover = [&](CWoxElemEdgeTable& table, int32_t side) {
        for (CWoxElemEdge& edge : table) {
            // Reset for each edge and handed from plank to plank when part coverage counts. There
            // is no break, so a later plank that CoversEdge accepts replaces an earlier one.
            double best = 0.0;
            for (const auto& e : entries_) {
                if (!e->IsOwn())
                    continue;
                if (e->CoversEdge({edge.x1, edge.y1}, {edge.x2, edge.y2}, side, wholeEdge ? nullptr : &best)) {
                    edge.used = 1;
                    edge.plank = e.get();
                }
            }
        }
    };
    cover(contourEdges, -1);
    // An opening's planks lie on its material side: the right of its edges as the element
    // outline describes openings, the left where the polygon engine keeps a hole clockwise
    // (its regular form). The side follows the hole's own turning.
    for (CWoxElemEdgeTable& t : holeEdges) {
        // Shoelace sum, negative for a clockwise contour. The hole (0,0), (0,1), (1,1), (1,0) sums
        // to -2, so its planks are looked for on side -1; the reverse order gives 2 and side 1.
        double twiceArea = 0.0;
        for (const CWoxElemEdge& e : t)
            twiceArea += e.x1 * e.y2 - e.x2 * e.y1;
        cover(t, twiceArea < 0.0 ? -1 : 1);
    }
}

// Works from fixed to flexible: rows on the outline and openings, forced planks, then spacing
// planks in what is left. forcedAreas collects the strips to keep free and is passed to the later
// steps, so it has to be filled before they run. It is local, so one node's strips do not affect
// another node or piece.
void CWoxElemPlanks::CreateFromPlanksNode(const XmlNode& planksNode, double zOffset, const PolyShape& piece,
                                          CWoxElemEdgeTable& contourEdges, std::vector<CWoxElemEdgeTable>& holeEdges)
{
    CWoxElem& layer = *owner_;
    // 1.
    if (planksNode.Raw().attribute("create") && XmlFindAttr(planksNode, "create") == "0")
        return;
    // 2.
    PolyShape clip(piece);
    // Without its holes the polygon cuts opening rows at the outer contour only; with them the
    // rows would also be clipped at openings.
    clip.RemoveHoles();
    clip.Finish();
    // 3.
    Line2D lineX, lineY;
    lineX.SetXY(0, 0, 1, 0);
    lineY.SetXY(0, 0, 0, 1);
    const std::string axis = XmlGetAttr(planksNode, "axis");
    // 4.
    if (axis == "unused") {
        const XmlNode contourAttr = planksNode;
        // The defaults differ: a missing contour_unused means yes, while openings need
        // opening_unused="1".
        const bool contour =
            !planksNode.Raw().attribute("contour_unused") || XmlFindAttr(planksNode, "contour_unused") == "1";
        if (contour)
            CreateContourPlanks(contourEdges, -1, planksNode, zOffset, "", true);
        // Side 1 is only the nominal side of an opening; CreateContourPlanks turns it round for a
        // clockwise hole.
        if (XmlFindAttr(planksNode, "opening_unused") == "1")
            for (CWoxElemEdgeTable& hole : holeEdges)
                CreateContourPlanks(hole, 1, planksNode, zOffset, "_opening", false);
        return;
    }
    // Any axis value other than "y" and "unused" is handled as x.
    const bool yMain = axis == "y";
    const Line2D& mainLine = yMain ? lineY : lineX;
    const Line2D& crossLine = yMain ? lineX : lineY;
    const char* mainSuffix = yMain ? "_y" : "_x";
    const char* crossSuffix = yMain ? "_x" : "_y";
    // 5.
    const std::string skip = XmlFindAttr(planksNode, "skipaxis");
    // A skipaxis attribute that is present but empty also suppresses the rows, since only a
    // missing one or "0" lets them through.
    if (!planksNode.Raw().attribute("skipaxis") || skip == "0")
        CreateEdgeRows(contourEdges, &piece, mainLine, -1, planksNode, zOffset, mainSuffix, true, nullptr, false,
                       false);
    // 6.
    for (CWoxElemEdgeTable& hole : holeEdges) {
        // 0 makes no rows, 2 lengthens each row by the material size at both ends, and other
        // values extend it to the piece.
        const int parallel = std::atoi(XmlFindAttr(planksNode, "opening_parallel").c_str());
        if (parallel != 0)
            CreateEdgeRows(hole, parallel == 2 ? nullptr : &piece, mainLine, 1, planksNode, zOffset, mainSuffix, false,
                           &clip, parallel == 2, false);
        // The last argument lets edges running in x take the opening_bot or opening_top material.
        // For axis-parallel edges that matters only with axis "y", where the cross line is x.
        if (XmlFindAttr(planksNode, "opening_normal") == "1")
            CreateEdgeRows(hole, nullptr, crossLine, 1, planksNode, zOffset, crossSuffix, false, &clip, false, true);
    }
    // 7.
    PolyShapeList forcedAreas;
    const XmlNode force = XmlFindPath(planksNode, "force");
    if (!force.IsEmpty())
        CreateForcedPlanks(piece, mainLine, force, planksNode, zOffset, "_force", forcedAreas, clip);
    // 8.
    const bool hasSpacing = static_cast<bool>(planksNode.Raw().attribute("spacing"));
    // Read from the layer node, not from this planks node, and without effect unless the node has
    // a spacing attribute.
    const std::string studs = XmlFindAttr(nodes_.layerNode, "studs");
    if (!studs.empty() && hasSpacing) {
        CWoxElem* studsLayer = nullptr;
        if (CWoxElemParent* parent = layer.Parent())
            for (const auto& other : parent->Layers())
                if (other.get() != &layer && strcasecmp(other->Settings().layerType, studs.c_str()) == 0) {
                    studsLayer = other.get();
                    break;
                }
        // A missing layer is only logged; the ordinary spacing below still runs.
        if (studsLayer != nullptr)
            CreateStudsFromLayer(*studsLayer, piece, mainLine, planksNode, zOffset, "_spacing", &forcedAreas);
        else
            WoxSettings().LogElemPrintf(&layer.Guid(), "Cannot find referenced layer studs=\"%s\"", studs.c_str());
    }
    // 9.
    if (hasSpacing) {
        ApplyOptions(layer.XmlDocs().first, layer, 0);
        CWoxElem& master = layer.Parent() != nullptr ? layer.Parent()->GetMasterElemX() : layer;
        {
            // The corner scripts may mark places without planks (elem_marknoplanks).
            PolyShapeList*& target = CWoxElemLua::MarkNoPlanksTarget();
            // Puts the previous target back even if a corner script throws; otherwise the shared
            // pointer would keep the address of the local forcedAreas. The old value is copied
            // before the assignment below.
            struct Withdraw {
                PolyShapeList*& target;
                PolyShapeList* before;
                ~Withdraw() { target = before; }
            } withdraw{target, target};
            target = &forcedAreas;
            ApplyCornersPreSpacingPlanks(master, layer);
        }
        // Comes after the corner scripts so that the places they marked are already in
        // forcedAreas.
        CreateSpacingPlanks(piece, mainLine, XmlFindAttrNum(planksNode, "spacing", 0.0), planksNode, zOffset,
                            "_spacing", &forcedAreas);
    }
}

void CWoxElemPlanks::RunOperationsNode(const XmlNode& operationsNode)
{
    CWoxElemOpXml runner(*this);
    runner.Run(operationsNode);
    // Joints and cuts changed the planks.
    for (const auto& e : entries_)
        if (!e->IsMarkedForDeletion())
            e->Measure(*owner_);
}

// The group text is the node's group plus the suffix: group "a" with "_force" gives "a_force". A
// null suffix adds nothing.
CWoxElemPlankDef* CWoxElemPlanks::CreateGroupPlank(const Line2D& line, const XmlNode& materialNode, const XmlNode& node,
                                                   double zOffset, const char* suffix, int32_t side, int32_t mode,
                                                   const PolyShapeList* forcedAreas, const PolyShape* clipPolygon)
{
    const std::string group = XmlFindAttr(node, "group") + (suffix != nullptr ? suffix : "");
    return CreateRowPlank(line, materialNode, zOffset, group, side, mode, forcedAreas, clipPolygon);
}

// Returns null without making a plank when the line runs through a kept-free area, so callers must
// allow for null. The whole line is tested, before any clipping.
CWoxElemPlankDef* CWoxElemPlanks::CreateRowPlank(const Line2D& line, const XmlNode& materialNode, double zOffset,
                                                 const std::string& groupText, int32_t side, int32_t mode,
                                                 const PolyShapeList* forcedAreas, const PolyShape* clipPolygon)
{
    if (forcedAreas != nullptr)
        for (const PolyShape& area : forcedAreas->items) {
            double inside = 0.0;
            area.SegmentInsideLength(0.0, line.P1, line.P2, false, nullptr, &inside);
            // Each area is judged alone and lengths are not summed: 0.008 inside each of two areas
            // passes, 0.02 inside one does not.
            if (inside > 0.01)
                return nullptr;
        }
    CWoxElemPlankArgs args;
    args.materialNode = materialNode;
    args.zOffset = zOffset;
    args.mode = mode;
    args.clipPolygon = clipPolygon;
    return CreatePlank(line.P1.x, line.P1.y, line.P2.x, line.P2.y, groupText, side, args);
}
