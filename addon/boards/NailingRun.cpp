// The run of the automatic nailing: the pieces of the selection, the boards in their order,
// the board pass and the plank pass, each piece with the element it belongs to opened and its
// neighbours that already carry nails found.

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "ApiDrawing.h"
#include "ApiMemo.h"
#include "boards/NailPlacement.h"
#include "boards/NailingJob.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "machining/McList.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/WaitCursor.h"

NailingElemPiece::NailingElemPiece() = default;
NailingElemPiece::~NailingElemPiece() = default;
NailingElemPiece::NailingElemPiece(NailingElemPiece&&) noexcept = default;
NailingElemPiece& NailingElemPiece::operator=(NailingElemPiece&&) noexcept = default;

namespace {

struct NailingFillMemo {
    API_ElementMemo memo{};
    ~NailingFillMemo() { ACAPI_DisposeElemMemoHdls(&memo); }
};

bool NailingListHasNailLine(const CWoxMcList& list)
{
    for (size_t i = 0; i < list.Size(); ++i)
        if (int32_t(list.At(i).par[0]) == 307)
            return true;
    return false;
}

// The face of the nailed piece: its plane polygon and its polygons trimmed by the endings,
// with the transforms of the projection piece when there is one.
void NailingSetFace(NailingContext& ctx, const NailingPiece& piece, int face, std::vector<PlankSidePolygons>& sides)
{
    // Worked out once for the faces of one piece tried in turn.
    if (sides.empty())
        piece.body.GetSidePolygons(sides, false);
    ctx.face = sides[size_t(face)].face;
    ctx.polygons.assign(sides[size_t(face)].polygons.items.begin(), sides[size_t(face)].polygons.items.end());
    TranMat3D tran[2];
    if (piece.projection != nullptr)
        CWoxPlankBody(piece.projection).Get2DTran(face, tran);
    else
        piece.body.Get2DTran(face, tran);
    ctx.planToFace = tran[0];
    ctx.faceToPlan = tran[1];
}

// The framing planks of a run by where they lie, so that a board meets only the planks near
// it and a run over many elements does not take every board to every plank. Space is cut
// into cubes of kCell; a plank is listed in every cube its box (grown by kPlankReach) meets.
// A plank whose box spans more than kMostCells cubes is always a candidate.
class NailingPlankGrid {
public:
    explicit NailingPlankGrid(const std::vector<NailingPiece>& planks) : planks_(planks)
    {
        for (size_t i = 0; i < planks.size(); ++i) {
            API_Box3D box{};
            planks[i].body.GetBoundingBox(box);
            Cells cells;
            if (!CellsOf(box, kPlankReach, cells)) {
                everywhere_.push_back(i);
                continue;
            }
            for (int64_t x = cells.lo[0]; x <= cells.hi[0]; ++x)
                for (int64_t y = cells.lo[1]; y <= cells.hi[1]; ++y)
                    for (int64_t z = cells.lo[2]; z <= cells.hi[2]; ++z)
                        cells_[Key(x, y, z)].push_back(i);
        }
    }

    // The planks whose cubes the box grown by reach meets, in the order of the run's list:
    // a superset of those whose bodies come within reach of the box.
    void Near(const API_Box3D& box, double reach, std::vector<const NailingPiece*>& out) const
    {
        out.clear();
        Cells cells;
        if (!CellsOf(box, reach, cells)) {
            for (const NailingPiece& p : planks_)
                out.push_back(&p);
            return;
        }
        std::vector<size_t> found = everywhere_;
        for (int64_t x = cells.lo[0]; x <= cells.hi[0]; ++x)
            for (int64_t y = cells.lo[1]; y <= cells.hi[1]; ++y)
                for (int64_t z = cells.lo[2]; z <= cells.hi[2]; ++z) {
                    const auto it = cells_.find(Key(x, y, z));
                    if (it != cells_.end())
                        found.insert(found.end(), it->second.begin(), it->second.end());
                }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (size_t i : found)
            out.push_back(&planks_[i]);
    }

private:
    static constexpr double kCell = 1.0;
    static constexpr double kPlankReach = 0.01;
    static constexpr int64_t kMostCells = 4096;

    struct Cells {
        int64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    };

    // The cubes of the grown box; false for a box that is not finite or spans too many.
    static bool CellsOf(const API_Box3D& box, double reach, Cells& out)
    {
        const double lo[3] = {box.xMin - reach, box.yMin - reach, box.zMin - reach};
        const double hi[3] = {box.xMax + reach, box.yMax + reach, box.zMax + reach};
        int64_t count = 1;
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(lo[k]) || !std::isfinite(hi[k]) || hi[k] < lo[k] || std::fabs(lo[k]) > 1e9 ||
                std::fabs(hi[k]) > 1e9)
                return false;
            out.lo[k] = int64_t(std::floor(lo[k] / kCell));
            out.hi[k] = int64_t(std::floor(hi[k] / kCell));
            count *= out.hi[k] - out.lo[k] + 1;
            if (count > kMostCells)
                return false;
        }
        return true;
    }
    static uint64_t Key(int64_t x, int64_t y, int64_t z)
    {
        // 21 bits each: cubes of 1 m up to a million metres either way.
        const auto part = [](int64_t v) { return uint64_t(v) & ((uint64_t(1) << 21) - 1); };
        return part(x) << 42 | part(y) << 21 | part(z);
    }

    const std::vector<NailingPiece>& planks_;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
    std::vector<size_t> everywhere_;
};

}  // namespace

bool CWoxNailingJob::CollectSelection()
{
    WaitCursor wait;
    vx::CElemListHolderNoDup list;
    list.CollectSelection(API_ZombieElemID, false, false, false, true);
    // Room for every selected piece at once: an entry holds a whole body, and growing the
    // lists would move every entry made so far.
    boards_.reserve(boards_.size() + list.GetCount());
    planks_.reserve(planks_.size() + list.GetCount());
    bool added = false;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem;
        if (list.GetElem(i, elem) != NoError)
            continue;
        switch (elem.header.typeID) {
        case API_ObjectID: {
            CWoxElemBase* found = WoxSettings().GetOpEnvX()->Container().FindOrCreateForElem(elem, 5);
            auto* piece = dynamic_cast<IWoxPlankHandler*>(found);
            if (piece == nullptr)
                break;
            const size_t before = boards_.size() + planks_.size();
            AddPiece(piece);
            added = added || boards_.size() + planks_.size() > before;
            break;
        }
        case API_HatchID: {
            NailingFillMemo memo;
            PolyShape area;
            if (ACAPI_Element_GetMemo(&elem.header.guid, &memo.memo, APIMemoMask_Polygon) == NoError &&
                area.SetFromElement(elem, false, true, &memo.memo) && area.HasSize())
                freeAreas_.push_back(area);
            break;
        }
        case API_LineID: {
            const API_LineType line = ElemRecordAs<API_LineType>(elem);
            Line2D l;
            if (l.SetXY(line.begC.x, line.begC.y, line.endC.x, line.endC.y))
                lines_.push_back(l);
            break;
        }
        default:
            break;
        }
    }
    return added;
}

void CWoxNailingJob::LoadElementPieces(CWoxElemParent& parent)
{
    elemPieces_.clear();
    CWoxContainerBase& container = WoxSettings().GetOpEnvX()->Container();
    std::set<IWoxPlankHandler*> seen;
    for (const auto& layer : parent.Layers()) {
        // The layer's planks first, then its other pieces.
        for (const bool planks : {true, false}) {
            for (const CWoxElemRef& r : layer->Refs().Refs().Refs()) {
                if (planks ? r.kind != kRefLayerPlank : r.kind != kRefLayerBoard)
                    continue;
                auto* piece = dynamic_cast<IWoxPlankHandler*>(container.FindOrCreate(r.guid, 15));
                if (piece == nullptr || !seen.insert(piece).second)
                    continue;
                NailingElemPiece e;
                e.piece = piece;
                e.body.SetPlank(piece);
                e.layerGuid = NailingLayerLink(*piece, true);
                elemPieces_.push_back(std::move(e));
            }
        }
    }
}

void CWoxNailingJob::FindNeighbourPieces(NailingContext& ctx, const NailingPiece& nailed)
{
    ctx.neighbours.clear();
    if (nailed.nailed == nullptr)
        return;
    // 1. Grown toward the layer's normal: on the height faces when face 0 lies across it.
    PlankBodyOffsets grow;
    const double d0 = std::fabs(PlaneNormal(nailed.body.faces[0].plane).Dot(ctx.normal));
    const double d1 = std::fabs(PlaneNormal(nailed.body.faces[1].plane).Dot(ctx.normal));
    if (d0 > d1)
        grow.top = grow.bottom = settings_.nail_depth;
    else
        grow.left = grow.right = settings_.nail_depth;
    CWoxPlankBody grown;
    if (!grown.BuildFaces(nailed.body.bottomLine, grow))
        return;
    grown.handler = nailed.body.handler;
    // 2.
    const API_Guid layer = NailingLayerLink(*nailed.nailed, true);
    // 3.
    for (NailingElemPiece& p : elemPieces_) {
        if (p.piece == nailed.nailed || p.layerGuid == layer)
            continue;
        // Rows this run added are in the piece's open list; otherwise its stored machinings
        // are read, so that looking does not mark the piece for writing. A piece without nail
        // lines is no neighbour wherever it lies, so the lists are looked at before the bodies.
        const CWoxMcList* list = nullptr;
        if (p.piece->McListChanged()) {
            list = &p.piece->GetMcList();
        } else {
            if (p.storedList == nullptr) {
                auto read = std::make_unique<CWoxMcList>(nullptr);
                p.piece->GetMcTbl(*read);
                p.storedHasNailLine = NailingListHasNailLine(*read);
                p.storedList = std::move(read);
            }
            if (!p.storedHasNailLine)
                continue;
            list = p.storedList.get();
        }
        if (!NailingListHasNailLine(*list))
            continue;
        // Only the answer counts, not the hits face by face.
        if (!grown.IntersectsBody(p.body) || !p.body.IntersectsBody(grown))
            continue;
        ctx.neighbours.push_back({&p.body, list});
    }
}

void CWoxNailingJob::Run()
{
    WaitCursor wait;
    // 1. The boards by their distance from the first board's face 1, turned toward the
    //    framing planks.
    if (!boards_.empty()) {
        PlaneEq ref = boards_.front().body.faces[1].plane;
        for (const NailingPiece& p : planks_) {
            if (p.target != 0)
                continue;
            if (PlaneDist(ref, p.body.bottomLine.p0) < 0.0)
                ref = {-ref.a, -ref.b, -ref.c, -ref.d};
            break;
        }
        for (NailingPiece& b : boards_)
            b.sortKey = PlaneDist(ref, b.body.bottomLine.p0);
        SortBoardsByDistance(boards_);
    }

    std::unique_ptr<CWoxElemParent> parent;
    struct Release {
        std::unique_ptr<CWoxElemParent>& parent;
        std::vector<NailingElemPiece>& pieces;
        ~Release()
        {
            pieces.clear();
            parent.reset();
        }
    } release{parent, elemPieces_};
    // The piece's layer in the open element, else in the element opened from it; null when
    // the element does not hold it. The element is opened without its plank sets: the run
    // takes the layers' pieces from their references (LoadElementPieces), and measuring every
    // plank of every layer for sets nothing reads would be work for nothing.
    auto layerOf = [&](const NailingPiece& piece) -> CWoxElem* {
        if (parent != nullptr)
            if (CWoxElem* layer = parent->FindElem(piece.layerGuid))
                return layer;
        elemPieces_.clear();
        parent.reset();
        parent = std::make_unique<CWoxElemParent>();
        parent->Open(piece.layerGuid, true, nullptr, 0);
        CWoxElem* layer = parent->FindElem(piece.layerGuid);
        if (layer != nullptr)
            LoadElementPieces(*parent);
        return layer;
    };

    // 2.
    if (settings_.board_nailing != 0) {
        const NailingPlankGrid grid(planks_);
        std::vector<const NailingPiece*> near;
        for (NailingPiece& board : boards_) {
            // A board placed on its own belongs to no element layer: passed over.
            if (board.layerGuid == APINULLGuid || layerOf(board) == nullptr)
                continue;
            NailingContext ctx;
            ctx.piece = &board;
            FindNeighbourPieces(ctx, board);
            // The planks the board, grown by its margin, may touch.
            API_Box3D box{};
            board.body.GetBoundingBox(box);
            grid.Near(box, std::max(settings_.board_margin, 0.0), near);
            // Face 1 lies in the layer's plane, facing against the layer's normal: on the
            // framing of a boarding layer stacked after its stud layer. A boarding layer
            // stacked before it has its framing beyond face 3, which is nailed then (its 2D
            // axes are face 1's; the heads go on face 1, side 2).
            std::vector<PlankSidePolygons> sides;
            for (const int face : {1, 3}) {
                NailingSetFace(ctx, board, face, sides);
                std::vector<Line2D> edges;
                for (const PolyShape& polygon : ctx.polygons) {
                    std::vector<Segment2D> segs;
                    polygon.GetEdgeSegments(segs, true, true);
                    for (const Segment2D& s : segs) {
                        Line2D line;
                        if (line.SetXY(s.x1, s.y1, s.x2, s.y2))
                            edges.push_back(line);
                    }
                }
                // The board is nailed onto the framing of its own element: a plank of another
                // element touching it (the end stud of a wall meeting this one in a corner or
                // a T, against the inner boarding) would otherwise take the face and leave
                // the board's own studs without nails.
                const auto framing = [&](const NailingPiece& plank) {
                    return plank.layerGuid == APINULLGuid || parent->FindElem(plank.layerGuid) != nullptr;
                };
                PlanePolygon grownFace;
                FindBoardRegions(board.body, near, settings_, grownFace, ctx.regions, &edges, face, framing);
                // Face 3 only over framing: target planks lying on the board (its battens)
                // never make it the face to nail.
                if (face == 3 && std::none_of(ctx.regions.begin(), ctx.regions.end(),
                                              [](const PlankRegion& r) { return r.plank->target == 0; }))
                    ctx.regions.clear();
                if (!ctx.regions.empty())
                    break;
            }
            if (ctx.regions.empty())
                continue;
            NailDrawnLines(ctx, true);
            NailBoard(ctx);
        }
    }

    // 3.
    if (settings_.plank_nailing != 0) {
        for (NailingPiece& plank : planks_) {
            if (plank.target == 0)
                continue;
            CWoxElem* layer = layerOf(plank);
            if (layer == nullptr)
                continue;
            const CWoxElemOutline& outline = layer->Outline();
            NailingContext ctx;
            ctx.piece = &plank;
            ctx.normal = outline.normal;
            FindNeighbourPieces(ctx, plank);
            ctx.side = FacingSide(plank.body, ctx.normal, outline.origin + outline.normal);
            std::vector<PlankSidePolygons> sides;
            NailingSetFace(ctx, plank, ctx.side - 1, sides);
            FindPlankRegions(ctx, plank, outline.placement);
            if (ctx.regions.empty())
                continue;
            NailDrawnLines(ctx, false);
            NailPlank(ctx);
        }
    }
}
