// The board handler against boards placed in the simulated host from the board library part:
// the face lies where the host draws the board, the outline is kept normalised with the
// object moved so that the board stays in place, the ends move, identical boards compare
// equal, and saving writes the derived parameters only when they change.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "geometry/BottomLine3D.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::BoardFixture;
using woxtest::kPi;
using woxtest::Placement;

class BoardPanelTest : public BoardFixture {};

// The board's own box: the face's outline extruded by the thickness along the normal.
API_Box3D FaceBox(CWoxBoardPanel& board)
{
    API_Box3D box = EmptyBox3D();
    const double t = woxtest::BoardNum(board, "iThickness");
    const Vector3D n = PlaneNormal(board.Face().plane);
    for (const PolyVertex& v : board.Face().vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        Vector3D p;
        board.Face().ToWorld(v.x, v.y, p);
        ExtendBox3D(box, p);
        ExtendBox3D(box, p + n * t);
    }
    return box;
}

// Upright, flat, turned by 30 degrees and mirrored boards open where the host draws them;
// their bottom line's body and their face agree with the host's body.
TEST_F(BoardPanelTest, OpensWhereTheHostDrawsIt)
{
    struct Row {
        const char* name;
        Placement at;
        double tilt;
    } rows[] = {
        {"upright", {1, 2, 0.3, 0}, kPi / 2},
        {"flat", {1, 2, 0.3, 0}, 0},
        {"upright at 30 degrees", {1, 2, 0.3, kPi / 6}, kPi / 2},
        {"tilted by 60 degrees at 30 degrees", {1, 2, 0.3, kPi / 6}, kPi / 3},
        {"mirrored upright at 30 degrees", {1, 2, 0.3, kPi / 6, true}, kPi / 2},
        {"mirrored flat", {1, 2, 0.3, 0.4, true}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = PlaceBoard(r.at, woxtest::LShapeWithHole(), {{"iTiltAngle", {r.tilt}}}).guid;
        const std::vector<Vector3D> before = woxtest::HostVertices(Fetch(g).header);
        auto board = Open(g);
        EXPECT_FALSE(board->Elem().object.isMirrored);
        woxtest::ExpectBoxNear(FaceBox(*board), woxtest::BoxOf(before), 1e-9);
        // The bottom line runs along the face's x axis through the middle of the thickness,
        // its height up the face's y axis.
        CWoxBottomLine3D line;
        board->GetBottomLine3D(line, 0);
        const PlanePolygon& face = board->Face();
        const Vector3D n = PlaneNormal(face.plane);
        const double t = woxtest::BoardNum(*board, "iThickness");
        EXPECT_NEAR((line.p0 - (face.Origin() + n * (t / 2))).Length(), 0, 1e-12);
        EXPECT_NEAR((line.xDir - face.XDir()).Length(), 0, 1e-12);
        EXPECT_NEAR((line.yDir - n).Length(), 0, 1e-12);
        EXPECT_NEAR((line.zDir - face.YDir()).Length(), 0, 1e-12);
        EXPECT_NEAR(line.length, 2, 1e-12);
        EXPECT_NEAR(line.height, 1, 1e-12);
        EXPECT_NEAR(line.width, t, 1e-12);
        EXPECT_NEAR(board->Face().Box().xMin, 0, 1e-12);
        EXPECT_NEAR(board->Face().Box().yMin, 0, 1e-12);
        // Saved, the host draws the very same solid.
        woxtest::InUndoStep([&] { board->SaveElem(true, false); });
        woxtest::ExpectSameVertices(woxtest::HostVertices(Fetch(g).header), before, 1e-9);
    }
}

// A board as placed is saved once into its stored form; saving it again writes nothing.
TEST_F(BoardPanelTest, SavingAnUnchangedBoardWritesNothing)
{
    const API_Guid g = PlaceBoard({1, 2, 0, 0.5}, woxtest::LShapeWithHole(), {{"iSawLines", {1}}}).guid;
    {
        auto board = Open(g);
        woxtest::InUndoStep([&] { board->SaveElem(true, false); });
    }
    const uint64_t stamp = woxtest::ModStamp(g);
    auto again = Open(g);
    EXPECT_EQ(again->SaveElem(false, false), 0);
    woxtest::InUndoStep([&] { again->SaveElem(true, false); });
    EXPECT_EQ(woxtest::ModStamp(g), stamp);
}

// Normalize: an outline at (0, 0) stays; one at (0.3, 0.2) comes back to (0, 0), the object
// moves 0.3 along its x axis and 0.2 along its y axis (up for an upright board) and a
// machining at 1.0 ends at 0.7.
TEST_F(BoardPanelTest, NormalizeKeepsTheBoardInPlace)
{
    struct Row {
        const char* name;
        double dx, dy, tilt, angle;
        Vector3D move;  // of the object
    } rows[] = {
        {"already at the origin", 0, 0, kPi / 2, 0, {0, 0, 0}},
        {"upright, moved", 0.3, 0.2, kPi / 2, 0, {0.3, 0, 0.2}},
        {"flat, moved", 0.3, 0.2, 0, 0, {0.3, 0.2, 0}},
        {"upright at 30 degrees, moved", 0.3, 0.2, kPi / 2, kPi / 6,
         {0.3 * std::cos(kPi / 6), 0.3 * std::sin(kPi / 6), 0.2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g =
            PlaceBoard({1, 2, 0, r.angle}, woxtest::Rectangle(r.dx, r.dy, 2.0, 1.0),
                       {{"iTiltAngle", {r.tilt}}, {"iPanelX", {0.5}}, {"iPanelY", {0.25}},
                        {"iMc", {302, 1.0, 0.5, 0.01, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}})
                .guid;
        auto board = Open(g);
        EXPECT_NEAR(board->Face().Box().xMin, 0, 1e-12);
        EXPECT_NEAR(board->Face().Box().yMin, 0, 1e-12);
        const API_ObjectType& o = board->Elem().object;
        EXPECT_NEAR(o.pos.x, 1 + r.move.x, 1e-12);
        EXPECT_NEAR(o.pos.y, 2 + r.move.y, 1e-12);
        EXPECT_NEAR(o.level, r.move.z, 1e-12);
        EXPECT_NEAR(woxtest::BoardNum(*board, "iPanelX"), 0.5 - r.dx, 1e-12);
        EXPECT_NEAR(woxtest::BoardNum(*board, "iPanelY"), 0.25 - r.dy, 1e-12);
        ASSERT_EQ(board->GetMcList().Size(), 1u);
        EXPECT_NEAR(board->GetMcList().At(0).par[1], 1.0 - r.dx, 1e-12);
    }
}

// MoveBegEnd: positive amounts lengthen, negative shorten; a lengthened begin moves the
// object backwards along its x axis.
TEST_F(BoardPanelTest, MoveBegEndCutsOrExtendsTheEnds)
{
    struct Row {
        double beg, end;
        double length, posX;
    } rows[] = {
        {0.1, 0, 2.1, 0.9},
        {0, 0.1, 2.1, 1.0},
        {-0.2, 0, 1.8, 1.2},
        {0, -0.5, 1.5, 1.0},
        {0.1, -0.3, 1.8, 0.9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.beg) + " / " + std::to_string(r.end));
        auto board = Open(PlaceBoard({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2.0, 1.0), {}).guid);
        CWoxPlankBody body(board.get());
        board->MoveBegEnd(body, r.beg, r.end);
        EXPECT_NEAR(board->Face().Box().xMax - board->Face().Box().xMin, r.length, 1e-9);
        EXPECT_NEAR(board->Face().Box().xMin, 0, 1e-12);
        EXPECT_NEAR(board->Elem().object.pos.x, r.posX, 1e-9);
    }
}

// The comparison of identical boards: the same contour from another start vertex is the
// same board; thickness, width, material, vertex count and machinings each decide.
TEST_F(BoardPanelTest, IdenticalBoardsCompareEqual)
{
    const woxtest::BoardParams base = {{"iThickness", {0.02}}, {"iWidth", {1.2}}};
    auto a = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 2, 1), base).guid);
    struct Row {
        const char* name;
        std::vector<double> polygon;
        woxtest::BoardParams params;
        std::string material;
        int sign;
    } rows[] = {
        {"another start vertex", woxtest::RectangleFrom(2, 2, 1), base, "", 0},
        {"thicker", woxtest::Rectangle(0, 0, 2, 1), {{"iThickness", {0.03}}, {"iWidth", {1.2}}}, "", -1},
        {"wider", woxtest::Rectangle(0, 0, 2, 1), {{"iThickness", {0.02}}, {"iWidth", {1.3}}}, "", -1},
        {"another material", woxtest::Rectangle(0, 0, 2, 1), base, "OSB", -1},
        {"longer", woxtest::Rectangle(0, 0, 2.1, 1), base, "", -1},
        {"more vertices", woxtest::LShapeWithHole(), base, "", -1},
        {"with a machining", woxtest::Rectangle(0, 0, 2, 1),
         {{"iThickness", {0.02}}, {"iWidth", {1.2}}, {"iMc", {302, 1.0, 0.5, 0.01, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
         "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto b = Open(PlaceBoard({5, 5, 0, 0}, r.polygon, r.params, r.material).guid);
        const int32_t c = a->ComparePiece(*b, false);
        if (r.sign == 0 && std::string(r.name) != "with a machining")
            EXPECT_EQ(c, 0);
        else if (r.sign == 0)
            EXPECT_NE(c, 0) << "the machining tables differ";
        else
            EXPECT_EQ(c < 0 ? -1 : 1, r.sign);
        EXPECT_EQ(b->ComparePiece(*a, false) == 0, c == 0);
    }
}

// A table that gives no polygon and a plank opened as a board stop with their host errors.
TEST_F(BoardPanelTest, BadOutlineAndNotABoardAreRefused)
{
    const API_Guid bad = PlaceBoard({}, {0, 0, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0}, {}).guid;
    try {
        Open(bad);
        ADD_FAILURE() << "a two-point outline opened";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(uint32_t(e.ErrCode()), 0x81060001u);
        EXPECT_NE(std::string(e.what()).find("polygon err code="), std::string::npos) << e.what();
    }
    const API_Guid plank = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    try {
        CWoxBoardPanel board(Fetch(plank), nullptr, false);
        ADD_FAILURE() << "a plank opened as a board";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(uint32_t(e.ErrCode()), 0x81060065u);
        EXPECT_NE(std::string(e.what()).find("CWoxBoardPanel::PostOpen, not a board"), std::string::npos) << e.what();
    }
    // The board kind makes the handler of a board object.
    std::unique_ptr<CWoxElemBase> made(
        CreateHandlerForElem(Fetch(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid), kPieceMaskEditable));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CWoxBoardPanel*>(made.get()), nullptr);
    EXPECT_EQ(made->KindFlags(), uint32_t(kElemKindBoard));
}

// Copies across parts whose parameters do not match fail with the parameter handler's
// error; between boards they carry the outline and the parameters.
TEST_F(BoardPanelTest, CopiesBetweenBoardsAndAcrossParts)
{
    auto a = Open(PlaceBoard({}, woxtest::LShapeWithHole(), {{"iThickness", {0.022}}}, "OSB").guid);
    auto b = Open(PlaceBoard({4, 0, 0, 0}, woxtest::Rectangle(0, 0, 1, 1), {}).guid);
    b->CopyFromBoard(*a);
    EXPECT_TRUE(b->Face().IsSameArea(a->Face()));
    EXPECT_DOUBLE_EQ(woxtest::BoardNum(*b, "iThickness"), 0.022);
    std::unique_ptr<CWoxElemBase> copy(a->Duplicate(nullptr, 0));
    auto* dup = dynamic_cast<CWoxBoardPanel*>(copy.get());
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->Guid(), APINULLGuid);
    EXPECT_EQ(dup->SourceGuid(), a->Guid());
    EXPECT_TRUE(dup->Face().IsSameArea(a->Face()));

    // A board part whose table has other columns: the copy of "iPolygon" is refused.
    auto odd = Open(PlaceOddBoard().guid);
    try {
        odd->CopyFromBoard(*a);
        ADD_FAILURE() << "copied across mismatched parts";
    } catch (const vx::CAcadException& e) {
        EXPECT_NE(std::string(e.what()).find("CopyFromBoard"), std::string::npos) << e.what();
    }
}

// A board's two large sides are its outline, holes included; the narrow sides stay whole.
TEST_F(BoardPanelTest, TheLargeSidesAreTheOutline)
{
    for (const double angle : {0.0, kPi / 6}) {
        SCOPED_TRACE(angle);
        auto board = Open(PlaceBoard({1, 2, 0.3, angle}, woxtest::LShapeWithHole(), {}).guid);
        const CWoxPlankBody body(board.get());
        std::vector<PlankSidePolygons> sides;
        body.GetSidePolygons(sides, true);
        ASSERT_EQ(sides.size(), 4u);
        for (int i : {1, 3}) {
            double area = 0, second = 0;
            ASSERT_TRUE(sides[size_t(i)].polygons.GetAreas(area, second));
            EXPECT_NEAR(std::fabs(area), 1.46, 1e-9) << i;
            EXPECT_EQ(sides[size_t(i)].polygons.items.front().GetHoleCount(), 1) << i;
        }
        double top = 0, second = 0;
        ASSERT_TRUE(sides[0].polygons.GetAreas(top, second));
        EXPECT_NEAR(std::fabs(top), 2 * woxtest::BoardNum(*board, "iThickness"), 1e-9);
    }
}

}  // namespace

namespace {

// The board's outline carried into another plane and cut to that plane's outline, and an
// outline of another plane carried into the board's coordinates: an upright board along x
// from (1, 2) covers x 1 .. 3 and z 0 .. 1 in the plane y = 2.
TEST_F(BoardPanelTest, OutlinesCarriedBetweenTheBoardAndOtherPlanes)
{
    auto board = Open(PlaceBoard({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2, 1), {{"iTiltAngle", {kPi / 2}}}).guid);
    struct Row {
        const char* name;
        double y;  // of the other plane, parallel to the board's
    } rows[] = {{"in the board's plane", 2}, {"in a parallel plane", 2.5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A 3 x 3 square from (2, y, 0.5) along x and up.
        const Vector3D origin(2, r.y, 0.5), x(1, 0, 0), up(0, 0, 1);
        PlanePolygon other;
        other.InitRect(MakePlane(origin, x.Cross(up)), x, up, origin, 3, 3);
        PolyShape onOther;
        ASSERT_TRUE(board->TransformPolygon(other, onOther));
        double area = 0, second = 0;
        onOther.GetArea(area, second);
        EXPECT_NEAR(std::fabs(area), 0.5, 1e-9);
        EXPECT_NEAR(onOther.Box().xMin, 0, 1e-9);
        EXPECT_NEAR(onOther.Box().xMax, 1, 1e-9);
        EXPECT_NEAR(onOther.Box().yMin, 0, 1e-9);
        EXPECT_NEAR(onOther.Box().yMax, 0.5, 1e-9);
        PolyShape onBoard;
        ASSERT_TRUE(MapPolygonToBoard(*board, other, onBoard));
        EXPECT_NEAR(onBoard.Box().xMin, 1, 1e-9);
        EXPECT_NEAR(onBoard.Box().xMax, 4, 1e-9);
        EXPECT_NEAR(onBoard.Box().yMin, 0.5, 1e-9);
        EXPECT_NEAR(onBoard.Box().yMax, 3.5, 1e-9);
    }
}

}  // namespace

namespace {

// A projection board the host holds mirrored is not turned over when it is opened, inside a
// command or outside one: only its model board follows a mirror.
TEST_F(BoardPanelTest, AMirroredProjectionBoardOpensAsTheHostHoldsIt)
{
    const API_Guid g = PlaceBoard({1, 2, 0.3, 0.4, true}, woxtest::LShapeWithHole(),
                                  {{"iTiltAngle", {0}}, {"iProjCode", {10}}})
                           .guid;
    auto outside = Open(g);
    EXPECT_TRUE(outside->Elem().object.isMirrored);
    EXPECT_DOUBLE_EQ(outside->Elem().object.angle, 0.4);
    EXPECT_DOUBLE_EQ(woxtest::BoardNum(*outside, "iTiltAngle"), 0);
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* inside = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(g, kElemKindBoard));
        ASSERT_NE(inside, nullptr);
        EXPECT_TRUE(inside->Elem().object.isMirrored);
        EXPECT_DOUBLE_EQ(inside->Elem().object.angle, 0.4);
        EXPECT_EQ(inside->Flags() & kBoardFlagHostMirrored, 0u) << "no mirror edit runs";
        env.Close();
    });
}

}  // namespace
