// The host's polygon engine through its descriptors, without the add-on's polygon type.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <string>
#include <vector>

#include "Geometry.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;

// A vertex list with the descriptor that reads it.
struct Poly {
    std::vector<PGVERTEXEXT> v;
    PGPOLYEXT desc{};
    int32_t announced = -1;  // the vertex count the descriptor held when the first vertex came

    Poly()
    {
        desc.eps = 1e-5;
        desc.userData = this;
        desc.getVertex = [](const PGPOLYEXT* d, int32_t i, PGVERTEXEXT* out) {
            *out = static_cast<Poly*>(d->userData)->v[size_t(i - 1)];
            return GSErrCode(0);
        };
        desc.putVertex = [](PGPOLYEXT* d, const PGVERTEXEXT* in) {
            auto* self = static_cast<Poly*>(d->userData);
            if (self->v.empty())
                self->announced = d->nVertices;
            self->v.push_back(*in);
            return GSErrCode(0);
        };
    }
    Poly(const Poly&) = delete;
    Poly& operator=(const Poly&) = delete;

    Poly& Pt(double x, double y, uint8_t flags = 0)
    {
        PGVERTEXEXT p{};
        p.flags = flags;
        p.x = x;
        p.y = y;
        v.push_back(p);
        desc.nVertices = int32_t(v.size());
        return *this;
    }
    Poly& Arc(double x, double y, double cx, double cy, double r, double b, double e, bool cw, uint8_t flags = 0)
    {
        Pt(x, y, uint8_t(flags | PGVERT_ARC | (cw ? PGVERT_CLOCKWISE : 0)));
        PGVERTEXEXT& p = v.back();
        p.cx = cx;
        p.cy = cy;
        p.r = r;
        p.begAng = b;
        p.endAng = e;
        return *this;
    }
    Poly& End()
    {
        v.back().flags |= PGVERT_CONTOUREND;
        return *this;
    }
};

struct Results {
    std::vector<Poly*> polys;
    PGRESPOLYEXT res{};
    Results()
    {
        res.userData = this;
        res.newPolygon = [](const PGRESPOLYEXT* r, PGPOLYEXT** out) {
            auto* self = static_cast<Results*>(r->userData);
            self->polys.push_back(new Poly);
            *out = &self->polys.back()->desc;
            return GSErrCode(0);
        };
    }
    ~Results()
    {
        for (Poly* p : polys)
            delete p;
    }
    double Area() const
    {
        double sum = 0;
        for (Poly* p : polys) {
            p->desc.nVertices = int32_t(p->v.size());
            double a = 0, s = 0;
            PGPolyAreaExt(&p->desc, &a, &s);
            sum += a;
        }
        return sum;
    }
};

void Square(Poly& p, double x0, double y0, double x1, double y1)
{
    p.Pt(x0, y0).Pt(x1, y0).Pt(x1, y1).Pt(x0, y1).End();
}

void Disc(Poly& p, double cx, double cy, double r, bool hole)
{
    // Two half arcs; a hole runs clockwise.
    const uint8_t first = hole ? PGVERT_HOLESTART : 0;
    if (!hole) {
        p.Arc(cx + r, cy, cx, cy, r, 0, kPi, false, first).Arc(cx - r, cy, cx, cy, r, kPi, 0, false).End();
    } else {
        p.Arc(cx + r, cy, cx, cy, r, 0, kPi, true, first).Arc(cx - r, cy, cx, cy, r, kPi, 0, true).End();
    }
}

TEST(PolyEngine, AreaAndPointTestAreExactForArcs)
{
    Poly d;
    Disc(d, 1, 1, 0.5, false);
    double a = 0, s = 1;
    ASSERT_EQ(PGPolyAreaExt(&d.desc, &a, &s), 0);
    EXPECT_NEAR(a, kPi * 0.25, 1e-12);
    EXPECT_EQ(s, 0.0);
    struct Row {
        const char* name;
        Coord c;
        PGPositionExt want;
    } rows[] = {
        {"centre", {1, 1}, PGPos_Inside},
        {"just inside the arc, between chords", {1 + 0.5 * std::cos(0.3) - 2e-5, 1 + 0.5 * std::sin(0.3)}, PGPos_Inside},
        {"on the arc", {1, 1.5}, PGPos_OnBoundary},
        {"just outside", {1, 1.5 + 2e-5}, PGPos_Outside},
        {"level with the centre, left", {0.4, 1}, PGPos_Outside},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PGCoordInPolyExt(&d.desc, &r.c, false), r.want) << r.name;

    Poly ring;
    Square(ring, 0, 0, 2, 2);
    Disc(ring, 1, 1, 0.5, true);
    ASSERT_EQ(PGPolyAreaExt(&ring.desc, &a, &s), 0);
    EXPECT_NEAR(a, 4 - kPi * 0.25, 1e-12);
    const Coord centre{1, 1};
    EXPECT_EQ(PGCoordInPolyExt(&ring.desc, &centre, false), PGPos_Outside);
    EXPECT_EQ(PGCoordInPolyExt(&ring.desc, &centre, true), PGPos_Inside);
}

TEST(PolyEngine, SharedArcsSplitIntoTheSamePoints)
{
    // A square with a round hole and the disc that fills it: the hole's clockwise arcs and
    // the disc's counterclockwise ones must give the same chords, or slivers would remain.
    Poly ring, disc;
    Square(ring, 0, 0, 2, 2);
    Disc(ring, 0.8, 1.1, 0.37, true);
    Disc(disc, 0.8, 1.1, 0.37, false);
    Results u;
    PGRelPolyPosExt rel = PGRel_NoRelation;
    ASSERT_EQ(PGPolyUnionExt(&ring.desc, &disc.desc, &u.res, &rel), 0);
    EXPECT_EQ(rel, PGRel_Result);
    ASSERT_EQ(u.polys.size(), 1u);
    EXPECT_NEAR(u.Area(), 4, 1e-9);
    for (const PGVERTEXEXT& v : u.polys[0]->v)
        EXPECT_FALSE(v.flags & PGVERT_HOLESTART);
    Results i;
    ASSERT_EQ(PGPolyIntersectionExt(&ring.desc, &disc.desc, &i.res, &rel), 0);
    EXPECT_EQ(rel, PGRel_Disjoint);
    EXPECT_TRUE(i.polys.empty());

    // A quarter of the same circle, split on its own, lands on the same points: the
    // difference disc minus quarter sector leaves no sliver along the arc.
    Poly sector;
    sector.Pt(0.8, 1.1).Arc(0.8 + 0.37, 1.1, 0.8, 1.1, 0.37, 0, kPi / 2, false).Pt(0.8, 1.1 + 0.37).End();
    Results d;
    ASSERT_EQ(PGPolyDifferenceExt(&disc.desc, &sector.desc, &d.res, &rel, nullptr), 0);
    ASSERT_EQ(d.polys.size(), 1u);
    EXPECT_NEAR(d.Area(), 0.75 * kPi * 0.37 * 0.37, 1e-4);
}

TEST(PolyEngine, ResultArcsKeepTheirCircle)
{
    Poly disc, cut;
    Disc(disc, 0, 0, 1, false);
    Square(cut, -2, -2, 2, 0);
    Results d;
    PGRelPolyPosExt rel;
    ASSERT_EQ(PGPolyDifferenceExt(&disc.desc, &cut.desc, &d.res, &rel, nullptr), 0);
    ASSERT_EQ(d.polys.size(), 1u);
    int arcs = 0;
    for (const PGVERTEXEXT& v : d.polys[0]->v)
        if (v.flags & PGVERT_ARC) {
            ++arcs;
            EXPECT_NEAR(v.r, 1, 1e-12);
            EXPECT_NEAR(v.cx, 0, 1e-12);
        }
    EXPECT_GE(arcs, 1);
    EXPECT_NEAR(d.Area(), kPi / 2, 1e-6);
}

// A straight result tells how many vertex records follow before they come, end marker not
// counted; one with arcs tells nothing.
TEST(PolyEngine, StraightResultsAnnounceTheirVertexCount)
{
    Poly a, b, c, disc;
    Square(a, 0, 0, 4, 4);
    Square(b, 1, 1, 2, 2);
    Square(c, 1.5, -1, 2.5, 5);  // cuts a in two
    Disc(disc, 0, 0, 1, false);
    PGRelPolyPosExt rel;
    Results holed, two, round;
    ASSERT_EQ(PGPolyDifferenceExt(&a.desc, &b.desc, &holed.res, &rel, nullptr), 0);
    ASSERT_EQ(PGPolyDifferenceExt(&a.desc, &c.desc, &two.res, &rel, nullptr), 0);
    ASSERT_EQ(PGPolyDifferenceExt(&disc.desc, &b.desc, &round.res, &rel, nullptr), 0);
    ASSERT_EQ(holed.polys.size(), 1u);
    ASSERT_EQ(two.polys.size(), 2u);
    ASSERT_EQ(round.polys.size(), 1u);
    for (const Results* r : {&holed, &two})
        for (const Poly* p : r->polys) {
            ASSERT_FALSE(p->v.empty());
            EXPECT_TRUE(p->v.back().flags & PGVERT_ENDMARK);
            EXPECT_EQ(p->announced, int32_t(p->v.size()) - 1);
        }
    EXPECT_EQ(holed.polys[0]->announced, 8);
    EXPECT_EQ(round.polys[0]->announced, 0);
}

TEST(PolyEngine, RelationCodes)
{
    Poly big, small, same, far, cross;
    Square(big, 0, 0, 4, 4);
    Square(small, 1, 1, 2, 2);
    Square(same, 0, 0, 4, 4);
    Square(far, 10, 10, 11, 11);
    Square(cross, 3, 3, 5, 5);
    struct Row {
        const char* name;
        int op;
        Poly &a, &b;
        PGRelPolyPosExt rel;
        size_t results;
    } rows[] = {
        {"union, B inside A", 0, big, small, PGRel_BInsideA, 0},
        {"union, A inside B", 0, small, big, PGRel_AInsideB, 0},
        {"union, same", 0, big, same, PGRel_Same, 0},
        {"union, disjoint", 0, big, far, PGRel_Disjoint, 0},
        {"union, crossing", 0, big, cross, PGRel_Result, 1},
        {"intersection, B inside A", 1, big, small, PGRel_BInsideA, 0},
        {"intersection, disjoint", 1, big, far, PGRel_Disjoint, 0},
        {"intersection, crossing", 1, big, cross, PGRel_Result, 1},
        {"difference, B inside A: A with the hole", 2, big, small, PGRel_BInsideA, 1},
        {"difference, A inside B", 2, small, big, PGRel_AInsideB, 0},
        {"difference, same", 2, big, same, PGRel_Same, 0},
        {"difference, disjoint: A", 2, big, far, PGRel_Result, 1},
    };
    for (const Row& r : rows) {
        Results res;
        PGRelPolyPosExt rel = PGRel_Undecided;
        GSErrCode err = r.op == 0   ? PGPolyUnionExt(&r.a.desc, &r.b.desc, &res.res, &rel)
                        : r.op == 1 ? PGPolyIntersectionExt(&r.a.desc, &r.b.desc, &res.res, &rel)
                                    : PGPolyDifferenceExt(&r.a.desc, &r.b.desc, &res.res, &rel, nullptr);
        EXPECT_EQ(err, 0) << r.name;
        EXPECT_EQ(rel, r.rel) << r.name;
        EXPECT_EQ(res.polys.size(), r.results) << r.name;
    }
}

TEST(PolyEngine, MakeRegular)
{
    Results r;
    Poly ok;
    Square(ok, 0, 0, 1, 1);
    EXPECT_EQ(PGPolyMakeRegularExt(&ok.desc, &r.res, nullptr), 0);
    EXPECT_TRUE(r.polys.empty());  // regular already: nothing appended

    Poly clockwise;
    clockwise.Pt(0, 0).Pt(0, 1).Pt(1, 1).Pt(1, 0).End();
    EXPECT_EQ(PGPolyMakeRegularExt(&clockwise.desc, &r.res, nullptr), 0);
    ASSERT_EQ(r.polys.size(), 1u);
    EXPECT_NEAR(r.Area(), 1, 1e-12);  // turned counterclockwise

    Poly repeated;  // a closing coordinate repeating the first point
    repeated.Pt(0, 0).Pt(1, 0).Pt(1, 1).Pt(0, 1).Pt(0, 0).End();
    Results r2;
    EXPECT_EQ(PGPolyMakeRegularExt(&repeated.desc, &r2.res, nullptr), 0);
    ASSERT_EQ(r2.polys.size(), 1u);
    EXPECT_EQ(r2.polys[0]->v.size(), 5u);  // four corners and the end marker

    // Turning left at every vertex is not enough: a pentagon is regular, the pentagram
    // through the same points turns left everywhere too but goes round twice, and under the
    // even-odd rule leaves only its five tips.
    Poly pentagon, pentagram;
    for (int k = 0; k < 5; ++k) {
        const double t = 1.5707963267948966 + 2.0 * 3.141592653589793 * k / 5.0;
        const double s = 1.5707963267948966 + 4.0 * 3.141592653589793 * k / 5.0;
        pentagon.Pt(std::cos(t), std::sin(t));
        pentagram.Pt(std::cos(s), std::sin(s));
    }
    pentagon.End();
    pentagram.End();
    Results rp, rs;
    EXPECT_EQ(PGPolyMakeRegularExt(&pentagon.desc, &rp.res, nullptr), 0);
    EXPECT_TRUE(rp.polys.empty());
    EXPECT_EQ(PGPolyMakeRegularExt(&pentagram.desc, &rs.res, nullptr), 0);
    ASSERT_FALSE(rs.polys.empty());
    // The star's ten triangles about the centre less the inner pentagon (radius r) covered twice.
    const double inner = std::cos(0.4 * 3.141592653589793) / std::cos(0.2 * 3.141592653589793);
    EXPECT_NEAR(rs.Area(),
                5.0 * inner * std::sin(0.2 * 3.141592653589793) - 2.5 * inner * inner * std::sin(0.4 * 3.141592653589793),
                1e-5);

    Poly flat;
    flat.Pt(0, 0).Pt(1, 0).Pt(2, 0).End();
    Results r3;
    EXPECT_EQ(PGPolyMakeRegularExt(&flat.desc, &r3.res, nullptr), PGErr_Degenerate);
}

// A contour may pass through one of its vertices twice. Two lobes side by side, or a hole
// pinched off inside, keep it regular; a loop turning the other way outside the rest crosses
// it. Each with few edges, and with its straight sides split into many (the edges are then
// paired another way).
TEST(PolyEngine, ContoursTouchingThemselvesAtAVertex)
{
    using Pts = std::vector<std::pair<double, double>>;
    // The points of a path with each straight side split into n.
    auto split = [](const Pts& corners, int n) {
        Pts out;
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto [x0, y0] = corners[i];
            const auto [x1, y1] = corners[(i + 1) % corners.size()];
            for (int k = 0; k < n; ++k)
                out.push_back({x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n});
        }
        return out;
    };
    struct Case {
        const char* name;
        Pts corners;
        bool regular;
        double area;
    };
    const Case cases[] = {
        {"two lobes side by side", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {-1, 0}, {-1, -1}, {0, -1}}, true, 2},
        {"a hole pinched off inside", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {3, 1}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, true, 14},
        {"a loop turned the other way outside", {{0, 0}, {2, 0}, {3, -1}, {1, -1}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, false,
         17},
        {"one point passed three times, two lobes and a pinched hole",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {-1, 0}, {-1, -1}, {0, -1}, {0, 0}, {-0.25, -0.5}, {-0.5, -0.25}},
         true, 1.90625},
        {"one point passed three times, the last loop outside turned the other way",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {-1, 0}, {-1, -1}, {0, -1}, {0, 0}, {0.5, -0.25}, {0.25, -0.5}},
         false, 2.09375},
        {"the loop through the first vertex outside turned the other way",
         {{3, -1}, {1, -1}, {2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {2, 0}}, false, 17},
    };
    for (const Case& c : cases)
        for (double scale : {0.01, 1.0, 100.0})
            for (int n : {1, 8}) {
                SCOPED_TRACE(std::string(c.name) + (n > 1 ? ", sides split" : "") + ", scale " + std::to_string(scale));
                Poly p;
                for (const auto& [x, y] : split(c.corners, n))
                    p.Pt(x * scale, y * scale);
                p.End();
                Results r;
                ASSERT_EQ(PGPolyMakeRegularExt(&p.desc, &r.res, nullptr), 0);
                EXPECT_EQ(r.polys.empty(), c.regular);
                double area = 0, second = 0;
                PGPolyAreaExt(&p.desc, &area, &second);
                // A regular contour is left as it is; the crossed one is replaced by its pieces.
                EXPECT_NEAR(c.regular ? area : r.Area(), c.area * scale * scale, 1e-9 * scale * scale);
            }
    // A lobe bounded by a half arc (a half disc of diameter 1 beside the unit square, turning
    // as the square does), and the same half disc turned the other way, outside: the arc's
    // chords are as many as the scale asks, so the few-edge and the swept pairing both occur.
    for (double scale : {0.01, 1.0, 100.0})
        for (bool sound : {true, false}) {
            SCOPED_TRACE(std::string(sound ? "half disc lobe" : "half disc turned the other way") + ", scale " +
                         std::to_string(scale));
            const double h = 0.5 * scale;
            for (bool arcFirst : {true, false}) {
                SCOPED_TRACE(arcFirst ? "the half disc first" : "the square first");
                Poly p;
                if (!arcFirst)
                    p.Pt(0, 0).Pt(scale, 0).Pt(scale, scale).Pt(0, scale);
                if (sound)  // from the top round the left to the bottom, then up: counterclockwise
                    p.Arc(0, 0, 0, -h, h, kPi / 2, 1.5 * kPi, false).Pt(0, -scale);
                else  // round the right side, clockwise, below the square
                    p.Arc(0, 0, 0, -h, h, kPi / 2, -kPi / 2, true).Pt(0, -scale);
                if (arcFirst)
                    p.Pt(0, 0).Pt(scale, 0).Pt(scale, scale).Pt(0, scale);
                p.End();
                Results r;
                ASSERT_EQ(PGPolyMakeRegularExt(&p.desc, &r.res, nullptr), 0);
                EXPECT_EQ(r.polys.empty(), sound);
                const double half = kPi / 8 * scale * scale;  // the half disc of radius h
                double area = 0, second = 0;
                PGPolyAreaExt(&p.desc, &area, &second);
                // Chords lie within the flattening's sagitta of the arc.
                EXPECT_NEAR(sound ? area : r.Area(), scale * scale + half, 1e-3 * scale * scale);
            }
        }
}

// Many contours are read with the even-odd rule as a few are: regions covered twice drop out
// and touching ones join.
TEST(PolyEngine, MakeRegularOfManyContours)
{
    struct Row {
        const char* name;
        std::function<void(Poly&)> build;
        size_t pieces;
        double area;
    } rows[] = {
        {"a 20 x 20 grid of touching squares",
         [](Poly& p) {
             for (int i = 0; i < 20; ++i)
                 for (int j = 0; j < 20; ++j)
                     Square(p, i, j, i + 1, j + 1);
         },
         1, 400},
        {"100 squares each overlapping the next by half",
         [](Poly& p) {
             for (int i = 0; i < 100; ++i)
                 Square(p, 0.5 * i, 0, 0.5 * i + 1, 1);
         },
         2, 1},
        {"a square with a diamond touching its sides",
         [](Poly& p) {
             Square(p, 0, 0, 4, 4);
             p.Pt(2, 0).Pt(4, 2).Pt(2, 4).Pt(0, 2).End();
         },
         4, 8},  // four corners that touch at the diamond's vertices
        {"80 squares with diamonds touching their sides",
         [](Poly& p) {
             for (int i = 0; i < 80; ++i) {
                 const double x = 5.0 * i;
                 Square(p, x, 0, x + 4, 4);
                 p.Pt(x + 2, 0).Pt(x + 4, 2).Pt(x + 2, 4).Pt(x, 2).End();
             }
         },
         320, 640},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Poly p;
        r.build(p);
        Results res;
        ASSERT_EQ(PGPolyMakeRegularExt(&p.desc, &res.res, nullptr), 0);
        EXPECT_EQ(res.polys.size(), r.pieces);
        EXPECT_NEAR(res.Area(), r.area, 1e-9);
    }
}

// A result that the caller changed before regularising it is tested afresh, even though
// the engine has just found the paths it gave out regular.
TEST(PolyEngine, ChangedResultsAreTestedAgain)
{
    Poly big, small;
    Square(big, 0, 0, 4, 4);
    Square(small, 1, 1, 2, 2);
    Results d;
    PGRelPolyPosExt rel = PGRel_Undecided;
    ASSERT_EQ(PGPolyDifferenceExt(&big.desc, &small.desc, &d.res, &rel, nullptr), 0);
    ASSERT_EQ(d.polys.size(), 1u);
    Poly& ring = *d.polys[0];
    ring.desc.nVertices = int32_t(ring.v.size());
    Results same;
    EXPECT_EQ(PGPolyMakeRegularExt(&ring.desc, &same.res, nullptr), 0);
    EXPECT_TRUE(same.polys.empty());
    // The hole moved half out of the outer contour: no longer regular.
    for (PGVERTEXEXT& v : ring.v)
        if (!(v.flags & PGVERT_ENDMARK) && v.x > 1.5 && v.x < 2.5 && v.y > 0.5 && v.y < 2.5)
            v.x += 3.0;
    Results changed;
    EXPECT_EQ(PGPolyMakeRegularExt(&ring.desc, &changed.res, nullptr), 0);
    EXPECT_FALSE(changed.polys.empty());
}

// A caller's callback may run the engine again while a result is being written (arcs on
// both levels, so that both write their arc runs through the same kind of working storage).
namespace nested {
Poly *c, *d;
double innerArea = -1.0;
int innerCalls = 0;
}  // namespace nested

TEST(PolyEngine, CallbacksMayCallTheEngineAgain)
{
    Poly a, b, c, d;
    Disc(a, 0, 0, 2, false);
    Square(b, 0, 0, 3, 3);
    Disc(c, 10, 10, 1, false);
    Square(d, 10, 10, 12, 12);
    nested::c = &c;
    nested::d = &d;
    Results outer;
    outer.res.newPolygon = [](const PGRESPOLYEXT* r, PGPOLYEXT** out) {
        auto* self = static_cast<Results*>(r->userData);
        self->polys.push_back(new Poly);
        self->polys.back()->desc.putVertex = [](PGPOLYEXT* desc, const PGVERTEXEXT* in) {
            static_cast<Poly*>(desc->userData)->v.push_back(*in);
            if (nested::innerCalls++ == 0) {
                Results inner;
                PGRelPolyPosExt rel = PGRel_Undecided;
                PGPolyIntersectionExt(&nested::c->desc, &nested::d->desc, &inner.res, &rel);
                nested::innerArea = inner.Area();
            }
            return GSErrCode(0);
        };
        *out = &self->polys.back()->desc;
        return GSErrCode(0);
    };
    PGRelPolyPosExt rel = PGRel_Undecided;
    ASSERT_EQ(PGPolyIntersectionExt(&a.desc, &b.desc, &outer.res, &rel), 0);
    EXPECT_EQ(rel, PGRel_Result);
    EXPECT_NEAR(nested::innerArea, kPi / 4, 1e-5);  // a quarter of each disc, in chords and arcs
    EXPECT_NEAR(outer.Area(), kPi, 1e-5);
    ASSERT_EQ(outer.polys.size(), 1u);
}

TEST(PolyEngine, ArcHelpers)
{
    GenArc arc{};
    arc.origC = {1, 1};
    arc.r = 2;
    arc.ratio = 1;
    arc.begAng = 0;
    arc.endAng = kPi / 2;
    CalcGenArcBegEndCo(&arc);
    EXPECT_NEAR(arc.begC.x, 3, 1e-12);
    EXPECT_NEAR(arc.endC.y, 3, 1e-12);
    Box2DData b;
    GetGenArcBoundBox(&arc, &b);
    EXPECT_NEAR(b.xMin, 1, 1e-12);
    EXPECT_NEAR(b.xMax, 3, 1e-12);
    arc.begAng = kPi / 4;
    arc.endAng = 3 * kPi / 4;  // passes the top
    GetGenArcBoundBox(&arc, &b);
    EXPECT_NEAR(b.yMax, 3, 1e-12);
    arc.whole = true;
    GetGenArcBoundBox(&arc, &b);
    EXPECT_NEAR(b.yMin, -1, 1e-12);
    InitBox(&b);
    EXPECT_GT(b.xMin, b.xMax);
    Coord c{2, 0};
    const Coord o{1, 0};
    RotCoord(&c, &o, 1, 0);
    EXPECT_NEAR(c.x, 1, 1e-12);
    EXPECT_NEAR(c.y, 1, 1e-12);
}

}  // namespace
