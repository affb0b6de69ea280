// Host elements read as plank axes and converted to planks, checked against hand-computed
// values and against the bodies the host builds for the same elements; planks laid from
// materials along lines in a plane, with the materials' formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Attributes.h"
#include "ElemRecords.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "GSRoot.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "VectorImage.h"
#include "elements/EvalSymHookHandler.h"
#include "geometry/BottomLine3D.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/WoxSettings.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using woxtest::kPi;

const double kDeg = kPi / 180;

class ElemToPlankTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::string error;
        ASSERT_TRUE(woxtest::LoadLibraryFolders(
            {std::string(WOX_SOURCE_DIR) + "/data/library", std::string(WOX_SOURCE_DIR) + "/tests/data/library"},
            error))
            << error;
        WoxSettings().UpdateLibraryKinds();
        woxtest::WriteRealFile(
            dataDir_ + "/WoxbuilderBlocks.xml",
            "<woxbuilder><materials>"
            "<material id=\"M50\" name=\"m\" type=\"plank\" shape=\"rect\" thickness=\"0.05\" height=\"0.1\"/>"
            "<material id=\"M0\" name=\"m0\" type=\"plank\" shape=\"rect\" thickness=\"0\" height=\"0.1\"/>"
            "<material id=\"MXZ\" name=\"xz\" type=\"plank\" shape=\"rect\" thickness=\"0.05\" height=\"0.1\">"
            "<profile_xz><beg/></profile_xz></material>"
            "</materials></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }

    static ElementRec& Make(API_ElemTypeID type)
    {
        Application& app = Application::Get();
        return *app.FindElement(app.AddElement(type));
    }

    static API_Guid G(const ElementRec& e) { return e.rec.header.guid; }
    static API_Element Fetch(const ElementRec& e) { return woxtest::PieceFixture::Fetch(e.rec.header.guid); }

    static ElementRec& Wall(API_Coord from, API_Coord to, double offset = 0, bool flipped = false)
    {
        ElementRec& e = Make(API_WallID);
        API_WallType& w = e.rec.wall;
        w.begC = from;
        w.endC = to;
        w.thickness = 0.2;
        w.height = 2.4;
        w.offset = offset;
        w.flipped = flipped;
        w.bottomOffset = 0.1;
        w.contPen = 5;
        w.contLtype = 2;
        w.refMat = {7, true, {}};
        hostapp::GeometryFromRecord(e);
        e.idText = "W1";
        return e;
    }

    static ElementRec& Beam(API_Coord from, API_Coord to, double offset, double rotation, double slant)
    {
        ElementRec& e = Make(API_BeamID);
        API_BeamType& b = e.rec.beam;
        b.begC = from;
        b.endC = to;
        b.width = 0.2;
        b.height = 0.4;
        b.level = 3;
        b.offset = offset;
        b.profileAngle = rotation;
        b.isSlanted = slant != 0.0;
        b.slantAngle = slant;
        b.contPen = 6;
        b.sideMaterials[0] = {9, true, {}};
        hostapp::GeometryFromRecord(e);
        e.idText = "B1";
        return e;
    }

    static ElementRec& Column(bool slanted)
    {
        ElementRec& e = Make(API_ColumnID);
        API_ColumnType& c = e.rec.column;
        c.origoPos = {1, 2};
        c.height = 2.5;
        c.bottomOffset = 0.3;
        c.coreWidth = 0.2;
        c.coreDepth = 0.3;
        c.veneerThickness = 0.01;
        c.axisRotationAngle = 0.5;
        c.isSlanted = slanted;
        c.slantAngle = slanted ? 1.2 : 0.0;
        c.contPen = 4;
        c.material = {11, true, {}};
        hostapp::GeometryFromRecord(e);
        return e;
    }

    // A steel section of the test part (1 GS, 2 ST names) at (1, 1), level 2, 3 long.
    static ElementRec& Steel(int part, const char* rotAxis, double angle, const char* insert)
    {
        const char* name = part == 1 ? "Test Steel Section GS" : "Test Steel Section ST";
        const int32_t index = hostapp::Library::Get().IndexOfName(name);
        const API_Guid g = woxtest::PlacePlankObject(index, {1, 1, 2, 0}, {}).guid;
        ElementRec& e = *Application::Get().FindElement(g);
        // 3 long: the A parameter, and the record's ratio to the part's default A.
        for (const hostapp::LibParam& p : e.params)
            if (p.name == "A")
                e.rec.object.xRatio = 3 / p.numbers.at(0);
        for (hostapp::LibParam& p : e.params) {
            const std::string n = p.name;
            if (n == "A")
                p.numbers = {3};
            else if (n == "gs_rot_axis" || n == "stRotAxis")
                p.strings = {rotAxis};
            else if (n == "gs_stationary" || n == "stInsertPoint")
                p.strings = {insert};
            else if (n == "ang" || n == "Angle")
                p.numbers = {angle};
            else if (n == "ds" || n == "sectDepth")
                p.numbers = {300};
            else if (n == "ws" || n == "sectWidth")
                p.numbers = {150};
        }
        return e;
    }

    static API_Box3D HostBox(const ElementRec& e) { return woxtest::BoxOf(woxtest::BodiesOf(e.rec.header).verts); }

    // Where the host draws a wall in plan: its plan outline, from its bottom up by its height.
    static API_Box3D WallPlanBox(const ElementRec& e)
    {
        std::vector<API_Coord> ring;
        EXPECT_TRUE(hostapp::ElemOutline(e, ring));
        API_Box3D box = EmptyBox3D();
        for (const API_Coord& c : ring) {
            ExtendBox3D(box, {c.x, c.y, e.rec.wall.bottomOffset});
            ExtendBox3D(box, {c.x, c.y, e.rec.wall.bottomOffset + e.rec.wall.height});
        }
        return box;
    }

    static API_Box3D PlankBox(CWoxPlankHandlerPlank& plank)
    { return woxtest::BottomLineBox(plank); }

    static double Num(CWoxPlankHandlerPlank& plank, const char* name)
    { return woxtest::ParamNum(plank, name); }
};

// Walls, columns and beams become planks where the host has them: every conversion is
// checked field by field, by its bottom line's ends and by the body the host builds for the
// element.
TEST_F(ElemToPlankTest, ConversionTable)
{
    const double c134 = std::cos(134 * kDeg), s134 = std::sin(134 * kDeg);
    const double c136 = std::cos(136 * kDeg), s136 = std::sin(136 * kDeg);
    const double c30 = std::cos(30 * kDeg), t30 = std::tan(30 * kDeg);
    const double cr = std::cos(0.3), sr = std::sin(0.3);
    const double cj = std::cos(0.5), sj = std::sin(0.5);
    const API_Guid column = G(Column(false));
    struct Row {
        const char* name;
        API_Guid elem;
        double angle;     // of the plank object
        double rotation;  // iRotAngle
        double tilt;
        double width, height;
        double level;
        int16_t mat, pen;
        const char* id;
        Vector3D begin, end;  // of the plank's bottom line
        bool sameBox;         // the plank's box is the host body's
    } rows[] = {
        // A wall's plan outline lies right of its reference line; the bottom line runs in its
        // middle at the wall's bottom.
        {"a wall drawn left to right", G(Wall({0, 0}, {4, 0})), 0, 0, 0, 0.2, 2.4, 0.1, 7, 5, "W1", {0, -0.1, 0.1},
         {4, -0.1, 0.1}, true},
        {"a wall drawn right to left runs left to right", G(Wall({4, 1}, {0, 1})), 0, 0, 0, 0.2, 2.4, 0.1, 7, 5, "W1",
         {0, 1.1, 0.1}, {4, 1.1, 0.1}, true},
        {"a wall at 134 degrees keeps its direction", G(Wall({0, 0}, {4 * c134, 4 * s134})), 134 * kDeg, 0, 0, 0.2, 2.4,
         0.1, 7, 5, "W1", {0.1 * s134, -0.1 * c134, 0.1}, {4 * c134 + 0.1 * s134, 4 * s134 - 0.1 * c134, 0.1}, true},
        {"a wall at 136 degrees is reversed", G(Wall({0, 0}, {4 * c136, 4 * s136})), -44 * kDeg, 0, 0, 0.2, 2.4, 0.1, 7,
         5, "W1", {4 * c136 + 0.1 * s136, 4 * s136 - 0.1 * c136, 0.1}, {0.1 * s136, -0.1 * c136, 0.1}, true},
        // The wall lies right of its line from a reference face the offset to the left of the
        // line; a flipped wall is its mirror image in the line.
        {"a wall with its line inside, offset 0.05", G(Wall({0, 0}, {4, 0}, 0.05)), 0, 0, 0, 0.2, 2.4, 0.1, 7, 5, "W1",
         {0, -0.05, 0.1}, {4, -0.05, 0.1}, true},
        {"a flipped wall with its line inside", G(Wall({0, 0}, {4, 0}, 0.05, true)), 0, 0, 0, 0.2, 2.4, 0.1, 7, 5, "W1",
         {0, 0.05, 0.1}, {4, 0.05, 0.1}, true},
        {"a flipped wall drawn right to left, offset 0.15", G(Wall({4, 1}, {0, 1}, 0.15, true)), 0, 0, 0, 0.2, 2.4, 0.1,
         7, 5, "W1", {0, 1.05, 0.1}, {4, 1.05, 0.1}, true},
        {"a wall with its line outside", G(Wall({0, 0}, {0, 4}, -0.1)), kPi / 2, 0, 0, 0.2, 2.4, 0.1, 7, 5, "W1",
         {0.2, 0, 0.1}, {0.2, 4, 0.1}, true},
        // The offset moves the line to its left; the section turned by 0.3 about the line leans
        // its top to the left, so its bottom edge's middle lies one height down the turned
        // height direction (0, sin 0.3, cos 0.3).
        {"a beam with an offset, turned", G(Beam({0, 0}, {4, 0}, 0.5, 0.3, 0)), 0, 0.3, 0, 0.2, 0.4, 3 - 0.4 * cr, 9,
         6, "B1", {0, 0.5 - 0.4 * sr, 3 - 0.4 * cr}, {4, 0.5 - 0.4 * sr, 3 - 0.4 * cr}, false},
        // Drawn along -x the same turn leans the top to -y; the plank runs along +x turned back.
        {"a beam drawn backwards negates its rotation", G(Beam({4, 0}, {0, 0}, 0, 0.3, 0)), 0, -0.3, 0, 0.2, 0.4,
         3 - 0.4 * cr, 9, 6, "B1", {0, 0.4 * sr, 3 - 0.4 * cr}, {4, 0.4 * sr, 3 - 0.4 * cr}, false},
        // Drawn along -x its offset's left is -y. The bottom line starts on the plumb plane
        // through the begin of the beam's line, 0.4 / cos 30 below it, and rises over the plan
        // length 4.
        {"a slanted beam with an offset keeps its direction", G(Beam({4, 0}, {0, 0}, 0.5, 0, 30 * kDeg)), kPi, 0,
         30 * kDeg, 0.2, 0.4, 3 - 0.4 / c30, 9, 6, "B1", {4, -0.5, 3 - 0.4 / c30}, {0, -0.5, 3 - 0.4 / c30 + 4 * t30},
         false},
        {"a column of 0.2 x 0.3 with a veneer of 0.01", column, 0.5, 0, kPi / 2, 0.22, 0.32, 0.3, 11, 4, "",
         {1 + 0.16 * cj, 2 + 0.16 * sj, 0.3}, {1 + 0.16 * cj, 2 + 0.16 * sj, 2.8}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Element elem = woxtest::PieceFixture::Fetch(r.elem);
        std::unique_ptr<CWoxPlankHandlerPlank> plank(WXMISC_ElemToPlank(elem, 0, nullptr, 0, false));
        ASSERT_NE(plank, nullptr);
        const API_ObjectType& o = plank->Elem().object;
        EXPECT_NEAR(std::remainder(o.angle - r.angle, 2 * kPi), 0, 1e-9);
        EXPECT_NEAR(Num(*plank, "iRotAngle"), r.rotation, 1e-9);
        EXPECT_NEAR(Num(*plank, "iTiltAngle"), r.tilt, 1e-9);
        EXPECT_NEAR(plank->GetWidth(), r.width, 1e-9);
        EXPECT_NEAR(plank->GetHeight(), r.height, 1e-9);
        EXPECT_NEAR(o.level, r.level, 1e-9);
        EXPECT_EQ(o.mat, r.mat);
        EXPECT_EQ(o.pen, r.pen);
        EXPECT_EQ(plank->GetElemId(), r.id);
        EXPECT_EQ(plank->Elem().header.floorInd, elem.header.floorInd);
        EXPECT_EQ(plank->Guid(), APINULLGuid) << "the plank is not saved";
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        {
            SCOPED_TRACE("begin");
            woxtest::ExpectNear(line.p0, r.begin, 1e-9);
        }
        {
            SCOPED_TRACE("end");
            woxtest::ExpectNear(line.p1, r.end, 1e-9);
        }
        if (r.sameBox) {
            // A wall's plank lies where the host draws the wall in plan and where it builds
            // the wall's body.
            const ElementRec& host = *Application::Get().FindElement(r.elem);
            woxtest::ExpectBoxNear(PlankBox(*plank), HostBox(host), 1e-9);
            if (elem.header.typeID == API_WallID)
                woxtest::ExpectBoxNear(PlankBox(*plank), WallPlanBox(host), 1e-9);
        }
    }
    // The column stands upright with the host height, its begin half the depth along its angle.
    std::unique_ptr<CWoxPlankHandlerPlank> upright(
        WXMISC_ElemToPlank(woxtest::PieceFixture::Fetch(column), 0, nullptr, 0, false));
    EXPECT_NEAR(upright->Elem().object.pos.x, 1 + 0.16 * std::cos(0.5), 1e-12);
    EXPECT_NEAR(upright->Elem().object.pos.y, 2 + 0.16 * std::sin(0.5), 1e-12);
    EXPECT_NEAR(Num(*upright, "zzyzx"), 2.5, 1e-12);
}

// The turned beams: their boxes are the host's, computed by hand from the section.
TEST_F(ElemToPlankTest, TurnedBeamsLieWhereTheHostHasThem)
{
    for (double rotation : {0.3, -0.7}) {
        for (double offset : {0.0, 0.5}) {
            for (bool backwards : {false, true}) {
            SCOPED_TRACE(std::to_string(rotation) + " " + std::to_string(offset) + (backwards ? " backwards" : ""));
            ElementRec& beam = backwards ? Beam({1, 5}, {1, 1}, offset, rotation, 0) : Beam({1, 1}, {1, 5}, offset, rotation, 0);
            std::unique_ptr<CWoxPlankHandlerPlank> plank(WXMISC_ElemToPlank(Fetch(beam), 0, nullptr, 0, false));
            ASSERT_NE(plank, nullptr);
            woxtest::ExpectBoxNear(PlankBox(*plank), HostBox(beam), 1e-9);
            }
        }
    }
}

// On a story above the ground the plank of a wall or a column, once placed, has the body
// the host builds for the element: both stand on the story.
TEST_F(ElemToPlankTest, PlanksOfAnUpperStoryLieWhereTheHostHasTheElements)
{
    Application::Get().Stories().push_back({1, 3.0, "First floor"});
    for (const API_Guid g : {G(Wall({0, 0}, {4, 1})), G(Column(false))}) {
        ElementRec& host = *Application::Get().FindElement(g);
        host.rec.header.floorInd = 1;
        const API_Element elem = Fetch(host);
        SCOPED_TRACE(elem.header.typeID == API_WallID ? "wall" : "column");
        CWoxOpEnv env;
        std::unique_ptr<CWoxPlankHandlerPlank> plank(WXMISC_ElemToPlank(elem, 0, nullptr, 0, false));
        ASSERT_NE(plank, nullptr);
        woxtest::InUndoStep([&] { EXPECT_EQ(plank->SaveElem(true, false), 2) << "a new element"; });
        const ElementRec* placed = Application::Get().FindElement(plank->Guid());
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->rec.header.floorInd, 1);
        const API_Box3D box = HostBox(*Application::Get().FindElement(g));
        EXPECT_GT(box.zMin, 3.0);
        woxtest::ExpectBoxNear(HostBox(*placed), box, 1e-9);
    }
}

// What is not converted, and the axes of the other kinds.
TEST_F(ElemToPlankTest, AxesOfEveryKind)
{
    ElemPlankAxis axis;
    EXPECT_FALSE(WXMISC_GetElemAxis(Fetch(Column(true)), 0, axis)) << "a slanted column";
    EXPECT_EQ(WXMISC_ElemToPlank(Fetch(Column(true)), 0, nullptr, 0, false), nullptr);

    // A column placed by a depth of its own.
    axis.Clear();
    ASSERT_TRUE(WXMISC_GetElemAxis(Fetch(Column(false)), 0.1, axis));
    EXPECT_NEAR(axis.begX, 1 + 0.05 * std::cos(0.5), 1e-12);
    EXPECT_NEAR(axis.planAngle, 0.5, 1e-12);
    EXPECT_NEAR(axis.uprightLength, 2.5, 1e-12);

    // A slab from its box, hanging below its level.
    ElementRec& slab = Make(API_SlabID);
    slab.geometry.points = {{1, 1}, {5, 1}, {5, 4}, {2, 4}};
    slab.geometry.thickness = 0.25;
    slab.geometry.level = 3;
    hostapp::RecordFromGeometry(slab);
    axis.Clear();
    ASSERT_TRUE(WXMISC_GetElemAxis(Fetch(slab), 0, axis));
    EXPECT_DOUBLE_EQ(axis.begX, 1);
    EXPECT_DOUBLE_EQ(axis.begY, 2.5);
    EXPECT_DOUBLE_EQ(axis.endX, 5);
    EXPECT_DOUBLE_EQ(axis.endY, 2.5);
    EXPECT_DOUBLE_EQ(axis.length, 4);
    EXPECT_DOUBLE_EQ(axis.width, 3);
    EXPECT_DOUBLE_EQ(axis.height, 0.25);
    EXPECT_DOUBLE_EQ(axis.z, 2.75);
    EXPECT_EQ(WXMISC_ElemToPlank(Fetch(slab), 0, nullptr, 0, false), nullptr) << "slabs are read, not converted";

    // The roof and a drawing element are read by neither.
    axis.Clear();
    EXPECT_FALSE(WXMISC_GetElemAxis(Fetch(Make(API_RoofID)), 0, axis));
    EXPECT_FALSE(WXMISC_GetElemAxis(Fetch(Make(API_LineID)), 0, axis));

    // An element layer is read through its element parent: the part's default polygon, a
    // 1 x 1 square standing along the object's x axis, with no thickness.
    const int32_t layerPart = hostapp::Library::Get().IndexOfName("WoxElement");
    ASSERT_GT(layerPart, 0);
    const API_Guid layer = woxtest::PlacePlankObject(layerPart, {}, {}).guid;
    axis.Clear();
    ASSERT_TRUE(WXMISC_GetElemAxis(woxtest::PieceFixture::Fetch(layer), 0, axis));
    const API_Element layerElem = woxtest::PieceFixture::Fetch(layer);
    EXPECT_NEAR(axis.begX, layerElem.object.pos.x, 1e-12);
    EXPECT_NEAR(axis.begY, layerElem.object.pos.y, 1e-12);
    EXPECT_NEAR(axis.length, 1.0, 1e-12);
    EXPECT_NEAR(axis.height, 1.0, 1e-12);
    EXPECT_NEAR(axis.width, 0.0, 1e-12);
    EXPECT_NEAR(axis.rotation, 0.0, 1e-12) << "a standing layer stands as a plank";
}

// Both steel-section parameter sets: the insertion point moves the bottom line along the
// section's height direction, the rotation axis decides between a turn and a tilt.
TEST_F(ElemToPlankTest, SteelSections)
{
    struct Row {
        const char* name;
        int part;
        const char* rotAxis;
        double angle;
        const char* insert;
        double begY, z, tilt, rotation;
    } rows[] = {
        {"Top puts the bottom line 0.3 below", 1, "Vertical", 0, "Top", 1, 2 - 0.3, 0, 0},
        {"Top, the other names", 2, "Vertical", 0, "TOP", 1, 2 - 0.3, 0, 0},
        {"Centre", 2, "x", 0, "Centre", 1, 2 - 0.15, 0, 0},
        {"the bottom stays", 1, "x", 0, "Bottom", 1, 2, 0, 0},
        {"Along axis turns the section", 1, "along AXIS", 0.2, "Top", 1 + 0.3 * std::sin(0.2), 2 - 0.3 * std::cos(0.2),
         0, -0.2},
        {"any other axis tilts it", 2, "Vertical", 0.2, "Bottom", 1, 2, 0.2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElementRec& e = Steel(r.part, r.rotAxis, r.angle, r.insert);
        ElemPlankAxis axis;
        ASSERT_TRUE(WXMISC_GetElemAxis(Fetch(e), 0, axis));
        EXPECT_NEAR(axis.begX, 1, 1e-12);
        EXPECT_NEAR(axis.begY, r.begY, 1e-12);
        EXPECT_NEAR(axis.z, r.z, 1e-12);
        EXPECT_NEAR(axis.tilt, r.tilt, 1e-12);
        EXPECT_NEAR(axis.rotation, r.rotation, 1e-12);
        EXPECT_NEAR(axis.width, 0.15, 1e-12);
        EXPECT_NEAR(axis.height, 0.3, 1e-12);
        EXPECT_NEAR(axis.length, 3 * std::cos(r.tilt), 1e-12);
        EXPECT_NEAR(axis.vertHeight, 0.3 / std::cos(r.tilt), 1e-12);
        EXPECT_NEAR(axis.endX - axis.begX, axis.length, 1e-12);
        // The I-section: two flanges and the web.
        double area = 0, second = 0;
        ASSERT_TRUE(axis.profile.GetArea(area, second));
        const double tw = r.part == 1 ? 0.0056 : 0.0071, tf = r.part == 1 ? 0.0085 : 0.0107;
        EXPECT_NEAR(std::fabs(area), 2 * 0.15 * tf + tw * (0.3 - 2 * tf), 1e-12);
    }
    // A section whose parameters are missing is none.
    const int32_t plankPart = hostapp::Library::Get().IndexOfName("Woxbuilder Plank");
    ElemPlankAxis axis;
    EXPECT_FALSE(WXMISC_GetElemAxis(woxtest::PieceFixture::Fetch(woxtest::PlacePlankObject(plankPart, {}, {}).guid), 0,
                                    axis));
}

// A steel section becomes a plank of its section's size along the object, with its
// I-section in the plank's profile table; the plank keeps its own material.
TEST_F(ElemToPlankTest, SteelSectionToPlank)
{
    struct Row {
        const char* name;
        int part;
        const char* rotAxis;
        double angle;
        double rotation;  // of the plank
        Vector3D begin;   // of its bottom line; it runs 3 along +x
        double tw, tf;    // the part's web and flange thickness
    } rows[] = {
        {"Top puts the bottom line 0.3 below", 1, "Vertical", 0, 0, {1, 1, 2 - 0.3}, 0.0056, 0.0085},
        {"Along axis turns the section", 2, "Along axis", 0.2, -0.2, {1, 1 + 0.3 * std::sin(0.2), 2 - 0.3 * std::cos(0.2)},
         0.0071, 0.0107},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElementRec& e = Steel(r.part, r.rotAxis, r.angle, "Top");
        e.rec.object.mat = 13;
        std::unique_ptr<CWoxPlankHandlerPlank> plank(WXMISC_ElemToPlank(Fetch(e), 0, nullptr, 0, false));
        ASSERT_NE(plank, nullptr);
        EXPECT_NE(plank->Elem().object.mat, 13) << "an object's material is not taken over";
        EXPECT_NEAR(Num(*plank, "iRotAngle"), r.rotation, 1e-12);
        EXPECT_NEAR(plank->GetWidth(), 0.15, 1e-12);
        EXPECT_NEAR(plank->GetHeight(), 0.3, 1e-12);
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        woxtest::ExpectNear(line.p0, r.begin, 1e-9);
        woxtest::ExpectNear(line.p1, r.begin + Vector3D{3, 0, 0}, 1e-9);
        PolyShape profile;
        ASSERT_TRUE(plank->GetProfilePoly(profile));
        const Box2DData& box = profile.Box();
        EXPECT_NEAR(box.xMin, -0.075, 1e-9);
        EXPECT_NEAR(box.xMax, 0.075, 1e-9);
        EXPECT_NEAR(box.yMin, 0, 1e-9);
        EXPECT_NEAR(box.yMax, 0.3, 1e-9);
        EXPECT_NEAR(woxtest::PolyArea(profile), 2 * 0.15 * r.tf + r.tw * (0.3 - 2 * r.tf), 1e-9);
    }
}

// A beam of a complex profile reads the profile scaled to its section with its bottom
// centre at the origin, and hangs as far below its axis as the drawing's origin says.
TEST_F(ElemToPlankTest, ComplexProfileBeam)
{
    // A T with its origin in the web: the box -2..2 x -3..1, a line item before it.
    vi::VectorImage drawing;
    drawing.AddLine({0, 0}, {1, 1});
    drawing.AddPolygon({{-0.5, -3}, {0.5, -3}, {0.5, 0}, {2, 0}, {2, 1}, {-2, 1}, {-2, 0}, {-0.5, 0}});
    API_Attribute a{};
    a.header.typeID = API_ProfileID;
    std::snprintf(a.header.name, sizeof a.header.name, "T");
    API_AttributeDef defs{};
    defs.profileDrawing = drawing.ExportHandle();
    ASSERT_EQ(ACAPI_Attribute_Create(&a, &defs), NoError);
    BMKillHandle(&defs.profileDrawing);

    ElementRec& e = Beam({0, 0}, {4, 0}, 0, 0, 0);
    e.rec.beam.profileAttr = a.header.index;
    e.rec.beam.structureType = API_BeamProfileStructure;
    hostapp::GeometryFromRecord(e);
    ElemPlankAxis axis;
    ASSERT_TRUE(WXMISC_GetElemAxis(Fetch(e), 0, axis));
    const Box2DData& box = axis.profile.Box();
    EXPECT_NEAR(box.xMin, -0.1, 1e-12);
    EXPECT_NEAR(box.xMax, 0.1, 1e-12);
    EXPECT_NEAR(box.yMin, 0, 1e-12);
    EXPECT_NEAR(box.yMax, 0.4, 1e-12);
    // Scaled by 0.05 across and 0.1 up, the flange's top 0.1 above the axis.
    EXPECT_NEAR(axis.z, 3 - 0.3, 1e-12);
    EXPECT_NEAR(axis.begY, 0, 1e-12);
    EXPECT_NEAR(HostBox(e).zMin, axis.z, 1e-9);

    // The conversion writes the profile into the plank's profile table, where it reads back
    // with the same box.
    std::unique_ptr<CWoxPlankHandlerPlank> plank(WXMISC_ElemToPlank(Fetch(e), 0, nullptr, 0, false));
    ASSERT_NE(plank, nullptr);
    PolyShape read;
    ASSERT_TRUE(plank->GetProfilePoly(read));
    const Box2DData& readBox = read.Box();
    EXPECT_NEAR(readBox.xMin, -0.1, 1e-9);
    EXPECT_NEAR(readBox.xMax, 0.1, 1e-9);
    EXPECT_NEAR(readBox.yMin, 0, 1e-9);
    EXPECT_NEAR(readBox.yMax, 0.4, 1e-9);
    // The T's area: web 1 x 3 and flange 4 x 1, scaled by 0.05 x 0.1.
    double area = 0, second = 0;
    ASSERT_TRUE(read.GetArea(area, second));
    EXPECT_NEAR(std::fabs(area), (3 + 4) * 0.05 * 0.1, 1e-9);
}

// Materials, vertical alignment and the lying section.
TEST_F(ElemToPlankTest, MaterialAlignmentAndLayFlat)
{
    const CWoxMaterialPtr m50 = WoxSettings().BlocksXml().FindMaterial("M50");
    const CWoxMaterialPtr m0 = WoxSettings().BlocksXml().FindMaterial("M0");
    struct Row {
        const char* name;
        const CWoxMaterial* material;
        int32_t align;
        bool layFlat;
        double width, height, level;  // level: of the section's centre
    } rows[] = {
        {"bottom", m50.get(), 0, false, 0.05, 0.1, 0.15},
        {"centre of a 2.4 m wall raises by 1.15", m50.get(), 2, false, 0.05, 0.1, 0.15 + 1.15},
        {"top", m50.get(), 1, false, 0.05, 0.1, 0.15 + 2.3},
        // 0.2 x 0.1 stands up about its centre line.
        {"a material of thickness 0 keeps the wall's width", m0.get(), 0, false, 0.1, 0.2, 0.15},
        {"layFlat turns the section", m50.get(), 0, true, 0.1, 0.05, 0.15},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CWoxPlankHandlerPlank> plank(
            WXMISC_ElemToPlank(Fetch(Wall({0, 0}, {4, 0})), 3, r.material, r.align, r.layFlat));
        ASSERT_NE(plank, nullptr);
        EXPECT_NEAR(plank->GetWidth(), r.width, 1e-12);
        EXPECT_NEAR(plank->GetHeight(), r.height, 1e-12);
        EXPECT_EQ(plank->Elem().header.layer, 3);
        char id[64];
        plank->GetMatId(id, sizeof id);
        EXPECT_STREQ(id, r.material->Id().c_str());
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        API_Box3D box;
        line.GetBox3D(box);
        EXPECT_NEAR((box.zMin + box.zMax) / 2, r.level, 1e-9);
    }
}

class PlankFromMaterialTest : public ElemToPlankTest {
protected:
    void SetUp() override
    {
        ElemToPlankTest::SetUp();
        env_ = std::make_unique<CWoxOpEnv>();
    }
    void TearDown() override
    {
        env_.reset();
        ElemToPlankTest::TearDown();
    }

    // The vertical plane x = 0 of a wall face: u along +y, v up, the normal -x (or the
    // level plane z = 1 with u along x, v along y).
    static PlanePolygon Plane(bool level)
    {
        PlanePolygon p;
        if (level)
            p.InitRect(MakePlane({0, 0, 1}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 10, 10);
        else
            p.InitRect(MakePlane({0, 0, 0}, {-1, 0, 0}), {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 10, 10);
        return p;
    }

    static XmlNode Node(const std::string& xml)
    {
        XmlParseError error;
        XmlNode n = XmlParseText(xml, nullptr, &error);
        EXPECT_FALSE(n.IsEmpty()) << error.Message();
        return n;
    }

    std::unique_ptr<CWoxPlankHandlerPlank> Lay(const XmlNode* node, const PlanePolygon& plane, WoxPlaneLine line,
                                               int32_t side, bool& reversed, bool keep = false)
    {
        auto plank = std::make_unique<CWoxPlankHandlerPlank>();
        CWoxMaterialPtr material;
        WXMISC_PlankFromMaterial(*plank, 0, 1, node, plane, line, 0.0, side, material, reversed, nullptr, keep);
        return plank;
    }

    std::unique_ptr<CWoxOpEnv> env_;
};

// The line's direction and reversal and the side alignment, on the level plane: a plank
// 0.05 wide lies left of, on or right of its line.
TEST_F(PlankFromMaterialTest, DirectionAndSides)
{
    const XmlNode node = Node("<m id=\"M50\"/>");
    const XmlNode xz = Node("<m id=\"MXZ\"/>");
    struct Row {
        const char* name;
        WoxPlaneLine line;
        int32_t side;
        const XmlNode* node;
        bool reversed;
        double yMin, yMax;  // of the plank's box (the line is y = 2)
        double xBegin;      // where the plank begins
    } rows[] = {
        {"along +u, centred", {1, 2, 4, 2}, 0, &node, false, 1.975, 2.025, 1},
        {"against u is reversed", {4, 2, 1, 2}, 0, &node, true, 1.975, 2.025, 1},
        {"side 1 to the right of the line", {1, 2, 4, 2}, 1, &node, false, 1.95, 2, 1},
        {"side -1 to the left", {1, 2, 4, 2}, -1, &node, false, 2, 2.05, 1},
        {"reversed, the side follows the line as drawn", {4, 2, 1, 2}, 1, &node, true, 2, 2.05, 1},
        {"side 100 does not align", {1, 2, 4, 2}, 100, &node, false, 1.975, 2.025, 1},
        {"profile_xz keeps the direction", {4, 2, 1, 2}, 0, &xz, false, 1.975, 2.025, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bool reversed = !r.reversed;
        auto plank = Lay(r.node, Plane(true), r.line, r.side, reversed);
        EXPECT_EQ(reversed, r.reversed);
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        API_Box3D box;
        line.GetBox3D(box);
        EXPECT_NEAR(box.yMin, r.yMin, 1e-9);
        EXPECT_NEAR(box.yMax, r.yMax, 1e-9);
        EXPECT_NEAR(line.p0.x, r.xBegin, 1e-9);
        EXPECT_NEAR(box.zMin, 1, 1e-9) << "on the plane";
        EXPECT_NEAR(box.zMax, 1.1, 1e-9) << "its height along the normal";
    }
}

// Each formula attribute; "linexoff" moves across the line, against it when reversed.
TEST_F(PlankFromMaterialTest, Formulas)
{
    struct Row {
        const char* name;
        const char* xml;
        WoxPlaneLine line;
        double width, height, fixLen, rotation;
        double dx, dy, dz;  // of the plank's begin from the line's begin on the plane
    } rows[] = {
        {"the material's height", "<m id=\"M50\" thickness=\"mat_height*2\"/>", {1, 2, 4, 2}, 0.2, 0.1, 0, 0, 0, 0,
         0},
        {"the node's thickness comes first", "<m id=\"M50\" thickness=\"0.3\" height=\"MAT_THICKNESS\"/>",
         {1, 2, 4, 2}, 0.3, 0.3, 0, 0, 0, 0, 0},
        {"fixed length", "<m id=\"M50\" fixlen=\"2\"/>", {1, 2, 4, 2}, 0.05, 0.1, 2, 0, 0, 0, 0},
        {"rotangle in degrees", "<m id=\"M50\" rotangle=\"90\"/>", {1, 2, 4, 2}, 0.05, 0.1, 0, -kPi / 2, 0, 0, 0},
        {"offsets along the plane's axes", "<m id=\"M50\" xoff=\"0.1\" yoff=\"0.2\" zoff=\"0.3\"/>", {1, 2, 4, 2},
         0.05, 0.1, 0, 0, 0.1, 0.2, 0.3},
        {"linexoff along +u moves towards -v", "<m id=\"M50\" linexoff=\"0.05\"/>", {1, 2, 4, 2}, 0.05, 0.1, 0, 0, 0,
         -0.05, 0},
        {"linexoff on a reversed line moves towards +v", "<m id=\"M50\" linexoff=\"0.05\"/>", {4, 2, 1, 2}, 0.05, 0.1,
         0, 0, 0, 0.05, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const XmlNode node = Node(r.xml);
        bool reversed = false;
        auto plank = Lay(&node, Plane(true), r.line, 100, reversed);
        EXPECT_NEAR(plank->GetWidth(), r.width, 1e-12);
        EXPECT_NEAR(plank->GetHeight(), r.height, 1e-12);
        EXPECT_NEAR(Num(*plank, "iMatFixLen"), r.fixLen, 1e-12);
        EXPECT_NEAR(Num(*plank, "iRotAngle"), r.rotation, 1e-12);
        const API_ObjectType& o = plank->Elem().object;
        EXPECT_NEAR(o.pos.x, 1 + r.dx, 1e-9);
        EXPECT_NEAR(o.pos.y, 2 + r.dy, 1e-9);
        EXPECT_NEAR(o.level, 1 + r.dz, 1e-9);
    }
}

// The sign of the material's turn: -1 where the plane's normal x its Y runs against its X
// (the level plane), +1 otherwise (the wall face x = 0, whose normal -x crossed with its Y = z
// is its X = y); a reversed line flips it.
TEST_F(PlankFromMaterialTest, TheTurnsSign)
{
    const XmlNode plain = Node("<m id=\"M50\"/>");
    const XmlNode turned = Node("<m id=\"M50\" rotangle=\"90\"/>");
    struct Row {
        const char* name;
        bool level;
        WoxPlaneLine line;
        bool reversed;
        double turn;  // what rotangle adds to the plank's rotation
    } rows[] = {
        {"the level plane: -1", true, {1, 2, 4, 2}, false, -kPi / 2},
        {"the level plane, a reversed line: +1", true, {4, 2, 1, 2}, true, kPi / 2},
        {"the wall face: +1", false, {1, 2, 4, 2}, false, kPi / 2},
        {"the wall face, a reversed line: -1", false, {4, 2, 1, 2}, true, -kPi / 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bool reversed = !r.reversed;
        const double before = Num(*Lay(&plain, Plane(r.level), r.line, 100, reversed), "iRotAngle");
        EXPECT_EQ(reversed, r.reversed);
        const double after = Num(*Lay(&turned, Plane(r.level), r.line, 100, reversed), "iRotAngle");
        EXPECT_EQ(reversed, r.reversed);
        EXPECT_NEAR(std::remainder(after - before - r.turn, 2 * kPi), 0, 1e-12);
    }
}

// A plank started from a prepared one (set up once by InitNewElem with the story, layer and
// material) is the plank the host's defaults give: the same record and the same parameters,
// for nodes with and without formulas, either direction, every side; the prepared plank
// serves any number of planks unchanged.
TEST_F(PlankFromMaterialTest, FromAPreparedPlank)
{
    struct Row {
        const char* name;
        const char* xml;
        const char* material;
        WoxPlaneLine line;
        int32_t side;
        bool level;
    } rows[] = {
        {"plain, centred", "<m id=\"M50\"/>", "M50", {1, 2, 4, 2}, 0, true},
        {"reversed, on the right", "<m id=\"M50\"/>", "M50", {4, 2, 1, 2}, 1, true},
        {"the wall face, on the left", "<m id=\"M50\"/>", "M50", {0, 0, 2, 0.5}, -1, false},
        {"formulas", "<m id=\"M50\" thickness=\"mat_height*2\" fixlen=\"2\" rotangle=\"90\" linexoff=\"0.05\"/>",
         "M50", {4, 2, 1, 2}, 100, true},
        {"profile_xz keeps the direction", "<m id=\"MXZ\"/>", "MXZ", {4, 2, 1, 2}, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const XmlNode node = Node(r.xml);
        CWoxPlankHandlerPlank prepared;
        prepared.InitNewElem(0, 1, WoxSettings().BlocksXml().FindMaterial(r.material).get());
        bool reversed = false;
        auto plain = Lay(&node, Plane(r.level), r.line, r.side, reversed);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            auto plank = std::make_unique<CWoxPlankHandlerPlank>();
            CWoxMaterialPtr material;
            bool turned = !reversed;
            WXMISC_PlankFromMaterial(*plank, 0, 1, &node, Plane(r.level), r.line, 0.0, r.side, material, turned,
                                     nullptr, false, &prepared);
            EXPECT_EQ(turned, reversed);
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->Id(), r.material);
            EXPECT_EQ(std::memcmp(&plank->Elem().header, &plain->Elem().header, sizeof(API_Elem_Head)), 0);
            EXPECT_EQ(std::memcmp(&plank->Elem().object, &plain->Elem().object, sizeof(API_ObjectType)), 0);
            std::vector<std::string> differing;
            EXPECT_EQ(plank->GetParams().CompareParams(plain->GetParams(), nullptr, &differing), 0)
                << (differing.empty() ? "" : differing.front());
            EXPECT_EQ(plank->GetParams().GetParamCount(), plain->GetParams().GetParamCount());
        }
    }
}

// A plank renewed like a prepared one for each of many planks is, each time, the plank a
// new copy of the prepared one gives: whatever the plank before it wrote (a turn that adds
// to the rotation, formulas, another direction, an array's cells, the ID text) is gone. The
// prepared plank stays as it was.
TEST_F(PlankFromMaterialTest, RenewedLikeAPreparedPlank)
{
    struct Row {
        const char* name;
        const char* xml;
        WoxPlaneLine line;
        int32_t side;
        bool level;
        bool writeArray;  // the cells of iMc and the ID text written after the laying
    } rows[] = {
        {"plain, centred", "<m id=\"M50\"/>", {1, 2, 4, 2}, 0, true, false},
        {"formulas", "<m id=\"M50\" thickness=\"mat_height*2\" fixlen=\"2\" rotangle=\"90\" linexoff=\"0.05\"/>",
         {4, 2, 1, 2}, 100, true, true},
        {"the turn again: it does not add up", "<m id=\"M50\" rotangle=\"90\" xoff=\"0.1\"/>", {1, 2, 4, 2}, 1, false,
         false},
        {"after the cells were written", "<m id=\"M50\"/>", {0, 0, 2, 0.5}, -1, false, true},
        {"plain once more", "<m id=\"M50\"/>", {1, 2, 4, 2}, 0, true, false},
    };
    CWoxPlankHandlerPlank prepared;
    prepared.InitNewElem(0, 1, WoxSettings().BlocksXml().FindMaterial("M50").get());
    CWoxPlankHandlerPlank untouched;
    untouched.InitNewElem(0, 1, WoxSettings().BlocksXml().FindMaterial("M50").get());
    CWoxRenewedPlank renewed(prepared);
    for (int pass = 0; pass < 2; ++pass)
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            SCOPED_TRACE(pass);
            const XmlNode node = Node(r.xml);
            bool reversed = false;
            auto plain = Lay(&node, Plane(r.level), r.line, r.side, reversed);
            CWoxPlankHandlerPlank& plank = renewed.Renew();
            CWoxMaterialPtr material;
            bool turned = !reversed;
            WXMISC_PlankFromMaterial(plank, 0, 1, &node, Plane(r.level), r.line, 0.0, r.side, material, turned, nullptr,
                                     false, &plank);
            EXPECT_EQ(turned, reversed);
            EXPECT_EQ(std::memcmp(&plank.Elem().header, &plain->Elem().header, sizeof(API_Elem_Head)), 0);
            EXPECT_EQ(std::memcmp(&plank.Elem().object, &plain->Elem().object, sizeof(API_ObjectType)), 0);
            std::vector<std::string> differing;
            EXPECT_EQ(plank.GetParams().CompareParams(plain->GetParams(), nullptr, &differing), 0)
                << (differing.empty() ? "" : differing.front());
            const GS::UniString* id = plank.GetParams().GetMemo().elemInfoString;
            const GS::UniString* plainId = plain->GetParams().GetMemo().elemInfoString;
            ASSERT_EQ(id == nullptr, plainId == nullptr);
            if (id != nullptr) {
                EXPECT_TRUE(*id == *plainId);
            }
            if (r.writeArray) {
                vx::CParamNumArray mc;
                ASSERT_TRUE(plank.GetParams().GetArray("iMc", mc));
                ASSERT_TRUE(mc.SetRowCount(3));
                ASSERT_TRUE(mc.SetCell(2, 1, 7.5));
                plank.SetElemId("W-17");
            }
        }
    std::vector<std::string> differing;
    EXPECT_EQ(prepared.GetParams().CompareParams(untouched.GetParams(), nullptr, &differing), 0)
        << (differing.empty() ? "" : differing.front());
    EXPECT_EQ(std::memcmp(&prepared.Elem(), &untouched.Elem(), sizeof(API_Element)), 0);
}

// A missing material names itself; a bad formula propagates and leaves the evaluator's hook
// as it was.
TEST_F(PlankFromMaterialTest, Failures)
{
    const XmlNode missing = Node("<m id=\"NOPE\"/>");
    bool reversed = false;
    try {
        Lay(&missing, Plane(false), {0, 0, 1, 0}, 0, reversed);
        ADD_FAILURE() << "laid";
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Material id=NOPE not found in WoxbuilderBlocks.xml", 0), 0u) << e.what();
    }

    const XmlNode bad = Node("<m id=\"M50\" height=\"2*(\"/>");
    struct Hook : vx::IEvalSymHook {
        int LookupSym(const char*, double&) override { return kNotFound; }
    } before;
    vx::CEval eval;
    eval.symHook = &before;
    auto plank = std::make_unique<CWoxPlankHandlerPlank>();
    CWoxMaterialPtr material;
    EXPECT_THROW(WXMISC_PlankFromMaterial(*plank, 0, 1, &bad, Plane(false), {0, 0, 1, 0}, 0.0, 0, material, reversed,
                                          &eval, false),
                 std::runtime_error);
    EXPECT_EQ(eval.symHook, &before);
    EXPECT_NE(material, nullptr) << "the material was found before the formula failed";
}

}  // namespace
