// What every piece handler shares: renumbering, the answers of a piece as a wrapped element,
// comparing pieces, and a piece's body.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "PieceTestSupport.h"
#include "pieces/body/PlankBody.h"
#include "shell/AcadException.h"

using woxtest::ExpectNear;
using woxtest::InUndoStep;
using woxtest::kPi;
using woxtest::OtherTestPiece;
using woxtest::TestElem;
using woxtest::TestPiece;

namespace {

class PlankHandlerTest : public woxtest::PieceFixture {};

// A 3 m plank, 0.1 wide and 0.2 high, from (1, 2, 0.5) along the plan angle.
API_Box3D BoxOf(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    API_Box3D b = EmptyBox3D();
    for (double along : {0.0, 3.0})
        for (double across : {-0.05, 0.05}) {
            const Vector3D p(1 + along * c - across * s, 2 + along * s + across * c, 0.5);
            ExtendBox3D(b, p);
            ExtendBox3D(b, p + Vector3D(0, 0, 0.2));
        }
    return b;
}

TEST_F(PlankHandlerTest, BoxReferencePointAndSides)
{
    for (double angle : {0.0, kPi / 2, 0.4}) {
        SCOPED_TRACE(angle);
        const API_Guid g = PlacePlank(1, 2, 0.5, 3);
        Model(g).rec.object.angle = angle;
        TestPiece piece(g);
        API_Box3D box;
        piece.GetBox(box, 0);
        woxtest::ExpectBoxNear(box, BoxOf(angle), 1e-12);
        Vector3D ref;
        ASSERT_TRUE(piece.GetRefPoint(ref));
        ExpectNear(ref, {1, 2, 0.5});

        // The plan, and the vertical plane through the origin along x.
        PlanePolygon plan, elevation;
        plan.InitRect(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, 1);
        elevation.InitRect(MakePlane({0, 0, 0}, {0, -1, 0}), {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 1, 1);
        API_Box a, b;
        piece.GetSides(plan, elevation, a, b);
        const API_Box3D e = BoxOf(angle);
        EXPECT_NEAR(a.xMin, e.xMin, 1e-12);
        EXPECT_NEAR(a.yMin, e.yMin, 1e-12);
        EXPECT_NEAR(a.xMax, e.xMax, 1e-12);
        EXPECT_NEAR(a.yMax, e.yMax, 1e-12);
        EXPECT_NEAR(b.xMin, e.xMin, 1e-12);
        EXPECT_NEAR(b.yMin, 0.5, 1e-12);
        EXPECT_NEAR(b.xMax, e.xMax, 1e-12);
        EXPECT_NEAR(b.yMax, 0.7, 1e-12);
    }
    TestElem plain;
    Vector3D ref;
    EXPECT_FALSE(plain.GetRefPoint(ref)) << "an element that is no piece has none";
}

TEST_F(PlankHandlerTest, RenumberingInfoAndComparisons)
{
    const API_Guid g = PlacePlank(1, 2, 0.5, 3);
    TestPiece piece(g);
    WoxRenumInfo info;
    piece.GetRenumInfo(info);
    EXPECT_TRUE(info.head.guid == g);
    EXPECT_EQ(info.head.typeID, API_ObjectID);
    woxtest::ExpectBoxNear(info.box, BoxOf(0), 1e-12);
    EXPECT_NEAR(info.length, 3, 1e-12);

    // Pieces of one class compare as pieces; of two classes, by class name first.
    TestPiece longer(PlacePlank(0, 0, 0, 4));
    OtherTestPiece other(PlacePlank(0, 0, 0, 2));
    EXPECT_EQ(piece.CompareForRenum(longer), -1);
    EXPECT_EQ(longer.CompareTyped(piece, false), 1);
    EXPECT_EQ(other.ComparePiece(piece, false), -1);
    EXPECT_LT(other.CompareTyped(longer, false), 0) << "OtherTestPiece before TestPiece";
    EXPECT_GT(piece.CompareTyped(other, false), 0);
    EXPECT_EQ(piece.CompareTyped(piece, false), 0);

    struct NotAPiece : IWoxRenumElem {
        int32_t CompareForRenum(IWoxRenumElem&) override { return 0; }
        void GetRenumInfo(WoxRenumInfo&) override {}
    } notAPiece;
    EXPECT_THROW(piece.CompareForRenum(notAPiece), std::bad_cast);
}

TEST_F(PlankHandlerTest, SizeComparison)
{
    struct Row {
        const char* name;
        double length, width, height;
        int expected;
    } rows[] = {
        {"the same size", 3, 0.1, 0.2, 0},
        {"differences below tol", 3.0004, 0.1004, 0.1996, 0},
        {"longer", 3.5, 0.05, 0.1, 1},
        {"length within tol, then wider", 3.0005, 0.2, 0.2, 1},
        {"length and width within tol, then lower", 3, 0.1, 0.15, -1},
        {"shorter, however wide", 2.99, 0.3, 0.3, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestPiece a(PlacePlank(0, 0, 0, r.length, r.width, r.height));
        TestPiece b(PlacePlank(5, 5, 1, 3, 0.1, 0.2));
        EXPECT_EQ(a.CompareSize(b, 0.001), r.expected);
        EXPECT_EQ(b.CompareSize(a, 0.001), -r.expected);
    }
}

TEST_F(PlankHandlerTest, IdTextsThroughRenumbering)
{
    const API_Guid g = PlacePlank(1, 2, 0.5, 3);
    TestPiece piece(g);
    CWoxRenumInfo rec{};
    rec.head.guid = g;
    EXPECT_TRUE(piece.SetElemId(rec, "P-1"));
    EXPECT_FALSE(piece.SetElemId(rec, "P-1"));
    EXPECT_EQ(piece.GetElemId(), "P-1");

    // A piece with copies passes the ID on through the root environment's cache.
    piece.GetElemRefs().Add(kRefCopy, PlacePlank(0, 0, 0, 1));
    woxtest::ExpectNoEnvironment([&] { piece.SetElemId(rec, "P-2"); });
    rec.noPropagate = 1;
    EXPECT_TRUE(piece.SetElemId(rec, "P-3"));

    // An element that is no library-part object takes the ID in the host directly.
    const API_Guid wall = PlaceElement(API_WallID);
    TestPiece onWall;
    const API_Element rec2 = Fetch(wall);
    onWall.Open(&rec2, nullptr);
    CWoxRenumInfo wallRec{};
    wallRec.head.guid = wall;
    InUndoStep([&] {
        EXPECT_TRUE(onWall.SetElemId(wallRec, "W-\xE4"));
        EXPECT_FALSE(onWall.SetElemId(wallRec, "W-\xE4"));
    });
    EXPECT_EQ(Model(wall).idText, "W-\xC3\xA4");
}

TEST_F(PlankHandlerTest, ReadOnlyAnswersOfTheInterface)
{
    const API_Guid g = PlacePlank(1, 2, 0.5, 3);
    TestPiece piece(g);
    CWoxPlankBody body(&piece);
    try {
        piece.MoveBegEnd(body, 0.1, 0.1);
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(uint32_t(e.ErrCode()), 0x8106038Au);
        EXPECT_EQ(std::string(e.what()).rfind("IWoxPlankHandler::MoveBegEnd - operation not supported for this "
                                              "elem type (is read-only). Limit operation elements.",
                                              0),
                  0u)
            << e.what();
    }
    double v = 1;
    EXPECT_FALSE(piece.SetNumProp(0, 1));
    EXPECT_FALSE(piece.Reverse());
    EXPECT_EQ(piece.GetExtraOffset(1, nullptr), 0.0);
    EXPECT_TRUE(piece.GetNumProp(0, v));
    EXPECT_EQ(v, 0.0);
}

// --- the body of a piece

TEST_F(PlankHandlerTest, BodyTakesThePiece)
{
    const API_Guid g = PlacePlank(1, 2, 0.5, 3, 0.1, 0.2, {{"iTiltAngle", 0.3}});
    TestPiece piece(g);
    CWoxBottomLine3D line;
    piece.GetBottomLine3D(line, 0);

    CWoxPlankBody body(&piece);
    EXPECT_EQ(body.handler, &piece);
    ExpectNear(body.bottomLine.p0, line.p0);
    ExpectNear(body.bottomLine.p1, line.p1);
    EXPECT_NEAR(body.faces[0].width, 3, 1e-12);
    EXPECT_NEAR(body.faces[0].height, 0.1, 1e-12);

    PlankBodyOffsets grow;
    grow.left = 0.02;
    ASSERT_TRUE(body.SetPlankOffset(&piece, grow));
    EXPECT_NEAR(body.bottomLine.width, 0.12, 1e-12);
    ExpectNear(body.bottomLine.p0, line.p0 + line.yDir * 0.01);

    PlankBodyOffsets tooThin;
    tooThin.widthOverride = 0.00005;
    EXPECT_FALSE(body.SetPlankOffset(&piece, tooThin));

    body.SetPlank(nullptr);
    EXPECT_EQ(body.handler, nullptr);
    EXPECT_EQ(body.bottomLine.length, 0.0);
    for (const PlanePolygon& f : body.faces)
        EXPECT_FALSE(f.HasSize());
    EXPECT_FALSE(body.SetPlankOffset(nullptr, grow));
}

TEST_F(PlankHandlerTest, FaceTransformOfAProjectionPiece)
{
    // A plank along x at (1, 2, 0.5); as a projection piece placed at (5, 6) in a view whose
    // x axis is world y, y axis world z and normal world x.
    TestPiece piece(PlacePlank(1, 2, 0.5, 3));
    CWoxPlankBody body(&piece);
    TranMat3D plain[2];
    body.Get2DTran(0, plain);
    // Face 0 (top): origin (1, 1.95, 0.7), axes x, y, z. Without a view it is drawn where it is.
    ExpectNear(plain[1].Apply({0, 0, 0}), {1, 1.95, 0.7}, 1e-12);
    ExpectNear(plain[1].Apply({2, 0.05, 0}), {3, 2, 0.7}, 1e-12);

    piece.hasView = true;
    piece.view.xAxis = {0, 1, 0};
    piece.view.yAxis = {0, 0, 1};
    piece.view.normal = {1, 0, 0};
    piece.view.pos = {5, 6};
    TranMat3D tran[2];
    body.Get2DTran(0, tran);
    const struct {
        Vector3D local, drawn;
    } points[] = {
        {{0, 0, 0}, {6, 0, 5}},         // (5, 6, 0) in the view's axes
        {{1, 0, 0}, {6, 0, 6}},         // one along the face's x, world x: the view's normal
        {{0, 0.5, 0}, {6.5, 0, 5}},     // along the face's y, world y: the view's x
        {{0, 0, 0.25}, {6, 0.25, 5}},   // along the face's normal, world z: the view's y
    };
    for (const auto& p : points) {
        ExpectNear(tran[1].Apply(p.local), p.drawn, 1e-12);
        ExpectNear(tran[0].Apply(p.drawn), p.local, 1e-12);
    }
    EXPECT_THROW(body.Get2DTran(6, tran), std::out_of_range);
}

}  // namespace
