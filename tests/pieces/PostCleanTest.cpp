// The clean-up of a piece after an edit: its passes, what the observer script of the settings
// is told and when, the pieces it leaves alone, and what survives a failure on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "HostApp.h"
#include "HostUi.h"
#include "ObserverProbe.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/McSurface.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ParamHandler.h"

using woxtest::TestPiece;

namespace {

using woxtest::ObserverProbe;

// The settings' observer records each call and answers the global "answer".
void InstallObserver(const std::string& dataDir)
{
    woxtest::WriteRealFile(dataDir + "/WoxbuilderBlocks.xml",
                           "<woxbuilder><materials/><settings/><observer><![CDATA[\n"
                           "answer = 0\n"
                           "function OnPostClean(ref, value)\n"
                           "  record(value)\n"
                           "  return answer\n"
                           "end\n]]></observer></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    ASSERT_TRUE(woxtest::RegisterObserverProbe());
}

void SetAnswer(int answer)
{
    lua_State* L = WoxSettings().BlocksXml().ObserverState();
    lua_pushinteger(L, answer);
    lua_setglobal(L, "answer");
}

size_t LinesWith(const std::string& text)
{
    const auto& lines = hostapp::HostUi::Get().ReportLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// A test piece whose machining list fails to be read the n-th time (0: never).
class ProbePiece : public TestPiece {
public:
    using TestPiece::TestPiece;
    int32_t failOnRead = 0;
    void GetMcTbl(CWoxMcList& list) override
    {
        if (mcReads + 1 == failOnRead)
            throw std::runtime_error("the list cannot be read");
        TestPiece::GetMcTbl(list);
    }
};

class PostCleanTest : public woxtest::PieceFixture {
protected:
    void SetUp() override
    {
        PieceFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        InstallObserver(dataDir_);
    }
};

TEST_F(PostCleanTest, PassesAndTheObserver)
{
    using Setup = std::function<void(ProbePiece&)>;
    const Setup edited = [](ProbePiece& p) { p.MoveBy(0, 1, 0); };
    struct Row {
        const char* name;
        Setup setup;
        int answer;  // the observer's
        int32_t result;
        std::vector<int> told;  // the values the observer was called with
        int32_t reads;          // of the machining list
        int32_t writes;
        bool cleaned;
        bool observerChanged;
        const char* logged;
    } rows[] = {
        {"an edited piece, the observer content", edited, 0, 1, {2}, 1, 1, true, false, nullptr},
        {"the observer changed it: one second pass, without the observer", edited, 1, 1, {2}, 2, 2, true, true,
         nullptr},
        {"marked for deletion: fitted, not told", [](ProbePiece& p) { p.MarkForDelete(false); }, 1, 3, {}, 1, 0,
         true, false, nullptr},
        {"a projection piece is left alone", [](ProbePiece& p) { p.GetParams().SetNum("iIsProjOnly", 1); }, 1, 0,
         {}, 0, 0, false, false, nullptr},
        {"a clean-up already running", [](ProbePiece& p) { p.Flags() |= kPieceFlagUpkeepRunning; }, 1, 0, {}, 0, 0,
         false, false, nullptr},
        {"nothing to write", [](ProbePiece&) {}, 1, 1, {}, 1, 1, true, false, nullptr},
        {"nothing to write, the save check skipped", [](ProbePiece& p) { p.Flags() |= kPieceFlagSkipSaveCheck; }, 0,
         1, {2}, 1, 1, true, false, nullptr},
        {"a new piece", [](ProbePiece& p) { p.Elem().header.guid = APINULLGuid; }, 0, 1, {1}, 1, 1, true, false,
         nullptr},
        {"a failure before the observer", [](ProbePiece& p) { p.failOnRead = 1; }, 1, 0, {}, 0, 0, false, false,
         "UpdateDependents: the list cannot be read"},
        {"a failure in the second pass keeps the first pass's state",
         [](ProbePiece& p) {
             p.MoveBy(0, 1, 0);
             p.failOnRead = 2;
         },
         1, 0, {2}, 1, 1, true, true, "UpdateDependents: the list cannot be read"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxOpEnv env(true);
        ProbePiece piece(PlacePlank(0, 0, 0, 2));
        r.setup(piece);
        const bool running = (piece.Flags() & kPieceFlagUpkeepRunning) != 0;
        SetAnswer(r.answer);
        ObserverProbe::calls.clear();
        const size_t loggedBefore = r.logged != nullptr ? LinesWith(r.logged) : 0;
        EXPECT_EQ(piece.PostClean(), r.result);
        std::vector<int> told;
        for (const auto& call : ObserverProbe::calls)
            told.push_back(call.first);
        EXPECT_EQ(told, r.told);
        EXPECT_EQ(piece.mcReads, r.reads);
        EXPECT_EQ(piece.mcWrites, r.writes);
        EXPECT_EQ((piece.Flags() & kPieceFlagCleaned) != 0, r.cleaned);
        EXPECT_EQ((piece.Flags() & kPieceFlagObserverChanged) != 0, r.observerChanged);
        EXPECT_EQ((piece.Flags() & kPieceFlagUpkeepRunning) != 0, running) << "the flag as it was";
        if (r.logged != nullptr) {
            EXPECT_EQ(LinesWith(r.logged), loggedBefore + 1) << "each failure logged";
        }
        if (r.result == 1) {
            EXPECT_FALSE(piece.McListChanged()) << "the list written back";
        }
    }
}

// A piece working on its caller's records has its machining list written into them by the
// clean-up itself, even when its own save would write nothing; a piece on its own records
// keeps the list for its save.
TEST_F(PostCleanTest, CallersRecordsGetTheList)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "the caller's records" : "its own records");
        CWoxOpEnv env(true);
        const API_Guid g = PlacePlank(0, 0, 0, 2);
        API_Element record = Fetch(g);
        vx::CParamHandlerDiscard params;
        ASSERT_TRUE(params.OpenElem(record, true));
        TestPiece piece(g);
        if (shared)
            piece.OpenShared(&record, nullptr, &params);
        piece.Flags() |= kElemFlagNeverWrite;
        EXPECT_EQ(piece.PostClean(), 1);
        EXPECT_EQ(piece.mcWrites, shared ? 1 : 0);
        EXPECT_EQ(piece.McListChanged(), !shared);
        EXPECT_TRUE(ObserverProbe::calls.empty());
    }
}

// The observer of a piece's clean-up may close that piece again: the inner clean-up answers
// 0 at once and the observer is told once.
TEST_F(PostCleanTest, NoCleanUpFromInsideItself)
{
    static TestPiece* inner = nullptr;
    static int innerAnswer = -1;
    lua_State* L = WoxSettings().BlocksXml().ObserverState();
    lua_register(L, "record", [](lua_State*) -> int {
        ObserverProbe::calls.push_back({0, 0});
        innerAnswer = inner->PostClean();
        return 0;
    });
    CWoxOpEnv env(true);
    TestPiece piece(PlacePlank(0, 0, 0, 2));
    inner = &piece;
    piece.MoveBy(1, 0, 0);
    SetAnswer(0);
    EXPECT_EQ(piece.PostClean(), 1);
    EXPECT_EQ(ObserverProbe::calls.size(), 1u);
    EXPECT_EQ(innerAnswer, 0);
}

// New pieces tell the observer which element they belong to through the piece they stand
// for: a copy through its source, a support plank through the plank it reinforces. The
// references are lent for the call only.
class PostCleanPlankTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        WoxSettings().UpdateLibraryKinds();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        InstallObserver(dataDir_);
    }
    int32_t part_ = 0;
};

TEST_F(PostCleanPlankTest, NewPiecesBorrowTheirOwner)
{
    struct Row {
        const char* name;
        bool support;
        bool ownerCached;
        int owners;  // held during the call
    } rows[] = {
        {"a copy", false, true, 1},
        {"a support plank", true, true, 1},
        {"a support plank whose plank left the cache", true, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid layerElem = woxtest::PlacePlankObject(part_, {5, 5}, {}).guid;
        const API_Guid plankGuid = woxtest::PlacePlankObject(part_, {}, {{"iEndX", {3.0}}, {"A", {3.0}}}).guid;
        CWoxOpEnv env(true);
        IWoxPlankHandler* plank = env.Container().FindOrCreatePlank(plankGuid, true);
        ASSERT_NE(plank, nullptr);
        plank->GetElemRefs().Add(kRefElemLayer, layerElem);
        CWoxElemBase* piece = nullptr;
        std::unique_ptr<CWoxPlankHandlerPlank> support;
        if (r.support) {
            support = std::make_unique<CWoxPlankHandlerPlank>();
            CWoxMcReinforce reinforce;
            reinforce.par[2] = 0.1;
            reinforce.par[4] = 0.1;
            reinforce.par[5] = 0.04;
            reinforce.par[6] = 2;
            woxtest::InUndoStep([&] { reinforce.PlaceSupportPlank(CWoxPlankBody(plank), 1, *support); });
            piece = support.get();
        } else {
            piece = plank->DuplicateInEnv(0);
        }
        ASSERT_NE(piece, nullptr);
        if (!r.ownerCached)
            env.Container().Remove(plank);  // and gone
        ObserverProbe::piece = piece;
        ObserverProbe::calls.clear();
        EXPECT_EQ(piece->UpdateDependents(), 1);
        ASSERT_EQ(ObserverProbe::calls.size(), 1u);
        EXPECT_EQ(ObserverProbe::calls[0], std::make_pair(1, r.owners)) << "told: a new piece";
        EXPECT_EQ(piece->GetElemRefs().Count(), 0u) << "the lent references go back";
        ObserverProbe::piece = nullptr;
    }
}

}  // namespace
