/*
 * Checks the mapping between the 2D coordinates of a section window and the 3D model, and the
 * cases in which there is no such mapping. The plane is set up either straight from a section
 * record with its main line, or by the constructor and InitFromWindow from the host's current
 * window. The valid flag then tells whether ToModel and FromModel can be used. The window tests
 * have to prepare the section element and make its window current before they construct a
 * SectionViewPlane, because the constructor already reads that state.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ApiDrawing.h"
#include "ApiSectionView.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "geometry/SectionViewPlane.h"

namespace {

// The type is written as given, even for a wall, so a refusal row can differ from a good one in
// just one property of the record.
API_Element Section(API_ElemTypeID type, bool reversed, bool hasMemo = true)
{
    API_Element e{};
    API_SectionViewType s{};
    s.head.typeID = type;
    s.head.hasMemo = hasMemo ? 1 : 0;
    s.reversedSide = reversed;
    SetElemRecord(e, s);
    return e;
}

class SectionView : public woxtest::HostFixture {};

TEST_F(SectionView, FloorPlanWindowGivesNoPlane)
{
    SectionViewPlane svp;
    EXPECT_FALSE(svp.valid);
    Vector3D x, y, p(1, 2, 3);
    EXPECT_EQ(svp.InitFromWindow(x, y), APIERR_GENERAL);
    // Without a plane both conversions return false and leave the point as it was.
    EXPECT_FALSE(svp.ToModel(p));
    EXPECT_FALSE(svp.FromModel(p));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.z, 3.0);
}

TEST_F(SectionView, SectionLineRefusals)
{
    const API_Coord two[] = {{0, 0}, {4, 0}}, three[] = {{0, 0}, {4, 0}, {4, 4}}, same[] = {{1, 1}, {1, 1}};
    struct Row {
        const char* name;
        API_Element elem;
        const API_Coord* coords;
        int32_t count;
        GSErrCode result;
    } rows[] = {
        {"a section", Section(API_CutPlaneID, false), two, 2, NoError},
        {"an elevation", Section(API_ElevationID, false), two, 2, NoError},
        {"an interior elevation", Section(API_InteriorElevationID, true), two, 2, NoError},
        {"a main line of three points", Section(API_CutPlaneID, false), three, 3, APIERR_GENERAL},
        {"a main line of no length", Section(API_CutPlaneID, false), same, 2, APIERR_GENERAL},
        {"not a section", Section(API_WallID, false), two, 2, APIERR_GENERAL},
        {"without memo", Section(API_CutPlaneID, false, false), two, 2, APIERR_GENERAL},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SectionViewPlane svp;
        Vector3D x, y;
        EXPECT_EQ(svp.InitFromSection(r.elem, r.coords, r.count, x, y), r.result);
        // The plane is valid exactly when the setup returned NoError, so a refused line leaves it
        // unusable.
        EXPECT_EQ(svp.valid, r.result == NoError);
    }
}

TEST_F(SectionView, WindowAndModelBothWays)
{
    const API_Coord line[] = {{0, 1}, {4, 1}};
    struct Row {
        const char* name;
        bool reversed;
        // The line starts at (0, 1) and runs along +x. Unreversed, window x grows towards -x from
        // that start, so 2 becomes -2; reversed, it becomes +2. The line's y of 1 is kept, and
        // window y 1.5 becomes the height z.
        Vector3D model;  // of the window point (2, 1.5)
    } rows[] = {
        {"looking at the line's left side", false, {-2, 1, 1.5}},
        {"looking from its other side", true, {2, 1, 1.5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SectionViewPlane svp;
        Vector3D x, y;
        ASSERT_EQ(svp.InitFromSection(Section(API_CutPlaneID, r.reversed), line, 2, x, y), NoError);
        EXPECT_EQ(y.z, 1.0);
        // The plane y = 1 is unbounded: (7, 1, 3) lies on it although the line ends at x = 4.
        EXPECT_NEAR(PlaneDist(svp.plane, {7, 1, 3}), 0.0, 1e-12);
        Vector3D p(2, 1.5, 0);
        ASSERT_TRUE(svp.ToModel(p));
        EXPECT_NEAR(p.x, r.model.x, 1e-12);
        EXPECT_NEAR(p.y, r.model.y, 1e-12);
        EXPECT_NEAR(p.z, r.model.z, 1e-12);
        Vector3D q = r.model + Vector3D(0, 5, 0);  // off the plane: projected onto it
        ASSERT_TRUE(svp.FromModel(q));
        EXPECT_NEAR(q.x, 2, 1e-12);
        EXPECT_NEAR(q.y, 1.5, 1e-12);
        EXPECT_EQ(q.z, 0.0);
    }
}

}  // namespace

namespace {

// A section window of the host, linked to its section element.
API_Guid OpenSectionWindow(std::vector<std::array<double, 2>> mainLine, bool reversed = false)
{
    hostapp::Application& app = hostapp::Application::Get();
    API_Guid guid = app.AddElement(API_CutPlaneID);
    hostapp::ElementRec& e = *app.FindElement(guid);
    e.geometry.points = std::move(mainLine);
    auto rec = ElemRecordAs<API_SectionViewType>(e.rec);
    rec.reversedSide = reversed;
    SetElemRecord(e.rec, rec);
    // Made current last, when the main line and the viewing side are already stored, so that a
    // plane constructed after this call finds both.
    hostapp::HostUi::Get().SetCurrentWindow(APIWind_SectionID, guid);
    return guid;
}

TEST_F(SectionView, SectionWindowMapsBothWaysAndKeepsItsDatabase)
{
    const API_Guid guid = OpenSectionWindow({{0, 1}, {4, 1}}, true);
    SectionViewPlane svp;
    ASSERT_TRUE(svp.valid);
    Vector3D p(2, 1.5, 0);
    ASSERT_TRUE(svp.ToModel(p));
    EXPECT_NEAR(p.x, 2, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_NEAR(p.z, 1.5, 1e-12);
    Vector3D q(3, 4, 2);  // off the plane: projected onto it
    ASSERT_TRUE(svp.FromModel(q));
    EXPECT_NEAR(q.x, 3, 1e-12);
    EXPECT_NEAR(q.y, 2, 1e-12);
    // Setting up the plane and mapping points must leave the section's own database current for
    // the caller.
    EXPECT_EQ(hostapp::HostUi::Get().CurrentDatabaseType(), APIWind_SectionID);
    EXPECT_EQ(hostapp::HostUi::Get().CurrentDatabaseElement(), guid);
}

TEST_F(SectionView, SectionWindowRefusals)
{
    struct Row {
        const char* name;
        std::vector<std::array<double, 2>> line;
        bool deleted;
        GSErrCode result;
    } rows[] = {
        {"a main line of three points", {{0, 0}, {4, 0}, {4, 4}}, false, APIERR_GENERAL},
        {"a deleted section", {{0, 0}, {4, 0}}, true, APIERR_DELETED},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        API_Guid guid = OpenSectionWindow(r.line);
        // Deleted only after its window was made current: the setup then reports APIERR_DELETED,
        // not the APIERR_GENERAL of an unusable main line.
        if (r.deleted)
            hostapp::Application::Get().DeleteElement(guid);
        SectionViewPlane svp;
        Vector3D x, y;
        EXPECT_EQ(svp.InitFromWindow(x, y), r.result);
        EXPECT_FALSE(svp.valid);
    }
}

}  // namespace
