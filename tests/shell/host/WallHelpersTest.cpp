// Wall faces, a wall's openings, plane roofs, deleting on hidden layers and wall relations.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "FuncTable.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "shell/AcadException.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/WallHelpers.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

// Builds walls and openings in the simulated host, calls the add-on's wall helpers and compares
// what they return or write back. Wall and Opening add an element, fill its geometry and place it,
// and Rec copies a wall's record for the helpers that take one. Results are read from a helper's
// output or from the element in Application. That application, the parts library and the layer
// attributes are shared state, so a test prepares what it needs before it calls the helper.
class WallHelpers : public woxtest::HostFixture {
protected:
    API_Guid Wall(double x1, double y1, double x2, double y2, int16_t floor = 0, double level = 0,
                  double height = 2.7, int16_t layer = 1)
    {
        API_Guid g = Application::Get().AddElement(API_WallID, floor, layer);
        Application::Get().FindElement(g)->geometry = {{{x1, y1}, {x2, y2}}, 0.3, height, level, 0};
        HostEdits::Get().Place(g);
        return g;
    }
    // The wall must exist first, since its GUID becomes the opening's owner, by which a wall's
    // openings are told from another's. Doors are filled through rec.window as well. With at = 3,
    // OpeningLists reads back objLoc 3.0.
    API_Guid Opening(API_ElemTypeID type, const API_Guid& wall, double at)
    {
        API_Guid g = Application::Get().AddElement(type);
        hostapp::ElementRec* e = Application::Get().FindElement(g);
        e->rec.window.owner = wall;
        e->geometry = {{{at, 0}}, 1.0, 1.2, 0.9, 0};
        HostEdits::Get().Place(g);
        return g;
    }
    // Returns a copy, so a test may change fields in it, as the oversize test does with height,
    // without touching the host. The GUID must name a living element, because FindElement gives
    // null for a deleted one.
    static API_WallType Rec(const API_Guid& g) { return Application::Get().FindElement(g)->rec.wall; }
};

// On an axis from (0, 0) to (4, 0) the offset face lies at y = 0.1 and the other at 0.1 - 0.3 =
// -0.2. Flipping mirrors both about the axis, to -0.1 and 0.2, while the first output stays on the
// negative side. The tolerance is needed because 0.1 - 0.3 is not exactly -0.2 in binary.
TEST_F(WallHelpers, FacePoints)
{
    struct Case {
        bool flipped;
        double ax, ay, bx, by;  // zero-length wall when ax is NAN
    } cases[] = {{false, 2, -0.2, 2, 0.1}, {true, 2, -0.1, 2, 0.2}};
    API_WallType w{};
    w.endC = {4, 0};
    w.thickness = 0.3;
    w.offset = 0.1;
    for (const auto& c : cases) {
        w.flipped = c.flipped;
        API_Coord a, b;
        WallFacePointsAt({2, 0}, &a, &b, w);
        EXPECT_NEAR(a.x, c.ax, 1e-12);
        EXPECT_NEAR(a.y, c.ay, 1e-12);
        EXPECT_NEAR(b.x, c.bx, 1e-12);
        EXPECT_NEAR(b.y, c.by, 1e-12);
        // Distance 2 from the beginning is the point (2, 0) used above, so both calls must agree.
        // The null argument shows that a caller may ask for one face alone.
        WallFacePointsAtDist(2, &a, nullptr, w);
        EXPECT_NEAR(a.y, c.ay, 1e-12);
    }
    API_Coord r1, r2, o1, o2;
    // The loop leaves flipped set from its last case; without this reset the offset face would lie
    // at -0.1.
    w.flipped = false;
    WallFaceSegment(1, 3, &r1, &r2, &o1, &o2, w);
    EXPECT_NEAR(r1.y, 0.1, 1e-12);  // the face at the offset
    EXPECT_NEAR(o2.x, 3.0, 1e-12);
    EXPECT_NEAR(o2.y, -0.2, 1e-12);
    w.endC = w.begC;  // zero length: both face points are the point itself
    API_Coord a, b;
    WallFacePointsAt({1, 1}, &a, &b, w);
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(b.y, 1.0);
}

// One list object can be loaded again for another opening type. Past the end, GetGuid answers with
// the null GUID and GetElem with an error code.
TEST_F(WallHelpers, OpeningLists)
{
    API_Guid wall = Wall(0, 0, 6, 0);
    API_Guid w1 = Opening(API_WindowID, wall, 1), w2 = Opening(API_WindowID, wall, 3);
    Opening(API_WindowID, Wall(0, 5, 6, 5), 1);  // another wall's window
    WallOpeningList list;
    EXPECT_EQ(list.LoadFromWall(Rec(wall), API_DoorID), 0);
    EXPECT_EQ(list.Type(), API_DoorID);
    EXPECT_EQ(list.Count(), 0u);
    ASSERT_EQ(list.LoadFromWall(Rec(wall), API_WindowID), 2);
    EXPECT_EQ(list.GetGuid(0), w1);
    EXPECT_EQ(list.GetGuid(1), w2);
    EXPECT_EQ(list.GetGuid(2), APINULLGuid);
    API_Element e;
    ASSERT_EQ(list.GetElem(1, e), NoError);
    EXPECT_DOUBLE_EQ(e.window.objLoc, 3.0);
    EXPECT_EQ(list.GetElem(2, e), APIERR_BADINDEX);
}

TEST_F(WallHelpers, PlaneRoofOnly)
{
    API_Element roof{};
    roof.roof.roofClass = API_PlaneRoofID;
    roof.roof.planeRoof.angle = 0.5;
    EXPECT_EQ(GetPlaneRoofX(roof).angle, 0.5);
    roof.roof.roofClass = API_PolyRoofID;
    try {
        GetPlaneRoofX(roof);
        // FAIL returns from the test and by default throws nothing, so the catch below does not
        // see it.
        FAIL() << "no exception";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_GENERAL);
        EXPECT_EQ(std::string(e.what()), "Unsupported roof type\n\nAPIERR_GENERAL");
    }
}

hostapp::LibParam Length(const char* name, double v)
{
    hostapp::LibParam p;
    p.name = name;
    p.kind = "length";
    p.numbers = {v};
    return p;
}

double ParamOf(const API_Guid& elem, const char* name)
{
    for (const auto& p : Application::Get().FindElement(elem)->params)
        if (p.name == name)
            return p.numbers.at(0);
    throw std::runtime_error(std::string("no parameter ") + name);
}

// One part has the xl, xr, yu, yl, ovr set, one the gs_ set, and one neither. The arguments 0.1,
// -1.0 and 0.05 are for the upper edge, the lower edge and both sides, so the first window gets yu
// = 0.1 and xl = xr = 0.05 and keeps yl = 0.3.
TEST_F(WallHelpers, ForceOverSizesSetsTheFirstFittingParameterSet)
{
    // The count after Add serves as the new part's index, which openings store as libInd.
    auto part = [](const char* name, const char* type, std::vector<hostapp::LibParam> params) {
        hostapp::LibraryPart p;
        p.name = name;
        p.type = type;
        p.mainGuid = GS::NewGuid();
        p.params = std::move(params);
        hostapp::Library::Get().Add(p);
        return hostapp::Library::Get().Count();
    };
    hostapp::Library::Get().Clear();
    int32_t own = part("Own Window", "window",
                       {Length("xl", 0), Length("xr", 0), Length("yu", 0), Length("yl", 0.3), Length("ovr", 0)});
    int32_t gs = part("Gs Window", "window",
                      {Length("gs_left_oversize", 0), Length("gs_right_oversize", 0),
                       Length("gs_upper_oversize", 0), Length("gs_lower_oversize", 0)});
    int32_t bare = part("Bare Door", "door", {Length("A", 1)});
    API_Guid wall = Wall(0, 0, 8, 0);
    auto opening = [&](API_ElemTypeID type, double at, int32_t libInd, int32_t variation = 0) {
        API_Guid g = Opening(type, wall, at);
        hostapp::ElementRec& e = *Application::Get().FindElement(g);
        e.rec.window.openingBase.libInd = libInd;
        e.rec.header.variationID = variation;
        e.params = hostapp::Library::Get().ByIndex(libInd)->params;
        return g;
    };
    API_Guid w1 = opening(API_WindowID, 1, own), w2 = opening(API_WindowID, 3, gs);
    // Same part as w2 but with another variation: its oversizes must stay 0.0, and it is not
    // reported as failed either.
    API_Guid wallEnd = opening(API_WindowID, 5, gs, WoxFourCC("WAEN"));
    opening(API_DoorID, 7, bare);

    vx::CAcadForceOverSize force;
    API_WallType rec = Rec(wall);
    rec.height = 99;  // read again from the host
    woxtest::InUndoStep([&] { force.ForceOverSizes(rec, 0.1, -1.0, 0.05); });
    EXPECT_DOUBLE_EQ(rec.height, 2.7);
    EXPECT_DOUBLE_EQ(ParamOf(w1, "xl"), 0.05);
    EXPECT_DOUBLE_EQ(ParamOf(w1, "xr"), 0.05);
    EXPECT_DOUBLE_EQ(ParamOf(w1, "yu"), 0.1);
    EXPECT_DOUBLE_EQ(ParamOf(w1, "yl"), 0.3);  // a negative value leaves it
    EXPECT_DOUBLE_EQ(ParamOf(w1, "ovr"), 1.0);
    EXPECT_DOUBLE_EQ(ParamOf(w2, "gs_left_oversize"), 0.05);
    EXPECT_DOUBLE_EQ(ParamOf(w2, "gs_upper_oversize"), 0.1);
    EXPECT_DOUBLE_EQ(ParamOf(wallEnd, "gs_left_oversize"), 0.0);
    EXPECT_EQ(force.FailedParts(), std::set<std::string>{"Bare Door"});
    std::string text;
    EXPECT_STREQ(force.GetFailedPartsText(text), "Bare Door\n");
}

// The stamps are taken before the run and compared after it, so a write to an empty opening would
// show. The fitted window beside them proves that the run did reach this wall's openings.
TEST_F(WallHelpers, ForceOverSizesPassesOverTheHostsEmptyOpenings)
{
    // The library that ships with the host holds the empty door and the empty window.
    std::string error;
    ASSERT_TRUE(hostapp::Library::Get().LoadFolder(std::string(WOX_SOURCE_DIR) + "/data/library", error)) << error;
    // Index 0 stands for a name not found. ASSERT would not compile here, because it returns
    // without a value and the lambda returns one.
    auto index = [](const char* name) {
        const int32_t i = hostapp::Library::Get().IndexOfName(name);
        EXPECT_NE(i, 0) << name;
        return i;
    };
    hostapp::LibraryPart gs;
    gs.name = "Gs Window";
    gs.type = "window";
    gs.mainGuid = GS::NewGuid();
    gs.params = {Length("gs_left_oversize", 0), Length("gs_right_oversize", 0), Length("gs_upper_oversize", 0),
                 Length("gs_lower_oversize", 0)};
    hostapp::Library::Get().Add(gs);
    const API_Guid wall = Wall(0, 0, 8, 0);
    auto opening = [&](API_ElemTypeID type, double at, int32_t libInd) {
        API_Guid g = Opening(type, wall, at);
        hostapp::ElementRec& e = *Application::Get().FindElement(g);
        e.rec.window.openingBase.libInd = libInd;
        e.params = hostapp::Library::Get().ByIndex(libInd)->params;
        return g;
    };
    const API_Guid emptyWindow = opening(API_WindowID, 1, index("Empty Window"));
    const API_Guid emptyDoor = opening(API_DoorID, 3, index("Empty Door"));
    const API_Guid fitted = opening(API_WindowID, 5, index("Gs Window"));
    const uint64_t windowStamp = Application::Get().FindElement(emptyWindow)->rec.header.modiStamp;
    const uint64_t doorStamp = Application::Get().FindElement(emptyDoor)->rec.header.modiStamp;

    vx::CAcadForceOverSize force;
    API_WallType rec = Rec(wall);
    woxtest::InUndoStep([&] { force.ForceOverSizes(rec, 0.1, 0.2, 0.05); });
    EXPECT_DOUBLE_EQ(ParamOf(fitted, "gs_left_oversize"), 0.05);
    // Passed over: neither written nor listed as parts without oversizes.
    EXPECT_TRUE(force.FailedParts().empty());
    EXPECT_EQ(Application::Get().FindElement(emptyWindow)->rec.header.modiStamp, windowStamp);
    EXPECT_EQ(Application::Get().FindElement(emptyDoor)->rec.header.modiStamp, doorStamp);
}

// Three things must hold: the deletion succeeds, the wall is gone, and layer 2 is hidden again
// afterwards.
TEST_F(WallHelpers, DeleteOnHiddenLayerShowsItForTheDeletion)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = 2;
    ASSERT_EQ(ACAPI_Attribute_Get(&layer), NoError);
    layer.header.flags |= APILay_Hidden;
    ASSERT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), NoError);
    API_Guid wall = Wall(0, 0, 4, 0, 0, 0, 2.7, 2);
    const API_Elem_Head head = Application::Get().FindElement(wall)->rec.header;
    EXPECT_EQ(woxtest::InUndoStep([&] { return DeleteElemUnhidden(head); }), NoError);
    EXPECT_EQ(Application::Get().FindElement(wall), nullptr);
    // Reads the flags anew: the local copy still has the hidden bit from above and would pass
    // whatever the helper had done.
    ASSERT_EQ(ACAPI_Attribute_Get(&layer), NoError);
    EXPECT_NE(layer.header.flags & APILay_Hidden, 0);
}

// Stories three metres apart.
void ThreeMetreStories()
{
    Application::Get().Stories() = {{0, 0.0, "Ground"}, {1, 3.0, "First"}, {2, 6.0, "Second"}};
}

using TestRelations = vx::CAcadWallRelationHandler;

// Writes one "list:endFlag " entry for each place where r names the other wall; list 1 is conBeg,
// 2 conEnd, 3 conRef, 4 conOnRef and 5 conCross. In lists 1 and 2 the flag is 1 when the other
// wall meets with its beginning and 0 when with its end, so "2:1 " means that this wall's end
// touches the other's beginning.
std::string Lists(const API_WallRelation& r, const API_Guid& other)
{
    std::string s;
    const std::pair<API_WallPart**, int32_t> lists[] = {
        {r.conBeg, r.nConBeg}, {r.conEnd, r.nConEnd}, {r.conRef, r.nConRef}, {r.conOnRef, r.nConOnRef},
        {r.conCross, r.nConCross}};
    for (int k = 0; k < 5; ++k)
        for (int32_t i = 0; i < lists[k].second; ++i)
            if ((*lists[k].first)[i].guid == other)
                s += std::to_string(k + 1) + ":" + std::to_string((*lists[k].first)[i].endFlag) + " ";
    return s;
}

TEST_F(WallHelpers, WallRelations)
{
    struct Case {
        const char* name;
        double a[4], b[4];
        int16_t floorB;
        double levelB;
        const char* ab;  // what wall a lists of b
        const char* ba;
    } cases[] = {
        {"end to end", {0, 0, 4, 0}, {4, 0, 8, 0}, 0, 0, "2:1 ", "1:0 "},
        {"end points meet", {0, 0, 4, 0}, {8, 0, 4, 0}, 0, 0, "2:0 ", "2:0 "},
        {"corner", {0, 0, 4, 0}, {4, 0, 4, 3}, 0, 0, "2:1 ", "1:0 "},
        {"T junction", {2, 0, 2, 3}, {0, 0, 4, 0}, 0, 0, "3:1 ", "4:1 "},
        {"crossing", {0, 0, 4, 0}, {2, -1, 2, 1}, 0, 0, "5:1 ", "5:1 "},
        {"apart", {0, 0, 4, 0}, {5, -1, 5, 1}, 0, 0, "", ""},
        {"other story", {0, 0, 4, 0}, {4, 0, 8, 0}, 1, 0, "", ""},
        {"above it", {0, 0, 4, 0}, {4, 0, 8, 0}, 0, 2.7, "", ""},
        {"overlapping heights", {0, 0, 4, 0}, {4, 0, 8, 0}, 0, 2.0, "2:1 ", "1:0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application::Get().NewProject();
        ThreeMetreStories();
        API_Guid a = Wall(c.a[0], c.a[1], c.a[2], c.a[3]);
        // levelB is an absolute height, while Wall takes one relative to the story. In "other
        // story" it becomes 0 - 3 = -3 on the story at 3.0, so b stands as high as a and the story
        // alone keeps them apart.
        API_Guid b = Wall(c.b[0], c.b[1], c.b[2], c.b[3], c.floorB, c.levelB - 3.0 * c.floorB);
        TestRelations rel;
        API_WallRelation r;
        ASSERT_EQ(rel.GetWallRelations(a, r), NoError);
        EXPECT_EQ(Lists(r, b), c.ab);
        // The caller owns the handles in r and frees them before the next query fills r again.
        ACAPI_DisposeWallRelationHdls(&r);
        ASSERT_EQ(rel.GetWallRelations(b, r), NoError);
        EXPECT_EQ(Lists(r, a), c.ba);
        ACAPI_DisposeWallRelationHdls(&r);
    }
}

// The order of the queries matters: the first map holds a alone, so b is asked for before a, which
// forces the rebuild that a's second query needs.
TEST_F(WallHelpers, RelationsRebuildForNewWallsAndFilterHiddenOnes)
{
    API_Guid a = Wall(0, 0, 4, 0);
    TestRelations rel;
    API_WallRelation r;
    ASSERT_EQ(rel.GetWallRelations(a, r), NoError);
    EXPECT_EQ(r.nConEnd, 0);
    EXPECT_EQ(r.conEnd, nullptr);
    API_Guid b = Wall(4, 0, 8, 0, 0, 0, 2.7, 2);  // the map is rebuilt only for a missing wall
    ASSERT_EQ(rel.GetWallRelations(b, r), NoError);
    EXPECT_EQ(Lists(r, a), "1:0 ");
    ACAPI_DisposeWallRelationHdls(&r);
    ASSERT_EQ(rel.GetWallRelations(a, r), NoError);
    EXPECT_EQ(r.nConEnd, 1);
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = 2;
    ASSERT_EQ(ACAPI_Attribute_Get(&layer), NoError);
    layer.header.flags |= APILay_Hidden;
    ASSERT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), NoError);
    // Edits r itself by the present layer flags: r was filled while layer 2 was visible, and the
    // count drops from 1 to 0 without a new query.
    rel.FilterWallRelations(r);
    EXPECT_EQ(r.nConEnd, 0);
    ACAPI_DisposeWallRelationHdls(&r);
    API_Guid none{};
    none.time_low = 77;
    EXPECT_EQ(rel.GetWallRelations(none, r), APIERR_BADINDEX);
}

// The host's environment operation, wrapped so that the story reads ('GSTO') are counted.
using EnvironmentOp = GSErrCode (*)(uint32_t, void*, void*, void*);
EnvironmentOp g_hostEnvironment = nullptr;
int g_storyReads = 0;

// Passes the call on unchanged, so the host behaves as before. g_hostEnvironment must be set
// before this function goes into a table.
GSErrCode CountingEnvironment(uint32_t code, void* par1, void* par2, void* par3)
{
    if (code == APIEnv_GetStorySettingsID)
        ++g_storyReads;
    return g_hostEnvironment(code, par1, par2, par3);
}

// The walls stand on stories 0, 1, 2, 0, 1, 2 in turn. walls[2] is on the refused story, so its
// query finds it missing, rebuilds, still does not find it and gives an error.
TEST_F(WallHelpers, RelationsReadTheStoriesOncePerRebuild)
{
    ThreeMetreStories();
    std::vector<API_Guid> walls;
    for (int i = 0; i < 6; ++i)
        walls.push_back(Wall(4.0 * i, 0, 4.0 * i + 4, 0, int16_t(i % 3)));

    // Works on a copy, so the host's own table keeps its entry and can be installed again at the
    // end.
    API_FuncTable table = Application::Get().FuncTable();
    int slot = -1;
    for (const auto& op : kApiHostOps)
        if (std::string(op.name) == "ACAPI_Environment")
            slot = op.slot;
    ASSERT_GE(slot, 0);
    g_hostEnvironment = reinterpret_cast<EnvironmentOp>(table.slots[slot]);
    table.slots[slot] = reinterpret_cast<void*>(&CountingEnvironment);
    SetImportedFuncAddrs(&table);

    struct Handler : vx::CAcadWallRelationHandler {
        int offered = 0, withStories = 0;
        bool AcceptWall(const API_WallType& wall, const API_StoryInfo* stories) override
        {
            ++offered;
            withStories += stories != nullptr && stories->data != nullptr;
            return wall.head.floorInd != 2;  // the second floor takes no part
        }
    } rel;
    API_WallRelation r;
    ASSERT_EQ(rel.GetWallRelations(walls[0], r), NoError);
    ACAPI_DisposeWallRelationHdls(&r);
    EXPECT_EQ(g_storyReads, 1) << "one read for the whole rebuild";
    EXPECT_EQ(rel.offered, 6);
    EXPECT_EQ(rel.withStories, 6) << "every wall is offered with the stories read";
    EXPECT_EQ(rel.GetWallRelations(walls[2], r), APIERR_BADINDEX) << "refused by AcceptWall";
    EXPECT_EQ(g_storyReads, 2) << "a missing wall rebuilds once";

    // A wall added on its own reads the stories itself.
    rel.AddWall(Rec(walls[1]));
    EXPECT_EQ(g_storyReads, 3);
    SetImportedFuncAddrs(&Application::Get().FuncTable());
}

// The story comes from Wall's fifth argument. A failed story lookup leaves GetWallRelations as an
// exception that names the index, where an unknown GUID gives an error code.
TEST_F(WallHelpers, WallOnAMissingStoryIsNamed)
{
    API_Guid a = Wall(0, 0, 4, 0, 5);
    vx::CAcadWallRelationHandler rel;
    API_WallRelation r;
    try {
        rel.GetWallRelations(a, r);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "GetStoryTypeX(5)");
    }
}

}  // namespace
