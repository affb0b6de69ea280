// The host's edits: undoable commands, project files keeping the new records, element lists
// by database and filters, and the plane decomposition of roofs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Attributes.h"
#include "DGHost.h"
#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "ProjectFile.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

class HostEditsTest : public woxtest::HostFixture {
protected:
    // Places a triangular slab one unit wide, starting at x: Slab(2) has its corners at (2,0),
    // (3,0) and (3,1). The geometry is set before Place. Callers step x by 2, which keeps the
    // slabs apart.
    API_Guid Slab(double x)
    {
        API_Guid g = Application::Get().AddElement(API_SlabID);
        Application::Get().FindElement(g)->geometry = {{{x, 0}, {x + 1, 0}, {x + 1, 1}}, 0.2, 0, 0, 0};
        HostEdits::Get().Place(g);
        return g;
    }
};

// Reaches the command through a void pointer, so it has to live until the call returns; the tests
// keep it on their stack.
struct CommandData {
    API_Guid a, b;
    int fail = 0;  // 1: throws a std::runtime_error at the end, 2: an int
};

// Raises slab a to level 1.5 and deletes slab b. The throws come after both edits, so that a
// failing command leaves something behind for the tests to look at. A refused edit returns its
// error at once and the throws are not reached.
GSErrCode MoveBothAndDeleteOne(void* p)
{
    auto* d = static_cast<CommandData*>(p);
    API_Element e{}, mask{};
    e.header.guid = d->a;
    ACAPI_Element_Get(&e);
    e.slab.level = 1.5;
    std::memset(&mask.slab.level, 0xFF, sizeof mask.slab.level);
    if (GSErrCode err = ACAPI_Element_Change(&e, &mask, nullptr, 0, false))
        return err;
    API_Elem_Head heads[1];
    heads[0].guid = d->b;
    // The call wants a pointer to a pointer to heads. The address of this local gives it that
    // without a handle that would have to be freed, also when the function throws.
    API_Elem_Head* p0 = heads;
    if (GSErrCode err = ACAPI_Element_Delete(&p0, 1))
        return err;
    if (d->fail == 1)
        throw std::runtime_error("command failed");
    if (d->fail == 2)
        throw 7;
    return NoError;
}

// Two edits of different kinds inside one command must count as a single step, and one undo must
// bring both back.
TEST_F(HostEditsTest, UndoableCommandIsOneStepAndUndoRestoresTheModel)
{
    CommandData d{Slab(0), Slab(2)};
    // Read after the slabs are placed, so that the difference below counts the command alone.
    size_t steps = HostEdits::Get().UndoDepth();
    ASSERT_EQ(ACAPI_CallUndoableCommand("Woxbuilder", &MoveBothAndDeleteOne, &d), NoError);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    EXPECT_EQ(Application::Get().FindElement(d.b), nullptr);
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(d.a)->geometry.level, 1.5);
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_NE(Application::Get().FindElement(d.b), nullptr);
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(d.a)->geometry.level, 0.0);
    // The level is held twice, in the geometry and in the record, and undo has to restore both.
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(d.a)->rec.slab.level, 0.0);
    EXPECT_FALSE(HostEdits::Get().TakeCommandFailure().exception);
    EXPECT_TRUE(hostdg::TakeFailures().empty());
}

// An exception must not cross the call: it becomes APIERR_GENERAL, a reported failure and a stored
// exception that can be taken once. The edits made before the throw stay in the model.
TEST_F(HostEditsTest, ExceptionEscapingACommandIsCaughtAfterTheStepEnds)
{
    const struct {
        const char* name;
        int fail;
        const char* report;
    } cases[] = {
        {"a std::exception", 1, "std::runtime_error escaped the undoable command (Woxbuilder): command failed"},
        {"any other type", 2, "an exception of type int escaped the undoable command (Woxbuilder)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandData d{Slab(0), Slab(2), c.fail};
        const size_t steps = HostEdits::Get().UndoDepth();
        GSErrCode err = NoError;
        // The error starts as NoError and is assigned inside the macro, so the next check sees
        // what the call returned.
        EXPECT_NO_THROW(err = ACAPI_CallUndoableCommand("Woxbuilder", &MoveBothAndDeleteOne, &d));
        EXPECT_EQ(err, APIERR_GENERAL);
        EXPECT_FALSE(HostEdits::Get().InUndoableCommand());
        // The failure fails the scenario step, as an exception escaping an observer does.
        EXPECT_EQ(hostdg::TakeFailures(), std::vector<std::string>{c.report});
        // The failure carries the exception itself besides its text, so rethrowing it shows the
        // original type, std::runtime_error in one case and int in the other.
        const HostEdits::CommandFailure failure = HostEdits::Get().TakeCommandFailure();
        EXPECT_EQ(failure.report, c.report);
        ASSERT_TRUE(failure.exception);
        if (c.fail == 1)
            EXPECT_THROW(std::rethrow_exception(failure.exception), std::runtime_error);
        else
            EXPECT_THROW(std::rethrow_exception(failure.exception), int);
        EXPECT_FALSE(HostEdits::Get().TakeCommandFailure().exception) << "taken once";
        // What the command did before it failed is one step the user can undo.
        ASSERT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
        // The deletion stands although the command failed; it takes the undo below to bring the
        // slab back.
        EXPECT_EQ(Application::Get().FindElement(d.b), nullptr);
        ASSERT_TRUE(HostEdits::Get().Undo());
        EXPECT_NE(Application::Get().FindElement(d.b), nullptr);
    }
}

// The step helper must rethrow what its own body threw and leave failures from elsewhere alone.
TEST_F(HostEditsTest, TestStepsHandBackWhatTheirBodyThrew)
{
    // Reported first, so that the check below can tell whether the helper removes only the report
    // that belongs to its body.
    hostdg::ReportFailure("an earlier failure");
    EXPECT_THROW(woxtest::InUndoStep([] { throw std::logic_error("body failed"); }), std::logic_error);
    EXPECT_FALSE(HostEdits::Get().InUndoableCommand());
    EXPECT_EQ(hostdg::TakeFailures(), std::vector<std::string>{"an earlier failure"})
        << "the test took the command's report with its exception; others stay";

    // A failure the test has not taken, from a command before or from one inside the body,
    // is not the body's: the step succeeds and the failure stays reported.
    CommandData d{Slab(0), Slab(2), 1};
    // Leaves an untaken failure behind. The empty step that follows must not mistake it for its
    // own and throw.
    EXPECT_EQ(ACAPI_CallUndoableCommand("Woxbuilder", &MoveBothAndDeleteOne, &d), APIERR_GENERAL);
    EXPECT_NO_THROW(woxtest::InUndoStep([] {}));
    CommandData inner{Slab(4), Slab(6), 1};
    // Here the failing command runs inside the step's body. The body sees an error code and ends
    // normally, so the outer step has nothing to rethrow.
    EXPECT_NO_THROW(woxtest::InUndoStep([&] {
        EXPECT_EQ(ACAPI_CallUndoableCommand("Woxbuilder", &MoveBothAndDeleteOne, &inner), APIERR_GENERAL);
    }));
    // One report from the command before the steps and one from the inner command; the earlier
    // list was emptied by the TakeFailures above.
    EXPECT_EQ(hostdg::TakeFailures().size(), 2u);
    EXPECT_EQ(Application::Get().FindElement(inner.b), nullptr) << "what the inner command did stays";
}

// What an add-on command may change besides element records, summed up as text.
std::string StateOutsideRecords(const API_Guid& slab)
{
    Application& app = Application::Get();
    // Only whether the slab has a group is written, as 0 or 1, because the group's GUID is not
    // known beforehand.
    std::string s = "group " + std::to_string(app.FindElement(slab)->rec.header.groupGuid != APINULLGuid);
    s += " groups " + std::to_string(app.Groups().size());
    // Layer 2 must exist, as the entry is used unchecked. Its name, flags and intersection group
    // are joined with slashes.
    const hostapp::AttrEntry* walls = hostapp::Attributes().Find(API_LayerID, 2);
    s += " layer2 " + std::string(walls->rec.header.name) + "/" + std::to_string(walls->rec.header.flags) + "/" +
         std::to_string(walls->rec.layer.intersectionGroup);
    s += " layers " + std::to_string(hostapp::Attributes().Count(API_LayerID));
    // Missing data reads as "none", which keeps it apart from a block that is stored but empty.
    auto data = app.ModuleData().find("WoxTest");
    s += " project " + (data == app.ModuleData().end() ? std::string("none") : data->second.bytes);
    const hostapp::ElementRec* e = app.FindElement(slab);
    s += " block " + (e->hasUserData ? e->userData.bytes : std::string("none"));
    return s;
}

// Makes five kinds of change in one step, a group, a modified layer, a new layer, project data and
// an element's data block, and follows them through undo, redo and undo again.
TEST_F(HostEditsTest, OneStepHoldsGroupsAttributesAndAddOnData)
{
    const API_Guid a = Slab(0), b = Slab(2);
    const std::string before = StateOutsideRecords(a);
    // A failed ASSERT inside the lambda leaves only the lambda, not the test; the check of the
    // state after the step then catches what is missing.
    woxtest::InUndoStep([&] {
        const API_Guid two[] = {a, b};
        API_Guid group;
        ASSERT_EQ(ACAPI_ElementGroup_Create(two, 2, &group, nullptr), NoError);
        API_Attribute layer{};
        layer.header.typeID = API_LayerID;
        layer.header.index = 2;
        // The layer is read before it is modified, so that the fields not set here go back with
        // the values they had.
        ASSERT_EQ(ACAPI_Attribute_Get(&layer), NoError);
        std::strcpy(layer.header.name, "Walls shown");
        layer.header.flags = APILay_Locked;
        layer.layer.intersectionGroup = 7;
        ASSERT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), NoError);
        API_Attribute added{};
        added.header.typeID = API_LayerID;
        std::strcpy(added.header.name, "ZZWoxbuilderTemp");
        ASSERT_EQ(ACAPI_Attribute_Create(&added, nullptr), NoError);
        API_ModulData project{};
        project.dataHdl = BMAllocateHandle(2, 0, 0);
        std::memcpy(*project.dataHdl, "PD", 2);
        ASSERT_EQ(ACAPI_ModulData_Store(&project, "WoxTest"), NoError);
        // The handle stays the caller's after the store and is freed here; the element's block
        // below is treated the same way.
        BMKillHandle(&project.dataHdl);
        API_ElementUserData block{};
        block.dataHdl = BMAllocateHandle(2, 0, 0);
        std::memcpy(*block.dataHdl, "EB", 2);
        ASSERT_EQ(ACAPI_Element_SetUserData(&Application::Get().FindElement(a)->rec.header, &block), NoError);
        BMKillHandle(&block.dataHdl);
    });
    const std::string after = StateOutsideRecords(a);
    // Read from the left: slab a is grouped, one group exists, layer 2 has its new name with flags
    // 2 (locked) and intersection group 7, there are 8 layers including the new one, and both data
    // blocks are stored.
    ASSERT_EQ(after, "group 1 groups 1 layer2 Walls shown/2/7 layers 8 project PD block EB");
    // The user's own change after the command is no part of its step.
    std::strcpy(hostapp::Attributes().Find(API_LayerID, 3)->rec.header.name, "Renamed by the user");

    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(StateOutsideRecords(a), before);
    // Undo may put back only what the step itself changed. Restoring the whole layer table as it
    // was would lose this later rename.
    EXPECT_STREQ(hostapp::Attributes().Find(API_LayerID, 3)->rec.header.name, "Renamed by the user");
    ASSERT_TRUE(HostEdits::Get().Redo());
    EXPECT_EQ(StateOutsideRecords(a), after);
    // A second undo shows that redo left a complete step behind and not just the right state.
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(StateOutsideRecords(a), before);
}

// Grouping, dragging and ungrouping through the host make three steps. They are undone one by one,
// so that the group is checked both as it comes back and as it goes.
TEST_F(HostEditsTest, TheUsersGroupingAndUngroupingAreSteps)
{
    const API_Guid a = Slab(0), b = Slab(2);
    API_Guid group;
    ASSERT_EQ(HostEdits::Get().Group({a, b}, group), NoError);
    API_ActTranPars drag{};
    drag.typeID = APIEdit_Drag;
    drag.theDisp = {1, 0, 0};
    // A step between grouping and ungrouping, so that the group has to survive undoing across an
    // unrelated edit.
    HostEdits::Get().Transform({a}, drag);
    ASSERT_EQ(HostEdits::Get().Ungroup(a), NoError);
    const size_t steps = HostEdits::Get().UndoDepth();
    // Takes back the ungrouping: the element must name its old group again and the group itself
    // must be back, under the same GUID.
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(Application::Get().FindElement(a)->rec.header.groupGuid, group);
    EXPECT_EQ(Application::Get().Groups().count(group), 1u) << "the wall names a group that exists";
    // The first of these two takes back the drag, the second the grouping, after which no group
    // may be left.
    ASSERT_TRUE(HostEdits::Get().Undo());
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(Application::Get().FindElement(a)->rec.header.groupGuid, APINULLGuid);
    EXPECT_TRUE(Application::Get().Groups().empty());
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps - 3);

    // Dissolving the group of an element that has none is no step.
    ASSERT_EQ(HostEdits::Get().Ungroup(a), NoError);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps - 3);
    // The three undone steps must still be there to redo, so the empty ungrouping has not touched
    // that list either.
    EXPECT_EQ(HostEdits::Get().RedoDepth(), 3u);
}

// Writes a model to text, clears the project, reads the text back and compares, then checks that a
// damaged link is refused.
TEST_F(HostEditsTest, ProjectFileKeepsWallsOpeningsAndRoofs)
{
    Application& app = Application::Get();
    API_Guid wall = app.AddElement(API_WallID);
    hostapp::ElementRec* w = app.FindElement(wall);
    w->geometry = {{{0, 0}, {5, 0}}, 0.25, 2.5, 0.1, 0};
    // The offset and the flip are set in the record, while the thickness comes from the geometry
    // above; the file has to keep both sources.
    w->rec.wall.offset = 0.05;
    w->rec.wall.flipped = true;
    HostEdits::Get().Place(wall);
    API_Guid door = app.AddElement(API_DoorID);
    // The door names its wall before it is placed, and the wall was placed first.
    app.FindElement(door)->rec.door.owner = wall;
    app.FindElement(door)->geometry = {{{2, 0}}, 0.9, 2.1, 0, 0};
    HostEdits::Get().Place(door);
    API_Guid roof = app.AddElement(API_RoofID);
    hostapp::ElementRec* r = app.FindElement(roof);
    r->geometry = {{{0, 0}, {5, 0}, {5, 4}, {0, 4}}, 0.3, 2.5, 2.6, 0};
    r->rec.roof.roofClass = API_PolyRoofID;
    r->rec.roof.polyRoof.planeCount = 2;
    r->rec.roof.polyRoof.planeAngles[1] = 0.7;
    HostEdits::Get().Place(roof);
    // The data value needs more than 32 bits, so a value cut short on the way through the file
    // would show.
    ASSERT_EQ(ACAPI_Element_Link(&door, &wall, 7, 123456789012345), NoError);
    ASSERT_EQ(ACAPI_ElementLink_Create(&roof, &wall, 2), NoError);
    std::string json = hostapp::ProjectToJson(), error;
    // Empties the project, so that what is found afterwards can only come from the text.
    app.NewProject();
    ASSERT_TRUE(hostapp::ProjectFromJson(json, error)) << error;
    // Equal text alone would not reveal a field that the writer leaves out both times. The checks
    // of single fields below cover that.
    EXPECT_EQ(hostapp::ProjectToJson(), json);
    EXPECT_TRUE(app.FindElement(wall)->rec.wall.flipped);
    EXPECT_DOUBLE_EQ(app.FindElement(wall)->rec.wall.thickness, 0.25);
    EXPECT_EQ(app.FindElement(door)->rec.door.owner, wall);
    EXPECT_DOUBLE_EQ(app.FindElement(roof)->rec.roof.polyRoof.planeAngles[1], 0.7);
    uint32_t flags = 0;
    int64_t data = 0;
    ASSERT_EQ(ACAPI_Element_GetLinkFlags(&door, &wall, &flags, &data), NoError);
    EXPECT_EQ(data, 123456789012345);
    ASSERT_EQ(ACAPI_ElementLink_GetLinkFlags(&roof, &wall, &flags), NoError);
    EXPECT_EQ(flags, 2u);
    // A link to no GUID is refused with the field named.
    std::string bad = json;
    size_t at = bad.find("\"to\": \"");
    ASSERT_NE(at, std::string::npos);
    // The searched text is 7 characters long, so at + 7 is the first character of the GUID, and 36
    // is the length of a GUID with its hyphens. The text around it stays valid, and only the value
    // is wrong.
    bad.replace(at + 7, 36, "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(hostapp::ProjectFromJson(bad, error));
    EXPECT_NE(error.find("links[0].to"), std::string::npos) << error;
}

// Receives the parts of a decomposed element one call at a time and keeps their angles in the
// order they arrive.
class PlaneCollector : public API_ElementDecomposerInterface {
public:
    GSErrCode GeneratePartElement(const API_Guid&, const API_Element& part) override
    {
        // A part of another roof class is recorded as -1, so it shows up as a wrong value in the
        // comparison and is not silently skipped.
        angles.push_back(part.roof.roofClass == API_PlaneRoofID ? part.roof.planeRoof.angle : -1);
        return NoError;
    }
    std::vector<double> angles;
};

TEST_F(HostEditsTest, MultiPlaneRoofDecomposesIntoPlaneRoofs)
{
    API_Guid roof = Application::Get().AddElement(API_RoofID);
    // Refers to the record in the model, so the changes further down act on the same element
    // without an edit call or an undo step.
    API_RoofType& r = Application::Get().FindElement(roof)->rec.roof;
    r.roofClass = API_PolyRoofID;
    r.polyRoof.planeCount = 2;
    r.polyRoof.planeAngles[0] = 0.5;
    r.polyRoof.planeAngles[1] = 0.6;
    PlaneCollector c;
    API_Elem_Head h{};
    h.guid = roof;
    ASSERT_EQ(ACAPI_Element_Decompose(&h, &c), NoError);
    EXPECT_EQ(c.angles, (std::vector<double>{0.5, 0.6}));
    // The same roof is now a single plane and must come back as one part with its own angle, 0.3,
    // and not with the two angles from before.
    r.roofClass = API_PlaneRoofID;
    r.planeRoof.angle = 0.3;
    // The collector only appends, so the angles of the first run have to go first.
    c.angles.clear();
    ASSERT_EQ(ACAPI_Element_Decompose(&h, &c), NoError);
    EXPECT_EQ(c.angles, (std::vector<double>{0.3}));
}

// Asking for any type must list the elements of the current database only: the slab at first, and
// the section element once a section is current.
TEST_F(HostEditsTest, ElementListsByDatabase)
{
    API_Guid slab = Slab(0);
    API_Guid sect = Application::Get().AddElement(API_SectElemID);
    auto list = [](API_ElemTypeID type) {
        GSHandle h = nullptr;
        EXPECT_EQ(ACAPI_Element_GetElemList(type, &h, 0, 0), NoError);
        // The handle holds nothing but GUIDs, so its size in bytes divided by the size of one
        // gives the count. They are copied out before the handle is freed.
        size_t n = size_t(BMGetHandleSize(h)) / sizeof(API_Guid);
        std::vector<API_Guid> r(reinterpret_cast<API_Guid*>(*h), reinterpret_cast<API_Guid*>(*h) + n);
        BMKillHandle(&h);
        return r;
    };
    EXPECT_EQ(list(API_ZombieElemID), (std::vector<API_Guid>{slab}));
    hostapp::HostUi::Get().SetCurrentDatabaseType(APIWind_SectionID);
    EXPECT_EQ(list(API_ZombieElemID), (std::vector<API_Guid>{sect}));
}

// Two slabs on different stories swap roles as the current story changes, so the filter cannot
// pass by always giving the same answer.
TEST_F(HostEditsTest, CurrentStoryFilterFollowsTheHostsCurrentStory)
{
    Application& app = Application::Get();
    app.Stories() = {{0, 0.0, "Ground"}, {1, 3.0, "First"}};
    API_Guid ground = app.AddElement(API_SlabID, 0, 1);
    API_Guid first = app.AddElement(API_SlabID, 1, 1);
    for (auto [story, want, other] : {std::tuple{int16_t(0), ground, first}, {int16_t(1), first, ground}}) {
        app.SetCurrentStory(story);
        bool passes = false;
        EXPECT_EQ(ACAPI_Element_Filter(&want, APIFilt_OnActFloor, 0, &passes), NoError);
        EXPECT_TRUE(passes) << story;
        // The variable still holds true from the check before, so the filter has to write false
        // for an element it turns away.
        EXPECT_EQ(ACAPI_Element_Filter(&other, APIFilt_OnActFloor, 0, &passes), NoError);
        EXPECT_FALSE(passes) << story;
    }
}

// The selection's counts and kind are the same whether the neighbours are asked for or not;
// asked for, they list the selected elements (the editable ones only, when so asked).
TEST_F(HostEditsTest, SelectionInfoIsTheSameWithOrWithoutTheNeighbours)
{
    API_Attribute locked{};
    locked.header.typeID = API_LayerID;
    // Bounded by the size of the name field, so a longer name would be cut and still be
    // terminated.
    std::snprintf(locked.header.name, sizeof locked.header.name, "%s", "Locked");
    locked.header.flags = APILay_Locked;
    ASSERT_EQ(hostapp::Attributes().Create(locked, nullptr), NoError);
    const API_Guid free1 = Slab(0), free2 = Slab(2), held = Slab(4);
    // Create has filled in the index of the new layer. The slab is put there directly in its
    // record, after it was placed, without an edit that the lock could affect.
    Application::Get().FindElement(held)->rec.header.layer = locked.header.index;
    struct Row {
        const char* name;
        std::vector<API_Guid> selected;
        bool onlyEditable;
        API_SelTypeID kind;
        // The two counts differ: editable counts the selected elements that are not locked, listed
        // the entries of the neighbour handle. For three elements with one locked, editable is 2
        // either way, while listed is 3, or 2 when only editable ones are asked for.
        int32_t editable;
        size_t listed;
    } rows[] = {
        {"nothing selected", {}, false, API_SelEmpty, 0, 0},
        {"nothing selected, editable only", {}, true, API_SelEmpty, 0, 0},
        {"three, one locked", {free1, free2, held}, false, API_SelElems, 2, 3},
        {"three, one locked, editable only", {free1, free2, held}, true, API_SelElems, 2, 2},
        {"only the locked one", {held}, false, API_SelElems, 0, 1},
        {"only the locked one, editable only", {held}, true, API_SelEmpty, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared first, so that the selection of the row before does not add to this one.
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(row.selected, true);
        API_SelectionInfo alone{}, withNeigs{};
        GSHandle neigs = nullptr;
        ASSERT_EQ(ACAPI_Selection_Get(&alone, nullptr, row.onlyEditable), NoError);
        ASSERT_EQ(ACAPI_Selection_Get(&withNeigs, &neigs, row.onlyEditable), NoError);
        EXPECT_EQ(alone.typeID, row.kind);
        EXPECT_EQ(withNeigs.typeID, row.kind);
        // Counts the whole selection even when only editable elements are asked for: with just the
        // locked slab selected it is 1, although the kind is then API_SelEmpty and nothing is
        // listed.
        EXPECT_EQ(alone.sel_nElem, int32_t(row.selected.size()));
        EXPECT_EQ(withNeigs.sel_nElem, int32_t(row.selected.size()));
        EXPECT_EQ(alone.sel_nElemEdit, row.editable);
        EXPECT_EQ(withNeigs.sel_nElemEdit, row.editable);
        // No handle counts as an empty list, so the rows that list nothing hold whether or not the
        // host allocates one.
        const size_t listed = neigs != nullptr ? size_t(BMGetHandleSize(neigs)) / sizeof(API_Neig) : 0;
        EXPECT_EQ(listed, row.listed);
        // The locked slab may appear in the full list, so its absence is checked only when
        // editable elements alone were asked for.
        for (size_t i = 0; i < listed && row.onlyEditable; ++i)
            EXPECT_NE(reinterpret_cast<const API_Neig*>(*neigs)[i].guid, held);
        BMKillHandle(&neigs);
    }
}

}  // namespace
