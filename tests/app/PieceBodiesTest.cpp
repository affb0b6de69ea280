// The host's 3D body of a plank object lies where the add-on's bottom line puts the plank,
// for every form its parameters are stored in, and angled endings in its machining table
// cut its ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "geometry/BottomLine3D.h"
#include "geometry/ElemModelCut.h"
#include "machining/McBase.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::LibParam;
using woxtest::kPi;
using woxtest::Params;
using woxtest::Placement;
using woxtest::BodiesOf;
using woxtest::BoxOf;
using BodyModel = woxtest::HostModel;

const double kDeg = kPi / 180;


class PieceBodiesTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        plankPart_ = woxtest::LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
    }

    API_Elem_Head Plank(const Placement& at, const Params& params, double scale = 1,
                        const std::vector<std::string>& without = {})
    {
        return woxtest::PlacePlankObject(plankPart_, at, params, scale, without);
    }

    int32_t plankPart_ = 0;
};

// Each corner of the bottom line's section at both ends is a vertex of the model, and the
// model has no other.
void ExpectCornersOf(const CWoxBottomLine3D& bl, const BodyModel& m, double tol)
{
    ASSERT_EQ(m.verts.size(), 8u);
    for (const Vector3D* at : {&bl.p0, &bl.p1}) {
        for (int k = 0; k < 4; ++k) {
            Vector3D c;
            bl.CornerPoint(*at, k, c);
            double nearest = 1e100;
            for (const Vector3D& v : m.verts)
                nearest = std::min(nearest, (v - c).Length());
            EXPECT_LT(nearest, tol) << "corner " << k << (at == &bl.p0 ? " at the begin" : " at the end");
        }
    }
}

// Every stored form of a plank: the host's body has the corners of the add-on's bottom
// line built from the plank as worked out by hand (begin point, direction, tilt, section
// rotation, length), at several scales.
TEST_F(PieceBodiesTest, BodyLiesOnTheBottomLineInEveryStoredForm)
{
    Application::Get().Stories().push_back({1, 3.0, "First floor"});
    struct Row {
        const char* name;
        Placement at;
        Params params;
        std::vector<std::string> without;
        // The bottom line: begin, plan direction, tilt, section rotation, length, section.
        Vector3D p0;
        double direction, tilt, rotation, length, w, h;
    } rows[] = {
        {"the part's defaults", {1, 2}, {}, {}, {1, 2, 0}, 0, 0, 0, 1, 0.1, 0.2},
        {"converted, along a turned object",
         {1, 2, 0.5, 30 * kDeg},
         {{"iEndX", {2}}, {"iRotAngle", {0.4}}},
         {},
         {1, 2, 0.5},
         30 * kDeg,
         0,
         0.4,
         2,
         0.1,
         0.2},
        // Begin offset (0.5, 0.2) turned by 90 degrees is (-0.2, 0.5); the end rises 1 over 2.
        {"converted, rising from a begin offset",
         {1, 2, 0.5, 90 * kDeg},
         {{"iBegX", {0.5}}, {"iBegY", {0.2}}, {"iBegZ", {0.1}}, {"iEndX", {2.5}}, {"iEndY", {0.2}}, {"iEndZ", {1.1}}},
         {},
         {0.8, 2.5, 0.6},
         90 * kDeg,
         std::atan2(1, 2),
         0,
         std::sqrt(5.0),
         0.1,
         0.2},
        {"old form: the tilt and the plan length decide, the heights are not read",
         {0, 0, 0.5},
         {{"iEndX", {2}}, {"iBegZ", {0.3}}, {"iEndZ", {0.9}}, {"iTiltAngle", {30 * kDeg}}},
         {"iTiltAngleConverted"},
         {0, 0, 0.5},
         0,
         30 * kDeg,
         0,
         2 / std::cos(30 * kDeg),
         0.1,
         0.2},
        {"old form, falling",
         {0, 0, 2},
         {{"iEndX", {1.5}}, {"iTiltAngle", {-20 * kDeg}}, {"iTiltAngleConverted", {0}}},
         {},
         {0, 0, 2},
         0,
         -20 * kDeg,
         0,
         1.5 / std::cos(20 * kDeg),
         0.1,
         0.2},
        {"old form, vertical: the length is zzyzx, the way the object's angle",
         {3, 1, 0, 45 * kDeg},
         {{"iEndX", {0}}, {"zzyzx", {2.4}}, {"iTiltAngle", {90.5 * kDeg}}, {"iRotAngle", {0.3}}},
         {"iTiltAngleConverted"},
         {3, 1, 0},
         45 * kDeg,
         90.5 * kDeg,
         0.3,
         2.4,
         0.1,
         0.2},
        {"converted, vertical: begin and end at one plan point",
         {3, 1, 0.2, 45 * kDeg},
         {{"iEndX", {0}}, {"iEndZ", {2.4}}},
         {},
         {3, 1, 0.2},
         45 * kDeg,
         90 * kDeg,
         0,
         2.4,
         0.1,
         0.2},
        {"projection-only in a view of type 3: flat, old form",
         {0, 0, 0.5},
         {{"iIsProjOnly", {1}}, {"iProjTbl", {3}}, {"iEndX", {2}}, {"iBegZ", {0.3}}, {"iEndZ", {0.9}},
          {"iTiltAngle", {0.4}}},
         {},
         {0, 0, 0.5},
         0,
         0,
         0,
         2,
         0.1,
         0.2},
        {"projection-only of no view type: its tilt stays",
         {0, 0, 0.5},
         {{"iIsProjOnly", {1}}, {"iEndX", {2}}, {"iTiltAngle", {0.4}}},
         {},
         {0, 0, 0.5},
         0,
         0.4,
         0,
         2 / std::cos(0.4),
         0.1,
         0.2},
        // The x offsets turn round: begin (-0.5, 0), end (-2.5, 0.3); the rotation too.
        {"mirrored object",
         {1, 1, 0.5, 0, true},
         {{"iBegX", {0.5}}, {"iEndX", {2.5}}, {"iEndY", {0.3}}, {"iRotAngle", {0.3}}},
         {},
         {0.5, 1, 0.5},
         std::atan2(0.3, -2),
         0,
         -0.3,
         std::hypot(2, 0.3),
         0.1,
         0.2},
        // Turned by 90 degrees: begin (0, -0.5), end (-0.3, -2.5).
        {"mirrored and turned object, rising",
         {1, 1, 0, 90 * kDeg, true},
         {{"iBegX", {0.5}}, {"iEndX", {2.5}}, {"iEndY", {0.3}}, {"iEndZ", {0.5}}, {"iRotAngle", {-0.2}}},
         {},
         {1, 0.5, 0},
         std::atan2(-2, -0.3),
         std::atan2(0.5, std::hypot(2, 0.3)),
         0.2,
         std::sqrt(4 + 0.09 + 0.25),
         0.1,
         0.2},
        // The object's x axis is turned round: the way is 45 + 180 degrees.
        {"mirrored object, vertical: begin and end at one plan point",
         {3, 1, 0.2, 45 * kDeg, true},
         {{"iEndX", {0}}, {"iEndZ", {2.4}}, {"iRotAngle", {0.3}}},
         {},
         {3, 1, 0.2},
         225 * kDeg,
         90 * kDeg,
         -0.3,
         2.4,
         0.1,
         0.2},
        {"on a story 3 up",
         {1, 2, 0.5, 0, false, 1},
         {{"iEndX", {2}}},
         {},
         {1, 2, 3.5},
         0,
         0,
         0,
         2,
         0.1,
         0.2},
        {"section from A and B while iWidth and iHeight are 0",
         {0, 0},
         {{"iEndX", {2}}, {"iWidth", {0}}, {"iHeight", {0}}, {"A", {0.15}}, {"B", {0.25}}},
         {},
         {0, 0, 0},
         0,
         0,
         0,
         2,
         0.15,
         0.25},
    };
    for (double scale : {0.05, 1.0, 40.0}) {
        Application::Get().Stories().back().level = 3.0 * scale;
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            const API_Elem_Head plank = Plank(r.at, r.params, scale, r.without);
            CWoxBottomLine3D bl;
            CWoxBottomLine3D::Build(bl, r.p0.x * scale, r.p0.y * scale, r.p0.z * scale, r.length * scale, 0, 0,
                                    r.direction, r.tilt, r.rotation, r.w * scale, r.h * scale);
            const BodyModel m = BodiesOf(plank);
            API_Box3D expected;
            bl.GetBox3D(expected);
            woxtest::ExpectBoxNear(BoxOf(m.verts), expected, 1e-9 * scale);
            ExpectCornersOf(bl, m, 1e-9 * scale);
        }
    }
}

// Angled endings (101 at the begin, 201 at the end) cut the body: each end face lies in
// the plane the add-on's ending gives on the add-on's bottom line, facing out, and the body
// keeps to the inner side of every such plane.
TEST_F(PieceBodiesTest, AngledEndingsCutTheEnds)
{
    // Machining rows: code, angle across the width, angle across the height (degrees),
    // anchor offsets along the length, the width and the height.
    auto row = [](double code, double w, double h, double l, double y = 0, double z = 0) {
        std::vector<double> r = {code, w, h, l, y, z};
        r.resize(16, 0.0);
        return r;
    };
    auto rows = [](std::vector<std::vector<double>> list) {
        std::vector<double> cells;
        for (auto& r : list)
            cells.insert(cells.end(), r.begin(), r.end());
        cells.resize(cells.size() + 16, 0.0);  // the terminating row
        return cells;
    };
    struct Case {
        const char* name;
        Placement at;
        Params params;
        std::vector<std::vector<double>> endings;
        // The bottom line: begin, plan direction, tilt, section rotation, length.
        Vector3D p0;
        double direction, tilt, rotation, length;
    } cases[] = {
        {"mitres in plan at both ends",
         {0, 0},
         {{"iEndX", {3}}},
         {row(101, 60, 90, 0.1), row(201, 45, 90, 0.2)},
         {0, 0, 0},
         0,
         0,
         0,
         3},
        {"mitres leaning across the height, moved across the width and up",
         {0, 0},
         {{"iEndX", {3}}},
         {row(101, 70, 80, 0.15, 0.01, 0.02), row(201, 45, 75, 0.25, -0.01, 0.05)},
         {0, 0, 0},
         0,
         0,
         0,
         3},
        {"a tilted, turned and mirrored plank with a zero row between its endings",
         {1, 1, 0.5, 30 * kDeg, true},
         {{"iBegX", {0.5}}, {"iEndX", {3.5}}, {"iEndZ", {1}}, {"iRotAngle", {0.3}}},
         {row(201, 50, 95, 0.3, 0.02), row(0, 0, 0, 0), row(101, 120, 90, 0.1)},
         {1 - 0.5 * std::cos(30 * kDeg), 1 - 0.5 * std::sin(30 * kDeg), 0.5},
         kPi + 30 * kDeg,
         std::atan2(1, 3),
         -0.3,
         std::sqrt(10.0)},
    };
    for (double scale : {0.1, 1.0, 25.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            std::vector<std::vector<double>> endings = c.endings;
            for (auto& r : endings)
                for (int k : {3, 4, 5})
                    r[size_t(k)] *= scale;
            Params params = c.params;
            params.push_back({"iMc", rows(endings)});
            const API_Elem_Head plank = Plank(c.at, params, scale);
            CWoxBottomLine3D bl;
            CWoxBottomLine3D::Build(bl, c.p0.x * scale, c.p0.y * scale, c.p0.z * scale, c.length * scale, 0, 0,
                                    c.direction, c.tilt, c.rotation, 0.1 * scale, 0.2 * scale);
            const BodyModel m = BodiesOf(plank);
            ASSERT_EQ(m.faces.size(), 6u) << "four long faces and two end faces";
            const double tol = 1e-9 * scale;
            const CWoxPlankBody body = woxtest::MakeBody(bl);
            for (const auto& r : endings) {
                if (r[0] == 0)
                    continue;
                // The add-on's own ending, mirrored across the plank with a mirrored object
                // as the add-on does when it folds the mirroring into the parameters.
                const std::unique_ptr<CWoxMcBase> mc(McCreate(int32_t(r[0])));
                std::copy(r.begin(), r.end(), mc->par);
                if (c.at.mirrored)
                    mc->MirrorAcross(body);
                PlaneEq plane;
                ASSERT_EQ(mc->GetEndPlane(body, plane, false), r[0] == 101 ? -1 : 1);
                const Vector3D n = PlaneNormal(plane);
                int inPlane = 0;
                for (const auto& [ring, normal] : m.faces) {
                    bool on = true;
                    for (size_t v : ring)
                        on &= std::fabs(PlaneDist(plane, m.verts[v])) < tol;
                    if (!on)
                        continue;
                    ++inPlane;
                    woxtest::ExpectNear(normal, n, 1e-9);
                }
                EXPECT_EQ(inPlane, 1) << "the end face of code " << r[0];
                for (const Vector3D& v : m.verts)
                    EXPECT_LT(PlaneDist(plane, v), tol);
            }
        }
    }
}

// The sections show the mitre: a horizontal cut through a plank with plan mitres keeps the
// part of the 3 x 0.1 rectangle between the two cut lines; each line, through the centre
// line at its anchor, takes away the width times its distance from the end. At several
// scales: the section's polygons are made in whole micrometres.
TEST_F(PieceBodiesTest, SectionsShowTheMitre)
{
    for (double scale : {0.1, 1.0, 25.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        std::vector<double> mc(48, 0.0);
        mc[0] = 101, mc[1] = 60, mc[2] = 90, mc[3] = 0.1 * scale;
        mc[16] = 201, mc[17] = 45, mc[18] = 90, mc[19] = 0.2 * scale;
        const API_Elem_Head plank = Plank({0, 0}, {{"iEndX", {3}}, {"iMc", mc}}, scale);
        PolyShapeList out;
        ASSERT_EQ(CutElemModelByPlane(plank, {0, 0, 0.1 * scale}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection),
                  NoError);
        ASSERT_EQ(out.Size(), 1u);
        double area = 0, second = 0;
        out.GetAreas(area, second);
        // Coordinates are rounded to the micrometre; the area by that along its outline.
        const double tol = 2e-6;
        EXPECT_NEAR(area, 0.1 * (3 - 0.1 - 0.2) * scale * scale, 1e-5 * scale);
        // (u, v) = (y, x): the begin line runs from x = 0.1 - 0.05 tan 30 to 0.1 + 0.05 tan 30,
        // the end line from 2.8 - 0.05 to 2.8 + 0.05.
        const Box2DData& b = out.items.front().Box();
        EXPECT_NEAR(b.yMin, (0.1 - 0.05 * std::tan(30 * kDeg)) * scale, tol);
        EXPECT_NEAR(b.yMax, 2.85 * scale, tol);
    }
}

// The user's mirror edit turns the object over (its mirrored flag) and reflects its angle;
// the plank's body, its mitre included, is then the mirror image of the body before, and
// mirroring back gives the first body again.
TEST_F(PieceBodiesTest, TheUsersMirrorGivesTheMirrorImage)
{
    std::vector<double> mc(32, 0.0);
    mc[0] = 201, mc[1] = 50, mc[2] = 95, mc[3] = 0.3, mc[4] = 0.02;
    const struct Case {
        const char* name;
        Placement at;
        Params params;
    } cases[] = {
        {"a rising plank with a begin offset and a mitre",
         {1, 2, 0.5, 0.7},
         {{"iBegX", {0.5}}, {"iBegY", {0.1}}, {"iEndX", {3}}, {"iEndY", {-0.4}}, {"iEndZ", {1}}, {"iRotAngle", {0.3}},
          {"iMc", mc}}},
        {"a vertical plank with a turned section and a mitre",
         {1, 2, 0.5, 0.7},
         {{"iEndX", {0}}, {"iEndZ", {2.5}}, {"iRotAngle", {0.3}}, {"iMc", mc}}},
    };
    const API_Coord a{-1, 3}, b{4, -2};
    auto reflect = [&](const Vector3D& p) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        const double fx = a.x + t * dx, fy = a.y + t * dy;
        return Vector3D{2 * fx - p.x, 2 * fy - p.y, p.z};
    };
    auto expectSame = [](std::vector<Vector3D> got, const std::vector<Vector3D>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (const Vector3D& w : want) {
            auto it = std::min_element(got.begin(), got.end(), [&](const Vector3D& p, const Vector3D& q) {
                return (p - w).Length() < (q - w).Length();
            });
            EXPECT_LT((*it - w).Length(), 1e-9) << w.x << ", " << w.y << ", " << w.z;
            got.erase(it);
        }
    };
    API_ActTranPars mirror{};
    mirror.typeID = APIEdit_Mirror;
    mirror.theMirrorBeg = a;
    mirror.theMirrorEnd = b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Elem_Head head = Plank(c.at, c.params);
        const std::vector<Vector3D> first = BodiesOf(head).verts;
        ASSERT_EQ(first.size(), 8u);
        hostapp::HostEdits::Get().Transform({head.guid}, mirror);
        ASSERT_TRUE(Application::Get().FindElement(head.guid)->rec.object.isMirrored);
        std::vector<Vector3D> want;
        for (const Vector3D& p : first)
            want.push_back(reflect(p));
        expectSame(BodiesOf(head).verts, want);
        hostapp::HostEdits::Get().Transform({head.guid}, mirror);
        ASSERT_FALSE(Application::Get().FindElement(head.guid)->rec.object.isMirrored);
        expectSame(BodiesOf(head).verts, first);
    }
}

// Planes that leave the box whole change nothing; a plane with everything beyond it leaves
// no body; rows of other codes are no endings.
TEST_F(PieceBodiesTest, EndingsBeyondTheBodyAndOtherCodes)
{
    struct Case {
        const char* name;
        std::vector<double> row;
        size_t bodies;
        double xMin, xMax;
    } cases[] = {
        {"square end at the end itself", {201, 90, 90}, 1, 0, 3},
        {"plane outside the end", {201, 80, 90, -0.5}, 1, 0, 3},
        {"a square begin moved in", {101, 90, 90, 0.4}, 1, 0.4, 3},
        {"everything beyond the plane", {101, 90, 90, 3.5}, 0, 0, 0},
        {"an old angled ending is not one of these", {200, 45, 45}, 1, 0, 3},
        {"nor a drilling", {302, 45, 90, 0.5}, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> mc = c.row;
        mc.resize(32, 0.0);
        const BodyModel m = BodiesOf(Plank({0, 0}, {{"iEndX", {3}}, {"iMc", mc}}));
        if (c.bodies == 0) {
            EXPECT_TRUE(m.verts.empty());
            continue;
        }
        const API_Box3D b = BoxOf(m.verts);
        EXPECT_NEAR(b.xMin, c.xMin, 1e-9);
        EXPECT_NEAR(b.xMax, c.xMax, 1e-9);
        EXPECT_EQ(m.faces.size(), 6u);
    }
}

}  // namespace
