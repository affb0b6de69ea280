// The board layout search on hand-made supports: columns between supports, rows, gaps wider
// than a board, runs from locked studs, openings, the stop at the first layout, and the order
// of layouts; the openings of a piece.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "boards/BoardLayout.h"
#include "boards/BoardingJob.h"
#include "elements/Elem.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/XmlAccess.h"

namespace woxtest {

namespace {

struct LayoutSup {
    double x;
    bool stud;
    int32_t lock;
};

PolyShape LayoutRect(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    p.SetRect(x1, y1, x2, y2);
    return p;
}

std::string LayoutFmt(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.4g", std::fabs(v) < 5e-9 ? 0.0 : v);
    return b;
}

// The laid pieces' boxes in laying order: "x1-x2" for pieces of the full height of the piece,
// else "x1-x2/y1-y2".
std::string LayoutBoxes(const PolyShapeList& laid, const Box2DData& whole)
{
    std::string out;
    for (const PolyShape& p : laid.items) {
        const Box2DData& b = p.Box();
        if (!out.empty())
            out += " ";
        out += LayoutFmt(b.xMin) + "-" + LayoutFmt(b.xMax);
        if (std::fabs(b.yMin - whole.yMin) > 1e-6 || std::fabs(b.yMax - whole.yMax) > 1e-6)
            out += "/" + LayoutFmt(b.yMin) + "-" + LayoutFmt(b.yMax);
    }
    return out;
}

}  // namespace

class BoardLayoutTest : public HostFixture {
protected:
    // Lays the piece (with its openings) on the supports with the board sizes and the
    // boarding type; the laid boxes.
    std::string Lay(const PolyShape& piece, const std::vector<LayoutSup>& sups, const char* sizes, int32_t type,
                    BoardLayoutState* out = nullptr)
    {
        CWoxElem layer;
        CWoxBoardingJob job(layer);
        XmlParseError error;
        const XmlNode node = XmlParseText(std::string("<boarding>") + sizes + "</boarding>", nullptr, &error);
        EXPECT_TRUE(job.Sizes().Read(node));
        job.SetSearchSettings(type, false);
        const Box2DData box = piece.Box();
        std::vector<BoardSupport> supports;
        for (const LayoutSup& s : sups) {
            BoardSupport b;
            b.line.SetXY(s.x, box.yMin, s.x, box.yMax);
            b.stud = s.stud ? &stud_ : nullptr;
            b.lockBits = s.lock;
            supports.push_back(b);
        }
        std::vector<std::unique_ptr<PolyShape>> openings;
        BuildBoardOpenings(piece, openings);
        PolyShapeList freeArea;
        freeArea.items.push_back(piece);
        BoardLayoutState state(&job);
        LayoutBoards(state, supports, openings, freeArea);
        EXPECT_EQ(job.bestLayout, nullptr);
        if (out != nullptr)
            *out = state;
        return LayoutBoxes(state.laid, box);
    }

    CWoxPlankHandlerPlank stud_;
};

// A piece 2.7 high and `width` long with a window from (1.0, 0.9) to (2.0, 2.1).
static void WallWithWindow(PolyShape& piece, double width)
{
    for (const auto& v : std::vector<std::pair<double, double>>{{0, 0}, {width, 0}, {width, 2.7}, {0, 2.7}})
        piece.AddVertex(v.first, v.second);
    piece.CloseContour();
    for (const auto& v : std::vector<std::pair<double, double>>{{1.0, 0.9}, {1.0, 2.1}, {2.0, 2.1}, {2.0, 0.9}})
        piece.AddVertex(v.first, v.second);
    piece.CloseContour();
    piece.Finish();
}

// Layouts worked out by hand (W 1.2; "e" an edge support, "s" a stud, a number its lock bits).
TEST_F(BoardLayoutTest, HandWorkedLayouts)
{
    const char* w12 = "<board width='1.2' height='2.7' id='A'/>";
    const char* cheapNarrow = "<board width='1.2' height='2.7' cost='1' id='A'/><board width='0.4' height='2.7' cost='0.1' id='N'/>";
    struct Row {
        const char* name;
        PolyShape piece;
        std::vector<LayoutSup> sups;
        const char* sizes;
        int32_t type;
        const char* expected;
    } rows[] = {
        {"studs every 0.6: two stud spaces a column", LayoutRect(0, 0, 2.4, 2.7),
         {{0, false, 0}, {0.6, true, 0}, {1.2, true, 0}, {1.8, true, 0}, {2.4, false, 0}}, w12, 1, "0-1.2 1.2-2.4"},
        {"a gap wider than W: the column laid in board widths", LayoutRect(0, 0, 3.0, 2.7),
         {{0, false, 0}, {0.6, true, 0}, {2.4, true, 0}, {3.0, false, 0}}, w12, 1, "0-0.6 0.6-1.8 1.8-2.4 2.4-3"},
        {"a piece lower than a board: one row", LayoutRect(0, 0, 1.2, 1.0), {{0, false, 0}, {1.2, false, 0}}, w12, 1,
         "0-1.2"},
        {"a piece higher than a board: two rows", LayoutRect(0, 0, 1.2, 3.0), {{0, false, 0}, {1.2, false, 0}}, w12, 1,
         "0-1.2/0-2.7 0-1.2/2.7-3"},
        {"all starts: the cheaper layout from the second start", LayoutRect(0, 0, 1.5, 2.7),
         {{0, false, 0}, {0.3, true, 0}, {1.0, true, 0}, {1.5, false, 0}}, cheapNarrow, 0, "0.3-1.5 0-0.3"},
        {"type 2: the first complete layout", LayoutRect(0, 0, 1.5, 2.7),
         {{0, false, 0}, {0.3, true, 0}, {1.0, true, 0}, {1.5, false, 0}}, cheapNarrow, 2, "0-1 1-1.5"},
        {"unlocked", LayoutRect(0, 0, 3.0, 2.7),
         {{0, false, 0}, {0.6, true, 0}, {1.2, true, 0}, {1.8, true, 0}, {2.4, true, 0}, {3.0, false, 0}}, w12, 1,
         "0-1.2 1.2-2.4 2.4-3"},
        {"lock bits 5: a forward run from the stud", LayoutRect(0, 0, 3.0, 2.7),
         {{0, false, 0}, {0.6, true, 5}, {1.2, true, 0}, {1.8, true, 0}, {2.4, true, 0}, {3.0, false, 0}}, w12, 1,
         "0.6-1.8 1.8-3 0-0.6"},
        {"lock bits 10: a backward run from the stud", LayoutRect(0, 0, 3.0, 2.7),
         {{0, false, 0}, {0.6, true, 0}, {1.2, true, 0}, {1.8, true, 10}, {2.4, true, 0}, {3.0, false, 0}}, w12, 1,
         "0.6-1.8 0-0.6 1.8-3"},
        {"lock bits 15: both runs", LayoutRect(0, 0, 3.0, 2.7),
         {{0, false, 0}, {0.6, true, 0}, {1.2, true, 15}, {1.8, true, 0}, {2.4, true, 0}, {3.0, false, 0}}, w12, 1,
         "1.2-2.4 2.4-3 0-1.2"},
        // The run from 0.6 ends at the next locked stud, 1.2; the search goes on after the
        // support following it, so the locked stud at 1.8 starts no run of its own.
        {"lock bits 5 on three studs: the run after the second skips the third", LayoutRect(0, 0, 3.0, 2.7),
         {{0, false, 0}, {0.6, true, 5}, {1.2, true, 5}, {1.8, true, 5}, {2.4, true, 0}, {3.0, false, 0}}, w12, 1,
         "0.6-1.2 0-0.6 1.2-2.4 2.4-3"},
        {"lock bits on an edge support count for nothing", LayoutRect(0, 0, 3.0, 2.7),
         {{0, false, 0}, {0.6, false, 5}, {1.2, true, 0}, {1.8, true, 0}, {2.4, true, 0}, {3.0, false, 0}}, w12, 1,
         "0-1.2 1.2-2.4 2.4-3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Lay(r.piece, r.sups, r.sizes, r.type), r.expected);
    }
}

// Studs every 0.6 with W 1.2 on a long piece: no column spans more than 1.2021.
TEST_F(BoardLayoutTest, ColumnsWithinOneBoardWidth)
{
    std::vector<LayoutSup> sups{{0, false, 0}};
    for (int i = 1; i < 16; ++i)
        sups.push_back({0.6 * i, true, 0});
    sups.push_back({9.6, false, 0});
    BoardLayoutState state;
    Lay(LayoutRect(0, 0, 9.6, 2.7), sups, "<board width='1.2' height='2.7' id='A'/>", 1, &state);
    double area = 0;
    for (const PolyShape& p : state.laid.items) {
        EXPECT_LE(p.Box().xMax - p.Box().xMin, 1.2021);
        double a = 0, s = 0;
        p.GetArea(a, s);
        area += std::fabs(a);
    }
    EXPECT_NEAR(area, 9.6 * 2.7, 1e-6);
    EXPECT_NEAR(state.remainingArea, 0, 1e-6);
    // Every column is one board: no board edge lies inside a column, which a column wider than
    // a board would give.
    EXPECT_NEAR(state.cutLength, 0, 1e-9);
}

// Boarding type 1 and a window: a column spans the window's left edge, its joints at most
// W + 0.002 apart; the rest is covered. Without bit 1 the window gets no special column.
TEST_F(BoardLayoutTest, ColumnOverAWindow)
{
    PolyShape piece;
    WallWithWindow(piece, 3.6);
    std::vector<LayoutSup> sups{{0, false, 0}};
    for (int i = 1; i < 6; ++i)
        sups.push_back({0.6 * i, true, 0});
    sups.push_back({3.6, false, 0});
    const char* sizes = "<board width='1.2' height='2.7' id='A'/>";
    BoardLayoutState state;
    const std::string withOpenings = Lay(piece, sups, sizes, 1, &state);
    bool spans = false;
    for (const PolyShape& p : state.laid.items)
        if (p.Box().xMin < 1.0 - 0.01 && p.Box().xMax > 1.0 + 0.01) {
            spans = true;
            EXPECT_LE(p.Box().xMax - p.Box().xMin, 1.2 + 0.002);
        }
    EXPECT_TRUE(spans) << withOpenings;
    EXPECT_GT(state.openingPenalty, 0.0);
    EXPECT_NEAR(state.remainingArea, 0, 1e-6);
    // Worked out: the column 0.6-1.8 over the left edge and 1.8-2.4 over the right one (both
    // with a joint 0.2 from an edge: penalty 2 x 1.2 x 0.24 / 0.2) tie with the other pairs of
    // the same penalty; among the layouts after them, 0-0.6 laid by its own column cuts no
    // board edge off the column's sides, so the start from the second support wins.
    EXPECT_NEAR(state.openingPenalty, 2.88, 1e-9);
    EXPECT_NEAR(state.cutLength, 4.4, 1e-9) << "the window's edges";
    EXPECT_EQ(withOpenings, "0.6-1.8 1.8-2.4 2.4-3.6 0-0.6");
    // Without bit 1 the plain layout from the first support.
    EXPECT_EQ(Lay(piece, sups, sizes, 0), "0-1.2 1.2-2.4 2.4-3.6");
}

// The openings of a piece: holes and notches through the bottom, moved down by 0.001 when
// the bottom strip joined the piece.
TEST_F(BoardLayoutTest, OpeningsOfAPiece)
{
    PolyShape piece;
    const double outer[8][2] = {{0, 0}, {0.8, 0}, {0.8, 2.1}, {1.7, 2.1}, {1.7, 0}, {3.6, 0}, {3.6, 2.7}, {0, 2.7}};
    for (const auto& v : outer)
        piece.AddVertex(v[0], v[1]);
    piece.CloseContour();
    for (const auto& v : std::vector<std::pair<double, double>>{{2.4, 0.9}, {2.4, 2.1}, {3.0, 2.1}, {3.0, 0.9}})
        piece.AddVertex(v.first, v.second);
    piece.CloseContour();
    ASSERT_TRUE(piece.Finish());
    std::vector<std::unique_ptr<PolyShape>> openings;
    BuildBoardOpenings(piece, openings);
    ASSERT_EQ(openings.size(), 2u);
    const double expected[2][4] = {{0.8, -0.001, 1.7, 2.099}, {2.4, 0.899, 3.0, 2.099}};
    for (int i = 0; i < 2; ++i) {
        const Box2DData& b = openings[size_t(i)]->Box();
        EXPECT_NEAR(b.xMin, expected[i][0], 1e-9);
        EXPECT_NEAR(b.yMin, expected[i][1], 1e-9);
        EXPECT_NEAR(b.xMax, expected[i][2], 1e-9);
        EXPECT_NEAR(b.yMax, expected[i][3], 1e-9);
    }
    // The same piece again: the same openings, vertex for vertex.
    std::vector<std::unique_ptr<PolyShape>> again;
    BuildBoardOpenings(piece, again);
    ASSERT_EQ(again.size(), openings.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_TRUE(again[i]->HasSameVertices(*openings[i]));
        EXPECT_EQ(std::memcmp(&again[i]->Box(), &openings[i]->Box(), sizeof(Box2DData)), 0);
    }
    openings.clear();
    BuildBoardOpenings(LayoutRect(0, 0, 2, 2), openings);
    EXPECT_TRUE(openings.empty());
}

// The order of two complete layouts.
TEST_F(BoardLayoutTest, BetterAndWorse)
{
    CWoxElem layer;
    CWoxBoardingJob job(layer);
    auto state = [&](size_t pieces, double overlap, double penalty, double cost) {
        BoardLayoutState s(&job);
        for (size_t i = 0; i < pieces; ++i)
            s.laid.items.push_back(LayoutRect(double(i), 0, double(i) + 1, 1));
        s.jointOverlap = overlap;
        s.openingPenalty = penalty;
        s.cost = cost;
        return s;
    };
    struct Row {
        const char* name;
        BoardLayoutState a, b;
        bool better, worse;  // a better than b; a worse than b as the best
    } rows[] = {
        {"less overlap wins over everything", state(5, 0.5, 9, 9), state(2, 1.0, 0, 0), true, false},
        {"overlaps within 0.001 count as equal", state(2, 1.0005, 0, 0), state(3, 1.0, 0, 0), true, false},
        {"less penalty wins next", state(5, 0, 0.5, 9), state(2, 0, 1.0, 0), true, false},
        {"more penalty is worse than the best", state(2, 0, 1.5, 0), state(5, 0, 1.0, 0), false, true},
        {"fewer pieces win over a lower score", state(2, 0, 0, 50), state(3, 0, 0, 0), true, false},
        {"the lower score wins", state(2, 0, 0, 1.0), state(2, 0, 0, 1.5), true, false},
        {"equal scores keep the first", state(2, 0, 0, 1.0), state(2, 0, 0, 1.0005), false, false},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.a.IsBetterThan(r.b), r.better);
        job.bestLayout = &r.b;
        job.bestFound = 0;
        EXPECT_FALSE(r.a.IsWorseThanBest()) << "no best yet";
        job.bestFound = 1;
        EXPECT_EQ(r.a.IsWorseThanBest(), r.worse);
        job.bestLayout = nullptr;
        job.bestFound = 0;
    }
}

// The penalty of a column's joints near an opening's vertical edges.
TEST_F(BoardLayoutTest, OpeningPenalty)
{
    CWoxElem layer;
    CWoxBoardingJob job(layer);
    std::vector<std::unique_ptr<PolyShape>> openings;
    openings.push_back(std::make_unique<PolyShape>(LayoutRect(1.0, 0.9, 2.0, 2.1)));
    BoardLayoutState s(&job);
    s.openings = &openings;
    BoardSpec spec;
    spec.width = 1.2;  // d = 0.24
    struct Row {
        double x1, x2, y1, y2, expected;
    } rows[] = {
        {0.0, 0.6, 0, 2.7, 0.0},                   // both joints far
        {0.6, 1.2, 0, 2.7, 1.2 * 0.24 / 0.2},      // 0.2 from the left edge, the height of the window
        {0.6, 1.2, 0, 1.5, 0.6 * 0.24 / 0.2},      // only the part of the height beside the window
        {0.6, 1.2, 2.2, 2.7, 0.0},                 // above the window
        {0.6, 1.005, 0, 2.7, 1.2 * 0.24 * 100},    // on the edge
        {1.8, 2.4, 0, 2.7, 1.2 * 0.24 / 0.2},      // 0.2 inside the right edge
    };
    for (const Row& r : rows)
        EXPECT_NEAR(s.OpeningPenalty(r.x1, r.x2, r.y1, r.y2, spec), r.expected, 1e-9) << r.x1 << " " << r.x2;
}

}  // namespace woxtest

namespace woxtest {

namespace {

// The polygons of the list, vertex by vertex in their order, as one text.
std::string LayoutVertices(const PolyShapeList& list)
{
    std::string out;
    char b[80];
    for (const PolyShape& p : list.items) {
        out += "[";
        for (const PolyVertex& v : p.vertices) {
            std::snprintf(b, sizeof b, "%a,%a,%x ", v.x, v.y, unsigned(v.flags));
            out += b;
        }
        out += "]";
    }
    return out;
}

}  // namespace

// A column laid with the search's memo (the first time and again over the same free area)
// leaves the same free area, boards and figures as one laid without it; so does the start
// of columns at the supports. The free areas: a plain piece, one with a window, a notched
// piece, one split in two by an earlier column (one part far from the column), and a piece
// with a sloped top.
// A piece laid again with the same supports, openings, sizes and settings is laid as the
// first time, field for field; any of them changed, it is laid by what it is given now.
TEST_F(BoardLayoutTest, LayoutGivenAgain)
{
    PolyShape piece;
    WallWithWindow(piece, 3.0);
    const std::vector<LayoutSup> sups{{0, false, 0}, {0.6, true, 0}, {1.2, true, 0}, {1.8, true, 0}, {2.4, true, 0},
                                      {3.0, false, 0}};
    const char* w12 = "<board width='1.2' height='2.7' id='A'/>";
    const char* narrow = "<board width='0.6' height='2.7' id='A'/>";
    BoardLayoutState first, again;
    const std::string laid = Lay(piece, sups, w12, 1, &first);
    EXPECT_EQ(Lay(piece, sups, w12, 1, &again), laid);
    EXPECT_EQ(LayoutVertices(again.laid), LayoutVertices(first.laid));
    EXPECT_EQ(LayoutVertices(again.freeArea), LayoutVertices(first.freeArea));
    EXPECT_EQ(again.currentOpening, first.currentOpening);
    EXPECT_EQ(again.cost, first.cost);
    EXPECT_EQ(again.cutLength, first.cutLength);
    EXPECT_EQ(again.openingPenalty, first.openingPenalty);
    EXPECT_EQ(again.jointOverlap, first.jointOverlap);
    EXPECT_EQ(again.remainingArea, first.remainingArea);
    // The state given keeps its own job.
    {
        CWoxElem layer;
        CWoxBoardingJob job(layer);
        XmlParseError error;
        ASSERT_TRUE(job.Sizes().Read(XmlParseText(std::string("<boarding>") + w12 + "</boarding>", nullptr, &error)));
        job.SetSearchSettings(1, false);
        std::vector<BoardSupport> supports;
        for (const LayoutSup& s : sups) {
            BoardSupport b;
            b.line.SetXY(s.x, 0, s.x, 2.7);
            b.stud = s.stud ? &stud_ : nullptr;
            supports.push_back(b);
        }
        std::vector<std::unique_ptr<PolyShape>> openings;
        BuildBoardOpenings(piece, openings);
        PolyShapeList freeArea;
        freeArea.items.push_back(piece);
        BoardLayoutState state(&job);
        LayoutBoards(state, supports, openings, freeArea);
        EXPECT_EQ(state.Job(), &job);
        EXPECT_EQ(state.supports, &supports);
        EXPECT_EQ(LayoutVertices(state.laid), LayoutVertices(first.laid));
    }
    // Other board sizes, another boarding type, a locked stud: each its own layout, and the
    // first one again after them.
    EXPECT_EQ(Lay(piece, sups, narrow, 1), "0.6-1.2 1.8-2.4 0-0.6 1.2-1.8/2.1-2.7 1.2-1.8/0-0.9 2.4-3");
    EXPECT_EQ(Lay(piece, sups, w12, 0), "0-1.2 1.2-2.4 2.4-3");
    std::vector<LayoutSup> locked = sups;
    locked[3].lock = 5;
    EXPECT_EQ(Lay(piece, locked, w12, 0), "1.8-3 0.6-1.8 0-0.6");
    EXPECT_EQ(Lay(piece, sups, w12, 1), laid);
}

TEST_F(BoardLayoutTest, ColumnsLaidAgainAsLaidFirst)
{
    CWoxElem layer;
    CWoxBoardingJob job(layer);
    XmlParseError error;
    const XmlNode node = XmlParseText("<boarding><board width='1.2' height='2.5' id='A'/></boarding>", nullptr, &error);
    ASSERT_TRUE(job.Sizes().Read(node));
    job.SetSearchSettings(1, false);
    auto shape = [](const std::vector<std::vector<std::pair<double, double>>>& contours) {
        PolyShape p;
        for (const auto& c : contours) {
            for (const auto& v : c)
                p.AddVertex(v.first, v.second);
            p.CloseContour();
        }
        p.Finish();
        return p;
    };
    const std::vector<std::pair<double, double>> outer{{0, 0}, {3.6, 0}, {3.6, 2.7}, {0, 2.7}};
    struct Row {
        const char* name;
        std::vector<PolyShape> free;
        double x1, x2;
    } rows[] = {
        {"plain", {LayoutRect(0, 0, 3.6, 2.7)}, 0.6, 1.8},
        {"window", {shape({outer, {{1.0, 0.9}, {1.0, 2.1}, {2.0, 2.1}, {2.0, 0.9}}})}, 0.6, 1.8},
        {"column within the window's width", {shape({outer, {{1.0, 0.9}, {1.0, 2.1}, {2.0, 2.1}, {2.0, 0.9}}})}, 1.2, 1.8},
        {"notch", {shape({{{0, 0}, {0.8, 0}, {0.8, 2.1}, {1.7, 2.1}, {1.7, 0}, {3.6, 0}, {3.6, 2.7}, {0, 2.7}}})}, 0.6, 1.8},
        {"two parts", {LayoutRect(0, 0, 1.2, 2.7), LayoutRect(2.4, 0, 3.6, 2.7)}, 0.6, 1.8},
        {"sloped top", {shape({{{0, 0}, {3.6, 0}, {3.6, 2.0}, {0, 2.7}}})}, 1.2, 2.4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShapeList initial;
        for (const PolyShape& p : r.free)
            initial.items.push_back(p);
        Box2DData box;
        initial.GetBounds(box);
        std::vector<BoardSupport> supports;
        for (double x : {box.xMin, r.x1, r.x2, box.xMax}) {
            BoardSupport s;
            s.line.SetXY(x, box.yMin, x, box.yMax);
            supports.push_back(s);
        }
        std::vector<std::unique_ptr<PolyShape>> openings;
        BoardLayoutState start(&job);
        start.freeArea = initial;
        start.box = box;
        start.supports = &supports;
        start.openings = &openings;
        start.initialFree = &initial;
        // Without the memo.
        job.columnMemo = nullptr;
        BoardLayoutState plain(start);
        ASSERT_EQ(plain.PlaceColumn(r.x1, r.x2, box.yMin, box.yMax), 1);
        // The free area less its part in the column, the list's difference with each piece.
        const PolyShape rect = LayoutRect(r.x1, box.yMin, r.x2, box.yMax);
        PolyShapeList area;
        for (const PolyShape& p : initial.items) {
            PolyShapePtrList parts;
            uint16_t st = 0;
            if (PolyIntersect(p, rect, parts, st, nullptr, true))
                for (PolyShape* q : parts.items)
                    area.items.push_back(*q);
        }
        PolyShapeList left = initial;
        left.SubtractList(area);
        EXPECT_EQ(LayoutVertices(plain.freeArea), LayoutVertices(left));
        BoardLayoutState plainRun(start);
        ASSERT_TRUE(plainRun.LayColumns(0, 1, supports.size()));
        // With it: laid first, then again over the same free area.
        BoardColumnMemo memo;
        job.columnMemo = &memo;
        for (const char* time : {"first", "again"}) {
            SCOPED_TRACE(time);
            BoardLayoutState kept(start);
            ASSERT_EQ(kept.PlaceColumn(r.x1, r.x2, box.yMin, box.yMax), 1);
            EXPECT_EQ(LayoutVertices(kept.freeArea), LayoutVertices(plain.freeArea));
            EXPECT_EQ(LayoutVertices(kept.laid), LayoutVertices(plain.laid));
            EXPECT_EQ(kept.cost, plain.cost);
            EXPECT_EQ(kept.cutLength, plain.cutLength);
            EXPECT_EQ(kept.remainingArea, plain.remainingArea);
            BoardLayoutState run(start);
            ASSERT_TRUE(run.LayColumns(0, 1, supports.size()));
            EXPECT_EQ(LayoutVertices(run.freeArea), LayoutVertices(plainRun.freeArea));
            EXPECT_EQ(LayoutVertices(run.laid), LayoutVertices(plainRun.laid));
        }
        job.columnMemo = nullptr;
    }
}

}  // namespace woxtest
