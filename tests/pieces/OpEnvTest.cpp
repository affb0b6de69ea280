// The operation environment against the simulated host: nesting, the commit and what it gives
// back, commits the host refuses in part, saves inside an environment, and its services.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiGroups.h"
#include "ApiNotify.h"
#include "Attributes.h"
#include "FuncTable.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "PieceTestSupport.h"
#include "Preferences.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/AddOnExports.h"
#include "scripting/CopiedElemMap.h"
#include "shell/ApiForward.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/LayerStates.h"
#include "shell/host/ParamHandler.h"

using hostapp::Application;
using woxtest::InUndoStep;
using woxtest::TestPiece;

namespace {

// A piece that notes what the commit has done by the time each save reaches it.
class WatchedPiece : public TestPiece {
public:
    using TestPiece::TestPiece;
    // Runs inside a writing save, after `saves` has gone up and before TestPiece::BeforeSave. The
    // hook therefore sees the host as the commit has left it so far, and reads 1 in `p.saves` on
    // the first save.
    std::function<void(WatchedPiece&)> onSave;
    int32_t saves = 0;
    // From this save on, the piece's dependents ask for its deletion.
    int32_t deleteFromSave = 0;
    // Saves that do not write pass straight through, so `saves` numbers the write passes of a
    // commit and the hook is not called for a mere check.
    bool BeforeSave(bool write, bool check) override
    {
        if (write) {
            ++saves;
            if (onSave)
                onSave(*this);
        }
        return TestPiece::BeforeSave(write, check);
    }
    // Answers 3, the request for deletion, once the save count has reached `deleteFromSave`; 0
    // there switches this off. With 2, the first save still gives `dependentsAnswer` and the
    // second gives 3.
    int32_t UpdateDependents() override
    {
        return deleteFromSave != 0 && saves >= deleteFromSave ? 3 : dependentsAnswer;
    }
    // A copy of this piece's record and parameters, not yet in the host.
    CWoxElemBase* Duplicate(CWoxElemBase*, int32_t) override
    {
        // The copy is opened on this piece's GUID so that it reads the same element. The GUID is
        // blanked after that, which makes the next save create a new element instead of
        // overwriting the original. `SourceGuid()` keeps the link back.
        auto* copy = new TestPiece(Guid());
        copy->Elem().header.guid = APINULLGuid;
        copy->SourceGuid() = Guid();
        return copy;
    }
};

// Common ground of the environment tests: small helpers that place elements in the simulated host,
// put wrappers into the root cache and read back what the host holds. Most tests compare the host
// before and after a close, since a wrapper's own values would not show whether anything was
// written.
class OpEnvTest : public woxtest::PieceFixture {
protected:
    void SetUp() override
    {
        PieceFixture::SetUp();
        // The configuration record belongs to the shared settings and not to the fixture, so it is
        // set up again before a test runs.
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        // These tests watch the commit itself over test pieces whose part lacks most plank
        // parameters: the change tracker, which would follow the writes with the plank
        // updater, records nothing (its own tests are ChangeHandlerTest's).
        WoxSettings().ChangeHandler().Pause() = 1;
    }
    void TearDown() override
    {
        // Checked before the base fixture takes the host down. An environment left current here
        // would carry over into the next test, where a new one would become its child instead of a
        // root.
        EXPECT_EQ(WoxSettings().GetCurOpEnv(), nullptr) << "every environment of the test ended";
        PieceFixture::TearDown();
    }

    // A piece of the element, in the root cache.
    template <typename T = TestPiece>
    T* Cached(const API_Guid& g)
    {
        // The wrapper is handed to the root cache, even when a nested environment is current. The
        // returned pointer is for use while that root environment lives; callers do not delete it.
        T* piece = new T(g);
        EXPECT_TRUE(WoxSettings().GetContainerX().Add(piece));
        return piece;
    }
    // The host's modification stamp, used to tell whether an element was written. The lookup is
    // dereferenced without a check, so the element must be one the host knows.
    static uint64_t Stamp(const API_Guid& g) { return Application::Get().FindAnyElement(g)->rec.header.modiStamp; }
    // The host's selection holds exactly these elements.
    static void ExpectSelected(std::vector<API_Guid> elems)
    {
        std::vector<API_Guid> selected = hostapp::HostEdits::Get().Selection();
        std::sort(selected.begin(), selected.end());
        std::sort(elems.begin(), elems.end());
        EXPECT_EQ(selected, elems);
    }
    // A plane roof at level 3 that an element operation may lift.
    static API_Guid PlaceRoof()
    {
        // The level is set both in the roof record and in the element's geometry, so the two agree
        // on 3.0 before a lift. Tests compare the record's `levelHeight` with 3.0 to see whether
        // the roof came back.
        const API_Guid roof = Application::Get().AddElement(API_RoofID);
        hostapp::ElementRec& r = *Application::Get().FindElement(roof);
        r.rec.roof.roofClass = API_PlaneRoofID;
        r.rec.roof.planeRoof.angle = 0.5;
        r.rec.roof.planeRoof.levelHeight = 3.0;
        r.geometry.level = 3.0;
        hostapp::HostEdits::Get().Place(roof);
        return roof;
    }
    static bool Alive(const API_Guid& g) { return Application::Get().FindElement(g) != nullptr; }
    static const std::vector<std::string>& Lines() { return hostapp::HostUi::Get().ReportLines(); }
    // Counts report lines that contain the text anywhere. Lines add up over a test, so a caller
    // that loops has to compare with an earlier count or use a text that differs per row.
    static size_t LinesWith(const std::string& text)
    {
        return size_t(std::count_if(Lines().begin(), Lines().end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Asks through the API instead of reading the simulated table directly, so it shows the flags
    // as the code under test would get them.
    static int16_t LayerFlags(int16_t index)
    {
        API_Attribute a{};
        a.header.typeID = API_LayerID;
        a.header.index = index;
        EXPECT_EQ(ACAPI_Attribute_Get(&a), NoError);
        return a.header.flags;
    }
    // Gives the element a stored groove operation of its own, following changes or not.
    static void StoreOps(const API_Guid& g, bool follow = true)
    {
        // The block is 192 bytes: 16 + 24 bytes filled by the ten integers of `head`, then 152
        // bytes of operation data, the size also given in `head[7]`. The follow switch is byte 6
        // of that data, byte 46 of the block. The other data bytes stay zero.
        std::string bytes(16 + 24 + 152, '\0');
        const int32_t head[10] = {0, 1, 1, 0, 7, 1, 0, 152, 0, 0};
        std::memcpy(&bytes[0], head, sizeof head);
        bytes[40 + 6] = follow ? 1 : 0;
        StoreBlock(g, bytes);
    }
    // A linked groove operation whose main operation lies on the other element.
    static void StoreLinkedOp(const API_Guid& g, const API_Guid& mainElem)
    {
        // Here 24 bytes follow the 40 bytes of `head`: the main element's GUID at 40 to 55 and the
        // main operation's id from 56. Compared with StoreOps, `head[6]` is 1 and `head[7]` is 0.
        // The element need not exist, which is how tests make a lost link.
        std::string bytes(16 + 24 + 24, '\0');
        const int32_t head[10] = {0, 1, 1, 0, 7, 1, 1, 0, 0, 0};
        std::memcpy(&bytes[0], head, sizeof head);
        std::memcpy(&bytes[40], &mainElem, sizeof mainElem);
        bytes[56] = 1;  // the main operation's id
        StoreBlock(g, bytes);
    }
    static void StoreBlock(const API_Guid& g, const std::string& bytes)
    {
        // The block goes into the host's element itself and not into a wrapper. It must be stored
        // before the piece is wrapped by Cached if the wrapper is to find it. Storing again under
        // the same tag replaces the earlier operations.
        DataBlockStore store;
        store.SetBlock(kOpContainerTag, int32_t(bytes.size()), 0, bytes.data());
        API_Element e = Fetch(g);
        InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
    }
    // Closes inside an undo step, because the simulated host refuses writes outside one, and
    // passes on what Close answered. FailedWriteIsLoggedAndClosingAnswersFalse shows the other
    // case.
    static bool CloseInStep(CWoxOpEnv& env, CWoxCopiedElemMap* copies = nullptr, bool applyTracker = true)
    {
        return InUndoStep([&] { return env.Close(copies, applyTracker); });
    }
};

// --- environments

TEST_F(OpEnvTest, NestingJoinsTheOutermostCommand)
{
    std::unique_ptr<CWoxOpEnv> outer, inner;
    // Fills the pointer when no environment is current and leaves it null otherwise. A command can
    // call it without knowing whether it runs alone or inside another.
    CreateOpEnvIfNone(outer);
    ASSERT_NE(outer, nullptr);
    CreateOpEnvIfNone(inner);
    EXPECT_EQ(inner, nullptr) << "a command inside another gets none";

    const API_Guid g = PlacePlank(1, 2, 0, 3);
    const uint64_t before = Stamp(g);
    {
        // Constructing an environment directly does nest, unlike CreateOpEnvIfNone. It becomes the
        // current one, but cache and commit stay with the outermost.
        CWoxOpEnv nested;
        EXPECT_EQ(nested.Parent(), outer.get());
        EXPECT_EQ(WoxSettings().GetCurOpEnv(), &nested);
        EXPECT_EQ(WoxSettings().GetOpEnvX(), outer.get());
        EXPECT_EQ(&WoxSettings().GetContainerX(), &outer->Container());
        EXPECT_EQ(&nested.GetRootContainer(), &outer->Container());
        // The piece goes into the outer cache although the nested environment is current, so the
        // move outlives the nested close. The plank starts at x = 1 and is expected at 2 after the
        // outer close.
        Cached(g)->MoveBy(1, 0, 0);
        EXPECT_TRUE(CloseInStep(nested));
        EXPECT_EQ(Stamp(g), before) << "an inner close saves nothing";
        EXPECT_EQ(WoxSettings().GetCurOpEnv(), outer.get());
    }
    EXPECT_TRUE(CloseInStep(*outer));
    EXPECT_NE(Stamp(g), before) << "the root's close writes what the inner command changed";
    EXPECT_DOUBLE_EQ(Fetch(g).object.pos.x, 2.0);
    DeleteOpEnv(outer);
    EXPECT_EQ(outer, nullptr);
}

// Two write passes are expected. Pieces marked for deletion go between them, and pieces whose
// dependents ask for deletion in the second pass go after it. Operations of copies are re-pointed
// before the copy is first saved.
TEST_F(OpEnvTest, CommitRunsItsStepsInOrder)
{
    const API_Guid a = PlacePlank(0, 0, 0, 2), gone = PlacePlank(0, 1, 0, 2), late = PlacePlank(0, 2, 0, 2);
    const API_Guid source = PlacePlank(0, 3, 0, 2), copy = PlacePlank(0, 4, 0, 2);
    std::vector<std::string> seen;
    {
        CWoxOpEnv env;
        WatchedPiece* piece = Cached<WatchedPiece>(a);
        piece->MoveBy(0, 0, 0.5);
        piece->Flags() |= 0x5;  // scope marks of a model operation
        WatchedPiece* lateOne = nullptr;
        // `lateOne` is captured by reference and still null here. That is fine as the hook first
        // runs in the commit, after it has been assigned below.
        piece->onSave = [&](WatchedPiece& p) {
            seen.push_back("save " + std::to_string(p.saves) + (Alive(gone) ? " gone alive" : " gone deleted") +
                           (Alive(late) ? " late alive" : " late deleted"));
            // Moving the other piece from inside a save makes it changed again, so it is written
            // in the second pass too. Without this it would not reach its second save, where
            // `deleteFromSave` takes effect.
            lateOne->MoveBy(0.1, 0, 0);  // saved in each pass
        };
        // Marking changes nothing in the host yet; the first entry of `seen` still finds the
        // element alive.
        Cached(gone)->MarkForDelete(false);
        lateOne = Cached<WatchedPiece>(late);
        lateOne->deleteFromSave = 2;
        WatchedPiece* copyPiece = Cached<WatchedPiece>(copy);
        copyPiece->onSave = [&](WatchedPiece& p) {
            // Noted at the first save alone, so `seen` gets one entry from the copy, which falls
            // between the two saves of the first piece.
            if (p.saves == 1)
                seen.push_back((p.Flags() & 0xC00000) == 0xC00000 ? "copy re-pointed" : "copy not re-pointed");
        };
        Cached(source);
        CWoxCopiedElemMap copies;
        copies.AddCopy(copy, source);
        EXPECT_TRUE(CloseInStep(env, &copies, false));
        // The wrapper is still valid after the close, since the cache lives as long as the
        // environment object.
        EXPECT_EQ(piece->Flags() & 0xfff, 0x5u) << "marks stay without the tracker";
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"save 1 gone alive late alive", "copy re-pointed",
                                              "save 2 gone deleted late alive"}));
    EXPECT_FALSE(Alive(gone));
    EXPECT_FALSE(Alive(late)) << "deleted after the second save";
    EXPECT_DOUBLE_EQ(Fetch(a).object.level, 0.5);

    // With the tracker, its run comes first and the scope marks are cleared before saving.
    CWoxOpEnv env;
    WatchedPiece* piece = Cached<WatchedPiece>(a);
    piece->MoveBy(0, 0, 0.5);
    piece->Flags() |= 0x5;
    // Starts with bits set, so the check for 0 also fails if the hook is not reached at all.
    uint32_t marksAtSave = 0xffff;
    piece->onSave = [&](WatchedPiece& p) { marksAtSave = p.Flags() & 0xfff; };
    EXPECT_TRUE(CloseInStep(env));
    EXPECT_EQ(marksAtSave, 0u);
}

// A root closed during stack unwinding carries out the queued deletions but does not write changed
// pieces: a command that broke off may have left them half changed.
TEST_F(OpEnvTest, RootClosedWhileAnExceptionPassesOnlyDeletes)
{
    const API_Guid moved = PlacePlank(0, 0, 0, 2), queued = PlacePlank(0, 1, 0, 2);
    const uint64_t before = Stamp(moved);
    try {
        InUndoStep([&] {
            CWoxOpEnv env;
            // Declared after `env` and so destroyed before it. Its destructor runs while the
            // exception passes and still inside the undo step, which is the situation under test.
            struct Closer {
                CWoxOpEnv& env;
                ~Closer() { env.Close(); }
            } closer{env};
            Cached(moved)->MoveBy(1, 0, 0);
            // Queued on the environment's own list and not through a wrapper, so the deletion does
            // not depend on a cached piece being saved.
            env.DeleteList().AddByGuid(API_ObjectID, queued, nullptr);
            throw std::runtime_error("the command failed");
        });
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the command failed");
    }
    EXPECT_FALSE(Alive(queued));
    EXPECT_EQ(Stamp(moved), before);
}

// What a command changes in the host for its own working: the current database, the suspended
// groups and the visibility of layers. The element lies on a hidden layer, so its write depends on
// that layer being shown for a time.
TEST_F(OpEnvTest, HostStateIsGivenBack)
{
    Application& app = Application::Get();
    hostapp::HostUi& ui = hostapp::HostUi::Get();
    const int16_t hidden = AddLayer("Hidden", APILay_Hidden);
    const API_Guid g = PlacePlank(0, 0, 0, 2, 0.1, 0.2, {}, hidden);
    ui.SetCurrentWindowType(APIWind_SectionID);
    {
        CWoxOpEnv env;
        env.Begin(true);
        EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_FloorPlanID) << "the command works in the floor plan";
        EXPECT_TRUE(app.GroupsSuspended());
        {
            CWoxOpEnv inner;
            inner.Begin(false);
            EXPECT_TRUE(CloseInStep(inner));
        }
        EXPECT_TRUE(app.GroupsSuspended()) << "switched off only at the root's end";
        Cached(g)->MoveBy(1, 0, 0);
        // The layer is checked inside the undo step, right after Close. This shows that Close
        // hides it again, and not the end of the step or the environment's destructor.
        InUndoStep([&] {
            EXPECT_TRUE(env.Close());
            EXPECT_EQ(LayerFlags(hidden) & APILay_Hidden, APILay_Hidden) << "hidden again at the end";
        });
        EXPECT_DOUBLE_EQ(Fetch(g).object.pos.x, 1.0) << "written while its layer was shown";
        EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_SectionID);
    }
    EXPECT_FALSE(app.GroupsSuspended());
    // One switch off and one on. The nested Begin and Close in between add none, as they would if
    // each environment handled the groups for itself.
    EXPECT_EQ(app.GroupSuspendSwitches(), 2);
}

TEST_F(OpEnvTest, EndWarnsOfDoublesRestoresRoofsAndTheTrackerPause)
{
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    // SetUp left the tracker paused. It has to run here, or a pause made and taken back by the
    // environment could not be told from the fixture's own.
    tracker.Pause() = 0;
    const API_Guid roof = PlaceRoof();
    std::vector<API_Guid> planks = {PlacePlank(0, 0, 0, 2), PlacePlank(0, 0, 0, 2), PlacePlank(0, 0, 0, 2)};

    // Started with `true`, the environment pauses the tracker at once, and End puts the former
    // value back.
    CWoxOpEnv env(true);
    EXPECT_EQ(tracker.Pause(), 1);
    // The three planks share one position and length. Adding them to the selection is what lets
    // the environment notice the doubles; the warning itself waits for the end.
    for (const API_Guid& g : planks)
        EXPECT_TRUE(env.AddToSelection(Cached(g)));
    // The lift changes the host's roof right away, hence the undo step. The old level is
    // remembered in the environment's data, from which End restores it.
    InUndoStep([&] { EXPECT_EQ(env.GetElemOpEnvData().LiftRoofsX(0.2), 0); });
    EXPECT_EQ(env.GetElemOpEnvData().roofs.LiftedCount(), 1u);
    EXPECT_GT(Fetch(roof).roof.planeRoof.levelHeight, 3.0);
    InUndoStep([&] { env.End(); });
    EXPECT_EQ(LinesWith("WARNING: FOUND 3 PLANKS FROM SAME POSITION. CHECK FOR DOUBLES!!"), 1u);
    ExpectSelected(planks);
    EXPECT_DOUBLE_EQ(Fetch(roof).roof.planeRoof.levelHeight, 3.0);
    EXPECT_EQ(tracker.Pause(), 0);
    // A second End on an environment that has ended must do no work: neither another warning nor
    // another restore.
    InUndoStep([&] { env.End(); });
    EXPECT_EQ(LinesWith("CHECK FOR DOUBLES"), 1u) << "once per start";
}

// A host call that throws in one step of the end: the steps after it still give back what
// they changed (the doubles selected, the tracker's pause, the layers, the database), and the
// failure is logged once.
GSErrCode ThrowingChange(API_Element*, const API_Element*, void*, uint64_t, bool)
{
    throw std::runtime_error("host call failed");
}
// The parameters must match those with which the host calls this operation. The function table
// holds plain `void*` slots, so the compiler would not notice a difference.
GSErrCode ThrowingSelect(const API_Neig*, int32_t, bool) { throw std::runtime_error("host call failed"); }
GSErrCode ThrowingModify(API_Attribute*, API_AttributeDef*) { throw std::runtime_error("host call failed"); }

TEST_F(OpEnvTest, EndGivesBackWhatItCanWhenAStepThrows)
{
    // Each row breaks one step of End by replacing one host operation. The checks below then leave
    // out just the effect of that step and still demand the others.
    const struct {
        const char* step;
        const char* op;  // the host operation that throws
        void* replacement;
    } rows[] = {
        {"restoring the roofs", "ACAPI_Element_Change", reinterpret_cast<void*>(&ThrowingChange)},
        {"selecting the doubles", "ACAPI_Element_Select", reinterpret_cast<void*>(&ThrowingSelect)},
        {"restoring the layers", "ACAPI_Attribute_Modify", reinterpret_cast<void*>(&ThrowingModify)},
    };
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    hostapp::HostUi& ui = hostapp::HostUi::Get();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        // The rows share one host, so the selection and the tracker's pause are reset by hand;
        // what an earlier row restored could otherwise pass for a result of this one.
        hostapp::HostEdits::Get().ClearSelection();
        tracker.Pause() = 0;
        const API_Guid roof = PlaceRoof();
        const std::vector<API_Guid> planks = {PlacePlank(0, 0, 0, 2), PlacePlank(0, 0, 0, 2)};
        // The step's name doubles as the layer's name, which gives each row a layer of its own.
        const int16_t hidden = AddLayer(row.step, APILay_Hidden);
        // Report lines of earlier rows remain, so the count is taken before the failure and
        // compared with one more afterwards.
        const size_t logged = LinesWith("Woxbuilder exception std::runtime_error: host call failed");

        CWoxOpEnv env(true);
        for (const API_Guid& g : planks)
            EXPECT_TRUE(env.AddToSelection(Cached(g)));
        // Prepared while the real functions are still in place: the roof is lifted and the hidden
        // layer shown, which gives End something to undo in both steps.
        InUndoStep([&] {
            EXPECT_EQ(env.GetElemOpEnvData().LiftRoofsX(0.2), 0);
            EXPECT_TRUE(env.CheckLayer(hidden));
        });
        ASSERT_EQ(LayerFlags(hidden) & APILay_Hidden, 0) << "shown for the command";
        // Moves away from the floor plan, so that the database check at the end fails if End skips
        // that step.
        ui.SetCurrentDatabaseType(APIWind_3DModelID);

        // A copy of the table, taken by value. Patching a slot here leaves the application's own
        // table intact.
        API_FuncTable table = Application::Get().FuncTable();
        for (const auto& op : kApiHostOps)
            if (std::string(op.name) == row.op)
                table.slots[op.slot] = row.replacement;
        // The code now calls through this local table, which lives for one turn of the loop. It
        // must be replaced by the application's table before the turn ends, and before the checks
        // below use the API again.
        SetImportedFuncAddrs(&table);
        InUndoStep([&] { env.End(); });
        SetImportedFuncAddrs(&Application::Get().FuncTable());

        EXPECT_FALSE(env.Started());
        EXPECT_EQ(WoxSettings().GetCurOpEnv(), nullptr);
        const bool roofBack = std::string(row.op) != "ACAPI_Element_Change";
        // Both directions are checked: the roof is back when its step worked, and stays lifted
        // when the change call threw.
        EXPECT_EQ(Fetch(roof).roof.planeRoof.levelHeight == 3.0, roofBack);
        if (std::string(row.op) != "ACAPI_Element_Select")
            ExpectSelected(planks);
        EXPECT_EQ(tracker.Pause(), 0);
        const bool layerBack = std::string(row.op) != "ACAPI_Attribute_Modify";
        EXPECT_EQ((LayerFlags(hidden) & APILay_Hidden) != 0, layerBack);
        EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_FloorPlanID);
        EXPECT_EQ(LinesWith("Woxbuilder exception std::runtime_error: host call failed"), logged + 1);
    }
}

// Doubles found inside a nested environment belong to the command: the root reports them once,
// when it ends, and selects them.
TEST_F(OpEnvTest, DoublesOfNestedEnvironmentsReportedOnceByTheRoot)
{
    std::vector<API_Guid> planks = {PlacePlank(0, 0, 0, 2), PlacePlank(0, 0, 0, 2), PlacePlank(0, 0, 0, 2)};
    CWoxOpEnv root;
    {
        CWoxOpEnv nested;
        for (const API_Guid& g : planks)
            EXPECT_TRUE(nested.AddToSelection(Cached(g)));
        // The doubles are kept by the root from the moment a nested environment adds a piece, so
        // they are not lost when the nested one ends.
        EXPECT_EQ(root.Doubles().Elems().size(), 3u);
        InUndoStep([&] { nested.End(); });
        EXPECT_EQ(LinesWith("CHECK FOR DOUBLES"), 0u) << "not at the nested end";
    }
    InUndoStep([&] { root.End(); });
    EXPECT_EQ(LinesWith("WARNING: FOUND 3 PLANKS FROM SAME POSITION. CHECK FOR DOUBLES!!"), 1u);
    ExpectSelected(planks);
}

// --- commits that fail

TEST_F(OpEnvTest, LayerThatRefusesWritesSkipsItsPiecesOnly)
{
    struct Row {
        const char* layer;
        int16_t flags;
        const char* line;
    } rows[] = {
        {"Locked", APILay_Locked, "Layer Locked is locked.\n"},
        {"Taken", APILay_NotMine, "You may not edit the selected layer - please select another. Taken\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layer);
        const int16_t closed = AddLayer(row.layer, row.flags);
        const API_Guid a = PlacePlank(0, 0, 0, 2, 0.1, 0.2, {}, closed), b = PlacePlank(1, 0, 0, 2, 0.1, 0.2, {}, closed);
        const API_Guid open = PlacePlank(2, 0, 0, 2);
        const uint64_t stampA = Stamp(a), stampB = Stamp(b);
        const size_t count = Application::Get().ElementGuids().size();
        CWoxOpEnv env;
        for (const API_Guid& g : {a, b, open})
            Cached(g)->MoveBy(0, 1, 0);
        // A new piece on the refused layer. It takes over the record of `a`, layer included, and
        // its GUID is blanked so that the commit would have to create it. This covers making
        // elements as well as changing them.
        auto* fresh = new TestPiece;
        const API_Element rec = Fetch(a);
        fresh->Open(&rec, nullptr);
        fresh->Elem().header.guid = APINULLGuid;
        fresh->KindFlags() = kElemKindPlank;
        WoxSettings().GetContainerX().Add(fresh);

        EXPECT_FALSE(CloseInStep(env)) << "the command did not do all of its work";
        // Unchanged stamps show that no write was tried with success on either plank, which
        // comparing positions alone would not prove for other fields.
        EXPECT_EQ(Stamp(a), stampA);
        EXPECT_EQ(Stamp(b), stampB);
        EXPECT_DOUBLE_EQ(Fetch(open).object.pos.y, 1.0);
        EXPECT_EQ(Application::Get().ElementGuids().size(), count) << "no element is made on that layer";
        // Compares whole lines, line break included. Three pieces lie on the layer, two existing
        // and one new, and still one line is expected.
        EXPECT_EQ(std::count(Lines().begin(), Lines().end(), row.line), 1) << "reported once";
    }
}

TEST_F(OpEnvTest, FailedWriteIsLoggedAndClosingAnswersFalse)
{
    const API_Guid g = PlacePlank(0, 0, 0, 2);
    {
        CWoxOpEnv env;
        Cached(g)->MoveBy(1, 0, 0);
        EXPECT_FALSE(env.Close()) << "the host refuses writes outside an undo step";
    }
    EXPECT_EQ(LinesWith("CWoxOpEnv::Close"), 1u);
    EXPECT_DOUBLE_EQ(Fetch(g).object.pos.x, 0.0);
    // A failed commit must not spoil the next one. The position is still 0 in the host, and a new
    // environment writes the same move without trouble.
    CWoxOpEnv env;
    Cached(g)->MoveBy(1, 0, 0);
    EXPECT_TRUE(CloseInStep(env)) << "a clean commit";
}

// --- saves in an environment

TEST_F(OpEnvTest, NewPieceIsCreatedAndKeyedInTheRootCache)
{
    const API_Guid model = PlacePlank(1, 2, 0, 3, 0.1, 0.2, {{"iWidth", 0.25}});
    CWoxOpEnv env;
    // The piece is saved while a nested environment is current, yet its new GUID must be keyed in
    // the outer cache, where the lookup below expects it.
    CWoxOpEnv inner;
    auto* fresh = new TestPiece;
    const API_Element rec = Fetch(model);
    fresh->Open(&rec, nullptr);
    // Blanked after Open, because the record brings the model's GUID with it. In the other order
    // the save would write to the model.
    fresh->Elem().header.guid = APINULLGuid;
    fresh->KindFlags() = kElemKindPlank;
    ASSERT_TRUE(env.Container().Add(fresh));
    InUndoStep([&] {
        // SaveElem answers 2 when it made a new element. The second call answers 0, as nothing has
        // changed since, and so makes no second element.
        EXPECT_EQ(fresh->SaveElem(true, false), 2);
        EXPECT_EQ(fresh->SaveElem(true, false), 0);
    });
    ASSERT_FALSE(fresh->Guid() == APINULLGuid);
    EXPECT_EQ(env.Container().Find(fresh->Guid()), fresh);
    EXPECT_EQ(Model(fresh->Guid()).params.size(), Model(model).params.size());
    // Starts at 0, so a missing parameter fails the check as well as a wrong value does.
    double width = 0;
    for (const auto& p : Model(fresh->Guid()).params)
        if (p.name == "iWidth")
            width = p.numbers[0];
    EXPECT_DOUBLE_EQ(width, 0.25);

    // A new wrapper outside the cache is made but not keyed: the cache would hand out a
    // wrapper it does not own.
    TestPiece outside;
    outside.Open(&rec, nullptr);
    outside.Elem().header.guid = APINULLGuid;
    InUndoStep([&] { EXPECT_EQ(outside.SaveElem(true, false), 2); });
    ASSERT_FALSE(outside.Guid() == APINULLGuid);
    EXPECT_EQ(env.Container().Find(outside.Guid()), nullptr);

    // Another wrapper may not take a GUID that is keyed already.
    auto* other = new TestPiece(model);
    ASSERT_TRUE(env.Container().Add(other));
    // Sets up the clash by hand: the wrapper of `model` now claims the GUID under which `fresh` is
    // keyed. Accepting it would leave two wrappers for one element.
    other->Elem().header.guid = fresh->Guid();
    try {
        env.Container().OnPlankCreatedAc(other);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "CWoxContainerBase::OnPlankCreatedAc");
    }
    // Must be put back before the closes. The wrapper is still cached and would otherwise be
    // committed under the GUID of another piece.
    other->Elem().header.guid = model;
    // Inner before outer: the outermost close is the one that commits, and it has to come last.
    EXPECT_TRUE(CloseInStep(inner));
    EXPECT_TRUE(CloseInStep(env));
}

TEST_F(OpEnvTest, WriteInASectionWindowRebuildsItsSectionElement)
{
    const API_Guid g = PlacePlank(0, 0, 0, 2), other = PlacePlank(3, 0, 0, 2);
    Application& app = Application::Get();
    // Makes a section element that shows the given object. The parent GUID is the link by which
    // the environment finds the one to rebuild after a write.
    auto section = [&](const API_Guid& shows) {
        const API_Guid s = app.AddElement(API_SectElemID);
        hostapp::ElementRec& e = *app.FindElement(s);
        e.rec.sectElem.parentID = API_ObjectID;
        e.rec.sectElem.parentGuid = shows;
        return s;
    };
    const API_Guid shown = section(g), notShown = section(other);
    const uint64_t before = Stamp(shown), otherBefore = Stamp(notShown);
    hostapp::HostUi::Get().SetCurrentWindowType(APIWind_SectionID);
    {
        CWoxOpEnv env;
        Cached(g)->MoveBy(1, 0, 0);
        // The text after `<<` is evaluated only if the check fails, so the last report line is not
        // asked for when there may be none.
        EXPECT_TRUE(CloseInStep(env)) << Lines().back();
        EXPECT_EQ(env.ViewRedraw().size(), 0u) << "emptied by the redraw";
        // The map keeps its entry from piece to section element after the close, while the list of
        // elements to redraw has been used up.
        ASSERT_EQ(env.ViewMap().count(g), 1u);
        EXPECT_TRUE(env.ViewMap().at(g) == shown);
    }
    EXPECT_NE(Stamp(shown), before);
    // Both section elements are in the same window, but the second shows a plank that was not
    // written and is left alone.
    EXPECT_EQ(Stamp(notShown), otherBefore);
    EXPECT_EQ(hostapp::HostUi::Get().CurrentDatabaseType(), APIWind_SectionID);
}

// --- the cache

TEST_F(OpEnvTest, CacheLookUps)
{
    const API_Guid plank = PlacePlank(0, 0, 0, 2), box = PlaceObject(woxtest::kPartBox);
    const API_Guid deleted = PlacePlank(1, 0, 0, 2), readOnly = PlacePlank(2, 0, 0, 2);
    // Deleted before the environment starts. The simulated host still knows its last state, which
    // the lookup further down relies on.
    InUndoStep([&] { hostapp::HostEdits::Get().Delete({deleted}); });
    CWoxOpEnv env;
    CWoxContainerBase& cache = env.Container();
    TestPiece* piece = Cached(plank);
    TestPiece* wrapper = Cached(readOnly);
    wrapper->KindFlags() = kElemKindReadOnly;

    // Brings the handler's answer to the same base type as the expected wrappers, so that one
    // table can compare both kinds of lookup by identity.
    auto asElem = [](IWoxPlankHandler* p) { return p != nullptr ? static_cast<CWoxElemBase*>(p) : nullptr; };
    struct Row {
        const char* name;
        std::function<CWoxElemBase*()> call;
        // The calls are kept as functions and run in the loop below, in order, so a failure is
        // reported under its row's name.
        CWoxElemBase* answer;
    } rows[] = {
        {"a cached wrapper", [&] { return cache.FindOrCreate(plank, 7); }, piece},
        {"a mask without its kind", [&] { return cache.FindOrCreate(plank, 2); }, nullptr},
        {"no piece kind", [&] { return cache.FindOrCreate(box, 7); }, nullptr},
        {"an element the host never had", [&] { return cache.FindOrCreate(GS::NewGuid(), 0xFFFF); }, nullptr},
        {"editable only refuses a read-only wrapper",
         [&] { return asElem(WoxSettings().FindPlankHandler(readOnly, true)); }, nullptr},
        {"a read-only wrapper", [&] { return asElem(WoxSettings().FindPlankHandler(readOnly, false)); }, wrapper},
        {"by its kind", [&] { return WoxSettings().FindElemHandler(readOnly, 8); }, wrapper},
        {"not by another kind", [&] { return WoxSettings().FindElemHandler(readOnly, 7); }, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(), r.answer);
    }
    // Set to true first, so the check shows that FindOrCreate clears the flag when it finds a
    // cached wrapper, and does not merely leave it alone.
    bool created = true;
    EXPECT_EQ(cache.FindOrCreate(plank, 7, &created), piece);
    EXPECT_FALSE(created);
    EXPECT_EQ(cache.Find(box), nullptr) << "nothing made is cached";
    // A deleted element is wrapped with its last record and parameters, so that what
    // followed it can still be found through it.
    CWoxElemBase* gone = cache.FindOrCreate(deleted, 7, &created);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(cache.Find(deleted), gone);
    EXPECT_TRUE(gone->HasParams());
    cache.Remove(gone);  // its test part lacks the parameters a plank's save normalises

    // One wrapper per GUID.
    auto* second = new TestPiece(plank);
    // Add refuses a second wrapper for a GUID that is keyed and does not take it over. The caller
    // still owns it and deletes it.
    EXPECT_FALSE(cache.Add(second));
    delete second;
    EXPECT_TRUE(cache.Contains(piece));
    cache.Remove(piece);
    EXPECT_FALSE(cache.Contains(piece));
    EXPECT_EQ(cache.Find(plank), nullptr);
    EXPECT_TRUE(CloseInStep(env));
}

TEST_F(OpEnvTest, ElemIdFollowsLinkedCopies)
{
    const API_Guid master = PlacePlank(0, 0, 0, 2), copy = PlacePlank(1, 0, 0, 2), proj = PlacePlank(2, 0, 0, 2);
    CWoxOpEnv env;
    TestPiece* m = Cached(master);
    TestPiece* c = Cached(copy);
    TestPiece* p = Cached(proj);
    // The links go from the master to its copy and its projection. SetElemId on the master follows
    // them, so one call has to rename three wrappers.
    m->GetElemRefs().Add(kRefCopy, copy);
    m->GetElemRefs().Add(kRefProjection, proj);
    CWoxRenumInfo rec{};
    rec.head.guid = master;
    EXPECT_TRUE(m->SetElemId(rec, "P-9"));
    for (TestPiece* piece : {m, c, p})
        EXPECT_EQ(piece->GetElemId(), "P-9");
    // The same text again is no change, and the call says so with false.
    EXPECT_FALSE(m->SetElemId(rec, "P-9"));
    EXPECT_TRUE(CloseInStep(env));
    // Read from the host's own model, which shows that the commit wrote the linked pieces too and
    // not the master alone.
    EXPECT_EQ(Model(copy).idText, "P-9");
    EXPECT_EQ(Model(proj).idText, "P-9");
}

// --- services

void CheckTempLayer()
{
    // Shared by the two tests below, which start without the layer and with an unsuitable one.
    // Both must end with the same visible layer in intersection group 0.
    CWoxOpEnv env;
    int16_t index = 0;
    InUndoStep([&] { index = env.EnsureTempLayer(); });
    API_Attribute l{};
    l.header.typeID = API_LayerID;
    l.header.index = index;
    ASSERT_EQ(ACAPI_Attribute_Get(&l), NoError);
    EXPECT_STREQ(l.header.name, "ZZWoxbuilderTemp");
    EXPECT_EQ(l.header.flags & APILay_Hidden, 0);
    EXPECT_EQ(l.layer.intersectionGroup, 0);
    // Kept: a second call does not look again.
    l.header.flags = APILay_Hidden;
    // Hides the layer behind the environment's back. The second EnsureTempLayer must give the kept
    // index and not touch the layer, so the flag stays set; a new search would have shown it
    // again.
    ASSERT_EQ(hostapp::Attributes().Modify(l, nullptr), NoError);
    EXPECT_EQ(env.EnsureTempLayer(), index);
    ASSERT_EQ(ACAPI_Attribute_Get(&l), NoError);
    EXPECT_EQ(l.header.flags & APILay_Hidden, APILay_Hidden);
    env.End();
}

TEST_F(OpEnvTest, TempLayerIsCreatedWhenMissing)
{
    API_Attribute l{};
    // Makes sure the test starts from nothing; with a layer left over it would check the repair
    // and not the creation.
    ASSERT_FALSE(FindLayerByName("ZZWoxbuilderTemp", &l));
    CheckTempLayer();
}

TEST_F(OpEnvTest, TempLayerIsShownAndTakenOutOfItsClass)
{
    API_Attribute l{};
    l.header.typeID = API_LayerID;
    std::snprintf(l.header.name, sizeof l.header.name, "ZZWoxbuilderTemp");
    // Hidden and in group 5, the two properties that EnsureTempLayer has to correct on a layer
    // that already exists.
    l.header.flags = APILay_Hidden;
    l.layer.intersectionGroup = 5;
    ASSERT_EQ(hostapp::Attributes().Create(l, nullptr), NoError);
    CheckTempLayer();
}

TEST_F(OpEnvTest, CutPlaneLevelsAndTheirWarning)
{
    Application& app = Application::Get();
    // The levels give story 0 a height of 1.5 and story 1 a height of 3.0, the distance to the
    // next story above.
    app.Stories() = {{0, 0.0, "Ground floor"}, {1, 1.5, "Upper floor"}, {2, 4.5, "Attic"}};
    hostapp::FloorPlanCutHeight() = 1.7;
    CWoxOpEnv env;
    EXPECT_DOUBLE_EQ(env.GetCutPlaneLevel(0), 1.7);
    // The host's height now differs from the one read for story 0. The environment keeps 1.7 there
    // and takes 1.2 for story 1, which it had not asked for yet.
    hostapp::FloorPlanCutHeight() = 1.2;
    EXPECT_DOUBLE_EQ(env.GetCutPlaneLevel(0), 1.7) << "read once per story";
    EXPECT_DOUBLE_EQ(env.GetCutPlaneLevel(1), 1.2);

    struct Row {
        const char* name;
        int16_t story;
        WoxCutPlaneSettings settings;
        size_t warnings;  // lines so far
    } rows[] = {
        {"no cut plane used", 0, {false, false, 0.0}, 0},
        {"a forced height of its own", 0, {true, true, 0.5}, 0},
        {"a story lower than the cut plane", 0, {true, false, 0.0}, 1},
        {"warned once", 0, {true, false, 0.0}, 1},
        {"a story high enough", 1, {true, false, 0.0}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        env.CheckCutPlane(r.story, r.settings);
        // The expected number is the running total, so the row that repeats story 0 still expects
        // 1.
        EXPECT_EQ(LinesWith("lower than current floor plan cut plane height"), r.warnings);
    }
    EXPECT_EQ(LinesWith("Floor 0 is lower"), 1u);
    env.End();
}

TEST_F(OpEnvTest, StoriesPensAndLimits)
{
    Application& app = Application::Get();
    CWoxOpEnv outer;
    CWoxOpEnv inner;
    EXPECT_EQ(outer.Stories().lastStory, inner.Stories().lastStory);
    const int16_t last = outer.Stories().lastStory;
    app.Stories().push_back({int16_t(last + 1), 9.0, "Roof"});
    // Adding a story to the host does not change what the environments hold. One reload must reach
    // both, the nested one included.
    WoxSettings().ReloadStoryInfo();
    EXPECT_EQ(outer.Stories().lastStory, last + 1);
    EXPECT_EQ(inner.Stories().lastStory, last + 1);

    const std::vector<WoxPenColor>& pens = inner.GetPenColors();
    // Compares addresses and not contents: the nested environment has to hand out the root's
    // table, not a copy.
    EXPECT_EQ(&pens, &outer.GetPenColors()) << "one table per root";
    int32_t count = 0;
    ACAPI_Attribute_GetNum(API_PenID, &count);
    ASSERT_EQ(int32_t(pens.size()), count);
    API_Attribute pen{};
    pen.header.typeID = API_PenID;
    pen.header.index = pens.back().index;
    ASSERT_EQ(ACAPI_Attribute_Get(&pen), NoError);
    // The host gives colours as fractions from 0 to 1, and the conversion cuts off the decimals:
    // 0.5 becomes 127, not 128.
    EXPECT_EQ(pens.back().red, uint8_t(pen.pen.rgb.red * 255)) << "truncated";

    inner.WarnRotatingProjection();
    inner.WarnRotatingProjection();
    EXPECT_EQ(LinesWith("Rotating projection is not supported.\nPlease undo"), 1u);
    PlacePlank(0, 0, 0, 1);
    PlaceObject(woxtest::kPartBox);
    PlaceElement(API_WallID);
    // A plank and a box are placed as objects and are counted; the wall is another element type
    // and is not.
    EXPECT_EQ(inner.GetAllObjectsList().GetCount(), 2u);
    EXPECT_EQ(&inner.GetAllObjectsList(), &inner.GetAllObjectsList()) << "collected once";

    const WoxCncLimits& limits = inner.GetCncLimits();
    // The values that hold when the blocks file gives no limits. The second part of the test
    // compares with them.
    EXPECT_DOUBLE_EQ(limits.grooveMaxDepth, 0.16);
    EXPECT_DOUBLE_EQ(limits.nailMinDistPlank, 0.024);
    EXPECT_DOUBLE_EQ(limits.nailMinDistBoard, 0.01);
    EXPECT_EQ(limits.elemGeoOff, 0);
    inner.End();
    outer.End();

    // Gives just two of the limits. The groove depth must come from the file, the nail distance it
    // leaves out must stay at 0.024, and `elemgeo="0"` must turn `elemGeoOff` to 1.
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                           "<woxbuilder><materials/><settings><cnclimits gromaxdepth=\"0.2\" elemgeo=\"0\"/>"
                           "</settings></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    // The limits are asked of a new environment, begun after the file was loaded; the earlier ones
    // have ended.
    CWoxOpEnv env;
    EXPECT_DOUBLE_EQ(env.GetCncLimits().grooveMaxDepth, 0.2);
    EXPECT_DOUBLE_EQ(env.GetCncLimits().nailMinDistPlank, 0.024);
    EXPECT_EQ(env.GetCncLimits().elemGeoOff, 1);
    env.End();
}

TEST_F(OpEnvTest, CutPlaneOfAPiece)
{
    Application& app = Application::Get();
    app.Stories() = {{0, 0.0, "Ground floor"}, {1, 3.0, "Upper floor"}};
    hostapp::FloorPlanCutHeight() = 1.1;
    const API_Guid g = PlacePlank(0, 0, 0, 2, 0.1, 0.2, {{"iProjLevelOff", 0.25}});
    // Set in the host's record before the piece is wrapped, so that the wrapper reads the upper
    // floor as its story.
    Model(g).rec.header.floorInd = 1;
    CWoxOpEnv env;
    TestPiece* piece = Cached(g);
    struct Row {
        const char* name;
        // The rows work on one piece in turn, so `changed` is relative to the row before. An
        // unforced height is the piece's offset, its story's level and the cut height: 0.25 + 3.0
        // + 1.1 = 4.35. A forced one is taken as it is, 2.0, and -999 is stored whenever no forced
        // height applies.
        WoxCutPlaneSettings settings;
        bool changed;
        double use, globZ;
        bool answers;
        double height;
    } rows[] = {
        {"used, not forced", {true, false, 2.0}, true, 1, -999, true, 0.25 + 3.0 + 1.1},
        {"the same again", {true, false, 2.0}, false, 1, -999, true, 0.25 + 3.0 + 1.1},
        {"forced", {true, true, 2.0}, true, 1, 2.0, true, 2.0},
        {"not used", {false, true, 2.0}, true, 0, -999, false, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(piece->SetCutPlane(r.settings, false), r.changed);
        // Start values that no row expects for the two parameters, so one that GetNum cannot find
        // shows up as a failure.
        double use = -1, globZ = -1, height = 0;
        piece->GetParams().GetNum("iUseCutPlane2D", use);
        piece->GetParams().GetNum("iCutPlaneGlobZ", globZ);
        EXPECT_DOUBLE_EQ(use, r.use);
        EXPECT_DOUBLE_EQ(globZ, r.globZ);
        EXPECT_EQ(piece->GetCutPlaneZ(height), r.answers);
        if (r.answers) {
            EXPECT_NEAR(height, r.height, 1e-12);
        }
    }
    EXPECT_TRUE(CloseInStep(env));
}

// --- copies

TEST_F(OpEnvTest, DuplicatesInTheEnvironment)
{
    const API_Guid g = PlacePlank(1, 1, 0, 2);
    CWoxOpEnv env;
    // WatchedPiece and not the default, because its Duplicate supplies the copy that
    // DuplicateInEnv puts into the cache.
    WatchedPiece* source = Cached<WatchedPiece>(g);
    const size_t count = Application::Get().ElementGuids().size();

    // Without operations the copy stays a wrapper with a null GUID. This call needs no undo step,
    // since nothing is written.
    CWoxElemBase* plain = source->DuplicateInEnv(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(env.Container().Contains(plain));
    EXPECT_TRUE(plain->Guid() == APINULLGuid) << "no operations copied, nothing saved";
    EXPECT_EQ(source->Flags() & kElemFlagDuplicatedWithOps, 0u);

    CWoxElemBase* withOps = nullptr;
    // With operations the copy needs an element to keep them, so it is saved within the call, and
    // that takes an undo step. The source is marked as having been duplicated this way.
    InUndoStep([&] { withOps = source->DuplicateInEnv(1); });
    ASSERT_NE(withOps, nullptr);
    EXPECT_TRUE(env.Container().Contains(withOps));
    ASSERT_FALSE(withOps->Guid() == APINULLGuid) << "saved first, to carry the operations";
    EXPECT_EQ(env.Container().Find(withOps->Guid()), withOps);
    EXPECT_EQ(withOps->HighestSaveResult(), 2);
    EXPECT_EQ(Application::Get().ElementGuids().size(), count + 1);
    EXPECT_EQ(source->Flags() & kElemFlagDuplicatedWithOps, kElemFlagDuplicatedWithOps);
    EXPECT_TRUE(CloseInStep(env));
    // The commit creates the plain copy but does not create the saved one again: two new elements,
    // not three.
    EXPECT_EQ(Application::Get().ElementGuids().size(), count + 2) << "the plain copy is made at the commit";
}

// A copy takes its source's stored operations; a copy not yet in the host is made first,
// because the operations are kept with its element, and one that cannot be made takes none.
TEST_F(OpEnvTest, CopyOpsFrom)
{
    struct Row {
        const char* name;
        bool isNew;
        bool markedForDeletion;
        bool lockedLayer;
        int32_t highest;  // save result
        size_t ops;
        bool made;        // a new element in the host
    } rows[] = {
        {"a copy in the host", false, false, false, 0, 1, false},
        {"a new copy, made first", true, false, false, 2, 1, true},
        {"a new copy marked for deletion", true, true, false, 3, 0, false},
        {"a new copy its layer refuses", true, false, true, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid source = PlacePlank(0, 0, 0, 2), other = PlacePlank(1, 0, 0, 2);
        StoreOps(source);
        const int16_t locked = r.lockedLayer ? AddLayer(r.name, APILay_Locked) : 1;
        CWoxOpEnv env;
        TestPiece* from = Cached(source);
        // Opened on an existing plank, which serves the first row as it is. For a new copy the
        // GUID is blanked afterwards, and the layer is set to the row's own.
        auto* copy = new TestPiece(other);
        if (r.isNew) {
            copy->Elem().header.guid = APINULLGuid;
            copy->Elem().header.layer = locked;
        }
        ASSERT_TRUE(env.Container().Add(copy));
        if (r.markedForDeletion)
            copy->MarkForDelete(false);
        const size_t count = Application::Get().ElementGuids().size();
        InUndoStep([&] { copy->CopyOpsFrom(*from); });
        // 2 stands for an element made, 3 for a piece marked for deletion, and 0 for nothing
        // saved. In the last two cases of the table the copy has no element, and so receives no
        // operations.
        EXPECT_EQ(copy->HighestSaveResult(), r.highest);
        EXPECT_EQ(copy->GetOpContainer().Count(), r.ops);
        EXPECT_EQ(Application::Get().ElementGuids().size(), count + (r.made ? 1 : 0));
        EXPECT_EQ(from->GetOpContainer().Count(), 1u) << "the source keeps its own";
        // The answer is not looked at, since it differs by row: a new piece on a locked layer
        // makes the commit answer false.
        CloseInStep(env);
    }
}

TEST_F(OpEnvTest, CopyMapReachesTheOperationRemap)
{
    const API_Guid source = PlacePlank(0, 0, 0, 2), copy = PlacePlank(1, 0, 0, 2);
    const API_Guid master = PlacePlank(2, 0, 0, 2);
    {
        CWoxOpEnv env;
        Cached(source);
        TestPiece* c = Cached(copy);
        CWoxCopiedElemMap copies;
        copies.AddCopy(copy, source);
        EXPECT_TRUE(CloseInStep(env, &copies, false));
        // The mask covers two marks. Both are set on a re-pointed copy, even when its source has
        // no operations to give.
        EXPECT_EQ(c->Flags() & 0xC00000, 0xC00000u);
        EXPECT_TRUE(Lines().empty()) << Lines().front();
    }
    // The masters of the map are applied again: an operation that does not follow changes
    // stays as it is; a linked one whose main operation is gone goes.
    StoreOps(master, false);
    // The stored bytes are kept to show that an operation that does not follow changes comes
    // through the remap untouched.
    const std::string still = woxtest::StoredOpBlock(master);
    {
        CWoxOpEnv env;
        Cached(master);
        CWoxCopiedElemMap copies;
        copies.masters.insert(master);
        EXPECT_TRUE(CloseInStep(env, &copies, false));
        EXPECT_TRUE(Lines().empty()) << Lines().front();
        EXPECT_EQ(woxtest::StoredOpBlock(master), still);
    }
    // Replaces the master's block by a linked operation whose main element does not exist in the
    // host, since the GUID is new.
    StoreLinkedOp(master, GS::NewGuid());
    {
        CWoxOpEnv env;
        Cached(master);
        CWoxCopiedElemMap copies;
        copies.masters.insert(master);
        EXPECT_TRUE(CloseInStep(env, &copies, false));
        EXPECT_TRUE(woxtest::StoredOpBlock(master).empty()) << "the lost link is removed";
    }
    // A copy takes its source's operations, each re-pointed or dropped; one that had its
    // operations copied already is never re-mapped again.
    StoreLinkedOp(source, GS::NewGuid());
    // The copy gets an operation of its own that differs from the source's. Had the source's been
    // taken over after all, the stored block would change.
    StoreOps(copy, false);
    const std::string copied = woxtest::StoredOpBlock(copy);
    {
        CWoxOpEnv env;
        Cached(source);
        TestPiece* c = Cached(copy);
        // Marks the copy as done already. Of the two bits in 0xC00000 this one must stay alone;
        // the other would show that the remap had run.
        c->Flags() |= kElemFlagDuplicatedWithOps;
        CWoxCopiedElemMap copies;
        copies.AddCopy(copy, source);
        EXPECT_TRUE(CloseInStep(env, &copies, false));
        EXPECT_EQ(c->Flags() & 0xC00000, uint32_t(kElemFlagDuplicatedWithOps)) << "no new marks";
        EXPECT_EQ(woxtest::StoredOpBlock(copy), copied);
    }
    CWoxOpEnv env;
    Cached(source);
    // The same pair again, but with a new wrapper that lacks the mark. Now the remap runs, the
    // copy's own operation is replaced by the source's, and that one is dropped for its lost link.
    TestPiece* c = Cached(copy);
    CWoxCopiedElemMap copies;
    copies.AddCopy(copy, source);
    EXPECT_TRUE(CloseInStep(env, &copies, false));
    EXPECT_EQ(c->Flags() & 0xC00000, 0xC00000u);
    EXPECT_TRUE(woxtest::StoredOpBlock(copy).empty()) << "the source's link leads nowhere: the copy holds no operation";
}

// A piece to be deleted lets go of its operations at the commit and is deleted.
TEST_F(OpEnvTest, PiecesToBeDeletedLetGoOfTheirOperations)
{
    // What the piece has stored before the commit: nothing, an operation that does not follow
    // changes, or a linked one whose main element is not in the host.
    enum Stored { kNone, kStill, kLinkLost };
    const struct {
        const char* name;
        Stored stored;
        bool deleted;
    } rows[] = {
        {"operations that do not follow changes", kStill, false},
        {"a piece without operations to be deleted", kNone, true},
        {"a piece with operations to be deleted", kStill, true},
        {"a piece with a lost link to be deleted", kLinkLost, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = PlacePlank(0, 0, 0, 2);
        if (r.stored == kStill)
            StoreOps(g, false);
        if (r.stored == kLinkLost)
            StoreLinkedOp(g, GS::NewGuid());
        CWoxOpEnv env;
        TestPiece* piece = Cached(g);
        if (r.deleted)
            piece->MarkForDelete(false);
        CWoxCopiedElemMap copies;
        // Naming the piece as a master sends it through the operation remap even when it is marked
        // for deletion, so both steps of the commit meet on one piece.
        copies.masters.insert(g);
        EXPECT_TRUE(CloseInStep(env, &copies, false));
        // No report line may appear, so letting go of the operations has to pass without an error.
        // The first line is read only if there is one.
        EXPECT_TRUE(Lines().empty()) << Lines().front();
        EXPECT_EQ(Alive(g), !r.deleted);
    }
}

}  // namespace
