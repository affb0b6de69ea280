// The list of pieces a command works on, over pieces in the root environment's cache.

#include <gtest/gtest.h>

#include <lua.hpp>

#include "GSGuid.h"

#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "PieceTestSupport.h"
#include "Prompts.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankList.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/script/LuaHandler.h"

using hostapp::Application;
using woxtest::InUndoStep;
using woxtest::TestPiece;

namespace {

// Checks how a plank list takes in pieces from element records, pointers, the selection and Lua
// tables, and how it counts the changed ones. A test places planks in the host model, wraps them
// in TestPiece objects held by the container of env_, and feeds them to a CWoxPlankList, which
// must then hand back those same objects. Pieces are therefore registered before the list is asked
// for them. The environment is built after the base set-up and the configuration record, and
// released before the base tear-down.
class PlankListTest : public woxtest::PieceFixture {
protected:
    void SetUp() override
    {
        PieceFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        env_ = std::make_unique<CWoxOpEnv>();
    }
    void TearDown() override
    {
        env_.reset();
        PieceFixture::TearDown();
    }
    TestPiece* Cached(const API_Guid& g)
    {
        auto* piece = new TestPiece(g);
        EXPECT_TRUE(env_->Container().Add(piece));
        return piece;
    }
    // Stands for a piece not made yet: the model's element is used to build it, then its GUID is
    // nulled. That happens before Add, so the container never sees it under the model's GUID,
    // which may already belong to a cached piece.
    TestPiece* NewPiece(const API_Guid& model)
    {
        auto* piece = new TestPiece(model);
        piece->Elem().header.guid = APINULLGuid;
        EXPECT_TRUE(env_->Container().Add(piece));
        return piece;
    }

    std::unique_ptr<CWoxOpEnv> env_;
};

TEST_F(PlankListTest, EachPieceOnce)
{
    const API_Guid g = PlacePlank(0, 0, 0, 2);
    TestPiece* piece = Cached(g);
    CWoxPlankList list;
    API_Element rec = Fetch(g);
    EXPECT_EQ(list.AddByGuid(rec, 1), piece);
    // The second add of the same element returns null and leaves the entry as it was, which is why
    // flags 1, not 2, are expected below.
    EXPECT_EQ(list.AddByGuid(rec, 2), nullptr);
    TestPiece* a = NewPiece(g);
    TestPiece* b = NewPiece(g);
    EXPECT_TRUE(list.AddOnce(a, 3));
    EXPECT_TRUE(list.AddOnce(b, 3)) << "new pieces have no GUID to tell them apart";
    EXPECT_FALSE(list.AddOnce(piece, 4));
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Entries()[0].flags, 1u);
    std::set<API_Guid> guids;
    list.CollectGuids(guids);
    // Three entries give only two GUIDs, because both new pieces share the null GUID and a set
    // keeps it once.
    EXPECT_EQ(guids, (std::set<API_Guid>{g, APINULLGuid}));
}

TEST_F(PlankListTest, ProjectionPieces)
{
    const API_Guid master = PlacePlank(0, 0, 0, 2);
    const API_Guid proj = PlacePlank(5, 0, 0, 2, 0.1, 0.2, {{"iIsProjOnly", 1}});
    TestPiece* m = Cached(master);
    TestPiece* p = Cached(proj);
    // This reference is what leads from the projection piece to its master in the third row.
    p->GetElemRefs().Add(kRefMaster, master, 1);
    struct Row {
        const char* name;
        uint32_t flags;
        TestPiece* added;
        uint32_t entryFlags;
    } rows[] = {
        {"not allowed", 0, nullptr, 0},
        {"allowed, marked", kPlankListProjection, p, kPlankListProjection},
        {"replaced by its master", kPlankListToMaster, m, kPlankListToMaster},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxPlankList list;
        API_Element rec = Fetch(proj);
        IWoxPlankHandler* added = list.AddByGuid(rec, r.flags);
        EXPECT_EQ(added, static_cast<IWoxPlankHandler*>(r.added));
        ASSERT_EQ(list.Count(), r.added != nullptr ? 1u : 0u);
        if (r.added != nullptr) {
            EXPECT_EQ(list.Entries()[0].flags, r.entryFlags);
        }
        // AddByGuid may rewrite the record passed in. Only the third row expects the master's
        // GUID; in the refused row r.added is null, so the record must still be the projection's.
        EXPECT_TRUE(rec.header.guid == (r.added == m ? master : proj)) << "the caller's record is the master's";
    }
}

// The window current while the filter reads each record.
bool NoteDatabase(const API_Element&, void* data)
{
    // The caller's vector arrives through the untyped data pointer, so the two types must match.
    // Returning true lets the record into the list.
    static_cast<std::vector<int32_t>*>(data)->push_back(hostapp::HostUi::Get().CurrentDatabaseType());
    return true;
}

TEST_F(PlankListTest, FromASectionWindow)
{
    // The environment from SetUp is dropped so that a new one can be created while the section
    // window is current. Pieces must be cached after that, in the new container.
    env_.reset();
    const API_Guid g = PlacePlank(0, 0, 0, 2);
    Application& app = Application::Get();
    const API_Guid section = app.AddElement(API_SectElemID);
    // The section element names the plank as its parent; selecting the section can thus yield the
    // plank.
    app.FindElement(section)->rec.sectElem.parentID = API_ObjectID;
    app.FindElement(section)->rec.sectElem.parentGuid = g;
    hostapp::HostUi::Get().SetCurrentWindowType(APIWind_SectionID);
    env_ = std::make_unique<CWoxOpEnv>();
    TestPiece* piece = Cached(g);
    hostapp::HostEdits::Get().Select({section}, true);

    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ObjectID, false, false, false, true);
    ASSERT_EQ(selected.GetCount(), 1u);
    CWoxPlankList list;
    std::vector<int32_t> databases;
    list.AddFromList(selected, true, &NoteDatabase, &databases, 0);
    // One record is filtered, and with the floor plan current although a section window was set;
    // the section must be current again afterwards.
    EXPECT_EQ(databases, std::vector<int32_t>{APIWind_FloorPlanID});
    EXPECT_EQ(hostapp::HostUi::Get().CurrentDatabaseType(), APIWind_SectionID);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Entries()[0].piece, piece);
    // The view map leads from the plank's GUID to the section element it was selected through.
    ASSERT_EQ(env_->ViewMap().count(g), 1u);
    EXPECT_TRUE(env_->ViewMap().at(g) == section);

    list.Clear();
    list.AddSelected(API_ObjectID, 0);
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(PlankListTest, CountChanged)
{
    TestPiece* still = Cached(PlacePlank(0, 0, 0, 2));
    TestPiece* gone = NewPiece(PlacePlank(1, 0, 0, 2));
    gone->MarkForDelete(false);
    CWoxPlankList list;
    list.AddOnce(still, 0);
    list.AddOnce(gone, 0);
    // The answer is queued first because the box comes up inside CountChanged.
    hostapp::QueueMessageBoxAnswer(IDOK, "Operation did not affect any element.", "nothing changed");
    EXPECT_EQ(list.CountChanged(true), 0) << "a piece never made and to be deleted does not count";
    ASSERT_EQ(hostapp::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(hostapp::ShownMessageBoxes()[0].text, "Operation did not affect any element.");

    still->MoveBy(1, 0, 0);
    // With one piece moved the count is 1, so even the call with true shows no further box.
    EXPECT_EQ(list.CountChanged(true), 1);
    EXPECT_EQ(list.CountChanged(false), 1);
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), 1u);
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
    env_->End();
}

int AddTable(lua_State* L)
{
    CWoxPlankList list;
    list.AddLuaTable(CLuaHandler::FromLX(L), 1, 0);
    return 0;
}

// Adds the table at 1 with the flags 1, then the table at 2 with the flags 2.
int AddTwoTables(lua_State* L)
{
    // The closure carries the list's address as its first upvalue. It is light userdata, so Lua
    // does not own the list, which must outlive the call.
    auto* list = static_cast<CWoxPlankList*>(lua_touserdata(L, lua_upvalueindex(1)));
    list->AddLuaTable(CLuaHandler::FromLX(L), 1, 1);
    list->AddLuaTable(CLuaHandler::FromLX(L), 2, 2);
    return 0;
}

TEST_F(PlankListTest, LuaTablesNameEachPieceOnce)
{
    // Two pieces not made yet (no GUID), named by their reference texts, and one by its GUID.
    const API_Guid g = PlacePlank(0, 0, 0, 2);
    TestPiece* made = Cached(g);
    TestPiece* fresh = NewPiece(g);
    TestPiece* other = NewPiece(g);
    char freshRef[32], otherRef[32];
    WXMISC_ElemToRefString(fresh, freshRef);
    WXMISC_ElemToRefString(other, otherRef);
    const std::string guid = GS::GuidToString(g);

    CLuaHandler lua;
    ASSERT_TRUE(lua.Init());
    lua_State* L = lua.State();
    CWoxPlankList list;
    lua_pushlightuserdata(L, &list);
    lua_pushcclosure(L, &AddTwoTables, 1);
    lua_setglobal(L, "add");
    // Six names for three pieces: the first table adds fresh and made with flags 1 and skips the
    // repeated fresh; the second adds only other, with flags 2.
    const std::string chunk = std::string("add({'") + freshRef + "', '" + guid + "', '" + freshRef + "'}, {'" +
                              otherRef + "', '" + freshRef + "', '" + guid + "'})";
    char err[512] = "";
    ASSERT_TRUE(lua.LoadString("tables", chunk.c_str(), err, sizeof err, true)) << err;

    struct Expected {
        IWoxPlankHandler* piece;
        uint32_t flags;
    } rows[] = {{fresh, 1}, {made, 1}, {other, 2}};
    ASSERT_EQ(list.Count(), 3u) << "a piece named again, in either table, is listed once";
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.Entries()[i].piece, rows[i].piece);
        EXPECT_EQ(list.Entries()[i].flags, rows[i].flags) << "the flags of the first table that names it";
    }
}

TEST_F(PlankListTest, LuaTableMustBeATable)
{
    CLuaHandler lua;
    ASSERT_TRUE(lua.Init());
    lua_State* L = lua.State();
    LuaPushProtectedFunction(L, &AddTable);
    lua_pushnumber(L, 5);
    // The bad argument must surface as a Lua error caught by lua_pcall, which leaves its message
    // on top of the stack until the pop below.
    ASSERT_NE(lua_pcall(L, 1, 0, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("AddLuaTable: expected table"), std::string::npos)
        << lua_tostring(L, -1);
    lua_pop(L, 1);
}

}  // namespace
