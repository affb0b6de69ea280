// The machining list in a piece's parameters, and the text form of one machining.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "GSRoot.h"
#include "McPlankFixture.h"
#include "OpTestSupport.h"
#include "UndoStep.h"
#include "machining/McList.h"
#include "shell/XmlAccess.h"

namespace woxtest {
namespace {

class McStorage : public McPlankFixture {
protected:
    // Saves the piece as a command's environment would, in one undo step.
    static void Save(McPlank& piece)
    {
        // The element is written inside an undo step, as the host requires for changes to its
        // elements.
        InUndoStep([&] { piece.SaveElem(true, false); });
    }
    static McOwned Make(int32_t code, std::initializer_list<double> values, const char16_t* text = u"")
    {
        McOwned mc = MakeMc(code, values);
        mc->text = GS::UniString(text);
        return mc;
    }
    // Compares by CompareMcValues, so tiny differences pass and two NaNs count as equal. Tests
    // that need exact values look at the stored rows instead.
    static void ExpectSameList(const CWoxMcList& a, const CWoxMcList& b)
    {
        ASSERT_EQ(a.Size(), b.Size());
        for (size_t i = 0; i < a.Size(); ++i)
            EXPECT_EQ(CompareMcValues(a.At(i), b.At(i)), 0) << "entry " << i << " code " << a.At(i).GetCode();
    }
};

TEST_F(McStorage, ListRoundTripsThroughTheParameters)
{
    const API_Guid g = Plank(2.0);
    McPlank piece(g);
    CWoxMcList& list = piece.GetMcList();
    EXPECT_EQ(list.Size(), 0u);
    // The entries are added out of order on purpose; the list is sorted by the time it is stored.
    list.Add(Make(101, {80, 90, 0, 0.01, 0.02}), 2);
    list.Add(Make(303, {0.5, 0.05, 1.5, 0.05, 2, 2, 0.1, 1}, u"a<b&\"'>"), 2);
    list.Add(Make(302, {1.0, 0.05, 0.01, 0, 1}), 2);
    list.Add(Make(212, {90, 90, 0.1, 0, 0, 3, 1, 0, 0.06, 0.04, 0.1, 0.005, 3}), 2);
    // Codes 300 and 999 have no parameters that could be interpreted, so all their numbers and the
    // text have to come back as given, even 1e300.
    list.Add(Make(300, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, u"kept"), 2);
    list.Add(Make(999, {-1, -2, 1e300}), 2);
    Save(piece);
    EXPECT_EQ(StoredRows(g).size(), 7u) << "six rows and the zero row";
    EXPECT_EQ(StoredRows(g).back(), std::vector<double>(16, 0.0));
    EXPECT_EQ(StoredTexts(g).back(), "");

    // A second handler on the same element has to read the stored parameters, so the comparison
    // covers both the writing and the reading.
    McPlank again(g);
    ExpectSameList(again.GetMcList(), piece.GetMcList());
    EXPECT_EQ(again.GetMcList().At(1).text, GS::UniString(u"a<b&\"'>")) << "sorted: the begin ending, then the marking";
    for (size_t i = 0; i < again.GetMcList().Size(); ++i)
        EXPECT_EQ(again.GetMcList().At(i).state, 0);
}

// A list written back as it was stored leaves the parameters unchanged, and exactly as they
// were, also when a machining made again differs by rounding only; a real difference, another
// text or another row count is a change.
TEST_F(McStorage, ListAsStoredIsNoChange)
{
    // The rounding case moves par4 to the next double above 0.01. Near 80 doubles lie about
    // 1.4e-14 apart, so 80 + 1e-14 also becomes the next one up. Both differ in their bits but
    // must not count as a change, whereas 0.011 must.
    const struct {
        const char* name;
        std::function<void(CWoxMcList&)> edit;
        bool changed;
    } rows[] = {
        {"nothing", [](CWoxMcList&) {}, false},
        {"rounding only", [](CWoxMcList& l) { l.At(0).par[4] = std::nextafter(0.01, 1.0); l.At(0).par[1] = 80 + 1e-14; }, false},
        {"a value", [](CWoxMcList& l) { l.At(0).par[4] = 0.011; }, true},
        {"a text", [](CWoxMcList& l) { l.At(1).text = GS::UniString(u"other"); }, true},
        {"a row more", [](CWoxMcList& l) { l.Add(Make(302, {1.0, 0.05, 0.01, 0, 1}), 2); }, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = Plank(2.0);
        {
            McPlank piece(g);
            piece.GetMcList().Add(Make(101, {80, 90, 0, 0.01, 0.02}), 2);
            piece.GetMcList().Add(Make(303, {0.5, 0.05, 1.5, 0.05, 2, 2, 0.1, 1}, u"mark"), 2);
            Save(piece);
        }
        const auto stored = StoredRows(g);
        McPlank piece(g);
        CWoxMcList& list = piece.GetMcList();
        r.edit(list);
        // Clears the mark after the list has been read, so that what IsChanged says below comes
        // from SaveToParams alone.
        piece.GetParams().ClearChanged();
        // True means the list was stored or already stood there; whether anything changed is told
        // only by the parameter handler.
        InUndoStep([&] { EXPECT_TRUE(list.SaveToParams(&piece, 0.0)); });
        EXPECT_EQ(piece.GetParams().IsChanged(), r.changed);
        if (!r.changed) {
            // The rounding case is the telling one here: the list holds the neighbouring doubles,
            // yet the element must keep the old ones.
            Save(piece);
            EXPECT_EQ(StoredRows(g), stored) << "bit for bit";
        }
    }
}

// Rows written over stored rows: fewer, more, none, texts longer or of the same length. Every
// row holds its own numbers and text, and the zero row ends the table.
TEST_F(McStorage, RowsWrittenOverStoredRows)
{
    // The texts lie one after another in a single block, so a change of length shifts those behind
    // it: "bbbb" for "bb" pushes "c" two characters on. A text of the same length, a row removed
    // from the middle and one sorted in at 0.6 each move the cells in another way, and every text
    // must stay with its row.
    const struct {
        const char* name;
        std::function<void(CWoxMcList&)> edit;
        std::vector<double> xs;
        std::vector<std::string> texts;
    } rows[] = {
        {"a row less", [](CWoxMcList& l) { l.RemoveAt(1, false); }, {0.2, 0.8}, {"a", "c"}},
        {"a row more", [](CWoxMcList& l) { l.Add(Make(302, {0.6, 0.05, 0.01, 0, 1}, u"new"), 2); },
         {0.2, 0.5, 0.6, 0.8}, {"a", "bb", "new", "c"}},
        {"no row left", [](CWoxMcList& l) { l.Clear(); }, {}, {}},
        {"a longer text", [](CWoxMcList& l) { l.At(1).text = GS::UniString(u"bbbb"); }, {0.2, 0.5, 0.8}, {"a", "bbbb", "c"}},
        {"a text as long", [](CWoxMcList& l) { l.At(0).text = GS::UniString(u"z"); }, {0.2, 0.5, 0.8}, {"z", "bb", "c"}},
        {"an empty text", [](CWoxMcList& l) { l.At(2).text = GS::UniString(); }, {0.2, 0.5, 0.8}, {"a", "bb", ""}},
        {"a value", [](CWoxMcList& l) { l.At(2).par[1] = 0.9; }, {0.2, 0.5, 0.9}, {"a", "bb", "c"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = Plank(2.0);
        {
            McPlank piece(g);
            piece.GetMcList().Add(Make(302, {0.2, 0.05, 0.01, 0, 1}, u"a"), 2);
            piece.GetMcList().Add(Make(302, {0.5, 0.05, 0.01, 0, 1}, u"bb"), 2);
            piece.GetMcList().Add(Make(302, {0.8, 0.05, 0.01, 0, 1}, u"c"), 2);
            Save(piece);
        }
        McPlank piece(g);
        r.edit(piece.GetMcList());
        Save(piece);
        const auto stored = StoredRows(g);
        const auto texts = StoredTexts(g);
        // One row more than the machinings, for the closing zero row. A cleared list therefore
        // still stores one row.
        ASSERT_EQ(stored.size(), r.xs.size() + 1);
        ASSERT_EQ(texts.size(), r.xs.size() + 1);
        for (size_t i = 0; i < r.xs.size(); ++i) {
            EXPECT_EQ(stored[i], (std::vector<double>{302, r.xs[i], 0.05, 0.01, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
                << "row " << i;
            EXPECT_EQ(texts[i], r.texts[i]) << "row " << i;
        }
        EXPECT_EQ(stored.back(), std::vector<double>(16, 0.0));
        EXPECT_EQ(texts.back(), "");
    }
}

TEST_F(McStorage, RowsOfEveryKindComeBackUnchanged)
{
    const API_Guid g = Plank(2.0);
    // Zero rows in the middle are skipped; codes that are no number or out of every range
    // read as unknown machinings that keep all sixteen numbers.
    StoreRows(g,
              {{302, 0.5, 0.05, 0.01, 0, 1},
               {},
               {kNaN, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
               {0.4, 9, 9},
               {1e300, -1, 0, kNaN},
               {}},
              {"drill", "", "nan", "", "huge", ""});
    McPlank piece(g);
    const CWoxMcList& list = piece.GetMcList();
    // Of the six rows, the two empty ones and the one starting with 0.4, whose code is cut to 0,
    // give no machining. The drill, the NaN row and the 1e300 row remain. A zero code in the
    // middle does not end the reading.
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.At(0).GetCode(), 302);
    EXPECT_EQ(list.At(0).text, GS::UniString(u"drill"));
    for (size_t i = 1; i < 3; ++i)
        EXPECT_NE(dynamic_cast<const CWoxMcUnknown*>(&list.At(i)), nullptr);
    Save(piece);
    const auto rows = StoredRows(g);
    // The skipped rows are not written back: three machinings and the zero row are left.
    ASSERT_EQ(rows.size(), 4u);
    McPlank again(g);
    ExpectSameList(again.GetMcList(), piece.GetMcList());
    // Both unknown machinings answer the same position, so the one with NaN is found by its par0
    // and not by a fixed place in the list.
    const CWoxMcBase& nan = again.GetMcList().At(std::isnan(again.GetMcList().At(1).par[0]) ? 1 : 2);
    EXPECT_TRUE(std::isnan(nan.par[0]));
    EXPECT_EQ(nan.par[15], 15);
    EXPECT_EQ(nan.text, GS::UniString(u"nan"));
}

TEST_F(McStorage, TenColumnsHoldTheFirstTenParameters)
{
    const API_Guid g = Plank(2.0, kPartMcPlank10);
    McPlank piece(g);
    piece.GetMcList().Add(Make(999, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 2);
    Save(piece);
    const auto rows = StoredRows(g);
    ASSERT_EQ(rows.size(), 2u);
    // The row ends with par9; par10 to par15 have no column and are lost in the save.
    EXPECT_EQ(rows[0], (std::vector<double>{999, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    McPlank again(g);
    ASSERT_EQ(again.GetMcList().Size(), 1u);
    // On reading, the parameters without a column come back as 0, so a later save from this list
    // stores the same row again.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(again.GetMcList().At(0).par[i], i < 10 ? (i == 0 ? 999 : i) : 0) << "par" << i;
}

TEST_F(McStorage, SortedByPositionSideCodeAndOperation)
{
    const API_Guid g = Plank(2.0);
    McPlank piece(g);
    CWoxMcList& list = piece.GetMcList();
    list.Add(Make(201, {90, 90}), 2);
    list.Add(Make(303, {0.5, 0.05, 0.6, 0.05, 0, 0, 0, 3}), 2);
    list.Add(Make(302, {0.50005, 0.05, 0.01, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}), 2);
    list.Add(Make(302, {0.5, 0.05, 0.01, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}), 2);
    list.Add(Make(302, {0.50005, 0.05, 0.01, 0, 1}), 2);
    list.Add(Make(101, {90, 90}), 2);
    list.Add(Make(302, {0.4, 0.05, 0.01, 0, 4}), 2);
    // The positions 0.5 and 0.50005 count as one place, so the side decides there: the drill on
    // side 1 comes before those on side 3. On side 3 code 302 goes before 303, and of the two
    // drills the one with operation 2 in par15 goes before the one with 7. The begin ending is
    // first and the end ending last.
    list.SortByPos();
    const struct {
        int32_t code, side, op;
    } expected[] = {{101, 5, 0}, {302, 4, 0}, {302, 1, 0}, {302, 3, 2}, {302, 3, 7}, {303, 3, 0}, {201, 6, 0}};
    ASSERT_EQ(list.Size(), 7u);
    for (size_t i = 0; i < list.Size(); ++i) {
        EXPECT_EQ(list.At(i).GetCode(), expected[i].code) << i;
        EXPECT_EQ(list.At(i).GetSide(), expected[i].side) << i;
        EXPECT_EQ(McValueToInt(list.At(i).par[15]), expected[i].op) << i;
    }
}

TEST_F(McStorage, SavingClipsAndMerges)
{
    // A drill outside its face goes, from the rows and from the list.
    const API_Guid g = Plank(1.0);
    McPlank piece(g);
    piece.GetMcList().Add(Make(302, {0.5, 0.05, 0.01, 0, 1}), 2);
    piece.GetMcList().Add(Make(303, {0.2, 0.05, 0.8, 0.05, 0, 0, 0, 1}, u"m"), 2);
    // The plank is 1.0 long, so a drill at 5.0 lies outside its face.
    piece.GetMcList().Add(Make(302, {5.0, 0.05, 0.01, 0, 1}), 2);
    Save(piece);
    // The drill inside, the marking and the zero row.
    EXPECT_EQ(StoredRows(g).size(), 3u);
    EXPECT_EQ(piece.GetMcList().Size(), 2u);

    // Loaded reinforcements made by hand that overlap become one at the next save.
    const API_Guid h = Plank(3.0);
    // par1 is the middle and par3 the length, so these two cover 0.5 to 1.5 and 1.3 to 2.3. They
    // overlap by 0.2, and the merged one has to reach from 0.5 to 2.3.
    StoreRows(h, {{304, 1, 0.05, 1, 0.1, 0.01, 1}, {304, 1.8, 0.05, 1, 0.1, 0.01, 1}, {}}, {});
    McPlank loaded(h);
    // Loading alone does not merge; the two are joined only when the list is saved.
    EXPECT_EQ(loaded.GetMcList().Size(), 2u);
    Save(loaded);
    const auto rows = StoredRows(h);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_LE(rows[0][1] - rows[0][3] / 2.0, 0.5 + 1e-9) << "the merged one covers both";
    EXPECT_GE(rows[0][1] + rows[0][3] / 2.0, 2.3 - 1e-9);
}

TEST_F(McStorage, MachiningThatSplitsWhileClippedIsWrittenWhole)
{
    const API_Guid g = Plank(2.0);
    McPlank piece(g);
    McOwned split(new SplittingMc);
    // Asks SplittingMc to append three pieces while the save is walking the list, so the save must
    // cope with a list that grows under it.
    split->par[1] = 3;
    piece.GetMcList().Add(std::move(split), 2);
    piece.GetMcList().Add(Make(302, {0.5, 0.05, 0.01, 0, 1}), 2);
    Save(piece);
    const auto rows = StoredRows(g);
    ASSERT_EQ(rows.size(), 6u) << "the drill, the machining, its three pieces and the zero row";
    EXPECT_EQ(rows[0][0], 302);
    // The first of these rows is the machining itself, whose par2 was left at 0, and the pieces
    // follow with 1 to 3. All four answer the position 1000, which also puts them behind the drill
    // at 0.5.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(rows[size_t(i)][0], 998);
        EXPECT_EQ(rows[size_t(i)][2], i - 1) << "the pieces after the machining, in order";
    }
    EXPECT_EQ(rows[5], std::vector<double>(16, 0.0));
    EXPECT_EQ(StoredTexts(g).size(), 6u);
    // The pieces stay in the list in memory too, without the zero row, which exists only in the
    // table.
    EXPECT_EQ(piece.GetMcList().Size(), 5u);
}

// A machining of the tests' own, sorted first, that looks at the clip record it is given:
// par1..par6 how many groove outlines each face has, par7 1 when a marking inside the
// groove on the top is cut away with it.
class ClipRecordProbe : public CWoxMcUnknown {
public:
    ClipRecordProbe() { par[0] = 997; }
    ClipRecordProbe* Clone() const override { return new ClipRecordProbe(*this); }
    // Lies before every other position used in this test, so the probe is the first to be clipped
    // and sees the record as it is at the very start.
    double GetPos() const override { return -2000.0; }
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override
    {
        // Stores -1 for a face that has no list, to tell it apart from a face whose list is empty.
        for (size_t f = 0; f < 6; ++f)
            par[1 + f] = f < clip.lists.size() ? double(clip.lists[f].Size()) : -1.0;
        // A marking on the top from 0.5 to 1.0, inside the stretch from 0.3 to 1.8 that the groove
        // covers. ClipToPlank answers false when nothing of the marking is left, and par7 then
        // becomes 1.
        McOwned marking = MakeMc(303, {0.5, 0.04, 1.0, 0.04, 0, 0, 0, 1});
        par[7] = marking->ClipToPlank(body, clip) ? 0.0 : 1.0;
        return true;
    }
};

TEST_F(McStorage, GrooveOutlinesAreThereBeforeTheFirstMachiningIsClipped)
{
    McPlank piece(Plank(2.0));
    CWoxMcList& list = piece.GetMcList();
    list.Add(McOwned(new ClipRecordProbe), 2);
    list.Add(MakeMc(301, {0.3, 0.02, 1.8, 0.02, 0.01, 0.04, 0, 1}), 2);
    list.Add(MakeMc(301, {0.3, 0.02, 1.8, 0.02, 0.01, 0.04, 0, 2}), 2);
    // The same groove a second time: each of the two has to give an outline of its own.
    list.Add(MakeMc(301, {0.3, 0.02, 1.8, 0.02, 0.01, 0.04, 0, 2}), 2);
    // Called directly rather than through Save, so the probe is clipped in exactly one pass.
    InUndoStep([&] { list.SaveToParams(&piece, 0.0); });
    const CWoxMcBase& probe = list.At(0);
    ASSERT_EQ(probe.GetCode(), 997);
    // Sides count from 1 and the face lists from 0, so the groove on side 1 is counted at index 0
    // and the two on side 2 at index 1.
    const double counts[6] = {1, 2, 0, 0, 0, 0};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(probe.par[1 + f], counts[f]) << "face " << f;
    EXPECT_EQ(probe.par[7], 1) << "the marking inside the groove goes";
}

TEST_F(McStorage, PieceUnderTheMinimumLengthIsMarkedForDeletion)
{
    // Replaces the fixture's tiny limit. A plank exactly as long as the limit is kept; only a
    // shorter one goes.
    Settings("<plankdefaults plankminlen='0.5'/>");
    const struct {
        const char* name;
        double length;
        bool written;
    } rows[] = {{"0.4 long", 0.4, false}, {"0.5 long", 0.5, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = Plank(r.length);
        McPlank piece(g);
        piece.GetMcList().Add(Make(302, {0.2, 0.05, 0.01, 0, 1}), 2);
        // For a plank that is too short the save answers false and marks the piece for deletion,
        // and SaveElem then returns 3 in place of 1.
        EXPECT_EQ(piece.GetMcList().SaveToParams(&piece, 0.0), r.written);
        EXPECT_EQ(piece.DeleteState(), r.written ? 0 : 1);
        InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), r.written ? 1 : 3); });
        // The short plank keeps the single zero row its library part came with, so the drill never
        // reached the parameters.
        EXPECT_EQ(StoredRows(g).size(), r.written ? 2u : 1u);
        EXPECT_EQ(StoredRows(g)[0][0], r.written ? 302 : 0);
    }
}

TEST_F(McStorage, StoredOperationsStayThroughASave)
{
    const API_Guid g = Plank(2.0);
    // A side cut of its own, the reserved fields set.
    const std::string ops =
        OpBlockBytes().Header(3, 1, 5).Head(6, 2, 0, 160, 9, 9).Record(Patterned<WoxSideCutRecord>(1)).Str();
    StoreOpBlock(g, ops);
    McPlank piece(g);
    piece.GetMcList().Add(Make(302, {0.5, 0.05, 0.01, 0, 1}), 2);
    Save(piece);
    EXPECT_EQ(StoredRows(g).size(), 2u);
    // The whole block is compared byte for byte, so a block that was rebuilt with its reserved
    // fields cleared would fail.
    EXPECT_EQ(OpBlock(g), ops);
}

TEST_F(McStorage, ShiftMovesLongFaceMachiningsOnly)
{
    const API_Guid g = Plank(2.0);
    StoreRows(g, {{302, 0.5, 0.05, 0.01, 0, 1}, {302, 0.05, 0.1, 0.01, 0, 5}, {101, 90, 90}, {}}, {});
    McPlank piece(g);
    // A list apart from the piece's own, so that it can be loaded and saved with a shift.
    CWoxMcList list(&piece);
    list.LoadFromParams(&piece, 0.3);
    ASSERT_EQ(list.Size(), 3u);
    // Sorted, the top drill is the last of the three: 0.5 as stored plus the shift of 0.3. On the
    // begin face par1 does not run along the plank, so the shift must leave it alone.
    EXPECT_NEAR(list.At(2).par[1], 0.8, 1e-12) << "on the top face";
    EXPECT_EQ(list.At(1).par[1], 0.05) << "on the begin face";
    // Saving with the same shift takes it off again in the written rows, 0.8 - 0.3 = 0.5. A save
    // with another amount would move the machinings.
    InUndoStep([&] { EXPECT_TRUE(list.SaveToParams(&piece, 0.3)); });
    InUndoStep([&] { piece.SaveElem(true, false); });
    EXPECT_NEAR(StoredRows(g)[2][1], 0.5, 1e-12) << "stored back where it was";
    EXPECT_NEAR(list.At(2).par[1], 0.8, 1e-12) << "the list keeps its own";
}

// --- the text form

TEST(McText, WrittenAsTheFormSays)
{
    McOwned mc = MakeMc(303, {0.1, 0.05, 1.5});
    mc->text = GS::UniString(u"a<b&\"");
    std::string text;
    McToXmlText(*mc, text);
    // Numbers are written with up to seventeen significant digits, enough to read back the same
    // double; 0.1 thus appears as 0.10000000000000001, while 1.5 stays short. All sixteen
    // attributes are written, zeros too.
    EXPECT_EQ(text,
              "<mc par0=\"303\" par1=\"0.10000000000000001\" par2=\"0.050000000000000003\" par3=\"1.5\" par4=\"0\" "
              "par5=\"0\" par6=\"0\" par7=\"0\" par8=\"0\" par9=\"0\" par10=\"0\" par11=\"0\" par12=\"0\" par13=\"0\" "
              "par14=\"0\" par15=\"0\">a&lt;b&amp;&quot;</mc>\n");
}

TEST(McText, RoundTrips)
{
    const std::u16string longText(1100, u'x');
    // The last row matters because an XML reader turns a raw carriage return into a line feed, so
    // the text form must carry it in a way that survives reading. The long text shows the limit:
    // 1100 characters go in and 1023 come back.
    const struct {
        const char* name;
        int32_t code;
        std::initializer_list<double> values;
        std::u16string text, readBack;
    } rows[] = {
        {"a marking with the five characters", 303, {0.1, 1.0 / 3.0, -2e-17}, u"a<b&\"'>", u"a<b&\"'>"},
        {"an unknown code keeps everything", 300, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, u"", u""},
        {"a text in the code page", 303, {1}, u"\u00e4\u00f6 \u20ac", u"\u00e4\u00f6 \u20ac"},
        {"a long text is cut to 1023 characters", 303, {1}, longText, longText.substr(0, 1023)},
        {"lines ended by carriage returns", 303, {1}, u"one\r\ntwo\rthree\n", u"one\r\ntwo\rthree\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McOwned mc = MakeMc(r.code, r.values);
        mc->text = GS::UniString(r.text);
        // The state is not part of the text form, so a machining read back starts at 0 whatever it
        // was before.
        mc->state = 3;
        std::string text;
        McToXmlText(*mc, text);
        const XmlNode node = XmlParseText(text, "mc", nullptr);
        ASSERT_FALSE(node.IsEmpty()) << text;
        McOwned back = McFromXml(node);
        ASSERT_NE(back, nullptr);
        const CWoxMcBase& backRef = *back;
        const CWoxMcBase& mcRef = *mc;
        EXPECT_EQ(typeid(backRef), typeid(mcRef));
        // Compared without a tolerance; 1.0 / 3.0 and -2e-17 would expose any digit lost on the
        // way.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(back->par[i], mc->par[i]) << "par" << i << " exactly";
        EXPECT_EQ(back->text.Str(), r.readBack);
        EXPECT_EQ(back->state, 0);
    }
}

// Tables that hold fewer cells than they count (a cell handle cut short or missing, texts that
// end fewer times than the rows count) are written cell by cell and come out whole, holding
// the list: a change, also where the cells they held read as the list. A stored NaN is the
// same as a NaN only, never as a number.
TEST_F(McStorage, TablesShortOfTheirCellsComeOutWhole)
{
    // kNumbersShort and kNumbersTwoShort cut the number block and kTextsShort the text block,
    // while kNoNumbers and kNoTexts remove the block altogether. The row and column counts still
    // say three rows in each case.
    enum Damage { kWhole, kNumbersShort, kNumbersTwoShort, kNoNumbers, kTextsShort, kNoTexts };
    const struct {
        const char* name;
        Damage damage;
        double stored;  // the drill's par2 as stored; the list has 0.05
        bool changed;
    } rows[] = {
        {"whole, as stored", kWhole, 0.05, false},
        {"whole, a NaN stored where the list has a number", kWhole, kNaN, true},
        {"the numbers short by the zero row", kNumbersShort, 0.05, true},
        {"the numbers two rows short", kNumbersTwoShort, 0.05, true},
        {"no cells of numbers", kNoNumbers, 0.05, true},
        {"the texts cut in the second", kTextsShort, 0.05, true},
        {"no texts", kNoTexts, 0.05, true},
    };
    const std::vector<std::vector<double>> want = {
        {303, 0.5, 0.05, 1.5, 0.05, 2, 2, 0.1, 1, 0, 0, 0, 0, 0, 0, 0},
        {302, 1.0, 0.05, 0.01, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        std::vector<double>(16, 0.0)};
    const std::vector<std::string> wantTexts = {"mark", "drill", ""};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = Plank(2.0);
        StoreRows(g, {want[0], {302, 1.0, r.stored, 0.01, 0, 1}, {}}, wantTexts);
        McPlank piece(g);
        CWoxMcList& list = piece.GetMcList();
        ASSERT_EQ(list.Size(), 2u);
        // Brings the list to the wanted values, so it matches the stored table except where the
        // row plants a NaN. Against a NaN a plain test for a large difference is false, so the
        // save has to look for it separately or it would keep the NaN.
        list.At(1).par[2] = 0.05;
        vx::CParamHandler& params = piece.GetParams();
        // Reaches the raw record behind a parameter so that its cells can be damaged.
        // BeforeValueWrite comes first, as the handler has to be told before one of its values is
        // altered.
        auto record = [&](const char* name) {
            vx::CParamNumArray a;
            EXPECT_TRUE(params.GetArray(name, a));
            API_AddParType* rec = const_cast<API_AddParType*>(a.Record());
            params.BeforeValueWrite(rec);
            return rec;
        };
        if (r.damage == kNumbersShort || r.damage == kNumbersTwoShort) {
            API_AddParType* rec = record("iMc");
            // Three rows of sixteen doubles take 384 bytes. Two rows leave 256 and one leaves 128,
            // with the counts untouched.
            const GSSize rowsHeld = r.damage == kNumbersShort ? 2 : 1;
            rec->value.array = BMReallocHandle(rec->value.array, rowsHeld * 16 * GSSize(sizeof(double)), 0, 0);
        } else if (r.damage == kNoNumbers) {
            BMKillHandle(&record("iMc")->value.array);
        } else if (r.damage == kTextsShort) {
            API_AddParType* rec = record("iMcStr");
            // Seven characters hold "mark", its end and "dr", so only one of the three texts is
            // ended, and reading on would run past the block.
            rec->value.array = BMReallocHandle(rec->value.array, 7 * sizeof(char16_t), 0, 0);  // "mark", "dr"
        } else if (r.damage == kNoTexts) {
            BMKillHandle(&record("iMcStr")->value.array);
        }
        // The damage itself must not count as a change; only the decision made by SaveToParams is
        // of interest.
        params.ClearChanged();
        InUndoStep([&] { EXPECT_TRUE(list.SaveToParams(&piece, 0.0)); });
        EXPECT_EQ(params.IsChanged(), r.changed);
        vx::CParamNumArray iMc;
        vx::CParamStrArray iMcStr;
        ASSERT_TRUE(params.GetArray("iMc", iMc) && params.GetArray("iMcStr", iMcStr));
        ASSERT_EQ(iMc.RowCount(), 3);
        ASSERT_EQ(iMcStr.RowCount(), 3);
        // The counts were right all along, so the size of the block is what shows that the missing
        // cells were put back.
        EXPECT_GE(BMGetHandleSize(iMc.Record()->value.array), GSSize(3 * 16 * sizeof(double))) << "every cell held";
        const GSHandle texts = iMcStr.Record()->value.array;
        ASSERT_NE(texts, nullptr);
        const std::u16string units(reinterpret_cast<const char16_t*>(*texts), size_t(BMGetHandleSize(texts)) / 2);
        // The whole block is "mark", "drill" and the empty text, each followed by a zero
        // character. A text block that ends too soon has fewer of them.
        EXPECT_EQ(std::count(units.begin(), units.end(), u'\0'), 3) << "three texts, each ended";
        for (int32_t k = 0; k < 3; ++k) {
            for (int32_t c = 0; c < 16; ++c)
                EXPECT_EQ(iMc.GetCell(k, c), want[size_t(k)][size_t(c)]) << "row " << k << " column " << c;
            EXPECT_EQ(GS::UniString(iMcStr.GetCell(k, 0)).ToCP1252(), wantTexts[size_t(k)]) << "row " << k;
        }
        // Carries the repaired tables to the element, where rows and texts must again be complete.
        Save(piece);
        EXPECT_EQ(StoredRows(g), want);
        EXPECT_EQ(StoredTexts(g), wantTexts);
    }
}

TEST(McText, MissingAttributesAndZeroCodes)
{
    const XmlNode zero = XmlParseText("<mc par0='0'/>", "mc", nullptr);
    // A zero code is no error in the text form: the answer is null, as from the factory, and
    // callers have to allow for it.
    EXPECT_EQ(McFromXml(zero), nullptr);
    std::string attrs;
    // Builds par0 = 102 and 1 for the others, leaving out only par7, so the message can name no
    // other attribute.
    for (int i = 0; i < 16; ++i)
        if (i != 7)
            attrs += " par" + std::to_string(i) + "='1" + (i == 0 ? "02" : "") + "'";
    const XmlNode missing = XmlParseText("<mc" + attrs + "/>", "mc", nullptr);
    try {
        McFromXml(missing);
        ADD_FAILURE() << "every attribute is required";
    } catch (const std::exception& e) {
        // Tests only that the message begins this way, since rfind with position 0 matches nowhere
        // else; more may follow.
        EXPECT_EQ(std::string(e.what()).rfind("XML-Attribute par7 missing.", 0), 0u) << e.what();
    }
    // A missing par0 is an error and is not read as code 0, which would quietly give null.
    const XmlNode noCode = XmlParseText("<mc par1='1'/>", "mc", nullptr);
    EXPECT_ANY_THROW(McFromXml(noCode));
}

}  // namespace
}  // namespace woxtest
