// The boards page of the element palette: its stored record "WEBO", the panelings popup, the
// item states and the selected board's lock and stacking height.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <cstring>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "PointInput.h"
#include "Prompts.h"
#include "UC.h"
#include "UiTestSupport.h"
#include "UndoStep.h"
#include "ApiGroups.h"
#include "shell/ApiForward.h"
#include "boards/BoardPanel.h"
#include "machining/CutJoin.h"
#include "machining/McList.h"
#include "pieces/PlankList.h"
#include "ui/elements/ElemBoardCutPlace.h"
#include "ui/elements/ElemBoardNailingDlg.h"
#include "boards/NailingJob.h"
#include "shell/host/ElemGroup.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/ElemRefs.h"
#include "elements/ElemDoc.h"
#include "ui/elements/ElemBoardRecord.h"
#include "ui/elements/ElemBoardTool.h"
#include "ui/elements/ElemPalette.h"

namespace {

using uitest::UiFixture;

// PagePanel finds the open page by this resource id. Reads and presses of page items go through
// that lookup, so a wrong id fails nearly every test here with an exception.
constexpr short kBoardPageRes = 31226;

// Two panelings: one named in English, one with an id only; a third child of another name.
const char* const kPanelingsXml =
    "<woxbuilder><elem><panelings>\n"
    "  <paneling id='P1' name='Panel one' name_eng='Panel one (eng)'/>\n"
    "  <paneling id='P2'/>\n"
    "  <panelingx id='P3' name='Not a paneling'/>\n"
    "</panelings></elem></woxbuilder>\n";

// Drives the boards page as a user would: place boards, open the page, select, queue the answers a
// command will ask for, press an item, then read the status text, the model and the undo depth.
// The stored record and the elements file have to be written before OpenPage, because the page
// takes them in when it is made. Clicks, message box answers and dialog answers have to be queued
// before the press, because the press runs the command to its end.
class ElemBoardToolTest : public UiFixture {
protected:
    // The base SetUp runs first because WriteElements needs dataDir_. The library kinds are
    // updated last, once the board part is known to be loaded, so that placed objects can be
    // recognised as boards.
    void SetUp() override
    {
        UiFixture::SetUp();
        // Four bytes hold "eng" and its terminating null exactly. The language is fixed because
        // the popup test expects the name_eng text "Panel one (eng)" and not the plain name.
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        hostapp::HostUi::Get().SetClock(5000);
        WriteElements(kPanelingsXml);
        // A null block of size 0 takes the stored record away, after which StoredBytes gives
        // "none". Each test so starts with the page's defaults, a cut by line that keeps both
        // parts.
        WoxSettings().WritePref(kElemBoardRecordTag, 0, 0, nullptr, 0);
        // An index of 0 or less means that the part is not in the library. The data library is
        // loaded only in that case, and the index is looked up again afterwards, because the first
        // result says nothing about the newly loaded parts.
        boardPart_ = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
        if (boardPart_ <= 0) {
            woxtest::LoadDataLibrary();
            boardPart_ = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
        }
        ASSERT_GT(boardPart_, 0);
        WoxSettings().UpdateLibraryKinds();
    }
    // Replaces the whole elements file and resets the document read from it, so that the next read
    // sees the new text. A page that is already open keeps the panelings it has, so tests call
    // OpenPage after this.
    void WriteElements(const char* xml)
    {
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", xml);
        GetElemDoc().Reset();
    }
    static CWoxToolPaletteElem* Palette() { return dynamic_cast<CWoxToolPaletteElem*>(GetElemPalette()); }
    // Null when the palette is closed or when another page is the current one. Select relies on
    // this to work before the page is opened, while OpenPage turns it into an exception.
    static CWoxElemBoardTool* Page()
    {
        return Palette() != nullptr ? dynamic_cast<CWoxElemBoardTool*>(Palette()->CurrentPage()) : nullptr;
    }
    // The palette open on the boards page, made anew so that it reads the record.
    static CWoxElemBoardTool& OpenPage()
    {
        // EXPECT_TRUE records a palette that did not open but lets the function go on, since a
        // fatal gtest assertion cannot be used in a function that returns a value.
        if (Palette() == nullptr) {
            EXPECT_TRUE(PaletteToggle(2, true));
        }
        // Page 5 is the boards page. Going to page 1 first makes the second switch a real change
        // even when the boards page is already shown, so a new page object is built from the
        // stored record. References to the earlier page must not be used after this.
        Palette()->SwitchPage(1);
        Palette()->SwitchPage(5);
        hostdg::DeleteCollected();
        // The function returns a reference, so there is no null to hand back. The exception ends
        // the test with a readable message instead of letting a null pointer be used.
        if (Page() == nullptr)
            throw std::runtime_error("no boards page");
        return *Page();
    }
    static DG::Panel& PagePanel()
    {
        DG::Panel* p = hostdg::FindOpenPanel(kBoardPageRes);
        if (p == nullptr)
            throw std::runtime_error("the boards page is not open");
        return *p;
    }
    // A failed read is recorded together with the item id, and the caller then gets a default
    // ItemInfo. The test goes on, so a later mismatch on the same item may only be a consequence
    // of this failure.
    static hostdg::ItemInfo Info(short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(PagePanel(), item, info)) << item;
        return info;
    }
    // The radio buttons selected, as item ids.
    static std::vector<short> Radios()
    {
        std::vector<short> r;
        // Items 2 and 3 choose the cut shape, line or polygon, and items 6, 7 and 8 choose what is
        // kept. The fixed order puts the shape first in the result, which
        // StoredRecordChoosesTheRadios relies on when it reads radios[0].
        for (short id : {2, 3, 6, 7, 8})
            if (Info(id).value != 0)
                r.push_back(id);
        return r;
    }
    // The size comes from the string, so zero bytes inside it are stored too. Callers therefore
    // build such records with an explicit length, as in std::string("\x00\x02", 2); without the
    // length the string would end at the first zero.
    static void StoreRecord(const std::string& bytes, int32_t version = 0)
    {
        WoxSettings().WritePref(kElemBoardRecordTag, int32_t(bytes.size()), version, bytes.data(), 1);
    }
    // The bytes are taken with the size from the block header, so zeros count and a record of a
    // wrong length shows up in a comparison. The word "none" keeps a missing record apart from one
    // that holds only zeros.
    static std::string StoredBytes()
    {
        const DataBlockHeader* h = nullptr;
        const char* p = WoxSettings().ReadPref(kElemBoardRecordTag, &h, 1);
        return p != nullptr ? std::string(p, size_t(h->size)) : std::string("none");
    }
    static std::vector<std::string> PopupTexts()
    {
        UC::UC257 popup(*Page(), CWoxElemBoardTool::kPanelings);
        std::vector<std::string> r;
        // Popup entries count from 1, and entry 1 is the "Select..." line. The first paneling of
        // the document is therefore entry 2.
        for (int32_t i = 1; i <= popup.GetItemCount(); ++i)
            r.push_back(popup.GetItemText(i).ToCP1252());
        return r;
    }
    // A board 1 x 0.5 lying flat at (x, 0) with the stacking height and the lock.
    API_Guid PlaceBoard(double x, double stacking, double locked)
    {
        // Four rows of seven numbers, one row per corner, each beginning with x and y. The third
        // number is 0 except in the last row, where -1 ends the contour. The first corner is not
        // repeated.
        const std::vector<double> outline = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0.5, 0, 0, 0, 0, 0,
                                             0, 0.5, -1, 0, 0, 0, 0};
        woxtest::Placement at;
        at.x = x;
        return woxtest::PlacePlankObject(boardPart_, at,
                                         {{"iPolygon", outline},
                                          {"iTiltAngle", {0}},
                                          {"iPanelProfDX", {stacking}},
                                          {"iElemLocked", {locked}}})
            .guid;
    }
    // The selection handler hears of it as from the add-on's notifier.
    static void Select(const std::vector<API_Guid>& guids)
    {
        // The order of the guids is kept on purpose: the page shows the values of the last
        // selected board, while Pick profile looks at the first element. The selection made here
        // does not reach the page by itself, so its handler is called by hand afterwards.
        hostapp::HostEdits::Get().ClearSelection();
        hostapp::HostEdits::Get().Select(guids, true);
        if (Page() != nullptr)
            Page()->OnSelectionChanged(nullptr, nullptr);
    }

    // A flat board of the outline (rows of x, y) at (x, y), level 0, turned by the angle.
    API_Guid PlaceOutline(double x, double y, const std::vector<std::pair<double, double>>& pts, double angle = 0,
                          const std::vector<double>& mc = {}, const woxtest::Params& more = {})
    {
        // Builds the same rows of seven as PlaceBoard from plain points. With kTwoByOne this gives
        // 28 numbers, and the last row starts 0, 1, -1, the -1 marking the end of the contour.
        std::vector<double> rows;
        for (size_t i = 0; i < pts.size(); ++i)
            for (double v : {pts[i].first, pts[i].second, i + 1 == pts.size() ? -1.0 : 0.0, 0.0, 0.0, 0.0, 0.0})
                rows.push_back(v);
        woxtest::Placement at;
        at.x = x;
        at.y = y;
        at.angle = angle;
        woxtest::Params params = {{"iPolygon", rows}, {"iTiltAngle", {0}}};
        // The machinings are passed only when there are some, so an ordinary board keeps whatever
        // the library part has for iMc. The extra parameters go in last; iProjCode is set this way
        // to make a projection board without a master.
        if (!mc.empty())
            params.push_back({"iMc", mc});
        params.insert(params.end(), more.begin(), more.end());
        return woxtest::PlacePlankObject(boardPart_, at, params).guid;
    }
    // The live boards of the model.
    std::vector<API_Guid> Boards() const
    {
        // Counts objects of the board part alone and leaves out deleted ones. Planks made by
        // Explode are placed from other parts or kinds and are not seen here, which is why the
        // explode tests compare ElementCount instead.
        std::vector<API_Guid> r;
        for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
            const hostapp::ElementRec* e = hostapp::Application::Get().FindElement(g);
            if (e != nullptr && !e->deleted && e->rec.header.typeID == API_ObjectID && e->libInd == boardPart_)
                r.push_back(g);
        }
        return r;
    }
    // Gives the first number of the parameter. A missing parameter, or one without numbers, gives
    // -12345, so a test that expects 0 fails instead of passing by accident. The guid must name an
    // element of the model, because the record found is used at once.
    static double ParamOf(const API_Guid& guid, const char* name)
    {
        for (const hostapp::LibParam& p : hostapp::Application::Get().FindElement(guid)->params)
            if (p.name == name && !p.numbers.empty())
                return p.numbers[0];
        return -12345;
    }
    static std::string PageStatus() { return Info(CWoxElemBoardTool::kStatus).text; }
    // PressItem answers with an empty text when the press went through and with a description
    // otherwise, so comparing with "" also prints the reason of a failure.
    static void Press(short item) { EXPECT_EQ(hostdg::PressItem(PagePanel(), item), ""); }
    // Queued clicks are used up in the order they were added, one for each point a command asks
    // for. A line needs two of them, queued before the button is pressed.
    static void Click(double x, double y, const char* label)
    {
        hostapp::QueuedClick c;
        c.point = {x, y, 0};
        c.label = label;
        hostapp::QueueClick(c);
    }
    static bool Logged(const std::string& text)
    {
        for (const std::string& line : hostapp::HostUi::Get().ReportLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    int32_t boardPart_ = 0;
};

// --- the record

TEST_F(ElemBoardToolTest, StoredRecordChoosesTheRadios)
{
    struct Case {
        const char* name;
        std::string stored;
        int32_t version;
        std::vector<short> radios;
        std::string written;  // after a radio event with nothing changed
    };
    // Six zeros for the reserved bytes, made with a count because a literal of zero bytes would
    // give an empty string.
    const std::string z6(6, '\0');
    // Expected reading of the two used bytes. A nonzero first byte means polygon, so 5 selects
    // radio 3 and is written back as 1. The second byte is 1 for left and 2 for right; 3 is out of
    // range and falls back to 0, radio 6. Missing bytes count as 0, reserved bytes are written as
    // 0, and bytes after the eighth are dropped. A record of version 1 is ignored as a whole. In
    // this table, version -1 stands for no record.
    const Case cases[] = {
        {"none stored", "", -1, {2, 6}, std::string(8, '\0')},
        {"one byte 1", std::string("\x01", 1), 0, {3, 6}, "\x01" + std::string(7, '\0')},
        {"keep 3", std::string("\x00\x03", 2), 0, {2, 6}, std::string(8, '\0')},
        {"keep left", std::string("\x05\x01", 2) + z6, 0, {3, 7}, std::string("\x01\x01", 2) + z6},
        {"keep right, reserved bytes set", std::string("\x00\x02\x07\x07\x07\x07\x07\x07", 8), 0, {2, 8},
         std::string("\x00\x02", 2) + z6},
        {"longer record", std::string("\x01\x02", 2) + z6 + "xyz", 0, {3, 8}, std::string("\x01\x02", 2) + z6},
        {"another version", std::string("\x01\x02", 2) + z6, 1, {2, 6}, std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.version < 0)
            WoxSettings().WritePref(kElemBoardRecordTag, 0, 0, nullptr, 0);
        else
            StoreRecord(c.stored, c.version);
        OpenPage();
        EXPECT_EQ(Radios(), c.radios);
        EXPECT_EQ(Info(CWoxElemBoardTool::kPick).enabled, c.radios[0] == 3) << "Pick only for the polygon";
        // Compared before anything is pressed: opening the page must leave even an odd record as
        // it was. Only a radio event may bring it into the normal eight bytes.
        EXPECT_EQ(c.version < 0 ? std::string("none") : c.stored, StoredBytes()) << "reading writes nothing";
        // The user picks the other cut shape and back: the record is written as shown.
        EXPECT_EQ(hostdg::PressItem(PagePanel(), short(c.radios[0] == 2 ? 3 : 2)), "");
        EXPECT_EQ(hostdg::PressItem(PagePanel(), c.radios[0]), "");
        EXPECT_EQ(StoredBytes(), c.written);
    }
}

TEST_F(ElemBoardToolTest, DecodeTakesAtMostEightBytes)
{
    struct Case {
        const char* name;
        std::string data;
        int64_t size;
        bool polygon;
        int32_t keep, side;
    };
    // Keep 1 gives side -1, keep 2 gives side 1, and anything else gives 0 for both. In the row
    // where the size is shorter than the data, the second byte is 2 but lies beyond the size 1, so
    // keep stays 0. A negative size decodes like no data, although the pointer is valid.
    const Case cases[] = {
        {"null", "", 0, false, 0, 0},
        {"negative size", "\x01\x01", -1, false, 0, 0},
        {"one byte", "\x02", 1, true, 0, 0},
        {"size shorter than the data", "\x00\x02", 1, false, 0, 0},
        {"left", std::string("\x00\x01", 2), 2, false, 1, -1},
        {"right", std::string("\xFF\x02", 2), 2, true, 2, 1},
        {"keep 255", std::string("\x00\xFF", 2), 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row of size 0 passes a null pointer, so the decoder is tested with the pointer it gets
        // when there is no stored record.
        const ElemBoardRecord r =
            DecodeElemBoardRecord(c.size == 0 ? nullptr : c.data.data(), c.size);
        EXPECT_EQ(r.CutWithPolygon(), c.polygon);
        EXPECT_EQ(r.Keep(), c.keep);
        EXPECT_EQ(r.KeepSide(), c.side);
    }
    // Ten bytes go in and eight are compared. The record has room for eight, so a longer stored
    // block must be cut at that length and not copied by its own size.
    const std::string ten(10, '\x01');
    const ElemBoardRecord r = DecodeElemBoardRecord(ten.data(), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes), 8), std::string(8, '\x01'));
}

TEST_F(ElemBoardToolTest, RadioChangesWriteTheRecord)
{
    OpenPage();
    // Each press writes the whole record at once, without a separate save. The bytes go from 01 00
    // to 01 02 and then to 00 02: changing the cut shape leaves the kept side alone, and the other
    // way round.
    EXPECT_EQ(hostdg::PressItem(PagePanel(), 3), "");
    EXPECT_EQ(StoredBytes(), "\x01" + std::string(7, '\0'));
    EXPECT_TRUE(Info(CWoxElemBoardTool::kPick).enabled);
    EXPECT_EQ(hostdg::PressItem(PagePanel(), 8), "");
    EXPECT_EQ(StoredBytes(), std::string("\x01\x02", 2) + std::string(6, '\0'));
    EXPECT_EQ(hostdg::PressItem(PagePanel(), 2), "");
    EXPECT_EQ(StoredBytes(), std::string("\x00\x02", 2) + std::string(6, '\0'));
    EXPECT_FALSE(Info(CWoxElemBoardTool::kPick).enabled);
    OpenPage();
    EXPECT_EQ(Radios(), (std::vector<short>{2, 8})) << "the page made anew shows what was written";
}

// --- the panelings popup and the item states

TEST_F(ElemBoardToolTest, PanelingsPopup)
{
    OpenPage();
    // The first paneling shows its name in the current language, the second has no name and shows
    // its id, and the panelingx child is passed over. "Select..." is an entry of the popup but not
    // of Panelings(), hence three texts and two panelings.
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"Select...", "Panel one (eng)", "P2"}));
    EXPECT_EQ(Page()->Panelings().size(), 2u);
    EXPECT_EQ(UC::UC257(*Page(), CWoxElemBoardTool::kPanelings).GetValue(), 1);
    // No profile held: To fill etc. and Set shape disabled; Pick profile is not.
    EXPECT_FALSE(Info(CWoxElemBoardTool::kToFill).enabled);
    EXPECT_FALSE(Info(CWoxElemBoardTool::kSetShape).enabled);
    EXPECT_TRUE(Info(CWoxElemBoardTool::kPickProfile).enabled);

    // The document now has no panelings element at all. The page must come up with the "Select..."
    // entry alone and not treat this as an error.
    WriteElements("<woxbuilder><elem><elemtypes/></elem></woxbuilder>");
    OpenPage();
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"Select..."})) << "no elem/panelings";
    EXPECT_TRUE(Page()->Panelings().empty());
}

TEST_F(ElemBoardToolTest, HotKeys)
{
    OpenPage();
    // The texts are searched in the panel with id 31215, which is not the page's own panel. Only
    // the presence of the key names is checked here, not what the keys do.
    const std::string text = hostdg::PanelText(*hostdg::FindOpenPanel(31215));
    for (const char* key : {"Alt+3", "Alt+4", "Alt+5", "Alt+6", "Alt+7"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
}

// --- the selected board

TEST_F(ElemBoardToolTest, ShowsTheLastSelectedBoard)
{
    // The heights lie on both sides of the limit for a stacked board: 0.12 enables the edit, while
    // 0.0004 is taken as no stacking and disables it.
    const API_Guid stacked = PlaceBoard(0, 0.12, 1);
    const API_Guid plain = PlaceBoard(2, 0.0004, 0);
    const API_Guid plank = woxtest::PlacePlankObject(woxtest::LoadDataLibrary(), {}, {}).guid;
    OpenPage();
    EXPECT_FALSE(Info(CWoxElemBoardTool::kStackingHeight).enabled) << "nothing selected";

    // The same two boards are selected in both orders. With the stacked one last, its height and
    // lock are shown; with the plain one last, the edit is disabled but still holds 0.12, and the
    // lock goes to 0.
    Select({plain, stacked});
    EXPECT_TRUE(Info(CWoxElemBoardTool::kStackingHeight).enabled);
    EXPECT_DOUBLE_EQ(Info(CWoxElemBoardTool::kStackingHeight).value, 0.12);
    EXPECT_EQ(Info(CWoxElemBoardTool::kLocked).value, 1);

    Select({stacked, plain});
    EXPECT_FALSE(Info(CWoxElemBoardTool::kStackingHeight).enabled) << "the last board is not stacked";
    EXPECT_DOUBLE_EQ(Info(CWoxElemBoardTool::kStackingHeight).value, 0.12) << "the edit keeps its value";
    EXPECT_EQ(Info(CWoxElemBoardTool::kLocked).value, 0);

    Select({stacked});
    EXPECT_EQ(Info(CWoxElemBoardTool::kLocked).value, 1);
    // Without a board in the selection there is nothing to read, so the height is disabled and the
    // lock stays at 1 from the selection before. The stacked board is selected just above so that
    // the kept value differs from the default.
    Select({plank});
    EXPECT_FALSE(Info(CWoxElemBoardTool::kStackingHeight).enabled) << "planks only";
    EXPECT_EQ(Info(CWoxElemBoardTool::kLocked).value, 1) << "the check box keeps its state";
}

}  // namespace

namespace {

// A board 2 along x and 1 along y, listed without repeating the first corner, as PlaceOutline
// expects.
const std::vector<std::pair<double, double>> kTwoByOne = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};

// --- cut

TEST_F(ElemBoardToolTest, CutWithLineKeepingBothParts)
{
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    Select({board});
    OpenPage();
    // The line runs along x = 1 from y = -1 to y = 2 and so passes beyond both edges of the board,
    // which spans y from 0 to 1. It leaves two parts 1 wide, and the status counts the parts.
    Click(1, -1, "line start");
    Click(1, 2, "line end");
    Press(CWoxElemBoardTool::kCut);
    EXPECT_EQ(PageStatus(), "Cut 2 pcs");
    EXPECT_EQ(Boards().size(), 2u);
    EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(Boards().size(), 1u) << "one undo step";
}

TEST_F(ElemBoardToolTest, CutWithPolygonNeedsAPick)
{
    PlaceOutline(0, 0, kTwoByOne);
    // One byte is enough to choose the polygon; the rest reads as zero. No polygon has been picked
    // since the page was made, so the cut must refuse, and it must do so before it touches the
    // board.
    StoreRecord(std::string("\x01", 1));
    OpenPage();
    Press(CWoxElemBoardTool::kCut);
    EXPECT_EQ(PageStatus(), "Please pick the polygon from marquee or any polygon-shaped element before the operation");
    EXPECT_EQ(Boards().size(), 1u);
}

TEST_F(ElemBoardToolTest, PickThenCutByThePolygon)
{
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    StoreRecord(std::string("\x01\x01", 2));  // polygon, keep the intersection
    OpenPage();
    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    // The box reaches over the board in y, so only its x limits cut. The board from 0 to 2 keeps
    // the part from 0.5 to 1.5.
    m.box = {0.5, -1, 1.5, 3};
    hostapp::HostEdits::Get().SetMarquee(m);
    Press(CWoxElemBoardTool::kPick);
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    // The marquee is cleared before the cut, which proves that the cut uses the polygon held by
    // the page and not the marquee of that moment.
    hostapp::HostEdits::Get().SetMarquee(hostapp::Marquee{});
    Select({board});
    Press(CWoxElemBoardTool::kCut);
    EXPECT_EQ(PageStatus(), "Cut 1 pcs");
    ASSERT_EQ(Boards().size(), 1u);
    // The box is read through the guid of the original board: the kept part stays under that guid,
    // so references to the board hold after the cut.
    API_Box3D box = woxtest::BoxOf(woxtest::BodiesOf(hostapp::Application::Get().FindElement(board)->rec.header).verts);
    EXPECT_NEAR(box.xMin, 0.5, 1e-6);
    EXPECT_NEAR(box.xMax, 1.5, 1e-6);

    // Keep the difference: the two ends of another board stay.
    const API_Guid other = PlaceOutline(0, 5, kTwoByOne);
    // The second board lies at y from 5 to 6, again fully covered in y. Keeping the difference
    // leaves the ends from 0 to 0.5 and from 1.5 to 2, two parts, which with the earlier board
    // makes three.
    m.box = {0.5, 4, 1.5, 7};
    hostapp::HostEdits::Get().SetMarquee(m);
    Press(CWoxElemBoardTool::kPick);
    hostapp::HostEdits::Get().SetMarquee(hostapp::Marquee{});
    Press(CWoxElemBoardTool::kKeepRight);
    Select({other});
    Press(CWoxElemBoardTool::kCut);
    EXPECT_EQ(PageStatus(), "Cut 2 pcs");
    EXPECT_EQ(Boards().size(), 3u);

    // No marquee and two selected: nothing read, the polygon picked stays.
    Select({board, other});
    Press(CWoxElemBoardTool::kPick);
    EXPECT_EQ(PageStatus(), "Worked on 0 element(s).");
    EXPECT_TRUE(Page()->CutPolygon().HasSize());
}

TEST_F(ElemBoardToolTest, NothingToCut)
{
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    Select({board});
    OpenPage();
    // The line at x = 5 lies clear of the board, which ends at x = 2. The command answers with a
    // message box, so its answer has to be queued before the press.
    Click(5, -1, "line start");
    Click(5, 2, "line end");
    hostapp::QueueMessageBoxAnswer(IDOK, "Cannot find any plank to cut", "nothing to cut");
    const size_t steps = hostapp::HostEdits::Get().UndoDepth();
    Press(CWoxElemBoardTool::kCut);
    EXPECT_EQ(Boards().size(), 1u);
    (void)steps;
}

// --- join

TEST_F(ElemBoardToolTest, JoinChainedBoards)
{
    // The boards span x from 0 to 2, 1.5 to 3.5 and 3 to 5. The first and the last do not touch
    // and are joined only through the middle one, which is selected last, so one pass in selection
    // order would not be enough. The status counts the two boards absorbed by the third.
    const API_Guid a = PlaceOutline(0, 0, kTwoByOne);
    const API_Guid b = PlaceOutline(1.5, 0, kTwoByOne);
    const API_Guid c = PlaceOutline(3, 0, kTwoByOne);
    Select({a, c, b});
    OpenPage();
    Press(CWoxElemBoardTool::kJoin);
    EXPECT_EQ(PageStatus(), "Worked on 2 element(s).");
    EXPECT_EQ(Boards().size(), 1u);
    EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(Boards().size(), 3u);
}

TEST_F(ElemBoardToolTest, JoinKeepsMachiningsOfTurnedBoards)
{
    // A nail line on the turned board.
    std::vector<double> mc(16, 0.0);
    mc[0] = 302;
    mc[1] = 0.5;
    mc[2] = 0.3;
    mc[3] = 0.01;
    mc[5] = 2;
    // A quarter turn about (1, 0) lays the second board over x from 0 to 1 and y from 0 to 2, so
    // it overlaps the first. The refusal below therefore comes from the nail line and the
    // different direction, not from a missing overlap.
    const API_Guid a = PlaceOutline(0, 0, kTwoByOne);
    const API_Guid b = PlaceOutline(1, 0, kTwoByOne, 1.5707963267948966, mc);
    // The same relation without machinings: the turned board covers x from 9 to 10 and y from 0 to
    // 2, the other x from 9.5 to 11.5 and y from -0.5 to 0.5. They share a corner of 0.5 by 0.5
    // and are far from the first pair.
    const API_Guid c = PlaceOutline(10, 0, kTwoByOne, 1.5707963267948966);
    const API_Guid d = PlaceOutline(9.5, -0.5, kTwoByOne);
    OpenPage();
    Select({a, b});
    Press(CWoxElemBoardTool::kJoin);
    EXPECT_EQ(PageStatus(), "Worked on 0 element(s).");
    EXPECT_EQ(Boards().size(), 4u);
    EXPECT_TRUE(Logged("Boards have different orientation - cannot join machinings"));
    // Without machinings the turned pair joins.
    Select({c, d});
    Press(CWoxElemBoardTool::kJoin);
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    EXPECT_EQ(Boards().size(), 3u);
}

TEST_F(ElemBoardToolTest, JoinWithNothingSelected)
{
    OpenPage();
    Press(CWoxElemBoardTool::kJoin);
    EXPECT_EQ(PageStatus(), "Please select targets with ArchiCAD selection tool");
}

// --- explode

TEST_F(ElemBoardToolTest, ExplodeAnOrdinaryBoardAppliesTheSettings)
{
    WriteElements("<woxbuilder><elem><settings><boardexploded><objparam name='iElemLocked'>1</objparam>"
                  "</boardexploded></settings></elem></woxbuilder>");
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    OpenPage();
    // Pressed once with nothing selected, so that the request for a selection is seen to come
    // before any work on a board.
    Press(CWoxElemBoardTool::kExplode);
    EXPECT_EQ(PageStatus(), "Please select targets with ArchiCAD selection tool");
    Select({board});
    Press(CWoxElemBoardTool::kExplode);
    // The count is of boards turned into planks. A board without a paneling yields none and is
    // counted as 0, yet the boardexploded settings are still applied to it.
    EXPECT_EQ(PageStatus(), "Worked on 0 element(s).");
    EXPECT_EQ(ParamOf(board, "iElemLocked"), 1) << "boardexploded applied";
    EXPECT_EQ(Boards().size(), 1u);
}

TEST_F(ElemBoardToolTest, ExplodeThatFailsChangesNothing)
{
    WriteElements("<woxbuilder><elem><settings><boardexploded><objparam name='iElemLocked'>1</objparam>"
                  "</boardexploded></settings></elem></woxbuilder>");
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    // A projection board whose master is gone.
    const API_Guid orphan = PlaceOutline(0, 5, kTwoByOne, 0, {}, {{"iProjCode", {10}}});
    OpenPage();
    // The good board comes first, so its settings are already applied when the orphan raises the
    // error. Only then does the test show that the work done before the failure is taken back.
    Select({board, orphan});
    const size_t steps = hostapp::HostEdits::Get().UndoDepth();
    hostapp::QueueMessageBoxAnswer(IDOK, "Cannot convert orphan projection panel into planks", "explode");
    Press(CWoxElemBoardTool::kExplode);
    EXPECT_EQ(ParamOf(board, "iElemLocked"), 0) << "the first board's settings were taken back";
    EXPECT_EQ(hostapp::HostEdits::Get().UndoDepth(), steps) << "no undo step";
    EXPECT_EQ(Boards().size(), 2u);
}

// One panel 0.022 thick and 0.1 high in a period of 0.1, laid along the board.
const char* const kExplodePaneling =
    "<paneling thickness='0.0220' height='0.1000' rot='90.0' id='P-1'><panel id='A' thickness='0.0220' "
    "height='0.1000' x1='0' x2='0.1' y1='0' y2='0.022'><profile><point xym='0 0 15'/><point xym='0.1 0 15'/>"
    "<point xym='0.1 0.022 15'/><point xym='0 0.022 15'/><point xym='0 0 -1'/></profile></panel></paneling>";

// Adds a paneling and the boardexploded settings to the elements file and can place boards that
// carry the paneling. The paneling is also read into the board itself, so Explode has something to
// turn into planks.
class ElemBoardExplodeTest : public ElemBoardToolTest {
protected:
    void SetUp() override
    {
        ElemBoardToolTest::SetUp();
        WriteElements((std::string("<woxbuilder><elem><panelings>") + kExplodePaneling +
                       "</panelings><settings><boardexploded><objparam name='iElemLocked'>1</objparam>"
                       "</boardexploded></settings></elem></woxbuilder>")
                          .c_str());
    }
    // A board 0.3 x 0.5 with the paneling read into it and saved.
    API_Guid PlacePaneled(double x)
    {
        const API_Guid g = PlaceOutline(x, 0, {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}});
        // Loading, reading the paneling and saving have to happen inside one undo step, and the
        // board is saved before the environment is closed. The fatal assertion leaves only the
        // lambda, so the guid is returned even when the board could not be loaded.
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(g, kElemKindBoard));
            ASSERT_NE(board, nullptr);
            XmlParseError error;
            board->ReadPaneling(XmlParseText(kExplodePaneling, "paneling", &error));
            board->SaveElem(true, false);
            env.Close();
        });
        return g;
    }
    // Counts elements of every kind. Boards() would not notice the planks that Explode adds or a
    // rollback leaves behind.
    size_t ElementCount() const { return hostapp::Application::Get().ElementGuids().size(); }
};

TEST_F(ElemBoardExplodeTest, PaneledBoardBecomesPlanks)
{
    const API_Guid board = PlacePaneled(0);
    const size_t before = ElementCount();
    OpenPage();
    Select({board});
    Press(CWoxElemBoardTool::kExplode);
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    // The number of planks is left open on purpose; what matters is that some were added. The
    // board itself stays in the model, locked by the settings.
    EXPECT_GT(ElementCount(), before) << "the planks are in the model";
    EXPECT_EQ(ParamOf(board, "iElemLocked"), 1) << "boardexploded applied";
    bool suspended = false;
    ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &suspended, nullptr, nullptr);
    EXPECT_TRUE(suspended) << "group suspension switched on and left on";
    // Planks and changed settings have to go back with a single Undo, so the command must make
    // them in one step.
    EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(ElementCount(), before) << "one undo step";
}

TEST_F(ElemBoardExplodeTest, FailureAfterPlanksWereSavedChangesNothing)
{
    const API_Guid board = PlacePaneled(0);
    const API_Guid orphan = PlaceOutline(0, 5, kTwoByOne, 0, {}, {{"iProjCode", {10}}});
    const size_t before = ElementCount();
    OpenPage();
    // Here the first board is paneled, so its planks are already saved when the orphan fails. That
    // is a harder rollback than in ExplodeThatFailsChangesNothing, where only a parameter had been
    // changed.
    Select({board, orphan});
    const size_t steps = hostapp::HostEdits::Get().UndoDepth();
    hostapp::QueueMessageBoxAnswer(IDOK, "Cannot convert orphan projection panel into planks", "explode");
    Press(CWoxElemBoardTool::kExplode);
    EXPECT_EQ(ElementCount(), before) << "the first board's planks were taken back";
    EXPECT_EQ(ParamOf(board, "iElemLocked"), 0);
    EXPECT_EQ(hostapp::HostEdits::Get().UndoDepth(), steps) << "no undo step";
}

// --- the cutting place

TEST_F(ElemBoardToolTest, CuttingPlaceTable)
{
    PlaceOutline(0, 0, kTwoByOne);
    PlaceOutline(0, 3, kTwoByOne);
    const uint32_t boards = kPlankListByKindMask | (4u << 16) | kPlankListProjection;
    struct Case {
        const char* name;
        bool cancelFirst, cancelSecond;
        bool result;
        size_t listed;
    };
    // The list is filled before any point is asked for, so it holds both boards after a cancel
    // too. A caller has to go by the result and must not take a filled list as consent to cut.
    const Case cases[] = {
        {"a line, nothing selected: every board of the floor plan", false, false, true, 2},
        {"cancel at the first point", true, false, false, 2},
        {"cancel at the line's end", false, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostapp::QueuedClick first, second;
        first.point = {1, -1, 0};
        first.cancel = c.cancelFirst;
        first.prompt = "Click to cutting place";
        second.point = {1, 5, 0};
        second.cancel = c.cancelSecond;
        hostapp::QueueClick(first);
        // The second click is queued only when it will be asked for. After a cancel at the first
        // point it would stay in the queue and be taken as the first point of the next case.
        if (!c.cancelFirst)
            hostapp::QueueClick(second);
        CWoxPlankList list;
        WoxCutRequest request;
        request.settings.cutType = 2;
        std::unique_ptr<CWoxOpEnv> env;
        // PickCuttingPlace is called without the page, so the test has to provide the operation
        // environment that a command would normally have open, and to remove it again in each
        // round.
        CreateOpEnvIfNone(env);
        const size_t boxes = hostapp::ShownMessageBoxes().size();
        EXPECT_EQ(PickCuttingPlace(list, request, boards, nullptr, nullptr), c.result);
        DeleteOpEnv(env);
        EXPECT_EQ(list.Count(), c.listed);
        EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes) << "no message";
        if (c.result) {
            EXPECT_EQ(request.floorPlan, 1);
            EXPECT_DOUBLE_EQ(request.pickPoint2.y, 5.0);
        }
    }
    // Checked after the cancelled cases as well. If one exit left the flag set, later code would
    // believe that the user was still entering points.
    EXPECT_FALSE(InputInProgress()) << "the input flag is cleared on every exit";
}

TEST_F(ElemBoardToolTest, CuttingPlaceOnATiltedDrawingPlane)
{
    PlaceOutline(0, 0, kTwoByOne);
    // z = 0.5 x + 1: normal (-0.5, 0, 1) made unit.
    const double len = std::sqrt(1.25);
    // The coefficients a, b, c, d of the plane a x + b y + c z + d = 0. Dividing by the square
    // root of 0.5 * 0.5 + 1 makes the normal a unit vector; d is divided as well, so the plane
    // stays the same.
    const double plane[4] = {-0.5 / len, 0, 1 / len, -1 / len};
    WoxSettings().SetWorkPlane(plane);
    Click(2, 0, "first");
    Click(2, 4, "second");
    CWoxPlankList list;
    WoxCutRequest request;
    request.settings.cutType = 2;
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    ASSERT_TRUE(PickCuttingPlace(list, request, kPlankListByKindMask | (4u << 16), nullptr, nullptr));
    DeleteOpEnv(env);
    // The work plane is a setting shared through WoxSettings and not part of the request, so it is
    // taken away again before the results are compared.
    WoxSettings().SetWorkPlane(nullptr);
    // At x = 2 the plane has z = 0.5 * 2 + 1 = 2. The clicks keep their x, and the view direction
    // stays vertical: the points are moved straight up and not along the normal of the tilted
    // plane.
    EXPECT_NEAR(request.pickPoint1.z, 2.0, 1e-9) << "lifted vertically onto the plane";
    EXPECT_NEAR(request.pickPoint1.x, 2.0, 1e-9);
    EXPECT_NEAR(request.pickPoint2.z, 2.0, 1e-9);
    EXPECT_NEAR(request.viewDirection.z, 1.0, 1e-12);
    EXPECT_NEAR(request.viewDirection.x, 0.0, 1e-12);
    EXPECT_NEAR(request.drawingPlane.a, -0.5 / len, 1e-9);
}

TEST_F(ElemBoardToolTest, CuttingPlaceWithAPolygonAsksNothing)
{
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    Select({board});
    PlanePolygon polygon;
    PolyShape box;
    box.AddVertex(0, 0);
    box.AddVertex(1, 0);
    box.AddVertex(1, 1);
    box.AddVertex(0, 1);
    // The contour is closed and the shape finished before InitWithPoly takes it over into the
    // plane z = 0 with its axes along x and y.
    box.CloseContour();
    box.Finish();
    polygon.InitWithPoly(PlaneEq{0, 0, 1, 0}, Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 0), box);
    CWoxPlankList list;
    WoxCutRequest request;
    request.settings.cutType = 2;
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // No click is queued, so a request for a point would have nothing to answer it. With a polygon
    // given, the list is still filled from the selection.
    EXPECT_TRUE(PickCuttingPlace(list, request, kPlankListByKindMask | (4u << 16), nullptr, &polygon));
    DeleteOpEnv(env);
    // The request holds the address of the caller's polygon and not a copy, so the polygon has to
    // live at least as long as the request is used.
    EXPECT_EQ(request.boardPolygon, &polygon);
    EXPECT_EQ(list.Count(), 1u);
}

// --- profiles

// Two panels 0.05 wide side by side in a period of 0.1.
const char* const kTwoPanels =
    "<paneling thickness='0.0200' height='0.1000' rot='90.0' id='P-2'>"
    "<panel id='A' thickness='0.0200' height='0.0500' x1='0' x2='0.05' y1='0' y2='0.02'><profile>"
    "<point xym='0 0 15'/><point xym='0.05 0 15'/><point xym='0.05 0.02 15'/><point xym='0 0.02 -1'/></profile>"
    "</panel><panel id='B' thickness='0.0200' height='0.0500' x1='0.05' x2='0.1' y1='0' y2='0.02'><profile>"
    "<point xym='0.05 0 15'/><point xym='0.1 0 15'/><point xym='0.1 0.02 15'/><point xym='0.05 0.02 -1'/>"
    "</profile></panel></paneling>";

// The document holds two panelings and no boardexploded settings. In the popup, entry 2 is P-1
// with one panel and entry 3 is P-2 with two, which is what the numbers given to ChoosePaneling
// mean.
class ElemBoardProfileTest : public ElemBoardExplodeTest {
protected:
    void SetUp() override
    {
        ElemBoardExplodeTest::SetUp();
        WriteElements((std::string("<woxbuilder><elem><panelings>") + kExplodePaneling + kTwoPanels +
                       "</panelings></elem></woxbuilder>")
                          .c_str());
    }
    // Setting the value counts as the user's choice: it makes the paneling the page's profile and
    // applies it at once to the selected boards. The selection therefore has to be right before
    // the call.
    static void ChoosePaneling(int32_t entry)
    {
        EXPECT_EQ(hostdg::SetItemValue(PagePanel(), CWoxElemBoardTool::kPanelings, entry), "");
    }
    static int32_t PopupEntry() { return UC::UC257(*Page(), CWoxElemBoardTool::kPanelings).GetValue(); }
};

TEST_F(ElemBoardProfileTest, PopupWithNothingSelected)
{
    OpenPage();
    ChoosePaneling(3);
    // The choice does two separate things. Applying it fails for want of a selection and the popup
    // goes back to entry 1, but the profile is kept, and it is the profile that enables Set shape
    // and To fill.
    EXPECT_EQ(PageStatus(), "Please select targets with ArchiCAD selection tool");
    EXPECT_EQ(PopupEntry(), 1) << "back to Select...";
    EXPECT_FALSE(Page()->Profile().IsEmpty()) << "the chosen paneling stays the profile";
    EXPECT_TRUE(Info(CWoxElemBoardTool::kSetShape).enabled);
    EXPECT_TRUE(Info(CWoxElemBoardTool::kToFill).enabled);
}

TEST_F(ElemBoardProfileTest, PopupBackToSelectWhenSetShapeFails)
{
    // A panel without its height: the board takes the paneling's height before the read fails.
    WriteElements("<woxbuilder><elem><panelings><paneling id='NOTHICK' height='0.1'>"
                  "<panel x1='0' x2='0.1'><profile><point xym='0 0 15'/><point xym='0.1 0 15'/>"
                  "<point xym='0.1 0.02 15'/><point xym='0 0.02 -1'/></profile></panel>"
                  "</paneling></panelings></elem></woxbuilder>");
    const API_Guid board = PlaceOutline(0, 0, {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}});
    OpenPage();
    Select({board});
    const size_t steps = hostapp::HostEdits::Get().UndoDepth();
    hostapp::QueueMessageBoxAnswer(IDOK, "XML-Attribute height missing.", "set shape fails");
    ChoosePaneling(2);
    EXPECT_EQ(PopupEntry(), 1) << "back to Select...";
    EXPECT_EQ(XmlFindAttr(Page()->Profile(), "id"), "NOTHICK") << "the chosen paneling stays the profile";
    // The height was changed on the board before the error, so a value of 0 here shows that the
    // change was undone and not merely left unsaved in part.
    EXPECT_EQ(ParamOf(board, "iPanelProfDX"), 0.0) << "the board is as before";
    EXPECT_EQ(hostapp::HostEdits::Get().UndoDepth(), steps);
}

TEST_F(ElemBoardProfileTest, SetShapeThenPickProfileGivesTheSamePaneling)
{
    const API_Guid a = PlaceOutline(0, 0, {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}});
    const API_Guid b = PlaceOutline(1, 0, {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}});
    OpenPage();
    Select({a, b});
    // Both boards take P-2 in one go. Their iPanelProfDX becomes 0.1, the height attribute of the
    // paneling, not the 0.05 of a single panel.
    ChoosePaneling(3);
    EXPECT_EQ(PageStatus(), "Worked on 2 element(s).");
    EXPECT_EQ(PopupEntry(), 1);
    EXPECT_NEAR(ParamOf(a, "iPanelProfDX"), 0.1, 1e-9);
    EXPECT_NEAR(ParamOf(b, "iPanelProfDX"), 0.1, 1e-9);

    Select({b});
    Press(CWoxElemBoardTool::kPickProfile);
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    const XmlNode picked = Page()->Profile();
    // Read back from the board and not from the elements file: both the id and the two panels have
    // to survive being stored in the board.
    EXPECT_EQ(XmlFindAttr(picked, "id"), "P-2");
    EXPECT_EQ(picked.ChildCount(), 2);
}

TEST_F(ElemBoardProfileTest, PickProfileTakesOnlyAPaneledBoardFirst)
{
    const API_Guid plain = PlaceOutline(0, 0, kTwoByOne);
    const API_Guid plank = woxtest::PlacePlankObject(woxtest::LoadDataLibrary(), {}, {}).guid;
    const API_Guid paneled = PlacePaneled(3);
    OpenPage();
    Select({plain});
    Press(CWoxElemBoardTool::kPickProfile);
    EXPECT_EQ(PageStatus(), "Worked on 0 element(s).") << "an ordinary board";
    EXPECT_TRUE(Page()->Profile().IsEmpty());
    // A usable board is in the selection, but the plank comes before it. The pick looks at the
    // first element and does not search on, so nothing is taken and the profile stays empty.
    Select({plank, paneled});
    Press(CWoxElemBoardTool::kPickProfile);
    EXPECT_EQ(PageStatus(), "Worked on 0 element(s).") << "the plank comes first";
    EXPECT_TRUE(Page()->Profile().IsEmpty());
    Select({paneled});
    Press(CWoxElemBoardTool::kPickProfile);
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    EXPECT_FALSE(Page()->Profile().IsEmpty());
    EXPECT_FALSE(Logged("<paneling")) << "not without Shift";
}

TEST_F(ElemBoardProfileTest, StackingHeightOfOneAndTwoPanelBoards)
{
    const API_Guid one = PlacePaneled(0);
    const API_Guid two = PlaceOutline(1, 0, {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}});
    OpenPage();
    // Only the second board is selected while P-2 is chosen, since the choice is applied at once
    // and would otherwise replace the one-panel paneling of the first board as well.
    Select({two});
    ChoosePaneling(3);
    Select({one, two});
    // The new height goes to both selected boards, but only a paneling of one panel can take it.
    // The other board keeps 0.1 and is not counted in the status.
    EXPECT_EQ(hostdg::SetItemValue(PagePanel(), CWoxElemBoardTool::kStackingHeight, 0.125), "");
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    EXPECT_NEAR(ParamOf(one, "iPanelProfDX"), 0.125, 1e-9);
    EXPECT_NEAR(ParamOf(two, "iPanelProfDX"), 0.1, 1e-9) << "two panels: left alone";
}

TEST_F(ElemBoardProfileTest, LockTheSelectedBoards)
{
    const API_Guid a = PlaceOutline(0, 0, kTwoByOne);
    const API_Guid b = PlaceOutline(3, 0, kTwoByOne);
    OpenPage();
    Select({a, b});
    Press(CWoxElemBoardTool::kLocked);
    EXPECT_EQ(PageStatus(), "Worked on 2 element(s).");
    EXPECT_EQ(ParamOf(a, "iElemLocked"), 1);
    EXPECT_EQ(ParamOf(b, "iElemLocked"), 1);
    EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(ParamOf(a, "iElemLocked"), 0) << "one undo step";
}

TEST_F(ElemBoardProfileTest, ToFillDrawsTwoPanelsInTwoGroups)
{
    OpenPage();
    ChoosePaneling(3);
    const std::vector<API_Guid> before = hostapp::Application::Get().ElementGuids();
    hostapp::QueuedClick click;
    click.point = {5, 5, 0};
    click.prompt = "Enter line for the object";
    // The cursor first passes through (1, 1) and then clicks at (5, 5). The rubber lines must
    // follow it, so the leftovers of the first position may not remain among the six that are
    // checked.
    click.moves = {{1, 1, 0}};
    hostapp::QueueClick(click);
    Press(CWoxElemBoardTool::kToFill);
    EXPECT_EQ(PageStatus(), "Worked on 8 element(s).");
    // Three rubber lines per panel at the last cursor position (the click).
    const auto& lines = hostapp::RubberLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_DOUBLE_EQ(lines[0].c1.x, 5.0);
    // The first line is the lower edge of panel A, x from 0 to 0.05, moved to the clicked origin:
    // 5 to 5.05.
    EXPECT_DOUBLE_EQ(lines[0].c2.x, 5.05);
    // New elements are found by comparing with the guids from before the command. Eight are
    // expected, four for each panel: one hotspot, one fill and two lines.
    std::vector<API_Guid> made;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids())
        if (std::find(before.begin(), before.end(), g) == before.end())
            made.push_back(g);
    ASSERT_EQ(made.size(), 8u);
    std::map<API_ElemTypeID, int> kinds;
    std::set<API_Guid> groups;
    for (const API_Guid& g : made) {
        const hostapp::ElementRec* e = hostapp::Application::Get().FindElement(g);
        ++kinds[e->rec.header.typeID];
        API_Guid group = APINULLGuid;
        GetElemGroupGuid(group, e->rec.header);
        EXPECT_NE(group, APINULLGuid);
        groups.insert(group);
    }
    EXPECT_EQ(kinds[API_HotspotID], 2);
    EXPECT_EQ(kinds[API_HatchID], 2);
    EXPECT_EQ(kinds[API_LineID], 4);
    // Each element must have a group, and the eight guids must reduce to two, one group per panel.
    // A single group would tie the panels together.
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(hostapp::Application::Get().ElementGuids().size(), before.size()) << "one undo step";
}

TEST_F(ElemBoardProfileTest, ToFillWithABadProfileChangesNothing)
{
    WriteElements("<woxbuilder><elem><panelings><paneling id='BAD' height='0.1'>"
                  "<panel x1='0' x2='0.1'><profile><point xym='0 0 15'/><point xym='0.1 0 -1'/></profile></panel>"
                  "</paneling></panelings></elem></woxbuilder>");
    OpenPage();
    ChoosePaneling(2);
    const size_t before = hostapp::Application::Get().ElementGuids().size();
    const size_t steps = hostapp::HostEdits::Get().UndoDepth();
    // The profile has two points and encloses no area. That is noticed only when the fill is made,
    // after the click and after the hotspots, so both the click and the answer to the message are
    // queued.
    Click(5, 5, "origin");
    hostapp::QueueMessageBoxAnswer(IDOK, "Bad polygon, err code=", "bad profile");
    Press(CWoxElemBoardTool::kToFill);
    EXPECT_EQ(hostapp::Application::Get().ElementGuids().size(), before) << "the hotspots were taken back";
    EXPECT_EQ(hostapp::HostEdits::Get().UndoDepth(), steps);
}

// --- nailings

TEST_F(ElemBoardToolTest, NailingsWithNothingUsableSelected)
{
    OpenPage();
    Press(CWoxElemBoardTool::kNailings);
    EXPECT_EQ(PageStatus(), "Please select target elements");
    EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
}

TEST_F(ElemBoardToolTest, NailingsDialogDefaultsCancelAndOk)
{
    // The stored settings are removed so that the dialog shows its defaults, which are then
    // checked one by one.
    WoxSettings().WritePref(NailingSettings::kTag, 0, 0, nullptr, 0);
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    OpenPage();
    Select({board});
    std::string counts;
    double spacingEdge = 0;
    // The variables start with the opposite of what is expected, so the checks fail if the dialog
    // is never shown and the lambda never runs.
    bool remove = false, boards = true, planks = true;
    hostdg::QueueDialogAnswer(
        [&](DG::ModalDialog& d) {
            hostdg::ItemInfo info;
            hostdg::GetItemInfo(d, CWoxNailingPrefsDlg::kCounts, info);
            counts = info.text;
            hostdg::GetItemInfo(d, CWoxNailingPrefsDlg::kSpacingEdge, info);
            spacingEdge = info.value;
            hostdg::GetItemInfo(d, CWoxNailingPrefsDlg::kRemoveExisting, info);
            remove = info.value != 0;
            hostdg::GetItemInfo(d, CWoxNailingPrefsDlg::kBoardNailing, info);
            boards = info.value != 0;
            hostdg::GetItemInfo(d, CWoxNailingPrefsDlg::kPlankNailing, info);
            planks = info.value != 0;
            // The value returned closes the dialog: false stands for Cancel and true for OK. One
            // queued answer serves one dialog, so the second press needs an answer of its own.
            return false;
        },
        "cancel", "Board nailings");
    Press(CWoxElemBoardTool::kNailings);
    EXPECT_EQ(counts, "Target boards:\t1 pcs\r\nFraming planks:\t0 pcs\r\nNailing lines:\t0 pcs\r\n"
                      "Fills marking excluded areas:\t0 pcs");
    EXPECT_DOUBLE_EQ(spacingEdge, 0.1);
    EXPECT_TRUE(remove);
    EXPECT_FALSE(boards);
    EXPECT_FALSE(planks);
    const DataBlockHeader* h = nullptr;
    EXPECT_EQ(WoxSettings().ReadPref(NailingSettings::kTag, &h, 1), nullptr) << "Cancel writes nothing";

    hostdg::QueueDialogAnswer(
        [&](DG::ModalDialog& d) {
            // A press toggles the check box, which the first dialog showed as off. The change is
            // made through the items, so the test covers the way from the dialog into the stored
            // block.
            EXPECT_EQ(hostdg::PressItem(d, CWoxNailingPrefsDlg::kPlankNailing), "");
            EXPECT_EQ(hostdg::SetItemValue(d, CWoxNailingPrefsDlg::kSpacingEdge, 0.15), "");
            return true;
        },
        "ok", "Board nailings");
    Press(CWoxElemBoardTool::kNailings);
    const char* stored = WoxSettings().ReadPref(NailingSettings::kTag, &h, 1);
    ASSERT_NE(stored, nullptr);
    // The size is compared before the block is copied into the structure, so a record of another
    // length ends the test here and is not read as settings.
    ASSERT_EQ(h->size, NailingSettings::kSize);
    NailingSettings written;
    std::memcpy(&written, stored, sizeof written);
    EXPECT_EQ(std::string(stored, 8), std::string(8, '\0'));
    EXPECT_EQ(written.board_nailing, 0);
    EXPECT_EQ(written.plank_nailing, 1);
    EXPECT_EQ(written.remove_existing, 1);
    EXPECT_DOUBLE_EQ(written.spacing_edge, 0.15);
    EXPECT_DOUBLE_EQ(written.board_margin, 0.02) << "the defaults of the fields without items";
    EXPECT_DOUBLE_EQ(written.nail_depth, 0.05);
}

TEST_F(ElemBoardToolTest, BoardNailingOfABoardOfNoElement)
{
    // A board the user placed alone belongs to no element layer: there is no framing of its
    // element to nail it to, and the command ends without an error.
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    OpenPage();
    Select({board});
    hostdg::QueueDialogAnswer(
        [&](DG::ModalDialog& d) {
            // Board nailing is off by default and has to be switched on, otherwise the command
            // would end without looking for the framing and the test would prove nothing.
            EXPECT_EQ(hostdg::PressItem(d, CWoxNailingPrefsDlg::kBoardNailing), "");
            return true;
        },
        "ok", "Board nailings");
    const size_t boxes = hostapp::ShownMessageBoxes().size();
    Press(CWoxElemBoardTool::kNailings);
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes) << "no exception shown";
    CWoxOpEnv env;
    IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(board, false);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->GetMcList().Empty()) << "no nails";
}

TEST_F(ElemBoardToolTest, NailingsKeepTheStoredMargins)
{
    // An older record with a board margin of 0: the job uses 0.001, the record keeps 0.
    NailingSettings old;
    old.board_margin = 0.0;
    old.nail_depth = 0.07;
    WoxSettings().WritePref(NailingSettings::kTag, NailingSettings::kSize, 0, &old, 1);
    const API_Guid board = PlaceOutline(0, 0, kTwoByOne);
    OpenPage();
    Select({board});
    hostdg::QueueDialogAnswer([&](DG::ModalDialog&) { return true; }, "ok", "Board nailings");
    Press(CWoxElemBoardTool::kNailings);
    const DataBlockHeader* h = nullptr;
    const char* stored = WoxSettings().ReadPref(NailingSettings::kTag, &h, 1);
    ASSERT_NE(stored, nullptr);
    NailingSettings written;
    std::memcpy(&written, stored, sizeof written);
    // Compared exactly, since the value should pass through untouched. The raised margin must be
    // used on a copy for the job; written back, it would change the user's record without an edit.
    EXPECT_EQ(written.board_margin, 0.0);
    EXPECT_EQ(written.nail_depth, 0.07);
}

TEST(NailingTargetTextTest, WholeEntriesWithinTheLimit)
{
    struct Case {
        const char* name;
        std::vector<std::string> names;
        size_t limit;
        std::string text;
    };
    // An entry is "1" followed by the name, with a tab between entries that counts towards the
    // limit. "1AB", the tab and "1C" make 3 + 1 + 2 = 6 and just fit; with "1CD" it would be 7, so
    // the second entry is left out whole.
    const Case cases[] = {
        {"none", {}, 255, ""},
        {"one", {"TF145"}, 255, "1TF145"},
        {"two", {"A", "B"}, 255, "1A\t1B"},
        {"exactly at the limit", {"AB", "C"}, 6, "1AB\t1C"},
        {"the next does not fit whole", {"AB", "CD"}, 6, "1AB"},
        {"nothing fits", {"ABCDEFG"}, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NailingTargetText(c.names, c.limit), c.text);
    }
    // 130 names of seven characters (each entry 8 and a tab): 28 whole entries in 255.
    std::vector<std::string> many;
    for (int i = 0; i < 130; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "TYPE%03d", i);
        many.push_back(name);
    }
    const std::string text = NailingTargetText(many, 255);
    EXPECT_LE(text.size(), 255u);
    // 28 entries of 8 and 27 tabs make 251 characters. One more entry with its tab would need 260,
    // above 255, so the text ends with index 27 although four characters are free.
    EXPECT_EQ(text.size(), 28u * 8u + 27u);
    EXPECT_EQ(text.substr(text.size() - 8), "1TYPE027");
}

TEST_F(ElemBoardProfileTest, PickProfileOfTheDrawingToFillMade)
{
    OpenPage();
    ChoosePaneling(3);
    const std::vector<API_Guid> before = hostapp::Application::Get().ElementGuids();
    Click(5, 5, "origin");
    Press(CWoxElemBoardTool::kToFill);
    std::vector<API_Guid> made;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids())
        if (std::find(before.begin(), before.end(), g) == before.end())
            made.push_back(g);
    ASSERT_EQ(made.size(), 8u);
    Select(made);
    Press(CWoxElemBoardTool::kPickProfile);
    EXPECT_EQ(PageStatus(), "Worked on 8 element(s).");
    const XmlNode p = Page()->Profile();
    // The paneling is rebuilt from the drawn elements, so its numbers are formatted anew: three
    // decimals for lengths across and four for the thickness, unlike the source text.
    EXPECT_EQ(XmlFindAttr(p, "height"), "0.100");
    EXPECT_EQ(XmlFindAttr(p, "thickness"), "0.0200");
    EXPECT_EQ(XmlFindAttr(XmlFindPath(p, "panel"), "x1"), "0.000");
    EXPECT_EQ(XmlFindAttr(XmlFindPath(p, "panel"), "x2"), "0.050");
    // The path index counts from 1, so panel[2] is the second panel. Its x values are measured
    // from the start of the drawing and not from the clicked point at 5.
    EXPECT_EQ(XmlFindAttr(XmlFindPath(p, "panel[2]"), "x1"), "0.050");
    EXPECT_EQ(XmlFindAttr(XmlFindPath(p, "panel[2]"), "x2"), "0.100");
}

// --- projection boards

// A projection board of the model board in a drawing (its master linked by 2000), at (x, y).
API_Guid ProjectBoard(const API_Guid& modelGuid, double x, double y)
{
    API_Guid made = APINULLGuid;
    CWoxOpEnv env;
    auto* model = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(modelGuid, kElemKindBoard));
    auto* projection = dynamic_cast<CWoxBoardPanel*>(model->Duplicate(nullptr, 0));
    // The projection joins the container before it is set up from the model, so that the
    // environment knows both boards when it is closed.
    EXPECT_TRUE(env.Container().Add(projection));
    WoxProjRecord view;
    view.type = 10;
    EXPECT_TRUE(projection->ProjInit(view, model, 0));
    projection->Elem().object.pos = {x, y};
    woxtest::InUndoStep([&] {
        // The projection is saved before the links are made, because its guid is needed for the
        // link from the model. Both directions are added: the master link leads the page from the
        // drawing to the model board, the other one back.
        projection->SaveElem(true, false);
        projection->GetElemRefs().Add(kRefMaster, modelGuid, 1);
        model->GetElemRefs().Add(kRefProjection, projection->Guid(), 1);
        made = projection->Guid();
        EXPECT_TRUE(env.Close());
    });
    return made;
}

TEST_F(ElemBoardExplodeTest, ProjectionBoardsStandForTheirMasters)
{
    const API_Guid master = PlacePaneled(0);
    const API_Guid projection = ProjectBoard(master, 10, 20);
    ASSERT_NE(projection, APINULLGuid);
    EXPECT_EQ(ParamOf(projection, "iProjCode"), 10);
    OpenPage();
    // The page shows the master's values.
    Select({projection});
    EXPECT_TRUE(Info(CWoxElemBoardTool::kStackingHeight).enabled);
    EXPECT_DOUBLE_EQ(Info(CWoxElemBoardTool::kStackingHeight).value, 0.1);
    // Lock of the projection board locks its master.
    Press(CWoxElemBoardTool::kLocked);
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    EXPECT_EQ(ParamOf(master, "iElemLocked"), 1);
    EXPECT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(ParamOf(master, "iElemLocked"), 0);
    // Explode of the projection with its master: the master converted once, both get the
    // settings.
    const size_t before = ElementCount();
    // The projection leads to the same master that is also selected, so a conversion for each
    // entry would make the planks twice. The count of 1 shows that it happens once.
    Select({projection, master});
    Press(CWoxElemBoardTool::kExplode);
    EXPECT_EQ(PageStatus(), "Worked on 1 element(s).");
    EXPECT_GT(ElementCount(), before);
    EXPECT_EQ(ParamOf(master, "iElemLocked"), 1);
    EXPECT_EQ(ParamOf(projection, "iElemLocked"), 1);
}

}  // namespace
