// Custom layer offset groups and their files against the simulated host: the written form
// by hand, reading back, damaged files, duplicates, the sort, the preference blocks of the
// last paths, failing writes, and the page popup.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "IOFiles.h"
#include "UC.h"
#include "elements/CustomLayerOffsets.h"
#include "elements/ElemDoc.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

using Offsets = CWoxCustomLayerOffsets;

constexpr const char* kEdgeWin = "c:\\woxout\\own\\WoxbuilderOffsetsEdge.xml";

std::string Item(const char* type, int index, const char* sides)
{
    return std::string("<offitem layertype=\"") + type + "\" layerind=\"" + std::to_string(index) + "\">\n" + sides +
           "</offitem>\n";
}
const char* const kAllSides =
    "<left is=\"1\" off=\"0.0100\"/>\n<right is=\"0\" off=\"0.0000\"/>\n<bottom is=\"1\" off=\"-0.0200\"/>\n"
    "<top is=\"0\" off=\"0.0000\"/>\n";
std::string Group(const std::string& id, const std::string& items)
{
    return "<offsetgroup id=\"" + id + "\">\n" + items + "</offsetgroup>\n";
}

std::vector<std::string> Ids(const Offsets& o)
{
    std::vector<std::string> ids;
    for (const auto& g : o.Groups())
        ids.push_back(g->id + (g->builtIn ? "*" : ""));
    return ids;
}

}  // namespace

class CustomLayerOffsetsFileTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        hostapp::HostUi::Get().SetClock(5000);
        std::filesystem::create_directories(outDir_ + "/own");
        CWoxPrefsRecord& prefs = WoxSettings().Prefs();
        std::memset(prefs.ownFilesFolder, 0, sizeof prefs.ownFilesFolder);
        std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\own\\");
    }
    void TearDown() override
    {
        IO::InjectWriteFailure(-1);
        IO::InjectLockedFile("");
        HostFixture::TearDown();
    }
    std::string EdgePath() const { return outDir_ + "/own/WoxbuilderOffsetsEdge.xml"; }
    std::string OpeningPath() const { return outDir_ + "/own/WoxbuilderOffsetsOpening.xml"; }
    void WriteEdges(const std::string& groups) { WriteRealFile(EdgePath(), "<offitems>\n" + groups + "</offitems>\n"); }
    static std::string Log(size_t from = 0)
    {
        std::string all;
        const std::vector<std::string>& lines = hostapp::HostUi::Get().ReportLines();
        for (size_t i = from; i < lines.size(); ++i)
            all += lines[i] + "\n";
        return all;
    }
    static size_t LogSize() { return hostapp::HostUi::Get().ReportLines().size(); }
};

// The written form by hand: an id with "&" and a double quote, `is` 2 written as 1, an offset
// of 0.00004 written with four zeros; unnamed and built-in groups left out. It reads back to
// the same groups.
TEST_F(CustomLayerOffsetsFileTest, WrittenFormReadsBack)
{
    WriteEdges(Group("A&amp;&quot;B", "<offitem layertype=\"ext\" layerind=\"-1\">\n"
                                      "<left is=\"2\" off=\"0.00004\"/>\n<right is=\"0\" off=\"0.05\"/>\n"
                                      "<bottom is=\"1\" off=\"-0.02\"/>\n<top is=\"0\" off=\"0\"/>\n</offitem>\n"));
    Offsets edges(false);
    edges.Load();
    EXPECT_EQ(Ids(edges), (std::vector<std::string>{"A&\"B", "None left+right*", "None bottom+top*"}));
    const auto a = edges.Groups()[0];
    ASSERT_EQ(a->items.size(), 1u);
    EXPECT_TRUE(a->items[0].sides[Offsets::kLeft].active) << "is=2 is active";
    EXPECT_NEAR(a->items[0].sides[Offsets::kLeft].offset, 0.00004, 1e-15);
    EXPECT_EQ(a->items[0].layerIndex, -1);
    edges.Groups().push_back(Offsets::COffsetGroupPtr(new Offsets::COffsetGroup(*a)));
    edges.Groups().back()->id.clear();  // unnamed: never written
    edges.Save();
    const std::string expected = "<offitems>\n"
                                 "<offsetgroup id=\"A&amp;&quot;B\">\n"
                                 "<offitem layertype=\"ext\" layerind=\"-1\">\n"
                                 "<left is=\"1\" off=\"0.0000\"/>\n"
                                 "<right is=\"0\" off=\"0.0500\"/>\n"
                                 "<bottom is=\"1\" off=\"-0.0200\"/>\n"
                                 "<top is=\"0\" off=\"0.0000\"/>\n"
                                 "</offitem>\n"
                                 "</offsetgroup>\n"
                                 "</offitems>\n";
    EXPECT_EQ(ReadRealFile(EdgePath()), expected);
    Offsets again(false);
    again.Load();
    EXPECT_EQ(Ids(again), (std::vector<std::string>{"A&\"B", "None left+right*", "None bottom+top*"}));
    EXPECT_TRUE(again.Groups()[0]->IsSameOffsets(*a));

    // No user groups: the file holds the two lines only.
    Offsets openings(true);
    openings.Load();
    EXPECT_EQ(Ids(openings), std::vector<std::string>{"None*"});
    openings.Save();
    EXPECT_EQ(ReadRealFile(OpeningPath()), "<offitems>\n</offitems>\n");
}

// The built-in groups: one item of type "core" with the sides of their names.
TEST_F(CustomLayerOffsetsFileTest, BuiltInGroups)
{
    struct Row {
        bool opening;
        size_t index;
        const char* id;
        bool l, r, b, t;
    } rows[] = {
        {false, 0, "None left+right", true, true, false, false},
        {false, 1, "None bottom+top", false, false, true, true},
        {true, 0, "None", true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Offsets o(row.opening);
        o.Load();
        const auto& g = *o.Groups()[row.index];
        EXPECT_EQ(g.id, row.id);
        EXPECT_TRUE(g.builtIn);
        ASSERT_EQ(g.items.size(), 1u);
        EXPECT_EQ(g.items[0].layerType, "core");
        const bool want[4] = {row.l, row.r, row.b, row.t};
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(g.items[0].sides[s].active, want[s]) << s;
            EXPECT_EQ(g.items[0].sides[s].offset, 0.0);
        }
    }
}

// Damaged files: a group missing a required part is skipped with its XML in the log while
// those around it load; two groups of one id keep the first's place with the later's items;
// a text that is not XML and a missing file give the built-in groups; a file cut before its
// end tags reads as far as it goes.
TEST_F(CustomLayerOffsetsFileTest, DamagedFiles)
{
    struct Row {
        const char* name;
        std::string text;  // "" no file
        std::vector<std::string> ids;
        std::vector<std::string> logged;
    } rows[] = {
        {"missing off",
         "<offitems>\n" + Group("A", Item("ext", -1, kAllSides)) +
             Group("B", Item("ext", -1, "<left is=\"1\"/><right is=\"0\" off=\"0\"/><bottom is=\"0\" off=\"0\"/>"
                                        "<top is=\"0\" off=\"0\"/>")) +
             Group("C", Item("int", 1, kAllSides)) + "</offitems>\n",
         {"A", "C", "None left+right*", "None bottom+top*"},
         {"Skipped offset group:", "XML-Attribute off missing.", "<offsetgroup id=\"B\">"}},
        {"missing side",
         "<offitems>" + Group("A", Item("ext", -1, "<left is=\"1\" off=\"0\"/>")) + "</offitems>",
         {"None left+right*", "None bottom+top*"},
         {"Skipped offset group:", "Path right is missing."}},
        {"an offset that is no number",
         "<offitems>" + Group("A", Item("ext", -1, "<left is='1' off='nan'/><right is='1' off='0'/>"
                                                   "<bottom is='1' off='0'/><top is='1' off='0'/>")) + "</offitems>",
         {"None left+right*", "None bottom+top*"},
         {"Skipped offset group:"}},
        {"two groups of one id",
         "<offitems>" + Group("B", Item("one", 0, kAllSides)) + Group("A", Item("x", 0, kAllSides)) +
             Group("B", Item("two", 0, kAllSides) + Item("three", 1, kAllSides)) + "</offitems>",
         {"A", "B", "None left+right*", "None bottom+top*"},
         {"NOTE: Replaced offset group \"B\" with newer one"}},
        {"other children ignored, names exact",
         "<root><other id='X'/><OffsetGroup id='Y'/>" + Group("Z", "<OFFITEM/>") + "</root>",
         {"Z", "None left+right*", "None bottom+top*"},
         {}},
        {"side names without regard to case",
         "<offitems>" + Group("A", Item("ext", 0, "<LEFT IS='1' OFF='0.5'/><Right is='0' off='0'/>"
                                                  "<bottom is='0' off='0'/><top is='0' off='0'/>")) + "</offitems>",
         {"A", "None left+right*", "None bottom+top*"},
         {}},
        {"a group of a built-in group's id stays apart",
         "<offitems>" + Group("None left+right", Item("core", 0, kAllSides)) + "</offitems>",
         {"None left+right", "None left+right*", "None bottom+top*"},
         {}},
        {"not XML", "this is not XML <<", {"None left+right*", "None bottom+top*"}, {}},
        {"no file", "", {"None left+right*", "None bottom+top*"}, {}},
        {"cut before its end tags", "<offitems>\n" + Group("A", Item("ext", 0, kAllSides)) + "<offsetgroup id=\"B\">",
         {"A", "B", "None left+right*", "None bottom+top*"},
         {}},
        {"an end tag of another name", "<offitems>" + Group("A", Item("ext", 0, kAllSides)) + "</other>",
         {"None left+right*", "None bottom+top*"},
         {}},
        {"cut inside a tag", "<offitems>\n" + Group("A", Item("ext", 0, kAllSides)) + "<offsetgr",
         {"None left+right*", "None bottom+top*"},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove(EdgePath());
        if (!r.text.empty())
            WriteRealFile(EdgePath(), r.text);
        const size_t from = LogSize();
        Offsets o(false);
        o.Load();
        EXPECT_EQ(Ids(o), r.ids);
        const std::string log = Log(from);
        for (const std::string& part : r.logged)
            EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
        if (r.logged.empty()) {
            EXPECT_EQ(log, "");
        }
    }
    // The later group's items in the earlier one's object.
    WriteRealFile(EdgePath(), "<offitems>" + Group("B", Item("one", 0, kAllSides)) +
                                  Group("B", Item("two", 0, kAllSides) + Item("three", 1, kAllSides)) + "</offitems>");
    Offsets o(false);
    o.Load();
    ASSERT_EQ(o.Groups()[0]->items.size(), 2u);
    EXPECT_EQ(o.Groups()[0]->items[1].layerType, "three");
    EXPECT_EQ(o.Groups()[0]->items[1].layerIndex, 1);
}

// User groups before built-in ones, ids without regard to case, equal ids in their order.
TEST_F(CustomLayerOffsetsFileTest, SortOrder)
{
    Offsets o(false);
    o.AddBuiltInGroups();
    for (const char* id : {"C", "b", "a", "B"}) {
        o.Groups().push_back(Offsets::COffsetGroupPtr(new Offsets::COffsetGroup()));
        o.Groups().back()->id = id;
        o.Groups().back()->items.resize(std::strlen(id) + (id[0] == 'B' ? 1 : 0));
    }
    o.Sort();
    EXPECT_EQ(Ids(o), (std::vector<std::string>{"a", "b", "B", "C", "None bottom+top*", "None left+right*"}));
    EXPECT_EQ(o.Groups()[1]->items.size(), 1u) << "\"b\" stays before \"B\"";
}

// Copies get the first free id; candidates are cut to 255 bytes.
TEST_F(CustomLayerOffsetsFileTest, DuplicateGroup)
{
    struct Row {
        std::vector<std::string> list;
        std::string source, expected;
    } rows[] = {
        {{"A"}, "A", "A - Copy"},
        {{"A", "A - Copy"}, "A", "A - Copy2"},
        {{"A", "A - Copy", "A - Copy2", "A - Copy3"}, "A", "A - Copy4"},
        {{std::string(255, 'x')}, std::string(255, 'x'), std::string(255, 'x')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected.substr(0, 20));
        Offsets o(true);
        for (const std::string& id : r.list) {
            o.Groups().push_back(Offsets::COffsetGroupPtr(new Offsets::COffsetGroup()));
            o.Groups().back()->id = id;
        }
        o.Groups().front()->items.resize(2);
        o.Groups().front()->items[1].layerType = "int";
        const auto copy = o.DuplicateGroup(*o.FindGroup(r.source));
        EXPECT_EQ(copy->id, r.expected);
        EXPECT_EQ(o.Groups().back(), copy);
        EXPECT_FALSE(copy->builtIn);
        ASSERT_EQ(copy->items.size(), 2u);
        EXPECT_EQ(copy->items[1].layerType, "int");
    }
}

// A locked file and a write that fails after 10 bytes: the message names the path and the
// old file stays as it was.
TEST_F(CustomLayerOffsetsFileTest, FailedSaveKeepsTheOldFile)
{
    const std::string old = "<offitems>\n" + Group("Old", Item("core", 0, kAllSides)) + "</offitems>\n";
    for (int failing = 0; failing < 2; ++failing) {
        SCOPED_TRACE(failing);
        WriteRealFile(EdgePath(), old);
        Offsets o(false);
        o.Load();
        o.Groups().front()->id = "New";
        if (failing == 0)
            IO::InjectLockedFile(kEdgeWin);
        else
            IO::InjectWriteFailure(10);
        const size_t from = LogSize();
        o.Save();
        IO::InjectWriteFailure(-1);
        IO::InjectLockedFile("");
        EXPECT_NE(Log(from).find(std::string("Writing file ") + kEdgeWin + " failed."), std::string::npos) << Log(from);
        EXPECT_EQ(ReadRealFile(EdgePath()), old);
        EXPECT_FALSE(std::filesystem::exists(EdgePath() + ".tmp"));
        EXPECT_EQ(o.Groups().front()->id, "New") << "the list stays";
    }
}

// A user file that cannot be read loads as the built-in groups; saving then keeps the
// unreadable file aside instead of writing over the user's groups. A readable one is
// written over as usual.
TEST_F(CustomLayerOffsetsFileTest, UnreadableFileIsKeptAsideBySave)
{
    const std::string damaged = "<offitems>\n<offsetgroup id=\"Mine\"><offitem type=\"core\" ";
    const std::string readable = "<offitems>\n" + Group("Old", Item("core", 0, kAllSides)) + "</offitems>\n";
    for (const std::string& text : {damaged + "\xff<<", readable}) {
        const bool unreadable = text != readable;
        SCOPED_TRACE(unreadable);
        std::filesystem::remove(EdgePath() + ".damaged");
        WriteRealFile(EdgePath(), text);
        Offsets o(false);
        o.Load();
        const size_t from = LogSize();
        o.Save();
        EXPECT_EQ(std::filesystem::exists(EdgePath() + ".damaged"), unreadable);
        if (unreadable) {
            EXPECT_EQ(ReadRealFile(EdgePath() + ".damaged"), text);
            EXPECT_NE(Log(from).find("was kept as"), std::string::npos) << Log(from);
        }
        EXPECT_NE(ReadRealFile(EdgePath()).find("<offitems>"), std::string::npos);
        // A second save writes over the new file and keeps nothing more aside.
        std::filesystem::remove(EdgePath() + ".damaged");
        o.Save();
        EXPECT_FALSE(std::filesystem::exists(EdgePath() + ".damaged"));
    }
}

// An id whose escaped form passes 255 bytes is cut at a whole character and saved
// well-formed; a layer type likewise.
TEST_F(CustomLayerOffsetsFileTest, LongEscapedIdStaysWellFormed)
{
    Offsets o(false);
    o.Groups().push_back(Offsets::COffsetGroupPtr(new Offsets::COffsetGroup()));
    auto& g = *o.Groups().back();
    g.id = "ab" + std::string(60, '"');  // 2 + 60 * 6 bytes escaped
    g.items.resize(1);
    g.items[0].layerType = std::string(300, 'x');
    o.Save();
    Offsets back(false);
    back.Load();
    ASSERT_EQ(back.Groups().size(), 3u) << ReadRealFile(EdgePath());
    EXPECT_EQ(back.Groups()[0]->id, "ab" + std::string(42, '"')) << "2 + 42 * 6 = 254 bytes";
    EXPECT_EQ(back.Groups()[0]->items[0].layerType, std::string(255, 'x'));
    EXPECT_EQ(OffsetsAttrText("<&>'"), "&lt;&amp;&gt;&apos;");
}

// An offset as large as a double holds is written whole, and the file reads again.
TEST_F(CustomLayerOffsetsFileTest, HugeOffsetStaysWellFormed)
{
    WriteEdges(Group("Huge", Item("core", 0, "<left is=\"1\" off=\"-1e308\"/><right is=\"1\" off=\"1.7e308\"/>"
                                             "<bottom is=\"0\" off=\"0\"/><top is=\"0\" off=\"0\"/>")));
    Offsets o(false);
    o.Load();
    ASSERT_EQ(o.Groups().size(), 3u);
    o.Save();
    Offsets back(false);
    back.Load();
    ASSERT_EQ(back.Groups().size(), 3u) << ReadRealFile(EdgePath()).substr(0, 200);
    EXPECT_EQ(back.Groups()[0]->items[0].sides[Offsets::kRight].offset, 1.7e308);
    EXPECT_EQ(back.Groups()[0]->items[0].sides[Offsets::kLeft].offset, -1e308);
}

// The last paths: a missing block, blocks of 0, 100 and 260 bytes without a zero; writing
// gives 260 bytes.
TEST_F(CustomLayerOffsetsFileTest, LastPathBlocks)
{
    struct Row {
        const char* name;
        int size;  // -1 no block
        std::string expected;
    } rows[] = {
        {"no block", -1, ""},
        {"empty block", 0, ""},
        {"100 bytes", 100, std::string(100, 'p')},
        {"260 bytes without a zero", 260, std::string(259, 'p')},
        {"longer than 260", 300, std::string(259, 'p')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (bool opening : {true, false}) {
            const char* tag = opening ? "WEOO" : "WEOE";
            const std::string payload(size_t(std::max(r.size, 0)), 'p');
            WoxSettings().WritePref(tag, int32_t(payload.size()), 0, payload.data(), r.size < 0 ? 0 : 1);
            EXPECT_EQ(Offsets(opening).ReadLastPath(), r.expected);
        }
    }
    Offsets(true).WriteLastPath("c:\\x\\y.xml");
    const DataBlockHeader* header = nullptr;
    const char* payload = WoxSettings().ReadPref("WEOO", &header, 1);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(header->size, 260);
    EXPECT_STREQ(payload, "c:\\x\\y.xml");
    EXPECT_EQ(payload[259], 0);
    EXPECT_EQ(Offsets(true).ReadLastPath(), "c:\\x\\y.xml");
    EXPECT_EQ(Offsets(false).ReadLastPath(), std::string(259, 'p')) << "the other kind's block";
}

// Importing counts added, replaced (a built-in group's place taken) and skipped groups; an
// unreadable file changes nothing.
TEST_F(CustomLayerOffsetsFileTest, ImportCounts)
{
    Offsets o(false);
    o.Load();
    const std::string path = outDir_ + "/own/import.xml";
    WriteRealFile(path, "<offitems>" + Group("New", Item("ext", 0, kAllSides)) +
                            Group("None left+right", Item("ext", 0, kAllSides)) + Group("Bad", "<offitem/>") +
                            "</offitems>");
    std::string message;
    const size_t from = LogSize();
    ASSERT_TRUE(o.ImportFile("c:\\woxout\\own\\import.xml", message));
    EXPECT_EQ(message, "Added 1, replaced 1, skipped 1. You can cancel import by canceling this dialog.");
    EXPECT_EQ(Ids(o), (std::vector<std::string>{"None left+right", "None bottom+top*", "New"}));
    EXPECT_EQ(Log(from).find("NOTE"), std::string::npos) << "an import counts, it does not log replacements";
    EXPECT_NE(Log(from).find("Skipped offset group:"), std::string::npos);
    o.Save();
    EXPECT_NE(ReadRealFile(EdgePath()).find("id=\"None left+right\""), std::string::npos)
        << "the replaced built-in group is the user's now";

    message = "unchanged";
    EXPECT_FALSE(o.ImportFile("c:\\woxout\\own\\missing.xml", message));
    EXPECT_EQ(message, "unchanged");
    WriteRealFile(path, "not xml");
    ASSERT_TRUE(o.ImportFile("c:\\woxout\\own\\import.xml", message));
    EXPECT_EQ(message, "Added 0, replaced 0, skipped 0. You can cancel import by canceling this dialog.");
    EXPECT_EQ(o.Groups().size(), 3u);
}

// LoadFromText with clearing rebuilds the list and appends the built-in groups; without, it
// merges.
TEST_F(CustomLayerOffsetsFileTest, LoadFromText)
{
    Offsets o(true);
    o.Load();
    std::string text;
    o.Groups().push_back(Offsets::COffsetGroupPtr(new Offsets::COffsetGroup()));
    o.Groups().back()->id = "Mine";
    o.WriteXml(text);
    o.LoadFromText(text, true);
    EXPECT_EQ(Ids(o), (std::vector<std::string>{"Mine", "None*"}));
    o.LoadFromText("<offitems>" + Group("Other", "") + "</offitems>", false);
    EXPECT_EQ(Ids(o), (std::vector<std::string>{"Mine", "None*", "Other"}));
    size_t at = 9;
    EXPECT_TRUE(o.RemoveGroup(o.FindGroup("None"), &at));
    EXPECT_EQ(at, 1u);
    EXPECT_FALSE(o.RemoveGroup(Offsets::COffsetGroupPtr(new Offsets::COffsetGroup()), &at));
}

TEST(CustomLayerOffsetsStems, CompareNameStems)
{
    struct Row {
        const char* a;
        const char* b;
        bool same;
    } rows[] = {
        {"int12", "int", true}, {"int1", "int2", true}, {"int", "intx", false}, {"int", "Int", false},
        {"12", "", true},       {"ext1", "int1", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CompareNameStems(r.a, r.b) == 0, r.same) << r.a << " / " << r.b;
}

// The page popup: "Own layer offsets...", the ids, "Unknown"; the later of two groups of one
// id is shown; the choices and what they ask of the page.
TEST_F(CustomLayerOffsetsFileTest, PagePopup)
{
    hostdg::ResetHostState();
    GS::DialogResource d;
    d.id = 9311;
    d.kind = "palette";
    d.title = "Page";
    d.width = 200;
    d.height = 100;
    GS::DialogItemResource popupItem;
    popupItem.id = 1;
    popupItem.kind = "popup";
    popupItem.width = 100;
    popupItem.height = 20;
    d.items = {popupItem};
    GS::RegisterDialog(d);
    hostdg::EventScope scope;
    DG::Palette palette(0, 9311, 0, APINULLGuid);
    palette.BeginEventProcessing();
    UC::UC257 popup(palette, 1);

    Offsets o(false);
    for (const char* id : {"A", "B", "A"}) {
        o.Groups().push_back(Offsets::COffsetGroupPtr(new Offsets::COffsetGroup()));
        o.Groups().back()->id = id;
    }
    o.FillPopup(popup, "A");
    ASSERT_EQ(popup.GetItemCount(), 5);
    const char* texts[] = {"Own layer offsets...", "A", "B", "A", "Unknown"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(popup.GetItemText(i + 1).ToUTF8(), texts[i]);
    EXPECT_EQ(popup.GetValue(), 4) << "the later A";
    o.FillPopup(popup, nullptr);
    EXPECT_EQ(popup.GetValue(), 5);
    o.FillPopup(popup, "missing");
    EXPECT_EQ(popup.GetValue(), 5);

    // Choices: item, selection before, result, selection after, popup after.
    struct Row {
        int item;
        int selectedBefore;  // group position or -1
        int result;
        int selectedAfter;
        int popupAfter;
    } rows[] = {
        {3, -1, 2, 1, 3},   // B chosen: apply it
        {1, 1, 1, 1, 3},    // "Own layer offsets...": back to B, selection kept
        {1, 2, 1, 2, 2},    // ... the first group of the selected id
        {1, -1, 1, -1, 5},  // ... nothing selected: "Unknown"
        {5, 1, 0, -1, 5},   // "Unknown": nothing selected
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        popup.SetValue(r.item);
        o.Selected() = r.selectedBefore < 0 ? Offsets::COffsetGroupPtr() : o.Groups()[size_t(r.selectedBefore)];
        EXPECT_EQ(o.SyncPopup(popup), r.result);
        EXPECT_EQ(o.Selected(), r.selectedAfter < 0 ? Offsets::COffsetGroupPtr() : o.Groups()[size_t(r.selectedAfter)]);
        EXPECT_EQ(popup.GetValue(), r.popupAfter);
    }
}

}  // namespace woxtest
