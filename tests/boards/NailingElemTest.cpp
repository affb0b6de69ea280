// The nailing run on an element generated whole (BuildProjections): a wall 2.4 long and 2.7
// high whose core holds plates and studs every 0.6 and whose boarding layer two boards
// 1.2 x 2.7 and a batten layer or a second boarding layer beyond them, stacked as the type
// puts the layers. Every board's face 1 must lie on the studs, so that the run finds the
// framing under it and nails each board; boards of two layers nailed in one run keep their
// nails apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BoardingFixture.h"
#include "UndoStep.h"
#include "boards/NailingJob.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"

namespace woxtest {

namespace {

const char* const kNailingOuterBoards =
    "<boarding type='board2' thickness='0.012' studs='core'><board width='1.2' height='2.7' id='G27'/></boarding>";

const char* const kNailingBattens =
    "<layer type='batten' thickness='0.045' studs='core'>"
    "<planks axis='y' group='B' skipaxis='1' spacing='0'><material id='BAT'/></planks></layer>";

struct NailingElemPieces {
    std::vector<API_Guid> boards;       // the boarding layer's, on the studs
    std::vector<API_Guid> outerBoards;  // a second boarding layer's, on those boards
    std::vector<API_Guid> studs;    // the core's planks
    std::vector<API_Guid> battens;  // the batten layer's planks
};

class NailingElemTest : public BoardingWallFixture {
protected:
    void SetUp() override
    {
        BoardingWallFixture::SetUp();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials>"
                      "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                      "<material id='BAT' name='batten' type='plank' shape='rect' thickness='0.045' height='0.045'/>"
                      "</materials></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }

    // A wall of the type, generated whole in one command; its pieces by layer.
    // With boardingFirst the boarding layer comes before the core in the type, so that it
    // lies behind the studs.
    NailingElemPieces BuildWall(const std::string& moreLayers, bool boardingFirst = false)
    {
        std::string xml = BoardingWallElements("studs='core'", "<board width='1.2' height='2.7' id='G27'/>", moreLayers);
        if (boardingFirst) {
            const size_t from = xml.find("<boarding "), to = xml.find("</boarding>") + 11;
            const std::string boarding = xml.substr(from, to - from);
            xml.erase(from, to - from);
            xml.insert(xml.find("<layer type='core'"), boarding);
        }
        UseElements(xml);
        API_Guid g = APINULLGuid;
        InUndoStep([&] {
            CWoxElemSettings record;
            record.bottomSet = true;
            record.topSet = true;
            record.bottomLevel = 0.0;
            record.topLevel = 2.7;
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("BW", record);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(l->Settings(), {0, 0}, {2.4, 0}, 1.5707963267948966);
                l->Outline().SetSinglePoly(Rect(0, 0, 2.4, 2.7));
            }
            parent.GetMasterElemX().Params().SetElemIdText("W1");
            parent.SaveAll();
            g = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        InUndoStep([&] { EXPECT_TRUE(GenerateElementInStep(g)); });
        NailingElemPieces pieces;
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(g, true, nullptr, 0));
        for (const auto& l : parent.Layers()) {
            const std::string type = l->Settings().layerType;
            for (const CWoxElemRef& r : l->Refs().Refs().Refs()) {
                if (r.kind == kRefLayerBoard)
                    (type == "board" ? pieces.boards : pieces.outerBoards).push_back(r.guid);
                else if (r.kind == kRefLayerPlank && r.flags == 0)
                    (type == "core" ? pieces.studs : pieces.battens).push_back(r.guid);
            }
        }
        env.End();
        return pieces;
    }

    // One undoable board-nailing run, the battens as targets and the studs as framing; with
    // nail false it only removes the managed rows.
    void RunNailing(const NailingElemPieces& pieces, bool nail = true)
    {
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxNailingJob job;
            job.Settings().board_nailing = nail ? 1 : 0;
            job.Settings().plank_nailing = 0;
            for (const API_Guid& g : pieces.boards)
                job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            for (const API_Guid& g : pieces.outerBoards)
                job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            for (const API_Guid& g : pieces.battens)
                if (NailingPiece* p = job.AddPiece(WoxSettings().FindPlankHandler(g, true)))
                    p->target = 1;
            for (const API_Guid& g : pieces.studs)
                job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            job.RemoveAutoNails();
            job.Run();
            EXPECT_TRUE(env.Close());
        });
    }

public:
    // The machinings of a piece, one line each: the four coordinates, spacing, flags and side.
    static std::string Rows(const API_Guid& g)
    {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        EXPECT_NE(piece, nullptr);
        std::string out;
        if (piece == nullptr)
            return out;
        const CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i) {
            const CWoxMcBase& mc = list.At(i);
            char line[256];
            std::snprintf(line, sizeof line, "%.5f %.5f %.5f %.5f %.6f %g %g\n", mc.par[1], mc.par[2], mc.par[3],
                          mc.par[4], mc.par[5], mc.par[6], mc.par[7]);
            out += line;
        }
        return out;
    }
};

// Every nail of the piece's nail lines in world terms, placed through the face the rows
// were made on (face 1 of a board): 0, p, 2p, ... along each line while below its length
// (+0.001).
std::vector<Vector3D> NailingElemNails(const API_Guid& g)
{
    std::vector<Vector3D> out;
    CWoxOpEnv env;
    IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
    EXPECT_NE(piece, nullptr);
    if (piece == nullptr)
        return out;
    const CWoxPlankBody body(piece);
    const CWoxMcList& list = piece->GetMcList();
    for (size_t i = 0; i < list.Size(); ++i) {
        const double* p = list.At(i).par;
        if (int(p[0]) != 307)
            continue;
        const double dx = p[3] - p[1], dy = p[4] - p[2], len = std::sqrt(dx * dx + dy * dy);
        for (double at = 0.0;; at += p[5]) {
            Vector3D w;
            const double f = len > 0.0 ? at / len : 0.0;
            body.faces[1].ToWorld(p[1] + dx * f, p[2] + dy * f, w);
            out.push_back(w);
            if (len <= 0.001 || p[5] <= 0.0001 || at + p[5] >= len + 0.001)
                break;
        }
    }
    env.End();
    return out;
}

// The least distance across the wall (in x and z) between a nail of one set and one of the
// other.
double NailingElemLeastGap(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b)
{
    double least = 1e9;
    for (const Vector3D& p : a)
        for (const Vector3D& q : b)
            least = std::min(least, std::hypot(p.x - q.x, p.z - q.z));
    return least;
}

// The face of the board lies on every stud: they touch it and lie on its outward side, 0 to
// the stud depth 0.145 away.
void ExpectFaceOnTheStuds(const CWoxPlankBody& board, const NailingElemPieces& pieces, int face)
{
    for (const API_Guid& s : pieces.studs) {
        double lo = 0, hi = 0;
        CWoxPlankBody(WoxSettings().FindPlankHandler(s, false)).GetPlaneRange(board.faces[face].plane, lo, hi);
        EXPECT_NEAR(lo, 0.0, 1e-9);
        EXPECT_NEAR(hi, 0.145, 1e-9);
    }
}

// The boards' rows, counted: "A" for the rows of a board whose face x begins over the stud
// both boards share, "B" for those of a board whose face x begins over an end stud (worked out
// at EachBoardNailedOnItsStuds), with the heads on the side given; any other rows as they are.
std::map<std::string, int> NailingElemBoardRows(const NailingElemPieces& pieces, char side)
{
    std::string a = "0.01125 0.03250 0.01125 2.66750 0.097589 7 4\n"
                    "0.02125 0.02250 1.16750 0.02250 0.095513 7 4\n"
                    "0.02125 2.67750 1.16750 2.67750 0.095513 7 4\n"
                    "0.60000 0.02500 0.60000 2.67500 0.189279 7 4\n"
                    "1.17750 0.03250 1.17750 2.66750 0.097589 7 4\n";
    std::string b = "0.02250 0.03250 0.02250 2.66750 0.097589 7 4\n"
                    "0.03250 0.02250 1.17875 0.02250 0.095513 7 4\n"
                    "0.03250 2.67750 1.17875 2.67750 0.095513 7 4\n"
                    "0.60000 0.02500 0.60000 2.67500 0.189279 7 4\n"
                    "1.18875 0.03250 1.18875 2.66750 0.097589 7 4\n";
    for (std::string* rows : {&a, &b})
        for (size_t at = rows->find(" 7 4\n"); at != std::string::npos; at = rows->find(" 7 4\n", at + 1))
            (*rows)[at + 3] = side;
    // Sorted: the rows follow the order of the framing planks, which is the layer's.
    const auto sorted = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t from = 0; from < text.size();) {
            const size_t to = text.find('\n', from);
            lines.push_back(text.substr(from, to - from + 1));
            from = to + 1;
        }
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string& l : lines)
            out += l;
        return out;
    };
    a = sorted(a);
    b = sorted(b);
    std::map<std::string, int> seen;
    for (const API_Guid& g : pieces.boards) {
        const std::string rows = sorted(NailingElemTest::Rows(g));
        ++seen[rows == a ? "A" : rows == b ? "B" : rows];
    }
    return seen;
}

// Face 1 of every board lies on the studs; the battens of the layer beyond the boards lie on
// the other side (beyond the board's 0.012).
TEST_F(NailingElemTest, BoardsFaceOneLiesOnTheStuds)
{
    const NailingElemPieces pieces = BuildWall(kNailingBattens);
    ASSERT_EQ(pieces.boards.size(), 2u);
    ASSERT_EQ(pieces.studs.size(), 7u) << "two plates and studs at 0, 0.6, 1.2, 1.8, 2.4";
    ASSERT_EQ(pieces.battens.size(), 5u);
    CWoxOpEnv env;
    for (const API_Guid& b : pieces.boards) {
        const CWoxPlankBody board(WoxSettings().FindPlankHandler(b, false));
        ExpectFaceOnTheStuds(board, pieces, 1);
        for (const API_Guid& s : pieces.battens) {
            double lo = 0, hi = 0;
            CWoxPlankBody(WoxSettings().FindPlankHandler(s, false)).GetPlaneRange(board.faces[1].plane, lo, hi);
            EXPECT_NEAR(hi, -0.012, 1e-9);
        }
    }
    env.End();
}

// Both boards nailed onto the studs under them. Board A covers the wall from 0 to 1.2, board B
// from 1.2 to 2.4; each face's x runs from the wall's later end (A: face x = 1.2 - wall x,
// B: 2.4 - wall x). Studs 0.045 wide: 0..0.045, 0.5775..0.6225, 1.1775..1.2225 (shared by
// both boards: a strip 0.0225 under each), 1.7775..1.8225, 2.355..2.4; plates 0.045 at the
// bottom and the top.
// - Edge rows half the strip in: the shared stud's 0.0225 strip at 0.01125 (A: x 0.01125,
//   B: 1.2 - 0.01125 = 1.18875), the end studs' 0.045 strips at 0.0225 (A: 1.1775,
//   B: 0.0225); from y 0.0325 to 2.6675, 0.01 in from the plates' rows (corners inside both
//   footprints): 2.635 long, 27 gaps at 0.1 refitted, 2.6349/27 = 0.097589.
// - Plate rows at y 0.0225 and 2.6775 from the stud rows' x plus 0.01 (A: 0.02125 to
//   1.1675; B: 0.0325 to 1.17875): 1.14625 long, 12 gaps, 1.14615/12 = 0.095513.
// - The middle stud's centre row at x 0.6 from 0.025 (maxdist_board) to 2.675: 14 gaps at
//   0.2, 2.6499/14 = 0.189279.
// Managed (7), heads on side 4: the studs lie behind face 1, nearer face 1 than face 3.
TEST_F(NailingElemTest, EachBoardNailedOnItsStuds)
{
    const NailingElemPieces pieces = BuildWall(kNailingBattens);
    ASSERT_EQ(pieces.boards.size(), 2u);
    RunNailing(pieces);
    EXPECT_EQ(NailingElemBoardRows(pieces, '4'), (std::map<std::string, int>{{"A", 1}, {"B", 1}}));
    // The studs keep their machinings: no nail line reaches them.
    for (const API_Guid& g : pieces.studs)
        EXPECT_EQ(Rows(g).find(" 7 "), std::string::npos);
}

// A second boarding layer on the first, both nailed in one run. The boards are taken by
// ascending distance from the first board's face 1 turned toward the studs, so the outer
// boards, farther from the studs, come first and get the rows they get alone. The inner
// boards lie over the same studs, where their own rows would put nails onto the outer boards'
// nails (0 apart): the outer boards, met by the inner boards' bodies grown by nail_depth, now
// carry nails, and every inner nail keeps mindist_nails (0.025) from them.
TEST_F(NailingElemTest, ABoardAvoidsTheNailsOfABoardNailedEarlierInTheRun)
{
    const NailingElemPieces all = BuildWall(kNailingOuterBoards);
    ASSERT_EQ(all.boards.size(), 2u);
    ASSERT_EQ(all.outerBoards.size(), 2u);
    // Each layer alone (the other's rows removed first): the inner boards' own rows meet the
    // outer boards' nails.
    NailingElemPieces inner = all, outer = all;
    inner.outerBoards.clear();
    outer.boards.clear();
    RunNailing(inner);
    std::vector<Vector3D> innerAlone;
    for (const API_Guid& g : all.boards) {
        const std::vector<Vector3D> n = NailingElemNails(g);
        innerAlone.insert(innerAlone.end(), n.begin(), n.end());
    }
    RunNailing(inner, false);
    RunNailing(outer);
    std::vector<Vector3D> outerNails;
    std::map<API_Guid, std::string> outerRows;
    for (const API_Guid& g : all.outerBoards) {
        const std::vector<Vector3D> n = NailingElemNails(g);
        outerNails.insert(outerNails.end(), n.begin(), n.end());
        outerRows[g] = Rows(g);
    }
    ASSERT_FALSE(outerNails.empty());
    EXPECT_LT(NailingElemLeastGap(innerAlone, outerNails), 1e-6);
    // Both in one run (the earlier rows removed first).
    RunNailing(all);
    for (const API_Guid& g : all.outerBoards)
        EXPECT_EQ(Rows(g), outerRows[g]) << "the boards nailed first do not give way";
    std::vector<Vector3D> innerNails;
    for (const API_Guid& g : all.boards) {
        const std::vector<Vector3D> n = NailingElemNails(g);
        EXPECT_FALSE(n.empty());
        innerNails.insert(innerNails.end(), n.begin(), n.end());
    }
    EXPECT_GE(NailingElemLeastGap(innerNails, outerNails), 0.025 - 1e-6);
}

// A boarding layer that comes before the core in the type lies behind the studs: its boards'
// face 1 (in the layer's plane, facing against its normal) looks away from them, face 3 lies
// on them. The run finds no framing beyond face 1 and nails face 3 instead: the rows of the
// boards in front (the 2D axes of faces 1 and 3 are the same), with the heads on face 1
// (side 2).
TEST_F(NailingElemTest, BoardingBehindTheCoreNailedThroughItsOtherFace)
{
    const NailingElemPieces pieces = BuildWall("", true);
    ASSERT_EQ(pieces.boards.size(), 2u);
    ASSERT_EQ(pieces.studs.size(), 7u);
    {
        CWoxOpEnv env;
        for (const API_Guid& b : pieces.boards)
            ExpectFaceOnTheStuds(CWoxPlankBody(WoxSettings().FindPlankHandler(b, false)), pieces, 3);
        env.End();
    }
    RunNailing(pieces);
    EXPECT_EQ(NailingElemBoardRows(pieces, '2'), (std::map<std::string, int>{{"A", 1}, {"B", 1}}));
    for (const API_Guid& g : pieces.studs)
        EXPECT_EQ(Rows(g).find(" 7 "), std::string::npos);
}

// Without the studs in the job the boards have no framing: the battens lying on their face 3
// (targets of the job) do not make it the face to nail, and the boards get no rows.
TEST_F(NailingElemTest, BattensOnABoardAreNoFramingForIt)
{
    NailingElemPieces pieces = BuildWall(kNailingBattens);
    ASSERT_EQ(pieces.battens.size(), 5u);
    pieces.studs.clear();
    RunNailing(pieces);
    for (const API_Guid& b : pieces.boards)
        EXPECT_EQ(Rows(b), "");
}

}  // namespace

}  // namespace woxtest
