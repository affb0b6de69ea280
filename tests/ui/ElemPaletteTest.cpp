// The element palette and its add and edit page: page switches, the stored page record
// "WEAE", the element type and anchor popups, and the commands of the page.

#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "GSDisposable.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "PointInput.h"
#include "UC.h"
#include "UiTestSupport.h"
#include "elements/ElemDoc.h"
#include "elements/ElemSettings.h"
#include "elements/templates/ElemTemplates.h"
#include "ui/base/PendingPage.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemBoardTool.h"
#include "ui/elements/ElemPalette.h"
#include "ui/elements/ElemCornerTool.h"
#include "ui/elements/ElemSettingTool.h"

namespace {

using hostapp::HostEdits;
using hostapp::HostUi;
using uitest::UiFixture;

constexpr short kElemPaletteRes = 31215;
constexpr short kAddEditRes = 31216;
// Indexed by page number, which counts from 1. Entry 0 is a filler that no page uses, and it
// equals what PageRes returns when no page is open.
const short kPageRes[] = {0, kAddEditRes, 31225, 31224, 31217, 31226};
// The wall tilt expected in every saved record of StoredRecordTable: the record's default, since
// no case there sets a tilt.
const double kHalfPi = 1.5707963267948966;

// A: no "tolist"; HIDDEN: tolist 0; L3: three layers, the core's "anchorname2" where the
// outer layer's "anchorname1" is (no space between them).
const char* const kElemTypesXml =
    "<woxbuilder><elem><elemtypes>\n"
    "  <elemtype id='A' name='Wall A'><layers><layer type='core' thickness='0.2' anchorname1='Inside'"
    " anchorname2='Outside'/></layers></elemtype>\n"
    "  <elemtype id='HIDDEN' tolist='0'><layers><layer type='core' thickness='0.1'/></layers></elemtype>\n"
    "  <elemtype id='L3' tolist='1'><layers>"
    "<layer type='in' thickness='0.05' anchorname1='Board'/>"
    "<layer type='core' thickness='0.15' anchorname1='Core in' anchorname2='Core out'/>"
    "<layer type='out' thickness='0.03' anchorname1='Cladding' anchorname2='Face'/>"
    "</layers></elemtype>\n"
    "</elemtypes></elem></woxbuilder>\n";

// Fixture for tests that drive the real palette through the simulated host. The helpers look up
// the open panels afresh at each call instead of keeping pointers, because opening, closing and
// page switches replace the objects behind them. Tests set preferences first, then open the
// palette, then press items and compare what the panel shows with what was stored.
class ElemPaletteTest : public UiFixture {
protected:
    // Base setup comes first because dataDir_ is used here. The elements file is written before
    // the document is reset, so the next load finds these types. The page record is emptied, so a
    // test that stores none starts from the defaults. The language is fixed because the tests
    // compare English texts.
    void SetUp() override
    {
        UiFixture::SetUp();
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        HostUi::Get().SetClock(5000);
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kElemTypesXml);
        GetElemDoc().Reset();
        WoxSettings().WritePref(kElemPageSettingsTag, 0, 0, nullptr, 0);
    }
    // Null while the palette is closed: a dynamic_cast of a null pointer gives null, so callers
    // need just one check.
    static CWoxToolPaletteElem* Palette() { return dynamic_cast<CWoxToolPaletteElem*>(GetElemPalette()); }
    // Null when the palette is closed and also when it shows a page other than the add and edit
    // page. Helpers that dereference the result, such as PopupTexts, need page 1 open.
    static CWoxElemAddEditTool* Page()
    {
        return Palette() != nullptr ? dynamic_cast<CWoxElemAddEditTool*>(Palette()->CurrentPage()) : nullptr;
    }
    // Returns a reference, so a missing panel can't be reported as null. The exception ends the
    // test at once and names the resource.
    static DG::Panel& Panel(short resId)
    {
        DG::Panel* p = hostdg::FindOpenPanel(resId);
        if (p == nullptr)
            throw std::runtime_error("no open panel " + std::to_string(resId));
        return *p;
    }
    static short PageRes()
    {
        return Palette() != nullptr && Palette()->CurrentPage() != nullptr ? Palette()->CurrentPage()->GetResourceId()
                                                                            : 0;
    }
    // The pressed state of palette items 1 to 5, which are the page icons. The vector counts from
    // 0, so page k is found at k - 1.
    static std::vector<bool> Icons()
    {
        std::vector<bool> r;
        for (short i = 1; i <= 5; ++i) {
            hostdg::ItemInfo info;
            hostdg::GetItemInfo(Panel(kElemPaletteRes), i, info);
            r.push_back(info.value != 0);
        }
        return r;
    }
    // A failed lookup is recorded as a test failure with the item number, but the test goes on
    // with whatever the info then holds.
    static hostdg::ItemInfo Info(short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(Panel(kAddEditRes), item, info)) << item;
        return info;
    }
    static std::string Text(short item) { return Info(item).text; }
    static double Value(short item) { return Info(item).value; }
    // The texts of a popup of the page.
    static std::vector<std::string> PopupTexts(short item)
    {
        UC::UC257 popup(*Page(), item);
        std::vector<std::string> r;
        // Popup entries count from 1, so the last one has the number of the item count.
        for (int32_t i = 1; i <= popup.GetItemCount(); ++i)
            r.push_back(popup.GetItemText(i).ToCP1252());
        return r;
    }
    // The number of the chosen entry, counted from 1. To look it up in the result of PopupTexts,
    // subtract 1.
    static int32_t PopupValue(short item) { return UC::UC257(*Page(), item).GetValue(); }
    // Puts raw bytes in place of the page record, of whatever length, so that short, long and
    // damaged records can be tried. Call it while the palette is closed, as the tests load the
    // record by opening the page.
    static void StoreRecord(const std::string& bytes)
    {
        WoxSettings().WritePref(kElemPageSettingsTag, int32_t(bytes.size()), 0, bytes.data(), 1);
    }
    static std::string StoredBytes()
    {
        const DataBlockHeader* h = nullptr;
        const char* p = WoxSettings().ReadPref(kElemPageSettingsTag, &h, 1);
        // The length comes from the block header, not from a terminator, because the record is
        // binary and has zero bytes inside. Without a block the result is an empty string.
        return p != nullptr ? std::string(p, size_t(h->size)) : std::string();
    }
    // Decodes the stored bytes through the record's own Read. It starts from a default record, so
    // fields that the stored bytes don't reach keep their defaults.
    static CWoxElemSettings StoredRecord()
    {
        const std::string bytes = StoredBytes();
        CWoxElemSettings r;
        r.Read(bytes.data(), bytes.size());
        return r;
    }
    static void OpenPalette()
    {
        // The call toggles, so it must not run on an open palette, which it would close. The
        // assertion leaves just this helper on failure, not the calling test.
        if (Palette() == nullptr) {
            ASSERT_TRUE(PaletteToggle(2, true));
        }
    }
    static void ClosePalette()
    {
        if (Palette() != nullptr) {
            // The toggle returns the new state, so false means that the palette is now closed.
            EXPECT_FALSE(PaletteToggle(2, true));
        }
        // Runs even if the palette was closed already, so that closed panels don't stay behind for
        // the next round of a table test.
        hostdg::DeleteCollected();
    }
};

// --- the palette

TEST_F(ElemPaletteTest, StoredPageNumbers)
{
    struct Case {
        int32_t stored;
        int32_t shown;
    };
    // Pages 1 to 5 exist. A stored 0, 6 or -1 is out of range and falls back to page 1, and the
    // corrected number is written to the preferences: 6 is stored, page 1 opens, and 1 is read
    // back.
    const Case cases[] = {{0, 1}, {1, 1}, {3, 3}, {6, 1}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WoxSettings().Prefs().elemPage = c.stored;
        // With false as second argument nothing is opened or closed. The result tells what a
        // toggle would lead to: true while closed, false while open. The call two lines below
        // relies on the palette being still closed.
        EXPECT_TRUE(PaletteToggle(2, false)) << "closed";
        ASSERT_TRUE(PaletteToggle(2, true));
        EXPECT_FALSE(PaletteToggle(2, false));
        EXPECT_EQ(PageRes(), kPageRes[c.shown]);
        EXPECT_EQ(WoxSettings().Prefs().elemPage, c.shown);
        std::vector<bool> icons(5, false);
        icons[size_t(c.shown - 1)] = true;
        EXPECT_EQ(Icons(), icons);
        EXPECT_EQ(Panel(kElemPaletteRes).GetTitle().ToUTF8(), "Wox elements, Alt+Shift+F1 Help");
        ClosePalette();
        EXPECT_EQ(Palette(), nullptr);
    }
}

TEST_F(ElemPaletteTest, IconsSwitchPages)
{
    OpenPalette();
    // The repeated 1 presses the icon of the page already shown. That must keep the page and leave
    // the icon pressed instead of releasing it as a plain toggle button would.
    for (short k : {2, 3, 4, 5, 1, 1, 4}) {
        SCOPED_TRACE(k);
        CWoxToolChild* before = Palette()->CurrentPage();
        EXPECT_EQ(hostdg::PressItem(Panel(kElemPaletteRes), k), "");
        EXPECT_EQ(PageRes(), kPageRes[k]);
        EXPECT_NE(Palette()->CurrentPage(), nullptr);
        (void)before;
        std::vector<bool> icons(5, false);
        icons[size_t(k - 1)] = true;
        EXPECT_EQ(Icons(), icons) << "exactly the shown page's icon is pressed";
        EXPECT_EQ(WoxSettings().Prefs().elemPage, k);
        if (k == 2) {
            EXPECT_NE(dynamic_cast<CWoxElemCornerTool*>(Palette()->CurrentPage()), nullptr) << "the corners page";
        } else if (k == 3) {
            EXPECT_NE(dynamic_cast<CWoxElemSettingTool*>(Palette()->CurrentPage()), nullptr) << "the options page";
        } else if (k == 5) {
            EXPECT_NE(dynamic_cast<CWoxElemBoardTool*>(Palette()->CurrentPage()), nullptr) << "the boards page";
        } else if (k != 1) {
            // Reached for page 4 alone, since 2, 3 and 5 are handled above and 1 is excluded.
            EXPECT_NE(dynamic_cast<CWoxPendingPage*>(Palette()->CurrentPage()), nullptr) << "not built yet";
        }
        // The palette takes the height of the page shown plus 47 for its own part, so each switch
        // has to resize it.
        EXPECT_EQ(Palette()->GetClientHeight(), 47 + Palette()->CurrentPage()->GetHeight());
    }
}

TEST_F(ElemPaletteTest, IconClickDuringAnInputCancelsIt)
{
    OpenPalette();
    Palette()->SwitchPage(2);
    CWoxToolChild* page = Palette()->CurrentPage();
    const int32_t cancels = hostapp::InputCancels();
    // A global flag that stands for a running point input. It has to be cleared again below, or
    // the second press would be treated as a cancel too.
    SetInputInProgress(true);
    // This press ends the input and does nothing else. The page, the stored page number and the
    // icons must stay those of page 2, although the user hit icon 4.
    EXPECT_EQ(hostdg::PressItem(Panel(kElemPaletteRes), 4), "");
    SetInputInProgress(false);
    EXPECT_EQ(hostapp::InputCancels(), cancels + 1);
    EXPECT_EQ(Palette()->CurrentPage(), page);
    EXPECT_EQ(WoxSettings().Prefs().elemPage, 2);
    EXPECT_EQ(Icons(), (std::vector<bool>{false, true, false, false, false})) << "the icon of the page shown";
    // The same press without a running input switches the page, which shows that the first one was
    // held back by the flag.
    EXPECT_EQ(hostdg::PressItem(Panel(kElemPaletteRes), 4), "");
    EXPECT_EQ(PageRes(), kPageRes[4]);
}

TEST_F(ElemPaletteTest, ClosedPaletteHooksDoNothing)
{
    // The hooks are called while no palette exists. None of them may create one as a side effect.
    // Opening would store page 1, so a stored page number still at 0 proves that nothing was
    // opened in between.
    EXPECT_EQ(GetElemPalette(), nullptr);
    CloseElemPalette();
    UpdateElemPaletteTitle();
    RefreshElemPalette(nullptr);
    UpdateAllPaletteTitles();
    RefreshAllPalettes(nullptr);
    EXPECT_EQ(GetElemPalette(), nullptr);
    EXPECT_TRUE(hostdg::OpenPanels().empty());
    EXPECT_EQ(WoxSettings().Prefs().elemPage, 0) << "nothing stored";
    // Open, the hooks reach it; closed again by the close-all of the manager.
    OpenPalette();
    WoxSettings().Prefs().autoUpdateOff = 1;
    // Changing the preference alone doesn't redraw the title. The update call has to follow it for
    // the prefix to appear.
    UpdateElemPaletteTitle();
    EXPECT_EQ(Panel(kElemPaletteRes).GetTitle().ToUTF8(), "Update automation off - Wox elements, Alt+Shift+F1 Help");
    CloseAllPalettes();
    EXPECT_EQ(GetElemPalette(), nullptr);
}

TEST_F(ElemPaletteTest, ReopenedPaletteReadsTheEditedElementsFile)
{
    OpenPalette();
    // HIDDEN is missing because of its tolist 0, while type A is listed without that attribute.
    // The empty text is the separator, and the entry for an unknown type closes the list.
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemType),
              (std::vector<std::string>{"Own element types...", "", "Wall A", "L3", "Unknown"}));
    ClosePalette();
    std::string edited = kElemTypesXml;
    // The new name has the same length as the old one, so the file size doesn't change. A reload
    // that compared sizes only would miss this edit.
    edited.replace(edited.find("Wall A"), 6, "Wall B");
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", edited);
    OpenPalette();
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemType),
              (std::vector<std::string>{"Own element types...", "", "Wall B", "L3", "Unknown"}));
}

// --- the page record

struct RecordCase {
    const char* name;
    std::string bytes;
    // after LoadSettings
    std::string typeShown;
    double bottom;  // item 12
    double top;     // item 10
    int32_t levelRefEntry;
    // the record saved next
    std::string savedType;
    int32_t savedLevelRef;
    int32_t savedStory;
    double savedTilt;
};

// Builds a record from the defaults plus the given edit, then forces it to the wanted size. A
// smaller size cuts off the end; a larger one is filled up with 'x', so that bytes beyond the
// record can't pass for zeros.
std::string RecordBytes(const std::function<void(CWoxElemSettings&)>& edit, size_t size)
{
    CWoxElemSettings r;
    edit(r);
    std::string bytes(reinterpret_cast<const char*>(r.Bytes()), CWoxElemSettings::kSize);
    bytes.resize(size, 'x');
    return bytes;
}

TEST_F(ElemPaletteTest, StoredRecordTable)
{
    hostapp::Application::Get().Stories() = {{0, 0.0, "Ground"}, {1, 3.0, "Upper"}};
    // The current story is 1 at 3.0, not the ground story, so a mix-up of project zero and current
    // story would show as a difference of 3.0.
    hostapp::Application::Get().SetCurrentStory(1);
    // The values most cases share. The type id is in lower case on purpose: the lookup ignores
    // case, and the next save writes the spelling of the elements file, "L3".
    auto typed = [](CWoxElemSettings& r) {
        CWoxElemSettings::SetText(r.typeId, "l3");
        r.bottomSet = 1;
        r.bottomLevel = 0.5;
        r.topLevel = 2.5;
        r.levelReference = 1;
        r.elevationStory = 1;
        r.roofRaise = 0.25;
    };
    std::string unterminated = RecordBytes(typed, 664);
    // The four fills cover text fields completely, including their last bytes, so no terminator is
    // left: bytes 0 to 31, 136 to 263, 312 to 439 and 440 to 503. The last range holds two fields
    // of 32 bytes. Loading has to end each text itself, and the type id then matches no type.
    std::memset(&unterminated[0], 'Q', 32);
    std::memset(&unterminated[136], 'Q', 128);
    std::memset(&unterminated[312], 'Q', 128);
    std::memset(&unterminated[440], 'Q', 64);
    // With 100 bytes the levels are still read, but the elevation story lies further back and
    // keeps its default 0. A level reference of 0 selects entry 1 and is saved as 1. Story 7
    // doesn't exist here and is saved as 1. An id without a type shows "Unknown" and is saved
    // empty, so the stale text doesn't survive the next save.
    const RecordCase cases[] = {
        {"no block", "", "Unknown", 0.0, 0.0, 1, "", 1, 0, kHalfPi},
        {"100 bytes keep the defaults behind", RecordBytes(typed, 100), "L3", 0.5, 2.5, 1, "L3", 1, 0, kHalfPi},
        {"664 bytes", RecordBytes(typed, 664), "L3", 0.5, 2.5, 1, "L3", 1, 1, kHalfPi},
        {"700 bytes are cut", RecordBytes(typed, 700), "L3", 0.5, 2.5, 1, "L3", 1, 1, kHalfPi},
        {"unterminated texts", unterminated, "Unknown", 0.5, 2.5, 1, "", 1, 1, kHalfPi},
        {"level reference 0 is project zero", RecordBytes([&](CWoxElemSettings& r) { typed(r); r.levelReference = 0; }, 664),
         "L3", 0.5, 2.5, 1, "L3", 1, 1, kHalfPi},
        {"story outside the stories", RecordBytes([&](CWoxElemSettings& r) { typed(r); r.elevationStory = 7; }, 664),
         "L3", 0.5, 2.5, 1, "L3", 1, 1, kHalfPi},
        {"stale type id", RecordBytes([&](CWoxElemSettings& r) { typed(r); CWoxElemSettings::SetText(r.typeId, "GONE"); }, 664),
         "Unknown", 0.5, 2.5, 1, "", 1, 1, kHalfPi},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The page must be closed before the new record is stored, since it is the opening that
        // loads it.
        ClosePalette();
        if (c.bytes.empty())
            WoxSettings().WritePref(kElemPageSettingsTag, 0, 0, nullptr, 0);
        else
            StoreRecord(c.bytes);
        // The cases need the add and edit page, and the palette opens on the page stored here.
        WoxSettings().Prefs().elemPage = 1;
        OpenPalette();
        ASSERT_NE(Page(), nullptr);
        const std::vector<std::string> types = PopupTexts(CWoxElemAddEditTool::kElemType);
        EXPECT_EQ(types.at(size_t(PopupValue(CWoxElemAddEditTool::kElemType) - 1)), c.typeShown);
        EXPECT_NEAR(Value(CWoxElemAddEditTool::kBottom), c.bottom, 1e-9);
        EXPECT_NEAR(Value(CWoxElemAddEditTool::kTop), c.top, 1e-9);
        EXPECT_EQ(PopupValue(CWoxElemAddEditTool::kLevelRef), c.levelRefEntry);
        // Taken after opening and before the first save, so it holds the bytes as they were put
        // in. The comparison of the last byte below needs them.
        const std::string before = StoredBytes();
        // A change of a box that saves only: the record is written.
        EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kUseGrid), "");
        const std::string after = StoredBytes();
        ASSERT_EQ(after.size(), 664u);
        const CWoxElemSettings r = StoredRecord();
        EXPECT_EQ(std::string(r.typeId), c.savedType);
        EXPECT_EQ(r.levelReference, c.savedLevelRef);
        EXPECT_EQ(r.elevationStory, c.savedStory);
        EXPECT_DOUBLE_EQ(r.tilt, c.savedTilt);
        // No case sets this field, so one press of the box turns the default 0 into 1.
        EXPECT_EQ(r.useGrid, 1);
        // Byte 663 is the last one of the record. The page has to carry it over from a full-length
        // record; for a shorter one the default 0 is expected.
        EXPECT_EQ(after[663], before.size() >= 664 ? before[663] : 0) << "the tail passes through";
        // Every text field ends with its terminator.
        for (size_t end : {31u, 263u, 439u, 471u, 503u}) {
            EXPECT_EQ(after[end], '\0') << end;
        }
        // The raise is not shown on this page, so it has to come through load and save unchanged.
        // Shorter records don't contain it and are left out.
        if (!c.bytes.empty() && c.bytes.size() >= 272) {
            EXPECT_DOUBLE_EQ(r.roofRaise, 0.25) << "the dialog's fields pass through";
        }
    }
}

// The record keeps the layer name as UTF-8 in 128 bytes, 136 to 263, which leaves 127 for text.
// The 126 letters fit, but the next character would need bytes 127 and 128. A cut at 127 would
// leave half a character, so the name has to end after 126.
TEST_F(ElemPaletteTest, LongLayerNameIsCutAtACharacterBoundary)
{
    std::string name(126, 'a');
    name += "\xC3\xA4\xC3\xA4";  // two 2-byte characters: 130 bytes in UTF-8
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    char ansi[256];
    // The host holds attribute names in the ANSI code page, where the two last characters take one
    // byte each. The name is 128 bytes there and grows to 130 when it is converted back for the
    // record.
    Utf8ToAnsi(name.c_str(), ansi, int(sizeof ansi));
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", ansi);
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    OpenPalette();
    // The layer item takes the attribute index as its value, and setting it makes the page save.
    EXPECT_EQ(hostdg::SetItemValue(Panel(kAddEditRes), CWoxElemAddEditTool::kLayer, layer.header.index), "");
    const CWoxElemSettings r = StoredRecord();
    EXPECT_EQ(std::string(r.hostLayer), name.substr(0, 126)) << "cut before the character that would not fit";
    EXPECT_EQ(StoredBytes()[263], '\0');
}

// Changing the level reference with nothing selected changes only the reference: the levels
// saved next move by the difference of the reference levels.
TEST_F(ElemPaletteTest, LevelReferenceChangeKeepsTheEdits)
{
    hostapp::Application::Get().Stories() = {{0, 0.0, "Ground"}, {1, 3.0, "Upper"}};
    hostapp::Application::Get().SetCurrentStory(1);
    StoreRecord(RecordBytes(
        [](CWoxElemSettings& r) {
            r.bottomLevel = 0.5;
            r.topLevel = 2.5;
            r.levelReference = 1;
        },
        664));
    OpenPalette();
    // Entry 4 is measured from a level 3.0 away from that of entry 1. The box goes on showing 0.5,
    // now read against the new reference.
    EXPECT_EQ(hostdg::SetItemValue(Panel(kAddEditRes), CWoxElemAddEditTool::kLevelRef, 4), "");
    EXPECT_NEAR(Value(CWoxElemAddEditTool::kBottom), 0.5, 1e-9);
    // This press is there for the save it causes. The stored levels take up the shift at that
    // point: 0.5 + 3.0 = 3.5 and 2.5 + 3.0 = 5.5.
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kUseGrid), "");
    const CWoxElemSettings r = StoredRecord();
    EXPECT_EQ(r.levelReference, 4);
    EXPECT_NEAR(r.bottomLevel, 3.5, 1e-9);
    EXPECT_NEAR(r.topLevel, 5.5, 1e-9);
}

// --- popups

TEST_F(ElemPaletteTest, TypePopupEntriesAndCodes)
{
    CWoxElemTemplates& templates = GetElemDoc().Templates();
    (void)templates;
    OpenPalette();
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemType),
              (std::vector<std::string>{"Own element types...", "", "Wall A", "L3", "Unknown"}));
    // One code per entry, in popup order. Negative codes mark the special entries: -99 the own
    // types command, -98 the separator, -97 unknown. Codes from 0 up are positions in the element
    // type list, hidden types included, so HIDDEN takes up 1 and L3 has code 2.
    EXPECT_EQ(Page()->TypeCodes(), (std::vector<int32_t>{-99, -98, 0, 2, -97}));
    EXPECT_EQ(Page()->GetElemTypeEntry(9), 0) << "outside the list";
}

// A stored offset, the popup entry it should select, and whether the page should report that the
// offset had to change.
struct AnchorCase {
    const char* name;
    const char* type;
    double stored;
    int32_t entry;
    bool changed;
};

TEST_F(ElemPaletteTest, AnchorPopupPicksTheNearestEntry)
{
    // L3 has its anchors at the layer borders: Board 0, Core in 0.05, Core out 0.05 + 0.15 = 0.20,
    // Cladding 0.20, Face 0.23. At 0.2 entries 3 and 4 coincide and 4 wins. An offset of 0.1 is
    // 0.05 from Core in and 0.1 from Core out, so entry 2 is taken and the status warns. For
    // 0.2004 the difference is small enough to pass without a warning.
    const AnchorCase cases[] = {
        {"exact first", "L3", 0.0, 1, false},
        {"core in", "L3", 0.05, 2, false},
        {"a later anchorname1 wins over the anchorname2 at the same place", "L3", 0.2, 4, false},
        {"within the tolerance", "L3", 0.2004, 4, false},
        {"face", "L3", 0.23, 5, false},
        {"off every anchor", "L3", 0.1, 2, true},
        {"one layer: outside", "A", 0.2, 2, false},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClosePalette();
        StoreRecord(RecordBytes(
            [&](CWoxElemSettings& r) {
                CWoxElemSettings::SetText(r.typeId, c.type);
                r.anchorOffset = c.stored;
            },
            664));
        OpenPalette();
        EXPECT_EQ(PopupValue(CWoxElemAddEditTool::kElemAnchor), c.entry);
        EXPECT_EQ(Text(CWoxElemAddEditTool::kStatus), c.changed ? "Anchor offset changed - please check" : "");
    }
    // The last case left type A open, so its two anchors are listed, each with its offset to three
    // decimals.
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemAnchor),
              (std::vector<std::string>{"Inside (0.000)", "Outside (0.200)"}));
}

// Without a type the anchor popup keeps its entries, and the stored position stays.
TEST_F(ElemPaletteTest, NoTypeKeepsTheAnchors)
{
    StoreRecord(RecordBytes(
        [](CWoxElemSettings& r) {
            CWoxElemSettings::SetText(r.typeId, "L3");
            r.anchorOffset = 0.05;
        },
        664));
    OpenPalette();
    const std::vector<std::string> anchors = PopupTexts(CWoxElemAddEditTool::kElemAnchor);
    // The unknown entry is the last one, and there is one code per entry, so the number of codes
    // is its entry number.
    const int32_t unknown = int32_t(Page()->TypeCodes().size());
    EXPECT_EQ(hostdg::SetItemValue(Panel(kAddEditRes), CWoxElemAddEditTool::kElemType, unknown), "");
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemAnchor), anchors);
    const CWoxElemSettings r = StoredRecord();
    EXPECT_EQ(std::string(r.typeId), "");
    // The offset is kept although the type is gone, so choosing a type again can start from the
    // old position.
    EXPECT_NEAR(r.anchorOffset, 0.05, 1e-12);
}

TEST_F(ElemPaletteTest, SourceAnchorTexts)
{
    OpenPalette();
    // With nothing selected the page uses the wall texts.
    EXPECT_EQ(Text(CWoxElemAddEditTool::kSourceAnchorLabel), "Wall's:");
    EXPECT_EQ(Text(CWoxElemAddEditTool::kMoveLabel), "Move right:");
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kSourceAnchor),
              (std::vector<std::string>{"Right", "Left", "Reference line"}));
    struct Case {
        API_ElemTypeID type;
        const char* label;
        const char* move;
        int32_t kind;
    };
    // The wall comes last, so the texts and the third anchor entry must also come back after the
    // slab had replaced them.
    const Case cases[] = {{API_RoofID, "Roof's:", "Move up:", 1},
                          {API_SlabID, "Slab's:", "Move up:", 2},
                          {API_WallID, "Wall's:", "Move right:", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const API_Guid g = hostapp::Application::Get().AddElement(c.type, 0, 1);
        // The selection is emptied first, so that the new element is the only one the page can
        // take its type from.
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select({g}, true);
        // Called directly, as the test doesn't depend on the host telling the page about the new
        // selection. The result is the kind of source: 0 wall, 1 roof, 2 slab.
        EXPECT_EQ(Page()->UpdateAnchorTexts(nullptr), c.kind);
        EXPECT_EQ(Text(CWoxElemAddEditTool::kSourceAnchorLabel), c.label);
        EXPECT_EQ(Text(CWoxElemAddEditTool::kMoveLabel), c.move);
        // Only a wall has a reference line, so it offers three anchors and the other kinds two.
        EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kSourceAnchor).size(), c.kind == 0 ? 3u : 2u);
    }
}

// --- commands

TEST_F(ElemPaletteTest, CommandsWithNothingSelectedChangeNothing)
{
    // One command with the way to start it and its expected answer. Commands report a missing
    // selection either in a message box or in the status line, never in both, so each row has at
    // most one of the two texts.
    struct Case {
        short item;
        int popupItem;
        const char* hotKey;
        const char* name;
        const char* box;  // the message box shown, or null
        const char* status;
    };
    const char* const selectElem = "Please select element object first";
    const Case cases[] = {
        {CWoxElemAddEditTool::kToFill, 0, nullptr, "CWoxElemAddEditTool::ToFill", nullptr, selectElem},
        {CWoxElemAddEditTool::kPickFromFill, 0, nullptr, "CWoxElemAddEditTool::PickFromFill", nullptr,
         "Target not known - please create fill first"},
        {CWoxElemAddEditTool::kSwapView, 0, nullptr, "CWoxElemAddEditTool::SwapViewingDirection", selectElem, ""},
        {CWoxElemAddEditTool::kMoreSettings, 0, nullptr, "CWoxElemAddEditTool::RunSettingsDialog", nullptr, ""},
        {CWoxElemAddEditTool::kCreate, 0, "Alt+3", "CWoxElemAddEditTool::CreateFromSources",
         "Please select source elements first (walls, slabs or roofs)", ""},
        {CWoxElemAddEditTool::kPlaceWithLine, 0, "Alt+4", "CWoxElemAddEditTool::PlaceWithLine", nullptr, ""},
        {CWoxElemAddEditTool::kCreatePlanks, 0, "Alt+5", "CWoxElemAddEditTool::Replank", selectElem, ""},
        {CWoxElemAddEditTool::kCreatePlanks, 1, nullptr, "CWoxElemAddEditTool::Replank", selectElem, ""},
        {CWoxElemAddEditTool::kUpdate, 0, "Alt+6", "CWoxElemAddEditTool::Replank", selectElem, ""},
        {CWoxElemAddEditTool::kUpdate, 2, nullptr, "CWoxElemAddEditTool::Replank", selectElem, ""},
        {CWoxElemAddEditTool::kGiveIds, 0, nullptr, "CWoxElemAddEditTool::GiveIds", nullptr,
         "Gave ID to 0 elements, 0 different"},
    };
    OpenPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass presses the item on the page. The second sends the hot key to the palette
        // panel, and rows without a key skip it.
        for (bool key : {false, true}) {
            if (key && c.hotKey == nullptr)
                continue;
            // Counted anew for each pass, so that the checks below measure this one command and
            // not the ones before it.
            const size_t boxes = hostapp::ShownMessageBoxes().size();
            const size_t steps = HostEdits::Get().UndoDepth();
            // Answers must be queued before the press, because the command runs to its end within
            // it.
            if (c.box != nullptr)
                hostapp::QueueMessageBoxAnswer(IDOK, c.box, c.name);
            // The settings dialog opens even without a selection, so it needs an answer of its
            // own: false closes it as cancelled.
            if (c.item == CWoxElemAddEditTool::kMoreSettings)
                hostdg::QueueDialogAnswer([](DG::ModalDialog&) { return false; }, c.name, "31230");
            // Placing by a line needs no selected element and goes straight to the input. The
            // queued cancel ends that input, so nothing is placed and no undo step arises.
            if (c.item == CWoxElemAddEditTool::kPlaceWithLine) {
                hostapp::QueuedClick cancel;
                cancel.cancel = true;
                cancel.prompt = "Enter line for the object";
                hostapp::QueueClick(cancel);
            }
            if (key) {
                bool processed = false;
                EXPECT_EQ(hostdg::PressHotKey(Panel(kElemPaletteRes), c.hotKey, processed), "");
            } else {
                EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), c.item, c.popupItem), "");
            }
            ASSERT_EQ(hostapp::ShownMessageBoxes().size(), boxes + (c.box != nullptr ? 1 : 0));
            EXPECT_EQ(Text(CWoxElemAddEditTool::kStatus), c.status);
            EXPECT_EQ(HostEdits::Get().UndoDepth(), steps) << "no undo step";
            // The setup left the record empty, so a full-length one after the first command shows
            // that it was saved although the command itself had nothing to work on.
            EXPECT_EQ(StoredBytes().size(), 664u) << "the command wrote the record first";
        }
    }
}

TEST_F(ElemPaletteTest, MarqueeCommands)
{
    OpenPalette();
    EXPECT_EQ(Text(CWoxElemAddEditTool::kShowMarquee), "Empty");
    // The button stays disabled until the page has taken over a marquee.
    EXPECT_FALSE(Info(CWoxElemAddEditTool::kShowMarquee).enabled);
    bool processed = false;
    EXPECT_EQ(hostdg::PressHotKey(Panel(kElemPaletteRes), "Alt+2", processed), "");
    EXPECT_EQ(Text(CWoxElemAddEditTool::kStatus), "Worked on 0 element(s).");
    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    m.box = {0, 0, 4, 3};
    HostEdits::Get().SetMarquee(m);
    // The page takes its own copy here, which is what makes the button read "Show".
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kGetMarquee), "");
    EXPECT_EQ(Text(CWoxElemAddEditTool::kStatus), "Worked on 1 element(s).");
    EXPECT_EQ(Text(CWoxElemAddEditTool::kShowMarquee), "Show");
    // The host's marquee is removed before the button is pressed, so the one found afterwards can
    // only have come from the page.
    HostEdits::Get().SetMarquee(hostapp::Marquee{});
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kShowMarquee), "");
    EXPECT_EQ(HostEdits::Get().GetMarquee().kind, API_MarqueeHorBox) << "put back into the host";
}

TEST_F(ElemPaletteTest, AltZeroSwitchesTheAutomation)
{
    OpenPalette();
    // Opens the planks palette as well. The switch is shared, so a key pressed in one palette has
    // to change the titles of both.
    ASSERT_TRUE(PaletteToggle(1, true));
    bool processed = false;
    EXPECT_EQ(hostdg::PressHotKey(Panel(kElemPaletteRes), "Alt+0", processed), "");
    EXPECT_EQ(WoxSettings().Prefs().autoUpdateOff, 1);
    EXPECT_EQ(Panel(kElemPaletteRes).GetTitle().ToUTF8(), "Update automation off - Wox elements, Alt+Shift+F1 Help");
    EXPECT_EQ(Panel(31200).GetTitle().ToUTF8(), "Update automation off - Wox planks, Alt+Shift+F1 Help");
    EXPECT_EQ(hostdg::PressHotKey(Panel(kElemPaletteRes), "Alt+0", processed), "");
    EXPECT_EQ(WoxSettings().Prefs().autoUpdateOff, 0);
    EXPECT_EQ(Panel(kElemPaletteRes).GetTitle().ToUTF8(), "Wox elements, Alt+Shift+F1 Help");
}

TEST_F(ElemPaletteTest, UpdateDimensionLinesIsPreferenceByte269)
{
    WoxSettings().Prefs().elemPageOption = 1;
    OpenPalette();
    // The preference is stored the other way round from the box: 1 means that the box is off. The
    // first press turns the box on and stores 0, the second stores 1 again.
    EXPECT_EQ(Value(CWoxElemAddEditTool::kUpdateDims), 0.0);
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kUpdateDims), "");
    EXPECT_EQ(WoxSettings().Prefs().elemPageOption, 0);
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kUpdateDims), "");
    EXPECT_EQ(WoxSettings().Prefs().elemPageOption, 1);
}

// While a pick of the tools runs, the page's reactions and commands do nothing.
TEST_F(ElemPaletteTest, InputInProgressShieldsThePage)
{
    OpenPalette();
    // Makes the page write a record first, so that the comparison below has real contents and not
    // an empty string.
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kUseGrid), "");
    const std::string stored = StoredBytes();
    const size_t boxes = hostapp::ShownMessageBoxes().size();
    SetInputInProgress(true);
    // Without the running input this press would flip the grid flag and save it, and the stored
    // bytes would differ.
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kUseGrid), "");
    EXPECT_EQ(hostdg::PressItem(Panel(kAddEditRes), CWoxElemAddEditTool::kToFill), "");
    SetInputInProgress(false);
    EXPECT_EQ(StoredBytes(), stored);
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes);
}

}  // namespace

namespace {

// "Own element types..." runs the own element types dialog; on Cancel the popup returns to
// the entry chosen last and nothing is saved or applied.
TEST_F(ElemPaletteTest, OwnTypesCancelReturnsToTheEntryChosenLast)
{
    StoreRecord(RecordBytes([](CWoxElemSettings& r) { CWoxElemSettings::SetText(r.typeId, "L3"); }, 664));
    OpenPalette();
    // Entry 4 is L3, after the command entry, the separator and Wall A. HIDDEN takes no place in
    // the popup.
    ASSERT_EQ(PopupValue(CWoxElemAddEditTool::kElemType), 4);
    const std::string stored = StoredBytes();
    int shown = 0;
    // Returning false cancels the dialog. The counter shows that it was opened once, and the empty
    // queue at the end that no answer was left over.
    hostdg::QueueDialogAnswer(
        [&shown](DG::ModalDialog&) {
            ++shown;
            return false;
        },
        "composite", "31252");
    // Setting entry 1 moves the popup to the command itself before the page reacts, so the page
    // has to remember L3 to get back to it.
    EXPECT_EQ(hostdg::SetItemValue(Panel(kAddEditRes), CWoxElemAddEditTool::kElemType, 1), "");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(PopupValue(CWoxElemAddEditTool::kElemType), 4) << "back on L3";
    EXPECT_EQ(StoredBytes(), stored);
    EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
}

}  // namespace

namespace {

// Element types and the composite template, with two own composites made from it, each of one
// layer instance.
const char* const kElemTemplatesXml =
    "<woxbuilder><elem><elemtypes>\n"
    "  <elemtype id='A' name='Wall A'><layers><layer type='core' thickness='0.2' anchorname1='Inside'/></layers>"
    "</elemtype>\n"
    "</elemtypes>\n"
    "<elemtemplates>\n"
    "  <elemtemplate templateid='TL' class='layer' templatename='Log layer' id='[id]' name='[name;default=Log]'>"
    "<layers><layer type='core' matid='LOG' thickness='[thickness;type=length;default=0.045]'/></layers>"
    "</elemtemplate>\n"
    "  <elemtemplate templateid='TC' class='composite' id='[id]' stamp='[idstamp]'/>\n"
    "</elemtemplates>\n"
    "</elem></woxbuilder>\n";

// Writes one own composite with a single layer that refers to the instance "Lay" of the same file.
// The second anchor name is empty, so each composite has one anchor, and its text tells which
// composite the page has loaded.
std::string OwnComposite(const std::string& id, const std::string& anchor)
{
    return "<composite based=\"TC\" id=\"" + id + "\" idstamp=\"\" type=\"composite\"><strings><replace source=\"id\">" + id +
           "</replace></strings><layers><layer ref=\"Lay\" "
           "anchorname1=\"" + anchor + "\" anchorname2=\"\" type=\"core\" studs=\"\" spacepre=\"0\"></layer>"
           "</layers></composite>\n";
}

// Adds own composites to the palette fixture: a different elements file, a user template file in
// the own files folder, and a list of recent ids, so that the type popup has entries beyond the
// plain element types.
class ElemPageTemplatesTest : public ElemPaletteTest {
protected:
    // The base setup writes its own elements file, so this one has to overwrite it afterwards and
    // reset the document a second time. Types and templates are then loaded before the recent ids
    // are set, which leaves the popup complete when a test opens the palette.
    void SetUp() override
    {
        ElemPaletteTest::SetUp();
        std::filesystem::create_directories(outDir_ + "/own");
        CWoxPrefsRecord& prefs = WoxSettings().Prefs();
        // Cleared over its full length, so that no rest of an earlier, longer path stays behind
        // the new one.
        std::memset(prefs.ownFilesFolder, 0, sizeof prefs.ownFilesFolder);
        std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\own\\");
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kElemTemplatesXml);
        woxtest::WriteRealFile(outDir_ + "/own/" + CWoxElemTemplates::kUserTemplateFileName,
                               "<templateinstances>\n<layer based=\"TL\" id=\"Lay\" type=\"layer\"><strings><replace "
                               "source=\"thickness\">0.1</replace><replace source=\"id\">Lay</replace></strings>"
                               "</layer>\n" +
                                   OwnComposite("C1", "First") + OwnComposite("C2", "Second") +
                                   "</templateinstances>\n");
        WoxSettings().ReloadMaterialsIfChanged();  // the settings as a running host has them
        GetElemDoc().Reset();
        GetElemDoc().LoadElemTypes(false);
        GetElemDoc().Templates().Load();
        // The recent list lives as long as the store: C1 first, then C2.
        GetElemDoc().Templates().MoveRecentToFront("C2");
        // Each call puts its id in front of the others, so the ids are given in reverse order of
        // the wanted list.
        GetElemDoc().Templates().MoveRecentToFront("C1");
    }
};

// A recent id of an own composite is an entry of the type popup: a stored id selects it
// whatever its case, choosing it stores its id.
TEST_F(ElemPageTemplatesTest, RecentInstanceInTheTypePopup)
{
    StoreRecord(RecordBytes([](CWoxElemSettings& r) { CWoxElemSettings::SetText(r.typeId, "c1"); }, 664));
    OpenPalette();
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemType),
              (std::vector<std::string>{"Own element types...", "C1", "C2", "", "Wall A", "Unknown"}));
    // Recent composites have codes counting down from -1, in the order of the recent list, and sit
    // between the command entry and the separator. Wall A keeps code 0, its position among the
    // element types.
    EXPECT_EQ(Page()->TypeCodes(), (std::vector<int32_t>{-99, -1, -2, -98, 0, -97}));
    EXPECT_EQ(PopupValue(CWoxElemAddEditTool::kElemType), 2);
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemAnchor), (std::vector<std::string>{"First (0.000)"}));
    // Entry 5 is Wall A, since the two composites push the separator to entry 4.
    EXPECT_EQ(hostdg::SetItemValue(Panel(kAddEditRes), CWoxElemAddEditTool::kElemType, 5), "");
    EXPECT_EQ(std::string(StoredRecord().typeId), "A");
    // C1 is still entry 2, so choosing an element type in between didn't change the order of the
    // recent list.
    EXPECT_EQ(hostdg::SetItemValue(Panel(kAddEditRes), CWoxElemAddEditTool::kElemType, 2), "");
    EXPECT_EQ(std::string(StoredRecord().typeId), "C1");
}

// "Own element types..." with OK on another composite: it becomes the first recent id, the
// popup shows it, and the page saves it with its anchors.
TEST_F(ElemPageTemplatesTest, OwnTypesOkTakesTheChosenComposite)
{
    StoreRecord(RecordBytes([](CWoxElemSettings& r) { CWoxElemSettings::SetText(r.typeId, "C1"); }, 664));
    OpenPalette();
    ASSERT_EQ(PopupValue(CWoxElemAddEditTool::kElemType), 2);
    std::vector<std::string> offered;
    hostdg::QueueDialogAnswer(
        [&offered](DG::ModalDialog& d) {
            UC::UC257 composites(d, 3);
            // The offered composites are read before the choice is changed, and compared after the
            // dialog has closed.
            for (int32_t i = 1; i <= composites.GetItemCount(); ++i)
                offered.push_back(composites.GetItemText(i).ToCP1252());
            // Selects the second composite, C2, inside the dialog. Returning true then closes it
            // with OK.
            EXPECT_EQ(hostdg::SetItemValue(d, 3, 2), "");
            return true;
        },
        "composite", "31252");
    EXPECT_EQ(hostdg::SetItemValue(Panel(kAddEditRes), CWoxElemAddEditTool::kElemType, 1), "");
    EXPECT_EQ(offered, (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(GetElemDoc().Templates().Recent(), (std::vector<std::string>{"C2", "C1"}));
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemType),
              (std::vector<std::string>{"Own element types...", "C2", "C1", "", "Wall A", "Unknown"}));
    // The entry number is the same as before the dialog, but C2 has moved to the front and now
    // stands there. The anchor text and the stored id below prove that the page really changed
    // over.
    EXPECT_EQ(PopupValue(CWoxElemAddEditTool::kElemType), 2);
    EXPECT_EQ(PopupTexts(CWoxElemAddEditTool::kElemAnchor), (std::vector<std::string>{"Second (0.000)"}));
    EXPECT_EQ(std::string(StoredRecord().typeId), "C2");
    EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
}

}  // namespace
