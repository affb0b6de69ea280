// The main settings document: materials, custom twins, reloads, broken files, settings
// nodes per material and the observer script.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <lua.hpp>

#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "PieceTestSupport.h"
#include "shell/BlocksXml.h"
#include "shell/HostLookups.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace fs = std::filesystem;
using hostapp::HostUi;

namespace woxtest {

// Fixture for the settings document tests. A test writes small XML files into the host's data
// directory, loads them through CWoxBlocksXml and checks both the values read and the text
// reported to the host. Write and Touch set up a file and its time stamp, Doc wraps fragments into
// a full document, and Log and Count examine the reports. Time is moved by the simulated host
// clock, so the reload tests never wait.
class BlocksXmlTest : public HostFixture {
protected:
    // Initialises the config record that ShippedFileLoadsCleanly later gives a language code. No
    // CWoxOpEnv is opened here, and the observer test relies on that.
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
    }
    void Write(const char* name, const std::string& text) { WriteRealFile(dataDir_ + "/" + name, text); }
    // Moves the modification time on from its present value, so it must follow Write, which sets
    // the time anew. Two writes in quick succession can carry the same time stamp, and the shift
    // makes the second one visible as a change.
    void Touch(const char* name, int seconds)
    {
        fs::path p = dataDir_ + "/" + name;
        fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
    }
    // Joins the report lines without a separator, so a line break in an expected text has to come
    // from the reported text itself.
    static std::string Log()
    {
        std::string all;
        for (const std::string& line : HostUi::Get().ReportLines())
            all += line;
        return all;
    }
    // Overlapping matches count, because the search resumes one character after the last hit: "aa"
    // is found twice in "aaa".
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Puts the rest beside the materials element, not inside it, which is where global settings
    // and the observer belong. An empty first argument still gives a valid document, with an empty
    // material list.
    static std::string Doc(const std::string& materials, const std::string& rest = "")
    {
        return "<woxbuilder><materials>" + materials + "</materials>" + rest + "</woxbuilder>";
    }
};

// Four cases in a fixed order: L200 leaves out only its type, P50 has no name and is kept off the
// list, C200 has a name equal to its id except for case, and l200 repeats the first id in another
// case. The popup and index checks depend on this order.
const char* kMaterials =
    "<material id='L200' name='Log 200' shape='plane' thickness='0.2' height='0.2' overlap='0.03' maxlen='12' "
    "m3factor='1.1' fixlen='6'/>"
    "<material id='P50' type='plank' shape='rect' thickness='0.05' height='0.15' tolist='0'/>"
    "<material id='C200' name='c200' type='Column' shape='round' thickness='0.2' height='0.2'/>"
    "<material id='l200' name='Second' shape='plane' thickness='0.1' height='0.1'/>";

TEST_F(BlocksXmlTest, MaterialsFromTheFile)
{
    Write("WoxbuilderBlocks.xml", Doc(kMaterials));
    CWoxBlocksXml doc;
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    // The repeated id is reported but stays in the list, so all four count, although a search by
    // id stops at the first.
    ASSERT_EQ(doc.Materials().size(), 4u);

    // Attributes left out show their defaults here: P50 takes its id as name, missing numbers are
    // 0, a missing type gives 1, and a material is listed unless tolist is 0.
    struct Row {
        const char* id;
        const char* name;
        int32_t type, shape;
        double thickness, height, overlap, maxLen, m3, fixLen;
        bool listed;
    } rows[] = {
        {"L200", "Log 200", 1, 2, 0.2, 0.2, 0.03, 12, 1.1, 6, true},
        {"P50", "P50", 0, 1, 0.05, 0.15, 0, 0, 0, 0, false},
        {"C200", "c200", 2, 3, 0.2, 0.2, 0, 0, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CWoxMaterialPtr m = doc.FindMaterial(row.id);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Id(), row.id);
        EXPECT_EQ(m->Name(), row.name);
        EXPECT_EQ(m->GetType(), row.type);
        EXPECT_EQ(m->GetShape(), row.shape);
        EXPECT_DOUBLE_EQ(m->Thickness(), row.thickness);
        EXPECT_DOUBLE_EQ(m->Height(), row.height);
        EXPECT_DOUBLE_EQ(m->Overlap(), row.overlap);
        EXPECT_DOUBLE_EQ(m->MaxLen(), row.maxLen);
        EXPECT_DOUBLE_EQ(m->M3Factor(), row.m3);
        EXPECT_DOUBLE_EQ(m->FixLen(), row.fixLen);
        EXPECT_EQ(m->Listed(), row.listed);
    }
    EXPECT_EQ(doc.FindMaterial("L200")->Name(), "Log 200") << "the first of two ids differing in case";
    EXPECT_EQ(doc.FindMaterial("l200")->Name(), "Log 200");
    EXPECT_FALSE(doc.FindMaterial("X"));
    EXPECT_EQ(Count(Log(), "Material id=\"l200\" defined more than once."), 1u) << Log();

    std::vector<std::string> items;
    // The result is the zero-based place among the listed materials. P50 is skipped, so C200 is at
    // 1 although it is third in the file. An entry reads "name (id)", but the id stands alone
    // where the name differs from it only in case.
    EXPECT_EQ(doc.GetMaterialPopupItems("C200", items), 1);
    EXPECT_EQ(items, (std::vector<std::string>{"Log 200 (L200)", "C200", "Second (l200)"}));
    EXPECT_EQ(doc.GetMaterialPopupItems("P50", items), 0) << "not listed: the first is chosen";

    lua_State* L = luaL_newstate();
    doc.PushMaterialsToLua(L, true);
    // Drops the value the call leaves on the stack; the chunk below reaches the materials through
    // the global gtblWoxMat.
    lua_pop(L, 1);
    ASSERT_EQ(luaL_dostring(L, "local m = gtblWoxMat.P50 return m.id .. ' ' .. m.index .. ' ' .. m.shape .. ' ' .. "
                               "m.height .. ' ' .. gtblWoxMat.L200.m3factor"),
              0);
    // The index is one-based and counts unlisted materials too: P50 is second in the file, hence
    // 2, followed by shape 1 for rect and height 0.15.
    EXPECT_STREQ(lua_tostring(L, -1), "P50 2 1 0.15 1.1");
    lua_close(L);

    // A reload replaces the materials; references commands hold stay valid.
    CWoxMaterialPtr held = doc.FindMaterial("P50");
    Write("WoxbuilderBlocks.xml", Doc("<material id='N' shape='plane' thickness='1' height='1'/>"));
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    EXPECT_FALSE(doc.FindMaterial("P50"));
    EXPECT_EQ(held->Id(), "P50");
    EXPECT_EQ(doc.GetMaterialPopupItems(nullptr, items), 0);
    // The vector still held entries from the calls above, so this also shows that the call
    // replaces its content and does not append.
    EXPECT_EQ(items, std::vector<std::string>{"N"});
}

TEST_F(BlocksXmlTest, MaterialPopup)
{
    hostdg::ResetHostState();
    GS::DialogResource d;
    d.id = 9301;
    d.kind = "palette";
    d.title = "Materials";
    d.width = 200;
    d.height = 100;
    GS::DialogItemResource item;
    item.id = 1;
    item.kind = "popup";
    item.width = 100;
    item.height = 20;
    d.items = {item};
    // The palette below is built from id 9301 and the popup from item 1, so the resource has to be
    // registered first.
    GS::RegisterDialog(d);
    hostdg::EventScope scope;
    DG::Palette palette(0, 9301, 0, APINULLGuid);
    palette.BeginEventProcessing();
    UC::UC257 popup(palette, 1);

    CWoxBlocksXml doc;
    Write("WoxbuilderBlocks.xml", Doc(kMaterials));
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    doc.FillMaterialPopup(popup, "c200");
    ASSERT_EQ(popup.GetItemCount(), 3);
    EXPECT_EQ(popup.GetItemText(1).ToUTF8(), "Log 200 (L200)");
    // Popup items count from 1, so C200, at index 1 in GetMaterialPopupItems, is value 2 here. It
    // is found although the id is given in lower case.
    EXPECT_EQ(popup.GetValue(), 2);

    Write("WoxbuilderBlocks.xml", Doc(""));
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    doc.FillMaterialPopup(popup, "c200");
    // Refilling removes the three earlier entries. With no material to offer, a single message
    // line takes their place and is selected.
    ASSERT_EQ(popup.GetItemCount(), 1);
    EXPECT_EQ(popup.GetItemText(1).ToUTF8(), "WoxbuilderBlocks.xml missing");
    EXPECT_EQ(popup.GetValue(), 1);
    palette.EndEventProcessing();
    EXPECT_TRUE(hostdg::TakeFailures().empty());
}

// A missing height ends the reading of the list: A, read before it, stays, and C is not reached
// although it is complete. The load still answers 0, so the report is the only sign.
TEST_F(BlocksXmlTest, MaterialListEndsAtAMaterialWithoutHeight)
{
    Write("WoxbuilderBlocks.xml",
          Doc("<material id='A' shape='plane' thickness='1' height='1'/><material id='B' shape='plane' thickness='1'/>"
              "<material id='C' shape='plane' thickness='1' height='1'/>"));
    CWoxBlocksXml doc;
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    EXPECT_EQ(doc.Materials().size(), 1u);
    EXPECT_NE(Log().find("Error in settings file c:\\woxbuilder\\data\\WoxbuilderBlocks.xml:\nXML-Attribute height missing."),
              std::string::npos)
        << Log();
    std::vector<std::string> items;
    doc.GetMaterialPopupItems(nullptr, items);
    EXPECT_EQ(items, std::vector<std::string>{"A"});
}

// Ids holding a double quote, a closing bracket or a slash are refused one by one and reading goes
// on, so the last material is kept. This differs from a missing height, which ends the list. The
// &quot; in the first id is a plain quote once parsed.
TEST_F(BlocksXmlTest, MaterialIdsThePathsCannotCarryAreRefused)
{
    Write("WoxbuilderBlocks.xml", Doc("<material id=\"2&quot;x4\" shape='plane' thickness='1' height='1'/>"
                                      "<material id='a]b' shape='plane' thickness='1' height='1'/>"
                                      "<material id='a/b' shape='plane' thickness='1' height='1'/>"
                                      "<material id='ok' shape='plane' thickness='1' height='1'/>"));
    CWoxBlocksXml doc;
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    ASSERT_EQ(doc.Materials().size(), 1u);
    EXPECT_EQ(doc.Materials()[0]->Id(), "ok");
    for (const char* id : {"2\"x4", "a]b", "a/b"})
        EXPECT_NE(Log().find(std::string("WoxbuilderBlocks.xml: Material id \"") + id + "\" cannot be used"),
                  std::string::npos)
            << id << "\n"
            << Log();
}

TEST_F(BlocksXmlTest, CustomTwinWinsAndItsDeletionFallsBackOnReload)
{
    Write("WoxbuilderBlocks.xml", Doc("<material id='PLAIN' shape='plane' thickness='1' height='1'/>"));
    Write("WoxbuilderBlocks_custom.xml", Doc("<material id='CUSTOM' shape='plane' thickness='1' height='1'/>"));
    // The shared document is used because ReloadMaterialsIfChanged works on that one, not on a
    // local object.
    CWoxBlocksXml& doc = WoxSettings().BlocksXml();
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    // A load without a path looks the file up and prefers the _custom twin when both exist.
    EXPECT_EQ(doc.Path(), "c:\\woxbuilder\\data\\WoxbuilderBlocks_custom.xml");
    EXPECT_TRUE(doc.FindMaterial("CUSTOM"));
    EXPECT_FALSE(WoxSettings().ReloadMaterialsIfChanged());

    fs::remove(dataDir_ + "/WoxbuilderBlocks_custom.xml");
    HostUi::Get().AdvanceClock(999);
    EXPECT_FALSE(WoxSettings().ReloadMaterialsIfChanged()) << "not tested again within 1000 ms";
    // 999 + 2 = 1001 ms, just past the limit. The refused call at 999 ms must not restart the
    // interval, or this one would be refused as well.
    HostUi::Get().AdvanceClock(2);
    EXPECT_TRUE(WoxSettings().ReloadMaterialsIfChanged());
    // The loss of the loaded file counts as a change, and the new look-up then finds the plain
    // file.
    EXPECT_EQ(doc.Path(), "c:\\woxbuilder\\data\\WoxbuilderBlocks.xml");
    EXPECT_TRUE(doc.FindMaterial("PLAIN"));
    EXPECT_FALSE(doc.FindMaterial("CUSTOM"));

    // An explicit path is reloaded as it is, without a look-up.
    Write("Other.xml", Doc("<material id='OTHER' shape='plane' thickness='1' height='1'/>"));
    ASSERT_EQ(doc.Load(true, "c:\\woxbuilder\\data\\Other.xml"), 0);
    Write("Other.xml", Doc("<material id='OTHER2' shape='plane' thickness='1' height='1'/>"));
    Touch("Other.xml", 3);
    HostUi::Get().AdvanceClock(1001);
    EXPECT_TRUE(doc.ReloadIfChanged());
    EXPECT_EQ(doc.Path(), "c:\\woxbuilder\\data\\Other.xml");
    EXPECT_TRUE(doc.FindMaterial("OTHER2"));
}

TEST_F(BlocksXmlTest, BrokenFileKeepsWhatTheDocumentHad)
{
    Write("WoxbuilderBlocks.xml",
          Doc("<material id='A' shape='plane' thickness='1' height='1'/>", "<settings><misc><x v='1'/></misc></settings>"));
    CWoxBlocksXml& doc = WoxSettings().BlocksXml();
    ASSERT_EQ(doc.Load(true, nullptr), 0);

    Write("WoxbuilderBlocks.xml", "<woxbuilder>\n<materials>\n<material id='B'\n</woxbuilder>");
    Touch("WoxbuilderBlocks.xml", 3);
    HostUi::Get().AdvanceClock(1001);
    // True means that a changed file was found and read, not that it could be used; the parse
    // error shows only in the report.
    EXPECT_TRUE(WoxSettings().ReloadMaterialsIfChanged());
    std::string log = Log();
    EXPECT_NE(log.find("Reading xml-file c:\\woxbuilder\\data\\WoxbuilderBlocks.xml failed: Line 4 column"),
              std::string::npos)
        << log;
    EXPECT_TRUE(doc.FindMaterial("A"));
    EXPECT_EQ(doc.GetMiscSetting("x", "v"), "1") << "the settings stay as they were";
    HostUi::Get().AdvanceClock(1001);
    // The time of the broken file is remembered although its content was rejected; otherwise each
    // check would report it again.
    EXPECT_FALSE(WoxSettings().ReloadMaterialsIfChanged()) << "a broken file is reported once";

    // Mended, it is read again.
    Write("WoxbuilderBlocks.xml", Doc("<material id='C' shape='plane' thickness='1' height='1'/>"));
    // Six seconds, not three: the broken file was already moved on by 3, and an equal shift could
    // give the mended file the same time stamp.
    Touch("WoxbuilderBlocks.xml", 6);
    HostUi::Get().AdvanceClock(1001);
    EXPECT_TRUE(WoxSettings().ReloadMaterialsIfChanged());
    EXPECT_TRUE(doc.FindMaterial("C"));
    // A successful reload replaces the settings together with the materials. The new file has no
    // misc node, and a missing setting reads as an empty text.
    EXPECT_EQ(doc.GetMiscSetting("x", "v"), "");

    // Without reports the load result is answered.
    EXPECT_EQ(doc.Load(false, "c:\\woxbuilder\\data\\None.xml"), 1);
    // A failed load from another path leaves the materials in place too.
    EXPECT_TRUE(doc.FindMaterial("C"));
}

TEST_F(BlocksXmlTest, SettingsNodesPerMaterialAndGlobal)
{
    Write("WoxbuilderBlocks.xml",
          Doc("<material id='A' shape='plane' thickness='1' height='1'><settings><dovetail w='2'/></settings></material>"
              "<material id='B' shape='plane' thickness='1' height='1'/>",
              "<settings><dovetail w='1'/><plankdefaults plankminlen='0.3'/></settings>"));
    CWoxBlocksXml doc;
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    CWoxMaterialPtr a = doc.FindMaterial("A"), b = doc.FindMaterial("B");
    // A material's own node wins over the global one: A gives 2, while B has no settings and falls
    // back to the global 1. Without a material only the global node is asked.
    EXPECT_EQ(XmlFindAttr(doc.GetMaterialSettings("dovetail", false, a.get()), "w"), "2");
    EXPECT_EQ(XmlFindAttr(doc.GetMaterialSettings("dovetail", false, b.get()), "w"), "1");
    EXPECT_EQ(XmlFindAttr(doc.GetMaterialSettings("dovetail", false, nullptr), "w"), "1");
    // The fallback works for each node name, not for the settings block as a whole: A has settings
    // of its own but no plankdefaults, so the global node answers.
    EXPECT_EQ(XmlFindAttr(doc.GetMaterialSettings("plankdefaults", true, a.get()), "plankminlen"), "0.3");
    // With false as second argument a node found nowhere comes back empty; with true, as below,
    // the same case throws.
    EXPECT_TRUE(doc.GetMaterialSettings("balkwedge", false, a.get()).IsEmpty());
    try {
        doc.GetMaterialSettings("balkwedge", true, nullptr);
        FAIL();
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()), "XML-setting balkwedge is missing\n\n");
    }
    // A global dovetail with w='1' exists, so as part of a path this name would match. The empty
    // result together with the report shows that the name itself is refused.
    EXPECT_TRUE(doc.GetMaterialSettings("dovetail[@w='1']", false, nullptr).IsEmpty());
    EXPECT_NE(Log().find("Setting name \"dovetail[@w='1']\" cannot be used"), std::string::npos) << Log();
}

// The value passed in picks the path through the script: 2 returns 20, 3 raises an error, 4
// returns nothing and 5 returns a text that is no number.
TEST_F(BlocksXmlTest, ObserverScriptRunsAndItsFailureIsLoggedOnce)
{
    Write("WoxbuilderBlocks.xml", Doc("", "<observer><![CDATA[\n"
                                          "function OnPostClean(ref, value)\n"
                                          "  if value == 3 then error('no such piece ' .. ref) end\n"
                                          "  if value == 4 then return end\n"
                                          "  if value == 5 then return 'x' end\n"
                                          "  return value * 10\n"
                                          "end\n]]></observer>"));
    CWoxBlocksXml doc;
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    ASSERT_TRUE(doc.HasObserver());

    // The caller keeps this flag across calls. The first failure is reported and sets it, and
    // later failures with the flag set stay silent, which is why the failing call for @2 adds no
    // second report.
    bool logged = false;
    EXPECT_EQ(doc.RunObserver("@1", 2, logged), 20);
    EXPECT_EQ(doc.RunObserver("@1", 4, logged), 0) << "no result";
    EXPECT_FALSE(logged);
    EXPECT_EQ(doc.RunObserver("@1", 3, logged), 0);
    EXPECT_TRUE(logged);
    EXPECT_EQ(doc.RunObserver("@2", 3, logged), 0);
    std::string log = Log();
    EXPECT_EQ(Count(log, "the observer script's function OnPostClean failed"), 1u) << log;
    EXPECT_NE(log.find("WoxbuilderBlocks.xml: the observer script's function OnPostClean failed:\nOnPostClean: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("no such piece @1"), std::string::npos) << log;
    // A new flag, since the first is already set and could not show whether this call failed.
    bool logged2 = false;
    EXPECT_EQ(doc.RunObserver("@1", 5, logged2), 0);
    EXPECT_TRUE(logged2) << "a result that is no number is a failure";

    // Outside an operation environment, and for projections, the observer is not asked.
    TestElem piece, projection;
    projection.projType = 3;
    EXPECT_EQ(doc.CallOnPostClean(&piece, 2), 0);
    EXPECT_EQ(doc.CallOnPostClean(&projection, 2), 0);

    // A script that does not compile is logged and leaves no observer.
    Write("WoxbuilderBlocks.xml", Doc("", "<observer>function OnPostClean( end</observer>"));
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    // The load itself succeeds, but the observer from the earlier load is gone and not kept in
    // use.
    EXPECT_FALSE(doc.HasObserver());
    EXPECT_NE(Log().find("Error in settings file c:\\woxbuilder\\data\\WoxbuilderBlocks.xml:\n"
                         "[string \"WoxbuilderBlocks.xml/observer\"]:1:"),
              std::string::npos)
        << Log();
}

TEST_F(BlocksXmlTest, Manufacturer)
{
    CWoxBlocksXml doc;
    Write("WoxbuilderBlocks.xml", Doc("", "<settings><misc><manufacturer name='TOLVARO'/></misc></settings>"));
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    EXPECT_EQ(GetManufacturer(doc), "TOLVARO");
    EXPECT_TRUE(IsManufacturerTolvaro(doc));
    Write("WoxbuilderBlocks.xml", Doc(""));
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    // Without the manufacturer node the name is empty, and an empty name does not count as a
    // match.
    EXPECT_EQ(GetManufacturer(doc), "");
    EXPECT_FALSE(IsManufacturerTolvaro(doc));
}

}  // namespace woxtest

namespace woxtest {

TEST_F(BlocksXmlTest, ShippedFileLoadsCleanly)
{
    // The shipped file is copied under the usual name, so the normal look-up finds it and no
    // custom twin is involved.
    Write("WoxbuilderBlocks.xml", ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/WoxbuilderBlocks.xml"));
    CWoxBlocksXml doc;
    ASSERT_EQ(doc.Load(true, nullptr), 0);
    EXPECT_EQ(Log(), "") << "no error, no duplicate, no refused id";
    EXPECT_GE(doc.Materials().size(), 10u);
    // Holds only while at least one shipped material is kept off the list.
    EXPECT_LT(doc.ListedMaterials().size(), doc.Materials().size());
    EXPECT_TRUE(doc.HasObserver());
    bool logged = false;
    EXPECT_EQ(doc.RunObserver("@1", 1, logged), 0);
    // A failing observer also answers 0, so only the flag tells a real 0 from an error.
    EXPECT_FALSE(logged);
    // These nodes are asked for as required, so a missing one throws here and does not come back
    // empty.
    for (const char* name : {"mortisetenon", "dovetail", "balkwedge", "balkcut", "balkborder", "balkhiddenjoints",
                             "plankdefaults", "reinforcements", "cnclimits"})
        EXPECT_FALSE(doc.GetMaterialSettings(name, true, nullptr).IsEmpty()) << name;
    // Four bytes hold the three letters and the closing zero. The code is set after the load, so
    // the language is chosen when the text is asked for.
    std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "fin");
    std::string text;
    EXPECT_FALSE(doc.GetLangText("settings/misc/projections/text_title/side1", text, true).IsEmpty());
    // The letter is the single byte E4 here, where UTF-8 has the two bytes C3 A4. The escape ends
    // before "p", which is no hex digit.
    EXPECT_EQ(text, "Yl\xE4pinta") << "UTF-8 read into the host code page";
    EXPECT_EQ(GetManufacturer(doc), "Nordhus");
}

}  // namespace woxtest
