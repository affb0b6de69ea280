// The plank handler against planks placed in the simulated host as a user would place them:
// its bottom line lies where the host draws the plank in every stored form, a save brings
// the parameters into the one stored form without moving the plank, and the section and
// end operations keep the parameters consistent.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "HostUi.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "ObserverProbe.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "geometry/BottomLine3D.h"
#include "geometry/PolyShape.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpContainer.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Material.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::BodiesOf;
using woxtest::BoxOf;
using woxtest::ExpectBoxNear;
using woxtest::InUndoStep;
using woxtest::kPi;
using woxtest::Params;
using woxtest::Placement;

const double kPlankDeg = kPi / 180;

class PlankHandlerPlankTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        plankPart_ = woxtest::LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
        WoxSettings().UpdateLibraryKinds();
        hostapp::Application::Get().Stories().push_back({1, 3.0, "First floor"});
    }

    API_Elem_Head Plank(const Placement& at, const Params& params, double scale = 1,
                        const std::vector<std::string>& without = {})
    {
        return woxtest::PlacePlankObject(plankPart_, at, params, scale, without);
    }

    static std::unique_ptr<CWoxPlankHandlerPlank> Open(const API_Guid& guid)
    {
        const API_Element elem = woxtest::PieceFixture::Fetch(guid);
        return std::make_unique<CWoxPlankHandlerPlank>(elem, nullptr, false);
    }

    static API_Box3D HostBox(const API_Guid& guid)
    {
        const API_Element elem = woxtest::PieceFixture::Fetch(guid);
        return BoxOf(BodiesOf(elem.header).verts);
    }

    static API_Box3D LineBox(CWoxPlankHandlerPlank& plank)
    { return woxtest::BottomLineBox(plank); }

    static double Num(CWoxPlankHandlerPlank& plank, const char* name)
    { return woxtest::ParamNum(plank, name); }

    int32_t plankPart_ = 0;
};

// Every stored form: the bottom line's box is the host's body box; the save stores the one
// form (begin at the object, iLen, A and B, the section in iWidth and iHeight) and the host
// draws the plank where it was.
TEST_F(PlankHandlerPlankTest, StoredFormsOpenInPlaceAndSaveNormalised)
{
    struct Row {
        const char* name;
        Placement at;
        Params params;
        std::vector<std::string> without;
        bool normalised;  // the save moves the begin to the object (not for projections)
    } rows[] = {
        {"old form with the section in A and B",
         {1, 2, 0.5, 30 * kPlankDeg},
         {{"iBegX", {0.3}}, {"iEndX", {2}}, {"iEndY", {0.4}}, {"iTiltAngle", {20 * kPlankDeg}}, {"iRotAngle", {0.4}},
          {"iWidth", {0}}, {"iHeight", {0}}, {"A", {0.12}}, {"B", {0.25}}},
         {"iTiltAngleConverted"},
         true},
        {"converted, on the first floor",
         {1, 2, 0.5, 30 * kPlankDeg, false, 1},
         {{"iBegX", {0.3}}, {"iBegY", {-0.2}}, {"iBegZ", {0.2}}, {"iEndX", {2}}, {"iEndY", {0.5}}, {"iEndZ", {1}},
          {"iRotAngle", {0.4}}},
         {},
         true},
        {"converted, vertical",
         {1, 2, 0, 40 * kPlankDeg},
         {{"iEndX", {0}}, {"iEndZ", {2}}, {"zzyzx", {2}}, {"iTiltAngle", {90 * kPlankDeg}}, {"iRotAngle", {0.3}}},
         {},
         true},
        {"old form, vertical within a degree",
         {1, 2, 0, 40 * kPlankDeg},
         {{"iEndX", {0.001}}, {"zzyzx", {2}}, {"iTiltAngle", {89.5 * kPlankDeg}}},
         {"iTiltAngleConverted"},
         true},
        {"projection-only in a view of type 3",
         {1, 2, 0.5, 10 * kPlankDeg},
         {{"iIsProjOnly", {1}}, {"iProjTbl", {3, 0, 0, 0, 0, 0}}, {"iBegX", {0.2}}, {"iEndX", {2}},
          {"iTiltAngle", {0.3}}},
         {},
         false},
        {"mirrored",
         {1, 2, 0.5, 20 * kPlankDeg, true},
         {{"iBegX", {0.1}}, {"iEndX", {2}}, {"iEndY", {0.3}}, {"iEndZ", {0.4}}, {"iRotAngle", {0.3}}},
         {},
         true},
        {"begin and end at one plan point",
         {1, 2, 0.5, 40 * kPlankDeg},
         {{"iBegX", {0.5}}, {"iEndX", {0.5}}, {"iEndZ", {1.5}}, {"iRotAngle", {0.2}}},
         {},
         true},
    };
    for (double scale : {1.0, 0.01, 100.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            const API_Guid g = Plank(r.at, r.params, scale, r.without).guid;
            const API_Box3D before = HostBox(g);
            auto plank = Open(g);
            EXPECT_FALSE(plank->Elem().object.isMirrored) << "a mirrored object is un-mirrored when opened";
            ExpectBoxNear(LineBox(*plank), before, 1e-6 * std::max(1.0, scale));
            const double length = plank->GetLength();
            const double width = plank->GetWidth(), height = plank->GetHeight();
            InUndoStep([&] { plank->SaveElem(true, false); });

            auto saved = Open(g);
            EXPECT_EQ(saved->SaveElem(false, false), 0) << "in the stored form a save has nothing to write";
            ExpectBoxNear(HostBox(g), before, 1e-6 * std::max(1.0, scale));
            EXPECT_NEAR(Num(*saved, "iLen"), length, 1e-9 * scale);
            if (r.normalised) {
                EXPECT_NEAR(Num(*saved, "iBegX"), 0, 1e-9 * scale);
                EXPECT_NEAR(Num(*saved, "iBegY"), 0, 1e-9 * scale);
                EXPECT_NEAR(Num(*saved, "iBegZ"), 0, 1e-9 * scale);
            }
            // The section now lives in the parameters.
            EXPECT_NEAR(Num(*saved, "iWidth"), width, 1e-9 * scale);
            EXPECT_NEAR(Num(*saved, "iHeight"), height, 1e-9 * scale);
            if (r.normalised) {
                // A runs along the plank (or is the width of a vertical one), B covers the section.
                const bool vertical = std::string(r.name).find("vertical") != std::string::npos ||
                                      std::string(r.name).find("one plan point") != std::string::npos;
                CWoxBottomLine3D line;
                saved->GetBottomLine3D(line, 0);
                const double plan = std::hypot(line.p1.x - line.p0.x, line.p1.y - line.p0.y);
                EXPECT_NEAR(Num(*saved, "A"), vertical ? width : plan, 1e-4 * scale);
                EXPECT_NEAR(Num(*saved, "B"), vertical ? height : std::max(width, height), 1e-4 * scale);
            }
        }
    }
}

// The section setters clamp to 1e-4 and answer false; without iWidth or iHeight the value
// goes to A or B in the record and the parameters. The width and height come from A and B
// while iWidth and iHeight are 0.
TEST_F(PlankHandlerPlankTest, SectionSetters)
{
    auto plank = Open(Plank({}, {{"iWidth", {0}}, {"iHeight", {0}}, {"A", {0.3}}, {"B", {0.4}}}).guid);
    EXPECT_DOUBLE_EQ(plank->GetWidth(), 0.3);
    EXPECT_DOUBLE_EQ(plank->GetHeight(), 0.4);
    EXPECT_TRUE(plank->SetWidth(0.15));
    EXPECT_FALSE(plank->SetHeight(1e-6));
    EXPECT_DOUBLE_EQ(Num(*plank, "iWidth"), 0.15);
    EXPECT_DOUBLE_EQ(Num(*plank, "iHeight"), 1e-4);
    EXPECT_DOUBLE_EQ(plank->GetWidth(), 0.15);

    auto bare = Open(Plank({}, {{"A", {0.3}}, {"B", {0.4}}}, 1, {"iWidth", "iHeight"}).guid);
    EXPECT_FALSE(bare->SetWidth(-1));
    EXPECT_TRUE(bare->SetHeight(0.25));
    // The record keeps the sizes as ratios to the part's defaults (A 1, B 0.2).
    EXPECT_DOUBLE_EQ(bare->Elem().object.xRatio, 1e-4);
    EXPECT_DOUBLE_EQ(bare->Elem().object.yRatio, 0.25 / 0.2);
    EXPECT_DOUBLE_EQ(bare->GetWidth(), 1e-4);
    EXPECT_DOUBLE_EQ(bare->GetHeight(), 0.25);
    EXPECT_DOUBLE_EQ(Num(*bare, "A"), 1e-4);
    EXPECT_DOUBLE_EQ(Num(*bare, "B"), 0.25);
    EXPECT_NE(bare->GetElemMask()->object.xRatio, 0.0) << "the record's field is marked for the save";
}

// A fixed length moves the end so that the plank has that length; under 1e-4 it is none.
TEST_F(PlankHandlerPlankTest, FixedLengthMovesTheEnd)
{
    struct Row {
        double fixLen, stored, length;
    } rows[] = {{2.5, 2.5, 2.5}, {0.5, 0.5, 0.5}, {5e-5, 0, 1}, {0, 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fixLen);
        auto plank = Open(Plank({1, 2, 0, 30 * kPlankDeg}, {{"iEndZ", {0.3}}}).guid);
        const double before = plank->GetLength();
        plank->SetMatFixLen(r.fixLen);
        EXPECT_DOUBLE_EQ(Num(*plank, "iMatFixLen"), r.stored);
        EXPECT_NEAR(plank->GetLength(), r.fixLen == r.stored && r.stored != 0 ? r.length : before, 1e-9);
    }
}

// MoveBegEnd: nothing for (0, 0); a projection-only plank moves iBegX; a real plank keeps its
// begin at the object's level.
TEST_F(PlankHandlerPlankTest, MoveBegEnd)
{
    auto still = Open(Plank({}, {{"iEndZ", {0.5}}}).guid);
    CWoxPlankBody body(still.get());
    still->MoveBegEnd(body, 0, 0);
    EXPECT_FALSE(still->GetParams().IsChanged());

    auto proj = Open(Plank({}, {{"iIsProjOnly", {1}}}).guid);
    CWoxPlankBody projBody(proj.get());
    proj->MoveBegEnd(projBody, 0.1, 0);
    EXPECT_DOUBLE_EQ(Num(*proj, "iBegX"), -0.1);

    auto real = Open(Plank({0, 0, 0.5, 30 * kPlankDeg}, {{"iEndX", {2}}, {"iEndZ", {1}}}).guid);
    CWoxBottomLine3D line;
    real->GetBottomLine3D(line, 0);
    CWoxPlankBody realBody(real.get());
    real->MoveBegEnd(realBody, 0.2, 0.3);
    CWoxBottomLine3D moved;
    real->GetBottomLine3D(moved, 0);
    EXPECT_NEAR(moved.length, line.length + 0.5, 1e-9);
    EXPECT_NEAR((moved.p0 - (line.p0 - line.xDir * 0.2)).Length(), 0, 1e-9);
    EXPECT_NEAR((moved.p1 - (line.p1 + line.xDir * 0.3)).Length(), 0, 1e-9);
    EXPECT_DOUBLE_EQ(Num(*real, "iBegZ"), 0) << "the begin stays at the object's level";
    EXPECT_NEAR(real->Elem().object.level, 0.5 - line.xDir.z * 0.2, 1e-12);

    // On an object the host holds mirrored (its local x negated) the ends move along the
    // plank all the same, also when the plank runs across the object's axes.
    auto mirrored = Open(Plank({0, 0, 0.5, 30 * kPlankDeg}, {{"iEndX", {2}}, {"iEndY", {0.7}}, {"iEndZ", {1}}}).guid);
    mirrored->Elem().object.isMirrored = true;
    mirrored->GetBottomLine3D(line, 0);
    CWoxPlankBody mirroredBody(mirrored.get());
    mirrored->MoveBegEnd(mirroredBody, 0.2, 0.3);
    mirrored->GetBottomLine3D(moved, 0);
    EXPECT_NEAR((moved.p0 - (line.p0 - line.xDir * 0.2)).Length(), 0, 1e-9);
    EXPECT_NEAR((moved.p1 - (line.p1 + line.xDir * 0.3)).Length(), 0, 1e-9);
}

// Answers that callers rely on.
TEST_F(PlankHandlerPlankTest, PropertiesAndIgnoredParams)
{
    auto plank = Open(Plank({}, {{"iPriority", {3}}, {"iIsProjOnly", {0}}, {"iCnc", {0}}}).guid);
    struct Row {
        int32_t kind;
        double value;
    } rows[] = {{0, 3}, {1, 0}, {4, 0}, {5, 0}, {6, 0}, {99, 0}};
    for (const Row& r : rows) {
        double v = -1;
        EXPECT_TRUE(plank->GetNumProp(r.kind, v));
        EXPECT_EQ(v, r.value) << r.kind;
    }
    EXPECT_EQ(plank->GetTolerance(0), 0.001);
    auto noCnc = Open(Plank({}, {}, 1, {"iCnc"}).guid);
    double cnc = 0;
    EXPECT_TRUE(noCnc->GetNumProp(4, cnc));
    EXPECT_EQ(cnc, 1);
    EXPECT_TRUE(plank->SetNumProp(0, 5));
    EXPECT_TRUE(plank->SetNumProp(0, 5 + 1e-6));
    EXPECT_EQ(Num(*plank, "iPriority"), 5) << "differences under 1e-5 are no change";
    EXPECT_FALSE(plank->SetNumProp(5, 1));

    int count = 0;
    for (const char* const* p = plank->GetIgnoredParams(); *p != nullptr; ++p)
        ++count;
    EXPECT_EQ(count, 29);
}

// A plank is opened only on a plank object; a throwing read names the part and parameter.
TEST_F(PlankHandlerPlankTest, OpenAndReadErrors)
{
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid wall = app.AddElement(API_WallID, 0, 1);
    try {
        Open(wall);
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), int32_t(0x81060065));
        EXPECT_EQ(std::string(e.what()).rfind("CWoxPlankHandlerPlank::CWoxPlankHandlerPlank, not a plank", 0), 0u);
    }
    auto plank = Open(Plank({}, {}, 1, {"iRotAngle"}).guid);
    CWoxBottomLine3D line;
    try {
        plank->GetBottomLine3D(line, 0);
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), int32_t(0x810600ca));
        EXPECT_NE(std::string(e.what()).find("iRotAngle"), std::string::npos) << e.what();
    }
}

// The plank kind makes a bound handler, and the cache an unbound one for new planks.
TEST_F(PlankHandlerPlankTest, MadeByTheKindAndTheCache)
{
    const API_Guid g = Plank({}, {}).guid;
    std::unique_ptr<CWoxElemBase> made(CWoxTypePlank().CreateHandler(woxtest::PieceFixture::Fetch(g)));
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(made.get());
    ASSERT_NE(plank, nullptr);
    EXPECT_EQ(plank->Guid(), g);
    EXPECT_EQ(plank->KindFlags(), uint32_t(kElemKindPlank));

    CWoxContainerBase cache;
    IWoxPlankHandler* fresh = cache.NewPlank(true);
    ASSERT_NE(dynamic_cast<CWoxPlankHandlerPlank*>(fresh), nullptr);
    EXPECT_FALSE(fresh->HasParams());
    EXPECT_TRUE(cache.Contains(fresh));
    std::unique_ptr<IWoxPlankHandler> loose(cache.NewPlank(false));
    EXPECT_FALSE(cache.Contains(loose.get()));
}

// Duplicate records the source, clears the GUID and copies the parameters.
TEST_F(PlankHandlerPlankTest, Duplicate)
{
    const API_Guid g = Plank({1, 2}, {{"iEndX", {2.5}}}).guid;
    auto plank = Open(g);
    std::unique_ptr<CWoxElemBase> copy(plank->Duplicate(nullptr, 0));
    auto* dup = dynamic_cast<CWoxPlankHandlerPlank*>(copy.get());
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->Guid(), APINULLGuid);
    EXPECT_EQ(dup->SourceGuid(), g);
    EXPECT_EQ(dup->SourceWrapper(), plank.get());
    EXPECT_DOUBLE_EQ(Num(*dup, "iEndX"), 2.5);
    EXPECT_DOUBLE_EQ(dup->Elem().object.pos.x, 1);
    // A copy of the copy still names the first source.
    std::unique_ptr<CWoxElemBase> second(dup->Duplicate(nullptr, 0));
    EXPECT_EQ(second->SourceWrapper(), plank.get());
}

}  // namespace

namespace {

// The eight corners of the plank's end sections.
std::vector<Vector3D> Corners(IWoxPlankHandler& plank)
{
    CWoxBottomLine3D line;
    plank.GetBottomLine3D(line, 0);
    std::vector<Vector3D> out;
    for (const Vector3D* at : {&line.p0, &line.p1})
        for (int k = 0; k < 4; ++k) {
            Vector3D c;
            line.CornerPoint(*at, k, c);
            out.push_back(c);
        }
    return out;
}

// Each point of a has one of b within tol, and the other way round.
void ExpectSamePoints(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b, double tol)
{
    for (const auto* pair : {&a, &b}) {
        const std::vector<Vector3D>& from = *pair;
        const std::vector<Vector3D>& to = pair == &a ? b : a;
        for (const Vector3D& p : from) {
            double nearest = 1e100;
            for (const Vector3D& q : to)
                nearest = std::min(nearest, (p - q).Length());
            EXPECT_LT(nearest, tol) << p.x << " " << p.y << " " << p.z;
        }
    }
}

void ExpectNear(const Vector3D& a, const Vector3D& b, double tol, const char* what)
{
    EXPECT_LT((a - b).Length(), tol) << what << ": " << a.x << " " << a.y << " " << a.z << " against " << b.x
                                     << " " << b.y << " " << b.z;
}

// SetGeometry puts the bottom line from begin to end with the height direction up (a plank
// drawn downwards is stored upwards when swapping is allowed); checked at several scales.
TEST_F(PlankHandlerPlankTest, SetGeometryPlacesTheBottomLine)
{
    CWoxOpEnv env;
    struct Row {
        const char* name;
        Vector3D begin, end, up;
        bool swapped;
    } rows[] = {
        {"horizontal", {1, 2, 3.5}, {4, 6, 3.5}, {0, 0, 1}, false},
        {"horizontal, on its side", {1, 2, 0.5}, {4, 2, 0.5}, {0, 1, 0}, false},
        {"rising, section turned", {1, 2, 0}, {3, 1, 2}, Vector3D{1, 2, 0}.Cross(Vector3D{2, -1, 2}), false},
        {"falling", {0, 0, 2}, {2, 0, 1}, {0.5, 0, 1}, false},
        {"vertical up", {1, 1, 0}, {1, 1, 2}, {0, 1, 0}, false},
        {"vertical down, swapped", {1, 1, 2}, {1, 1, 0}, {1, 0, 0}, true},
    };
    for (double scale : {1.0, 0.01, 100.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            auto plank = Open(Plank({}, {}).guid);
            plank->SetGeometry(r.begin * scale, r.end * scale, r.up, env.Stories(), true);
            CWoxBottomLine3D line;
            plank->GetBottomLine3D(line, 0);
            Vector3D up = r.up;
            up.Normalize();
            ExpectNear(line.p0, (r.swapped ? r.end : r.begin) * scale, 1e-9 * scale, "begin");
            ExpectNear(line.p1, (r.swapped ? r.begin : r.end) * scale, 1e-9 * scale, "end");
            ExpectNear(line.zDir, up, 1e-9, "height direction");
        }
    }
    EXPECT_TRUE(InUndoStep([&] { return env.Close(nullptr, true); }));
}

// SetTiltAngle tilts about the begin, standing the plank straight within 0.9 degrees of
// vertical; SetLength moves the end; RotateSection90 turns about the centre line.
TEST_F(PlankHandlerPlankTest, TiltLengthAndSectionTurn)
{
    CWoxOpEnv env;
    struct Row {
        double angle;
        Vector3D end;  // of a plank 2 long from (1, 2, 0.5) along x
    } rows[] = {
        {89.2 * kPlankDeg, {1, 2, 2.5}},
        {-89.2 * kPlankDeg, {1, 2, -1.5}},
        // Just beyond the 0.9 degrees the plank keeps its plan length and rises steeply.
        {89.09 * kPlankDeg, {3, 2, 0.5 + 2 * std::tan(89.09 * kPlankDeg)}},
        {-89.09 * kPlankDeg, {3, 2, 0.5 - 2 * std::tan(89.09 * kPlankDeg)}},
        {30 * kPlankDeg, {3, 2, 0.5 + 2 * std::tan(30 * kPlankDeg)}},
        {0, {3, 2, 0.5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.angle);
        auto plank = Open(Plank({1, 2, 0.5}, {{"iEndX", {2}}}).guid);
        plank->SetTiltAngle(r.angle);
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        ExpectNear(line.p0, {1, 2, 0.5}, 1e-9, "begin");
        ExpectNear(line.p1, r.end, 1e-9 * std::max(1.0, std::fabs(r.end.z)), "end");
        EXPECT_DOUBLE_EQ(Num(*plank, "iTiltAngle"), r.angle);
    }

    auto plank = Open(Plank({1, 2, 0.5, 30 * kPlankDeg}, {{"iEndX", {2}}, {"iEndZ", {1}}, {"iRotAngle", {0.3}}}).guid);
    CWoxBottomLine3D before;
    plank->GetBottomLine3D(before, 0);
    plank->SetLength(3);
    CWoxBottomLine3D after;
    plank->GetBottomLine3D(after, 0);
    ExpectNear(after.p0, before.p0, 1e-9, "begin");
    ExpectNear(after.p1, before.p0 + before.xDir * 3, 1e-9, "end");
    ExpectNear(after.zDir, before.zDir, 1e-9, "height direction");

    const double w = plank->GetWidth(), h = plank->GetHeight();
    plank->RotateSection90();
    CWoxBottomLine3D turned;
    plank->GetBottomLine3D(turned, 0);
    EXPECT_DOUBLE_EQ(plank->GetWidth(), h);
    EXPECT_DOUBLE_EQ(plank->GetHeight(), w);
    ExpectNear(turned.p0 + turned.zDir * (w / 2), after.p0 + after.zDir * (h / 2), 1e-9, "centre line");
    ExpectNear(turned.xDir, after.xDir, 1e-9, "length direction");
    EXPECT_TRUE(InUndoStep([&] { return env.Close(nullptr, true); }));
}

}  // namespace

namespace {

void WriteSettings(const std::string& dataDir, const std::string& body)
{
    woxtest::WriteRealFile(dataDir + "/WoxbuilderBlocks.xml", "<woxbuilder>" + body + "</woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
}

// Which stories a plank is drawn on: its list within the object's story visibility.
TEST_F(PlankHandlerPlankTest, ShownOnStories)
{
    struct Row {
        const char* name;
        const char* list;
        double show2D;
        bool allAbove, allBelow;
        int16_t relAbove, relBelow;
        std::vector<int16_t> shown;  // of the stories -2..5, home 1
    } rows[] = {
        {"an empty list: home only", "", 1, true, true, 0, 0, {1}},
        {"every story the visibility allows", "*", 1, true, true, 0, 0, {-2, -1, 0, 1, 2, 3, 4, 5}},
        {"stories 2 and 4", "2,4", 1, true, true, 0, 0, {1, 2, 4}},
        {"stories 2 and 4, one above", "2,4", 1, false, true, 1, 0, {1, 2}},
        {"every story, two above and one below", "*", 1, false, false, 2, 1, {0, 1, 2, 3}},
        {"not on floor plans", "*", 0, true, true, 0, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto plank = Open(Plank({0, 0, 0, 0, false, 1}, {{"iShowIn2D", {r.show2D}}}).guid);
        plank->GetParams().SetStr("iShow2dStrList", r.list);
        API_StoryVisibility& v = plank->Elem().object.visibility;
        v.showAllAbove = r.allAbove;
        v.showAllBelow = r.allBelow;
        v.showRelAbove = r.relAbove;
        v.showRelBelow = r.relBelow;
        std::vector<int16_t> shown;
        for (int16_t story = -2; story <= 5; ++story)
            if (plank->IsShownOnStory(story))
                shown.push_back(story);
        EXPECT_EQ(shown, r.shown);
    }
}

// A new plank inside a command: the plank part with the host's defaults, the story and
// layer, the object flags, one zero machining row; a material's section, fixed length and
// profile; the plank defaults of the settings, then of the material. The commit creates the
// object in the host as the handler made it.
TEST_F(PlankHandlerPlankTest, NewPlanks)
{
    WriteSettings(dataDir_,
                  "<materials><material id='M' shape='plane' thickness='0.05' height='0.15' fixlen='2.4'>"
                  "<profile><point xym='0 0 15'/><point xym='0.05 0 15'/><point xym='0 0.1 -1'/></profile>"
                  "<settings><plankdefaults><objparam name='iQuality'>C24</objparam></plankdefaults></settings>"
                  "</material><material id='N' shape='plane' thickness='0.04' height='0' density='0.52'/><material id='P' shape='plane' thickness='0' height='0'/></materials>"
                  "<settings><plankdefaults><objparam name='iCnc'>0</objparam>"
                  "<objparam name='iQuality'>C18</objparam></plankdefaults></settings>");
    CWoxOpEnv env;
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().NewPlank(true));
    ASSERT_NE(plank, nullptr);
    const CWoxMaterialPtr m = WoxSettings().BlocksXml().FindMaterial("M");
    ASSERT_NE(m, nullptr);
    InUndoStep([&] { plank->InitNewElem(1, 1, m.get()); });
    const API_ObjectType& o = plank->Elem().object;
    EXPECT_EQ(o.head.typeID, API_ObjectID);
    EXPECT_EQ(o.head.floorInd, 1);
    EXPECT_EQ(o.head.layer, 1);
    EXPECT_EQ(o.libInd, plankPart_);
    EXPECT_TRUE(o.useObjPens && o.useObjMaterials && o.useObjSectAttrs && o.fixedSize);
    EXPECT_FALSE(o.isMirrored);
    EXPECT_TRUE(o.visibility.showOnHome);
    EXPECT_DOUBLE_EQ(plank->GetWidth(), 0.05);
    EXPECT_DOUBLE_EQ(plank->GetHeight(), 0.15);
    EXPECT_DOUBLE_EQ(Num(*plank, "iMatFixLen"), 2.4);
    EXPECT_NEAR(plank->GetLength(), 2.4, 1e-9);
    EXPECT_DOUBLE_EQ(Num(*plank, "iMatProfileTbl"), 0);
    double cell = 0;
    EXPECT_TRUE(plank->GetParams().GetNum("iMatProfileTbl", cell, 4, 1));
    EXPECT_DOUBLE_EQ(cell, 0.05);
    EXPECT_DOUBLE_EQ(Num(*plank, "iCnc"), 0) << "the global plank defaults";
    char text[64];
    EXPECT_TRUE(plank->GetTextProp(0, text, sizeof text));
    EXPECT_STREQ(text, "C24") << "the material's plank defaults come last";
    vx::CParamNumArray mc;
    ASSERT_TRUE(plank->GetParams().GetArray("iMc", mc));
    EXPECT_EQ(mc.RowCount(), 1);
    EXPECT_EQ(mc.GetCell(0, 0), 0);
    // The density: the material's own, else the wood's usual 0.46.
    struct DensityRow {
        const char* material;
        double density;
    } densities[] = {{"M", 0.46}, {"N", 0.52}, {"unknown", 0.46}};
    for (const DensityRow& r : densities) {
        plank->GetParams().SetStr("iMatIdBase", "");
        plank->GetParams().SetStr("iMatId", r.material);
        EXPECT_DOUBLE_EQ(plank->GetDensity(), r.density) << r.material;
    }
    // The size text: the material's id, or the section of a material without one.
    struct SizeRow {
        const char* material;
        const char* text;
    } sizes[] = {{"M", "M"}, {"P", "0.150 x 0.050"}, {"unknown", "unknown"}};
    for (const SizeRow& r : sizes) {
        plank->GetParams().SetStr("iMatId", r.material);
        EXPECT_TRUE(plank->GetTextProp(2, text, sizeof text));
        EXPECT_STREQ(text, r.text) << r.material;
    }
    // The other texts: quality, material, usage; an unknown kind answers nothing.
    plank->GetParams().SetStr("iMatId", "M");
    plank->GetParams().SetStr("iUsageId", "U7");
    struct TextRow {
        int32_t kind;
        bool known;
        const char* text;
    } texts[] = {{0, true, "C24"}, {1, true, "M"}, {3, true, "U7"}, {4, false, ""}, {-1, false, ""}};
    for (const TextRow& r : texts) {
        std::strcpy(text, "stale");
        EXPECT_EQ(plank->GetTextProp(r.kind, text, sizeof text), r.known) << r.kind;
        EXPECT_STREQ(text, r.text) << r.kind;
    }
    EXPECT_TRUE(InUndoStep([&] { return env.Close(nullptr, true); }));
    for (const std::string& l : hostapp::HostUi::Get().ReportLines())
        ADD_FAILURE() << l;

    // Read back from the host: the one object the commit created.
    hostapp::Application& app = hostapp::Application::Get();
    std::vector<API_Guid> objects;
    for (const API_Guid& g : app.ElementGuids()) {
        const hostapp::ElementRec* e = app.FindElement(g);
        if (e != nullptr && !e->deleted && e->rec.header.typeID == API_ObjectID)
            objects.push_back(g);
    }
    ASSERT_EQ(objects.size(), 1u);
    const API_Element made = woxtest::PieceFixture::Fetch(objects[0]);
    EXPECT_EQ(made.object.libInd, plankPart_);
    EXPECT_EQ(made.header.floorInd, 1);
    EXPECT_EQ(made.header.layer, 1);
    EXPECT_TRUE(made.object.useObjPens && made.object.useObjMaterials && made.object.useObjSectAttrs &&
                made.object.fixedSize);
    EXPECT_FALSE(made.object.isMirrored);
    auto stored = Open(objects[0]);
    EXPECT_DOUBLE_EQ(stored->GetWidth(), 0.05);
    EXPECT_DOUBLE_EQ(stored->GetHeight(), 0.15);
    EXPECT_NEAR(stored->GetLength(), 2.4, 1e-9);
    EXPECT_DOUBLE_EQ(Num(*stored, "iCnc"), 0);
    struct StoredText {
        int32_t kind;
        const char* text;
    } storedTexts[] = {{0, "C24"}, {1, "M"}, {3, "U7"}};
    for (const StoredText& r : storedTexts) {
        EXPECT_TRUE(stored->GetTextProp(r.kind, text, sizeof text));
        EXPECT_STREQ(text, r.text) << r.kind;
    }
    vx::CParamNumArray storedMc;
    ASSERT_TRUE(stored->GetParams().GetArray("iMc", storedMc));
    EXPECT_EQ(storedMc.RowCount(), 1);
    EXPECT_EQ(storedMc.GetCell(0, 0), 0);
}

// Without a plank part in the library a new plank stops with the text naming it.
TEST_F(PlankHandlerPlankTest, NoPlankPart)
{
    hostapp::Library::Get().Clear();
    WoxSettings().UpdateLibraryKinds();
    CWoxPlankHandlerPlank plank;
    try {
        InUndoStep([&] { plank.InitNewElem(0, 1, nullptr); });
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot find plank object (", 0), 0u) << e.what();
    }
}

}  // namespace

namespace {

// The upkeep after an edit: a plank under the minimum length is to be deleted and goes with
// the commit; a projection piece is left alone.
TEST_F(PlankHandlerPlankTest, UpdateDependents)
{
    WriteSettings(dataDir_, "<materials/><settings><plankdefaults plankminlen='0.5'/></settings>");
    const API_Guid shortPlank = Plank({}, {{"iEndX", {0.3}}}).guid;
    const API_Guid projection = Plank({}, {{"iIsProjOnly", {1}}, {"iEndX", {0.3}}}).guid;
    const API_Guid longPlank = Plank({}, {{"iEndX", {2}}}).guid;
    CWoxOpEnv env;
    IWoxPlankHandler* piece = env.Container().FindOrCreatePlank(shortPlank, true);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->UpdateDependents(), 3);
    EXPECT_EQ(env.Container().FindOrCreatePlank(projection, true)->UpdateDependents(), 0);
    IWoxPlankHandler* kept = env.Container().FindOrCreatePlank(longPlank, true);
    EXPECT_EQ(kept->UpdateDependents(), 1);
    EXPECT_TRUE(InUndoStep([&] { return env.Close(nullptr, true); }));
    API_Element gone{};
    gone.header.guid = shortPlank;
    EXPECT_NE(ACAPI_Element_Get(&gone), NoError) << "deleted by the commit";
    gone.header.guid = longPlank;
    EXPECT_EQ(ACAPI_Element_Get(&gone), NoError);
}

}  // namespace

namespace {

// Piece identity: a copy is the same piece, a different section, length or text is not.
TEST_F(PlankHandlerPlankTest, Comparison)
{
    const Params base = {{"iEndX", {2}}, {"iRotAngle", {0.3}}};
    auto plank = Open(Plank({1, 2, 0, 30 * kPlankDeg}, base).guid);
    auto copy = Open(Plank({5, 1, 0.5, 80 * kPlankDeg}, base).guid);
    EXPECT_EQ(plank->ComparePiece(*copy, false), 0);
    EXPECT_EQ(plank->ComparePiece(*copy, true), 0);
    struct Row {
        const char* name;
        Params params;
        int32_t answer;
    } rows[] = {
        {"longer", {{"iEndX", {2.5}}}, -1},
        {"narrower", {{"iEndX", {2}}, {"iWidth", {0.05}}}, 1},
        {"a different fixed length", {{"iEndX", {2}}, {"iMatFixLen", {2}}}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto other = Open(Plank({}, r.params).guid);
        EXPECT_EQ(plank->ComparePiece(*other, false), r.answer);
        EXPECT_EQ(other->ComparePiece(*plank, false), -r.answer);
    }
    auto texts = Open(Plank({}, base).guid);
    texts->GetParams().SetStr("iQuality", "C30");
    EXPECT_NE(plank->ComparePiece(*texts, false), 0);
    // The usage differs between a projection and its real piece without telling them apart.
    auto projection = Open(Plank({}, {{"iEndX", {2}}, {"iIsProjOnly", {1}}}).guid);
    projection->GetParams().SetStr("iUsageId", "wall");
    EXPECT_EQ(plank->ComparePieceData(*projection), 0);

    // Machinings: the same rows, stored alike or in another order, are the same piece; a
    // row more or another value is not.
    auto machined = [&](const std::vector<std::vector<double>>& rows) {
        auto piece = Open(Plank({}, base).guid);
        vx::CParamHandler& params = piece->GetParams();
        vx::CParamNumArray mc;
        EXPECT_TRUE(params.NeedEdit());
        EXPECT_TRUE(params.GetArray("iMc", mc));
        EXPECT_TRUE(mc.SetRowCount(int32_t(rows.size())));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                EXPECT_TRUE(mc.SetCell(int32_t(r), int32_t(c), rows[r][c]));
        return piece;
    };
    auto twoCuts = machined({{101, 0.5, 0.1}, {102, 1.5, 0.2}});
    struct McRow {
        const char* name;
        std::vector<std::vector<double>> rows;
        bool same;
    } mcRows[] = {
        {"stored alike", {{101, 0.5, 0.1}, {102, 1.5, 0.2}}, true},
        {"in another order", {{102, 1.5, 0.2}, {101, 0.5, 0.1}}, true},
        {"a row more", {{101, 0.5, 0.1}, {102, 1.5, 0.2}, {103, 1.8, 0.1}}, false},
        {"another value", {{101, 0.5, 0.1}, {102, 1.5, 0.3}}, false},
    };
    for (const McRow& r : mcRows) {
        SCOPED_TRACE(r.name);
        auto other = machined(r.rows);
        EXPECT_EQ(twoCuts->ComparePieceData(*other) == 0, r.same);
        EXPECT_EQ(other->ComparePieceData(*twoCuts) == 0, r.same);
    }
}

}  // namespace

namespace {

// A change of material changes what the two materials' new planks differ in; the user's
// own settings stay.
TEST_F(PlankHandlerPlankTest, ChangeMaterialKeepsUserSettings)
{
    WriteSettings(dataDir_,
                  "<materials><material id='M' shape='plane' thickness='0.05' height='0.15'>"
                  "<settings><plankdefaults><objparam name='iQuality'>C24</objparam></plankdefaults></settings>"
                  "</material><material id='N' shape='plane' thickness='0.04' height='0' density='0.52'/></materials>"
                  "<settings><plankdefaults><objparam name='iQuality'>C18</objparam></plankdefaults></settings>");
    CWoxPlankHandlerPlank plank;
    plank.InitNewElem(0, 1, WoxSettings().BlocksXml().FindMaterial("M").get());
    vx::CParamHandler& params = plank.GetParams();
    params.SetNum("iPriority", 7);
    params.SetNum("iEndX", 2);
    plank.ChangeMaterial("N", "N-shown");
    char text[64];
    EXPECT_TRUE(plank.GetTextProp(0, text, sizeof text));
    EXPECT_STREQ(text, "C18") << "the new material's defaults";
    EXPECT_EQ(params.GetNumX("iPriority"), 7) << "the user's own setting";
    EXPECT_DOUBLE_EQ(plank.GetWidth(), 0.04);
    EXPECT_DOUBLE_EQ(plank.GetHeight(), 0.15) << "a material without a height leaves it";
    EXPECT_TRUE(plank.GetMatIdBase(text, sizeof text));
    EXPECT_STREQ(text, "N");
    plank.GetMatId(text, sizeof text);
    EXPECT_STREQ(text, "N-shown");
}

}  // namespace

namespace {

// The iMc rows of one drilling of 0.02 across on the side at (x, y) of the face, and the zero
// row after it.
std::vector<double> DrillRows(double x, double y, double side = 1)
{
    std::vector<double> rows(32, 0.0);
    rows[0] = 302;
    rows[1] = x;
    rows[2] = y;
    rows[3] = 0.02;
    rows[4] = 0.05;
    rows[5] = side;
    return rows;
}

// Where the plank's first machining, a drilling, lies in the model: its point on its face.
Vector3D DrillPoint(CWoxPlankHandlerPlank& plank)
{
    CWoxPlankBody body(&plank);
    const CWoxMcBase& mc = plank.GetMcList().At(0);
    Vector3D p;
    body.faces[mc.GetSide() - 1].ToWorld(mc.par[1], mc.par[2], p);
    return p;
}

// Reverse keeps the body and its machinings where they were; mirroring by a plane, and
// opening an object the host holds mirrored, mirror both.
TEST_F(PlankHandlerPlankTest, ReverseAndMirrorKeepTheBodyAndMachinings)
{
    CWoxOpEnv env;
    struct Row {
        const char* name;
        Placement at;
        Params params;
    } rows[] = {
        {"horizontal", {1, 2, 0.5, 30 * kPlankDeg}, {{"iEndX", {2}}, {"iRotAngle", {0.3}}, {"iMc", DrillRows(0.5, 0.03)}}},
        {"rising", {1, 2, 0.5, 30 * kPlankDeg},
         {{"iEndX", {2}}, {"iEndY", {0.5}}, {"iEndZ", {1}}, {"iRotAngle", {0.3}}, {"iMc", DrillRows(0.7, 0.02)}}},
        {"vertical", {1, 2, 0, 40 * kPlankDeg},
         {{"iEndX", {0}}, {"iEndZ", {2}}, {"iRotAngle", {0.3}}, {"iMc", DrillRows(0.5, 0.03)}}},
        {"vertical within a degree", {1, 2, 0, 40 * kPlankDeg},
         {{"iEndX", {0.02}}, {"iEndZ", {2}}, {"iRotAngle", {0.3}}, {"iMc", DrillRows(0.5, 0.03)}}},
    };
    const PlaneEq plane = MakePlane({1, 1, 0}, Vector3D{1, 0.5, 0.3} * (1 / Vector3D{1, 0.5, 0.3}.Length()));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto plank = Open(Plank(r.at, r.params).guid);
        const Vector3D drill = DrillPoint(*plank);
        const std::vector<Vector3D> corners = Corners(*plank);
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);

        EXPECT_TRUE(plank->Reverse());
        ExpectSamePoints(Corners(*plank), corners, 1e-9);
        CWoxBottomLine3D reversed;
        plank->GetBottomLine3D(reversed, 0);
        ExpectNear(reversed.p0, line.p1, 1e-9, "begin at the old end");
        ExpectNear(DrillPoint(*plank), drill, 1e-9, "reversed");

        auto byPlane = Open(Plank(r.at, r.params).guid);
        CWoxPlankBody body(byPlane.get());
        byPlane->MirrorByPlane(body, plane);
        std::vector<Vector3D> expectedCorners = corners;
        for (Vector3D& c : expectedCorners)
            c.MirrorByPlane(plane);
        ExpectSamePoints(Corners(*byPlane), expectedCorners, 1e-9);
        Vector3D expected = drill;
        expected.MirrorByPlane(plane);
        ExpectNear(DrillPoint(*byPlane), expected, 1e-9, "mirrored by a plane");

        // The host mirrors an object in the plane of its local y axis.
        Placement mirroredAt = r.at;
        mirroredAt.mirrored = true;
        const API_Guid mirroredGuid = Plank(mirroredAt, r.params).guid;
        const API_Box3D hostBox = HostBox(mirroredGuid);
        auto mirrored = Open(mirroredGuid);
        const PlaneEq objectPlane =
            MakePlane({r.at.x, r.at.y, 0}, Vector3D{std::cos(r.at.angle), std::sin(r.at.angle), 0});
        expected = drill;
        expected.MirrorByPlane(objectPlane);
        ExpectNear(DrillPoint(*mirrored), expected, 1e-9, "mirrored object opened");
        ExpectBoxNear(LineBox(*mirrored), hostBox, 1e-9);
        std::vector<Vector3D> mirroredCorners = corners;
        for (Vector3D& c : mirroredCorners)
            c.MirrorByPlane(objectPlane);
        ExpectSamePoints(Corners(*mirrored), mirroredCorners, 1e-9);
    }
    EXPECT_TRUE(InUndoStep([&] { return env.Close(nullptr, true); }));
}

// Mode 1 takes the same piece turned over or end for end as equal: a drilling on the top
// mirrored across, and a reversed copy. What cannot be the same piece stays unequal.
TEST_F(PlankHandlerPlankTest, TurnedPiecesCompareEqualInMode1)
{
    auto plank = Open(Plank({}, {{"iEndX", {2}}, {"iMc", DrillRows(0.5, 0.03)}}).guid);
    auto across = Open(Plank({3, 1}, {{"iEndX", {2}}, {"iMc", DrillRows(0.5, 0.07)}}).guid);
    EXPECT_NE(plank->ComparePiece(*across, false), 0);
    EXPECT_EQ(plank->ComparePiece(*across, true), 0);
    EXPECT_EQ(across->ComparePiece(*plank, true), 0);

    auto reversed = Open(plank->Guid());
    reversed->Reverse();
    EXPECT_NE(plank->ComparePiece(*reversed, false), 0);
    EXPECT_EQ(plank->ComparePiece(*reversed, true), 0);

    // A groove on the top mirrored across lies on the other side of the middle; saved, it
    // runs forwards from its other edge.
    auto groove = [](double x1, double y1, double x2, double y2) {
        std::vector<double> rows(32, 0.0);
        const double values[9] = {301, x1, y1, x2, y2, 0.01, 0.03, 0, 1};
        std::copy(values, values + 9, rows.begin());
        return rows;
    };
    auto grooved = Open(Plank({}, {{"iEndX", {2}}, {"iMc", groove(0.5, 0.02, 1.5, 0.02)}}).guid);
    auto groovedAcross = Open(Plank({3, 1}, {{"iEndX", {2}}, {"iMc", groove(0.5, 0.05, 1.5, 0.05)}}).guid);
    EXPECT_NE(grooved->ComparePiece(*groovedAcross, false), 0);
    EXPECT_EQ(grooved->ComparePiece(*groovedAcross, true), 0);
    EXPECT_EQ(groovedAcross->ComparePiece(*grooved, true), 0);

    const std::vector<double> profile = {0, 0, 15, 0.1, 0, 15, 0.05, 0.2, 15, 0, 0, -1};
    struct Row {
        const char* name;
        Params mine, theirs;
    } rows[] = {
        {"a drilling elsewhere along", {{"iMc", DrillRows(0.5, 0.03)}}, {{"iMc", DrillRows(0.8, 0.03)}}},
        {"a real profile",
         {{"iMc", DrillRows(0.5, 0.03)}, {"iMatProfileTbl", profile}},
         {{"iMc", DrillRows(0.5, 0.07)}, {"iMatProfileTbl", profile}}},
        {"a drilling on the right and on the left", {{"iMc", DrillRows(0.5, 0.1, 2)}}, {{"iMc", DrillRows(0.5, 0.1, 4)}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Params mine = r.mine, theirs = r.theirs;
        mine.push_back({"iEndX", {2}});
        theirs.push_back({"iEndX", {2}});
        auto a = Open(Plank({}, mine).guid);
        auto b = Open(Plank({}, theirs).guid);
        const int32_t mode0 = a->ComparePiece(*b, false);
        EXPECT_NE(mode0, 0);
        EXPECT_EQ(a->ComparePiece(*b, true), mode0);
    }
}

}  // namespace

namespace {

// The section profile table: the first contour with its first vertex again closing it, y
// moved by the offset; read back as the same polygon, at several scales.
TEST_F(PlankHandlerPlankTest, ProfilePolygon)
{
    auto plank = Open(Plank({}, {}).guid);
    for (double scale : {1.0, 0.01, 100.0}) {
        SCOPED_TRACE(scale);
        PolyShape shape;
        // An L: the outer contour, and a hole that is not written.
        const double pts[][2] = {{0, 0}, {0.1, 0}, {0.1, 0.05}, {0.04, 0.05}, {0.04, 0.2}, {0, 0.2}};
        for (const auto& p : pts)
            shape.AddVertex(p[0] * scale, p[1] * scale);
        shape.CloseContour();
        shape.AddVertex(0.01 * scale, 0.01 * scale);
        shape.AddVertex(0.02 * scale, 0.01 * scale);
        shape.AddVertex(0.02 * scale, 0.02 * scale);
        ASSERT_TRUE(shape.Finish());
        ASSERT_TRUE(plank->SetProfilePoly(shape, 0.5 * scale));
        vx::CParamNumArray table;
        ASSERT_TRUE(plank->GetParams().GetArray("iMatProfileTbl", table));
        ASSERT_EQ(table.RowCount(), 3 * 7);
        EXPECT_EQ(table.GetCell(2, 0), 15);
        EXPECT_EQ(table.GetCell(20, 0), -1);
        EXPECT_DOUBLE_EQ(table.GetCell(18, 0), table.GetCell(0, 0)) << "the closing row repeats the first vertex";
        EXPECT_DOUBLE_EQ(table.GetCell(19, 0), table.GetCell(1, 0));

        PolyShape read;
        ASSERT_TRUE(plank->GetProfilePoly(read));
        double area = 0, second = 0;
        ASSERT_TRUE(read.GetArea(area, second));
        // 0.1 x 0.05 and 0.04 x 0.15, without the hole.
        EXPECT_NEAR(area, (0.005 + 0.006) * scale * scale, 1e-12 * scale * scale);
        EXPECT_NEAR(read.Box().yMin, 0.5 * scale, 1e-12 * scale);
        EXPECT_NEAR(read.Box().yMax, 0.7 * scale, 1e-12 * scale);
        EXPECT_EQ(read.GetHoleCount(), 0);
    }
    PolyShape empty;
    ASSERT_TRUE(plank->SetProfilePoly(empty, 0));
    vx::CParamNumArray table;
    ASSERT_TRUE(plank->GetParams().GetArray("iMatProfileTbl", table));
    EXPECT_EQ(table.RowCount(), 1) << "an empty polygon writes one row";
    PolyShape read;
    EXPECT_FALSE(plank->GetProfilePoly(read)) << "fewer than three rows";

    auto bare = Open(Plank({}, {}, 1, {"iMatProfileTbl"}).guid);
    EXPECT_FALSE(bare->SetProfilePoly(empty, 0));
    EXPECT_FALSE(bare->GetProfilePoly(read));
}

// The display parameters, the story, the layer and the group come from the other plank.
TEST_F(PlankHandlerPlankTest, CopyDisplayFrom)
{
    auto plank = Open(Plank({}, {{"iCnc", {1}}, {"iShowID", {0}}}).guid);
    auto other = Open(Plank({0, 0, 0, 0, false, 1},
                            {{"iShowID", {1}}, {"iPenID", {5}}, {"iFontSizeBase", {3.5}}, {"iCnc", {0}},
                             {"iProfBlock", {2}}, {"iProfY1", {0.1}}, {"iProfY2", {0.3}}})
                          .guid);
    other->GetParams().SetStr("iFontName", "Arial");
    other->Elem().header.layer = 3;
    other->Elem().header.groupGuid = other->Guid();  // any GUID will do
    plank->CopyDisplayFrom(*other);
    for (const char* name : {"iShowID", "iPenID", "iFontSizeBase", "iCnc", "iProfBlock", "iProfY1", "iProfY2"})
        EXPECT_DOUBLE_EQ(Num(*plank, name), Num(*other, name)) << name;
    char font[64] = "";
    plank->GetParams().GetStr("iFontName", font, sizeof font);
    EXPECT_STREQ(font, "Arial");
    const API_Elem_Head& head = plank->Elem().header;
    EXPECT_EQ(head.floorInd, 1);
    EXPECT_EQ(head.layer, 3);
    EXPECT_TRUE(head.groupGuid == other->Guid());
    const API_Elem_Head& mask = plank->GetElemMask()->header;
    EXPECT_NE(mask.floorInd, 0);
    EXPECT_NE(mask.layer, 0);
    EXPECT_FALSE(mask.groupGuid == APINULLGuid);
}

// A change of material copies each of the seven attribute fields of the record that the two
// materials' new planks differ in; the others keep what the user chose.
TEST_F(PlankHandlerPlankTest, ChangeMaterialAttributeFields)
{
    WriteSettings(dataDir_,
                  "<materials><material id='M' shape='plane' thickness='0.05' height='0.15'/>"
                  "<material id='N' shape='plane' thickness='0.04' height='0.1'><settings><plankdefaults>"
                  "<elemparam name='pen'>5</elemparam><elemparam name='cutlinepen'>6</elemparam>"
                  "<elemparam name='cutfillpen'>7</elemparam><elemparam name='cutfillbgpen'>8</elemparam>"
                  "</plankdefaults></settings></material></materials><settings/>");
    CWoxPlankHandlerPlank plank;
    plank.InitNewElem(0, 1, WoxSettings().BlocksXml().FindMaterial("M").get());
    API_ObjectType& o = plank.Elem().object;
    struct Row {
        int16_t API_ObjectType::*field;
        const char* name;
        int16_t user, after;  // the user's choice, and the value after the change
    } rows[] = {
        {&API_ObjectType::pen, "pen", 2, 5},
        {&API_ObjectType::ltypeInd, "ltypeInd", 3, 3},
        {&API_ObjectType::mat, "mat", 4, 4},
        {&API_ObjectType::sectFill, "sectFill", 5, 5},
        {&API_ObjectType::sectFillPen, "sectFillPen", 9, 7},
        {&API_ObjectType::sectBGPen, "sectBGPen", 10, 8},
        {&API_ObjectType::sectContPen, "sectContPen", 11, 6},
    };
    for (const Row& r : rows)
        o.*r.field = r.user;
    std::memset(static_cast<void*>(plank.GetElemMask()), 0, sizeof(API_Element));
    plank.ChangeMaterial("N", nullptr);
    const API_ObjectType& mask = plank.GetElemMask()->object;
    for (const Row& r : rows) {
        EXPECT_EQ(o.*r.field, r.after) << r.name;
        EXPECT_EQ(mask.*r.field != 0, r.user != r.after) << r.name << ": marked only when copied";
    }
    EXPECT_DOUBLE_EQ(plank.GetWidth(), 0.04);
}

}  // namespace

namespace {

using woxtest::ObserverProbe;

// The upkeep calls the observer once and runs a second pass when it reports a change; a new
// copy holds its source's owner references for the call only; an unchanged plank is left
// alone unless it skips the save check.
TEST_F(PlankHandlerPlankTest, UpdateDependentsAndTheObserver)
{
    WriteSettings(dataDir_, "<materials/><settings/><observer><![CDATA[\n"
                            "function OnPostClean(ref, value)\n"
                            "  record(value)\n"
                            "  return 1\n"
                            "end\n]]></observer>");
    ASSERT_TRUE(woxtest::RegisterObserverProbe());

    const API_Guid source = Plank({}, {{"iEndX", {2}}}).guid;
    const API_Guid owner = Plank({5, 5}, {}).guid;
    CWoxOpEnv env;
    IWoxPlankHandler* plank = env.Container().FindOrCreatePlank(source, true);
    ASSERT_NE(plank, nullptr);
    plank->GetElemRefs().Add(kRefElemLayer, owner);
    CWoxElemBase* copy = plank->DuplicateInEnv(0);
    ASSERT_NE(copy, nullptr);
    ObserverProbe::piece = copy;
    EXPECT_EQ(copy->UpdateDependents(), 1);
    ASSERT_EQ(ObserverProbe::calls.size(), 1u) << "one second pass, without a second call";
    EXPECT_EQ(ObserverProbe::calls[0], std::make_pair(1, 1)) << "a new piece, holding its source's owner";
    EXPECT_EQ(copy->GetElemRefs().Count(), 0u) << "the lent references go back";
    EXPECT_NE(copy->Flags() & kPieceFlagObserverChanged, 0u);
    EXPECT_NE(copy->Flags() & kPieceFlagCleaned, 0u);
    EXPECT_EQ(copy->Flags() & kPieceFlagUpkeepRunning, 0u);

    // A piece with nothing to write is left alone unless it skips the save check. (A plank
    // always has: fitting its ends takes its machining list, which its save writes back.)
    ObserverProbe::calls.clear();
    ObserverProbe::piece = nullptr;
    woxtest::TestPiece still(Plank({1, 1}, {{"iEndX", {2}}}).guid);
    EXPECT_EQ(still.IWoxPlankHandler::UpdateDependents(), 1);
    EXPECT_TRUE(ObserverProbe::calls.empty());
    still.Flags() |= kPieceFlagSkipSaveCheck;
    EXPECT_EQ(still.IWoxPlankHandler::UpdateDependents(), 1);
    ASSERT_EQ(ObserverProbe::calls.size(), 1u);
    EXPECT_EQ(ObserverProbe::calls[0].first, 2) << "an existing piece";
    EXPECT_TRUE(InUndoStep([&] { return env.Close(nullptr, true); }));
}

// An end-of-plank ending that lies 0.2 inside the end shortens the plank by 0.2 when it is
// saved; a plain copy made in the environment takes no operations.
TEST_F(PlankHandlerPlankTest, SaveFitsTheEndsAndPlainCopiesTakeNoOperations)
{
    std::vector<double> ending(32, 0.0);
    ending[0] = 201;
    ending[1] = 90;
    ending[2] = 90;
    ending[3] = 0.2;
    const API_Guid g = Plank({1, 2, 0.5, 30 * kPlankDeg}, {{"iEndX", {2}}, {"iEndZ", {0.4}}, {"iMc", ending}}).guid;
    const API_Guid withOps = Plank({}, {{"iEndX", {2}}}).guid;
    DataBlockStore store;
    const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    store.SetBlock(kOpContainerTag, sizeof bytes, 1, bytes);
    API_Element e = woxtest::PieceFixture::Fetch(withOps);
    InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });

    {
        // Not committed: the stored operations are no real ones.
        CWoxOpEnv env;
        IWoxPlankHandler* source = env.Container().FindOrCreatePlank(withOps, true);
        ASSERT_NE(source, nullptr);
        CWoxElemBase* copy = source->DuplicateInEnv(0);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(env.Container().Contains(copy));
        EXPECT_EQ(source->Flags() & kElemFlagDuplicatedWithOps, 0u);
        EXPECT_TRUE(copy->GetOpsData().store.Find(kOpContainerTag) == nullptr) << "no operations copied";
    }
    CWoxBottomLine3D before;
    Open(g)->GetBottomLine3D(before, 0);
    {
        CWoxOpEnv env;
        IWoxPlankHandler* plank = env.Container().FindOrCreatePlank(g, true);
        ASSERT_NE(plank, nullptr);
        plank->GetParams().SetStr("iQuality", "C24");
        EXPECT_TRUE(InUndoStep([&] { return env.Close(nullptr, true); }));
        for (const std::string& l : hostapp::HostUi::Get().ReportLines())
            ADD_FAILURE() << l;
    }
    auto saved = Open(g);
    CWoxBottomLine3D after;
    saved->GetBottomLine3D(after, 0);
    EXPECT_NEAR(after.length, before.length - 0.2, 1e-9);
    ExpectNear(after.p0, before.p0, 1e-9, "begin");
    ExpectNear(after.p1, before.p1 - before.xDir * 0.2, 1e-9, "end");
    EXPECT_NEAR(Num(*saved, "iLen"), before.length - 0.2, 1e-9);
}

}  // namespace

namespace {

// A save asks for the stored form and the body many times; what is kept of an earlier
// answer must follow every change, the ones made through records handed out included.
TEST_F(PlankHandlerPlankTest, KeptFormAndBodyFollowEveryChange)
{
    struct Row {
        const char* name;
        bool handOut;  // the begin's record is handed out before the first run
        // Moves the begin 0.5 along the plank, after the stored form was worked out once.
        std::function<void(CWoxPlankHandlerPlank&, API_AddParType* handed)> edit;
    } rows[] = {
        {"a number written", false, [](CWoxPlankHandlerPlank& p, API_AddParType*) { p.GetParams().SetNum("iBegX", 0.5); }},
        {"a record handed out before, written after", true,
         [](CWoxPlankHandlerPlank&, API_AddParType* handed) { handed->value.real = 0.5; }},
        {"a record by index", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) {
             vx::CParamHandler& params = p.GetParams();
             params.GetParamByIndex(params.LookUpParam("iBegX")->index - 1)->value.real = 0.5;
         }},
        {"the record moved", false, [](CWoxPlankHandlerPlank& p, API_AddParType*) { p.Elem().object.pos.x += 0.5; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const API_Guid guid = Plank({1, 2, 0, 0}, {{"iEndX", {2}}}).guid;
        auto plank = Open(guid);
        API_AddParType* handed = row.handOut ? plank->GetParams().FindParam("iBegX") : nullptr;
        plank->NormalizeParams();
        plank->NormalizeParams();  // changes nothing: its answer is kept
        const CWoxPlankBody before(plank.get());
        EXPECT_NEAR(before.bottomLine.p0.x, 1.0, 1e-12);
        row.edit(*plank, handed);
        plank->NormalizeParams();
        EXPECT_NEAR(plank->Elem().object.pos.x, 1.5, 1e-12) << "the begin is at the object";
        EXPECT_NEAR(Num(*plank, "iBegX"), 0.0, 1e-12);
        const CWoxPlankBody after(plank.get());
        EXPECT_NEAR(after.bottomLine.p0.x, 1.5, 1e-12);
        // The body handed out again equals one made afresh from the same bottom line.
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        CWoxPlankBody fresh;
        ASSERT_TRUE(fresh.BuildFaces(line, PlankBodyOffsets()));
        const CWoxPlankBody again(plank.get());
        API_Box3D a, b;
        again.GetBoundingBox(a);
        fresh.GetBoundingBox(b);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        for (int f = 0; f < 6; ++f) {
            EXPECT_EQ(again.faces[f].vertices.size(), fresh.faces[f].vertices.size());
            EXPECT_EQ(std::memcmp(&again.faces[f].plane, &fresh.faces[f].plane, sizeof(PlaneEq)), 0);
        }
    }
}

// The bottom line is kept between questions; what is kept must follow every change of what
// it is made of, and a read that recorded an error records it again.
TEST_F(PlankHandlerPlankTest, KeptBottomLineFollowsEveryChange)
{
    struct Row {
        const char* name;
        bool handOut;  // the end's record is handed out before the first question
        std::function<void(CWoxPlankHandlerPlank&, API_AddParType* handed)> edit;
        Vector3D p0, p1;
    } rows[] = {
        {"a number written", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) { p.GetParams().SetNum("iEndX", 3); }, {1, 2, 0}, {4, 2, 0}},
        {"the machining list written, then a number", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) {
             p.GetMcList();
             p.FlushMcList();
             p.GetParams().SetNum("iEndX", 3);
         },
         {1, 2, 0}, {4, 2, 0}},
        {"a number written, then the machining list", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) {
             p.GetParams().SetNum("iEndX", 3);
             p.GetMcList();
             p.FlushMcList();
         },
         {1, 2, 0}, {4, 2, 0}},
        {"a record handed out before, written after", true,
         [](CWoxPlankHandlerPlank&, API_AddParType* handed) { handed->value.real = 3; }, {1, 2, 0}, {4, 2, 0}},
        {"the record moved", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) { p.Elem().object.pos.x += 0.5; }, {1.5, 2, 0}, {3.5, 2, 0}},
        {"the record raised", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) { p.Elem().object.level = 0.25; }, {1, 2, 0.25}, {3, 2, 0.25}},
        {"another story", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) { p.Elem().header.floorInd = 1; }, {1, 2, 3}, {3, 2, 3}},
        {"the record mirrored", false,
         [](CWoxPlankHandlerPlank& p, API_AddParType*) { p.Elem().object.isMirrored = true; }, {1, 2, 0}, {-1, 2, 0}},
        {"the story raised", false,
         [](CWoxPlankHandlerPlank&, API_AddParType*) { hostapp::Application::Get().Stories()[0].level = 0.5; },
         {1, 2, 0.5}, {3, 2, 0.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hostapp::Application::Get().Stories()[0].level = 0.0;
        auto plank = Open(Plank({1, 2, 0, 0}, {{"iEndX", {2}}}).guid);
        API_AddParType* handed = row.handOut ? plank->GetParams().FindParam("iEndX") : nullptr;
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        plank->GetBottomLine3D(line, 0);
        EXPECT_NEAR(line.p1.x, 3.0, 1e-12);
        row.edit(*plank, handed);
        plank->GetBottomLine3D(line, 0);
        for (const auto& [got, want] : {std::pair{line.p0, row.p0}, std::pair{line.p1, row.p1}}) {
            EXPECT_NEAR(got.x, want.x, 1e-12);
            EXPECT_NEAR(got.y, want.y, 1e-12);
            EXPECT_NEAR(got.z, want.z, 1e-12);
        }
    }
    // A part without the projection flag: each read of the line records its absence.
    auto plank = Open(Plank({1, 2, 0, 0}, {{"iEndX", {2}}}, 1, {"iIsProjOnly"}).guid);
    vx::CParamHandler& params = plank->GetParams();
    CWoxBottomLine3D line;
    plank->GetBottomLine3D(line, 0);
    const GSErrCode err = params.GetErrCode();
    const std::string context = params.GetErrContext();
    EXPECT_NE(err, NoError);
    params.SetError(NoError, "");
    plank->GetBottomLine3D(line, 0);
    EXPECT_EQ(params.GetErrCode(), err);
    EXPECT_EQ(params.GetErrContext(), context);
}

// A list written once is not written again while nothing it is written from changed; a
// machining changed in place, through a list taken before the write, and a plank made shorter
// than where a machining lies are both written.
TEST_F(PlankHandlerPlankTest, MachiningListWrittenAgainAfterEveryChange)
{
    struct Row {
        const char* name;
        std::function<void(CWoxPlankHandlerPlank&, CWoxMcList&)> edit;
        int32_t rows;    // iMc rows after the second write, the zero row included
        double drillX;   // the first row's par1, when there is a drilling
    } rows[] = {
        {"nothing changed", [](CWoxPlankHandlerPlank&, CWoxMcList&) {}, 2, 0.5},
        {"the drilling moved in place", [](CWoxPlankHandlerPlank&, CWoxMcList& list) { list.At(0).par[1] = 0.8; }, 2,
         0.8},
        {"the plank made shorter than the drilling's place",
         [](CWoxPlankHandlerPlank& p, CWoxMcList&) { p.GetParams().SetNum("iEndX", 0.4); }, 1, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto plank = Open(Plank({}, {{"iEndX", {2}}, {"iMc", DrillRows(0.5, 0.03)}}).guid);
        CWoxMcList& list = plank->GetMcList();
        plank->FlushMcList();
        row.edit(*plank, list);
        plank->GetMcList();
        plank->FlushMcList();
        vx::CParamNumArray mc;
        ASSERT_TRUE(plank->GetParams().GetArray("iMc", mc));
        EXPECT_EQ(mc.RowCount(), row.rows);
        if (row.rows > 1)
            EXPECT_DOUBLE_EQ(mc.GetCell(0, 1), row.drillX);
        else
            EXPECT_EQ(mc.GetCell(0, 0), 0);
    }
}

// The kept plain body handed out where it is kept: built in its place again when the plank
// changed, the same faces a body made afresh has, and naming its plank; none for a section
// too thin for faces.
TEST_F(PlankHandlerPlankTest, PlainBodyFollowsEveryChangeInItsPlace)
{
    auto plank = Open(Plank({1, 2, 0, 0}, {{"iEndX", {2}}}).guid);
    const CWoxPlankBody* first = plank->PlainBody();
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->bottomLine.p0.x, 1.0, 1e-12);
    EXPECT_EQ(first->handler, plank.get());
    plank->GetParams().SetNum("iBegX", 0.5);
    const CWoxPlankBody* second = plank->PlainBody();
    ASSERT_EQ(second, first);
    EXPECT_NEAR(second->bottomLine.p0.x, 1.5, 1e-12);
    CWoxBottomLine3D line;
    plank->GetBottomLine3D(line, 0);
    CWoxPlankBody fresh;
    ASSERT_TRUE(fresh.BuildFaces(line, PlankBodyOffsets()));
    const CWoxPlankBody copied(plank.get());
    for (const CWoxPlankBody* body : {second, &copied}) {
        EXPECT_EQ(std::memcmp(&body->bottomLine, &fresh.bottomLine, sizeof line), 0);
        for (int f = 0; f < 6; ++f) {
            ASSERT_EQ(body->faces[f].vertices.size(), fresh.faces[f].vertices.size());
            EXPECT_EQ(std::memcmp(&body->faces[f].plane, &fresh.faces[f].plane, sizeof(PlaneEq)), 0);
            for (size_t v = 0; v < fresh.faces[f].vertices.size(); ++v) {
                EXPECT_EQ(body->faces[f].vertices[v].x, fresh.faces[f].vertices[v].x);
                EXPECT_EQ(body->faces[f].vertices[v].y, fresh.faces[f].vertices[v].y);
            }
        }
    }
    plank->GetParams().SetNum("iWidth", 1e-5);
    EXPECT_EQ(plank->PlainBody(), nullptr);
    const CWoxPlankBody thin(plank.get());
    EXPECT_EQ(thin.faces[0].vertices.size(), 0u);
    plank->GetParams().SetNum("iWidth", 0.1);
    ASSERT_NE(plank->PlainBody(), nullptr);
    EXPECT_NEAR(plank->PlainBody()->bottomLine.width, 0.1, 1e-12);
}

// A plank body with offsets is never the kept plain one.
TEST_F(PlankHandlerPlankTest, BodiesWithOffsetsAreMadeAfresh)
{
    auto plank = Open(Plank({}, {{"iEndX", {2}}, {"iWidth", {0.1}}}).guid);
    const CWoxPlankBody plain(plank.get());
    CWoxPlankBody wider;
    PlankBodyOffsets offsets;
    offsets.left = 0.1;
    ASSERT_TRUE(wider.SetPlankOffset(plank.get(), offsets));
    EXPECT_NEAR(wider.bottomLine.width, plain.bottomLine.width + 0.1, 1e-12);
    const CWoxPlankBody plainAgain(plank.get());
    EXPECT_NEAR(plainAgain.bottomLine.width, plain.bottomLine.width, 1e-12);
}

}  // namespace
