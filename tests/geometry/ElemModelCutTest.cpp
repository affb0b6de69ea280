#include <gtest/gtest.h>

#include <cmath>

#include "GSGuid.h"
#include "HostApp.h"
#include "ElemRecords.h"
#include "HostFixture.h"
#include "HostOpsImpl.h"
#include "Model3D.h"
#include "geometry/ElemModelCut.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;

const char* const kPlateGuid = "0F0E0D0C-0B0A-4009-8008-070605040302";

class ElemModelCut : public woxtest::HostFixture {
protected:
    API_Elem_Head Column(double x, double y, double w, double d, double h, double bottom = 0.0)
    {
        Application& app = Application::Get();
        ElementRec* e = app.FindElement(app.AddElement(API_ColumnID));
        e->rec.column.origoPos = {x, y};
        e->rec.column.coreWidth = w;
        e->rec.column.coreDepth = d;
        e->rec.column.height = h;
        e->rec.column.bottomOffset = bottom;
        return e->rec.header;
    }

    API_Elem_Head Wall(double length, double thickness, double height)
    {
        Application& app = Application::Get();
        ElementRec* e = app.FindElement(app.AddElement(API_WallID));
        e->rec.wall.begC = {0, 0};
        e->rec.wall.endC = {length, 0};
        e->rec.wall.thickness = thickness;
        e->rec.wall.height = height;
        return e->rec.header;
    }

    // An object of a test library part whose body is a plate standing in the plane
    // y = 0..0.1, 2 wide and 2 high, with a square hole 0.5..1.5 in both directions.
    API_Elem_Head Plate()
    {
        hostapp::RegisterBodyBuilder(kPlateGuid, [](const ElementRec&, std::vector<hostapp::Body3D>& out) {
            hostapp::BodyMaker m;
            m.AddPrism({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}}},
                       [](double, double) { return 0.0; }, [](double, double) { return 0.1; });
            // Body x along, y up, z across: model x, z and -y (right-handed).
            hostapp::SetBodyAxes(m.Body(), {0, 0.1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
            out.push_back(m.Body());
        });
        Application& app = Application::Get();
        ElementRec* e = app.FindElement(app.AddElement(API_ObjectID));
        GS::StringToGuid(kPlateGuid, e->libPartGuid);
        e->geometry.points = {{0, 0}};
        return e->rec.header;
    }
};

double TotalArea(const PolyShapeList& list)
{
    double area = 0, second = 0;
    list.GetAreas(area, second);
    return area;
}

TEST_F(ElemModelCut, HorizontalCutOfABoxGivesItsRectangle)
{
    const API_Elem_Head col = Column(1, 1, 0.2, 0.4, 3);
    PolyShapeList out;
    ASSERT_EQ(CutElemModelByPlane(col, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    ASSERT_EQ(out.Size(), 1u);
    // U = n x X is the world y, V = X the world x; the column's depth runs along its axis (x).
    const Box2DData& b = out.items.front().Box();
    EXPECT_NEAR(b.xMin, 0.9, 1e-6);
    EXPECT_NEAR(b.xMax, 1.1, 1e-6);
    EXPECT_NEAR(b.yMin, 0.8, 1e-6);
    EXPECT_NEAR(b.yMax, 1.2, 1e-6);
    EXPECT_NEAR(TotalArea(out), 0.08, 1e-6);
}

TEST_F(ElemModelCut, PlanesMissingOrTouchingGiveNothing)
{
    const API_Elem_Head col = Column(0.5, 0.5, 1, 1, 1);
    struct Row {
        const char* name;
        Vector3D origin, normal, x;
    } rows[] = {
        {"above the box", {0, 0, 5}, {0, 0, 1}, {1, 0, 0}},
        {"beside the box", {3, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        // Through the corner (1, 1, 1) only: the faces there touch the plane at one vertex.
        {"touching one corner", {1, 1, 1}, {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)},
         {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShapeList out;
        EXPECT_EQ(CutElemModelByPlane(col, r.origin, r.normal, r.x, out, ElemCutSection), NoError);
        EXPECT_EQ(out.Size(), 0u);
    }
}

TEST_F(ElemModelCut, CornerCutGivesOneTriangle)
{
    const API_Elem_Head col = Column(0.5, 0.5, 1, 1, 1);
    const double k = 1 / std::sqrt(3.0);
    PolyShapeList out;
    ASSERT_EQ(CutElemModelByPlane(col, {0.9, 0.9, 0.9}, {k, k, k}, {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0},
                                  out, ElemCutSection),
              NoError);
    ASSERT_EQ(out.Size(), 1u);
    // Legs of 0.3 along the three edges at the corner: an equilateral triangle of side 0.3 * sqrt(2).
    EXPECT_NEAR(TotalArea(out), std::sqrt(3.0) / 4 * 0.18, 1e-6);
    EXPECT_EQ(out.items.front().GetHoleCount(), 0);
}

TEST_F(ElemModelCut, BadPlaneIsRefusedWithoutReadingTheModel)
{
    const API_Elem_Head col = Column(0, 0, 1, 1, 1);
    PolyShapeList out;
    EXPECT_EQ(CutElemModelByPlane(col, {0, 0, 0.5}, {0, 0, 1.001}, {1, 0, 0}, out, ElemCutSection), APIERR_BADPARS);
    EXPECT_EQ(CutElemModelByPlane(col, {0, 0, 0.5}, {0, 0, 1}, {1, 0, 0.01}, out, ElemCutSection), APIERR_BADPARS);
    EXPECT_FALSE(HasCachedElemModel3D(col.guid));
    EXPECT_EQ(GeomEps, kDefaultGeomEps);
}

TEST_F(ElemModelCut, CachedModelIsReusedUntilErased)
{
    const API_Elem_Head col = Column(0, 0, 1, 1, 1);
    PolyShapeList out;
    ASSERT_EQ(CutElemModelByPlane(col, {0, 0, 0.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    EXPECT_NEAR(TotalArea(out), 1.0, 1e-6);
    Application::Get().FindElement(col.guid)->rec.column.coreWidth = 2;
    Application::Get().TouchElement(*Application::Get().FindElement(col.guid));
    ASSERT_EQ(CutElemModelByPlane(col, {0, 0, 0.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    EXPECT_NEAR(TotalArea(out), 1.0, 1e-6);
    EraseElemModel3D(col.guid);
    ASSERT_EQ(CutElemModelByPlane(col, {0, 0, 0.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    EXPECT_NEAR(TotalArea(out), 2.0, 1e-6);
}

TEST_F(ElemModelCut, LoadFailingPartWayLeavesNoCacheEntry)
{
    const API_Elem_Head col = Column(0, 0, 1, 1, 1);
    API_FuncTable broken = Application::Get().FuncTable();
    for (const auto& op : kApiHostOps)
        if (std::string(op.name) == "ACAPI_3D_GetComponent")
            broken.slots[op.slot] = nullptr;
    wox::SetHostFuncTable(&broken);
    PolyShapeList out;
    EXPECT_EQ(CutElemModelByPlane(col, {0, 0, 0.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), APIERR_NOTSUPPORTED);
    EXPECT_FALSE(HasCachedElemModel3D(col.guid));
    EXPECT_EQ(GeomEps, kDefaultGeomEps);

    wox::SetHostFuncTable(&Application::Get().FuncTable());
    ASSERT_EQ(CutElemModelByPlane(col, {0, 0, 0.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    EXPECT_NEAR(TotalArea(out), 1.0, 1e-6);
    EXPECT_TRUE(HasCachedElemModel3D(col.guid));
}

TEST_F(ElemModelCut, ElementsWithoutBodiesAnswerTheHostCode)
{
    Application& app = Application::Get();
    const API_Guid line = app.AddElement(API_LineID);
    PolyShapeList out;
    EXPECT_EQ(CutElemModelByPlane(app.FindElement(line)->rec.header, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, out,
                                  ElemCutSection),
              APIERR_NO3D);
    EXPECT_FALSE(HasCachedElemModel3D(line));
}

TEST_F(ElemModelCut, ProjectedFacesMergeIntoOneOutline)
{
    const API_Elem_Head col = Column(1, 1, 0.2, 0.4, 3);
    PolyShapeList out;
    // Seen from the front (normal -y): every face either projects onto the 0.4 x 3 rectangle or
    // is seen edge-on.
    ASSERT_EQ(CutElemModelByPlane(col, {0, -5, 0}, {0, -1, 0}, {1, 0, 0}, out, ElemCutProjectFaces), NoError);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_NEAR(TotalArea(out), 1.2, 1e-6);
}

TEST_F(ElemModelCut, WallCutLengthwiseAndAcross)
{
    const API_Elem_Head wall = Wall(4, 0.3, 2.5);
    PolyShapeList out;
    // Lengthwise through the middle of the wall, which lies right of its reference line (its
    // reference face on the line).
    ASSERT_EQ(CutElemModelByPlane(wall, {0, -0.15, 0}, {0, 1, 0}, {1, 0, 0}, out, ElemCutSection), NoError);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_NEAR(TotalArea(out), 10.0, 1e-6);
    ASSERT_EQ(CutElemModelByPlane(wall, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_NEAR(TotalArea(out), 1.2, 1e-6);
    // The horizontal cut's u is the model's y.
    EXPECT_NEAR(out.items.front().Box().xMin, -0.3, 1e-6);
    EXPECT_NEAR(out.items.front().Box().xMax, 0.0, 1e-6);
}

TEST_F(ElemModelCut, HoleThroughABodyBecomesAHoleOrASplit)
{
    const API_Elem_Head plate = Plate();
    PolyShapeList out;
    // Lengthwise through the plate: the outline with the hole.
    ASSERT_EQ(CutElemModelByPlane(plate, {0, 0.05, 0}, {0, 1, 0}, {1, 0, 0}, out, ElemCutSection), NoError);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_EQ(out.items.front().GetHoleCount(), 1);
    EXPECT_NEAR(TotalArea(out), 3.0, 1e-6);
    EXPECT_FALSE(out.items.front().ContainsPoint(-1.0, 1.0, false));  // (u, v) = (-z, x)
    EXPECT_TRUE(out.items.front().ContainsPoint(-0.25, 1.0, false));

    // Horizontally through the hole: two pieces of 0.5 x 0.1.
    ASSERT_EQ(CutElemModelByPlane(plate, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    ASSERT_EQ(out.Size(), 2u);
    EXPECT_NEAR(TotalArea(out), 0.1, 1e-6);
    // Vertically across the hole: two pieces of 0.1 x 0.5.
    ASSERT_EQ(CutElemModelByPlane(plate, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, out, ElemCutSection), NoError);
    ASSERT_EQ(out.Size(), 2u);
    EXPECT_NEAR(TotalArea(out), 0.1, 1e-6);
    // Projected from the front: the plate's outline with its hole.
    ASSERT_EQ(CutElemModelByPlane(plate, {0, -1, 0}, {0, -1, 0}, {1, 0, 0}, out, ElemCutProjectFaces), NoError);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_NEAR(TotalArea(out), 3.0, 1e-6);
}

TEST_F(ElemModelCut, PlankObjectIsABoxAlongItsBottomLine)
{
    // A plank 3 long along the object's turned x axis, section 0.1 wide and 0.2 high, its begin
    // 1 above the floor; the section lies across the bottom line, above it.
    Application& app = Application::Get();
    ElementRec* e = app.FindElement(app.AddElement(API_ObjectID));
    GS::StringToGuid("B42736C9-1A6B-4166-BC7C-6F3634E90C73", e->libPartGuid);
    e->geometry.points = {{1, 2}};
    e->geometry.level = 1;
    e->geometry.angle = 3.14159265358979323846 / 2;
    auto param = [](const char* name, double v) {
        hostapp::LibParam p;
        p.name = name;
        p.kind = "length";
        p.numbers = {v};
        return p;
    };
    e->params = {param("iEndX", 3), param("A", 0.1), param("B", 0.2)};
    PolyShapeList out;
    ASSERT_EQ(CutElemModelByPlane(e->rec.header, {0, 0, 1.1}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    ASSERT_EQ(out.Size(), 1u);
    const Box2DData& b = out.items.front().Box();  // (u, v) = (y, x)
    EXPECT_NEAR(b.xMin, 2, 1e-6);
    EXPECT_NEAR(b.xMax, 5, 1e-6);
    EXPECT_NEAR(b.yMin, 0.95, 1e-6);
    EXPECT_NEAR(b.yMax, 1.05, 1e-6);
    ASSERT_EQ(CutElemModelByPlane(e->rec.header, {0, 0, 1.3}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    EXPECT_EQ(out.Size(), 0u);
}

TEST_F(ElemModelCut, ColumnFootprintBodyAndBoundsAgree)
{
    // One column record, one orientation: the depth runs along the column's axis and the
    // width across it, the veneer around both, in the add-on's footprint, in the host's 3D
    // body and in its bounds.
    constexpr double kPi = 3.14159265358979323846;
    struct Row {
        const char* name;
        double angle;
        bool round;
    } rows[] = {
        {"along x", 0, false},
        {"turned 30 degrees", kPi / 6, false},
        {"turned a quarter", kPi / 2, false},
        {"round", 0.3, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Application& app = Application::Get();
        ElementRec* e = app.FindElement(app.AddElement(API_ColumnID));
        API_ColumnType& c = e->rec.column;
        c.origoPos = {1, 2};
        c.coreWidth = 0.2;
        c.coreDepth = 0.4;
        c.veneerThickness = 0.05;
        c.height = 3;
        c.axisRotationAngle = r.angle;
        c.circleBased = r.round;
        hostapp::GeometryFromRecord(*e);
        PolyShape foot;
        ASSERT_TRUE(foot.SetElementFootprint(e->rec));
        double footArea = 0, second = 0;
        ASSERT_TRUE(foot.GetArea(footArea, second));

        PolyShapeList out;
        ASSERT_EQ(CutElemModelByPlane(e->rec.header, {0, 0, 1.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
        ASSERT_EQ(out.Size(), 1u);
        if (r.round) {
            // The host's round body is a many-sided prism.
            EXPECT_NEAR(TotalArea(out), footArea, 2e-3 * footArea);
        } else {
            // The cut's local axes are (u, v) = (y, x): the footprint seen the same way.
            PolyShape seen = foot;
            Line2D diagonal;
            diagonal.SetXY(0, 0, 1, 1);
            seen.MirrorAcrossLine(diagonal);
            ASSERT_TRUE(seen.Finish());
            EXPECT_NEAR(TotalArea(out), footArea, 1e-6);
            EXPECT_TRUE(out.items.front().IsSameArea(seen));
        }

        API_Guid guid = e->rec.header.guid;
        API_Box3D box{};
        ASSERT_EQ(ACAPI_Database(APIDb_CalcBoundsID, &guid, &box, nullptr), NoError);
        // (The footprint's corners run clockwise, so the engine rounds them to micrometres.)
        EXPECT_NEAR(box.xMin, foot.Box().xMin, 1e-6);
        EXPECT_NEAR(box.yMin, foot.Box().yMin, 1e-6);
        EXPECT_NEAR(box.xMax, foot.Box().xMax, 1e-6);
        EXPECT_NEAR(box.yMax, foot.Box().yMax, 1e-6);
        EXPECT_NEAR(box.zMax - box.zMin, 3, 1e-9);
    }
}

TEST(Model3DStore, ChangedElementMakesItsOldBodiesDeleted)
{
    Application& app = Application::Get();
    app.NewProject();
    ElementRec* e = app.FindElement(app.AddElement(API_ColumnID));
    e->rec.column.coreWidth = e->rec.column.coreDepth = e->rec.column.height = 1;
    API_ElemInfo3D info{};
    ASSERT_EQ(Host_ACAPI_Element_Get3DInfo(&e->rec.header, &info), NoError);
    ASSERT_EQ(info.lbody, info.fbody);
    API_Component3D c{};
    c.header.typeID = API_BodyID;
    c.header.index = info.fbody;
    ASSERT_EQ(Host_ACAPI_3D_GetComponent(&c), NoError);
    EXPECT_EQ(c.body.nPgon, 6);
    EXPECT_EQ(c.body.nEdge, 12);
    EXPECT_EQ(c.body.nVert, 8);

    app.TouchElement(*e);
    API_ElemInfo3D again{};
    ASSERT_EQ(Host_ACAPI_Element_Get3DInfo(&e->rec.header, &again), NoError);
    EXPECT_GT(again.fbody, info.lbody);
    c = API_Component3D{};
    c.header.typeID = API_PgonID;
    c.header.index = 1;
    c.header.bodyIndex = info.fbody;
    EXPECT_EQ(Host_ACAPI_3D_GetComponent(&c), APIERR_DELETED);
    c.header.bodyIndex = again.fbody;
    c.header.index = 7;
    EXPECT_EQ(Host_ACAPI_3D_GetComponent(&c), APIERR_BADINDEX);
}

}  // namespace
