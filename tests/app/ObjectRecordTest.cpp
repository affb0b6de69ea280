// The object record follows the placement and the parameters the host keeps beside it,
// and the host's memos carry parameters both ways.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostEdits.h"
#include "HostOpsImpl.h"
#include "LibraryParts.h"
#include "ParamMemo.h"
#include "ProjectFile.h"

using hostapp::Application;
using hostapp::ElementRec;

namespace {

// The tests place an object straight into the model with PlaceBox and then read and change it
// through the host's API. They check both directions: the record follows the geometry and
// parameters kept beside it, and a change to the record or the memo reaches those again.
class ObjectRecord : public woxtest::HostFixture {
protected:
    // Returns the GUID of an object of the part at library index 1, standing at (2, 3) on level
    // 0.5.
    API_Guid PlaceBox()
    {
        hostapp::LibraryPart part;
        part.name = "Box";
        part.mainGuid = GS::NewGuid();
        // A separator carries no size but still counts as a parameter, so handles and counts made
        // from this part have three entries.
        part.params = {{"A", "length", 0, 0, {0.5}, {}}, {"B", "length", 0, 0, {0.25}, {}},
                       {"iSep", "separator", 0, 0, {0}, {}}};
        hostapp::Library::Get().Clear();
        hostapp::Library::Get().Add(part);
        API_Guid g = Application::Get().AddElement(API_ObjectID);
        ElementRec& e = *Application::Get().FindElement(g);
        e.libInd = 1;
        // The object starts with the part's own values, which makes both ratios 1.
        e.params = part.params;
        e.geometry.points = {{2, 3}};
        e.geometry.level = 0.5;
        // Comes last, because the record takes its position, level and ratios from the fields set
        // above. Without it the record would not match them.
        hostapp::SyncRecordFromGeometry(e);
        return g;
    }
};

TEST_F(ObjectRecord, FollowsPlacementAndParameters)
{
    const API_Guid g = PlaceBox();
    API_Element e{}, mask{};
    // The GUID alone selects the element; Get fills in the rest of the record.
    e.header.guid = g;
    ASSERT_EQ(Host_ACAPI_Element_Get(&e), NoError);
    EXPECT_EQ(e.object.libInd, 1);
    EXPECT_DOUBLE_EQ(e.object.pos.y, 3);
    EXPECT_DOUBLE_EQ(e.object.level, 0.5);
    // A and B as ratios to the part's defaults.
    EXPECT_DOUBLE_EQ(e.object.xRatio, 1);
    EXPECT_DOUBLE_EQ(e.object.yRatio, 1);

    e.object.pos.x = 7;
    // Bytes of 0xFF mark a field as changed. The whole position is marked although only x differs,
    // so y is written again with its old value of 3.
    std::memset(&mask.object.pos, 0xFF, sizeof mask.object.pos);
    ASSERT_EQ(woxtest::InUndoStep([&] { return Host_ACAPI_Element_Change(&e, &mask, nullptr, 0, false); }), NoError);
    // The geometry beside the record has to move with it, the reverse of what PlaceBox does.
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(g)->geometry.points[0][0], 7);

    API_ElementMemo memo{};
    ASSERT_EQ(Host_ACAPI_Element_GetMemo(&g, &memo, APIMemoMask_AddPars), NoError);
    // The handle is a plain array with no closing entry: its size divided by the size of one
    // record gives the number of parameters.
    ASSERT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)), GSSize(3 * sizeof(API_AddParType)));
    EXPECT_EQ((*memo.params)[2].typeID, APIParT_Separator);
    (*memo.params)[0].value.real = 3;
    // Not cleared on allocation, since its only head is overwritten in full by the next statement.
    GSHandle heads = BMAllocateHandle(sizeof(API_Elem_Head), 0, 0);
    *reinterpret_cast<API_Elem_Head*>(*heads) = e.header;
    API_Element noMask{};
    // Captures by reference, so each call sends the memo as it has been edited by then. The record
    // is passed with an empty mask, which leaves the memo as the only source of change.
    auto changeParams = [&] {
        return woxtest::InUndoStep([&] {
            return Host_ACAPI_Element_ChangeParameters(reinterpret_cast<API_Elem_Head**>(heads), 1, &e, &memo, &noMask);
        });
    };
    ASSERT_EQ(changeParams(), NoError);
    // Read again because the local record still holds the ratio from before the change: 3 / 0.5 =
    // 6.
    ASSERT_EQ(Host_ACAPI_Element_Get(&e), NoError);
    EXPECT_DOUBLE_EQ(e.object.xRatio, 6) << "A of 3 is six times the default 0.5";

    // A record the model cannot hold changes nothing.
    (*memo.params)[1].typeID = API_AddParID(99);
    (*memo.params)[0].value.real = 4;
    EXPECT_EQ(changeParams(), APIERR_BADPARS);
    // The same memo also held a valid new A of 4. It stays at 3, so the bad type in the second
    // parameter keeps the first from being stored.
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(g)->params[0].numbers[0], 3);
    (*memo.params)[1].typeID = APIParT_Length;
    BMKillHandle(&heads);
    Host_ACAPI_DisposeElemMemoHdls(&memo);
}

// The host's four object settings: a change sets them, a copy and a project file keep
// them, and nothing else in the record moves.
TEST_F(ObjectRecord, ObjectSettingsAreStoredCopiedAndKept)
{
    const API_Guid g = PlaceBox();
    API_Element e{}, mask{};
    e.header.guid = g;
    ASSERT_EQ(Host_ACAPI_Element_Get(&e), NoError);
    EXPECT_FALSE(e.object.useObjPens || e.object.useObjMaterials || e.object.useObjSectAttrs || e.object.fixedSize)
        << "a placed object has them off";
    // Taken before the flags are set, as the reference for the fields that must not move.
    const API_Element before = e;
    e.object.useObjPens = e.object.useObjMaterials = e.object.useObjSectAttrs = e.object.fixedSize = true;
    // Each flag is marked on its own, leaving every other field of the mask at zero.
    for (bool* flag : {&mask.object.useObjPens, &mask.object.useObjMaterials, &mask.object.useObjSectAttrs,
                       &mask.object.fixedSize})
        std::memset(flag, 0xFF, sizeof *flag);
    ASSERT_EQ(woxtest::InUndoStep([&] { return Host_ACAPI_Element_Change(&e, &mask, nullptr, 0, false); }), NoError);

    // The mirror flag is listed among the four settings as a control: it is not marked, so it has
    // to stay false while its neighbours turn true.
    auto settings = [](const API_Guid& guid) {
        const API_ObjectType& o = Application::Get().FindElement(guid)->rec.object;
        return std::vector<bool>{o.useObjPens, o.useObjMaterials, o.useObjSectAttrs, o.isMirrored, o.fixedSize};
    };
    const std::vector<bool> on = {true, true, true, false, true};
    EXPECT_EQ(settings(g), on);
    // Looked up again after the change, so these are the stored values and not the local record.
    const API_ObjectType& o = Application::Get().FindElement(g)->rec.object;
    EXPECT_EQ(o.libInd, before.object.libInd);
    EXPECT_EQ(o.pen, before.object.pen);
    EXPECT_DOUBLE_EQ(o.xRatio, before.object.xRatio);

    const std::vector<API_Guid> copies = hostapp::HostEdits::Get().Copy({g});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(settings(copies[0]), on);

    std::string error;
    const std::string text = hostapp::ProjectToJson();
    // The open model is replaced before loading, so the flags checked below must come from the
    // text. The same GUIDs find both elements again, so a project file keeps them too.
    Application::Get().NewProject();
    ASSERT_TRUE(hostapp::ProjectFromJson(text, error)) << error;
    EXPECT_EQ(settings(g), on);
    EXPECT_EQ(settings(copies[0]), on);
}

TEST_F(ObjectRecord, DefaultsAndSearchOfLibraryParts)
{
    PlaceBox();
    double a = 0, b = 0;
    int32_t n = 0;
    API_AddParType** params = nullptr;
    // Here all the outputs are asked for. The parameter handle belongs to the caller, who has to
    // dispose of it.
    ASSERT_EQ(Host_ACAPI_LibPart_GetParams(1, &a, &b, &n, &params), NoError);
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_EQ(n, 3);
    hostapp::DisposeParamsHandle(&params);
    // Disposal takes the address of the handle and sets it to null, so the variable can be passed
    // to the next call.
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(Host_ACAPI_LibPart_GetParams(2, &a, &b, &n, &params), APIERR_BADINDEX);

    API_LibPart search{};
    // Three characters are copied without a terminator; the zeroed structure supplies it.
    std::memcpy(search.docu_UName, u"Box", 3 * sizeof(char16_t));
    ASSERT_EQ(Host_ACAPI_LibPart_Search(&search), NoError);
    EXPECT_EQ(search.index, 1);
    // Emptied so that the name from the first search plays no part and only the malformed ID is
    // tested.
    search = API_LibPart{};
    std::snprintf(search.ownUnID, sizeof search.ownUnID, "{not a guid}");
    EXPECT_EQ(Host_ACAPI_LibPart_Search(&search), APIERR_BADNAME);
}

TEST_F(ObjectRecord, SearchFindsAPartOfTheTypeAskedFor)
{
    hostapp::LibraryPart door;
    door.name = "Plain Door";
    door.type = "door";
    door.mainGuid = GS::NewGuid();
    hostapp::Library::Get().Add(door);
    // This test does not clear the library, so the index is taken from the count: a part just
    // added is the last one, and indices start at 1.
    const int32_t index = hostapp::Library::Get().Count();
    // The ID is made from the main GUID with a null second GUID, so the search has to succeed
    // without a revision.
    const std::string unID = hostapp::LibPartUnID(door.mainGuid, APINULLGuid);
    // Type 0 accepts any part, while any other type must match the part even when its ID or name
    // is right. Name and ID searches are both covered because either could skip that check.
    const struct {
        const char* name;
        bool byName;
        int32_t type;
        GSErrCode result;
    } cases[] = {
        {"by ID as a door", false, APILib_DoorID, NoError},
        {"by ID of any type", false, 0, NoError},
        {"by ID as a window", false, APILib_WindowID, APIERR_BADNAME},
        {"by ID as an object", false, APILib_ObjectID, APIERR_BADNAME},
        {"by name as a door", true, APILib_DoorID, NoError},
        {"by name as a window", true, APILib_WindowID, APIERR_BADNAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        API_LibPart search{};
        search.typeID = c.type;
        if (c.byName)
            std::memcpy(search.docu_UName, u"Plain Door", 10 * sizeof(char16_t));
        else
            std::snprintf(search.ownUnID, sizeof search.ownUnID, "%s", unID.c_str());
        EXPECT_EQ(Host_ACAPI_LibPart_Search(&search), c.result);
        if (c.result == NoError) {
            EXPECT_EQ(search.index, index);
            // Also holds for the search with type 0, so the search writes back the type it found.
            EXPECT_EQ(search.typeID, APILib_DoorID);
        }
    }
}

}  // namespace
