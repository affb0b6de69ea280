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
