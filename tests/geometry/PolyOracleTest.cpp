// Booleans checked against independent answers: set operations on grid cells, the area
// identity on random polygons, Boost.Geometry, and a table of numbered hard cases.
#include <gtest/gtest.h>

// Boost.Geometry's envelope and rescaling code trips this warning inside its own templates.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define BOOST_ALLOW_DEPRECATED_HEADERS  // Boost.Geometry still includes a header Boost marks deprecated
// Without this, Boost.Geometry rescales the operands to an integer range fitted to their
// box before it overlays them, which at 100 m loses some ten micrometres: the oracle must
// be exact where the engine is.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "RoundShapes.h"
#include "geometry/PolyShape.h"
#include "GeometryTestUtils.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint>;  // clockwise outer ring
using BMulti = bg::model::multi_polygon<BPoly>;

namespace {

using woxtest::Disc;
using woxtest::RoundedRect;
using woxtest::SquareWithRoundHole;

using woxtest::kPi;

double OracleListArea(const PolyShapePtrList& l)
{
    double a = 0, s = 0;
    EXPECT_TRUE(l.GetAreas(a, s));
    return a;
}

double OracleArea(const PolyShape& p)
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
            EXPECT_NEAR(OracleListArea(l), op.want.size() * cellArea, 1e-9);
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
        const double au = uok ? OracleListArea(u) : OracleArea(a) + OracleArea(b);
        const double ai = iok ? OracleListArea(i) : 0.0;
        EXPECT_NEAR(au + ai, OracleArea(a) + OracleArea(b), 1e-5) << round;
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
        const double gotI = PolyIntersect(a, b, l, st, nullptr, true) ? OracleListArea(l) : 0.0;
        EXPECT_NEAR(gotI, wantI, 1e-5) << round;
        double gotD = 0.0;
        if (PolyDifference(a, b, l, st, nullptr, true))
            gotD = OracleListArea(l);
        else if (st == 0)
            gotD = OracleArea(a);  // boxes apart: A stays as it is
        EXPECT_NEAR(gotD, wantD, 1e-5) << round;
        EXPECT_EQ(PolyIntersect(a, b, l, st, nullptr, true) ? l.Size() : 0u, wantI > 1e-9 ? bi.size() : 0u) << round;
    }
}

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

// ---- Several scales and arcs in one pair -----------------------------------------------------
//
// A large and a tiny operand together: a polygon of 1 mm beside one of 100 m, inside it,
// outside it and across its edge, straight and with arcs. The engine computes on a
// micrometre grid, so the operands' straight vertices are put on it, and every result is
// compared with Boost.Geometry's by its pieces and holes, its area, and the distance of
// each one's boundary points from the other's boundary.

double RoundToGrid(double v) { return std::round(v * 1e6) / 1e6; }

PolyShape GridStar(std::mt19937& rng, double cx, double cy, int n, double rmin, double rmax)
{
    std::uniform_real_distribution<double> r(rmin, rmax);
    PolyShape p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * kPi * k / n, rr = r(rng);
        p.AddVertex(RoundToGrid(cx + rr * std::cos(t)), RoundToGrid(cy + rr * std::sin(t)));
    }
    EXPECT_TRUE(p.Finish());
    return p;
}

bool HasArcs(const PolyShape& p)
{
    for (const PolyVertex& v : p.vertices)
        if (v.flags & PV_ARC)
            return true;
    return false;
}

// The contours as Boost rings, arcs flattened to chords within 10 micrometres (a tenth of
// the engine's own chords).
std::vector<std::vector<BPoint>> Rings(const PolyShape& p)
{
    std::vector<std::vector<BPoint>> rings;
    for (const PolyVertex& v : p.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        if (rings.empty() || (v.flags & PV_HOLESTART))
            rings.emplace_back();
        rings.back().push_back(BPoint(v.x, v.y));
        if (v.flags & PV_ARC) {
            const bool cw = (v.flags & PV_CLOCKWISE) != 0;
            const double sweep = ArcSweep(v.begAng, v.endAng, cw);
            const double step = 2 * std::acos(std::max(0.0, 1 - 1e-5 / v.r));
            const int n = std::max(2, int(std::ceil(sweep / std::min(step, 0.1))));
            for (int k = 1; k < n; ++k) {
                const double t = v.begAng + (cw ? -1 : 1) * sweep * k / n;
                rings.back().push_back(BPoint(v.cx + v.r * std::cos(t), v.cy + v.r * std::sin(t)));
            }
        }
    }
    return rings;
}

BMulti ToBoostMulti(const std::vector<const PolyShape*>& polys)
{
    BMulti m;
    for (const PolyShape* p : polys) {
        const auto rings = Rings(*p);
        if (rings.empty())
            continue;
        BPoly b;
        b.outer().assign(rings[0].begin(), rings[0].end());
        for (size_t k = 1; k < rings.size(); ++k)
            b.inners().emplace_back(rings[k].begin(), rings[k].end());
        bg::correct(b);
        m.push_back(b);
    }
    return m;
}

double Perimeter(const PolyShape& p)
{
    double sum = 0;
    for (const auto& ring : Rings(p))
        for (size_t k = 0; k < ring.size(); ++k)
            sum += bg::distance(ring[k], ring[(k + 1) % ring.size()]);
    return sum;
}

// What a caller holds after the operation: the results, or what a failure leaves it with
// (both operands apart after a union of disjoint polygons, A after a difference whose boxes
// do not meet, nothing otherwise).
std::vector<const PolyShape*> Outcome(int op, const PolyShape& a, const PolyShape& b, PolyShapePtrList& l)
{
    const PolyBoolFn fns[] = {&PolyUnion, &PolyIntersect, &PolyDifference};
    uint16_t st = 0;
    if (fns[op](a, b, l, st, nullptr, true))
        return {l.items.begin(), l.items.end()};
    EXPECT_TRUE(st == 0 || (op == PolyOpDifference && st == PolyStatus::DifferenceEmpty)) << st;
    if (op == PolyOpUnion && st == 0)
        return {&a, &b};
    if (op == PolyOpDifference && st == 0)
        return {&a};
    return {};
}

// The edges of Boost's boundary in the cells of a square grid, each edge in every cell its
// box meets, so that a point's distance to the boundary needs only the edges of the cells
// around it rather than every edge (a disc of a hundred metres has some thousand).
class EdgeGrid {
public:
    using Edge = bg::model::referring_segment<const BPoint>;

    explicit EdgeGrid(const std::vector<bg::model::linestring<BPoint>>& lines)
    {
        bg::model::box<BPoint> all;
        bg::assign_inverse(all);
        size_t count = 0;
        for (const auto& l : lines) {
            for (const BPoint& q : l)
                bg::expand(all, q);
            count += l.size();
        }
        if (count == 0)
            return;
        x0_ = all.min_corner().x();
        y0_ = all.min_corner().y();
        const double w = all.max_corner().x() - x0_, h = all.max_corner().y() - y0_;
        const double n = std::ceil(std::sqrt(double(count)));
        cell_ = std::max({w, h, 1e-300}) / n;
        nx_ = std::max(1, int(w / cell_) + 1);
        ny_ = std::max(1, int(h / cell_) + 1);
        cells_.resize(size_t(nx_) * size_t(ny_));
        for (const auto& l : lines)
            for (size_t i = 0; i + 1 < l.size(); ++i) {
                const BPoint &a = l[i], &b = l[i + 1];
                const int i0 = Col(std::min(a.x(), b.x())), i1 = Col(std::max(a.x(), b.x()));
                const int j0 = Row(std::min(a.y(), b.y())), j1 = Row(std::max(a.y(), b.y()));
                for (int ci = i0; ci <= i1; ++ci)
                    for (int cj = j0; cj <= j1; ++cj)
                        cells_[size_t(cj) * size_t(nx_) + size_t(ci)].push_back(&a);
            }
    }

    // The distance from q to the nearest edge (1e300 with none): the cells in squares of
    // growing size around q's cell, until what is found lies nearer than any cell outside.
    double Distance(const BPoint& q) const
    {
        double d = 1e300;
        if (cells_.empty())
            return d;
        const int ci = Col(q.x()), cj = Row(q.y());
        auto visit = [&](int i, int j) {
            if (i >= 0 && j >= 0 && i < nx_ && j < ny_)
                for (const BPoint* a : cells_[size_t(j) * size_t(nx_) + size_t(i)])
                    d = std::min(d, bg::distance(q, Edge(a[0], a[1])));
        };
        for (int r = 0;; ++r) {
            // The ring of cells r away: its rows at the bottom and the top, then its columns.
            for (int i = ci - r; i <= ci + r; ++i) {
                visit(i, cj - r);
                if (r > 0)
                    visit(i, cj + r);
            }
            for (int j = cj - r + 1; j <= cj + r - 1; ++j) {
                visit(ci - r, j);
                visit(ci + r, j);
            }
            if (d <= r * cell_ || (ci - r <= 0 && cj - r <= 0 && ci + r >= nx_ - 1 && cj + r >= ny_ - 1))
                return d;
        }
    }

private:
    int Index(double t, int n) const { return int(std::clamp(std::floor(t / cell_), 0.0, double(n - 1))); }
    int Col(double x) const { return Index(x - x0_, nx_); }
    int Row(double y) const { return Index(y - y0_, ny_); }

    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<std::vector<const BPoint*>> cells_;  // each edge by its first point
};

// The largest distance from a boundary point of either answer to the other's boundary.
double BoundaryGap(const std::vector<const PolyShape*>& ours, const BMulti& theirs)
{
    double gap = 0;
    std::vector<bg::model::linestring<BPoint>> lines;
    for (const BPoly& p : theirs) {
        lines.emplace_back(p.outer().begin(), p.outer().end());
        for (const auto& in : p.inners())
            lines.emplace_back(in.begin(), in.end());
    }
    const EdgeGrid grid(lines);
    // Our vertices and the middle of each arc; the other way round, every point of Boost's
    // boundary, which follows the arcs closely.
    for (const PolyShape* p : ours)
        for (const PolyVertex& v : p->vertices) {
            if (v.flags & PV_ENDMARK)
                break;
            std::vector<BPoint> pts{BPoint(v.x, v.y)};
            if (v.flags & PV_ARC) {
                const bool cw = (v.flags & PV_CLOCKWISE) != 0;
                const double m = v.begAng + (cw ? -0.5 : 0.5) * ArcSweep(v.begAng, v.endAng, cw);
                pts.push_back(BPoint(v.cx + v.r * std::cos(m), v.cy + v.r * std::sin(m)));
            }
            for (const BPoint& q : pts)
                gap = std::max(gap, grid.Distance(q));
        }
    for (const auto& l : lines)
        for (const BPoint& q : l) {
            double d = 1e300;
            for (const PolyShape* p : ours)
                d = std::min(d, p->DistanceToPoint({q.x(), q.y()}, true));
            gap = std::max(gap, d);
        }
    return gap;
}

size_t HoleCount(const BMulti& m)
{
    size_t n = 0;
    for (const BPoly& p : m)
        n += p.inners().size();
    return n;
}

// Compares the three booleans of the pair with Boost's.
void ExpectAgreesWithBoost(const PolyShape& a, const PolyShape& b, const std::string& name)
{
    const BMulti ba = ToBoostMulti({&a}), bb = ToBoostMulti({&b});
    BMulti want[3];
    bg::union_(ba, bb, want[0]);
    bg::intersection(ba, bb, want[1]);
    bg::difference(ba, bb, want[2]);
    // Rounding to the grid moves a boundary by under a micrometre. Arcs are chords within
    // the engine's sagitta of a tenth of a millimetre where a result cuts them, so where two
    // arcs cross, at 30 degrees or more here, the corner may move along them by up to twice
    // that sagitta over the sine of the angle.
    const bool arcs = HasArcs(a) || HasArcs(b);
    const double gapTol = arcs ? 4.1e-4 : 2e-6;
    const double areaTol = (arcs ? 1e-4 : 2e-6) * (Perimeter(a) + Perimeter(b));
    const char* names[] = {"union", "intersection", "difference"};
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(name + " " + names[op]);
        PolyShapePtrList l;
        const std::vector<const PolyShape*> got = Outcome(op, a, b, l);
        EXPECT_EQ(got.size(), want[op].size());
        size_t holes = 0;
        double area = 0;
        for (const PolyShape* p : got) {
            holes += size_t(p->GetHoleCount());
            area += OracleArea(*p);
        }
        EXPECT_EQ(holes, HoleCount(want[op]));
        EXPECT_NEAR(area, bg::area(want[op]), areaTol);
        EXPECT_LE(BoundaryGap(got, want[op]), gapTol);
    }
}

TEST(PolyOracle, SmallOperandsAreNeverLost)
{
    // A 10 m square with squares of a few millimetres inside it, away from it and across its
    // edge (6 x 3 mm, 5 mm of it outside).
    const PolyShape big = Build({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const PolyShape inside = Build({{{5, 5}, {5.003, 5}, {5.003, 5.003}, {5, 5.003}}});
    const PolyShape away = Build({{{12, 5}, {12.003, 5}, {12.003, 5.003}, {12, 5.003}}});
    const PolyShape across = Build({{{9.999, 5}, {10.005, 5}, {10.005, 5.003}, {9.999, 5.003}}});
    struct Row {
        const char* name;
        PolyBoolFn op;
        const PolyShape& b;
        bool ok;
        size_t count;
        double area;
        int inside;
    } rows[] = {
        {"intersection with a square inside", &PolyIntersect, inside, true, 1, 9e-6, 1},
        {"union with a square inside", &PolyUnion, inside, true, 1, 100, 1},
        {"difference with a square inside", &PolyDifference, inside, true, 1, 100 - 9e-6, 1},
        {"intersection with a square away", &PolyIntersect, away, false, 0, 0, 0},
        {"union with a square away: none", &PolyUnion, away, false, 0, 0, 0},
        {"intersection with a square across", &PolyIntersect, across, true, 1, 3e-6, 0},
        {"union with a square across", &PolyUnion, across, true, 1, 100 + 15e-6, 0},
        {"difference with a square across", &PolyDifference, across, true, 1, 100 - 3e-6, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShapePtrList l;
        uint16_t st = 0;
        int inside = -1;
        EXPECT_EQ(r.op(big, r.b, l, st, nullptr, true), r.ok);
        EXPECT_EQ(st, 0);
        ASSERT_EQ(l.Size(), r.count);
        if (r.count == 1) {
            EXPECT_NEAR(OracleListArea(l), r.area, 1e-10);
        }
        r.op(big, r.b, l, st, &inside, true);
        EXPECT_EQ(inside, r.inside);
    }
    ExpectAgreesWithBoost(big, inside, "inside");
    ExpectAgreesWithBoost(big, away, "away");
    ExpectAgreesWithBoost(big, across, "across");
}

TEST(PolyOracle, AgreesWithBoostAtSeveralScales)
{
    std::mt19937 rng(20261217);
    const double bigs[] = {0.05, 1, 5, 20, 100};
    const double smalls[] = {0.001, 0.003, 0.004, 0.02};
    int pairs = 0;
    for (double big : bigs)
        for (double small : smalls) {
            if (small * 10 > big)
                continue;
            for (int round = 0; round < 6; ++round) {
                const PolyShape a = GridStar(rng, 0, 0, 8 + int(rng() % 20), 0.6 * big, big);
                // Inside, outside, across the edge at a vertex, and anywhere near.
                const PolyVertex& corner = a.vertices[rng() % (a.vertices.size() - 1)];
                std::uniform_real_distribution<double> angle(0, 2 * kPi), reach(0, 1.3);
                const double t = angle(rng), d = reach(rng) * big;
                const Point2D centres[] = {{0, 0}, {1.5 * big, 0}, {corner.x, corner.y}, {d * std::cos(t), d * std::sin(t)}};
                for (const Point2D& c : centres) {
                    const PolyShape b = GridStar(rng, c.x, c.y, 5 + int(rng() % 10), 0.4 * small, small);
                    const std::string name = std::to_string(big) + " m with " + std::to_string(small) + " m, pair " +
                                             std::to_string(pairs++);
                    ExpectAgreesWithBoost(a, b, name);
                    ExpectAgreesWithBoost(b, a, name + " swapped");
                }
            }
        }
    EXPECT_GT(pairs, 200);
}

TEST(PolyOracle, AgreesWithBoostWithArcs)
{
    int pairs = 0;
    // The shapes meet at clear angles and leave no passages narrower than a tenth of their
    // size, so that the engine's chords (at 1 mm, within 8 % of a radius) cannot change what
    // touches what.
    for (double s : {0.001, 0.05, 1.0, 10.0, 100.0}) {
        const PolyShape disc = Disc(0, 0, s), rounded = RoundedRect(-0.62 * s, -0.5 * s, 0.75 * s, 0.6 * s, 0.2 * s);
        const PolyShape holed = SquareWithRoundHole(0, 0, 1.5 * s, 0.65 * s);
        const PolyShape bar = Build({{{-0.3 * s, -2 * s}, {0.4 * s, -2 * s}, {0.4 * s, 2 * s}, {-0.3 * s, 2 * s}}});
        const PolyShape shifted = Disc(0.5 * s, 0.2 * s, 0.8 * s);
        std::vector<std::pair<const PolyShape*, const PolyShape*>> list = {
            {&disc, &rounded}, {&disc, &holed}, {&rounded, &holed}, {&disc, &bar},
            {&holed, &bar},    {&rounded, &bar}, {&disc, &shifted}, {&holed, &shifted}};
        // Tiny operands beside large ones: inside, across the arc, in the hole, across the hole's arc.
        std::vector<PolyShape> tiny;
        if (s >= 1) {
            tiny.push_back(Build({{{0.1 * s, 0.1 * s}, {0.1 * s + 0.001, 0.1 * s}, {0.1 * s + 0.001, 0.1 * s + 0.001},
                                   {0.1 * s, 0.1 * s + 0.001}}}));
            tiny.push_back(Disc(s, 0, 0.002));
            tiny.push_back(Disc(0.65 * s, 0, 0.003));
            tiny.push_back(Build({{{0, 0}, {0.004, 0}, {0.004, 0.004}, {0, 0.004}}}));
            for (const PolyShape& t : tiny) {
                list.push_back({&disc, &t});
                list.push_back({&holed, &t});
                list.push_back({&rounded, &t});
            }
        }
        for (const auto& [a, b] : list) {
            const std::string name = "scale " + std::to_string(s) + ", pair " + std::to_string(pairs++);
            ExpectAgreesWithBoost(*a, *b, name);
            ExpectAgreesWithBoost(*b, *a, name + " swapped");
        }
    }
    EXPECT_GT(pairs, 70);
}

// The area the even-odd rule gives to axis-aligned rectangles (x0, y0, x1, y1), counted on
// the grid of their own coordinates: a cell lies inside when an odd number cover it.
double EvenOddArea(const std::vector<std::array<double, 4>>& rects)
{
    std::vector<double> xs, ys;
    for (const auto& r : rects) {
        xs.insert(xs.end(), {r[0], r[2]});
        ys.insert(ys.end(), {r[1], r[3]});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    auto at = [](const std::vector<double>& v, double x) { return size_t(std::lower_bound(v.begin(), v.end(), x) - v.begin()); };
    std::vector<std::vector<int>> cover(xs.size() + 1, std::vector<int>(ys.size() + 1, 0));
    for (const auto& r : rects) {
        const size_t i0 = at(xs, r[0]), i1 = at(xs, r[2]), j0 = at(ys, r[1]), j1 = at(ys, r[3]);
        ++cover[i0][j0];
        --cover[i1][j0];
        --cover[i0][j1];
        ++cover[i1][j1];
    }
    double area = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            if (i > 0)
                cover[i][j] += cover[i - 1][j];
        }
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            if (j > 0)
                cover[i][j] += cover[i][j - 1];
            if (cover[i][j] % 2 != 0)
                area += (xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
        }
    return area;
}

TEST(PolyOracle, ManyContoursAgreeWithCountedCells)
{
    // Hundreds of overlapping rectangles in one polygon, read with the even-odd rule: enough
    // of them to make the engine build the region in a tree, and to give holes that touch
    // their outer contour at every vertex. The answer is counted cell by cell.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> pos(0, 5), size(0.05, 1.0);
    for (int n : {100, 200, 400}) {
        SCOPED_TRACE(n);
        PolyShape raw;
        std::vector<std::array<double, 4>> rects;
        for (int k = 0; k < n; ++k) {
            const double x = RoundToGrid(pos(rng)), y = RoundToGrid(pos(rng));
            const double w = RoundToGrid(size(rng)), h = RoundToGrid(size(rng));
            raw.AddVertex(x, y);
            raw.AddVertex(x + w, y);
            raw.AddVertex(x + w, y + h);
            raw.AddVertex(x, y + h);
            raw.CloseContour();
            rects.push_back({x, y, x + w, y + h});
        }
        PolyShapePtrList parts;
        ASSERT_TRUE(raw.Finish(&parts));
        // (A hole lost from its outer contour would add its area.)
        EXPECT_NEAR(OracleListArea(parts), EvenOddArea(rects), 1e-9);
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
            EXPECT_NEAR(OracleListArea(l), c.area, 1e-9);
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
    EXPECT_NEAR(OracleListArea(parts), 5 * r * std::sin(kPi / 5) - 2.5 * r * r * std::sin(2 * kPi / 5), 1e-6);
    for (const PolyShape* p : parts.items)
        EXPECT_FALSE(p->ContainsPoint(0, 0, false));
    // A contour touching itself at a vertex, both loops turning the same way, is regular.
    Build({{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}}, &parts);
    ASSERT_EQ(parts.Size(), 1u);
    EXPECT_NEAR(OracleListArea(parts), 2, 1e-12);
    // With one loop turning the other way it crosses itself there; regularised, both loops
    // turn counterclockwise.
    Build({{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {0, 1}}}, &parts);
    EXPECT_NEAR(OracleListArea(parts), 2, 1e-12);
    for (const PolyShape* p : parts.items) {
        double a = 0, s = 0;
        PGPolyAreaExt(&p->desc, &a, &s);
        EXPECT_GT(a, 0);
    }
}

}  // namespace
