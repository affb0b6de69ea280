// The XML access layer: parsing 8-bit text, path look-ups with predicates, attribute and
// text reads, copies, child iteration and the texts of XMLException.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/XmlAccess.h"

namespace {

// Exercises the XML access layer on small documents written in the tests. Parse turns text into a
// tree and reports a failed parse as a test failure; the tests then look up nodes by path, read
// attributes and texts, copy, iterate and write the tree back. Many tests are tables whose rows
// pair an input with the expected answer, null standing for nothing found. The parser options are
// shared by all parses, so the test that changes them sets the defaults again at its end.
XmlNode Parse(const std::string& text, const char* root = nullptr)
{
    XmlParseError err;
    XmlNode n = XmlParseText(text, root, &err);
    EXPECT_FALSE(n.IsEmpty()) << err.Message();
    return n;
}

// The n attribute labels each node, so a look-up can show which one it found. Names and ids that
// differ only in case, an id with a slash and an empty id are there on purpose.
const char* kSettings =
    "<woxbuilder>\n"
    "  <settings>\n"
    "    <misc n='m1'/><misc n='m2'/><MISC n='m3'/>\n"
    "  </settings>\n"
    "  <elem><panelings>\n"
    "    <paneling id='P1' n='p1'/><paneling ID='P2' n='p2'/><paneling id='P2' n='p3'/>\n"
    "    <paneling id='a/b' n='p4'/><paneling id='' n='p5'/><paneling id='p2' n='p6'/>\n"
    "  </panelings></elem>\n"
    "  <a><b><c n='abc'/></b></a>\n"
    "</woxbuilder>\n";

TEST(XmlAccessTest, PathLookUps)
{
    XmlNode root = Parse(kSettings, "woxbuilder");
    struct Row {
        const char* name;
        const char* path;
        const char* expected;  // the "n" attribute of the found node; null: not found
    };
    // An index counts the siblings whose names match without case, so misc[3] is the MISC element;
    // 0 and 1 both give the first. A predicate that cannot be read, with double quotes or without
    // the equals sign, is ignored and the first element of that name is taken. Steps are split
    // outside the brackets only, which keeps 'a/b' whole.
    const Row rows[] = {
        {"attribute predicate, first match wins", "elem/panelings/paneling[@id='P2']", "p2"},
        {"attribute values compare with case", "elem/panelings/paneling[@id='p2']", "p6"},
        {"attribute predicate, no match", "elem/panelings/paneling[@id='P9']", nullptr},
        {"slash inside a predicate value", "elem/panelings/paneling[@id='a/b']", "p4"},
        {"empty value never matches", "elem/panelings/paneling[@id='']", nullptr},
        {"double quotes are ignored", "elem/panelings/paneling[@id=\"P2\"]", "p1"},
        {"predicate without =", "elem/panelings/paneling[@id'P2']", "p1"},
        {"index 2", "settings/misc[2]", "m2"},
        {"index 1", "settings/misc[1]", "m1"},
        {"index 0", "settings/misc[0]", "m1"},
        {"names without case", "SETTINGS/Misc[3]", "m3"},
        {"index past the end", "settings/misc[4]", nullptr},
        {"arrow then slash", "a->b/c", "abc"},
        {"slash then arrow", "a/b->c", "abc"},
        {"trailing slash", "a/b/c/", "abc"},
        {"missing step", "a/x/c", nullptr},
        {"leading slash is an empty step", "/a", nullptr},
        {"predicate followed by a slash", "elem[1]/panelings/paneling[3]", "p3"},
        {"arrow after a predicate does not separate", "a[1]->b", nullptr},
    };
    for (const Row& r : rows) {
        XmlNode n = XmlFindPath(root, r.path);
        if (r.expected == nullptr) {
            // "a[1]->b" ends at a, which has no "n": both read as not found here.
            EXPECT_EQ(XmlFindAttr(n, "n"), "") << r.name;
        } else {
            EXPECT_EQ(XmlFindAttr(n, "n"), r.expected) << r.name;
        }
    }
    // An empty or null path means the start node itself, not a failure.
    EXPECT_EQ(XmlFindPath(root, ""), root);
    EXPECT_EQ(XmlFindPath(root, nullptr), root);
    // The table cannot tell this result from an empty node, so the name is checked here: the path
    // stops at a and the rest is not followed.
    EXPECT_STREQ(XmlFindPath(root, "a[1]->b").Name(), "a");
    EXPECT_TRUE(XmlFindPath(XmlNode(), "a").IsEmpty());
}

TEST(XmlAccessTest, OverlongPredicateFindsNothing)
{
    std::string id(300, 'x');
    // Both ids are in the document, so only the length of the predicate can make the first look-up
    // fail. It must find nothing rather than match on a shortened value.
    XmlNode root = Parse("<r><p id='" + id + "'/><p id='" + id.substr(0, 240) + "'/></r>");
    EXPECT_TRUE(XmlFindPath(root, ("p[@id='" + id + "']").c_str()).IsEmpty());
    EXPECT_FALSE(XmlFindPath(root, ("p[@id='" + id.substr(0, 240) + "']").c_str()).IsEmpty());
}

TEST(XmlAccessTest, SafePathValues)
{
    struct Row {
        const char* text;
        bool safe;
    };
    // One character over the limit and exactly at the limit, to pin down that the limit itself is
    // still allowed.
    const std::string longText(kXmlMaxPathValue + 1, 'a');
    const std::string maxText(kXmlMaxPathValue, 'a');
    // Refused are the characters that would end or split a predicate: quotes, brackets, the slash
    // and the arrow. A minus and a greater-than sign are fine as long as they do not stand
    // together, as in a-b>c.
    const Row rows[] = {
        {"P2", true},         {"Wall 98 x 48", true},  {"a-b>c", true},   {"", false},
        {"it's", false},      {"a\"b", false},          {"x]", false},     {"x[1", false},
        {"a/b", false},       {"a->b", false},          {nullptr, false},  {longText.c_str(), false},
        {maxText.c_str(), true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(XmlIsSafePathValue(r.text), r.safe) << (r.text != nullptr ? r.text : "(null)");
}

TEST(XmlAccessTest, Attributes)
{
    XmlNode n = Parse("<m ID='x1' id='x2' t='12.5mm' e='' z='abc'/>");
    EXPECT_EQ(XmlFindAttr(n, "id"), "x1");  // the first of that name, any case
    EXPECT_EQ(XmlFindAttr(n, "missing"), "");
    EXPECT_EQ(XmlFindAttr(XmlNode(), "id"), "");
    // A number is read from the start of the value and the unit after it is ignored, so 12.5mm
    // gives 12.5. The default stands in for a missing or empty attribute, but a text without
    // digits gives 0, not the default.
    EXPECT_DOUBLE_EQ(XmlFindAttrNum(n, "t", 7), 12.5);
    EXPECT_DOUBLE_EQ(XmlFindAttrNum(n, "e", 7), 7);
    EXPECT_DOUBLE_EQ(XmlFindAttrNum(n, "missing", 7), 7);
    EXPECT_DOUBLE_EQ(XmlFindAttrNum(n, "z", 7), 0);
    EXPECT_DOUBLE_EQ(XmlGetAttrNum(n, "T"), 12.5);
    // The throwing read treats an empty value like a missing attribute.
    EXPECT_THROW(XmlGetAttr(n, "e"), XMLException);
}

TEST(XmlAccessTest, ExceptionTexts)
{
    XmlNode root = Parse("<r><s a='1'><t/></s></r>");
    XmlNode s = XmlFindPath(root, "s");
    try {
        XmlGetPath(s, "t/u");
        FAIL() << "no exception";
    } catch (const XMLException& e) {
        // The message has three parts with blank lines between them: the problem, the node as XML
        // and its parent as XML.
        EXPECT_STREQ(e.what(), "Path t/u is missing.\n\n<s a=\"1\"><t/></s>\n\n<r><s a=\"1\"><t/></s></r>");
        EXPECT_EQ(e.Node(), s);
    }
    try {
        XmlGetAttr(root, "id");
        FAIL() << "no exception";
    } catch (const XMLException& e) {
        // The top element has no parent element.
        EXPECT_STREQ(e.what(), "XML-Attribute id missing.\n\n<r><s a=\"1\"><t/></s></r>");
    }
    try {
        ThrowXmlException(XmlNode(), "XML-setting %s is missing", "x");
    } catch (const XMLException& e) {
        // With an empty node the blank line after the problem remains but no XML follows.
        EXPECT_STREQ(e.what(), "XML-setting x is missing\n\n");
        EXPECT_TRUE(e.Node().IsEmpty());
    }
    std::string big = "<r>" + std::string(3000, 'x') + "</r>";
    try {
        // Without a format the message is the node's XML alone, cut to 1000 characters: here the
        // start tag and 997 of the 3000 letters.
        ThrowXmlException(Parse(big), nullptr);
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()), big.substr(0, 1000));
    }
}

TEST(XmlAccessTest, Texts)
{
    XmlNode root = Parse("<r><c><![CDATA[x < y]]></c><t>a &amp; b<![CDATA[z]]></t><e/></r>");
    struct Row {
        const char* path;
        bool cdata;
        const char* expected;
    };
    // The flag lets a CDATA section count as text, so c has a text only when it is true. Only the
    // first piece is returned: for t the section after the plain text is not appended, whatever
    // the flag.
    const Row rows[] = {
        {"c", true, "x < y"}, {"c", false, nullptr}, {"t", false, "a & b"},
        {"t", true, "a & b"}, {"e", true, nullptr},  {"missing", true, nullptr},
    };
    for (const Row& r : rows) {
        const char* text = XmlGetText(root, r.path, r.cdata);
        if (r.expected == nullptr)
            EXPECT_EQ(text, nullptr) << r.path;
        else
            EXPECT_STREQ(text, r.expected) << r.path;
    }
    EXPECT_STREQ(XmlGetText(XmlFindPath(root, "t"), nullptr, false), "a & b");
}

TEST(XmlAccessTest, EightBitTextAndEntities)
{
    // \xE4 is a-umlaut in the host code page; it must pass unchanged, not be read as UTF-8.
    XmlNode n = Parse("<r name='S\xE4ule &#228;&#x20AC;&lt;&gt;&amp;&apos;&quot; &unknown; &#0; &#xD800;'>"
                      "\xE4 &#x41;&#66;</r>");
    // Character references become bytes of the host code page: 228 gives E4 and the euro sign
    // gives 80. An unknown entity name, character 0 and a lone surrogate cannot be converted and
    // stay exactly as written.
    EXPECT_EQ(XmlFindAttr(n, "name"), "S\xE4ule \xE4\x80<>&'\" &unknown; &#0; &#xD800;");
    EXPECT_STREQ(XmlGetText(n, nullptr, false), "\xE4 AB");
    // Characters the code page cannot hold.
    EXPECT_STREQ(XmlGetText(Parse("<r>&#x4E2D;</r>"), nullptr, false), "?");
}

TEST(XmlAccessTest, NoDtdProcessingNorFetching)
{
    const char* text =
        "<!DOCTYPE r [\n"
        "  <!ENTITY big \"lots\">\n"
        "  <!ENTITY ext SYSTEM \"file:///etc/passwd\">\n"
        "]>\n"
        "<r a='&big;'>&ext;</r>";
    XmlNode n = Parse(text);
    // Even an entity declared inside the document is left unexpanded, so nested declarations
    // cannot blow up the text.
    EXPECT_EQ(XmlFindAttr(n, "a"), "&big;");
    // The external entity must come back as its own name, which shows that no file content was put
    // in its place.
    EXPECT_STREQ(XmlGetText(n, nullptr, false), "&ext;");
}

TEST(XmlAccessTest, WhiteSpaceBetweenElementsIsDropped)
{
    XmlNode n = Parse("<r>\n  <a/>\n\t<b> x </b>\n</r>");
    EXPECT_EQ(n.ChildCount(), 2);
    // The top element holds nothing but line breaks and indents between its children, so it has no
    // text at all. The blanks around x in b stay, since they are part of a text.
    EXPECT_EQ(XmlGetText(n, nullptr, false), nullptr);
    EXPECT_STREQ(XmlGetText(n, "b", false), " x ");
}

TEST(XmlAccessTest, ParseErrors)
{
    struct Row {
        const char* name;
        std::string text;
        const char* root;
        int line;
        int column;
    };
    // Positions count from 1. In the first row column 3 is the b after the two characters of the
    // end tag's opening. In the third row the carriage return and line feed count as one break,
    // and column 6 is the unquoted 1.
    const Row rows[] = {
        {"mismatched end tag", "<r>\n<a>\n</b>\n</r>", nullptr, 3, 3},
        {"unclosed element", "<r>\n  <a>", nullptr, 2, 5},
        {"bad attribute", "<r>\r\n<a x=1/></r>", nullptr, 2, 6},
        {"empty text", "", nullptr, 1, 1},
        {"wrong root", "<other/>", "woxbuilder", 1, 1},
    };
    for (const Row& r : rows) {
        XmlParseError err;
        EXPECT_TRUE(XmlParseText(r.text, r.root, &err).IsEmpty()) << r.name;
        EXPECT_EQ(err.line, r.line) << r.name;
        EXPECT_EQ(err.column, r.column) << r.name;
        EXPECT_FALSE(err.problem.empty()) << r.name;
        // Searching backwards from position 0 can only match at the start, so this tests the
        // beginning of the message.
        EXPECT_EQ(err.Message().rfind("line " + std::to_string(r.line) + " column ", 0), 0u) << err.Message();
    }
    XmlParseError err;
    // The root is found by name without regard to case, even when another top element stands
    // before it.
    EXPECT_STREQ(XmlParseText("<x/><Woxbuilder/>", "woxbuilder", &err).Name(), "Woxbuilder");
}

TEST(XmlAccessTest, TreeLivesWhileAHandleDoes)
{
    XmlNode child;
    {
        // The root handle goes away at the end of this block. The child handle alone must then
        // keep the whole tree, ancestors included.
        XmlNode root = Parse("<r><a n='1'><b/></a></r>");
        child = XmlFindPath(root, "a");
    }
    EXPECT_EQ(XmlFindAttr(child, "n"), "1");
    EXPECT_STREQ(child.Top().Name(), "r");
    EXPECT_TRUE(child.Top().Parent().IsEmpty());
}

TEST(XmlAccessTest, DeepCopyIsIndependent)
{
    XmlNode root = Parse("<r><a n='1'><b>t</b></a></r>");
    XmlNode copy = XmlDeepCopy(XmlFindPath(root, "a"));
    // The source tree is given up before the copy is read, so a copy that still pointed into it
    // would show here.
    root = XmlNode();
    EXPECT_STREQ(copy.Name(), "a");
    EXPECT_TRUE(copy.Parent().IsEmpty());
    EXPECT_EQ(copy.ToXml(), "<a n=\"1\"><b>t</b></a>");
    EXPECT_TRUE(XmlDeepCopy(XmlNode()).IsEmpty());
}

TEST(XmlAccessTest, ChildIteration)
{
    XmlNode n = Parse("<r><a/>text<b/><![CDATA[c]]><c/></r>");
    std::vector<std::string> names;
    XmlChildIter it(n);
    // Get fills the node and answers false past the last child, while Next only moves on. Text and
    // CDATA between the elements are passed over.
    for (XmlNode c; it.Get(c); it.Next())
        names.push_back(c.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    it.Next();  // stays past the end
    XmlNode c;
    // A failed Get also empties the caller's node, so no earlier child is left in it.
    EXPECT_FALSE(it.Get(c));
    EXPECT_TRUE(c.IsEmpty());
    // Reset does not rewind to the first child; the iterator has nothing to walk until Start gives
    // it a node again.
    it.Reset();
    EXPECT_FALSE(it.Get(c));
    it.Start(n);
    ASSERT_TRUE(it.Get(c));
    EXPECT_STREQ(c.Name(), "a");
    // Child counts from 0 and sees elements only, unlike the index in a path, where both 0 and 1
    // mean the first.
    EXPECT_STREQ(n.Child(2).Name(), "c");
    EXPECT_TRUE(n.Child(3).IsEmpty());
}

TEST(XmlAccessTest, WrittenTextReadsBackTheSame)
{
    const struct {
        const char* name;
        // Each text would change if it were written carelessly: a bare line feed alone in an
        // element would be dropped as white space, and a bare carriage return would be read as a
        // line feed. The last row needs two sections, because one cannot hold its own end marker.
        const char* xml;
        const char* text;  // the text of the top element once read back
    } cases[] = {
        {"a line feed alone", "<a>&#10;</a>", "\n"},
        {"blanks beside an element", "<a>&#32;&#9;<b/></a>", " \t"},
        {"a carriage return in text", "<a>x&#13;y</a>", "x\ry"},
        {"blanks inside words stay as they are", "<a> x\ny </a>", " x\ny "},
        {"entities and quotes", "<a q=\"&quot;&lt;&#10;&#9;&#13;\">&lt;&amp;&gt;\"'</a>", "<&>\"'"},
        {"a section holding its end marker", "<a><![CDATA[x]]]]><![CDATA[>y]]></a>", nullptr},
    };
    for (const auto& c : cases) {
        XmlNode first = Parse(c.xml);
        // The written form is compared with a second writing, not with the source, since the same
        // content can be spelled in more than one way.
        const std::string written = first.ToXml();
        XmlNode again = Parse(written);
        EXPECT_EQ(again.ToXml(), written) << c.name;
        EXPECT_EQ(XmlFindAttr(again, "q"), XmlFindAttr(first, "q")) << c.name;
        const char* text = XmlGetText(again, nullptr, false);
        if (c.text != nullptr) {
            ASSERT_NE(text, nullptr) << c.name << ": " << written;
            EXPECT_STREQ(text, c.text) << c.name;
        }
    }
    // XML readers turn a bare line feed in an attribute value into a blank, so it has to be
    // written as a character reference.
    EXPECT_EQ(XmlFindAttr(Parse(Parse("<a q='&#10;'/>").ToXml()), "q"), "\n");
}

TEST(XmlAccessTest, DeepNestingNeedsNoDeepStack)
{
    // With this many levels, a parser, copy, writer or clean-up that called itself once for each
    // level could run out of stack.
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e a='&amp;'>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    XmlNode n = Parse(text);
    XmlNode copy = XmlDeepCopy(n);
    // Comparing sizes keeps a failure message from printing both huge texts.
    EXPECT_EQ(copy.ToXml().size(), n.ToXml().size());
    EXPECT_EQ(XmlFindAttr(XmlFindPath(n, "e/e/e"), "a"), "&");
}

}  // namespace

namespace {

TEST(XmlAccessTest, KitOptions)
{
    struct Row {
        const char* name;
        XmlKitOptions options;
        std::string text;
        // A null also fits a parse that succeeds but leaves the element without text, as in the
        // row where white space is dropped.
        const char* value;  // the text of <a>; null: the parse fails
    } rows[] = {
        {"white space dropped", {true, false, true}, "<r><a> </a></r>", nullptr},
        {"white space kept", {true, false, false}, "<r><a> </a></r>", " "},
        {"8-bit text taken as it is", {true, false, true}, "<r><a>\xE4</a></r>", "\xE4"},
        {"8-bit text refused when UTF-8 is validated", {true, true, true}, "<r><a>\xE4</a></r>", nullptr},
        {"UTF-8 with a byte-order mark guessed", {true, false, true}, "\xEF\xBB\xBF<r><a>\xC3\xA4</a></r>", "\xE4"},
        {"UTF-16 guessed", {true, false, true}, std::string("\xFF\xFE<\0r\0>\0<\0a\0>\0\xE4\0<\0/\0a\0>\0<\0/\0r\0>\0", 32),
         "\xE4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XmlSetKitOptions(row.options);
        XmlParseError err;
        XmlNode root = XmlParseText(row.text, "r", &err);
        const char* value = root.IsEmpty() ? nullptr : XmlGetText(root, "a", false);
        if (row.value == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr) << err.Message();
            EXPECT_STREQ(value, row.value);
        }
    }
    // The options outlast this test, so the defaults are set again for the parses that follow.
    XmlSetKitOptions(XmlKitOptions());
}

}  // namespace
