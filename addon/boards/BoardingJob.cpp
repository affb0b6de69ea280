// The boarding job of an element layer: settings, board sizes, the release of the earlier
// run's unlocked boards, the new boards of each outline piece, and the joints of the adjacent
// boarding layers.

#include "boards/BoardingJob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <set>
#include <string>
#include <strings.h>

#include "boards/BoardLayout.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOutline.h"
#include "elements/ElemParent.h"
#include "geometry/IntervalSet.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ElemList.h"
#include "shell/host/ParamHandler.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

// Compared with the absolute dot product of two unit vectors, so lines running in opposite
// directions count as parallel too.
constexpr double kJobCosOneDegree = 0.9998476951563913;

// The board's outline in the layer's plane; false when it cannot be carried there.
bool BoardOutlineInLayer(const CWoxBoardPanel& board, const CWoxElemOutline& outline, PolyShape& out)
{
    return MapPolygonToPlane(outline.placement, board.Face(), out, false, true, nullptr, false);
}

void ApplyBoardPresetNode(const XmlNode& node, CWoxBoardPanel& board)
{
    // The settings nodes are optional; an empty one leaves the board as it is.
    if (!node.IsEmpty())
        vx::ApplyXmlToElem(node, &board.Elem(), &board.GetParams(), false);
}

// The integer value of a setting's text (0 when it starts with no number), held within an
// int32's range.
int32_t BoardingSettingInt(const std::string& text)
{
    // strtoll stops at the first character that is no digit, so "2.9" gives 2, and it saturates on
    // overflow; the clamp then turns "3000000000" into 2147483647 instead of letting the cast
    // wrap.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

// Whether the node has the attribute (names compared ignoring case, as attributes are read),
// an empty one included.
bool HasBoardingAttr(const XmlNode& node, const char* name)
{
    if (node.IsEmpty())
        return false;
    for (pugi::xml_attribute a : node.Raw().attributes())
        if (strcasecmp(a.name(), name) == 0)
            return true;
    return false;
}

// The callers divide by the length of each returned line, so an edge that SetXY refuses is left
// out and the result may be shorter than the edge list.
std::vector<Line2D> StraightEdges(const PolyShape& p)
{
    std::vector<Segment2D> segs;
    p.GetEdgeSegments(segs, true, true);
    std::vector<Line2D> out;
    out.reserve(segs.size());
    for (const Segment2D& s : segs) {
        Line2D l;
        if (l.SetXY(s.x1, s.y1, s.x2, s.y2))
            out.push_back(l);
    }
    return out;
}

}  // namespace

// --- the job

CWoxBoardingJob::CWoxBoardingJob(CWoxElem& layer) : layer_(&layer) { boards_.CollectFromElement(layer); }

std::vector<API_Guid> CWoxBoardingJob::Boards() const
{
    std::vector<API_Guid> out;
    // A board without a GUID is skipped, so positions here need not match those in boards_.
    for (CWoxBoardPanel* b : boards_.Boards())
        if (b->Guid() != APINULLGuid)
            out.push_back(b->Guid());
    return out;
}

// The release has to come before BoardLayer: BoardPiece cuts every board still in boards_ out of
// the free area, so after a release only the boards that stayed, such as locked ones, keep their
// place.
bool CWoxBoardingJob::Run(bool unlinkFirst, CWoxElem& layer, CWoxElem* studLayer)
{
    layer_ = &layer;
    // 1.
    neighbourState_ = 0;
    // Cleared together with neighbourState_: the cached lines depend on the neighbours' boards and
    // both outlines, and a state other than 0 would stop HasNeighbourJoints from building them
    // again.
    jointCache_.clear();
    // 2.
    if (unlinkFirst)
        UnlinkUnlockedBoards(*this, layer, 3);
    // 3.
    return BoardLayer(layer, studLayer);
}

bool CWoxBoardingJob::BoardLayer(CWoxElem& layer, CWoxElem* studLayer)
{
    layer_ = &layer;
    // 1.
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    if (outline.polys.items.empty())
        return false;
    // 2.
    element_ = layer.Parent();
    // Without a parent the index stays 0 and is not used, because BoardedNeighbours returns early
    // when element_ is null.
    layerIndex_ = 0;
    if (element_ != nullptr)
        for (size_t i = 0; i < element_->Layers().size(); ++i)
            if (element_->Layers()[i].get() == &layer)
                layerIndex_ = int32_t(i);
    // 3.
    PolyShapeList pieces;
    for (const PolyShape& p : outline.polys.items) {
        PolyShapePtrList parts;
        // When narrow parts are cut away, the remaining parts replace the polygon, so one outline
        // polygon may give several pieces, each laid out on its own; otherwise the polygon is
        // taken whole.
        if (p.RemoveNarrowParts(parts, 0.01)) {
            for (PolyShape* q : parts.items)
                pieces.items.push_back(*q);
        } else {
            pieces.items.push_back(p);
        }
    }
    // 4.
    XmlNode boarding = XmlFindPath(layer.TypeNode(), "layers/boarding");
    // The layer's own type node comes first; the loaded element types are searched by id only when
    // it has no boarding settings.
    if (boarding.IsEmpty()) {
        const std::string id = layer.GetElemTypeIdText();
        // The id is placed between quotes in a path expression, so one that could break the
        // expression is not looked up and boarding stays empty.
        if (XmlIsSafePathValue(id.c_str())) {
            CWoxElemDoc& doc = GetElemDoc();
            doc.LoadElemTypes(true);
            const std::string path = "elem/elemtypes/elemtype[@id='" + id + "']/layers/boarding";
            boarding = XmlFindPath(doc.Tree(), path.c_str());
        }
    }
    if (boarding.IsEmpty())
        return false;
    // 5.
    staggerJoints_ = BoardingSettingInt(XmlFindAttr(boarding, "overlap")) > 0 ? 1 : 0;
    // Presence is tested apart from the value because a missing attribute means 1, while one that
    // is present but empty reads as 0.
    boardingType_ =
        HasBoardingAttr(boarding, "boardingtype") ? BoardingSettingInt(XmlFindAttr(boarding, "boardingtype")) : 1;
    // 6.
    if (!sizes_.Read(boarding))
        return false;
    // 7.
    for (const PolyShape& piece : pieces.items)
        BoardPiece(piece, layer, studLayer);
    // 8.
    AssignBoardPens(layer);
    // True says that an outline, settings and sizes were found, not that a board was laid: a piece
    // fully covered by kept boards may add none.
    return true;
}

// Called once per outline piece. The boards it makes are appended to boards_, so the pieces that
// follow see them as occupied area too.
void CWoxBoardingJob::BoardPiece(const PolyShape& piece, CWoxElem& layer, CWoxElem* studLayer)
{
    // 1.
    if (studLayer != nullptr && studLayer->Planks() == nullptr)
        throw std::runtime_error("Internal error: boarding without planks");
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    // 2.
    std::vector<BoardSupport> supports;
    BuildBoardSupports(studLayer, outline, piece, supports);
    // 3.
    std::vector<std::unique_ptr<PolyShape>> openings;
    BuildBoardOpenings(piece, openings);
    // 4.
    PolyShapeList freeArea;
    // The free area starts as the whole piece and loses the outline of each board already in the
    // list; a board that cannot be mapped into the layer's plane takes nothing away.
    freeArea.items.push_back(piece);
    for (CWoxBoardPanel* board : boards_.Boards()) {
        // Read before the mapping test, so a board that cannot be mapped still takes part in
        // setting the group. Each pass overwrites the last one.
        GetElemGroupGuid(groupGuid_, board->Elem().header);
        PolyShape mapped;
        if (BoardOutlineInLayer(*board, outline, mapped))
            freeArea.ApplyBoolOp(mapped, true, &PolyDifference);
    }
    // 5.
    BoardLayoutState state(this);
    LayoutBoards(state, supports, openings, freeArea);
    // 6.
    CWoxOpEnv* env = WoxSettings().GetOpEnvX();
    CWoxElemDoc& doc = GetElemDoc();
    // Shared by all new boards of this piece, so CreateNew can reuse what it found; it holds nodes
    // of the settings tree and must be reset when that tree is reloaded.
    CWoxBoardPanel::NewBoardPresets presets;
    for (const PolyShape& result : state.laid.items) {
        auto* board = new CWoxBoardPanel();
        // Until Add succeeds the board belongs to this function, hence the delete before the
        // throw. After that the container holds it, and boards_ keeps a plain pointer.
        if (!env->GetRootContainer().Add(board)) {
            delete board;
            throw std::runtime_error("CWoxBoardingJob::BoardPiece: the new board cannot be registered");
        }
        board->CreateNew(layer, &presets);
        if (groupGuid_ != APINULLGuid)
            SetElemGroupGuid(groupGuid_, board->Elem().header);
        board->SetFromElemLayer(layer, result);
        const Box2DData& bb = result.Box();
        // The size is chosen by the piece's bounding box. With 1.25 x 2.5 (cost 3.125) first and
        // 1.25 x 3.0 at cost 3.0 second, a piece of 1.2 x 2.5 fits the second, which is cheaper
        // and wins.
        const BoardSpec& spec = sizes_.Choose(bb.xMax - bb.xMin, bb.yMax - bb.yMin);
        const std::string panelingRef = XmlFindAttr(spec.node, "panelingref");
        if (!panelingRef.empty()) {
            // A reload leaves the kept settings' nodes behind.
            if (doc.LoadElemTypes(true))
                presets.found = false;
            // The reference is tried as a path first and as a paneling id second.
            XmlNode paneling = XmlFindPath(doc.Tree(), panelingRef.c_str());
            if (paneling.IsEmpty()) {
                // Built before the check so that the error message can quote it; it is used for a
                // lookup only when the value is fit for a quoted path.
                const std::string path = "elem/panelings/paneling[@id='" + panelingRef + "']";
                if (!XmlIsSafePathValue(panelingRef.c_str()))
                    ThrowXmlException(spec.node, "Path %s is missing.", path.c_str());
                paneling = XmlGetPath(doc.Tree(), path.c_str());
            }
            board->ReadPaneling(paneling);
            ApplyBoardPresetNode(XmlFindPath(doc.Tree(), "elem/settings/newelemboard"), *board);
            // Applied after the general settings, so the layer type's values go on top of them,
            // and both go on top of the paneling.
            ApplyBoardPresetNode(XmlFindPath(layer.TypeNode(), "settings/newelemboard"), *board);
        } else {
            // Without a paneling the material and size come straight from the chosen board entry,
            // and no newelemboard settings are applied here.
            const std::string id = XmlGetAttr(spec.node, "id");
            board->GetParams().SetStr("iMatId", id.c_str());
            board->GetParams().SetNum("iWidth", spec.width);
            board->GetParams().SetNum("iHeight", spec.height);
        }
        boards_.Boards().push_back(board);
    }
}

// --- releasing the earlier boards

void UnlinkUnlockedBoards(CWoxBoardingJob& job, CWoxElem& layer, int32_t mode)
{
    // 1.
    std::map<API_Guid, CWoxBoardPanel*> byGuid;
    // Links name boards only by GUID, so this map leads from a link back to the board object.
    for (CWoxBoardPanel* b : job.BoardList().Boards())
        if (b->Guid() != APINULLGuid)
            byGuid[b->Guid()] = b;
    // 2.
    std::set<CWoxElemRef, CWoxElemRef::Less> collected;
    std::set<CWoxBoardPanel*> removed;
    // A copy, because the loop hands the layer's own reference set to EditElemRefsRecursive while
    // it walks the links.
    const std::vector<CWoxElemRef> links = layer.Refs().Refs().Refs();
    for (const CWoxElemRef& link : links) {
        if (link.kind != kRefLayerBoard)
            continue;
        // A link whose board is not in the job's list is left alone.
        auto found = byGuid.find(link.guid);
        if (found == byGuid.end())
            continue;
        CWoxBoardPanel* board = found->second;
        // 2.1
        double locked = 0.0;
        board->GetParams().GetNum("iElemLocked", locked);
        // Truncated, the value is 0 exactly when it lies between -1 and 1; any other value
        // (one beyond an integer's range or no number at all included) keeps the board.
        const bool unlocked = locked > -1.0 && locked < 1.0;
        // Both conditions are needed: with mode 1 no board goes, not even an unlocked one, and a
        // locked board stays in every mode.
        const bool remove = unlocked && (mode & 2) != 0;
        if ((mode & 1) != 0) {
            // 2.2 The board's dependents; the layer's reference to it only when it goes.
            std::set<CWoxElemRef, CWoxElemRef::Less> visited;
            // The visited set is fresh for each board, so that taking a kept board's own link out
            // below cannot affect what other boards collected.
            EditElemRefsRecursive(layer.Refs().Refs(), link, remove, visited, nullptr, nullptr);
            if (!remove)
                visited.erase(link);
            collected.insert(visited.begin(), visited.end());
        } else if (remove) {
            // 2.3
            collected.insert(link);
        }
        if (remove)
            removed.insert(board);
    }
    // 2.4
    auto& boards = job.BoardList().Boards();
    // Only the pointers leave the list. Without this the next layout would still cut the released
    // boards out of the free area.
    boards.erase(std::remove_if(boards.begin(), boards.end(),
                                [&](CWoxBoardPanel* b) { return removed.count(b) != 0; }),
                 boards.end());
    if (collected.empty())
        return;
    // 3.
    std::set<API_Guid> guids;
    // The same collection in two forms: plain GUIDs for the parent's update set and the host list,
    // full references for the final removal from the layer.
    CWoxElemRefSet refs;
    for (const CWoxElemRef& r : collected) {
        guids.insert(r.guid);
        refs.Add(r.kind, r.guid, r.value, r.flags);
    }
    if (CWoxElemParent* parent = layer.Parent())
        parent->UpdateSet(0).RemoveGuids(guids);
    // 4.
    vx::CElemListHolderNoDup list;
    for (const API_Guid& guid : guids)
        list.AddByGuid(API_ObjectID, guid, nullptr);
    WoxSettings().MarkElemsChanged(list, 0, 0);
    // 5.
    layer.Refs().Refs().RemoveAll(refs);
}

// --- joints of the adjacent boarding layers

std::vector<std::pair<int32_t, CWoxElem*>> CWoxBoardingJob::BoardedNeighbours() const
{
    std::vector<std::pair<int32_t, CWoxElem*>> out;
    if (element_ == nullptr)
        return out;
    const auto& layers = element_->Layers();
    // Only the directly adjacent layers count; for the first layer, index -1 is skipped and just
    // layer 1 remains.
    for (int32_t index : {layerIndex_ - 1, layerIndex_ + 1}) {
        if (index < 0 || size_t(index) >= layers.size())
            continue;
        CWoxElem* other = layers[size_t(index)].get();
        if (other == layer_ || other->Boarding() == nullptr || other->Boarding()->BoardList().Boards().empty())
            continue;
        out.emplace_back(index, other);
    }
    return out;
}

std::vector<Line2D> CWoxBoardingJob::OwnOutlineLines()
{
    if (layer_ == nullptr)
        return {};
    const CWoxElemOutline& own = layer_->GetRotatedOutline();
    if (own.polys.items.empty())
        return {};
    // Only the first polygon is used; further outline polygons do not contribute edges.
    return StraightEdges(own.polys.items.front());
}

bool CWoxBoardingJob::HasNeighbourJoints()
{
    // 1.
    if (staggerJoints_ == 0)
        return false;
    // 0 means not worked out yet, 1 joints found, -1 none found; the search asks often, so the
    // answer is kept.
    if (neighbourState_ != 0)
        return neighbourState_ == 1;
    // 2.
    neighbourState_ = -1;
    // No early exit after the first hit: the overlap sums read the cached joints of both
    // neighbours, so both must be built.
    for (const auto& n : BoardedNeighbours()) {
        BuildJointLines(n.first, *n.second);
        if (!jointCache_[n.first].joints.empty())
            neighbourState_ = 1;
    }
    // 3.
    return neighbourState_ == 1;
}

void CWoxBoardingJob::BuildJointLines(int32_t index, CWoxElem& other)
{
    BoardJointCacheEntry& entry = jointCache_[index];
    if (entry.built)
        return;
    const CWoxElemOutline& own = layer_->GetRotatedOutline();
    const CWoxElemOutline& theirs = other.GetRotatedOutline();
    // 1. The adjacent layer's outline edges, in this layer's plane.
    std::vector<Line2D> outlineLines;
    if (!theirs.polys.items.empty())
        for (const Line2D& e : StraightEdges(theirs.polys.items.front())) {
            // Mapped by its end points, as the neighbour's outline lies in its own plane; an edge
            // with an end that cannot be mapped is dropped.
            double u1 = e.P1.x, v1 = e.P1.y, u2 = e.P2.x, v2 = e.P2.y;
            if (!own.placement.MapFromPlane(theirs.placement, u1, v1, false) ||
                !own.placement.MapFromPlane(theirs.placement, u2, v2, false))
                continue;
            Line2D l;
            if (l.SetXY(u1, v1, u2, v2))
                outlineLines.push_back(l);
        }
    // 2. The vertical board edges, less their parts along the outline.
    for (CWoxBoardPanel* board : other.Boarding()->BoardList().Boards())
        for (const Line2D& e : StraightEdges(board->Face())) {
            double u1 = e.P1.x, v1 = e.P1.y, u2 = e.P2.x, v2 = e.P2.y;
            if (!own.placement.MapFromPlane(board->Face(), u1, v1, false) ||
                !own.placement.MapFromPlane(board->Face(), u2, v2, false))
                continue;
            Line2D mapped;
            if (!mapped.SetXY(u1, v1, u2, v2))
                continue;
            // Tested after mapping, so vertical means vertical in this layer's plane. An edge 2.5
            // long with dx 0.002 gives 0.0008 and stays; with dx 0.005 it gives 0.002 and is
            // dropped.
            if (std::fabs(mapped.dx) / mapped.length > 0.001)
                continue;
            // Board edges along the neighbour's outline are its border, not joints between boards,
            // so only the rest is stored.
            SegmentLessLines(mapped, outlineLines, entry.joints, false);
        }
    // 3.
    entry.built = true;
}

bool CWoxBoardingJob::KnowsJointLines() const
{
    for (const auto& entry : jointCache_)
        if (!entry.second.joints.empty())
            return true;
    return false;
}

// Reads the cache without filling it, so HasNeighbourJoints has to run first; otherwise the sum is
// 0.
double CWoxBoardingJob::SupportJointOverlap(const Line2D& line)
{
    double sum = 0.0;
    for (const auto& n : BoardedNeighbours())
        for (Line2D joint : jointCache_[n.first].joints) {
            double overlap = 0.0;
            if (joint.CollinearOverlap(line, 0.001, &overlap, false))
                sum += overlap;
        }
    return sum;
}

double CWoxBoardingJob::PieceJointOverlap(const PolyShape& piece)
{
    if (!HasNeighbourJoints())
        return 0.0;
    const std::vector<Line2D> outlineLines = OwnOutlineLines();
    std::vector<Line2D> lines;
    // The piece's edges on the layer's own outline are taken off, since a border there is no joint
    // that staggering could move.
    for (const Line2D& e : StraightEdges(piece))
        if (std::fabs(e.dx) / e.length < 0.001)
            SegmentLessLines(e, outlineLines, lines, false);
    double sum = 0.0;
    for (const auto& n : BoardedNeighbours())
        for (Line2D joint : jointCache_[n.first].joints)
            for (const Line2D& l : lines) {
                double overlap = 0.0;
                if (joint.CollinearOverlap(l, 0.001, &overlap, false))
                    sum += overlap;
            }
    // Overlaps add up per joint: a 2.5 long edge lying fully on one joint in each of the two
    // neighbours counts 5.0.
    return sum;
}

// --- segments

void SegmentLessLines(const Line2D& segment, const std::vector<Line2D>& lines, std::vector<Line2D>& out,
                      bool bothEnds)
{
    IntervalSet rest(0.00001);
    // Positions are measured as lengths from the segment's start, so the rest begins as the whole
    // segment.
    rest.Set(0.0, segment.length);
    const double ux = segment.UnitX(), uy = segment.UnitY();
    for (const Line2D& l : lines) {
        if (std::fabs(ux * l.UnitX() + uy * l.UnitY()) < kJobCosOneDegree)
            continue;
        if (std::fabs(segment.Project(l.P1, false, nullptr)) > 0.001)
            continue;
        if (bothEnds && std::fabs(segment.Project(l.P2, false, nullptr)) > 0.001)
            continue;
        double f = 0.0, g = 0.0;
        segment.Project(l.P1, false, &f);
        segment.Project(l.P2, false, &g);
        IntervalSet along(0.00001);
        // The line may run against the segment, so its two positions are put in order first. On a
        // segment 2.5 long, a line projecting to 3.0 and 2.0 removes 2.0 to 2.5 and leaves 0 to
        // 2.0.
        along.Set(std::min(f, g), std::max(f, g));
        rest.Subtract(along);
    }
    // A line in the middle splits the segment, so one call may append several pieces, or none when
    // it is fully covered. The output is added to, not cleared, which lets callers gather over
    // many edges.
    for (const Interval& i : rest.items) {
        Point2D a, b;
        segment.PointAt(i.a, a);
        segment.PointAt(i.b, b);
        Line2D piece;
        if (piece.Set(a, b))
            out.push_back(piece);
    }
}
