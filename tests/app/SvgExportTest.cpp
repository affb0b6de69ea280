// The host's plan and elevation pictures (wox.write_svg) of a small wall: an element layer
// 1.2 long and 2.4 high standing on the x axis, 0.1 thick towards +y, a bottom plate 1.2 x
// 0.1 x 0.05 and three studs 0.05 wide, 0.1 deep, from 0.05 up to 2.4, at x 0, 0.6 and
// 1.15. Every expected corner below is worked out by hand from these numbers, in metres;
// the test multiplies it by the scale the file states.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Attributes.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "TestScenario.h"

namespace {

using Point = std::array<double, 2>;
using Ring = std::vector<Point>;

// One drawn element as the file gives it.
struct SvgPiece {
    std::string guid;
    std::string fill;
    std::string cls;
    std::vector<Ring> rings;  // in metres: SVG units over the stated scale, y turned up again
};

struct SvgFile {
    bool parsed = false;
    double scale = 0.0;
    std::vector<SvgPiece> pieces;  // in document (drawing) order

    const SvgPiece* Find(const std::string& guid) const
    {
        for (const SvgPiece& p : pieces)
            if (p.guid == guid)
                return &p;
        return nullptr;
    }
    int IndexOf(const std::string& guid) const
    {
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].guid == guid)
                return int(i);
        return -1;
    }
};

// The path data's rings: "M x y L x y ... Z", repeated.
std::vector<Ring> ParsePathData(const std::string& d, double scale)
{
    std::vector<Ring> rings;
    std::istringstream in(d);
    std::string token;
    while (in >> token) {
        if (token[0] == 'M')
            rings.emplace_back();
        if (token[0] == 'M' || token[0] == 'L') {
            std::string y;
            in >> y;
            const double px = std::strtod(token.c_str() + 1, nullptr), py = std::strtod(y.c_str(), nullptr);
            if (!rings.empty())
                rings.back().push_back({px / scale, -py / scale});
        }
    }
    return rings;
}

SvgFile ReadSvg(const std::string& path)
{
    SvgFile f;
    pugi::xml_document doc;
    f.parsed = bool(doc.load_file(path.c_str()));
    const pugi::xml_node svg = doc.child("svg");
    f.scale = svg.attribute("data-px-per-metre").as_double();
    for (const pugi::xml_node& p : svg.children("path"))
        f.pieces.push_back({p.attribute("data-guid").value(), p.attribute("fill").value(),
                            p.attribute("class").value(), ParsePathData(p.attribute("d").value(), f.scale)});
    return f;
}

// The corners of an axis-parallel rectangle, in the order a ring of it may start anywhere.
Ring Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Whether the ring has exactly these corners (any start, any direction).
::testing::AssertionResult SameCorners(const Ring& got, const Ring& want)
{
    auto sorted = [](Ring r) {
        std::sort(r.begin(), r.end());
        return r;
    };
    const Ring a = sorted(got), b = sorted(want);
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
        same = std::fabs(a[i][0] - b[i][0]) < 1e-9 && std::fabs(a[i][1] - b[i][1]) < 1e-9;
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "corners";
    for (const Point& p : got)
        s << " (" << p[0] << ", " << p[1] << ")";
    return ::testing::AssertionFailure() << s.str();
}

class SvgExport : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_GT(woxtest::LoadDataLibrary(), 0);
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
        layer_ = Place("wox.place_object('WoxElement', {pos = {0, 0}, params = {iThickness = 0.1, "
                       "iPolygon = {0, 0, 0, 1.2, 0, 0, 1.2, 2.4, 0, 0, 2.4, -1}}})");
        plate_ = Plank(0, 0.05, {{"iEndX", 1.2}, {"iHeight", 0.05}});
        for (double x : {0.05, 0.65, 1.2})
            studs_.push_back(Plank(x, 0.05, {{"iBegZ", 0.05}, {"iEndZ", 2.4}, {"iHeight", 0.05}}));
    }
    void TearDown() override
    {
        scenario_.reset();
        HostFixture::TearDown();
    }

    std::string Place(const std::string& expr) { return GS::GuidToString(scenario_->Guid(expr)); }

    // A plank of section 0.1 (across, along y) by iHeight, its bottom line from the object's
    // position; a vertical one's section lies to the left of it (towards -x).
    std::string Plank(double x, double y, const std::vector<std::pair<const char*, double>>& params,
                      const std::string& where = "")
    {
        std::string p = "iBegX = 0, iEndX = 0, iWidth = 0.1";
        for (const auto& kv : params)
            p += std::string(", ") + kv.first + " = " + std::to_string(kv.second);
        return Place("wox.place_object('Woxbuilder Plank', {pos = {" + std::to_string(x) + ", " + std::to_string(y) +
                     "}, params = {" + p + "}" + where + "})");
    }

    // Writes the picture; the file as read back.
    SvgFile Write(const std::string& name, const std::string& options)
    {
        scenario_->Run("wox.write_svg('" + name + "', " + options + ")");
        SvgFile f = ReadSvg(outDir_ + "/" + name);
        EXPECT_TRUE(f.parsed) << name;
        EXPECT_EQ(f.scale, 100.0) << name;
        return f;
    }

    std::unique_ptr<woxtest::TestScenario> scenario_;
    std::string layer_, plate_;
    std::vector<std::string> studs_;
};

struct Expected {
    const char* what;
    std::string guid;
    std::vector<Ring> rings;
};

void ExpectPieces(const SvgFile& f, const std::vector<Expected>& rows)
{
    EXPECT_EQ(f.pieces.size(), rows.size()) << "one path per drawn piece";
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.what);
        const SvgPiece* p = f.Find(row.guid);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->rings.size(), row.rings.size());
        for (size_t i = 0; i < row.rings.size(); ++i) {
            // Rings may come in any order.
            bool found = false;
            for (const Ring& r : p->rings)
                found = found || SameCorners(r, row.rings[i]);
            EXPECT_TRUE(found) << "ring " << i << ": " << SameCorners(p->rings[0], row.rings[i]).message();
        }
    }
}

TEST_F(SvgExport, PlanShowsEachPieceByTheFootprintOfItsBody)
{
    const SvgFile f = Write("plan.svg", "{view = 'plan', floor = 0}");
    ExpectPieces(f, {
                        {"the layer, standing: its thickness along its length", layer_, {Rect(0, 0, 1.2, 0.1)}},
                        {"the plate", plate_, {Rect(0, 0, 1.2, 0.1)}},
                        {"the first stud", studs_[0], {Rect(0, 0, 0.05, 0.1)}},
                        {"the middle stud", studs_[1], {Rect(0.6, 0, 0.65, 0.1)}},
                        {"the last stud", studs_[2], {Rect(1.15, 0, 1.2, 0.1)}},
                    });
    // Seen from above, what reaches higher is drawn later: the standing layer first (it holds
    // the others), the plate on it, the studs over the plate, in the order they were made.
    EXPECT_LT(f.IndexOf(layer_), f.IndexOf(plate_));
    EXPECT_LT(f.IndexOf(plate_), f.IndexOf(studs_[0]));
    EXPECT_LT(f.IndexOf(studs_[0]), f.IndexOf(studs_[1]));
    EXPECT_LT(f.IndexOf(studs_[1]), f.IndexOf(studs_[2]));
}

TEST_F(SvgExport, PlanShowsWhatReachesBelowTheCutPlane)
{
    // A top plate from 2.35 up to 2.4, above the floor plan's cut plane at 1.1.
    const std::string top = Plank(0, 0.05, {{"iBegZ", 2.35}, {"iEndZ", 2.35}, {"iEndX", 1.2}, {"iHeight", 0.05}});
    struct Row {
        const char* what;
        const char* setup;
        const char* options;
        bool topDrawn;
    } rows[] = {
        {"cut at 1.1: the plate lies wholly above", "wox.set_cut_plane(1.1)", "{view = 'plan'}", false},
        {"cut at 2.37: the plate reaches below", "wox.set_cut_plane(2.37)", "{view = 'plan'}", true},
        {"cut at 2.35: touching is not reaching below", "wox.set_cut_plane(2.35)", "{view = 'plan'}", false},
        {"overhead: all of the story", "wox.set_cut_plane(1.1)", "{view = 'plan', overhead = true}", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scenario_->Run(row.setup);
        const SvgFile f = Write("cut.svg", row.options);
        EXPECT_EQ(f.IndexOf(top) >= 0, row.topDrawn);
        for (const std::string& stud : studs_) {
            EXPECT_GE(f.IndexOf(stud), 0);
            if (row.topDrawn) {
                EXPECT_GT(f.IndexOf(top), f.IndexOf(stud)) << "the top plate is seen over the studs";
            }
        }
    }
    // The cut plane is a height above the story, as the pieces' levels are: on a story at
    // 1.3 the plate from 3.65 reaches below a cut 2.37 above it (3.67).
    scenario_->Run("wox.set_cut_plane(2.37); wox.set_stories{{index = 0, level = 1.3, name = 'Raised'}}");
    EXPECT_GE(Write("raised.svg", "{view = 'plan'}").IndexOf(top), 0);
}

TEST_F(SvgExport, TheFileSaysWhatItShowsInAWellFormedComment)
{
    // A story's name may hold what a comment may not ("--") and markup.
    scenario_->Run("wox.set_stories{{index = 0, level = 0, name = 'Ground -- floor <1>'}}");
    scenario_->Run("wox.write_svg('named.svg', {view = 'plan'})");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((outDir_ + "/named.svg").c_str(), pugi::parse_default | pugi::parse_comments));
    const std::string comment = doc.first_child().value();
    EXPECT_EQ(doc.first_child().type(), pugi::node_comment);
    EXPECT_EQ(comment.find("--"), std::string::npos) << comment;
    EXPECT_NE(comment.find("floor <1>"), std::string::npos) << comment;
    EXPECT_NE(comment.find("1 m = 100 units"), std::string::npos) << comment;
    EXPECT_STREQ(doc.child("svg").attribute("data-view").value(), "plan");
    EXPECT_STREQ(doc.child("svg").attribute("data-px-per-metre").value(), "100");
}

TEST_F(SvgExport, PlanOfATurnedPieceIsItsTurnedRectangle)
{
    // A plate 1 long turned by 90 degrees about its position (3, 0): it runs up the y axis,
    // its 0.1 section centred on the line, 0.05 high.
    const std::string turned = Place("wox.place_object('Woxbuilder Plank', {pos = {3, 0}, angle = math.pi / 2, "
                                     "params = {iBegX = 0, iEndX = 1, iWidth = 0.1, iHeight = 0.05}})");
    const SvgFile f = Write("turned.svg", "{view = 'plan'}");
    const SvgPiece* p = f.Find(turned);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->rings.size(), 1u);
    EXPECT_TRUE(SameCorners(p->rings[0], Rect(2.95, 0, 3.05, 1)));
}

TEST_F(SvgExport, ElevationOfTheLayerShowsItsStudsAndPlateSquare)
{
    const SvgFile f = Write("elevation.svg", "{view = 'elevation', plane = '" + layer_ + "'}");
    // The layer's plane: x along the wall, y up; the studs stand on the plate.
    ExpectPieces(f, {
                        {"the layer's outline", layer_, {Rect(0, 0, 1.2, 2.4)}},
                        {"the plate", plate_, {Rect(0, 0, 1.2, 0.05)}},
                        {"the first stud", studs_[0], {Rect(0, 0.05, 0.05, 2.4)}},
                        {"the middle stud", studs_[1], {Rect(0.6, 0.05, 0.65, 2.4)}},
                        {"the last stud", studs_[2], {Rect(1.15, 0.05, 1.2, 2.4)}},
                    });
    EXPECT_LT(f.IndexOf(layer_), f.IndexOf(plate_)) << "the layer holds its pieces: drawn under them";
}

TEST_F(SvgExport, ElevationClipsToThePlanesExtent)
{
    // A plank sticking out of the layer's outline at its right end, 0.5 beyond it.
    const std::string brace = Plank(1.0, 0.05, {{"iBegZ", 1.0}, {"iEndZ", 1.0}, {"iEndX", 0.7}, {"iHeight", 0.05}});
    const SvgFile plane = Write("clip.svg", "{view = 'elevation', plane = '" + layer_ + "'}");
    const SvgPiece* p = plane.Find(brace);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->rings.size(), 1u);
    EXPECT_TRUE(SameCorners(p->rings[0], Rect(1.0, 1.0, 1.2, 1.05)));
    // The line's extent is its length: from x 0.5 to 1.5 the brace shows from 0.5 on.
    const SvgFile line = Write("clipline.svg", "{view = 'elevation', plane = {from = {0.5, -1}, to = {1.5, -1}}}");
    p = line.Find(brace);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->rings.size(), 1u);
    EXPECT_TRUE(SameCorners(p->rings[0], Rect(0.5, 1.0, 1.0, 1.05)));
}

TEST_F(SvgExport, NearerPiecesAreDrawnOverFartherOnes)
{
    // A nogging 0.05 thick in front of the studs (y -0.05 to 0) and a rail behind them (y 0.2
    // to 0.3), both across the whole wall from 1.0 to 1.05 high.
    const std::string front =
        Plank(0, -0.025, {{"iBegZ", 1.0}, {"iEndZ", 1.0}, {"iEndX", 1.2}, {"iHeight", 0.05}, {"iWidth", 0.05}});
    const std::string behind = Plank(0, 0.25, {{"iBegZ", 1.0}, {"iEndZ", 1.0}, {"iEndX", 1.2}, {"iHeight", 0.05}});

    struct Row {
        const char* what;
        std::string options;
        bool frontAndBehindSeen;
    } rows[] = {
        {"the line in front, seen from its right", "{view = 'elevation', plane = {from = {0, -1}, to = {1.2, -1}}}",
         true},
        {"the layer, deep enough to see both", "{view = 'elevation', plane = '" + layer_ + "', depth = {-0.1, 0.4}}",
         true},
        {"the layer's own thickness", "{view = 'elevation', plane = '" + layer_ + "'}", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const SvgFile f = Write("depth.svg", row.options);
        ASSERT_EQ(f.IndexOf(front) >= 0, row.frontAndBehindSeen);
        ASSERT_EQ(f.IndexOf(behind) >= 0, row.frontAndBehindSeen);
        for (const std::string& stud : studs_) {
            ASSERT_GE(f.IndexOf(stud), 0);
            if (row.frontAndBehindSeen) {
                EXPECT_LT(f.IndexOf(behind), f.IndexOf(stud)) << "the rail behind is drawn before the studs";
                EXPECT_GT(f.IndexOf(front), f.IndexOf(stud)) << "the nogging in front is drawn over the studs";
            }
        }
    }
}

TEST_F(SvgExport, BehindTheLineNothingIsSeen)
{
    // The line at y 1 looking towards +y: the wall lies behind the viewer.
    const SvgFile f = Write("behind.svg", "{view = 'elevation', plane = {from = {0, 1}, to = {1.2, 1}}}");
    EXPECT_TRUE(f.pieces.empty());
    // Looking the other way (from its right, now -y) it is all there, mirrored along x.
    const SvgFile back = Write("back.svg", "{view = 'elevation', plane = {from = {1.2, 1}, to = {0, 1}}}");
    ASSERT_NE(back.Find(studs_[0]), nullptr);
    EXPECT_TRUE(SameCorners(back.Find(studs_[0])->rings[0], Rect(1.15, 0.05, 1.2, 2.4)));
}

TEST_F(SvgExport, PiecesOnAHiddenLayerAreNotDrawn)
{
    scenario_->Run("hidden = wox.create_attribute('layer', {name = 'Hidden studs'})");
    const std::string stud =
        Plank(0.35, 0.05, {{"iBegZ", 0.05}, {"iEndZ", 2.4}, {"iHeight", 0.05}}, ", layer = hidden");
    struct Row {
        const char* what;
        std::string options;
    } rows[] = {
        {"plan", "{view = 'plan', floor = 0}"},
        {"elevation of the layer", "{view = 'elevation', plane = '" + layer_ + "'}"},
        {"elevation of a line", "{view = 'elevation', plane = {from = {0, -1}, to = {1.2, -1}}}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scenario_->Run("wox.set_attribute('layer', hidden, {hidden = false})");
        EXPECT_GE(Write("shown.svg", row.options).IndexOf(stud), 0) << "shown, the layer's stud is drawn";
        scenario_->Run("wox.set_attribute('layer', hidden, {hidden = true})");
        const SvgFile f = Write("hidden.svg", row.options);
        EXPECT_EQ(f.IndexOf(stud), -1);
        EXPECT_GE(f.IndexOf(studs_[0]), 0);
    }
}

TEST_F(SvgExport, OpeningsAreTheirHolesDrawnLastWithoutFill)
{
    // A wall 4 long, 0.2 thick (to the right of its line, y 2.8 to 3), 2.5 high, with a
    // window 1.2 x 1.2 at its middle, its sill 0.9 up.
    const std::string wall = Place("wox.place_wall{from = {0, 3}, to = {4, 3}, thickness = 0.2, height = 2.5}");
    const std::string window = Place("wox.place_window{wall = '" + wall + "', at = 2}");
    const SvgFile f = Write("opening.svg", "{view = 'elevation', plane = {from = {0, 2}, to = {4, 2}}}");
    ExpectPieces(f, {
                        {"the wall with its hole", wall, {Rect(0, 0, 4, 2.5), Rect(1.4, 0.9, 2.6, 2.1)}},
                        {"the window's hole", window, {Rect(1.4, 0.9, 2.6, 2.1)}},
                    });
    EXPECT_EQ(f.IndexOf(window), int(f.pieces.size()) - 1);
    EXPECT_EQ(f.Find(window)->fill, "none");
    EXPECT_NE(f.Find(window)->cls.find("opening"), std::string::npos);
    // An element layer on the wall's face (y 3 to 3.1) with the window's hole: the window is
    // seen in the layer's elevation though its hole only touches the layer; the wall, which
    // only touches it too, is not.
    const std::string face = Place("wox.place_object('WoxElement', {pos = {0, 3}, params = {iThickness = 0.1, "
                                   "iPolygon = {0, 0, 0, 4, 0, 0, 4, 2.5, 0, 0, 2.5, -1, "
                                   "1.4, 0.9, 0, 2.6, 0.9, 0, 2.6, 2.1, 0, 1.4, 2.1, -1}}})");
    const SvgFile layer = Write("openinglayer.svg", "{view = 'elevation', plane = '" + face + "'}");
    ExpectPieces(layer, {
                            {"the layer with its hole", face, {Rect(0, 0, 4, 2.5), Rect(1.4, 0.9, 2.6, 2.1)}},
                            {"the window's hole", window, {Rect(1.4, 0.9, 2.6, 2.1)}},
                        });
    // In the plan the wall is its band and the window its place in it.
    const SvgFile plan = Write("openingplan.svg", "{view = 'plan'}");
    ASSERT_NE(plan.Find(wall), nullptr);
    EXPECT_TRUE(SameCorners(plan.Find(wall)->rings[0], Rect(0, 2.8, 4, 3)));
    ASSERT_NE(plan.Find(window), nullptr);
    EXPECT_TRUE(SameCorners(plan.Find(window)->rings[0], Rect(1.4, 2.8, 2.6, 3)));
}

// A door cuts a notch into the bottom edge of an element layer on its wall's face rather than
// a hole: the layer's elevation still shows the door's hole, within the layer's extent.
TEST_F(SvgExport, ADoorInTheLayersNotchIsDrawnInItsElevation)
{
    // A wall 4 long, 0.2 thick (y 2.8 to 3), 2.5 high, with a door 0.9 x 2.1 at its middle
    // (x 1.55 to 2.45); the layer on its face (y 3 to 3.1) has the door's notch.
    const std::string wall = Place("wox.place_wall{from = {0, 3}, to = {4, 3}, thickness = 0.2, height = 2.5}");
    const std::string door = Place("wox.place_door{wall = '" + wall + "', at = 2}");
    const std::string face = Place("wox.place_object('WoxElement', {pos = {0, 3}, params = {iThickness = 0.1, "
                                   "iPolygon = {0, 0, 0, 1.55, 0, 0, 1.55, 2.1, 0, 2.45, 2.1, 0, 2.45, 0, 0, "
                                   "4, 0, 0, 4, 2.5, 0, 0, 2.5, -1}}})");
    const SvgFile f = Write("doorlayer.svg", "{view = 'elevation', plane = '" + face + "'}");
    const Ring notched = {{0, 0}, {1.55, 0}, {1.55, 2.1}, {2.45, 2.1}, {2.45, 0}, {4, 0}, {4, 2.5}, {0, 2.5}};
    ExpectPieces(f, {
                        {"the layer with its notch", face, {notched}},
                        {"the door's hole", door, {Rect(1.55, 0, 2.45, 2.1)}},
                    });
    EXPECT_EQ(f.IndexOf(door), int(f.pieces.size()) - 1);
}

TEST_F(SvgExport, FillAndPenComeFromTheAttributes)
{
    // Pens of colours and widths that show: 3 green 0.5 mm, 5 red, 7 half blue.
    scenario_->Run("wox.set_attribute('pen', 3, {color = {0, 1, 0}, width = 0.5}); "
                   "wox.set_attribute('pen', 5, {color = {1, 0, 0}}); "
                   "wox.set_attribute('pen', 7, {color = {0, 0.5, 1}}); "
                   "red = wox.create_attribute('buildingmaterial', {name = 'Red solid', fill = 'Solid Fill', pen = 5})");
    const auto objectFill = [](const std::string& guid, bool own, const char* fill, int16_t bgPen) {
        API_Guid g;
        ASSERT_TRUE(GS::StringToGuid(guid, g));
        API_ObjectType& o = hostapp::Application::Get().FindElement(g)->rec.object;
        o.useObjSectAttrs = own;
        o.sectFill = hostapp::ReadAttributes().IndexOfName(API_FilltypeID, fill);
        o.sectFillPen = 1;
        o.sectBGPen = bgPen;
        o.pen = 3;
    };
    struct Row {
        const char* what;
        std::string guid;
        const char* dataFill;  // "" none
        const char* fill;
        const char* cls;
    };
    std::vector<Row> rows;
    const std::string wall = Place("wox.place_wall{from = {0, 3}, to = {4, 3}, thickness = 0.2, height = 2.5}");
    scenario_->Run("wox.set_elem_attributes('" + wall + "', {pen = 3, buildingmaterial = red})");
    rows.push_back({"a wall of a building material cut in a solid fill: the fill pen's colour", wall, "Solid Fill",
                    "#ff0000", "wall fill-solid-fill"});
    const std::string composite = Place("wox.place_wall{from = {0, 5}, to = {4, 5}, thickness = 0.2}");
    scenario_->Run("wox.set_elem_attributes('" + composite + "', {pen = 3, composite = 'Timber Frame Wall'})");
    rows.push_back({"a composite wall: its first skin's pattern (the cladding's timber) on paper", composite, "Timber",
                    "#ffffff", "wall fill-timber"});
    const std::string patterned = Plank(2, 0.5, {{"iEndX", 1}});
    objectFill(patterned, true, "Timber", 7);
    rows.push_back({"an object's own cut fill, a pattern on its background pen", patterned, "Timber", "#0080ff",
                    "object fill-timber"});
    const std::string empty = Plank(2, 1, {{"iEndX", 1}});
    objectFill(empty, true, "Empty Fill", 0);
    rows.push_back({"an empty fill without a background pen: not filled", empty, "Empty Fill", "none",
                    "object fill-empty-fill"});
    const std::string plain = Plank(2, 1.5, {{"iEndX", 1}});
    objectFill(plain, false, "Solid Fill", 7);
    rows.push_back({"an object without its own cut attributes: paper white, no fill named", plain, "", "#ffffff",
                    "object"});

    scenario_->Run("wox.write_svg('fill.svg', {view = 'plan'})");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((outDir_ + "/fill.svg").c_str()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const pugi::xml_node p = doc.child("svg").find_child_by_attribute("path", "data-guid", row.guid.c_str());
        ASSERT_TRUE(p);
        EXPECT_STREQ(p.attribute("data-fill").value(), row.dataFill);
        EXPECT_STREQ(p.attribute("fill").value(), row.fill);
        EXPECT_STREQ(p.attribute("class").value(), row.cls);
        // The contour in pen 3: green, 0.5 mm on paper at 1:50 is 2.5 units.
        EXPECT_STREQ(p.attribute("data-pen").value(), "3");
        EXPECT_STREQ(p.attribute("stroke").value(), "#00ff00");
        EXPECT_STREQ(p.attribute("stroke-width").value(), "2.5");
    }
}

TEST_F(SvgExport, ARelativePathLiesInTheOutputFolderAnAbsoluteOneWhereItSays)
{
    scenario_->Run("p = wox.write_svg('rel.svg', {view = 'plan'})");
    scenario_->Run("wox.check(p == '" + outDir_ + "/rel.svg', p)");
    EXPECT_TRUE(ReadSvg(outDir_ + "/rel.svg").parsed);
    const std::string absolute = tempRoot_ + "/elsewhere.svg";
    scenario_->Run("p, drawn = wox.write_svg('" + absolute + "', {view = 'plan'})");
    EXPECT_TRUE(ReadSvg(absolute).parsed);
    scenario_->Run("wox.check(#drawn == 5, 'the drawn elements in drawing order: ' .. #drawn)");
}

TEST_F(SvgExport, BadArgumentsAreRefusedNamingWhatIsWrong)
{
    const std::string plank = plate_;
    struct Row {
        std::string call;
        std::string error;
    } rows[] = {
        {"wox.write_svg('x.svg')", "the second argument must be a table of options"},
        {"wox.write_svg('', {view = 'plan'})", "the path is empty"},
        {"wox.write_svg('x.svg', {view = 'side'})", "'view' must be \"plan\" or \"elevation\""},
        {"wox.write_svg('x.svg', {view = 'plan', floor = 7})", "the project has no story 7"},
        {"wox.write_svg('x.svg', {view = 'plan', floor = 0.5})", "'floor' must be a story's index"},
        {"wox.write_svg('x.svg', {view = 'plan', flor = 0})", "a plan view takes no option 'flor'"},
        {"wox.write_svg('x.svg', {view = 'plan', overhead = 1})", "'overhead' must be true or false"},
        {"wox.write_svg('x.svg', {view = 'elevation'})", "an elevation needs 'plane'"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = 'wall'})", "'plane' is not a GUID: wall"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = '" + plank + "'})",
         "element " + plank + " keeps no plane"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = '00000000-0000-0000-0000-0000000000AB'})",
         "no element 00000000-0000-0000-0000-0000000000AB"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = {from = {1, 1}, to = {1, 1}}})",
         "the line from its 'from' to its 'to' has no length"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = {from = {1, 1}}})", "the line's 'to' must be a point"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = {from = {1, 'a'}, to = {2, 1}}})",
         "the line's 'from' point must be a number"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = '" + layer_ + "', depth = {1, 0}})",
         "the depth's near end must come before its far end"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = '" + layer_ + "', depth = 1})",
         "'depth' must be {near, far}"},
        {"wox.write_svg('x.svg', {view = 'elevation', plane = '" + layer_ + "', floor = 0})",
         "an elevation view takes no option 'floor'"},
        {"wox.write_svg('/no/such/folder/x.svg', {view = 'plan'})", "cannot write '/no/such/folder/x.svg'"},
        {"far = wox.place_object('Woxbuilder Plank', {pos = {2e7, 0}}); wox.write_svg('x.svg', {view = 'plan'})",
         "wox.write_svg: element "},
        {"wox.write_svg('x.svg', {view = 'plan'})", "a body lies too far out to be drawn (more than 10,000 km)"},
        {"wox.set_params(far, {iBegX = 0/0}); wox.write_svg('x.svg', {view = 'plan'})",
         "a body lies too far out to be drawn"},
    };
    for (const Row& row : rows) {
        const std::string error = scenario_->Error(row.call);
        EXPECT_NE(error.find("wox.write_svg: "), std::string::npos) << row.call << ": " << error;
        EXPECT_NE(error.find(row.error), std::string::npos) << row.call << ": " << error;
        EXPECT_FALSE(std::ifstream(outDir_ + "/x.svg").good()) << row.call << ": nothing is written";
    }
}

}  // namespace
