#pragma once
// The automatic nailing: boards nailed onto the framing planks under them, and chosen target
// planks onto the planks they lie on. One job is one run: its settings record (kept in the
// main configuration file as "WENA"), the boards and planks to work on, the user's nailing
// lines and the areas nails keep out of.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ApiTypes.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "pieces/body/PlankBody.h"

class CWoxElemParent;
class CWoxMcList;
struct NailingContext;
class PlanePolygon;
class CWoxPlankList;
class IWoxPlankHandler;

// The nailing settings, byte for byte as stored (376 bytes, little-endian, lengths in
// metres). The dialog edits it, scripts override single fields, every job starts from it.
struct NailingSettings {
    int32_t reserved0;               // always stored as 0
    uint8_t reserved4[4];
    double spacing_edge;             // along the rows at board edges
    double spacing_mid;              // along the rows over the planks' centre lines
    double spacing_lines;            // along the user's nailing lines
    double mindist_board;            // least distance of a nail from its board's edge
    double maxdist_board;            // greatest distance of an edge row from the board edge
    double mindist_plank;            // least distance of a nail from the edge of its plank
    double mindist_nails;            // least distance between two nails in one plank
    double spacing_plank_cross;      // where a target plank crosses a framing plank
    double spacing_plank_parallel;   // where a target plank runs along a framing plank
    char target_layers[256];         // the dialog's chosen target layers, one terminated text
    uint8_t remove_existing;         // remove earlier managed nails before the run
    uint8_t board_nailing;           // run the board pass
    uint8_t plank_nailing;           // run the plank pass
    uint8_t reserved339[5];
    double dist_bottom_crossing;     // plank pass: rows along the face's Y keep off its bottom (0 off)
    double dist_top_crossing;        // the same from its top
    double board_margin;             // a board's body grown by this when its planks are sought
    double nail_depth;               // how near a face an existing nail of a neighbour counts

    static constexpr char kTag[4] = {'W', 'E', 'N', 'A'};
    static constexpr int32_t kSize = 376;
    // A board grown by less would miss planks that touch it exactly.
    static constexpr double kMinBoardMargin = 0.001;

    NailingSettings() { SetDefaults(); }
    // Every field its default, the rest zero.
    void SetDefaults();
    // Stored as the preference "WENA" (the whole record, its first field 0); it reaches the
    // configuration file when the add-on unloads.
    void Write() const;
};
static_assert(sizeof(NailingSettings) == NailingSettings::kSize, "the nailing record is 376 bytes");

// One board or plank of a job.
struct NailingPiece {
    CWoxPlankBody body;                          // of the piece whose faces are nailed
    IWoxPlankHandler* nailed = nullptr;          // receives the nails (a projection's source)
    IWoxPlankHandler* projection = nullptr;      // the projection chosen, or null
    API_Guid layerGuid = APINULLGuid;            // the element layer the piece belongs to
    double sortKey = 0.0;                        // boards: their order in the run
    uint8_t target = 0;                          // planks: 1 nailed onto others, 0 framing
};

// A piece of the element the nailed piece belongs to, as the search for neighbours with
// nails sees it.
struct NailingElemPiece {
    CWoxPlankBody body;
    IWoxPlankHandler* piece = nullptr;
    API_Guid layerGuid = APINULLGuid;          // its layer link
    std::unique_ptr<CWoxMcList> storedList;     // its machinings as stored, read when first needed
    bool storedHasNailLine = false;             // whether storedList holds a nail line
    NailingElemPiece();
    ~NailingElemPiece();
    NailingElemPiece(NailingElemPiece&&) noexcept;
    NailingElemPiece& operator=(NailingElemPiece&&) noexcept;
};

// The element layer a piece belongs to: its first layer link (1003) that did not come through
// another layer (flag 0x02 clear), a link whose flags are all clear preferred; null when there
// is none.
API_Guid NailingLayerLink(IWoxPlankHandler& piece, bool preferClear);

// Boards of a job by the signed plane distance kept in their sort key, ascending: <0, 0, >0.
int CompareBoardsByDistance(const NailingPiece& a, const NailingPiece& b);
// The boards in that order, equal keys keeping their order (a merge sort).
void SortBoardsByDistance(std::vector<NailingPiece>& boards);

// The flag of nail groups (par9) and nail lines (par6) that the automatic nailing made.
constexpr int32_t kNailManagedFlag = 2;
// par6 of the rows the automatic nailing adds: both sides, managed, and 4.
constexpr double kNailRowFlags = 7.0;

// The managed nails of the list removed, walking from its last machining to its first: nail
// groups with the managed flag, and nail lines with it (with boardSides only those on sides 2
// and 4). Removals are reported to the list's owner.
void RemoveManagedNails(CWoxMcList& list, bool boardSides);

// One row as nail-line machinings merged into the list: with flag 4 a single nail at its
// begin, with 8 one at its end (both with both), else the row; spacing, par6 7 and the side.
void AddNailLines(CWoxMcList& list, const Line2D& row, double spacing, int flags, int side);

class CWoxNailingJob {
public:
    // The defaults, then the stored record over them.
    CWoxNailingJob();
    ~CWoxNailingJob();
    CWoxNailingJob(const CWoxNailingJob&) = delete;
    CWoxNailingJob& operator=(const CWoxNailingJob&) = delete;

    // The defaults, then as much of the stored "WENA" as it holds (a shorter record keeps
    // the later defaults); the board margin is at least kMinBoardMargin afterwards.
    static void LoadSettings(NailingSettings& settings);

    // A board (its master is nailed, a projection board kept as the projection) or a plank
    // (a projection plank's source is nailed; without its source nothing is added); other
    // kinds are passed over. The new plank entry, null for boards and pieces not added; it
    // stays valid until the next plank is added.
    NailingPiece* AddPiece(IWoxPlankHandler* piece);
    // Every piece of the list in its order; a plank whose flags have bit 0 is a target.
    void AddPlankList(const CWoxPlankList& list);
    // Every plank entry on one of the layers becomes a target (targets stay targets).
    void SetTargetLayers(const std::set<API_Guid>& layers);
    // The host selection under the wait cursor: objects as pieces (through the environment's
    // cache), fills as excluded areas, lines as nailing lines. True when a board or plank
    // was added.
    bool CollectSelection();
    // The nails an earlier run made, removed (when the settings say so).
    void RemoveAutoNails();
    // The nails of the board pass and the plank pass, into the pieces' machining lists.
    void Run();

    // Run's parts, open for tests.
    // The bodies of every piece of every layer of the element, each once (a layer's planks,
    // then its other pieces); they replace the pieces of the element before.
    void LoadElementPieces(CWoxElemParent& parent);
    const std::vector<NailingElemPiece>& ElementPieces() const { return elemPieces_; }
    // The element's pieces of other layers that meet the nailed piece (its body grown by
    // nail_depth on the faces nearer the context's normal) and carry nail lines, into the
    // context's neighbours.
    void FindNeighbourPieces(NailingContext& ctx, const NailingPiece& nailed);
    // The framing planks (non-targets) whose outline seen along the layer's normal, cut by
    // their endings, overlaps the target's, as regions without footprints.
    void FindPlankRegions(NailingContext& ctx, const NailingPiece& target, const PlanePolygon& layerPlane);
    // The automatic rows of a board: edge rows (with their corners) and middle rows of each
    // region.
    void NailBoard(NailingContext& ctx);
    // The automatic rows of a target plank on each framing plank it lies on.
    void NailPlank(NailingContext& ctx);

    // The nails of one row on the context's piece: kept inside
    // the face's polygons by the clearance, out of the bands of rows placed into the same
    // framing plank and out of the excluded areas, spaced past existing nails. framing may be
    // null; flags 2 (run toward +x, or +y), 4 and 8 (single nails at the begin, the end).
    void NailRow(NailingContext& ctx, const NailingPiece* framing, Line2D row, double beginTrim, double endTrim,
                 double spacing, int flags, double clearance);
    // The job's nailing lines as rows on the context's piece: on a board (isBoard) the pieces
    // of each line over each region's footprint that keep mindist_plank from its outline, on
    // a target plank the whole line.
    void NailDrawnLines(NailingContext& ctx, bool isBoard);
    // The machinings of one row on the context's piece, the row noted as placed.
    void AddNailRow(NailingContext& ctx, const NailingPiece* framing, const Line2D& row, double spacing, int flags,
                    int side);

    NailingSettings& Settings() { return settings_; }
    std::vector<PolyShape>& FreeAreas() { return freeAreas_; }
    std::vector<Line2D>& Lines() { return lines_; }
    const NailingSettings& Settings() const { return settings_; }
    const std::vector<NailingPiece>& Boards() const { return boards_; }
    const std::vector<NailingPiece>& Planks() const { return planks_; }
    const std::vector<Line2D>& Lines() const { return lines_; }
    const std::vector<PolyShape>& FreeAreas() const { return freeAreas_; }

private:
    NailingSettings settings_;
    std::vector<NailingPiece> boards_;
    std::vector<NailingPiece> planks_;
    std::vector<Line2D> lines_;          // plan coordinates
    std::vector<PolyShape> freeAreas_;   // plan coordinates
    std::vector<NailingElemPiece> elemPieces_;
};
