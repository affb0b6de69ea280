// Template tags, substitution, the XML form of instances and the expansion of instances
// into element types, as the element code finds them.

#include <functional>

#include "TemplateFixture.h"

#include "elements/ElemTypeInfo.h"

namespace woxtest {

using Tpl = CWoxElemTemplates::CParsedTemplate;

// Table test of ParseElemTemplateTag: each case gives the raw tag text, the return value, and the
// four output strings and error expected after the call. In this table false comes back just for
// the empty name. An unknown key leaves the result true and fills the error, so a caller that
// wants to hear of it must look at the error too.
TEST(TemplateTag, Syntax)
{
    struct Case {
        const char* tag;
        bool valid;
        const char *name, *type, *def, *prompt, *error;
    };
    // Blanks are trimmed around keys and values but kept in the name, so " thickness " and
    // "thickness" are different tags. A repeated key takes its last value, as type=x;type=y gives
    // y. One ";" at the end adds nothing, while the empty piece in "a;;type=real" is reported as
    // an unknown key and the type after it is still read. In the last two cases "&;" and "&#;" are
    // not complete references, so their ";" ends the value and the rest is read as a new key.
    const Case cases[] = {
        {"thickness;type=length;default=0.045;prompt=Thickness", true, "thickness", "length", "0.045", "Thickness", ""},
        {" thickness ", true, " thickness ", "", "", "", ""},
        {"a;type = real ; default= 1 ", true, "a", "real", "1", "", ""},
        {"a;;type=real", true, "a", "real", "", "", "Bad element template tag a;;type=real\nUnknown key skipped: "},
        {";type=real", false, "", "real", "", "", "Bad element template tag ;type=real\nEmpty tag name"},
        {"a;", true, "a", "", "", "", ""},
        {"a;type=x;type=y", true, "a", "y", "", "", ""},
        {"a;Type=x", true, "a", "", "", "", "Bad element template tag a;Type=x\nUnknown key skipped: Type=x"},
        {"a;\t\nprompt=\t two words \t;q", true, "a", "", "", "two words",
         "Bad element template tag a;\t\nprompt=\t two words \t;q\nUnknown key skipped: q"},
        {"a;default=@b", true, "a", "", "@b", "", ""},
        // The tag is XML text: the ";" closing a reference belongs to the value.
        {"a;default=A&amp;B &lt;C&gt; D&#10;;prompt=P&#x3C;", true, "a", "", "A&amp;B &lt;C&gt; D&#10;", "P&#x3C;", ""},
        {"a;default=x&;y", true, "a", "", "x&", "", "Bad element template tag a;default=x&;y\nUnknown key skipped: y"},
        {"a;default=&#;b", true, "a", "", "&#", "", "Bad element template tag a;default=&#;b\nUnknown key skipped: b"},
    };
    for (const Case& c : cases) {
        // The error starts as "old", so a case that expects "" shows that the parser clears the
        // string and does not merely leave it alone.
        std::string name, type, def, prompt, error = "old";
        EXPECT_EQ(ParseElemTemplateTag(c.tag, name, type, def, prompt, &error), c.valid) << c.tag;
        EXPECT_EQ(name, c.name) << c.tag;
        EXPECT_EQ(type, c.type) << c.tag;
        EXPECT_EQ(def, c.def) << c.tag;
        EXPECT_EQ(prompt, c.prompt) << c.tag;
        EXPECT_EQ(error, c.error) << c.tag;
    }
    EXPECT_EQ(GetDefaultTagPrompt(std::string("thickness")), "Layer thickness");
    EXPECT_EQ(GetDefaultTagPrompt(std::string("layer")), "Layer, empty=default");
    EXPECT_EQ(GetDefaultTagPrompt(std::string("Thickness")), "") << "exact names only";
}

// SubstituteTags replaces each bracketed tag by the value of the same name, or by the tag's own
// default when the list has no such name. A value or default that starts with "@" stands for the
// value of another tag.
TEST(TemplateTag, Substitution)
{
    // The third member is the value. The entries form chains on purpose: a leads to other and so
    // to 12, while d leads to other2, whose own value is again a reference.
    const std::vector<CWoxTemplateTag> values = {
        {"a", "a", "@other"},   {"other", "other", "12"}, {"b", "b", "@nothing"}, {"d", "d", "@other2"},
        {"other2", "other2", "@third"}, {"third", "third", "3"}, {"e", "e", ""}, {"v", "v", "a<b&c\"'>"},
    };
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // In "one step only", [d] holds @other2, and other2 holds @third; that text is written as it
    // stands and is not followed on to 3. An empty value counts as a value, so [e;default=5] gives
    // nothing rather than 5. Values are plain text and get escaped, whereas a default is already
    // XML text of the template and is copied unescaped, as "x > y" shows. [ e ;default=d] takes
    // its default because " e " does not match e.
    const Case cases[] = {
        {"a reference", "<x>[a]</x>", "<x>12</x>"},
        {"a reference to no tag stays", "<x>[b]</x>", "<x>@nothing</x>"},
        {"one step only", "<x>[d]</x>", "<x>@third</x>"},
        {"an empty value, not the default", "<x>[e;default=5]</x>", "<x></x>"},
        {"no value: the default as written", "<x>[f;default=x > y]</x>", "<x>x > y</x>"},
        {"a default that references", "<x>[g;default=@other]</x>", "<x>12</x>"},
        {"a default referencing no tag", "<x>[g;default=@none]</x>", "<x>@none</x>"},
        {"values escaped", "<x v=\"[v]\"/>", "<x v=\"a&lt;b&amp;c&quot;&apos;&gt;\"/>"},
        {"names keep their blanks", "<x>[ e ;default=d]</x>", "<x>d</x>"},
        {"an empty name gives nothing", "<x>[;default=1]</x>", "<x></x>"},
        {"no closing bracket", "<x>[a</x>", "<x>[a</x>"},
        {"a CDATA section copied whole", "<x><![CDATA[ [a] ]]>[a]</x>", "<x><![CDATA[ [a] ]]>12</x>"},
        {"a tag before a section", "[a]<![CDATA[[a]]]>", "12<![CDATA[[a]]]>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tpl::SubstituteTags(c.text, values, XmlNode()), c.expected) << c.name;
    // The failure has to be an exception whose message quotes the text from the opening of the
    // section to the end of the input, not the part before it.
    try {
        Tpl::SubstituteTags("<x>[a]<![CDATA[ open [a]</x>", values, XmlNode());
        ADD_FAILURE() << "an unterminated CDATA section throws";
    } catch (const XMLException& e) {
        // rfind with position 0 can match just at the start, so this compares the beginning of the
        // message and leaves open what may follow it.
        EXPECT_EQ(std::string(e.what()).rfind("CWoxElemTemplates::CParsedTemplate::ParseTags, CDATA end tag missing in "
                                              "xml: <![CDATA[ open [a]</x>",
                                              0),
                  0u)
            << e.what();
    }
    Tpl tpl;
    // Scanning meets the same unterminated section but answers with false instead of throwing, so
    // its callers must check the result.
    EXPECT_FALSE(tpl.ScanTagsInText("<x>[a]<![CDATA[ open"));
}

// Scanning collects a template's tags by name in the order they first occur. That list tells which
// values an instance of the template can hold.
TEST_F(TemplateFixture, ScanningATemplate)
{
    GetElemTemplates().Load();
    const auto tl = GetElemTemplates().FindTemplate("TL", true);
    std::vector<std::string> names;
    for (const auto& t : tl->tags)
        names.push_back(t.name);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "name", "matid", "thickness", "angle", "ratio", "board", "hostlayer"}));
    // The source keeps the whole text between the brackets, with type, default and prompt, while
    // the name is just the part before the first ";".
    EXPECT_EQ(tl->tags[3].source, "thickness;type=length;default=0.045;prompt=Thickness");
    const auto tx = GetElemTemplates().FindTemplate("TX", true);
    ASSERT_EQ(tx->tags.size(), 2u) << "nothing inside the CDATA section";

    // The log size is taken first so that the search below sees just what this scan writes, not
    // messages from loading the templates.
    const size_t log = LogSize();
    Tpl scanned;
    // The two tags named b count once, which leaves b and c. The unknown key zz in the first does
    // not fail the scan, and the second b with its type neither replaces nor completes the first.
    ASSERT_TRUE(scanned.ScanTagsInText("<a>[b;zz][b;type=real][c]</a>"));
    ASSERT_EQ(scanned.tags.size(), 2u);
    EXPECT_EQ(scanned.tags[0].source, "b;zz") << "the first occurrence defines the tag";
    EXPECT_NE(Log(log).find("Element template tag [b;zz]: Bad element template tag b;zz\nUnknown key skipped: zz"),
              std::string::npos)
        << Log(log);
}

// An instance goes through Parse and BuildXml and must keep what the class has no field for, such
// as the extra attribute and the first and last children. The text itself may change form.
TEST_F(TemplateFixture, ReadingAndWritingAnInstance)
{
    const XmlNode node = XmlParseText(
        "<layer based='TL' id='A&amp;B' extra='kept'><first/><strings><replace source='thickness;type=length'>0.1"
        "</replace><replace source='c'><![CDATA[<raw>]]></replace><replace source='empty'/></strings>"
        "<elemoptions><option id='o' state='1'/></elemoptions><last/></layer>",
        nullptr, nullptr);
    CWoxElemTemplates::CParsedInstance instance;
    instance.Parse(node);
    EXPECT_EQ(instance.Id(), "A&B") << "the id as parsed";
    ASSERT_EQ(instance.values.size(), 3u);
    // The options after ";" in a source are dropped on reading, so "thickness;type=length" matches
    // the tag named thickness and is written back as the bare name.
    EXPECT_EQ(instance.values[0].name, "thickness");
    EXPECT_EQ(instance.values[1].value, "<raw>");
    EXPECT_EQ(instance.values[2].value, "");
    // Unknown children come first in their old order, then strings, then elemoptions, so last
    // moves ahead of strings. The CDATA value returns as escaped text with the same content.
    EXPECT_EQ(instance.BuildXml().ToXml(),
              "<layer based=\"TL\" id=\"A&amp;B\" extra=\"kept\"><first/><last/><strings>"
              "<replace source=\"thickness\">0.1</replace><replace source=\"c\">&lt;raw&gt;</replace>"
              "<replace source=\"empty\"/></strings><elemoptions><option id=\"o\" state=\"1\"/></elemoptions></layer>");

    // A second strings child is not read, and not left to be read in the first one's place.
    instance.Parse(XmlParseText("<layer id='d'><strings><replace source='a'>1</replace></strings>"
                                "<strings><replace source='a'>2</replace></strings></layer>",
                                nullptr, nullptr));
    EXPECT_EQ(instance.BuildXml().ToXml(), "<layer id=\"d\"><strings><replace source=\"a\">1</replace></strings></layer>");
    // Blank values and line ends read back the same.
    instance.values[0].value = " \t";
    CWoxElemTemplates::CParsedInstance again;
    again.Parse(instance.BuildXml());
    EXPECT_EQ(again.values.at(0).value, " \t");
    instance.values[0].value = "a\r\nb";
    again.Parse(instance.BuildXml());
    EXPECT_EQ(again.values.at(0).value, "a\r\nb");

    const XmlNode wrong = XmlParseText("<wall based='TL' id='x'/>", nullptr, nullptr);
    // The based and id attributes are fine here; it is the element name wall that Parse refuses.
    EXPECT_THROW(instance.Parse(wrong), XMLException);
    std::string line;
    // The first member picks the element name, here boarding, and the others fill the attributes
    // in the order ref, anchorname1, anchorname2, type, studs, spacepre. Empty members are still
    // written as empty attributes, and the quote in the ref is escaped.
    CWoxCompositeLayer entry{kTemplateClassBoarding, "r\"", "a1", "", "core", "", "0.1"};
    CWoxElemTemplates::CParsedInstance::WriteLayerXml(entry, line);
    EXPECT_EQ(line, "<boarding ref=\"r&quot;\" anchorname1=\"a1\" anchorname2=\"\" type=\"core\" studs=\"\" "
                    "spacepre=\"0.1\"></boarding>\n");
}

namespace {

// The arguments are pasted in as XML without escaping. The id must therefore hold no quote, "<" or
// "&", while refs and options must be complete elements.
std::string CompositeXml(const char* id, const char* refs, const char* options = "")
{
    return std::string("<composite based='TC' id='") + id + "'><strings><replace source='id'>" + id +
           "</replace></strings><layers>" + refs + "</layers>" + options + "</composite>\n";
}

std::string Entry(const char* ref, const char* type)
{
    return std::string("<layer ref='") + ref + "' anchorname1='front' anchorname2='' type='" + type +
           "' studs='' spacepre='0'/>";
}

// The based argument lets a test name a template that does not exist, which gives an instance that
// loads but cannot be expanded.
std::string NamedLayer(const char* id, const char* thickness, const char* based = "TL")
{
    return std::string("<layer based='") + based + "' id='" + id + "'><strings><replace source='id'>" + id +
           "</replace><replace source='thickness'>" + thickness + "</replace></strings></layer>\n";
}

}  // namespace

// Expanding a composite yields a whole document: the element types of the layer instances it
// refers to, then its own. The order of the refs is the order of the types.
TEST_F(TemplateFixture, ACompositeExpandsWithItsLayerInstancesFirst)
{
    // CM refers to an id that no instance has, and CB to an instance whose template NOPE is
    // missing. These two cases look alike but end differently below: the first is passed over, the
    // second is an error.
    WriteOwn(NamedLayer("L1", "0.07") + NamedLayer("L2", "0.12") + NamedLayer("Broken", "1", "NOPE") +
             CompositeXml("CM", (Entry("Missing", "core") + Entry("L1", "core")).c_str()) +
             CompositeXml("C", (Entry("L1", "extstud") + Entry("L2", "core")).c_str(),
                          "<elemoptions><option id='on' state='1'>text</option><option id='off' state='0'/>"
                          "<option id='none'/></elemoptions>") +
             CompositeXml("CB", (Entry("L1", "core") + Entry("Broken", "core")).c_str()));
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    XmlNode doc, type;
    CWoxElemTemplates::ExpandInstance(store.FindInstance("C", true), store, doc, type, true);
    EXPECT_EQ(std::string(doc.Name()), "woxbuilder");
    const XmlNode types = XmlFindPath(doc, "elem/elemtypes");
    ASSERT_EQ(types.ChildCount(), 3);
    EXPECT_EQ(XmlFindAttr(types.Child(0), "id"), "L1");
    EXPECT_EQ(XmlFindAttr(types.Child(1), "id"), "L2");
    // The type handed back is the last child of elemtypes, so a caller can use it without
    // searching the document by id.
    EXPECT_EQ(types.Child(2), type);
    EXPECT_EQ(std::string(type.Name()), "elemtype");
    EXPECT_EQ(XmlFindAttr(type, "templateid"), "TC") << "the template's attributes stay";
    EXPECT_EQ(XmlFindPath(type, "layers").ChildCount(), 2);
    const XmlNode options = XmlFindPath(type, "options");
    // Of the three options just the one with state 1 arrives; state 0 and a missing state both
    // count as off.
    ASSERT_EQ(options.ChildCount(), 1);
    EXPECT_EQ(XmlFindAttr(options.Child(0), "id"), "on");
    EXPECT_EQ(std::string(type.Child(type.ChildCount() - 1).Name()), "options") << "after the layers";

    // The element code finds the type with its layers resolved in the expanded document.
    CWoxElemTypeInfo info;
    bool fromTemplate = false;
    // This lookup goes through the element document by id alone. It must reach the template store
    // by itself, and the flag tells the caller that the type came from there and not from the
    // elements file.
    const XmlNode found = GetElemDoc().FindElemTypeNode("C", &info, true, &fromTemplate);
    ASSERT_FALSE(found.IsEmpty());
    EXPECT_TRUE(fromTemplate);
    EXPECT_EQ(info.GetLayerCount(), 2u);
    EXPECT_EQ(info.GetLayer(0).GetAttrText("thickness"), "0.07");
    EXPECT_EQ(info.GetLayer(1).GetAttrText("thickness"), "0.12");
    EXPECT_EQ(info.GetLayer(0).GetAttrText("matid"), "LOG") << "a tag without value takes its default";

    // A ref that names no instance adds no element type.
    CWoxElemTemplates::ExpandInstance(store.FindInstance("CM", true), store, doc, type, true);
    // L1 and CM make 2. The same doc variable held 3 types before, so an expansion starts a new
    // document rather than adding to the one passed in.
    EXPECT_EQ(XmlFindPath(doc, "elem/elemtypes").ChildCount(), 2);
    // Without recurse only the composite; a broken layer instance breaks the whole.
    CWoxElemTemplates::ExpandInstance(store.FindInstance("C", true), store, doc, type, false);
    EXPECT_EQ(XmlFindPath(doc, "elem/elemtypes").ChildCount(), 1);
    EXPECT_THROW(CWoxElemTemplates::ExpandInstance(store.FindInstance("CB", true), store, doc, type, true),
                 XMLException);
    // The expansion that throws above comes back from this lookup as an empty node, so element
    // code has to test for empty, not catch. The flag was true from the lookup of C, so false
    // below shows that a failed lookup resets it.
    EXPECT_TRUE(GetElemDoc().FindElemTypeNode("CB", &info, true, &fromTemplate).IsEmpty());
    EXPECT_FALSE(fromTemplate);
    EXPECT_TRUE(GetElemDoc().FindElemTypeNode("Broken", nullptr, true).IsEmpty());
    // The elements file's own type, found without regard to case.
    EXPECT_FALSE(GetElemDoc().FindElemTypeNode("existing", nullptr, true).IsEmpty());
}

// Guards against escaping twice. The template holds A&amp;B as XML text, which stands for A&B. An
// instance must store A&B, since its values are escaped on substitution; if it stored A&amp;B, the
// expanded attribute would read A&amp;B instead of A&B.
TEST_F(TemplateFixture, ANewOrRebasedInstanceHoldsTheTextItsDefaultStandsFor)
{
    // Defaults holding & < > in an attribute and in an element text of the template.
    WriteRealFile(dataDir_ + "/" + CWoxElemDoc::kFileName,
                  "<woxbuilder><elem><elemtypes/><elemtemplates>\n"
                  "<elemtemplate templateid='TE' class='layer' id='[id]' a='[a;default=A&amp;B &lt;C&gt; D]'>"
                  "<v>[e;default=E&amp;F &lt;G&gt; H]</v></elemtemplate>\n"
                  "</elemtemplates></elem></woxbuilder>\n");
    // Bare has no values at all and Old has its own for both tags, so the two show the defaults
    // filled in and the old values overwritten.
    WriteOwn("<layer based=\"TE\" id=\"Bare\" type=\"layer\"/>\n"
             "<layer based=\"TE\" id=\"Old\" type=\"layer\"><strings><replace source=\"a\">x</replace>"
             "<replace source=\"e\">y</replace></strings></layer>\n");
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    const auto tpl = store.FindTemplate("TE", true);
    auto expanded = [&store](const char* id, std::string& a, std::string& e) {
        XmlNode doc, type;
        CWoxElemTemplates::ExpandInstance(store.FindInstance(id, true), store, doc, type, false);
        a = XmlFindAttr(type, "a");
        const char* text = XmlGetText(type, "v", false);
        // The marker keeps a missing v element apart from one with empty text.
        e = text != nullptr ? text : "<none>";
    };
    std::string defaultA, defaultE;
    expanded("Bare", defaultA, defaultE);
    // These are assertions that stop the test, because both strings serve as the expected values
    // for the cases below.
    ASSERT_EQ(defaultA, "A&B <C> D") << "a tag without value gives its default's text";
    ASSERT_EQ(defaultE, "E&F <G> H");

    struct Case {
        const char* name;
        std::function<std::string()> make;  // the id of the instance made
    };
    // The makers run inside the loop, one after the other on the same store, so a later case works
    // on instances that have already been written out and read back.
    const Case cases[] = {
        {"a new instance", [&] { return store.NewInstance(nullptr, tpl)->Id(); }},
        {"rebased with reset", [&] {
             // With reset true the old values x and y give way to the defaults.
             store.FindInstance("Old", true)->RebaseOnTemplate(*tpl, true);
             return std::string("Old");
         }},
        {"rebased, tags new to it", [&] {
             // With reset false the defaults still arrive, because Bare held no value for either
             // tag that could be kept.
             store.FindInstance("Bare", true)->RebaseOnTemplate(*tpl, false);
             return std::string("Bare");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = c.make();
        std::string text;
        store.WriteInstances(text, true, true);
        // Writing the instances as text and reading them back adds one more escape and unescape,
        // where a wrongly stored default would show. The instance is then looked up anew by its
        // id, as the store's contents have been replaced.
        store.ReplaceInstancesFromText(text.c_str(), true, nullptr);
        const auto back = store.FindInstance(id.c_str(), true);
        EXPECT_EQ(Value(back, "a"), defaultA) << text;
        EXPECT_EQ(Value(back, "e"), defaultE) << text;
        std::string a, e;
        expanded(id.c_str(), a, e);
        EXPECT_EQ(a, defaultA);
        EXPECT_EQ(e, defaultE);
    }
}

// Instances with a missing template or no based attribute load without complaint and can be found;
// the error comes when they are expanded, and its message names the cause.
TEST_F(TemplateFixture, AnExpansionThatDoesNotParseOrHasNoTemplate)
{
    WriteOwn("<layer based='TX' id='BadName'><strings><replace source='x'>a</replace></strings></layer>\n" +
             NamedLayer("NoTemplate", "1", "GONE") + "<layer id='NoBased'/>\n");
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    XmlNode doc, type;
    // The value is escaped, so it cannot break the element type.
    CWoxElemTemplates::ExpandInstance(store.FindInstance("BadName", true), store, doc, type, true);
    EXPECT_STREQ(XmlGetText(type, "v", false), "a");
    // The value of x is a, so substituting inside the section would have turned a[x] into aa. The
    // script must keep its index brackets.
    EXPECT_STREQ(XmlGetText(type, "script", true), "if a[x] < 2 then end") << "the CDATA section untouched";
    try {
        CWoxElemTemplates::ExpandInstance(store.FindInstance("NoTemplate", true), store, doc, type, true);
        ADD_FAILURE();
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot find template GONE", 0), 0u) << e.what();
    }
    try {
        CWoxElemTemplates::ExpandInstance(store.FindInstance("NoBased", true), store, doc, type, true);
        ADD_FAILURE();
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("XML-Attribute based missing.", 0), 0u) << e.what();
    }
}

TEST_F(TemplateFixture, LongValuesAndIdsFullOfEntitiesAreKeptWhole)
{
    // The block has six characters, so the loop ends at exactly 3000 after 500 rounds. Escaped on
    // substitution, each block grows to 26 characters, 13000 in all, which would show up a buffer
    // of fixed size.
    std::string value;
    while (value.size() < 3000)
        value += "&<\"'>x";
    // Starting from two characters and adding two at a time, the id ends at exactly 2000.
    std::string id = "Id";
    while (id.size() < 2000)
        id += "&<";
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    auto instance = store.NewInstance(nullptr, store.FindTemplate("TL", true));
    instance->SetId(id);
    // FindTag returns a pointer into the instance's own list, so the assignment changes the
    // instance in place. The tag must already be there, which holds because the new instance
    // carries the tags of TL.
    CWoxElemTemplates::CParsedTemplate::FindTag(instance->values, "name")->value = value;
    CWoxElemTemplates::CParsedTemplate::FindTag(instance->values, "thickness")->value = "0.2";

    CWoxElemTemplates::CParsedInstance reread;
    reread.Parse(instance->BuildXml());
    EXPECT_EQ(reread.Id(), id);
    // Value takes a shared pointer, so the parsed instance is copied into one for the call.
    EXPECT_EQ(Value(boost::shared_ptr<CWoxElemTemplates::CParsedInstance>(new CWoxElemTemplates::CParsedInstance(reread)),
                    "name"),
              value);

    // The second passage goes through the file, and the instance must be found again by its full
    // id, since the lookup would fail if either side had cut it short.
    store.Save();
    store.Load();
    const auto loaded = store.FindInstance(id.c_str(), true);
    EXPECT_EQ(Value(loaded, "name"), value);
    XmlNode doc, type;
    CWoxElemTemplates::ExpandInstance(loaded, store, doc, type, true);
    // The last stage substitutes the value into the template and parses the result, so the
    // attribute must give back the original 3000 characters.
    EXPECT_EQ(XmlFindAttr(type, "name"), value);
}

}  // namespace woxtest
