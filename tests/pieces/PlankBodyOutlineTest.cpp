// A piece cut to an outline drawn on its right side (face 1: x along the piece from its
// begin, y the height above its bottom).
//
// The planks are data-library planks along x from the origin, 2.0 long, 0.1 wide and 0.2
// high. What is left of the side is read back from the machined piece (its side polygons,
// trimmed by its endings and notched by its grooves) and held against the area of the
// outline on the side, worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostFixture.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/VCutEnd.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

constexpr double kCutLength = 2.0;
constexpr double kCutHeight = 0.2;
// The polygon engine rounds to micrometres: a slanted edge moves its area by up to its
// length times that.
constexpr double kAreaTol = 1e-6;

class PlankBodyOutline : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        plankPart_ = LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
        WoxSettings().UpdateLibraryKinds();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        env_ = std::make_unique<CWoxOpEnv>();
    }
    void TearDown() override
    {
        env_.reset();
        HostFixture::TearDown();
    }
    IWoxPlankHandler* Plank()
    {
        const API_Guid g =
            PlacePlankObject(plankPart_, {}, {{"iEndX", {kCutLength}}, {"A", {kCutLength}}}).guid;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, true);
        EXPECT_NE(piece, nullptr);
        return piece;
    }
    static CWoxBottomLine3D Line(IWoxPlankHandler* piece)
    {
        CWoxBottomLine3D line;
        piece->GetBottomLine3D(line, 0);
        return line;
    }
    // The area of the right side as the piece's endings and grooves leave it.
    static double SideArea(IWoxPlankHandler* piece)
    {
        std::vector<PlankSidePolygons> sides;
        CWoxPlankBody(piece).GetSidePolygons(sides, true);
        double area = 0.0, second = 0.0;
        if (sides.size() < 2 || !sides[1].polygons.GetAreas(area, second))
            return -1.0;
        return std::fabs(area);
    }
    static std::vector<int32_t> Codes(IWoxPlankHandler* piece)
    {
        std::vector<int32_t> codes;
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            codes.push_back(list.At(i).GetCode());
        return codes;
    }

    int32_t plankPart_ = 0;
    std::unique_ptr<CWoxOpEnv> env_;
};

// Outlines covering the whole side, exactly or beyond it, cut nothing.
TEST_F(PlankBodyOutline, OutlineFillingThePieceCutsNothing)
{
    const std::vector<std::vector<Point2D>> outlines = {
        {{0, 0}, {kCutLength, 0}, {kCutLength, kCutHeight}, {0, kCutHeight}},
        {{-1, -1}, {3, -1}, {3, 1}, {-1, 1}},
        {{1e-9, -1e-9}, {kCutLength - 1e-9, 0}, {kCutLength, kCutHeight + 1e-9}, {0, kCutHeight}},
    };
    for (const auto& points : outlines) {
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        body.CutToOutline(MakePolygon(points), 1);
        EXPECT_EQ(piece->GetMcList().Size(), 0u);
        EXPECT_NEAR(Line(piece).length, kCutLength, 1e-12);
    }
}

// An end edge at 60 degrees to the piece: the end moves to the edge's far point and an
// angled ending lies in the edge's plane; the side keeps the trapezoid.
TEST_F(PlankBodyOutline, EndAtSixtyDegrees)
{
    const double run = kCutHeight / std::tan(60.0 * 3.14159265358979323846 / 180.0);  // 0.11547
    const struct {
        const char* name;
        std::vector<Point2D> outline;
        int32_t code;
        double begin, end;
    } rows[] = {
        {"at the end", {{0, 0}, {kCutLength - run, 0}, {kCutLength, kCutHeight}, {0, kCutHeight}}, 201, 0.0, kCutLength},
        {"at the end, shortened", {{0, 0}, {1.5, 0}, {1.5 + run, kCutHeight}, {0, kCutHeight}}, 201, 0.0, 1.5 + run},
        {"at the begin", {{0, 0}, {kCutLength, 0}, {kCutLength, kCutHeight}, {0.3 + run, kCutHeight}, {0.3, 0}},
         101, 0.3, kCutLength},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        // The plane the end edge stands in, facing out of the kept part.
        const Point2D s = r.outline[r.code == 101 ? 3 : 1], e = r.outline[r.code == 101 ? 4 : 2];
        Vector3D p, n(e.y - s.y, -(e.x - s.x), 0.0);
        body.faces[1].ToWorld(s.x, s.y, p);
        body.faces[1].DirToWorld(n);
        n.Normalize();
        const PlaneEq drawn = MakePlane(p, n);

        body.CutToOutline(MakePolygon(r.outline), 1);
        const CWoxBottomLine3D line = Line(piece);
        EXPECT_NEAR(line.p0.x, r.begin, 1e-9);
        EXPECT_NEAR(line.p1.x, r.end, 1e-9);
        const auto endings = McsOfCode(piece, r.code);
        ASSERT_EQ(endings.size(), 1u);
        ASSERT_EQ(piece->GetMcList().Size(), 1u);
        PlaneEq plane{};
        EXPECT_NE(endings[0]->GetEndPlane(CWoxPlankBody(piece), plane, false), 0);
        EXPECT_EQ(CompareTo(plane, drawn, 1e-6), 1);
        const double length = r.end - r.begin;
        EXPECT_NEAR(SideArea(piece), length * kCutHeight - run * kCutHeight / 2.0, kAreaTol);
        EXPECT_NEAR(body.bottomLine.length, length, 1e-9) << "the body follows the piece";
    }
}

// Side edges from end to end: along the piece or leaning less than a degree a saw (305),
// leaning more a groove along the whole piece; the ends stay.
TEST_F(PlankBodyOutline, SideEdges)
{
    const struct {
        const char* name;
        double atBegin, atEnd;  // the outline's top edge's height at the begin and the end
        int32_t code;
    } rows[] = {
        {"an edge strip 0.12 high", 0.12, 0.12, 305},
        {"leaning 0.86 degrees", 0.12, 0.15, 305},
        {"leaning 2.29 degrees", 0.10, 0.18, 301},
        {"leaning the other way", 0.19, 0.05, 301},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        body.CutToOutline(MakePolygon({{0, 0}, {kCutLength, 0}, {kCutLength, r.atEnd}, {0, r.atBegin}}), 1);
        EXPECT_NEAR(Line(piece).length, kCutLength, 1e-12);
        EXPECT_EQ(Codes(piece), std::vector<int32_t>{r.code});
        if (r.code == 301) {
            EXPECT_NEAR(SideArea(piece), kCutLength * (r.atBegin + r.atEnd) / 2.0, kAreaTol);
        }
    }
    // The strip's saw: on the top face, 0.08 deep over the whole length.
    IWoxPlankHandler* piece = Plank();
    CWoxPlankBody body(piece);
    body.CutToOutline(MakePolygon({{0, 0}, {kCutLength, 0}, {kCutLength, 0.12}, {0, 0.12}}), 1);
    const CWoxMcBase& saw = *McsOfCode(piece, 305).at(0);
    EXPECT_EQ(saw.par[1], 1);
    EXPECT_NEAR(saw.par[4], 0.08, 1e-9);
}

// Recesses: a notch in the top, a step at the end, a corner cut off, a rectangular opening;
// each one groove, the ends unchanged, the side as large as the outline on it.
TEST_F(PlankBodyOutline, NotchesAndCorners)
{
    const double L = kCutLength, H = kCutHeight;
    const struct {
        const char* name;
        std::vector<Point2D> outline;
        double area;
    } rows[] = {
        {"a notch 0.4 long, 0.06 deep", {{0, 0}, {L, 0}, {L, H}, {1.2, H}, {1.2, 0.14}, {0.8, 0.14}, {0.8, H}, {0, H}},
         L * H - 0.4 * 0.06},
        {"a step at the end", {{0, 0}, {L, 0}, {L, 0.1}, {1.7, 0.1}, {1.7, H}, {0, H}}, L * H - 0.3 * 0.1},
        {"a notch in the bottom", {{0, 0}, {0.5, 0}, {0.5, 0.05}, {0.7, 0.05}, {0.7, 0}, {L, 0}, {L, H}, {0, H}},
         L * H - 0.2 * 0.05},
        {"a corner cut off", {{0, 0}, {1.9, 0}, {L, 0.1}, {L, H}, {0, H}}, L * H - 0.1 * 0.1 / 2.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        body.CutToOutline(MakePolygon(r.outline), 1);
        EXPECT_NEAR(Line(piece).length, L, 1e-12);
        EXPECT_EQ(Codes(piece), std::vector<int32_t>{301});
        EXPECT_NEAR(SideArea(piece), r.area, kAreaTol);
    }
}

// Outlines ending short of the piece: the end is cut square where the outline ends, and
// what the outline cuts off beyond that is grooved. A point whose two edges' lines both cross
// the whole height is still two grooves behind a square end at the point (the kept area: 1.8
// x 0.2 and the point's 0.0125).
TEST_F(PlankBodyOutline, OutlinesEndingShort)
{
    const double H = kCutHeight;
    const struct {
        const char* name;
        std::vector<Point2D> outline;
        double begin, end;
        std::vector<int32_t> codes;
        double area;
    } rows[] = {
        {"square at both ends", {{0.5, 0}, {1.5, 0}, {1.5, H}, {0.5, H}}, 0.5, 1.5, {}, 0.2},
        {"a corner cut off short of the end", {{0, 0}, {1.5, 0}, {1.6, 0.1}, {1.6, H}, {0, H}}, 0.0, 1.6, {301},
         1.6 * H - 0.1 * 0.1 / 2.0},
        {"a point", {{0, 0}, {1.85, 0}, {1.9, 0.1}, {1.8, H}, {0, H}}, 0.0, 1.9, {301, 301}, 0.3725},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        body.CutToOutline(MakePolygon(r.outline), 1);
        const CWoxBottomLine3D line = Line(piece);
        EXPECT_NEAR(line.p0.x, r.begin, 1e-9);
        EXPECT_NEAR(line.p1.x, r.end, 1e-9);
        EXPECT_EQ(Codes(piece), r.codes);
        EXPECT_NEAR(SideArea(piece), r.area, kAreaTol);
    }
}

// A V cut into an end (a triangle with its base on the end) is a V-cut end on the side's
// face (par1 2), its apex 0.1 from that end, whose planes are those the V was drawn in.
TEST_F(PlankBodyOutline, VIntoAnEnd)
{
    const double L = kCutLength, H = kCutHeight;
    const struct {
        const char* name;
        std::vector<Point2D> outline;
        bool atBegin;
        Point2D apex, lower, upper;
    } rows[] = {
        {"at the end", {{0, 0}, {L, 0}, {L, 0.06}, {1.9, 0.1}, {L, 0.14}, {L, H}, {0, H}}, false, {1.9, 0.1},
         {L, 0.06}, {L, 0.14}},
        {"at the begin", {{0, 0}, {L, 0}, {L, H}, {0, H}, {0, 0.15}, {0.1, 0.1}, {0, 0.05}}, true, {0.1, 0.1},
         {0, 0.05}, {0, 0.15}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        // The arms' planes, facing into the V's opening (out of the kept wood).
        auto plane = [&](const Point2D& to) {
            Vector3D a, b, middle, n;
            body.faces[1].ToWorld(r.apex.x, r.apex.y, a);
            body.faces[1].ToWorld(to.x, to.y, b);
            (b - a).Cross(PlaneNormal(body.faces[1].plane), n, true);
            body.faces[1].ToWorld(r.atBegin ? 0.0 : L, H / 2, middle);
            if (n.Dot(middle - a) < 0)
                n = -n;
            return MakePlane(a, n);
        };
        const PlaneEq low = plane(r.lower), up = plane(r.upper);
        body.CutToOutline(MakePolygon(r.outline), 1);
        EXPECT_NEAR(Line(piece).length, L, 1e-12);
        EXPECT_EQ(Codes(piece), std::vector<int32_t>{r.atBegin ? 114 : 214});
        const CWoxMcBase& v = *McsOfCode(piece, r.atBegin ? 114 : 214).at(0);
        EXPECT_EQ(v.par[1], 2);
        EXPECT_NEAR(v.par[2], 0.1, 1e-9);
        VCutEndGeometry g;
        ASSERT_TRUE(CalcVCutEndGeometry(v, CWoxPlankBody(piece), g));
        const bool direct = CompareTo(g.first, up, 1e-7) == 1;
        EXPECT_EQ(CompareTo(g.first, direct ? up : low, 1e-7), 1);
        EXPECT_EQ(CompareTo(g.second, direct ? low : up, 1e-7), 1);
    }
}

// An opening inside the piece is a groove through it; a round end (a half circle of radius
// 0.1 on the side) is followed by chords at most 0.5 mm off the arc, each a groove, so the
// side keeps the half disc's area less at most 0.5 mm along the arc.
TEST_F(PlankBodyOutline, OpeningsAndArcs)
{
    const double L = kCutLength, H = kCutHeight;
    {
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        PolyShape outline;
        for (const Point2D& p : std::vector<Point2D>{{-1, -1}, {3, -1}, {3, 1}, {-1, 1}})
            outline.AddVertex(p.x, p.y);
        outline.CloseContour();
        for (const Point2D& p : std::vector<Point2D>{{0.9, 0.05}, {0.9, 0.15}, {1.1, 0.15}, {1.1, 0.05}})
            outline.AddVertex(p.x, p.y);
        outline.CloseContour();
        ASSERT_TRUE(outline.Finish());
        body.CutToOutline(outline, 1);
        EXPECT_NEAR(Line(piece).length, L, 1e-12);
        EXPECT_EQ(Codes(piece), std::vector<int32_t>{301});
        EXPECT_NEAR(SideArea(piece), L * H - 0.2 * 0.1, kAreaTol);
    }
    IWoxPlankHandler* piece = Plank();
    CWoxPlankBody body(piece);
    PolyShape outline;
    outline.AddVertex(0, 0);
    outline.AddArc(1.9, 0, 1.9, 0.1, 0.1, -0.5 * 3.14159265358979323846, 0.5 * 3.14159265358979323846, false);
    outline.AddVertex(1.9, H);
    outline.AddVertex(0, H);
    ASSERT_TRUE(outline.Finish());
    body.CutToOutline(outline, 1);
    EXPECT_NEAR(Line(piece).length, L, 1e-12);
    const std::vector<int32_t> codes = Codes(piece);
    EXPECT_GT(codes.size(), 2u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 301), std::ptrdiff_t(codes.size()));
    const double halfDisc = 3.14159265358979323846 * 0.1 * 0.1 / 2.0;
    const double area = SideArea(piece);
    EXPECT_LE(area, 1.9 * H + halfDisc + kAreaTol);
    EXPECT_GE(area, 1.9 * H + halfDisc - 0.0005 * 3.14159265358979323846 * 0.1);
}

// Everything at once: an angled begin, a notch, a corner cut at the end. The side left is the
// outline's area: 2.0 x 0.2 less the begin's triangle (0.1 x 0.2 / 2), the notch (0.3 x
// 0.05) and the corner (0.05 x 0.05 / 2).
TEST_F(PlankBodyOutline, SideAreaMatchesTheOutline)
{
    const double L = kCutLength, H = kCutHeight;
    IWoxPlankHandler* piece = Plank();
    CWoxPlankBody body(piece);
    body.CutToOutline(MakePolygon({{0.1, 0},
                                   {L - 0.05, 0},
                                   {L, 0.05},
                                   {L, H},
                                   {1.3, H},
                                   {1.3, 0.15},
                                   {1.0, 0.15},
                                   {1.0, H},
                                   {0.0, H}}),
                      1);
    EXPECT_NEAR(Line(piece).p0.x, 0.0, 1e-9) << "the begin's far point is at the top";
    EXPECT_EQ(McsOfCode(piece, 101).size(), 1u);
    EXPECT_EQ(McsOfCode(piece, 301).size(), 2u);
    EXPECT_NEAR(SideArea(piece), L * H - 0.1 * H / 2.0 - 0.3 * 0.05 - 0.05 * 0.05 / 2.0, kAreaTol);
}

// Outlines that cannot be cut: a clear error, and the piece as it was.
TEST_F(PlankBodyOutline, RefusedOutlinesChangeNothing)
{
    const double L = kCutLength, H = kCutHeight;
    const struct {
        const char* name;
        std::vector<Point2D> outline;
        const char* message;
    } rows[] = {
        {"beyond the end", {{3, 0}, {4, 0}, {4, H}, {3, H}}, "CWoxPlankBody::CutToOutline: the outline misses the plank"},
        {"touching the end only", {{L, 0}, {3, 0}, {3, H}, {L, H}},
         "CWoxPlankBody::CutToOutline: the outline misses the plank"},
        {"a slot across the whole height",
         {{0, -1}, {L, -1}, {L, H}, {1.1, H}, {1.1, -0.5}, {0.9, -0.5}, {0.9, H}, {0, H}},
         "CWoxPlankBody::CutToOutline: the outline leaves the plank in pieces"},
        {"a V notch", {{0, 0}, {L, 0}, {L, H}, {1.2, H}, {1.0, 0.1}, {0.8, H}, {0, H}},
         "CWoxPlankBody::CutToOutline: a recess of the outline is not rectangular"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* piece = Plank();
        CWoxPlankBody body(piece);
        std::string message;
        try {
            body.CutToOutline(MakePolygon(r.outline), 1);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, r.message);
        EXPECT_EQ(piece->GetMcList().Size(), 0u);
        EXPECT_NEAR(Line(piece).length, L, 1e-12);
        std::string why;
        EXPECT_FALSE(CWoxPlankBody::CheckOutlineCut(MakePolygon(r.outline), body.faces[1], &why));
        EXPECT_FALSE(why.empty());
    }
    IWoxPlankHandler* piece = Plank();
    CWoxPlankBody body(piece);
    const PolyShape whole = MakePolygon({{0, 0}, {L, 0}, {L, H}, {0, H}});
    EXPECT_THROW(body.CutToOutline(whole, 4), std::out_of_range);
    EXPECT_THROW(body.CutToOutline(whole, -1), std::out_of_range);
    CWoxPlankBody empty;
    empty.faces[1] = body.faces[1];
    EXPECT_THROW(empty.CutToOutline(whole, 1), std::runtime_error);
}

}  // namespace
}  // namespace woxtest
