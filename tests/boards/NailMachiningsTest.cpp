// The nail machinings of the automatic nailing: what the removal of earlier managed nails
// takes from a board's and from a target plank's list, and the rows added as nail lines,
// merged with identical ones already there.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boards/NailingJob.h"
#include "machining/McList.h"
#include "machining/McNails.h"

namespace {

struct NailMc {
    int type;        // 306 group, 307 line, 100 another machining
    int flags;       // par9 of groups, par6 of lines
    int side;        // par10 of groups, par7 of lines
};

void FillNailList(CWoxMcList& list, const std::vector<NailMc>& mcs)
{
    for (const NailMc& m : mcs) {
        std::unique_ptr<CWoxMcBase> mc;
        if (m.type == 306) {
            mc = std::make_unique<CWoxMcNailGroup>();
            mc->par[9] = m.flags;
            mc->par[10] = m.side;
        } else {
            mc = std::make_unique<CWoxMcNailLine>();
            mc->par[6] = m.flags;
            mc->par[7] = m.side;
            if (m.type != 307)
                mc->par[0] = m.type;
        }
        mc->par[1] = double(list.Size());  // each one its own
        list.Add(std::move(mc), 0);
    }
}

std::vector<double> NailListKeys(const CWoxMcList& list)
{
    std::vector<double> keys;
    for (size_t i = 0; i < list.Size(); ++i)
        keys.push_back(list.At(i).par[1]);
    return keys;
}

// On boards only managed lines on sides 2 and 4 go (with managed groups); on target planks
// every managed group and line goes. Hand-made nails stay.
TEST(NailMachinings, ManagedNailsRemoved)
{
    const std::vector<NailMc> mcs = {
        {306, 2, 1},  // 0 managed group
        {306, 1, 1},  // 1 hand-made group
        {307, 7, 1},  // 2 managed line on side 1
        {307, 7, 2},  // 3 managed line on side 2
        {307, 2, 3},  // 4 managed line on side 3
        {307, 7, 4},  // 5 managed line on side 4
        {307, 5, 2},  // 6 hand-made line on side 2
        {307, 7, 6},  // 7 managed line on the end face
    };
    {
        CWoxMcList board(nullptr);
        FillNailList(board, mcs);
        RemoveManagedNails(board, true);
        EXPECT_EQ(NailListKeys(board), (std::vector<double>{1, 2, 4, 6, 7}));
    }
    {
        CWoxMcList plank(nullptr);
        FillNailList(plank, mcs);
        RemoveManagedNails(plank, false);
        EXPECT_EQ(NailListKeys(plank), (std::vector<double>{1, 6}));
    }
}

// A row, single nails at either end, and the same row again: nothing doubles.
TEST(NailMachinings, RowsAddedAsNailLines)
{
    CWoxMcList list(nullptr);
    Line2D row;
    row.SetXY(0.1, 0.2, 0.9, 0.2);
    AddNailLines(list, row, 0.19998, 2, 4);
    ASSERT_EQ(list.Size(), 1u);
    const CWoxMcBase& mc = list.At(0);
    EXPECT_EQ(mc.par[0], 307);
    EXPECT_EQ(std::vector<double>(mc.par + 1, mc.par + 8), (std::vector<double>{0.1, 0.2, 0.9, 0.2, 0.19998, 7, 4}));
    AddNailLines(list, row, 0.19998, 2, 4);
    EXPECT_EQ(list.Size(), 1u) << "merged with the same row";
    AddNailLines(list, row, 0.2, 4 | 8, 2);
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.At(1).par[1], 0.1);
    EXPECT_EQ(list.At(1).par[3], 0.1);
    EXPECT_EQ(list.At(2).par[1], 0.9);
    EXPECT_EQ(list.At(2).par[3], 0.9);
}

}  // namespace

namespace {

// Boards by their signed distance, ascending; equal distances keep their order.
TEST(NailMachinings, BoardsByDistance)
{
    std::vector<NailingPiece> boards(5);
    const double keys[] = {0.5, -0.2, 0.5, 0.0, -0.2};
    for (size_t i = 0; i < boards.size(); ++i) {
        boards[i].sortKey = keys[i];
        boards[i].target = uint8_t(i);  // marks the original place
    }
    EXPECT_EQ(CompareBoardsByDistance(boards[0], boards[1]), 1);
    EXPECT_EQ(CompareBoardsByDistance(boards[1], boards[0]), -1);
    EXPECT_EQ(CompareBoardsByDistance(boards[0], boards[2]), 0);
    SortBoardsByDistance(boards);
    std::vector<int> order;
    for (const NailingPiece& b : boards)
        order.push_back(b.target);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0, 2}));
}

}  // namespace
