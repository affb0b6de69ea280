// Settings documents: loading with its errors, look-ups through the document, the logging
// of GetTagSafe, language texts and the change test on the host clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "HostFixture.h"
#include "HostUi.h"
#include "shell/HostLookups.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlBase.h"

namespace fs = std::filesystem;
using hostapp::HostUi;

namespace woxtest {

// Exercises settings documents on real files that the tests write into the fixture's data folder
// and then load by host path. SetUp prepares the config record and sets the language to English,
// and the tests switch the language through that same record. Failed look-ups are checked through
// the lines logged to the host, and the change test through file times and a host clock that the
// test moves by hand. A document has to be loaded before its look-ups mean anything; after a
// failed load it holds a built-in empty tree.
class XmlBaseTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        SetLang("eng");
    }
    // The code field takes three letters and the closing zero; anything longer is cut.
    static void SetLang(const char* code) { std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", code); }
    std::string Write(const char* name, const std::string& text)
    {
        // The file is written through the real folder, but the host path is returned, since that
        // is what Load expects.
        WriteRealFile(dataDir_ + "/" + name, text);
        return std::string("c:\\woxbuilder\\data\\") + name;
    }
    // Moves the file's modification time, as an edit in another second would.
    void Touch(const char* name, int seconds)
    {
        fs::path p = dataDir_ + "/" + name;
        // Shifting the stored time instead of taking the current one makes the step exact, and a
        // negative step can undo an earlier one.
        fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
    }
    static std::string Log()
    {
        std::string all;
        // All lines since the start of the test are joined, so a search also sees messages from
        // earlier steps.
        for (const std::string& line : HostUi::Get().ReportLines())
            all += line;
        return all;
    }
};

// A text without lang is the fallback for languages not listed. The line break and tab in the
// English side text are stored as a backslash and a letter, which the language look-up has to
// convert.
const char* kXmlBaseDoc =
    "<woxbuilder>\n"
    "  <settings>\n"
    "    <misc><manufacturer name='Tolvaro'/><print frame='0'/>\n"
    "      <projections><projbase scale='20'/></projections></misc>\n"
    "    <cnclimits gromaxdepth='0.05'/>\n"
    "  </settings>\n"
    "  <materials><material id='L1' name='Log 1'/><material id='L2'/></materials>\n"
    "  <titles>\n"
    "    <side><text>Side</text><text lang='fin'>Sivu</text><text lang='eng'>Face\\nview\\tA</text></side>\n"
    "    <plain><text>Plain</text></plain>\n"
    "    <empty><text lang='eng'/></empty>\n"
    "  </titles>\n"
    "  <attrs><a name='plain' name_fin='suomi'/><b name='only'/></attrs>\n"
    "</woxbuilder>\n";

TEST_F(XmlBaseTest, LoadAnswersAndItsErrorTexts)
{
    std::string good = Write("Good.xml", kXmlBaseDoc);
    std::string broken = Write("Broken.xml", "<woxbuilder>\n<settings>\n<misc></settings>\n</woxbuilder>\n");
    std::string wrongRoot = Write("Other.xml", "<other/>");
    struct Row {
        const char* name;
        std::string path;
        int result;
        const char* text;  // part of the error text
    } rows[] = {
        {"loaded", good, 0, ""},
        {"missing", "c:\\woxbuilder\\data\\None.xml", 1,
         "Error opening file c:\\woxbuilder\\data\\None.xml for reading."},
        {"broken: file, line, column and problem", broken, 2,
         "Reading xml-file c:\\woxbuilder\\data\\Broken.xml failed: Line 3 column 9. Start-end tags mismatch"},
        {"another root", wrongRoot, 2, "No element <woxbuilder>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWoxXmlBase doc;
        std::string err;
        EXPECT_EQ(doc.Load(row.path.c_str(), err), row.result);
        // For the loaded file the expected part is empty, which every text contains, so that row
        // accepts any error text.
        EXPECT_NE(err.find(row.text), std::string::npos) << err;
        // The path is kept after a failed load too, and the tree still has a woxbuilder root that
        // leads back to its document.
        EXPECT_EQ(doc.Path(), row.path);
        EXPECT_EQ(std::string(doc.Tree().Name()), "woxbuilder");
        EXPECT_EQ(FindDocOfNode(doc.Tree()), &doc);
        // A failed load leaves the built-in empty document.
        EXPECT_EQ(XmlFindPath(doc.Tree(), "dummy_empty").IsEmpty(), row.result == 0);
    }
}

TEST_F(XmlBaseTest, LookUpsThroughTheDocument)
{
    CWoxXmlBase doc;
    std::string err;
    ASSERT_EQ(doc.Load(Write("Doc.xml", kXmlBaseDoc).c_str(), err), 0);
    struct Row {
        const char* path;
        const char* attr;
        // Ids compare with case, so l2 finds nothing although L2 exists, and an arrow separates
        // steps just as a slash does.
        const char* expected;  // null: no node
    } rows[] = {
        {"materials/material[@id='L2']", "id", "L2"},
        {"materials/material[2]", "id", "L2"},
        {"materials/material[@id='l2']", "id", nullptr},
        {"settings->misc/manufacturer", "name", "Tolvaro"},
        {"settings/misc/projections/projbase", "scale", "20"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        XmlNode n = doc.GetTagSafe(row.path);
        EXPECT_EQ(n.IsEmpty(), row.expected == nullptr);
        if (row.expected != nullptr) {
            EXPECT_EQ(XmlFindAttr(n, row.attr), row.expected);
        }
    }
    EXPECT_EQ(doc.GetMiscSetting("manufacturer", "name"), "Tolvaro");
    EXPECT_EQ(doc.GetMiscSetting("manufacturer", "none"), "");
    // The path is relative to settings/misc, and the default answers when the element itself is
    // missing.
    EXPECT_EQ(doc.GetMiscSetting("nothing", "name", "dflt"), "dflt");
    EXPECT_DOUBLE_EQ(doc.GetMiscSettingNum("projections/projbase", "scale", 1), 20);
    // Here the element exists and only the attribute is missing, and the numeric default still
    // answers.
    EXPECT_DOUBLE_EQ(doc.GetMiscSettingNum("projections/projbase", "none", 1.5), 1.5);
    EXPECT_EQ(XmlFindAttr(GetPrintSettings(doc), "frame"), "0");
}

TEST_F(XmlBaseTest, GetTagSafeLogsTheFileAndAnswersAnEmptyNode)
{
    CWoxXmlBase doc;
    std::string err;
    ASSERT_EQ(doc.Load(Write("Doc.xml", kXmlBaseDoc).c_str(), err), 0);

    EXPECT_TRUE(doc.GetTagSafe("settings/nothing").IsEmpty());
    std::string log = Log();
    EXPECT_NE(log.find("Path settings/nothing is missing."), std::string::npos) << log;
    EXPECT_NE(log.find("Related file: c:\\woxbuilder\\data\\Doc.xml"), std::string::npos) << log;

    // A node of a tree no document holds names the look-up instead.
    XmlNode copy = XmlDeepCopy(doc.GetTagSafe("settings"));
    EXPECT_TRUE(CWoxXmlBase::GetTagSafe(copy, "nothing").IsEmpty());
    EXPECT_NE(Log().find("CWoxXmlBase::GetTagSafe"), std::string::npos);

    // The count is taken before the reports go off, because the lines of the earlier look-ups are
    // still there.
    size_t lines = HostUi::Get().ReportLines().size();
    doc.SetReportsOff(true);
    EXPECT_TRUE(doc.GetTagSafe("settings/nothing").IsEmpty());
    EXPECT_EQ(HostUi::Get().ReportLines().size(), lines) << "reports off";

    // Without the file's print node the built-in defaults answer.
    CWoxXmlBase empty;
    // This load is meant to fail: it leaves the empty document, whose missing print settings make
    // the defaults answer.
    empty.Load("c:\\woxbuilder\\data\\None.xml", err);
    empty.SetReportsOff(true);
    EXPECT_EQ(XmlFindAttr(GetPrintSettings(empty), "masterportysize"), "297");
}

TEST_F(XmlBaseTest, LanguageTextsAndAttributes)
{
    CWoxXmlBase doc;
    std::string err;
    ASSERT_EQ(doc.Load(Write("Doc.xml", kXmlBaseDoc).c_str(), err), 0);
    struct Row {
        const char* lang;
        const char* path;
        const char* text;  // null: empty node
    } rows[] = {
        {"eng", "titles/side", "Face\nview\tA"},
        {"ENG", "titles/side", "Face\nview\tA"},
        {"fin", "titles/side", "Sivu"},
        {"swe", "titles/side", "Side"},
        {"eng", "titles/plain", "Plain"},
        {"eng", "titles/empty", nullptr},
        {"eng", "titles/none", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lang) + " " + row.path);
        // The language is read at each look-up, so switching it needs no new load.
        SetLang(row.lang);
        // The marker shows that a failed look-up leaves the caller's string as it was.
        std::string text = "unchanged";
        XmlNode n = doc.GetLangText(row.path, text, false);
        EXPECT_EQ(n.IsEmpty(), row.text == nullptr);
        EXPECT_EQ(text, row.text != nullptr ? row.text : "unchanged");
    }
    SetLang("eng");
    std::string text;
    // The last argument turns a missing text into an exception instead of an empty node.
    EXPECT_THROW(doc.GetLangText("titles/none", text, true), XMLException);
    try {
        doc.GetLangText("titles/empty", text, true);
        FAIL();
    } catch (const XMLException& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot find text from titles/empty"), std::string::npos);
    }

    XmlNode a = doc.GetTagSafe("attrs/a");
    SetLang("fin");
    // For attributes the language is a suffix on the name: name_fin is tried for Finnish, and
    // Swedish, which has none, falls back to the plain name.
    EXPECT_EQ(GetLangAttrText(a, "name"), "suomi");
    SetLang("swe");
    EXPECT_EQ(GetLangAttrText(a, "name"), "plain");
    EXPECT_EQ(GetLangAttrText(a, "none"), "");
    std::string value;
    EXPECT_FALSE(GetLangAttr(a, "none", value));
}

TEST_F(XmlBaseTest, ChangeTestRunsAtMostOncePerSecondOfTheHostClock)
{
    // Near the end of the clock's range, so the test also crosses its wrap-around.
    HostUi::Get().SetClock(0xFFFFFF00u);
    CWoxXmlBase doc;
    std::string err;
    ASSERT_EQ(doc.Load(Write("Doc.xml", kXmlBaseDoc).c_str(), err), 0);
    EXPECT_FALSE(doc.IsFileChanged());

    Touch("Doc.xml", 5);
    // The clock starts 256 ms before its wrap, so after this step it reads 744. The elapsed time
    // must still come out as 1000, which is not yet more than the limit.
    HostUi::Get().AdvanceClock(1000);
    EXPECT_FALSE(doc.IsFileChanged()) << "within 1000 ms the last answer stands";
    HostUi::Get().AdvanceClock(1);
    EXPECT_TRUE(doc.IsFileChanged()) << "tested again after the clock wrapped";
    // The file time is back at the loaded value, so a fresh comparison would find no change. The
    // answer must stay true all the same.
    Touch("Doc.xml", -5);
    HostUi::Get().AdvanceClock(5000);
    EXPECT_TRUE(doc.IsFileChanged()) << "stays changed until loaded again";

    ASSERT_EQ(doc.Load(doc.Path().c_str(), err), 0);
    // The clock moves past the limit, so the false below comes from a new test of the file and not
    // from a remembered answer.
    HostUi::Get().AdvanceClock(5000);
    EXPECT_FALSE(doc.IsFileChanged());
    fs::remove(dataDir_ + "/Doc.xml");
    HostUi::Get().AdvanceClock(1001);
    EXPECT_TRUE(doc.IsFileChanged()) << "a deleted file has changed";
}

}  // namespace woxtest
