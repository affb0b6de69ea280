// Groups built by the add-on, layer states, story and library-part look-ups, and the
// project file keeping stories, groups, the grid and the user origin.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiGrid.h"
#include "ApiGroups.h"
#include "ApiLibPart.h"
#include "ApiStories.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "ProjectFile.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/LayerStates.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/Stories.h"

using hostapp::Application;

namespace {

// Each test puts the shared hostapp application into a known state, directly through
// Application::Get() or through ACAPI calls, runs an add-on helper and reads the outcome back from
// the host. Group changes run inside woxtest::InUndoStep, and regrouping can give a group a new
// GUID, so results are looked up again through an element or the builder. Layers are judged by
// their flags before and after a restore. Stories and library parts are set up by their fixtures,
// whose order of entries decides the expected indexes. Handles filled by the host are released by
// the code that received them.
class GroupsTest : public woxtest::HostFixture {
protected:
    // Asks the host each time, so groupGuid is the current one; a head fetched before a regrouping
    // keeps the old GUID.
    static API_Elem_Head Head(const API_Guid& g)
    {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e.header;
    }
    // The host's list is copied into a set, so comparisons do not depend on member order.
    static std::set<API_Guid> Members(const API_Guid& group)
    {
        API_Guid** elems = nullptr;
        int32_t n = 0;
        EXPECT_EQ(ACAPI_ElementGroup_GetGroupedElems(&group, &elems, &n), NoError);
        std::set<API_Guid> r(*elems, *elems + n);
        // The GUIDs are copied by now, so the handle the host allocated can be released before
        // returning.
        GSHandle h = reinterpret_cast<GSHandle>(elems);
        BMKillHandle(&h);
        return r;
    }
    static API_Guid Parent(const API_Guid& group)
    {
        API_Guid p;
        EXPECT_EQ(ACAPI_ElementGroup_GetParent(&group, &p), NoError);
        return p;
    }
    static API_Guid Wall() { return Application::Get().AddElement(API_WallID); }
};

// Starts from g = {a, b, c} nested in p. CreateGroup replaces g by a new group holding its old
// members and the additions, then hangs it under p again.
TEST_F(GroupsTest, AddingToAGroupMakesItAgainUnderItsParent)
{
    const API_Guid a = Wall(), b = Wall(), c = Wall(), d = Wall(), e1 = Wall(), e2 = Wall();
    API_Guid g, p;
    const API_Guid three[] = {a, b, c};
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_ElementGroup_Create(three, 3, &g, nullptr); }), NoError);
    const API_Guid outer[] = {a, d};  // a brings its group along
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_ElementGroup_Create(outer, 2, &p, nullptr); }), NoError);
    ASSERT_EQ(Parent(g), p);

    ElemGroup builder;
    builder.groupGuid = g;
    builder.AddElem(Head(a));  // in the group already: not added
    EXPECT_TRUE(builder.members.empty());
    builder.AddElem(Head(e1));
    builder.AddElem(Head(e2));
    ASSERT_EQ(woxtest::InUndoStep([&] { return builder.CreateGroup(true); }), NoError);
    EXPECT_NE(builder.groupGuid, APINULLGuid);
    // The old GUID names no group once this has run, so a caller has to take groupGuid from the
    // builder afterwards.
    EXPECT_NE(builder.groupGuid, g);
    EXPECT_EQ(Members(builder.groupGuid), (std::set<API_Guid>{a, b, c, e1, e2}));
    EXPECT_EQ(Parent(builder.groupGuid), p);
    // Only d is a direct member: a, b and c belong to the nested group and are not listed for the
    // outer one.
    EXPECT_EQ(Members(p), (std::set<API_Guid>{d}));
    EXPECT_EQ(Application::Get().Groups().count(g), 0u);
}

// Too few members is no error: with none or one the call returns NoError and groupGuid stays null.
TEST_F(GroupsTest, OneMemberFormsNoGroup)
{
    ElemGroup builder;
    EXPECT_EQ(builder.CreateGroup(true), NoError);  // nothing to do
    builder.AddElem(Head(Wall()));
    EXPECT_EQ(builder.CreateGroup(true), NoError);
    EXPECT_EQ(builder.groupGuid, APINULLGuid);
    EXPECT_TRUE(Application::Get().Groups().empty());

    builder.Reset();
    builder.groupGuid = GS::NewGuid();  // a group the host does not know
    builder.AddElem(Head(Wall()));
    // Again a single member, but with a group set the call goes on to that group, so an unknown
    // GUID is reported and not passed over quietly.
    EXPECT_EQ(builder.CreateGroup(false), APIERR_BADID);
}

// GuidSetMap collects new elements under the group each should join, and RegroupPending carries
// out all the joins at once and empties the map.
TEST_F(GroupsTest, PendingAdditionsJoinTheirGroups)
{
    const API_Guid a = Wall(), b = Wall(), n = Wall(), lonely = Wall();
    API_Guid g;
    const API_Guid two[] = {a, b};
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_ElementGroup_Create(two, 2, &g, nullptr); }), NoError);
    GuidSetMap pending;
    pending.Add(APINULLGuid, lonely);  // its source was in no group
    // A null GUID on either side, as group or as element, leaves no entry behind.
    pending.Add(g, APINULLGuid);
    EXPECT_TRUE(pending.empty());
    pending.Add(Head(a).groupGuid, n);
    woxtest::InUndoStep([&] { pending.RegroupPending(); });
    EXPECT_TRUE(pending.empty());
    // Looked up through n and not through g, because joining may make the group again under
    // another GUID.
    const API_Guid now = Head(n).groupGuid;
    ASSERT_NE(now, APINULLGuid);
    EXPECT_EQ(Members(now), (std::set<API_Guid>{a, b, n}));
    EXPECT_EQ(Head(lonely).groupGuid, APINULLGuid);
}

TEST_F(GroupsTest, UngroupAndSuspension)
{
    const API_Guid a = Wall(), b = Wall();
    API_Guid g;
    const API_Guid two[] = {a, b};
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_ElementGroup_Create(two, 2, &g, nullptr); }), NoError);
    // Starts as the opposite of the expected answer, so the check also proves that the host wrote
    // the value.
    bool on = true;
    ASSERT_EQ(ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &on, nullptr, nullptr), NoError);
    EXPECT_FALSE(on);
    int32_t one = 1;
    ASSERT_EQ(ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &one), NoError);
    ASSERT_EQ(ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &on, nullptr, nullptr), NoError);
    EXPECT_TRUE(on);

    // The tool takes its elements as a handle of heads; this one holds exactly one.
    GSHandle h = BMAllocateHandle(sizeof(API_Elem_Head), 0, 0);
    *reinterpret_cast<API_Elem_Head*>(*h) = Head(a);
    EXPECT_EQ(woxtest::InUndoStep([&] {
        return ACAPI_Element_Tool(reinterpret_cast<API_Elem_Head**>(h), 1, APITool_Ungroup, nullptr);
    }), NoError);
    BMKillHandle(&h);
    // Only the head of a was passed, yet b is free as well: ungrouping dissolves the whole group.
    EXPECT_EQ(Head(a).groupGuid, APINULLGuid);
    EXPECT_EQ(Head(b).groupGuid, APINULLGuid);
}

class LayersTest : public woxtest::HostFixture {
protected:
    static API_Attribute Layer(const char* name)
    {
        API_Attribute a;
        EXPECT_TRUE(FindLayerByName(name, &a));
        return a;
    }
    // Modify takes a complete record, so the layer is read first and only its flags are changed.
    static void SetFlags(const char* name, int16_t flags)
    {
        API_Attribute a = Layer(name);
        a.header.flags = flags;
        ASSERT_EQ(ACAPI_Attribute_Modify(&a, nullptr), NoError);
    }
};

TEST_F(LayersTest, HiddenAndLockedLayersGetTheirStateBack)
{
    // Hidden from the start, so that the restore has a state other than 0 to bring back.
    SetFlags("Roofs", APILay_Hidden);
    {
        LayerStateList states;
        // Lower case on purpose: the later save of "Walls" must be recognised as the same layer,
        // or the count would be 3.
        states.Save(Layer("walls"), true);
        states.Save(Layer("Roofs"), true);
        SetFlags("Walls", APILay_Hidden | APILay_Locked);
        SetFlags("Roofs", 0);  // shown for the command
        states.Save(Layer("Walls"), true);  // saved already: the first state stays
        EXPECT_EQ(states.Count(), 2u);
        states.Restore();
        EXPECT_EQ(states.Count(), 0u);
        // Had the third save replaced the first, Walls would come back hidden and locked.
        EXPECT_EQ(Layer("Walls").header.flags, 0);
        EXPECT_EQ(Layer("Roofs").header.flags, APILay_Hidden);

        // After Restore the emptied list can be used again; this entry is left for the destructor.
        states.Save(Layer("Slabs"), false);
        SetFlags("Slabs", APILay_Locked);
    }  // destruction restores
    EXPECT_EQ(Layer("Slabs").header.flags, 0);
}

TEST_F(LayersTest, LookUps)
{
    API_Attribute a;
    GSErrCode err = NoError;
    EXPECT_FALSE(FindLayerByName("No such layer", &a, &err));
    EXPECT_NE(err, NoError);
    // Even a failed look-up leaves the record marked as a layer.
    EXPECT_EQ(a.header.typeID, API_LayerID);

    API_Attribute nordic{};
    nordic.header.typeID = API_LayerID;
    std::snprintf(nordic.header.name, sizeof nordic.header.name, "%s", "\xC5sa");  // "Åsa" in the code page
    ASSERT_EQ(ACAPI_Attribute_Create(&nordic, nullptr), NoError);
    // The same name in UTF-8, where the first letter takes two bytes; it is found only if the text
    // is converted to the code page first.
    ASSERT_TRUE(FindLayerByUniName("\xC3\x85sa", &a, &err));
    EXPECT_EQ(a.header.index, nordic.header.index);

    EXPECT_TRUE(AttributeExists(API_LayerID, nordic.header.index));
    EXPECT_FALSE(AttributeExists(API_LayerID, 999));
    DisposeAttribute(&a);
    EXPECT_EQ(a.header.index, 0);

    CompositeWrapper comp;
    ASSERT_EQ(comp.Load(GetAttrIndexByUniName(API_CompWallID, "Timber Frame Wall")), NoError);
    ASSERT_GT(comp.ItemCount(), 0);
    EXPECT_GT(GetComp(comp, 0).thickness, 0);
    // The two values just outside the valid range 0 to ItemCount() - 1.
    for (int32_t bad : {-1, comp.ItemCount()}) {
        try {
            GetComp(comp, bad);
            FAIL() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "GetComp");
        }
    }
}

// Sets up four stories with indexes -1 to 2, so an index differs from the position in the list:
// Ground has index 0 but stands at position 1.
class StoriesTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        Application::Get().Stories() = {
            {-1, -2.5, "Basement"}, {0, 0.0, "Ground"}, {1, 3.0, "1st floor"}, {2, 5.5, "Attic"}};
    }
    void TearDown() override
    {
        // The look-ups leave the host's story list in info.data, and the fixture owns it; a test
        // must not release it itself.
        GSHandle h = reinterpret_cast<GSHandle>(info.data);
        BMKillHandle(&h);
        HostFixture::TearDown();
    }
    // Zeroed, which lets the first look-up fetch the stories from the host.
    API_StoryInfo info{};
};

TEST_F(StoriesTest, ByIndexAndHeight)
{
    // Comes first because this call fills info, from which the lines below read.
    ASSERT_NE(FindStory(info, 1), nullptr);
    EXPECT_EQ(info.firstStory, -1);
    EXPECT_EQ(info.lastStory, 2);
    EXPECT_STREQ(GetStoryTypeX(info, 2).name, "Attic");
    // Height is the distance to the next level: 3.0 - 0.0 for Ground. The top story has none above
    // it and gives 0.
    EXPECT_DOUBLE_EQ(GetStoryHeight(info, 0), 3.0);
    EXPECT_DOUBLE_EQ(GetStoryHeight(info, 2), 0.0);
    try {
        GetStoryTypeX(info, 7);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "GetStoryTypeX(7)");
    }
}

TEST_F(StoriesTest, ByNameAndPatterns)
{
    int16_t index = 9;
    EXPECT_TRUE(FindStoryByName(info, "ATTIC", &index, false));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(FindStoryByName(info, "1*", &index, false));
    // A failed search sets the index to 0, which is also Ground's index, so only the return value
    // tells the two apart.
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(FindStoryByName(info, "1*|Ground", &index, true));
    // Both patterns match a story, "1*" index 1 and "Ground" index 0. The lower story wins, not
    // the first pattern.
    EXPECT_EQ(index, 0);
    Application::Get().Stories().erase(Application::Get().Stories().begin() + 1);
    // info still holds the list from before the erase; a zeroed record makes the search read the
    // host again.
    API_StoryInfo fresh{};
    EXPECT_TRUE(FindStoryByName(fresh, "1*|Ground", &index, true));
    EXPECT_EQ(index, 1);
    // TearDown releases only info, so this second list is released here.
    GSHandle h = reinterpret_cast<GSHandle>(fresh.data);
    BMKillHandle(&h);
}

TEST_F(StoriesTest, GoingToAStoryGridAndUserOrigin)
{
    API_StoryCmdType cmd{};
    cmd.action = APIStory_GoTo;
    cmd.index = 1;
    ASSERT_EQ(ACAPI_Environment(APIEnv_ChangeStorySettingsID, &cmd, nullptr, nullptr), NoError);
    cmd.index = 5;
    EXPECT_EQ(ACAPI_Environment(APIEnv_ChangeStorySettingsID, &cmd, nullptr, nullptr), APIERR_BADINDEX);
    // Fetched after the refused jump to 5, so actStory also shows that the refusal left story 1
    // current.
    ASSERT_NE(FindStory(info, 1), nullptr);
    EXPECT_EQ(info.actStory, 1);
    EXPECT_DOUBLE_EQ(GetCurrentStoryLevel(), 3.0);

    Application::Get().Grid().stepX = 0.6;
    Application::Get().UserOrigin() = API_Coord3D{1, 2, 3};
    Application::Get().Grid().snapOn = true;
    API_GridType grid{};
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetGridID, &grid, nullptr, nullptr), NoError);
    EXPECT_DOUBLE_EQ(grid.snapSpaceX, 0.6);
    EXPECT_TRUE(grid.snapOn);
    API_Coord3D origin{};
    ASSERT_EQ(ACAPI_Database(APIDb_GetLocOrigoID, &origin, nullptr, nullptr), NoError);
    EXPECT_DOUBLE_EQ(origin.z, 3);
}

TEST_F(StoriesTest, ProjectFileKeepsStoriesGroupsGridAndOrigin)
{
    Application& app = Application::Get();
    const API_Guid a = app.AddElement(API_WallID), b = app.AddElement(API_WallID);
    API_Guid g;
    const API_Guid two[] = {a, b};
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_ElementGroup_Create(two, 2, &g, nullptr); }), NoError);
    app.SetCurrentStory(2);
    app.Grid().angle = 0.5;
    app.UserOrigin() = API_Coord3D{1, 2, 3};
    const std::string saved = hostapp::ProjectToJson();
    // Empties the project first, so that whatever is found after loading came from the text.
    app.NewProject();
    std::string error;
    ASSERT_TRUE(hostapp::ProjectFromJson(saved, error)) << error;
    EXPECT_EQ(hostapp::ProjectToJson(), saved);
    EXPECT_EQ(app.Stories().size(), 4u);
    EXPECT_EQ(app.CurrentStory(), 2);
    EXPECT_EQ(app.Groups().count(g), 1u);

    struct Broken {
        std::string find, replace, field;
    };
    // Each edit breaks one rule: story 7 does not exist, index 0 is taken by Ground, and a group
    // may not be its own parent. The field is the path expected at the start of the error;
    // stories[2] counts positions, so it means the 1st floor.
    const Broken cases[] = {
        {"\"currentStory\": 2", "\"currentStory\": 7", "currentStory"},
        {"\"index\": 1,\n      \"level\"", "\"index\": 0,\n      \"level\"", "stories[2].index"},
        {"\"parent\": \"00000000-0000-0000-0000-000000000000\"", "\"parent\": \"" + GS::GuidToString(g) + "\"",
         "groups[0].parent"},
    };
    for (const auto& c : cases) {
        std::string text = saved;
        const size_t at = text.find(c.find);
        // The search texts depend on the exact spacing of the JSON; if that changes, the test
        // stops here and does not load an unbroken file.
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, c.find.size(), c.replace);
        EXPECT_FALSE(hostapp::ProjectFromJson(text, error));
        EXPECT_EQ(error.substr(0, c.field.size() + 1), c.field + ":") << error;
        EXPECT_EQ(app.CurrentStory(), 2);  // the open project is untouched
    }
}

class LibPartFindTest : public woxtest::HostFixture {
protected:
    // Parts get indexes from 1 in the order added: Twin 1, twin 2, Door 3 and 4. One record is
    // reused, so Door keeps placeable = true from the part before it.
    void SetUp() override
    {
        HostFixture::SetUp();
        Library::Get().Clear();
        hostapp::LibraryPart p;
        p.name = "Twin";
        p.mainGuid = GS::NewGuid();
        p.revisionGuid = GS::NewGuid();
        p.placeable = false;
        Library::Get().Add(p);
        p.name = "twin";
        p.mainGuid = GS::NewGuid();
        p.placeable = true;
        Library::Get().Add(p);
        p.name = "Door";
        p.mainGuid = GS::NewGuid();
        Library::Get().Add(p);
        p.revisionGuid = GS::NewGuid();  // a second revision of the same part
        Library::Get().Add(p);
    }
    using Library = hostapp::Library;
};

TEST_F(LibPartFindTest, ByNamePrefersPlaceableParts)
{
    int32_t index = -1;
    API_LibPart part;
    ASSERT_EQ(FindLibPart("Twin", &index, &part, 0), NoError);
    // Index 1 has the exact spelling but is not placeable, so the differently spelled part 2 is
    // chosen.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(part.index, 2);
    EXPECT_EQ(FindLibPart("Nothing", &index, nullptr, 0), APIERR_BADNAME);
    EXPECT_EQ(index, 0);
}

TEST_F(LibPartFindTest, ByUniqueIdAndRevisions)
{
    const hostapp::LibraryPart* door = Library::Get().ByIndex(4);
    // The second half names neither revision of the door, so the main GUID decides and the first
    // match, 3, is returned.
    const std::string unID = "{" + GS::GuidToString(door->mainGuid) + "}-{00000000-0000-0000-0000-000000000000}";
    int32_t index = 0;
    ASSERT_EQ(FindLibPart(unID.c_str(), &index, nullptr, 0), NoError);
    EXPECT_EQ(index, 3);
    const std::string exact = hostapp::LibPartUnID(door->mainGuid, door->revisionGuid);
    ASSERT_EQ(FindLibPart(exact.c_str(), &index, nullptr, 0), NoError);
    EXPECT_EQ(index, 4);

    // One main GUID can stand for several indexes, and the map has to keep both 3 and 4 for the
    // door.
    LibPartGuidMap map;
    map.Build();
    EXPECT_TRUE(map.HasIndex(3, door->mainGuid));
    EXPECT_TRUE(map.HasIndex(4, door->mainGuid));
    EXPECT_FALSE(map.HasIndex(2, door->mainGuid));
}

}  // namespace
