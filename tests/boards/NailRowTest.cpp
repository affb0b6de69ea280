// One nail row on a piece: its nail lines as they reach the piece's machining list, the row
// refitted, trimmed, turned toward +x, broken by an excluded fill and by the band of a row
// already in the same framing plank, and broken into single nails by existing nails.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "UndoStep.h"
#include "boards/NailPlacement.h"
#include "boards/NailingJob.h"
#include "machining/McList.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"

namespace {

using woxtest::BoardFixture;

struct NailRowCase {
    const char* name;
    Line2D row;
    double a, b, spacing;
    int flags;
    std::vector<PolyShape> fills;
    std::vector<Line2D> placedSamePlank;
    // Expected nail lines: x1, y1, x2, y2, spacing each.
    std::vector<std::vector<double>> lines;
};

Line2D NailRowLine(double x1, double y1, double x2, double y2)
{
    Line2D l;
    l.SetXY(x1, y1, x2, y2);
    return l;
}

PolyShape NailRowBox(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    p.SetRect(x1, y1, x2, y2);
    return p;
}

class NailRowTest : public BoardFixture {};

TEST_F(NailRowTest, RowsOnAPiece)
{
    const NailRowCase cases[] = {
        {"refitted", NailRowLine(0, 0, 1, 0), 0, 0, 0.2, 0, {}, {}, {{0, 0, 1, 0, 0.19998}}},
        {"trimmed", NailRowLine(0, 0, 1, 0), 0.05, 0.05, 0.2, 0, {}, {}, {{0.05, 0, 0.95, 0, (0.9 - 0.0001) / 5}}},
        // The 0.001 piece from the middle, refitted: (0.001 - 0.0001)/1.
        {"too short for its trims", NailRowLine(0, 0, 0.1, 0), 0.05, 0.05, 0.2, 0, {}, {}, {{0.05, 0, 0.051, 0, 0.001 - 0.0001}}},
        {"turned toward +x", NailRowLine(1, 0, 0, 0), 0, 0, 0.2, 2, {}, {}, {{0, 0, 1, 0, 0.19998}}},
        {"across a fill", NailRowLine(0, 0, 1, 0), 0, 0, 0.2, 0, {NailRowBox(0.4, -1, 0.6, 1)}, {},
         {{0, 0, 0.4, 0, (0.4 - 0.0001) / 2}, {0.6, 0, 1, 0, (0.4 - 0.0001) / 2}}},
        // A placed row across the new one at x 0.5: its band is 0.475..0.525.
        {"beside a placed row", NailRowLine(0, 0, 1, 0), 0, 0, 0.2, 0, {}, {NailRowLine(0.5, -0.5, 0.5, 0.5)},
         {{0, 0, 0.475, 0, (0.475 - 0.0001) / 3}, {0.525, 0, 1, 0, (0.475 - 0.0001) / 3}}},
    };
    const API_Guid g = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    for (const NailRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            IWoxPlankHandler* plank = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
            ASSERT_NE(plank, nullptr);
            plank->GetMcList().Clear();
            NailingPiece piece;
            piece.nailed = plank;
            NailingPiece framing;
            NailingContext ctx;
            ctx.piece = &piece;
            ctx.side = 2;
            ctx.polygons = {NailRowBox(-1, -1, 2, 1)};
            for (const Line2D& p : c.placedSamePlank)
                ctx.placed.push_back({p, nullptr});
            CWoxNailingJob job;
            job.FreeAreas() = c.fills;
            job.NailRow(ctx, nullptr, c.row, c.a, c.b, c.spacing, c.flags, 0.01);
            CWoxMcList& list = plank->GetMcList();
            ASSERT_EQ(list.Size(), c.lines.size());
            for (size_t i = 0; i < list.Size(); ++i) {
                const CWoxMcBase& mc = list.At(i);
                EXPECT_EQ(mc.par[0], 307);
                for (int k = 0; k < 5; ++k)
                    EXPECT_NEAR(mc.par[1 + k], c.lines[i][k], 1e-9) << "par" << 1 + k;
                EXPECT_EQ(mc.par[6], 7);
                EXPECT_EQ(mc.par[7], 2);
            }
            EXPECT_EQ(ctx.placed.size(), c.placedSamePlank.size() + c.lines.size());
            list.Clear();
            env.Close();
        });
    }
}

}  // namespace

#include "DG.h"
#include "DGHost.h"
#include "geometry/BottomLine3D.h"
#include "machining/McNails.h"
#include "pieces/body/PlankBody.h"
#include "shell/AcadLogWnd.h"

namespace {

std::string NailRowLog()
{
    const DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    hostdg::ItemInfo info;
    if (p == nullptr || !hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info))
        return "";
    return info.text;
}

CWoxPlankBody NailRowBody(double y)
{
    CWoxBottomLine3D line;
    CWoxBottomLine3D::Build(line, 0, y, 0, 1.0, 0, 0, 0, 0, 0, 0.022, 0.2);
    CWoxPlankBody body;
    EXPECT_TRUE(body.BuildFaces(line, PlankBodyOffsets{}));
    return body;
}

// A piece lying 0.008 in front of a neighbour whose side toward it carries a nail line at
// height 0.1 with a nail every 0.03 from x 0 to 0.48: a row at the same height cannot be
// spaced past them, so single nails go into the free rest with the log line; where the
// neighbour's nails cover the whole row nothing fits at all.
TEST_F(NailRowTest, ExistingNailsOfANeighbour)
{
    const API_Guid g = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    for (const double covered : {0.48, 1.02}) {
        SCOPED_TRACE(covered);
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            IWoxPlankHandler* plank = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
            ASSERT_NE(plank, nullptr);
            plank->GetMcList().Clear();
            NailingPiece piece;
            piece.nailed = plank;
            piece.body = NailRowBody(0);
            const CWoxPlankBody neighbour = NailRowBody(-0.03);
            CWoxMcList nails(nullptr);
            auto mc = std::make_unique<CWoxMcNailLine>();
            const double p[] = {307, 0, 0.1, covered, 0.1, 0.03, 7, 4};
            std::copy(std::begin(p), std::end(p), mc->par);
            nails.Add(std::move(mc), 0);
            NailingContext ctx;
            ctx.piece = &piece;
            ctx.face = piece.body.faces[1];
            ctx.side = 2;
            ctx.polygons = {NailRowBox(-1, -1, 2, 1)};
            ctx.neighbours.push_back({&neighbour, &nails});
            CWoxNailingJob job;
            job.NailRow(ctx, nullptr, NailRowLine(0, 0.1, 1, 0.1), 0, 0, 0.2, 0, 0.01);
            EXPECT_NE(NailRowLog().find("Could not find a line with nail spacing that does not overlap with existing "
                                        "nails. Adding nails as points."),
                      std::string::npos);
            CWoxMcList& list = plank->GetMcList();
            if (covered > 1) {
                EXPECT_EQ(list.Size(), 0u);
            } else {
                ASSERT_GT(list.Size(), 0u);
                for (size_t i = 0; i < list.Size(); ++i) {
                    const CWoxMcBase& m = list.At(i);
                    EXPECT_EQ(m.par[1], m.par[3]) << "single nails";
                    EXPECT_GE(m.par[1], 0.48 + 0.025);
                    EXPECT_LE(m.par[1], 1.0 + 1e-5);
                }
            }
            list.Clear();
            env.Close();
        });
    }
}

}  // namespace

namespace {

// Drawn lines on a board over a stud (footprint x 0.58..0.62, y 0..2.7): the piece over the
// stud, kept 0.01 (mindist_plank) from its ends, nailed at spacing_lines; a line over no stud
// adds nothing; on a target plank the whole line is nailed.
TEST_F(NailRowTest, DrawnLines)
{
    const API_Guid g = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    struct Case {
        const char* name;
        bool isBoard;
        Line2D drawn;
        std::vector<std::vector<double>> lines;
    } cases[] = {
        {"along the stud", true, NailRowLine(0.6, -1, 0.6, 2), {{0.6, 0.01, 0.6, 2, (1.99 - 0.0001) / 10}}},
        {"over no stud", true, NailRowLine(0.3, 0, 0.3, 2), {}},
        {"on a target plank", false, NailRowLine(0.3, 0, 0.3, 0.5), {{0.3, 0, 0.3, 0.5, (0.5 - 0.0001) / 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            IWoxPlankHandler* plank = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(g, kElemKindPlank));
            ASSERT_NE(plank, nullptr);
            plank->GetMcList().Clear();
            NailingPiece piece;
            piece.nailed = plank;
            NailingPiece stud;
            NailingContext ctx;
            ctx.piece = &piece;
            ctx.side = 2;
            ctx.polygons = {NailRowBox(-1, -1, 2, 3)};
            CWoxNailingJob job;
            PlankRegion region;
            ASSERT_TRUE(BuildPlankRegion(region, NailRowBox(0.58, 0, 0.62, 2.7), {0.6, 0}, {0.6, 2.7}, nullptr,
                                         job.Settings()));
            region.plank = &stud;
            ctx.regions.push_back(region);
            job.Lines() = {c.drawn};
            job.NailDrawnLines(ctx, c.isBoard);
            CWoxMcList& list = plank->GetMcList();
            ASSERT_EQ(list.Size(), c.lines.size());
            for (size_t i = 0; i < list.Size(); ++i)
                for (int k = 0; k < 5; ++k)
                    EXPECT_NEAR(list.At(i).par[1 + k], c.lines[i][k], 1e-9) << "par" << 1 + k;
            list.Clear();
            env.Close();
        });
    }
}

}  // namespace

#include "pieces/PlankList.h"

namespace {

// The job's pieces: a plank is its own nailed piece, a target when its list flags say so; a
// board goes to the boards (no plank entry back); a projection board without its model
// board is not added; target layers make the planks on them targets.
TEST_F(NailRowTest, PiecesOfTheJob)
{
    const API_Guid plankGuid = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    const API_Guid otherGuid = woxtest::PlacePlankObject(PlankPart(), {1, 0}, {}).guid;
    const API_Guid boardGuid = PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid;
    const API_Guid orphanGuid = PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {{"iProjCode", {10}}}).guid;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* plank = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(plankGuid, kElemKindPlank));
        auto* other = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(otherGuid, kElemKindPlank));
        auto* board = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(boardGuid, kElemKindBoard));
        auto* orphan = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(orphanGuid, kElemKindBoard));
        ASSERT_TRUE(plank != nullptr && other != nullptr && board != nullptr && orphan != nullptr);
        CWoxNailingJob job;
        CWoxPlankList list;
        list.AddOnce(plank, 1);
        list.AddOnce(other, 0);
        list.AddOnce(board, 0);
        list.AddOnce(orphan, 0);
        job.AddPlankList(list);
        ASSERT_EQ(job.Planks().size(), 2u);
        EXPECT_EQ(job.Planks()[0].nailed, plank);
        EXPECT_EQ(job.Planks()[0].projection, nullptr);
        EXPECT_EQ(job.Planks()[0].target, 1);
        EXPECT_EQ(job.Planks()[1].nailed, other);
        EXPECT_EQ(job.Planks()[1].target, 0);
        EXPECT_EQ(job.Planks()[1].layerGuid, APINULLGuid) << "on no layer";
        ASSERT_EQ(job.Boards().size(), 1u);
        EXPECT_EQ(job.Boards()[0].nailed, board);
        EXPECT_EQ(job.Boards()[0].projection, nullptr);
        EXPECT_NEAR(job.Boards()[0].body.bottomLine.length, 1.0, 1e-9);
        EXPECT_EQ(job.AddPiece(nullptr), nullptr);
        // A layer set naming no layer of the planks changes nothing.
        API_Guid some = APINULLGuid;
        some.time_low = 7;
        job.SetTargetLayers({some});
        EXPECT_EQ(job.Planks()[1].target, 0);
        env.Close();
    });
}

}  // namespace
