// What the host refuses of the add-on's element edits: every kind of edit on each kind of
// layer and outside an undo step. A refused edit changes nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApiGroups.h"
#include "Attributes.h"
#include "GSRoot.h"
#include "GroupOps.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "ProjectFile.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;

// The elements an edit works on, all on the layer under test unless it says otherwise.
struct RefusalModel {
    // The edits rely on how Build prepares these: other carries an add-on data block, object has
    // one parameter, and grouped1 and grouped2 form a group, while wall starts with neither data
    // nor group.
    API_Guid wall, other, object, grouped1, grouped2, free;  // free: always on layer 1
};

// A handle of one element head, freed with the value.
struct Heads {
    // Copies the headers as they are now, so later changes to the elements do not show in them.
    // The GUIDs must name existing elements, since the lookup result is used unchecked.
    explicit Heads(const std::vector<API_Guid>& guids)
    {
        h = BMAllocateHandle(GSSize(guids.size() * sizeof(API_Elem_Head)), 0, 0);
        for (size_t i = 0; i < guids.size(); ++i)
            reinterpret_cast<API_Elem_Head*>(*h)[i] = Application::Get().FindElement(guids[i])->rec.header;
    }
    // The handle has one owner: a copied Heads would free it a second time, so the edits keep
    // theirs as locals.
    ~Heads() { BMKillHandle(&h); }
    API_Elem_Head** get() { return reinterpret_cast<API_Elem_Head**>(h); }
    GSHandle h;
};

// Reads the element first, then sets the new height and marks only that field in the mask. A
// toLayer of 0 means the layer stays. The host's answer is returned as it is, so callers can
// expect either success or a refusal.
GSErrCode ChangeHeight(const API_Guid& g, int16_t toLayer = 0)
{
    API_Element e{}, mask{};
    e.header.guid = g;
    ACAPI_Element_Get(&e);
    e.wall.height = 3.5;
    std::memset(&mask.wall.height, 0xFF, sizeof mask.wall.height);
    if (toLayer != 0) {
        // Marking the layer as well makes this a move: m.free starts on layer 1, so the state of
        // the target layer is what decides the answer.
        e.header.layer = toLayer;
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    }
    return ACAPI_Element_Change(&e, &mask, nullptr, 0, false);
}

// One entry for each kind of edit, returning the host's error code. The layer argument matters to
// the entries that name a target layer; the others ignore it because Build has already put their
// elements there.
const struct EditKind {
    const char* name;
    std::function<GSErrCode(const RefusalModel&, int16_t layer)> run;
} kEdits[] = {
    {"create",
     [](const RefusalModel&, int16_t layer) {
         API_Element line{};
         line.header.typeID = API_LineID;
         ACAPI_Element_GetDefaults(&line, nullptr);
         // Set after the defaults are read, so that the layer under test is the one that counts
         // and not the one the defaults hold.
         line.header.layer = layer;
         return ACAPI_Element_Create(&line, nullptr);
     }},
    {"change", [](const RefusalModel& m, int16_t) { return ChangeHeight(m.wall); }},
    {"change onto the layer", [](const RefusalModel& m, int16_t layer) { return ChangeHeight(m.free, layer); }},
    {"change parameters",
     [](const RefusalModel& m, int16_t) {
         API_ElementMemo memo{};
         ACAPI_Element_GetMemo(&m.object, &memo, APIMemoMask_AddPars);
         (*memo.params)[0].value.real = 2.0;
         // An empty element serves as both record and mask: nothing of the record is marked, and
         // only the memo's parameter goes from 1.0 to 2.0.
         API_Element noMask{};
         Heads heads({m.object});
         GSErrCode err = ACAPI_Element_ChangeParameters(heads.get(), 1, &noMask, &memo, &noMask);
         ACAPI_DisposeElemMemoHdls(&memo);
         return err;
     }},
    {"delete",
     [](const RefusalModel& m, int16_t) {
         Heads heads({m.wall});
         return ACAPI_Element_Delete(heads.get(), 1);
     }},
    {"set add-on data",
     [](const RefusalModel& m, int16_t) {
         API_ElementUserData data{};
         // The block stays the caller's: it is freed after the call, whether the host took the
         // data or refused it.
         data.dataHdl = BMAllocateHandle(4, 0, 0);
         std::memcpy(*data.dataHdl, "WXRE", 4);
         GSErrCode err = ACAPI_Element_SetUserData(&Application::Get().FindElement(m.wall)->rec.header, &data);
         BMKillHandle(&data.dataHdl);
         return err;
     }},
    {"delete add-on data",
     [](const RefusalModel& m, int16_t) {
         // Uses other, the element that Build gave a data block. On wall there would be nothing to
         // delete, and an accepted edit would leave the model as it was.
         return ACAPI_Element_DeleteUserData(&Application::Get().FindElement(m.other)->rec.header);
     }},
    {"group",
     [](const RefusalModel& m, int16_t) {
         const API_Guid two[] = {m.wall, m.other};
         API_Guid group;
         return ACAPI_ElementGroup_Create(two, 2, &group, nullptr);
     }},
    {"ungroup",
     [](const RefusalModel& m, int16_t) {
         // Naming one member is enough; grouped2 is not passed.
         Heads heads({m.grouped1});
         return ACAPI_Element_Tool(heads.get(), 1, APITool_Ungroup, nullptr);
     }},
};

class EditRefusals : public woxtest::HostFixture {
protected:
    // A fresh model whose elements lie on a layer with the given flags (layer 2).
    RefusalModel Build(int16_t flags)
    {
        Application& app = Application::Get();
        app.NewProject();
        RefusalModel m;
        m.wall = app.AddElement(API_WallID, 0, kLayer);
        m.other = app.AddElement(API_WallID, 0, kLayer);
        // Written straight into the host's record, as the model has to exist before any edit is
        // tried and some cases run outside an undo step.
        app.FindElement(m.other)->hasUserData = true;
        app.FindElement(m.other)->userData.bytes = "WXS1";
        m.object = app.AddElement(API_ObjectID, 0, kLayer);
        hostapp::LibParam width;
        width.name = "iWidth";
        width.kind = "length";
        width.numbers = {1.0};
        app.FindElement(m.object)->params = {width};
        m.grouped1 = app.AddElement(API_WallID, 0, kLayer);
        m.grouped2 = app.AddElement(API_WallID, 0, kLayer);
        API_Guid group;
        // An EXPECT, as gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(hostapp::GroupElements({m.grouped1, m.grouped2}, APINULLGuid, group), NoError);
        m.free = app.AddElement(API_WallID, 0, 1);
        // The flags go on last, once the model is complete, so that they meet the edit under test
        // and not the setup.
        hostapp::Attributes().Find(API_LayerID, kLayer)->rec.header.flags = flags;
        return m;
    }
    static constexpr int16_t kLayer = 2;
};

// Runs nine kinds of edit against five cases, 45 combinations, each on a freshly built model so
// that an accepted edit cannot affect the next one.
TEST_F(EditRefusals, EveryEditOnEveryKindOfLayerAndOutsideAStep)
{
    const struct Case {
        const char* name;
        int16_t flags;
        bool inStep;
        // The last case has the same flags as the first, 0, so the missing undo step alone
        // accounts for its refusal.
        GSErrCode result;
    } cases[] = {
        {"a layer of one's own", 0, true, NoError},
        {"a locked layer", APILay_Locked, true, APIERR_LOCKEDLAY},
        {"a layer that is not mine", APILay_NotMine, true, APIERR_NOTMINE},
        {"a hidden layer", APILay_Hidden, true, APIERR_HIDDENLAY},
        {"outside an undo step", 0, false, APIERR_REFUSEDCMD},
    };
    for (const EditKind& edit : kEdits) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(edit.name) + " on " + c.name);
            const RefusalModel m = Build(c.flags);
            // The whole project as text is compared, so a partial change by a refused edit would
            // show wherever the project file records it.
            const std::string before = hostapp::ProjectToJson();
            const auto run = [&] { return edit.run(m, kLayer); };
            EXPECT_EQ(c.inStep ? woxtest::InUndoStep(run) : run(), c.result);
            // A refused edit changes nothing; an accepted one changes the model.
            EXPECT_EQ(hostapp::ProjectToJson() == before, c.result != NoError);
        }
    }
}

TEST_F(EditRefusals, TheGroupSuspensionSwitchIsNoEdit)
{
    // The switch is passed through the pointer, with no elements and no undo step: 1 suspends
    // groups and 0 ends the suspension.
    int32_t on = 1;
    EXPECT_EQ(ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &on), NoError);
    EXPECT_TRUE(Application::Get().GroupsSuspended());
    on = 0;
    EXPECT_EQ(ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &on), NoError);
    EXPECT_FALSE(Application::Get().GroupsSuspended());
}

// While the host delivers the events of a user's edit, the add-on's handler brings other
// elements up to date: the host accepts those edits.
GSErrCode g_handlerAnswer = -1;
// Globals, because the handler is a plain function pointer and can capture nothing. The answer
// starts at -1, so a handler that is not called fails the check for NoError.
API_Guid g_toChange = APINULLGuid;

GSErrCode ChangeOnEvent(const API_NotifyElementType* n)
{
    // Opens no undo step of its own; the change must be accepted because the host is delivering
    // events.
    if (n->notifID == APINotifyElement_New)
        g_handlerAnswer = ChangeHeight(g_toChange);
    return NoError;
}

TEST_F(EditRefusals, EditsWhileEventsAreDeliveredAreAccepted)
{
    Application& app = Application::Get();
    g_toChange = app.AddElement(API_WallID);
    // The same call is refused before the delivery and after it, which ties the acceptance in
    // between to the delivery itself.
    ASSERT_EQ(ChangeHeight(g_toChange), APIERR_REFUSEDCMD);
    hostapp::HostEdits::Get().SetNewElementHandler(API_ZombieElemID, &ChangeOnEvent);
    hostapp::HostEdits::Get().Place(app.AddElement(API_SlabID));
    // Taken off again so that the handler does not answer events beyond this placement.
    hostapp::HostEdits::Get().SetNewElementHandler(API_ZombieElemID, nullptr);
    EXPECT_EQ(g_handlerAnswer, NoError);
    EXPECT_DOUBLE_EQ(app.FindElement(g_toChange)->rec.wall.height, 3.5);
    EXPECT_EQ(ChangeHeight(g_toChange), APIERR_REFUSEDCMD) << "the delivery is over";
}

}  // namespace
