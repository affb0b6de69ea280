// Cutting a plank to a drawn outline, V-cut ends, and the free place for a text along a
// plank face.
//
// The planks are data-library planks along x from the origin, 0.1 wide and 0.2 high, in an
// operation environment; outlines are drawn on the top face (x along the plank, y from its
// right side). The V-cut ends are checked against the two planes their arms were drawn in:
// the ending's own construction must give those planes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostFixture.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "machining/McEndings.h"
#include "machining/McList.h"
#include "machining/VCutEnd.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankOutlineCut.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

class PlankOutlineCut : public HostFixture {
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
    IWoxPlankHandler* Plank(double length)
    {
        const API_Guid g = PlacePlankObject(plankPart_, {}, {{"iEndX", {length}}, {"A", {length}}}).guid;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, true);
        EXPECT_NE(piece, nullptr);
        return piece;
    }
    static PolyShape Outline(const std::vector<Point2D>& points) { return MakePolygon(points); }
    static CWoxBottomLine3D Line(IWoxPlankHandler* piece)
    {
        CWoxBottomLine3D line;
        piece->GetBottomLine3D(line, 0);
        return line;
    }
    static std::vector<const CWoxMcBase*> Endings(IWoxPlankHandler* piece, int32_t code)
    {
        return woxtest::McsOfCode(piece, code);
    }
    // The plane through the top-face point whose normal is the in-face direction.
    static PlaneEq TopPlane(const CWoxPlankBody& body, Point2D p, double nx, double ny)
    {
        Vector3D w, n(nx, ny, 0);
        body.faces[0].ToWorld(p.x, p.y, w);
        body.faces[0].DirToWorld(n);
        n.Normalize();
        return MakePlane(w, n);
    }

    int32_t plankPart_ = 0;
    std::unique_ptr<CWoxOpEnv> env_;
};

// A rectangle wider than the plank over its middle third: its two edges across the plank are
// end cuts; its edges beside the plank are skipped.
TEST_F(PlankOutlineCut, RectangleCutsBothEndsSquare)
{
    for (double scale : {0.5, 1.0, 4.0}) {
        IWoxPlankHandler* piece = Plank(3.0 * scale);
        CWoxPlankBody body(piece);
        CutPlankToOutline(body, Outline({{1.0 * scale, -0.1}, {2.0 * scale, -0.1}, {2.0 * scale, 0.2}, {1.0 * scale, 0.2}}), 0);
        const CWoxBottomLine3D line = Line(piece);
        EXPECT_NEAR(line.p0.x, 1.0 * scale, 1e-9);
        EXPECT_NEAR(line.p1.x, 2.0 * scale, 1e-9);
        EXPECT_NEAR(line.length, 1.0 * scale, 1e-9);
    }
}

// A V drawn at the begin gives a 114 ending whose par2 is the apex's x; at the end a 214
// with par2 = L - x. Either way the ending's planes are those the arms were drawn in.
TEST_F(PlankOutlineCut, VCutEndsFromOutlines)
{
    const double L = 3.0;
    struct Row {
        const char* name;
        bool atBegin;
        double apexX, apexY;
    } rows[] = {
        {"at the begin, centred", true, 0.1, 0.05},
        {"at the begin, off centre", true, 0.12, 0.06},
        {"at the end, centred", false, L - 0.1, 0.05},
        {"at the end, off centre", false, L - 0.08, 0.035},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* piece = Plank(L);
        CWoxPlankBody body(piece);
        const Point2D apex{r.apexX, r.apexY};
        // Anticlockwise outlines whose notch runs from the end's two corners to the apex,
        // its arms drawn on beyond the corners.
        const double x0 = r.atBegin ? 0.0 : L;
        const Point2D upper{apex.x + 1.5 * (x0 - apex.x), apex.y + 1.5 * (0.1 - apex.y)};
        const Point2D lower{apex.x + 1.5 * (x0 - apex.x), apex.y + 1.5 * (0.0 - apex.y)};
        const PolyShape outline = r.atBegin ? Outline({lower, {L + 1, lower.y}, {L + 1, upper.y}, upper, apex})
                                            : Outline({{-1, lower.y}, lower, apex, upper, {-1, upper.y}});
        // The planes of the two arms, facing out of the kept material.
        const double sx = r.atBegin ? -1 : 1;
        const PlaneEq upperPlane = TopPlane(body, apex, sx * (0.1 - apex.y), -std::fabs(x0 - apex.x));
        const PlaneEq lowerPlane = TopPlane(body, apex, sx * apex.y, std::fabs(x0 - apex.x));
        CutPlankToOutline(body, outline, 0);
        const auto endings = Endings(piece, r.atBegin ? 114 : 214);
        ASSERT_EQ(endings.size(), 1u);
        const CWoxMcBase& v = *endings[0];
        EXPECT_EQ(v.par[1], 1);
        EXPECT_NEAR(v.par[2], r.atBegin ? r.apexX : L - r.apexX, 1e-9);
        EXPECT_EQ(v.state, 1);
        VCutEndGeometry g;
        ASSERT_TRUE(CalcVCutEndGeometry(v, CWoxPlankBody(piece), g));
        const bool direct = CompareTo(g.first, upperPlane, 1e-7) == 1;
        EXPECT_EQ(CompareTo(g.first, direct ? upperPlane : lowerPlane, 1e-7), 1);
        EXPECT_EQ(CompareTo(g.second, direct ? lowerPlane : upperPlane, 1e-7), 1);
        EXPECT_NEAR(Line(piece).length, L, 1e-9) << "the V reaches the end's corners: the end stays";
    }
}

// On every long face and at both ends, the ending made from two arms gives back the planes
// the arms were drawn in.
TEST_F(PlankOutlineCut, VCutEndOnEveryFace)
{
    const double L = 2.0;
    for (int32_t face = 0; face < 4; ++face) {
        for (bool atBegin : {true, false}) {
            SCOPED_TRACE(testing::Message() << "face " << face << (atBegin ? " begin" : " end"));
            IWoxPlankHandler* piece = Plank(L);
            CWoxPlankBody body(piece);
            const double h = face == 1 || face == 3 ? 0.2 : 0.1;
            const double x0 = atBegin ? 0.0 : L;
            const Point2D apex{atBegin ? 0.07 : L - 0.07, 0.4 * h};
            Point2D upper{x0, h}, lower{x0, 0.0}, v = apex;
            auto plane = [&](const Point2D& p) {
                Vector3D a, b, n;
                body.faces[face].ToWorld(apex.x, apex.y, a);
                body.faces[face].ToWorld(p.x, p.y, b);
                // The plane holds the arm and the face normal; it faces away from the middle.
                (b - a).Cross(PlaneNormal(body.faces[face].plane), n, true);
                Vector3D middle;
                body.faces[face].ToWorld(L / 2, h / 2, middle);
                if (n.Dot(middle - a) > 0)
                    n = -n;
                return MakePlane(a, n);
            };
            const PlaneEq up = plane(upper), low = plane(lower);
            ASSERT_TRUE(atBegin ? AddVCutEnd(body, true, face, upper, v, lower)
                                : AddVCutEnd(body, false, face, lower, v, upper));
            const CWoxMcBase& m = *Endings(piece, atBegin ? 114 : 214).at(0);
            EXPECT_EQ(m.par[1], face + 1);
            VCutEndGeometry g;
            ASSERT_TRUE(CalcVCutEndGeometry(m, CWoxPlankBody(piece), g));
            const bool direct = CompareTo(g.first, up, 1e-7) == 1;
            EXPECT_EQ(CompareTo(g.first, direct ? up : low, 1e-7), 1);
            EXPECT_EQ(CompareTo(g.second, direct ? low : up, 1e-7), 1);
        }
    }
}

// The same V at the begin and at the end: the end's planes are the begin's mirrored, so its
// first and second plane angles are exchanged.
TEST_F(PlankOutlineCut, VAtTheEndExchangesItsPlanes)
{
    const double L = 2.0;
    IWoxPlankHandler* a = Plank(L);
    IWoxPlankHandler* b = Plank(L);
    CWoxPlankBody bodyA(a), bodyB(b);
    Point2D p1{0, 0.15}, v1{0.1, 0.05}, q1{0, -0.05};
    ASSERT_TRUE(AddVCutEnd(bodyA, true, 0, p1, v1, q1));
    Point2D p2{L, -0.05}, v2{L - 0.1, 0.05}, q2{L, 0.15};
    ASSERT_TRUE(AddVCutEnd(bodyB, false, 0, p2, v2, q2));
    const CWoxMcBase& begin = *Endings(a, 114).at(0);
    const CWoxMcBase& end = *Endings(b, 214).at(0);
    EXPECT_NEAR(end.par[2], begin.par[2], 1e-9);
    EXPECT_NEAR(end.par[4], begin.par[6], 1e-9);
    EXPECT_NEAR(end.par[5], begin.par[7], 1e-9);
    EXPECT_NEAR(end.par[6], begin.par[4], 1e-9);
    EXPECT_NEAR(end.par[7], begin.par[5], 1e-9);
}

// Arms opening the wrong way add nothing; a V lying inside the end cuts the end back to it
// first and moves the points with it.
TEST_F(PlankOutlineCut, WrongWayAndInsideTheEnd)
{
    IWoxPlankHandler* piece = Plank(2.0);
    CWoxPlankBody body(piece);
    Point2D a{0, -0.05}, v{0.1, 0.05}, b{0, 0.15};
    EXPECT_FALSE(AddVCutEnd(body, true, 0, a, v, b));
    EXPECT_TRUE(Endings(piece, 114).empty());

    // Planes at 45 degrees through (0.3, 0.05): the side edges meet them 0.25 in.
    Point2D a2{0.2, 0.15}, v2{0.3, 0.05}, b2{0.2, -0.05};
    ASSERT_TRUE(AddVCutEnd(body, true, 0, a2, v2, b2));
    EXPECT_NEAR(Line(piece).p0.x, 0.25, 1e-9);
    EXPECT_NEAR(v2.x, 0.05, 1e-9);
    EXPECT_NEAR(a2.x, -0.05, 1e-9);
    ASSERT_EQ(Endings(piece, 114).size(), 1u);
    EXPECT_NEAR(Endings(piece, 114)[0]->par[2], 0.05, 1e-9);
    PlaneEq plane{};
    EXPECT_EQ(Endings(piece, 114)[0]->GetEndPlane(CWoxPlankBody(piece), plane, false), -2);
    EXPECT_NEAR(-plane.d / plane.a, 0.25, 1e-9) << "the V first reaches the edges at the new end";
}

// A lengthwise outline edge on the face's boundary saws the plank along it, one saw at the
// edge's depth; with outline on both sides of its line it cuts nothing.
TEST_F(PlankOutlineCut, LengthwiseEdges)
{
    const struct {
        const char* name;
        Point2D s, e;
        std::vector<Point2D> outline;
        bool cut;
    } rows[] = {
        {"outline on one side", {-1, 0.02}, {3, 0.02}, {{-1, 0.02}, {3, 0.02}, {3, 0.5}, {-1, 0.5}}, true},
        {"outline on both sides", {0.5, 0.05}, {1.5, 0.05}, {{0, 0}, {2, 0}, {2, 0.1}, {0, 0.1}}, false},
    };
    for (const auto& r : rows) {
        IWoxPlankHandler* piece = Plank(2.0);
        CWoxPlankBody body(piece);
        EXPECT_EQ(CutPlankByOutlineEdge(body, 0, r.s, r.e, Outline(r.outline)), r.cut) << r.name;
        std::vector<const CWoxMcBase*> saws;
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            if (list.At(i).par[0] == 305)
                saws.push_back(&list.At(i));
        ASSERT_EQ(saws.size(), r.cut ? 1u : 0u) << r.name;
        if (!r.cut)
            continue;
        // The plane stands square on the bottom face, 0.02 in from its -width edge: on the
        // side face towards -width (face 2) a line 0.02 deep over the whole length and height.
        const CWoxMcBase& saw = *saws[0];
        EXPECT_EQ(saw.par[1], 2);
        EXPECT_EQ(saw.par[2], 0.0);
        EXPECT_EQ(saw.par[3], 0.0);
        EXPECT_NEAR(saw.par[4], 0.02, 1e-9);
        EXPECT_NEAR(saw.par[5], Line(piece).height / 2.0, 1e-9);
        EXPECT_NEAR(saw.par[6], 0.0, 1e-9);
        EXPECT_NEAR(saw.par[7], 0.0, 1e-9);
    }
    IWoxPlankHandler* piece = Plank(2.0);
    CWoxPlankBody body(piece);
    EXPECT_FALSE(CutPlankByOutlineEdge(body, 4, {0, 0}, {0, 0.1}, Outline({{0, 0}, {2, 0}, {2, 0.1}, {0, 0.1}})));
}

// Notches drawn on the top face (y from the right side, 0..0.1), as grooves in the left face
// (side 4) over the plank's whole height, the plank's length unchanged; x is scaled, y not.
// An edge with both ends inside the face removes y = 0.06..0.1 under it: 0.04 deep. Where
// the outline comes down to y = 0.095 at x = 1 and turns back, rising 0.01 over 0.8 (under
// a degree), the rising edge is carried on and the wedge above it goes: from x = 1, 0.005
// deep, to where it leaves the face at x = 0.6; its wall slopes by atan(0.0125), so its line
// ends lie 0.005 x 0.0125 off the face's corners.
TEST_F(PlankOutlineCut, NotchesBeyondEdges)
{
    const struct {
        const char* name;
        std::vector<Point2D> outline;
        std::vector<double> scales;
        double x0, x1, depth, tol;
    } rows[] = {
        {"an edge with both ends inside the face",
         {{-1, -1}, {3, -1}, {3, 2}, {1.2, 2}, {1.2, 0.06}, {0.8, 0.06}, {0.8, 2}, {-1, 2}},
         {1.0, 0.25, 10.0},
         0.8,
         1.2,
         0.04,
         1e-9},
        {"the outline turns back inside the face",
         {{1.0, 2}, {1.0, 0.095}, {0.2, 0.105}, {-1, 0.105}, {-1, -1}, {3, -1}, {3, 2}},
         {1.0, 10.0},
         0.6,
         1.0,
         0.005,
         1e-4},
    };
    for (const auto& r : rows) {
        for (double scale : r.scales) {
            SCOPED_TRACE(testing::Message() << r.name << ", scale " << scale);
            IWoxPlankHandler* piece = Plank(2.0 * scale);
            CWoxPlankBody body(piece);
            std::vector<Point2D> points = r.outline;
            for (Point2D& p : points)
                p.x *= scale;
            CutPlankToOutline(body, Outline(points), 0);
            EXPECT_NEAR(Line(piece).length, 2.0 * scale, 1e-9 * scale);
            const std::vector<const CWoxMcBase*> grooves = Endings(piece, 301);
            ASSERT_EQ(grooves.size(), 1u);
            ASSERT_EQ(piece->GetMcList().Size(), 1u);
            const CWoxMcBase& g = *grooves[0];
            EXPECT_EQ(g.par[8], 4.0);
            EXPECT_NEAR(g.par[5], r.depth, r.tol);
            // The mouth: the line and the line moved by the width to its left.
            const double len = std::hypot(g.par[3] - g.par[1], g.par[4] - g.par[2]);
            const double lx = -(g.par[4] - g.par[2]) / len * g.par[6], ly = (g.par[3] - g.par[1]) / len * g.par[6];
            EXPECT_NEAR(std::min({g.par[1], g.par[3], g.par[1] + lx, g.par[3] + lx}), r.x0 * scale, r.tol * scale);
            EXPECT_NEAR(std::max({g.par[1], g.par[3], g.par[1] + lx, g.par[3] + lx}), r.x1 * scale, r.tol * scale);
            EXPECT_NEAR(std::min({g.par[2], g.par[4], g.par[2] + ly, g.par[4] + ly}), 0.0, 1e-9);
            EXPECT_NEAR(std::max({g.par[2], g.par[4], g.par[2] + ly, g.par[4] + ly}), 0.2, 1e-9);
        }
    }
}

class FindTextPos : public PlankOutlineCut {
protected:
    // A marking on the top face along the plank, from x1 to x2, with its text.
    static void Marking(IWoxPlankHandler* piece, double x1, double x2, const char16_t* text, double fontSize = 10,
                        double align = 1, double flags = 0)
    {
        McOwned m(McCreate(303));
        m->par[1] = x1;
        m->par[2] = 0.05;
        m->par[3] = x2;
        m->par[4] = 0.05;
        m->par[5] = align;
        m->par[7] = fontSize;
        m->par[8] = 1;
        m->par[10] = flags;
        m->text = GS::UniString(text);
        piece->GetMcList().Add(std::move(m), 2);
    }
};

TEST_F(FindTextPos, FreeStretchesAndTexts)
{
    IWoxPlankHandler* piece = Plank(3.0);
    EXPECT_EQ(FindMcTextPos(piece, 1, 1.2, 0.3), 1.2) << "nothing on the face";
    // A text of 10 characters at size 10 is 0.7 long: [1.0, 1.7].
    Marking(piece, 1.0, 1.0, u"0123456789");
    EXPECT_EQ(FindMcTextPos(piece, 2, 1.2, 0.3), 1.2) << "another side";
    EXPECT_NEAR(FindMcTextPos(piece, 1, 1.1, 0.3), 0.7, 1e-12) << "the lower side is nearer";
    EXPECT_NEAR(FindMcTextPos(piece, 1, 1.5, 0.3), 1.7, 1e-12) << "the upper side is nearer";
    EXPECT_EQ(FindMcTextPos(piece, 1, 1.5, 1.4), 1.5) << "neither side has room: the position stays";

    IWoxPlankHandler* shortPiece = Plank(2.0);
    Marking(shortPiece, 1.0, 1.0, u"0123456789");
    EXPECT_NEAR(FindMcTextPos(shortPiece, 1, 1.5, 0.4), 0.6, 1e-12) << "upwards would pass the end";
    // Centred text: [0.65, 1.35].
    IWoxPlankHandler* centred = Plank(3.0);
    Marking(centred, 1.0, 1.0, u"0123456789", 10, 2);
    EXPECT_NEAR(FindMcTextPos(centred, 1, 1.2, 0.3), 1.35, 1e-12);
}

// Point marks: two far apart leave the stretch between them free; two close together
// (closer than 0.081) block the gap between their margins too. A mark whose line is not
// drawn takes no place.
TEST_F(FindTextPos, PointMarks)
{
    IWoxPlankHandler* far = Plank(3.0);
    Marking(far, 0.5, 0.5, u"");
    Marking(far, 2.5, 2.5, u"");
    EXPECT_EQ(FindMcTextPos(far, 1, 1.0, 1.0), 1.0);
    EXPECT_NEAR(FindMcTextPos(far, 1, 0.5, 0.1), 0.525, 1e-12) << "the mark's own margin";

    for (double apart : {0.05, 0.07}) {
        IWoxPlankHandler* close = Plank(3.0);
        Marking(close, 1.0, 1.0, u"");
        Marking(close, 1.0 + apart, 1.0 + apart, u"");
        const double pos = FindMcTextPos(close, 1, 1.03, 0.01);
        EXPECT_TRUE(pos < 0.975 - 0.01 + 1e-9 || pos > 1.0 + apart + 0.025 - 1e-9) << apart << " " << pos;
    }
    IWoxPlankHandler* hidden = Plank(3.0);
    Marking(hidden, 1.0, 1.0, u"", 10, 1, 4);
    EXPECT_EQ(FindMcTextPos(hidden, 1, 0.99, 0.02), 0.99);
}

}  // namespace
}  // namespace woxtest
