// Boards follow the user's edits in the host: a projection board follows its model board
// when the user drags the model board, and the model board follows its projection board
// when the user drags that in the drawing; a board whose end the user drags takes the edit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "geometry/BottomLine3D.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"
#include "DG.h"
#include "DGHost.h"
#include "shell/AcadLogWnd.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::HostEdits;
using woxtest::kPi;

class BoardFollowTest : public woxtest::BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify, nullptr);
        ASSERT_EQ(notify->Install(), NoError);
        notify->AddListener(&WoxSettings(), 1);
    }
    void TearDown() override
    {
        vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings());
        BoardFixture::TearDown();
    }

    // A board the user placed, observed as the add-on's boards are.
    API_Guid Observed(const woxtest::Placement& at, const std::vector<double>& outline)
    {
        const API_Guid g = PlaceBoard(at, outline, {}).guid;
        HostEdits::Get().AttachObserver(g);
        return g;
    }

    // A projection board of the model board in a drawing looking along -y (camera angle
    // pi/2: the drawing's x runs along -x, its y up), linked both ways, at (x, y).
    static API_Guid Project(const API_Guid& modelGuid, double x, double y)
    {
        API_Guid made = APINULLGuid;
        CWoxOpEnv env;
        auto* model = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(modelGuid, kElemKindBoard));
        auto* projection = dynamic_cast<CWoxBoardPanel*>(model->Duplicate(nullptr, 0));
        EXPECT_TRUE(env.Container().Add(projection));
        WoxProjRecord view;
        view.type = 10;
        EXPECT_TRUE(projection->ProjInit(view, model, 0));
        projection->GetParams().SetNum("iProjCamAngle", kPi / 2);
        projection->GetParams().SetNum("iProjCamTilt", 0);
        projection->GetParams().SetNum("iProjCamRot", 0);
        projection->Elem().object.pos = {x, y};
        projection->MoveBy(0, 0, 0);
        woxtest::InUndoStep([&] {
            projection->SaveElem(true, false);
            projection->GetElemRefs().Add(kRefMaster, modelGuid, 1);
            model->GetElemRefs().Add(kRefProjection, projection->Guid(), 1);
            made = projection->Guid();
            EXPECT_TRUE(env.Close());
        });
        HostEdits::Get().AttachObserver(made);
        return made;
    }

    static void Drag(const API_Guid& g, double dx, double dy, double dz)
    {
        API_ActTranPars move{};
        move.typeID = int32_t(WoxFourCC("DRAG"));
        move.theDisp = {dx, dy, dz};
        HostEdits::Get().Transform({g}, move);
    }
};

TEST_F(BoardFollowTest, ProjectionAndModelBoardFollowEachOthersMoves)
{
    const API_Guid model = Observed({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2, 1));
    const API_Guid proj = Project(model, 10, 20);
    const API_Element projAt = Fetch(proj);

    // The model board moved 1 m along x: the projection moves -1 along the drawing's x.
    Drag(model, 1, 0, 0);
    EXPECT_NEAR(Fetch(proj).object.pos.x, projAt.object.pos.x - 1, 1e-9);
    EXPECT_NEAR(Fetch(proj).object.pos.y, projAt.object.pos.y, 1e-9);
    EXPECT_NEAR(Fetch(model).object.pos.x, 2, 1e-9);

    // The projection moved by (0.5, 0.3) in the drawing: the model board by u 0.5 + v 0.3.
    const API_Element modelAt = Fetch(model);
    Drag(proj, 0.5, 0.3, 0);
    const API_Element after = Fetch(model);
    EXPECT_NEAR(after.object.pos.x, modelAt.object.pos.x - 0.5, 1e-9);
    EXPECT_NEAR(after.object.pos.y, modelAt.object.pos.y, 1e-9);
    EXPECT_NEAR(after.object.level, modelAt.object.level + 0.3, 1e-9);
}

// The user mirrors the projection board in the drawing: the model board is mirrored in the
// model, and the projection follows it from where it stood, unmirrored.
TEST_F(BoardFollowTest, AHostMirroredProjectionIsRestored)
{
    const API_Guid model = Observed({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2, 1));
    const API_Guid proj = Project(model, 10, 20);
    const std::vector<Vector3D> modelBefore = woxtest::HostVertices(Fetch(model).header);
    API_ActTranPars mirror{};
    mirror.typeID = APIEdit_Mirror;
    mirror.theMirrorBeg = {11, 0};
    mirror.theMirrorEnd = {11, 1};
    HostEdits::Get().Transform({proj}, mirror);
    const API_Element p = Fetch(proj);
    EXPECT_FALSE(p.object.isMirrored);
    // Back where it stood (10, 20), then moved with its model board, whose placement went
    // from x 1 to x -1 in the model: 2 along the drawing's x.
    EXPECT_NEAR(p.object.pos.x, 12, 1e-9);
    EXPECT_NEAR(p.object.pos.y, 20, 1e-9);
    // The line x = 11 stands 1 to the right of the projection's placement (10) in the drawing,
    // whose x runs along -x in the model: 1 to the left of the model board's placement (1),
    // the vertical plane x = 0. The model board's solid is its mirror image there.
    std::vector<Vector3D> mirrored = modelBefore;
    const double planeX = 1 - (11 - 10);
    for (Vector3D& v : mirrored)
        v.x = 2 * planeX - v.x;
    woxtest::ExpectSameVertices(woxtest::HostVertices(Fetch(model).header), mirrored, 1e-6);
}

// The user drags a board's right end (its end offset) and then types its outline moved.
TEST_F(BoardFollowTest, ParameterEditsOfTheUser)
{
    const API_Guid g = Observed({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2, 1));
    ElementRec& e = *Application::Get().FindElement(g);
    const ElementRec before = e;
    for (hostapp::LibParam& p : e.params) {
        if (p.name == "iXMaxOff")
            p.numbers = {0.1};
        if (p.name == "iLastModPar")
            p.strings = {"iXMaxOff"};
    }
    Application::Get().TouchElement(e);
    HostEdits::Get().Changed(before);
    auto board = Open(g);
    EXPECT_NEAR(board->Face().Box().xMax, 2.1, 1e-9);
    EXPECT_DOUBLE_EQ(woxtest::BoardNum(*board, "iXMaxOff"), 0);
    EXPECT_NEAR(woxtest::BoardNum(*board, "A"), 2.1, 1e-9);
    EXPECT_NEAR(woxtest::HostBox(g).xMax, 3.1, 1e-9);
}

// The user rotates a projection board in the drawing: the rotation is not followed, and the
// log says so once.
TEST_F(BoardFollowTest, RotatingAProjectionBoardIsWarnedOf)
{
    const API_Guid model = Observed({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2, 1));
    const API_Guid proj = Project(model, 10, 20);
    API_ActTranPars rotate{};
    rotate.typeID = APIEdit_Rotate;
    rotate.theOrigo = {10, 20};
    rotate.theAngle = 0.3;
    HostEdits::Get().Transform({proj}, rotate);
    const DG::Panel* panel = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    hostdg::ItemInfo info;
    ASSERT_TRUE(panel != nullptr && hostdg::GetItemInfo(*panel, vx::CAcadLogWnd::kEditItem, info));
    const std::string warning = "Rotating projection is not supported.";
    const size_t at = info.text.find(warning);
    ASSERT_NE(at, std::string::npos) << info.text;
    EXPECT_EQ(info.text.find(warning, at + 1), std::string::npos) << "once";
}

// A projection board whose model board is gone has no master, and its bottom line stands on
// its own record.
TEST_F(BoardFollowTest, AProjectionWhoseModelBoardIsGone)
{
    const API_Guid model = Observed({1, 2, 0, 0}, woxtest::Rectangle(0, 0, 2, 1));
    const API_Guid proj = Project(model, 10, 20);
    ASSERT_TRUE(Application::Get().DeleteElement(model));
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(proj, kElemKindBoard));
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->GetMasterBoard(), nullptr);
        CWoxBottomLine3D line;
        board->GetBottomLine3D(line, 0);
        const double t = woxtest::BoardNum(*board, "iThickness");
        EXPECT_NEAR((line.p0 - (Vector3D(10, 20, board->Elem().object.level) + line.yDir * (t / 2))).Length(), 0, 1e-9);
        env.Close();
    });
}

}  // namespace
