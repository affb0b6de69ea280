// The automatic rows of a board and of a target plank, worked out by hand on bodies built from
// bottom lines; the nails go into the list of a plank placed in the host.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BoardTestSupport.h"
#include "UndoStep.h"
#include "boards/NailPlacement.h"
#include "boards/NailingJob.h"
#include "geometry/BottomLine3D.h"
#include "machining/McList.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"

namespace {

using woxtest::BoardFixture;

constexpr double kBoardRowsPi = 3.14159265358979323846;

NailingPiece BoardRowsPiece(double x, double y, double z, double len, double tilt, double w, double h)
{
    NailingPiece p;
    CWoxBottomLine3D line;
    CWoxBottomLine3D::Build(line, x, y, z, len, 0, 0, 0, tilt, 0, w, h);
    EXPECT_TRUE(p.body.BuildFaces(line, PlankBodyOffsets{}));
    return p;
}

PolyShape BoardRowsBox(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    p.SetRect(x1, y1, x2, y2);
    return p;
}

// x1, y1, x2, y2, spacing, side of each nail line of the list, in its order.
void ExpectBoardRows(const CWoxMcList& list, const std::vector<std::vector<double>>& rows)
{
    ASSERT_EQ(list.Size(), rows.size());
    for (size_t i = 0; i < list.Size(); ++i) {
        SCOPED_TRACE(i);
        const CWoxMcBase& mc = list.At(i);
        EXPECT_EQ(mc.par[0], 307);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(mc.par[1 + k], rows[i][size_t(k)], 1e-9) << "par" << 1 + k;
        EXPECT_EQ(mc.par[6], 7);
        EXPECT_EQ(mc.par[7], rows[i][5]);
    }
}

class NailBoardRowsTest : public BoardFixture {};

// A board 1.2 x 2.7 (0.022 thick, y -0.011..0.011) on three studs 0.04 x 0.1 behind it: at
// x -0.02..0.02 and 1.18..1.22 (shared with the next boards) and 0.58..0.62. Each shared stud
// carries the board's edge as a row 0.01 (half the 0.02 strip) inside the board, kept 0.01
// (mindist_plank) from the stud's ends: 2.68 long, spacing 0.1 refitted to 2.6799/27. The
// middle stud gets the middle row over its centre line, ended 0.025 (maxdist_board) from the
// board's outline: 2.65 long, spacing 0.2 refitted to 2.6499/14. The studs lie behind face 1,
// so the heads are on side 4. The centre lines of the shared studs lie on the board's edges,
// which keep no 0.025 from them: no middle rows there.
TEST_F(NailBoardRowsTest, EdgeAndMiddleRowsOfABoard)
{
    const API_Guid g = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* holder = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
        ASSERT_NE(holder, nullptr);
        holder->GetMcList().Clear();
        CWoxNailingJob job;
        NailingPiece board = BoardRowsPiece(0, 0, 0, 1.2, 0, 0.022, 2.7);
        board.nailed = holder;
        const std::vector<NailingPiece> studs = {BoardRowsPiece(0.02, -0.061, 0, 2.7, kBoardRowsPi / 2, 0.1, 0.04),
                                                 BoardRowsPiece(0.62, -0.061, 0, 2.7, kBoardRowsPi / 2, 0.1, 0.04),
                                                 BoardRowsPiece(1.22, -0.061, 0, 2.7, kBoardRowsPi / 2, 0.1, 0.04)};
        NailingContext ctx;
        ctx.piece = &board;
        ctx.face = board.body.faces[1];
        ctx.polygons = {BoardRowsBox(0, 0, 1.2, 2.7)};
        PlanePolygon grown;
        FindBoardRegions(board.body, studs, job.Settings(), grown, ctx.regions);
        ASSERT_EQ(ctx.regions.size(), 3u);
        job.NailBoard(ctx);
        ExpectBoardRows(holder->GetMcList(), {{0.01, 0.01, 0.01, 2.69, 2.6799 / 27, 4},
                                              {0.6, 0.025, 0.6, 2.675, 2.6499 / 14, 4},
                                              {1.19, 0.01, 1.19, 2.69, 2.6799 / 27, 4}});
        // Each row is noted as placed with its stud.
        ASSERT_EQ(ctx.placed.size(), 3u);
        EXPECT_EQ(ctx.placed[1].second, &studs[1]);

        // A middle row beside an edge row of the same stud starts after that row's band: the
        // middle stud with a row placed along x 0.6 from y 0.025 to 1.0 leaves the centre line
        // free from 1.0; the band ends there (it is not lengthened), the row starts
        // mindist_nails (0.025) further at 1.025 with its begin trimmed by 0.2 - 0.025 = 0.175
        // and runs to 2.675: 1.65 long, (1.65 - 0.175) mod 0.2 = 0.075, r = 0.125 < 0.175, so
        // the trim shrinks to 0.175 - 0.175 * 0.125 / 0.175 = 0.05: from 1.075, 1.6 long,
        // spacing (1.6 - 0.0001) / 8.
        holder->GetMcList().Clear();
        std::vector<PlankRegion> middle = {ctx.regions[1]};
        ctx.regions = middle;
        ctx.placed.clear();
        Line2D placed;
        placed.SetXY(0.6, 0.025, 0.6, 1.0);
        ctx.placed.push_back({placed, &studs[1]});
        job.NailBoard(ctx);
        ExpectBoardRows(holder->GetMcList(), {{0.6, 1.075, 0.6, 2.675, 1.5999 / 8, 4}});
        holder->GetMcList().Clear();
        env.Close();
    });
}

// A board 0.6 x 2.7 on a frame whose studs stand between the plates: plates 0.045 high over
// the whole width (z 0..0.045 and 2.655..2.7), studs 0.045 wide at x 0..0.045 and
// 0.555..0.6 from z 0.045 to 2.655. Every edge row lies half its 0.045 strip (0.0225) in.
// - The plates' rows meet the studs' rows at corners inside the plates' footprints only:
//   they run from corner to corner, x 0.0225 to 0.5775, not moved (the corners are outside
//   the studs): 0.555 long, 6 gaps at 0.1 refitted, 0.5549/6.
// - The studs' rows meet the plates' rows at corners 0.0225 from the board edge, outside the
//   studs' footprints: each row is kept 0.01 (mindist_plank) from its stud's ends, z 0.055 to
//   2.645, so each corner lies d = 0.0325 before it and the trims are 0.1 - 0.0325 = 0.0675.
//   The row shrinks them to fit the spacing: 2.59 - 0.135 = 2.455, r = 0.1 - 0.055 = 0.045
//   below 0.135, so each trim loses 0.0675 * 0.045 / 0.135 = 0.0225: 0.045 each, the row runs
//   from 0.1 to 2.6, 25 gaps, 2.4999/25.
// No middle rows: every centre line lies 0.0225 from the board's outline, nearer than 0.025.
TEST_F(NailBoardRowsTest, CornersBeforeTheRowTrimIt)
{
    const API_Guid g = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* holder = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
        ASSERT_NE(holder, nullptr);
        holder->GetMcList().Clear();
        CWoxNailingJob job;
        NailingPiece board = BoardRowsPiece(0, 0, 0, 0.6, 0, 0.022, 2.7);
        board.nailed = holder;
        const std::vector<NailingPiece> frame = {
            BoardRowsPiece(0, -0.061, 0, 0.6, 0, 0.1, 0.045),
            BoardRowsPiece(0, -0.061, 2.655, 0.6, 0, 0.1, 0.045),
            BoardRowsPiece(0.045, -0.061, 0.045, 2.61, kBoardRowsPi / 2, 0.1, 0.045),
            BoardRowsPiece(0.6, -0.061, 0.045, 2.61, kBoardRowsPi / 2, 0.1, 0.045)};
        NailingContext ctx;
        ctx.piece = &board;
        ctx.face = board.body.faces[1];
        ctx.polygons = {BoardRowsBox(0, 0, 0.6, 2.7)};
        std::vector<Line2D> edges;
        std::vector<Segment2D> segs;
        ctx.polygons[0].GetEdgeSegments(segs, true, true);
        for (const Segment2D& e : segs) {
            Line2D line;
            if (line.SetXY(e.x1, e.y1, e.x2, e.y2))
                edges.push_back(line);
        }
        PlanePolygon grown;
        FindBoardRegions(board.body, frame, job.Settings(), grown, ctx.regions, &edges);
        ASSERT_EQ(ctx.regions.size(), 4u);
        job.NailBoard(ctx);
        ExpectBoardRows(holder->GetMcList(), {{0.0225, 0.0225, 0.5775, 0.0225, 0.5549 / 6, 4},
                                              {0.0225, 2.6775, 0.5775, 2.6775, 0.5549 / 6, 4},
                                              {0.0225, 0.1, 0.0225, 2.6, 2.4999 / 25, 4},
                                              {0.5775, 0.1, 0.5775, 2.6, 2.4999 / 25, 4}});
        holder->GetMcList().Clear();
        env.Close();
    });
}

// A batten 1.2 long along x, 0.022 deep (y 0..0.022) and 0.05 high (z 1.0..1.05), in front of
// a stud 0.04 wide (x 0.58..0.62, y -0.1..0): the layer's normal +y. The batten's heads are on
// its face away from the stud (side 4), the row runs on the stud's face toward the batten
// along its centre line, mapped onto the batten: across it at x 0.6, kept 0.01 from its
// edges (y 0.01..0.04), 0.03 long, shorter than the crossing spacing 0.05: trimmed where the
// batten's centre line meets it (0.015 from each end), so a single 0.001 piece at its middle.
// A batten standing along the stud (x 0.58..0.62, y 0..0.022) runs parallel: the row is its
// centre line over the stud, kept 0.01 from the ends: 2.68 long at 0.2 refitted, 2.6799/14.
TEST_F(NailBoardRowsTest, RowsOfATargetPlank)
{
    const API_Guid g = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    struct Case {
        const char* name;
        NailingPiece batten;
        std::vector<std::vector<double>> rows;
    } cases[] = {
        {"crossing", BoardRowsPiece(0, 0.011, 1.0, 1.2, 0, 0.022, 0.05), {{0.6, 0.025, 0.6, 0.026, 0.0009, 4}}},
        {"parallel", BoardRowsPiece(0.62, 0.011, 0, 2.7, kBoardRowsPi / 2, 0.022, 0.04),
         {{0.01, 0.02, 2.69, 0.02, 2.6799 / 14, 4}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            auto* holder = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
            ASSERT_NE(holder, nullptr);
            holder->GetMcList().Clear();
            CWoxNailingJob job;
            c.batten.nailed = holder;
            c.batten.target = 1;
            const NailingPiece stud = BoardRowsPiece(0.62, -0.05, 0, 2.7, kBoardRowsPi / 2, 0.1, 0.04);
            NailingContext ctx;
            ctx.piece = &c.batten;
            ctx.normal = {0, 1, 0};
            ctx.side = FacingSide(c.batten.body, ctx.normal, {0, 1, 0});
            std::vector<PlankSidePolygons> sides;
            c.batten.body.GetSidePolygons(sides, false);
            ctx.face = sides[size_t(ctx.side - 1)].face;
            ctx.polygons.assign(sides[size_t(ctx.side - 1)].polygons.items.begin(),
                                sides[size_t(ctx.side - 1)].polygons.items.end());
            PlankRegion region;
            region.plank = &stud;
            ctx.regions.push_back(region);
            job.NailPlank(ctx);
            ExpectBoardRows(holder->GetMcList(), c.rows);
            holder->GetMcList().Clear();
            env.Close();
        });
    }
}

// The crossing batten of RowsOfATargetPlank with bottom and top distances: its row runs along
// the face's Y axis (y 0..0.05), so they apply. The bottom distance 0.015 cuts the row's
// allowed piece at y 0.015 (already 0.01 from the outline) and limits its begin; the top
// distance 0.02 cuts it at 0.05 - 0.02 = 0.03 and limits its end. The piece, shorter than the
// crossing spacing 0.05, is not trimmed to the centre line but asks for single nails at its
// limited ends, with the spacing refitted to its length less 0.0001.
TEST_F(NailBoardRowsTest, BottomAndTopDistancesOnACrossing)
{
    const API_Guid g = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    const struct {
        const char* name;
        double bottom, top;
        std::vector<std::vector<double>> rows;
    } cases[] = {
        {"neither: one nail at the middle", 0, 0, {{0.6, 0.025, 0.6, 0.026, 0.0009, 4}}},
        {"bottom only: a nail at 0.015 (0.015..0.04)", 0.015, 0, {{0.6, 0.015, 0.6, 0.015, 0.0249, 4}}},
        {"top only: a nail at 0.03 (0.01..0.03)", 0, 0.02, {{0.6, 0.03, 0.6, 0.03, 0.0199, 4}}},
        {"both: nails at 0.015 and 0.03", 0.015, 0.02,
         {{0.6, 0.015, 0.6, 0.015, 0.0149, 4}, {0.6, 0.03, 0.6, 0.03, 0.0149, 4}}},
        {"distances of 0.00001 are off", 0.00001, 0.00001, {{0.6, 0.025, 0.6, 0.026, 0.0009, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            auto* holder = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
            ASSERT_NE(holder, nullptr);
            holder->GetMcList().Clear();
            CWoxNailingJob job;
            job.Settings().dist_bottom_crossing = c.bottom;
            job.Settings().dist_top_crossing = c.top;
            NailingPiece batten = BoardRowsPiece(0, 0.011, 1.0, 1.2, 0, 0.022, 0.05);
            batten.nailed = holder;
            batten.target = 1;
            const NailingPiece stud = BoardRowsPiece(0.62, -0.05, 0, 2.7, kBoardRowsPi / 2, 0.1, 0.04);
            NailingContext ctx;
            ctx.piece = &batten;
            ctx.normal = {0, 1, 0};
            ctx.side = FacingSide(batten.body, ctx.normal, {0, 1, 0});
            std::vector<PlankSidePolygons> sides;
            batten.body.GetSidePolygons(sides, false);
            ctx.face = sides[size_t(ctx.side - 1)].face;
            ctx.polygons.assign(sides[size_t(ctx.side - 1)].polygons.items.begin(),
                                sides[size_t(ctx.side - 1)].polygons.items.end());
            PlankRegion region;
            region.plank = &stud;
            ctx.regions.push_back(region);
            job.NailPlank(ctx);
            ExpectBoardRows(holder->GetMcList(), c.rows);
            holder->GetMcList().Clear();
            env.Close();
        });
    }
}

}  // namespace

namespace {

// The framing planks under a target plank, seen along the layer's normal (here the plan):
// a plank crossing it counts; one lying apart, one beside it and another target do not.
TEST_F(NailBoardRowsTest, PlankRegionsOfATarget)
{
    const auto place = [&](double x, double y, double angle) {
        return woxtest::PlacePlankObject(PlankPart(), {x, y, 0, angle}, {{"iEndX", {2.0}}}).guid;
    };
    const API_Guid target = place(0, 0, 0), crossing = place(1, -1, kBoardRowsPi / 2), apart = place(5, 5, 0),
                   beside = place(0, 0.3, 0), otherTarget = place(1.5, -1, kBoardRowsPi / 2);
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        CWoxNailingJob job;
        auto piece = [&](const API_Guid& g) {
            return dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
        };
        job.AddPiece(piece(target))->target = 1;
        for (const API_Guid& g : {apart, crossing, beside})
            job.AddPiece(piece(g));
        job.AddPiece(piece(otherTarget))->target = 1;
        ASSERT_EQ(job.Planks().size(), 5u);
        PlanePolygon plan;
        plan.InitRect({0, 0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 10, 10);
        NailingContext ctx;
        job.FindPlankRegions(ctx, job.Planks()[0], plan);
        ASSERT_EQ(ctx.regions.size(), 1u);
        EXPECT_EQ(ctx.regions[0].plank, &job.Planks()[2]);
        env.Close();
    });
}

}  // namespace
