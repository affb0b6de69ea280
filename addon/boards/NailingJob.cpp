/*
 * Gathers the settings and pieces a nailing run starts from, and removes nails from and adds them
 * to the pieces' machining lists. The stored settings are laid over defaults, and each piece is
 * filed as a board or a plank, with a master or source piece standing in for a projection, so that
 * body, layer link and nails belong to one piece. Targets must be marked, by list flag or by
 * layer, before RemoveAutoNails, which passes over other planks. Rows added here carry the managed
 * flag, by which a later run finds them again.
 */
#include "boards/NailingJob.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "boards/BoardPanel.h"
#include "machining/McList.h"
#include "pieces/ElemRefs.h"
#include "pieces/PlankList.h"
#include "machining/McNails.h"
#include "pieces/PlankHandler.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

// The stored record is a file users keep: every field stays where it has always been.
static_assert(offsetof(NailingSettings, spacing_edge) == 8, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_mid) == 16, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_lines) == 24, "WENA layout");
static_assert(offsetof(NailingSettings, mindist_board) == 32, "WENA layout");
static_assert(offsetof(NailingSettings, maxdist_board) == 40, "WENA layout");
static_assert(offsetof(NailingSettings, mindist_plank) == 48, "WENA layout");
static_assert(offsetof(NailingSettings, mindist_nails) == 56, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_plank_cross) == 64, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_plank_parallel) == 72, "WENA layout");
static_assert(offsetof(NailingSettings, target_layers) == 80, "WENA layout");
static_assert(offsetof(NailingSettings, remove_existing) == 336, "WENA layout");
static_assert(offsetof(NailingSettings, board_nailing) == 337, "WENA layout");
static_assert(offsetof(NailingSettings, plank_nailing) == 338, "WENA layout");
// The three one-byte flags end at 339; five reserved bytes carry the record to 344, a multiple of
// 8, so the doubles after them need no hidden padding.
static_assert(offsetof(NailingSettings, reserved339) == 339, "WENA layout");
static_assert(offsetof(NailingSettings, dist_bottom_crossing) == 344, "WENA layout");
static_assert(offsetof(NailingSettings, dist_top_crossing) == 352, "WENA layout");
static_assert(offsetof(NailingSettings, board_margin) == 360, "WENA layout");
static_assert(offsetof(NailingSettings, nail_depth) == 368, "WENA layout");

// Before C++17 a static constexpr array passed by pointer, as kTag is to the preference calls,
// needs this definition outside the class to link.
constexpr char NailingSettings::kTag[4];

void NailingSettings::SetDefaults()
{
    // Fields not set below stay zero: both passes are off, the crossing distances are off and the
    // target list is empty until a record or the caller fills them.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    spacing_edge = 0.1;
    spacing_mid = 0.2;
    spacing_lines = 0.2;
    mindist_board = 0.01;
    maxdist_board = 0.025;
    mindist_plank = 0.01;
    mindist_nails = 0.025;
    spacing_plank_cross = 0.05;
    spacing_plank_parallel = 0.2;
    remove_existing = 1;
    board_margin = 0.02;
    nail_depth = 0.05;
}

void NailingSettings::Write() const
{
    NailingSettings stored = *this;
    stored.reserved0 = 0;
    WoxSettings().WritePref(kTag, kSize, 0, &stored, 1);
}

CWoxNailingJob::CWoxNailingJob()
{
    LoadSettings(settings_);
}

CWoxNailingJob::~CWoxNailingJob() = default;

void CWoxNailingJob::LoadSettings(NailingSettings& settings)
{
    settings.SetDefaults();
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(NailingSettings::kTag, &header, 1);
    // A record of 360 bytes ends just before board_margin, so 0.02 and 0.05 remain from the
    // defaults; a longer one is cut at 376 so that the copy stays inside the struct.
    if (data != nullptr && header != nullptr && header->size > 0)
        std::memcpy(static_cast<void*>(&settings), data,
                    size_t(std::min(header->size, NailingSettings::kSize)));
    // Readers of the target list take it as one terminated text; a damaged record must not
    // lead them past the field.
    settings.target_layers[sizeof settings.target_layers - 1] = '\0';
    // Checked after the copy, because the stored value may be smaller: a stored 0 becomes 0.001.
    if (settings.board_margin < NailingSettings::kMinBoardMargin)
        settings.board_margin = NailingSettings::kMinBoardMargin;
}

namespace {

// A layer link that came to the piece through another layer names no layer it is nailed in.
constexpr uint8_t kNailingLinkThroughLayer = 0x02;

}  // namespace

API_Guid NailingLayerLink(IWoxPlankHandler& piece, bool preferClear)
{
    API_Guid first = APINULLGuid;
    for (const CWoxElemRef& r : piece.GetElemRefs().Refs()) {
        if (r.kind != kRefElemLayer || (r.flags & kNailingLinkThroughLayer) != 0)
            continue;
        // For links with flags 1 and then 0, preferClear passes over the first and returns the
        // second; without it the first is returned at once.
        if (!preferClear || r.flags == 0)
            return r.guid;
        if (first == APINULLGuid)
            first = r.guid;
    }
    return first;
}

NailingPiece* CWoxNailingJob::AddPiece(IWoxPlankHandler* piece)
{
    if (piece == nullptr)
        return nullptr;
    NailingPiece entry;
    const bool projection = piece->GetProjInfo(nullptr) != 0;
    // Boards are tested first, so a piece with both kind bits is filed as a board. One without a
    // master is dropped.
    if ((piece->KindFlags() & kElemKindBoard) != 0) {
        auto* board = dynamic_cast<CWoxBoardPanel*>(piece);
        CWoxBoardPanel* master = board != nullptr ? board->GetMasterBoard() : nullptr;
        if (master == nullptr)
            return nullptr;
        entry.nailed = master;
        entry.projection = projection ? piece : nullptr;
        entry.body.SetPlank(master);
        entry.layerGuid = NailingLayerLink(*master, false);
        boards_.push_back(std::move(entry));
        // Null although the board was added; a caller that must know compares the list sizes, as
        // CollectSelection does.
        return nullptr;
    }
    if ((piece->KindFlags() & kElemKindPlank) == 0)
        return nullptr;
    if (projection) {
        const CWoxElemRef* ref = piece->GetElemRefs().FindByKind(kRefMaster);
        if (ref == nullptr || ref->guid == APINULLGuid)
            return nullptr;
        // The cast of a null handler is null too, so a source that is not found and one of another
        // kind leave by the same test.
        auto* source = dynamic_cast<IWoxPlankHandler*>(WoxSettings().FindElemHandler(ref->guid, 7));
        if (source == nullptr)
            return nullptr;
        entry.nailed = source;
        entry.projection = piece;
    } else {
        entry.nailed = piece;
    }
    entry.body.SetPlank(entry.nailed);
    entry.layerGuid = NailingLayerLink(*entry.nailed, false);
    planks_.push_back(std::move(entry));
    return &planks_.back();
}

void CWoxNailingJob::AddPlankList(const CWoxPlankList& list)
{
    for (const CWoxPlankList::Entry& e : list.Entries()) {
        // The pointer is used before the next AddPiece, which may move the entries.
        NailingPiece* plank = AddPiece(e.piece);
        if (plank != nullptr && (e.flags & 1) != 0)
            plank->target = 1;
    }
}

void CWoxNailingJob::SetTargetLayers(const std::set<API_Guid>& layers)
{
    for (NailingPiece& plank : planks_)
        if (layers.count(plank.layerGuid) != 0)
            plank.target = 1;
}

int CompareBoardsByDistance(const NailingPiece& a, const NailingPiece& b)
{
    return a.sortKey < b.sortKey ? -1 : (b.sortKey < a.sortKey ? 1 : 0);
}

void SortBoardsByDistance(std::vector<NailingPiece>& boards)
{
    // The order is worked out on indices, and each board (bodies and all) copied once.
    std::vector<size_t> order(boards.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Keys 0.3, 0.1, 0.1 give the order 1, 2, 0: the equal boards keep their sequence.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareBoardsByDistance(boards[a], boards[b]) < 0;
    });
    bool sorted = true;
    for (size_t i = 0; i < order.size() && sorted; ++i)
        sorted = order[i] == i;
    if (sorted)
        return;
    std::vector<NailingPiece> out;
    out.reserve(boards.size());
    for (size_t i : order)
        out.push_back(std::move(boards[i]));
    // The old storage goes with out, so pointers to boards taken before the sort no longer hold.
    boards.swap(out);
}

void RemoveManagedNails(CWoxMcList& list, bool boardSides)
{
    // Walking backwards, a removal shifts only entries already visited. The test comes before the
    // decrement, so the unsigned index stops after 0.
    for (size_t i = list.Size(); i-- > 0;) {
        const CWoxMcBase& mc = list.At(i);
        const int32_t type = int32_t(mc.par[0]);
        bool remove = false;
        if (type == 306)
            remove = (int32_t(mc.par[9]) & kNailManagedFlag) != 0;
        else if (type == 307) {
            const int32_t side = int32_t(mc.par[7]);
            // Parameters are doubles, cut to integers for the bit test: flags 7 contain 2 and the
            // line goes, flags 5 do not and it stays.
            remove = (int32_t(mc.par[6]) & kNailManagedFlag) != 0 && (!boardSides || side == 2 || side == 4);
        }
        if (remove)
            list.RemoveAt(i, true);
    }
}

void AddNailLines(CWoxMcList& list, const Line2D& row, double spacing, int flags, int side)
{
    auto add = [&](const Point2D& a, const Point2D& b) {
        auto mc = std::make_unique<CWoxMcNailLine>();
        mc->par[1] = a.x;
        mc->par[2] = a.y;
        mc->par[3] = b.x;
        mc->par[4] = b.y;
        mc->par[5] = spacing;
        mc->par[6] = kNailRowFlags;
        mc->par[7] = side;
        list.AddMerged(std::move(mc), 1);
    };
    // A single nail is a line whose two ends coincide.
    if ((flags & 4) != 0)
        add(row.P1, row.P1);
    if ((flags & 8) != 0)
        add(row.P2, row.P2);
    // 12 is 4 and 8 together: flags 2 give the whole row, 6 one nail at P1, 12 a nail at each end
    // and no row.
    if ((flags & 12) == 0)
        add(row.P1, row.P2);
}

void CWoxNailingJob::RemoveAutoNails()
{
    if (settings_.remove_existing == 0)
        return;
    for (NailingPiece& board : boards_)
        if (board.nailed != nullptr)
            RemoveManagedNails(board.nailed->GetMcList(), true);
    // Framing planks keep their managed nails, since only targets receive new rows in the plank
    // pass.
    for (NailingPiece& plank : planks_)
        if (plank.target != 0 && plank.nailed != nullptr)
            RemoveManagedNails(plank.nailed->GetMcList(), false);
}
