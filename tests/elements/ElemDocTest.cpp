// The elements document: loading and reloading on the host clock, type look-ups, layer
// entries with their refs, the plank numbering settings, the element library part, and the
// user files that follow the user to a new own-files folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>
#include <chrono>

#include "HostFixture.h"
#include "HostUi.h"
#include "ApiLibPart.h"
#include "IOFiles.h"
#include "elements/ElemDoc.h"
#include "elements/templates/ElemTemplates.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/AcadException.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace fs = std::filesystem;
using hostapp::HostUi;

namespace woxtest {

namespace {

// T1: one layer and one boarding; T3 refers to both. Ids of other letter case, a long id and
// refs that name nothing or cannot stand in a path come in the cases below.
const char* kTypes =
    "<woxbuilder><elem>\n"
    "<elemtypes>\n"
    "  <elemtype id='T1' name='One layer' density='0.4'>\n"
    "    <layers><layer type='core' thickness='0.145' spacepre='0'/>"
    "<boarding type='board' thickness='0.022'/></layers>\n"
    "  </elemtype>\n"
    "  <elemtype id='T3'>\n"
    "    <layers>\n"
    "      <layer ref='T1' type='inner' thickness='0.045'/>\n"
    "      <layer ref='t1'/>\n"  // a predicate compares exactly: resolved below as missing
    "    </layers>\n"
    "  </elemtype>\n"
    "  <elemtype id='T3B'>\n"
    "    <layers><layer ref='T1' type='inner' thickness='0.045'/><layer ref='T1'/>"
    "<boarding ref='T1' studs='core'/></layers>\n"
    "  </elemtype>\n"
    "  <elemtype id='LONG-ID-OF-FORTY-CHARACTERS-0123456789AB'>\n"
    "    <layers><layer type='long' thickness='0.3'/></layers>\n"
    "  </elemtype>\n"
    "  <elemtype id='REFLONG'><layers><layer ref='LONG-ID-OF-FORTY-CHARACTERS-0123456789AB'/></layers></elemtype>\n"
    "  <elemtype id='REFMISSING'><layers><layer ref='NOPE'/></layers></elemtype>\n"
    "  <elemtype id='REFBOARD'><layers><boarding ref='REFMISSING'/></layers></elemtype>\n"
    "  <elemtype id='REFQUOTE'><layers><layer ref=\"T1']/../elemtype[@id='T3\"/></layers></elemtype>\n"
    "  <elemtype id='REFSLASH'><layers><layer ref='T1/layers'/></layers></elemtype>\n"
    "  <elemtype id='REFEMPTY'><layers><layer ref=''/></layers></elemtype>\n"
    "  <elemtype id='NOLAYERS'/>\n"
    "  <Elemtype id='WRONGCASE'/>\n"
    "</elemtypes>\n"
    "<settings><plank><misc idstr='%s-A' sort='xy' minlen='0.25' mindist='0.002'/></plank></settings>\n"
    "</elem></woxbuilder>\n";

// The document reports its file in this Windows form, while WriteData puts the same file into the
// real folder dataDir_. Expected values of Path() are therefore built from this constant.
constexpr const char* kDataWin = "c:\\woxbuilder\\data\\";
// The element types of kTypes.
constexpr int32_t kTypeCount = 11;

}  // namespace

// Gives each test an empty element document, a known configuration record and a fixed clock. Files
// go to the real data folder through WriteData, Touch sets their times apart, and Log and Count
// read what the code reported.
class ElemDocTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        // Size 4 is the three letters of "eng" and the closing null, so a longer code would be cut
        // to three letters here.
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        // GetElemDoc hands out the same document each time, so a tree loaded by an earlier test in
        // this process would still be there without the reset.
        GetElemDoc().Reset();
        // The reload limit is measured on this clock, not on real time. With a fixed start the
        // tests can step to exactly 1000 ms and then 1 ms further.
        HostUi::Get().SetClock(5000);
    }
    void WriteData(const char* name, const std::string& text) { WriteRealFile(dataDir_ + "/" + name, text); }
    // Moves the file's modification time, as an edit in another second would.
    void Touch(const char* name, int seconds)
    {
        fs::path p = dataDir_ + "/" + name;
        // The shift is relative to the time the file has now. A test that rewrites a file may do
        // so within the same tick of the file system's clock, and the added seconds make the time
        // differ from the loaded one.
        fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
    }
    // The log window's lines from the line at `from` on.
    static std::string Log(size_t from = 0)
    {
        // Each line gets its own line break, so "" means that nothing was reported. A test that
        // must see only its own lines takes the size of ReportLines first and passes it as `from`.
        std::string all;
        const std::vector<std::string>& lines = HostUi::Get().ReportLines();
        for (size_t i = from; i < lines.size(); ++i)
            all += lines[i] + "\n";
        return all;
    }
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    static std::string Attr(const XmlNode& node, const char* name) { return XmlFindAttr(node, name); }
};

// Two ways to reach a type: by position, which follows the order in the file, and by id, which
// ignores letter case but needs the whole id.
TEST_F(ElemDocTest, TypeLookUps)
{
    WriteData(CWoxElemDoc::kFileName, kTypes);
    CWoxElemDoc& doc = GetElemDoc();
    ASSERT_TRUE(doc.LoadElemTypes(false));
    // "Elemtype" is not an element type: the children are taken by their exact name.
    EXPECT_EQ(doc.GetElemTypeCount(), kTypeCount);

    // GetElemTypeAt returns the node and fills id and name on the way. T3 at position 1 has no
    // name attribute, which is why its id is expected as the name further down.
    std::string id, name;
    EXPECT_EQ(Attr(doc.GetElemTypeAt(0, &id, &name), "density"), "0.4");
    EXPECT_EQ(id, "T1");
    EXPECT_EQ(name, "One layer");
    doc.GetElemTypeAt(1, &id, &name);
    EXPECT_EQ(name, "T3") << "without a name the id";
    // Valid positions are 0 to kTypeCount - 1, here 0 to 10. One past the end and a negative
    // position both give an empty node, not an exception.
    EXPECT_TRUE(doc.GetElemTypeAt(kTypeCount, &id, &name).IsEmpty());
    EXPECT_TRUE(doc.GetElemTypeAt(-1).IsEmpty());

    // "T" is the beginning of several ids and must still find nothing. "WRONGCASE" does stand in
    // the file, but in a node whose own name is spelled with a capital, and node names are
    // compared exactly.
    struct Row {
        const char* id;
        const char* found;  // id of the type found, null: none
    } rows[] = {
        {"T1", "T1"},
        {"t1", "T1"},
        {"t3b", "T3B"},
        {"long-id-of-forty-characters-0123456789ab", "LONG-ID-OF-FORTY-CHARACTERS-0123456789AB"},
        {"T", nullptr},
        {"", nullptr},
        {"WRONGCASE", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Starts as true so that the false expected below proves that the look-up has written it.
        bool fromTemplate = true;
        XmlNode byId = doc.FindElemTypeById(row.id);
        XmlNode byNode = doc.FindElemTypeNode(row.id, nullptr, true, &fromTemplate);
        EXPECT_FALSE(fromTemplate) << "no template instance exists yet";
        // For the rows without a type both look-ups give an empty node, and two empty nodes
        // compare equal, so the check holds for hits and misses alike.
        EXPECT_EQ(byId, byNode);
        EXPECT_EQ(byId.IsEmpty(), row.found == nullptr);
        if (row.found != nullptr) {
            EXPECT_EQ(Attr(byId, "id"), row.found);
        }
    }
}

// An entry of a type may point to another type by ref. Attributes are then taken from the entry
// itself first and from the referenced node second, and these rows check that order attribute by
// attribute.
TEST_F(ElemDocTest, LayerEntriesAndTheirRefs)
{
    WriteData(CWoxElemDoc::kFileName, kTypes);
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(false);

    CWoxElemTypeInfo info;
    ASSERT_FALSE(doc.FindElemTypeById("T3B", &info).IsEmpty());
    // The two layers and the boarding of T3B become entries 0, 1 and 2 in file order, so boardings
    // share one numbering with the layers.
    ASSERT_EQ(info.GetLayerCount(), 3u);
    EXPECT_EQ(Attr(info.TypeNode(), "id"), "T3B");
    // Entry 1 of T3B carries nothing but its ref, so its type, thickness and spacepre all come
    // from T1's layer. Entry 0 has a thickness of its own, and 0.045 hides T1's 0.145.
    struct Row {
        size_t layer;
        const char* attr;
        const char* value;  // null: neither entry has it
    } rows[] = {
        {0, "thickness", "0.045"},  // its own value wins
        {0, "type", "inner"},
        {1, "type", "core"},  // from the referenced layer
        {1, "thickness", "0.145"},
        {1, "spacepre", "0"},
        {1, "studs", nullptr},
        {2, "type", "board"},  // a boarding refers to the boarding, not to the layer
        {2, "thickness", "0.022"},
        {2, "studs", "core"},
        {2, "spacepre", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.layer) + " " + row.attr);
        const CWoxElemLayerRef& entry = info.GetLayer(row.layer);
        // The second argument chooses what stands for an absent attribute: false gives null, true
        // gives an empty string that can be used as text without a test.
        const char* value = entry.GetAttr(row.attr, false);
        EXPECT_EQ(value == nullptr, row.value == nullptr);
        EXPECT_STREQ(entry.GetAttr(row.attr, true), row.value != nullptr ? row.value : "");
        if (value != nullptr && row.value != nullptr) {
            EXPECT_STREQ(value, row.value);
        }
    }
    const CWoxElemLayerRef& board = info.GetLayer(2);
    EXPECT_STREQ(board.refId, "T1");
    EXPECT_STREQ(board.refNode.Name(), "boarding");
    EXPECT_TRUE(board.ownerNode.IsEmpty());
    // For an entry with a ref the defining node is the referenced one, here T1's boarding, and not
    // the node inside T3B.
    EXPECT_EQ(board.DefiningNode(), board.refNode);
    // Unlike GetElemTypeAt, an entry index past the end throws. Callers have to keep below
    // GetLayerCount.
    EXPECT_THROW(info.GetLayer(3), std::out_of_range);

    // A long ref finds its whole id; the entry keeps 31 characters of it.
    ASSERT_FALSE(doc.FindElemTypeById("REFLONG", &info).IsEmpty());
    // The 28 characters up to the last hyphen and "012" make the 31 kept. No type has this
    // shortened id, so the look-up must have used the full 40 characters, and refId is not fit for
    // finding the type again.
    EXPECT_STREQ(info.GetLayer(0).refId, "LONG-ID-OF-FORTY-CHARACTERS-012");
    EXPECT_STREQ(info.GetLayer(0).GetAttr("type", false), "long");

    // A type without layers has no entries (its missing node is reported).
    ASSERT_FALSE(doc.FindElemTypeById("NOLAYERS", &info).IsEmpty());
    // The same info held the entry of REFLONG a moment ago, so a count of 0 also shows that a
    // look-up drops the entries of the one before.
    EXPECT_EQ(info.GetLayerCount(), 0u);
    EXPECT_NE(Log().find("Path layers is missing."), std::string::npos) << Log();
}

// A ref that cannot be resolved makes the whole look-up fail. FindElemTypeById passes the failure
// on as an XMLException, while FindElemTypeInfoLogged turns it into log lines and a false result.
TEST_F(ElemDocTest, RefsThatNameNothingOrCannotStandInAPath)
{
    WriteData(CWoxElemDoc::kFileName, kTypes);
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(false);
    // T3 fails on its second entry: 't1' is matched exactly inside the path, although
    // FindElemTypeById itself would accept that spelling. REFBOARD names a type that exists but
    // has only a layer, so the step to its boarding fails.
    struct Row {
        const char* id;
        const char* message;
    } rows[] = {
        {"REFMISSING", "Path elem/elemtypes/elemtype[@id='NOPE']/layers/layer is missing."},
        {"T3", "Path elem/elemtypes/elemtype[@id='t1']/layers/layer is missing."},
        {"REFBOARD", "Path elem/elemtypes/elemtype[@id='REFMISSING']/layers/boarding is missing."},
        // Nothing is looked up with a text the path grammar cannot carry.
        {"REFQUOTE", "Path T1']/../elemtype[@id='T3 is missing."},
        {"REFSLASH", "Path T1/layers is missing."},
        {"REFEMPTY", "Path  is missing."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CWoxElemTypeInfo info;
        try {
            doc.FindElemTypeById(row.id, &info);
            // Reached only when the look-up did not throw, so a silently accepted ref makes the
            // row fail.
            ADD_FAILURE() << "no exception";
        } catch (const XMLException& e) {
            // A hit of rfind at position 0 means that the text starts with the expected message;
            // whatever follows it is left open.
            EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
        }
        // For T3 the first entry could be resolved before the second one failed. The info must
        // still come out empty, so that a caller never works with half a type.
        EXPECT_TRUE(info.IsEmpty());
        EXPECT_EQ(info.GetLayerCount(), 0u);

        // The element code's look-up logs the type and leaves the info empty.
        size_t before = HostUi::Get().ReportLines().size();
        EXPECT_FALSE(doc.FindElemTypeInfoLogged(row.id, info));
        EXPECT_TRUE(info.IsEmpty());
        // The whole log is searched here. That is enough because the expected line names the type,
        // and so a line left by an earlier row cannot satisfy this one.
        std::string log = Log();
        EXPECT_GT(HostUi::Get().ReportLines().size(), before);
        EXPECT_NE(log.find(std::string("No definition for element type ") + row.id +
                           " - please check settings/data-folder"),
                  std::string::npos)
            << log;
    }

    CWoxElemTypeInfo info;
    EXPECT_TRUE(doc.FindElemTypeInfoLogged("t3b", info));
    EXPECT_EQ(info.GetLayerCount(), 3u);
    // The info still holds the three entries of T3B from the call above. An id that no type has
    // gives the same message as a type with a broken ref.
    EXPECT_FALSE(doc.FindElemTypeInfoLogged("UNKNOWN", info));
    EXPECT_NE(Log().find("No definition for element type UNKNOWN - please check settings/data-folder"),
              std::string::npos);
}

// With both files in the data folder the custom one is used. Once it is deleted, the document
// changes to the plain one at the next permitted check of the files.
TEST_F(ElemDocTest, TheCustomFileFirstAndThePlainOneOnceItIsGone)
{
    WriteData(CWoxElemDoc::kFileName,
              "<woxbuilder><elem><elemtypes><elemtype id='PLAIN'/></elemtypes></elem></woxbuilder>");
    WriteData(CWoxElemDoc::kCustomFileName,
              "<woxbuilder><elem><elemtypes><elemtype id='CUSTOM'/><elemtype id='C2'/></elemtypes></elem></woxbuilder>");
    CWoxElemDoc& doc = GetElemDoc();
    // The result tells whether the document was read anew by this call, not whether it holds
    // types. The different counts, two types in the custom file and one in the plain one, show
    // which file was read.
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.Path(), std::string(kDataWin) + CWoxElemDoc::kCustomFileName);
    EXPECT_EQ(doc.GetElemTypeCount(), 2);
    EXPECT_FALSE(doc.LoadElemTypes(false)) << "nothing changed";

    fs::remove(dataDir_ + "/" + CWoxElemDoc::kCustomFileName);
    // The files were last checked at 5000. At 6000 exactly 1000 ms have passed, which is not yet
    // enough, and at 6001 the check is made. The old types stay in use until then.
    HostUi::Get().AdvanceClock(1000);
    EXPECT_FALSE(doc.LoadElemTypes(false)) << "the file is tested at most once per 1000 ms";
    EXPECT_EQ(doc.GetElemTypeCount(), 2);
    HostUi::Get().AdvanceClock(1);
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.Path(), std::string(kDataWin) + CWoxElemDoc::kFileName);
    EXPECT_EQ(doc.GetElemTypeCount(), 1);
    EXPECT_FALSE(doc.FindElemTypeById("plain").IsEmpty());
    EXPECT_FALSE(doc.LoadElemTypes(false));

    // Reset forgets everything: the next call loads.
    doc.Reset();
    EXPECT_TRUE(doc.Tree().IsEmpty());
    // The clock has not moved since the last load, so Reset must also have dropped the time limit;
    // otherwise this call would return false.
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.GetElemTypeCount(), 1);
}

// The user's data folder (c:\woxout\mine\) against the shipped one. A change of the folder
// setting chooses the file at once; a file that appears in the chosen folder is seen once the
// folders are looked at again, at most once per 1000 ms of the host clock.
TEST_F(ElemDocTest, TheFolderSettingChoosesAtOnceTheFoldersAreLookedAtOncePerSecond)
{
    WriteData(CWoxElemDoc::kFileName,
              "<woxbuilder><elem><elemtypes><elemtype id='PLAIN'/></elemtypes></elem></woxbuilder>");
    fs::create_directories(outDir_ + "/mine");
    fs::create_directories(outDir_ + "/empty");
    WriteRealFile(outDir_ + "/mine/" + CWoxElemDoc::kFileName,
                  "<woxbuilder><elem><elemtypes><elemtype id='MINE'/><elemtype id='M2'/></elemtypes></elem></woxbuilder>");
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    // Zeroed preferences have useDataFolder off, so the first load takes the shipped folder
    // although the folder "mine" already holds a file.
    std::memset(&prefs, 0, sizeof prefs);
    CWoxElemDoc& doc = GetElemDoc();
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.Path(), std::string(kDataWin) + CWoxElemDoc::kFileName);

    prefs.useDataFolder = 1;
    std::snprintf(prefs.dataFolder, sizeof prefs.dataFolder, "c:\\woxout\\mine\\");
    // The clock still stands at 5000, as at the first load. A changed setting is therefore
    // compared on each of these calls, outside the limit of 1000 ms.
    EXPECT_TRUE(doc.LoadElemTypes(false)) << "the setting changed: looked up at once";
    EXPECT_EQ(doc.Path(), std::string("c:\\woxout\\mine\\") + CWoxElemDoc::kFileName);
    EXPECT_EQ(doc.GetElemTypeCount(), 2);

    // A folder without the file: the shipped one stands in, until the folder has its own.
    std::snprintf(prefs.dataFolder, sizeof prefs.dataFolder, "c:\\woxout\\empty\\");
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.Path(), std::string(kDataWin) + CWoxElemDoc::kFileName);
    // The setting stays the same from here on, so nothing but the timed check can notice the new
    // file. Its three types tell it apart from the shipped file's one.
    WriteRealFile(outDir_ + "/empty/" + CWoxElemDoc::kFileName,
                  "<woxbuilder><elem><elemtypes><elemtype id='E1'/><elemtype id='E2'/><elemtype id='E3'/>"
                  "</elemtypes></elem></woxbuilder>");
    HostUi::Get().AdvanceClock(1000);
    EXPECT_FALSE(doc.LoadElemTypes(false)) << "the folders are looked at at most once per 1000 ms";
    EXPECT_EQ(doc.GetElemTypeCount(), 1);
    // The last look at the folders was at 5000, so 6000 is still within the limit and 6001 is the
    // first time that counts.
    HostUi::Get().AdvanceClock(1);
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.Path(), std::string("c:\\woxout\\empty\\") + CWoxElemDoc::kFileName);
    EXPECT_EQ(doc.GetElemTypeCount(), 3);
    EXPECT_FALSE(doc.LoadElemTypes(false));
}

// A folder without any elements file is a normal state: the document ends up empty and settled, in
// contrast to a file that cannot be parsed.
TEST_F(ElemDocTest, NoFileGivesNoTypesAndNoReport)
{
    const size_t from = HostUi::Get().ReportLines().size();
    CWoxElemDoc& doc = GetElemDoc();
    // The first call returns true with no file present, because the document has gone from not
    // loaded to loaded and empty. Later calls find nothing new and return false, even after the
    // time limit has passed.
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.GetElemTypeCount(), 0);
    EXPECT_FALSE(doc.ReloadNeeded());
    EXPECT_FALSE(doc.LoadElemTypes(false));
    HostUi::Get().AdvanceClock(5000);
    EXPECT_FALSE(doc.LoadElemTypes(false));
    EXPECT_EQ(Log(from), "");
}

// A file that cannot be parsed leaves the document empty and marked for reloading. It is then read
// on each call, and a flag that a good load clears keeps the log from filling up.
TEST_F(ElemDocTest, AParseErrorIsLoggedOnceUntilALoadSucceeds)
{
    const std::string broken = "<woxbuilder>\n<elem>\n<elemtypes></elem>\n</woxbuilder>\n";
    WriteData(CWoxElemDoc::kFileName, broken);
    CWoxElemDoc& doc = GetElemDoc();
    const std::string line = std::string("Reading xml-file ") + kDataWin + CWoxElemDoc::kFileName +
                             " failed: Line 3 column 14.";
    // The clock stands still during the three calls, so the limit of 1000 ms does not hold back
    // the reading of a broken file.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(doc.LoadElemTypes(true)) << "a broken file is read again on every call";
        EXPECT_TRUE(doc.ReloadNeeded());
        EXPECT_EQ(doc.GetElemTypeCount(), 0);
    }
    EXPECT_EQ(Count(Log(), line), 1u) << Log();

    WriteData(CWoxElemDoc::kFileName, kTypes);
    // Neither the clock nor the file time was moved for this load. After a failure the file is
    // read regardless of both, so a corrected file takes effect at once.
    EXPECT_TRUE(doc.LoadElemTypes(false));
    EXPECT_FALSE(doc.ReloadNeeded());
    EXPECT_EQ(doc.GetElemTypeCount(), kTypeCount);
    EXPECT_FALSE(doc.LoadElemTypes(false));

    WriteData(CWoxElemDoc::kFileName, broken);
    // After the good load the usual rules apply again: the file time must differ and more than
    // 1000 ms must have passed before the broken text is noticed.
    Touch(CWoxElemDoc::kFileName, 2);
    HostUi::Get().AdvanceClock(1001);
    EXPECT_TRUE(doc.LoadElemTypes(false));
    // Count looks through the whole log, so 2 is the line of the first failure and one new line.
    EXPECT_EQ(Count(Log(), line), 2u) << "broken again after a good load: logged again";
}

// A reload builds a new tree and leaves the old one alone. Nodes and infos taken before it stay
// valid and keep their old values until their holder looks the type up again.
TEST_F(ElemDocTest, HoldersKeepTheTreeTheyOpenedWith)
{
    WriteData(CWoxElemDoc::kFileName, kTypes);
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(false);
    CWoxElemTypeInfo held;
    XmlNode heldNode = doc.FindElemTypeById("T3B", &held);
    ASSERT_EQ(held.GetLayerCount(), 3u);

    std::string changed = kTypes;
    // The first "0.145" in the text is the thickness of T1's layer, which T3B reads through its
    // ref. If kTypes loses that value, find returns npos and replace throws.
    changed.replace(changed.find("0.145"), 5, "0.195");
    WriteData(CWoxElemDoc::kFileName, changed);
    Touch(CWoxElemDoc::kFileName, 2);
    HostUi::Get().AdvanceClock(1001);
    // Set to a known state first, so that the check after the load shows what the load leaves
    // behind.
    doc.SetReportsOff(false);
    ASSERT_TRUE(doc.LoadElemTypes(true));
    EXPECT_FALSE(doc.ReportsOff()) << "the quiet flag holds only while loading";

    CWoxElemTypeInfo fresh;
    XmlNode freshNode = doc.FindElemTypeById("T3B", &fresh);
    EXPECT_NE(heldNode, freshNode);
    EXPECT_STREQ(fresh.GetLayer(1).GetAttr("thickness", false), "0.195");
    EXPECT_STREQ(held.GetLayer(1).GetAttr("thickness", false), "0.145");
    EXPECT_EQ(Attr(heldNode, "id"), "T3B");
}

// Each row writes a small document and reads the numbering settings from it. Whatever the node
// does not give takes a default: minlen 0.1, mindist 0, the two id patterns, and sort 2.
TEST_F(ElemDocTest, PlankNumberingSettings)
{
    // Sort is stored as a number: globxyz is 0, xy is 1 and yx is 2. A word that is none of these
    // falls back to 2 and is logged; an absent attribute gives 2 without a message.
    struct Row {
        const char* name;
        const char* misc;  // attributes of elem/settings/plank/misc, null: no node
        double minlen, mindist;
        const char* idstr;
        const char* boardidstr;
        int32_t sort;
        const char* logged;  // part of a log line, or null
    } rows[] = {
        {"no node", nullptr, 0.1, 0, "%s-001", "%s#01", 2, "Path elem/settings/plank/misc is missing."},
        {"empty node", "", 0.1, 0, "%s-001", "%s#01", 2, nullptr},
        {"all given", "minlen='0.3' mindist='0.01' idstr='%s-P' boardidstr='%s-B' sort='globxyz'", 0.3, 0.01, "%s-P",
         "%s-B", 0, nullptr},
        {"xy", "sort='xy'", 0.1, 0, "%s-001", "%s#01", 1, nullptr},
        {"yx", "sort='yx'", 0.1, 0, "%s-001", "%s#01", 2, nullptr},
        {"upper case is none of them", "sort='XY'", 0.1, 0, "%s-001", "%s#01", 2,
         "Unknown sort=\"XY\" in WoxbuilderElements.xml"},
        {"idstr cut to 31", "idstr='%s-0123456789012345678901234567890123456789'", 0.1, 0,
         "%s-0123456789012345678901234567", "%s#01", 2, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = "<woxbuilder><elem><settings><plank>";
        if (row.misc != nullptr)
            text += std::string("<misc ") + row.misc + "/>";
        text += "</plank></settings></elem></woxbuilder>";
        WriteData(CWoxElemDoc::kFileName, text);
        // The rows follow each other without moving the clock or the file time, so without the
        // reset the second row would still see the first row's document. LoadElemPlankMisc then
        // loads the new file by itself.
        GetElemDoc().Reset();
        const size_t from = HostUi::Get().ReportLines().size();
        ElemPlankMisc misc;
        LoadElemPlankMisc(misc);
        // The mark says that the settings have been read, not that the file had any: it is 1 for
        // the row without a node as well.
        EXPECT_EQ(misc.loaded, 1);
        EXPECT_DOUBLE_EQ(misc.minlen, row.minlen);
        EXPECT_DOUBLE_EQ(misc.mindist, row.mindist);
        EXPECT_STREQ(misc.idstr, row.idstr);
        EXPECT_STREQ(misc.boardidstr, row.boardidstr);
        EXPECT_EQ(misc.sort, row.sort);
        if (row.logged != nullptr) {
            EXPECT_NE(Log(from).find(row.logged), std::string::npos) << Log(from);
        } else {
            EXPECT_EQ(Log(from), "");
        }
    }
}

// The numbering settings are kept with the outermost environment. A change of the file during a
// command therefore cannot give planks of the same command different settings.
TEST_F(ElemDocTest, PlankNumberingIsReadOncePerCommand)
{
    WriteData(CWoxElemDoc::kFileName, kTypes);
    EXPECT_THROW(GetEnvElemPlankMisc(), vx::CAcadException) << "needs an environment";
    {
        CWoxOpEnv env;
        // The reference points into the record of the outermost environment and must not be used
        // after this block, which ends that environment.
        const ElemPlankMisc& misc = GetEnvElemPlankMisc();
        EXPECT_STREQ(misc.idstr, "%s-A");
        EXPECT_EQ(misc.sort, ElemPlankMisc::kSortXy);
        EXPECT_DOUBLE_EQ(misc.minlen, 0.25);
        EXPECT_DOUBLE_EQ(misc.mindist, 0.002);

        std::string changed = kTypes;
        changed.replace(changed.find("%s-A"), 4, "%s-B");
        WriteData(CWoxElemDoc::kFileName, changed);
        Touch(CWoxElemDoc::kFileName, 2);
        // The clock passes the limit, so the document itself would now read the changed file. The
        // old idstr below can come only from the kept record.
        HostUi::Get().AdvanceClock(1001);
        CWoxOpEnv nested;
        EXPECT_EQ(&GetEnvElemPlankMisc(), &misc) << "the root environment's record";
        EXPECT_STREQ(GetEnvElemPlankMisc().idstr, "%s-A") << "read once in a command";
    }
    // The earlier environments ended with the block, so this one is outermost and starts without a
    // record. Its first request reads the settings from the changed file.
    CWoxOpEnv next;
    EXPECT_STREQ(GetEnvElemPlankMisc().idstr, "%s-B") << "the next command reads again";
}

// Elements can be placed only when their library part is loaded. Without it the look-up throws
// with a text meant for the user.
TEST_F(ElemDocTest, ElementLibraryPart)
{
    // No library folder has been loaded yet in this test, so the part cannot be found. This check
    // has to come before LoadLibraryFolders below.
    try {
        FindElemLibPart();
        ADD_FAILURE() << "no exception";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_BADNAME);
        EXPECT_STREQ(e.what(), "Cannot find plank object (WoxElement) from loaded libraries. Please add Woxbuilder "
                               "library to loaded libraries.");
    }
    // The part is found by its main and revision GUID, whatever its name.
    const std::string folder = tempRoot_ + "/lib";
    fs::create_directories(folder);
    WriteRealFile(folder + "/element.json",
                  "{\"name\": \"Layer object\", \"mainGuid\": \"62E4BE5A-8A8D-4332-BCEF-576D35CFDF77\", "
                  "\"revisionGuid\": \"ACECD57A-ED9F-4EB5-A960-D63189D64016\", \"ancestry\": [], "
                  "\"type\": \"object\", \"parameters\": []}\n");
    std::string error;
    // Both folders are passed in one call, so the part has to be picked out from among the parts
    // of the general test library.
    ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/tests/data/library", folder}, error)) << error;
    const int32_t index = FindElemLibPart();
    EXPECT_GT(index, 0);
    API_LibPart part{};
    // The index is the input that tells ACAPI_LibPart_Get which part to read; the call fills the
    // other fields. The id that comes back confirms that the index belongs to the wanted part.
    part.index = index;
    ASSERT_EQ(ACAPI_LibPart_Get(&part), NoError);
    EXPECT_STREQ(part.ownUnID, kElemLibPartUnId);
}

// The own-files folder changes from c:\woxout\old\ to c:\woxout\new\.
class OwnFilesTest : public ElemDocTest {
protected:
    // previous_ stands for the preferences before the change and Prefs() for those after it. One
    // folder is written without a closing backslash and the other with one, so both spellings are
    // covered.
    void SetUp() override
    {
        ElemDocTest::SetUp();
        fs::create_directories(outDir_ + "/old");
        fs::create_directories(outDir_ + "/new");
        std::memset(&previous_, 0, sizeof previous_);
        std::snprintf(previous_.ownFilesFolder, sizeof previous_.ownFilesFolder, "c:\\woxout\\old");
        CWoxPrefsRecord& prefs = WoxSettings().Prefs();
        std::memset(&prefs, 0, sizeof prefs);
        std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\new\\");
        WriteData(CWoxElemDoc::kFileName, kTypes);
    }
    void TearDown() override
    {
        // The injected failure belongs to the IO functions and not to the fixture, so it would
        // reach into the next test. It is switched off here even when a test ends early.
        IO::InjectWriteFailure(-1);
        ElemDocTest::TearDown();
    }
    std::string Old(const char* name) const { return outDir_ + "/old/" + name; }
    std::string New(const char* name) const { return outDir_ + "/new/" + name; }
    static bool Exists(const std::string& path) { return fs::exists(path); }

    CWoxPrefsRecord previous_;
};

constexpr const char* kOwnElems = "WoxbuilderOwnElems.xml";
constexpr const char* kOlderOwnElems = "WoxbuilderTemplates.xml";
constexpr const char* kEdge = "WoxbuilderOffsetsEdge.xml";
constexpr const char* kOpening = "WoxbuilderOffsetsOpening.xml";

// The path functions write into the caller's buffer of 260 bytes. The one for the own elements
// also renames a file of the older name, so asking for that path can change the folder.
TEST_F(OwnFilesTest, PathRulesOfTheUserFiles)
{
    char path[260];
    EXPECT_STREQ(GetUserOffsetsFilePath(previous_, path, true), "c:\\woxout\\old\\WoxbuilderOffsetsOpening.xml");
    EXPECT_STREQ(GetUserOffsetsFilePath(previous_, path, false), "c:\\woxout\\old\\WoxbuilderOffsetsEdge.xml");
    EXPECT_STREQ(CWoxElemTemplates::GetUserTemplateFilePath(previous_, path),
                 "c:\\woxout\\old\\WoxbuilderOwnElems.xml");
    EXPECT_FALSE(Exists(Old(kOwnElems))) << "nothing to move";

    // The older name is moved to the new one, unless the new one exists.
    WriteRealFile(Old(kOlderOwnElems), "older");
    // Called for its effect on the folder: the older file is there and the new name is free, so
    // the file is renamed.
    CWoxElemTemplates::GetUserTemplateFilePath(previous_, path);
    EXPECT_EQ(ReadRealFile(Old(kOwnElems)), "older");
    EXPECT_FALSE(Exists(Old(kOlderOwnElems)));
    WriteRealFile(Old(kOlderOwnElems), "older again");
    CWoxElemTemplates::GetUserTemplateFilePath(previous_, path);
    // With both names present neither file is touched, so the user's newer file is not replaced by
    // the older one.
    EXPECT_EQ(ReadRealFile(Old(kOwnElems)), "older");
    EXPECT_EQ(ReadRealFile(Old(kOlderOwnElems)), "older again");

    // A missing own-files folder: the per-user folder.
    std::snprintf(previous_.ownFilesFolder, sizeof previous_.ownFilesFolder, "c:\\woxout\\none");
    EXPECT_STREQ(GetUserOffsetsFilePath(previous_, path, false),
                 "c:\\users\\woxuser\\documents\\WoxbuilderOffsetsEdge.xml");
}

// When the own-files folder changes, files that the new folder lacks are copied from the old one.
// A file that is already there is kept.
TEST_F(OwnFilesTest, FolderChangeCopiesTheMissingFiles)
{
    // The content tells where a file came from: its bare name means the old folder, "new " before
    // the name means that it was in the new folder already. Places not filled in an array are
    // null, hence the null tests in the loops.
    struct Row {
        const char* name;
        const char* oldFiles[3];  // files of the old folder (with their names as content)
        const char* newFiles[3];  // files already in the new folder
        const char* expectNew[3];  // name=content after the change, in the new folder
        const char* absentNew[3];  // names that must not be in the new folder
    } rows[] = {
        {"new folder lacks all three",
         {kOwnElems, kEdge, kOpening},
         {},
         {"WoxbuilderOwnElems.xml=WoxbuilderOwnElems.xml", "WoxbuilderOffsetsEdge.xml=WoxbuilderOffsetsEdge.xml",
          "WoxbuilderOffsetsOpening.xml=WoxbuilderOffsetsOpening.xml"},
         {kOlderOwnElems}},
        {"new folder holds all three: nothing copied",
         {kOwnElems, kEdge, kOpening},
         {kOwnElems, kEdge, kOpening},
         {"WoxbuilderOwnElems.xml=new WoxbuilderOwnElems.xml", "WoxbuilderOffsetsEdge.xml=new WoxbuilderOffsetsEdge.xml",
          "WoxbuilderOffsetsOpening.xml=new WoxbuilderOffsetsOpening.xml"},
         {}},
        {"the older name in the new folder is moved first, not overwritten",
         {kOwnElems, kEdge},
         {kOlderOwnElems},
         {"WoxbuilderOwnElems.xml=new WoxbuilderTemplates.xml", "WoxbuilderOffsetsEdge.xml=WoxbuilderOffsetsEdge.xml"},
         {kOlderOwnElems, kOpening}},
        {"the older name in the old folder is the source",
         {kOlderOwnElems},
         {},
         {"WoxbuilderOwnElems.xml=WoxbuilderTemplates.xml"},
         {kEdge, kOpening}},
        {"missing sources copy nothing", {}, {}, {}, {kOwnElems, kEdge, kOpening}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both folders are emptied for each row, because files copied in one row would count as
        // already present in the next.
        for (const char* dir : {"old", "new"}) {
            fs::remove_all(outDir_ + "/" + dir);
            fs::create_directories(outDir_ + "/" + dir);
        }
        for (const char* f : row.oldFiles)
            if (f != nullptr)
                WriteRealFile(Old(f), f);
        for (const char* f : row.newFiles)
            if (f != nullptr)
                WriteRealFile(New(f), std::string("new ") + f);
        // In the row with the older name in the new folder, that file is renamed first.
        // WoxbuilderOwnElems.xml then exists there, so the old folder's copy is not taken, while
        // the edge offsets are still copied.
        GetElemDoc().OnDataFolderChanged(&previous_);
        for (const char* e : row.expectNew) {
            if (e == nullptr)
                continue;
            std::string s = e;
            // The text is split at the first equals sign, which works because none of the file
            // names contains one.
            const size_t eq = s.find('=');
            EXPECT_EQ(ReadRealFile(New(s.substr(0, eq).c_str())), s.substr(eq + 1)) << s;
        }
        for (const char* a : row.absentNew) {
            if (a != nullptr) {
                EXPECT_FALSE(Exists(New(a))) << a;
            }
        }
        // The element types are loaded again either way.
        EXPECT_EQ(GetElemDoc().GetElemTypeCount(), kTypeCount);
    }
}

TEST_F(OwnFilesTest, SameFolderCopiesNothingAndReloads)
{
    WriteRealFile(Old(kEdge), "old edge");
    // The previous record becomes a copy of the current one, so both name the folder "new". The
    // file in "old" is there to show that it is not fetched.
    previous_ = WoxSettings().Prefs();
    GetElemDoc().OnDataFolderChanged(&previous_);
    EXPECT_FALSE(Exists(New(kEdge)));
    EXPECT_EQ(GetElemDoc().Path(), std::string(kDataWin) + CWoxElemDoc::kFileName);

    // Without a previous record only the element types and templates are read again.
    GetElemDoc().Reset();
    GetElemDoc().OnDataFolderChanged(nullptr);
    EXPECT_EQ(GetElemDoc().GetElemTypeCount(), kTypeCount);
}

// An own-files folder so long that a file's path does not fit 260 bytes: no file is written
// under a cut name, nothing is moved.
TEST_F(OwnFilesTest, APathCutByItsBufferIsNotUsed)
{
    // The drive and "woxout" take 10 characters, the folder 240, the separator 1 and
    // "WoxbuilderOffsetsEdge.xml" 25. That makes 276, too long for 260 bytes, although the folder
    // name alone is still short enough for common file systems.
    const std::string longName(240, 'n');
    fs::create_directories(outDir_ + "/" + longName);
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\%s", longName.c_str());
    WriteRealFile(Old(kOwnElems), "own");
    WriteRealFile(Old(kEdge), "edge");
    // In a folder with a shorter path this file would be renamed to the new name. Here it has to
    // keep its name, because the target path does not fit.
    WriteRealFile(outDir_ + "/" + longName + "/" + kOlderOwnElems, "older");
    char path[260];
    // A cut path still looks like a path but ends in the middle of a name. PathNamesFile compares
    // its end with the wanted file name and so detects the cut.
    EXPECT_FALSE(PathNamesFile(GetUserOffsetsFilePath(prefs, path, false), kEdge)) << path;
    EXPECT_FALSE(PathNamesFile(CWoxElemTemplates::GetUserTemplateFilePath(prefs, path), kOwnElems)) << path;
    GetElemDoc().OnDataFolderChanged(&previous_);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(outDir_ + "/" + longName))
        names.push_back(entry.path().filename().string());
    // The older file is the only entry: nothing was copied in, nothing was renamed, and no file
    // with a shortened name was made.
    EXPECT_EQ(names, std::vector<std::string>{kOlderOwnElems});
    EXPECT_EQ(GetElemDoc().GetElemTypeCount(), kTypeCount);

    // The name must match as a whole, without regard to letter case, and a backslash must stand
    // before it. A bare file name without a folder is refused too.
    EXPECT_TRUE(PathNamesFile("c:\\a\\WoxbuilderOffsetsEdge.xml", kEdge));
    EXPECT_TRUE(PathNamesFile("c:\\a\\woxbuilderoffsetsedge.XML", kEdge));
    EXPECT_FALSE(PathNamesFile("c:\\a\\WoxbuilderOffsetsEdge.x", kEdge));
    EXPECT_FALSE(PathNamesFile("c:\\aWoxbuilderOffsetsEdge.xml", kEdge));
    EXPECT_FALSE(PathNamesFile("WoxbuilderOffsetsEdge.xml", kEdge));
}

// A copy that breaks off must not leave a partial file, since a file present in the new folder
// counts as the user's own and would not be copied again.
TEST_F(OwnFilesTest, AFailedCopyIsDeleted)
{
    WriteRealFile(Old(kOwnElems), std::string(40000, 'x'));
    WriteRealFile(Old(kEdge), "edge");
    // The 40000 bytes of the first file run into the failure half way. The edge file has only 4
    // bytes and fails as well because it comes after that point, so the test depends on the order
    // of copying.
    IO::InjectWriteFailure(20000);
    GetElemDoc().OnDataFolderChanged(&previous_);
    IO::InjectWriteFailure(-1);
    EXPECT_FALSE(Exists(New(kOwnElems))) << "half a file is not left behind";
    EXPECT_FALSE(Exists(New(kEdge))) << "the writes fail from then on";
    // The old folder's file is still complete, so the user's data survives the failed change of
    // folder.
    EXPECT_EQ(ReadRealFile(Old(kOwnElems)), std::string(40000, 'x'));
}

}  // namespace woxtest

namespace woxtest {

// Reads the elements file delivered with the program, so changes to its types, layers or plank
// settings have to be repeated here.
TEST_F(ElemDocTest, TheShippedFile)
{
    WriteData(CWoxElemDoc::kFileName, ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/WoxbuilderElements.xml"));
    const size_t from = HostUi::Get().ReportLines().size();
    CWoxElemDoc& doc = GetElemDoc();
    ASSERT_TRUE(doc.LoadElemTypes(false));
    EXPECT_EQ(doc.GetElemTypeCount(), 4);
    CWoxElemTypeInfo one, three;
    ASSERT_TRUE(doc.FindElemTypeInfoLogged("TF145", one));
    ASSERT_TRUE(doc.FindElemTypeInfoLogged("tf145-3", three));
    ASSERT_EQ(one.GetLayerCount(), 1u);
    ASSERT_EQ(three.GetLayerCount(), 3u);
    const char* types[] = {"inner", "core", "outer"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(three.GetLayer(i).refId, "TF145");
        EXPECT_STREQ(three.GetLayer(i).GetAttr("type", false), types[i]);
        // The entry points to the very node that TF145 yields for its own layer, which shows that
        // both infos were read from the same tree and that the ref makes no copy.
        EXPECT_EQ(three.GetLayer(i).refNode, one.GetLayer(0).layerNode);
    }
    EXPECT_STREQ(three.GetLayer(1).GetAttr("thickness", false), "0.145");
    // The example house's wall: two boardings around a core that refers to the frame type,
    // so that the core layer is the element's master.
    CWoxElemTypeInfo frame, house;
    ASSERT_TRUE(doc.FindElemTypeInfoLogged("TF200-FRAME", frame));
    ASSERT_TRUE(doc.FindElemTypeInfoLogged("TF200", house));
    ASSERT_EQ(frame.GetLayerCount(), 1u);
    ASSERT_EQ(house.GetLayerCount(), 3u);
    // The type attribute and the node name are independent of each other: the inner and outer
    // entries are boarding nodes, and only the core is a layer node.
    const char* houseTypes[] = {"inner", "core", "outer"};
    const char* houseNodes[] = {"boarding", "layer", "boarding"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(house.GetLayer(i).GetAttr("type", false), houseTypes[i]);
        EXPECT_STREQ(house.GetLayer(i).layerNode.Name(), houseNodes[i]);
    }
    EXPECT_STREQ(house.GetLayer(1).refId, "TF200-FRAME");
    EXPECT_EQ(house.GetLayer(1).refNode, frame.GetLayer(0).layerNode);
    EXPECT_STREQ(house.GetLayer(0).GetAttr("studs", false), "core");
    EXPECT_STREQ(house.GetLayer(2).GetAttr("studs", false), "core");
    ElemPlankMisc misc;
    LoadElemPlankMisc(misc);
    EXPECT_STREQ(misc.idstr, "%s-001");
    EXPECT_EQ(misc.sort, ElemPlankMisc::kSortYx);
    // The idstr and sort above equal the defaults, so they alone would not show that the settings
    // node exists. The empty log does, because a document without the node is reported.
    EXPECT_EQ(Log(from), "");
}

}  // namespace woxtest

namespace woxtest {

// Presets for a new plank are applied in two steps, first the document's and then those of the
// type that defines the entry. A value the type does not give stays as the document set it.
TEST_F(ElemDocTest, NewPlankPresetsOfTheDocumentThenOfTheType)
{
    WriteData(CWoxElemDoc::kFileName,
              "<woxbuilder><elem>"
              "<settings><newelemplank><elemparam name='level'>1</elemparam><elemparam name='#angle'>10</elemparam>"
              "</newelemplank><newelemprojtop><elemparam name='level'>3</elemparam></newelemprojtop></settings>"
              "<elemtypes>"
              "<elemtype id='T1'><layers><layer type='core'/></layers>"
              "<settings><newelemplank><elemparam name='level'>2</elemparam></newelemplank></settings></elemtype>"
              "<elemtype id='T2'><layers><layer ref='T1' type='inner'/><layer type='own'/></layers>"
              "<settings><newelemplank><elemparam name='level'>4</elemparam></newelemplank></settings></elemtype>"
              "</elemtypes></elem></woxbuilder>");
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(false);
    CWoxElemTypeInfo t1, t2;
    ASSERT_TRUE(doc.FindElemTypeInfoLogged("T1", t1));
    ASSERT_TRUE(doc.FindElemTypeInfoLogged("T2", t2));
    // For T1 the document gives level 1 and angle 10, then the type replaces the level with 2 and
    // leaves the angle. The first entry of T2 refers to T1 and gets 2 as well, not T2's own 4.
    // Kind 0 is the plank, 1 the side projection and 2 the top projection.
    struct Row {
        const char* name;
        const CWoxElemLayerRef& entry;
        int32_t kind;
        double level, angleDeg;
    } rows[] = {
        {"the type's plank presets over the document's", t1.GetLayer(0), 0, 2, 10},
        {"an entry with ref: the referenced type's", t2.GetLayer(0), 0, 2, 10},
        {"an entry of its own: its type's", t2.GetLayer(1), 0, 4, 10},
        {"top projection: the document's only", t1.GetLayer(0), 2, 3, 0},
        {"side projection: none given", t1.GetLayer(0), 1, 0.5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        API_Element e{};
        e.header.typeID = API_ObjectID;
        // No preset has the value 0.5, so a level that nobody set can be recognised, as in the row
        // for the side projection. The angle starts at 0 from the zeroed element.
        e.object.level = 0.5;
        ApplyNewPlankPresets(row.entry, &e, nullptr, row.kind);
        EXPECT_DOUBLE_EQ(e.object.level, row.level);
        // The preset "#angle" is given in degrees and the object stores radians, so 10 becomes
        // about 0.1745. The small tolerance allows for rounding in the conversion.
        EXPECT_NEAR(e.object.angle, row.angleDeg * M_PI / 180, 1e-12);
    }
}

}  // namespace woxtest
