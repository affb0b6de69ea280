// Booleans checked against independent answers: set operations on grid cells, the area
// identity on random polygons, Boost.Geometry, and a table of numbered hard cases.
#include <gtest/gtest.h>

// Boost.Geometry's envelope and rescaling code trips this warning inside its own templates.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define BOOST_ALLOW_DEPRECATED_HEADERS  // Boost.Geometry still includes a header Boost marks deprecated
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <random>
#include <set>

#include "geometry/PolyShape.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint>;  // clockwise outer ring
using BMulti = bg::model::multi_polygon<BPoly>;

namespace {

constexpr double kPi = 3.14159265358979323846;

double ListArea(const PolyShapePtrList& l)
{
    double a = 0, s = 0;
    EXPECT_TRUE(l.GetAreas(a, s));
    return a;
}

double Area(const PolyShape& p)
{
    double a = 0, s = 0;
    EXPECT_TRUE(p.GetArea(a, s));
    return a;
}

// ---- Grid cells ------------------------------------------------------------------------------

constexpr int kGrid = 7;
// An awkward cell size and origin, so that coordinates are not round micrometres.
constexpr double kCell = 0.3137;
constexpr double kX0 = 12.345678, kY0 = -3.21;

using Cells = std::set<std::pair<int, int>>;

// A random edge-connected set of cells, grown from a seed.
Cells Polyomino(std::mt19937& rng, int size)
{
    std::uniform_int_distribution<int> pos(0, kGrid - 1), dir(0, 3);
    Cells c{{pos(rng), pos(rng)}};
    while (int(c.size()) < size) {
        auto it = c.begin();
        std::advance(it, std::uniform_int_distribution<int>(0, int(c.size()) - 1)(rng));
        static const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        const int d = dir(rng);
        const int x = it->first + dx[d], y = it->second + dy[d];
        if (x >= 0 && y >= 0 && x < kGrid && y < kGrid)
            c.insert({x, y});
    }
    return c;
}

// Cells as one polygon: every cell a contour, regularised (even-odd) into one piece.
bool CellPolygon(const Cells& cells, PolyShape& out)
{
    PolyShape raw;
    for (auto [i, j] : cells) {
        const double x = kX0 + i * kCell, y = kY0 + j * kCell;
        raw.AddVertex(x, y);
        raw.AddVertex(x + kCell, y);
        raw.AddVertex(x + kCell, y + kCell);
        raw.AddVertex(x, y + kCell);
        raw.CloseContour();
    }
    PolyShapePtrList parts;
    if (!raw.Finish(&parts) || parts.Size() != 1)
        return false;
    out = *parts.Front();
    return true;
}

bool CellIn(const PolyShapePtrList& l, int i, int j)
{
    const double x = kX0 + (i + 0.5) * kCell, y = kY0 + (j + 0.5) * kCell;
    for (const PolyShape* p : l.items)
        if (p->ContainsPoint(x, y, false))
            return true;
    return false;
}

TEST(PolyOracle, GridCellsMatchSetOperations)
{
    std::mt19937 rng(20261216);
    int checked = 0;
    for (int round = 0; round < 150; ++round) {
        const Cells ca = Polyomino(rng, 4 + int(rng() % 14)), cb = Polyomino(rng, 4 + int(rng() % 14));
        PolyShape a, b;
        ASSERT_TRUE(CellPolygon(ca, a));
        ASSERT_TRUE(CellPolygon(cb, b));
        Cells uni, inter, diff;
        for (const auto& c : ca) {
            uni.insert(c);
            (cb.count(c) ? inter : diff).insert(c);
        }
        for (const auto& c : cb)
            uni.insert(c);
        const double cellArea = kCell * kCell;
        struct Op {
            PolyBoolFn fn;
            const Cells& want;
            const char* name;
        } ops[] = {{&PolyUnion, uni, "union"}, {&PolyIntersect, inter, "intersection"}, {&PolyDifference, diff, "difference"}};
        for (const Op& op : ops) {
            PolyShapePtrList l;
            uint16_t st = 0;
            const bool ok = op.fn(a, b, l, st, nullptr, true);
            SCOPED_TRACE(::testing::Message() << op.name << " round " << round);
            if (!ok) {
                // Only an empty answer, or a union of parts that share no edge, may fail.
                if (op.fn == &PolyUnion) {
                    bool shareEdge = !inter.empty();
                    for (auto [i, j] : ca)
                        for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                            shareEdge = shareEdge || cb.count({i + di, j + dj}) != 0;
                    EXPECT_FALSE(shareEdge);
                } else if (op.fn == &PolyDifference && st == 0) {
                    EXPECT_EQ(op.want, ca);  // boxes apart: A stays as it is
                } else {
                    EXPECT_TRUE(op.want.empty());
                }
                continue;
            }
            EXPECT_NEAR(ListArea(l), op.want.size() * cellArea, 1e-9);
            for (int i = 0; i < kGrid; ++i)
                for (int j = 0; j < kGrid; ++j)
                    EXPECT_EQ(CellIn(l, i, j), op.want.count({i, j}) != 0) << i << "," << j;
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
}

// ---- Random polygons --------------------------------------------------------------------------

// A star-shaped simple polygon around (cx, cy).
PolyShape Star(std::mt19937& rng, double cx, double cy, int n, double rmin, double rmax)
{
    std::uniform_real_distribution<double> r(rmin, rmax);
    PolyShape p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * kPi * k / n, rr = r(rng);
        p.AddVertex(cx + rr * std::cos(t), cy + rr * std::sin(t));
    }
    EXPECT_TRUE(p.Finish());
    return p;
}

BPoly ToBoost(const PolyShape& p)
{
    BPoly b;
    for (const PolyVertex& v : p.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        bg::append(b.outer(), BPoint(v.x, v.y));
    }
    bg::correct(b);
    return b;
}

TEST(PolyOracle, AreaIdentityOnRandomPolygons)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> c(-1, 1);
    for (int round = 0; round < 200; ++round) {
        const PolyShape a = Star(rng, c(rng), c(rng), 5 + int(rng() % 20), 0.2, 2.0);
        const PolyShape b = Star(rng, c(rng), c(rng), 5 + int(rng() % 20), 0.2, 2.0);
        PolyShapePtrList u, i;
        uint16_t st = 0;
        const bool uok = PolyUnion(a, b, u, st, nullptr, true);
        const bool iok = PolyIntersect(a, b, i, st, nullptr, true);
        const double au = uok ? ListArea(u) : Area(a) + Area(b);
        const double ai = iok ? ListArea(i) : 0.0;
        EXPECT_NEAR(au + ai, Area(a) + Area(b), 1e-5) << round;
    }
}

TEST(PolyOracle, AgreesWithBoostGeometry)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> c(-1, 1);
    for (int round = 0; round < 150; ++round) {
        const PolyShape a = Star(rng, c(rng), c(rng), 5 + int(rng() % 30), 0.1, 2.0);
        const PolyShape b = Star(rng, c(rng), c(rng), 5 + int(rng() % 30), 0.1, 2.0);
        const BPoly ba = ToBoost(a), bb = ToBoost(b);
        BMulti bi, bd;
        bg::intersection(ba, bb, bi);
        bg::difference(ba, bb, bd);
        PolyShapePtrList l;
        uint16_t st = 0;
        const double wantI = bg::area(bi), wantD = bg::area(bd);
        const double gotI = PolyIntersect(a, b, l, st, nullptr, true) ? ListArea(l) : 0.0;
        EXPECT_NEAR(gotI, wantI, 1e-5) << round;
        double gotD = 0.0;
        if (PolyDifference(a, b, l, st, nullptr, true))
            gotD = ListArea(l);
        else if (st == 0)
            gotD = Area(a);  // boxes apart: A stays as it is
        EXPECT_NEAR(gotD, wantD, 1e-5) << round;
        EXPECT_EQ(PolyIntersect(a, b, l, st, nullptr, true) ? l.Size() : 0u, wantI > 1e-9 ? bi.size() : 0u) << round;
    }
}

// ---- Numbered hard cases ---------------------------------------------------------------------------

struct HardCase {
    int number;
    const char* what;
    std::vector<std::vector<Point2D>> a, b;  // contours, holes after the outer one
    int op;                                  // PolyBoolKind
    bool ok;
    size_t count;
    double area;
    int holes;  // holes of all results together
};

PolyShape Build(const std::vector<std::vector<Point2D>>& contours, PolyShapePtrList* parts = nullptr)
{
    PolyShape p;
    for (const auto& c : contours) {
        for (const Point2D& pt : c)
            p.AddVertex(pt.x, pt.y);
        p.CloseContour();
    }
    p.Finish(parts);
    return p;
}

const std::vector<Point2D> kSquare4 = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};

TEST(PolyOracle, HardCases)
{
    const std::vector<HardCase> cases = {
        {1, "two holes touching at a corner, union with a square covering one",
         {kSquare4, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}, {{2, 2}, {2, 3}, {3, 3}, {3, 2}}},
         {{{0.5, 0.5}, {2.2, 0.5}, {2.2, 2.1}, {0.5, 2.1}}}, PolyOpUnion, true, 1, 15.02, 1},
        {2, "collinear overlapping edges: union of side-by-side rectangles sharing part of an edge",
         {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}, {{{2, 1}, {3, 1}, {3, 3}, {2, 3}}}, PolyOpUnion, true, 1, 6.0, 0},
        {3, "collinear overlap: intersection along a shared edge only is empty",
         {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}, {{{2, 1}, {3, 1}, {3, 3}, {2, 3}}}, PolyOpIntersect, false, 0, 0.0, 0},
        {4, "sliver: difference leaving a strip of 20 micrometres",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{0.00002, -1}, {2, -1}, {2, 2}, {0.00002, 2}}}, PolyOpDifference, true, 1,
         0.00002, 0},
        {5, "sliver below the tolerance: a strip of 4 micrometres vanishes",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{0.000004, -1}, {2, -1}, {2, 2}, {0.000004, 2}}}, PolyOpDifference, false,
         0, 0.0, 0},
        {6, "difference leaving a hole that touches the outer contour at one point",
         {kSquare4}, {{{0, 2}, {2, 1}, {2, 3}}}, PolyOpDifference, true, 1, 14.0, 1},
        {7, "difference splitting a square in two",
         {kSquare4}, {{{1.5, -1}, {2.5, -1}, {2.5, 5}, {1.5, 5}}}, PolyOpDifference, true, 2, 12.0, 0},
        {8, "union filling a hole exactly",
         {kSquare4, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, PolyOpUnion, true, 1, 16.0, 0},
        {9, "intersection of a square and a square with a hole around it",
         {{{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, {{0, 0}, {0, 4}, {4, 4}, {4, 0}}}, {kSquare4}, PolyOpIntersect, false, 0,
         0.0, 0},
        {10, "difference B inside A touching A's edge",
         {kSquare4}, {{{0, 1}, {1, 1}, {1, 2}, {0, 2}}}, PolyOpDifference, true, 1, 15.0, 0},
    };
    for (const HardCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << c.number << ": " << c.what);
        const PolyShape a = Build(c.a), b = Build(c.b);
        ASSERT_EQ(a.status, 0);
        ASSERT_EQ(b.status, 0);
        PolyShapePtrList l;
        uint16_t st = 0;
        const PolyBoolFn fns[] = {&PolyUnion, &PolyIntersect, &PolyDifference};
        EXPECT_EQ(fns[c.op](a, b, l, st, nullptr, true), c.ok);
        EXPECT_EQ(l.Size(), c.count);
        if (c.ok) {
            EXPECT_NEAR(ListArea(l), c.area, 1e-9);
            int holes = 0;
            for (const PolyShape* p : l.items)
                holes += p->GetHoleCount();
            EXPECT_EQ(holes, c.holes);
        }
    }
}

TEST(PolyOracle, SelfIntersectingInputIsRegularisedEvenOdd)
{
    // A pentagram: even-odd keeps the five points and drops the centre.
    PolyShape star;
    for (int k = 0; k < 5; ++k) {
        const double t = kPi / 2 + 4 * kPi * k / 5;
        star.AddVertex(std::cos(t), std::sin(t));
    }
    PolyShapePtrList parts;
    ASSERT_TRUE(star.Finish(&parts));
    const double r = std::cos(2 * kPi / 5) / std::cos(kPi / 5);  // radius of the inner pentagon
    EXPECT_NEAR(ListArea(parts), 5 * r * std::sin(kPi / 5) - 2.5 * r * r * std::sin(2 * kPi / 5), 1e-6);
    for (const PolyShape* p : parts.items)
        EXPECT_FALSE(p->ContainsPoint(0, 0, false));
    // A contour touching itself at a vertex, both loops turning the same way, is regular.
    Build({{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}}, &parts);
    ASSERT_EQ(parts.Size(), 1u);
    EXPECT_NEAR(ListArea(parts), 2, 1e-12);
    // With one loop turning the other way it crosses itself there; regularised, both loops
    // turn counterclockwise.
    Build({{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {0, 1}}}, &parts);
    EXPECT_NEAR(ListArea(parts), 2, 1e-12);
    for (const PolyShape* p : parts.items) {
        double a = 0, s = 0;
        PGPolyAreaExt(&p->desc, &a, &s);
        EXPECT_GT(a, 0);
    }
}

}  // namespace
