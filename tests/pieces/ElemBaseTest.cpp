// The wrapped host element against the simulated host: opening, editing the working copy,
// and what SaveElem does with it, without an operation environment.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ApiAttributes.h"
#include "ApiGroups.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "PieceTestSupport.h"
#include "machining/McList.h"
#include "pieces/handlers/PieceHandlerHelpers.h"
#include "shell/AcadException.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"

using woxtest::InUndoStep;
using woxtest::TestElem;
using woxtest::TestPiece;

namespace {

// Drives the wrapped element class against a simulated host, mostly by placing a plank or wall,
// opening a piece on it, editing the working copy and calling SaveElem in an undo step. The checks
// then compare three things: the answer of SaveElem, the record, parameters and stamp the host
// holds, and the state left in the working copy. In the answers 0 means nothing to write, 1 a
// change to an existing element, 2 a new element and 3 a deletion; a dry run gives the same
// answers without touching the host. Later cases cover the baseline of the first open, the
// machining list and the projection angles, which need no host.
class ElemBaseTest : public woxtest::PieceFixture {
protected:
    // A stamp that differs before and after a save is how the tests tell that the host took a
    // write, so take it before the piece is saved.
    uint64_t Stamp(const API_Guid& g) { return Model(g).rec.header.modiStamp; }
    size_t ElementCount() { return hostapp::Application::Get().ElementGuids().size(); }
    // Reads the first number of the parameter as the host stores it, past any working copy, so an
    // edit that was not saved does not show here.
    double HostParam(const API_Guid& g, const char* name)
    {
        for (const auto& p : Model(g).params)
            if (p.name == name)
                return p.numbers[0];
        // No parameter checked here is expected to be -1, so a misspelt or absent name fails the
        // comparison.
        return -1;
    }
    // Looks at the raw bytes instead of known fields, so a mark left on a field no test thinks of
    // still counts.
    static bool MaskEmpty(CWoxElemBase& w)
    {
        const API_Element& m = *w.GetElemMask();
        for (uint8_t b : m.bytes)
            if (b != 0)
                return false;
        return true;
    }
    // The byte spans of the record that the mask marks.
    static std::set<size_t> Marked(CWoxElemBase& w)
    {
        // Offsets are counted from the start of the record, the same origin Span uses, so the two
        // sets can be compared directly.
        std::set<size_t> at;
        const API_Element& m = *w.GetElemMask();
        for (size_t i = 0; i < sizeof m.bytes; ++i)
            if (m.bytes[i] != 0)
                at.insert(i);
        return at;
    }
    template <typename T>
    static void Span(std::set<size_t>& s, const API_Element& e, const T& field)
    {
        // The field must be a member of this very record, passed by reference: the offset is the
        // distance between the two addresses, and a copy of the field would give a meaningless
        // one.
        const size_t start = size_t(reinterpret_cast<const uint8_t*>(&field) - e.bytes);
        for (size_t i = 0; i < sizeof field; ++i)
            s.insert(start + i);
    }
};

// --- SaveElem, case by case

TEST_F(ElemBaseTest, SaveOfExistingElementsWithoutEnvironment)
{
    // The edit runs on the freshly opened piece, write is the first argument of SaveElem (false
    // for a dry run), and hostWritten tells whether the host's stamp must change.
    struct Row {
        const char* name;
        std::function<void(TestPiece&)> edit;
        bool write;
        int32_t answer;
        bool hostWritten;
    } rows[] = {
        {"an unchanged object needs no write", [](TestPiece&) {}, true, 0, false},
        {"a changed parameter is written", [](TestPiece& p) { p.GetParams().SetNum("iWidth", 0.3); }, true, 1, true},
        {"a moved object is written", [](TestPiece& p) { p.MoveBy(1, 0, 0); }, true, 1, true},
        {"a new ID text is written", [](TestPiece& p) { p.SetElemId("P-7"); }, true, 1, true},
        {"a new reference alone is written", [](TestPiece& p) { p.GetElemRefs().Add(kRefMaster, p.Guid()); }, true, 1,
         true},
        {"a dry run of a change writes nothing", [](TestPiece& p) { p.MoveBy(1, 0, 0); }, false, 1, false},
        {"marked for deletion", [](TestPiece& p) { p.MarkForDelete(false); }, true, 3, false},
        {"marked for deletion, dry run", [](TestPiece& p) { p.MarkForDelete(false); }, false, 3, false},
        {"never to be written",
         [](TestPiece& p) {
             // The move makes a write due, so the answer 0 can only come from the flag and not
             // from an unchanged piece. The hotlink row below uses a move in the same way.
             p.MoveBy(1, 0, 0);
             p.Flags() |= kElemFlagNeverWrite;
         },
         true, 0, false},
        {"part of a hotlink",
         [](TestPiece& p) {
             p.MoveBy(1, 0, 0);
             p.Elem().header.hotlinkGuid = GS::NewGuid();
         },
         true, 0, false},
        {"its dependents ask for its deletion",
         [](TestPiece& p) {
             p.MoveBy(1, 0, 0);
             // The move alone would answer 1; the answer 3 shows that what the dependents ask for
             // wins over the piece's own change, and that the host is then not written.
             p.dependentsAnswer = 3;
         },
         true, 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own plank, so a write in one row cannot alter what the next one starts
        // from.
        const API_Guid g = PlacePlank(1, 2, 0, 3);
        const uint64_t before = Stamp(g);
        TestPiece piece(g);
        r.edit(piece);
        // Starts at a value no row expects, so a save that never ran cannot pass for the answer 0.
        int32_t answer = -1;
        InUndoStep([&] { answer = piece.SaveElem(r.write, true); });
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(Stamp(g) != before, r.hostWritten);
        if (r.hostWritten) {
            // Load answers whether references were found on the host's element, so it must agree
            // with the working copy: true for the row that added a reference, false when the set
            // is empty.
            CWoxElemRefList stored;
            EXPECT_EQ(stored.Load(g, false), piece.GetElemRefs().Count() != 0) << "the blocks are on the element";
            EXPECT_TRUE(MaskEmpty(piece));
            EXPECT_EQ(piece.saved, std::vector<int32_t>{1});
            // The second save also proves that the first one cleared every sign of change, in the
            // mask, the parameters and the references; one left over would make it answer 1.
            InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, true), 0) << "a second save has nothing to write"; });
        }
    }
}

// After a save the mask is clear, and a later save reads it only when something may have
// marked a field since: every way a field gets marked makes the next save see a change.
TEST_F(ElemBaseTest, FieldMarkedAfterASaveIsSeenByTheNextSave)
{
    // Writes the mask bytes directly, without a call on the wrapper, so the wrapper has to find
    // the mark by reading the mask itself.
    auto markLevel = [](API_Element& mask) { std::memset(&mask.object.level, 0xFF, sizeof mask.object.level); };
    // The record and mask stand outside the loop because a piece opened on them keeps working on
    // them through pointers; they must outlive the piece made in the loop body.
    API_Element callerRecord{};
    API_Element callerMask{};
    // Set before the first save and used after it, within one row: a pointer handed out earlier
    // must still be honoured once the save has cleared the mask.
    API_Element* heldMask = nullptr;
    struct Row {
        const char* name;
        std::function<void(TestPiece&)> beforeSave;  // before the first save
        std::function<void(TestPiece&)> afterSave;   // between the two saves
        int32_t answer;                               // of the second save, a dry run
    } rows[] = {
        {"nothing marked", [](TestPiece&) {}, [](TestPiece&) {}, 0},
        {"a field marked by the wrapper", [](TestPiece&) {}, [](TestPiece& p) { p.MoveBy(1, 0, 0); }, 1},
        {"a field marked through the mask handed out",
         [](TestPiece&) {},
         [&](TestPiece& p) { markLevel(*p.GetElemMask()); }, 1},
        {"a field marked through a mask handed out before the save",
         [&](TestPiece& p) { heldMask = p.GetElemMask(); },
         [&](TestPiece&) { markLevel(*heldMask); }, 1},
        {"placed as a projection", [](TestPiece&) {}, [](TestPiece& p) { PlaceAsProjection(p); }, 1},
        {"the caller's record and mask, marked by the caller",
         [&](TestPiece& p) {
             // The caller's record starts as a copy of the piece's own and the mask starts empty,
             // so the piece goes on with the same element and no field marked.
             callerRecord = p.Elem();
             callerMask = API_Element{};
             p.OpenShared(&callerRecord, &callerMask, &p.GetParams());
         },
         [&](TestPiece&) { markLevel(callerMask); }, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = PlacePlank(1, 2, 0, 3);
        TestPiece piece(g);
        r.beforeSave(piece);
        // Gives the first save something to write, which is what clears the mask; without it the
        // second answer could come from a mark that was there all along.
        piece.MoveBy(0, 1, 0);
        InUndoStep([&] { ASSERT_EQ(piece.SaveElem(true, true), 1); });
        r.afterSave(piece);
        // A dry run is enough, since only the decision counts: 1 when a mark was seen, 0 when the
        // mask was taken as clear.
        InUndoStep([&] { EXPECT_EQ(piece.SaveElem(false, true), r.answer); });
    }
}

TEST_F(ElemBaseTest, OnlyLibraryPartObjectsAreWritten)
{
    const API_Guid wall = PlaceElement(API_WallID);
    const uint64_t before = Stamp(wall);
    TestElem elem;
    const API_Element rec = Fetch(wall);
    elem.Open(&rec, nullptr);
    // The added reference gives the save something it could write, so the answer 0 comes from the
    // element being a wall.
    elem.GetElemRefs().Add(kRefCoverPiece, PlacePlank(0, 0, 0, 1));
    InUndoStep([&] { EXPECT_EQ(elem.SaveElem(true, false), 0); });
    EXPECT_EQ(Stamp(wall), before);
    EXPECT_FALSE(CWoxElemRefList().Load(wall, false));
}

TEST_F(ElemBaseTest, WrittenEditsReachTheHost)
{
    const API_Guid g = PlacePlank(1, 2, 0.5, 3);
    const API_Guid master = PlacePlank(5, 5, 0, 2);
    TestPiece piece(g);
    piece.GetParams().SetNum("iWidth", 0.3);
    // From the position (1, 2) and level 0.5 the host must end at x 1 + 0.5 = 1.5, y 2 - 1 = 1 and
    // level 0.5 + 0.25 = 0.75; the z part of a move goes to the level.
    piece.MoveBy(0.5, -1, 0.25);
    piece.SetElemId("P-7");
    // The third argument is the value stored with the reference; 2 is read back below along with
    // the kind and the target.
    piece.GetElemRefs().Add(kRefMaster, master, 2);
    InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });

    EXPECT_DOUBLE_EQ(HostParam(g, "iWidth"), 0.3);
    EXPECT_DOUBLE_EQ(Fetch(g).object.pos.x, 1.5);
    EXPECT_DOUBLE_EQ(Fetch(g).object.pos.y, 1);
    EXPECT_DOUBLE_EQ(Fetch(g).object.level, 0.75);
    EXPECT_EQ(Model(g).idText, "P-7");
    CWoxElemRefList stored;
    ASSERT_TRUE(stored.Load(g, false));
    ASSERT_EQ(stored.Refs().Count(), 1u);
    EXPECT_EQ(stored.Refs().Refs()[0].kind, kRefMaster);
    EXPECT_EQ(stored.Refs().Refs()[0].value, 2);
    EXPECT_TRUE(stored.Refs().Refs()[0].guid == master);

    // Only its blocks changed: written again, once.
    piece.GetElemRefs().RemoveByKind(kRefMaster);
    // The parameters and the mask are clean after the first save, so the answer 1 comes from the
    // removed reference alone, and the next 0 shows that this change is cleared too.
    InUndoStep([&] {
        EXPECT_EQ(piece.SaveElem(true, false), 1);
        EXPECT_EQ(piece.SaveElem(true, false), 0);
    });
    EXPECT_FALSE(stored.Load(g, false));
    EXPECT_EQ(stored.Store().Find(kElemRefsTag), nullptr) << "a set without references writes no block";
}

TEST_F(ElemBaseTest, NewElementIsNotMadeWithoutEnvironment)
{
    const API_Guid model = PlacePlank(1, 2, 0, 3);
    TestPiece source(model);
    TestPiece fresh;
    const API_Element rec = Fetch(model);
    fresh.Open(&rec, nullptr);
    // Cleared only after Open, which needs the guid of an existing element to open the parameters.
    // With a null guid SaveElem treats the piece as an element still to be made.
    fresh.Elem().header.guid = APINULLGuid;  // a new element made from the other's record
    fresh.MoveBy(1, 1, 0);
    const size_t count = ElementCount();

    // The answer 2 sets a creation apart from a change, and the count below shows that the dry run
    // made nothing.
    InUndoStep([&] { EXPECT_EQ(fresh.SaveElem(false, false), 2) << "a dry run"; });
    EXPECT_EQ(ElementCount(), count);
    // A new element needs the root environment to key it.
    woxtest::ExpectNoEnvironment([&] { InUndoStep([&] { fresh.SaveElem(true, false); }); });
    EXPECT_EQ(ElementCount(), count) << "nothing is made";
    // The failed creation leaves the working copy as it was: no guid, the move still marked, the
    // pens switch not set and no save reported to the piece.
    EXPECT_TRUE(fresh.Guid() == APINULLGuid);
    EXPECT_FALSE(MaskEmpty(fresh));
    EXPECT_FALSE(fresh.Elem().object.useObjPens);
    EXPECT_TRUE(fresh.saved.empty());
}

TEST_F(ElemBaseTest, WriteTheHostRefusesKeepsTheWorkingCopy)
{
    const int16_t locked = AddLayer("Locked", APILay_Locked);
    const int16_t hidden = AddLayer("Hidden", APILay_Hidden);
    struct Row {
        const char* name;
        int16_t layer;
        bool inCommand;
    } rows[] = {
        {"outside an undo step", 1, false},
        {"on a locked layer", locked, true},
        {"on a hidden layer", hidden, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The width and depth arguments are spelled out only because the layer comes last; 0.1 is
        // the width the other planks get too.
        const API_Guid g = PlacePlank(1, 2, 0, 3, 0.1, 0.2, {}, r.layer);
        const uint64_t before = Stamp(g);
        TestPiece piece(g);
        piece.MoveBy(1, 0, 0);
        piece.GetParams().SetNum("iWidth", 0.3);
        // Taken before the refused save, to compare byte for byte afterwards: a mask cleared too
        // early would lose the move for good.
        const std::set<size_t> marked = Marked(piece);
        auto save = [&] {
            try {
                piece.SaveElem(true, false);
                ADD_FAILURE() << "the host refuses the write";
            } catch (const vx::CAcadException& e) {
                // Finding the prefix at position 0 tests that the message starts with the method's
                // name; the rest of the text is left open.
                EXPECT_EQ(std::string(e.what()).rfind("CWoxElemBase::SaveElem: ", 0), 0u) << e.what();
                EXPECT_TRUE(e.ElemGuid() == g);
            }
        };
        // Only the first row saves outside an undo step. The other two run inside one, so their
        // refusal comes from the layer alone.
        if (r.inCommand)
            InUndoStep(save);
        else
            save();
        EXPECT_EQ(Stamp(g), before);
        EXPECT_EQ(Marked(piece), marked) << "the mask stays";
        EXPECT_TRUE(piece.GetParams().IsChanged()) << "so do the parameters";
        // Once the host takes it, the same working copy is written.
        Model(g).rec.header.layer = 1;
        // Both sides go to layer 1 without marking the layer in the mask, so the retry still
        // writes only the edits made before the refusal. For the first row the layer was 1
        // already, and the undo step is what makes the difference.
        piece.Elem().header.layer = 1;
        InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
        EXPECT_DOUBLE_EQ(HostParam(g, "iWidth"), 0.3);
    }
}

TEST_F(ElemBaseTest, BringingForwardAfterTheWrite)
{
    struct Row {
        const char* name;
        int32_t order;
        bool brought;
    } rows[] = {
        {"below the front", 3, true},
        {"at the front already", API_DrawingOrderFront, false},
        {"beyond the front", API_DrawingOrderFront + 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = PlacePlank(1, 2, 0, 3);
        // Set on the host before the piece opens, so the working copy starts with the same order
        // as the host.
        Model(g).rec.header.drwIndex = r.order;
        TestPiece piece(g);
        piece.Flags() |= kElemFlagBringForward;
        piece.MoveBy(1, 0, 0);
        InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
        EXPECT_EQ(Fetch(g).header.drwIndex, r.brought ? API_DrawingOrderFront : r.order);
        // The working copy must follow the host: an order of 3 becomes API_DrawingOrderFront in
        // both, while an order at or beyond the front stays as it was in both.
        EXPECT_EQ(piece.Elem().header.drwIndex, r.brought ? API_DrawingOrderFront : r.order);
        EXPECT_EQ((piece.Flags() & kElemFlagBringForward) != 0, !r.brought) << "the request stays unless served";
    }
}

TEST_F(ElemBaseTest, BringingForwardTheHostRefusesIsTriedAgain)
{
    const API_Guid g = PlacePlank(1, 2, 0, 3);
    Model(g).rec.header.drwIndex = 3;
    ASSERT_TRUE(hostapp::Application::Get().ClearSlot("ACAPI_Element_Tool"));
    // The host's table has just lost the entry used for the reordering; loading the addresses
    // again makes the add-on see the gap. The element write uses other entries and still works.
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    TestPiece piece(g);
    piece.Flags() |= kElemFlagBringForward;
    piece.MoveBy(1, 0, 0);
    // The answer stays 1 although the reordering fails, because that step comes after the write
    // and does not undo it.
    InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
    EXPECT_DOUBLE_EQ(Fetch(g).object.pos.x, 2) << "the write itself stands";
    EXPECT_EQ(piece.Elem().header.drwIndex, 3) << "the working copy says what the host did";
    EXPECT_NE(piece.Flags() & kElemFlagBringForward, 0u) << "the next save asks again";
}

// --- opening and the working copy

TEST_F(ElemBaseTest, OpenTakesTheBaselineOnce)
{
    const API_Guid first = PlacePlank(1, 2, 0.5, 3);
    const API_Guid second = PlacePlank(7, 8, 0, 4);
    Model(first).idText = "A-1";
    TestPiece piece(first);
    CEditData& edit = piece.EditData();
    double len = 0;
    ASSERT_TRUE(edit.BaselineParams().GetNum("iEndX", len));
    EXPECT_DOUBLE_EQ(len, 3);
    EXPECT_EQ(edit.baselineId.ToCP1252(), "A-1");
    API_Element head;
    // Only the leading bytes are filled in, as many as the baseline keeps, so only fields within
    // that part may be read from this record afterwards. The guid, the position and the level lie
    // within it.
    std::memcpy(static_cast<void*>(&head), edit.baselineHead, sizeof edit.baselineHead);
    EXPECT_TRUE(head.header.guid == first);
    EXPECT_DOUBLE_EQ(head.object.pos.x, 1);
    EXPECT_DOUBLE_EQ(head.object.level, 0.5);

    // Opening another element drops the edits of the working copy; nothing is written.
    ASSERT_TRUE(piece.GetParams().SetNum("iWidth", 0.7));
    const API_Element other = Fetch(second);
    InUndoStep([&] { piece.Open(&other, nullptr); });
    // The host still has the width 0.1 the plank was placed with, so the 0.7 was dropped and not
    // saved on the way to the second element.
    EXPECT_DOUBLE_EQ(HostParam(first, "iWidth"), 0.1);
    ASSERT_TRUE(edit.BaselineParams().GetNum("iEndX", len));
    EXPECT_DOUBLE_EQ(len, 3) << "the baseline is the first open's";
    std::memcpy(static_cast<void*>(&head), edit.baselineHead, sizeof edit.baselineHead);
    EXPECT_TRUE(head.header.guid == first);
    ASSERT_TRUE(piece.GetParams().GetNum("iEndX", len));
    EXPECT_DOUBLE_EQ(len, 4) << "the working copy is the second's";
    EXPECT_TRUE(MaskEmpty(piece));
}

// The parameters as opened are kept without a copy of the whole list: every way of writing
// the list leaves them as they were, and the write itself still reaches the host.
TEST_F(ElemBaseTest, TheBaselineSurvivesEveryWritePath)
{
    // Each row writes the list in its own way; afterwards the piece and the host must give now,
    // and the baseline must still give was.
    struct Row {
        const char* name;
        const char* param;
        int32_t row, col;  // a cell of an array parameter (1-based), or 0
        double was, now;
        std::function<void(vx::CParamHandler&, vx::CParamHandler& other)> write;
    } rows[] = {
        {"SetNum", "iWidth", 0, 0, 0.1, 0.7, [](vx::CParamHandler& p, vx::CParamHandler&) { p.SetNum("iWidth", 0.7); }},
        {"SetNumIfChanged", "iWidth", 0, 0, 0.1, 0.7,
         [](vx::CParamHandler& p, vx::CParamHandler&) { p.SetNumIfChanged("iWidth", 0.7); }},
        {"a record from FindParam", "iWidth", 0, 0, 0.1, 0.7,
         [](vx::CParamHandler& p, vx::CParamHandler&) {
             p.FindParam("iWidth")->value.real = 0.7;
             // The write goes through a bare pointer, which the list cannot notice by itself;
             // SetChanged is what makes the later save write it.
             p.SetChanged();
         }},
        {"a record from GetParamByIndex", "iWidth", 0, 0, 0.1, 0.7,
         [](vx::CParamHandler& p, vx::CParamHandler&) {
             // The index in the looked-up record counts from 1 and GetParamByIndex from 0, hence
             // the minus one.
             p.GetParamByIndex(p.LookUpParam("iWidth")->index - 1)->value.real = 0.7;
             p.SetChanged();
         }},
        {"an array cell", "iMc", 1, 4, 0.0, 0.7,
         [](vx::CParamHandler& p, vx::CParamHandler&) {
             vx::CParamNumArray cells;
             ASSERT_TRUE(p.GetArray("iMc", cells));
             // SetCell counts from 0, so this is the cell the row calls 1, 4 when it is read with
             // GetNum.
             ASSERT_TRUE(cells.SetCell(0, 3, 0.7));
         }},
        {"array rows added, then a cell", "iMc", 1, 4, 0.0, 0.7,
         [](vx::CParamHandler& p, vx::CParamHandler&) {
             vx::CParamNumArray cells;
             ASSERT_TRUE(p.GetArray("iMc", cells));
             // Growing the array changes its size before the cell is written, so the baseline
             // needs the old size as well as the old values; the comparison of handle sizes below
             // checks that.
             ASSERT_TRUE(cells.SetRowCount(3));
             ASSERT_TRUE(cells.SetCell(0, 3, 0.7));
         }},
        {"Copy from another handler", "iWidth", 0, 0, 0.1, 0.3,
         [](vx::CParamHandler& p, vx::CParamHandler& other) { ASSERT_TRUE(p.Copy("iWidth", other)); }},
        // A record whose number was set first and that then changes otherwise.
        {"SetNum, then Copy over it", "iWidth", 0, 0, 0.1, 0.3,
         [](vx::CParamHandler& p, vx::CParamHandler& other) {
             ASSERT_TRUE(p.SetNum("iWidth", 0.7));
             // The baseline must go back to 0.1, the value before both writes; 0.7 there would
             // mean that the second write recorded the first one's result as the original.
             ASSERT_TRUE(p.Copy("iWidth", other));
         }},
        {"SetNum, then the record from FindParam", "iWidth", 0, 0, 0.1, 0.5,
         [](vx::CParamHandler& p, vx::CParamHandler&) {
             ASSERT_TRUE(p.SetNum("iWidth", 0.7));
             p.FindParam("iWidth")->value.real = 0.5;
             p.SetChanged();
         }},
        {"array rows added and a cell set, then the record from FindParam", "iMc", 1, 4, 0.0, 0.7,
         [](vx::CParamHandler& p, vx::CParamHandler&) {
             vx::CParamNumArray cells;
             ASSERT_TRUE(p.GetArray("iMc", cells));
             ASSERT_TRUE(cells.SetRowCount(3));
             ASSERT_TRUE(cells.SetCell(0, 3, 0.5));
             // The cells lie as doubles one after the other, row by row, so index 3 is the fourth
             // cell of the first row. It replaces the 0.5 set through the array view.
             reinterpret_cast<double*>(*p.FindParam("iMc")->value.array)[3] = 0.7;
             p.SetChanged();
         }},
        {"SetNumIfChanged twice, then SetNum", "iWidth", 0, 0, 0.1, 0.6,
         [](vx::CParamHandler& p, vx::CParamHandler&) {
             p.SetNumIfChanged("iWidth", 0.7);
             p.SetNumIfChanged("iWidth", 0.8);
             // Three writes to one record, 0.7, 0.8 and 0.6: only the last may reach the host, and
             // the baseline must still give the 0.1 from before the first.
             ASSERT_TRUE(p.SetNum("iWidth", 0.6));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const API_Guid g = PlacePlank(1, 2, 0, 3);
        Model(g).idText = "A-1";
        // Differs from the piece's plank in its width, 0.3 against 0.1, so a value that came
        // through Copy can be recognised.
        const API_Guid source = PlacePlank(5, 2, 0, 3, 0.3);
        vx::CParamHandler other;
        ASSERT_TRUE(other.OpenElemByGuid(API_ObjectID, source, false));
        // A second, independent reading of the same element, taken before any edit and before the
        // save; it is the standard the baseline is compared with.
        vx::CParamHandler asOpened;
        ASSERT_TRUE(asOpened.OpenElemByGuid(API_ObjectID, g, false));
        TestPiece piece(g);
        vx::CParamHandler& params = piece.GetParams();
        row.write(params, other);
        // The ID text is changed in every row as well, so the baseline must keep A-1 while the
        // list already holds B-2.
        params.SetElemIdText("B-2");
        double value = -1;
        ASSERT_TRUE(params.GetNum(row.param, value, row.row, row.col));
        // Checked first, so that a write that did nothing is not mistaken for a baseline that was
        // kept.
        EXPECT_DOUBLE_EQ(value, row.now);
        vx::CParamHandler& baseline = piece.EditData().BaselineParams();
        ASSERT_TRUE(baseline.GetNum(row.param, value, row.row, row.col));
        EXPECT_DOUBLE_EQ(value, row.was) << "the baseline is the list as opened";
        ASSERT_NE(baseline.GetMemo().elemInfoString, nullptr);
        EXPECT_EQ(baseline.GetMemo().elemInfoString->ToCP1252(), "A-1");
        ASSERT_EQ(baseline.GetParamCount(), asOpened.GetParamCount());
        for (int32_t i = 0; i < baseline.GetParamCount(); ++i) {
            // Every byte of every record as opened, but for where the host and the arrays are.
            API_AddParType a = (*baseline.GetMemo().params)[i], b = (*asOpened.GetMemo().params)[i];
            SCOPED_TRACE(a.name);
            ASSERT_EQ(a.typeMod, b.typeMod);
            // Two lists hold their arrays at different addresses, so the contents are compared
            // here and the pointers are then cleared. The records are local copies, and clearing
            // them leaves both lists intact.
            if (a.typeMod == API_ParArray) {
                ASSERT_EQ(BMGetHandleSize(a.value.array), BMGetHandleSize(b.value.array));
                EXPECT_EQ(std::memcmp(*a.value.array, *b.value.array, size_t(BMGetHandleSize(a.value.array))), 0);
                a.value.array = b.value.array = nullptr;
            }
            a.hostPtr = b.hostPtr = nullptr;
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        }
        InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
        // Opened anew after the save, so the value comes from the host and not from the list the
        // piece still holds.
        vx::CParamHandler host;
        ASSERT_TRUE(host.OpenElemByGuid(API_ObjectID, g, false));
        ASSERT_TRUE(host.GetNum(row.param, value, row.row, row.col));
        EXPECT_DOUBLE_EQ(value, row.now) << "the write reached the host";
        ASSERT_TRUE(baseline.GetNum(row.param, value, row.row, row.col));
        EXPECT_DOUBLE_EQ(value, row.was) << "the baseline stays the first open's";
    }
}

// The list as opened is put together before the list goes, when nobody asked for it yet;
// a piece that goes with a list still watched leaves nothing behind.
TEST_F(ElemBaseTest, TheBaselineOutlivesTheListItCameFrom)
{
    const API_Guid first = PlacePlank(1, 2, 0.5, 3);
    const API_Guid second = PlacePlank(7, 8, 0, 4);
    {
        TestPiece piece(first);
        // Edited before anyone asks for the baseline, so the original 3 is no longer in the list
        // itself when the next Open replaces it.
        ASSERT_TRUE(piece.GetParams().SetNum("iEndX", 9));
        const API_Element other = Fetch(second);
        InUndoStep([&] { piece.Open(&other, nullptr); });
        double len = 0;
        ASSERT_TRUE(piece.EditData().BaselineParams().GetNum("iEndX", len));
        // A result of 9 would mean the edited list was taken as the baseline, and 4 that it was
        // put together only after the second element's list had come in.
        EXPECT_DOUBLE_EQ(len, 3);
        ASSERT_TRUE(piece.GetParams().GetNum("iEndX", len));
        EXPECT_DOUBLE_EQ(len, 4);
    }
    {
        TestPiece piece(first);
        ASSERT_TRUE(piece.GetParams().SetNum("iEndX", 9));
    }  // goes with its list still watched
    {
        TestPiece piece(first);
        // After Reset there is no opened list to rebuild from, so asking for the baseline gives a
        // closed handler instead of old values.
        piece.EditData().Reset();
        EXPECT_EQ(piece.EditData().BaselineParams().GetOpenMode(), vx::kParamClosed);
    }
}

TEST_F(ElemBaseTest, OpeningAndBindingErrors)
{
    // An object whose parameters cannot be opened.
    API_Element gone = Fetch(PlacePlank(1, 2, 0, 3));
    // The record is still that of a valid object, but the host has no element with this guid, so
    // it is the opening of the parameters that fails.
    gone.header.guid = GS::NewGuid();
    TestPiece piece;
    try {
        piece.Open(&gone, nullptr);
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_TRUE(e.ElemGuid() == gone.header.guid);
        EXPECT_EQ(e.ErrCode(), APIERR_BADID);
    }

    TestPiece unbound;
    EXPECT_FALSE(unbound.HasParams());
    try {
        unbound.GetParams();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "CWoxElemBase::GetParams()");
    }
    try {
        unbound.EditData().GetMemo();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "CEditData::GetMemo() empty");
    }
    // The ID text is kept with the parameters, so a piece without them can neither give nor take
    // one.
    EXPECT_THROW(unbound.GetElemId(), std::runtime_error);
    EXPECT_THROW(unbound.SetElemId("x"), std::runtime_error);

    TestElem plain;
    EXPECT_EQ(plain.ToPlank(), nullptr);
    try {
        plain.ToPlankX();
        FAIL();
    } catch (const std::runtime_error& e) {
        // ToPlank answers null for an element that is no plank, while ToPlankX throws; callers of
        // ToPlankX may therefore use its result without a check.
        EXPECT_EQ(std::string(e.what()), "CWoxElemBase::ToPlankX");
    }
    EXPECT_EQ(unbound.ToPlankX(), &unbound);

    // A wall has no parameters; opening it leaves none from before.
    const API_Element wall = Fetch(PlaceElement(API_WallID));
    // Starts on a plank so that there are parameters to drop when the wall is opened.
    TestPiece onWall(PlacePlank(0, 0, 0, 1));
    onWall.Open(&wall, nullptr);
    EXPECT_FALSE(onWall.HasParams());
}

TEST_F(ElemBaseTest, OpenWithMemoLeavesTheMemoTheCallers)
{
    const API_Guid g = PlacePlank(1, 2, 0, 3);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&g, &memo, APIMemoMask_AddPars | APIMemoMask_ElemInfoString), NoError);
    {
        TestPiece piece;
        const API_Element rec = Fetch(g);
        piece.Open(&rec, &memo);
        double len = 0;
        ASSERT_TRUE(piece.GetParams().GetNum("iEndX", len));
        EXPECT_DOUBLE_EQ(len, 3);
    }
    // The piece is already gone here. Its parameters came from the caller's memo, so had it freed
    // them, the dispose call below would free them a second time.
    EXPECT_NE(memo.params, nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
}

TEST_F(ElemBaseTest, MoveByMarksOnlyRealMoves)
{
    // A move counts as soon as one of its parts reaches 1e-5. With 4e-6, -3e-6 and 2e-6 none does,
    // so the position stays and no field is marked.
    struct Row {
        const char* name;
        double dx, dy, dz;
        bool moves;
    } rows[] = {
        {"below 1e-5 in all", 4e-6, -3e-6, 2e-6, false},
        {"just 1e-5", 1e-5, 0, 0, true},
        {"along z only", 0, 0, 0.5, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestPiece piece(PlacePlank(1, 2, 0.5, 3));
        piece.MoveBy(r.dx, r.dy, r.dz);
        std::set<size_t> expected;
        const API_Element& e = piece.Elem();
        // Position and level are marked together even when only one of them changes, as in the row
        // that moves along z only.
        if (r.moves) {
            Span(expected, e, e.object.pos);
            Span(expected, e, e.object.level);
        }
        EXPECT_EQ(Marked(piece), expected);
        EXPECT_DOUBLE_EQ(e.object.pos.x, r.moves ? 1 + r.dx : 1);
        EXPECT_DOUBLE_EQ(e.object.level, r.moves ? 0.5 + r.dz : 0.5);
    }
    TestPiece wall;
    const API_Element rec = Fetch(PlaceElement(API_WallID));
    wall.Open(&rec, nullptr);
    wall.MoveBy(1, 1, 1);
    EXPECT_TRUE(MaskEmpty(wall)) << "only library-part objects move";
}

TEST_F(ElemBaseTest, AssignFromKeepsTheHeadAndMarksItsFields)
{
    const int16_t other = AddLayer("Other", 0);
    const API_Guid to = PlacePlank(1, 2, 0, 3);
    const API_Guid from = PlacePlank(5, 6, 0.5, 4, 0.1, 0.2, {}, other);
    // Changed on the host before the pieces open, so the source's working copy starts with the
    // floor, angle and mirroring the target must take over.
    Model(from).rec.header.floorInd = 1;
    Model(from).rec.object.angle = 0.3;
    Model(from).rec.object.isMirrored = true;
    Model(from).idText = "F-1";
    TestPiece target(to), source(from);
    // An edit that is pending on the target when it is overwritten; it must reach neither the host
    // nor the new parameters.
    ASSERT_TRUE(target.GetParams().SetNum("iWidth", 0.7));

    API_Element* mask = nullptr;
    InUndoStep([&] { mask = target.AssignFrom(source); });
    EXPECT_DOUBLE_EQ(HostParam(to, "iWidth"), 0.1) << "the parameters it had are dropped, not written";
    ASSERT_EQ(mask, target.GetElemMask());
    const API_Element& e = target.Elem();
    EXPECT_TRUE(e.header.guid == to) << "the head stays";
    EXPECT_EQ(e.header.typeID, API_ObjectID);
    EXPECT_EQ(e.header.floorInd, 1);
    EXPECT_EQ(e.header.layer, other);
    EXPECT_DOUBLE_EQ(e.object.pos.x, 5);
    EXPECT_DOUBLE_EQ(e.object.angle, 0.3);
    EXPECT_TRUE(e.object.isMirrored);
    double len = 0;
    ASSERT_TRUE(target.GetParams().GetNum("iEndX", len));
    EXPECT_DOUBLE_EQ(len, 4);
    EXPECT_EQ(target.GetElemId(), "F-1");

    // The mask must hold exactly these nine fields. The guid and the type are not among them, as
    // they belong to the target; a missing field would be copied into the working copy but not
    // written by the save.
    std::set<size_t> expected;
    Span(expected, e, e.header.floorInd);
    Span(expected, e, e.header.layer);
    Span(expected, e, e.object.pos);
    Span(expected, e, e.object.level);
    Span(expected, e, e.object.angle);
    Span(expected, e, e.object.isMirrored);
    Span(expected, e, e.object.xRatio);
    Span(expected, e, e.object.yRatio);
    Span(expected, e, e.object.visibility);
    EXPECT_EQ(Marked(target), expected);

    // Written, the element takes the other's place and parameters.
    InUndoStep([&] { EXPECT_EQ(target.SaveElem(true, false), 1); });
    EXPECT_DOUBLE_EQ(Fetch(to).object.pos.x, 5);
    EXPECT_EQ(Fetch(to).header.layer, other);
    EXPECT_DOUBLE_EQ(HostParam(to, "iEndX"), 4);
    EXPECT_DOUBLE_EQ(HostParam(from, "iEndX"), 4) << "the source is untouched";

    TestPiece unbound;
    // Both sides need to be opened: a source without parameters throws just as a target without an
    // element does.
    EXPECT_THROW(target.AssignFrom(unbound), std::runtime_error);
    EXPECT_THROW(unbound.AssignFrom(target), std::runtime_error);
}

TEST_F(ElemBaseTest, DeleteStateOnlyMovesOn)
{
    TestPiece piece(PlacePlank(1, 2, 0, 3));
    EXPECT_EQ(piece.DeleteState(), 0);
    EXPECT_FALSE(piece.HasOpsData());
    piece.MarkForDelete(false);
    EXPECT_EQ(piece.DeleteState(), 1);
    EXPECT_TRUE(piece.HasOpsData()) << "its references are at hand";
    // The state goes from 0 to 1 with false and to 2 with true; a later false must not take it
    // back to 1.
    piece.MarkForDelete(true);
    EXPECT_EQ(piece.DeleteState(), 2);
    piece.MarkForDelete(false);
    EXPECT_EQ(piece.DeleteState(), 2);
}

TEST_F(ElemBaseTest, MachiningListTakenIsWrittenAtTheNextSave)
{
    const API_Guid g = PlacePlank(1, 2, 0, 3);
    TestPiece piece(g);
    // Taking the list is enough to make it due for writing, since the caller may change it through
    // the reference without the piece knowing.
    CWoxMcList& list = piece.GetMcList();
    EXPECT_EQ(list.Owner(), &piece);
    EXPECT_EQ(&piece.GetMcList(), &list);
    EXPECT_EQ(piece.mcReads, 1) << "read once";
    InUndoStep([&] { piece.SaveElem(true, false); });
    EXPECT_EQ(piece.mcWrites, 1) << "written although nothing in it was edited";
    InUndoStep([&] { piece.SaveElem(true, false); });
    EXPECT_EQ(piece.mcWrites, 1) << "not taken since";
    // The piece still holds the list from the first take, so this reads nothing but makes it due
    // for writing again; discarding it then drops both the list and the pending write.
    piece.GetMcList();
    piece.DiscardMcList();
    InUndoStep([&] { piece.SaveElem(true, false); });
    EXPECT_EQ(piece.mcWrites, 1) << "a discarded list is not written";
    // After the discard the list has to be read a second time. ReleaseMcList writes it, which
    // makes two writes, and lets go of it, so the next take below must read once more.
    piece.GetMcList();
    piece.ReleaseMcList();
    EXPECT_EQ(piece.mcWrites, 2);

    // A list whose reading failed is not kept, so nothing cut short is written back.
    piece.failMcRead = true;
    EXPECT_THROW(piece.GetMcList(), std::runtime_error);
    // The failed read left no list behind, so there is nothing to flush and the count stays at 2.
    piece.FlushMcList();
    EXPECT_EQ(piece.mcWrites, 2);
    EXPECT_EQ(piece.mcReads, 2) << "read again only after it was dropped";
}

// --- projection angles

// The view axes of angles as a free-view projection piece rebuilds them: the normal
// (-cos t, -sin t, 0) and x axis (-sin t, cos t, 0) for the rotation t, x turned about the
// normal by the tilt, the normal turned about x by minus the roll, y = x cross normal.
void AxesOfAngles(double t, double tilt, double roll, Vector3D& x, Vector3D& y, Vector3D& n)
{
    // Rodrigues' rotation of v about an axis by the angle a; the axis must have unit length, or
    // the result is scaled as well.
    auto turn = [](const Vector3D& v, const Vector3D& axis, double a) {
        return v * std::cos(a) + axis.Cross(v) * std::sin(a) + axis * (axis.Dot(v) * (1 - std::cos(a)));
    };
    n = {-std::cos(t), -std::sin(t), 0};
    // The order matters: x is tilted about the untilted normal first, and the normal then turns
    // about the tilted x. For the front view, t = -90 degrees with no tilt or roll gives x (1, 0,
    // 0), normal (0, 1, 0) and y (0, 0, 1).
    x = turn({-std::sin(t), std::cos(t), 0}, n, tilt);
    n = turn(n, x, -roll);
    y = x.Cross(n);
}

TEST(ProjAngles, FrontSideAndAbove)
{
    const double d90 = woxtest::kPi / 2;
    // The vectors a, b and c are the view's x axis, y axis and normal, with b = a cross c in each
    // row; the expected angles are in radians.
    struct Row {
        const char* name;
        Vector3D a, b, c;
        double rotation, tilt, roll;
    } rows[] = {
        {"front view", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, -d90, 0, 0},
        {"side view", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, 0, 0, 0},
        {"view from above", {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, -d90, 0, -d90},
        {"view from below", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, -d90, 0, d90},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WoxProjRecord rec;
        rec.a = r.a;
        rec.b = r.b;
        rec.c = r.c;
        // None of the expected angles is near 9, so an angle the call leaves unset fails the
        // comparison.
        double rotation = 9, tilt = 9, roll = 9;
        // The roll comes back twice, as the return value and in the last argument, and both must
        // agree.
        EXPECT_NEAR(CWoxElemBase::GetProjAngles(rec, rotation, tilt, roll), r.roll, 1e-12);
        EXPECT_NEAR(rotation, r.rotation, 1e-12);
        EXPECT_NEAR(tilt, r.tilt, 1e-12);
        EXPECT_NEAR(roll, r.roll, 1e-12);
    }
}

TEST(ProjAngles, AnglesRebuildTheView)
{
    // Views turned in every way, and views within 1 degree of looking straight down, where
    // the y axis instead of the normal decides the side.
    std::mt19937 rng(7);
    std::normal_distribution<double> g;
    auto unit = [&] {
        // Three normally distributed parts give a direction with no preferred side once the vector
        // is brought to unit length.
        Vector3D v(g(rng), g(rng), g(rng));
        v.Normalize();
        return v;
    };
    std::vector<std::pair<Vector3D, Vector3D>> views;
    for (int i = 0; i < 40; ++i) {
        const Vector3D x = unit();
        Vector3D n;
        // The cross product makes the normal perpendicular to x, which the rebuilt axes also are;
        // a pair that is not perpendicular could not be matched by any angles.
        x.Cross(unit(), n, true);
        views.push_back({x, n});
    }
    // Three tilts with four turns add 12 views to the 40 random ones. The normal's z part is cos
    // a, about 0.9999 at 0.9 degrees, and its small sideways part is perpendicular to x for each
    // turn.
    for (double tiltDeg : {0.0, 0.5, 0.9}) {
        const double a = tiltDeg * woxtest::kPi / 180;
        for (double turn : {0.0, 1.0, 2.5, -2.0})
            views.push_back({{std::cos(turn), std::sin(turn), 0},
                             {-std::sin(turn) * std::sin(a), std::cos(turn) * std::sin(a), std::cos(a)}});
    }
    for (const auto& [x, n] : views) {
        WoxProjRecord rec;
        rec.a = x;
        // The same product as in AxesOfAngles; with the factors swapped, y would point the other
        // way and no view would match.
        rec.b = x.Cross(n);
        rec.c = n;
        double rotation, tilt, roll;
        CWoxElemBase::GetProjAngles(rec, rotation, tilt, roll);
        Vector3D ax, ay, an;
        AxesOfAngles(rotation, tilt, roll, ax, ay, an);
        // The rebuilt axes are compared and not the angles, since different sets of angles can
        // describe the same view.
        woxtest::ExpectNear(ax, rec.a, 1e-9);
        woxtest::ExpectNear(ay, rec.b, 1e-9);
        woxtest::ExpectNear(an, rec.c, 1e-9);
    }
}

}  // namespace
