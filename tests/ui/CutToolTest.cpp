// The plank palette's cut and join page: the cutting place of a click (the piece under it),
// the record "TBCJ" it shares with the machining palette's cut dialog (read only when whole,
// written with its three fields in place of the stored ones), and its commands as tables of
// what the user does and what the model, the message boxes and the undo list show after.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "PointInput.h"
#include "Prompts.h"
#include "UiTestSupport.h"
#include "machining/CutJoin.h"
#include "machining/CutJoinRecord.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"
#include "ui/base/ToolPalette.h"
#include "ui/elements/ElemBoardCutPlace.h"
#include "ui/plank/CutTool.h"

namespace cuttooltest {

using uitest::UiFixture;

constexpr short kCutPageRes = 31210;
constexpr uint32_t kCutToolTestMask = kPlankListByKindMask | (7u << 16) | kPlankListProjection;

// Each test starts with the plank part loaded and no stored record, so a row that needs a record
// stores it first. Input is scripted: clicks and message box answers are queued, then the command
// is pressed, and only after that are the model, the status line and the undo depth read.
class CutToolTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        hostapp::ResetPrompts();
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        plankPart_ = hostapp::Library::Get().IndexOfName("Woxbuilder Plank");
        if (plankPart_ <= 0)
            plankPart_ = woxtest::LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
        WoxSettings().UpdateLibraryKinds();
        // A write of zero bytes is how the tests clear the record: StoredHex reports a size of 0
        // as "none". Without it a record left by an earlier test could fill the page.
        WoxSettings().WritePref(kCutJoinRecordTag, 0, 0, nullptr, 0);
    }
    void TearDown() override
    {
        // Releases Shift (key code 0x10) even when a test ended between pressing and releasing it,
        // for example by the exception from PagePanel; a key left down would change what the next
        // cut keeps.
        hostapp::HostUi::Get().SetKeyDown(0x10, false);
        UiFixture::TearDown();
    }
    // A plank of the part's section (0.1 x 0.2) from (x, y) along x.
    API_Guid PlacePlank(double x, double y, double length)
    {
        woxtest::Placement at;
        at.x = x;
        at.y = y;
        return woxtest::PlacePlankObject(plankPart_, at, {{"iEndX", {length}}}).guid;
    }
    // A point on the plank's top face, at the length along x from the box's start.
    static API_Coord3D OnTop(const API_Guid& g, double along)
    {
        // Works from the box of the generated bodies, not from the placement, so the point lies on
        // the top face wherever the section sits about the axis. For a box starting at x = 0,
        // along = 1.2 gives x = 1.2, in the middle of the width.
        API_Elem_Head head{};
        head.guid = g;
        const API_Box3D box = woxtest::BoxOf(woxtest::BodiesOf(head).verts);
        return {box.xMin + along, (box.yMin + box.yMax) / 2, box.zMax};
    }
    static size_t Objects()
    {
        size_t n = 0;
        for (const API_Guid& g : hostapp::Application::Get().ElementGuids())
            n += hostapp::Application::Get().View().FindElement(g)->rec.header.typeID == API_ObjectID ? 1 : 0;
        return n;
    }
    static void Click(const API_Coord3D& p, const API_Guid& element = APINULLGuid, bool cancel = false,
                      const char* prompt = "Click to cutting place")
    {
        // Must run before the command that asks for the point. A null prompt becomes an empty
        // string, since a std::string may not be built from a null pointer; the tests pass null
        // for a line's second point, whose prompt they do not name.
        hostapp::QueuedClick c;
        c.point = p;
        c.element = element;
        c.cancel = cancel;
        c.prompt = prompt != nullptr ? prompt : "";
        hostapp::QueueClick(c);
    }
    // The page fills its items from the stored record when it opens, so the record has to be
    // stored before this call and items set by hand after it.
    static CWoxCutTool& OpenPage() { return OpenPlankPage<CWoxCutTool>(3, 4); }
    static DG::Panel& PagePanel()
    {
        // Throws instead of asserting because it must return a reference, and gtest's ASSERT
        // macros work only in functions returning void. gtest reports the exception as a failure
        // of the running test.
        DG::Panel* p = hostdg::FindOpenPanel(kCutPageRes);
        if (p == nullptr)
            throw std::runtime_error("the cut page is not open");
        return *p;
    }
    static hostdg::ItemInfo Info(short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(PagePanel(), item, info)) << item;
        return info;
    }
    // PressItem returns an error text, empty when the press worked. The command runs to its end
    // inside the call, so its queued clicks and answers must be ready beforehand.
    static void Press(short item) { EXPECT_EQ(hostdg::PressItem(PagePanel(), item), ""); }
    static void StoreRecord(const std::vector<uint8_t>& bytes)
    {
        WoxSettings().WritePref(kCutJoinRecordTag, int32_t(bytes.size()), 0, bytes.data(), 1);
    }
    static std::string StoredHex()
    {
        // The header is read only when ReadPref returned data. Each byte passes through uint8_t
        // first: a signed char 0xaa would otherwise widen to ffffffaa. Two digits per byte make
        // 160 for a full record.
        const DataBlockHeader* h = nullptr;
        const char* p = WoxSettings().ReadPref(kCutJoinRecordTag, &h, 1);
        if (p == nullptr || h->size == 0)
            return "none";
        std::string out;
        char two[3];
        for (int32_t i = 0; i < h->size; ++i) {
            std::snprintf(two, sizeof two, "%02x", unsigned(uint8_t(p[i])));
            out += two;
        }
        return out;
    }
    static size_t Steps() { return hostapp::HostEdits::Get().UndoDepth(); }

    int32_t plankPart_ = 0;
};

// The 80 bytes of a record as the machining dialog stores it: joint type 3, cut type 1, gap
// 0.01 (0x3f847ae147ae147b), "Maintain machinings" 1, A 0.2 (0x3fc999999999999a), B 0.05
// (0x3fa999999999999a), drill diameter 0.012 (0x3f889374bc6a7efa), drill count 2, side 3,
// middle drill distance 0.03 (0x3f9eb851eb851eb8), and 16 reserved bytes 0xaa.
std::vector<uint8_t> ScarfRecord()
{
    // The named fields fill bytes 0 to 63 and the reserved ones bytes 64 to 79, so the 64-byte
    // records in the tables below hold each setting and no reserved byte. Joint type, cut type,
    // gap and A differ from the defaults (1, 2, 0, 0), so a test can tell the two apart.
    WoxCutJoinSettings s = DefaultCutJoinSettings();
    s.kind = 3;
    s.cutType = 1;
    s.gap = 0.01;
    s.follow = 1;
    s.a = 0.2;
    s.b = 0.05;
    s.drillDia = 0.012;
    s.drillCount = 2;
    s.side = 3;
    s.midDrillDist = 0.03;
    std::memset(s.kept, 0xaa, sizeof s.kept);
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return std::vector<uint8_t>(p, p + sizeof s);
}

// --- the cutting place of a click

TEST_F(CutToolTest, ClickTakesThePieceUnderIt)
{
    const API_Guid a = PlacePlank(0, 0, 3);
    const API_Guid b = PlacePlank(0, 2, 3);
    struct Row {
        const char* name;
        bool onA, cancel, selectB;
        bool result;
        size_t listed;
        const char* box;  // the message box expected, or none
    } rows[] = {
        {"a click on A: A alone", true, false, false, true, 1, nullptr},
        {"a click on A with B selected: A alone", true, false, true, true, 1, nullptr},
        {"a click on no piece", false, false, false, false, 0, "Cannot find any plank object"},
        {"the click cancelled: nothing, no message", true, true, false, false, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        hostapp::HostEdits::Get().ClearSelection();
        if (r.selectB)
            hostapp::HostEdits::Get().Select({b}, true);
        // The miss has x = 1.2, within both planks' length, but y = 5, well past B at y = 2; no
        // element is named for it.
        const API_Coord3D at = r.onA ? OnTop(a, 1.2) : API_Coord3D{1.2, 5, 0};
        Click(at, r.onA ? a : APINULLGuid, r.cancel);
        if (r.box != nullptr)
            hostapp::QueueMessageBoxAnswer(IDOK, r.box, r.name);
        const size_t boxes = hostapp::ShownMessageBoxes().size();
        CWoxPlankList list;
        WoxCutRequest request;
        // Cut type 1 is the single click, 2 the drawn line; the page shows them as its kClick and
        // kDrawLine buttons.
        request.settings.cutType = 1;
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        EXPECT_EQ(PickCuttingPlace(list, request, kCutToolTestMask, nullptr, nullptr), r.result);
        ASSERT_EQ(list.Count(), r.listed);
        if (r.listed == 1) {
            EXPECT_EQ(list.Entries()[0].piece->Guid(), a);
        }
        EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes + (r.box != nullptr ? 1 : 0));
        // A cancelled or empty click leaves nothing to check in the request. On success the raw
        // points keep the click's x, while the pick point has its z moved to 0: the click was on
        // A's top face, so an unmoved point would show that height.
        if (r.result) {
            EXPECT_EQ(request.floorPlan, 1);
            EXPECT_DOUBLE_EQ(request.rawPoint1.x, at.x);
            EXPECT_DOUBLE_EQ(request.rawPoint2.x, at.x) << "both raw points are the click";
            EXPECT_DOUBLE_EQ(request.pickPoint1.x, 1.2);
            EXPECT_DOUBLE_EQ(request.pickPoint1.z, 0.0) << "lifted onto the floor plane";
            EXPECT_DOUBLE_EQ(request.viewDirection.z, 1.0);
        }
        EXPECT_EQ(hostapp::QueuedClicks(), 0u) << "one input only";
    }
    EXPECT_FALSE(InputInProgress()) << "the input flag is cleared on every exit";
}

// No click is queued and the given target stands in for one: the raw point stays at 0, and the
// second plank shows that the list holds the target alone rather than every plank.
TEST_F(CutToolTest, ClickWithATargetAsksNothing)
{
    const API_Guid a = PlacePlank(0, 0, 3);
    PlacePlank(0, 2, 3);
    CWoxPlankList list;
    WoxCutRequest request;
    request.settings.cutType = 1;
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    ASSERT_TRUE(PickCuttingPlace(list, request, kCutToolTestMask, &a, nullptr));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Entries()[0].piece->Guid(), a);
    EXPECT_EQ(request.target, a);
    EXPECT_DOUBLE_EQ(request.rawPoint1.x, 0.0);
    EXPECT_DOUBLE_EQ(request.rawPoint1.y, 0.0);
}

// --- the record

TEST_F(CutToolTest, RecordReadOverTheDefaults)
{
    const std::vector<uint8_t> scarf = ScarfRecord();
    struct Row {
        const char* name;
        std::vector<uint8_t> stored;
        // The smallest stored size that is accepted. The page asks for the full 80, the dialog for
        // 1, so the same 64 bytes are refused in one row and copied in the other, where byte 64,
        // the first reserved one, keeps its default 0.
        int32_t minSize;
        bool read;
        int32_t kind, cutType;
        double gap, a;
        uint8_t reserved;  // the first reserved byte
    } rows[] = {
        {"none: the defaults", {}, 80, false, 1, 2, 0, 0, 0},
        {"64 bytes, for the page: the defaults", std::vector<uint8_t>(scarf.begin(), scarf.begin() + 64), 80, false,
         1, 2, 0, 0, 0},
        {"64 bytes, for the dialog: copied over the defaults",
         std::vector<uint8_t>(scarf.begin(), scarf.begin() + 64), 1, true, 3, 1, 0.01, 0.2, 0},
        {"80 bytes", scarf, 80, true, 3, 1, 0.01, 0.2, 0xaa},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WoxSettings().WritePref(kCutJoinRecordTag, 0, 0, nullptr, 0);
        if (!r.stored.empty())
            StoreRecord(r.stored);
        // ReadCutJoinSettings copies over what the caller passes in, so the defaults have to be
        // there first; they are what remains when it returns false.
        WoxCutJoinSettings s = DefaultCutJoinSettings();
        EXPECT_EQ(ReadCutJoinSettings(s, r.minSize), r.read);
        EXPECT_EQ(s.kind, r.kind);
        EXPECT_EQ(s.cutType, r.cutType);
        EXPECT_DOUBLE_EQ(s.gap, r.gap);
        EXPECT_DOUBLE_EQ(s.a, r.a);
        EXPECT_EQ(s.kept[0], r.reserved) << "never more than was stored";
    }
}

TEST_F(CutToolTest, PageShowsTheStoredRecordOnlyWhenWhole)
{
    const std::vector<uint8_t> scarf = ScarfRecord();
    std::vector<uint8_t> lineGap = scarf;
    // Only the low byte changes: both fields are four-byte integers stored lowest byte first, at
    // offsets 0 and 4, and their upper bytes are already 0.
    lineGap[0] = 2;  // joint type 2
    lineGap[4] = 2;  // draw line
    struct Row {
        const char* name;
        std::vector<uint8_t> stored;
        int32_t jointType;
        short radio;
        double gap;
    } rows[] = {
        {"no record: perpendicular cut, draw line, no gap", {}, 1, CWoxCutTool::kDrawLine, 0},
        {"64 bytes: the defaults", std::vector<uint8_t>(scarf.begin(), scarf.begin() + 64), 1,
         CWoxCutTool::kDrawLine, 0},
        {"joint type 2, draw line, gap 0.01", lineGap, 2, CWoxCutTool::kDrawLine, 0.01},
        {"the dialog's scarf, click: the first joint type", scarf, 1, CWoxCutTool::kClick, 0.01},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WoxSettings().WritePref(kCutJoinRecordTag, 0, 0, nullptr, 0);
        if (!r.stored.empty())
            StoreRecord(r.stored);
        OpenPage();
        // The page offers joint types 1 and 2 only. The scarf's 3 has no entry and falls back to
        // 1, while its cut type and gap are still taken from the record.
        EXPECT_EQ(Info(CWoxCutTool::kJointType).value, r.jointType);
        EXPECT_EQ(Info(CWoxCutTool::kJointType).count, 2) << "the first two joint types";
        EXPECT_EQ(Info(r.radio).value, 1);
        EXPECT_NEAR(Info(CWoxCutTool::kGap).value, r.gap, 1e-12);
    }
}

TEST_F(CutToolTest, CutWritesItsFieldsAndKeepsTheDialogs)
{
    // Joint type 2, draw line, gap 0.004 (0x3f70624dd2f1a9fc) over the stored record; the
    // input cancelled, so nothing else happens.
    const std::vector<uint8_t> scarf = ScarfRecord();
    struct Row {
        const char* name;
        std::vector<uint8_t> stored;
        std::string written;
    } rows[] = {
        {"over the scarf: bytes 16 to 79 kept", scarf,
         "0200000002000000fca9f1d24d62703f"
         "0100000000000000"
         "9a9999999999c93f"
         "9a9999999999a93f"
         "fa7e6abc7493883f"
         "0200000003000000"
         "b81e85eb51b89e3f"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"over 64 bytes: the rest zero",
         std::vector<uint8_t>(scarf.begin(), scarf.begin() + 64),
         "0200000002000000fca9f1d24d62703f" + std::string(128, '0')},
        {"over none: the rest zero", {}, "0200000002000000fca9f1d24d62703f" + std::string(128, '0')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WoxSettings().WritePref(kCutJoinRecordTag, 0, 0, nullptr, 0);
        if (!r.stored.empty())
            StoreRecord(r.stored);
        CWoxCutTool& page = OpenPage();
        UC::UC257(page, CWoxCutTool::kJointType).SetValue(2);
        DG::RadioButton(page, CWoxCutTool::kDrawLine).Select();
        DG::LengthEdit(page, CWoxCutTool::kGap).SetValue(0.004);
        // Taken with the scarf still stored in the first row: the settings handed to the cut hold
        // 0 for follow and A even though the record has 1 and 0.2.
        const WoxCutJoinSettings cut = page.RecordFromItems();
        EXPECT_EQ(cut.follow, 0);
        EXPECT_DOUBLE_EQ(cut.a, 0.0) << "the cut itself gets the three fields only";
        Click({1, 1, 0}, APINULLGuid, true);
        PlacePlank(0, 0, 3);
        Press(CWoxCutTool::kCut);
        EXPECT_EQ(StoredHex(), r.written);
    }
}

// The scarf settings the page keeps in the record are not its cut's: a cut over them stores
// no operation and makes a plain cut.
TEST_F(CutToolTest, CutOverTheDialogsScarfStoresNoOperation)
{
    StoreRecord(ScarfRecord());
    // Baseline for the last check, which skips 32 digits, the 16 bytes the page may rewrite, and
    // compares the remaining 64 bytes.
    const std::string stored = StoredHex();
    const API_Guid a = PlacePlank(0, 0, 3);
    OpenPage();
    EXPECT_EQ(Info(CWoxCutTool::kClick).value, 1);
    Click(OnTop(a, 1.2), a);
    Press(CWoxCutTool::kCut);
    ASSERT_EQ(Objects(), 2u);
    CWoxOpEnv env;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->GetOpContainer().Count(), 0u) << "no operation kept";
    }
    EXPECT_EQ(StoredHex().substr(32), stored.substr(32)) << "the scarf stays stored";
}

// --- the commands

TEST_F(CutToolTest, CutCommands)
{
    struct Row {
        const char* name;
        bool clickMode;
        bool select;        // A selected
        bool shift;
        // z is a flag here, not a height: below -1 it cancels the input, otherwise the loop
        // replaces it with 0 or with the point on A's top.
        std::vector<API_Coord3D> clicks;  // floor-plan clicks; z < -1 cancels
        bool onA;           // the first click is on A's top
        const char* box;    // the message box expected
        const char* status; // the status line after, "" when unchanged
        // Cutting one plank gives 3, cutting both gives 4. At 2.97 of a length of 3 the piece left
        // over is 0.03 long; it is dropped and the total stays 2, unless Shift is held.
        size_t objects;     // objects after (A and B before: 2)
    } rows[] = {
        {"a click on A", true, false, false, {{1.2, 0, 0}}, true, nullptr, "Cut 1 pcs", 3},
        {"a line over both with nothing selected: every plank", false, false, false, {{1, -1, 0}, {1, 3, 0}}, false,
         nullptr, "Cut 2 pcs", 4},
        {"a line over both with A selected: A alone", false, true, false, {{1, -1, 0}, {1, 3, 0}}, false, nullptr,
         "Cut 1 pcs", 3},
        {"a line over nothing", false, false, false, {{5, -1, 0}, {5, 3, 0}}, false, "Cannot find any plank to cut",
         "", 2},
        {"the first point cancelled", false, false, false, {{1, -1, -9}}, false, nullptr, "", 2},
        {"the line's end cancelled", false, false, false, {{1, -1, 0}, {1, 3, -9}}, false, nullptr, "", 2},
        {"a click 0.03 from A's end: the piece too small goes", true, false, false, {{2.97, 0, 0}}, true, nullptr,
         "Cut 1 pcs", 2},
        {"the same with Shift held: both pieces stay", true, false, true, {{2.97, 0, 0}}, true, nullptr, "Cut 1 pcs",
         3},
    };
    const API_Guid a = PlacePlank(0, 0, 3);
    PlacePlank(0, 2, 3);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxCutTool& page = OpenPage();
        DG::RadioButton mode(page, r.clickMode ? CWoxCutTool::kClick : CWoxCutTool::kDrawLine);
        mode.Select();
        DG::LeftText status(page, CWoxCutTool::kStatus);
        // Emptied first, so a row that expects "" proves the command wrote no status instead of
        // reading the text of the row before.
        SetItemTextA(status, "");
        hostapp::HostEdits::Get().ClearSelection();
        if (r.select)
            hostapp::HostEdits::Get().Select({a}, true);
        for (size_t i = 0; i < r.clicks.size(); ++i) {
            API_Coord3D p = r.clicks[i];
            const bool cancel = p.z < -1;
            if (i == 0 && r.onA)
                p = OnTop(a, p.x);
            else
                p.z = 0;
            Click(p, i == 0 && r.onA ? a : APINULLGuid, cancel, i == 0 ? "Click to cutting place" : nullptr);
        }
        if (r.box != nullptr)
            hostapp::QueueMessageBoxAnswer(IDOK, r.box, r.name);
        hostapp::HostUi::Get().SetKeyDown(0x10, r.shift);
        const size_t steps = Steps(), boxes = hostapp::ShownMessageBoxes().size();
        Press(CWoxCutTool::kCut);
        hostapp::HostUi::Get().SetKeyDown(0x10, false);
        EXPECT_EQ(uitest::ItemText(DG::LeftText(page, CWoxCutTool::kStatus)), r.status);
        EXPECT_EQ(Objects(), r.objects);
        EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes + (r.box != nullptr ? 1 : 0));
        const bool cut = std::string(r.status).rfind("Cut", 0) == 0;
        EXPECT_EQ(Steps(), steps + (cut ? 1 : 0)) << "one undo step for a cut, none otherwise";
        if (cut) {
            // Also restores the model for the next row: A must be whole again and under its guid,
            // since the rows share it.
            EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
            EXPECT_EQ(Objects(), 2u) << "the cut undone whole";
        }
        EXPECT_EQ(hostapp::QueuedClicks(), 0u);
    }
}

TEST_F(CutToolTest, JoinCommands)
{
    const API_Guid a = PlacePlank(0, 0, 3);
    const API_Guid b = PlacePlank(0, 2, 3);
    CWoxCutTool& page = OpenPage();
    DG::RadioButton(page, CWoxCutTool::kDrawLine).Select();
    // A cut across A makes two collinear halves.
    Click({1.5, -1, 0});
    Click({1.5, 1, 0}, APINULLGuid, false, nullptr);
    // The line runs from y = -1 to y = 1 and so misses B at y = 2; A is selected as well, which
    // limits the cut to it.
    hostapp::HostEdits::Get().Select({a}, true);
    Press(CWoxCutTool::kCut);
    ASSERT_EQ(Objects(), 3u);
    std::vector<API_Guid> halves;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids())
        if (g != b && hostapp::Application::Get().View().FindElement(g)->rec.header.typeID == API_ObjectID)
            halves.push_back(g);
    ASSERT_EQ(halves.size(), 2u);

    // Nothing selected: the user is told to select targets; the record is not written.
    WoxSettings().WritePref(kCutJoinRecordTag, 0, 0, nullptr, 0);
    hostapp::HostEdits::Get().ClearSelection();
    size_t steps = Steps();
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets with ArchiCAD selection tool", "nothing selected");
    Press(CWoxCutTool::kJoin);
    EXPECT_EQ(StoredHex(), "none");
    EXPECT_EQ(Steps(), steps);

    // A half and B do not line up: the message box, no change, no step.
    hostapp::HostEdits::Get().Select({halves[0], b}, true);
    // One half and B run parallel, 2 apart. Unlike the empty selection, this failure comes after
    // the targets are gathered, so the record is written although nothing is joined.
    hostapp::QueueMessageBoxAnswer(IDOK, "Cannot find any plank to join from targets.", "not on one line");
    DG::LeftText status(page, CWoxCutTool::kStatus);
    SetItemTextA(status, "");
    steps = Steps();
    Press(CWoxCutTool::kJoin);
    EXPECT_EQ(Objects(), 3u);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(uitest::ItemText(DG::LeftText(page, CWoxCutTool::kStatus)), "");
    EXPECT_NE(StoredHex(), "none") << "written once the targets were gathered";

    // The two halves: one plank again, one step.
    hostapp::HostEdits::Get().ClearSelection();
    hostapp::HostEdits::Get().Select(halves, true);
    steps = Steps();
    Press(CWoxCutTool::kJoin);
    EXPECT_EQ(uitest::ItemText(DG::LeftText(page, CWoxCutTool::kStatus)), "Joined 1 pcs");
    EXPECT_EQ(Objects(), 2u);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(Objects(), 3u) << "the join undone whole";
}

TEST_F(CutToolTest, PageKeysHelpAndHints)
{
    OpenPage();
    const std::vector<std::string> keys = uitest::HotKeysOf(*GetOpenPalette(1));
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Alt+3"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Alt+4"), keys.end());
    EXPECT_EQ(Info(CWoxCutTool::kTargets).text, "Searching all planks from the cutting place");
    const API_Guid a = PlacePlank(0, 0, 3);
    hostapp::HostEdits::Get().Select({a}, true);
    // Reopened so the hint is taken from the new selection; whether an open page follows a change
    // of selection is not checked here.
    OpenPage();
    EXPECT_EQ(Info(CWoxCutTool::kTargets).text, "Cut or join selected planks");
}

}  // namespace cuttooltest
