// Polygons kept in array parameters (written and read back, with the edge offset a table
// can ask for), the vertex before another in its contour, profile texts, and the profile
// command over a fill and hotspots drawn in the simulated host.

#include <gtest/gtest.h>


#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "Prompts.h"
#include "TestScenario.h"
#include "geometry/PolyShape.h"
#include "pieces/ParamPolygons.h"
#include "shell/host/ParamHandler.h"

namespace {


using Rows = std::vector<std::array<double, 4>>;

// A polygon of contours given point by point (not finished: the table form takes the vertices
// as built). Each contour is closed unless it is the last and openLast is set.
PolyShape Contours(const std::vector<std::vector<std::array<double, 2>>>& contours, bool openLast = false)
{
    PolyShape p;
    for (size_t k = 0; k < contours.size(); ++k) {
        for (const auto& v : contours[k])
            p.AddVertex(v[0], v[1]);
        if (!(openLast && k + 1 == contours.size()))
            p.CloseContour();
    }
    return p;
}

class ParamPolygonsTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // A part with an outline table as element layers and boards keep it.
        hostapp::LibraryPart part;
        part.name = "Outline";
        part.mainGuid = GS::NewGuid();
        part.revisionGuid = GS::NewGuid();
        hostapp::LibParam table;
        table.name = "iPolygon";
        table.kind = "real";
        table.dim1 = 12;
        table.dim2 = 4;
        table.numbers.assign(48, 7.0);
        part.params.push_back(table);
        hostapp::Library::Get().Add(part);
        const int32_t index = hostapp::Library::Get().IndexOfName("Outline");
        elem_ = woxtest::PieceFixture::Fetch(woxtest::PlacePlankObject(index, {}, {}).guid);
        ASSERT_TRUE(params_.OpenElem(elem_, false));
    }
    void TearDown() override
    {
        params_.FreeParams();
        HostFixture::TearDown();
    }

    Rows Table()
    {
        vx::CParamNumArray a;
        EXPECT_TRUE(params_.GetArray("iPolygon", a));
        Rows rows;
        for (int32_t r = 0; r < a.RowCount(); ++r)
            rows.push_back({a.GetCell(r, 0), a.GetCell(r, 1), a.GetCell(r, 2), a.GetCell(r, 3)});
        return rows;
    }
    void SetTable(const Rows& rows)
    {
        vx::CParamNumArray a;
        ASSERT_TRUE(params_.GetArray("iPolygon", a));
        ASSERT_TRUE(params_.NeedEdit());
        ASSERT_TRUE(a.SetRowCount(int32_t(rows.size())));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int32_t c = 0; c < 4; ++c)
                a.SetCell(int32_t(r), c, rows[r][size_t(c)]);
    }

    API_Element elem_{};
    vx::CParamHandlerDiscard params_;
};

TEST_F(ParamPolygonsTest, PolygonIntoTable)
{
    const std::vector<std::array<double, 2>> outer = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const std::vector<std::array<double, 2>> hole = {{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}};
    std::vector<std::array<double, 2>> outerRepeated = outer, holeRepeated = hole;
    outerRepeated.push_back(outer[0]);
    holeRepeated.push_back({0.50005, 0.5});  // within 1e-4 counts as the first point
    struct Row {
        const char* name;
        PolyShape polygon;
        bool close;
        Rows rows;
    } rows[] = {
        {"two contours closed by the writer",
         Contours({outer, hole}),
         true,
         {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0}, {0, 2, 0, 0}, {0, 0, -1, 0},
          {0.5, 0.5, 0, 0}, {0.5, 1.5, 0, 0}, {1.5, 1.5, 0, 0}, {1.5, 0.5, 0, 0}, {0.5, 0.5, -1, 0}}},
        {"two contours without the close option",
         Contours({outer, hole}),
         false,
         {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0}, {0, 2, -1, 0},
          {0.5, 0.5, 0, 0}, {0.5, 1.5, 0, 0}, {1.5, 1.5, 0, 0}, {1.5, 0.5, -1, 0}}},
        {"contours that repeat their first points, closed",
         Contours({outerRepeated, holeRepeated}),
         true,
         {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0}, {0, 2, 0, 0}, {0, 0, -1, 0},
          {0.5, 0.5, 0, 0}, {0.5, 1.5, 0, 0}, {1.5, 1.5, 0, 0}, {1.5, 0.5, 0, 0}, {0.50005, 0.5, -1, 0}}},
        {"a last contour without its end flag, closed",
         Contours({outer, hole}, true),
         true,
         {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0}, {0, 2, 0, 0}, {0, 0, -1, 0},
          {0.5, 0.5, 0, 0}, {0.5, 1.5, 0, 0}, {1.5, 1.5, 0, 0}, {1.5, 0.5, 0, 0}, {0.5, 0.5, -1, 0}}},
        {"a last contour without its end flag, open",
         Contours({outer}, true),
         false,
         {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0}, {0, 2, -1, 0}}},
        {"no vertices: one empty row", PolyShape(), true, {{0, 0, 0, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WXMISC_PolyToParamTable(r.polygon, params_, "iPolygon", r.close);
        EXPECT_EQ(Table(), r.rows);
    }
    // A finished polygon has its end marker, which gives no row.
    PolyShape finished = Contours({outer});
    ASSERT_TRUE(finished.Finish());
    WXMISC_PolyToParamTable(finished, params_, "iPolygon", false);
    EXPECT_EQ(Table().size(), 4u);
    EXPECT_EQ(Table().back()[2], -1);
    EXPECT_THROW(WXMISC_PolyToParamTable(finished, params_, "iNoSuchTable", false), std::exception);
}

double Area(const PolyShape& p)
{
    double area = 0, second = 0;
    EXPECT_TRUE(p.GetArea(area, second));
    return area;
}

TEST_F(ParamPolygonsTest, TableIntoPolygonWithAnEdgeOffset)
{
    for (double s : {0.01, 1.0, 100.0}) {
        SCOPED_TRACE(s);
        struct Row {
            const char* name;
            Rows rows;
            bool result;
            double area;  // of the result
        } rows[] = {
            {"no offset asked", {{0, 0, 0, 0}, {2 * s, 0, 0, 0}, {2 * s, s, 0, 0}, {0, s, -1, 0}}, false, 0},
            {"an offset below the threshold", {{0, 0, 0, 5e-6}, {2 * s, 0, 0, 0}, {2 * s, s, 0, 0}, {0, s, -1, 0}},
             false, 0},
            // The first edge (0, 0)-(2s, 0) moves out by 0.1s: 2s x 1.1s.
            {"the first edge moves out",
             {{0, 0, 0, 0.1 * s}, {2 * s, 0, 0, 0}, {2 * s, s, 0, 0}, {0, s, -1, 0}}, true, 2.2 * s * s},
            {"the third edge moves in, the table closing its contour",
             {{0, 0, 0, 0}, {2 * s, 0, 0, 0}, {2 * s, s, 0, -0.5 * s}, {0, s, 0, 0}, {0, 0, -1, 0}}, true,
             2 * s * 0.5 * s},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            SetTable(r.rows);
            vx::CParamNumArray a;
            ASSERT_TRUE(params_.GetArray("iPolygon", a));
            PolyShape out;
            EXPECT_EQ(WXMISC_ParamTableToPoly(a, out), r.result);
            if (r.result) {
                EXPECT_NEAR(Area(out), r.area, 1e-9 * s * s);
            }
        }
    }
}

// An offset asked on a hole's edge moves the edge that begins at that row's point: the host
// numbers the points of every contour with its first point repeated.
TEST_F(ParamPolygonsTest, EdgeOffsetOnAHole)
{
    SetTable({{0, 0, 0, 0}, {4, 0, 0, 0}, {4, 4, 0, 0}, {0, 4, -1, 0},
              {1, 1, 0, 0}, {1, 3, 0, 0}, {3, 3, 0, 0.25}, {3, 1, -1, 0}});
    vx::CParamNumArray a;
    ASSERT_TRUE(params_.GetArray("iPolygon", a));
    PolyShape out;
    ASSERT_TRUE(WXMISC_ParamTableToPoly(a, out));
    // The oracle: the same polygon with the hole's edge from (3, 3) moved by 0.25 one way or
    // the other; only its own side of the hole moves.
    std::vector<std::pair<double, double>> holePoints;
    for (size_t i = 0; i < out.vertices.size(); ++i) {
        const PolyVertex& v = out.vertices[i];
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        if (std::fabs(v.x) > 1e-9 && std::fabs(v.x - 4) > 1e-9)
            holePoints.push_back({v.x, v.y});
    }
    ASSERT_EQ(holePoints.size(), 4u);
    double xmin = 10, xmax = -10, ymin = 10, ymax = -10;
    for (const auto& [x, y] : holePoints) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    const int movedSides = int(std::fabs(xmin - 1) > 1e-9) + int(std::fabs(xmax - 3) > 1e-9) +
                           int(std::fabs(ymin - 1) > 1e-9) + int(std::fabs(ymax - 3) > 1e-9);
    EXPECT_EQ(movedSides, 1);
    // The edge from (3, 3) runs to (3, 1) or to (1, 3), whichever way the host turned the hole;
    // either way it is not the edge of the row after it.
    const bool xSide = std::fabs(xmax - 3) > 1e-9, ySide = std::fabs(ymax - 3) > 1e-9;
    EXPECT_TRUE(xSide || ySide);
    EXPECT_NEAR(std::fabs(Area(out) - (16 - 4)), 0.5, 1e-9);
}

// A table with a cell that is no number or lies beyond every piece is damaged: it reads as false and leaves the output empty, whatever the output held.
TEST_F(ParamPolygonsTest, DamagedTableGivesFalseAndNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 1.5e6};
    const Rows good = {{0, 0, 0, 0.1}, {2, 0, 0, 0}, {2, 1, 0, 0}, {0, 1, -1, 0}};
    struct Row {
        const char* name;
        size_t row, col;
    } rows[] = {
        {"x of the point whose edge moves", 0, 0},
        {"y of the point whose edge moves", 0, 1},
        {"x of another point", 2, 0},
        {"y of the last point", 3, 1},
        {"the offset", 0, 3},
        {"an offset of a row that asks for none", 1, 3},
        {"a contour mark", 1, 2},
    };
    for (const Row& r : rows)
        for (double v : bad) {
            SCOPED_TRACE(std::string(r.name) + " " + std::to_string(v));
            Rows table = good;
            table[r.row][r.col] = v;
            SetTable(table);
            vx::CParamNumArray a;
            ASSERT_TRUE(params_.GetArray("iPolygon", a));
            PolyShape out;
            ASSERT_TRUE(out.SetRect(0, 0, 1, 1));
            EXPECT_FALSE(WXMISC_ParamTableToPoly(a, out));
            EXPECT_TRUE(out.vertices.empty());
        }
    // The edge from (1, 0) moved by 65536 meets its neighbour from (4, -1), which runs almost
    // along it, beyond the polygon engine's range: the offset fails like any other.
    {
        SetTable({{4, -1, 0, 0}, {1, 0, 0, 65536}, {65536, 3, 0, 0}, {0, 0, -1, 0}});
        vx::CParamNumArray a;
        ASSERT_TRUE(params_.GetArray("iPolygon", a));
        PolyShape out;
        EXPECT_FALSE(WXMISC_ParamTableToPoly(a, out));
        EXPECT_TRUE(out.vertices.empty());
    }
    // The largest values allowed still read.
    const struct {
        const char* name;
        Rows rows;
        bool result;
    } fine[] = {
        {"points at the limit", {{-1e6, -1e6, 0, 1}, {1e6, -1e6, 0, 0}, {1e6, 1e6, 0, 0}, {-1e6, 1e6, -1, 0}}, true},
        {"an offset at the limit", {{0, 0, 0, 1e6}, {2, 0, 0, 0}, {2, 1, 0, 0}, {0, 1, -1, 0}}, true},
    };
    for (const auto& r : fine) {
        SCOPED_TRACE(r.name);
        SetTable(r.rows);
        vx::CParamNumArray a;
        ASSERT_TRUE(params_.GetArray("iPolygon", a));
        PolyShape out;
        EXPECT_EQ(WXMISC_ParamTableToPoly(a, out), r.result);
    }
}

TEST_F(ParamPolygonsTest, EmptyTableGivesFalse)
{
    vx::CParamNumArray a;
    ASSERT_TRUE(params_.GetArray("iPolygon", a));
    ASSERT_TRUE(params_.NeedEdit());
    ASSERT_TRUE(a.SetRowCount(0));
    PolyShape out;
    EXPECT_FALSE(WXMISC_ParamTableToPoly(a, out));
}

TEST(PolyShapeContours, PrevVertexInContour)
{
    PolyShape open = Contours({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.5}}}, true);
    PolyShape finished = Contours({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.5}}});
    finished.vertices.push_back(PolyVertex{});
    finished.vertices.back().flags = PV_ENDMARK;
    struct Row {
        const char* name;
        const PolyShape& polygon;
        int index, expected;
    } rows[] = {
        {"inside the outer contour", open, 2, 1},
        {"the outer contour's first", open, 0, 3},
        {"the hole's first, the hole not ended", open, 4, 6},
        {"the hole's last", open, 6, 5},
        {"the hole's first, before the end marker", finished, 4, 6},
        {"the last vertex", finished, 6, 5},
        {"no such vertex", open, 7, -1},
        {"a negative index", open, -1, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.polygon.PrevVertexInContour(r.index), r.expected) << r.name;
}

// A profile with two half circles (counterclockwise, +180) in its outline and one clockwise
// (-180) in its hole, relative to the middle of its bottom.
TEST(ProfileText, Golden)
{
    const double pi = 3.14159265358979323846;
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddArcVertex(2, 0, 2, 0.5, 0.5, -pi / 2, pi / 2, false);
    p.AddVertex(2, 1);
    p.AddArcVertex(0, 1, 0, 0.5, 0.5, pi / 2, 3 * pi / 2, false);
    p.CloseContour();
    p.AddArcVertex(0.8, 0.3, 0.8, 0.5, 0.2, -pi / 2, pi / 2, true);
    p.AddVertex(0.8, 0.7);
    p.AddVertex(1.2, 0.7);
    p.AddVertex(1.2, 0.3);
    p.CloseContour();
    std::string text = "left over";
    WriteProfileXml(p, 1.0, 0.0, text);
    EXPECT_EQ(text,
              "<profile>\n"
              "<point xym=\"-1.00000000 0.00000000 79\"></point>\n"
              "<point xym=\"1.00000000 0.00000000 79\"></point>\n"
              "<point xym=\"1.00000000 0.50000000 900\"></point>\n"
              "<point xym=\"0 180.00000000 4079\"></point>\n"
              "<point xym=\"1.00000000 1.00000000 79\"></point>\n"
              "<point xym=\"-1.00000000 1.00000000 79\"></point>\n"
              "<point xym=\"-1.00000000 0.50000000 900\"></point>\n"
              "<point xym=\"0 180.00000000 4079\"></point>\n"
              "<point xym=\"-1.00000000 0.00000000 -1\"></point>\n"
              "<point xym=\"-0.20000000 0.30000000 79\"></point>\n"
              "<point xym=\"-0.20000000 0.50000000 900\"></point>\n"
              "<point xym=\"0 -180.00000000 4079\"></point>\n"
              "<point xym=\"-0.20000000 0.70000000 79\"></point>\n"
              "<point xym=\"0.20000000 0.70000000 15\"></point>\n"
              "<point xym=\"0.20000000 0.30000000 15\"></point>\n"
              "<point xym=\"-0.20000000 0.30000000 -1\"></point>\n"
              "</profile>\n");
}

TEST(ProfileText, ArcSweeps)
{
    const double pi = 3.14159265358979323846;
    struct Row {
        double begin, end;
        bool clockwise;
        const char* sweep;
    } rows[] = {
        {0, pi, false, "180.00000000"},     {0, pi, true, "-180.00000000"},
        {pi / 2, 0, false, "270.00000000"}, {0, pi / 2, true, "-270.00000000"},
        {2 * pi - 1e-7, pi / 2, false, "90.00000000"}, {-pi / 2, 0, false, "90.00000000"},
    };
    for (const Row& r : rows) {
        PolyShape p;
        p.AddArcVertex(1, 0, 0, 0, 1, r.begin, r.end, r.clockwise);
        p.AddVertex(-1, 0);
        p.AddVertex(0, -1);
        std::string text;
        WriteProfileXml(p, 0, 0, text);
        EXPECT_NE(text.find(std::string("<point xym=\"0 ") + r.sweep + " 4079\">"), std::string::npos)
            << r.begin << " " << r.end << "\n"
            << text;
    }
}

// The profile command over a fill and hotspots drawn in the floor plan.
class ProfileCommandTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        hostapp::ResetPrompts();
        HostFixture::TearDown();
    }
    static std::string Report()
    {
        std::string all;
        for (const std::string& l : hostapp::HostUi::Get().ReportLines())
            all += l + "\n";
        return all;
    }
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

TEST_F(ProfileCommandTest, OriginInsideWritesTheProfileAndHotspots)
{
    scenario_->Run("f = wox.place_fill{polygon={{0.4, 0}, {0.6, 0}, {0.6, 0.2, arc=math.pi}, {0.4, 0.2}}}\n"
                   "h1 = wox.place_hotspot{pos={0.5, 0.05}}\n"
                   "h2 = wox.place_hotspot{pos={0.5, 0.15}}\n"
                   "wox.set_user_origin{0.5, 0, 0}\n"
                   "wox.place_fill{polygon={{9, 9}, {10, 9}, {10, 10}}}\n"
                   "wox.select{h1, f, h2}");
    WriteHotspotsXml();
    const std::string report = Report();
    const size_t at = report.find("<profile>");
    ASSERT_NE(at, std::string::npos) << report;
    // The half circle on top, centred on the user origin's vertical, as the profile of a
    // plank has its origin at the middle of its bottom.
    EXPECT_NE(report.find("<point xym=\"0.00000000 0.20000000 900\"></point>\n"), std::string::npos) << report;
    // The host may cut the half circle into arcs of the same circle: their sweeps add up.
    double sweep = 0;
    for (size_t p = report.find("<point xym=\"0 "); p != std::string::npos; p = report.find("<point xym=\"0 ", p + 1))
        sweep += std::stod(report.substr(p + 14));
    EXPECT_NEAR(sweep, 180.0, 1e-6) << report;
    EXPECT_NE(report.find("<point xym=\"-0.10000000 0.00000000 15\"></point>\n"), std::string::npos) << report;
    EXPECT_NE(report.find("</profile>\n<hotspots2d>\n"
                          "<hotspot xy=\"0.00000000 0.05000000\"></hotspot>\n"
                          "<hotspot xy=\"0.00000000 0.15000000\"></hotspot>\n"
                          "</hotspots2d>\n"),
              std::string::npos)
        << report;
    EXPECT_TRUE(hostapp::ShownMessageBoxes().empty());
}

TEST_F(ProfileCommandTest, OriginOutsideShowsTheMessageAndWritesNothing)
{
    struct Row {
        const char* name;
        const char* setup;
    } rows[] = {
        {"the origin outside the fill's box",
         "f = wox.place_fill{polygon={{0, 0}, {1, 0}, {1, 1}}}\nwox.set_user_origin{2, 0.5, 0}\nwox.select{f}"},
        {"no fill selected", "h = wox.place_hotspot{pos={0.5, 0.5}}\nwox.select{h}"},
        {"on the box's edge", "f = wox.place_fill{polygon={{0, 0}, {1, 0}, {1, 1}}}\nwox.set_user_origin{1.001, 0.5, 0}\n"
                              "wox.select{f}"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        scenario_->Run("wox.new_project()\n" + std::string(r.setup) + "\nwox.answer_message('ok')");
        const size_t before = hostapp::HostUi::Get().ReportLines().size();
        WriteHotspotsXml();
        EXPECT_EQ(hostapp::HostUi::Get().ReportLines().size(), before) << Report();
        ASSERT_FALSE(hostapp::ShownMessageBoxes().empty());
        EXPECT_EQ(hostapp::ShownMessageBoxes().back().text,
                  "Please select a fill from floor plan. User origin defines the profile origin and it must be inside "
                  "the bounding box of the fill. Plank profiles have the origin at middle bottom of the log and "
                  "columns at middle of the column.");
    }
}

}  // namespace
