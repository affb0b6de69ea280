// The drill tool dialog of the machining palette (icon 8): its record "WODR" as the items show
// and store it, the hole placed on a plank turned in the plan (held against the plank's axes
// worked out here), and the point input's context.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "DGHost.h"
#include "HostEdits.h"
#include "McPaletteFixture.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "PointInput.h"
#include "UndoStep.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpDrillDlg.h"

namespace mctest {
namespace {

using hostapp::HostEdits;

// Fixture for the drill dialog. The dialog is reached through the palette as a user would reach
// it, while the stored record is read straight from the settings. A test can thus hold the items
// and the bytes against each other without trusting either.
class OpDrillFixture : public McFixture {
protected:
    // Opens the palette if there is none and switches it to icon 8. It throws instead of using
    // ASSERT, because a fatal gtest assertion needs a function that returns void and there would
    // be no dialog to refer to. A second call switches to the icon again, and the caller goes on
    // with the reference returned by that call.
    CWoxOpDrillDlg& OpenDrill()
    {
        if (GetOpenMcToolPalette() == nullptr) {
            EXPECT_TRUE(ToggleMcToolPalette(1));
        }
        CWoxMcToolPalette* p = GetOpenMcToolPalette();
        if (p == nullptr)
            throw std::runtime_error("no machining palette");
        SwitchOperationDialog(*p, 8);
        // The cast proves that the switch brought up the drill dialog. A missing page or one of
        // another type gives null.
        auto* d = dynamic_cast<CWoxOpDrillDlg*>(p->OperationDialog());
        if (d == nullptr)
            throw std::runtime_error("no drill dialog");
        return *d;
    }
    // Two hex digits for each stored byte in memory order, or "none" when there is no readable
    // block, so a missing record shows up as a plain text difference.
    static std::string StoredRecord()
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(kDrillRecordTag, &header, 1);
        if (data == nullptr || header == nullptr)
            return "none";
        std::string hex;
        char b[4];
        for (int32_t i = 0; i < header->size; ++i) {
            // The cast keeps bytes from 0x80 up at two digits. A signed char of 0xa9 would be
            // widened to ffffffa9, and the four char buffer would cut that to fff.
            std::snprintf(b, sizeof b, "%02x", uint8_t(data[i]));
            hex += b;
        }
        return hex;
    }
    // Radios and popups are read as numbers too: 1 for the chosen radio and the 1-based entry for
    // a popup. That is why a row of doubles can describe all the items.
    static double Value(DG::Panel& panel, short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(panel, item, info));
        return info.value;
    }
    static bool Enabled(DG::Panel& panel, short item) { return panel.GetItem(item)->IsEnabled(); }
};

// The record's bytes at a chosen length. A shorter size cuts the record off, and a longer one is
// filled up with 0x5A, so a reader that went past the record would show something other than the
// expected values.
std::vector<char> Bytes(const WoxDrillSettings& s, size_t size)
{
    std::vector<char> b(size, 0);
    std::memcpy(b.data(), &s, std::min(size, sizeof s));
    if (size > sizeof s)
        std::memset(b.data() + sizeof s, 0x5A, size - sizeof s);
    return b;
}

// Starts from the zero record and sets the fields given. The side counts from 0 here, while the
// popup shows it from 1, so side 3 appears as entry 4.
WoxDrillSettings Record(int32_t mode, int32_t side, double x, double y, double depth, double diameter)
{
    WoxDrillSettings r = ZeroDrillSettings();
    r.mode = mode;
    r.side = side;
    r.x = x;
    r.y = y;
    r.depth = depth;
    r.diameter = diameter;
    return r;
}

// The expected side of a comparison with StoredRecord, in the same digit form. Bytes are compared
// and not values, so 0.0 and -0.0 would differ.
std::string Hex(const WoxDrillSettings& s)
{
    std::string hex;
    char b[4];
    for (size_t i = 0; i < sizeof s; ++i) {
        std::snprintf(b, sizeof b, "%02x", reinterpret_cast<const uint8_t*>(&s)[i]);
        hex += b;
    }
    return hex;
}

// Each row writes a raw block, opens the dialog on it and checks the items, their enabling and the
// record written back. Opening also normalises: a stored mode 7 is shown as the click mode and
// stored again as 0, and side 6 comes back as side 0.
TEST_F(OpDrillFixture, StoredRecordIsShownSafelyAndStoredAsShown)
{
    const WoxDrillSettings full = Record(1, 3, 0.05, 0.03, 0.07, 0.012);
    WoxDrillSettings notANumber = full;
    // A NaN is unequal even to itself, so the row expects the 0 that is shown in its place.
    notANumber.diameter = std::numeric_limits<double>::quiet_NaN();
    notANumber.mode = 0;
    struct Case {
        const char* name;
        std::vector<char> stored;  // empty: none
        int32_t version;
        // radio 2, radio 3, X, Y, depth, diameter, side popup
        double shown[7];
    };
    // The 16 byte row follows from the layout: 4 bytes of mode, 4 of side and 8 of X make 16. Y,
    // depth and diameter therefore read 0, while side 3 still shows as entry 4.
    const Case cases[] = {
        {"none: the click mode, zeros, Top", {}, 0, {1, 0, 0, 0, 0, 0, 1}},
        {"a whole record, mode 1 on Back", Bytes(full, 40), 0, {0, 1, 0.05, 0.03, 0.07, 0.012, 4}},
        {"side 6 shows Top", Bytes(Record(0, 6, 0.01, 0.02, 0.03, 0.04), 40), 0, {1, 0, 0.01, 0.02, 0.03, 0.04, 1}},
        {"side -1 shows Top", Bytes(Record(0, -1, 0.01, 0.02, 0.03, 0.04), 40), 0, {1, 0, 0.01, 0.02, 0.03, 0.04, 1}},
        {"mode 7 is the click mode", Bytes(Record(7, 2, 0, 0, 0, 0.02), 40), 0, {1, 0, 0, 0, 0, 0.02, 3}},
        {"its first 16 bytes: the rest zero", Bytes(full, 16), 0, {0, 1, 0.05, 0, 0, 0, 4}},
        {"48 bytes: the first 40 taken", Bytes(full, 48), 0, {0, 1, 0.05, 0.03, 0.07, 0.012, 4}},
        {"another version is not read", Bytes(full, 40), 1, {1, 0, 0, 0, 0, 0, 1}},
        {"a diameter that is no number reads 0", Bytes(notANumber, 40), 0, {1, 0, 0.05, 0.03, 0.07, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog of the previous row has stored its own record under this tag, so the block is
        // cleared before the row's bytes go in.
        WoxSettings().PrefStore().SetBlock(kDrillRecordTag, 0, 0, nullptr);
        if (!c.stored.empty()) {
            ASSERT_TRUE(
                WoxSettings().WritePref(kDrillRecordTag, int32_t(c.stored.size()), c.version, c.stored.data(), 1));
        }
        // The dialog has to come after the write, as it takes its values from the block when it is
        // brought up. From the second row on the palette is already at icon 8, so switching to the
        // same icon must read the block again.
        CWoxOpDrillDlg& d = OpenDrill();
        const short items[] = {CWoxOpDrillDlg::kClickPosition, CWoxOpDrillDlg::kIntersection, CWoxOpDrillDlg::kX,
                               CWoxOpDrillDlg::kY,             CWoxOpDrillDlg::kDepth,        CWoxOpDrillDlg::kDiameter,
                               CWoxOpDrillDlg::kSide};
        for (size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(Value(d, items[i]), c.shown[i]) << "item " << items[i];
        // X, Y and the side can be changed in the click mode alone. In the intersection mode they
        // are disabled but go on showing their values, as the rows with mode 1 expect.
        const bool click = c.shown[0] == 1;
        for (short id : {CWoxOpDrillDlg::kX, CWoxOpDrillDlg::kY, CWoxOpDrillDlg::kSide})
            EXPECT_EQ(Enabled(d, id), click) << "item " << id;
        for (short id : {CWoxOpDrillDlg::kDepth, CWoxOpDrillDlg::kDiameter, CWoxOpDrillDlg::kDoNew})
            EXPECT_TRUE(Enabled(d, id)) << "item " << id;
        // What is shown is stored: 40 bytes of version 0.
        const WoxDrillSettings shown = Record(click ? 0 : 1, int32_t(c.shown[6]) - 1, c.shown[2], c.shown[3],
                                              c.shown[4], c.shown[5]);
        // The expected record is built from the shown column, with popup entry 4 turned back into
        // side 3. The cut and the overlong rows must come back as whole 40 byte records.
        EXPECT_EQ(StoredRecord(), Hex(shown));
        const DataBlockHeader* header = nullptr;
        ASSERT_NE(WoxSettings().ReadPref(kDrillRecordTag, &header, 1), nullptr);
        // This matters for the row with version 1: its block is not read, and opening the dialog
        // replaces it with one of version 0.
        EXPECT_EQ(header->version, 0);
    }
}

// The expected bytes are written out instead of being made with Hex, so a change in the order or
// size of the fields fails here even if dialog and struct change together.
TEST_F(OpDrillFixture, ItemChangesStoreTheRecordByteExact)
{
    CWoxOpDrillDlg& d = OpenDrill();
    struct Step {
        short item;
        double value;
        const char* stored;  // the record after the change
    };
    // The steps build on one another, so a row holds all changes before it. 0.05 is
    // 0x3fa999999999999a and stands from byte 8 on as 9a9999999999a93f; side entry 4 is stored as
    // 03000000 from byte 4 on.
    const Step steps[] = {
        {CWoxOpDrillDlg::kX, 0.05, "00000000000000009a9999999999a93f000000000000000000000000000000000000000000000000"},
        {CWoxOpDrillDlg::kY, 0.03, "00000000000000009a9999999999a93fb81e85eb51b89e3f00000000000000000000000000000000"},
        {CWoxOpDrillDlg::kDepth, 0.07,
         "00000000000000009a9999999999a93fb81e85eb51b89e3fec51b81e85ebb13f0000000000000000"},
        {CWoxOpDrillDlg::kDiameter, 0.012,
         "00000000000000009a9999999999a93fb81e85eb51b89e3fec51b81e85ebb13ffa7e6abc7493883f"},
        {CWoxOpDrillDlg::kSide, 4, "00000000030000009a9999999999a93fb81e85eb51b89e3fec51b81e85ebb13ffa7e6abc7493883f"},
        {CWoxOpDrillDlg::kIntersection, 1,
         "01000000030000009a9999999999a93fb81e85eb51b89e3fec51b81e85ebb13ffa7e6abc7493883f"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.item);
        // An empty text means that the host carried out the change; any other answer is printed by
        // the failed check.
        EXPECT_EQ(hostdg::SetItemValue(d, s.item, s.value), "");
        EXPECT_EQ(StoredRecord(), s.stored);
    }
    for (short id : {CWoxOpDrillDlg::kX, CWoxOpDrillDlg::kY, CWoxOpDrillDlg::kSide})
        EXPECT_FALSE(Enabled(d, id)) << "mode 1 disables item " << id;
    EXPECT_EQ(hostdg::SetItemValue(d, CWoxOpDrillDlg::kClickPosition, 1), "");
    for (short id : {CWoxOpDrillDlg::kX, CWoxOpDrillDlg::kY, CWoxOpDrillDlg::kSide})
        EXPECT_TRUE(Enabled(d, id)) << "the click mode enables item " << id;
    // The dialog made anew shows what was left.
    CWoxOpDrillDlg& again = OpenDrill();
    // The side was disabled for a while by the intersection mode and must still be entry 4:
    // switching modes changes the enabling and not the values.
    EXPECT_EQ(Value(again, CWoxOpDrillDlg::kSide), 4);
    EXPECT_EQ(Value(again, CWoxOpDrillDlg::kDiameter), 0.012);
    EXPECT_EQ(Value(again, CWoxOpDrillDlg::kClickPosition), 1);
}

// The drill dialog takes nothing from a selection in the list, whatever its state. The diameter is
// set first, so a reset to zero or a newly written record would be noticed.
TEST_F(OpDrillFixture, SelectionsInTheMachiningListLeaveTheDialogAsItIs)
{
    CWoxOpDrillDlg& d = OpenDrill();
    EXPECT_EQ(hostdg::SetItemValue(d, CWoxOpDrillDlg::kDiameter, 0.02), "");
    const std::string stored = StoredRecord();
    for (int32_t state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        McSelectionInfo info;
        info.state = state;
        info.count = 1;
        d.LoadFromSelection(info);
        for (short id : {CWoxOpDrillDlg::kX, CWoxOpDrillDlg::kY, CWoxOpDrillDlg::kSide, CWoxOpDrillDlg::kDiameter,
                         CWoxOpDrillDlg::kDoNew})
            EXPECT_TRUE(Enabled(d, id)) << "item " << id;
        EXPECT_EQ(Value(d, CWoxOpDrillDlg::kDiameter), 0.02);
        EXPECT_EQ(StoredRecord(), stored);
    }
}

// A plank 3 long, 0.1 wide and 0.2 high from (1, 2) at 30 degrees in the plan. Its axes and
// corners are worked out here from the placement: x along the plank, y to its left, the Top
// face's corner at the right bottom edge lifted by the height, the Back face's at the left
// bottom edge.
struct TurnedPlank {
    // Members are initialised in the order of their declaration, so c and s must stay above the
    // axes that use them. At 30 degrees they are about 0.866 and 0.5.
    const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
    const Vector3D x{c, s, 0.0}, y{-s, c, 0.0};
    const Vector3D start{1.0, 2.0, 0.0};
    // Half the width to the right and up by the height: (1 + 0.025, 2 - 0.0433, 0.2), about
    // (1.025, 1.957, 0.2).
    Vector3D TopCorner() const { return start - y * 0.05 + Vector3D(0, 0, 0.2); }
    Vector3D BackCorner() const { return start + y * 0.05; }
};

// Each row goes first through PlaceDrill, which reports the hole and its axis, and then through
// DrillAtPoint, which adds it to the plank. Both must agree on whether the hole fits.
TEST_F(OpDrillFixture, HoleOnATurnedPlankWhereTheVerticalThroughTheClickMeetsTheSide)
{
    const TurnedPlank t;
    const API_Guid g = woxtest::PlacePlankObject(part_, {1.0, 2.0, 0.0, M_PI / 6.0},
                                                 {{"iEndX", {3}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    HostEdits::Get().AttachObserver(g);
    struct Case {
        const char* name;
        int32_t side;
        double x, y, depth;
        Vector3D click;
        bool fits;
        double par1, par2;
        Vector3D axisStart, axisEnd;
    };
    const Vector3D onTop = t.TopCorner() + t.x * 1.2 + t.y * 0.04;
    // The Top face is 0.1 wide, so 0.115 across lies 0.015 outside. With a diameter of 0.02 the
    // limit is 0.01, and the click is refused.
    const Vector3D besideTop = t.TopCorner() + t.x * 1.2 + t.y * 0.115;
    const Vector3D beforeBegin = t.TopCorner() - t.x * 0.011 + t.y * 0.04;
    const Vector3D nearBegin = t.TopCorner() - t.x * 0.009 + t.y * 0.04;
    const Vector3D atBack = t.BackCorner() + t.x * 2.5 + t.y * 0.3;
    const Vector3D up(0, 0, 1);
    // X and Y of 0 take the position from the click, other values replace it: 0.5 and 0.07 win
    // over a click at 1.2 and 0.04. A depth of 0 drills right through, 0.2 from the Top and 0.1
    // from the Back.
    const Case cases[] = {
        {"Top at the click, depth 0.03", 0, 0, 0, 0.03, Vector3D(onTop.x, onTop.y, 0.0), true, 1.2, 0.04, onTop,
         onTop - up * 0.03},
        {"Top, the click 0.015 beside it: more than half the diameter", 0, 0, 0, 0.03,
         Vector3D(besideTop.x, besideTop.y, 0.0), false, 0, 0, {}, {}},
        {"Top, 0.011 before the begin", 0, 0, 0, 0.03, beforeBegin, false, 0, 0, {}, {}},
        {"Top, 0.009 before the begin: within half the diameter", 0, 0, 0, 0, nearBegin, true, -0.009, 0.04,
         nearBegin, nearBegin - up * 0.2},
        {"Top, X and Y typed", 0, 0.5, 0.07, 0, onTop, true, 0.5, 0.07, t.TopCorner() + t.x * 0.5 + t.y * 0.07,
         t.TopCorner() + t.x * 0.5 + t.y * 0.07 - up * 0.2},
        // The vertical through the click runs along the Back face: the hole at the middle of
        // its height, through the width.
        {"Back, depth 0", 3, 0, 0, 0, atBack, true, 2.5, 0.1, t.BackCorner() + t.x * 2.5 + up * 0.1,
         t.BackCorner() + t.x * 2.5 + up * 0.1 - t.y * 0.1},
        {"side 6 is none", 6, 0, 0, 0, onTop, false, 0, 0, {}, {}},
        {"side -1 is none", -1, 0, 0, 0, onTop, false, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is changed inside an undo step and an open environment. A failed ASSERT in here
        // leaves the lambda alone, and the loop goes on with the next row.
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxPlankList list;
            API_Element rec = woxtest::PieceFixture::Fetch(g);
            ASSERT_NE(list.AddByGuid(rec, 0x76001), nullptr);
            DrillContext context;
            context.planks = &list;
            context.record = Record(0, c.side, c.x, c.y, c.depth, 0.02);
            CWoxPlankBody body(list.Entries().at(0).piece);
            CWoxMcDrill drill;
            Sector3D axis{};
            // Starts as true so that the later check for false shows that PlaceDrill has set it.
            bool section = true;
            ASSERT_EQ(PlaceDrill(context, c.click, body, drill, &axis, &section), c.fits);
            if (c.fits) {
                EXPECT_FALSE(section);
                // The depth is kept as given, so a through hole stores 0 and not the thickness.
                // The side is stored from 1, and the ten values after these six must be zero.
                const double want[6] = {302, c.par1, c.par2, 0.02, c.depth, double(c.side + 1)};
                for (int k = 0; k < 16; ++k)
                    EXPECT_NEAR(drill.par[k], k < 6 ? want[k] : 0.0, 1e-9) << "par" << k;
                for (const auto& [got, want] : {std::pair<Vector3D, Vector3D>{axis.c1, c.axisStart},
                                                std::pair<Vector3D, Vector3D>{axis.c2, c.axisEnd}}) {
                    EXPECT_NEAR(got.x, want.x, 1e-9);
                    EXPECT_NEAR(got.y, want.y, 1e-9);
                    EXPECT_NEAR(got.z, want.z, 1e-9);
                }
            }
            // Counted after PlaceDrill, so the difference below is what DrillAtPoint alone has
            // added.
            const size_t before = list.Entries().at(0).piece->GetMcList().Size();
            EXPECT_EQ(DrillAtPoint(context, c.click), c.fits ? 1 : 0);
            EXPECT_EQ(list.Entries().at(0).piece->GetMcList().Size(), before + (c.fits ? 1 : 0));
            env.Close();
        });
    }
}

TEST_F(OpDrillFixture, ContextIsSetOnlyWhileThePointInputRuns)
{
    const API_Guid g = woxtest::PlacePlankObject(part_, {0, 0, 0, 0},
                                                 {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    CWoxPlankList list;
    DrillContext context;
    context.planks = &list;
    context.record = Record(0, 0, 0, 0, 0, 0.02);
    // Without an environment the input never starts.
    EXPECT_THROW(DrillAtClickedPoint(context), std::exception);
    // The context is a local of this test, so a pointer left behind by the failed start would
    // outlive it.
    EXPECT_EQ(ActiveDrillContext(), nullptr);
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        API_Element rec = woxtest::PieceFixture::Fetch(g);
        ASSERT_NE(list.AddByGuid(rec, 0x76001), nullptr);
        // Cancelled after a move over the plank (its feedback drawn) and one far away.
        hostapp::QueuedClick cancel;
        // A cancelled input drills nothing and returns 0, but its move still runs the feedback.
        // The rubber lines counted below prove that it did.
        cancel.cancel = true;
        cancel.moves = {{1.0, 0.0, 0.0}};
        hostapp::QueueClick(cancel);
        EXPECT_EQ(DrillAtClickedPoint(context), 0);
        EXPECT_EQ(ActiveDrillContext(), nullptr);
        EXPECT_EQ(hostapp::RubberLines().size(), 5u);
        ASSERT_FALSE(hostapp::ShownInputs().empty());
        EXPECT_EQ(hostapp::ShownInputs().back().prompt, "Click the position");
        hostapp::QueuedClick far;
        far.point = {1.0, 0.0, 0.0};
        // The far move must not disturb the input: the click after it lies on the plank and drills
        // one hole.
        far.moves = {{1e25, 0.0, 0.0}};
        hostapp::QueueClick(far);
        EXPECT_EQ(DrillAtClickedPoint(context), 1);
        EXPECT_EQ(ActiveDrillContext(), nullptr);
        env.Close();
    });
    // Outside an input the feedback does nothing.
    API_RubberLineInfo info{};
    // The callback is called by hand with no context active, and then with a null pointer. There
    // is nothing to compare; the test passes if both calls return.
    info.actCoord = {1.0, 0.0, 0.0};
    DrillFeedbackCallback(&info);
    DrillFeedbackCallback(nullptr);
}

}  // namespace
}  // namespace mctest
