// The add-on's life in the host: start, project events, the menu item, unload and the
// configuration file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "AddOnLoader.h"
#include "DGHost.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "IOFiles.h"
#include "LibraryParts.h"
#include "scripting/AddOnData.h"
#include "shell/AddOnExports.h"
#include "shell/AddOnMain.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "ui/PaletteManager.h"

namespace {

using hostapp::HostUi;

// Drives the add-on through the host's loader and project events and checks what it leaves behind:
// menus, palettes, library kinds and the configuration file. Most tests prepare the file or the
// library first, then start the module, deliver events and look at the shared WoxSettings and
// HostUi objects. Preferences are read at start and written at quit or unload, so a file must be
// in place before Start. The last test instead runs the host program three times over one folder,
// to cover what passes from one process to the next.
constexpr const char* kCfgWin = "c:\\users\\woxuser\\documents\\WoxbuilderMain.cfg";
constexpr const char* kPlankGuid = "B42736C9-1A6B-4166-BC7C-6F3634E90C73";
constexpr const char* kBoardGuid = "4C1329E6-90D9-4203-972D-7B096B3D93E6";
constexpr short kMainPaletteRes = 31235;

// The main GUID says which kind of part this is, while the revision GUID is new on each call. Two
// parts made with the same main GUID therefore stand for two revisions of one kind.
hostapp::LibraryPart Part(const char* name, const char* mainGuid)
{
    hostapp::LibraryPart p;
    p.name = name;
    GS::StringToGuid(mainGuid, p.mainGuid);
    p.revisionGuid = GS::NewGuid();
    return p;
}

// Counts report lines, not occurrences: a line that holds the text twice counts once.
int CountReport(const std::string& part)
{
    const auto& lines = HostUi::Get().ReportLines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

class Lifecycle : public woxtest::HostFixture {
protected:
    // The library is a singleton that outlives a test, so it is emptied here. Tests rely on this
    // when they expect the first part they add to have index 1.
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::Library::Get().Clear();
        mod_.UseExports(&SetImportedFuncAddrs, &GetExportedFuncAddrs);
    }

    // An assertion that fails here only leaves this helper, not the calling test, which then goes
    // on with a module that is not started.
    void Start()
    {
        std::string error;
        ASSERT_TRUE(mod_.Start(&hostapp::Application::Get().FuncTable(), &context_, error)) << error;
    }

    // The real path of the file that kCfgWin names in Windows form. The add-on's side uses the
    // Windows name, while the tests read and damage the file through this one.
    std::string CfgPath() const { return configDir_ + "/WoxbuilderMain.cfg"; }

    // A configuration file holding a "WXS1" block of the given bytes.
    void WriteCfg(const std::string& wxs1)
    {
        DataBlockStore store;
        store.SetBlock(kPrefsTag, int32_t(wxs1.size()), 0, wxs1.data());
        ASSERT_TRUE(store.WriteFile(kCfgWin));
    }

    hostapp::AddOnModule mod_;
    // Its value is never used; the address serves as a recognisable context pointer that must
    // reach the menu registration unchanged.
    int context_ = 0;
};

TEST_F(Lifecycle, StartRegistersMenuAndHandlerWithTheContext)
{
    Start();
    const auto& menus = HostUi::Get().Menus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].handler, &MenuCommandHandler);
    EXPECT_EQ(menus[0].context, &context_);
    EXPECT_TRUE(HostUi::Get().HasProjectEventHandler());
    EXPECT_STREQ(GetMessageBoxTitle(), "Woxbuilder");
    EXPECT_EQ(GetWoxEnv(), &WoxEnvOwn());
}

TEST_F(Lifecycle, InitializeSetsTheXmlOptionsAndLoadsTheMainSettingsDocument)
{
    // Starts from the opposite of every expected option, so the checks pass only if the start sets
    // all three.
    XmlSetKitOptions({false, true, false});
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                           "<woxbuilder><materials><material id='M' shape='plane' thickness='0.2' height='0.2'/>"
                           "</materials></woxbuilder>");
    Start();
    const XmlKitOptions& options = XmlGetKitOptions();
    EXPECT_TRUE(options.guessUnicode);
    EXPECT_FALSE(options.validateUtf8);
    EXPECT_TRUE(options.dropWhiteSpace);
    EXPECT_TRUE(WoxSettings().BlocksXml().FindMaterial("M"));
}

TEST_F(Lifecycle, MenuItemTogglesTheMainPalette)
{
    Start();
    // The same call opens the palette the first time and closes it the second, since the handler
    // goes by whether the palette is open.
    EXPECT_EQ(HostUi::Get().InvokeMenu(0, 1), NoError);
    EXPECT_NE(hostdg::FindOpenPanel(kMainPaletteRes), nullptr);
    EXPECT_EQ(HostUi::Get().InvokeMenu(0, 1), NoError);
    EXPECT_EQ(hostdg::FindOpenPanel(kMainPaletteRes), nullptr) << "the menu item closes it again";
}

TEST_F(Lifecycle, TwoFreeDataCallsWriteTheFileOnce)
{
    Start();
    ASSERT_EQ(mod_.FreeData(), NoError);
    std::string written = woxtest::ReadRealFile(CfgPath());
    ASSERT_NE(written.find("WXS1"), std::string::npos);
    // Replacing the written file with a marker makes a second write visible: had FreeData written
    // again, the marker would be gone.
    woxtest::WriteRealFile(CfgPath(), "changed since");
    ASSERT_EQ(mod_.FreeData(), NoError);
    EXPECT_EQ(woxtest::ReadRealFile(CfgPath()), "changed since");
}

TEST_F(Lifecycle, QuitThenFreeDataWritesTheFileOnce)
{
    Start();
    // Quit already writes the file, so the unload that follows must leave it alone. The marker
    // below shows whether it does.
    ASSERT_TRUE(HostUi::Get().DeliverProjectEvent(APINotify_Quit, 0));
    ASSERT_NE(woxtest::ReadRealFile(CfgPath()).find("WXS1"), std::string::npos);
    woxtest::WriteRealFile(CfgPath(), "changed since");
    ASSERT_EQ(mod_.Stop(), NoError);
    EXPECT_EQ(woxtest::ReadRealFile(CfgPath()), "changed since");
    // The settings object must be off the notifier's list after the unload, or the notifier would
    // keep a listener whose module has stopped.
    EXPECT_FALSE(vx::CAcadElemNotify::GetGlobal()->IsListening(&WoxSettings()));
}

TEST_F(Lifecycle, SecondProjectReloadsLibraryKindsWithoutReopeningPalettes)
{
    std::string wxs1(896, '\0');
    // Byte 4 of the preference record holds the open state of the main palette; all other bytes
    // stay zero.
    wxs1[4] = 1;  // the main palette was open at the last unload
    WriteCfg(wxs1);
    hostapp::Library::Get().Add(Part("Plank", kPlankGuid));
    Start();

    HostUi::Get().DeliverProjectEvent(APINotify_Open, 0);
    EXPECT_EQ(GetOpenPalette(0), nullptr) << "nothing before the input is finished";
    // Opening a project only marks the work as due. The library scan and the palette restore
    // happen when the host reports that all input is finished.
    HostUi::Get().DeliverProjectEvent(APINotify_AllInputFinished, 0);
    DG::Panel* restored = hostdg::FindOpenPanel(kMainPaletteRes);
    ASSERT_NE(restored, nullptr);
    bool closed = false;
    // The palette has to be closed here, or the last check could not tell a palette that was never
    // closed from one that was wrongly reopened.
    hostdg::RequestClose(*restored, closed);  // the user closes it
    ASSERT_TRUE(closed);
    EXPECT_EQ(WoxSettings().AddOnLibIndices(), (std::set<int32_t>{1}));
    EXPECT_EQ(WoxSettings().PlankSubtype(), hostapp::Library::Get().ByIndex(1)->mainGuid);

    hostapp::Library::Get().Add(Part("Board", kBoardGuid));
    // A part with the same main GUID but another revision counts as the same kind, so its index 3
    // joins the set as well.
    hostapp::Library::Get().Add(Part("Plank, other revision", kPlankGuid));
    HostUi::Get().DeliverProjectEvent(APINotify_Open, 0);
    HostUi::Get().DeliverProjectEvent(APINotify_AllInputFinished, 0);
    EXPECT_EQ(WoxSettings().AddOnLibIndices(), (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(GetOpenPalette(0), nullptr) << "palettes are restored once per host run";
}

TEST_F(Lifecycle, LibPartIndexOfAMissingPartNamesIt)
{
    hostapp::Library::Get().Add(Part("Board", kBoardGuid));
    hostapp::Library::Get().Add(Part("Plank", kPlankGuid));
    Start();
    // Fills the subtypes from the loaded library; the index lookups below depend on them.
    WoxSettings().UpdateLibraryKinds();
    // Board was added first, so the plank has index 2: library indices start at 1 and follow the
    // order of adding.
    EXPECT_EQ(GetLibPartIndexX(WoxSettings().PlankSubtype()), 2);
    // A try block is used because both the code and the full text are checked. The FAIL line
    // catches the case that nothing is thrown.
    try {
        GetLibPartIndexX(WoxSettings().LogSubtype());
        FAIL() << "no log part is loaded";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_GENERAL);
        EXPECT_STREQ(e.what(), "Cannot find plank object (9277F2C2-B9EE-11D8-A788-000A9575B220) from loaded libraries. "
                               "Please add Woxbuilder library to loaded libraries.\n\nAPIERR_GENERAL");
    }
}

TEST_F(Lifecycle, WindowChangeCompletesPendingStartupAndRebuildsTheFloorPlan)
{
    hostapp::Library::Get().Add(Part("Plank", kPlankGuid));
    Start();
    WoxSettings().RebuildPending() = true;
    HostUi::Get().SetCurrentWindowType(APIWind_SectionID);
    // Delivered in a section window before any project is open: neither the rebuild nor the
    // library scan may run, and the rebuild request has to stay pending.
    HostUi::Get().DeliverProjectEvent(APINotify_ChangeWindow, 0);
    EXPECT_EQ(HostUi::Get().RebuildCount(), 0) << "only in the floor plan";
    EXPECT_TRUE(WoxSettings().AddOnLibIndices().empty()) << "no project was opened";

    HostUi::Get().DeliverProjectEvent(APINotify_Open, 0);
    HostUi::Get().SetCurrentWindowType(APIWind_FloorPlanID);
    // No AllInputFinished follows the Open here. The window change must finish the outstanding
    // startup work itself, then do the one rebuild and clear its flag.
    HostUi::Get().DeliverProjectEvent(APINotify_ChangeWindow, 0);
    EXPECT_EQ(HostUi::Get().RebuildCount(), 1);
    EXPECT_FALSE(WoxSettings().RebuildPending());
    EXPECT_EQ(WoxSettings().AddOnLibIndices(), (std::set<int32_t>{1}));
}

TEST_F(Lifecycle, LibraryChangeUpdatesLibraryKindsWithoutTouchingPalettes)
{
    std::string wxs1(896, '\0');
    // Marks the main palette as open in the stored preferences, so a restore wrongly triggered by
    // the library change would show up below.
    wxs1[4] = 1;
    WriteCfg(wxs1);
    Start();
    hostapp::Library::Get().Add(Part("Board", kBoardGuid));
    // A database other than the floor plan is made current, so that a handler which switches
    // databases and does not switch back is noticed.
    HostUi::Get().SetCurrentDatabaseType(APIWind_SectionID);
    HostUi::Get().DeliverProjectEvent(APINotify_ChangeLibrary, 0);
    EXPECT_EQ(WoxSettings().AddOnLibIndices(), (std::set<int32_t>{1}));
    EXPECT_EQ(WoxSettings().BoardSubtype(), hostapp::Library::Get().ByIndex(1)->mainGuid);
    EXPECT_EQ(GetOpenPalette(0), nullptr);
    EXPECT_EQ(HostUi::Get().CurrentDatabaseType(), APIWind_SectionID) << "the database is restored";
}

TEST_F(Lifecycle, DamagedConfigurationFileIsKeptAndReported)
{
    const std::string damaged = "this is not a configuration file";
    woxtest::WriteRealFile(CfgPath(), damaged);
    // An earlier .bad file is in the way on purpose: the newly damaged file must replace it.
    woxtest::WriteRealFile(CfgPath() + ".bad", "an older damaged file");
    Start();

    EXPECT_EQ(woxtest::ReadRealFile(CfgPath() + ".bad"), damaged);
    EXPECT_EQ(CountReport("WoxbuilderMain.cfg.bad"), 1);
    CWoxPrefsRecord zero;
    std::memset(&zero, 0, sizeof zero);
    // Compares the whole record bytewise with zeros, so any field read from the damaged file would
    // fail the test.
    EXPECT_EQ(std::memcmp(&WoxSettings().Prefs(), &zero, sizeof zero), 0) << "defaults apply";

    ASSERT_EQ(mod_.Stop(), NoError);
    // Once the damaged file is kept under its other name, the unload may write a new file in its
    // place.
    EXPECT_NE(woxtest::ReadRealFile(CfgPath()).find("WXS1"), std::string::npos);
    EXPECT_EQ(woxtest::ReadRealFile(CfgPath() + ".bad"), damaged) << "the damaged file survives the unload";
}

TEST_F(Lifecycle, ConfigurationFileThatCannotBeReadIsNotReplacedByDefaults)
{
    std::string wxs1(896, '\0');
    // Offset 308 is the language override. A value other than the default is stored so that
    // overwriting the file with defaults would lose something.
    std::memcpy(&wxs1[308], "Fin", 3);
    WriteCfg(wxs1);
    const std::string stored = woxtest::ReadRealFile(CfgPath());
    IO::InjectLockedFile(kCfgWin);  // another program holds the file
    Start();
    EXPECT_EQ(CountReport("WoxbuilderMain.cfg is damaged and could not be kept"), 1);
    EXPECT_EQ(WoxSettings().Prefs().langOverride[0], '\0') << "defaults apply";

    // The lock is lifted before the unload, so a write would be possible again. The unchanged file
    // then shows that the add-on itself holds back, because it never read the records it would
    // replace.
    IO::InjectLockedFile("");
    ASSERT_EQ(mod_.Stop(), NoError);
    EXPECT_EQ(woxtest::ReadRealFile(CfgPath()), stored) << "its records are not overwritten with defaults";
    EXPECT_EQ(CountReport("is not written"), 1);
}

TEST_F(Lifecycle, DamagedFileThatCannotBeKeptIsNotOverwritten)
{
    const std::string damaged = "this is not a configuration file";
    woxtest::WriteRealFile(CfgPath(), damaged);
    // A directory takes the .bad name, so the damaged file cannot be moved there. Not writing at
    // unload is then the only way to keep its contents.
    std::filesystem::create_directories(CfgPath() + ".bad");  // no file can take that name
    Start();
    EXPECT_EQ(CountReport("could not be kept"), 1);
    ASSERT_EQ(mod_.Stop(), NoError);
    EXPECT_EQ(woxtest::ReadRealFile(CfgPath()), damaged);
    EXPECT_EQ(CountReport("is not written"), 1);
}

// The blocks of a serialised store, without its 32-byte head.
std::string StoreBlocks(const std::string& tag, const std::string& payload)
{
    DataBlockStore store;
    store.SetBlock(tag.data(), int32_t(payload.size()), 0, payload.data());
    GSHandle h = store.Serialize(nullptr);
    // Skips the 32-byte head, so that blocks from several stores can be joined behind a single
    // head. The bytes are copied before the handle is freed.
    std::string bytes(*h + 32, size_t(BMGetHandleSize(h)) - 32);
    BMKillHandle(&h);
    return bytes;
}

// Three starts of the host over one configuration folder, as a user runs them. The file
// holds two "WXS1" records: the first, shorter one asks for German menus, the second one
// behind it for Finnish ones. The record written at each unload must be the one read at the
// next start.
TEST(LifecycleRuns, RepeatedPreferenceRecordOverThreeStarts)
{
    // Must be a writable array, since mkdtemp replaces the six X characters in place.
    char tmpl[] = "/tmp/woxstarts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::filesystem::create_directories(dir + "/config");

    // The first record ends right after the 4 bytes of its override, 308 + 4 = 312; the second has
    // the full 896 bytes. The shorter one must still be accepted, with its override in force.
    std::string german(312, '\0'), finnish(896, '\0');
    std::memcpy(&german[308], "Ger", 3);
    std::memcpy(&finnish[308], "Fin", 3);
    // The store head is 32 bytes: the format number at 0 and the tag at 24, whose seven letters
    // and terminator fill the last 8 bytes.
    std::string store(32, '\0');
    const int32_t format = 1;
    std::memcpy(&store[0], &format, 4);
    std::memcpy(&store[24], "cAcAdEd", 8);
    // Each record is serialised in a store of its own and only the blocks are joined, which gives
    // a file with the same tag twice.
    store += StoreBlocks("WXS1", german) + StoreBlocks("WXS1", finnish);
    std::string file(16, '\0');
    const uint32_t magic = DataBlockStore::kFileMagic;
    const int32_t platform = 22359, length = int32_t(store.size());
    // The length at offset 12 covers the store with its 32-byte head, but not this 16-byte file
    // head.
    std::memcpy(&file[0], &magic, 4);
    std::memcpy(&file[4], &platform, 4);
    std::memcpy(&file[12], &length, 4);
    woxtest::WriteRealFile(dir + "/config/WoxbuilderMain.cfg", file + store);

    woxtest::WriteRealFile(dir + "/start.lua",
                           "wox.start_addon()\n"
                           "local prompt = wox.menus()[1].prompt\n"
                           "wox.check(prompt == 'Woxbuilder Werkzeuge', 'the German menu: ' .. prompt)\n"
                           "wox.quit()\n");
    // Only the first start reads the file built above; the second and third read what the run
    // before them wrote. If an unload kept the Finnish record, the next start's prompt check would
    // fail.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        std::string out;
        const int status = woxtest::RunProgram(std::string(WOXHOST_PATH) + " run " + dir + "/start.lua --addon " +
                                                   WOX_MODULE_PATH + " --config " + dir + "/config --out " + dir +
                                                   "/out 2>&1",
                                               out);
        EXPECT_EQ(status, 0) << out;
    }
    const std::string written = woxtest::ReadRealFile(dir + "/config/WoxbuilderMain.cfg");
    // The first and the last position of the tag coincide only if it is not repeated.
    EXPECT_EQ(written.find("WXS1"), written.rfind("WXS1")) << "one record is written back";
    std::filesystem::remove_all(dir);
}

}  // namespace
