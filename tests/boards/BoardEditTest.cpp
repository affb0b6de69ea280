// Boards edited: mirrored by the host and by a plane, cut by planes, polygons and operators,
// joined with their machinings, and projection boards and their model boards following
// each other.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "DG.h"
#include "DGHost.h"
#include "ElemRecords.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "boards/UpdateBoard.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "shell/AcadLogWnd.h"
#include "shell/ApiForward.h"
#include "shell/host/ParamHandler.h"

namespace {

using woxtest::BoardFixture;
using woxtest::BoardNum;
using woxtest::kPi;

std::string BoardEditLog()
{
    const DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    hostdg::ItemInfo info;
    if (p == nullptr || !hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info))
        return "";
    return info.text;
}

const std::vector<double> kTwoDrills = {302, 0.5, 0.3, 0.01, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        302, 1.5, 0.2, 0.01, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class BoardEditTest : public BoardFixture {
protected:
    // Runs the body in one undo step with an operation environment, which commits at its end.
    template <typename F>
    void InEnv(F body)
    {
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            body(env);
            env.Close();
        });
    }

    static CWoxBoardPanel& Board(CWoxOpEnv& env, const API_Guid& guid)
    {
        CWoxElemBase* found = env.Container().FindOrCreate(guid, kElemKindBoard);
        EXPECT_NE(found, nullptr);
        return *dynamic_cast<CWoxBoardPanel*>(found);
    }
};

// The host mirrors a board across x = 5; opened, it is the unmirrored board with the
// opposite x axis and the other tilt, and the host draws the mirror image of the board as
// it was: every vertex at x -> 10 - x.
TEST_F(BoardEditTest, AHostMirrorIsFoldedIntoTheBoard)
{
    struct Row {
        const char* name;
        double angle, tilt;
        double projCode = 0;  // only 10 marks a projection board
    } rows[] = {
        {"flat", 0, 0},
        {"upright at 30 degrees", kPi / 6, kPi / 2},
        {"tilted by 60 degrees at 30 degrees", kPi / 6, kPi / 3},
        {"flat, with a projection code other than 10", 0, 0, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = PlaceBoard({1, 2, 0.3, r.angle}, woxtest::LShapeWithHole(),
                                      {{"iTiltAngle", {r.tilt}}, {"iMc", kTwoDrills}, {"iProjCode", {r.projCode}}})
                               .guid;
        std::vector<Vector3D> mirrored = woxtest::HostVertices(Fetch(g).header);
        for (Vector3D& p : mirrored)
            p.x = 10 - p.x;
        std::vector<double> tableBefore;
        {
            auto before = Open(g);
            for (const PolyVertex& v : before->Face().vertices)
                tableBefore.push_back(v.x);
        }
        API_ActTranPars mirror{};
        mirror.typeID = APIEdit_Mirror;
        mirror.theMirrorBeg = {5, 0};
        mirror.theMirrorEnd = {5, 1};
        hostapp::TransformElement(*hostapp::Application::Get().FindElement(g), mirror);
        const double hostAngle = Fetch(g).object.angle;
        InEnv([&](CWoxOpEnv& env) {
            CWoxBoardPanel& board = Board(env, g);
            EXPECT_FALSE(board.Elem().object.isMirrored);
            board.SaveElem(true, false);
        });
        const API_Element after = Fetch(g);
        EXPECT_FALSE(after.object.isMirrored);
        EXPECT_NEAR(after.object.angle, std::fmod(hostAngle + kPi, 2 * kPi), 1e-12);
        auto board = Open(g);
        EXPECT_NEAR(BoardNum(*board, "iTiltAngle"), kPi - r.tilt, 1e-12);
        woxtest::ExpectSameVertices(woxtest::HostVertices(after.header), mirrored, 1e-6);
        woxtest::ExpectBoxNear(woxtest::BoxOf(woxtest::HostVertices(after.header)), woxtest::BoxOf(mirrored), 1e-6);
        // The outline table keeps its points; the machinings change sides.
        std::vector<double> tableAfter;
        for (const PolyVertex& v : board->Face().vertices)
            tableAfter.push_back(v.x);
        EXPECT_EQ(tableAfter, tableBefore);
        ASSERT_EQ(board->GetMcList().Size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(board->GetMcList().At(i).GetSide(), 4);
            EXPECT_NEAR(board->GetMcList().At(i).par[1], i == 0 ? 0.5 : 1.5, 1e-9);
        }
    }
}

// Mirroring by a plane: a vertical plane mirrors the board (its solid the mirror image), a
// plane 0.1 degree off vertical is refused with the log line.
TEST_F(BoardEditTest, MirrorByPlane)
{
    const API_Guid g = PlaceBoard({1, 2, 0.3, kPi / 6}, woxtest::LShapeWithHole(), {{"iTiltAngle", {kPi / 3}}}).guid;
    std::vector<Vector3D> mirrored = woxtest::HostVertices(Fetch(g).header);
    for (Vector3D& p : mirrored)
        p.y = 6 - p.y;
    const double off = 0.1 * kPi / 180;
    InEnv([&](CWoxOpEnv& env) {
        CWoxBoardPanel& board = Board(env, g);
        EXPECT_FALSE(board.MirrorByPlane(MakePlane({0, 3, 0}, {0, std::cos(off), std::sin(off)})));
        EXPECT_NE(BoardEditLog().find("CWoxBoardPanel: Can mirror only on vertical plane\n"), std::string::npos);
        EXPECT_TRUE(board.MirrorByPlane(MakePlane({0, 3, 0}, {0, 1, 0})));
    });
    woxtest::ExpectSameVertices(woxtest::HostVertices(Fetch(g).header), mirrored, 1e-6);
}

// Cuts by a plane: a plane that misses the board changes nothing; one that cuts an L's
// corner away leaves its two arms, the second a new board; the board keeps what lies
// behind the plane.
TEST_F(BoardEditTest, CutByPlane)
{
    const std::vector<double> ell =
        woxtest::OutlineRows({{{0, 0}, {2, 0}, {2, 0.5}, {0.5, 0.5}, {0.5, 2}, {0, 2}}});
    const API_Guid g = PlaceBoard({0, 0, 0, 0}, ell, {{"iTiltAngle", {0}}}).guid;
    const double s = std::sqrt(0.5);
    InEnv([&](CWoxOpEnv& env) {
        CWoxBoardPanel& board = Board(env, g);
        std::vector<IWoxPlankHandler*> made;
        EXPECT_FALSE(board.CutByPlane(MakePlane({5, 0, 0}, {1, 0, 0}), made));
        EXPECT_TRUE(made.empty());
        double area = 0, second = 0;
        board.Face().GetArea(area, second);
        EXPECT_NEAR(std::fabs(area), 1.75, 1e-9);
        // The corner x + y < 1.2 goes (the normal points to it).
        EXPECT_TRUE(board.CutByPlane(MakePlane({0.6, 0.6, 0}, {-s, -s, 0}), made));
        ASSERT_EQ(made.size(), 1u);
        auto* other = dynamic_cast<CWoxBoardPanel*>(made[0]);
        ASSERT_NE(other, nullptr);
        double a1 = 0, a2 = 0;
        board.Face().GetArea(a1, second);
        other->Face().GetArea(a2, second);
        // The L's corner with x + y < 1.2 (0.475 of the lower arm, 0.225 of the upper one)
        // goes; each arm keeps 0.525.
        EXPECT_NEAR(std::fabs(a1), 0.525, 1e-9);
        EXPECT_NEAR(std::fabs(a2), 0.525, 1e-9);
        // A straight cut of a rectangle: one piece, the board shortened.
        std::vector<IWoxPlankHandler*> none;
        EXPECT_TRUE(other->CutByPlane(MakePlane({other->Face().Origin().x + 0.1, 0, 0}, {-1, 0, 0}), none));
    });
}

// Cuts by a polygon in the board's plane: -1 keeps the inside, 1 the outside, 0 both.
TEST_F(BoardEditTest, CutByPolygonModes)
{
    PolyShape square;
    square.SetRect(0.5, 0.3, 0.9, 0.7);
    struct Row {
        int32_t mode;
        double area;  // left in the board
        size_t made;
        int holes;
    } rows[] = {{-1, 0.16, 0, 0}, {1, 2 - 0.16, 0, 1}, {0, 2 - 0.16, 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        const API_Guid g = PlaceBoard({}, woxtest::Rectangle(0, 0, 2, 1), {}).guid;
        InEnv([&](CWoxOpEnv& env) {
            CWoxBoardPanel& board = Board(env, g);
            std::vector<IWoxPlankHandler*> made;
            EXPECT_TRUE(board.CutByPolygon(r.mode, square, made));
            double area = 0, second = 0;
            board.Face().GetArea(area, second);
            EXPECT_NEAR(std::fabs(area), r.area, 1e-9);
            EXPECT_EQ(board.Face().GetHoleCount(), r.holes);
            ASSERT_EQ(made.size(), r.made);
            if (r.made == 1) {
                static_cast<CWoxBoardPanel*>(made[0])->Face().GetArea(area, second);
                EXPECT_NEAR(std::fabs(area), 0.16, 1e-9);
            }
        });
    }
}

// An operator lying in a tilted plane above the board cuts along its normal: its outline
// projected onto the board.
TEST_F(BoardEditTest, CutByOperatorProjectsAlongTheOperatorsNormal)
{
    const API_Guid g = PlaceBoard({}, woxtest::Rectangle(0, 0, 2, 1), {{"iTiltAngle", {0}}}).guid;
    InEnv([&](CWoxOpEnv& env) {
        CWoxBoardPanel& board = Board(env, g);
        // A plane tilted by 45 degrees about the y axis, 1 above the board; a 0.4 x 0.4
        // square in it whose projection along its normal lands inside the board.
        const double c = std::sqrt(0.5);
        const Vector3D origin(1.5, 0.3, 1.0), x(c, 0, -c), y(0, 1, 0);
        const Vector3D n = x.Cross(y);
        PlanePolygon op;
        op.InitRect(MakePlane(origin, n), x, y, origin, 0.4, 0.4);
        std::vector<IWoxPlankHandler*> made;
        EXPECT_TRUE(board.CutByOperator(-1, op, made));
        // Along the normal (c, 0, c) a point u along the square's x lands at 0.5 + 2 u c.
        EXPECT_NEAR(board.Face().Box().xMax - board.Face().Box().xMin, 0.8 * c, 1e-9);
        EXPECT_NEAR(board.Elem().object.pos.x, 0.5, 1e-9);
        EXPECT_NEAR(board.Face().Box().yMax - board.Face().Box().yMin, 0.4, 1e-9);
    });
}

// Joining: an aligned board's outline and machinings move over, shifted by its offset; one
// turned by 2 degrees gives its outline but keeps its machinings, with the log line.
TEST_F(BoardEditTest, JoinMachinings)
{
    const API_Guid a = PlaceBoard({0, 0, 0, 0}, woxtest::Rectangle(0, 0, 2, 1), {}).guid;
    const API_Guid b = PlaceBoard({2, 0, 0, 0}, woxtest::Rectangle(0, 0, 1, 1), {{"iMc", kTwoDrills}}).guid;
    const API_Guid c = PlaceBoard({0, 0, 0, 2 * kPi / 180}, woxtest::Rectangle(0, 0, 1, 1), {{"iMc", kTwoDrills}}).guid;
    const API_Guid d = PlaceBoard({3, 0, 0, 0}, woxtest::Rectangle(0, 0, 1, 1), {{"iMc", kTwoDrills}}).guid;
    InEnv([&](CWoxOpEnv& env) {
        CWoxBoardPanel& target = Board(env, a);
        CWoxBoardPanel& aligned = Board(env, b);
        EXPECT_TRUE(target.JoinMachinings(aligned));
        EXPECT_NEAR(target.Face().Box().xMax, 3, 1e-9);
        ASSERT_EQ(target.GetMcList().Size(), 2u);
        EXPECT_NEAR(target.GetMcList().At(0).par[1], 2.5, 1e-9);
        EXPECT_NEAR(target.GetMcList().At(1).par[1], 3.5, 1e-9);
        EXPECT_EQ(aligned.GetMcList().Size(), 0u);

        // The stored operation behind a machining comes along under a new id.
        CWoxBoardPanel& withOp = Board(env, d);
        auto* cut = new CWoxOpCut;
        cut->id = withOp.GetOpContainer().NewId();
        cut->data = new WoxOpCutRecord{};
        withOp.GetOpContainer().Append(cut);
        withOp.GetMcList().At(0).par[15] = cut->id;
        const size_t opsBefore = target.GetOpContainer().Count();
        EXPECT_TRUE(target.JoinMachinings(withOp));
        ASSERT_EQ(target.GetOpContainer().Count(), opsBefore + 1);
        const int32_t newId = target.GetOpContainer().At(opsBefore)->id;
        bool found = false;
        for (size_t i = 0; i < target.GetMcList().Size(); ++i)
            found |= int32_t(target.GetMcList().At(i).par[15]) == newId;
        EXPECT_TRUE(found) << "the machining names the operation's new id";

        CWoxBoardPanel& turned = Board(env, c);
        EXPECT_TRUE(target.JoinMachinings(turned));
        EXPECT_NE(BoardEditLog().find("Boards have different orientation - cannot join machinings\n"),
                  std::string::npos);
        EXPECT_EQ(turned.GetMcList().Size(), 2u);
        EXPECT_EQ(target.GetMcList().Size(), 4u);
    });
}

// Projections: the camera of A = pi/2; a model board moved 1 m along x moves its projection
// board by -1 in the drawing; a projection board moved in the drawing moves its model board
// by u dx + v dy; a host-mirrored projection goes back where it was; a projection whose
// model board is gone has no master.
TEST_F(BoardEditTest, ProjectionsAndModelBoardsFollowEachOther)
{
    const woxtest::BoardParams proj = {{"iProjCode", {10}}, {"iProjCamAngle", {kPi / 2}}};
    const API_Guid m = PlaceBoard({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2, 1), {}).guid;
    const API_Guid p = PlaceBoard({3, 4, 0, 0}, woxtest::Rectangle(0, 0, 2, 1), proj).guid;
    InEnv([&](CWoxOpEnv& env) {
        CWoxBoardPanel& model = Board(env, m);
        CWoxBoardPanel& projection = Board(env, p);
        const WoxBoardCamera camera = projection.GetProjCamera();
        EXPECT_NEAR((camera.u - Vector3D(-1, 0, 0)).Length(), 0, 1e-12);
        EXPECT_NEAR((camera.v - Vector3D(0, 0, 1)).Length(), 0, 1e-12);
        EXPECT_EQ(projection.ProjUpdate(nullptr), 10);
        EXPECT_EQ(model.ProjUpdate(nullptr), 0);
        EXPECT_EQ(model.GetMasterBoard(), &model);
        // No reference: no master.
        EXPECT_EQ(projection.GetMasterBoard(), nullptr);
        projection.GetElemRefs().Add(2000, m);
        EXPECT_EQ(projection.GetMasterBoard(), &model);

        // The model board moved.
        auto before = Open(m);
        model.MoveBy(1, 0, 0);
        model.BuildFace(false);
        CWoxBoardPanel::MasterToProj(10, projection, model, before.get(), nullptr);
        EXPECT_NEAR(projection.Elem().object.pos.x, 2, 1e-12);
        EXPECT_NEAR(projection.Elem().object.pos.y, 4, 1e-12);

        // The projection moved by (0.5, 0.3) in the drawing.
        auto projBefore = Open(p);
        projBefore->GetParams().SetNum("iProjCamAngle", kPi / 2);
        projBefore->Elem().object.pos = projection.Elem().object.pos;
        const API_Coord modelAt = model.Elem().object.pos;
        const double modelLevel = model.Elem().object.level;
        projection.Elem().object.pos.x += 0.5;
        projection.Elem().object.pos.y += 0.3;
        EXPECT_TRUE(CWoxBoardPanel::FollowCopiedProjection(model, projection, projBefore.get(), nullptr));
        EXPECT_NEAR(model.Elem().object.pos.x, modelAt.x - 0.5, 1e-12);
        EXPECT_NEAR(model.Elem().object.pos.y, modelAt.y, 1e-12);
        EXPECT_NEAR(model.Elem().object.level, modelLevel + 0.3, 1e-12);

        // A host-mirrored projection: without earlier states it stays with the log line; with
        // them it goes back.
        projection.Flags() |= kBoardFlagHostMirrored;
        const API_Coord at = projection.Elem().object.pos;
        CWoxBoardPanel::MasterToProj(10, projection, model, nullptr, nullptr);
        EXPECT_NE(BoardEditLog().find("MasterToProj: no previous projection - please update element manually\n"),
                  std::string::npos);
        EXPECT_NE(projection.Flags() & kBoardFlagHostMirrored, 0u);
        projBefore->Elem().object.pos = {7, 8};
        auto modelBefore = Open(m);
        CWoxBoardPanel::MasterToProj(10, projection, model, modelBefore.get(), projBefore.get());
        EXPECT_EQ(projection.Flags() & kBoardFlagHostMirrored, 0u);
        EXPECT_NE(projection.Elem().object.pos.x, at.x);

        // Only code 10 is a projection.
        projection.GetParams().SetNum("iProjCode", 1);
        EXPECT_EQ(projection.ProjUpdate(nullptr), 0);
        EXPECT_EQ(projection.GetMasterBoard(), &projection);
        projection.GetParams().SetNum("iProjCode", 10);

        // The master deleted.
        projection.GetElemRefs().RemoveByKind(2000);
        API_Guid gone = m;
        gone.time_low ^= 0x5a5a5a5a;
        projection.GetElemRefs().Add(2000, gone);
        EXPECT_EQ(projection.GetMasterBoard(), nullptr);
        CWoxBottomLine3D line;
        projection.GetBottomLine3D(line, 0);
        EXPECT_NEAR(line.p0.x, projection.Elem().object.pos.x, 0.1);
    });
}

// The updater takes boards only.
TEST_F(BoardEditTest, TheUpdaterTakesBoardsOnly)
{
    const API_Guid g = PlaceBoard({}, woxtest::Rectangle(0, 0, 2, 1), {}).guid;
    const API_Guid plank = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    InEnv([&](CWoxOpEnv& env) {
        CWoxUpdateBoard updater(nullptr);
        CWoxBoardPanel& board = Board(env, g);
        IWoxPlankHandler* other = env.Container().FindOrCreatePlank(plank, true);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(updater.Differs(board, board), 0);
        try {
            updater.Differs(board, *other);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CWoxBoardPanel");
        }
    });
}

}  // namespace
