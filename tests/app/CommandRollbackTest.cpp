// An undoable command that answers an error is taken back whole by the host, and the tool
// box an add-on switches to.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApiInput.h"
#include "Attributes.h"
#include "DGHost.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "ToolBox.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

// What the command does before it answers: a slab raised, another deleted, a new slab made,
// a layer renamed and one added, project data stored, an element data block written.
struct RollbackCommand {
    // The test fills in the first two before the command runs. The last starts as the null GUID
    // and is set by the command, so the test can look the new element up afterwards.
    API_Guid raised, deleted, made;
    GSErrCode answer = NoError;
    bool nested = false;  // runs inside another command that answers NoError
};

// Each edit below is expected to succeed even when the answer is an error, so a rollback can only
// be caused by the answer and not by a failed call. The pointer must be to a RollbackCommand that
// lives until the command returns.
GSErrCode ChangeEverythingThenAnswer(void* p)
{
    auto* d = static_cast<RollbackCommand*>(p);
    API_Element e{}, mask{};
    e.header.guid = d->raised;
    ACAPI_Element_Get(&e);
    e.slab.level = 1.5;
    // The mask marks just the bytes of the level, so the change writes that field and leaves the
    // rest of the slab alone.
    std::memset(&mask.slab.level, 0xFF, sizeof mask.slab.level);
    EXPECT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, false), NoError);
    API_Elem_Head heads[1];
    heads[0].guid = d->deleted;
    // The delete call takes the address of a pointer to the heads, so the array needs a pointer
    // variable of its own.
    API_Elem_Head* p0 = heads;
    EXPECT_EQ(ACAPI_Element_Delete(&p0, 1), NoError);
    API_Element made{};
    made.header.typeID = API_LineID;
    ACAPI_Element_GetDefaults(&made, nullptr);
    EXPECT_EQ(ACAPI_Element_Create(&made, nullptr), NoError);
    // Creating writes the new element's GUID into the header. It is kept here because the test has
    // no other way to find the line after a rollback.
    d->made = made.header.guid;
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = 2;
    // Reads the whole attribute first so that modifying it changes the name and sends the other
    // fields back as they were. State reads the same index 2.
    EXPECT_EQ(ACAPI_Attribute_Get(&layer), NoError);
    std::strcpy(layer.header.name, "Renamed in the command");
    EXPECT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), NoError);
    API_Attribute added{};
    added.header.typeID = API_LayerID;
    std::strcpy(added.header.name, "Added in the command");
    EXPECT_EQ(ACAPI_Attribute_Create(&added, nullptr), NoError);
    API_ModulData project{};
    // Two bytes without a terminator: the handle's size gives the length of the data. State finds
    // the bytes after the handle is killed, so the host does not depend on it once the store
    // returns.
    project.dataHdl = BMAllocateHandle(2, 0, 0);
    std::memcpy(*project.dataHdl, "PD", 2);
    EXPECT_EQ(ACAPI_ModulData_Store(&project, "WoxTest"), NoError);
    BMKillHandle(&project.dataHdl);
    API_ElementUserData block{};
    block.dataHdl = BMAllocateHandle(2, 0, 0);
    std::memcpy(*block.dataHdl, "EB", 2);
    EXPECT_EQ(ACAPI_Element_SetUserData(&Application::Get().FindElement(d->raised)->rec.header, &block), NoError);
    BMKillHandle(&block.dataHdl);
    return d->answer;
}

// The inner error must reach this caller unchanged, yet the outer command answers NoError, and
// that keeps the inner command's changes.
GSErrCode OuterRollbackCommand(void* p)
{
    auto* d = static_cast<RollbackCommand*>(p);
    EXPECT_EQ(ACAPI_CallUndoableCommand("Inner", &ChangeEverythingThenAnswer, d), d->answer);
    return NoError;
}

// A global because the handler is a plain function that gets no pointer to the test. Each case
// sets it back to zero.
int gRollbackEvents = 0;
GSErrCode CountRollbackEvent(const API_NotifyElementType*)
{
    ++gRollbackEvents;
    return NoError;
}

class CommandRollbackTest : public woxtest::HostFixture {
protected:
    // The geometry is set before placing. Slabs at 0 and 2 cover x from 0 to 1 and from 2 to 3, so
    // they do not overlap.
    API_Guid Slab(double x)
    {
        API_Guid g = Application::Get().AddElement(API_SlabID);
        Application::Get().FindElement(g)->geometry = {{{x, 0}, {x + 1, 0}, {x + 1, 1}}, 0.2, 0, 0, 0};
        HostEdits::Get().Place(g);
        return g;
    }
    // The model as the command may change it, as text.
    static std::string State(const RollbackCommand& d)
    {
        // The element count alone would miss the command's work, since one deletion and one
        // creation cancel out, so both elements are looked up by GUID as well. "made" reads 0
        // before the command because the GUID is null, and 0 after a rollback because the GUID
        // finds nothing. The raised slab must exist, as its record is read without a null check.
        Application& app = Application::Get();
        std::string s = "elements " + std::to_string(app.ElementGuids().size());
        const hostapp::ElementRec* raised = app.FindElement(d.raised);
        s += " level " + std::to_string(raised->rec.slab.level);
        s += " block " + (raised->hasUserData ? raised->userData.bytes : std::string("none"));
        s += " deleted " + std::to_string(app.FindElement(d.deleted) == nullptr);
        s += " made " + std::to_string(d.made != APINULLGuid && app.FindElement(d.made) != nullptr);
        s += " layer2 " + std::string(hostapp::Attributes().Find(API_LayerID, 2)->rec.header.name);
        s += " layers " + std::to_string(hostapp::Attributes().Count(API_LayerID));
        // Looks the entry up with find so that taking the snapshot cannot add one.
        auto data = app.ModuleData().find("WoxTest");
        s += " project " + (data == app.ModuleData().end() ? std::string("none") : data->second.bytes);
        return s;
    }
};

TEST_F(CommandRollbackTest, ACommandAnsweringAnErrorIsTakenBackWhole)
{
    const struct {
        const char* name;
        GSErrCode answer;
        bool nested;
        bool takenBack;
    } cases[] = {
        {"NoError keeps its step", NoError, false, false},
        {"an error takes everything back", APIERR_GENERAL, false, true},
        {"another error, the same, and it is answered", APIERR_BADPARS, false, true},
        // Inside another command the step is the outer one's: it decides.
        {"an inner command's error inside a command answering NoError", APIERR_GENERAL, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The values follow the order of the struct's fields. Every case gets two fresh slabs, and
        // the snapshot and undo depth are taken after they are placed, so placing them does not
        // count as the command's work.
        RollbackCommand d{Slab(0), Slab(2), APINULLGuid, c.answer, c.nested};
        const std::string before = State(d);
        const size_t steps = HostEdits::Get().UndoDepth();
        // Selected so that a rollback can be shown to leave the selection as it was before the
        // command.
        HostEdits::Get().Select({d.raised}, true);
        HostEdits::Get().AttachObserver(d.raised);
        // Both handlers add to the same counter, so one check covers events for the observed slab
        // and for new elements.
        HostEdits::Get().SetObserverHandler(&CountRollbackEvent);
        HostEdits::Get().SetNewElementHandler(API_ZombieElemID, &CountRollbackEvent);
        gRollbackEvents = 0;
        GSErrCode err = NoError;
        if (c.nested)
            err = ACAPI_CallUndoableCommand("Woxbuilder", &OuterRollbackCommand, &d);
        else
            err = ACAPI_CallUndoableCommand("Woxbuilder", &ChangeEverythingThenAnswer, &d);
        // In the nested case the outer answer arrives here; the inner error is checked inside
        // OuterRollbackCommand.
        EXPECT_EQ(err, c.nested ? NoError : c.answer);
        EXPECT_FALSE(HostEdits::Get().InUndoableCommand());
        EXPECT_EQ(gRollbackEvents, 0) << "the add-on's own writes are never reported to it";
        EXPECT_TRUE(hostdg::TakeFailures().empty());
        // Proves that the command ran as far as creating the line. Without this, a command that
        // never ran would pass as one taken back.
        ASSERT_NE(d.made, APINULLGuid);
        if (c.takenBack) {
            EXPECT_EQ(State(d), before);
            EXPECT_EQ(HostEdits::Get().UndoDepth(), steps) << "no undo step";
            EXPECT_EQ(HostEdits::Get().Selection(), std::vector<API_Guid>{d.raised});
        } else {
            EXPECT_NE(State(d), before);
            // Exactly one step is added in the nested case too, though two commands ran. The undo
            // below depends on that step being the newest.
            ASSERT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
            ASSERT_TRUE(HostEdits::Get().Undo());
            EXPECT_EQ(State(d), before) << "undo brings back what the step changed";
        }
        // Handlers and selection outlast a loop pass, so they are cleared for the next case to
        // start without them.
        HostEdits::Get().SetObserverHandler(nullptr);
        HostEdits::Get().SetNewElementHandler(API_ZombieElemID, nullptr);
        HostEdits::Get().ClearSelection();
    }
}

TEST_F(CommandRollbackTest, ToolBoxTakesTheTypesTheHostHasToolsFor)
{
    // The rows depend on their order: a refusal must leave the tool chosen before it. The third
    // row picks the wall, so each refused row after it expects the wall still. The last row uses
    // the fill type that the first row accepted, so only its variation of 3 can be the cause.
    // Types are plain integers here so that -1 and a value past the last type can be listed.
    const struct {
        const char* name;
        int32_t type;
        int32_t variation;
        GSErrCode answer;
        int32_t chosen;
    } cases[] = {
        {"the fill tool", API_HatchID, 0, NoError, API_HatchID},
        {"the arrow", API_ZombieElemID, 0, NoError, API_ZombieElemID},
        {"the wall tool", API_WallID, 0, NoError, API_WallID},
        {"groups have no tool", API_GroupID, 0, APIERR_BADPARS, API_WallID},
        {"nor section markers", API_SectElemID, 0, APIERR_BADPARS, API_WallID},
        {"a type the host does not know", API_LastElemType + 1, 0, APIERR_BADPARS, API_WallID},
        {"a negative type", -1, 0, APIERR_BADPARS, API_WallID},
        {"a variation the host does not have", API_HatchID, 3, APIERR_BADPARS, API_WallID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        API_ToolBoxItem item{static_cast<API_ElemTypeID>(c.type), c.variation};
        EXPECT_EQ(ACAPI_Environment(APIEnv_SetToolBoxModeID, &item, nullptr, nullptr), c.answer);
        EXPECT_EQ(hostapp::ToolBoxType(), c.chosen);
    }
    // A missing item is answered with an error code, so the host has to check the pointer before
    // reading it.
    EXPECT_EQ(ACAPI_Environment(APIEnv_SetToolBoxModeID, nullptr, nullptr, nullptr), APIERR_BADPARS);
}

}  // namespace
