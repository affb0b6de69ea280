// Projection pieces of planks: made by ProjInit from a drawing's view record, they lie in
// their view as the record says, a fixed view lies flat, and the projection information
// names the view and the master's line in the drawing. The scenario fixture of projections
// (tests/scenarios/fixtures/projections.json) is made here with the add-on's own code:
// UPDATE_GOLDEN=1 writes it anew, otherwise the stored one is checked against its making.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::InUndoStep;
using woxtest::kPi;
using woxtest::Params;
using woxtest::Placement;

const std::string kFixture = WOX_SOURCE_DIR "/tests/scenarios/fixtures/projections.json";

// A view record: x axis, y axis and the normal (x x normal = y).
WoxProjRecord View(int32_t type, const Vector3D& x, const Vector3D& y, uint8_t deleteRelated = 0)
{
    WoxProjRecord r;
    r.type = type;
    r.value = 7;
    r.deleteRelated = deleteRelated;
    r.a = x;
    r.b = y;
    r.c = y.Cross(x);
    return r;
}

Vector3D Unit(double x, double y, double z)
{
    Vector3D v{x, y, z};
    v.Normalize();
    return v;
}

class PlankProjectionTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        WoxSettings().UpdateLibraryKinds();
    }

    API_Guid Plank(const Placement& at, const Params& params)
    {
        return woxtest::PlacePlankObject(part_, at, params).guid;
    }

    // A projection of the cached master made by the add-on, saved, at the drawing position.
    static CWoxPlankHandlerPlank* Project(CWoxOpEnv& env, CWoxPlankHandlerPlank& master, const WoxProjRecord& view,
                                          double x, double y)
    {
        auto* projection = dynamic_cast<CWoxPlankHandlerPlank*>(master.Duplicate(nullptr, 0));
        EXPECT_TRUE(env.Container().Add(projection));
        EXPECT_TRUE(projection->ProjInit(view, &master, 0));
        projection->Elem().object.pos = {x, y};
        projection->MoveBy(0, 0, 0);
        InUndoStep([&] { EXPECT_EQ(projection->SaveElem(true, false), 2); });
        projection->GetElemRefs().Add(kRefMaster, master.Guid(), 1);
        master.GetElemRefs().Add(kRefProjection, projection->Guid(), 1);
        return projection;
    }

    static double Num(CWoxElemBase& piece, const char* name)
    {
        double v = -12345;
        piece.GetParams().GetNum(name, v);
        return v;
    }

    int32_t part_ = 0;
};

// The view a free-view projection keeps is the record's, for views tilted and rolled.
TEST_F(PlankProjectionTest, FreeViewAxesAreTheRecordsAxes)
{
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    struct Row {
        const char* name;
        Vector3D x, y;
    } rows[] = {
        {"front view", {1, 0, 0}, {0, 0, 1}},
        {"turned 30 degrees", {c, s, 0}, {0, 0, 1}},
        {"tilted", Unit(c, s, 0.4), Unit(-0.4 * c, -0.4 * s, 1)},
        {"rolled", Unit(1, 0, 0), Unit(0, -0.3, 1)},
    };
    const API_Guid g = Plank({1, 2, 0.5, 0.3}, {{"iEndX", {2}}, {"iEndZ", {0.5}}});
    CWoxOpEnv env;
    auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(g, true));
    ASSERT_NE(master, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WoxProjRecord view = View(10, row.x, row.y);
        std::unique_ptr<CWoxElemBase> copy(master->Duplicate(nullptr, 0));
        auto& projection = dynamic_cast<CWoxPlankHandlerPlank&>(*copy);
        ASSERT_TRUE(projection.ProjInit(view, master, 0));
        CWoxPlankBody body(master);
        Vector3D x, y, n;
        ASSERT_EQ(projection.GetProjAxes(body, x, y, n), 10);
        // The angles of the record come from arc cosines: 1e-7 is their precision.
        EXPECT_NEAR((x - view.a).Length(), 0, 1e-7);
        EXPECT_NEAR((y - view.b).Length(), 0, 1e-7);
        EXPECT_NEAR((n - view.c).Length(), 0, 1e-7);
        EXPECT_EQ(Num(projection, "iIsProjOnly"), 1);
        double type = 0, value = 0, one = 0;
        projection.GetParams().GetNum("iProjTbl", type, 1, 1);
        projection.GetParams().GetNum("iProjTbl", value, 1, 2);
        projection.GetParams().GetNum("iProjTbl", one, 1, 5);
        EXPECT_EQ(type, 10);
        EXPECT_EQ(value, 7);
        EXPECT_EQ(one, 1);
        EXPECT_NEAR(Num(projection, "iTiltAngle"), Num(*master, "iTiltAngle"), 1e-12) << "a free view keeps the tilt";
    }
    EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
}

// A fixed view of a sloped master lies flat: tilt 0, the master's length along x, angle 0;
// it is shown on its home story only and belongs to no group.
TEST_F(PlankProjectionTest, FixedViewOfASlopedMasterLiesFlat)
{
    const API_Guid g = Plank({1, 2, 0.5, 0.7}, {{"iEndX", {2}}, {"iEndY", {0.4}}, {"iEndZ", {1}}});
    CWoxOpEnv env;
    auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(g, true));
    const double length = master->GetLength();
    std::unique_ptr<CWoxElemBase> copy(master->Duplicate(nullptr, 0));
    auto& projection = dynamic_cast<CWoxPlankHandlerPlank&>(*copy);
    projection.Elem().header.groupGuid = GS::NewGuid();
    ASSERT_TRUE(projection.ProjInit(View(2, {1, 0, 0}, {0, 0, 1}, 1), master, 0));
    EXPECT_EQ(Num(projection, "iTiltAngle"), 0);
    EXPECT_NEAR(Num(projection, "iEndX"), length, 1e-12);
    EXPECT_NEAR(projection.GetLength(), length, 1e-9);
    EXPECT_EQ(projection.Elem().object.angle, 0);
    EXPECT_EQ(Num(projection, "iProjDelRelated"), 1);
    EXPECT_TRUE(projection.Elem().header.groupGuid == APINULLGuid);
    EXPECT_TRUE(projection.Elem().object.visibility.showOnHome);
    EXPECT_FALSE(projection.Elem().object.visibility.showAllAbove);
    EXPECT_EQ(projection.GetProjInfo(nullptr), 2);
    WoxProjInfo info;
    EXPECT_EQ(projection.GetProjInfo(&info), 0) << "only a free view with a master answers the record";
    EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
}

// The projection information: the view and the master's line drawn from the object position.
TEST_F(PlankProjectionTest, ProjectionInfoDrawsTheMastersLine)
{
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    const API_Guid g = Plank({1, 2, 0.5, 0}, {{"iEndX", {2}}, {"iEndZ", {0.5}}});
    CWoxOpEnv env;
    auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(g, true));
    CWoxPlankHandlerPlank* projection = Project(env, *master, View(10, {c, s, 0}, {0, 0, 1}), 5, 6);
    WoxProjInfo info;
    ASSERT_EQ(projection->GetProjInfo(&info), 10);
    EXPECT_NEAR(info.pos.x, 5, 1e-12);
    EXPECT_NEAR(info.line.P2.x, 5 + 2 * c, 1e-9);
    EXPECT_NEAR(info.line.P2.y, 6 + 0.5, 1e-9);
    EXPECT_NEAR((info.normal - Vector3D{-s, c, 0}).Length(), 0, 1e-9);
    EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
}

// The scenario fixture: a master plank with a drilling, its free-view projection (deleted
// with it) and its fixed-view projection (not), and a second master whose free-view
// projection no longer matches it. Element IDs name their roles.
TEST_F(PlankProjectionTest, ScenarioFixture)
{
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    std::vector<double> drill(32, 0.0);
    const double row[] = {302, 0.5, 0.05, 0.02, 0.03, 1};
    std::copy(std::begin(row), std::end(row), drill.begin());
    const API_Guid m = Plank({1, 2, 0, 0}, {{"iEndX", {3}}, {"iMc", drill}});
    const API_Guid m2 = Plank({1, 6, 0, 0}, {{"iEndX", {2}}});
    const bool update = std::getenv("UPDATE_GOLDEN") != nullptr;
    if (update) {
        CWoxOpEnv env;
        auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(m, true));
        auto* second = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(m2, true));
        Project(env, *master, View(10, {c, s, 0}, {0, 0, 1}, 1), 10, 0);
        Project(env, *master, View(1, {1, 0, 0}, {0, 0, 1}, 0), 10, 4);
        Project(env, *second, View(10, {c, s, 0}, {0, 0, 1}, 0), 10, 8);
        EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
        // The second master changes behind its projection's back.
        CWoxOpEnv later(true);
        auto* changed = dynamic_cast<CWoxPlankHandlerPlank*>(later.Container().FindOrCreatePlank(m2, true));
        changed->SetLength(2.5);
        EXPECT_TRUE(InUndoStep([&] { return later.Close(); }));
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(kFixture, error)) << error;
    }
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(kFixture, error)) << error;
    CWoxOpEnv env;
    std::map<std::string, CWoxPlankHandlerPlank*> byId;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        auto* piece = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(g, true));
        ASSERT_NE(piece, nullptr);
        const API_Coord at = piece->Elem().object.pos;
        const char* role = at.x < 5 ? (at.y < 4 ? "M" : "M2") : at.y < 2 ? "FREE" : at.y < 6 ? "FIXED" : "STALE";
        byId[role] = piece;
    }
    ASSERT_EQ(byId.size(), 5u);
    CWoxPlankHandlerPlank& master = *byId["M"];
    WoxProjInfo info;
    EXPECT_EQ(byId["FREE"]->GetProjInfo(&info), 10);
    EXPECT_NEAR((info.xAxis - Vector3D{c, s, 0}).Length(), 0, 1e-9);
    EXPECT_EQ(byId["FIXED"]->GetProjInfo(nullptr), 1);
    EXPECT_EQ(Num(*byId["FREE"], "iProjDelRelated"), 1);
    EXPECT_EQ(Num(*byId["FIXED"], "iProjDelRelated"), 0);
    for (const char* id : {"FREE", "FIXED"}) {
        const CWoxElemRef* link = byId[id]->GetElemRefs().FindByKind(kRefMaster);
        ASSERT_NE(link, nullptr) << id;
        EXPECT_TRUE(link->guid == master.Guid()) << id;
        EXPECT_EQ(byId[id]->ComparePiece(master, false), 0) << id << " matches its master";
    }
    EXPECT_EQ(master.GetElemRefs().Count(), 2u);
    EXPECT_NE(byId["STALE"]->ComparePiece(*byId["M2"], false), 0) << "the second master changed since";
    double type = 0;
    master.GetParams().GetNum("iMc", type, 1, 1);
    EXPECT_EQ(type, 302) << "the master has its drill";
    EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
}

}  // namespace
