// The hip and valley rafter against the simulated host: the top face of pieces lying in
// each of their four ways, and a record naming a material the settings do not have, which
// stops the command inside its undo step without a plank.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "../UiTestSupport.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankList.h"
#include "shell/BlocksXml.h"
#include "ui/machining/HipValleyRafter.h"

namespace {

using hostapp::HostEdits;

// One material, not listed in the popups: a record's id can name no listed one.
const char* const kHipBlocks =
    "<woxbuilder><materials>"
    "<material id=\"M50\" name=\"m\" type=\"plank\" shape=\"rect\" thickness=\"0.05\" height=\"0.2\" tolist=\"0\"/>"
    "</materials></woxbuilder>";

class HipValleyRafter : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        WoxSettings().UpdateLibraryKinds();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kHipBlocks);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }
    // A plank 3 m long along x at the level, its section turned by the rotation.
    API_Guid Plank(double y, double rotation)
    {
        return woxtest::PlacePlankObject(part_, {0.0, y, 0.0, 0.0},
                                         {{"iEndX", {3.0}}, {"iWidth", {0.1}}, {"iHeight", {0.2}},
                                          {"iRotAngle", {rotation}}})
            .guid;
    }
    int32_t part_ = 0;
};

TEST_F(HipValleyRafter, TopFaceOfEachLie)
{
    struct Row {
        const char* name;
        double rotation;
        int face;
    };
    // The section turned about the length: another side looks up.
    const Row rows[] = {
        {"upright: the top", 0.0, 0},
        {"upside down: the bottom", M_PI, 2},
        {"iRotAngle 90 degrees: the -width side", M_PI / 2, 1},
        {"iRotAngle -90 degrees: the +width side", -M_PI / 2, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const API_Guid g = Plank(5.0, row.rotation);
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        ASSERT_NE(piece, nullptr);
        const CWoxPlankBody body(piece);
        Vector3D point;
        EXPECT_EQ(GetTopFace(body, point), row.face);
        // The point lies in the face's plane, which looks up.
        EXPECT_NEAR(PlaneDist(body.faces[row.face].plane, point), 0.0, 1e-9);
        EXPECT_GT(body.faces[row.face].plane.c, 0.99);
    }
}

TEST_F(HipValleyRafter, UnknownMaterialStopsTheCommand)
{
    // Two planks whose top faces slope towards each other: a valid pair.
    const double s = std::sqrt(0.5);
    const API_Guid a = woxtest::PlacePlankObject(
                           part_, {2.0, 0.0, 0.0, M_PI / 2},
                           {{"iTiltAngleConverted", {1.0}}, {"iEndX", {3 * s}}, {"iEndZ", {3 * s}},
                            {"iTiltAngle", {M_PI / 4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    const API_Guid b = woxtest::PlacePlankObject(
                           part_, {0.0, 2.0, 0.0, 0.0},
                           {{"iTiltAngleConverted", {1.0}}, {"iEndX", {3 * s}}, {"iEndZ", {3 * s}},
                            {"iTiltAngle", {M_PI / 4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({a, b}, true);
    HipValleySettings record;
    std::strcpy(record.matId, "NOPE");
    record.thickness = 0.1;
    record.height = 0.2;
    record.Write();
    const size_t before = hostapp::Application::View().AllElements().size();
    hostdg::QueueDialogAnswer([](DG::ModalDialog&) { return true; }, "hip", "31281");
    try {
        RunHipValleyRafter();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Bad matid");
    }
    EXPECT_EQ(hostapp::Application::View().AllElements().size(), before) << "no plank is made";
    // The check alone passes for the pair: the command got as far as the material.
    CWoxOpEnv env;
    CWoxPlankList planks;
    planks.AddSelected(API_ZombieElemID, 0x2002);
    CWoxMitre reporter;
    EXPECT_TRUE(CreateMitreJoint(reporter, planks, true, nullptr, env));
}

}  // namespace
