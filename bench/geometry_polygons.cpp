// Polygon operations of the add-on against raw Clipper and Boost.Geometry on three cases:
// a wall outline minus three openings, the union of a 100 x 100 grid of touching squares
// (one list, one regularisation; Clipper in one call and in a balanced tree of pairs), and the intersection of two random self-intersecting
// polygons of 100 and 300 edges in 800 x 600.
#include <benchmark/benchmark.h>

#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define BOOST_ALLOW_DEPRECATED_HEADERS  // Boost.Geometry still includes a header Boost marks deprecated
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/PolyShape.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPoly>;

namespace {

// Corner coordinates, lower-left then upper-right. Both converters below rely on x0 < x1 and y0 <
// y1 for the direction in which they list the corners.
struct Rect {
    double x0, y0, x1, y1;
};

const Rect kWall{0, 0, 10, 2.7};
// The middle opening starts at y = 0, on the wall's bottom edge, so it cuts a notch into the
// outline. The other two lie strictly inside and become holes.
const Rect kOpenings[3] = {{1, 0.9, 2.2, 2.1}, {4, 0, 5, 2.1}, {7, 0.9, 8.8, 2.1}};

ClipperLib::Path ClipperRect(const Rect& r)
{
    // Clipper takes integer coordinates, so lengths are scaled by a million: 2.7 becomes
    // 2,700,000. Rounding rather than truncating puts doubles that differ only in their last bits
    // on the same integer, so shared edges stay shared.
    auto i = [](double v) { return ClipperLib::cInt(std::llround(v * 1e6)); };
    return {{i(r.x0), i(r.y0)}, {i(r.x1), i(r.y0)}, {i(r.x1), i(r.y1)}, {i(r.x0), i(r.y1)}};
}

BPoly BoostRect(const Rect& r)
{
    // The default Boost polygon is clockwise and closed. The corners are listed clockwise (up the
    // left side first), and bg::correct adds the repeated first point that closes the ring.
    BPoly p;
    bg::append(p.outer(), BPoint(r.x0, r.y0));
    bg::append(p.outer(), BPoint(r.x0, r.y1));
    bg::append(p.outer(), BPoint(r.x1, r.y1));
    bg::append(p.outer(), BPoint(r.x1, r.y0));
    bg::correct(p);
    return p;
}

// ---- (a) wall minus openings ------------------------------------------------------------

void WallOurs(benchmark::State& state)
{
    PolyShape wall, openings[3];
    wall.SetRect(kWall.x0, kWall.y0, kWall.x1, kWall.y1);
    for (int k = 0; k < 3; ++k)
        openings[k].SetRect(kOpenings[k].x0, kOpenings[k].y0, kOpenings[k].x1, kOpenings[k].y1);
    for (auto _ : state) {
        // ApplyBoolOp leaves its result in the polygon it is called on, so each iteration cuts a
        // fresh copy of the wall. The copy is part of the measured time.
        PolyShape w(wall);
        for (const PolyShape& o : openings)
            w.ApplyBoolOp(o, &PolyDifference);
        benchmark::DoNotOptimize(w.vertices.data());
    }
}

void WallClipper(benchmark::State& state)
{
    const ClipperLib::Path wall = ClipperRect(kWall);
    ClipperLib::Paths openings;
    for (const Rect& r : kOpenings)
        openings.push_back(ClipperRect(r));
    for (auto _ : state) {
        // A Clipper object keeps its paths after Execute, so each iteration needs a new or cleared
        // one. Otherwise the wall and openings would pile up from run to run.
        ClipperLib::Clipper c;
        c.AddPath(wall, ClipperLib::ptSubject, true);
        c.AddPaths(openings, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out.data());
    }
}

// The same three differences one after the other, as the add-on subtracts openings.
void WallClipperOneByOne(benchmark::State& state)
{
    const ClipperLib::Path wall = ClipperRect(kWall);
    for (auto _ : state) {
        ClipperLib::Paths current{wall};
        for (const Rect& r : kOpenings) {
            ClipperLib::Clipper c;
            c.AddPaths(current, ClipperLib::ptSubject, true);
            // The opening is converted inside the timed loop here, whereas WallClipper converts
            // its openings beforehand.
            c.AddPath(ClipperRect(r), ClipperLib::ptClip, true);
            ClipperLib::Paths out;
            c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            // The result becomes the subject of the next difference. Clipper returns holes wound
            // against their outlines, so under the non-zero rule the holes already cut stay empty.
            current.swap(out);
        }
        benchmark::DoNotOptimize(current.data());
    }
}

void WallBoost(benchmark::State& state)
{
    const BPoly wall = BoostRect(kWall);
    // The openings form one valid multi-polygon because they do not overlap: their x ranges are 1
    // to 2.2, 4 to 5 and 7 to 8.8.
    BMulti openings;
    for (const Rect& r : kOpenings)
        openings.push_back(BoostRect(r));
    for (auto _ : state) {
        BMulti out;
        bg::difference(wall, openings, out);
        benchmark::DoNotOptimize(out.data());
    }
}

// ---- (b) union of a grid of touching squares -------------------------------------------------

constexpr int kGridN = 100;
constexpr double kGridCell = 0.1;

void GridOurs(benchmark::State& state)
{
    for (auto _ : state) {
        PolyShape all;
        for (int i = 0; i < kGridN; ++i)
            for (int j = 0; j < kGridN; ++j) {
                // A square's far side is computed as x + kGridCell, which need not equal its
                // neighbour's near side bit for bit: 5 * 0.1 + 0.1 gives 0.6, but 6 * 0.1 gives
                // 0.6000000000000001.
                const double x = i * kGridCell, y = j * kGridCell;
                all.AddVertex(x, y);
                all.AddVertex(x + kGridCell, y);
                all.AddVertex(x + kGridCell, y + kGridCell);
                all.AddVertex(x, y + kGridCell);
                all.CloseContour();
            }
        PolyShapePtrList united;
        all.Finish(&united);
        // The squares leave no gaps, so anything but a single piece means the union failed, and
        // its time must not be reported as a result.
        if (united.Size() != 1)
            state.SkipWithError("the grid did not unite into one polygon");
        benchmark::DoNotOptimize(united.Front());
    }
}

void GridClipper(benchmark::State& state)
{
    for (auto _ : state) {
        // Converting the squares is timed too, as building the contours is in GridOurs. Both sides
        // of a shared edge come from the same product, so they round to the same integer.
        ClipperLib::Paths squares;
        squares.reserve(kGridN * kGridN);
        for (int i = 0; i < kGridN; ++i)
            for (int j = 0; j < kGridN; ++j)
                squares.push_back(ClipperRect({i * kGridCell, j * kGridCell, (i + 1) * kGridCell, (j + 1) * kGridCell}));
        ClipperLib::Clipper c;
        c.AddPaths(squares, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        // The same fill rule as the add-on's regularising (even-odd); non-zero is several times faster here.
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(out.data());
    }
}

// The squares united two at a time in a balanced tree of pairs, as Boost is below: each
// Clipper call then has few edges on a scanline.
void GridClipperBalanced(benchmark::State& state)
{
    for (auto _ : state) {
        // Each entry holds one partial union as a list of paths, since a pair need not touch.
        // After two rounds a column is 25 strips of four squares, so the third round pairs the top
        // of column 0 with the bottom of column 1.
        std::vector<ClipperLib::Paths> level;
        level.reserve(kGridN * kGridN);
        for (int i = 0; i < kGridN; ++i)
            for (int j = 0; j < kGridN; ++j)
                level.push_back({ClipperRect({i * kGridCell, j * kGridCell, (i + 1) * kGridCell, (j + 1) * kGridCell})});
        ClipperLib::Clipper c;
        // Each round halves the list, rounding up: 10,000, 5,000, 2,500, 1,250, 625, 313 and so
        // on, down to one entry after 14 rounds.
        while (level.size() > 1) {
            std::vector<ClipperLib::Paths> next;
            next.reserve(level.size() / 2 + 1);
            for (size_t k = 0; k + 1 < level.size(); k += 2) {
                // Drops the previous pair's paths, which would otherwise be united into this pair
                // as well.
                c.Clear();
                c.AddPaths(level[k], ClipperLib::ptSubject, true);
                c.AddPaths(level[k + 1], ClipperLib::ptClip, true);
                ClipperLib::Paths u;
                c.Execute(ClipperLib::ctUnion, u, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
                next.push_back(std::move(u));
            }
            // With an odd count the last entry has no partner and moves up unchanged: 625 entries
            // give 312 unions and this one, 313 in all.
            if (level.size() % 2 == 1)
                next.push_back(std::move(level.back()));
            level.swap(next);
        }
        benchmark::DoNotOptimize(level.front().data());
    }
}

// Boost has no union of many polygons at once: united in a balanced tree of pairs.
void GridBoost(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<BMulti> level;
        level.reserve(kGridN * kGridN);
        for (int i = 0; i < kGridN; ++i)
            for (int j = 0; j < kGridN; ++j)
                level.push_back(BMulti{BoostRect({i * kGridCell, j * kGridCell, (i + 1) * kGridCell, (j + 1) * kGridCell})});
        while (level.size() > 1) {
            std::vector<BMulti> next;
            next.reserve(level.size() / 2 + 1);
            for (size_t k = 0; k + 1 < level.size(); k += 2) {
                BMulti u;
                // Both operands are multi-polygons because an earlier union may have come out in
                // separate pieces.
                bg::union_(level[k], level[k + 1], u);
                next.push_back(std::move(u));
            }
            if (level.size() % 2 == 1)
                next.push_back(std::move(level.back()));
            level.swap(next);
        }
        benchmark::DoNotOptimize(level.front().data());
    }
}

// ---- (c) random self-intersecting polygons -------------------------------------------------

std::vector<std::pair<double, double>> RandomPoints(unsigned seed, int n)
{
    // A fixed seed gives the same points on each run with the same standard library, and all three
    // libraries read the same lists.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(0, 800), y(0, 600);
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < n; ++k)
        pts.push_back({x(rng), y(rng)});
    return pts;
}

// Built as it comes, not regularised: the engine reads it with the even-odd rule.
PolyShape RawPolygon(const std::vector<std::pair<double, double>>& pts)
{
    PolyShape p;
    for (auto [x, y] : pts)
        p.AddVertex(x, y);
    // Marks the end of the only contour; the edge from the last point back to the first is
    // implied. back() needs at least one point in pts.
    p.vertices.back().flags |= PV_CONTOUREND;
    // The vertex list ends with an extra vertex that carries only the end mark and is no corner.
    // It must be in place before BuildPolyExt reads the list.
    PolyVertex end{};
    end.flags = PV_ENDMARK;
    end.edgeValue = -1.0;
    p.vertices.push_back(end);
    p.BuildPolyExt(&p.vertices);
    return p;
}

const auto kPtsA = RandomPoints(1, 100);
const auto kPtsB = RandomPoints(2, 300);

void RandomOurs(benchmark::State& state)
{
    // The self-crossings are left in the inputs, so the timed call has to resolve them itself.
    const PolyShape a = RawPolygon(kPtsA), b = RawPolygon(kPtsB);
    for (auto _ : state) {
        PolyShapePtrList out;
        uint16_t st = 0;
        PolyIntersect(a, b, out, st, nullptr, true);
        benchmark::DoNotOptimize(out.Front());
    }
}

// Uses the same scale as ClipperRect: x = 800 becomes 800,000,000.
ClipperLib::Path ClipperPath(const std::vector<std::pair<double, double>>& pts)
{
    ClipperLib::Path p;
    for (auto [x, y] : pts)
        p.push_back({ClipperLib::cInt(std::llround(x * 1e6)), ClipperLib::cInt(std::llround(y * 1e6))});
    return p;
}

void RandomClipper(benchmark::State& state)
{
    const ClipperLib::Path a = ClipperPath(kPtsA), b = ClipperPath(kPtsB);
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPath(a, ClipperLib::ptSubject, true);
        c.AddPath(b, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        // Even-odd matches how the add-on reads these outlines: an area that a polygon's own
        // outline encloses twice counts as outside, so both compute the same region.
        c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(out.data());
    }
}

// Boost needs valid input: the two polygons' regular pieces, made beforehand.
BMulti BoostPieces(const std::vector<std::pair<double, double>>& pts)
{
    PolyShape raw;
    for (auto [x, y] : pts)
        raw.AddVertex(x, y);
    PolyShapePtrList pieces;
    // Finish splits the self-crossing outline into regular pieces, each of which becomes one Boost
    // polygon below.
    raw.Finish(&pieces);
    BMulti m;
    for (const PolyShape* p : pieces.items) {
        BPoly b;
        // Index of the hole being filled; -1 means the outer contour, which comes first in the
        // vertex list. The first vertex flagged as a hole start makes it 0, the next 1.
        int ring = -1;
        for (const PolyVertex& v : p->vertices) {
            // The end mark is not a corner, so it must not reach a ring.
            if (v.flags & PV_ENDMARK)
                break;
            if (v.flags & PV_HOLESTART) {
                b.inners().emplace_back();
                ++ring;
            }
            if (ring < 0)
                bg::append(b.outer(), BPoint(v.x, v.y));
            else
                bg::append(b.inners()[size_t(ring)], BPoint(v.x, v.y));
        }
        // Closes the rings and turns holes against the outer ring, as Boost expects.
        bg::correct(b);
        m.push_back(b);
    }
    return m;
}

void RandomBoost(benchmark::State& state)
{
    // The pieces are made before the loop, so this time leaves out the regularising that
    // RandomOurs and RandomClipper do inside theirs.
    const BMulti a = BoostPieces(kPtsA), b = BoostPieces(kPtsB);
    for (auto _ : state) {
        BMulti out;
        bg::intersection(a, b, out);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

// Runs each benchmark nine times and reports only the aggregates, such as mean, median and
// deviation, in microseconds.
#define WOX_BENCH(fn) BENCHMARK(fn)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
WOX_BENCH(WallOurs);
WOX_BENCH(WallClipper);
WOX_BENCH(WallClipperOneByOne);
WOX_BENCH(WallBoost);
WOX_BENCH(GridOurs);
WOX_BENCH(GridClipper);
WOX_BENCH(GridClipperBalanced);
WOX_BENCH(GridBoost);
WOX_BENCH(RandomOurs);
WOX_BENCH(RandomClipper);
WOX_BENCH(RandomBoost);
