// The nailing request's set-up: the plank list from a script's two tables of GUID texts and
// the job's settings from the stored record and the script's settings table; then the run,
// which runs the nailing.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DGTypes.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "boards/NailingJob.h"
#include "pieces/NailingRequest.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/script/LuaHandler.h"

namespace {

using hostapp::Application;
using woxtest::InUndoStep;

// Where the script's call nail(targets, further, settings) puts what it prepared.
CWoxPlankList* gList = nullptr;
// Set, like gList, before a script calls nail: a Lua C function receives only the state, so the
// list and the job reach it through these two. Neither owns what it points at, and in
// SettingsTable the job lives for one row only.
CWoxNailingJob* gJob = nullptr;

int Nail(lua_State* L)
{
    // 1 and 2 are the stack positions of the first two script arguments; the list tells the tables
    // apart afterwards by the flags of its entries.
    AddScriptNailingPieces(CLuaHandler::FromLX(L), 1, 2, *gList);
    ApplyScriptNailingSettings(CLuaHandler::FromLX(L), 3, gJob->Settings());
    return 0;
}

// The request's arguments after its selector.
int RunNail(lua_State* L)
{
    // The argument count goes along because a short call is an error of its own: with three
    // arguments, as in "nil, {$}, {}", RunReachesTheNailing expects "missing parameters".
    RunScriptNailing(CLuaHandler::FromLX(L), lua_gettop(L));
    return 0;
}

// The quotes make the GUID text a Lua string literal that can be pasted into script source.
std::string Quoted(const API_Guid& g) { return "'" + GS::GuidToString(g) + "'"; }

class NailingRequestTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        plankPart_ = woxtest::LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
        WoxSettings().UpdateLibraryKinds();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        ASSERT_TRUE(lua_.Init());
        lua_.RegisterFunc(&Nail, "nail");
        lua_.RegisterFunc(&RunNail, "runnail");
        // A stored record that differs from the defaults in every field a script may set.
        stored_.spacing_edge = 0.11;
        // The values differ from one another, so a setting that lands in the wrong field shows up
        // in the comparison as well.
        stored_.spacing_mid = 0.22;
        stored_.spacing_lines = 0.33;
        stored_.mindist_board = 0.012;
        stored_.maxdist_board = 0.027;
        stored_.mindist_plank = 0.013;
        stored_.mindist_nails = 0.028;
        stored_.spacing_plank_cross = 0.055;
        stored_.spacing_plank_parallel = 0.23;
        stored_.board_nailing = 1;
        // Must be written before a script runs: the tests expect a job's settings to start from
        // this record.
        stored_.Write();
        env_ = std::make_unique<CWoxOpEnv>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the environment first, then Lua, and the host
        // last.
        env_.reset();
        lua_.Close();
        HostFixture::TearDown();
    }

    API_Guid Plank(double x) { return woxtest::PlacePlankObject(plankPart_, {x, 0, 0, 0}, {}).guid; }

    // The script's call, with the list and job it fills.
    void Prepare(const std::string& args)
    {
        // Each call gets a new job, but list_ is not emptied, so a test calling this twice has to
        // allow for the earlier entries.
        job_ = std::make_unique<CWoxNailingJob>();
        gList = &list_;
        gJob = job_.get();
        char err[512] = "";
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // with whatever the list holds.
        ASSERT_TRUE(lua_.LoadString("nailing", ("nail(" + args + ")").c_str(), err, sizeof err, true)) << err;
    }

    int32_t plankPart_ = 0;
    CLuaHandler lua_;
    // Kept after Write as the basis of the settings SettingsTable expects.
    NailingSettings stored_;
    std::unique_ptr<CWoxOpEnv> env_;
    CWoxPlankList list_;
    std::unique_ptr<CWoxNailingJob> job_;
};

TEST_F(NailingRequestTest, PiecesOfBothTables)
{
    const API_Guid a = Plank(0), b = Plank(1), c = Plank(2);
    // An element that exists but is no plank, so the type has to be looked at and not only whether
    // the GUID is found.
    const API_Guid roof = Application::Get().AddElement(API_RoofID);
    const std::string unknown = "'11111111-2222-3333-4444-555555555555'";
    // A piece this command made and has not created yet: it has no GUID, only its reference.
    IWoxPlankHandler* fresh = env_->Container().NewPlank(true);
    char ref[32];
    const std::string freshRef = std::string("'") + WXMISC_ElemToRefString(fresh, ref) + "'";
    // The first table yields a, fresh and b. Of the second, b, fresh and a are already listed and
    // the unknown GUID has no element, so only c is added: four entries, in order of first
    // appearance.
    Prepare("{" + Quoted(a) + ", 'not a guid', " + Quoted(roof) + ", " + freshRef + ", " + Quoted(b) + "}, {" +
            Quoted(b) + ", " + freshRef + ", " + Quoted(c) + ", " + unknown + ", " + Quoted(a) + "}, {}");

    IWoxPlankHandler* const pa = WoxSettings().FindPlankHandler(a, true);
    IWoxPlankHandler* const pb = WoxSettings().FindPlankHandler(b, true);
    IWoxPlankHandler* const pc = WoxSettings().FindPlankHandler(c, true);
    struct Expected {
        IWoxPlankHandler* piece;
        uint32_t flags;
    } rows[] = {{pa, kNailingTargetFlags}, {fresh, kNailingTargetFlags}, {pb, kNailingTargetFlags},
                {pc, kNailingFurtherFlags}};
    // ASSERT rather than EXPECT, as the loop below indexes four entries.
    ASSERT_EQ(list_.Count(), 4u) << "no piece for a text that is no GUID, a roof or a GUID of no element";
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list_.Entries()[i].piece, rows[i].piece);
        EXPECT_EQ(list_.Entries()[i].flags, rows[i].flags) << "a piece in both tables keeps the first table's flags";
    }
    // Bit 0 is what separates the two kinds: set for a target, clear for a further piece.
    EXPECT_EQ(kNailingTargetFlags & 1u, 1u);
    EXPECT_EQ(kNailingFurtherFlags & 1u, 0u);
}

TEST_F(NailingRequestTest, DeletedPiecesAreSkipped)
{
    // The cache still makes wrappers for these: one deleted in the host, one a script deleted.
    const API_Guid kept = Plank(0), gone = Plank(1), going = Plank(2);
    InUndoStep([&] { hostapp::HostEdits::Get().Delete({gone}); });
    IWoxPlankHandler* marked = WoxSettings().FindPlankHandler(going, true);
    ASSERT_NE(marked, nullptr);
    marked->MarkForDelete(false);
    // Shows that the lookup still returns a handler for the deleted plank, so its absence from the
    // list below cannot come from a failed lookup.
    ASSERT_NE(WoxSettings().FindPlankHandler(gone, true), nullptr);

    Prepare("{" + Quoted(gone) + ", " + Quoted(going) + ", " + Quoted(kept) + "}, {" + Quoted(gone) + ", " +
            Quoted(going) + "}, {}");
    // The kept plank stands last in its table, so this also shows that reading goes on past the
    // skipped ones.
    ASSERT_EQ(list_.Count(), 1u);
    EXPECT_TRUE(list_.Entries()[0].piece->Guid() == kept);
}

TEST_F(NailingRequestTest, SettingsTable)
{
    struct Row {
        const char* name;
        std::string settings;
        // The offsets follow the layout of NailingSettings, so moving a field there means changing
        // these rows. For mindist_board, 32 makes bytes 32 to 39 hold 0.5 in place of the stored
        // 0.012.
        size_t changed;  // the byte offset of the real set to 0.5 in the stored record, or 0
    } rows[] = {
        {"no keys: the stored record", "{}", 0},
        {"no table: the stored record", "nil", 0},
        {"a text is no number", "{spacing_edge = 'wide'}", 0},
        {"a text of digits is no number either", "{spacing_edge = '0.3'}", 0},
        {"a boolean is no number", "{spacing_mid = true}", 0},
        {"fields scripts do not set", "{spacing_lines = 0.5, board_nailing = 0, board_margin = 0.5}", 0},
        {"spacing_edge", "{spacing_edge = 0.5}", 8},
        {"spacing_mid", "{spacing_mid = 0.5}", 16},
        {"mindist_board", "{mindist_board = 0.5}", 32},
        {"maxdist_board", "{maxdist_board = 0.5}", 40},
        {"mindist_plank", "{mindist_plank = 0.5}", 48},
        {"mindist_nails", "{mindist_nails = 0.5}", 56},
        {"spacing_plank_cross", "{spacing_plank_cross = 0.5}", 64},
        {"spacing_plank_parallel", "{spacing_plank_parallel = 0.5}", 72},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new job for each row, so that no setting carries over from the row before.
        CWoxNailingJob job;
        gJob = &job;
        gList = &list_;
        char err[512] = "";
        ASSERT_TRUE(lua_.LoadString("nailing", ("nail({}, {}, " + r.settings + ")").c_str(), err, sizeof err, true))
            << err;
        NailingSettings expected = stored_;
        // The comparison below covers every byte of the record, so this field needs a known value
        // too; the job is expected to hold zero there.
        expected.reserved0 = 0;
        if (r.changed != 0) {
            const double half = 0.5;
            std::memcpy(reinterpret_cast<char*>(&expected) + r.changed, &half, sizeof half);
        }
        EXPECT_EQ(std::memcmp(&job.Settings(), &expected, sizeof expected), 0);
        EXPECT_EQ(job.Settings().board_nailing, 1) << "the passes come from the stored record";
    }
    // All rows pass two empty tables, so the list they share stays empty.
    EXPECT_EQ(list_.Count(), 0u);
}

TEST_F(NailingRequestTest, RunReachesTheNailing)
{
    const API_Guid a = Plank(0);
    const short cursor = DGGetCursor();
    const struct {
        const char* args;   // $ stands for a plank's GUID text
        const char* error;  // what the error's text holds; null: the run returns
    } rows[] = {
        // The stored record sets only the board pass, and the job has no boards.
        {"nil, {$}, {}, {}", nullptr},
        {"nil, {$}, {}", "qp_request/McNailings: missing parameters"},
        {"nil, $, {}, {}", "qp_request/McNailings: excpected table of guids"},
        {"nil, {$}, $, {}", "AddLuaTable: expected table"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args);
        std::string args = r.args;
        // Replaces each $ in turn, so "nil, {$}, $, {}" gets the GUID twice. The loop ends because
        // the quoted GUID contains no $ itself.
        for (size_t at; (at = args.find('$')) != std::string::npos;)
            args.replace(at, 1, Quoted(a));
        char err[512] = "";
        std::string what;
        try {
            // An error may come back as false with its text in err or as a thrown runtime_error;
            // what receives the text either way, and a row without an expected error fails on
            // both.
            const bool ran = lua_.LoadString("nailing", ("runnail(" + args + ")").c_str(), err, sizeof err, true);
            EXPECT_EQ(ran, r.error == nullptr) << err;
            what = err;
        } catch (const std::runtime_error& e) {
            what = e.what();
            EXPECT_NE(r.error, nullptr) << what;
        }
        if (r.error != nullptr) {
            // A literal search: the texts in the rows must match the messages letter for letter.
            EXPECT_NE(what.find(r.error), std::string::npos) << what;
        }
        // Checked after failed runs as well, so the cursor has to be restored on the error paths
        // too.
        EXPECT_EQ(DGGetCursor(), cursor) << "the wait cursor ends with the request";
    }
}

}  // namespace
