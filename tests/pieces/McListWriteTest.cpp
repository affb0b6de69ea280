// A piece's machining list taken at a save is written back; it is not written again while
// what the write works from is as it was at the last write: the rows, the piece's bottom
// line (made of its parameters and its record), the geometry tolerance and the piece's
// nail-line flag.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "PieceTestSupport.h"
#include "geometry/GeomEps.h"
#include "machining/McList.h"

using woxtest::TestPiece;

namespace {

class McListWriteTest : public woxtest::PieceFixture {};

McOwned WriteKeyDrilling(double x)
{
    McOwned mc(McCreate(302));
    mc->Reset();
    mc->par[0] = 302;
    mc->par[1] = x;
    mc->par[2] = 0.05;
    mc->par[3] = 0.01;
    mc->par[5] = 1;
    return mc;
}

TEST_F(McListWriteTest, WrittenAgainOnlyWhenWhatItIsWrittenFromChanged)
{
    struct Row {
        const char* name;
        std::function<void(TestPiece&, CWoxMcList&)> edit;
        bool writtenAgain;
    } rows[] = {
        {"nothing changed", [](TestPiece&, CWoxMcList&) {}, false},
        {"the list only read", [](TestPiece&, CWoxMcList& list) { EXPECT_EQ(list.Size(), 1u); }, false},
        {"a row changed in place", [](TestPiece&, CWoxMcList& list) { list.At(0).par[1] = 0.8; }, true},
        {"a row's text changed", [](TestPiece&, CWoxMcList& list) { list.At(0).text = GS::UniString(u"a"); }, true},
        {"a row's state changed", [](TestPiece&, CWoxMcList& list) { list.At(0).state = 1; }, true},
        {"a row added", [](TestPiece&, CWoxMcList& list) { list.Add(WriteKeyDrilling(1.5), 2); }, true},
        {"a row removed", [](TestPiece&, CWoxMcList& list) { list.RemoveAt(0, false); }, true},
        {"the piece lengthened, the rows as they were",
         [](TestPiece& p, CWoxMcList&) { p.GetParams().SetNum("iEndX", p.GetParams().GetNumX("iEndX") + 0.5); },
         true},
        {"the record moved, the rows as they were",
         [](TestPiece& p, CWoxMcList&) { p.Elem().object.pos.x += 0.5; }, true},
        {"the record raised", [](TestPiece& p, CWoxMcList&) { p.Elem().object.level += 0.25; }, true},
        {"another geometry tolerance", [](TestPiece&, CWoxMcList&) { GeomEps = 2 * kDefaultGeomEps; }, true},
        {"nail lines kept inside the faces",
         [](TestPiece& p, CWoxMcList&) { p.Flags() |= kPieceFlagNailLinesInArea; }, true},
        // A piece other than a board may write more than the two tables: any parameter
        // written since counts.
        {"another parameter written", [](TestPiece& p, CWoxMcList&) { p.GetParams().SetNum("iWidth", 0.12); },
         true},
        {"the list dropped and read again", [](TestPiece& p, CWoxMcList&) { p.DiscardMcList(); }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const double eps = GeomEps;
        TestPiece piece(PlacePlank(1, 2, 0, 3));
        piece.GetMcList().Add(WriteKeyDrilling(0.5), 2);
        piece.FlushMcList();
        ASSERT_EQ(piece.mcWrites, 1);
        piece.GetMcList();
        piece.FlushMcList();
        EXPECT_EQ(piece.mcWrites, 1) << "taken again with nothing changed";
        r.edit(piece, piece.GetMcList());
        piece.GetMcList();
        piece.FlushMcList();
        EXPECT_EQ(piece.mcWrites, r.writtenAgain ? 2 : 1);
        piece.GetMcList();
        piece.FlushMcList();
        EXPECT_EQ(piece.mcWrites, r.writtenAgain ? 2 : 1) << "nothing changed since that write";
        GeomEps = eps;
    }
}

// A write that fails counts as none: the list is written at the next save.
TEST_F(McListWriteTest, AFailedWriteIsDoneAgain)
{
    struct FailingPiece : TestPiece {
        using TestPiece::TestPiece;
        bool fail = false;
        void PutMcTbl(CWoxMcList& list) override
        {
            if (fail)
                throw std::runtime_error("FailingPiece::PutMcTbl");
            TestPiece::PutMcTbl(list);
        }
    };
    FailingPiece piece(PlacePlank(1, 2, 0, 3));
    piece.GetMcList().Add(WriteKeyDrilling(0.5), 2);
    piece.FlushMcList();
    ASSERT_EQ(piece.mcWrites, 1);
    piece.GetMcList().At(0).par[1] = 0.8;
    piece.fail = true;
    EXPECT_THROW(piece.FlushMcList(), std::runtime_error);
    EXPECT_TRUE(piece.McListChanged()) << "still to be written";
    piece.fail = false;
    piece.FlushMcList();
    EXPECT_EQ(piece.mcWrites, 2);
}

}  // namespace
