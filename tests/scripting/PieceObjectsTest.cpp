// Comparing pieces by their host objects: what makes two objects differ, what the projection
// update's mask and ignore patterns leave out, and the order of pieces that are no objects.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PieceTestSupport.h"
#include "scripting/PieceObjects.h"
#include "shell/host/ParamHandler.h"

using woxtest::OtherTestPiece;
using woxtest::TestPiece;

namespace {

int Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The mask the projection update starts from: material and the sizes A and B left out.
API_Element ProjectionMask()
{
    API_Element mask;
    std::memset(static_cast<void*>(&mask), 0, sizeof mask);
    std::memset(&mask.object.mat, 0xFF, sizeof mask.object.mat);
    std::memset(&mask.object.xRatio, 0xFF, sizeof mask.object.xRatio);
    std::memset(&mask.object.yRatio, 0xFF, sizeof mask.object.yRatio);
    return mask;
}

class PieceObjectsTest : public woxtest::PieceFixture {};

// Two planks placed alike; the second's working copy gets the row's change. The sign is that
// of the first compared with the second, and the comparison the other way gives the
// opposite sign.
TEST_F(PieceObjectsTest, FirstDifferenceDecides)
{
    const API_Element projection = ProjectionMask();
    API_Element penOnly;
    std::memset(static_cast<void*>(&penOnly), 0, sizeof penOnly);
    penOnly.object.pen = 1;
    const char* const widthIgnored[] = {"iWid*", nullptr};
    using Edit = std::function<void(TestPiece&)>;
    struct Row {
        const char* name;
        Edit edit;
        const API_Element* mask;
        const char* const* ignore;
        int sign;
    } rows[] = {
        {"the same object twice over", [](TestPiece&) {}, nullptr, nullptr, 0},
        {"material only, under the projection mask", [](TestPiece& p) { p.Elem().object.mat += 3; }, &projection,
         nullptr, 0},
        {"material only, unmasked", [](TestPiece& p) { p.Elem().object.mat += 3; }, nullptr, nullptr, -1},
        {"pen, masked", [](TestPiece& p) { p.Elem().object.pen += 2; }, &penOnly, nullptr, 0},
        {"pen", [](TestPiece& p) { p.Elem().object.pen -= 2; }, &projection, nullptr, 1},
        {"line type", [](TestPiece& p) { p.Elem().object.ltypeInd += 1; }, &projection, nullptr, -1},
        {"cut line pen", [](TestPiece& p) { p.Elem().object.sectContPen += 1; }, &projection, nullptr, -1},
        {"cut fill", [](TestPiece& p) { p.Elem().object.sectFill -= 1; }, &projection, nullptr, 1},
        {"cut fill pen", [](TestPiece& p) { p.Elem().object.sectFillPen += 1; }, &projection, nullptr, -1},
        {"cut background pen", [](TestPiece& p) { p.Elem().object.sectBGPen += 1; }, &projection, nullptr, -1},
        {"own pens switch", [](TestPiece& p) { p.Elem().object.useObjPens = true; }, &projection, nullptr, -1},
        {"own line types switch", [](TestPiece& p) { p.Elem().object.useObjLtype = true; }, &projection, nullptr, -1},
        {"own materials switch", [](TestPiece& p) { p.Elem().object.useObjMaterials = true; }, &projection,
         nullptr, -1},
        {"angles 0.001 rad apart", [](TestPiece& p) { p.Elem().object.angle += 0.001; }, &projection, nullptr, 0},
        {"angles 0.002 rad apart", [](TestPiece& p) { p.Elem().object.angle += 0.002; }, &projection, nullptr, -1},
        {"angles 0.002 rad apart the other way", [](TestPiece& p) { p.Elem().object.angle -= 0.002; }, &projection,
         nullptr, 1},
        {"levels 5e-5 apart", [](TestPiece& p) { p.Elem().object.level += 5e-5; }, &projection, nullptr, 0},
        {"levels 2e-4 apart", [](TestPiece& p) { p.Elem().object.level += 2e-4; }, &projection, nullptr, -1},
        {"size A, masked", [](TestPiece& p) { p.Elem().object.xRatio += 0.5; }, &projection, nullptr, 0},
        {"size A", [](TestPiece& p) { p.Elem().object.xRatio += 0.5; }, nullptr, nullptr, -1},
        {"size B, masked", [](TestPiece& p) { p.Elem().object.yRatio -= 0.05; }, &projection, nullptr, 0},
        {"size B", [](TestPiece& p) { p.Elem().object.yRatio -= 0.05; }, nullptr, nullptr, 1},
        {"ID text", [](TestPiece& p) { p.SetElemId("B7"); }, &projection, nullptr, -1},
        {"positions 5e-5 apart", [](TestPiece& p) { p.Elem().object.pos.x += 5e-5; }, &projection, nullptr, 0},
        {"x 2e-4 apart", [](TestPiece& p) { p.Elem().object.pos.x += 2e-4; }, &projection, nullptr, -1},
        {"y 2e-4 apart", [](TestPiece& p) { p.Elem().object.pos.y -= 2e-4; }, &projection, nullptr, 1},
        {"a parameter", [](TestPiece& p) { p.GetParams().SetNum("iWidth", 0.12); }, &projection, nullptr, -1},
        {"a parameter the patterns ignore", [](TestPiece& p) { p.GetParams().SetNum("iWidth", 0.12); }, &projection,
         widthIgnored, 0},
        {"layer", [](TestPiece& p) { p.Elem().header.layer += 1; }, &projection, nullptr, -1},
        {"story before layer", [](TestPiece& p) {
             p.Elem().header.floorInd -= 1;
             p.Elem().header.layer += 1;
         },
         &projection, nullptr, 1},
        {"parameters before the record", [](TestPiece& p) {
             p.GetParams().SetNum("iWidth", 0.08);
             p.Elem().object.mat += 1;
         },
         nullptr, nullptr, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestPiece a(PlacePlank(1, 2, 0.5, 2.4));
        TestPiece b(PlacePlank(1, 2, 0.5, 2.4));
        // The switches start off on both.
        for (TestPiece* p : {&a, &b})
            p->Elem().object.useObjPens = p->Elem().object.useObjLtype = p->Elem().object.useObjMaterials = false;
        r.edit(b);
        EXPECT_EQ(Sign(ComparePieceObjects(a, b, r.ignore, r.mask)), r.sign);
        EXPECT_EQ(Sign(ComparePieceObjects(b, a, r.ignore, r.mask)), -r.sign) << "the other way round";
        EXPECT_EQ(ComparePieceObjects(b, b, r.ignore, r.mask), 0) << "a piece with itself";
    }
}

// Pieces of different classes differ whatever their objects, in the order of the class names.
TEST_F(PieceObjectsTest, ClassesComeFirst)
{
    const API_Guid g = PlacePlank(0, 0, 0, 2);
    TestPiece plain(g);
    OtherTestPiece other(g);
    const int32_t c = ComparePieceObjects(plain, other, nullptr, nullptr);
    EXPECT_NE(c, 0);
    EXPECT_EQ(Sign(ComparePieceObjects(other, plain, nullptr, nullptr)), -Sign(c));
    EXPECT_EQ(Sign(c), Sign(std::string("woxtest::TestPiece").compare("woxtest::OtherTestPiece")));
}

// Handlers of one class over elements that are no library-part objects are only ordered: the
// same handler is equal to itself, two distinct ones never are, and their order is fixed and
// antisymmetric, so that a sort over them is well founded.
TEST_F(PieceObjectsTest, DistinctNonObjectsAreNeverEqual)
{
    std::vector<std::unique_ptr<TestPiece>> pieces;
    for (int i = 0; i < 6; ++i)
        pieces.push_back(std::make_unique<TestPiece>(PlaceElement(API_WallID)));
    // An object and a wall of one class are not both objects either.
    pieces.push_back(std::make_unique<TestPiece>(PlacePlank(0, 0, 0, 2)));
    for (auto& a : pieces) {
        for (auto& b : pieces) {
            const int32_t c = ComparePieceObjects(*a, *b, nullptr, nullptr);
            if (a == b) {
                EXPECT_EQ(c, 0);
                continue;
            }
            EXPECT_TRUE(c == -1 || c == 1) << c;
            EXPECT_EQ(ComparePieceObjects(*b, *a, nullptr, nullptr), -c);
            EXPECT_EQ(ComparePieceObjects(*a, *b, nullptr, nullptr), c) << "asked again";
            // Transitive with every third handler.
            for (auto& m : pieces) {
                if (c < 0 && ComparePieceObjects(*b, *m, nullptr, nullptr) < 0) {
                    EXPECT_LT(ComparePieceObjects(*a, *m, nullptr, nullptr), 0);
                }
            }
        }
    }
}

// An object piece without parameters cannot be compared: the error names what is missing.
TEST_F(PieceObjectsTest, ObjectWithoutParameters)
{
    TestPiece a(PlacePlank(0, 0, 0, 2));
    TestPiece bare;
    bare.Elem().header.typeID = API_ObjectID;
    try {
        ComparePieceObjects(a, bare, nullptr, nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWoxElemBase::GetParams()");
    }
}

}  // namespace
